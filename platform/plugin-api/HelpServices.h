#pragma once

#include <string_view>

#include "base/Interfaces.h"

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

}  // namespace dravel
