/*
 * Runs updaters over Pascal source held in a text module and compares the edited text, or the
 * error and the position shown, with what is expected. Simple operations go through tables: Check
 * builds an updater for every case and line break, runs one operation, and derives the expected
 * text from Source by replacements. The other tests build a module by hand, mostly to look at what
 * a table row can't express, such as how much text was read or how often it was parsed.
 */
#include <gmock/gmock.h>

#include "base/StringList.h"
#include "pellam/source-model/updaters/FormUpdater.h"
#include "pellam/source-model/updaters/ManagerCache.h"
#include "pellam/source-model/updaters/UnitUpdater.h"
#include "plugin-api/CompInfo.h"
#include "tests/support/TextModule.h"

using namespace pellam;

namespace {

// The case tables search this text, so a fragment they replace must stay as frequent as they
// expect: "end." and "interface" occur once, "AClick" in both the declaration and the body's
// heading.
constexpr std::string_view Source = R"(unit Unit1;
interface
type
  TForm1 = class(TForm)
    A, B: TButton;
    C: TEdit;
    procedure AClick(Sender: TObject);
  public
    FCount: Integer;
    property Count: Integer read FCount write FCount;
  end;
var
  Form1: TForm1;
implementation
procedure TForm1.AClick(Sender: TObject);
begin
end;

end.)";

struct TButtonInfo : ICompInfo, IEventInfo {
    std::string GetClassName() override { return "TButton"; }
    // OnClick has a handler named after component A, so renaming A to OK must turn AClick into
    // OKClick. OnExit has none, which the updater has to pass over.
    std::vector<TEventBinding> GetEvents() override { return {{"OnClick", "AClick"}, {"OnExit", ""}}; }
    TMethodKind GetMethodKind() override { return TMethodKind::Procedure; }
    int GetParamCount() override { return 1; }
    std::string GetParamName(int) override { return "Sender"; }
    std::string GetParamType(int) override { return "TObject"; }
    TParamFlags GetParamFlags(int) override { return {}; }
    std::string GetResultType() override { return {}; }
};

/// An operation, and the replacements that turn the source into its result; or the error that leaves it as it was.
template <class TUpdater>
struct TCase {
    std::function<void(TUpdater&)> Operation;
    // Applied in order, each pair to the outcome of the one before and to every occurrence of its
    // first text, with "\n" as the line break whatever the module uses.
    std::vector<std::pair<std::string, std::string>> Changes;
    std::string Error;
};

template <class TUpdater>
void Check(const auto& makeUpdater, std::initializer_list<TCase<TUpdater>> cases) {
    for (const auto& [operation, changes, error] : cases) {
        // Inserted lines have to use the line break the module already has: a stray "\n" in a
        // "\r\n" text fails the comparison below.
        for (std::string_view lineBreak : {"\r\n", "\n"}) {
            const auto module = New<TTextModule>(AdjustLineBreaks(Source, lineBreak));
            const Ref<TUpdater> updater = makeUpdater(module);
            if (error.empty())
                operation(*updater);
            else
                EXPECT_THAT([&] { operation(*updater); }, testing::ThrowsMessage<Exception>(testing::HasSubstr(error)));
            // Built with "\n" and converted at the end; converting first would leave a lone "\r"
            // behind where "\n    C: TEdit;" is removed.
            std::string expected(Source);
            for (const auto& [from, to] : changes)
                expected = ReplaceStr(expected, from, to);
            // Compared after a refusal too: with no changes listed, the text must still equal the
            // source.
            EXPECT_EQ(module->Text, AdjustLineBreaks(expected, lineBreak));
        }
    }
}

Ref<TPascalFormUpdater> FormUpdaterOf(const Ref<TTextModule>& module) {
    return New<TPascalFormUpdater>(ManagerCache().GetClassManager(module), "Form1");
}

