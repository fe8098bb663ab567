#pragma once

#include <string>

#include "plugin-api/Notifier.h"

inline namespace dravel {

/// A place that the user has been to. It hears Destroyed when the history drops it.
struct IOTAHistoryItem : virtual IOTANotifier {
    /// Goes there.
    virtual void Execute() = 0;
    virtual std::string GetItemCaption() = 0;
    /// Whether both stand for one place.
    virtual bool IsEqual(const Ref<IOTAHistoryItem>& item) = 0;
};

struct TOTAHistoryStatus {
    bool CanGoBack = false;
    bool CanGoForward = false;
};

/// The places behind the Back and Forward buttons.
struct IOTAHistoryServices : virtual IInterface {
    /// Records a jump. `curItem` is where it starts, and may be empty.
    virtual void AddHistoryItem(Ref<IOTAHistoryItem> curItem, Ref<IOTAHistoryItem> newItem) = 0;
    virtual void RemoveHistoryItem(const Ref<IOTAHistoryItem>& item) = 0;
    virtual int GetBackwardCount() = 0;
    /// Counts from the oldest.
    virtual Ref<IOTAHistoryItem> GetBackwardItem(int index) = 0;
    virtual int GetForwardCount() = 0;
    virtual Ref<IOTAHistoryItem> GetForwardItem(int index) = 0;
    virtual TOTAHistoryStatus GetStackStatus() = 0;
    virtual void Execute(bool goForward) = 0;
    virtual void Execute(const Ref<IOTAHistoryItem>& item) = 0;
};

}  // namespace dravel
