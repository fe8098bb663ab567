#pragma once

/// Keeps an option set in step with its file while that is open in the editor, and checks the text before a compile.
namespace tavrin {

void InitOptionSetModule();
void DoneOptionSetModule();

}  // namespace tavrin
