/*
 * Checks how property fields convert, refuse, store and read back values, and how the controls
 * bound to them follow. A TOptions reads the user settings as it is constructed, so one made after
 * SaveComponents stands for the next start of the program. A refused value leaves the field as it
 * was: SetEditText and CommitPropControls throw, while Return in a dialog shows a message.
 */
#include "controls/PropSets.h"

#include <gmock/gmock.h>

#include <QAbstractItemView>
#include <QBoxLayout>
#include <QCompleter>
#include <QDialog>
#include <QPushButton>
#include <QTest>

#include "base/Settings.h"
#include "controls/HistoryManager.h"
#include "controls/PropControls.h"
#include "tests/support/Gui.h"
#include "tests/support/Undo.h"
#include "ui/Layout.h"
#include "ui/QtText.h"

namespace {

using testing::ElementsAre;

// The fields exist before the constructor body runs, so LoadComponents finds them. PlaceBelow
// comes first because it puts the set's "Key" below "Base", where the tests write and look.
struct TOptions : TPropModule {
    TOptions() {
        PlaceBelow("Base");
        LoadComponents();
    }

    TRegistryPropSet Set{*this, "Set", "Key"};
    TBooleanPropField Flag{Set, "Flag", "The Flag", true};
    TIntegerPropField Size{Set, "Size", "The Size", 8, 2, 128};
    TStringPropField Path{Set, "Path", "The Path"};
    // The numbers are stored values, not places: 2 lies between them and is refused, and Loud is
    // stored as 3.
    TEnumPropField Level{Set, "Level", "The Level", 1, "Quiet=1;Loud=3"};
    TColorPropField Color{Set, "Color", "The Color", clWindow};
    THistoryManager History{*this, "History", "Lists"};
};

/// What one test stores of the options, the next, or the same test run again, does not find.
struct PropSets : testing::Test {
    TScopedUserSettings Settings;
};

TEST_F(PropSets, ConvertsOrRefusesAValueAndKeepsItAcrossARestart) {
    // The rows build on each other, as the settings last for the whole test: Flag is False after
    // "maybe" because the row before stored it, although the default is true. 4294967300 is 2^32 +
    // 4, which cut to 32 bits would pass as a valid 4.
    const struct {
        const char *Field, *Text, *Expected;
        bool Refused;
    } cases[] = {
        {"Flag", "no", "False"},      {"Flag", "maybe", "False", true},    {"Size", " 128 ", "128"},
        {"Size", "129", "128", true}, {"Size", "4294967300", "128", true}, {"Size", "", "128", true},
        {"Level", "3", "Loud"},       {"Level", "2", "Loud", true},        {"Level", "quiet", "Quiet"},
        {"Color", "255", "clRed"},    {"Color", "clBtnText", "clBtnText"}, {"Path", "a\"b\n", "a\"b\n"},
    };
    for (const auto& [name, text, expected, refused] : cases) {
        TOptions options;
        auto& field = dynamic_cast<TPropField&>(*options.FindComponent(name));
        if (refused)
            EXPECT_THROW(field.SetEditText(text), Exception) << text;
        else
            field.SetEditText(text);
        options.SaveComponents();
        EXPECT_EQ(dynamic_cast<TPropField&>(*TOptions().FindComponent(name)).GetEditText(), expected) << text;
    }
}

// The stored 0 is below the minimum of 2, so both objects start with 8. The second saves last and
// still holds 8 for Size, yet the first one's 4 must survive: a save may not write back values its
// object did not change.
TEST_F(PropSets, ReadsNonsenseAsTheDefaultAndKeepsWhatOthersStored) {
    UserSettings().Write("Base\\Key", "The Size", TSettingValue::Integer(0));
    TOptions first, second;
    EXPECT_EQ(first.Size.Value(), 8);
    first.Size.Set(4);
    second.Path.Set("x");
    first.SaveComponents();
    second.SaveComponents();
    EXPECT_EQ(TOptions().Size.Value(), 4);
    EXPECT_EQ(TOptions().Path.Value(), "x");
}

// Each sub key has values of its own. The edits turn c, at index 2, to unchecked and Loud; index 1
// then shows b with its defaults. Deleting b moves c down to index 1, so its values show again.
// Only the two edits count as field changes.
TEST_F(PropSets, BoundControlsFollowTheSelectedSubKey) {
    NeedApplication();
    TOptions options;
    for (const char* name : {"a", "b", "c"})
        options.Set.AddSubKey(name);
    options.Set.SetKeyIndex(2);
    TPropCheckBox flag("Flag", "Flag", options.Flag);
    TPropComboBox level("Level", &options.Level);
    int changes = 0;
    options.Set.OnFieldChange.Add([&] { ++changes; });

    flag.click();
    level.setCurrentIndex(1);
    options.Set.SetKeyIndex(1);
    EXPECT_TRUE(flag.isChecked());
    EXPECT_EQ(level.Text(), "Quiet");
    options.Set.DeleteSubKey(1);
    EXPECT_FALSE(flag.isChecked());
    EXPECT_EQ(level.Text(), "Loud");
    EXPECT_EQ(changes, 2);

    options.Set.SavePropValues();
    EXPECT_EQ(UserSettings().Find("Base\\Key\\c", "The Level"), TSettingValue::Integer(3));
}

// TUnloaded gets its sub keys before LoadComponents, TOptions after its constructor has loaded.
// Both must find the stored 16 for a and fall back to 8 for b.
TEST_F(PropSets, ASubKeyAddedBeforeOrAfterTheLoadReadsWhatIsStored) {
    UserSettings().Write("Base\\Key\\a", "The Size", TSettingValue::Integer(16));
    struct TUnloaded : TPropModule {
        TRegistryPropSet Set{*this, "Set", "Base\\Key"};
        TIntegerPropField Size{Set, "Size", "The Size", 8};
    } before;
    for (const char* name : {"a", "b"})
        before.Set.AddSubKey(name);
    before.LoadComponents();
    TOptions after;
    for (const char* name : {"a", "b"})
        after.Set.AddSubKey(name);
    for (const TIntegerPropField* size : {&before.Size, &after.Size}) {
        EXPECT_EQ(size->ValueAt(0), 16);
        EXPECT_EQ(size->ValueAt(1), 8);
    }
}

TEST_F(PropSets, ARefusedEditShowsTheOldValueAgain) {
    NeedApplication();
    TOptions options;
    auto* size = new TPropComboBox("Size", &options.Size);
    const std::unique_ptr<QWidget> page(Panel(Column{size}));
    size->setEditText("1");  // On the way to "16", and out of range.
    // A change to another field of the same set must not reset the half-typed "1", or the next key
    // would not make 16 of it.
    options.Flag.Set(false);
    QTest::keyClicks(size->lineEdit(), "6");
    CommitPropControls(*page);
    EXPECT_EQ(options.Size.Value(), 16);

    size->setEditText("1000");
    EXPECT_THROW(CommitPropControls(*page), EPropFieldError);
    EXPECT_EQ(size->Text(), "16");
}

TEST_F(PropSets, EnterOnARefusedValueLeavesTheDialogOpen) {
    NeedApplication();
    TOptions options;
    for (const bool inABox : {false, true}) {
        SCOPED_TRACE(inABox ? "combo box" : "edit");
        QDialog dialog;
        QLineEdit* typed =
            inABox ? (new TPropComboBox("Size", &options.Size))->lineEdit() : new TPropEdit("Size", options.Size);
        auto* ok = new QPushButton("OK");
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(inABox ? typed->parentWidget() : typed);
        layout->addWidget(ok);
        dialog.show();

        std::string refusal;
        // Set up before the key press, because the message appears and is answered while keyClick
        // is still running.
        AnswerNextMessage("OKButton", &refusal);
        typed->setText("1000");
        QTest::keyClick(typed, Qt::Key_Return);
        EXPECT_THAT(refusal, testing::HasSubstr("'1000' is not a valid value for The Size."));
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(options.Size.Value(), 8);

        typed->setText("16");
        QTest::keyClick(typed, Qt::Key_Return);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(options.Size.Value(), 16);
        // The options outlive the pass, and the next one expects to start from 8.
        options.Size.Set(8);
    }
}

// Entries stand newest first, so "20" offers 2000 before 200 and Down chooses it, while "200" is
// checked as typed. Both exceed 128, so Return closes the list and shows the message but does not
// set off the default button.
TEST_F(PropSets, ReturnInAnOpenCompletionListChecksTheValueAndLeavesTheDialogOpen) {
    NeedApplication();
    TOptions options;
    for (const char* entry : {"16", "200", "2000"})
        options.History.UpdateHistoryList("hlSizes", entry);
    QDialog dialog;
    auto* box = new THistoryPropComboBox("Size", options.History, "hlSizes", &options.Size);
    box->SetAutoComplete(true);
    auto* ok = new QPushButton("OK");
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(box);
    layout->addWidget(ok);
    dialog.show();
    auto* completer = box->findChild<QCompleter*>();
    ASSERT_NE(completer, nullptr);
    QAbstractItemView* list = completer->popup();

    const struct {
        const char* Typed;
        bool Choose;
        const char* Refused;
    } cases[] = {{"20", true, "'2000'"}, {"200", false, "'200'"}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Typed);
        box->setEditText(each.Typed);
        box->showPopup();
        ASSERT_TRUE(list->isVisible());
        if (each.Choose)
            QTest::keyClick(list, Qt::Key_Down);
        std::string refusal;
        AnswerNextMessage("OKButton", &refusal);
        QTest::keyClick(list, Qt::Key_Return);
        EXPECT_THAT(refusal, testing::HasSubstr(std::string(each.Refused) + " is not a valid value for The Size."));
        EXPECT_FALSE(list->isVisible());
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(options.Size.Value(), 8);
    }

