/*
 * Scans Pascal one line at a time with a TPascalLine, which lives for a single call and borrows
 * the scanner and the words. ScanOn first finishes a comment left open by the line before, then
 * alternates between blanks or comments and other tokens until the line or the wanted stretch
 * ends. A set of TInside flags records what the text lies in and becomes the next line's class.
 * Two more facts, a property seen on the line and a dot just passed, matter only within a line, so
 * they travel in the points but not in the class.
 */
#include "base/FlagSet.h"
#include "tavrin/editor-core/highlight/Highlighters.h"

namespace tavrin {
namespace {

/// The line class is a set of these.
enum class TInside { BraceComment, StarComment, Asm, Property, Package, Exports, Directive };
using enum TInside;

constexpr char32_t IdeographicSpace = 0x3000;

class TPascalLine {
public:
    TPascalLine(uint8_t startClass, TLineScanner& line, TReservedWords& words)
        : FLine(line), FWords(words), FInside(TFlagSet<TInside>::FromBits(startClass)) {}
    /// Going on from a point of a scan of the line.
    TPascalLine(TScanPoint from, TLineScanner& line, TReservedWords& words)
        : TPascalLine(static_cast<uint8_t>(from.State & ClassBits), line, words) {
        // The delegated constructor has set this from the Property flag alone. The extra bit
        // restores the case where the property's ";" has already cleared that flag.
        FLineHasProperty = FLineHasProperty || (from.State & HadProperty) != 0;
        FAfterDot = (from.State & AfterDot) != 0;
        FLine.StartAt(from.Index);
    }

    uint8_t Scan() {
        std::vector<TScanPoint> none;
        return static_cast<uint8_t>(ScanOn(std::string_view::npos, std::string_view::npos, none).State);
    }

    /// Stops at the first token that starts at or past `until`.
    TScanPoint ScanOn(size_t until, size_t spacing, std::vector<TScanPoint>& points) {
        // True only at a line's start: a comment either closes within its token or runs to the
        // line's end, so no point lies inside one.
        if (FInside.HasAny({BraceComment, StarComment}))
            FinishComment();
        for (size_t noted = FLine.At(); !FLine.AtEnd();) {
            if (const size_t at = FLine.At(); at >= until)
                return {at, State()};
            else if (at - noted >= spacing)
                points.push_back({noted = at, State()});
            if (!ScanBlanksOrComment())
                ScanToken();
        }
        // Drops HadProperty and AfterDot, which must not reach the next line. What is left fits
        // the byte that Scan answers.
        return {FLine.At(), static_cast<uint32_t>(FInside.Bits())};
    }

private:
    /// What a point of a scan holds: the line class, and what only the line so far tells.
    static constexpr uint32_t ClassBits = 0xFF, HadProperty = 0x100, AfterDot = 0x200;

    uint32_t State() const {
        return static_cast<uint32_t>(FInside.Bits()) | (FLineHasProperty ? HadProperty : 0) |
               (FAfterDot ? AfterDot : 0);
    }

    bool ScanBlanksOrComment() {
        // The ideographic space is three bytes in UTF-8, so it is taken as a text and not byte by
        // byte. Blanks and comments leave FAfterDot alone: in "List . End" the last word is still
        // a member.
        if (FLine.TakeWhile([](char c) { return IsBlank(c) || c == '\x7F'; }) || FLine.Take("\u3000")) {
            FLine.Paint(scWhiteSpace);
        } else if (FLine.Take("//")) {
            FLine.TakeRest();
            FLine.Paint(scComment);
        } else if (FLine.Take("{") || FLine.Take("(*")) {
            // The opener is still the unpainted token here, so it tells which closer to wait for.
            // In "(*)" the star belongs to the opener, and the comment stays open.
            FInside.Set(FLine.Token() == "{" ? BraceComment : StarComment);
            FInside.Set(Directive, FLine.Peek() == '$');
            FinishComment();
        } else {
            return false;
        }
        return true;
    }

    void FinishComment() {
        // Chosen before the flags are cleared below. An unclosed "{$" keeps Directive set, so its
        // next line is painted as a directive too.
        const uint8_t code = FInside.Has(Directive) ? scPreprocessor : scComment;
        if (FLine.TakeThrough(FInside.Has(BraceComment) ? "}" : "*)"))
            FInside -= {BraceComment, StarComment, Directive};
        FLine.Paint(code);
    }

