#include <span>
#include <thread>
#include <tuple>

#include <gmock/gmock.h>

#include <condition_variable>
#include <mutex>

#include "base/Files.h"
#include "base/Scope.h"
#include "compiler/Compilation.h"
#include "compiler/insight/CompiledUnitSource.h"
#include "pellam/personality/compiler/SymbolBrowser.h"
#include "pellam/source-model/managers/UnitManager.h"
#include "pellam/source-model/scanner/Conditionals.h"
#include "pellam/source-model/semantics/UnitModelParse.h"
#include "tavrin/services/parser/ParserThread.h"
#include "tests/support/TextModule.h"

namespace pellam {
namespace {

using ormic::insight::TCodeUnit;
using testing::Contains;
using testing::IsSupersetOf;
using testing::Not;

/// Compiled units, given as sources and counted as they are asked for.
class TFakeCompiledUnits : public ormic::insight::ICompiledUnitSource {
public:
    std::map<std::string, std::string> Sources;
    std::vector<std::string> Asked;

    std::shared_ptr<const TCodeUnit> Find(std::string_view unitName, const std::vector<std::string>&) override {
        Asked.emplace_back(unitName);
        auto it = Sources.find(ormic::insight::IdentKey(unitName));
        if (it == Sources.end())
            return nullptr;
        return semantics::ParseUnitModel(it->second, "/usr/lib/fpc/units/" + it->first + ".pp").Unit;
    }

    /// The units read ahead, from the browser's thread.
    std::vector<std::string> ReadAhead() {
        std::lock_guard lock(FAheadLock);
        return FAhead;
    }
    /// Waits until so many have been read ahead in all; false when they do not come.
    bool AwaitReadAhead(size_t count) {
        std::unique_lock lock(FAheadLock);
        return FAheadArrived.wait_for(lock, std::chrono::seconds(10), [&] { return FAhead.size() >= count; });
    }
    void ReadAhead(std::string_view unitName, const std::vector<std::string>&) override {
        std::lock_guard lock(FAheadLock);
        FAhead.emplace_back(unitName);
        FAheadArrived.notify_all();
    }

    std::vector<std::string> Names;
    std::vector<std::string> FoldersListed;

private:
    std::mutex FAheadLock;
    std::condition_variable FAheadArrived;
    std::vector<std::string> FAhead;

    std::shared_ptr<const std::vector<std::string>> UnitNames(const std::vector<std::string>& folders) override {
        FoldersListed = folders;
        return std::make_shared<const std::vector<std::string>>(Names);
    }
};

class SymbolBrowserTest : public testing::Test {
protected:
    void SetUp() override {
        Compiled->Sources["system"] =
            "unit System;\ninterface\ntype\n  TObject = class\n  public\n    constructor Create;\n  "
            "end;\nimplementation\nend.\n";
        Compiled->Sources["sysutils"] = R"(unit SysUtils;
interface
function Format(const Fmt: string; const Args: array of const): string; overload;
function Format(const Fmt: string; const Args: array of const; Settings: Integer): string; overload;
implementation
end.
)";
        Files["/p/shapes.pas"] = R"(unit Shapes;
interface
type
  TShape = class
  private
    FSecret: Integer;
  protected
    procedure Paint; virtual; abstract;
  public
    { Moves the shape by so many pixels. }
    procedure Move(DX, DY: Integer);
    property Secret: Integer read FSecret write FSecret;
  end;
implementation
procedure TShape.Move(DX, DY: Integer);
begin
end;
end.
)";
        ReadsTheFiles(Browser);
    }

    /// Lets the browser read the compiled units and the files of the test.
    void ReadsTheFiles(TSymbolBrowser& browser) {
        browser.SetCompiledUnits(Compiled);
        browser.SetSourceReader([this](const std::string& file) -> std::optional<std::string> {
            auto it = Files.find(file);
            return it == Files.end() ? std::nullopt : std::optional(it->second);
        });
    }

    /// Writes the main unit, with "‹›" at the caret, and asks there.
    TKibitzResult KibitzAt(std::string marked) {
        const auto at = marked.find("‹›");
        marked.erase(at, std::string_view("‹›").size());
        const std::string before = marked.substr(0, at);
        Request.StopLine = int(std::ranges::count(before, '\n')) + 1;
        Request.StopCol = int(at - (before.rfind('\n') == std::string::npos ? 0 : before.rfind('\n') + 1)) + 1;
        Files[Request.FileName] = marked;
        return Browser.Kibitz(Request);
    }

    std::vector<std::string> Names(const TSymList& list) {
        std::vector<std::string> names;
        for (PSymbol s : list)
            names.push_back(s->Name);
        return names;
    }

    /// An edit of a text: what it replaces, with what, and whether the declarations read before are kept.
    struct TEdit {
        std::string_view Kind, From, To;
        bool Kept;
    };
    /// That after each edit the unit, read before and after it, completes at the caret ("‹›") and at the start of the
    /// line of `belowAt` as when it is read only after it.
    void ExpectCompletesAsAWholeReading(const std::string& unit, std::string_view belowAt,
                                        std::span<const TEdit> cases);

