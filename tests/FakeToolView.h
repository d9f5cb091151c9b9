#pragma once

// A tool window for the presenter's tests, and the fixture that opens tools on it.
#include "PostedWork.h"
#include "tests/support/ScratchFolder.h"
#include "ui/presenter/ToolPresenter.h"
#include "ui/presenter/ToolView.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// A tool window that records what it is told to draw, answers its boxes in turn and
// passes the work's end on as a view's event loop would, when the test waits for it.
class CFakeToolView : public IToolView {
public:
    std::map<ToolField, std::string> fields;
    CToolTable table;
    std::string detail, clipboard;
    std::map<ToolCommand, bool> enabled;
    bool running = false;
    CPostedWork work; // what the work's threads posted
    std::vector<std::string> messages, questions;
    std::deque<bool> answers;                     // for the questions
    std::deque<std::optional<std::string>> paths; // for the file dialogs
    std::vector<ToolKind> opened;

    std::string GetField(ToolField field) const override {
        const auto found = fields.find(field);
        return found == fields.end() ? std::string() : found->second;
    }
    void SetField(ToolField field, const std::string& text) override { fields[field] = text; }
    void SetTable(const CToolTable& shown) override { table = shown; }
    void SetDetail(const std::string& text) override { detail = text; }
    void EnableCommand(ToolCommand command, bool on) override { enabled[command] = on; }
    // As the views do: every button off while work runs, and on again after.
    void ShowWorkRunning(bool isRunning) override {
        running = isRunning;
        for (const ToolCommand command : {ToolCommand::Run, ToolCommand::Repair, ToolCommand::Save,
                                          ToolCommand::Copy, ToolCommand::Append})
            enabled[command] = !isRunning;
    }
    void PostWorkProgress(int) override { work.Progressed(); }
    void PostWorkEnded() override { work.Ended(); }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    bool AskYesNo(const std::string& text) override {
        questions.push_back(text);
        const bool answer = !answers.empty() && answers.front();
        if (!answers.empty())
            answers.pop_front();
        return answer;
    }
    std::optional<std::string> AskOpenPath(const CFileRequest&) override { return NextPath(); }
    std::optional<std::string> AskSavePath(const CFileRequest&) override { return NextPath(); }
    void CopyToClipboard(const std::string& text) override { clipboard = text; }
    void OpenTool(ToolKind kind) override { opened.push_back(kind); }

    // Waits for the end the work's thread posted and hands it to the presenter.
    void FinishWork(CToolPresenter& presenter) {
        work.WaitForEnd();
        presenter.OnWorkEnded();
    }

private:
    std::optional<std::string> NextPath() {
        std::optional<std::string> path = paths.empty() ? std::nullopt : paths.front();
        if (!paths.empty())
            paths.pop_front();
        return path;
    }
};

class ToolPresenterTest : public CScratchFolderTest {
protected:
    std::unique_ptr<CToolPresenter> Open(ToolKind kind, const std::string& definition,
                                         const std::string& target) {
        std::unique_ptr<CToolPresenter> presenter =
            MakeToolPresenter(kind, m_view, {definition, target}, Language::English);
        presenter->OnOpen();
        return presenter;
    }
    // The cells of one column, row by row.
    std::vector<std::string> Column(size_t column) const {
        std::vector<std::string> cells;
        for (const CToolTableRow& row : m_view.table.Rows())
            cells.push_back(row.cells.at(column));
        return cells;
    }

    CFakeToolView m_view;
};
