#include "ui/presenter/MakePresenter.h"
#include "ui/presenter/RepairPresenter.h"
#include "ui/presenter/ToolPresenter.h"

std::unique_ptr<CToolPresenter> MakeSignatureToolPresenter(ToolKind kind, IToolView& view,
                                                           CToolFiles files, Language language) {
    if (kind == ToolKind::Make)
        return std::make_unique<CMakePresenter>(view, std::move(files), language);
    return std::make_unique<CRepairPresenter>(view, std::move(files), language);
}

bool SignatureToolsBuilt() {
    return true;
}
