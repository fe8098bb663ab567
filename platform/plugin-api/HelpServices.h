#pragma once

#include <string_view>

#include "base/Interfaces.h"
#include "base/Text.h"

inline namespace dravel {

/// A personality's own help.
struct IOTAHelpTrait : virtual IInterface {
    virtual void ShowKeywordHelp(std::string_view keyword) = 0;
};

struct IOTAHelpServices : virtual IInterface {
    virtual void ShowContextHelp(int context) = 0;
    virtual bool UnderstandsKeyword(std::string_view keyword) = 0;
    virtual void ShowKeywordHelp(std::string_view keyword) = 0;
    /// That of the file's personality, or without a name the current one's. Empty when it has none.
    virtual Ref<IOTAHelpTrait> GetFileHelpTrait(std::string_view fileName) = 0;
};

/// Lets the user choose when a help request found several topics, or several viewers could show one.
struct IHelpSelector : virtual IInterface {
    /// The index of the chosen one, or -1.
    virtual int SelectKeyword(const TStrings& keywords) = 0;
    virtual int TableOfContents(const TStrings& contents) = 0;
};

struct IHelpSelector2 : virtual IHelpSelector {
    virtual int SelectContext(const TStrings& viewers) = 0;
};

}  // namespace dravel
