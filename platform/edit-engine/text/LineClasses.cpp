#include "edit-engine/text/LineClasses.h"

#include "edit-engine/Tokenizer.h"

namespace qvreditu {
namespace {

/// A change of more lines than this is left until they are shown.
constexpr int MostLinesAtOnce = 100;
/// From this length on, a line's codes are kept.
constexpr size_t LongLine = 16 * 1024;

}  // namespace

void TLineClasses::Invalidate() {
    FKnownLines = 0;
    FCodesLine = 0;
}

void TLineClasses::SetTokenizer(std::shared_ptr<TTokenizer> tokenizer) {
    FTokenizer = std::move(tokenizer);
    FPlainCodes = {};
    Invalidate();
}

uint8_t TLineClasses::ClassAfter(int line) const {
    return line < 1 ? 0 : FTokenizer->CalcLineClass(FText.Class(line), FText.Line(line));
}

uint8_t TLineClasses::ClassOf(int line) {
    for (; FKnownLines < line; ++FKnownLines)
        FText.SetClass(FKnownLines + 1, ClassAfter(FKnownLines));
    return FText.Class(line);
}

std::span<const uint8_t> TLineClasses::Tokenize(int line, size_t length) {
    std::string_view text = FText.Line(line).substr(0, length);
    if (!FTokenizer) {
        if (FPlainCodes.size() < text.size())
            FPlainCodes.resize(text.size(), scPlainText);
        return std::span(FPlainCodes).first(text.size());
    }
    // The codes of a longer start of the line are as good: better even at its end, where a word may be cut.
    if (line == FCodesLine && FCodes.size() >= text.size())
        return std::span(FCodes).first(text.size());
    FCodes.assign(text.size(), scPlainText);
    if (!text.empty())
        FTokenizer->Tokenize(ClassOf(line), text, FCodes);
    FCodesLine = text.size() >= LongLine ? line : 0;
    return FCodes;
}

bool TLineClasses::Follow(const TTextChange& change) {
    FCodesLine = 0;
    int first = change.Start.LineNum, last = change.NewEnd.LineNum;
    if (FKnownLines < first)
        return FTokenizer != nullptr;
    bool knownBelow = FKnownLines > change.OldEnd.LineNum;
    int knownBefore = std::exchange(FKnownLines, first);
    if (!knownBelow || last - first > MostLinesAtOnce)
        return last < FText.LineCount();

    // Most edits leave the next line's class as it was, and with it all below.
    uint8_t oldClass = FText.Class(last + 1);
    if (ClassOf(last + 1) != oldClass)
        return true;
    FKnownLines = knownBefore + change.LineDelta();
    return false;
}

}  // namespace qvreditu
