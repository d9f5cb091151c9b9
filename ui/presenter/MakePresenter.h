#pragma once

#include "ui/presenter/ToolPresenter.h"

// The make window: an address in the target (a file offset, rva: or va:), the entry's
// name, the wildcard level and other builds the pattern must also hold in; Make shows
// the entry, which can be copied or, after a confirmation, appended to the definition.
class CMakePresenter : public CToolPresenter {
public:
    using CToolPresenter::CToolPresenter;

    CToolLayout Layout() const override;
    void OnOpen() override;

private:
    void Command(ToolCommand command) override;
    void Make();
    void Append();

    // The entry last made, as make writes it.
    std::string m_entry;
};
