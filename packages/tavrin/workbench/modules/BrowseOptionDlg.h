#pragma once

#include <string_view>

#include "tavrin/repository/GalleryTypes.h"

namespace tavrin {

/// Asks how a gallery item is to be made: as a copy, inheriting from it, or using it. Only the offered ways can be
/// picked, the first of them at the start. On Cancel the choice stays as it was and the answer is false.
bool ShowBrowseOptionDialog(std::string_view name, TBrowseOptions options, TBrowseOption& choice);

}  // namespace tavrin
