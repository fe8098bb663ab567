#include <gmock/gmock.h>
#include <signal.h>

#include <thread>
#include <tuple>

#include "base/Environment.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "base/Threads.h"
#include "compiler/ppu/PpuUnitSource.h"
#include "tests/support/Gui.h"

using namespace ormic::insight;
using namespace ormic::ppu;
using testing::Contains;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;

namespace {

/// The one source for the compiler's own units, shared by the tests that read them.
TPpuUnitSource& CompilerUnits() {
    static TPpuUnitSource source;
    return source;
}

/// Code insight asks from a worker; on the main thread a request never waits for the dumper.
std::shared_ptr<const TCodeUnit> Find(TPpuUnitSource& source, std::string_view unit,
                                      const std::vector<std::string>& searchPath = {}) {
    std::shared_ptr<const TCodeUnit> found;
    std::thread([&] { found = source.Find(unit, searchPath); }).join();
    return found;
}

/// The text of the line that a declaration points at.
std::string SourceLine(const TSourceSpot& spot) {
    const TStrings lines = SplitLines(ReadFile(spot.File));
    return spot.Line >= 1 && static_cast<size_t>(spot.Line) <= lines.size() ? lines[spot.Line - 1] : "";
}

const TCodeSymbol* Member(const TCodeType& type, std::string_view name) {
    const auto found = type.FindMembers(name);
    return found.empty() ? nullptr : found.front();
}

const TCodeType* TypeNamed(const TCodeUnit& unit, std::string_view name) {
    const TCodeSymbol* symbol = unit.Interface.Find(name);
    return symbol && symbol->Definition ? symbol->Definition.get() : nullptr;
}

TEST(PpuUnits, ReadTheCompilersOwnUnits) {
    const auto system = Find(CompilerUnits(), "System", {});
    ASSERT_TRUE(system);
    EXPECT_EQ(system->Name, "System");
    ASSERT_TRUE(system->Interface.Find("integer"));
    EXPECT_TRUE(system->Interface.Find("Integer")->IsType());
    EXPECT_TRUE(system->Error.empty()) << system->Error;

    const auto sysUtils = Find(CompilerUnits(), "sysutils", {});
    ASSERT_TRUE(sysUtils);
    const auto formats = sysUtils->Interface.FindAll("Format");
    ASSERT_GE(formats.size(), 2u);
    const TCodeRoutine& first = *formats[0]->Routine;
    EXPECT_EQ(first.Kind, TRoutineKind::Function);
    EXPECT_EQ(TypeText(first.Result), "AnsiString");
    const auto firstParams = ParamsOf(first, sysUtils.get());
    const auto secondParams = ParamsOf(*formats[1]->Routine, sysUtils.get());
    ASSERT_EQ(firstParams.size(), 2u);
    EXPECT_EQ(firstParams[0].Mode, TParamMode::Const);
    EXPECT_TRUE(firstParams[1].OpenArray);
    ASSERT_EQ(secondParams.size(), 3u);
    // The helpers of the language's own types help a type of another unit.
    const TCodeType* stringHelper = TypeNamed(*sysUtils, "TStringHelper");
    ASSERT_TRUE(stringHelper);
    EXPECT_EQ(stringHelper->Kind, TTypeKind::RecordHelper);
    EXPECT_EQ(TypeText(stringHelper->HelperFor), "AnsiString");
    EXPECT_EQ(TypeText(secondParams[2].Type), "TFormatSettings");
    EXPECT_NE(formats[0]->Declared.Line, formats[1]->Declared.Line);
    // The compiler's sources lie apart from its units; the declaration is found in them at its line.
    EXPECT_THAT(formats[0]->Declared.File, EndsWith("/rtl/objpas/sysutils/sysstrh.inc"));
    EXPECT_THAT(SourceLine(formats[0]->Declared), HasSubstr("Format"));
}

TEST(PpuUnits, FindTheSourcesOfTheCompilersUnitsForTheirTarget) {
    const auto classes = Find(CompilerUnits(), "Classes", {});
    ASSERT_TRUE(classes);
    // Each system has a "classes.pp"; the units were compiled for this one.
    EXPECT_THAT(classes->FileName, EndsWith("/rtl/unix/classes.pp"));
    const TCodeSymbol* list = classes->Interface.Find("TStringList");
    EXPECT_THAT(list->Declared.File, EndsWith("/rtl/objpas/classes/classesh.inc"));
    // Declared ahead, and twice under conditions: go to declaration shows the body that holds the members.
    EXPECT_THAT(SourceLine(list->Declared), HasSubstr("TStringList = class(TStrings)"));
    const TCodeSymbol* field = Member(*list->Definition, "FList");
    ASSERT_TRUE(field);
    EXPECT_LT(list->Declared.Line, field->Declared.Line);
    EXPECT_GT(list->Declared.Line, field->Declared.Line - 5);

    TPpuSourceOptions without;
    without.CompilerSources = "";
    TPpuUnitSource source(without);
    EXPECT_EQ(Find(source, "SysUtils")->Interface.Find("Format")->Declared.File, "sysstrh.inc");
}

TEST(PpuUnits, GiveRoutinesTheCallingConventionsThatTheyState) {
    const auto system = Find(CompilerUnits(), "System", {});
    ASSERT_TRUE(system);
    const TCodeType* unknown = TypeNamed(*system, "IUnknown");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(Member(*unknown, "_AddRef")->Routine->CallingConvention(), "cdecl");
    const TCodeType* object = TypeNamed(*system, "TObject");
    ASSERT_TRUE(object);
    EXPECT_EQ(Member(*object, "Free")->Routine->CallingConvention(), "");
}

TEST(PpuUnits, GiveClassesWithTheirMembersAndAncestors) {
    const auto classes = Find(CompilerUnits(), "Classes", {});
    ASSERT_TRUE(classes);
    const TCodeType* list = TypeNamed(*classes, "TStringList");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->Kind, TTypeKind::Class);
    EXPECT_EQ(list->Ancestor.Name, "TStrings");
    EXPECT_EQ(list->Text, "class(TStrings)");
    for (const char* name : {"Sorted", "Sort", "Add"})
        EXPECT_TRUE(Member(*list, name)) << name;
    const TCodeSymbol* sorted = Member(*list, "Sorted");
    EXPECT_EQ(sorted->Kind, TSymbolKind::Property);
    EXPECT_EQ(sorted->Property().Reader, "GetSorted");
    EXPECT_EQ(sorted->Property().Writer, "SetSorted");
    EXPECT_EQ(TypeText(sorted->Type), "Boolean");
    EXPECT_EQ(Member(*list, "Add")->Routine->Dispatch, TDispatch::Override);
    EXPECT_EQ(Member(*list, "Grow")->Visibility, TVisibility::Private);

    const TCodeType* strings = TypeNamed(*classes, "TStrings");
    ASSERT_TRUE(strings);
    EXPECT_EQ(strings->Ancestor.Name, "TPersistent");
    const TCodeSymbol* items = Member(*strings, "Strings");
    ASSERT_TRUE(items);
    EXPECT_TRUE(items->DefaultProperty);
    ASSERT_EQ(items->Property().Indexes.size(), 1u);
    EXPECT_EQ(items->Property().Indexes[0].Name, "Index");
    EXPECT_EQ(Member(*strings, "Count")->Property().Reader, "GetCount");
    EXPECT_EQ(Member(*strings, "Count")->Property().Writer, "");
    EXPECT_EQ(Member(*strings, "Add")->Routine->Dispatch, TDispatch::Virtual);
    EXPECT_EQ(TypeNamed(*classes, "TPersistent")->Ancestor.Name, "TObject");
}