    std::shared_ptr<TFakeCompiledUnits> Compiled = std::make_shared<TFakeCompiledUnits>();
    std::map<std::string, std::string> Files;
    TSymbolBrowser Browser;
    TKibitzRequest Request{.Options = "-Fu/p/lib", .FileName = "/p/main.pas", .Units = {{"Shapes", "/p/shapes.pas"}}};
};

constexpr std::string_view Main = "unit Main;\ninterface\nuses SysUtils, Shapes;\nimplementation\n";

TEST_F(SymbolBrowserTest, CompletesFromTheBufferAsItStands) {
    auto result = KibitzAt(std::string(Main) + "procedure Run(S: TShape);\nbegin\n  S.‹›\nend;\nend.\n");
    EXPECT_EQ(result.Kind, TKibitzKind::Field);
    ASSERT_TRUE(result.Symbol);
    EXPECT_EQ(result.Symbol->Name, "S");
    const auto names = Names(Browser.GetValidSymbols(result));
    EXPECT_THAT(names, IsSupersetOf({"Move", "Secret", "Create"}));
    EXPECT_THAT(names, Not(Contains("Paint")));
    EXPECT_THAT(names, Not(Contains("FSecret")));

    // An unsaved edit of a used unit counts at the next request.
    Files["/p/shapes.pas"].replace(Files["/p/shapes.pas"].find("procedure Move"), 14, "procedure Shift");
    result = KibitzAt(std::string(Main) + "procedure Run(S: TShape);\nbegin\n  S.‹›\nend;\nend.\n");
    EXPECT_THAT(Names(Browser.GetValidSymbols(result)), Contains("Shift"));
    EXPECT_THAT(Names(Browser.GetValidSymbols(result)), Not(Contains("Move")));
}

TEST_F(SymbolBrowserTest, AConditionOnWhatAUsedUnitDeclaresGoesByWhatItDeclaresNow) {
    auto declared =
        std::make_shared<std::shared_ptr<const TTextSet>>(std::make_shared<const TTextSet>(TTextSet{"TThing"}));
    SetUnitNamesFinder(
        New<TUnitNamesFunction>([declared](std::string_view unit, std::string_view) -> std::shared_ptr<const TTextSet> {
            static const auto none = std::make_shared<const TTextSet>();
            return SameText(unit, "Shapes") ? *declared : none;
        }));
    TFinally forget([] { SetUnitNamesFinder(nullptr); });
    const std::string unit = std::string(Main) +
                             "{$IF declared(TThing)}\nvar Thing: Integer;\n{$ELSE}\nvar Other: Integer;\n{$ENDIF}\n"
                             "procedure Run;\nbegin\n  ‹›\nend;\nend.\n";
    EXPECT_THAT(Names(Browser.GetValidSymbols(KibitzAt(unit))), Contains("Thing"));

    // Shapes no longer declares TThing; the main unit is as it was.
    *declared = std::make_shared<const TTextSet>();
    const auto names = Names(Browser.GetValidSymbols(KibitzAt(unit)));
    EXPECT_THAT(names, Contains("Other"));
    EXPECT_THAT(names, Not(Contains("Thing")));
}

TEST_F(SymbolBrowserTest, ARoutinesLocalsTakeTheBranchThatWhatAUnitBesideTheFileDeclaresTakes) {
    // As the compiler finds it from the file: the unit beside it declares TThing once it has been read; no unit of
    // that name lies anywhere else.
    std::shared_ptr<const TTextSet> beside;
    SetUnitNamesFinder(
        New<TUnitNamesFunction>([&](std::string_view unit, std::string_view file) -> std::shared_ptr<const TTextSet> {
            static const auto none = std::make_shared<const TTextSet>();
            return SameText(unit, "Shapes") && file == Request.FileName ? beside : none;
        }));
    TFinally forget([] { SetUnitNamesFinder(nullptr); });
    const std::string unit = std::string(Main) +
                             "procedure Run;\n{$IF declared(TThing)}\nvar Thing: Integer;\n{$ELSE}\n"
                             "var Other: Integer;\n{$ENDIF}\nbegin\n  ‹›\nend;\nend.\n";
    // While it is being read, the answer is not final.
    const auto result = KibitzAt(unit);
    Browser.GetValidSymbols(result);
    EXPECT_TRUE(Browser.AwaitsCompiledUnits());

    beside = std::make_shared<const TTextSet>(TTextSet{"TThing"});
    const auto names = Names(Browser.GetValidSymbols(KibitzAt(unit)));
    EXPECT_FALSE(Browser.AwaitsCompiledUnits());
    EXPECT_THAT(names, Contains("Thing"));
    EXPECT_THAT(names, Not(Contains("Other")));
}

TEST_F(SymbolBrowserTest, ARoutinesLocalsTakeTheBranchThatTheProjectsSymbolsTake) {
    SetProjectDefinesFinder([this](std::string_view file) -> std::optional<TProjectDefines> {
        if (file != Request.FileName)
            return std::nullopt;
        return TProjectDefines{.Defines = {"LOGGING"}};
    });
    TFinally forget([] { SetProjectDefinesFinder({}); });
    const std::string unit = std::string(Main) +
                             "procedure Run;\nvar\n{$IFDEF LOGGING}\n  Log: Integer;\n{$ENDIF}\n  Count: Integer;\n"
                             "begin\n  ‹›\nend;\nend.\n";
    const auto names = Names(Browser.GetValidSymbols(KibitzAt(unit)));
    EXPECT_THAT(names, IsSupersetOf({"Log", "Count"}));
}

