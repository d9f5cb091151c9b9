// The dialog in a build without the signature maker: there is no Zydis instruction
// decoder for the target system (a cross build for Windows whose build machine has not
// fetched Zydis's source, see cmake/ZydisFromSource.cmake). Check stays; repair and
// make say they are not built.
#include "ui/presenter/ToolPresenter.h"

std::unique_ptr<CToolPresenter> MakeSignatureToolPresenter(ToolKind, IToolView&, CToolFiles,
                                                           Language) {
    return nullptr;
}

bool SignatureToolsBuilt() {
    return false;
}
