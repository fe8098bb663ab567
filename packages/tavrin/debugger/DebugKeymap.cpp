#include "tavrin/debugger/DebugKeymap.h"

#include "tavrin/editor-core/options/EnvironmentOptions.h"

namespace tavrin {
namespace {

constexpr char MarrowKeymap[] = "Quorvel.Marrow32";

}  // namespace

void TDebugKeymap::Use(bool use) {
    if (use == FOriginal.has_value())
        return;
    TEnvironmentOptions& environment = EnvironmentOptions();
    if (use) {
        FOriginal = environment.EditorEmulation.Value();
        environment.EditorEmulation.Set(MarrowKeymap);
    } else {
        environment.EditorEmulation.Set(*std::exchange(FOriginal, {}));
        environment.EditorOptions.SavePropValues();
    }
}

}  // namespace tavrin