TEST_F(SymbolBrowserTest, AUsesClauseListsTheUnitsThatMayBeNamedThere) {
    Compiled->Names = {"classes", "main", "Shapes", "sysutils", "System.Classes", "System.SysUtils"};
    Request.Units.push_back({"Helpers", "/p/helpers.pas"});
    const struct {
        std::string_view Name, Text, Partial;
        std::vector<std::string> Listed, NotListed;
    } cases[] = {
        {"after uses",
         "unit Main;\ninterface\nuses ‹›\nimplementation\nend.\n",
         "",
         {"Shapes", "Helpers", "classes", "sysutils", "System.Classes"},
         {"Main", "main"}},
        {"after a comma, without the units named already",
         "unit Main;\ninterface\nuses SysUtils, Cl‹›;\nimplementation\nuses Shapes;\nend.\n",
         "Cl",
         {"classes", "Helpers"},
         {"sysutils", "Shapes"}},
        {"after a dotted start, the rest of the names",
         "unit Main;\ninterface\nuses Shapes, System.‹›\nimplementation\nend.\n",
         "",
         {"Classes", "SysUtils"},
         {"classes", "System.Classes", "Helpers"}},
        {"in the implementation's clause, beside an `in` file",
         "unit Main;\ninterface\nimplementation\nuses Tools in 'tools.pas', ‹›;\nend.\n",
         "",
         {"Shapes", "classes"},
         {"Tools"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto result = KibitzAt(std::string(c.Text));
        EXPECT_EQ(result.Kind, TKibitzKind::Namespace);
        EXPECT_EQ(result.PartialIden, c.Partial);
        const auto names = Names(Browser.GetValidSymbols(result));
        EXPECT_THAT(names, IsSupersetOf(c.Listed));
        for (const auto& name : c.NotListed)
            EXPECT_THAT(names, Not(Contains(name)));
        EXPECT_EQ(std::ranges::count(names, "Shapes"), std::ranges::count(c.Listed, "Shapes"));
    }
    // The folders that a compile would search for units: the project's, then the installed class libraries'.
    std::vector<std::string> searched{"/p", "/p/lib"};
    for (const std::string& folder : ormic::InstalledUnitFolders())
        searched.push_back(folder);
    EXPECT_EQ(Compiled->FoldersListed, searched);

    for (const auto* elsewhere : {"unit Main;\ninterface\nuses SysUtils ‹›\nimplementation\nend.\n",
                                  "unit Main;\ninterface\nuses Tools in '‹›\nimplementation\nend.\n",
                                  "unit Main;\ninterface\nuses Tools in ‹›\nimplementation\nend.\n",
                                  "unit Main;\ninterface\nuses SysUtils;\n‹›\nimplementation\nend.\n"}) {
        SCOPED_TRACE(elsewhere);
        EXPECT_NE(KibitzAt(elsewhere).Kind, TKibitzKind::Namespace);
    }
}

TEST_F(SymbolBrowserTest, OverloadsOfACompiledRoutine) {
    const auto result = KibitzAt(std::string(Main) + "procedure Run;\nbegin\n  Format('%d', ‹›\nend;\nend.\n");
    EXPECT_EQ(result.Kind, TKibitzKind::Argument);
    EXPECT_EQ(result.FormalInx, 1);
    // The bracket, the first argument, and the second one just after its comma.
    EXPECT_EQ(result.ParamPos, (std::vector<TLineCol>{{7, 9}, {7, 10}, {7, 15}}));
    ASSERT_TRUE(result.Proc);
    const auto overloads = Browser.KibitzGetOverloads(result);
    ASSERT_EQ(overloads.size(), 2u);
    EXPECT_EQ(Browser.GetSymbolText(overloads[1], symtext::TypeText),
              "function(const Fmt: string; const Args: array of const; Settings: Integer): string");
    EXPECT_EQ(Browser.GetSymbols(overloads[0]).size(), 0u);  // no body: no locals
}

/// A specialisation's members say what they are for it, `TShape` where the generic has `T`: in the list, in the
/// parameter hint of a call and in the hint of a name.
/// In the syntax mode that the IDE compiles in, a specialisation's members name its arguments as it writes them,
/// whether or not code insight finds their types, and through a generic that specialises another.
TEST_F(SymbolBrowserTest, AGenericsMembersNameItsArgumentsAsTheyAreWritten) {
    const std::string head =
        "unit Main;\ninterface\nuses Shapes;\ntype\n  TPair<K> = class\n    Key: K;\n  end;\n"
        "  TBox<T> = class\n    Value: T;\n    function Get: T;\n  end;\n  TPairBox<V> = class(TBox<TPair<V>>)\n"
        "  end;\nimplementation\nprocedure Run(A: TBox<Integer>; B: TBox<TPair<TShape>>; C: TPairBox<TShape>);\n"
        "begin\n";
    const struct {
        std::string_view At, Value;
    } cases[] = {
        {"A", "Integer"},  // not among the units that code insight reads here
        {"B", "TPair<TShape>"},
        {"C", "TPair<TShape>"},
    };
    for (const auto& [at, value] : cases) {
        SCOPED_TRACE(at);
        const auto result = KibitzAt(head + "  " + std::string(at) + ".‹›\nend;\nend.\n");
        std::map<std::string, std::string> texts;
        for (const PSymbol s : Browser.GetValidSymbols(result))
            texts[s->Name] = Browser.GetSymbolText(s, symtext::TypeText);
        EXPECT_EQ(texts["Value"], value);
        EXPECT_EQ(texts["Get"], "function: " + std::string(value));
    }
}

TEST_F(SymbolBrowserTest, AGenericsMembersSayWhatTheyAreForTheSpecialisation) {
    const std::string head =
        "unit Main;\n{$mode objfpc}\ninterface\nuses Shapes;\ntype\n  generic TBox<T> = class\n    Value: T;\n"
        "    procedure Put(const V: T);\n    function Get: T;\n  end;\n  TShapeBox = specialize TBox<TShape>;\n"
        "implementation\nprocedure Run(B: TShapeBox);\nbegin\n";
    auto result = KibitzAt(head + "  B.‹›\nend;\nend.\n");
    std::map<std::string, std::string> texts;
    for (const PSymbol s : Browser.GetValidSymbols(result))
        texts[s->Name] = Browser.GetSymbolText(s, symtext::TypeText);
    EXPECT_EQ(texts["Value"], "TShape");
    EXPECT_EQ(texts["Get"], "function: TShape");
    EXPECT_EQ(texts["Put"], "procedure(const V: TShape)");

    result = KibitzAt(head + "  B.Put(‹›\nend;\nend.\n");
    EXPECT_EQ(result.Kind, TKibitzKind::Argument);
    ASSERT_TRUE(result.Proc);
    EXPECT_EQ(Browser.GetSymbolText(result.Proc, symtext::Declaration), "procedure Put(const V: TShape)");

    Files[Request.FileName] = head + "  B.Get;\nend;\nend.\n";
    Request.StopLine = 15;
    Request.StopCol = 5;
    const PSymbol get = Browser.FindSymbolAt(Request);
    ASSERT_TRUE(get);
    EXPECT_EQ(get->Name, "Get");
    EXPECT_EQ(Browser.GetSymbolText(get, symtext::Declaration), "function Get: TShape");
}

TEST_F(SymbolBrowserTest, WithoutCompiledUnitsTheProjectStillCompletes) {
    Browser.SetCompiledUnits(nullptr);
    const auto result = KibitzAt(std::string(Main) + "procedure Run(S: TShape);\nbegin\n  ‹›\nend;\nend.\n");
    EXPECT_EQ(result.Kind, TKibitzKind::Stmt);
    const auto names = Names(Browser.GetValidSymbols(result));
    EXPECT_THAT(names, IsSupersetOf({"S", "Run", "TShape", "Shapes"}));
    EXPECT_THAT(names, Not(Contains("Format")));
}

TEST_F(SymbolBrowserTest, TheRegisteredProviderServesEveryBrowser) {
    TSymbolBrowser other;
    other.SetSourceReader([this](const std::string& file) -> std::optional<std::string> { return Files[file]; });
    ormic::insight::SetDefaultCompiledUnitSource(Compiled);
    Files["/p/main.pas"] = std::string(Main) + "procedure Run;\nbegin\n  \nend;\nend.\n";
    Request.StopLine = 7;
    Request.StopCol = 3;
    const auto names = Names(other.GetValidSymbols(other.Kibitz(Request)));
    ormic::insight::SetDefaultCompiledUnitSource(nullptr);
    EXPECT_THAT(names, Contains("Format"));
    EXPECT_THAT(Names(other.GetValidSymbols(other.Kibitz(Request))), Not(Contains("Format")));
}

TEST_F(SymbolBrowserTest, WhatIsKnownOfASymbol) {
    Files["/p/main.pas"] = std::string(Main) + "procedure Run(S: TShape);\nbegin\n  S.Move(1, 2);\nend;\nend.\n";
    Request.StopLine = 7;
    Request.StopCol = 6;
    const PSymbol move = Browser.FindSymbolAt(Request);
    ASSERT_TRUE(move);
    EXPECT_EQ(move->Name, "Move");
    const auto spot = Browser.FindDeclaration(move);
    EXPECT_EQ(spot.File, "/p/shapes.pas");
    EXPECT_EQ(spot.Line, 11);
    EXPECT_EQ(move->Routine->Implementation.Line, 15);
    EXPECT_EQ(Browser.GetSymbolDocumentation(move), "Moves the shape by so many pixels.");
    EXPECT_EQ(Browser.GetSymbolPath(move), "Shapes.TShape.Move");
    EXPECT_EQ(Browser.GetSymbolFlags(move) & symflags::KindMask, symflags::KindProcedure);
    EXPECT_EQ(Browser.GetSymbolText(move, symtext::Declaration), "procedure Move(DX, DY: Integer)");

    const PSymbol shape = Browser.GetTypeSymbol(Browser.FindSymbol("S", nullptr));
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->Name, "TShape");
    const PSymbol root = Browser.GetAncestor(shape);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->Name, "TObject");
    const auto members = Browser.GetSymbols(shape);
    const PSymbol paint = Browser.FindSymbol("Paint", shape);
    ASSERT_TRUE(paint);
    EXPECT_EQ(Browser.GetSymbolFlags(paint) & (symflags::Protected | symflags::Abstract | symflags::Virtual),
              symflags::Protected | symflags::Abstract | symflags::Virtual);
    EXPECT_THAT(Names(members), Contains("FSecret"));

    TSourcePos pos;
    ASSERT_TRUE(Browser.FindSymSource("TShape", pos));
    EXPECT_EQ(Browser.GetFileName(pos.FileIndex), "/p/shapes.pas");
    EXPECT_EQ(pos.LineNo, 4);
    EXPECT_TRUE(Browser.GetUnitSymbol(Request.Options, Request.FileName, "SysUtils"));
    EXPECT_FALSE(Browser.GetUnitSymbol(Request.Options, Request.FileName, "Nowhere"));
}

