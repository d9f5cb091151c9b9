#pragma once

#include "messages/Language.h"
#include "ui/presenter/BackgroundTask.h"
#include "ui/presenter/ToolTable.h"
#include "ui/presenter/ToolView.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

// The files a tool works on: the paths of the main dialog's boxes, UTF-8.
struct CToolFiles {
    std::string definition;
    std::string target;
};

// What every tool window does, whatever the tool: its long work in the background with
// progress and Cancel (a cancelled run changes nothing), the table sorted and copied,
// the selected row's detail, Escape and closing. Each tool lays out its window and
// says what its commands do. The view forwards each user action to the matching On
// method and draws what it is told.
class CToolPresenter {
public:
    CToolPresenter(IToolView& view, CToolFiles files, Language language);
    virtual ~CToolPresenter();
    CToolPresenter(const CToolPresenter&) = delete;
    CToolPresenter& operator=(const CToolPresenter&) = delete;

    virtual CToolLayout Layout() const = 0;
    // The window is shown.
    virtual void OnOpen() {}
    void OnCommand(ToolCommand command);
    void OnBrowse(ToolField field);
    void OnSortBy(size_t column);
    void OnRowSelected(size_t key);
    virtual void OnRowTicked(size_t key, bool ticked);
    // Escape: cancels running work. True when none ran, and the window may close.
    bool OnEscape();
    // On the user-interface thread, once the view has passed on PostWorkEnded.
    void OnWorkEnded();
    // The window is closing: running work is cancelled and waited for.
    void OnClose();

    bool IsWorking() const { return m_task.IsRunning(); }
    const CToolTable& Table() const { return m_table; }
    const std::string& Detail() const { return m_detail; }

protected:
    // Runs work on a thread of its own; finish runs on the user-interface thread once
    // it has ended, unless it was cancelled or threw (then the failure's message).
    void StartWork(CBackgroundTask::Work work, std::function<void()> finish);
    virtual void Command(ToolCommand command) = 0;
    // The detail text of a row of the table.
    virtual std::string RowDetail(const CToolTableRow& row) const;
    void SetTable(CToolTable table);
    // Turns a button on or off; kept so that the end of work turns back on only those
    // that were on.
    void EnableCommand(ToolCommand command, bool enabled);
    void SetDetail(std::string text);
    // Runs a command, a platform failure that escapes it becoming a message.
    bool Guarded(const std::function<void()>& command);
    // A text of the catalog in the presenter's language, UTF-8.
    std::string Text(MessageId id) const;

    IToolView& m_view;
    CToolFiles m_files;
    Language m_language;
    CToolTable m_table;

private:
    void ShowWorking(bool working);

    std::string m_detail;
    std::map<ToolCommand, bool> m_enabled;
    std::function<void()> m_finish;
    CBackgroundTask m_task;
};

// The presenter of a tool's window; nullptr for one this build does not have.
std::unique_ptr<CToolPresenter> MakeToolPresenter(ToolKind kind, IToolView& view, CToolFiles files,
                                                  Language language = UserLanguage());
// Whether this build has the tool: repair and make need the signature maker. When not,
// the message that says so (CP932).
bool ToolBuilt(ToolKind kind);
std::string ToolNotBuiltMessage(ToolKind kind, Language language);

// The repair and make windows' presenters (SignatureTools.cpp, or SignatureToolsMissing.cpp
// in a build without the signature maker).
std::unique_ptr<CToolPresenter> MakeSignatureToolPresenter(ToolKind kind, IToolView& view,
                                                           CToolFiles files, Language language);
bool SignatureToolsBuilt();
