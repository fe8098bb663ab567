/*
 * Runs the unit manager's lookups and then the class manager's parse over one shared module, with
 * no catch around them.
 */
#include <cstdint>

#include "pellam/source-model/managers/UnitManager.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tests/support/TextModule.h"

using namespace pellam;

/// No text may crash or hang the managers, or make them throw.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto module = New<TTextModule>(std::string(data, data + size));

    auto unit = New<TUnitManager>(module);
    // Half the size: 9 bytes give position 4, empty input gives 0.
    unit->SetCursorPos(static_cast<int>(size / 2));
    unit->FindMethod(unit->CursorPos());
    unit->GetRegions();

    auto classes = New<TPascalClassManager>(module, TModuleTarget::Unit);
    classes->CheckParsed();
    classes->GetAdditionalFileExt();
    return 0;
}
