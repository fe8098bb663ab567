#pragma once

#include <string>
#include <string_view>

#include "base/Interfaces.h"

inline namespace dravel {

/// A module that describes its symbols, as pages of HTML. A page links to a place of a file with
/// "helpinsight:/filelink:" + the URL-encoded file name + "?" + line + "," + column, to the page of a type with
/// "helpinsight:/typelink:" + its name, and refers to images and style sheets by paths relative to the IDE's
/// template folder. Pages run no scripts and reach no network.
struct IOTAHelpInsight : virtual IInterface {
    /// The page of the symbol at `line` and `col` (a byte of the line, from 1); 0 for both means the caret's.
    /// Sets them to where the symbol starts, and `width` to its length in characters. Empty for no symbol.
    /// Called on the parser thread for a hover, on the main thread for the View menu's command.
    virtual std::string QueryHelpInsight(int& line, int& col, int& width) = 0;
    /// The page of the type that a type link names; empty when it knows none.
    virtual std::string QueryTypeHelpInsight(std::string_view typeName) = 0;
    /// Whether a page can be had now.
    virtual bool HelpInsightAvailable() = 0;
};

}  // namespace dravel
