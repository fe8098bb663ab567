#pragma once

/// What happens to files that no personality speaks for.
namespace tavrin {

/// Registers the default personality, with its name, its icon and its way of opening the file at the cursor.
void RegisterDefaultFileTraits();

/// They open any file as text; one that does not exist starts empty.
void RegisterDefaultOpenHandlers();
void UnregisterDefaultOpenHandlers();

}  // namespace tavrin