TEST(PpuUnits, KeepGenericsWithTheirParameters) {
    const auto fgl = Find(CompilerUnits(), "fgl", {});
    ASSERT_TRUE(fgl);
    const TCodeType* list = TypeNamed(*fgl, "TFPGList");
    ASSERT_TRUE(list);
    EXPECT_THAT(list->GenericParams, ElementsAre("T"));
    const TCodeSymbol* items = Member(*list, "Items");
    ASSERT_TRUE(items);
    EXPECT_EQ(TypeText(items->Type), "T");
    EXPECT_EQ(items->Property().Reader, "Get");
    EXPECT_THAT(TypeNamed(*fgl, "TFPGObjectList")->GenericParams, ElementsAre("T"));
    EXPECT_THAT(TypeNamed(*fgl, "TFPGMapObject")->GenericParams, ElementsAre("TKey", "TData"));
    EXPECT_FALSE(fgl->Interface.Find("T"));
    EXPECT_FALSE(fgl->Interface.Find("TData"));
}

TEST(PpuUnits, AnswerNothingForAUnitThatIsNotThere) {
    EXPECT_EQ(Find(CompilerUnits(), "NoSuchUnitAnywhere", {}), nullptr);
    EXPECT_EQ(Find(CompilerUnits(), "../rtl/system", {}), nullptr);
    EXPECT_EQ(Find(CompilerUnits(), "", {}), nullptr);
}

/// A unit of our own, compiled for the test, with a kind of each declaration.
constexpr std::string_view Sample = R"(unit sample;
{$mode objfpc}{$H+}{$modeswitch advancedrecords}
interface
type
  TColor = (Red, Green = 5, Blue);
  TColors = set of TColor;
  TThing = class(TObject)
  private
    FName: string;
  protected
    procedure SetName(const AValue: string); virtual;
  public
    constructor Create(const AName: string = 'x'; Color: TColor = Green; Flag: Boolean = True);
    function Get(I: Integer): string; overload;
    function Get(const S: string): string; overload;
    property Name: string read FName write SetName;
    property Items[I: Integer]: string read Get; default;
    class function Count: Integer;
    class function Code: Integer; static;
  end;
  generic TBox<T> = class
    Value: T;
  end;
  generic TPair<TKey; TValue: TObject> = class Key: TKey; Value: TValue; end;
  generic TOuter<T> = class
  public type
    TInnerBox = specialize TBox<T>;
  public
    Inner: specialize TBox<T>;
  end;
  TObjectBox = class(specialize TBox<TObject>) end;
  TRec = record A, B: Integer; end;
  PRec = ^TRec;
  TThingClass = class of TThing;
  TNotify = procedure(Sender: TObject) of object;
  TDigits = array[0..9] of Char;
  TRecs = array of TRec;
  TThingHelper = class helper for TThing
    function Twice: Integer;
  end;
  TRecHelper = record helper for TRec
    function Sum: Integer;
  end;
const
  Max = 10;
  Title = 'it''s';
  Primaries: TColors = [];
  Both = [Red, Blue];
var
  Global: TThing;
procedure Clear(var Buffer; const Items: array of Integer);
implementation
procedure TThing.SetName(const AValue: string); begin end;
constructor TThing.Create(const AName: string; Color: TColor; Flag: Boolean); begin end;
function TThing.Get(I: Integer): string; begin end;
function TThing.Get(const S: string): string; begin end;
class function TThing.Count: Integer; begin Result := 0; end;
class function TThing.Code: Integer; begin Result := 0; end;
procedure Clear(var Buffer; const Items: array of Integer); begin end;
function TThingHelper.Twice: Integer; begin Result := 2; end;
function TRecHelper.Sum: Integer; begin Result := A + B; end;
end.
)";

class PpuSample : public testing::Test {
protected:
    void SetUp() override {
        ForceDirectories(FTemp / "src");
        ForceDirectories(FTemp / "out");
        WriteFile(FTemp / "src/sample.pas", Sample);
        TProcessOptions options;
        options.Arguments = {"fpc", "-FU" + (FTemp / "out"), FTemp / "src/sample.pas"};
        const TProcessResult result = RunProcess(options);
        ASSERT_EQ(result.ExitCode, 0) << result.Output;
        FUnit = Find(CompilerUnits(), "Sample", {FTemp / "out", FTemp / "src"});
        ASSERT_TRUE(FUnit);
    }

    const TCodeType& Type(std::string_view name) {
        const TCodeType* type = TypeNamed(*FUnit, name);
        EXPECT_TRUE(type) << name;
        static const TCodeType none;
        return type ? *type : none;
    }

    TTempDirectory FTemp;
    std::shared_ptr<const TCodeUnit> FUnit;
};

TEST_F(PpuSample, MapsEveryKindOfDeclaration) {
    EXPECT_EQ(Type("TColor").Text, "(Red, Green, Blue)");
    EXPECT_EQ(Type("TColor").Members[1].Value(), "5");
    EXPECT_EQ(Type("TColors").Text, "set of TColor");
    EXPECT_EQ(Type("TRec").Kind, TTypeKind::Record);
    EXPECT_EQ(Type("PRec").Text, "^TRec");
    EXPECT_EQ(Type("TThingClass").Text, "class of TThing");
    EXPECT_EQ(Type("TNotify").Text, "procedure(Sender: TObject) of object");
    EXPECT_EQ(Type("TDigits").Text, "array[0..9] of Char");
    EXPECT_TRUE(Type("TRecs").IsDynamicArray());
    EXPECT_THAT(Type("TBox").GenericParams, ElementsAre("T"));
    EXPECT_EQ(TypeText(Type("TBox").Members.at(0).Type), "T");
    EXPECT_EQ(FUnit->Interface.FindAll("TBox").size(), 1u);
    // A parameter with a constraint belongs to its generic, not to the unit.
    EXPECT_THAT(Type("TPair").GenericParams, ElementsAre("TKey", "TValue"));
    EXPECT_EQ(TypeText(Type("TPair").Members.at(1).Type), "TValue");
    EXPECT_FALSE(FUnit->Interface.Find("TValue"));
    // What a generic specializes for itself is no member of it, and is known by the generic's name with the
    // arguments that it gives, so that the members of a specialization say what they are there.
    const TCodeType& outer = Type("TOuter");
    EXPECT_EQ(outer.FindMembers("TBox").size(), 0u);
    EXPECT_EQ(TypeText(Member(outer, "Inner")->Type), "TBox<T>");
    EXPECT_EQ(TypeText(Member(outer, "TInnerBox")->Definition->Target), "TBox<T>");
    EXPECT_EQ(TypeText(Type("TObjectBox").Ancestor), "TBox<TObject>");

    // A helper knows the type it helps, and whether that is a class.
    EXPECT_EQ(Type("TThingHelper").Kind, TTypeKind::ClassHelper);
    EXPECT_EQ(Type("TThingHelper").Text, "class helper for TThing");
    EXPECT_EQ(Type("TRecHelper").Kind, TTypeKind::RecordHelper);
    EXPECT_EQ(TypeText(Type("TRecHelper").HelperFor), "TRec");
    EXPECT_TRUE(Member(Type("TRecHelper"), "Sum"));

    EXPECT_EQ(FUnit->Interface.Find("Max")->Value(), "10");
    EXPECT_EQ(FUnit->Interface.Find("Title")->Value(), "'it''s'");
    EXPECT_EQ(FUnit->Interface.Find("Both")->Value(), "[Red, Blue]");
    EXPECT_EQ(FUnit->Interface.Find("Global")->Kind, TSymbolKind::Variable);
    EXPECT_EQ(TypeText(FUnit->Interface.Find("Global")->Type), "TThing");

    const TCodeRoutine& clear = *FUnit->Interface.Find("Clear")->Routine;
    const auto clearParams = ParamsOf(clear, FUnit.get());
    ASSERT_EQ(clearParams.size(), 2u);
    EXPECT_EQ(clearParams[0].Mode, TParamMode::Var);
    EXPECT_TRUE(clearParams[0].Type.Empty());
    EXPECT_TRUE(clearParams[1].OpenArray);
    EXPECT_EQ(SignatureText(clear), "(var Buffer; const Items: array of LongInt)");
}

