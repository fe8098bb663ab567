/*
 * Tests the dialog that asks for a component template's name, palette page and icon, working it
 * through its real widgets. The fixture builds a small palette: a Standard group holding TButton
 * and a Templates group, on which the duplicate and fallback checks rely. Execute is modal, so a
 * test that runs it first queues a handler, which fills in or reads the widgets while the dialog
 * is open. The remembered page goes through the application ini file.
 */
#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "base/Scope.h"
#include "pellam/packages/designer/CompName.h"
#include "tavrin/designer/palette/PalMgr.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEServices.h"
#include "tests/support/Gui.h"

namespace pellam {
namespace {

struct ComponentTemplateDialog : testing::Test {
    ComponentTemplateDialog() {
        NeedApplication();
        tavrin::InitAppIniFile();
        tavrin::InitPersonalityServices();
        tavrin::InitPalMgr();
        const auto base = Service<IOTAPaletteServices>()->GetBaseGroup();
        base->AddItem(New<tavrin::TBasePaletteGroup>("Standard", "Standard"));
        base->AddItem(New<tavrin::TBasePaletteGroup>("Templates", "Templates"));
        // TButton goes into the group so that entering that name again meets an existing
        // component.
        const auto standard = Service<IOTAPaletteServices>()->GetBaseGroup()->FindItemByName("Standard", false);
        Supports<IOTAPaletteGroup>(standard)->AddItem(New<tavrin::TBasePaletteItem>("TButton", "Standard.TButton"));
    }
    ~ComponentTemplateDialog() override {
        // Taken down in the reverse order of the constructor.
        tavrin::DonePalMgr();
        tavrin::DonePersonalityServices();
        tavrin::DoneAppIniFile();
    }

    /// Types the name and page and presses OK; answers the error shown, or empty when the dialog closed with OK.
    std::string Accept(TComponentNameDlg& dialog, const std::string& name, const std::string& page, bool& accepted) {
        std::string told;
        // Queued before Execute, which does not return until the dialog ends. The message's answer
        // is queued before the click for the same reason, as the error box opens inside it. A
        // refused entry leaves the dialog visible, so it is cancelled here to let Execute return.
        OnNextDialog([&](QWidget&) {
            dialog.ComponentName->setText(QString::fromStdString(name));
            dialog.PageList->setCurrentText(QString::fromStdString(page));
            AnswerNextMessage("OKButton", &told);
            ClickButton(dialog, "OKButton");
            if (dialog.isVisible())
                dialog.EndModal(TModalResult::Cancel);
        });
        accepted = dialog.Execute();
        return told;
    }
};

TEST_F(ComponentTemplateDialog, StoresTheTrimmedNameAndRemembersThePage) {
    TComponentNameDlg dialog;
    bool accepted = false;
    EXPECT_EQ(Accept(dialog, "  TMyButtons ", " Standard ", accepted), "");
    EXPECT_TRUE(accepted);
    EXPECT_EQ(dialog.ComponentName->text().toStdString(), "TMyButtons");
    EXPECT_EQ(tavrin::AppIniFile().ReadString(TemplatesSection, "PalettePage"), "Standard");
}

TEST_F(ComponentTemplateDialog, RefusesWhatCannotBeATemplatesName) {
    const struct {
        std::string name, page, error;
    } cases[] = {
        {"  ", "Standard", "The component name cannot be blank"},
        {"TButton", "Standard", "A component with this name already exists"},
        {"My Buttons", "Standard", "is not a valid"},
        {"T1Buttons", "Standard", "is not a valid"},  // the rest after the T must be an identifier too
        {"T", "Standard", "is not a valid"},
        {"TMyButtons", " ", "The palette page name cannot be blank"},
        // The template library holds "sfm*" and the name, or the page, in at most 127 characters.
        {"T" + std::string(123, 'a'), "Standard", "at most 127 characters"},
        {"TMyButtons", std::string(128, 'p'), "at most 127 characters"},
    };
    // The overlong name is T and 123 letters, 124 in all; with the four characters of the prefix
    // that makes 128, one over the limit. The overlong page has 128 on its own.
    for (const auto& [name, page, error] : cases) {
        TComponentNameDlg dialog;
        // Starts as true, so that false afterwards can only come from Execute.
        bool accepted = true;
        EXPECT_NE(Accept(dialog, name, page, accepted).find(error), std::string::npos) << name;
        EXPECT_FALSE(accepted) << name;
    }
}

TEST_F(ComponentTemplateDialog, ARememberedPageThatIsGoneBecomesTemplates) {
    // Written before the dialog exists, and naming neither group of the fixture.
    tavrin::AppIniFile().WriteString(TemplatesSection, "PalettePage", "Vanished");
    TComponentNameDlg dialog;
    std::string shown;
    OnNextDialog([&](QWidget&) {
        shown = dialog.PageList->currentText().toStdString();
        dialog.EndModal(TModalResult::Cancel);
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(shown, "Templates");
}

TEST_F(ComponentTemplateDialog, TakesIconsUpTo24Pixels) {
    TComponentNameDlg dialog;
    dialog.SetBitmap(QImage(24, 24, QImage::Format_ARGB32));
    EXPECT_EQ(dialog.GetBitmap().width(), 24);
    // One pixel too many in one direction is enough, and the refused image leaves the earlier one
    // in place.
    EXPECT_THROW(dialog.SetBitmap(QImage(25, 24, QImage::Format_ARGB32)), Exception);
    EXPECT_EQ(dialog.GetBitmap().width(), 24);
}

}  // namespace
}  // namespace pellam
