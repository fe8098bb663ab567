#pragma once

namespace tavrin {

/// Registers the option page "Key Mappings".
void InitEditorBindings();
void DoneEditorBindings();

}  // namespace tavrin