// An empty old name adds a component and an empty new name removes it. Removing A or B shortens
// the list "A, B", while removing C takes its whole line away. Giving A another type splits it
// from B into a declaration of its own. Renaming A to c is refused because field C exists and
// Pascal ignores case.
TEST(FormUpdater, FollowsTheDesigner) {
    TButtonInfo button;
    TStringList replacements;
    const std::string declaration = "procedure AClick(Sender: TObject);";
    Check<TPascalFormUpdater>(
        FormUpdaterOf,
        {
            {[&](auto& u) { u.RenameComponent(button, "", "D", false); }, {{"TEdit;", "TEdit;\n    D: TButton;"}}},
            {[&](auto& u) { u.RenameComponent(button, "A", "OK", false); }, {{"A, B", "OK, B"}, {"AClick", "OKClick"}}},
            {[&](auto& u) { u.RenameComponent(button, "A", "", false); }, {{"A, B", "B"}}},
            {[&](auto& u) { u.RenameComponent(button, "B", "", false); }, {{"A, B", "A"}}},
            {[&](auto& u) { u.RenameComponent(button, "C", "", false); }, {{"\n    C: TEdit;", ""}}},
            {[&](auto& u) { u.SetFieldType(*u.FindField("A"), "TX"); },
             {{"A, B: TButton;", "B: TButton;\n    A: TX;"}}},
            {[&](auto& u) { u.RenameForm("Main"); }, {{"Form1", "Main"}}},
            {[&](auto& u) { u.SetAncestorClassName("TBase"); }, {{"(TForm)", "(TBase)"}}},
            {[&](auto& u) { u.InsertMethod("BClick", button); },
             {{declaration, declaration + "\n    procedure BClick(Sender: TObject);"},
              {"end.", "procedure TForm1.BClick(Sender: TObject);\nbegin\n\nend;\n\nend."}}},
            {[&](auto& u) { u.InsertCall("AClick", "B", "Click", button); },
             {{"begin\n", "begin\n  B.Click(Sender);\n"}}},
            {[&](auto& u) { u.RemoveEmptyMethods(); },
             {{"\n    " + declaration, ""}, {"procedure TForm1.AClick(Sender: TObject);\nbegin\nend;\n\n", ""}}},
            {[&](auto& u) {
                 // The class in the heading, TOld, becomes TForm1 and the identifier Old becomes
                 // Form1, but the string 'Old' stays. The comment goes with the body, not with the
                 // declaration.
                 u.AddMethods("{ why }\nprocedure TOld.Z(a; b);\nbegin Old.Go('Old') end;\n", replacements);
             },
             {{declaration, declaration + "\n    procedure Z(a; b);"},
              {"end.", "{ why }\nprocedure TForm1.Z(a; b);\nbegin Form1.Go('Old') end;\n\nend."}}},
            {[&](auto& u) { u.RenameComponent(button, "A", "c", false); },
             {},
             "A field or method named c already exists"},
            {[&](auto& u) { u.RenameForm("begin"); }, {}, "'begin' is a reserved word"},
        });
}

TEST(FormUpdater, ShowsAMethodIndentedOnTheEmptyLineOfANewBodyFromThatLineAlone) {
    TButtonInfo button;
    // A comment of over a million characters after the final "end." makes a read of the whole text
    // stand out against the limit of 1000 below.
    const std::string tail = "\n{" + std::string(1 << 20, ' ') + "}";
    const auto module = New<TTextModule>(std::string(Source) + tail);
    const auto updater = FormUpdaterOf(module);
    updater->InsertMethod("BClick", button);
    // BClick has an empty line in its new body, so the position is the break ending that line,
    // with 2 columns of indentation that the text itself doesn't hold. AClick has no such line and
    // is shown at its "end;" with 0.
    const struct {
        std::string_view method;
        std::string_view line;
        int columns;
    } cases[] = {{"BClick", "\nend;", 2}, {"AClick", "end;\n", 0}};
    for (const auto& [method, line, columns] : cases) {
        // Cleared so that a position left by an earlier step can't pass for this one's.
        module->ShownPos.reset();
        ASSERT_TRUE(updater->MethodExists(method));  // The parse after the insertion reads the whole text.
        // Counting starts after the parse, so that the limit applies to ShowMethod alone.
        module->BytesRead = 0;
        updater->ShowMethod(method);
        ASSERT_TRUE(module->ShownPos) << method;
        EXPECT_EQ(module->Text.substr(*module->ShownPos, line.size()), line) << method;
        EXPECT_EQ(module->ShownColumns, columns) << method;
        EXPECT_LT(module->BytesRead, 1000u) << method;
    }
}

