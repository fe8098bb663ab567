#pragma once

#include <string>

#include "plugin-api/SyncEdit.h"

/// How the editor reaches the one sync edit service, which TSyncEditManager is. This header knows none of its classes.
namespace tavrin {

Ref<ISyncEditServices> SyncEditManager();
/// Null before the first SyncEditManager() and after the end.
ISyncEditServices* SyncEditManagerIfAny();

/// Lets the key mappings give the sync edit command a shortcut that the sync button's hint can show. Called whenever
/// a sync button is made.
void BindSyncEditMenu();
/// "Sync Edit Mode", with the command's shortcut when the mapping in force gives one.
std::string SyncButtonHint();

void InitSyncEdit();
void DoneSyncEdit();

}  // namespace tavrin
