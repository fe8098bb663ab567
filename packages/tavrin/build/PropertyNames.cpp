#include "tavrin/build/PropertyNames.h"

#include "base/Text.h"
#include "base/Utf8.h"

namespace tavrin {

std::string MakeValidPropertyName(std::string_view name) {
    if (IndexText(name, {"ItemGroup", "Project", "PropertyGroup", "Target"}) >= 0)
        return {};
    std::string result;
    bool anyValid = false;
    for (size_t offset = 0; offset < name.size(); offset += DecodeUtf8(name, offset).Length) {
        const char c = name[offset];
        const bool valid = IsAsciiLetter(c) || c == '_' || (offset > 0 && IsDigit(c));
        result += valid ? c : '_';
        anyValid |= valid;
    }
    return anyValid ? result : "";
}

}  // namespace tavrin