TEST_F(SymbolBrowserTest, AUnitFoundWithoutASourceStaysValid) {
    // The fake provider keeps nothing, so only the browser holds the unit.
    const PSymbol unit = Browser.GetUnitSymbol(Request.Options, "/p/unsaved.pas", "SysUtils");
    ASSERT_TRUE(unit);
    ASSERT_TRUE(unit->Unit);
    EXPECT_EQ(unit->Unit->Name, "SysUtils");
    EXPECT_THAT(Names(Browser.GetSymbols(unit)), Contains("Format"));
}

TEST_F(SymbolBrowserTest, AMissingSourceIsAnError) {
    Request.FileName = "/p/gone.pas";
    Request.StopLine = 1;
    EXPECT_EQ(Browser.Kibitz(Request).Kind, TKibitzKind::Error);
    EXPECT_TRUE(Browser.GetValidSymbols({}).empty());
    EXPECT_FALSE(Browser.FindSymbol("X", nullptr));
}

}  // namespace
TEST_F(SymbolBrowserTest, ReadsAheadTheCompiledUnitsThatTheFileWillNeed) {
    Files[Request.FileName] =
        "unit Main;\ninterface\nuses Classes, Shapes, StrUtils;\nimplementation\nuses Math, sysutils;\nend.\n";
    Browser.ReadAhead(Request);
    // Each once, those of the project not at all; none found by a request of their own.
    ASSERT_TRUE(Compiled->AwaitReadAhead(6));
    EXPECT_THAT(Compiled->ReadAhead(),
                testing::UnorderedElementsAre("System", "ObjPas", "Classes", "StrUtils", "Math", "sysutils"));
    EXPECT_THAT(Compiled->Asked, testing::IsEmpty());

    // A file that names no unit, and one that cannot be read, leave even the compiler's own to the first request.
    Files["/p/bare.pas"] = "unit Bare;\ninterface\nimplementation\nend.\n";
    Browser.ReadAhead({.FileName = "/p/bare.pas"});
    Browser.ReadAhead({.FileName = "/p/gone.pas"});
    // Nor does a file of more than a megabyte on disk, whatever its buffer holds.
    const TTempDirectory folder;
    const std::string huge = folder / "huge.pas";
    WriteFile(huge, std::string((size_t{1} << 20) + 1, ' '));
    Files[huge] = Files[Request.FileName];
    Browser.ReadAhead({.FileName = huge});
    // The files are looked through in their order: what the last one names comes after all that the others did.
    Files["/p/last.pas"] = "program Last;\nuses DateUtils;\nbegin\nend.\n";
    Browser.ReadAhead({.FileName = "/p/last.pas"});
    // Nor is a unit that the file does not name, however common.
    ASSERT_TRUE(Compiled->AwaitReadAhead(9));
    const auto ahead = Compiled->ReadAhead();
    EXPECT_THAT(std::vector(ahead.begin() + 6, ahead.end()), testing::ElementsAre("System", "ObjPas", "DateUtils"));
}

