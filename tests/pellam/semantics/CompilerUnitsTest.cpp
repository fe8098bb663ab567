/*
 * Checks code completion and parameter hints against the units that come compiled with fpc. A test
 * passes a source text with a cursor marker to KibitzAt, which strips the marker, works out line
 * and column and asks the symbol browser from another thread; the answer then goes back to the
 * same browser for the symbols or overloads. The compiled units are shared by the tests, while the
 * browser and its text are new for each one.
 */
#include <gmock/gmock.h>

#include <thread>

#include "compiler/ppu/PpuUnitSource.h"
#include "pellam/personality/compiler/SymbolBrowser.h"

namespace pellam {
namespace {

using testing::Contains;
using testing::IsSupersetOf;
using testing::Not;

/// The compiler's own units, read once for all the questions below.
std::shared_ptr<ormic::ppu::TPpuUnitSource> TheCompilersUnits() {
    // Built on first use and kept until the process ends; the fixtures' browsers share it through
    // the pointer.
    static const auto source = std::make_shared<ormic::ppu::TPpuUnitSource>();
    return source;
}

/// A project unit that uses SysUtils and Classes, asked about where "‹›" stands. Code insight asks from a worker,
/// where a request waits for the units that are still being read.
class CompilerUnits : public testing::Test {
protected:
    TKibitzResult KibitzAt(std::string marked) {
        // The text must hold the marker: without it `at` is npos and erase throws
        // std::out_of_range. The marker's length is taken in bytes, as its two characters need
        // more than one byte each in UTF-8.
        const auto at = marked.find("‹›");
        marked.erase(at, std::string_view("‹›").size());
        const std::string before = marked.substr(0, at);
        TKibitzRequest request{.Options = {}, .FileName = "/p/main.pas"};
        request.StopLine = int(std::ranges::count(before, '\n')) + 1;
        request.StopCol = int(at - (before.rfind('\n') == std::string::npos ? 0 : before.rfind('\n') + 1)) + 1;
        // Set before the request, because the source reader installed in SetUp hands out this
        // member, whatever file is asked for.
        Text = std::move(marked);
        TKibitzResult result;
        // Joined at once, so the references to the locals stay valid and `result` is complete when
        // it is returned.
        std::thread([&] { result = Browser.Kibitz(request); }).join();
        return result;
    }

    std::vector<std::string> Names(const TSymList& list) {
        std::vector<std::string> names;
        for (PSymbol s : list)
            names.push_back(s->Name);
        return names;
    }

    void SetUp() override {
        Browser.SetCompiledUnits(TheCompilersUnits());
        Browser.SetSourceReader([this](const std::string&) -> std::optional<std::string> { return Text; });
    }

