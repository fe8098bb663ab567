/*
 * Checks names or repairs them under two separate rules: property names may hold only listed
 * characters, other names may hold anything but listed ones. Each rule is one predicate, shared by
 * the check that throws and the function that repairs, so a repaired name passes its check.
 */
#include "tavrin/build/PropertyNames.h"

#include <algorithm>

#include "base/Format.h"
#include "base/Text.h"
#include "base/Utf8.h"

namespace tavrin {
namespace {

bool FitsPropertyName(char c, size_t offset) {
    return IsAsciiLetter(c) || c == '_' || (offset > 0 && IsDigit(c));
}

bool BreaksCondition(char c) {
    return std::string_view("\"$%'()<=>@").find(c) != std::string_view::npos;
}

}  // namespace

EInvalidName::EInvalidName(std::string_view name, std::string_view forbidden)
    : EInvalidToken(Format("Invalid name \"%s\".\r\nNames cannot contain any of the following characters: %s", name,
                           forbidden)) {}

EInvalidTagName::EInvalidTagName(std::string_view name) : EInvalidToken(Format("Invalid name: \"%s\"", name)) {}

void ValidPropertyName(std::string_view name) {
    for (size_t offset = 0; offset < name.size(); ++offset)
        if (!FitsPropertyName(name[offset], offset))
            throw EInvalidTagName(name);
}

std::string MakeValidPropertyName(std::string_view name) {
    if (IndexText(name, {"ItemGroup", "Project", "PropertyGroup", "Target"}) >= 0)
        return {};
    std::string result;
    bool anyValid = false;
    // Steps by whole UTF-8 characters, so that one of several bytes gives a single underscore:
    // "é1" becomes "_1", the digit being allowed at offset 2.
    for (size_t offset = 0; offset < name.size(); offset += DecodeUtf8(name, offset).Length) {
        const char c = name[offset];
        const bool valid = FitsPropertyName(c, offset);
        result += valid ? c : '_';
        anyValid |= valid;
    }
    // Without a valid character the result would be underscores alone, as "__" for "+-". An
    // underscore already in the name counts as valid.
    return anyValid ? result : "";
}

void ValidName(std::string_view name) {
    if (std::ranges::any_of(name, BreaksCondition))
        throw EInvalidName(name);
}

std::string MakeValidName(std::string_view name) {
    std::string result(name);
    std::ranges::replace_if(result, BreaksCondition, '_');
    return result;
}

void ValidConfigurationName(std::string_view name) {
    ValidName(name);
    if (name.find_first_of("|;") != std::string_view::npos)
        throw EInvalidName(name, "| ;");
    if (TrimView(name).empty())
        throw EInvalidTagName(name);
}

}  // namespace tavrin
