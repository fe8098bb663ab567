/*
 * Opens the project options dialog, types into its property list and checks which configuration
 * received the value. The code that works the dialog is queued before the call that runs it. What
 * matters is when typed text is taken over: on a change of configuration, on Return or on OK, and
 * not after a refusal or Cancel. The last test covers option sets, first edited by themselves and
 * then applied to a configuration.
 */
#include <gmock/gmock.h>

#include <QTest>

#include "controls/InspListBox.h"
#include "tavrin/build/configurations/NamedOptionSet.h"
#include "tavrin/build/option-dialog/ProjOptDlg.h"
#include "tests/tavrin/option-dialog/OptionDialogs.h"

namespace tavrin {
namespace {

struct ProjectOptionsDialog : TOptionDialogTest {
    static void Type(QWidget& dialog, std::string_view path, std::string_view text) {
        TPropertySheet& page = *dynamic_cast<TBaseOptionsForm&>(dialog).Pages().ActivePage();
        // A failed assertion leaves this helper but not the test that called it. If the row is
        // missing, the test goes on without the text having been typed.
        ASSERT_TRUE(Find<TInspListBox>(page, "PropList")->SetSelectedPropertyPath(path));
        SetText(Find(page, "PropEdit"), text);
    }
};

TEST_F(ProjectOptionsDialog, WhatIsTypedGoesIntoTheConfigurationThatWasShown) {
    TProjectOptionsDialog dialog({.ProjectName = "App", .Project = Project});
    dialog.AddTasks(Options().AllTasks());
    OnNextDialog([&](QWidget&) {
        // The dialog starts on the base configuration. Changing the box to index 1 must first
        // store B there and then show Debug, where B appears as inherited.
        Type(dialog, "Conditional defines", "B");
        Find<QComboBox>(dialog, "cbConfig")->setCurrentIndex(1);
        EXPECT_EQ(Text(&dialog), "Project Options for App - Debug Configuration");
        EXPECT_EQ(Text(Find(dialog, "PropEdit")), "B");
        Type(dialog, "Conditional defines.Inherit", "True");
        Type(dialog, "Conditional defines", "D;B");
        Shot(dialog, "directories");
        dialog.SelectPage("sarvik compiler.compiling");
        Type(dialog, "Code generation.Optimization", "False");
        Shot(dialog, "compiling");
        ClickButton(dialog, "OKButton");
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(Debug->GetValue(Define), "D;B");
    EXPECT_EQ(Release->GetValue(Define), "B");
    EXPECT_FALSE(Debug->GetBoolean(Optimize));
    // The file holds a reference to the inherited value in place of B itself, so a later change in
    // the base still reaches Debug.
    EXPECT_THAT(SaveAndReopen(), testing::HasSubstr("D;$(ORMIC_Define)"));
}

TEST_F(ProjectOptionsDialog, AnOptionThatIsOnOrOffShowsItsBoxAlone) {
    TProjectOptionsDialog dialog({.Project = Project});
    dialog.AddTasks(Options().AllTasks());
    // Returns the text of the value column. A path that does not exist gives "no row" and the
    // path, so that it cannot pass for the empty text of a row with a box.
    const auto shown = [&](std::string_view page, std::string_view path) {
        dialog.SelectPage(page);
        auto* list = Find<TInspListBox>(*dialog.Pages().ActivePage(), "PropList");
        return list->SetSelectedPropertyPath(path) ? list->OnGetText(*list->FocusedNode(), 1)
                                                   : "no row " + std::string(path);
    };
    OnNextDialog([&](QWidget&) {
        EXPECT_EQ(shown("sarvik compiler.compiling", "Code generation.Optimization"), "");
        // One of three values is a word, though two of them are true and false.
        EXPECT_EQ(shown("sarvik compiler.hints and warnings", "Output warnings"), "True");
        ClickButton(dialog, "CancelButton");
    });
    dialog.Execute();
}

TEST_F(ProjectOptionsDialog, ARefusedValueKeepsTheConfiguration) {
    TProjectOptionsDialog dialog({.Project = Project, .Config = Release});
    dialog.AddTasks(Options().AllTasks());
    OnNextDialog([&](QWidget&) {
        Type(dialog, "Search path", "a|b");
        // Leaving the configuration checks the typed text, and "a|b" is refused with a message.
        // The box must return to 2, which is Release, as the text has not been stored.
        AnswerNextMessage("OKButton");
        Find<QComboBox>(dialog, "cbConfig")->setCurrentIndex(0);
        EXPECT_EQ(Find<QComboBox>(dialog, "cbConfig")->currentIndex(), 2);
    });
    dialog.Execute();
    EXPECT_EQ(dialog.GetConfiguration(), Release);
}

TEST_F(ProjectOptionsDialog, AnOptionSetIsEditedAndThenApplied) {
    const auto fast = New<TNamedOptionSet>(Folder / "Fast.optset", "", false);
    // The button's name is also the text typed. After the first round "OKButton" is stored; the
    // second round types "CancelButton" and cancels, so the stored value must not change.
    for (const char* button : {"OKButton", "CancelButton"}) {
        OnNextDialog([&](QWidget& dialog) {
            // An option set has no configurations to choose between, so the box is hidden.
            EXPECT_FALSE(Find(dialog, "cbConfig")->isVisible());
            Type(dialog, "Conditional defines", button);
            QTest::keyClick(Find(dialog, "PropEdit"), Qt::Key_Return);
            ClickButton(dialog, button);
        });
        fast->EditConfiguration(fast);
        EXPECT_EQ(fast->GetValue(Define), "OKButton");
    }

    TProjectOptionsDialog dialog({.Project = Project, .Config = Release});
    dialog.AddTasks(Options().AllTasks());
    OnNextDialog([&](QWidget&) {
        OnNextDialog([&](QWidget& apply) {
            // OK stays disabled until a file is named.
            EXPECT_FALSE(Find(apply, "OKButton")->isEnabled());
            SetText(Find(apply, "hcbFilename"), Folder / "Fast.optset");
            Shot(apply, "apply");
            ClickButton(apply, "OKButton");
        });
        ClickButton(dialog, "bLoad");
        // The row shows the value of the option set at once: "OKButton" is the text stored by the
        // loop above.
        EXPECT_EQ(Text(Find(dialog, "PropEdit")), "OKButton");
    });
    dialog.Execute();
    EXPECT_TRUE(Release->HasOptionSets());
}

}  // namespace
}  // namespace tavrin
