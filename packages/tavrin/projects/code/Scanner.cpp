#include "tavrin/projects/code/Scanner.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "base/Text.h"

namespace tavrin {
namespace {

constexpr bool IsLineBreak(char c) {
    return c == '\r' || c == '\n';
}

/// A source of more than this is scanned from its first lines where a parse reads only its start: copying the whole
/// of a 1,000,000-line unit (18 MB) for the parse of each save held the main thread some 50 ms, in fresh pages.
constexpr int64_t CutSourceSize = int64_t{1} << 20;
/// How much of it: lines up to about this many bytes.
constexpr int CutSize = 256 << 10;
/// A scan that stands this close to the end of the lines it read may have looked beyond them, at a token or a line
/// that the cut ended early.
constexpr int CutMargin = 4 << 10;
/// How many times as much of the start is read where the lines read were too few.
constexpr int64_t CutGrowth = 4;

}  // namespace

void TScanner::StartScanner(const Ref<ISource>& source) {
    const Ref<IReader> reader = source->GetReader();
    if (const std::string* held = reader->HeldText()) {
        ScannerInit(held, source);
        FHolder = reader;
        return;
    }
    // The buffer's own block, shared rather than copied: a large source is not read into fresh pages on every parse.
    // Pieces are not joined for a scan: the joined block would stay with the buffer beside the old one, which code
    // insight's declarations of the unit still hold, so that a save after a key held a 1,000,000-line unit twice.
    if (auto shared = reader->SharedBlock()) {
        ScannerInit(shared.get(), source);
        FShared = std::move(shared);
        return;
    }
    ReadText(*reader);
    ScannerInit(std::move(FOwned), source);
}

void TScanner::StartScannerAtStart(const Ref<ISource>& source) {
    StartScannerAtStart(source, CutSize);
}

void TScanner::StartScannerFurther(const Ref<ISource>& source) {
    StartScannerAtStart(source, std::max<int64_t>(FCutSize, CutSize) * CutGrowth);
}

void TScanner::StartScannerAtStart(const Ref<ISource>& source, int64_t cutSize) {
    const Ref<IReader> reader = source->GetReader();
    if (reader->HeldText() || reader->SharedBlock())
        return StartScanner(source);
    const std::optional<int64_t> size = reader->TextSize();
    if (size && (*size <= CutSourceSize || *size <= 2 * cutSize))
        return StartScanner(source);
    // A start without a line end, such as that of a long first comment, is read on until one comes.
    for (; cutSize < INT_MAX; cutSize *= CutGrowth) {
        std::string start = reader->GetText(0, static_cast<int>(cutSize));
        if (static_cast<int64_t>(start.size()) < cutSize && reader->GetText(static_cast<int>(start.size()), 1).empty()) {
            // All there is, where the reader did not tell its size.
            ScannerInit(std::move(start), source);
            return;
        }
        // Up to the end of its last whole line: no line or token ends early but the one that the margin keeps away.
        const size_t lineEnd = start.find_last_of("\r\n");
        if (lineEnd != std::string::npos && lineEnd + 1 >= CutMargin) {
            start.resize(lineEnd + 1);
            ScannerInit(std::move(start), source);
            FCut = true;
            FCutSize = cutSize;
            return;
        }
    }
    StartScanner(source);
}

bool TScanner::RanIntoCut() const {
    return FCut && (FToken == tk::EndOfFile || std::max(FTokenPos, FSourcePos) + CutMargin >= TextSize());
}

void TScanner::StartScannerReader(IReader& reader) {
    ReadText(reader);
    ScannerInit(std::move(FOwned), nullptr);
}

/// Into the buffer of the last scan, so that parsing a source again and again allocates no large blocks of memory.
/// Freeing one makes the allocator sort through all the small blocks that the last parse left behind.
void TScanner::ReadText(IReader& reader) {
    ReadAllText(reader, FOwned);
}

void TScanner::StartScannerString(std::string text) {
    ScannerInit(std::move(text), nullptr);
}

void TScanner::StartScannerText(const std::string& text) {
    ScannerInit(&text, nullptr);
}

void TScanner::HandTextTo(TKeptText& keeper) {
    if (&keeper.Text() == FText)
        return;
    if (FShared && FText == FShared.get()) {
        // The block stays as it is for whoever holds it: the keeper holds it beside the scanner, and nothing is copied.
        // The memory of a copy that the keeper had comes back to the scanner.
        keeper.FShared = FShared;
        FOwned.swap(keeper.FOwned);
        keeper.FOwned.clear();
    } else if (FText != &FOwned || FGoneSize >= 0) {
        keeper.FShared = nullptr;
        keeper.FOwned.assign(*FText);
    } else {
        // The keeper's memory comes back to the scanner, for the next scan to read into.
        keeper.FShared = nullptr;
        keeper.FOwned.swap(FOwned);
        FOwned.clear();
    }
    FText = &keeper.Text();
    FHolder = nullptr;
    FShared = nullptr;
}

void TScanner::ScannerInit(std::string text, Ref<ISource> source) {
    FOwned = std::move(text);
    ScannerInit(&FOwned, std::move(source));
}

void TScanner::ScannerInit(const std::string* text, Ref<ISource> source) {
    FText = text;
    FHolder = nullptr;
    FShared = nullptr;
    FGoneSize = -1;
    FCut = false;
    FSource = std::move(source);
    FToken = tk::EndOfFile;
    FTokenPos = FSourcePos = 0;
    FRunning = true;

    ForgetLines();
    ScannerStarted();
}

void TScanner::LetLargeTextGo(size_t largest) {
    if (FRunning)
        return;
    // A shared block outlives its buffer's changes while the scanner holds it: a large one is let go as its own is.
    if (FShared && FText == FShared.get() && FShared->size() > largest) {
        FGoneSize = static_cast<int64_t>(FText->size());
        FGoneHash = std::hash<std::string_view>{}(*FText);
        FShared = nullptr;
        FText = &FOwned;
    }
    // A text held elsewhere costs the scanner nothing but the memory of one that it handed over.
    if (FText != &FOwned) {
        if (FOwned.capacity() > largest)
            std::string().swap(FOwned);
        return;
    }
    if (FOwned.size() <= largest)
        return;
    FGoneSize = static_cast<int64_t>(FText->size());
    FGoneHash = std::hash<std::string_view>{}(*FText);
    // Assigning an empty string would keep the memory.
    std::string().swap(FOwned);
}

bool TScanner::IsScannedText(std::string_view text) const {
    if (FCut)
        return false;
    if (FGoneSize < 0)
        return *FText == text;
    return static_cast<int64_t>(text.size()) == FGoneSize && std::hash<std::string_view>{}(text) == FGoneHash;
}

void TScanner::ForgetLines() {
    FLineSourcePositions.assign({0});
    FNextCr = FNextLf = -1;
}

void TScanner::FindLinesThrough(int position) const {
    // Only as far as asked: a scan that reads the start of a large unit, as each save does, finds its lines only
    // there. The next CR and the next LF are each found at the C library's speed, and looked for again once passed.
    if (FGoneSize >= 0)
        return;
    const int size = static_cast<int>(FText->size());
    auto next = [&](int from, char c) {
        const void* found = std::memchr(FText->data() + from, c, size_t(size - from));
        return found ? static_cast<int>(static_cast<const char*>(found) - FText->data()) : size;
    };
    while (FLineSourcePositions.back() <= position && FLineSourcePositions.back() <= size) {
        const int at = FLineSourcePositions.back();
        if (FNextCr < at)
            FNextCr = next(at, '\r');
        if (FNextLf < at)
            FNextLf = next(at, '\n');
        const int lineBreak = std::min(FNextCr, FNextLf);
        if (lineBreak == size)
            FLineSourcePositions.push_back(size + 1);
        else
            FLineSourcePositions.push_back(AfterLineBreak(lineBreak));
    }
}

void TScanner::StopScanner() {
    FSource = nullptr;
    FSourcePos = 0;
    FRunning = false;
}

std::string_view TScanner::TextBetween(int start, int end) const {
    if (start < 0 || start >= end || start >= TextSize())
        return {};
    return std::string_view(*FText).substr(start, end - start);
}

bool TScanner::TokenIdentEq(std::string_view ident) const {
    const std::string_view token = TokenText();
    // Scans that look for a word ask this of every token, nearly all of which differ in their first letter: that is
    // told without decoding either text.
    const auto isAscii = [](std::string_view text) {
        return !text.empty() && static_cast<unsigned char>(text[0]) < 0x80;
    };
    if (isAscii(token) && isAscii(ident) && AsciiLower(token[0]) != AsciiLower(ident[0]))
        return false;
    return SameText(token, ident);
}

int TScanner::LineEndFrom(int position) const {
    const char* end = FText->data() + FText->size();
    const char* next = FText->data() + position;
    while (next < end && !IsLineBreak(*next))
        ++next;
    return static_cast<int>(next - FText->data());
}

int TScanner::AfterLineBreak(int position) const {
    if ((*FText)[position] == '\r' && (*FText)[position + 1] == '\n')
        return position + 2;
    return position + IsLineBreak((*FText)[position]);
}

int TScanner::ColumnOf(int position) const {
    return SourcePosToLineCol(position).value_or(TOTACharPos{}).CharIndex;
}

std::optional<TOTACharPos> TScanner::SourcePosToLineCol(int position) const {
    FindLinesThrough(position);
    const auto next = std::ranges::upper_bound(FLineSourcePositions, position);
    if (next == FLineSourcePositions.begin() || next == FLineSourcePositions.end())
        return std::nullopt;
    return TOTACharPos{.Line = static_cast<int>(next - FLineSourcePositions.begin()), .CharIndex = position - next[-1]};
}

int TScanner::GetNextLinePos() const {
    int position = FSourcePos;
    while ((*FText)[position] == ' ' || (*FText)[position] == '\t')
        ++position;
    return AfterLineBreak(position);
}

int TScanner::ScanFindSymbols(std::initializer_list<std::string_view> idents) {
    for (; FToken != tk::EndOfFile; NextToken()) {
        if (FToken != tk::Ident)
            continue;
        const auto* found = std::ranges::find_if(idents, [this](auto ident) { return TokenIdentIs(ident); });
        if (found != idents.end())
            return static_cast<int>(found - idents.begin());
    }
    return -1;
}

void TScanner::SkipBlanks() {
    while (FSourcePos < TextSize() && IsBlank((*FText)[FSourcePos]))
        ++FSourcePos;
}

void TScanner::SkipBlanksNoEOL() {
    while (FSourcePos < TextSize() && IsBlank((*FText)[FSourcePos]) && !IsLineBreak((*FText)[FSourcePos]))
        ++FSourcePos;
}

std::string TScanner::SkipToEOL() {
    std::string rest;
    while (true) {
        SkipBlanksNoEOL();
        const int start = FSourcePos;
        FSourcePos = LineEndFrom(start);
        const std::string_view line = TextBetween(start, FSourcePos);
        if (!line.ends_with('\\'))
            return rest.append(line);
        rest += line.substr(0, line.size() - 1);
        FSourcePos = AfterLineBreak(FSourcePos);
    }
}

std::string TScanner::SkipToNextLine() {
    const int start = FSourcePos;
    FSourcePos = LineEndFrom(start);
    while (IsLineBreak((*FText)[FSourcePos]))
        ++FSourcePos;
    FTokenPos = FSourcePos;
    return std::string(TextBetween(start, FSourcePos));
}

void TScanner::SkipLines(int lines) {
    for (; lines > 0 && FSourcePos < TextSize(); --lines)
        FSourcePos = AfterLineBreak(LineEndFrom(FSourcePos));
    FTokenPos = FSourcePos;
}

void TScanner::SkipToPos(int position) {
    FTokenPos = FSourcePos = std::clamp(position, FSourcePos, TextSize());
}

void TScanner::RewindToLineStart() {
    FTokenPos = FSourcePos = GetLineStartPos();
}

}  // namespace tavrin