    // Declared before Browser and so destroyed after it, as the browser's reader refers to it.
    std::string Text;
    TSymbolBrowser Browser;
};

constexpr std::string_view Head = R"(unit Main;
interface
uses SysUtils, Classes;
type
  TOwnComponent = class(TComponent)
  public
    procedure Go;
  end;
implementation
)";

struct TCase {
    std::string_view Name, Body;
    std::vector<std::string> Listed, NotListed;
};

TEST_F(CompilerUnits, CompleteAfterADotInAProjectUsingSysUtilsAndClasses) {
    const TCase cases[] = {
        {"a string list",
         "procedure Run;\nvar L: TStringList;\nbegin\n  L.‹›\nend;\nend.\n",
         {"Add", "Count", "Sorted", "Strings", "Sort"},
         {"Changed", "FSorted"}},
        {"Self inside a method sees what its ancestors protect",
         "procedure TOwnComponent.Go;\nbegin\n  Self.‹›\nend;\nend.\n",
         {"Go", "Name", "Owner", "Loaded"},
         {"FOwner"}},
        {"an exception handler's variable",
         "procedure Run;\nbegin\n  try\n  except\n    on E: Exception do\n      E.‹›\n  end;\nend;\nend.\n",
         {"Message", "ClassName"},
         {}},
        {"a string, through the helper of its type",
         "procedure Run;\nvar S: string;\nbegin\n  S.‹›\nend;\nend.\n",
         {"ToUpper", "Split", "Length", "Contains"},
         {"GetLength"}},
        {"an integer, through the helper of its type",
         "procedure Run;\nvar I: Integer;\nbegin\n  I.‹›\nend;\nend.\n",
         {"ToString", "ToHexString"},
         {"ToUpper"}},
        {"a unit's name",
         "procedure Run;\nbegin\n  SysUtils.‹›\nend;\nend.\n",
         {"Format", "IntToStr", "Exception"},
         {"TStringList"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto result = KibitzAt(std::string(Head) + std::string(c.Body));
        EXPECT_EQ(result.Kind, TKibitzKind::Field);
        const auto names = Names(Browser.GetValidSymbols(result));
        // The types hold far more members than these, so the lists name samples. Names that cannot
        // be reached must stay out: FSorted is private to the string list, and TStringList belongs
        // to Classes, not SysUtils.
        EXPECT_THAT(names, IsSupersetOf(c.Listed));
        for (const auto& name : c.NotListed)
            EXPECT_THAT(names, Not(Contains(name)));
    }
}

TEST_F(CompilerUnits, AnIntegerIsALongIntInTheModesThatHaveObjPas) {
    const struct {
        std::string_view Mode, MaxValue;
    } cases[] = {{"", "2147483647"}, {"{$mode objfpc}", "2147483647"}, {"{$mode fpc}", "32767"}};
    for (const auto& [mode, maxValue] : cases) {
        SCOPED_TRACE(mode);
        const auto result = KibitzAt("unit Main;\n" + std::string(mode) +
                                     "\ninterface\nuses SysUtils;\nimplementation\nprocedure Run;\nvar I: Integer;\n"
                                     "begin\n  I.‹›\nend;\nend.\n");
        // The mode sets the size of Integer: 32 bits give 2147483647, the 16 bits of fpc mode
        // 32767. MaxValue comes from the helper of whichever type was chosen, so a wrong size
        // shows in its value.
        const TSymList symbols = Browser.GetValidSymbols(result);
        const auto max = std::ranges::find_if(symbols, [](PSymbol s) { return s->Name == "MaxValue"; });
        ASSERT_NE(max, symbols.end());
        EXPECT_EQ((*max)->Value(), maxValue);
    }
}

TEST_F(CompilerUnits, AUsesClauseListsTheCompilersUnits) {
    const auto result = KibitzAt("unit Main;\ninterface\nuses SysUtils, ‹›\nimplementation\nend.\n");
    EXPECT_EQ(result.Kind, TKibitzKind::Namespace);
    const auto names = Names(Browser.GetValidSymbols(result));
    // As the units declare themselves, not as their files are named.
    EXPECT_THAT(names, IsSupersetOf({"Classes", "fgl", "Math", "StrUtils"}));
    // Already named in the clause, so it is not offered again, in either spelling.
    EXPECT_THAT(names, Not(Contains("SysUtils")));
    EXPECT_THAT(names, Not(Contains("sysutils")));
    // What every unit uses without naming it: fpc takes it named for a duplicate identifier.
    for (const std::string_view implicit : {"System", "system", "ObjPas", "objpas"})
        EXPECT_THAT(names, Not(Contains(implicit)));
}

TEST_F(CompilerUnits, ShowTheOverloadsOfACall) {
    const auto result = KibitzAt(std::string(Head) + "procedure Run;\nbegin\n  Format('%d', ‹›\nend;\nend.\n");
    EXPECT_EQ(result.Kind, TKibitzKind::Argument);
    // Counted from 0: the cursor stands after the first comma, in the second argument.
    EXPECT_EQ(result.FormalInx, 1);
    EXPECT_GE(Browser.KibitzGetOverloads(result).size(), 2u);
}

/// A specialisation of one of the compiler's generic containers: its members, their parameters and the call's hint
/// name the type that the specialisation gives, also through a generic that it descends from.
TEST_F(CompilerUnits, AGenericContainersMembersNameTheSpecialisationsType) {
    const std::string head =
        "unit Main;\n{$mode objfpc}\ninterface\nuses Classes, Generics.Collections;\n"
        "implementation\nprocedure Run(L: specialize TList<TComponent>; "
        "O: specialize TObjectList<TComponent>);\nbegin\n";
    for (const std::string at : {"L", "O"}) {
        SCOPED_TRACE(at);
        auto result = KibitzAt(head + "  " + at + ".‹›\nend;\nend.\n");
        // Symbols of the same name share one entry, and the last one listed wins. Indexing a
        // missing name gives an empty text, which fails the checks below without stopping the
        // test.
        std::map<std::string, std::string> texts;
        for (const PSymbol s : Browser.GetValidSymbols(result))
            texts[s->Name] = Browser.GetSymbolText(s, symtext::TypeText);
        EXPECT_THAT(texts["Add"], testing::HasSubstr("AValue: TComponent"));
        EXPECT_THAT(texts["First"], testing::EndsWith(": TComponent"));

        result = KibitzAt(head + "  " + at + ".Add(‹›\nend;\nend.\n");
        EXPECT_EQ(result.Kind, TKibitzKind::Argument);
        ASSERT_TRUE(result.Proc);
        EXPECT_THAT(Browser.GetSymbolText(result.Proc, symtext::Declaration), testing::HasSubstr("AValue: TComponent"));
    }
}

}  // namespace
}  // namespace pellam
