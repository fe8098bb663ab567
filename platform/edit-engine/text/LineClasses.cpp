#include "edit-engine/text/LineClasses.h"

#include <algorithm>

#include "edit-engine/Tokenizer.h"

namespace qvreditu {
namespace {

/// A change of more lines than this is left until they are shown.
constexpr int MostLinesAtOnce = 100;
/// From this length on, a line's codes are kept.
constexpr size_t LongLine = 16 * 1024;
/// How far apart the points of a long line's scan lie: an edit has about twice this scanned again.
constexpr size_t PointSpacing = 4 * 1024;
/// How far past a token's end a tokenizer may look to end it: a point this close before an edit may have seen it.
constexpr size_t LookAhead = 8;
/// A line asked for further than this below the last line whose class is known gets a guessed one: working out those
/// between costs a few milliseconds at most.
constexpr int MostLinesWorkedOut = 20'000;
/// How far above the first line asked for a guess starts from nothing open: most comments and strings that are open
/// at a line began a few lines above it.
constexpr int GuessLead = 200;
/// As MostLinesWorkedOut, in the bytes of the lines read on the way: a few long lines take as long as many short ones.
constexpr int64_t MostBytesWorkedOut = 1 << 20;
/// How many bytes of lines a step of ScanAhead reads at most, past its first line.
constexpr int64_t MostBytesAhead = 256 << 10;

}  // namespace

void TLineClasses::Invalidate() {
    FKnownLines = 0;
    // All lines are painted again.
    FGuess = {};
    FUnsureUntil = 0;
    FCodesLine = 0;
    FLong = {};
}

void TLineClasses::SetTokenizer(std::shared_ptr<TTokenizer> tokenizer) {
    FTokenizer = std::move(tokenizer);
    FPlainCodes = {};
    FGoesOnInLines = true;
    Invalidate();
}

uint8_t TLineClasses::ClassAfter(int line) {
    if (line < 1)
        return 0;
    const std::string_view text = FText.Line(line);
    // After an edit of the long line its scans need only go on from before the edit until they meet the old one.
    if (line == FLong.Line && ScanLongLine(line, text.size()))
        return static_cast<uint8_t>(FLong.Points.back().State);
    return FTokenizer->CalcLineClass(FText.Class(line), text);
}

int64_t TLineClasses::BytesBetween(int from, int to) const {
    return FText.OffsetOf({0, to}) - FText.OffsetOf({0, std::max(from, 1)});
}

uint8_t TLineClasses::ClassOf(int line) {
    if (line - FKnownLines > MostLinesWorkedOut ||
        (line - FKnownLines > 1 && BytesBetween(FKnownLines, line) > MostBytesWorkedOut))
        return GuessedClassOf(line);
    return WorkedOutClassOf(line);
}

uint8_t TLineClasses::WorkedOutClassOf(int line) {
    FLinesScanned += std::max(0, line - FKnownLines);
    for (; FKnownLines < line; ++FKnownLines)
        FText.SetClass(FKnownLines + 1, ClassAfter(FKnownLines));
    return FText.Class(line);
}

uint8_t TLineClasses::GuessedClassOf(int line) {
    // A guess goes on down to the line asked for, if it is near; else it starts again above it. The lines painted from
    // the guess before stay unsure until the classes worked out reach them.
    if (!FGuess.First || line < FGuess.First || line > FGuess.After() + GuessLead ||
        (line >= FGuess.After() && BytesBetween(FGuess.After() - 1, line) > MostBytesWorkedOut)) {
        DropGuess();
        FGuess.First = std::max(FKnownLines + 1, line - GuessLead);
        while (FGuess.First < line && BytesBetween(FGuess.First, line) > MostBytesWorkedOut)
            ++FGuess.First;
        FGuess.Classes.assign(1, 0);
    }
    while (line >= FGuess.After()) {
        const int above = FGuess.After() - 1;
        FGuess.Classes.push_back(FTokenizer->CalcLineClass(FGuess.Classes.back(), FText.Line(above)));
        ++FLinesScanned;
    }
    return FGuess.Classes[line - FGuess.First];
}

void TLineClasses::DropGuess() {
    if (FGuess.First)
        FUnsureUntil = std::max(FUnsureUntil, FGuess.After() - 1);
    FGuess = {};
}

bool TLineClasses::ScanAhead(int lines) {
    if (!Guessing())
        return false;
    const int until = std::min(FKnownLines + lines, std::max(FGuess.First ? FGuess.After() - 1 : 0, FUnsureUntil));
    for (int64_t bytes = 0; FKnownLines < until && bytes <= MostBytesAhead; ++FKnownLines, ++FLinesScanned) {
        FText.SetClass(FKnownLines + 1, ClassAfter(FKnownLines));
        bytes += FKnownLines > 0 ? FText.LineLength(FKnownLines) : 0;
    }
    bool recoloured = false;
    if (FGuess.First && FKnownLines >= FGuess.After() - 1) {
        // Below the guess's first line each class follows from the one above: the guess was right if its start was.
        recoloured = FText.Class(FGuess.First) != FGuess.Classes.front();
        FGuess = {};
    }
    // What a guess dropped before gave is not known: those lines are painted again.
    if (FUnsureUntil && FKnownLines >= FUnsureUntil) {
        recoloured = true;
        FUnsureUntil = 0;
    }
    if (recoloured)
        FCodesLine = 0;
    return recoloured;
}

void TLineClasses::FollowGuess(const TTextChange& change) {
    const int first = change.Start.LineNum;
    if (FUnsureUntil >= first)
        FUnsureUntil = FUnsureUntil > change.OldEnd.LineNum ? FUnsureUntil + change.LineDelta() : change.NewEnd.LineNum;
    if (!FGuess.First)
        return;
    // A guess below the change moves with its lines, and one that the change lies in keeps the lines above it: each
    // of its classes follows from the lines above, from its first taken as nothing open. One that the change begins
    // above and ends in is dropped.
    if (change.OldEnd.LineNum < FGuess.First) {
        FGuess.First += change.LineDelta();
    } else if (first >= FGuess.First) {
        FGuess.Classes.resize(std::min<size_t>(FGuess.Classes.size(), first - FGuess.First + 1));
    } else {
        const int last = std::max(change.NewEnd.LineNum, FGuess.After() - 1 + change.LineDelta());
        FGuess = {};
        FUnsureUntil = std::max(FUnsureUntil, last);
    }
}

std::span<const uint8_t> TLineClasses::Tokenize(int line, size_t length) {
    std::string_view text = FText.Line(line).substr(0, length);
    if (!FTokenizer) {
        if (FPlainCodes.size() < text.size())
            FPlainCodes.resize(text.size(), scPlainText);
        return std::span(FPlainCodes).first(text.size());
    }
    if (FGoesOnInLines && FText.Line(line).size() >= LongLine) {
        if (ScanLongLine(line, text.size()))
            return std::span(FLong.Codes).first(text.size());
        FGoesOnInLines = false;
        FLong = {};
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

bool TLineClasses::ScanLongLine(int line, size_t length) {
    const std::string_view text = FText.Line(line);
    const uint8_t startClass = ClassOf(line);
    if (FLong.Line != line || FLong.Points.front().State != startClass)
        FLong = {line, std::vector<uint8_t>(text.size(), scPlainText), {{0, startClass}}, {}};
    std::vector<TScanPoint>& points = FLong.Points;
    std::vector<TScanPoint>& ahead = FLong.Ahead;
    while (points.back().Index < length) {
        const TScanPoint from = points.back();
        ahead.erase(ahead.begin(),
                    std::ranges::find_if(ahead, [&](const TScanPoint& point) { return point.Index > from.Index; }));
        const size_t until = ahead.empty() ? length : std::min(length, ahead.front().Index);
        const std::optional<TScanPoint> stop = FTokenizer->ScanOn(text, from, until, PointSpacing, FLong.Codes, points);
        // A tokenizer that did not get on is taken as one that cannot.
        if (!stop || stop->Index <= from.Index || stop->Index > text.size())
            return false;
        if (!ahead.empty() && *stop == ahead.front()) {
            points.insert(points.end(), ahead.begin(), ahead.end());
            ahead.clear();
        } else if (stop->Index > points.back().Index) {
            points.push_back(*stop);
        }
    }
    return true;
}

void TLineClasses::FollowLongLine(const TTextChange& change) {
    if (FLong.Line == 0)
        return;
    if (!change.WithinOneLine() || change.Start.LineNum != FLong.Line) {
        if (change.OldEnd.LineNum < FLong.Line)
            FLong.Line += change.LineDelta();
        else if (change.Start.LineNum <= FLong.Line)
            FLong = {};
        return;
    }
    const size_t start = change.Start.Index, oldEnd = change.OldEnd.Index, newEnd = change.NewEnd.Index;
    std::vector<uint8_t>& codes = FLong.Codes;
    if (newEnd > oldEnd)
        codes.insert(codes.begin() + static_cast<ptrdiff_t>(oldEnd), newEnd - oldEnd, scPlainText);
    else
        codes.erase(codes.begin() + static_cast<ptrdiff_t>(newEnd), codes.begin() + static_cast<ptrdiff_t>(oldEnd));
    // The points past the edit are kept for the scan to meet again; those before it hold as they are, but for those
    // that may have looked into it. The points that the scan has still to meet after an earlier edit are kept only
    // where this one lies past the codes that are right: the codes between those points and the scan's last ones are
    // those from before the earlier edit.
    std::vector<TScanPoint> ahead;
    const bool pastSure = start >= FLong.Points.back().Index;
    for (const TScanPoint& point : pastSure ? FLong.Ahead : FLong.Points)
        if (point.Index >= oldEnd + LookAhead)
            ahead.push_back({point.Index + newEnd - oldEnd, point.State});
    std::erase_if(FLong.Points,
                  [&](const TScanPoint& point) { return point.Index > 0 && point.Index + LookAhead > start; });
    FLong.Ahead = std::move(ahead);
}

bool TLineClasses::Follow(const TTextChange& change) {
    FCodesLine = 0;
    FollowGuess(change);
    FollowLongLine(change);
    int first = change.Start.LineNum, last = change.NewEnd.LineNum;
    if (FKnownLines < first)
        return FTokenizer != nullptr;
    bool knownBelow = FKnownLines > change.OldEnd.LineNum;
    int knownBefore = std::exchange(FKnownLines, first);
    if (!knownBelow || last - first > MostLinesAtOnce)
        return last < FText.LineCount();

    // Most edits leave the next line's class as it was, and with it all below.
    uint8_t oldClass = FText.Class(last + 1);
    if (WorkedOutClassOf(last + 1) != oldClass)
        return true;
    FKnownLines = knownBefore + change.LineDelta();
    return false;
}

}  // namespace qvreditu
