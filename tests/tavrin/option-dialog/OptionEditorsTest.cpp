/*
 * Types values into option rows and dialogs and compares them with what the configuration then
 * stores, which often differs: inherited or gathered items are left out, numbers are reformatted
 * and paths made relative. RowOf creates a new editor per call, so reading through a second one
 * shows what reached the configuration and not what an editor remembers. Some tests register an
 * editor of their own for an option before asking for its row.
 */
#include "tavrin/build/option-editors/OptionEditors.h"

#include <gmock/gmock.h>

#include "tavrin/build/configurations/NamedOptionSet.h"
#include "tavrin/build/list-editors/OrderedListEditDialog.h"
#include "tavrin/build/option-editors/GroupProperties.h"
#include "tavrin/build/option-editors/OptionValueEditors.h"
#include "tests/tavrin/option-dialog/OptionDialogs.h"

namespace tavrin {
namespace {

using enum TPropertyDisplayOption;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::ThrowsMessage;

struct OptionEditors : TOptionDialogTest {
    Ref<TOptionEditor> RowOf(std::string_view option, const Ref<IBuildConfiguration>& config) {
        return CreateOptionEditor(
            {Options().GetOption(option), Project, config, {FullEvaluate, ShowInheritance, ShowOverrideState}});
    }
    static TStrings Rows(const Ref<IProperty>& parent) {
        TStrings rows;
        for (const auto& row : parent->GetProperties())
            rows.push_back(row->GetName() + "=" + row->GetValue());
        return rows;
    }
};

TEST_F(OptionEditors, AListShowsWhatItInheritsAndFromWhere) {
    const auto fast = New<TNamedOptionSet>(Folder / "Fast.optset", "", false);
    Debug->AddReference(fast);
    RowOf(Define, Base)->SetValue("B");
    // B already comes from Base, so Debug stores D alone. The row still shows both.
    RowOf(Define, Debug)->SetValue("D;B");
    EXPECT_EQ(Debug->GetValues(Define, false), TStrings{"D"});
    EXPECT_THAT(Rows(RowOf(Define, Debug)),
                ElementsAre("Inherit=True", "Value from \"Fast.optset\"=(not set)", "Value from \"Base\"=B"));

    // Row 0 is the Inherit switch, row 1 the option set's value and row 2 that of Base.
    const auto rows = RowOf(Define, Debug)->GetProperties();
    EXPECT_TRUE(rows[1]->GetAttributes().Has(TPropertyAttribute::DisplayReadOnly));
    // Writes through to Base: B becomes C there, and Debug, which inherits it, now reads "D;C".
    rows[2]->SetValue("C");
    EXPECT_EQ(RowOf(Define, Debug)->GetValue(), "D;C");
    // Switches inheriting off, which leaves Debug with its own D. The value in Base is untouched.
    rows[0]->Edit();
    EXPECT_EQ(RowOf(Define, Debug)->GetValue(), "D");
    EXPECT_THAT(Rows(New<TConfigurationProperty>(TOptionContext{.Config = Base})->GetProperties().at(0)),
                ElementsAre("Conditional defines=C"));
}

TEST_F(OptionEditors, GatheredItemsAreShownButNeverStored) {
    // Adds the items of another option, "a;b" here, to the row's value and names where they come
    // from.
    struct TGathering : TListOptionEditor, IOptionAggregator {
        using TListOptionEditor::TListOptionEditor;
        std::string OptionName() override { return "ORMIC_IncludePath"; }
        std::string Location() override { return "elsewhere"; }
    };
    RegisterOptionEditor<TGathering>(SearchPath);
    // Registered for a Number argument, so the row for the conditional defines must not pick it
    // up; the last check of the test shows this.
    RegisterOptionEditor<TGathering>(Define, TOTAOptionArgumentType::Number);
    Base->SetValue("ORMIC_IncludePath", "a;b");
    const auto row = RowOf(SearchPath, Base);
    EXPECT_EQ(row->GetValue(), "a;b");
    // The gathered a and b are taken out before storing. The capital A differs by case, so it
    // counts as the user's own and stays, giving "c;A".
    row->SetValue("c;a;b;A");
    EXPECT_EQ(Base->GetValue(SearchPath), "c;A");
    EXPECT_THAT(Rows(row), ElementsAre("Include file search path (from elsewhere)=a;b"));
    // A refused list changes nothing, not even by its valid first item. The row still shows its
    // own items followed by the gathered ones.
    EXPECT_THROW(row->SetValue("d;e|f"), ENonAIRException);
    EXPECT_EQ(row->GetValue(), "c;A;a;b");
    EXPECT_FALSE(RowOf(Define, Base)->AggregateProperty());
}

TEST_F(OptionEditors, EachKindStoresItsOwnForm) {
    RegisterOptionEditor<THexNumberOptionEditor>("ORMIC_MaxStackSize");
    RegisterOptionEditor<TQccCodePageOptionEditor>("ORMIC_CodePage");
    // The order of the cases matters, as they write to the same configuration. "nonsense" is
    // refused and leaves the "2" of the case before it, and "perhaps" likewise leaves "false"; an
    // empty text does clear the value. "$200000" is stored as hexadecimal with eight digits.
    const struct {
        const char *option, *typed, *stored;
    } cases[] = {
        {"ORMIC_Alignment", "WORD", "2"},   {"ORMIC_Alignment", "nonsense", "2"},
        {"ORMIC_Alignment", "", ""},        {Optimize, "0", "false"},
        {Optimize, "perhaps", "false"},     {"ORMIC_MaxStackSize", "$200000", "0x00200000"},
        {"ORMIC_CodePage", "1252", "1252"}, {"ORMIC_CodePage", "utf8", "UTF-8"},
    };
    for (const auto& [option, typed, stored] : cases) {
        RowOf(option, Debug)->SetValue(typed);
        EXPECT_EQ(Debug->GetValue(option, false), stored) << typed;
    }
    const auto size = RowOf("ORMIC_MaxStackSize", Debug);
    EXPECT_THAT([&] { size->SetValue("-1"); }, ThrowsMessage<EOptionEditorsError>(HasSubstr("integer between 0x")));
    EXPECT_THROW(size->SetValue("big"), EOptionEditorsError);
    // An unknown code page leads to a question. Answering no keeps the "UTF-8" left by the last
    // case.
    AnswerNextMessage("NoButton");
    RowOf("ORMIC_CodePage", Debug)->SetValue("4711");
    EXPECT_EQ(Debug->GetValue("ORMIC_CodePage"), "UTF-8");

    const auto alignment = RowOf("ORMIC_Alignment", Debug);
    // Starting from the last value, Edit goes round to "Off". That choice is stored in Debug, so
    // it does not count as a default.
    alignment->SetValue(alignment->GetValues().back());
    alignment->Edit();
    EXPECT_EQ(alignment->GetValue(), "Off");
    EXPECT_FALSE(alignment->GetIsDefault());
}

TEST_F(OptionEditors, OneOfExclusiveOptionsIsTurnedOffOnlyByAnother) {
    // Static, because a local class cannot use an automatic variable of the function around it.
    static constexpr char frames[] = "ORMIC_GenerateStackFrames";
    struct TEither : TExclusiveBooleanOptionEditor {
        using TExclusiveBooleanOptionEditor::TExclusiveBooleanOptionEditor;
        TStrings OptionNames() override { return {Optimize, frames}; }
    };
    RegisterOptionEditor<TEither>(frames);
    // The first Edit turns the frames on and the optimization off. The second must change nothing:
    // turning the active one off would leave neither chosen.
    for (int toggle = 0; toggle < 2; ++toggle) {
        RowOf(frames, Debug)->Edit();
        EXPECT_TRUE(Debug->GetBoolean(frames));
        EXPECT_FALSE(Debug->GetBoolean(Optimize));
    }
}

TEST_F(OptionEditors, TheListDialogStoresRelativePathsAndWhetherToInherit) {
    Base->SetValue(SearchPath, "common");
    Debug->SetValue(SearchPath, "gone");
    ForceDirectories(Folder / "lib");
    OnNextDialog([&](QWidget& dialog) {
        EXPECT_THAT(Items(Find(dialog, "lbInherited")), ElementsAre("From Base:", "common"));
        Shot(dialog, "list");
        // Removes "gone", which names no existing folder. The path typed afterwards is accepted by
        // OK without being added first, and is stored as "lib", relative to the project.
        ClickButton(dialog, "DeleteInvalidBtn");
        ClickButton(dialog, "cbInherit");
        SetText(Find(dialog, "ElementEdit"), Folder / "lib");
        ClickButton(dialog, "OKButton");
    });
    RowOf(SearchPath, Debug)->Edit();
    EXPECT_EQ(Debug->GetValue(SearchPath), "lib");
    EXPECT_FALSE(Debug->GetMerged(SearchPath));
}

TEST_F(OptionEditors, TheOrderedListMovesReplacesAndRefusesRepeats) {
    // Down turns "a;b;c" into "b;a;c" and keeps a selected. "C" cannot be added because c is
    // there, whatever its case. Replacing the selected a with x gives "b;x;c".
    OnNextDialog([&](QWidget& dialog) {
        ClickButton(dialog, "DownButton");
        SetText(Find(dialog, "ElementEdit"), "C");
        EXPECT_FALSE(Find(dialog, "AddButton")->isEnabled());
        SetText(Find(dialog, "ElementEdit"), "x");
        ClickButton(dialog, "ReplaceButton");
        ClickButton(dialog, "OKButton");
    });
    EXPECT_EQ(DirListDialog("a;b;c", {}), "b;x;c");
}

}  // namespace
}  // namespace tavrin