TEST_F(SymbolBrowserTest, ReadsAheadTheUnitsThatAFileIsAboutToName) {
    // A control's unit that the designer will add to the uses clause: the text does not name it yet, and a unit of
    // the project among them is the project's to give.
    Files[Request.FileName] = "unit Main;\ninterface\nuses Classes;\nimplementation\nend.\n";
    Browser.ReadUnitsAhead(Request, {"StdCtrls", "Shapes", "ExtCtrls"});
    Browser.ReadUnitsAhead(Request, {});
    ASSERT_TRUE(Compiled->AwaitReadAhead(2));
    EXPECT_THAT(Compiled->ReadAhead(), testing::ElementsAre("StdCtrls", "ExtCtrls"));
    EXPECT_THAT(Compiled->Asked, testing::IsEmpty());
}

/// What completion lists there, each name with where it is declared.
std::vector<std::string> Listed(TSymbolBrowser& browser, const TKibitzRequest& request) {
    const auto result = browser.Kibitz(request);
    std::vector<std::string> listed{std::to_string(int(result.Kind))};
    for (PSymbol s : browser.GetValidSymbols(result)) {
        const auto spot = browser.FindDeclaration(s);
        listed.push_back(s->Name + "@" + std::to_string(spot.Line) + ":" + std::to_string(spot.Column));
    }
    return listed;
}

