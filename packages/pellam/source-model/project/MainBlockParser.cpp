/*
 * Reads the Application statements of a program's main block into the project layout, and gives a
 * place to those that the program lacks. Parse goes from one Application to the next until Run,
 * and hands each statement to a method chosen by its member, with the scanner on the token after
 * the member's name. These methods share the start of the statement at hand and the end of the
 * last set-up statement. PlaceMissingStatements comes last, since it needs both what was found and
 * what was not.
 */
#include "pellam/source-model/project/MainBlockParser.h"

#include "pellam/source-model/parsing/Headings.h"
#include "pellam/source-model/scanner/PascalScanner.h"

namespace pellam {
namespace {

class TMainBlockParser {
public:
    TMainBlockParser(TPascalScanner& scanner, TProjectLayout& layout) : FScanner(scanner), FLayout(layout) {}

    bool Parse() {
        // What the IDE adds goes where the program first names its application, before whatever it does with it.
        std::optional<int> first;
        // Ends after the first Run or when no Application is left. A mention without a member goes
        // on with the search, and does not count as the first.
        for (bool ran = false; !ran && FScanner.FindWord("Application");) {
            FStatementPos = FScanner.GetTokenPos();
            if (FScanner.NextToken() != '.' || FScanner.NextToken() != tk::Ident)
                continue;
            first = first.value_or(FStatementPos);
            // The index must be taken before the scanner moves on, as the token's text is then
            // another's.
            const int member = IndexText(FScanner.TokenText(), {"Title", "HelpFile", "CreateForm", "Run"});
            FScanner.NextToken();
            if (member == 0 || member == 1)
                ParseAssignment(member == 0 ? FLayout.AppTitle : FLayout.AppHelpFile);
            else if (member == 2)
                ParseCreateForm();
            else if ((ran = member == 3))
                ParseRun();
            else
                SkipStatement();
        }
        if (first)
            PlaceMissingStatements(*first);
        return first.has_value();
    }

private:
    /// The scanner stands on its ";".
    TTextSpan Statement() const { return {FStatementPos, SkipBlanksFrom(FLayout.Text, FScanner.GetSourcePos())}; }

    void ParseAssignment(TAppAssignment& assignment) {
        if (!FScanner.Accept(':') || !FScanner.Accept('='))
            return;
        std::string value = FScanner.Token() == tk::StringLiteral ? LiteralToString(FScanner.TokenText()) : "";
        // Only a lone literal is a value: in 'My ' + Name the token after the literal is "+", so
        // the value is empty, while the span still covers the whole statement.
        if (FScanner.NextToken() != ';')
            value.clear();
        while (FScanner.Token() != ';' && FScanner.Token() != tk::EndOfFile && !FScanner.TokenIdentIs("end"))
            FScanner.NextToken();
        // The last statement before "end" may have no ";": its span then ends where "end" starts.
        assignment = {value, FScanner.Token() == ';' ? Statement() : TTextSpan{FStatementPos, FScanner.GetTokenPos()}};
        FSetUpEnd = assignment.Span->End;
    }

    /// Any other statement sets the application up, as Initialize does, and comes before the forms are created.
    void SkipStatement() {
        while (FScanner.Token() != ';' && FScanner.Token() != tk::EndOfFile && !FScanner.TokenIdentIs("end"))
            FScanner.NextToken();
        if (FScanner.Token() == ';')
            FSetUpEnd = Statement().End;
    }

    /// Only the first run of these statements belongs to the IDE.
    void ParseCreateForm() {
        // A statement's span takes in the blanks after its ";", so a run has no gaps: after a
        // block from 100 to 140, a CreateForm is taken only if it starts at 140.
        auto& block = FLayout.CreateFormsSpan;
        if (block && block->End != FStatementPos)
            return;
        const auto className = FScanner.Accept('(') ? ReadDottedName(FScanner) : std::nullopt;
        const auto variable = className && FScanner.Accept(',') ? ReadDottedName(FScanner) : std::nullopt;
        if (!variable || !FScanner.Accept(')') || FScanner.Token() != ';')
            return;
        // The source names the class first and the variable second; the layout holds them the
        // other way round.
        FLayout.CreateForms.push_back({*variable, *className});
        block = {block ? block->Start : FStatementPos, Statement().End};
    }

    void ParseRun() {
        constexpr std::string_view Constructor = ".Create";
        // Takes Run(TMainForm.Create) or Run(TMainForm.Create()), both giving TMainForm. A Run
        // without an argument, or a constructor with arguments, leaves the layout as it is.
        const auto call = FScanner.Accept('(') ? ReadDottedName(FScanner) : std::nullopt;
        if (!call || !EndsText(*call, Constructor) || (FScanner.Accept('(') && !FScanner.Accept(')')))
            return;
        FLayout.AppWinFormType = call->substr(0, call->size() - Constructor.size());
        if (FScanner.Accept(')') && FScanner.Token() == ';')
            FLayout.AppWinFormRun = {FStatementPos, FScanner.GetSourcePos()};
    }

    void PlaceMissingStatements(int place) {
        if (const int section = FScanner.FormSectionStartPos(); section > 0 && !FLayout.CreateFormsSpan)
            FLayout.CreateFormsSpan = {SkipBlanksFrom(FLayout.Text, section), SkipBlanksFrom(FLayout.Text, section)};
        // An empty span marks where a statement would be inserted. With the first Application at
        // 50 and a title from 80 to 110, a missing help file gets 110; with neither, both get 50.
        for (auto* span : {&FLayout.AppTitle.Span, &FLayout.AppHelpFile.Span}) {
            if (*span)
                place = (*span)->End;
            else
                *span = {place, place};
        }
        // A form is created once the application is set up: after Initialize and the settings that follow it.
        if (!FLayout.CreateFormsSpan) {
            place = std::max(place, FSetUpEnd);
            FLayout.CreateFormsSpan = {place, place};
        }
    }

    TPascalScanner& FScanner;
    TProjectLayout& FLayout;
    int FStatementPos = 0;
    // Zero until a set-up statement is read, so that std::max then keeps the place it is compared
    // with.
    int FSetUpEnd = 0;
};

}  // namespace

bool ParseApplication(TPascalScanner& scanner, TProjectLayout& layout) {
    return TMainBlockParser(scanner, layout).Parse();
}

}  // namespace pellam
