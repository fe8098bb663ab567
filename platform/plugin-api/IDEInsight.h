#pragma once

#include <string>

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
