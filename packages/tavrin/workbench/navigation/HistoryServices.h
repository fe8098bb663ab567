#pragma once

namespace tavrin {

/// Offers IOTAHistoryServices, the places behind Back and Forward, and IOTAFileHistoryManager.
void InitHistoryServices();
void DoneHistoryServices();

}  // namespace tavrin
