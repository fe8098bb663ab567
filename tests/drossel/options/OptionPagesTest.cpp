// The kernel's results must come before the dialogs' names of the same spelling.
#include "tests/drossel/engine/Engine.h"

#include <QCheckBox>
#include <QListWidget>
#include <QRadioButton>

#include "controls/PropControls.h"
#include "drossel/options/DebuggerLanguageExceptOptions.h"
#include "drossel/options/VornDebuggerOptions.h"
#include "tavrin/debugger/DebuggerOptionPages.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/ui/BaseOptionsForm.h"
#include "tests/support/Gui.h"

namespace drossel::test {
namespace {

// Looks through the dialog's children at any depth, by object name and by type, so a control of
// that name but another class counts as missing too. It throws because a reference cannot be null:
// the test ends with the control's name in the message and does not go on to use a null pointer.
template <class T>
T& Control(QWidget& dialog, const char* name) {
    auto* control = dialog.findChild<T*>(name);
    if (!control)
        throw Exception(Format("The dialog has no %s", name));
    return *control;
}

QListWidget& Exceptions(QWidget& dialog) {
    return Control<QListWidget>(dialog, "ExceptListBox");
}

// Joins each row's text and check state into one string, as "Aborts [x]", so a single comparison
// covers order, text and ticks.
TStrings Rows(QListWidget& list) {
    TStrings rows;
    for (int row = 0; row < list.count(); ++row)
        rows.push_back(list.item(row)->text().toStdString() +
                       (list.item(row)->checkState() == Qt::Checked ? " [x]" : " [ ]"));
    return rows;
}

/// Types the class into the dialog that Add opens.
void AnswerClassName(std::string name) {
    // The name is captured by value because the handler runs when the dialog opens, after this
    // function has returned.
    OnNextDialog([name](QWidget& dialog) {
        Control<THistoryPropComboBox>(dialog, "edExpression").SetText(name);
        ClickButton(dialog, "OKButton");
    });
}

// Gives each test option pages built over a debugger that was made after the personality
// registered its default exception. The engine fixture's own debugger is replaced, since it was
// made before that entry existed.
struct OptionPages : TEngineTest {
    OptionPages() {
        // The personality's own entry, which cannot be removed.
        Defaults = New<TDefaults>();
        PersonalityServices()->AddPersonalityTrait<IOTADebuggerTrait>("Test.Personality", Defaults);
        // The global options are made again, now with the personality's entries.
        tavrin::DebugMgr->UnregisterDebugger(Debugger);
        // Clearing the reference first lets go of the old debugger before the new one is
        // constructed; a plain assignment would hold the old one until the new one was ready.
        Debugger = nullptr;
        Debugger = New<TTestDebugger>();
        tavrin::DebugMgr->RegisterDebugger(Debugger);
        tavrin::DebugMgr->ActivateDebugger(Debugger);
        tavrin::InitDebuggerOptionPages();
        InitVornDebuggerOptions();
        InitDebuggerLanguageExceptOptions();
    }
    // The pages are taken down in the reverse of the order they were set up, and the trait is
    // removed after them.
    ~OptionPages() override {
        DoneDebuggerLanguageExceptOptions();
        DoneVornDebuggerOptions();
        tavrin::DoneDebuggerOptionPages();
        PersonalityServices()->RemovePersonalityTrait<IOTADebuggerTrait>("Test.Personality");
        // The dialog opens again on the page it was left on: the next test asks for its own.
        tavrin::DoneEnvironmentOptions();
    }

    struct TDefaults : IOTADebuggerTrait {
        std::string GetDebuggerName() override { return "Test"; }
        // The span points into this object's own array, so the object has to outlive its readers;
        // the fixture holds a reference in Defaults.
        std::span<const TDefaultLanguageException> GetDefaultLanguageExceptions() override { return Entries; }
        TDefaultLanguageException Entries[1] = {{"EAbort", "EAbort", "Aborts"}};
    };

    /// Opens the environment options on a page and hands the dialog to `answer`.
    bool EditOptions(std::string_view area, std::function<void(QWidget&)> answer) {
        // The handler has to be in place before Edit, which returns after the dialog is done with:
        // true after OK, false after Cancel.
        OnNextDialog(std::move(answer));
        return tavrin::EnvironmentOptions().Edit(area);
    }

