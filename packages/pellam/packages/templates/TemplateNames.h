#pragma once

#include <cstddef>
#include <string_view>

/// How long the names that a component template is stored under may be.
namespace pellam {

inline constexpr char sTemplateNameTooLong[] =
    "The template name and its page name can have at most 127 characters each";

/// The library's one-byte length fields hold at most this many UTF-16 units.
inline constexpr size_t MaxTemplateFieldLength = 127;
/// Whether the template can be stored under that name, made on that designer type, on that page.
bool TemplateNameFits(std::string_view designerType, std::string_view name, std::string_view page);

}  // namespace pellam
