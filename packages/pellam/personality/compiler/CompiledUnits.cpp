#include "pellam/personality/compiler/CompiledUnits.h"

#include "base/Environment.h"
#include "base/Paths.h"
#include "compiler/insight/CompiledUnitSource.h"
#include "compiler/ppu/PpuUnitSource.h"

namespace pellam {

void InitCompiledUnits() {
    ormic::ppu::TPpuSourceOptions options;
    // A later session reads the dumps of this one in place of running the dumper again.
    options.CacheFolder = JoinPath(CacheDirectory(), "Olvanta/compiled-units");
    ormic::insight::SetDefaultCompiledUnitSource(std::make_shared<ormic::ppu::TPpuUnitSource>(std::move(options)));
}

void DoneCompiledUnits() {
    ormic::insight::SetDefaultCompiledUnitSource(nullptr);
}

}  // namespace pellam
