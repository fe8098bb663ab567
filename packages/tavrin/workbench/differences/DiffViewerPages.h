#pragma once

#include <string>
#include <string_view>

/// The option pages "Difference Viewer" and "Merge Viewer", and the dialog that adds or edits a configured program.
namespace tavrin {

class TBaseDifferenceManager;

/// Answers the name of the new program, or nothing when cancelled.
std::string AddDiffenceViewer(std::string_view caption, TBaseDifferenceManager& manager, int helpContext);
/// Answers the program's name after editing, or nothing when cancelled or when there is none of that name.
std::string EditDiffenceViewer(std::string_view caption, TBaseDifferenceManager& manager, std::string_view name,
                               int helpContext);

void InitDiffViewerPages();
void DoneDiffViewerPages();

}  // namespace tavrin
