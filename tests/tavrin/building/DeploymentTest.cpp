#include "tavrin/build/platforms/Deployment.h"

#include <gmock/gmock.h>

#include "plugin-api/Platforms.h"
#include "tavrin/services/IDEServices.h"
#include "tests/support/Gui.h"

namespace tavrin {
namespace {

struct TProject : IOTAProjectPlatforms {
    std::string CurrentPlatform() override { return "Win32"; }
    TStrings GetSupportedPlatforms() override { return {}; }
    bool GetSupported(std::string_view) override { return true; }
    void SetSupported(std::string_view, bool) override {}
    TStrings GetEnabledPlatforms() override { return {}; }
    bool GetEnabled(std::string_view) override { return true; }
    void SetEnabled(std::string_view, bool) override {}
    // Indexing adds an empty name for a platform not seen before, so an unset profile reads as "",
    // which CheckForRun takes as not assigned.
    std::string GetProfile(std::string_view platform) override { return Profiles[std::string(platform)]; }
    void SetProfile(std::string_view platform, std::string_view name) override {
        Profiles[std::string(platform)] = name;
    }
    bool UsingDefaultProfile(std::string_view) override { return false; }

    TTextMap<std::string> Profiles;
};

/// The services and their one profile, which "OSX32" needs and which starts out of date.
struct TRemote : IOTARemoteProfileServices, IOTARemoteProfile {
    std::string GetName() override { return "Far"; }
    std::string GetPlatform() override { return "OSX32"; }
    std::string GetHostName() override { return {}; }

    std::vector<Ref<IOTARemoteProfile>> GetProfiles(std::string_view) override { return {}; }
    Ref<IOTARemoteProfile> FindProfile(std::string_view name) override { return name == GetName() ? this : nullptr; }
    Ref<IOTARemoteProfile> GetDefaultProfile(std::string_view) override { return {}; }
    Ref<IOTARemoteProfile> SelectProfile(std::string_view) override { return this; }
    void EditProfile(std::string_view) override {}
    bool UpdateProfile(IOTARemoteProfile&) override { return Did("update"); }
    TOTAProfileCheck CheckForCompile(const Ref<IOTAProject>&, std::string_view) override { return {}; }
    // A platform other than "OSX32" gets a default result, with no status set here. For "OSX32"
    // the name is looked up at every call, so once SetProfile has stored one, the answer changes
    // from NotAssigned to NeedsUpdate.
    TOTAProfileCheck CheckForRun(const Ref<IOTAProject>&, std::string_view platform) override {
        if (platform != GetPlatform())
            return {};
        return {Project.GetProfile(platform).empty() ? TOTAProfileStatus::NotAssigned : TOTAProfileStatus::NeedsUpdate};
    }
    bool PrepareDeployment(const Ref<IOTAProject>&, IOTARemoteProfile&) override { return Did("prepare"); }
    bool DeployProject(const Ref<IOTAProject>&, IOTARemoteProfile&) override { return Did("deploy"); }
    bool LaunchDebugServer(IOTARemoteProfile&, std::string&) override { return true; }
    bool LaunchProcess(IOTARemoteProfile&, std::string_view, std::string_view, std::string&) override { return true; }

    // Answers true so that Deploy can go on to its next step; the order of the entries is what the
    // test compares.
    bool Did(const char* step) {
        Steps.push_back(step);
        return true;
    }

    TProject Project;
    TStrings Steps;
};

TEST(Deployment, UsesTheProfileOfTheGivenPlatform) {
    NeedApplication();
    InitPersonalityServices();
    const auto remote = New<TRemote>();
    EXPECT_TRUE(Deploy(&remote->Project, "OSX32")) << "without the services there is nothing to deploy";

    TOTAExtensionSlot offered;
    offered.Add(remote);
    // With no platform given, the project's current one, "Win32", counts, and it asks for nothing.
    EXPECT_TRUE(Deploy(&remote->Project));
    // Set before the call, as the question comes up while Deploy runs.
    AnswerNextMessage("NoButton");
    EXPECT_FALSE(Deploy(&remote->Project, "OSX32"));
    // Covers all the calls so far: refusing the question must stop Deploy before its first step,
    // not between two.
    EXPECT_THAT(remote->Steps, testing::IsEmpty());

    AnswerNextMessage("YesButton");
    EXPECT_TRUE(Deploy(&remote->Project, "OSX32"));
    EXPECT_THAT(remote->Steps, testing::ElementsAre("update", "prepare", "deploy"));
    // The slot is emptied before the services that it was offered to are ended.
    offered.Remove();
    DonePersonalityServices();
}

}  // namespace
}  // namespace tavrin