/// Controls dropped one after the other: each field follows the one before, checked against the members of the last
/// parse and those added since, with no parse of the whole text; a change of anyone else's makes the next one parse.
TEST(FormUpdater, AddsTheFieldsOfControlsDroppedOneByOneWithoutParsingTheUnitAgain) {
    TButtonInfo button;
    for (std::string_view lineBreak : {"\r\n", "\n"}) {
        const auto module = New<TTextModule>(AdjustLineBreaks(Source, lineBreak));
        const auto manager = ManagerCache().GetClassManager(module);
        const auto updater = New<TPascalFormUpdater>(manager, "Form1");
        int parses = 0;
        // Each parse is counted through the manager's event, which is why the manager is kept here
        // and not made inside FormUpdaterOf.
        manager->SourceValidated.Add([&](TCodeManager&) { ++parses; });
        // This validation parses the unit; adding D then uses the result, so the count stands at
        // 1.
        updater->ValidateFormEdit();
        updater->RenameComponent(button, "", "D", false);
        EXPECT_EQ(parses, 1);
        for (const char* name : {"E", "F"}) {
            // Validating again must not parse either, since the only change after the last parse
            // is the updater's own.
            updater->ValidateFormEdit();
            updater->RenameComponent(button, "", name, false);
        }
        // The first differs only in case from E, which was added after the parse; the other two
        // are known from the parse itself.
        for (const char* taken : {"e", "AClick", "FCount"})
            EXPECT_THAT([&] { updater->RenameComponent(button, "", taken, false); },
                        testing::ThrowsMessage<Exception>(testing::HasSubstr("already exists")))
                << taken;
        EXPECT_EQ(parses, 1) << "the text was parsed again";
        const std::string fields = "C: TEdit;\n    D: TButton;\n    E: TButton;\n    F: TButton;\n";
        EXPECT_EQ(module->Text, AdjustLineBreaks(ReplaceStr(Source, "C: TEdit;\n", fields), lineBreak));

        // The user writes a line above the class: the next field goes where a parse of that text puts it.
        module->Text.insert(0, AdjustLineBreaks("{ Dropped one by one. }\n", lineBreak));
        // The line was written straight into the text, so the updater has to be told: any position
        // kept from the earlier parse is now short by that line's length.
        updater->Modified();
        updater->RenameComponent(button, "", "G", false);
        EXPECT_THAT(module->Text, testing::HasSubstr(AdjustLineBreaks("F: TButton;\n    G: TButton;\n", lineBreak)));
        EXPECT_THAT(updater->FindField("G"), testing::NotNull());
    }
}

TEST(FormUpdater, RefusesAnErrorInItsOwnSectionOnly) {
    TButtonInfo button;
    // The colon is missing in the class's first section, where D would go, so the edit is refused.
    const auto module = New<TTextModule>(ReplaceStr(Source, "C: TEdit;", "C TEdit;"));
    const std::string before = module->Text;
    EXPECT_THROW(FormUpdaterOf(module)->RenameComponent(button, "", "D", false), EParseError);
    EXPECT_EQ(module->ShownPos, before.find("TEdit"));
    EXPECT_EQ(module->Text, before);

    // Now the colon is missing in the public section, which the new field doesn't touch, so the
    // edit goes through.
    module->Text = ReplaceStr(Source, "FCount: Integer", "FCount Integer");
    FormUpdaterOf(module)->RenameComponent(button, "", "D", false);
    EXPECT_THAT(module->Text, testing::HasSubstr("D: TButton;"));
}

// An empty class name addresses the unit itself. A section the class lacks is created: private and
// protected before public, published after it. The class function also gets a body ahead of
// "end.", whose heading leaves out virtual. Renaming property Count to Total carries FCount along
// to FTotal, as the replacement of "Count" hits both names.
TEST(UnitUpdater, AddsAndRenamesMembers) {
    const auto make = [](const auto& module) { return New<TUnitUpdater>(ManagerCache().GetUnitManager(module)); };
    const std::string variable = "  Form1: TForm1;";
    Check<TUnitUpdater>(
        make, {
                  {[](auto& u) { u.NewItem("TForm1", "X: string", TAccess::Private); },
                   {{"\n  public", "\n  private\n    X: string;\n  public"}}},
                  {[](auto& u) { u.NewItem("TForm1", "property P[I: Byte]: Char read G", TAccess::Published); },
                   {{"write FCount;", "write FCount;\n  published\n    property P[I: Byte]: Char read G;"}}},
                  {[](auto& u) { u.NewItem("TForm1", "class function Make: TForm1; virtual;", TAccess::Protected); },
                   {{"\n  public", "\n  protected\n    class function Make: TForm1; virtual;\n  public"},
                    {"end.", "class function TForm1.Make: TForm1;\nbegin\n\nend;\n\nend."}}},
                  {[](auto& u) { u.NewItem("", "N: Integer", TAccess::Default); },
                   {{variable, variable + "\n  N: Integer;"}}},
                  {[](auto& u) { u.NewItem("", "procedure Go", TAccess::Default); },
                   {{variable, variable + "\n\nprocedure Go;"}, {"end.", "procedure Go;\nbegin\n\nend;\n\nend."}}},
                  {[](auto& u) { u.NewUses("A.B"); }, {{"interface", "interface\n\nuses A.B;"}}},
                  {[](auto& u) { u.RenameProperty("TForm1", "Count", "Total"); }, {{"Count", "Total"}}},
                  {[](auto& u) { u.RenameMethod("TForm1", "AClick", "Go"); }, {{"AClick", "Go"}}},
                  {[](auto& u) { u.RenameField("TForm1", "B", "Z"); }, {{"A, B", "A, Z"}}},
                  {[](auto& u) { u.RenameClass("TForm1", "Window"); }, {{"TForm1", "Window"}}},
                  {[](auto& u) { u.RenameField("TForm1", "B", "Count"); }, {}, "already exists in class TForm1"},
                  {[](auto& u) { u.NewItem("TNone", "X: Byte", TAccess::Public); },
                   {},
                   "Class TNone not found in unit Unit1"},
                  {[](auto& u) { u.NewItem("TForm1", "class var X: Byte", TAccess::Public); }, {}, "PROCEDURE"},
              });
}

