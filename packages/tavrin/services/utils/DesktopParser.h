#pragma once

#include <string>
#include <string_view>

namespace tavrin {

/// Reads the fields of a desktop value such as "'Unit1.pas',12,'it''s'", from left to right.
class TDesktopParser {
public:
    explicit TDesktopParser(std::string text) : FText(std::move(text)) {}

    void Reset() { FPosition = 0; }
    /// Throws EConvertError unless a quote comes next. Without a closing quote it is the rest of the text.
    std::string GetString();
    /// What stands before the next comma; 0 if that is no number.
    int GetInteger();

private:
    /// Passes blanks and commas, and answers what follows.
    std::string_view SkipWhite();

    std::string FText;
    size_t FPosition = 0;
};

}  // namespace tavrin
