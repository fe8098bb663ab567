#include "base/Errors.h"
#include "tavrin/services/resources/ResUtils.h"

using namespace tavrin;

/// Reads the input once as a resource file and once as an icon file.
extern "C" int LLVMFuzzerTestOneInput(const char* data, size_t size) {
    const TResId mainIcon("MAINICON");
    try {
        TResFile file;
        TMemoryStream input(std::string(data, size)), output;
        file.LoadFromStream(input);
        file.SaveToStream(output);
        file.RenumberIconResources();
        file.GetIco(mainIcon);
        file.RemoveIco(mainIcon);
    } catch (const Exception&) {
    }
    try {
        TResFile file;
        file.AddIco(mainIcon, {data, size});
        file.GetIco(mainIcon);
    } catch (const Exception&) {
    }
    return 0;
}
