#pragma once

#include "engine/FileSearch.h"
#include "image/ExecutableImage.h"
#include "ui/presenter/ToolPresenter.h"

#include <optional>

// The check window: every entry of the definition against the target, in one checking
// search, as a table of name, type, status (found once, ambiguous with the other place,
// not found, bad, shadowed; for the other entries their value or that none could be
// computed), offset, RVA, VA and section; the failed entries first and marked. Repair
// opens the repair window on the same files.
class CCheckPresenter : public CToolPresenter {
public:
    using CToolPresenter::CToolPresenter;

    CToolLayout Layout() const override;
    void OnOpen() override;

private:
    void Command(ToolCommand command) override;
    std::string RowDetail(const CToolTableRow& row) const override;
    void ShowCheck();

    struct CChecked {
        SearchOutcome outcome = CSearchDone{};
        CExecutableImage headers;
    };
    std::optional<CChecked> m_checked;
    // The entry of each row of the table, by the row's key.
    std::vector<size_t> m_rowEntries;
};
