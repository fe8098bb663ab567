#include "pellam/packages/templates/CompTemplates.h"
#include "tavrin/designer/palette/PalMgr.h"
#include "tests/fuzz/Application.h"

#include <cstdlib>

using namespace pellam;

namespace {

/// A palette of its own, as a start of the IDE has.
struct TPalette {
    TPalette() { Services->EndUpdate(); }
    Ref<tavrin::TPaletteManager> Services = New<tavrin::TPaletteManager>();
    TComponentPaletteManager Manager{Services};
};

/// The templates of the library that reads back from what the palette saves of them.
std::string Reread(std::string_view library) {
    TPalette palette;
    ReadComponentTemplates(palette.Manager, library);
    return ComponentTemplateLibrary(palette.Manager);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    NeedFuzzApplication();
    return 0;
}

/// Any bytes are read as a template library or refused with the library's own error; what is read is saved so that
/// it reads back as it was saved.
extern "C" int LLVMFuzzerTestOneInput(const char* data, size_t size) {
    std::string saved;
    try {
        saved = Reread({data, size});
    } catch (const ECCLibFormat&) {
        return 0;
    }
    if (Reread(saved) != saved)
        std::abort();
    return 0;
}
