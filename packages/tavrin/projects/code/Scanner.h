#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plugin-api/CharPos.h"
#include "plugin-api/PascalSymbols.h"
#include "tavrin/editor-core/buffer/Source.h"

namespace tavrin {

/// A text that a scanner handed over: its own copy, moved, or the block that it shared with its source, held as it
/// is. Either way the text stays unchanged for as long as the keeper holds it.
class TKeptText {
public:
    const std::string& Text() const { return FShared ? *FShared : FOwned; }
    operator std::string_view() const { return Text(); }

private:
    friend class TScanner;
    std::string FOwned;
    std::shared_ptr<const std::string> FShared;
};

/// The base of all tokenizers. It scans a copy of the text, taken when it starts, so edits cannot disturb a scan; a
/// text that its reader or caller keeps unchanged is scanned in place.
/// Positions are 0-based byte offsets and columns are bytes from the start of the line. Not thread-safe.
class TScanner {
public:
    TScanner() = default;
    TScanner(const TScanner&) = delete;
    TScanner& operator=(const TScanner&) = delete;
    virtual ~TScanner() = default;

    void StartScanner(const Ref<ISource>& source);
    /// As StartScanner, for a parse that reads only the start of a source, such as a unit's heading and uses clauses:
    /// where the source would have to be copied whole to be scanned, the scan reads only its first lines. Once the
    /// parse has run, RanIntoCut tells whether it came near their end; it must then be run again after StartScanner.
    void StartScannerAtStart(const Ref<ISource>& source);
    /// Whether the scan reads only a source's first lines and has come near their end, or reached it, where what it
    /// found may differ from what the whole text holds.
    bool RanIntoCut() const;
    /// After a scan that ran into the cut, starts again on first lines some four times as many, or on the whole text
    /// where they would be most of it: a parse that needs a little more than the first lines reads that much more,
    /// rather than a copy of all of a large source.
    void StartScannerFurther(const Ref<ISource>& source);
    void StartScannerReader(IReader& reader);
    void StartScannerString(std::string text);
    /// Scans the text in place: the caller keeps it, unchanged, until the next scan starts or the scanner is gone.
    void StartScannerText(const std::string& text);
    /// Moves the scanner's own copy of the text into `keeper`, where the scan goes on in place: the caller keeps it,
    /// unchanged, until the next scan starts. A block shared with the source is shared with the keeper too; any other
    /// text that the scanner does not own is copied there.
    void HandTextTo(TKeptText& keeper);
    /// Ends the scan. The text stays until the next scan starts, which reuses its memory: the token, its position and
    /// SourcePosToLineCol stay valid.
    void StopScanner();
    /// After the scan, lets a text of more than `largest` bytes go, which it would otherwise keep until the next scan.
    /// IsScannedText still knows the text, and SourcePosToLineCol still places what lies on the lines that were found
    /// (those that the scan asked for), but no more; the tokens' texts read as empty.
    void LetLargeTextGo(size_t largest);
    /// Whether the last scan read this text; never after a scan of its first lines only.
    bool IsScannedText(std::string_view text) const;
    bool GetIsScannerRunning() const { return FRunning; }

    virtual TToken NextToken() = 0;
    /// As NextToken, but a comment is a token too.
    virtual TToken NextTokenComment() { return NextToken(); }

    TToken Token() const { return FToken; }
    /// Valid until the scanner stops.
    std::string_view TokenText() const { return TextBetween(FTokenPos, FSourcePos); }
    std::string GetTokenIdent() const { return std::string(TokenText()); }
    std::string_view TextBetween(int start, int end) const;
    /// Compares as the language compares names; exactly, unless overridden.
    virtual bool TokenIdentIs(std::string_view ident) const { return TokenText() == ident; }
    /// Compares ignoring case.
    bool TokenIdentEq(std::string_view ident) const;

    int GetTokenPos() const { return FTokenPos; }
    /// Where scanning goes on: just after the token.
    int GetSourcePos() const { return FSourcePos; }
    int GetTokenCol() const { return ColumnOf(FTokenPos); }
    int GetSourceCol() const { return ColumnOf(FSourcePos); }
    int GetLineStartPos() const { return FTokenPos - GetTokenCol(); }
    /// The start of the next line if only blanks follow the token on its own, else the first thing that does follow.
    int GetNextLinePos() const;
    /// Nothing for a position outside the text.
    std::optional<TOTACharPos> SourcePosToLineCol(int position) const;

    /// Moves on to the identifier, which may be the current token. False at the end of the text.
    bool ScanFindSymbol(std::string_view ident) { return ScanFindSymbols({ident}) == 0; }
    /// The same for whichever comes first. Answers its index, or -1.
    int ScanFindSymbols(std::initializer_list<std::string_view> idents);

    void SkipBlanks();
    void SkipBlanksNoEOL();
    /// The rest of the line without leading blanks. A backslash at its end joins the next line to it.
    std::string SkipToEOL();
    /// The rest of the line with its line break and the empty lines after it.
    std::string SkipToNextLine();
    void SkipLines(int lines);
    void SkipToPos(int position);
    void RewindToLineStart();

protected:
    /// The place to reset what belongs to one scan, and to read the first token.
    virtual void ScannerStarted() = 0;

    /// Empty unless the scan was started on a source.
    const Ref<ISource>& Source() const { return FSource; }
    /// A NUL stands at its size, so a scan may always look one byte ahead. NULs inside it count as blanks.
    const std::string& Text() const { return *FText; }
    int TextSize() const { return static_cast<int>(FText->size()); }
    int ColumnOf(int position) const;
    /// Of the CR or LF that ends the line, or of the end of the text.
    int LineEndFrom(int position) const;
    /// Steps over one line break, if one stands there.
    int AfterLineBreak(int position) const;

    TToken FToken = tk::EndOfFile;
    int FTokenPos = 0;
    int FSourcePos = 0;

private:
    void ScannerInit(std::string text, Ref<ISource> source);
    void ScannerInit(const std::string* text, Ref<ISource> source);
    void ForgetLines();
    /// Until a line starts past the position, or the text has ended.
    void FindLinesThrough(int position) const;
    void ReadText(IReader& reader);
    void StartScannerAtStart(const Ref<ISource>& source, int64_t cutSize);

    Ref<ISource> FSource;
    /// The scanner's own copy of the text, when it took one.
    std::string FOwned;
    /// What it scans: `FOwned`, a text held by `FHolder`, the block `FShared`, or the caller's.
    const std::string* FText = &FOwned;
    Ref<IReader> FHolder;
    std::shared_ptr<const std::string> FShared;
    /// The scan reads only the first lines of its source, which it asked for this many bytes of.
    bool FCut = false;
    int64_t FCutSize = 0;
    /// Of a text that was let go, its size and hash; its size is -1 while the text is there.
    int64_t FGoneSize = -1;
    size_t FGoneHash = 0;
    /// Where each line starts as far as they have been asked for, and once the end is reached a position just past
    /// the end of the text.
    mutable std::vector<int> FLineSourcePositions;
    /// Where the next CR and the next LF stand, at or after the last line start; -1 before they are looked for.
    mutable int FNextCr = -1, FNextLf = -1;
    bool FRunning = false;
};

}  // namespace tavrin
