/*
 * Checks names against the library's field limit, counting UTF-16 units rather than the bytes of
 * the text passed in.
 */
#include "pellam/packages/templates/TemplateNames.h"

#include "base/Encodings.h"

namespace pellam {

bool TemplateNameFits(std::string_view designerType, std::string_view name, std::string_view page) {
    const auto units = [](std::string_view text) { return Encode(text, TEncoding::Utf16LE).size() / 2; };
    // With the type "sfm", 3 + 1 units are taken, which leaves 123 for the name.
    return units(designerType) + 1 + units(name) <= MaxTemplateFieldLength && units(page) <= MaxTemplateFieldLength;
}

}  // namespace pellam
