#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/FlagSet.h"

inline namespace kiriv {

/// A place in the debuggee's memory.
using TCpuAddress = uint64_t;

/// Eight hexadecimal digits when the address fits, else sixteen.
std::string FormatCpuAddress(TCpuAddress address);

/// The element type of a memory dump. The order is stored in desktop files.
enum class TViewType { Bytes, Words, DWords, QWords, Singles, Doubles, Extendeds, MultiByte, Utf8, Unicode };

constexpr size_t BytesPerElement(TViewType type) {
    constexpr size_t sizes[] = {1, 2, 4, 8, 4, 8, 10, 1, 1, 2};
    return sizes[static_cast<size_t>(type)];
}
constexpr bool IsFloatView(TViewType type) {
    return type == TViewType::Singles || type == TViewType::Doubles || type == TViewType::Extendeds;
}

/// One element of a dump in its view type: hexadecimal as wide as the element, a floating-point number, or a character
/// ("." for one that does not print). A UTF-8 element is one byte of a sequence; it shows whole on the sequence's
/// first byte and as blank on the others.
std::string FormatDumpElement(std::span<const uint8_t> bytes, TViewType type);
/// The bytes as text, "." for each that does not print.
std::string DumpCharacters(std::span<const uint8_t> bytes);

/// How typed text becomes bytes.
enum class TParseFlag {
    NoStrings,         ///< a token that does not evaluate is an error, not literal text
    AlignmentSize,     ///< every value takes exactly one element of the view type
    NoSpaceSeparator,  ///< the whole input is one token
};
using TParseFlags = TFlagSet<TParseFlag>;

/// What the debugger made of one token.
struct TTokenValue {
    /// Set when the token names a place in memory; its value is then that address.
    std::optional<TCpuAddress> Address;
    /// The evaluator's result text, such as "31", "$1F" or ":1F".
    std::string Text;
};

/// Evaluates a token in the current thread's scope; throws Exception with the evaluator's message when it cannot.
using TTokenEvaluator = std::function<TTokenValue(std::string_view token)>;

/// What the debugger answered for one token: its value, else the evaluator's message.
struct TTokenAnswer {
    std::optional<TTokenValue> Value;
    std::string Error;
};

/// The tokens that ParseCpuInput evaluates in the text, in order.
std::vector<std::string> CpuInputTokens(std::string_view text, TParseFlags flags);

/// The most bytes that one input can give.
constexpr size_t MaxParsedBytes = 1024;

struct TParsedBytes {
    std::vector<uint8_t> Bytes;
    /// One message for each token that could not be used while literal text was not allowed.
    std::vector<std::string> Errors;
};

/// The bytes that typed text stands for: tokens separated by single blanks, each evaluated and written least significant
/// byte first, or else written as its own text. Never more than MaxParsedBytes.
TParsedBytes ParseCpuInput(std::string_view text, const TTokenEvaluator& evaluate, TViewType type, TParseFlags flags);

/// Reads up to `size` bytes at an address; fewer, or none, where memory ends or cannot be read.
using TMemoryReader = std::function<std::vector<uint8_t>(TCpuAddress address, size_t size)>;

/// Reads up to `size` bytes at an address without waiting: `done` hears them, at once or once they have come; fewer,
/// or none, where memory ends or cannot be read.
using TMemoryReaderLater =
    std::function<void(TCpuAddress address, size_t size, std::function<void(std::vector<uint8_t>)> done)>;

/// The size of the blocks that a search reads.
constexpr size_t SearchBlockSize = 1024;

/// A search for bytes from an address on, fed a block of memory at a time by whoever reads it, at once or once it has
/// come: the search itself waits for nothing. It ends where the pattern is found, where memory can no longer be read
/// (a block shorter than asked for) or at the end of the address space. A pattern across two blocks is found.
class TMemorySearch {
public:
    TMemorySearch(TCpuAddress start, std::vector<uint8_t> pattern, size_t blockSize = SearchBlockSize);

    /// Where the next block is to be read, and how many bytes; only while the search goes on.
    TCpuAddress NextAddress() const { return FReadAt; }
    size_t BlockSize() const { return FBlockSize; }
    /// Takes the block read at NextAddress.
    void Take(std::span<const uint8_t> block);
    bool Ended() const { return FEnded; }
    /// Where the pattern lies, once the search has ended there.
    std::optional<TCpuAddress> Found() const { return FFound; }
    /// How many bytes have been read so far.
    uint64_t Searched() const { return FReadAt - FStart; }
    const std::vector<uint8_t>& Pattern() const { return FPattern; }

private:
    TCpuAddress FStart, FWindowStart, FReadAt;
    std::vector<uint8_t> FPattern;
    size_t FBlockSize;
    /// What was read from FWindowStart on: only a pattern's length less one byte is carried into the next block.
    std::vector<uint8_t> FWindow;
    bool FEnded = false;
    std::optional<TCpuAddress> FFound;
};

/// The first address at or after `start` where `pattern` lies, reading block after block until memory can no longer
/// be read. Nothing for an empty pattern.
std::optional<TCpuAddress> SearchMemory(const TMemoryReader& read, TCpuAddress start, std::span<const uint8_t> pattern);

}  // namespace kiriv
