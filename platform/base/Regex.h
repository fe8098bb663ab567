#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Errors.h"
#include "base/FlagSet.h"

inline namespace tessel {

/// A malformed pattern, or a match that was given up because it took too many steps.
struct ERegexError : Exception {
    using Exception::Exception;
};

enum class TRegexOption {
    IgnoreCase,
    MultiLine,  ///< "^" and "$" also match at CR, LF and CR LF.
};
using TRegexOptions = TFlagSet<TRegexOption>;

struct TRegexMatch {
    size_t Start = 0;
    size_t End = 0;
    /// Parts of the searched text: the whole match, then each group. A group that took no part is empty.
    std::vector<std::string_view> Groups;
};

/// A Perl-compatible regular expression over UTF-8. Bytes of a text that are not UTF-8 match nothing.
/// One object serves one thread at a time.
class TRegex {
public:
    explicit TRegex(std::string_view pattern, TRegexOptions options = {});
    TRegex(TRegex&&) noexcept;
    TRegex& operator=(TRegex&&) noexcept;
    ~TRegex();

    /// The first match that starts at or after `from`. With `textGoesOn`, the text's end is no place for "$".
    std::optional<TRegexMatch> Find(std::string_view text, size_t from = 0, bool textGoesOn = false) const;
    bool IsMatch(std::string_view text) const { return Find(text).has_value(); }

    /// A pattern that matches exactly this text.
    static std::string Escape(std::string_view text);

private:
    struct TCompiled;
    std::unique_ptr<TCompiled> FCompiled;
};

}  // namespace tessel
