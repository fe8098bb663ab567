#include <gmock/gmock.h>

#include "base/Errors.h"
#include "tavrin/insight/CreateUpdaters.h"
#include "tavrin/projects/code/CodeText.h"
#include "tavrin/projects/code/CodeUpdater.h"
#include "tavrin/projects/code/UpdaterLists.h"
#include "tests/support/TextModule.h"

namespace tavrin {
namespace {

using testing::ElementsAre;

TEST(CodeUpdater, AppliesEditsAtThePositionsOfTheUnchangedText) {
    auto source = New<TTextModule>("one two three");
    TCodeUpdater updater(source);
    updater.Add(13, "!");
    updater.Add(4, "2");
    updater.Delete(4, 7);
    updater.DeleteLen(8, 0);
    updater.AddBySection(TSourceSection::Decl, 0, "zero ");
    updater.CommitUpdates(TCommitKind::Undoable);
    updater.CommitUpdates(TCommitKind::Undoable);
    EXPECT_EQ(source->Text, "zero one 2 three!");
    EXPECT_EQ(source->UndoSteps, 1);
}

TEST(CodeUpdater, OrdersAdditionsAtOnePosition) {
    auto source = New<TTextModule>("\n");
    TCodeUpdater updater(source);
    updater.Add(0, "Z", TAddType::Last);
    updater.Add(0, "Y", TAddType::Last);
    for (const char* text : {"B", "a", "1", "{", " ", "\t"})
        updater.Add(0, text);
    updater.Add(0, "#", TAddType::Any, "c");
    updater.Add(0, "s", TAddType::Second);
    updater.Add(0, "G", TAddType::First);
    updater.Add(0, "F", TAddType::First);
    updater.CommitUpdates();
    EXPECT_EQ(source->Text, "GFs\t {1aB#ZY\n");
}

TEST(CodeUpdater, GivesEachSourceItsOwnLineEnds) {
    auto body = New<TTextModule>("a\nb"), header = New<TTextModule>(std::string(16383, 'a') + "\r\n");
    TCodeUpdater updater(body, header);
    updater.Add(1, "\r\nx");
    updater.AddBySection(TSourceSection::Decl, 0, "y\n");
    updater.CommitUpdates();
    EXPECT_EQ(body->Text, "a\nx\nb");
    EXPECT_THAT(header->Text, testing::StartsWith("y\r\na"));
}

TEST(CodeText, BreaksLinesOnlyAtMarks) {
    const struct {
        std::string_view text;
        int column, margin;
        std::string_view expected;
    } cases[] = {
        {"procedure Foo(|A: Integer)", 0, 20, "procedure Foo(\r\n  A: Integer)"},
        {"procedure Foo(|A: Integer)", 0, 25, "procedure Foo(A: Integer)"},
        {",| Forms,| Menus,| Grids", 10, 16, ",\r\n  Forms, Menus,\r\n  Grids"},
        {"a very long line without marks", 0, 5, "a very long line without marks"},
        {"a|b\r\nlonger than the margin", 0, 5, "ab\r\nlonger than the margin"},
        {"äöü|äö", 0, 5, "äöüäö"},
    };
    for (const auto& [text, column, margin, expected] : cases)
        EXPECT_EQ(FormatText(text, column, 2, margin), expected);
}

TEST(CodeText, KnowsIdentifiers) {
    EXPECT_TRUE(IsValidIdentEx("_Größe1"));
    EXPECT_TRUE(IsValidIdentEx("a.b", true));
    for (const char* name : {"", "1a", "a b", "a.b"})
        EXPECT_FALSE(IsValidIdentEx(name)) << name;
    EXPECT_FALSE(IsValidIdentEx(".a", true));
}

// Also with room made first for more than it will hold, as a reader that knows how many follow makes it.
TEST(SymbolTable, FindsTheFirstOfANameInAnyCaseAtEverySize) {
    for (const size_t room : {0, 40}) {
        SCOPED_TRACE(room);
        TSymbolTable<TUsesSymbol> table;
        table.Reserve(room);
        table.Add("Größe", 1);
        for (int i = 2; i < 30; ++i) {
            table.Add(i % 2 ? "GRÖßE" : "Unit" + std::to_string(i), i);
            EXPECT_EQ(table.FindSymbol("grÖße")->IdentPos, 1);
            EXPECT_EQ(table.FindSymbol("UNIT" + std::to_string(i / 2 * 2))->IdentPos, i / 2 * 2);
            EXPECT_FALSE(table.Contains("Unit"));
        }
        EXPECT_EQ(table.Count(), 29);
    }
}

struct TNotifyEventInfo : IEventInfo {
    TMethodKind GetMethodKind() override { return TMethodKind::Procedure; }
    int GetParamCount() override { return 1; }
    std::string GetParamName(int) override { return "Sender"; }
    std::string GetParamType(int) override { return "TObject"; }
    TParamFlags GetParamFlags(int) override { return {}; }
    std::string GetResultType() override { return {}; }
};

TEST(UpdaterLists, OfferOnlyPublishedMethodsThatFitAnEvent) {
    TSymbolTable<TMethodSymbol> methods;
    auto add = [&](std::string_view name, TAccess access, TMethodRecord type) -> TMethodSignature& {
        auto& method = methods.Add(name, [](TParamFlags a, TParamFlags b) { return a == b; }, SameText);
        auto& signature = method.AddSignature(std::make_unique<TMethodSignature>());
        signature.Access = access;
        signature.TypeData = std::move(type);
        return signature;
    };
    const auto& fits = add("Fits", TAccess::Default, {.Params = {{{}, "Other", "tobject"}}});
    const auto& hidden = add("Hidden", TAccess::Private, {.Params = {{{}, "Sender", "TObject"}}});
    add("ByReference", TAccess::Published, {.Params = {{TParamFlag::Var, "Sender", "TObject"}}});
    add("Function", TAccess::Published, {TMethodKind::Function, {{{}, "Sender", "TObject"}}, "Integer"});

    TNotifyEventInfo event;
    EXPECT_THAT(GetFormMethods(methods, nullptr, event), ElementsAre("Fits"));
    EXPECT_FALSE(fits.SameAs(hidden));
    EXPECT_THAT([&] { methods[0].SourcePos(); },
                testing::ThrowsMessage<Exception>("Cannot find implementation of method Fits"));
}

TEST(UpdaterLists, TellFormsFromOtherEntries) {
    using enum TUsesFormType;
    const TFileEntries entries{
        New<TUsesEntry>(TUsesInfo{"/p/Data.pas", "Data", "DM", "TDataModule", Form}),
        New<TUsesEntry>(TUsesInfo{"/p/Main.pas", "Main", "MainForm", "", Form}),
        New<TUsesEntry>(TUsesInfo{"", "Forms", "", "", Form}),
        New<TUsesEntry>(TUsesInfo{"/p/Icons.rc", "Icons.rc", "Icons.res", "", Rc}),
        New<TUsesEntry>(TUsesInfo{"/p/Loose.sfm", "Loose", "", "", FormResource}),
    };
    EXPECT_THAT(GetUnitListImpl(entries, {Form, FormResource}), ElementsAre("Data", "Main"));

    const auto forms = GetFormListImpl(entries);
    ASSERT_EQ(forms.size(), 2u);
    auto find = [&](std::string_view name, TUsesNameType) { return forms[name == "MainForm"].Get(); };
    EXPECT_EQ(GetMainFormNameImpl({"DM", "MainForm"}, find), "MainForm");
}

TEST(CreateUpdaters, TheLastFactoryToHandleAFileWins) {
    struct TPascalFactory : ICreateUpdaters {
        bool CanHandleFile(std::string_view fileName) override { return fileName.ends_with(".pas"); }
    };
    const Ref<ICreateUpdaters> first = New<TPascalFactory>(), second = New<TPascalFactory>();
    for (const auto& factory : {first, second, first})
        RegisterCreateUpdaters(factory);
    EXPECT_TRUE(FindCreateUpdaters("a.pas") == second);
    UnRegisterCreateUpdaters(second);
    EXPECT_TRUE(FindCreateUpdaters("a.pas") == first);

    auto module = New<TTextModule>("", "/notes/a.txt");
    EXPECT_EQ(FindCreateUpdaters(module->FileName)->CreateModuleUpdater(module)->GetModuleName(), "a.txt");
}

}  // namespace
}  // namespace tavrin
