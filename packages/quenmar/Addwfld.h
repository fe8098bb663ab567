#pragma once

/// The dialogs of the fields and actions commands: which fields or actions to add, which web components to make,
/// and whether to delete the existing items first.
namespace quenmar {

/// Offers them as the dialogs that the commands ask, from the package's start to its end.
void InstallWebEditorDialogs();
void RemoveWebEditorDialogs();

}  // namespace quenmar
