#pragma once

namespace tavrin {

/// Edits the custom tools, and stores them if the user accepts.
void ShowCustomToolsDialog();

}  // namespace tavrin
