#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "base/Environment.h"
#include "base/Files.h"
#include "tavrin/editor-core/messages/MsgLines.h"
#include "tavrin/services/packages/PakMgr.h"
#include "tests/journeys/pascal/PascalProjects.h"
#include "ui/QtText.h"

namespace {

using testing::Contains;

/// A user whose cloud account, as the connection program beside the IDE reads it, has a machine with a share mounted
/// in the user's data folder, and a region whose machines have names that lead elsewhere.
class DeployToTheCloud : public PascalProjects {
protected:
    DeployToTheCloud() {
        SetFor("XDG_CONFIG_HOME", Path(".config"));
        SetFor("XDG_DATA_HOME", Path(".local/share"));
        Write(".config/Skyferry/cloud.ini", "[Regions]\n"
                                            "ec2.eu-west-1.example.com=EU (Ireland)\n"
                                            "ec2.us-east-1.example.com=US East (N. Virginia)\n"
                                            "\n[ec2.eu-west-1.example.com]\nweb01=alice\nweb02=bob\n"
                                            "\n[ec2.us-east-1.example.com]\n../evil=\na/b=\n");
        ForceDirectories(Path(MachinesFolder + "web01"));
    }
    ~DeployToTheCloud() override {
        for (const auto& [name, before] : FBefore)
            before ? SetEnvironmentVariable(name, *before) : DeleteEnvironmentVariable(name);
    }

    void SetFor(const char* name, const std::string& value) {
        FBefore.emplace_back(name, FindEnvironmentVariable(name));
        SetEnvironmentVariable(name, value);
    }

    /// Enters the account and picks the region; the machines come in while the page stays usable.
    void GetMachines(int region) {
        Fill("eUsername", "alice");
        Fill("ePassword", "my \"secret\" pass");
        ExpectDialog("Select Region", [region](QWidget&) {
            auto& regions = Get<QComboBox>("cboxAvailableRegions");
            WaitFor([&] { return Get<QPushButton>("OKButton").isEnabled(); });
            EXPECT_THAT(Items(&regions), ElementsAre("EU (Ireland) (ec2.eu-west-1.example.com)",
                                                     "US East (N. Virginia) (ec2.us-east-1.example.com)"));
            regions.setCurrentIndex(region);
            Screenshot("deploy-region");
            Click("OKButton");
        });
        Click("bGetMachines");
        WaitFor([] { return Get<QPushButton>("bGetMachines").isEnabled(); });
    }

    static QListWidget& Machines() { return Get<QListWidget>("clbMachines"); }

    /// The lines of the deployment's tab in the message view, children after their parents.
    static TStrings DeployMessages() {
        TStrings texts;
        const auto group = LineBufferList().GetGroup("Deploy to the Cloud");
        const std::function<void(const TLines&)> walk = [&](const TLines& lines) {
            for (const auto& line : lines) {
                texts.push_back(line->GetLineText());
                walk(line->Children());
            }
        };
        if (group)
            walk(group->GetLines());
        return texts;
    }

