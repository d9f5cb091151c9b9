#pragma once

#include <optional>
#include <string>

enum class ToolKind;
struct CToolFiles;

// What an Open or Save dialog is opened with. UTF-8; the filter is in the
// "label|pattern|...||" form, which each view turns into its toolkit's own.
struct CFileRequest {
    std::string defaultExtension; // given even when empty
    std::string initialFileName;
    std::string filter;
};

// The main dialog as the presenter sees it: boxes to read and fill, a result to show,
// messages and file dialogs. Each toolkit's dialog implements it and only draws.
// Paths and box texts are UTF-8; the result and the messages are CP932 bytes, turned
// into the toolkit's text by the view.
class ISearchView {
public:
    virtual ~ISearchView() = default;

    virtual std::string GetDefinitionText() const = 0;
    virtual std::string GetTargetText() const = 0;
    virtual void SetDefinitionText(const std::string& text) = 0;
    virtual void SetTargetText(const std::string& text) = 0;

    // Replaces the whole text of the result box.
    virtual void SetResultText(const std::string& cp932Text) = 0;
    virtual void EnableSaveAs(bool enabled) = 0;

    // A message box with the OK button only, modal; returns when closed.
    virtual void ShowMessage(const std::string& cp932Text) = 0;

    // The chosen full path, or nothing when the user cancelled.
    virtual std::optional<std::string> AskOpenPath(const CFileRequest& request) = 0;
    virtual std::optional<std::string> AskSavePath(const CFileRequest& request) = 0;

    // The controls that change what the next search takes (both path boxes and their
    // Browse buttons) and Tools. Off while a search runs.
    virtual void EnablePathControls(bool enabled) = 0;
    // Whether a search runs: the view shows its progress and a way to cancel (the Qt
    // view a Cancel button beside a disabled Search, the Windows view Search turned
    // into Cancel), the progress starting at 0.
    virtual void ShowSearchRunning(bool running) = 0;
    // Called on the search's threads, never on the user-interface thread: the view
    // passes each on to that thread, the share read (0 to
    // CBackgroundSearch::PROGRESS_RANGE) to its progress bar and the end to the
    // presenter's OnSearchEnded.
    virtual void PostSearchProgress(int done) = 0;
    virtual void PostSearchEnded() = 0;

    // A tool's window on these files, modal over the dialog; returns when it closes.
    virtual void OpenTool(ToolKind kind, const CToolFiles& files) = 0;
};
