/*
 * Drives the new-component dialog as a user would and checks what reaches the component creator,
 * the disk and the search path. The fixture registers a recording creator with the framework
 * services, and the dialog's OK ends in that creator's CreateComponent. Dialogs are modal, so each
 * test queues a handler with OnNextDialog before the step that opens the window; handlers nest
 * where one dialog opens another.
 */
#include <gmock/gmock.h>

#include <chrono>
#include <thread>

#include <QComboBox>
#include <QLineEdit>

#include "base/Files.h"
#include "base/Paths.h"
#include "pellam/packages/creators/ComponentExpert.h"
#include "pellam/packages/creators/ComponentExpertPage.h"
#include "plugin-api/Personalities.h"
#include "plugin-api/Services.h"
#include "tavrin/services/BackgroundCompile.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/startup/FrameworkAPI.h"
#include "tests/support/Gui.h"
#include "ui/QtText.h"

namespace pellam {
namespace {

/// Writes what it is asked for, so that a test sees the unit on disk.
struct TRecordingCreator : tavrin::IFrameworkComponentCreator {
    std::string GetDescription() override { return "Test"; }
    std::string GetPersonality() override { return sSarvikPersonality; }
    std::string GetPlatform() override { return {}; }
    std::string GetUnitFileFilter() override { return {}; }
    std::string GetPackageProjectFilter() override { return {}; }
    std::string GetPackageExt() override { return {}; }
    TGuid GetComponentListCallbackID() override { return {}; }
    TGuid GetPackageListCallbackID() override { return {}; }
    std::string GetUnitOfClass(std::string_view) override { return {}; }
    tavrin::TDocModule* CreateComponent(const std::string& unitFileName, const std::string& className,
                                        const std::string& palettePage, const std::string& ancestor) override {
        // The four arguments are joined with blanks in the order they came, so one comparison
        // checks them all; Made stays empty when the creator was never called.
        Made = Concat({unitFileName, " ", className, " ", palettePage, " ", ancestor});
        WriteFile(unitFileName, "unit");
        return nullptr;
    }
    std::string Made;
};

struct ComponentExpert : ::testing::Test {
    // The services must exist before the creator can be registered with them. The destructor takes
    // everything down in the opposite order.
    ComponentExpert() {
        NeedApplication();
        tavrin::InitPersonalityServices();
        tavrin::InitFrameworkServices();
        Service<tavrin::IFrameworkServices>()->RegisterComponentCreator("Test", sSarvikPersonality, Creator);
        InitComponentExpertPages();
    }
    ~ComponentExpert() override {
        DoneComponentExpertPages();
        tavrin::DoneFrameworkServices();
        tavrin::DonePersonalityServices();
    }

    /// Fills the dialog as the user would and presses OK, answering the message it then shows with the button, if
    /// one is given; answers whether it closed.
    bool Ok(std::string_view ancestor, std::string_view className, const std::string& unit,
            std::string answer = {}, std::string* message = nullptr) {
        bool closed = false;
        OnNextDialog([&](QWidget& window) {
            auto& dialog = static_cast<TComponentExpertDlg&>(window);
            dialog.findChild<QComboBox*>("ClassList")->setEditText(ToQt(ancestor));
            dialog.findChild<QLineEdit*>("NewClassName")->setText(ToQt(className));
            dialog.findChild<QLineEdit*>("EditFileName")->setText(ToQt(unit));
            // The answer has to be queued before OK is clicked, because the click does not return
            // until the message box is closed.
            if (!answer.empty())
                AnswerNextMessage(answer, message);
            ClickButton(dialog, "OKButton");
            // Read straight after the click, so it tells whether OK itself closed the dialog, not
            // what closed it later.
            closed = !dialog.isVisible();
        });
        TComponentExpertDlg().Execute();
        return closed;
    }

