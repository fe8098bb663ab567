#pragma once

#include <string_view>

/// The pages of Tools > Options that concern the editor.
namespace tavrin {

inline constexpr std::string_view EditorOptionsArea = "Editor Options";

void InitEditorPages();
void RegisterEditorColorPage();
void DoneEditorPages();

}  // namespace tavrin
