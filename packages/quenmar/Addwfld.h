#pragma once

/// The dialogs of the fields and actions commands: which fields or actions to add, which web components to make,
/// and whether to delete the existing items first.
namespace quenmar {

/// Makes them the ones that the commands use.
void InstallWebEditorDialogs();
void RemoveWebEditorDialogs();

}  // namespace quenmar
