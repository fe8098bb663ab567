#include "base/Packages.h"
#include "caddow/ActnBReg.h"
#include "caddow/ActnBarDesigner.h"
#include "caddow/CustomizeActnEdit.h"

namespace caddow {
namespace {

void DoneActnBReg() {
    CloseActionManagerEditors();
    UninstallActionBarDesigner();
}

/// Initialized from top to bottom, finalized from bottom to top.
constexpr TUnit Units[] = {
    {.Name = "ActnBReg", .Done = DoneActnBReg, .Register = Register},
};

}  // namespace
}  // namespace caddow

// A design-time package of this product: designtime only, produced by the compiler of this product.
LINTERA_PACKAGE(caddow::Units,
                "Description=Olvanta ActionBar Components\nFlags=DesigntimeOnly|ppSarvik4\nContains=ActnBReg\n")
