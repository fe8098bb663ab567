#include "base/Packages.h"
#include "tamsel/GestureReg.h"
#include "tamsel/GestureSelectionEditor.h"

namespace tamsel {
namespace {

void DoneGestureReg() { TGestureSelectionEditor::Reset(); }

/// Initialized from top to bottom, finalized from bottom to top.
constexpr TUnit Units[] = {
    {.Name = "GestureReg", .Done = DoneGestureReg, .Register = Register},
};

}  // namespace
}  // namespace tamsel

// A design-time package: designtime only.
LINTERA_PACKAGE(tamsel::Units,
                "Description=Olvanta Touch Components\nFlags=DesigntimeOnly|ppSarvik4\nContains=GestureReg\n")
