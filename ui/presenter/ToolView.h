#pragma once

#include "messages/MessageId.h"
#include "ui/presenter/SearchView.h"
#include "ui/presenter/ToolTable.h"

#include <optional>
#include <string>
#include <vector>

// The tools reached from the main dialog: each has a window of its own, modal over it.
enum class ToolKind { Check, Repair, Make };

// The inputs of a tool window, each drawn with its label: a text box, a path box with a
// Browse button, or a choice of fixed texts.
enum class ToolField { OldBuild, Address, Name, Level, AlsoBuilds };
enum class ToolFieldKind { Text, Path, Choice };

// The buttons of a tool window besides Cancel (shown while work runs) and Close.
enum class ToolCommand { Run, Repair, Save, Copy, Append };

struct CToolFieldSpec {
    ToolField field;
    ToolFieldKind kind;
    MessageId label;
    std::vector<std::string> choices; // UTF-8, for a Choice
};

struct CToolCommandSpec {
    ToolCommand command;
    MessageId label;
};

// What a tool window holds, as its presenter lays it out: the views build their
// controls from it, in this order: the fields, one a row; the table, if any, with the
// detail text of the selected row below it; the buttons in a row at the bottom, Close
// last.
struct CToolLayout {
    MessageId caption;
    std::vector<CToolFieldSpec> fields;
    bool hasTable = false;
    std::vector<CToolCommandSpec> commands;
};

// A tool window as its presenter sees it. Texts in and out are UTF-8 unless named
// CP932. Each toolkit's window implements it and only draws.
class IToolView {
public:
    virtual ~IToolView() = default;

    virtual std::string GetField(ToolField field) const = 0;
    virtual void SetField(ToolField field, const std::string& text) = 0;
    // Draws the table anew: its rows in order, marked rows marked, tick boxes ticked.
    virtual void SetTable(const CToolTable& table) = 0;
    // The text below the table (or the whole window's answer, without a table).
    virtual void SetDetail(const std::string& text) = 0;
    virtual void EnableCommand(ToolCommand command, bool enabled) = 0;

    // Whether background work runs: the view shows its progress and Cancel and turns
    // off the fields and buttons; the progress starts at 0.
    virtual void ShowWorkRunning(bool running) = 0;
    // Called on the work's threads, never on the user-interface thread: the view passes
    // each on to that thread, the share done (0 to CBackgroundTask::PROGRESS_RANGE) to
    // its progress bar and the end to the presenter's OnWorkEnded.
    virtual void PostWorkProgress(int done) = 0;
    virtual void PostWorkEnded() = 0;

    // Modal boxes over the window.
    virtual void ShowMessage(const std::string& cp932Text) = 0;
    virtual bool AskYesNo(const std::string& cp932Text) = 0;
    virtual std::optional<std::string> AskOpenPath(const CFileRequest& request) = 0;
    virtual std::optional<std::string> AskSavePath(const CFileRequest& request) = 0;
    virtual void CopyToClipboard(const std::string& text) = 0;
    // Another tool window, modal over this one, on the same files; returns when it
    // closes.
    virtual void OpenTool(ToolKind kind) = 0;
};