    Ref<TRecordingCreator> Creator = New<TRecordingCreator>();
    TTempDirectory Folder;
};

TEST_F(ComponentExpert, OkWritesTheUnitThroughTheComponentCreator) {
    EXPECT_TRUE(Ok("TButton [StdCtrls]", "TGauge", Folder / "Gauge"));
    // The unit name has gained ".pas", the ancestor has lost its "[StdCtrls]", and "Samples" is
    // the page the dialog offers when the test sets none.
    EXPECT_EQ(Creator->Made, Folder / "Gauge.pas" + " TGauge Samples TButton");
    EXPECT_TRUE(FileExists(Folder / "Gauge.pas"));
}

TEST_F(ComponentExpert, InstallDuringABackgroundBuildStopsItAndGoesOnOnceItHasEnded) {
    tavrin::StartCompileThread(
        [] {
            while (!tavrin::CompileStopRequested())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        },
        [] {});
    bool waitedForNothing = false, nextAfterTheBuild = false;
    OnNextDialog([&](QWidget& window) {
        auto& dialog = static_cast<TComponentExpertDlg&>(window);
        dialog.findChild<QComboBox*>("ClassList")->setEditText("TButton");
        dialog.findChild<QLineEdit*>("NewClassName")->setText("TGauge");
        dialog.findChild<QLineEdit*>("EditFileName")->setText(ToQt(Folder / "Gauge.pas"));
        // Queued ahead of the click, which brings up the question whether to stop the build.
        OnNextDialog([](QWidget& confirm) { ClickButton(confirm, "YesButton"); });
        ClickButton(dialog, "AddToButton");
        // The dialog went on while the build stopped; what comes next, once it has ended, is where the package is asked.
        waitedForNothing = dialog.isVisible() && tavrin::CompileThreadActive();
        bool next = false;
        // Set up before waiting, since the next window appears from the event loop inside
        // WaitUntil. It notes whether the build has ended by then and rejects the window so that
        // the flow stops there.
        OnNextDialog([&](QWidget& shown) {
            next = true;
            nextAfterTheBuild = !tavrin::CompileThreadActive();
            static_cast<QDialog&>(shown).reject();
        });
        EXPECT_TRUE(WaitUntil([&] { return next; }));
        // The expert's dialog is still open, and Execute returns only once it is closed.
        ClickButton(dialog, "CancelButton");
    });
    TComponentExpertDlg().Execute();
    EXPECT_TRUE(waitedForNothing);
    EXPECT_TRUE(nextAfterTheBuild);
    EXPECT_FALSE(tavrin::CompileThreadActive());
}

TEST_F(ComponentExpert, AFolderThatIsNotThereIsCreatedOnYesWithItsParents) {
    // Neither "a" nor "a/b" exists; a single Yes has to create both.
    const std::string unit = Folder / "a/b/Gauge.pas";
    EXPECT_TRUE(Ok("TButton", "TGauge", unit, "YesButton"));
    EXPECT_TRUE(FileExists(unit));
}

TEST_F(ComponentExpert, NoToReplaceKeepsTheExistingUnit) {
    const std::string unit = Folder / "Gauge.pas";
    WriteFile(unit, "mine");
    std::string question;
    // Whether the dialog closed is of no interest here; what counts is the question, the untouched
    // file and the creator that was not called.
    Ok("TButton", "TGauge", unit, "NoButton", &question);
    EXPECT_THAT(question, testing::HasSubstr("already exists."));
    EXPECT_EQ(ReadFile(unit), "mine");
    EXPECT_EQ(Creator->Made, "");
}

TEST_F(ComponentExpert, BadNamesKeepTheDialogOpenAndMakeNothing) {
    // "T" alone is refused with the same message as "2nd", which starts with a digit.
    for (const auto& [className, error] : {std::pair{"T", "is not a valid identifier"},
                                           {"2nd", "is not a valid identifier"}}) {
        std::string text;
        // "OKButton" here dismisses the error message; the dialog's own OK is pressed inside the
        // helper.
        EXPECT_FALSE(Ok("TButton", className, Folder / "Gauge.pas", "OKButton", &text)) << className;
        EXPECT_THAT(text, testing::HasSubstr(error)) << className;
    }
    EXPECT_EQ(Creator->Made, "");
}

// The folders that the list editor adds reach the search path, in its order.
TEST_F(ComponentExpert, TheSearchPathIsEditedAsAnOrderedList) {
    std::string searchPath;
    OnNextDialog([&](QWidget& window) {
        auto& dialog = static_cast<TComponentExpertDlg&>(window);
        dialog.findChild<QLineEdit*>("EditSearchPath")->setText("/opt/first");
        // The list editor opens during the click on SearchPathBtn, so its handler has to be in
        // place first. That click returns after the editor has closed, and the result can then be
        // read at once.
        OnNextDialog([](QWidget& list) {
            EXPECT_EQ(FromQt(list.windowTitle()), "Directories");
            list.findChild<QLineEdit*>("ElementEdit")->setText("/opt/second");
            ClickButton(list, "AddButton");
            ClickButton(list, "OKButton");
        });
        ClickButton(dialog, "SearchPathBtn");
        searchPath = dialog.GetResultSearchPath();
    });
    TComponentExpertDlg().Execute();
    // The folder typed before stays first and the added one follows, parted by a semicolon.
    EXPECT_EQ(searchPath, "/opt/first;/opt/second");
}

}  // namespace
}  // namespace pellam