TEST_F(PpuSample, MapsMembersWithVisibilityDefaultsAndAccessors) {
    const TCodeType& thing = Type("TThing");
    EXPECT_EQ(Member(thing, "FName")->Visibility, TVisibility::Private);
    EXPECT_EQ(Member(thing, "SetName")->Visibility, TVisibility::Protected);
    const TCodeSymbol* create = Member(thing, "Create");
    EXPECT_EQ(create->Visibility, TVisibility::Public);
    EXPECT_EQ(create->Routine->Kind, TRoutineKind::Constructor);
    EXPECT_EQ(SignatureText(*create->Routine),
              "(const AName: AnsiString = 'x'; Color: TColor = Green; Flag: Boolean = True)");
    const auto gets = thing.FindMembers("Get");
    ASSERT_EQ(gets.size(), 2u);
    EXPECT_EQ(gets[0]->Declared.Line, 14);
    EXPECT_EQ(gets[1]->Declared.Line, 15);
    EXPECT_EQ(Member(thing, "Name")->Property().Reader, "FName");
    EXPECT_EQ(Member(thing, "Name")->Property().Writer, "SetName");
    EXPECT_TRUE(Member(thing, "Items")->DefaultProperty);
    // The dumper names no "static": a class method with no parameters and no list of them is one.
    for (const auto& [name, classMethod, isStatic] :
         {std::tuple("Get", false, false), std::tuple("Count", true, false), std::tuple("Code", true, true)}) {
        EXPECT_EQ(Member(thing, name)->Routine->ClassMethod, classMethod) << name;
        EXPECT_EQ(Member(thing, name)->Routine->Static, isStatic) << name;
    }
    EXPECT_EQ(Member(thing, "Items")->Property().Reader, "Get");
    // The source is found on the search path, where go to definition can open it.
    EXPECT_EQ(create->Declared.File, FTemp / "src/sample.pas");
    EXPECT_EQ(create->Declared.Line, 13);
    EXPECT_EQ(FUnit->FileName, FTemp / "src/sample.pas");
}

/// A unit dumper that writes the text beside the unit file, so that a test can hand over any text.
class FakeDumper : public testing::Test {
protected:
    FakeDumper() {
        WriteFile(FTemp / "dump",
                  "#!/bin/sh\n"
                  // The text form, asked for beside the JSON one, for the calling conventions.
                  "[ \"$1\" = -Fj ] || { cat \"${1%.ppu}.txt\" 2>/dev/null; exit 0; }\n"
                  // How many unit dumpers that went before are still unreaped beside this one: those of the JSON
                  // form alone, as a text form that has just ended beside its unit may not be reaped yet.
                  "for pid in $(cat \"$(dirname \"$2\")/dumpers\" 2>/dev/null); do ps -o stat= -p $pid; done |\n"
                  "    grep -c Z > \"${2%.ppu}.unreaped\"\n"
                  "echo $$ >> \"$(dirname \"$2\")/dumpers\"\n"
                  "echo started > \"${2%.ppu}.started\"\n"
                  "sleep \"$(cat \"${2%.ppu}.delay\" 2>/dev/null || echo 0)\"\n"
                  // How many dumpers run at this moment, this one too.
                  "ps -o comm= --ppid $PPID | grep -c '^dump' > \"${2%.ppu}.together\"\n"
                  "cat \"${2%.ppu}.json\"\n");
        TProcessOptions chmod;
        chmod.Arguments = {"chmod", "+x", FTemp / "dump"};
        RunProcess(chmod);
    }

    TPpuSourceOptions Options() const {
        TPpuSourceOptions options;
        options.Dumper = FTemp / "dump";
        options.CompilerUnitPath = TStrings{};
        return options;
    }

    void Unit(std::string_view name, std::string_view json, std::string_view ppu = "ppu") {
        WriteFile(FTemp / (std::string(name) + ".json"), json);
        WriteFile(FTemp / (std::string(name) + ".ppu"), ppu);
    }

    static std::string UnitText(std::string_view constant) {
        return R"([{"Name": "Fake", "Interface": [{"Type": "const", "Name": ")" + std::string(constant) +
               R"(", "ValType": "int", "Value": 1}]}])";
    }

    TTempDirectory FTemp;
};

TEST_F(FakeDumper, KeepsWhatStandsAboveABreakAndRefusesWhatHoldsNoUnit) {
    TPpuUnitSource source(Options());
    Unit("cut", R"([{"Name": "Cut", "Interface": [{"Type": "const", "Name": "Kept", "ValType": "int", "Value": 7},
                   {"Type": "const", "Name": "Lost", "Val)");
    const auto cut = Find(source, "Cut", {FTemp.Path()});
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->Interface.Find("Kept")->Value(), "7");
    EXPECT_FALSE(cut->Interface.Find("Lost"));
    EXPECT_THAT(cut->Error, HasSubstr("line 2"));

    Unit("crashed", "An unhandled exception occurred at $00000000004769A9:\n");
    EXPECT_EQ(Find(source, "crashed", {FTemp.Path()}), nullptr);
    Unit("empty", "");
    EXPECT_EQ(Find(source, "empty", {FTemp.Path()}), nullptr);
}

TEST_F(FakeDumper, GivesRoutinesTheCallingConventionsThatTheTextFormStates) {
    TPpuSourceOptions options = Options();
    options.CacheFolder = FTemp / "kept";
    Unit("called", R"([{"Name": "Called", "Interface": [
        {"Type": "proc", "Name": "Cee", "Id": 5, "Options": ["function"], "RetType": {"Id": 1}, "Params": []},
        {"Type": "proc", "Name": "Plain", "Id": 6, "Params": []},
        {"Type": "proc", "Name": "Std", "Id": 7, "Params": []}]}])");
    // Broken over chunks anywhere, the default one and the compiler's own left out.
    WriteFile(FTemp / "called.txt", "    ** Definition Id 5 **\n    Procedure definition\n           CallOption : CDecl\n"
                                    "    ** Definition Id 6 **\n           CallOption : Register\n"
                                    "    ** Definition Id 7 **\n        ------ parast ------\n"
                                    "        ** Definition Id 70 **\n           CallOption : StdCall\n");
    for (const bool kept : {false, true}) {
        TPpuUnitSource source(options);
        const auto unit = Find(source, "Called", {FTemp.Path()});
        ASSERT_TRUE(unit);
        EXPECT_EQ(unit->Interface.Find("Cee")->Routine->CallingConvention(), "cdecl") << kept;
        EXPECT_EQ(unit->Interface.Find("Plain")->Routine->CallingConvention(), "") << kept;
        // What a nested definition states is its own.
        EXPECT_EQ(unit->Interface.Find("Std")->Routine->CallingConvention(), "") << kept;
        EXPECT_EQ(source.DumpCount(), kept ? 0u : 1u);
    }

    TCallingConventions chunked;
    const std::string text = "** Definition Id 12 **\r\n  CallOption : SafeCall\n";
    for (const char c : text)
        chunked.Feed(std::string_view(&c, 1));
    EXPECT_EQ(chunked.Found().at(12), "safecall");
}