// A unit read again after an edit inside one routine keeps what it read of the rest, moved with the text: the lists
// must be those of a unit read whole, at the caret and in a routine below the edit.
TEST_F(SymbolBrowserTest, AnEditCompletesAsAWholeReadingWould) {
    const std::string unit = "{$mode objfpc}{$H+}\n" + std::string(Main) + R"(type
  TCounter = class
    FCount: Integer;
    procedure Add(N: Integer; S: TShape);
    function Total: Integer;
  end;
{ Adds to the count. }
procedure TCounter.Add(N: Integer; S: TShape);
var
  Step: Integer;
  procedure Check;
  begin
    Step := 0;
  end;
begin
  FCount := FCount + N;
  S.‹›
end;

// The sum.
function TCounter.Total: Integer;
{$IFNDEF SKIP}var Sum: Integer;{$ENDIF}
begin
  Done;
  Result := FCount;
end;
end.
)";
    const TEdit cases[] = {
        {"inside a body", "  FCount := FCount + N;", "  FCount := FCount +\n    N * 2;", true},
        {"a block opened and closed in a body", "  FCount := FCount + N;",
         "  if N > 0 then begin\n    FCount := FCount + N;\n  end;", true},
        {"inside a nested routine's body", "    Step := 0;", "    Step := 1; Step := 2;", true},
        {"a comment in a body", "  FCount := FCount + N;", "  FCount := FCount + N; { more } // and more", true},
        {"a directive in a body", "  FCount := FCount + N;", "  {$R-}FCount := FCount + N;", true},
        {"a definition in a body that a condition below reads", "  FCount := FCount + N;",
         "  FCount := FCount + N; {$DEFINE SKIP}", false},
        {"in a routine's declarations", "  Step: Integer;", "  Step, Extra: Integer;", false},
        {"in a class declaration", "    FCount: Integer;", "    FCount, FLimit: Integer;", false},
        {"adding a routine", "\nfunction TCounter.Total", "\nprocedure Helper;\nbegin\nend;\n\nfunction TCounter.Total",
         false},
        {"across a routine's end", "N;\n  S.‹›\nend;\n\n// The sum.\nfunction TCounter.Total: Integer;",
         "N;\n  S.‹›\nend;\n\n// The sum.\nfunction TCounter.Total: Int64;", false},
        {"a block opened in a body and left open", "  FCount := FCount + N;", "  FCount := FCount + N;\n  try", false},
        {"a comment opened in a body", "  FCount := FCount + N;", "  FCount := FCount + N; {", false},
    };
    ExpectCompletesAsAWholeReading(unit, "  Done;", cases);

    // A program's main block is read again alone too.
    const std::string program =
        "program Run;\nuses Shapes;\nvar\n  S: TShape;\n\nprocedure Done;\nbegin\nend;\n\n"
        "begin\n  Done;\n  S.‹›\nend.\n";
    const TEdit inProgram[] = {
        {"inside the main block", "  Done;\n", "  Done;\n  S.Move(1, 2);\n", true},
        {"the main block left open", "  Done;\n", "  Done;\n  begin\n", false},
        {"before the main block", "procedure Done;", "procedure Done(N: Integer);", false},
    };
    ExpectCompletesAsAWholeReading(program, "  Done;", inProgram);
}

/// A list of completions holds the symbols that it shows while the user types on. An edit inside a body, which moves
/// the declarations read before with the text, leaves those of the list as they were, and the next request has them
/// where they now stand. A model that nothing else holds is kept and moved.
TEST_F(SymbolBrowserTest, AnEditLeavesTheSymbolsThatAListHoldsAsTheyWere) {
    const std::string unit = "unit Main;\ninterface\nprocedure Later;\nimplementation\n"
                             "procedure Run;\nbegin\n  ‹›\nend;\n\nprocedure Later;\nbegin\nend;\nend.\n";
    const int body = 10;
    const auto typed = [&](int lines) {
        constexpr std::string_view caret = "  ‹›";
        std::string text = unit;
        return text.replace(text.find(caret), caret.size(), std::string(size_t(lines), '\n') + std::string(caret));
    };
    KibitzAt(unit);
    auto held = Browser.HoldSymbols();
    const PSymbol shown = Browser.FindSymbol("Later", nullptr);
    ASSERT_TRUE(shown && shown->Routine);
    ASSERT_EQ(shown->Routine->Implementation.Line, body);

    KibitzAt(typed(2));
    EXPECT_EQ(shown->Routine->Implementation.Line, body) << "as the list holds it";
    const PSymbol now = Browser.FindSymbol("Later", nullptr);
    ASSERT_TRUE(now && now->Routine);
    EXPECT_EQ(now->Routine->Implementation.Line, body + 2);

    held.reset();
    KibitzAt(typed(3));
    EXPECT_EQ(Browser.FindSymbol("Later", nullptr), now) << "kept";
    EXPECT_EQ(now->Routine->Implementation.Line, body + 3);

    // The unit as a symbol, asked of the file after an edit, ends the last answer as a compile does, and keeps the
    // model too.
    std::string edited = typed(4);
    Files[Request.FileName] = edited.erase(edited.find("‹›"), std::string_view("‹›").size());
    const PSymbol unitSymbol = Browser.GetUnitSymbol(Request.Options, Request.FileName, "Main");
    ASSERT_TRUE(unitSymbol);
    EXPECT_EQ(Browser.FindSymbol("Later", unitSymbol), now) << "kept";
    EXPECT_EQ(now->Routine->Implementation.Line, body + 4);
}

