#pragma once

#include <string_view>

/// The Object Repository dialog, which lists the items of one library by category.
namespace tavrin {

class TAddOnGalTemplateLib;

/// Holds the edit lock meanwhile; without it, offers to view only. Answers whether the repository was saved.
bool EditRepository(std::string_view categoryId = {});
void ViewAddOnRepository(TAddOnGalTemplateLib& lib);

}  // namespace tavrin
