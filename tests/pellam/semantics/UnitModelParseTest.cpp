#include <gmock/gmock.h>

#include <limits>

#include "base/Format.h"
#include "base/Scope.h"

#include "pellam/source-model/scanner/Conditionals.h"
#include "pellam/source-model/scanner/PascalScanner.h"
#include "pellam/source-model/semantics/Resolver.h"
#include "pellam/source-model/semantics/UnitModelParse.h"
#include "tests/pellam/semantics/ForwardClassSource.h"
#include "tests/pellam/semantics/ResolverFixture.h"

namespace pellam::semantics {
namespace {

using namespace ormic::insight;
using testing::IsSupersetOf;

/// What a caller reads of a parse besides the declarations: the unit's kind, name and place, the units it uses
/// (those the syntax mode implies among them), where its implementation and main block stand and its first error.
std::string Outline(const TParsedUnit& parsed) {
    const TCodeUnit& unit = *parsed.Unit;
    std::string uses;
    for (const TUsedUnit& used : unit.Interface.Uses)
        uses += used.Name + (used.Declared.Known() ? "" : "?") + " ";
    for (const TUsedUnit& used : unit.Implementation.Uses)
        uses += "/" + used.Name + " ";
    const std::string_view text = parsed.Tokens->Text();
    auto word = [&](int position) {
        return position <= 0 || size_t(position) >= text.size() ? std::string("-")
                                                                : std::string(text.substr(size_t(position), 5));
    };
    return Format("%d %s %d:%d uses %simplementation '%s' main '%s'..'%s' error %s%s", int(unit.Kind), unit.Name,
                  unit.Declared.Line, unit.Declared.Column, uses, word(parsed.ImplementationPos),
                  word(parsed.MainBlockBegin), word(parsed.MainBlockEnd), unit.Error.empty() ? "none" : "at ",
                  unit.Error.empty() ? "" : Format("%d", unit.ErrorAt.Line));
}

TEST(UnitModelParse, ReadsWhatCallersAskOfAParseBesideTheDeclarations) {
    const struct {
        std::string_view Text, Expected;
    } cases[] = {
        {"unit Shapes;\n{$mode objfpc}\ninterface\nuses Classes;\nimplementation\nuses Math;\nend.\n",
         "0 Shapes 1:6 uses objpas? Classes /Math implementation '\nuses' main '-'..'-' error none"},
        {"program Tool;\nuses SysUtils;\nvar I: Integer;\nbegin\n  I := 1;\nend.\n",
         "1 Tool 1:9 uses objpas? SysUtils implementation '-' main 'begin'..'end.\n' error none"},
        {"library Hooks;\n{$mode fpc}\nexports Run;\nend.\n",
         "2 Hooks 1:9 uses implementation '-' main '-'..'-' error none"},
        {"unit Broken;\ninterface\nimplementation\nprocedure P(: Integer);\nbegin\nend;\nend.\n",
         "0 Broken 1:6 uses objpas? implementation '\nproc' main '-'..'-' error at 4"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(Outline(ParseUnitModel(std::string(text), "u.pas")), expected) << text;
}

/// Each part of a unit lists what it declares in the order of the text, whatever kind each is and however the parse
/// found them: routines by name, globals and types apart.
TEST(UnitModelParse, ListsEachPartInTheOrderOfTheText) {
    const std::string text =
        "unit Order;\ninterface\nprocedure Zeta;\ntype TAlpha = (aOne, aTwo);\nvar Middle: Integer;\n"
        "function Alpha: Integer;\nconst Last = 1;\nimplementation\ntype TInner = record end;\nprocedure Omega;\n"
        "begin\nend;\nvar Hidden: Integer;\nprocedure Beta;\nbegin\nend;\nprocedure Zeta;\nbegin\nend;\n"
        "function Alpha: Integer;\nbegin\nend;\nend.\n";
    const TParsedUnit parsed = ParseUnitModel(text, "order.pas");
    auto names = [](const std::vector<TCodeSymbol>& symbols) {
        std::string joined;
        for (const TCodeSymbol& symbol : symbols)
            joined += symbol.Name + " ";
        return joined;
    };
    // The values of an enumeration stand at its name, ahead of it.
    EXPECT_EQ(names(parsed.Unit->Interface.Symbols), "Zeta aOne aTwo TAlpha Middle Alpha Last ");
    EXPECT_EQ(names(parsed.Unit->Implementation.Symbols), "TInner Omega Hidden Beta ");
}

/// Completion after a cast to a class that is declared forward lists the members of its full declaration, and so does
/// an as cast, on the model that the unit's own parse gives.
TEST(UnitModelParse, ReadsTheBranchThatAUsedUnitsNamesTakeOnceTheyHaveBeenRead) {
    auto read = std::make_shared<bool>(false);
    SetUnitNamesFinder(
        New<TUnitNamesFunction>([read](std::string_view unit, std::string_view) -> std::shared_ptr<const TTextSet> {
            if (!SameText(unit, "Later"))
                return std::make_shared<const TTextSet>();
            return *read ? std::make_shared<const TTextSet>(TTextSet{"TThing"}) : nullptr;
        }));
    TFinally forget([] { SetUnitNamesFinder(nullptr); });
    const std::string text =
        "unit U;\ninterface\nuses Later;\n{$IF declared(TThing)}\nvar A: Integer;\n{$ELSE}\n"
        "var B: Integer;\n{$ENDIF}\nimplementation\nend.\n";
    auto names = [](const TParsedUnit& parsed) {
        TStrings found;
        for (const TCodeSymbol& symbol : parsed.Unit->Interface.Symbols)
            found.push_back(symbol.Name);
        return found;
    };
    const TParsedUnit before = ParseUnitModel(text, "u.pas");
    EXPECT_THAT(names(before), testing::ElementsAre("B"));
    EXPECT_TRUE(before.AwaitsUnitNames);

    // The same text, and an edit inside no body, are read whole once the unit has been read.
    *read = true;
    const TParsedUnit after = ParseUnitModelAfterEdit(before, text, "u.pas");
    EXPECT_THAT(names(after), testing::ElementsAre("A"));
    EXPECT_FALSE(after.AwaitsUnitNames);
}

TEST(UnitModelParse, ACastToAForwardDeclaredClassListsTheMembersOfItsBody) {
    const std::string text = "program Cars;\n" + std::string(ForwardDeclaredEngine) +
                             "procedure TEngine.Start;\nbegin\nend;\nvar\n  Instance: TObject;\n  Car: TCar;\nbegin\n" +
                             std::string(EngineReachedThreeWays) + "end.\n";
    for (const std::string_view before : BeforeTheEnginesMembers) {
        SCOPED_TRACE(before);
        TResolver resolver(ParseUnitModel(text, "cars.pas"), [](std::string_view) { return nullptr; });
        const auto answer = resolver.At(int(text.find(before) + before.size()));
        EXPECT_THAT(SymbolNames(answer.Symbols), IsSupersetOf({"Start", "Speed"}));
        ASSERT_TRUE(answer.Symbols.size() > 0 && answer.Symbols.front()->Owner &&
                    answer.Symbols.front()->Owner->Symbol);
        EXPECT_EQ(answer.Symbols.front()->Owner->Symbol->Declared.Line, 7) << "the body, not the forward declaration";
    }
}

/// A read on a thread whose scans are asked to stop ends at the first look after the ask, in whichever part of a large
/// unit's reading it is, and looks throughout, every few hundred tokens: the IDE's end does not wait for the rest.
TEST(UnitModelParse, ALargeUnitsReadStopsAtTheFirstLookAfterItIsAsked) {
    std::string unit = "unit Large;\n\ninterface\n\nimplementation\n\n";
    for (int routine = 0; unit.size() <= (size_t{4} << 20) + 4'096; ++routine)
        unit += Format("procedure Step%d(N: Integer);\nbegin\n  N := N + 1;\nend;\n\n", routine);
    unit += "end.\n";
    // Each look is counted; from the look `stopAt` on, the answer is to stop. Answers whether the read ended whole.
    const auto read = [&unit](int stopAt, int& looks) {
        looks = 0;
        const TStopScansWhen stop([&] { return ++looks >= stopAt; });
        try {
            return ParseUnitModel(unit, "Large.pas").Unit != nullptr;
        } catch (const EParseCancelled&) {
            return false;
        }
    };
    int whole = 0;
    ASSERT_TRUE(read(std::numeric_limits<int>::max(), whole));
    EXPECT_GE(whole, int(unit.size() / 16'384)) << "the read looked too seldom whether to stop";
    for (const int stopAt : {1, whole / 4, whole / 2, whole * 3 / 4, whole}) {
        int looks = 0;
        EXPECT_FALSE(read(stopAt, looks)) << "asked to stop at look " << stopAt << " of " << whole;
        EXPECT_EQ(looks, stopAt) << "the read went on after it was asked to stop";
    }
    // Without one, nothing stops this thread's reads.
    EXPECT_THAT(ParseUnitModel(unit, "Large.pas").Unit->Implementation.Symbols, testing::SizeIs(testing::Gt(1'000)));
}

}  // namespace
}  // namespace pellam::semantics