TEST_F(FakeDumper, ReadsAFileOnceUntilItChanges) {
    TPpuUnitSource source(Options());
    Unit("fake", UnitText("First"));
    EXPECT_TRUE(Find(source, "Fake", {FTemp.Path()})->Interface.Find("First"));
    EXPECT_TRUE(Find(source, "FAKE", {FTemp.Path()})->Interface.Find("First"));
    EXPECT_EQ(source.DumpCount(), 1u);

    Unit("fake", UnitText("Second"), "a longer unit file");
    EXPECT_TRUE(Find(source, "Fake", {FTemp.Path()})->Interface.Find("Second"));
    EXPECT_EQ(source.DumpCount(), 2u);

    // Replaced by another file of the same size and time: another inode.
    const TTimeStamp age = FileAge(FTemp / "fake.ppu");
    Unit("fake", UnitText("Third"), "a longer unit file");
    FileSetAge(FTemp / "fake.ppu", age);
    EXPECT_TRUE(Find(source, "Fake", {FTemp.Path()})->Interface.Find("Third"));
    EXPECT_EQ(source.DumpCount(), 3u);
}

TEST_F(FakeDumper, RunsTheDumperOnceForRequestsThatComeTogether) {
    TPpuSourceOptions options = Options();
    TPpuUnitSource source(options);
    Unit("slow", UnitText("Slow"));
    WriteFile(FTemp / "slow.delay", "0.3");
    std::vector<std::shared_ptr<const TCodeUnit>> found(6);
    std::vector<std::thread> threads;
    for (auto& unit : found)
        threads.emplace_back([&] { unit = source.Find("slow", {FTemp.Path()}); });
    for (auto& thread : threads)
        thread.join();
    for (const auto& unit : found) {
        ASSERT_TRUE(unit);
        EXPECT_EQ(unit, found[0]);
    }
    EXPECT_EQ(source.DumpCount(), 1u);
}

TEST_F(FakeDumper, NamesTypesOfOtherUnitsAndReapsEachDumperFirst) {
    TPpuUnitSource source(Options());
    Unit("outer", R"([{"Name": "Outer", "Units": ["Inner"], "Interface": [
                       {"Type": "var", "Name": "Shared", "VarType": {"Unit": 0, "Id": 4}}]}])");
    Unit("inner", R"([{"Name": "Inner", "Interface": [
                       {"Type": "rec", "Name": "TInner", "Id": 4, "SymId": 1, "Fields": []}]}])");
    const auto outer = Find(source, "Outer", {FTemp.Path()});
    ASSERT_TRUE(outer);
    EXPECT_EQ(TypeText(outer->Interface.Find("Shared")->Type), "TInner");
    EXPECT_EQ(source.DumpCount(), 2u);
    // The inner unit is read while the outer one is being finished: its dumper must be gone by then.
    EXPECT_EQ(Trim(ReadFile(FTemp / "inner.unreaped")), "0");
}

TEST_F(FakeDumper, FindsTheUnitsThatOneRefersToWhateverTheCaseOfTheirFiles) {
    // The compiler lists the units that a unit refers to in lower case, while the class library's files are named
    // as their units are written: without its ancestor a button would inherit nothing of a control.
    TPpuUnitSource source(Options());
    Unit("outer", R"([{"Name": "Outer", "Units": ["inner"], "Interface": [
                       {"Type": "obj", "Name": "TOuter", "Id": 5, "SymId": 2, "ObjType": "class",
                        "Ancestor": {"Unit": 0, "Id": 4}, "Fields": []}]}])");
    Unit("Inner", R"([{"Name": "Inner", "Interface": [
                       {"Type": "obj", "Name": "TInner", "Id": 4, "SymId": 1, "ObjType": "class", "Fields": []}]}])");
    const auto outer = Find(source, "Outer", {FTemp.Path()});
    ASSERT_TRUE(outer);
    ASSERT_TRUE(outer->Interface.Find("TOuter") && outer->Interface.Find("TOuter")->Definition);
    EXPECT_EQ(outer->Interface.Find("TOuter")->Definition->Ancestor.Name, "TInner");
    // Asked for in any case, as a uses clause may write it.
    std::string located;
    std::thread([&] { located = source.Locate("INNER", {FTemp.Path()}); }).join();
    EXPECT_EQ(located, FTemp / "Inner.ppu");
    EXPECT_EQ(source.Locate("Missing", {FTemp.Path()}), "");
}

TEST_F(FakeDumper, ReadsTheUnitsThatOneRefersToSideBySideAndEachOnce) {
    for (const size_t helpers : {size_t{0}, size_t{3}}) {
        TPpuSourceOptions options = Options();
        options.Helpers = helpers;
        TPpuUnitSource source(options);
        Unit("outer", R"([{"Name": "Outer", "Units": ["A", "B", "C"], "Interface": [
                           {"Type": "var", "Name": "X", "VarType": {"Unit": 0, "Id": 1}},
                           {"Type": "var", "Name": "Y", "VarType": {"Unit": 1, "Id": 1}},
                           {"Type": "var", "Name": "Z", "VarType": {"Unit": 2, "Id": 1}}]}])");
        for (const char* name : {"a", "b", "c"}) {
            Unit(name, std::string(R"([{"Name": ")") + name + R"(", "Units": ["Outer"], "Interface": [
                           {"Type": "rec", "Name": "T)" + name + R"(", "Id": 1, "SymId": 1, "Fields": []}]}])");
            WriteFile(FTemp / (std::string(name) + ".delay"), "0.3");
        }
        const auto outer = Find(source, "Outer", {FTemp.Path()});
        ASSERT_TRUE(outer);
        EXPECT_EQ(TypeText(outer->Interface.Find("Z")->Type), "Tc");
        // Units that refer back to the one being read do not have it read again.
        EXPECT_EQ(source.DumpCount(), 4u);
        size_t together = 0;
        for (const char* name : {"a", "b", "c"})
            together = std::max(together, size_t(std::stoi(Trim(ReadFile(FTemp / (std::string(name) + ".together"))))));
        if (helpers == 0)
            EXPECT_EQ(together, 1u);
        else
            EXPECT_GT(together, 1u);
    }
}

TEST_F(FakeDumper, KeepsWholeDumpsForTheNextSessionUntilTheUnitChanges) {
    TPpuSourceOptions options = Options();
    options.CacheFolder = FTemp / "cache";
    Unit("kept", UnitText("First"));
    Unit("cut", R"([{"Name": "Cut", "Interface": [{"Type": "const", "Name": "Kept", "Val)");
    {
        TPpuUnitSource first(options);
        ASSERT_TRUE(Find(first, "kept", {FTemp.Path()}));
        Find(first, "cut", {FTemp.Path()});
        EXPECT_EQ(first.DumpCount(), 2u);
    }
    // Only the whole one was kept.
    EXPECT_EQ(ListDirectory(FTemp / "cache").size(), 1u);
    {
        TPpuUnitSource second(options);
        const auto kept = Find(second, "kept", {FTemp.Path()});
        ASSERT_TRUE(kept);
        EXPECT_TRUE(kept->Interface.Find("First"));
        EXPECT_EQ(second.DumpCount(), 0u);
    }
    // A rebuilt unit is dumped again.
    Unit("kept", UnitText("Second"), "a rebuilt ppu");
    TPpuUnitSource third(options);
    const auto rebuilt = Find(third, "kept", {FTemp.Path()});
    ASSERT_TRUE(rebuilt);
    EXPECT_TRUE(rebuilt->Interface.Find("Second"));
    EXPECT_EQ(third.DumpCount(), 1u);
}

