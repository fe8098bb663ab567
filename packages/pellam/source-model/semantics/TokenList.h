#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plugin-api/PascalSymbols.h"

namespace pellam::semantics {

/// One token of the code that the compiler sees, with its reserved word's code where it has one. A token longer than
/// 16 MB (a single line of that much) keeps its start and reads as its first 16 MB.
struct TSourceToken {
    static constexpr int LongestLength = (1 << 24) - 1;

    TSourceToken() = default;
    TSourceToken(TToken kind, int pos, int end)
        : Pos(pos), Kind(kind), FLength(uint32_t(std::clamp(end - pos, 0, LongestLength))) {}

    int End() const { return Pos + int(FLength); }

    int Pos = 0;
    TToken Kind = tk::EndOfFile;

private:
    uint32_t FLength : 24 = 0;
};
static_assert(sizeof(TSourceToken) == 8);

/// Cuts `text` again into the tokens that stand from `start` to `end`, as a scan of the whole text cut them, the first
/// of them of kind `first`: fills `into` and answers how many there were, at most its size.
using TRecut = size_t (*)(std::string_view text, int start, int end, TToken first, std::span<TSourceToken> into);

/// The tokens of a text, in the order of the text, four bytes each: a unit of a million lines has some four million.
/// They lie in runs of 64, each run with the start of its first token, and each token with its kind, its length and
/// its start counted from there. A run whose tokens do not fit that (one spans 64 kB, a token is 256 bytes or longer,
/// a macro's tokens stand elsewhere) keeps them whole, at eight bytes each. A token is read as a value.
///
/// A list that is given its text (`CutAgainWhenRead`) keeps a run of plain code, which a scan of that span alone cuts
/// as the scan of the whole text did, as its span and the kind of its first token alone, and cuts it again when one
/// of its tokens is read: eight bytes for 64 tokens. Each thread keeps the last run it cut, so reading tokens in turn
/// cuts each run once. After an edit, the runs behind it are taken as they were, moved with the text
/// (`TakeRunsBehind`): the run that ends where they start may hold fewer than 64 tokens.
class TTokenList {
public:
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = TSourceToken;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = TSourceToken;

        const_iterator() = default;
        const_iterator(const TTokenList* list, size_t at) : FList(list), FAt(at) {}

        TSourceToken operator*() const { return (*FList)[FAt]; }
        TSourceToken operator[](difference_type offset) const {
            return (*FList)[size_t(difference_type(FAt) + offset)];
        }
        const_iterator& operator++() { return ++FAt, *this; }
        const_iterator operator++(int) { return {FList, FAt++}; }
        const_iterator& operator--() { return --FAt, *this; }
        const_iterator operator--(int) { return {FList, FAt--}; }
        const_iterator& operator+=(difference_type offset) {
            return FAt = size_t(difference_type(FAt) + offset), *this;
        }
        const_iterator& operator-=(difference_type offset) { return *this += -offset; }
        friend const_iterator operator+(const_iterator it, difference_type offset) { return it += offset; }
        friend const_iterator operator+(difference_type offset, const_iterator it) { return it += offset; }
        friend const_iterator operator-(const_iterator it, difference_type offset) { return it -= offset; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
            return difference_type(a.FAt) - difference_type(b.FAt);
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.FAt == b.FAt; }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.FAt <=> b.FAt; }

    private:
        const TTokenList* FList = nullptr;
        size_t FAt = 0;
    };

    size_t size() const { return FRuns.size() * RunLength - FMissing + FLast.size(); }
    bool empty() const { return size() == 0; }
    TSourceToken operator[](size_t at) const;
    TSourceToken front() const { return (*this)[0]; }
    TSourceToken back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    /// Room for so many tokens, that the list is not copied as it grows.
    void reserve(size_t count) { FPacked.reserve(count); }
    /// Adds a token behind the others.
    void push_back(const TSourceToken& token);
    /// The index of the first token that starts at or after the position, for tokens in the order of their starts.
    size_t FirstAtOrAfter(int position) const;

    /// From the next run on, keeps the runs that `recut` cuts from `text` alike without their tokens. The text stays
    /// as it is, where it is, for as long as the list and its copies live.
    void CutAgainWhenRead(const std::string& text, TRecut recut);
    /// Keeps the run still filling with its tokens: a directive or a macro stands before one of them, which a scan of
    /// its span alone would not see.
    void KeepRunFilling() { FKeepFilling = true; }
    /// Takes the runs of `other`, a list of the same text up to where the token `count` ends, that hold only tokens
    /// before that one; the list must be empty. Answers how many tokens they hold: those that follow are added.
    size_t TakeRunsBefore(const TTokenList& other, size_t count);
    /// The index of the first token of the first run of `other` that starts at or after its token `index`: where
    /// `TakeRunsBehind` can take its runs from.
    size_t RunStartFrom(size_t index) const;
    /// Ends the run still filling, however few its tokens, and takes the tokens of `other` from `index`, the start of
    /// one of its runs (`RunStartFrom`), run by run, in a text where they stand `shift` bytes further on and read
    /// alike. Runs that hold fewer than 64 tokens are then found by a search; after many, the list is better made
    /// again.
    void TakeRunsBehind(const TTokenList& other, size_t index, ptrdiff_t shift);
    /// How many runs hold fewer than 64 tokens.
    size_t ShortRuns() const { return FShort.size(); }
    /// The bytes that the tokens take.
    size_t MemoryUsed() const;

private:
    static constexpr size_t RunLength = 64;
    /// A run whose tokens are packed has the start of its first token; one kept whole has none.
    static constexpr int Whole = -1;
    /// Marks a run cut again when read; its `At` holds the kind of its first token and the length of its span.
    static constexpr uint32_t CutAgain = 1u << 31;
    struct TRun {
        int Start;
        /// Where its tokens lie: in `FPacked` for a packed run, in `FWhole` for one kept whole.
        uint32_t At;
    };

    /// A run of fewer tokens than the others, with how many tokens the short runs before it lack.
    struct TShortRun {
        uint32_t Run, Count;
        size_t MissingBefore;
    };

    /// Puts the tokens of the last run in their place, packed where they fit, as a span alone where that is cut alike.
    void Close();
    /// The run of a token and its place in it, where some runs are short.
    std::pair<size_t, size_t> Locate(size_t at) const;
    /// The index of the run's first token, and how many tokens it holds.
    size_t FirstOf(size_t run) const;
    size_t CountOf(size_t run) const;
    /// Where the run's first token starts.
    int StartOf(size_t run) const;
    /// Adds a run of `other` as it is, moved by `shift` bytes.
    void TakeRun(const TTokenList& other, size_t run, ptrdiff_t shift);
    /// The tokens of a run that is cut again when read.
    [[gnu::noinline]] const TSourceToken* Recut(size_t run) const;

    std::vector<TRun> FRuns;
    /// Offset from the run's start in the low 16 bits, then the length, then the kind.
    std::vector<uint32_t> FPacked;
    std::vector<TSourceToken> FWhole;
    /// The tokens of the run still filling.
    std::vector<TSourceToken> FLast;
    /// In the order of the runs, and how many tokens they lack in all.
    std::vector<TShortRun> FShort;
    size_t FMissing = 0;
    /// Given by `CutAgainWhenRead`, with a number that no other list has, for the runs that each thread keeps.
    const std::string* FText = nullptr;
    TRecut FRecut = nullptr;
    uint64_t FSerial = 0;
    bool FKeepFilling = false;
};

}  // namespace pellam::semantics
