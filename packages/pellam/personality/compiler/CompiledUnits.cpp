#include "pellam/personality/compiler/CompiledUnits.h"

#include "compiler/insight/CompiledUnitSource.h"
#include "compiler/ppu/PpuUnitSource.h"

namespace pellam {

void InitCompiledUnits() {
    ormic::insight::SetDefaultCompiledUnitSource(std::make_shared<ormic::ppu::TPpuUnitSource>());
}

void DoneCompiledUnits() {
    ormic::insight::SetDefaultCompiledUnitSource(nullptr);
}

}  // namespace pellam