TEST_F(FakeDumper, ADumpThatCannotBeKeptLeavesNothingBehind) {
    TPpuSourceOptions options = Options();
    options.CacheFolder = FTemp / "cache";
    Unit("kept", UnitText("First"));
    {
        TPpuUnitSource first(options);
        ASSERT_TRUE(Find(first, "kept", {FTemp.Path()}));
    }
    const auto kept = ListDirectory(FTemp / "cache");
    ASSERT_EQ(kept.size(), 1u);
    // A folder takes the kept dump's name: the next dump is read all the same, and only that folder stays.
    const std::string name = kept[0].Name, taken = FTemp / ("cache/" + name);
    DeleteFile(taken);
    ForceDirectories(taken + "/taken");
    TPpuUnitSource second(options);
    const auto read = Find(second, "kept", {FTemp.Path()});
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->Interface.Find("First"));
    EXPECT_EQ(second.DumpCount(), 1u);
    const auto left = ListDirectory(FTemp / "cache");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].Name, name);
}

TEST_F(FakeDumper, AKeptUnitIsReadWithoutTheUnitsItRefersToUntilOneOfThemIsRebuilt) {
    TPpuSourceOptions options = Options();
    options.CacheFolder = FTemp / "cache";
    Unit("outer", R"([{"Name": "Outer", "Units": ["Inner"], "Interface": [
                       {"Type": "var", "Name": "Shared", "VarType": {"Unit": 0, "Id": 4}}]}])");
    const auto inner = [&](std::string_view name, std::string_view ppu) {
        Unit("inner", R"([{"Name": "Inner", "Interface": [{"Type": "rec", "Name": ")" + std::string(name) +
                          R"(", "Id": 4, "SymId": 1, "Fields": []}]}])",
             ppu);
    };
    inner("TInner", "ppu");
    const struct {
        size_t Dumps;
        std::string Type;
    } sessions[] = {{2, "TInner"}, {0, "TInner"}, {2, "TRenamed"}};
    for (const auto& [dumps, type] : sessions) {
        if (dumps == 2 && type == "TRenamed")
            inner("TRenamed", "a rebuilt ppu");
        TPpuUnitSource source(options);
        const auto outer = Find(source, "Outer", {FTemp.Path()});
        ASSERT_TRUE(outer);
        EXPECT_EQ(TypeText(outer->Interface.Find("Shared")->Type), type);
        EXPECT_EQ(source.DumpCount(), dumps) << type;
    }
    // What is kept is our own form, not the dumper's text.
    for (const TFileInfo& file : ListDirectory(FTemp / "cache"))
        EXPECT_THAT(file.Name, EndsWith(".unit"));
}

TEST_F(FakeDumper, ReadsWholeAUnitOfNonFiniteConstantsAndKeepsIt) {
    // As the dumper writes Math's NaN and infinities.
    Unit("math", R"([{"Name": "Math", "Interface": [
        {"Type": "const", "Name": "NaN", "ValType": "float", "Value":   Nan},
        {"Type": "const", "Name": "Infinity", "ValType": "float", "Value":  +Inf},
        {"Type": "const", "Name": "NegInfinity", "ValType": "float", "Value": -Inf},
        {"Type": "const", "Name": "After", "ValType": "int", "Value": 1}]}])");
    TPpuSourceOptions options = Options();
    options.CacheFolder = FTemp / "cache";
    for (const size_t dumps : {1u, 0u}) {
        TPpuUnitSource source(options);
        const auto math = Find(source, "math", {FTemp.Path()});
        ASSERT_TRUE(math);
        EXPECT_EQ(math->Error, "");
        ASSERT_TRUE(math->Interface.Find("NegInfinity"));
        EXPECT_TRUE(math->Interface.Find("After"));
        EXPECT_EQ(source.DumpCount(), dumps);
    }
}

TEST_F(FakeDumper, AsksTheCompilerOfItsFoldersOnceUntilTheCompilerChanges) {
    // The compiler counts its runs and gives this folder as its unit path.
    WriteFile(FTemp / "fpc", "#!/bin/sh\necho run >> \"" + (FTemp / "runs") +
                                 "\"\n"
                                 "case \"$1\" in -iV) echo 3.2.2 ;; *) echo \"Using unit path: " +
                                 FTemp.Path() + "/\" ;; esac\n");
    TProcessOptions chmod;
    chmod.Arguments = {"chmod", "+x", FTemp / "fpc"};
    RunProcess(chmod);
    TPpuSourceOptions options = Options();
    options.CompilerUnitPath.reset();
    options.Compiler = FTemp / "fpc";
    options.CacheFolder = FTemp / "cache";
    Unit("own", UnitText("Own"));
    const auto runs = [&] { return FileExists(FTemp / "runs") ? SplitLines(ReadFile(FTemp / "runs")).size() : 0u; };
    for (int session = 0; session < 2; ++session) {
        TPpuUnitSource source(options);
        ASSERT_TRUE(Find(source, "own", {})) << "session " << session;
    }
    EXPECT_EQ(runs(), 2u) << "the unit path and the version, asked in the first session alone";

    // A compiler that was replaced is asked again.
    FileSetAge(FTemp / "fpc", FileAge(FTemp / "fpc") + NanosecondsPerSecond);
    TPpuUnitSource replaced(options);
    ASSERT_TRUE(Find(replaced, "own", {}));
    EXPECT_EQ(runs(), 4u);

    // So is one whose configuration, which names its unit folders, was written since.
    WriteFile(JoinPath(HomeDirectory(), ".fpc.cfg"), "-Fu/somewhere/else\n");
    TPpuUnitSource configured(options);
    ASSERT_TRUE(Find(configured, "own", {}));
    EXPECT_EQ(runs(), 6u);
    DeleteFile(JoinPath(HomeDirectory(), ".fpc.cfg"));
}

