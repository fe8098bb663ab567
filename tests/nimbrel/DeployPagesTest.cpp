#include <gmock/gmock.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include "base/Environment.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "nimbrel/DeployAuthenticationFrame.h"
#include "nimbrel/DeployFilesFrame.h"
#include "nimbrel/DeploySelectRegionForm.h"
#include "nimbrel/DeployTypes.h"
#include "nimbrel/DeployWizardForm.h"
#include "tests/support/Gui.h"
#include "ui/QtText.h"

namespace nimbrel {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class DeployPages : public testing::Test {
protected:
    DeployPages() { NeedApplication(); }

    TStorageOptions Settings;
};

/// The machine list of the account page, as the connection program would have filled it.
void FillMachines(TfmDeployAuthentication& page, const TStrings& lines, const std::vector<int>& ticked = {}) {
    auto* list = page.findChild<QListWidget*>("clbMachines");
    list->clear();
    for (const auto& line : lines) {
        auto* item = new QListWidgetItem(ToQt(line), list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    for (int row : ticked)
        list->item(row)->setCheckState(Qt::Checked);
}

TEST_F(DeployPages, TheAccountPageNeedsExactlyOneUsableMachine) {
    const struct {
        TStrings lines;
        std::vector<int> ticked;
        const char* message;
    } cases[] = {
        {{"web01", "Error: no access", "Error: expired"}, {0}, "account:\nError: no access\nError: expired"},
        {{}, {}, "There are no machines available for deployment."},
        {{"web01", "web02"}, {}, "No machine selected for deployment."},
        {{"web01", "web02"}, {0, 1}, "Only one machine can be selected for deployment."},
        {{"web01", ".."}, {1}, "is not a machine name"},
    };
    TfmDeployAuthentication page(Settings);
    for (const auto& [lines, ticked, message] : cases) {
        FillMachines(page, lines, ticked);
        std::string shown;
        AnswerNextMessage(lines.size() == 3 ? "OKButton" : "CloseButton", &shown);
        EXPECT_FALSE(page.ValidatePage());
        EXPECT_THAT(shown, HasSubstr(message));
    }
    page.SetUsername("alice");
    page.SetPassword("pw");
    FillMachines(page, {"web01", "web02"}, {1});
    EXPECT_TRUE(page.ValidatePage());
    TStrings selected;
    EXPECT_EQ(page.SelectedMachines(selected), 1);
    EXPECT_THAT(selected, ElementsAre("web02"));
    EXPECT_EQ(Settings.Username(), "alice");
    EXPECT_EQ(Settings.Password(), "pw");
}

TEST_F(DeployPages, TheFileListSplitsTypedSourcesAndKeepsAnEditedDestinationAsTyped) {
    TfmDeployFiles page(Settings);
    OnNextDialog([](QWidget& dialog) {
        SetText(dialog.findChild<QLineEdit*>("eSourceFile"), R"(/p/a.txt,"/p/with, comma.txt")");
        SetText(dialog.findChild<QLineEdit*>("eDestinationFolder"), "apps");
        ClickButton(dialog, "OKButton");
    });
    page.AddFileClick();
    EXPECT_THAT(page.GetFilesToDeploy(),
                ElementsAre(TFileDeployItem{"/p/a.txt", "apps/"}, TFileDeployItem{"/p/with, comma.txt", "apps/"}));

    auto* rows = page.findChild<QTreeWidget*>("lvFilesToDeploy");
    rows->setCurrentItem(rows->topLevelItem(0));
    OnNextDialog([](QWidget& dialog) {
        EXPECT_EQ(Text(dialog.findChild<QLineEdit*>("eSourceFile")), "/p/a.txt");
        SetText(dialog.findChild<QLineEdit*>("eSourceFile"), "/p/b.txt");
        SetText(dialog.findChild<QLineEdit*>("eDestinationFolder"), "bin");
        ClickButton(dialog, "OKButton");
    });
    page.EditFileClick();
    EXPECT_EQ(FromQt(rows->topLevelItem(0)->text(1)), "bin");
    EXPECT_THAT(Settings.Files(),
                ElementsAre(TFileDeployItem{"/p/b.txt", "bin"}, TFileDeployItem{"/p/with, comma.txt", "apps/"}));

    // A blank field keeps the dialog open with what was typed.
    OnNextDialog([](QWidget& dialog) {
        SetText(dialog.findChild<QLineEdit*>("eSourceFile"), "/p/c.txt");
        std::string shown;
        AnswerNextMessage("CloseButton", &shown);
        ClickButton(dialog, "OKButton");
        EXPECT_EQ(shown, "A destination folder is required.");
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(Text(dialog.findChild<QLineEdit*>("eSourceFile")), "/p/c.txt");
        ClickButton(dialog, "CancelButton");
    });
    page.AddFileClick();
    EXPECT_EQ(page.RowCount(), 2);

    rows->setCurrentItem(rows->topLevelItem(1));
    page.RemoveFileClick();
    EXPECT_THAT(Settings.Files(), ElementsAre(TFileDeployItem{"/p/b.txt", "bin"}));
    EXPECT_EQ(page.RowCount(), 1);
}

TEST_F(DeployPages, TheRegionDialogReportsTheProgramsErrorsAndOffersNoOK) {
    const TTempDirectory config;
    const auto before = FindEnvironmentVariable("XDG_CONFIG_HOME");
    SetEnvironmentVariable("XDG_CONFIG_HOME", config.Path());
    DoneRegionCache();
    std::string shown;
    AnswerNextMessage("CloseButton", &shown);
    TfrmDeploySelectRegion dialog(nullptr, "alice", "pw", {});
    dialog.show();
    EXPECT_TRUE(WaitUntil([&] { return !shown.empty(); }));
    EXPECT_THAT(shown, HasSubstr("retrieving the list of available regions:\nNo cloud is described in"));
    EXPECT_FALSE(dialog.StandardButton(Ok)->isEnabled());
    before ? SetEnvironmentVariable("XDG_CONFIG_HOME", *before) : DeleteEnvironmentVariable("XDG_CONFIG_HOME");
    DoneRegionCache();
}

TEST_F(DeployPages, TheWizardDeploysTheReviewedFilesToTheMachineAsTheReviewShowsIt) {
    const TTempDirectory home;
    const auto before = FindEnvironmentVariable("XDG_DATA_HOME");
    SetEnvironmentVariable("XDG_DATA_HOME", home.Path());
    const std::string share = home / "Skyferry/machines/web 01", source = home / "src/a.txt";
    ForceDirectories(share);
    ForceDirectories(ExtractFileDir(source));
    WriteFile(source, "text");

    TfrmDeployWizard wizard(Settings);
    FillMachines(dynamic_cast<TfmDeployAuthentication&>(*wizard.findChild<QWidget*>("fmDeployAuthentication")),
                 {"web 01"}, {0});
    wizard.bNextClick();
    wizard.Files().AddFile(source, "apps/");
    wizard.bNextClick();
    EXPECT_EQ(FromQt(wizard.findChild<QListWidget*>("lbRemoteSummary")->item(0)->text()), "//web 01/apps/a.txt");
    std::string shown;  // an error box would say why the machine was not reached
    AnswerNextMessage("CloseButton", &shown);
    std::optional<bool> deployed;
    wizard.DeployProject([&](bool done) { deployed = done; });
    EXPECT_TRUE(wizard.Deploying());
    ASSERT_TRUE(WaitUntil([&] { return deployed.has_value(); }));
    EXPECT_TRUE(*deployed);
    EXPECT_FALSE(wizard.Deploying());
    EXPECT_EQ(shown, "");
    EXPECT_EQ(ReadFile(share + "/apps/a.txt"), "text");
    before ? SetEnvironmentVariable("XDG_DATA_HOME", *before) : DeleteEnvironmentVariable("XDG_DATA_HOME");
}

TEST_F(DeployPages, TheRegionDialogGivesTheEndpointOfTheChosenRegionWhateverItsName) {
    DoneRegionCache();
    RegionCache() = {{"EU (Ireland)", "ec2.eu.example.com"}, {"US (East) (2)", "ec2.us.example.com"}};
    TfrmDeploySelectRegion dialog(nullptr, "alice", "pw", "ec2.us.example.com");
    dialog.show();
    auto* regions = dialog.findChild<QComboBox*>("cboxAvailableRegions");
    EXPECT_EQ(regions->currentIndex(), 1);  // the region chosen last
    EXPECT_TRUE(dialog.StandardButton(Ok)->isEnabled());
    EXPECT_EQ(dialog.SelectedRegionEndPoint(), "ec2.us.example.com");
    regions->setCurrentIndex(0);
    EXPECT_EQ(dialog.SelectedRegionEndPoint(), "ec2.eu.example.com");
    EXPECT_THAT(RegionCache(), ElementsAre(TRegionEntry{"EU (Ireland)", "ec2.eu.example.com"},
                                           TRegionEntry{"US (East) (2)", "ec2.us.example.com"}));
    DoneRegionCache();
}

}  // namespace
}  // namespace nimbrel
