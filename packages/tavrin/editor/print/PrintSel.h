#pragma once

namespace tavrin {

class TEditView;

/// The Print command: asks what to print of the page and how, then where unless Setup has settled that, and prints it.
void PrintSelection(TEditView& view);

}  // namespace tavrin