TEST_F(FakeDumper, AsksTheCompilerOfItsVersionOnceUntilTheCompilerChanges) {
    // The compiler notes each question of its version, and keeps its sources where its packages would.
    ForceDirectories(FTemp / "bin");
    WriteFile(FTemp / "bin/fpc", "#!/bin/sh\necho \"$1\" >> \"" + (FTemp / "runs") +
                                     "\"\n"
                                     "case \"$1\" in -iV) echo 3.2.2 ;; *) echo \"Using unit path: " +
                                     FTemp.Path() + "/\" ;; esac\n");
    TProcessOptions chmod;
    chmod.Arguments = {"chmod", "+x", FTemp / "bin/fpc"};
    RunProcess(chmod);
    ForceDirectories(FTemp / "share/fpcsrc/3.2.2");
    const std::string compiler = FTemp / "bin/fpc", cache = FTemp / "cache";
    const auto asked = [&] {
        return FileExists(FTemp / "runs") ? std::ranges::count(SplitLines(ReadFile(FTemp / "runs")), "-iV") : 0;
    };
    // The debugger's names, at each program's start, and the compiled units of each session share what was kept.
    EXPECT_EQ(FindCompilerSources(compiler, cache), FTemp / "share/fpcsrc/3.2.2");
    EXPECT_EQ(CompilerVersion(compiler, cache), "3.2.2");
    TPpuSourceOptions options = Options();
    options.CompilerUnitPath.reset();
    options.Compiler = compiler;
    options.CacheFolder = cache;
    Unit("own", UnitText("Own"));
    {
        TPpuUnitSource source(options);
        ASSERT_TRUE(Find(source, "own", {}));
    }
    EXPECT_EQ(FindCompilerSources(compiler, cache), FTemp / "share/fpcsrc/3.2.2");
    EXPECT_EQ(asked(), 1);

    // Without a cache folder it is asked each time; a compiler that was replaced is asked again.
    EXPECT_EQ(CompilerVersion(compiler), "3.2.2");
    EXPECT_EQ(asked(), 2);
    FileSetAge(compiler, FileAge(compiler) + NanosecondsPerSecond);
    EXPECT_EQ(CompilerVersion(compiler, cache), "3.2.2");
    EXPECT_EQ(CompilerVersion(compiler, cache), "3.2.2");
    EXPECT_EQ(asked(), 3);

    // Nor is one copied over it with the same size and time taken for the old one.
    const int64_t age = FileAge(compiler);
    std::string newer = ReadFile(compiler);
    newer.replace(newer.find("3.2.2"), 5, "3.2.4");
    WriteFile(compiler, newer);
    FileSetAge(compiler, age);
    EXPECT_EQ(CompilerVersion(compiler, cache), "3.2.4");
    EXPECT_EQ(asked(), 4);

#if defined(__x86_64__)
    // The driver runs the compiler proper beside it: a switch to another installed version replaces that alone.
    WriteFile(FTemp / "bin/ppcx64", "3.2.2");
    std::string driver = ReadFile(compiler);
    driver.replace(driver.find("echo 3.2.4"), 10, "cat \"$(dirname \"$0\")/ppcx64\"; echo");
    WriteFile(compiler, driver);
    EXPECT_EQ(CompilerVersion(compiler, cache), "3.2.2");
    WriteFile(FTemp / "bin/ppcx64", "3.3.1");
    EXPECT_EQ(CompilerVersion(compiler, cache), "3.3.1");
    EXPECT_EQ(CompilerVersion(compiler, cache), "3.3.1");
    EXPECT_EQ(asked(), 6);
    DeleteFile(FTemp / "bin/ppcx64");
#endif

    // One that cannot answer is asked again next time, and nothing is kept of it.
    WriteFile(compiler, "#!/bin/sh\necho \"$1\" >> \"" + (FTemp / "runs") + "\"\nexit 1\n");
    EXPECT_EQ(FindCompilerSources(compiler, cache), "");
    EXPECT_EQ(CompilerVersion(compiler, cache), "");
    EXPECT_EQ(asked(), 8);
}

TEST_F(FakeDumper, StopsADumpInProgressWhenDestroyed) {
    Unit("stuck", UnitText("Never"));
    WriteFile(FTemp / "stuck.delay", "30");
    TProcessOptions fifo;
    fifo.Arguments = {"mkfifo", FTemp / "stuck.started"};
    ASSERT_EQ(RunProcess(fifo).ExitCode, 0);
    TProcessOptions listen;
    listen.Arguments = {"cat", FTemp / "stuck.started"};
    TChildProcess started(listen);
    const auto begun = std::chrono::steady_clock::now();
    {
        TPpuUnitSource source(Options());
        // On the main thread the request goes to the source's own worker, which is still reading when the source goes.
        EXPECT_EQ(source.Find("stuck", {FTemp.Path()}), nullptr);
        ASSERT_THAT(started.Read(std::chrono::seconds(10)).value_or(""), HasSubstr("started"));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(10));
}

TEST_F(FakeDumper, GivesUpOnADumperThatTakesTooLong) {
    TPpuSourceOptions options = Options();
    options.TimeLimit = TMilliseconds(100);
    TPpuUnitSource source(options);
    Unit("stuck", UnitText("Never"));
    WriteFile(FTemp / "stuck.delay", "30");
    EXPECT_EQ(Find(source, "stuck", {FTemp.Path()}), nullptr);
}

TEST_F(FakeDumper, TellsTheMainThreadWhenAUnitItAskedForIsRead) {
    NeedApplication();
    const auto source = std::make_unique<TPpuUnitSource>(Options());
    Unit("late", UnitText("Late"));
    WriteFile(FTemp / "late.delay", "0.2");
    Unit("broken", "");
    std::vector<std::string> read;
    source->Notices()->UnitRead.Add([&](const std::string& name) { read.push_back(name); });
    EXPECT_EQ(source->Find("Late", {FTemp.Path()}), nullptr);
    EXPECT_EQ(source->Find("Late", {FTemp.Path()}), nullptr);
    // Not yet read is not the same as not there.
    EXPECT_TRUE(source->Reading("late"));
    EXPECT_EQ(source->Find("Nowhere", {FTemp.Path()}), nullptr);
    EXPECT_FALSE(source->Reading("Nowhere"));
    ASSERT_TRUE(WaitUntil([&] { return !read.empty(); }));
    EXPECT_THAT(read, ElementsAre("Late"));
    EXPECT_FALSE(source->Reading("Late"));
    ASSERT_TRUE(source->Find("Late", {FTemp.Path()}));
    EXPECT_EQ(source->DumpCount(), 1u);

    // A unit that cannot be read is told of too, so that nobody waits for it.
    EXPECT_EQ(source->Find("broken", {FTemp.Path()}), nullptr);
    ASSERT_TRUE(WaitUntil([&] { return read.size() == 2; }));
    EXPECT_EQ(read[1], "broken");
}

TEST_F(FakeDumper, ReadsAheadOnlyWhatWouldNeedTheDumperAndLeavesWhatIsKeptToTheRequest) {
    NeedApplication();
    TPpuSourceOptions options = Options();
    options.CacheFolder = FTemp / "cache";
    Unit("kept", UnitText("Kept"));
    Unit("other", UnitText("Other"));
    {
        TPpuUnitSource first(options);
        ASSERT_TRUE(Find(first, "kept", {FTemp.Path()}));
        ASSERT_TRUE(Find(first, "other", {FTemp.Path()}));
    }
    Unit("fresh", UnitText("Fresh"));
    const std::vector<std::string> path{FTemp.Path()};
    const auto source = std::make_unique<TPpuUnitSource>(options);
    std::vector<std::string> read;
    source->Notices()->UnitRead.Add([&](const std::string& name) { read.push_back(name); });
    for (const char* unit : {"kept", "fresh", "other"})
        std::thread([&] { source->ReadAhead(unit, path); }).join();
    // A request that comes while the reading ahead may still be listed gets its unit all the same.
    EXPECT_EQ(source->Find("other", path), nullptr);
    ASSERT_TRUE(WaitUntil([&] { return !source->Reading("kept") && !source->Reading("fresh") && read.size() == 2; }));
    EXPECT_THAT(read, testing::UnorderedElementsAre("fresh", "other"));
    EXPECT_EQ(source->DumpCount(), 1u) << "only the unit that no session kept is dumped";
    EXPECT_TRUE(source->Find("other", path)) << "a request came for it";

    // What was read ahead waits in the cache folder, not in memory, for the request that reads it from there.
    EXPECT_EQ(source->Find("fresh", path), nullptr);
    ASSERT_TRUE(WaitUntil([&] { return read.size() == 3; }));
    EXPECT_TRUE(source->Find("fresh", path));
    EXPECT_TRUE(source->Find("fresh", path)) << "once asked for, it stays";
    EXPECT_EQ(source->DumpCount(), 1u);

    // The kept one is read when a request asks for it, from what was kept.
    EXPECT_EQ(source->Find("kept", path), nullptr);
    ASSERT_TRUE(WaitUntil([&] { return read.size() == 4; }));
    const auto kept = source->Find("kept", path);
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->Interface.Find("Kept"));
    EXPECT_EQ(source->DumpCount(), 1u);
}

