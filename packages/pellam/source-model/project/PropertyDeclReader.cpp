/*
 * Tells the debugger what a class in a given source text declares, by parsing that text with the
 * source model's parser. Both readers get the unit from a small shared cache, look the class up in
 * it and cut the declarations out of the source by the positions that the symbols keep. Those
 * positions fit only the text that was parsed, so the cache compares whole sources. The init
 * function registers the two readers, and its counterpart replaces them with null.
 */
#include "pellam/source-model/project/PropertyDeclReader.h"

#include <deque>
#include <mutex>

#include "base/Text.h"
#include "pellam/source-model/parsing/UnitParser.h"

namespace pellam {
namespace {

std::unique_ptr<const TUnitSymbol> Parse(std::string_view source) {
    TPascalScanner scanner;
    scanner.StartScannerString(std::string(source));
    // The heading of a unit or program, up to its ";": a program may have none.
    const int heading = IndexText(scanner.TokenText(), {"unit", "program", "library"});
    const bool isUnit = heading == 0;
    // Stops at the ";" of a heading such as "unit Foo;". The test for the end of the file keeps an
    // unfinished heading from looping forever. Without a heading word the scanner stays on the
    // first token, which then belongs to the body.
    if (heading >= 0)
        while (scanner.Token() != ';' && scanner.Token() != tk::EndOfFile)
            scanner.NextToken();
    scanner.TokenToSymbol();
    auto unit = std::make_unique<TUnitSymbol>("");
    TUnitParser(scanner, *unit, isUnit, [](const EParseError&) {
        // What could be read stands: a class before the error is read whole.
    }).ParseText();
    return unit;
}

/// The parse of the source, kept for the few sources read last: a watch on a property reads it again at every stop,
/// and each of the object's classes is looked up in turn.
std::shared_ptr<const TUnitSymbol> Parsed(std::string_view source) {
    struct TParsed {
        std::string Source;
        std::shared_ptr<const TUnitSymbol> Unit;
    };
    constexpr size_t Kept = 8;
    static std::mutex lock;
    static std::deque<TParsed> parsed;
    {
        std::scoped_lock locked(lock);
        // The key is the full text, so an edited source never gets the symbols of its former
        // state.
        if (const auto found = std::ranges::find(parsed, source, &TParsed::Source); found != parsed.end())
            return found->Unit;
    }
    // The parse runs outside the lock, so that a long one does not hold up other threads. Two
    // threads may therefore parse the same source at once, and each then stores its own result.
    std::shared_ptr<const TUnitSymbol> unit = Parse(source);
    std::scoped_lock locked(lock);
    parsed.push_front({std::string(source), unit});
    // The source stored longest ago goes. Its unit lives on for as long as a caller still holds
    // the shared pointer.
    if (parsed.size() > Kept)
        parsed.pop_back();
    return unit;
}

}  // namespace

std::optional<ormic::TPropertyDecl> ReadPropertyDecl(std::string_view source, std::string_view className,
                                                    std::string_view property) {
    // Holding the shared pointer keeps the symbols below alive even when another thread pushes
    // this unit out of the cache.
    const auto unit = Parsed(source);
    const TClassSymbol* found = unit->FindClass(className);
    const TPropertySymbol* declared = found ? found->Properties.FindSymbol(property) : nullptr;
    // A missing class and a property that the class does not declare itself give the same answer,
    // which lets the caller go on to the next class.
    if (!declared)
        return std::nullopt;
    const auto written = [&](TWrittenSpan span) {
        return span.Empty() ? std::string() : std::string(TrimView(source.substr(span.Start, span.End - span.Start)));
    };
    return ormic::TPropertyDecl{
        .Reader = declared->ReadIdent, .Index = written(declared->IndexWritten), .HasParameters = !declared->Params.empty()};
}

std::optional<ormic::TClassMembers> ReadClassMembers(std::string_view source, std::string_view className) {
    const auto unit = Parsed(source);
    const TClassSymbol* found = unit->FindClass(className);
    if (!found)
        return std::nullopt;
    const auto written = [&](int start, int end) {
        // Positions that are unset, reversed or beyond the text give an empty string. Otherwise
        // substr would throw for a start past the end, or take a negative length as a huge one.
        if (start < 0 || end <= start || static_cast<size_t>(end) > source.size())
            return std::string();
        // A comment before the heading, as "{ please don't change the order of virtual methods }", is no part of it.
        std::string_view heading = TrimView(source.substr(start, end - start));
        // Strips leading comments one by one, with `after` on the last character of each. In "{a}
        // procedure X;" it is 2, and the trimmed rest is "procedure X;". A comment that is never
        // closed leaves it at npos, which ends the loop and keeps the text.
        for (bool comment = true; comment;) {
            size_t after = std::string_view::npos;
            if (heading.starts_with('{'))
                after = heading.find('}');
            else if (heading.starts_with("(*") && heading.find("*)") != heading.npos)
                after = heading.find("*)") + 1;
            else if (heading.starts_with("//"))
                after = heading.find('\n');
            comment = after != std::string_view::npos;
            if (comment)
                heading = TrimView(heading.substr(after + 1));
        }
        // One line, as a row shows it: the line breaks and indents of a long heading become single blanks.
        std::string text;
        for (const char c : heading)
            if (c != '\r' && c != '\n' && c != '\t')
                text += c;
            else if (!text.ends_with(' '))
                text += ' ';
        return text;
    };
    const auto visibility = [](TAccess access) -> std::string {
        switch (access) {
            case TAccess::StrictPrivate: return "strict private";
            case TAccess::Private: return "private";
            case TAccess::StrictProtected: return "strict protected";
            case TAccess::Protected: return "protected";
            case TAccess::Published: return "published";
            case TAccess::Automated: return "automated";
            default: return "public";
        }
    };
    ormic::TClassMembers members;
    std::vector<std::pair<int, ormic::TClassMember>> methods;
    // Each declared signature makes a member of its own, so an overloaded method appears once for
    // every overload.
    for (const TMethodSymbol& method : found->Methods.Symbols())
        for (const TMethodSignature& signature : method.Signatures()) {
            if (!signature.IsDeclared())
                continue;
            // Only a Pascal signature has the span of a result type. For another kind the type
            // stays empty.
            const auto* pascal = dynamic_cast<const TPascalMethodSignature*>(&signature);
            methods.emplace_back(
                signature.HeaderPos,
                ormic::TClassMember{.Name = method.GetIdent(),
                                    .Declaration = written(signature.HeaderPos, signature.HeaderEnd),
                                    .Visibility = visibility(signature.Access),
                                    .Type = pascal ? written(pascal->ResultStart, pascal->ResultEnd) : std::string()});
        }
    // The symbols group overloads under one name, so sorting by position restores the order of the
    // source: A at 10 and 50 with B at 30 comes out as A, B, A.
    std::ranges::stable_sort(methods, {}, &decltype(methods)::value_type::first);
    for (auto& [position, method] : methods)
        members.Methods.push_back(std::move(method));
    std::vector<const TPropertySymbol*> properties;
    for (const TPropertySymbol& property : found->Properties.Symbols())
        properties.push_back(&property);
    // Pointers are sorted instead of the symbols, which belong to the shared, constant unit.
    std::ranges::stable_sort(properties, {}, &TPropertySymbol::FirstPos);
    for (const TPropertySymbol* property : properties)
        members.Properties.push_back(
            {.Name = property->GetIdent(),
             .Declaration = written(property->FirstPos, property->DirectivePos + 1),
             .Visibility = visibility(property->Access),
             .Type = property->TypeIdent,
             .Property = {.Reader = property->ReadIdent,
                          .Index = written(property->IndexWritten.Start, property->IndexWritten.End),
                          .HasParameters = !property->Params.empty()}});
    return members;
}

void InitPropertyDeclReader() {
    ormic::SetPropertyDeclReader(ReadPropertyDecl);
    ormic::SetClassMembersReader(ReadClassMembers);
}

void DonePropertyDeclReader() {
    ormic::SetPropertyDeclReader(nullptr);
    ormic::SetClassMembersReader(nullptr);
}

}  // namespace pellam
