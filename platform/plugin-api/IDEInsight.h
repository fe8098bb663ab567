#pragma once

#include <string>
#include <string_view>

#include "base/Interfaces.h"

class QIcon;

inline namespace tessel {
class TActionList;
}

inline namespace dravel {

/// One thing that the IDE's search windows find: shown by its title and description, run when the user picks it.
struct INTAIDEInsightItem : virtual IInterface {
    virtual void Execute() = 0;
    virtual std::string GetDescription() = 0;
    /// Whether the words the user types are also looked for in the description.
    virtual bool GetDescriptionSearchable() = 0;
    /// False when the item has no image of its own.
    virtual bool GetGlyph(QIcon& glyph) = 0;
    /// A sticky item stays registered when the search window closes; any other is asked for again next time.
    virtual bool GetSticky() = 0;
    virtual std::string GetTitle() = 0;
    virtual bool GetVisible() = 0;
    /// Refreshes what the item shows, once each time the items are loaded.
    virtual void Update() = 0;
};

}  // namespace dravel

inline namespace dravel {

/// The items of one category of the IDE's search. A category that the user switched off is not asked for items.
struct IOTAIDEInsightCategory : virtual IInterface {
    virtual void ClearItems() = 0;
    virtual std::string GetCaption() = 0;
    virtual bool GetDisabled() = 0;
    virtual void SetDisabled(bool disabled) = 0;
    virtual int GetCount() = 0;
    virtual Ref<INTAIDEInsightItem> GetItem(int index) = 0;
};

struct IOTAIDEInsightService;

/// Asked for the items of a search each time the search window opens; what it adds that is not sticky is dropped when
/// the window closes.
struct IOTAIDEInsightNotifier : virtual IInterface {
    virtual void RequestingItems(const Ref<IOTAIDEInsightService>& service, const Ref<IInterface>& context) = 0;
};

/// Offered beside IOTAIDEInsightNotifier by a notifier that wants to know when the items of a search are let go.
struct IOTAIDEInsightItemsReleased : virtual IInterface {
    virtual void ItemsReleased(const Ref<IInterface>& context) = 0;
};

/// Where plug-ins add what the IDE's search finds: `Service<IOTAIDEInsightService>()`.
struct IOTAIDEInsightService : virtual IInterface {
    /// The category is made on its first item; an empty one puts the item at the top of the results.
    virtual void AddItem(const Ref<INTAIDEInsightItem>& item, std::string_view category) = 0;
    /// Every entry of that very item.
    virtual void RemoveItem(const Ref<INTAIDEInsightItem>& item) = 0;
    virtual int AddNotifier(const Ref<IOTAIDEInsightNotifier>& notifier) = 0;
    /// An index that was never handed out is ignored.
    virtual void RemoveNotifier(int index) = 0;
    virtual int CategoryCount() = 0;
    /// Throws for an index outside the categories.
    virtual Ref<IOTAIDEInsightCategory> GetCategory(int index) = 0;
    /// Null when there is none and it is not to be made.
    virtual Ref<IOTAIDEInsightCategory> GetCategory(std::string_view name, bool create = false) = 0;
    /// Opens the search window and runs what the user picks.
    virtual void Invoke() = 0;
};

/// The part of the search service that takes whole lists of commands: each command with a category becomes an item.
struct INTAIDEInsightService : virtual IInterface {
    /// An empty category means "Commands". The list must outlive its registration or be removed first.
    virtual int AddActionList(TActionList* actionList, std::string_view titlePrefix, std::string_view category) = 0;
    virtual void RemoveActionList(int index) = 0;
};

}  // namespace dravel
