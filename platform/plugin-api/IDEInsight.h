#pragma once

#include <string>
#include <string_view>

#include "base/Interfaces.h"

class QIcon;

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

/// The items of one category of the IDE's search.
struct IOTAIDEInsightCategory : virtual IInterface {
    virtual int GetCount() = 0;
    virtual Ref<INTAIDEInsightItem> GetItem(int index) = 0;
};

/// Where plug-ins add what the IDE's search finds: `Service<IOTAIDEInsightService>()`.
struct IOTAIDEInsightService : virtual IInterface {
    /// The category is made on its first item.
    virtual void AddItem(const Ref<INTAIDEInsightItem>& item, std::string_view category) = 0;
    /// Null when it has no items.
    virtual Ref<IOTAIDEInsightCategory> GetCategory(std::string_view name) = 0;
    virtual void RemoveItem(const Ref<INTAIDEInsightItem>& item) = 0;
};

}  // namespace dravel
