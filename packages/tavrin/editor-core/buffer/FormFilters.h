#pragma once

#include <string_view>

/// The file filters through which the editor shows every form file as text, and saves a binary one as binary.
namespace tavrin {

inline constexpr std::string_view TextFormFilterID = "Quorvel.Text.FormFilter";
inline constexpr std::string_view BinaryFormFilterID = "Quorvel.Binary.FormFilter";

/// By its extension. The backup of a form file, such as "Unit1.sfm.~2~", is one too.
bool IsFormFile(std::string_view fileName);

void RegisterSFMFilters();
void UnregisterSFMFilters();

}  // namespace tavrin
