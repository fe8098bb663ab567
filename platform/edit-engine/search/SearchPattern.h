#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "base/Regex.h"
#include "edit-engine/Types.h"

namespace qvreditu {

/// What to search for, ready to be run over any text. It needs no buffer; one object serves one thread at a time.
///
/// With sfRegExp the text is a regular expression:
///   .  ^  $            any character; a line's start; a line's end
///   *  +  ?            what precedes, any number of times; at least once; at most once
///   [a-z]  [^a-z]      one character of the set; one outside it
///   (a|b)              a group, with alternatives
///   {a}                a group that a replacement names as \1 to \9 (or $1 to $9), in order of opening; \0 and $0
///                      are the whole match. In an expression without braces, parentheses are such groups too.
///   \<  \>             a word's start; a word's end
///   \d  \w  \s         a digit; a word character; a blank
///   \t  \n  \r  \xHH   the character with that code
/// After any other "\" the next character stands for itself. In a buffer, a match lies within one line.
class TSearchPattern {
public:
    /// Of the flags, sfCase, sfWord and sfRegExp count. A pattern with an error finds nothing.
    TSearchPattern(std::string_view text, TEdSearchFlags flags);

    /// Becomes SearchInternalError once a match had to be given up as too costly.
    TSearchResult Error() const { return FError; }
    const std::string& Text() const { return FText; }
    TEdSearchFlags Flags() const { return FFlags; }

    /// For a search that the user has to wait for: from now on it is also given up when, over however many lines,
    /// it has taken this much longer than any sane expression would.
    void LimitDelay(std::chrono::nanoseconds delay) { FSpareTime = FLongestDelay = delay; }

    /// The first and the last match that lie between two offsets. The text around them still decides what is the
    /// edge of a word or of a line.
    std::optional<TRegexMatch> Find(std::string_view text, size_t from = 0, size_t to = std::string_view::npos);
    std::optional<TRegexMatch> FindLast(std::string_view text, size_t from = 0, size_t to = std::string_view::npos);

    /// What is to stand in place of the match: the one expansion that every kind of replace uses. Only with sfRegExp
    /// do "\" and "$" followed by a digit have a meaning in a replacement; a group that took no part adds nothing.
    std::string Expand(std::string_view replacement, const TRegexMatch& match) const;

private:
    std::optional<TRegexMatch> FindAny(std::string_view text, size_t from, size_t to);
    void Charge(std::chrono::nanoseconds taken, size_t bytes);

    std::string FText;
    TEdSearchFlags FFlags;
    TSearchResult FError = SearchOk;
    /// Absent where comparing bytes does the job.
    std::optional<TRegex> FRegex;
    /// Zero for no limit.
    std::chrono::nanoseconds FLongestDelay{}, FSpareTime{};
};

}  // namespace qvreditu
