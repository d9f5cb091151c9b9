#pragma once

#include "emit/ValueEmitter.h"
#include "engine/FileSearch.h"
#include "messages/Language.h"
#include "messages/MessageId.h"
#include "ui/presenter/BackgroundSearch.h"
#include "ui/presenter/PathsFromOutside.h"
#include "ui/presenter/SearchView.h"

#include <exception>

#include <functional>
#include <optional>
#include <string>
#include <vector>

// What the main dialog does, whatever draws it: which paths Search takes, what the
// settings file remembers and when, which message reports which failure, what Save As
// writes, and how paths from outside fill the boxes. The view forwards each user
// action to the matching On method and draws what it is told.
class CSearchPresenter {
public:
    // settingsPath: the settings file, UTF-8; language: that of the texts it gives the
    // view (the user's).
    CSearchPresenter(ISearchView& view, std::string settingsPath,
                     Language language = UserLanguage());
    // A search still running is cancelled and waited for; the view should call
    // OnClose before it goes, while it can still take the search's last callbacks.
    ~CSearchPresenter();

    // Fills the boxes with the remembered paths; Save As starts disabled.
    void OnInitDialog();
    // Puts the paths of the command line that were given into their boxes, over the
    // remembered ones. Starts no search.
    void ApplyStartPaths(const CStartPaths& paths);

    // The whole search, on the calling thread.
    void OnSearch();
    // The search in two halves, for a view that runs it off its user-interface thread:
    // BeginSearch takes the boxes and gives the request (whose files-opened step
    // remembers the paths, on the searching thread); FinishSearch, back on the
    // user-interface thread, shows how it ended, or the message of the failure that
    // escaped it. A cancelled search leaves the result box and Save As as they were.
    SearchRequest BeginSearch();
    void FinishSearch(const SearchOutcome& outcome);
    void FinishSearch(std::exception_ptr failure);

    // The search on a thread of its own, the user-interface thread kept free. Search
    // pressed: starts one, turning off the path controls, or cancels the one running.
    void OnSearchPressed();
    // Stops the running search at its next read; the result box keeps what it had.
    void CancelSearch();
    // Escape: cancels a running search. True when none ran, and the dialog may close.
    bool OnEscape();
    // On the user-interface thread, once the view has passed on PostSearchEnded: shows
    // how the search ended and turns the controls back on. Nothing after OnClose.
    void OnSearchEnded();
    // The dialog is closing: a running search is cancelled and waited for, reporting
    // nothing.
    void OnClose();
    bool IsSearching() const { return m_background.IsRunning(); }
    void OnSaveAs();
    // A tool chosen from Tools or the window menu: opens its window on the paths of the
    // boxes, once those it needs name files (a check and a repair both, make the target).
    void OnTool(ToolKind kind);
    void OnBrowseDefinition();
    void OnBrowseTarget();
    // Files dropped on a zone of the dialog. Returns false when none of them was taken,
    // as while a search runs: the boxes keep the paths it took.
    bool OnFilesDropped(DropZone zone, const std::vector<std::string>& paths);

    // The settings file: read into and written from the remembered paths.
    void LoadPaths();
    void SavePaths();

    const std::string& GetSettingsPath() const { return m_settingsPath; }
    const std::string& GetDefinitionPath() const { return DefinitionPath; }
    const std::string& GetTargetPath() const { return TargetPath; }
    // The result as Save As writes it: the bytes the search produced, CP932.
    const std::string& GetResultBytes() const { return m_resultBytes; }

private:
    void SetResult(std::string cp932Text);
    void ShowSearching(bool searching);
    void Browse(bool definition);
    bool Guarded(const std::function<void()>& command);

    // A text of the catalog in the presenter's language, UTF-8 as the view takes it.
    std::string Text(MessageId id) const;

    ISearchView& m_view;
    Language m_language;
    std::string m_settingsPath;
    std::string DefinitionPath;
    std::string TargetPath;
    std::string m_resultBytes;
    // The values of the search that last succeeded, for Save As as code.
    std::optional<CEmitInput> m_values;
    CBackgroundSearch m_background;
};
