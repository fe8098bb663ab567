/*
 * Loads and creates projects through the application's services and checks what a failure throws,
 * what it shows and what it leaves on disk. The fixture starts the application, the ini file, the
 * personality services and the node classes, and takes the last three down in reverse order once
 * pending writes are through.
 */
#include "tavrin/projects/files/ProjectFileUtils.h"

#include <gmock/gmock.h>

#include "base/Files.h"
#include "base/Threads.h"
#include "base/WritesAside.h"
#include "plugin-api/Personalities.h"
#include "tavrin/projects/xml/MSBNodes.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEServices.h"
#include "tests/support/Gui.h"

using namespace tavrin;
using testing::HasSubstr, testing::ThrowsMessage;

namespace {

class ProjectLoading : public testing::Test {
protected:
    ProjectLoading() {
        NeedApplication();
        InitAppIniFile();
        InitPersonalityServices();
        xml::InitMSBNodes();
    }
    ~ProjectLoading() override {
        // What a save left on its way to the disk gets there before the folder goes.
        FinishWritesAside();
        ProcessPostedCalls();
        xml::DoneMSBNodes();
        DonePersonalityServices();
        DoneAppIniFile();
    }

    // Compares contents and not names, so a test need not know under which name a file that could
    // not be read was kept.
    bool FolderHolds(std::string_view contents) const {
        return std::ranges::any_of(ListDirectory(FFolder.Path()),
                                   [&](const TFileInfo& file) { return ReadFile(FFolder / file.Name) == contents; });
    }

    TTempDirectory FFolder;
    std::string FFile = FFolder / "P.sproj";
    std::string FMessage;
};

TEST_F(ProjectLoading, ShowsAFailureOnceAndThenAborts) {
    // Creates no module and fails to load one with a text that names the project type, so a test
    // can find "no Console" in the message.
    struct TFailingTrait : IMSBProjectCreationTrait {
        TDocModule* CreateMSBProjectModule(const Ref<IInterface>&, std::string_view) override { return nullptr; }
        TDocModule* LoadMSBProjectModule(std::string_view, std::string_view type, const Ref<IXMLDocument>&,
                                         const Ref<IMSProjectFile>&) override {
            throw Exception(Concat({"no ", type}));
        }
    };
    ProjectCreate(FFile, "", "Console")->SaveToFile(FFile);
    // No trait is registered for this personality yet, so the failure comes as an exception and no
    // message has to be answered.
    EXPECT_THAT([&] { MSBuildLoadProjectFile(FFile, "my.personality", true); },
                ThrowsMessage<EProjectLoadException>(HasSubstr("personality my.personality is not available")));

    PersonalityServices()->AddPersonalityTrait<IMSBProjectCreationTrait>("My.Personality", New<TFailingTrait>());
    // Arranged before the call, because the message comes up inside it. The EAbort that follows
    // tells callers that the failure has been shown already.
    AnswerNextMessage("OkButton", &FMessage);
    EXPECT_THROW(MSBuildLoadProjectFile(FFile, "my.personality", true), EAbort);
    EXPECT_THAT(FMessage, testing::AllOf(HasSubstr("Unable to load project " + FFile), HasSubstr("no Console")));
    // The trait returns a null module here, which has to be turned into an exception.
    EXPECT_THROW(CreateMSBProject(nullptr, "My.Personality", "Console", true), EProjectLoadException);
}

TEST_F(ProjectLoading, SavingDoesNotDestroyAFileThatCouldNotBeRead) {
    WriteFile(FFile, "<damaged project");
    AnswerNextMessage("OkButton");
    // After the failed read the save goes to the very path of the damaged file, whose content must
    // still be in the folder afterwards.
    OpenOrCreateMSBProjectFile(FFile)->SaveToFile(FFile);
    EXPECT_TRUE(FolderHolds("<damaged project"));

    WriteFile(FFile + ".local", "<damaged local");
    auto local = LoadLocalProjectFile(FFile + ".local", nullptr);
    local->FindRoot(ProjectRootName)->AddTextChild("Section", "text");
    local->SaveToFile(FFile + ".local");
    EXPECT_TRUE(FolderHolds("<damaged local"));
    // Asks with the project's own path and gets the text that was saved in the file with ".local"
    // behind that name.
    EXPECT_EQ(LoadNodeFromFile(FFile, "Section", true), "text");
}

}  // namespace
