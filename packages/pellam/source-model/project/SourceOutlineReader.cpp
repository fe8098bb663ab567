/*
 * Walks the tokens of a main source once and fills the outline with its heading, unit references,
 * requires clause and directives. The reader stays one token ahead: FToken is the token not yet
 * consumed, and Next() hands it over while moving the scanner on. Directives arrive by another
 * path, through the scanner's comment callback, as the scan passes them. What is stored are views
 * into the caller's text, so that text has to outlive the outline.
 */
#include "pellam/source-model/project/SourceOutlineReader.h"

#include "base/Text.h"
#include "compiler/SourceOutline.h"
#include "pellam/source-model/scanner/PascalScanner.h"

namespace pellam {
namespace {

using ormic::TSourceOutline;

class TOutlineReader {
public:
    // The callback is set before the scan starts, so that directives ahead of the first token can
    // be noted too. It captures `this`, so a reader must not be copied or moved. The scanner gets
    // its own copy of the text, but its positions are applied to FText.
    TOutlineReader(std::string_view text, TSourceOutline& outline) : FText(text), FOutline(outline) {
        FScanner.AllBranches = true;
        FScanner.OnComment = [this](const TComment& comment) { NoteDirective(comment); };
        FScanner.StartScannerString(std::string(text));
        FToken = Current();
    }

    void Read() {
        ReadHeading();
        const bool package = FOutline.Kind == ormic::TMainFileKind::Package;
        while (FScanner.Token() != tk::EndOfFile) {
            if (AtWord(package ? "contains" : "uses")) {
                if (package)
                    FOutline.ContainsKeyword = FToken;
                // Units of every clause go to the one list, so those of an implementation section
                // follow those of the interface.
                ReadUnits();
            } else if (package && AtWord("requires")) {
                ReadRequires();
            } else if (package) {
                Next();
            } else {
                // Most of a unit or program is code after its clauses, passed over at the scanner's best speed.
                FScanner.NextTokenTowards("uses");
                // The scanner was moved without Next(), so FToken has to be fetched again before
                // AtWord() looks at it.
                FToken = Current();
            }
        }
    }

private:
    void ReadHeading() {
        if (FScanner.Token() != tk::Ident)
            return;
        const int kind = IndexText(FToken, {"unit", "program", "package", "library"});
        if (kind < 0)
            return;
        // The word's place in the list is cast to the kind, so the list must keep the order of the
        // enumerators. A source without a heading leaves the outline's kind as it was.
        FOutline.Kind = static_cast<ormic::TMainFileKind>(kind);
        FOutline.Keyword = Next();
        FOutline.Name = ReadName();
    }

    void ReadUnits() {
        Next();
        while (FScanner.Token() == tk::Ident) {
            TSourceOutline::TUnitReference unit{ReadName()};
            if (AtWord("in")) {
                const std::string_view in = Next();
                if (FScanner.Token() == tk::StringLiteral) {
                    unit.QuotedFile = Next();
                    // For `B in 'b.pas'` QuotedFile keeps its quotes and InClause is `in 'b.pas'`.
                    unit.InClause = Span(in, unit.QuotedFile);
                }
            }
            FOutline.Units.push_back(unit);
            // Since all branches are read, two branches may each supply a comma between the same
            // two names.
            while (FScanner.Token() == ',')
                Next();
        }
    }

    void ReadRequires() {
        const std::string_view keyword = Next();
        // Stopping at these words keeps a clause without its semicolon from taking them as package
        // names; RequiresClause is then left unset.
        while (FScanner.Token() == tk::Ident && !AtWord("contains") && !AtWord("end")) {
            FOutline.Requires.push_back(ReadName());
            while (FScanner.Token() == ',')
                Next();
        }
        if (FScanner.Token() == ';')
            FOutline.RequiresClause = Span(keyword, Next());
    }

    std::string_view ReadName() {
        if (FScanner.Token() != tk::Ident)
            return {};
        std::string_view name = Next();
        while (FScanner.Token() == '.') {
            Next();
            if (FScanner.Token() == tk::Ident)
                name = Span(name, Next());
        }
        // A view from the first part to the last, with whatever stands between them. A dot without
        // a name after it is consumed but left out.
        return name;
    }

    bool AtWord(std::string_view word) const { return FScanner.Token() == tk::Ident && SameText(FToken, word); }

    /// Answers the token that it leaves.
    std::string_view Next() {
        FScanner.NextToken();
        return std::exchange(FToken, Current());
    }
    /// The token as a part of the text, which the outline's views are.
    std::string_view Current() const {
        return FText.substr(FScanner.GetTokenPos(), FScanner.GetSourcePos() - FScanner.GetTokenPos());
    }
    // Both must be views of FText, `first` not after `last`.
    std::string_view Span(std::string_view first, std::string_view last) const { return {first.begin(), last.end()}; }

    void NoteDirective(const TComment& comment) {
        const std::string_view inner = FText.substr(comment.StartText, comment.EndText - comment.StartText);
        if (!inner.starts_with('$'))
            return;
        const std::string_view body = inner.substr(1);
        // The name ends at the first character that cannot belong to one: `{$H+}` gives the name
        // `H` and the rest `+`, `{$R *.res}` gives `R` and `*.res`.
        const size_t nameSize = std::ranges::find_if_not(body, IsNameChar) - body.begin();
        FOutline.Directives.push_back({FText.substr(comment.Start, comment.End - comment.Start),
                                       body.substr(0, nameSize), TrimView(body.substr(nameSize))});
    }
    static bool IsNameChar(char c) { return IsAsciiLetter(c) || IsDigit(c) || c == '_'; }

    std::string_view FText, FToken;
    TSourceOutline& FOutline;
    TPascalScanner FScanner;
};

}  // namespace

void ReadSourceOutline(std::string_view text, TSourceOutline& outline) {
    TOutlineReader(text, outline).Read();
}

void InitSourceOutlineReader() {
    ormic::SetSourceOutlineReader(ReadSourceOutline);
}

void DoneSourceOutlineReader() {
    ormic::SetSourceOutlineReader(nullptr);
}

}  // namespace pellam
