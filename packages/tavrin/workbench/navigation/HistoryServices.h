#pragma once

#include "base/Event.h"

namespace tavrin {

/// Offers IOTAHistoryServices, the places behind Back and Forward, and IOTAFileHistoryManager.
void InitHistoryServices();
void DoneHistoryServices();

/// A provider of file histories was unregistered.
extern TEvent<> EvHistoryProviderRemoved;

}  // namespace tavrin