void SymbolBrowserTest::ExpectCompletesAsAWholeReading(const std::string& unit, std::string_view belowAt,
                                                       std::span<const TEdit> cases) {
    auto strip = [](std::string text) { return text.erase(text.find("‹›"), std::string_view("‹›").size()); };
    for (const auto& [kind, from, to, kept] : cases) {
        SCOPED_TRACE(kind);
        std::string edited = unit;
        edited.replace(edited.find(from), from.size(), to);
        auto browser = [this] {
            auto browser = std::make_unique<TSymbolBrowser>();
            ReadsTheFiles(*browser);
            return browser;
        };
        // One browser reads the unit before the edit and then after it, the other only after it.
        const auto incremental = browser();
        KibitzAt(unit);
        Listed(*incremental, Request);
        KibitzAt(edited);
        const auto whole = browser();
        const TKibitzRequest atCaret = Request;
        TKibitzRequest below = Request;
        const std::string text = strip(edited);
        below.StopLine = int(std::ranges::count(text.substr(0, text.find(belowAt)), '\n')) + 1;
        below.StopCol = 3;
        for (const auto& request : {atCaret, below})
            EXPECT_EQ(Listed(*incremental, request), Listed(*whole, request));

        const auto before = semantics::ParseUnitModel(strip(unit), Request.FileName);
        const auto after = semantics::ParseUnitModelAfterEdit(before, text, Request.FileName);
        EXPECT_EQ(after.Unit == before.Unit, kept);
        const auto wholeParse = semantics::ParseUnitModel(text, Request.FileName);
        EXPECT_EQ(std::tuple(after.ImplementationPos, after.MainBlockBegin, after.MainBlockEnd),
                  std::tuple(wholeParse.ImplementationPos, wholeParse.MainBlockBegin, wholeParse.MainBlockEnd));
        // The tokens and comments, though cut again only in part, are those of the whole text.
        const semantics::TSourceTokens wholeText(text);
        auto cut = [](const semantics::TSourceTokens& tokens) {
            std::vector<std::string> cut;
            for (const auto& t : tokens.Tokens())
                cut.push_back(std::to_string(int(t.Kind)) + "@" + std::to_string(t.Pos) + "-" +
                              std::to_string(t.End()));
            for (const auto& c : tokens.Comments())
                cut.push_back(std::string(tokens.TextOf(c)) + "@" + std::to_string(c.Start) + "-" +
                              std::to_string(c.End) + (c.Line ? "//" : ""));
            return cut;
        };
        EXPECT_EQ(after.Tokens->Text(), text);
        EXPECT_EQ(cut(*after.Tokens), cut(wholeText));
        EXPECT_EQ(after.Tokens->LineOf(int(text.size())), wholeText.LineOf(int(text.size())));
    }
}

