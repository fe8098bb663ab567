/*
 * Reads fuzz bytes as version info and writes the result to a resource file; an Exception merely
 * ends that input.
 */
#include "base/Errors.h"
#include "tavrin/services/resources/ResUtils.h"
#include "tavrin/services/resources/VerInf.h"

using namespace tavrin;

extern "C" int LLVMFuzzerTestOneInput(const char* data, size_t size) {
    try {
        TVersionInfo info;
        info.ReadVerInfoBuf({data, size});
        TResFile file;
        info.WriteVerInfo(&file);
    } catch (const Exception&) {
    }
    return 0;
}
