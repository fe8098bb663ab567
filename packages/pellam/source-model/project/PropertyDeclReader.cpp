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
        if (const auto found = std::ranges::find(parsed, source, &TParsed::Source); found != parsed.end())
            return found->Unit;
    }
    std::shared_ptr<const TUnitSymbol> unit = Parse(source);
    std::scoped_lock locked(lock);
    parsed.push_front({std::string(source), unit});
    if (parsed.size() > Kept)
        parsed.pop_back();
    return unit;
}

}  // namespace

std::optional<ormic::TPropertyDecl> ReadPropertyDecl(std::string_view source, std::string_view className,
                                                    std::string_view property) {
    const auto unit = Parsed(source);
    const TClassSymbol* found = unit->FindClass(className);
    const TPropertySymbol* declared = found ? found->Properties.FindSymbol(property) : nullptr;
    if (!declared)
        return std::nullopt;
    const auto written = [&](TWrittenSpan span) {
        return span.Empty() ? std::string() : std::string(TrimView(source.substr(span.Start, span.End - span.Start)));
    };
    return ormic::TPropertyDecl{
        .Reader = declared->ReadIdent, .Index = written(declared->IndexWritten), .HasParameters = !declared->Params.empty()};
}

void InitPropertyDeclReader() {
    ormic::SetPropertyDeclReader(ReadPropertyDecl);
}

void DonePropertyDeclReader() {
    ormic::SetPropertyDeclReader(nullptr);
}

}  // namespace pellam
