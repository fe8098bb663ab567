/*
 * Finds plain text or expressions and expands replacements. The constructor picks the method:
 * without FRegex the bytes are compared as they are, otherwise TRegex does the work. Find filters
 * the matches of FindAny by whole words, and FindLast repeats Find up to the last match. Errors
 * stay in FError, and once it is set Find matches nothing more.
 */
#include "edit-engine/search/SearchPattern.h"

#include "base/Text.h"
#include "base/Utf8.h"
#include "edit-engine/search/Dialect.h"
#include "edit-engine/text/Chars.h"

namespace qvreditu {
namespace {

using namespace std::chrono_literals;
using TClock = std::chrono::steady_clock;

constexpr std::chrono::nanoseconds SaneTimePerByte = 1us;

bool SplitsWord(std::string_view text, size_t offset) {
    // Only a few bytes around the place matter, and a text may be longer than an index can count.
    size_t start = offset - std::min<size_t>(offset, 4);
    std::string_view around = text.substr(start, 8);
    int index = static_cast<int>(offset - start);
    return IsWordCharBefore(around, index) && IsWordCharAt(around, index);
}

// Moves on by at least one even at the end of the text, so that an empty match there cannot be
// found forever.
size_t AfterChar(std::string_view text, size_t offset) {
    return offset + (offset < text.size() ? DecodeUtf8(text, offset).Length : 1);
}

}  // namespace

TSearchPattern::TSearchPattern(std::string_view text, TEdSearchFlags flags) : FText(text), FFlags(flags) {
    if (text.empty()) {
        FError = SearchEmptyString;
        return;
    }
    // Text that is not valid UTF-8 is also compared byte by byte, whatever the case flag says.
    if (!flags.Has(sfRegExp) && (flags.Has(sfCase) || !IsValidUtf8(text)))
        return;

    TTranslation translation = flags.Has(sfRegExp) ? TranslateExpression(text) : TTranslation{TRegex::Escape(text)};
    FError = translation.Error;
    TRegexOptions options = TRegexOption::MultiLine;
    options.Set(TRegexOption::IgnoreCase, !flags.Has(sfCase));
    try {
        if (FError == SearchOk)
            FRegex.emplace(translation.Pattern, options);
    } catch (const ERegexError&) {
        // The translation has reported its own errors by now, so a pattern that TRegex still
        // refuses is put down to its size.
        FError = SearchPatternTooBig;
    }
}

std::optional<TRegexMatch> TSearchPattern::FindAny(std::string_view text, size_t from, size_t to) {
    std::string_view searched = text.substr(0, to);
    if (!FRegex) {
        size_t start = searched.find(FText, from);
        return start == text.npos ? std::nullopt : std::optional(TRegexMatch{start, start + FText.size()});
    }
    try {
        const bool timed = FFlags.Has(sfRegExp) && FLongestDelay > 0s;
        const TClock::time_point start = timed ? TClock::now() : TClock::time_point();
        // The last argument tells the regex whether the text goes on behind the part it may
        // search.
        std::optional<TRegexMatch> match = FRegex->Find(searched, from, searched.size() < text.size());
        if (timed)
            Charge(TClock::now() - start, (match ? match->End : std::max(searched.size(), from)) - from + 1);
        return match;
    } catch (const ERegexError&) {
        FError = SearchInternalError;
        return {};
    }
}

void TSearchPattern::Charge(std::chrono::nanoseconds taken, size_t bytes) {
    // Each byte covered earns a microsecond, so 1000 bytes that took 3 ms cost 2 ms of the spare
    // time. The cap keeps quick searches from saving up more than the longest delay. Running out
    // stops later searches, but a match already in hand can still be returned.
    FSpareTime = std::min(FSpareTime + SaneTimePerByte * static_cast<int64_t>(bytes) - taken, FLongestDelay);
    if (FSpareTime < 0s)
        FError = SearchInternalError;
}

std::optional<TRegexMatch> TSearchPattern::Find(std::string_view text, size_t from, size_t to) {
    while (FError == SearchOk) {
        std::optional<TRegexMatch> match = FindAny(text, from, to);
        if (!match || !FFlags.Has(sfWord) || (!SplitsWord(text, match->Start) && !SplitsWord(text, match->End)))
            return match;
        // Goes on one character after the start rather than at the end, because an overlapping
        // match may still be a whole word.
        from = AfterChar(text, match->Start);
    }
    return {};
}

std::optional<TRegexMatch> TSearchPattern::FindLast(std::string_view text, size_t from, size_t to) {
    std::optional<TRegexMatch> last;
    while (std::optional<TRegexMatch> match = Find(text, from, to)) {
        // The tail of what an expression matched is no match of its own.
        bool skipsMatch = FFlags.Has(sfRegExp) && match->End > match->Start;
        from = skipsMatch ? match->End : AfterChar(text, match->Start);
        // Plain "aa" in "aaa" ends up at 1, but as an expression at 0. With "a*" in "baa", the
        // empty match at 3 ends no later than the one from 1 to 3, so the longer one stays.
        if (!last || match->End > last->End)
            last = std::move(match);
    }
    return last;
}

std::string TSearchPattern::Expand(std::string_view replacement, const TRegexMatch& match) const {
    if (!FFlags.Has(sfRegExp))
        return std::string(replacement);
    std::string result;
    while (!replacement.empty()) {
        char c = replacement.front();
        replacement.remove_prefix(1);
        if ((c != '\\' && c != '$') || replacement.empty()) {
            result += c;
        } else if (IsDigit(replacement.front())) {
            // One digit names a group, so "$12" is group 1 followed by "2". A number beyond the
            // match's groups adds nothing.
            if (size_t group = replacement.front() - '0'; group < match.Groups.size())
                result += match.Groups[group];
            replacement.remove_prefix(1);
        } else if (c == '\\') {
            AppendUtf8(result, TakeEscapedChar(replacement));
        } else {
            result += c;
        }
    }
    return result;
}

}  // namespace qvreditu
