/*
 * Drives the file list dialog and the creation mode dialog through their own widgets, found by
 * object name, and checks what they hand back. A script is registered with OnNextDialog before
 * each call that shows a dialog, because that call returns only once the dialog is closed; the
 * script itself therefore has to press a button. Files reach the list through a callback that is
 * told whether the whole group is wanted. That choice and the dialog's size pass from one dialog
 * to the next through the application's settings.
 */
#include <gmock/gmock.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>

#include "base/IniFile.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/workbench/modules/BrowseOptionDlg.h"
#include "tavrin/workbench/modules/ViewDlg.h"
#include "tests/support/Gui.h"

namespace {

using namespace tavrin;
using testing::ElementsAre;

class ViewDialogs : public testing::Test {
protected:
    // Widgets need an application object, and the dialogs keep settings in the ini file, so both
    // are prepared before each test body.
    ViewDialogs() {
        NeedApplication();
        InitAppIniFile();
    }

    /// Main, Unit1 and Unit2; the whole group adds Other.
    static void GetFiles(TViewListFiles& files, bool allFiles) {
        // The order written here is not the order shown: the tests expect Main, Unit1, Unit2.
        files = {{"Unit2", "/src/Unit2.pas"}, {"Main", "/src/Main.spr"}, {"Unit1", "/src/Unit1.pas"}};
        if (allFiles)
            files.emplace("Other", "/lib/Other.pas");
    }

    static TStrings Names(QListWidget& list) {
        TStrings names;
        for (int row = 0; row < list.count(); ++row)
            names.push_back(FromQt(list.item(row)->text()));
        return names;
    }
};

TEST_F(ViewDialogs, TypingTheStartOfANamePicksItAndAnythingElsePicksNothing) {
    // Must come before the constructor, which already lists the files: with the flag set, the
    // callback would add Other and the first check would see four names.
    AppIniFile().WriteBool("Main Window", "ViewAllFiles", false);
    TViewDialog dialog(nullptr, GetFiles);
    EXPECT_THAT(Names(dialog.ListBox()), ElementsAre("Main", "Unit1", "Unit2"));
    TStrings picked;
    OnNextDialog([&](QWidget& window) {
        auto* edit = window.findChild<QLineEdit*>("Edit");
        auto* ok = window.findChild<QPushButton*>("OKButton");
        // Both Unit1 and Unit2 start with these letters in another case; the first of them in list
        // order is picked.
        QTest::keyClicks(edit, "uni");
        EXPECT_TRUE(ok->isEnabled());
        EXPECT_THAT(dialog.SelectedFiles(), ElementsAre("/src/Unit1.pas"));
        EXPECT_EQ(window.findChild<QStatusBar*>("StatusBar")->currentMessage(), "/src/Unit1.pas");
        // The box now holds "unix", which starts no name, so the selection empties and OK goes
        // off.
        QTest::keyClick(edit, Qt::Key_X);
        EXPECT_FALSE(ok->isEnabled());
        EXPECT_THAT(dialog.SelectedFiles(), ElementsAre());
        // The arrows move in the list from the box.
        edit->setText("main");
        // Leaves "mai", which still picks Main.
        QTest::keyClick(edit, Qt::Key_Backspace);
        EXPECT_THAT(dialog.SelectedFiles(), ElementsAre("/src/Main.spr"));
        QTest::keyClick(edit, Qt::Key_Down);
        EXPECT_EQ(edit->text(), "Unit1");
        EXPECT_TRUE(ok->isEnabled());
        // The whole group lists more.
        window.findChild<QCheckBox*>("cbProjectGroup")->click();
        EXPECT_THAT(Names(dialog.ListBox()), ElementsAre("Main", "Other", "Unit1", "Unit2"));
        // The letters have to replace the "Unit1" in the box: "Unit1ot" would start no name, while
        // "ot" picks Other.
        QTest::keyClicks(edit, "ot");
        ok->click();
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_THAT(dialog.SelectedFiles(), ElementsAre("/lib/Other.pas"));
}

TEST_F(ViewDialogs, NamesAreListedAndFoundWhateverTheirCase) {
    TViewDialog dialog(nullptr, [](TViewListFiles& files, bool) {
        // By character code frmAbout would come last, since capitals sort before small letters;
        // the list has to put it first.
        files = {{"Main", "/src/Main.spr"}, {"frmAbout", "/src/frmAbout.pas"}, {"Unit1", "/src/Unit1.pas"}};
    });
    EXPECT_THAT(Names(dialog.ListBox()), ElementsAre("frmAbout", "Main", "Unit1"));
    OnNextDialog([&](QWidget& window) {
        QTest::keyClicks(window.findChild<QLineEdit*>("Edit"), "FRM");
        EXPECT_THAT(dialog.SelectedFiles(), ElementsAre("/src/frmAbout.pas"));
        window.findChild<QPushButton*>("OKButton")->click();
    });
    ASSERT_TRUE(dialog.Execute());
}

TEST_F(ViewDialogs, RemembersTheGroupChoiceAndTheSize) {
    {
        // This dialog is destroyed before the next one is built, so the size seen there has to
        // come from what was stored.
        TViewDialog dialog(nullptr, GetFiles);
        OnNextDialog([](QWidget& window) {
            window.resize(500, 600);
            window.findChild<QCheckBox*>("cbProjectGroup")->setChecked(false);
            // Cancelling makes Execute answer false, yet the choice and the size are still kept.
            ClickButton(window, "CancelButton");
        });
        EXPECT_FALSE(dialog.Execute());
    }
    // The default is true, so a key that was not written fails here instead of passing as false.
    EXPECT_FALSE(AppIniFile().ReadBool("Main Window", "ViewAllFiles", true));
    TViewDialog next(nullptr);
    EXPECT_EQ(next.size(), QSize(500, 600));
    // Without a callback the caller fills the list: no box and no status bar.
    EXPECT_TRUE(next.findChild<QCheckBox*>("cbProjectGroup")->isHidden());
    EXPECT_TRUE(next.findChild<QStatusBar*>("StatusBar")->isHidden());
}

TEST_F(ViewDialogs, OnlyTheOfferedWaysOfCreatingCanBePicked) {
    // Internal is not among the options offered below, so the dialog starts on Copy instead.
    TBrowseOption choice = TBrowseOption::Internal;
    OnNextDialog([](QWidget& window) {
        EXPECT_EQ(window.windowTitle(), "Specify Creation Mode");
        EXPECT_EQ(window.findChild<QLabel*>("Label1")->text(), "How would you like \"About box\" to be created?");
        auto* copy = window.findChild<QRadioButton*>("rbCopy");
        EXPECT_TRUE(copy->isChecked());
        EXPECT_FALSE(window.findChild<QRadioButton*>("rbUse")->isEnabled());
        window.findChild<QRadioButton*>("rbInherit")->click();
        ClickButton(window, "OKButton");
    });
    EXPECT_TRUE(ShowBrowseOptionDialog("About box", {TBrowseOption::Copy, TBrowseOption::Inherit}, choice));
    EXPECT_EQ(choice, TBrowseOption::Inherit);

    // With Reference alone on offer, rbUse starts checked although choice still holds Inherit;
    // cancelling leaves choice as it was.
    OnNextDialog([](QWidget& window) {
        EXPECT_TRUE(window.findChild<QRadioButton*>("rbUse")->isChecked());
        ClickButton(window, "CancelButton");
    });
    EXPECT_FALSE(ShowBrowseOptionDialog("Shared", {TBrowseOption::Reference}, choice));
    EXPECT_EQ(choice, TBrowseOption::Inherit);
}

}  // namespace
