#pragma once

#include "signature/RepairRun.h"
#include "ui/presenter/ToolPresenter.h"

#include <optional>

// The repair window: the user picks the build the definition was written for; the
// repair finds each entry's place in the target (the new build) and the table shows,
// for each entry, the old place, the new one, how it was found, the confidence and
// why a refused entry was left. Repaired entries start ticked, the others cannot be;
// Save writes the definition with the ticked entries' new patterns.
class CRepairPresenter : public CToolPresenter {
public:
    using CToolPresenter::CToolPresenter;

    CToolLayout Layout() const override;
    void OnOpen() override;
    void OnRowTicked(size_t key, bool ticked) override;

private:
    void Command(ToolCommand command) override;
    std::string RowDetail(const CToolTableRow& row) const override;
    void Run();
    void ShowRun();
    void Save();

    // The last repair that ended, with the results in the table's keys' order.
    std::optional<CRepairRun> m_run;
    std::string m_oldBuild;
};