// Giving memory back holds the allocator's every arena in turn, the main thread's too: it is worth it after a dump,
// whose text and reading leave megabytes, and not after a unit read from the cache folder.
TEST_F(FakeDumper, GivesMemoryBackOnlyOnceTheUnitsThatItDumpedAreRead) {
    NeedApplication();
    TPpuSourceOptions options = Options();
    options.CacheFolder = FTemp / "cache";
    Unit("kept", UnitText("Kept"));
    Unit("other", UnitText("Other"));
    const std::vector<std::string> path{FTemp.Path()};
    {
        TPpuUnitSource first(options);
        ASSERT_TRUE(Find(first, "kept", path));
        ASSERT_TRUE(Find(first, "other", path));
    }
    Unit("fresh", UnitText("Fresh"));
    const auto source = std::make_unique<TPpuUnitSource>(options);
    std::vector<std::string> read;
    source->Notices()->UnitRead.Add([&](const std::string& name) { read.push_back(name); });
    EXPECT_EQ(source->Find("kept", path), nullptr);
    ASSERT_TRUE(WaitUntil([&] { return read.size() == 1; }));
    ASSERT_TRUE(source->Find("kept", path));
    EXPECT_EQ(source->DumpCount(), 0u);
    EXPECT_EQ(source->GiveBackCount(), 0u) << "a unit read from the cache folder";

    EXPECT_EQ(source->Find("fresh", path), nullptr);
    ASSERT_TRUE(WaitUntil([&] { return read.size() == 2; }));
    EXPECT_EQ(source->DumpCount(), 1u);
    // Given back before the notice.
    EXPECT_EQ(source->GiveBackCount(), 1u);
    ASSERT_TRUE(source->Find("fresh", path));
    EXPECT_EQ(source->Find("other", path), nullptr);
    ASSERT_TRUE(WaitUntil([&] { return read.size() == 3; }));
    EXPECT_EQ(source->DumpCount(), 1u);
    EXPECT_EQ(source->GiveBackCount(), 1u) << "nothing was dumped since";
}

TEST_F(FakeDumper, ReadsAheadInAProcessOfItsOwnIntoTheCacheFolder) {
    NeedApplication();
    TPpuSourceOptions options = Options();
    options.CacheFolder = FTemp / "cache";
    options.AheadReader = JoinPath(InstallDirectory(), "bin/ppustore");
    Unit("outer", R"([{"Name": "Outer", "Units": ["Inner"], "Interface": [
                       {"Type": "var", "Name": "Shared", "VarType": {"Unit": 0, "Id": 4}}]}])");
    Unit("inner", R"([{"Name": "Inner", "Interface": [{"Type": "rec", "Name": "TInner", "Id": 4, "SymId": 1,
                       "Fields": []}]}])");
    WriteFile(FTemp / "outer.delay", "0.5");
    const std::vector<std::string> path{FTemp.Path()};
    const auto source = std::make_unique<TPpuUnitSource>(options);
    std::vector<std::string> read;
    source->Notices()->UnitRead.Add([&](const std::string& name) { read.push_back(name); });
    std::thread([&] { source->ReadAhead("Outer", path); }).join();

    // A request from a worker while it reads waits for it, and reads what it kept rather than dumping the unit again.
    ASSERT_TRUE(WaitUntil([&] { return FileExists(FTemp / "outer.started"); }));
    const auto outer = Find(*source, "Outer", path);
    ASSERT_TRUE(outer);
    EXPECT_EQ(TypeText(outer->Interface.Find("Shared")->Type), "TInner");
    ASSERT_TRUE(WaitUntil([&] { return read.size() == 1; }));
    EXPECT_EQ(source->DumpCount(), 0u) << "the ahead reader dumped both units";
    EXPECT_EQ(ListDirectory(FTemp / "cache").size(), 2u);

    // Without a reader to run, the source reads ahead itself.
    options.AheadReader = FTemp / "no-such-reader";
    Unit("fresh", UnitText("Fresh"));
    const auto itself = std::make_unique<TPpuUnitSource>(options);
    itself->Notices()->UnitRead.Add([&](const std::string& name) { read.push_back(name); });
    std::thread([&] { itself->ReadAhead("fresh", path); }).join();
    ASSERT_TRUE(WaitUntil([&] { return read.size() == 2; }));
    EXPECT_EQ(itself->DumpCount(), 1u);
}

TEST_F(FakeDumper, ReadingAheadWaitsWhileABuildRunsAndGoesOnAfterItWhileRequestsGoFirst) {
    NeedApplication();
    std::atomic<bool> building = true;
    TPpuSourceOptions options = Options();
    options.HoldAhead = [&] { return building.load(); };
    const std::vector<std::string> path{FTemp.Path()};
    for (const char* unit : {"ahead", "asked", "again"})
        Unit(unit, UnitText(unit));
    const auto source = std::make_unique<TPpuUnitSource>(options);
    std::vector<std::string> read;
    source->Notices()->UnitRead.Add([&](const std::string& name) { read.push_back(name); });
    std::thread([&] { source->ReadAhead("ahead", path); }).join();
    std::thread([&] { source->ReadAhead("again", path); }).join();

    // A request while the build runs is answered, and the units read ahead wait; one that a request asks for too
    // goes at once.
    EXPECT_EQ(source->Find("asked", path), nullptr);
    ASSERT_TRUE(WaitUntil([&] { return read.size() == 1; }));
    EXPECT_EQ(source->Find("again", path), nullptr);
    ASSERT_TRUE(WaitUntil([&] { return read.size() == 2; }));
    EXPECT_THAT(read, ElementsAre("asked", "again"));
    EXPECT_FALSE(FileExists(FTemp / "ahead.started")) << "read ahead while the build ran";

    // Once the build has ended the rest goes on.
    building = false;
    source->ResumeAhead();
    ASSERT_TRUE(WaitUntil([&] { return read.size() == 3; }));
    EXPECT_EQ(read.back(), "ahead");
    EXPECT_EQ(source->DumpCount(), 3u);
}

TEST_F(FakeDumper, TheAheadReaderStopsWhileABuildRunsUnlessARequestWaitsForItsUnit) {
    NeedApplication();
    std::atomic<bool> building = false;
    TPpuSourceOptions options = Options();
    options.CacheFolder = FTemp / "cache";
    options.AheadReader = JoinPath(InstallDirectory(), "bin/ppustore");
    options.HoldAhead = [&] { return building.load(); };
    Unit("outer", UnitText("Outer"));
    WriteFile(FTemp / "outer.delay", "1");
    const std::vector<std::string> path{FTemp.Path()};
    const auto source = std::make_unique<TPpuUnitSource>(options);
    std::thread([&] { source->ReadAhead("outer", path); }).join();
    ASSERT_TRUE(WaitUntil([&] { return FileExists(FTemp / "outer.started"); }));
    building = true;
    // Long past the dump: the stopped reader has kept nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_TRUE(!DirectoryExists(FTemp / "cache") || ListDirectory(FTemp / "cache").empty());

    // A request for its unit lets it go on, and reads what it kept.
    const auto outer = Find(*source, "outer", path);
    ASSERT_TRUE(outer);
    EXPECT_TRUE(outer->Interface.Find("Outer"));
    EXPECT_EQ(source->DumpCount(), 0u) << "the unit was dumped again in place of the reader's";
    EXPECT_EQ(ListDirectory(FTemp / "cache").size(), 1u);
}

