#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>

#include "base/Files.h"
#include "base/Format.h"
#include "pellam/source-model/managers/UnitManager.h"
#include "pellam/source-model/semantics/ParsedUnit.h"
#include "pellam/source-model/semantics/SourceTokens.h"
#include "pellam/source-model/semantics/UnitSymbolModel.h"
#include "pellam/source-model/semantics/UnitSymbolModelLocals.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tests/pellam/source-model/DeclarationModel.h"
#include "tests/support/TextModule.h"

namespace pellam {
namespace {

namespace fs = std::filesystem;

/// The sources of the Free Pascal compiler and its libraries, where they are installed. Their IDE is left out: it
/// stands on a text-mode library of its own that nothing else uses.
fs::path CorpusRoot() {
    const char* root = std::getenv("PASCAL_CORPUS");
    return root ? fs::path(root) : fs::path("/usr/share/fpcsrc/3.2.2");
}

std::vector<fs::path> CorpusUnits(const fs::path& root) {
    std::vector<fs::path> units;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        if (it->is_directory() && it->path() == root / "packages" / "ide")
            it.disable_recursion_pending();
        const std::string extension = it->path().extension();
        if (it->is_regular_file() && (SameText(extension, ".pp") || SameText(extension, ".pas")))
            units.push_back(it->path());
    }
    std::ranges::sort(units);
    return units;
}

TStrings ReadList(std::string_view name) {
    const fs::path list = fs::path(LINTERA_SOURCE_DIR) / "tests/pellam/source-model/data" / name;
    TStrings names;
    for (const std::string& line : Split(ReadFile(list.string()), "\n"))
        if (!TrimView(line).empty() && !line.starts_with('#'))
            names.emplace_back(TrimView(line));
    return names;
}

/// The units of the corpus that fpc compiles on its own (fpc -s, each in its folder), so that any error the parser
/// reports in them is false.
const TStrings& CompiledUnits() {
    static const TStrings units = ReadList("compiled-units.txt");
    return units;
}

long CountDeclarations(const std::vector<ormic::insight::TCodeSymbol>& symbols) {
    long count = long(symbols.size());
    for (const auto& symbol : symbols) {
        if (symbol.Definition && symbol.Kind == ormic::insight::TSymbolKind::Type)
            count += CountDeclarations(symbol.Definition->Members);
        if (symbol.Routine && symbol.Routine->Locals)
            count += CountDeclarations(symbol.Routine->Locals->Symbols);
    }
    return count;
}

using TLocalsOf = std::function<std::shared_ptr<const ormic::insight::TCodeScope>(const ormic::insight::TCodeSymbol&)>;

/// The lines of the bodies of a model's routines that the unit's own parse gives as well: where each body's
/// declarations, statements and end stand, its constants and variables, and its nested routines with their headings
/// and, in turn, their bodies. Types declared in a body are left out.
std::vector<std::string> BodyLines(const ormic::insight::TCodeUnit& unit, const TLocalsOf& localsOf) {
    using namespace ormic::insight;
    std::vector<std::string> lines;
    auto spot = [](const TSourceSpot& at) { return Format("%d:%d", at.Line, at.Column); };
    std::function<void(const std::string&, const TCodeSymbol&)> body = [&](const std::string& path,
                                                                           const TCodeSymbol& routine) {
        const TCodeRoutine& r = *routine.Routine;
        lines.push_back(Format("%s body %d..%d..%d", path, int(r.DeclBegin), int(r.BodyBegin), int(r.BodyEnd)));
        static const std::vector<TCodeSymbol> none;
        const auto locals = localsOf(routine);
        for (const TCodeSymbol& s : locals ? locals->Symbols : none) {
            if (s.Kind == TSymbolKind::Constant || s.Kind == TSymbolKind::Variable)
                lines.push_back(Format("%s.%s kind %d at %s: %s = %s", path, s.Name.view(), int(s.Kind), spot(s.Declared),
                                       s.Type.Inline ? "(in place)" : s.Type.Name.str(), s.Value()));
            if (s.Kind != TSymbolKind::Routine || !s.Routine)
                continue;
            std::string params;
            for (const TCodeParam& param : ParamsOf(*s.Routine, s.Unit))
                params += Format("%d %s at %s: %s = %s; ", int(param.Mode), param.Name.str(), spot(param.Declared),
                                 TypeText(param.Type), param.Default.str());
            lines.push_back(Format("%s.%s routine %d at %s (%s): %s", path, s.Name.view(), int(s.Routine->Kind),
                                   spot(s.Declared), params, TypeText(s.Routine->Result)));
            if (s.Routine->BodyBegin)
                body(path + "." + s.Name, s);
        }
    };
    for (const TCodeScope* scope : {&unit.Interface, &unit.Implementation})
        for (const TCodeSymbol& s : scope->Symbols)
            if (s.Kind == TSymbolKind::Routine && s.Routine && s.Routine->BodyBegin && s.Routine->ClassPath().empty())
                body(s.Name, s);
    std::ranges::sort(lines);
    return lines;
}

/// The first line where two lists differ, empty where they are alike.
std::string FirstLineDiffering(const std::vector<std::string>& expected, const std::vector<std::string>& actual) {
    const auto [first, second] = std::ranges::mismatch(expected, actual);
    if (first == expected.end() && second == actual.end())
        return {};
    return Format("\"%s\" where \"%s\" is expected", second == actual.end() ? "(nothing)" : *second,
                  first == expected.end() ? "(nothing)" : *first);
}

struct TCorpusResult {
    int Units = 0, WithoutStructure = 0;
    /// The declarations that completion reads of all units, types' members included.
    long Declarations = 0;
    /// Relative path and first error.
    std::vector<std::pair<std::string, std::string>> Refused;
};

TCorpusResult ParseCorpus(const fs::path& root) {
    TCorpusResult result;
    for (const fs::path& path : CorpusUnits(root)) {
        ++result.Units;
        const std::string text = ReadFile(path.string());
        auto manager = New<TUnitManager>(New<TTextModule>(text, path.string()));
        manager->CheckParsed();
        if (manager->HasError())
            result.Refused.emplace_back(fs::relative(path, root).string(),
                                        Format("%d: %s", manager->ErrorPos(), manager->ErrorMessage()));
        else if (const auto& errors = manager->SyntaxErrors(); !errors.empty())
            result.Refused.emplace_back(fs::relative(path, root).string(),
                                        Format("%d: %s", errors.front().Start, errors.front().Message));
        const auto symbol = manager->UnitSymbol();
        if (!symbol) {
            ++result.WithoutStructure;
            continue;
        }
        const auto model =
            semantics::ModelOfUnitSymbol(*symbol, manager->ModuleTarget() == TModuleTarget::Unit, text, path.string());
        result.Declarations +=
            CountDeclarations(model.Interface.Symbols) + CountDeclarations(model.Implementation.Symbols);
    }
    return result;
}

TEST(Corpus, EveryUnitHasAStructureAndCompiledOnesNoError) {
    const fs::path root = CorpusRoot();
    if (!fs::is_directory(root))
        GTEST_SKIP() << "No Pascal sources at " << root;
    const TCorpusResult result = ParseCorpus(root);
    EXPECT_EQ(result.WithoutStructure, 0);

    const TStrings& compiled = CompiledUnits();
    for (const auto& [unit, error] : result.Refused) {
        EXPECT_THAT(compiled, testing::Not(testing::Contains(unit))) << unit << ": " << error;
        if (std::getenv("CORPUS_VERBOSE"))
            std::cout << unit << "  " << error << "\n";
    }
    std::cout << Format("%d units, %d refused; %d declarations read\n", result.Units,
                        static_cast<int>(result.Refused.size()), result.Declarations);
}

/// Whether the text ends in an {$I} directive, so that what follows it, the final "end." among it, lies in that file.
bool EndsInIncludeFile(std::string_view text) {
    const size_t directive = text.rfind("{$");
    if (directive == std::string_view::npos)
        return false;
    const std::string_view rest = text.substr(directive + 2);
    const size_t close = rest.find('}');
    const bool include = (rest.size() > 1 && (rest[0] == 'i' || rest[0] == 'I') && rest[1] == ' ') ||
                         (rest.size() > 7 && SameText(rest.substr(0, 8), "include "));
    return include && close != std::string_view::npos && TrimView(rest.substr(close + 1)).empty();
}

/// Every unit that fpc builds for this target, its own RTL and packages, read with the symbols fpc defines for it: the
/// parser finds no error in any and reads each to its final "end.", so the declarations that completion reads of it
/// run to its end.
/// Include files are not read, so a unit whose text lies in one is set aside.
TEST(Corpus, TheUnitsBuiltForThisTargetReadToTheirEndWithoutError) {
    const fs::path root = CorpusRoot();
    if (!fs::is_directory(root))
        GTEST_SKIP() << "No Pascal sources at " << root;
    int units = 0, aside = 0;
    for (const std::string& unit : ReadList("target-units.txt")) {
        const fs::path path = root / unit;
        if (!fs::is_regular_file(path))
            continue;
        ++units;
        const std::string text = ReadFile(path.string());
        if (EndsInIncludeFile(text)) {
            ++aside;
            continue;
        }
        auto manager = New<TUnitManager>(New<TTextModule>(text, path.string()));
        manager->CheckParsed();
        if (manager->HasError())
            ADD_FAILURE() << unit << ": " << manager->ErrorPos() << ": " << manager->ErrorMessage();
        else if (const auto& errors = manager->SyntaxErrors(); !errors.empty())
            ADD_FAILURE() << unit << ": " << errors.front().Start << ": " << errors.front().Message;
        const auto symbol = manager->UnitSymbol();
        if (!symbol || symbol->UnitEndPos == 0)
            ADD_FAILURE() << unit << ": the parse stops before the final end";
    }
    std::cout << Format("%d units, %d set aside as made of an include file\n", units, aside);
}

/// The model that the unit's own parse gives, as completion would read it: the locals of its routines read where their
/// scope is asked.
semantics::TParsedUnit ModelOfOwnParse(const std::string& text, const std::string& fileName) {
    auto manager = New<TUnitManager>(New<TTextModule>(text, fileName));
    manager->CheckParsed();
    semantics::TParsedUnit parsed;
    parsed.Tokens = std::make_shared<semantics::TSourceTokens>(text, fileName);
    const auto symbol = manager->UnitSymbol();
    auto unit = std::make_shared<ormic::insight::TCodeUnit>(
        semantics::ModelOfUnitSymbol(*symbol, manager->ModuleTarget() == TModuleTarget::Unit, text, fileName));
    unit->Link();
    for (const auto* scope : {&unit->Interface, &unit->Implementation})
        for (const auto& s : scope->Symbols)
            if (s.Routine && s.Routine->BodyBegin)
                parsed.Bodies.push_back(&s);
    std::ranges::sort(parsed.Bodies, {}, [](const auto* body) { return body->Routine->DeclBegin; });
    parsed.ImplementationPos = symbol->ImplementationStartPos;
    parsed.ReadLocals = semantics::ReadRoutineLocals;
    parsed.Unit = std::move(unit);
    return parsed;
}

/// An edit inside the statements of a routine of the model of the unit's own parse, whose locals are read where they
/// are asked, or inside the statements of the first routine nested in it, keeps the model, with its positions behind
/// the edit moved, and what completion then reads of it is what a model of the whole edited text gives.
TEST(Corpus, AnEditInsideARoutineKeepsTheModelOfTheUnitsOwnParse) {
    const fs::path root = CorpusRoot();
    if (!fs::is_directory(root))
        GTEST_SKIP() << "No Pascal sources at " << root;
    int edited = 0, kept = 0, nested = 0;
    for (const std::string& unit : ReadList("target-units.txt")) {
        const fs::path path = root / unit;
        if (!fs::is_regular_file(path))
            continue;
        const std::string text = ReadFile(path.string());
        const auto before = ModelOfOwnParse(text, path.string());
        const auto& bodies = before.Bodies;
        if (bodies.empty() || bodies[bodies.size() / 2]->Routine->BodyEnd >= text.size())
            continue;
        const ormic::insight::TCodeSymbol* body = bodies[bodies.size() / 2];
        static const std::vector<ormic::insight::TCodeSymbol> none;
        const auto locals = semantics::ReadRoutineLocals(*body, *before.Tokens);
        for (const auto& s : locals ? locals->Symbols : none)
            if (s.Routine && s.Routine->BodyBegin && s.Routine->BodyEnd < body->Routine->BodyBegin) {
                nested += body != &s;
                body = &s;
                break;
            }
        const size_t begin = body->Routine->BodyBegin;
        const size_t at = size_t(before.Tokens->Tokens()[before.Tokens->TokenAt(int(begin))].End());
        auto after =
            std::make_shared<const std::string>(text.substr(0, at) + "\n  Edited := Edited + 1;" + text.substr(at));
        ++edited;
        const auto whole = ModelOfOwnParse(*after, path.string());
        auto reread = semantics::KeepAfterEdit(before, after);
        if (!reread.Parsed)
            continue;
        ++kept;
        EXPECT_EQ(FirstDifference(*whole.Unit, *reread.Parsed->Unit), "") << unit;
        const auto readFrom = [](const semantics::TParsedUnit& parsed) {
            return [&parsed](const ormic::insight::TCodeSymbol& s) {
                return semantics::ReadRoutineLocals(s, *parsed.Tokens);
            };
        };
        EXPECT_EQ(FirstLineDiffering(BodyLines(*whole.Unit, readFrom(whole)),
                                     BodyLines(*reread.Parsed->Unit, readFrom(*reread.Parsed))),
                  "")
            << unit;
    }
    std::cout << Format("%d units edited, %d inside a nested routine; the model kept in %d\n", edited, nested, kept);
    EXPECT_GT(kept, edited / 2);
    EXPECT_GT(nested, 0);
}

}  // namespace
}  // namespace pellam