/// A property's field follows the property's new name in its class's methods too, where the unit read and wrote a
/// field that was no longer there; the same name in another class's method is that class's own.
TEST(UnitUpdater, ARenamedPropertysFieldIsRenamedWhereItsClassUsesIt) {
    const auto module = New<TTextModule>(R"(unit Shapes;
interface
type
  TCircle = class
  private
    FRadius: Double;
    function GetArea: Double;
  public
    procedure Grow(Other: TCircle);
    property Radius: Double read FRadius write FRadius;
  end;
  TWheel = class
    FRadius: Double;
    procedure Spin;
  end;
implementation
function TCircle.GetArea: Double;
begin
  Result := 3.14 * FRadius * fradius;
end;
procedure TCircle.Grow(Other: TCircle);
begin
  FRadius := FRadius + Other.FRadius; // FRadius
end;
procedure TWheel.Spin;
begin
  FRadius := 0;
end;
end.)");
    New<TUnitUpdater>(ManagerCache().GetUnitManager(module))->RenameProperty("TCircle", "Radius", "Size");
    EXPECT_THAT(module->Text, testing::HasSubstr("    FSize: Double;\n    function GetArea"));
    EXPECT_THAT(module->Text, testing::HasSubstr("property Size: Double read FSize write FSize;"));
    EXPECT_THAT(module->Text, testing::HasSubstr("Result := 3.14 * FSize * FSize;"));
    // Other is a TCircle, so its field is renamed as well; the word in the comment is left alone.
    EXPECT_THAT(module->Text, testing::HasSubstr("FSize := FSize + Other.FSize; // FRadius"));
    EXPECT_THAT(module->Text, testing::HasSubstr("  TWheel = class\n    FRadius: Double;"));
    EXPECT_THAT(module->Text, testing::HasSubstr("begin\n  FRadius := 0;"));
}

// The property ends the list of variables, so a bare "N: Integer;" behind it would not be a
// declaration; a second var has to come first.
TEST(UnitUpdater, AddsAVariableAfterAUnitsPropertyInASectionOfItsOwn) {
    const auto module = New<TTextModule>("unit Unit1;\ninterface\nvar\n  Form1: TForm1;\n"
                                         "property Errno: Integer read GetErrno;\nimplementation\nend.");
    New<TUnitUpdater>(ManagerCache().GetUnitManager(module))->NewItem("", "N: Integer", TAccess::Default);
    EXPECT_EQ(module->Text, "unit Unit1;\ninterface\nvar\n  Form1: TForm1;\n"
                            "property Errno: Integer read GetErrno;\n\nvar\n  N: Integer;\nimplementation\nend.");
}

}  // namespace

namespace {

TEST(UnitUpdater, RefusesASourceWithASyntaxErrorWhereItIs) {
    for (std::string_view lineBreak : {"\r\n", "\n"}) {
        const auto module = New<TTextModule>(AdjustLineBreaks(ReplaceStr(Source, "C: TEdit;", "C TEdit;"), lineBreak));
        // Taken after the conversion, so that the position looked up below fits either line break:
        // with "\r\n", TEdit lies 5 characters further on, one for each line above it.
        const std::string before = module->Text;
        const auto updater = New<TUnitUpdater>(ManagerCache().GetUnitManager(module));
        EXPECT_THAT([&] { updater->NewItem("TForm1", "X: Byte", TAccess::Private); },
                    testing::ThrowsMessage<Exception>(
                        testing::HasSubstr("Expected ':' but an identifier found in class TForm1")));
        EXPECT_EQ(module->Text, before);
        EXPECT_EQ(module->ShownPos, before.find("TEdit"));
    }
}

}  // namespace