TEST_F(FakeDumper, TheAheadReaderStoppedForABuildGoesOnForARequestThatNoWorkerIsFreeFor) {
    NeedApplication();
    std::atomic<bool> building = false;
    TPpuSourceOptions options = Options();
    options.CacheFolder = FTemp / "cache";
    options.AheadReader = JoinPath(InstallDirectory(), "bin/ppustore");
    options.Helpers = 1;
    options.HoldAhead = [&] { return building.load(); };
    Unit("outer", UnitText("Outer"));
    Unit("other", UnitText("Other"));
    WriteFile(FTemp / "outer.delay", "0.5");
    const std::vector<std::string> path{FTemp.Path()};
    const auto source = std::make_unique<TPpuUnitSource>(options);
    std::vector<std::string> read;
    source->Notices()->UnitRead.Add([&](const std::string& name) { read.push_back(name); });
    std::thread([&] { source->ReadAhead("outer", path); }).join();
    ASSERT_TRUE(WaitUntil([&] { return FileExists(FTemp / "outer.started"); }));
    building = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The one worker reads ahead; the request for another unit is answered while the build still runs.
    EXPECT_EQ(source->Find("other", path), nullptr);
    EXPECT_TRUE(WaitUntil([&] { return std::ranges::find(read, "other") != read.end(); }, std::chrono::seconds(5)))
        << "the request waited for the build";
    building = false;
    source->ResumeAhead();
    ASSERT_TRUE(WaitUntil([&] { return read.size() == 2; }));
    EXPECT_THAT(read, ElementsAre("outer", "other"));
}

TEST_F(FakeDumper, AStoppedAheadReaderIsNotLateForItsStopAndEndsWithTheSource) {
    NeedApplication();
    std::atomic<bool> building = false;
    TPpuSourceOptions options = Options();
    options.CacheFolder = FTemp / "cache";
    options.AheadReader = JoinPath(InstallDirectory(), "bin/ppustore");
    // The dumper takes longer than the limit, but less than it once the stop is left out.
    options.TimeLimit = std::chrono::milliseconds(3000);
    options.HoldAhead = [&] { return building.load(); };
    Unit("outer", UnitText("Outer"));
    WriteFile(FTemp / "outer.delay", "3.5");
    const std::vector<std::string> path{FTemp.Path()};
    auto source = std::make_unique<TPpuUnitSource>(options);
    std::vector<std::string> read;
    source->Notices()->UnitRead.Add([&](const std::string& name) { read.push_back(name); });
    std::thread([&] { source->ReadAhead("outer", path); }).join();
    ASSERT_TRUE(WaitUntil([&] { return FileExists(FTemp / "outer.started"); }));
    // The reader, stopped for a build, keeps the unit once it goes on.
    building = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    building = false;
    source->ResumeAhead();
    ASSERT_TRUE(WaitUntil([&] { return read.size() == 1; }));
    ASSERT_TRUE(DirectoryExists(FTemp / "cache"));
    EXPECT_EQ(ListDirectory(FTemp / "cache").size(), 1u) << "the stop counted against the time limit";
    EXPECT_TRUE(Find(*source, "outer", path));
    EXPECT_EQ(source->DumpCount(), 0u);

    // A reader stopped when the source ends goes with it, and so does the dumper that it runs.
    Unit("stuck", UnitText("Stuck"));
    WriteFile(FTemp / "stuck.delay", "30");
    std::thread([&] { source->ReadAhead("stuck", path); }).join();
    ASSERT_TRUE(WaitUntil([&] { return FileExists(FTemp / "stuck.started"); }));
    building = true;
    const TStrings dumpers = SplitLines(Trim(ReadFile(FTemp / "dumpers")));
    ASSERT_FALSE(dumpers.empty());
    const pid_t dumper = static_cast<pid_t>(std::stol(dumpers.back()));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    source.reset();
    // Gone, or ended and not yet reaped by whoever took it over.
    const auto ended = [&] {
        const std::string stat = "/proc/" + std::to_string(dumper) + "/stat";
        return ::kill(dumper, 0) != 0 || !FileExists(stat) || ReadFile(stat).find(") Z ") != std::string::npos;
    };
    EXPECT_TRUE(WaitUntil(ended)) << "the dumper outlived the source";
    // What the ended source posted on its way out reaches this test's list, not the next test.
    ProcessPostedCalls();
}

TEST_F(FakeDumper, ListsTheUnitNamesOfTheFoldersBehindTheMainThread) {
    NeedApplication();
    ForceDirectories(FTemp / "names/folder.ppu");
    ForceDirectories(FTemp / "compiler");
    for (const char* file : {"names/alpha.ppu", "names/Beta.pas", "names/gamma.pp", "names/System.Classes.pas",
                             "names/two words.ppu", "names/9lives.ppu", "names/notes.txt", "names/.hidden.ppu",
                             "compiler/alpha.pas", "compiler/Delta.p"})
        WriteFile(FTemp / file, "");
    TPpuSourceOptions options = Options();
    options.CompilerUnitPath = TStrings{FTemp / "compiler"};
    TPpuUnitSource source(options);
    int listed = 0;
    source.Notices()->UnitNamesListed.Add([&] { ++listed; });
    const std::vector<std::string> path{FTemp / "names", FTemp / "missing"};

    EXPECT_EQ(source.UnitNames(path), nullptr);
    ASSERT_TRUE(WaitUntil([&] { return listed == 1; }));
    const auto names = source.UnitNames(path);
    ASSERT_TRUE(names);
    // The search path comes before the compiler's folders: its "alpha" is the one kept.
    EXPECT_THAT(*names, ElementsAre("alpha", "Beta", "Delta", "gamma", "System.Classes"));
    EXPECT_TRUE(source.UnitNames(path)) << "asked again, the names are at hand";

    // A unit added to a folder is found at the next listing, which goes behind again.
    WriteFile(FTemp / "names/epsilon.ppu", "");
    FileSetAge(FTemp / "names", FileAge(FTemp / "names") + NanosecondsPerSecond);
    EXPECT_EQ(source.UnitNames(path), nullptr);
    ASSERT_TRUE(WaitUntil([&] { return listed == 2; }));
    ASSERT_TRUE(source.UnitNames(path));
    EXPECT_THAT(*source.UnitNames(path), Contains("epsilon"));

    // Off the main thread the names are listed at once.
    TPpuUnitSource other(options);
    std::shared_ptr<const std::vector<std::string>> direct;
    std::thread([&] { direct = other.UnitNames(path); }).join();
    ASSERT_TRUE(direct);
    EXPECT_THAT(*direct, Contains("Delta"));
}

// The compiler's own units are installed under names in lower case: the list says them as they declare themselves,
// and they are still found by the names that their files have.
TEST_F(FakeDumper, ListsTheUnitNamesAsTheFilesDeclareThem) {
    ForceDirectories(FTemp / "names");
    const std::string ppuHead = std::string("PPU207\x02\xc1", 8) + std::string(36, '\0') + "\x01\x01\x08StrUtils";
    const struct { const char* file; std::string text; } files[] = {
        {"strutils.ppu", ppuHead},
        // A name that only begins like the file's is not its declaration.
        {"math.ppu", std::string(44, '\0') + "\x01\x01\x0bMathematics"},
        {"mixedcase.pas", "{ mixedcase: what the heading says counts, not this }\nunit  MixedCase;\n"},
        {"other.pp", "unit Another;\n"},
        {"empty.p", ""},
    };
    for (const auto& [file, text] : files)
        WriteFile(FTemp / (std::string("names/") + file), text);
    TPpuUnitSource source(Options());
    const std::vector<std::string> path{FTemp / "names"};
    std::shared_ptr<const std::vector<std::string>> names;
    std::thread([&] { names = source.UnitNames(path); }).join();
    ASSERT_TRUE(names);
    EXPECT_THAT(*names, ElementsAre("empty", "math", "MixedCase", "other", "StrUtils"));
    std::string found;
    std::thread([&] { found = source.Locate("StrUtils", path); }).join();
    EXPECT_EQ(found, FTemp / "names/strutils.ppu");
}

}  // namespace