    void ScanToken() {
        const char first = FLine.Peek();
        const bool inAsm = FInside.Has(Asm);
        if (FLine.Take("'")) {
            FLine.TakeThrough("'");
            FLine.Paint(scString);
        } else if (FLine.Take("#")) {
            // Covers both "#13" and "#$0D": the "$", if taken, switches to hexadecimal digits.
            FLine.TakeWhile(FLine.Take("$") ? IsHexDigit : IsDigit);
            FLine.Paint(scString);
        } else if (IsDigit(first) || first == '$') {
            const uint8_t code = TakeNumber();
            FLine.Paint(inAsm ? uint8_t{scAssembler} : code);
        } else if (TakeWord()) {
            FLine.Paint(inAsm ? AsmWordCode() : WordCode());
        } else {
            // In assembler a ";" ends nothing, so the flags stay as they are there.
            if (first == ';' && !inAsm)
                FInside -= {Property, Exports};
            if (!FLine.Take(".."))  // The word after a range's dots is no member.
                FLine.Advance();
            FAfterDot = FLine.Token() == ".";
            FLine.Paint(IsHighByte(first) ? scIllegal : inAsm ? scAssembler : scSymbol);
            return;
        }
        FAfterDot = false;
    }

    uint8_t TakeNumber() {
        if (FLine.Take("$")) {
            FLine.TakeWhile(IsHexDigit);
            return scHex;
        }
        FLine.TakeWhile(IsDigit);
        // Leaves the dots of a range alone: "1..10" gives the number 1, the symbol ".." and the
        // number 10, while "1.5" is taken whole as a float. An exponent without a dot, as in
        // "1e5", still counts as a plain number.
        const bool fraction = FLine.Peek(1) != '.' && FLine.Take(".");
        FLine.TakeWhile(IsDigit);
        if (FLine.TakeOneOf("eE")) {
            FLine.TakeOneOf("+-");
            FLine.TakeWhile(IsDigit);
        }
        return fraction ? scFloat : scNumber;
    }

    bool TakeWord() {
        if (FInside.Has(Asm))
            FLine.TakeWhile([](char c) { return c == '@'; });  // a label
        // Takes ASCII runs and valid non-ASCII characters in turn: "Größe" goes "Gr", "ö", "ß",
        // "e". Broken UTF-8 ends the word, and ScanToken then paints that byte as illegal.
        for (;;) {
            FLine.TakeWhile(IsWordChar);
            const auto next = IsHighByte(FLine.Peek()) ? FLine.PeekChar() : TDecodedChar{};
            if (!next.Valid || next.Code == IdeographicSpace)
                return !FLine.Token().empty();
            FLine.Advance(next.Length);
        }
    }

    // A word after a dot or directly after "&" is a plain name, so "Node.End" and "&end" neither
    // close an asm block nor get the reserved colour.
    bool IsEscapedWord() const { return FAfterDot || FLine.Before().ends_with('&'); }

    uint8_t AsmWordCode() {
        // A label keeps its "@" signs in the token, so "@@end" does not close the block.
        if (IsEscapedWord() || !FLine.TokenIs("end"))
            return scAssembler;
        FInside.Set(Asm, false);
        return scReservedWord;
    }

    // Sets flags even when nothing is painted, as the next line's class depends on them. "package"
    // counts only at the very start of a line, and its flag then stays set for the lines that
    // follow, where "contains" and "requires" are found.
    uint8_t WordCode() {
        if (IsEscapedWord())
            return scIdentifier;
        if (FLine.TokenIs("asm"))
            FInside.Set(Asm);
        else if (FLine.TokenIs("exports"))
            FInside.Set(Exports);
        else if (FLine.TokenIs("property"))
            FInside.Set(Property);
        else if (FLine.Before().empty() && FLine.TokenIs("package"))
            FInside.Set(Package);
        else
            return FLine.Painting() && IsReservedHere() ? uint8_t{scReservedWord} : FWords.CodeOf(FLine);
        FLineHasProperty |= FInside.Has(Property);
        return scReservedWord;
    }

    bool IsReservedHere() const {
        const auto isAnyOf = [&](std::initializer_list<std::string_view> words) {
            return IndexText(FLine.Token(), words) >= 0;
        };
        return (FLineHasProperty && isAnyOf({"add", "read", "index", "write", "remove", "stored", "default", "readonly",
                                             "nodefault", "writeonly", "implements"})) ||
               (FInside.Has(Exports) && isAnyOf({"name", "index"})) ||
               (FInside.Has(Package) && isAnyOf({"contains", "requires"}));
    }

    TLineScanner& FLine;
    TReservedWords& FWords;
    // Must stay declared before FLineHasProperty, whose initializer reads it.
    TFlagSet<TInside> FInside;
    /// Outlasts the property's ";", for the "default" that may follow it.
    bool FLineHasProperty = FInside.Has(Property);
    bool FAfterDot = false;
};

}  // namespace

uint8_t TPascalHighlighter::Scan(uint8_t startClass, TLineScanner& line) {
    return TPascalLine(startClass, line, FWords).Scan();
}

std::optional<TScanPoint> TPascalHighlighter::ScanFrom(TScanPoint from, size_t until, size_t spacing,
                                                       std::vector<TScanPoint>& points, TLineScanner& line) {
    return TPascalLine(from, line, FWords).ScanOn(until, spacing, points);
}

}  // namespace tavrin