    inline static const std::string MachinesFolder = ".local/share/Skyferry/machines/";

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> FBefore;
};

TEST_F(DeployToTheCloud, FilesArriveOnTheChosenMachineAndTheProjectKeepsTheirListButNoPassword) {
    const std::string notes = Write("app/Notes.txt", "notes\n"), program = WriteProgram("app/Say.spr", "");
    Run({"-NS", program}, [&] {
        ExpectDialog("frmDeployWizard", [&](QWidget& wizard) {
            EXPECT_EQ(Text(&wizard), "Deploy Say to the Cloud");
            GetMachines(0);
            // Only the account's own machine is listed, and as the only one it is ticked.
            EXPECT_THAT(Items(&Machines()), ElementsAre("web01"));
            EXPECT_EQ(Machines().item(0)->checkState(), Qt::Checked);
            Screenshot("deploy-account");
            Click("bNext");

            ExpectMessage("Include at least one file", "CloseButton");
            Click("bNext");
            ExpectDialog("frmDeployAddFile", [&](QWidget&) {
                Fill("eSourceFile", Path("app/Missing.txt") + "," + program + "," + notes);
                Fill("eDestinationFolder", "apps/say");
                Screenshot("deploy-add-files");
                Click("OKButton");
            });
            Click("AddFileActn");
            Click("bNext");
            EXPECT_EQ(Text(&Get<QPushButton>("bNext")), "&Deploy");
            EXPECT_THAT(Items(&Get<QListWidget>("lbRemoteSummary")),
                        ElementsAre("//web01/apps/say/Missing.txt", "//web01/apps/say/Say.spr",
                                    "//web01/apps/say/Notes.txt"));
            Screenshot("deploy-review");
            Click("bNext");
            // The files are copied while the IDE goes on; the wizard closes when they have arrived.
            WaitFor([&] { return !wizard.isVisible(); });
        });
        Menu("DeployToCloudDeployMenuItem");
        // The package that the cache stands for loads first, its library mapped aside.
        WaitForDialogs();
        const TStrings messages = DeployMessages();
        EXPECT_THAT(messages, Contains(HasSubstr("Deploying to web01")));
        EXPECT_THAT(messages, Contains(HasSubstr("File not found: " + Path("app/Missing.txt"))));
        EXPECT_THAT(messages, Contains(HasSubstr("Deploying \"Notes.txt\" to //web01/apps/say")));
        EXPECT_THAT(messages, Contains(HasSubstr("Deployed 2 of 3 files")));
        Menu("FileSaveAllItem");

        // While the IDE runs, the password entered stays, though the project file holds none.
        ExpectDialog("frmDeployWizard", [&](QWidget&) {
            EXPECT_EQ(Text(&Get<QLineEdit>("ePassword")), "my \"secret\" pass");
            ExpectMessage("Are you sure you want to cancel deployment", "NoButton");
            Press("Escape");
            EXPECT_TRUE(Get("fmDeployAuthentication").isVisible());
            ExpectMessage("Are you sure you want to cancel deployment", "YesButton");
            Click("bExit");
        });
        Menu("DeployToCloudDeployMenuItem");
    });
    WithSettings([](TRegistryIniFile& settings) {
        for (const char* name : {"Left", "Top", "Width", "Height"})
            EXPECT_TRUE(settings.ValueExists("DeployToTheCloud", name)) << name;
        EXPECT_GE(settings.ReadInteger("DeployToTheCloud", "Width"), 466);
    });
    EXPECT_EQ(Read(MachinesFolder + "web01/apps/say/Notes.txt"), "notes\n");
    EXPECT_EQ(Read(MachinesFolder + "web01/apps/say/Say.spr"), ReadFile(program));
    const std::string project = Read("app/Say.sproj");
    EXPECT_THAT(project, HasSubstr("<Filename>" + notes + "</Filename>"));
    EXPECT_THAT(project, HasSubstr("<Destination>apps/say/</Destination>"));
    EXPECT_THAT(project, HasSubstr("<Username>alice</Username>"));
    EXPECT_THAT(project, Not(HasSubstr("secret")));
    EXPECT_THAT(project, Not(HasSubstr("Password")));

    // The next time the wizard starts from the saved list and account.
    Run({"-NS", Path("app/Say.sproj")}, [&] {
        ExpectDialog("frmDeployWizard", [&](QWidget&) {
            EXPECT_EQ(Text(&Get<QLineEdit>("eUsername")), "alice");
            EXPECT_EQ(Text(&Get<QLineEdit>("ePassword")), "");
            ExpectMessage("Are you sure you want to cancel deployment", "YesButton");
            Click("bExit");
        });
        // The command of the package that the cache stands for comes once the package has loaded.
        Menu("DeployToCloudDeployMenuItem");
        WaitForDialogs();
    });
}

TEST_F(DeployToTheCloud, AMachineNameThatLeadsOutOfItsShareIsRefused) {
    Run({"-NS", WriteProgram("app/Say.spr", "")}, [&] {
        ExpectDialog("frmDeployWizard", [&](QWidget&) {
            GetMachines(1);
            EXPECT_THAT(Items(&Machines()), ElementsAre("../evil", "a/b"));
            if (Machines().count() != 2)
                return;
            ExpectMessage("No machine selected for deployment.", "CloseButton");
            Click("bNext");
            EXPECT_TRUE(Get("fmDeployAuthentication").isVisible());
            for (int row : {0, 1}) {
                Machines().item(row)->setCheckState(Qt::Checked);
                Machines().item(1 - row)->setCheckState(Qt::Unchecked);
                ExpectMessage("is not a machine name", "CloseButton");
                Click("bNext");
                EXPECT_TRUE(Get("fmDeployAuthentication").isVisible());
            }
            ExpectMessage("Are you sure you want to cancel deployment", "YesButton");
            Click("bExit");
        });
        Menu("DeployToCloudDeployMenuItem");
    });
    EXPECT_FALSE(DirectoryExists(Path(".local/share/Skyferry/evil")));
}

TEST_F(DeployToTheCloud, AfterTheFirstStartTheCommandComesBeforeThePackageAndUsingItLoadsIt) {
    const auto package = [] { return tavrin::Packages().FindPackage("Nimbrel.qpl"); };
    const std::string program = WriteProgram("app/Say.spr", "");
    Run({"-NS"}, [&] {
        WaitFor([&] { return package() && package()->IsLoaded(); });
        WaitForDialogs();
    });
    Run({"-NS", program}, [&] {
        WaitFor([&] { return package() && package()->GetInstalled(); });
        EXPECT_FALSE(package()->IsLoaded());
        const QAction* item = FindItem("DeployToCloudDeployMenuItem");
        ASSERT_TRUE(item);
        EXPECT_EQ(FromQt(item->text()), "Deploy to the Cloud...");
        ExpectDialog("frmDeployWizard", [&](QWidget& wizard) {
            EXPECT_EQ(Text(&wizard), "Deploy Say to the Cloud");
            ExpectMessage("Are you sure you want to cancel deployment", "YesButton");
            Click("bExit");
        });
        // The command returns at once: the package's library is mapped aside first, and its own command comes in the
        // turn that loads it. Chosen again meanwhile, as nothing seemed to happen, it still runs once.
        Menu("DeployToCloudDeployMenuItem", [&] {
            EXPECT_FALSE(package()->IsLoaded());
            Menu("DeployToCloudDeployMenuItem", [&] { EXPECT_FALSE(package()->IsLoaded()); });
        });
        WaitForDialogs();
        EXPECT_TRUE(package()->IsLoaded());
        // The package's own command has taken the place of the one that stood in for it.
        ExpectDialog("frmDeployWizard", [&](QWidget&) {
            ExpectMessage("Are you sure you want to cancel deployment", "YesButton");
            Click("bExit");
        });
        Menu("DeployToCloudDeployMenuItem");
    });
}

}  // namespace
