#pragma once

#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "edit-engine/text/TextChange.h"
#include "edit-engine/text/TextStore.h"

namespace qvreditu {

class TTokenizer;

/// Keeps the tokenizer's line classes in a text. They are right for a leading part of it, which grows on demand.
class TLineClasses {
public:
    explicit TLineClasses(TTextStore& text) : FText(text) {}

    TTokenizer* Tokenizer() const { return FTokenizer.get(); }
    /// Forgets all classes, also when the tokenizer stays the same.
    void SetTokenizer(std::shared_ptr<TTokenizer> tokenizer);
    void Invalidate();

    /// The syntax codes of a line's first `length` bytes, valid until the next call. Those of a long line are kept,
    /// so that painting it again does not read it again; after an edit of it a tokenizer that can go on from inside a
    /// line scans only from a little before the edit until it meets its scan from before the edit, and one that cannot
    /// scans it again.
    std::span<const uint8_t> Tokenize(int line, size_t length);
    /// Answers whether the lines below the change may have other colours now.
    bool Follow(const TTextChange& change);

    /// Whether lines far below the last one whose class is known were asked for, and got a guessed class: the classes
    /// of all lines above them are worked out first, which for a unit of millions of lines takes seconds. The guess
    /// starts from nothing open a little above the first line asked for; ScanAhead makes it right. A guess that gives
    /// way to another (lines asked for far from it, an edit across its start) leaves its lines unsure until then.
    bool Guessing() const { return FGuess.First != 0 || FUnsureUntil > 0; }
    /// Works out the classes of up to so many more lines, and a few hundred kilobytes of them, towards the guessed and
    /// the unsure ones. Once it reaches them
    /// the guess is dropped, and it answers whether the lines given out may have other colours now; false before that
    /// and without a guess.
    bool ScanAhead(int lines);
    /// The lines whose class was worked out since the last call, guesses among them: what a step cost.
    int TakeLinesScanned() { return std::exchange(FLinesScanned, 0); }

private:
    /// What the scans of the long line tokenized last have found. Its codes are those of the whole line, right up to
    /// the last of its points.
    struct TLongLine {
        int Line = 0;
        std::vector<uint8_t> Codes;
        /// In order, the first at the line's start.
        std::vector<TScanPoint> Points;
        /// The points that lay after an edit, moved with the text. A scan that comes to one of them in its state has
        /// met the scan before the edit again: from there on the codes and points are right as they stand.
        std::vector<TScanPoint> Ahead;
    };

    /// Classes of lines below the last one known, each worked out from the one above, the first taken as nothing
    /// open. Some of the lines asked for are among them.
    struct TGuess {
        int First = 0;
        std::vector<uint8_t> Classes;

        int After() const { return First + static_cast<int>(Classes.size()); }
    };

    uint8_t ClassAfter(int line);
    /// The bytes from the start of one line to that of another below it.
    int64_t BytesBetween(int from, int to) const;
    /// The class of a line, guessed where the lines above it that are not worked out are many or long.
    uint8_t ClassOf(int line);
    /// The class of a line from the lines above it, worked out.
    uint8_t WorkedOutClassOf(int line);
    uint8_t GuessedClassOf(int line);
    /// Keeps the lines that the guess gave out as unsure.
    void DropGuess();
    void FollowGuess(const TTextChange& change);
    /// Makes the long line's codes right for its first `length` bytes, going on from where its scans came to; false
    /// when the tokenizer cannot go on from inside a line.
    bool ScanLongLine(int line, size_t length);
    void FollowLongLine(const TTextChange& change);

    TTextStore& FText;
    std::shared_ptr<TTokenizer> FTokenizer;
    int FKnownLines = 0;
    TGuess FGuess;
    /// The last line that a guess dropped before its lines were worked out gave a class, else 0.
    int FUnsureUntil = 0;
    int FLinesScanned = 0;
    std::vector<uint8_t> FCodes;
    /// The long line whose codes FCodes holds, else 0, with a tokenizer that cannot go on from inside a line.
    int FCodesLine = 0;
    TLongLine FLong;
    bool FGoesOnInLines = true;
    /// Without a tokenizer, as many as the longest line asked for.
    std::vector<uint8_t> FPlainCodes;
};

}  // namespace qvreditu