    // The typed 1 is itself below the minimum, so a Size of 16 proves that the chosen entry was
    // taken.
    box->setEditText("1");
    box->showPopup();
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(box->Text(), "16");
    EXPECT_EQ(options.Size.Value(), 16);
}

TEST_F(PropSets, ALongValueIsShownFromItsStart) {
    NeedApplication();
    TOptions options;
    options.Path.Set(Join(TStrings(40, "/usr/lib/units"), ";"));
    THistoryPropComboBox box("Box", options.History, "hlPaths", &options.Path);
    TPropEdit edit("Edit", options.Path);
    // A QLineEdit puts its cursor at the end of a text it is given, which would leave a value of
    // 599 characters showing its tail.
    EXPECT_EQ(box.lineEdit()->cursorPosition(), 0);
    EXPECT_EQ(edit.cursorPosition(), 0);
}

// The list grows as a; b a; nothing for the empty text; A b a, since case counts; and at last a A
// b, as a moves to the front instead of standing there twice. Updating the lists must not alter
// the text in the box, even an empty one.
TEST(History, KeepsNewestFirstAndLeavesTheTypedText) {
    NeedApplication();
    TOptions options;
    THistoryPropComboBox box("Box", options.History, "hlPaths", &options.Path);
    for (const char* text : {"a", "b", "", "A", "a"}) {
        box.SetText(text);
        options.History.UpdateHistoryLists(false);
        EXPECT_EQ(box.Text(), text);
        EXPECT_EQ(options.Path.Value(), text);
    }
    EXPECT_THAT(Items(&box), ElementsAre("a", "A", "b"));

    options.History.SaveHistory();
    for (int count = 0; count < 100; ++count)
        options.History.UpdateHistoryList("hlPaths", std::to_string(count));
    EXPECT_EQ(options.History.GetHistoryList("hlPaths").size(), THistoryManager::MaxEntries);
    // Loading replaces the list in memory instead of adding to it, so the hundred unsaved entries
    // are gone.
    options.History.LoadHistory();
    EXPECT_THAT(options.History.GetHistoryList("hlPaths"), ElementsAre("a", "A", "b"));
}

}  // namespace
