/*
 * Compiles patterns with PCRE2 and searches UTF-8 text with them. The constructor prepares all
 * that a match needs, and each Find reuses it. Find is const, yet it writes to the shared match
 * data and stack, so one object serves one search at a time. A bad pattern and a match that gives
 * up both end in ERegexError, while finding nothing is an empty result.
 */
#include "base/Regex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "base/Format.h"
#include "base/Text.h"

inline namespace tessel {
namespace {

/// Counted from each place a match is tried: enough for any sane match, and about ten milliseconds for a pattern that
/// backtracks without end, so that a search of the editor's, on the main thread, gives up before the window seems to
/// hang.
constexpr uint32_t MatchLimit = 5'000'000;
constexpr size_t SmallestStack = 32 << 10, LargestStack = 16 << 20;

std::string ErrorText(int code) {
    PCRE2_UCHAR text[256] = {};
    pcre2_get_error_message(code, text, sizeof text);
    return reinterpret_cast<const char*>(text);
}

// An empty view may hold a null pointer, which PCRE2 can refuse even with a length of zero.
PCRE2_SPTR Bytes(std::string_view text) {
    return reinterpret_cast<PCRE2_SPTR>(text.empty() ? "" : text.data());
}

template <auto Free>
struct TFreeWith {
    void operator()(auto* object) const { Free(object); }
};
template <class T, auto Free>
using TOwned = std::unique_ptr<T, TFreeWith<Free>>;

}  // namespace

// Members are destroyed in reverse order, so the context goes before the stack it points to.
struct TRegex::TCompiled {
    TOwned<pcre2_code, pcre2_code_free> Code;
    TOwned<pcre2_match_data, pcre2_match_data_free> Data;
    TOwned<pcre2_jit_stack, pcre2_jit_stack_free> Stack;
    TOwned<pcre2_match_context, pcre2_match_context_free> Context;
};

TRegex::TRegex(std::string_view pattern, TRegexOptions options) : FCompiled(std::make_unique<TCompiled>()) {
    // Invalid UTF-8 in the text does not fail the search; it just never matches. A pattern with \C
    // is refused, since that could split a character.
    uint32_t flags = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF | PCRE2_NEVER_BACKSLASH_C;
    if (options.Has(TRegexOption::IgnoreCase))
        flags |= PCRE2_CASELESS;
    if (options.Has(TRegexOption::MultiLine))
        flags |= PCRE2_MULTILINE;
    TOwned<pcre2_compile_context, pcre2_compile_context_free> settings(pcre2_compile_context_create(nullptr));
    pcre2_set_newline(settings.get(), PCRE2_NEWLINE_ANYCRLF);

    auto& [code, data, stack, context] = *FCompiled;
    int error = 0;
    PCRE2_SIZE offset = 0;
    code.reset(pcre2_compile(Bytes(pattern), pattern.size(), flags, &error, &offset, settings.get()));
    if (!code)
        throw ERegexError(Format("Invalid regular expression at offset %d: %s", offset, ErrorText(error)));

    // Where machine code cannot be made, the pattern is interpreted.
    pcre2_jit_compile(code.get(), PCRE2_JIT_COMPLETE);
    data.reset(pcre2_match_data_create_from_pattern(code.get(), nullptr));
    stack.reset(pcre2_jit_stack_create(SmallestStack, LargestStack, nullptr));
    context.reset(pcre2_match_context_create(nullptr));
    if (!data || !context)
        throw std::bad_alloc();
    // A null stack is no failure here: PCRE2 then uses a small block of the machine stack.
    pcre2_jit_stack_assign(context.get(), nullptr, stack.get());
    pcre2_set_match_limit(context.get(), MatchLimit);
}

TRegex::TRegex(TRegex&&) noexcept = default;
TRegex& TRegex::operator=(TRegex&&) noexcept = default;
TRegex::~TRegex() = default;

// A search from the very end is still tried, as an empty match may lie there. The whole text is
// passed, so lookbehind sees what precedes `from`.
std::optional<TRegexMatch> TRegex::Find(std::string_view text, size_t from, bool textGoesOn) const {
    if (from > text.size())
        return {};
    pcre2_match_data* data = FCompiled->Data.get();
    int result = pcre2_match(FCompiled->Code.get(), Bytes(text), text.size(), from, textGoesOn ? PCRE2_NOTEOL : 0, data,
                             FCompiled->Context.get());
    if (result == PCRE2_ERROR_NOMATCH)
        return {};
    if (result < 0)
        throw ERegexError("Cannot match the regular expression: " + ErrorText(result));

    const PCRE2_SIZE* offsets = pcre2_get_ovector_pointer(data);
    TRegexMatch match{offsets[0], offsets[1]};
    // There is an entry for every group, though `result` stops after the last one that matched.
    // "(a)|(b)" on "a" gives 3 entries and a result of 2, so group 2 stays empty.
    match.Groups.resize(pcre2_get_ovector_count(data));
    for (int group = 0; group < result; ++group) {
        if (offsets[2 * group] != PCRE2_UNSET)
            match.Groups[group] = text.substr(offsets[2 * group], offsets[2 * group + 1] - offsets[2 * group]);
    }
    return match;
}

std::string TRegex::Escape(std::string_view text) {
    std::string pattern;
    for (char c : text) {
        // "a.b1" becomes "a\.b1". A backslash would give letters and digits a meaning, as in \d or
        // \1, and would tear apart the bytes of a non-ASCII character.
        if (static_cast<unsigned char>(c) < 0x80 && !IsAsciiLetter(c) && !IsDigit(c))
            pattern += '\\';
        pattern += c;
    }
    return pattern;
}

}  // namespace tessel
