/*
 * Queues edits of a class declaration and its method bodies on a code updater, at positions taken
 * from the class symbol. An insertion first makes sure that a section of the wanted visibility
 * exists; that step records in the symbol where the section's members go, and the insertion then
 * reads it. An editor that gathers holds new sections back until Flush, whereas the calls that
 * insert a single field or copied methods write to the updater directly. Free functions at the end
 * rename, retype or remove what is already there.
 */
#include "pellam/source-model/updaters/ClassEditor.h"

#include <algorithm>
#include <tuple>

#include "base/Format.h"
#include "base/StringList.h"
#include "pellam/source-model/parsing/MethodText.h"
#include "tavrin/projects/code/CodeText.h"

namespace pellam {
namespace {

/// In the order of TAccess, which is also the order of the sections.
constexpr std::string_view SectionWords[] = {"",          "strict private", "private",   "strict protected",
                                             "protected", "public",         "published", "automated"};
constexpr std::string_view MemberStart = "\r\n    ";
constexpr int DeclarationIndent = 6, BodyIndent = 2;

/// A method in a text that is being copied.
struct TNewMethod {
    std::string Name;
    /// Without its class.
    std::string Declaration;
    /// Of the comments before it, or else of its heading.
    int Start = 0;
};

/// From "procedure" or "function" to the ";" of a heading that names a class.
std::optional<TNewMethod> ReadQualifiedHeading(TPascalScanner& scanner) {
    const int start = scanner.GetTokenPos();
    if (scanner.NextSymbol() != tk::Ident)
        return std::nullopt;
    const int classPos = scanner.GetTokenPos();
    if (scanner.NextToken() != '.' || scanner.NextToken() != tk::Ident)
        return std::nullopt;
    const int namePos = scanner.GetNameStartPos();
    TNewMethod method{.Name = scanner.GetTokenIdent()};
    // Semicolons inside parentheses part parameters, so only one at depth 0 ends the heading. In
    // "procedure TForm1.Go(A: Integer; B: Byte);" the first is met at depth 1 and passed.
    for (int depth = 0; scanner.NextSymbol() != ';' || depth > 0;) {
        // One of these before the closing ";" means that the heading is unfinished; giving up here
        // keeps the loop from running into the next method or on past the end of the text.
        if (TTokenSet{tk::EndOfFile, tk::Procedure, tk::Function, tk::Begin, tk::End}.Has(scanner.Token()))
            return std::nullopt;
        depth += (scanner.Token() == '(') - (scanner.Token() == ')');
    }
    // Joins what stands before the class to what starts at the method's name, which drops
    // "TForm1." and leaves "procedure Go(A: Integer; B: Byte);".
    method.Declaration =
        Concat({scanner.TextBetween(start, classPos), scanner.TextBetween(namePos, scanner.GetSourcePos())});
    return method;
}

std::vector<TNewMethod> FindMethods(const std::string& text) {
    std::vector<TNewMethod> methods;
    TPascalToDoScanner scanner;
    scanner.StartScannerString(text);
    std::optional<int> commentsStart;
    while (scanner.NextTokenComment() != tk::EndOfFile) {
        // Comments that follow one another hand on the start of the first, and any other token
        // resets it: with comments at 10 and 30 and "procedure" at 50, the method starts at 10.
        const int start = commentsStart.value_or(scanner.GetTokenPos());
        commentsStart = scanner.Token() == tk::Comment ? std::optional(start) : std::nullopt;
        if (!scanner.TokenIdentIs("procedure") && !scanner.TokenIdentIs("function"))
            continue;
        if (auto method = ReadQualifiedHeading(scanner))
            methods.emplace_back(std::move(*method)).Start = start;
    }
    return methods;
}

/// That of the first method, less its "T".
std::string FormNameIn(std::string_view text) {
    TPascalScanner scanner;
    scanner.StartScannerString(std::string(text));
    if (!TTokenSet{tk::Procedure, tk::Function}.Has(scanner.TokenToSymbol()) || scanner.NextToken() != tk::Ident)
        return {};
    const std::string className = scanner.GetTokenIdent();
    // The bool counts as 0 or 1 characters to skip: "TForm1" gives "Form1", and a name without the
    // "T" stays whole.
    return scanner.NextToken() == '.' ? className.substr(StartsText(className, "T")) : "";
}

std::string ReplaceIdents(std::string_view text, const TStringList& replacements) {
    std::string result;
    // End of the part of the text that is already in the result. Whatever lies between replaced
    // identifiers, blanks and comments included, is copied as it stands.
    size_t copied = 0;
    TPascalScanner scanner;
    for (scanner.StartScannerString(std::string(text)); scanner.Token() != tk::EndOfFile; scanner.NextToken()) {
        if (const int index = scanner.Token() == tk::Ident ? replacements.IndexOfName(scanner.TokenText()) : -1;
            index >= 0) {
            result += Concat({text.substr(copied, scanner.GetTokenPos() - copied), replacements.ValueAt(index)});
            copied = scanner.GetSourcePos();
        }
    }
    return result.append(text.substr(copied));
}

}  // namespace

std::string FieldDeclaration(std::string_view name, std::string_view typeName) {
    return Format("%s%s: %s;", MemberStart, name, typeName);
}

void TClassEditor::EnsureSection(TAccess access, int position) {
    const int existing = FClass.SectionPos[access];
    // Without a position any section of that visibility will do. With one, a section that starts
    // after it does not: a section at 300 serves a position of 350, while 200 asks for a further
    // one.
    if (access == TAccess::Default || (existing != 0 && (position == 0 || position >= existing)))
        return;
    int place = FClass.AddPos;
    // The members before the first visibility word keep their meaning under a word of their own.
    if (position != 0 && position < FClass.AddPos && FClass.InitialSection != 0) {
        // The exchange clears the start of the body, so that the word for the members there is
        // written only once.
        place = std::exchange(FClass.InitialSection, 0);
        if (HasInitialMembers(place))
            AddInitialWord(place);
    }
    AddSection(access, place, TAddType::First);
}

bool TClassEditor::HasInitialMembers(int bodyStart) const {
    const int end = FClass.FirstDirectivePos != 0 ? FClass.FirstDirectivePos : FClass.EndPos;
    const auto before = [&](int position) { return position > bodyStart && position < end; };
    const auto any = [&](const auto& table, const auto& positionOf) {
        return std::ranges::any_of(table.Symbols(), [&](const auto& symbol) { return before(positionOf(symbol)); });
    };
    const auto identPos = [](const TPositionSymbol& symbol) { return symbol.IdentPos; };
    return any(FClass.Fields, identPos) || any(FClass.Properties, identPos) ||
           any(FClass.Methods, [](const TMethodSymbol& method) { return method.Signature().HeaderPos; }) ||
           any(FClass.Nested.Classes, identPos) || any(FClass.Nested.Interfaces, identPos) ||
           any(FClass.Nested.Types, identPos);
}

void TClassEditor::AddSection(TAccess access, int position, TAddType order) {
    const auto rank = static_cast<size_t>(access);
    // Sections stand in the order of visibility, so a new one may not start after one of a higher
    // rank: "private" meant for 400 moves to 320 when "public" starts there.
    for (size_t higher = rank + 1; higher < std::size(SectionWords); ++higher)
        if (const int start = FClass.SectionPos[static_cast<TAccess>(higher)]; start != 0)
            position = std::min(position, start);

    std::string text = SectionWord(access);
    if (FGathered)
        FNewSections.push_back({.Access = access, .Position = position, .Word = std::move(text)});
    else
        FUpdater.Add(position, text, order);
    // Members added later go to the same place as the word itself, so all three maps must be set
    // before a member of this section is queued.
    FClass.SectionPos[access] = FClass.MethodPos[access] = FClass.FieldPos[access] = position;
}

std::string TClassEditor::SectionWord(TAccess access) const {
    std::string text = "\r\n  ";
    for (const TClassSymbol* owner = FClass.Owner; owner; owner = owner->Owner)
        text += "    ";
    return text.append(SectionWords[static_cast<size_t>(access)]);
}

void TClassEditor::AddInitialWord(int position) {
    // Those of a record are public: a record has no published section. New members never join them, since fields
    // cannot follow the methods that they may have.
    const TAccess access = FClass.IsRecord ? TAccess::Public : TAccess::Published;
    // SectionPos is not told of this word, so members wanted in that visibility do not land under
    // it.
    std::string text = SectionWord(access);
    if (FGathered)
        FNewSections.push_back({.Access = access, .Position = position, .Word = std::move(text), .Initial = true});
    else
        FUpdater.Add(position, text, TAddType::Last);
}

TClassEditor::TNewSection* TClassEditor::GatheredSection(TAccess access) {
    // Leaves out the word of the initial members, which may have the same visibility. The pointer
    // leads into FNewSections and holds only until another section is added.
    const auto found = std::ranges::find_if(
        FNewSections, [access](const TNewSection& section) { return section.Access == access && !section.Initial; });
    return found == FNewSections.end() ? nullptr : &*found;
}

void TClassEditor::AddMember(TAccess access, TMemberKind kind, std::string_view text, std::string_view key) {
    // A section held back has no text in the updater yet, so its members must wait with it; those
    // of a section that was already there are queued at its recorded place.
    if (TNewSection* section = GatheredSection(access)) {
        if (kind == TMemberKind::Field)
            section->Fields.emplace_back(text);
        else
            section->Methods.emplace_back(std::string(key), std::string(text));
    } else if (kind == TMemberKind::Field) {
        FUpdater.Add(FClass.FieldPos[access], text, TAddType::First, key);
    } else {
        FUpdater.Add(FClass.MethodPos[access], text, TAddType::Second, key);
    }
}

void TClassEditor::Flush() {
    // Where sections begin at one place they follow in the order of visibility, as the words of the others do; the
    // word of the members that were there before comes last, just before them.
    std::ranges::stable_sort(FNewSections, {}, [](const TNewSection& section) {
        // With new private and public sections and an initial published word all at 120, the order
        // is private, public, published.
        return std::tuple(section.Position, section.Initial, static_cast<int>(section.Access));
    });
    // Taking the list out leaves it empty, so a second Flush does not queue the same sections
    // again.
    for (TNewSection& section : std::exchange(FNewSections, {})) {
        std::ranges::stable_sort(section.Methods,
                                 [](const auto& a, const auto& b) { return CompareText(a.first, b.first) < 0; });
        std::string text = std::move(section.Word);
        for (const std::string& field : section.Fields)
            text += field;
        for (const auto& [key, method] : section.Methods)
            text += method;
        FUpdater.Add(section.Position, text, TAddType::Last);
    }
}

// Writes to the updater at once, as do DoInsertMethod and AddMethods. They suit an editor of
// immediate sections: one that gathers would hold back the word of a new section until Flush while
// the member is already queued.
void TClassEditor::InsertField(TAccess access, std::string_view name, std::string_view typeName) {
    EnsureSection(access);
    FUpdater.Add(FClass.FieldPos[access], FieldDeclaration(name, typeName));
}

void TClassEditor::DoInsertMethod(TAccess access, std::string_view name, const TMethodRecord& method,
                                  std::string_view body) {
    const std::string_view prefix = MethodPrefix(method);
    // Directives such as "override" belong to the declaration; the heading of the implementation
    // repeats the signature without them and names the class.
    const std::string declaration = Concat({MemberStart, prefix, " ", name, MethodHeader(method, TUseDirectives::Yes)});
    const std::string heading =
        Concat({prefix, " ", FClass.FullName(), ".", name, MethodHeader(method, TUseDirectives::No)});
    EnsureSection(access);
    FUpdater.Add(FClass.MethodPos[access], FormatText(declaration, 0, DeclarationIndent));
    if (!method.Directives.Has(TProcedureDirective::Abstract))
        FUpdater.Add(FClass.MethodAddPos(name), FormatText(heading, 0, BodyIndent).append(body));
}

TStrings TClassEditor::AddMethods(std::string_view formName, TAccess access, std::string_view original,
                                  TStringList& replacements) {
    if (const std::string oldName = FormNameIn(original); !oldName.empty()) {
        // For "procedure TForm1.Go" copied into class TMain with form name Main these pairs are
        // TForm1=TMain and Form1=Main, so both the headings and the uses of the form variable
        // follow.
        replacements.SetValue("T" + oldName, FClass.GetIdent());
        replacements.SetValue(oldName, formName);
    }
    const std::string text = ReplaceIdents(original, replacements);
    const auto methods = FindMethods(text);
    if (methods.empty())
        return {};

    const int codePos = FClass.MethodCodePos != 0 ? FClass.MethodCodePos : FClass.MethodAddPos(methods.front().Name);
    EnsureSection(access);
    TStrings names;
    for (const TNewMethod& method : methods) {
        FUpdater.Add(FClass.MethodPos[access], Concat({MemberStart, method.Declaration}));
        names.push_back(method.Name);
    }
    // The bodies go in as one piece from the first method's comments on, which keeps whatever
    // stands between them; text before that is left out.
    FUpdater.Add(codePos, text.substr(methods.front().Start).append(CRLF));
    return names;
}

void TClassEditor::UpdateClassNames(std::string_view newName, bool withoutPrefix) {
    // Stops at type parameters, so "TList<T>" counts 5 characters, or 4 without the prefix, for
    // the bool subtracts 1. When there is no "<", find gives npos and min takes the full length.
    const int length =
        static_cast<int>(std::min(FClass.GetIdent().find('<'), FClass.GetIdent().size())) - withoutPrefix;
    const auto& positions = withoutPrefix ? FClass.ClassNamePositions : FClass.ClassTypeNamePos;
    for (int position : std::set(positions.begin(), positions.end()))
        FUpdater.Replace(position, position + length, newName);
}

void RedeclareField(TPascalCodeUpdater& updater, const TFieldSymbol& field, std::string_view name,
                    std::string_view typeName) {
    if (!field.FieldDecl)
        return;
    const TFieldDecl& decl = *field.FieldDecl;
    const auto own = std::ranges::find_if(decl.Names, [&](const auto& span) { return span.End > field.IdentPos; });
    const bool removed = name.empty() || typeName.empty();
    if (!removed && SameText(typeName, decl.TypeIdent))
        return updater.Replace(own->Pos, own->End, name);
    if (decl.FieldCount() == 1 && removed)
        return updater.Delete(decl.FirstPos, decl.LastPos);
    if (decl.FieldCount() == 1)
        return updater.Replace(own->Pos, decl.LastPos, Format("%s: %s;", name, typeName));

    // One comma must go with the name: removing B from "A, B: T;" takes ", B", the comma before
    // it, while removing A takes "A, " up to the next name.
    if (own + 1 == decl.Names.end())
        updater.Delete(own[-1].End, own->End);
    else
        updater.Delete(own->Pos, own[1].Pos);
    // A name that got another type leaves the shared declaration and gets one of its own right
    // after it.
    if (!removed)
        updater.Add(decl.LastPos, FieldDeclaration(name, typeName));
}

void RenameMethodSymbol(TPascalCodeUpdater& updater, const TMethodSymbol& method, std::string_view newName) {
    const int length = static_cast<int>(std::min(method.GetIdent().find('<'), method.GetIdent().size()));
    // The set below folds two equal positions into one, so that no name is replaced twice, and 0
    // marks a name that is not there.
    for (const TMethodSignature& signature : method.Signatures())
        for (int position : std::set{signature.HeaderNamePos, signature.CodeNamePos})
            if (position != 0)
                updater.Replace(position, position + length, newName);
}

std::string GetMethodText(ISource& source, const TMethodSymbol* method) {
    if (!method || !method->Signature().IsImplementationComplete())
        return {};
    const TMethodSignature& signature = method->Signature();
    return source.GetReader()->GetText(signature.CodeBegin, signature.CodeEnd - signature.CodeBegin);
}

}  // namespace pellam
