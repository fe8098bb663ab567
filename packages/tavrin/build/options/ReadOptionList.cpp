/*
 * Looks properties up by exact name and converts the text on each read, with a fallback for a
 * missing name.
 */
#include "tavrin/build/options/ReadOptionList.h"

namespace tavrin {

TReadOptionList::TReadOptionList(const std::vector<TMSProperty>& properties) {
    for (const TMSProperty& property : properties)
        AddNameValue(property.Name, property.Value);
}

std::string TReadOptionList::ReadString(std::string_view name, std::string_view fallback) const {
    auto found = FValues.find(name);
    return found == FValues.end() ? std::string(fallback) : found->second;
}

// A missing name reads as an empty text, which is no number, so it gives the fallback just as
// malformed text does.
int TReadOptionList::ReadInteger(std::string_view name, int fallback) const {
    return StrToIntDef(ReadString(name), fallback);
}

// A stored "1" gives false even if the fallback is true.
bool TReadOptionList::ReadBool(std::string_view name, bool fallback) const {
    return FValues.contains(name) ? SameText(ReadString(name), "true") : fallback;
}

}  // namespace tavrin