    // Loads a fresh object from the ini file, so that a test sees what was saved and not what the
    // global options hold in memory.
    static std::unique_ptr<TVornDebugOptions> Stored() {
        auto stored = std::make_unique<TVornDebugOptions>();
        stored->LoadOptions(tavrin::AppIniFile());
        return stored;
    }

    Ref<TDefaults> Defaults;
};

TEST_F(OptionPages, TheGeneralPageEditsAndSavesTheGlobalOptions) {
    EXPECT_TRUE(EditOptions("Debugger Options.Olvanta Debuggers", [](QWidget& dialog) {
        EXPECT_EQ(dynamic_cast<tavrin::TBaseOptionsForm&>(dialog).GetCurrentArea(),
                  "Debugger Options.Olvanta Debuggers");
        // The box is the reverse of the option: ticked means DisableMultipleEvaluators is false,
        // so clearing it below must turn that option on.
        EXPECT_TRUE(Control<QCheckBox>(dialog, "cbMultipleEvaluators").isChecked());
        EXPECT_TRUE(Control<QCheckBox>(dialog, "cbCOMCrossProcess").isHidden());  // no debugger can do it
        EXPECT_TRUE(Control<QRadioButton>(dialog, "rbDisassemblyEmbedded").isChecked());
        Control<QCheckBox>(dialog, "cbMultipleEvaluators").setChecked(false);
        Control<QCheckBox>(dialog, "cbIgnoreNonUserBreakpoints").setChecked(true);
        Control<QCheckBox>(dialog, "cbShowInherited").setChecked(false);
        Control<QCheckBox>(dialog, "cbInspectorsOnTop").setChecked(true);
        Control<THistoryPropComboBox>(dialog, "ddDebugSourcePath").SetText("/src/a;/src/b");
        Control<QRadioButton>(dialog, "rbDisassemblyStandalone").setChecked(true);
        ClickButton(dialog, "OKButton");
    }));
    // The global object shows that OK applied the changes at once, and the copy loaded afterwards
    // shows that they were also written.
    const TVornDebugOptions& global = *GlobalVornDebuggerOptions();
    EXPECT_TRUE(global.DisableMultipleEvaluators());
    EXPECT_TRUE(global.IgnoreNonUserBreakpoints());
    EXPECT_EQ(global.DebugSourcePath(), "/src/a;/src/b");
    const auto stored = Stored();
    EXPECT_TRUE(stored->DisableMultipleEvaluators());
    EXPECT_FALSE(stored->InspectorsShowInherited());
    EXPECT_TRUE(stored->InspectorsStayOnTop());
    EXPECT_EQ(stored->DebugSourcePath(), "/src/a;/src/b");
    EXPECT_EQ(stored->DisViewType(), TDisassemblyViewType::dvtStandalone);
    EXPECT_THAT(tavrin::EnvironmentOptions().HistoryLists.GetHistoryList("hlDebugSourcePath"),
                testing::Contains("/src/a;/src/b"));
}

TEST_F(OptionPages, EvaluatorsStayWhileAProgramRunsAndCancelChangesNothing) {
    Start();
    EXPECT_FALSE(EditOptions("Debugger Options.Olvanta Debuggers", [](QWidget& dialog) {
        EXPECT_FALSE(Control<QCheckBox>(dialog, "cbMultipleEvaluators").isEnabled());
        // This box can still be changed while the program runs, so the unchanged global option
        // afterwards is due to Cancel.
        Control<QCheckBox>(dialog, "cbDebugSpawnedProcesses").setChecked(true);
        ClickButton(dialog, "CancelButton");
    }));
    EXPECT_FALSE(GlobalVornDebuggerOptions()->DebugSpawnedProcesses());
    // The process must be gone, and its events pumped, before the page is opened again with the
    // evaluator box enabled.
    Debugger->Reset();
    Pump();
    EditOptions("Debugger Options.Olvanta Debuggers",
                [](QWidget& dialog) { EXPECT_TRUE(Control<QCheckBox>(dialog, "cbMultipleEvaluators").isEnabled()); });
}

TEST_F(OptionPages, UserExceptionsAreAddedOnceAndRemovedButThePersonalitysStay) {
    EXPECT_TRUE(EditOptions("Debugger Options.Olvanta Debuggers.Language Exceptions", [](QWidget& dialog) {
        QListWidget& list = Exceptions(dialog);
        EXPECT_THAT(Rows(list), testing::ElementsAre("Aborts [x]"));
        // Row 0 is the personality's entry; selecting it must leave Remove disabled.
        list.setCurrentRow(0);
        EXPECT_FALSE(Control<QPushButton>(dialog, "RemoveButton").isEnabled());

        AnswerClassName("EMine");
        ClickButton(dialog, "AddButton");
        AnswerClassName("EGone");
        ClickButton(dialog, "AddButton");
        // The repeated name needs two answers prepared, one for the class name dialog and one for
        // the error message that follows it.
        AnswerClassName("EMine");
        std::string error;
        AnswerNextMessage("OKButton", &error);
        ClickButton(dialog, "AddButton");
        EXPECT_EQ(error, "Exception Type 'EMine' is already in the exception list");

        // The rows are now Aborts, EMine and EGone. The refused duplicate added none and left the
        // last added row, 2, current, so Remove takes EGone.
        EXPECT_EQ(list.currentRow(), 2);
        ClickButton(dialog, "RemoveButton");
        // A tick means the exception is ignored, so clearing it makes EAbort stop the program.
        list.item(0)->setCheckState(Qt::Unchecked);
        Control<QCheckBox>(dialog, "cbLanguageExcept").setChecked(false);
        EXPECT_THAT(Rows(list), testing::ElementsAre("Aborts [ ]", "EMine [x]"));
        ClickButton(dialog, "OKButton");
    }));
    TVornDebugOptions& global = *GlobalVornDebuggerOptions();
    // ShouldStopOnException answers here from the list, although stopping on language exceptions
    // is switched off: EAbort is unticked and EGone no longer listed, so both stop, while the
    // ticked EMine does not.
    EXPECT_FALSE(global.StopOnLanguageExceptions());
    EXPECT_TRUE(global.ShouldStopOnException("EAbort", false));
    EXPECT_FALSE(global.ShouldStopOnException("EMine", false));
    EXPECT_TRUE(global.ShouldStopOnException("EGone", false));

    // A restart has the user's entry back, the removed one not.
    const auto stored = Stored();
    // Two entries are left, the personality's at 0 and the user's at 1. The cleared tick of the
    // first is stored as well.
    ASSERT_EQ(stored->ExceptionClassesList().size(), 2u);
    EXPECT_EQ(stored->ExceptionClassesList()[1], (TLanguageException{"EMine", "EMine", {"EMine"}, true}));
    EXPECT_FALSE(stored->ExceptionClassesList()[0].IgnoreException);
}

TEST_F(OptionPages, TheOptionsOfOneProcessChangeOnlyItsCopy) {
    TProcess& process = Start();
    // The entry is read beforehand, with "none" standing for a missing one, so the comparison at
    // the end holds whatever the ini file contained.
    const std::string before = tavrin::AppIniFile().ReadString(
        Concat({TVornDebugOptions::BaseRegKey, "\\Language Exception Classes"}), "EMine", "none");
    // The answer for the class name is prepared inside the outer handler, because only then is the
    // class name dialog the next one to open.
    OnNextDialog([](QWidget& dialog) {
        AnswerClassName("EMine");
        ClickButton(dialog, "AddButton");
        ClickButton(dialog, "OKButton");
    });
    tavrin::DebugMgr->EditProcessProperties(&process);
    // The two objects must now disagree: the process ignores EMine, as a newly added entry is
    // ticked, while the global options do not list it and still stop.
    EXPECT_FALSE(process.DebugOptions().ShouldStopOnException("EMine", false));
    EXPECT_TRUE(GlobalVornDebuggerOptions()->ShouldStopOnException("EMine", false));
    EXPECT_EQ(tavrin::AppIniFile().ReadString(Concat({TVornDebugOptions::BaseRegKey, "\\Language Exception Classes"}),
                                              "EMine", "none"),
              before);
}

}  // namespace
}  // namespace drossel::test