// A file too large to be read as it opens has its declarations read behind; the first request then lists from them
// as from any reading, and one that comes first reads the file itself.
/// A text that the editor has parsed already is not parsed again: its model is made from the editor's parse, whether
/// a request reads it or it is read behind as it opens. Here the editor's parse is of a text that differs in one
/// name, so that the list shows which parse it came from.
TEST_F(SymbolBrowserTest, TheModelOfATextTheEditorHasParsedIsMadeFromThatParse) {
    std::string unit = std::string(Main) + "var Kept: Integer;\nprocedure Run;\nbegin\n  ‹›\nend;\n";
    for (int i = 0; unit.size() <= size_t{1} << 20; ++i)
        unit += "procedure Step" + std::to_string(i) + "(N: Integer);\nbegin\n  N := N + 1;\nend;\n\n";
    unit += "end.\n";
    for (const bool behind : {false, true}) {
        SCOPED_TRACE(behind ? "read behind" : "read by a request");
        TSymbolBrowser browser;
        ReadsTheFiles(browser);
        std::vector<std::string> asked;
        browser.SetParseFinder([&](const std::string& file, std::string_view text) -> std::optional<TUnitParse> {
            if (file != Request.FileName)
                return std::nullopt;
            asked.emplace_back(text);
            std::string editors(text);
            editors.replace(editors.find("Kept"), 4, "Keps");
            auto manager = New<TUnitManager>(New<TTextModule>(editors, file));
            manager->CheckParsed();
            return manager->LastParseOf(editors);
        });
        KibitzAt(unit);
        if (behind) {
            browser.ReadAhead(Request);
            while (browser.ReadingAhead())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const auto names = Names(browser.GetValidSymbols(browser.Kibitz(Request)));
        EXPECT_THAT(names, Contains("Keps"));
        EXPECT_THAT(names, Not(Contains("Kept")));
        EXPECT_THAT(asked, testing::ElementsAre(Files[Request.FileName]));
    }
}

TEST_F(SymbolBrowserTest, ALargeFileIsReadBehindAsItOpens) {
    std::string unit = std::string(Main);
    for (int i = 0; unit.size() <= size_t{1} << 20; ++i)
        unit += "procedure Step" + std::to_string(i) + "(N: Integer);\nbegin\n  N := N + 1;\nend;\n\n";
    unit += "procedure Run(S: TShape);\nbegin\n  S.‹›\nend;\nend.\n";
    for (const bool waits : {true, false}) {
        SCOPED_TRACE(waits ? "after the reading behind" : "during it");
        TSymbolBrowser browser;
        ReadsTheFiles(browser);
        KibitzAt(unit);
        browser.ReadAhead(Request);
        while (waits && browser.ReadingAhead())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const auto result = browser.Kibitz(Request);
        EXPECT_EQ(result.Kind, TKibitzKind::Field);
        EXPECT_THAT(Names(browser.GetValidSymbols(result)), IsSupersetOf({"Move", "Secret"}));
    }
}

/// A file of several megabytes that no reading holds a model of, such as one opened above the background parser's size
/// and cut below it since, is read behind when asked too, rather than while the caller waits; and one whose reading
/// behind as it opened still goes on is answered once that ends.
TEST_F(SymbolBrowserTest, ALargeFileWithoutAModelIsReadBehindWhenAsked) {
    std::string unit = std::string(Main);
    while (unit.size() <= (size_t{5} << 20))
        unit += "procedure Step(N: Integer);\nbegin\n  N := N + 1;\nend;\n\n";
    unit += "procedure Run(S: TShape);\nbegin\n  S.‹›\nend;\nend.\n";
    for (const bool opened : {false, true}) {
        SCOPED_TRACE(opened ? "read behind as it opened" : "asked first");
        TSymbolBrowser browser;
        ReadsTheFiles(browser);
        int sent = 0;
        browser.SourceRead.Add([&] { ++sent; });
        KibitzAt(unit);
        if (opened)
            browser.ReadAhead(Request);
        EXPECT_EQ(browser.Kibitz(Request).Kind, TKibitzKind::Error);
        ASSERT_TRUE(browser.ReadsSource()) << "the file was read while the caller waited";
        while (sent == 0) {
            ProcessPostedCalls();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const auto result = browser.Kibitz(Request);
        EXPECT_FALSE(browser.ReadsSource());
        ASSERT_EQ(result.Kind, TKibitzKind::Field);
        EXPECT_THAT(Names(browser.GetValidSymbols(result)), IsSupersetOf({"Move", "Secret"}));
    }
}

TEST_F(SymbolBrowserTest, AFileTooLargeForTheBackgroundParserIsNotReadBehind) {
    std::string unit = std::string(Main);
    while (std::ssize(unit) <= tavrin::MaxBackgroundParseSize)
        unit += "procedure Step(N: Integer);\nbegin\n  N := N + 1;\nend;\n\n";
    unit += "procedure Run(S: TShape);\nbegin\n  S.‹›\nend;\nend.\n";
    TSymbolBrowser browser;
    ReadsTheFiles(browser);
    KibitzAt(unit);
    browser.ReadAhead(Request);
    EXPECT_FALSE(browser.ReadingAhead());
}

/// Such a file is read behind once a question needs it, rather than while the caller waits: the question is answered
/// once the browser says that it has been read. One edited meanwhile is read again from the model of the text before.
TEST_F(SymbolBrowserTest, AFileTooLargeForTheBackgroundParserIsReadBehindWhenAsked) {
    std::string unit = std::string(Main);
    while (std::ssize(unit) <= tavrin::MaxBackgroundParseSize)
        unit += "procedure Step(N: Integer);\nbegin\n  N := N + 1;\nend;\n\n";
    int sent = 0;
    Browser.SourceRead.Add([&] { ++sent; });
    const auto readBehind = [&](int reads) {
        while (sent < reads) {
            ProcessPostedCalls();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
    EXPECT_EQ(KibitzAt(unit + "procedure Run(S: TShape);\nbegin\n  S.‹›\nend;\nend.\n").Kind, TKibitzKind::Error);
    // The caller had its answer while the read still went on.
    EXPECT_TRUE(Browser.ReadsSource());
    EXPECT_TRUE(Browser.AwaitsCompiledUnits());
    // Edited during the read, which goes on: the next question waits for it, and then for the edit's.
    const std::string edited = unit + "procedure Run(S: TShape);\nbegin\n  S.Move(1, 2);\n  S.‹›\nend;\nend.\n";
    EXPECT_EQ(KibitzAt(edited).Kind, TKibitzKind::Error);
    EXPECT_TRUE(Browser.ReadsSource());
    readBehind(1);
    EXPECT_EQ(KibitzAt(edited).Kind, TKibitzKind::Error) << "the model read is that of the text before the edit";
    readBehind(2);
    const auto result = KibitzAt(edited);
    EXPECT_FALSE(Browser.ReadsSource());
    ASSERT_EQ(result.Kind, TKibitzKind::Field);
    EXPECT_THAT(Names(Browser.GetValidSymbols(result)), IsSupersetOf({"Move", "Secret"}));
}

}  // namespace pellam
