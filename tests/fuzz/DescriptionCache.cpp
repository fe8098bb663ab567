#include "design-runtime/DescriptionCache.h"
#include "base/Files.h"
#include "base/Json.h"
#include "form-designer/DesignClasses.h"

#include <cstdlib>

namespace {

const TTempDirectory Folder;
const std::string Library = [] {
    WriteFile(Folder / "libdesign.so", "a library");
    return Folder / "libdesign.so";
}();
const design::TDescriptionCache Cache(Folder / "cache");

size_t CountProperties(const std::vector<TPropertyDescription>& properties) {
    size_t count = properties.size();
    for (const auto& property : properties)
        count += CountProperties(property.Properties);
    return count;
}

}  // namespace

/// Any bytes are kept as a library's description and given back unchanged; read as the classes of the library they
/// are described, every class found under its name, or refused with the JSON reader's error.
extern "C" int LLVMFuzzerTestOneInput(const char* data, size_t size) {
    const std::string description(data, size);
    Cache.Store(Library, description);
    if (Cache.Find(Library) != description)
        std::abort();
    try {
        designer::TDesignClasses classes(description);
        size_t properties = 0;
        for (const auto& described : classes.GetClasses()) {
            if (classes.FindClass(described.Name) == nullptr)
                std::abort();
            properties += CountProperties(described.Properties);
        }
        if (properties > size)
            std::abort();
    } catch (const EJsonError&) {
    }
    return 0;
}
