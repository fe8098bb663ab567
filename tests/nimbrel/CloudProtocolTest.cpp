/*
 * Checks how replies of the cloud program are cut and split, what the program answers, and how
 * requests to it are refused or cancelled. The first tests call plain functions. Those of
 * CloudProgram mostly start the real program, which finds its cloud.ini through XDG_CONFIG_HOME in
 * a temporary folder, and gather its output line by line until the request reports that it is
 * done.
 */
#include <gmock/gmock.h>

#include "base/Environment.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "nimbrel/DeployAmazonEC2.h"
#include "tests/support/Gui.h"

namespace nimbrel {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::StartsWith;

TEST(CloudProtocol, CutsRepliesAtTheirFirstNulAndAfter255Characters) {
    const std::string long300(300, 'x');
    // Each é takes two bytes in UTF-8, so the 300 characters are 600 bytes, and cutting after 255
    // characters must leave 510.
    std::string accented;
    for (int index = 0; index < 300; ++index)
        accented += "é";
    // The reply with a NUL is given its length, 8, because a string made from the bare literal
    // would already end at "web". A trailing carriage return is dropped as well.
    const struct {
        std::string reply, expected;
    } cases[] = {
        {"web01", "web01"},
        {"web01\r", "web01"},
        {std::string("web\0junk", 8), "web"},
        {long300, long300.substr(0, 255)},
        {accented, accented.substr(0, 255 * 2)},  // characters, not bytes
    };
    for (const auto& [reply, expected] : cases)
        EXPECT_EQ(CutReply(reply), expected);
}

TEST(CloudProtocol, SplitsARegionReplyAtItsFirstBar) {
    // Only the first bar separates, so "Name|a|b" has the endpoint "a|b". Without a bar the whole
    // reply is the endpoint and the name is empty; an empty reply gives no entry at all.
    const struct {
        const char* reply;
        std::optional<TRegionEntry> expected;
    } cases[] = {
        {"EU (Ireland)|ec2.eu-west-1.example.com", TRegionEntry{"EU (Ireland)", "ec2.eu-west-1.example.com"}},
        {"Name|a|b", TRegionEntry{"Name", "a|b"}},
        {"Name|", TRegionEntry{"Name", ""}},
        {"no bar", TRegionEntry{"", "no bar"}},
        {"", std::nullopt},
    };
    for (const auto& [reply, expected] : cases)
        EXPECT_EQ(ParseRegionReply(reply), expected) << reply;
    // The endpoint is kept as it came, so that parentheses in a region's name do not change it.
    EXPECT_EQ(ParseRegionReply("EU (Ireland)|ec2.eu")->DisplayText(), "EU (Ireland) (ec2.eu)");
}

// The dashes stand where the user name and password would be. Arguments can be seen in the
// system's process list, so the account goes through standard input instead.
TEST(CloudProtocol, KeepsTheAccountOffTheCommandLine) {
    EXPECT_THAT(RequestArguments("inst", "https://ec2.example.com"),
                ElementsAre("inst", "-", "-", "1", "https://ec2.example.com"));
}

/// The real program, with a cloud file of its own.
class CloudProgram : public testing::Test {
protected:
    CloudProgram() {
        NeedApplication();
        // Kept as an optional, so that a variable that was not set can be told from one that was
        // set but empty.
        FBefore = FindEnvironmentVariable("XDG_CONFIG_HOME");
        // A started process inherits this environment, which leads the program to the test's
        // folder and away from the user's own settings.
        SetEnvironmentVariable("XDG_CONFIG_HOME", FConfig.Path());
    }
    // Runs before the members are destroyed, so the variable stops naming the temporary folder
    // while that still exists.
    ~CloudProgram() override {
        FBefore ? SetEnvironmentVariable("XDG_CONFIG_HOME", *FBefore) : DeleteEnvironmentVariable("XDG_CONFIG_HOME");
    }

    void WriteCloud(std::string_view text) const {
        ForceDirectories(FConfig / "Skyferry");
        WriteFile(FConfig / "Skyferry/cloud.ini", text);
    }

    /// The replies of one run, once it has ended.
    TStrings Replies(const std::function<std::unique_ptr<TCloudRequest>(TCloudRequest::TLineHandler,
                                                                        TCloudRequest::TDoneHandler)>& start) {
        TStrings replies;
        bool done = false;
        // The handlers write to local variables of this function, so it waits for the done handler
        // before it returns. The request is held in a variable to keep it alive until then.
        const auto request = start([&](const std::string& line) { replies.push_back(line); },
                                   [&](bool) { done = true; });
        EXPECT_TRUE(request);
        EXPECT_TRUE(WaitUntil([&] { return done; }));
        return replies;
    }

    TTempDirectory FConfig;
    std::optional<std::string> FBefore;
};

TEST_F(CloudProgram, AnswersTheRegionsAndTheMachinesThatTheAccountMayUse) {
    const std::string longName(300, 'm');
    // Regions maps endpoints to names; a section named after an endpoint maps machines to the user
    // who may use them. An empty user, as for "shared", opens the machine to all.
    WriteCloud("[Regions]\nec2.eu.example.com=EU (Ireland)\nec2.us.example.com=US East\n\n"
               "[ec2.eu.example.com]\nweb01=alice\nweb02=bob\nshared=\n" +
               longName + "=\n");
    const auto regions = [](auto onLine, auto onDone) {
        return GetRegions("alice", "a \"quoted\" pass word", onLine, onDone);
    };
    EXPECT_THAT(Replies(regions), ElementsAre("EU (Ireland)|ec2.eu.example.com", "US East|ec2.us.example.com"));
    const auto machines = [](const char* user, const char* endpoint) {
        return [=](auto onLine, auto onDone) { return GetMachines(user, "pw", endpoint, onLine, onDone); };
    };
    // alice does not get web02, which is bob's, and the name of 300 characters arrives cut to 255.
    EXPECT_THAT(Replies(machines("alice", "https://ec2.eu.example.com")),
                ElementsAre("web01", "shared", longName.substr(0, 255)));
    // A region that is listed but has no section of its own has no machines, which is no error; an
    // unlisted region is one.
    EXPECT_THAT(Replies(machines("bob", "https://ec2.us.example.com")), IsEmpty());
    EXPECT_THAT(Replies(machines("bob", "https://ec2.asia.example.com")),
                ElementsAre("Error: The region ec2.asia.example.com is not known"));
    EXPECT_THAT(Replies(machines("", "https://ec2.eu.example.com")), ElementsAre("Error: No user name was given"));
}

TEST_F(CloudProgram, SaysWhatIsWrongAsAnErrorReply) {
    const std::string program = CloudProgramFileName();
    // Starts the program directly, to give it arguments and input that GetRegions and GetMachines
    // would not pass on.
    const auto run = [&](TStrings arguments, std::string input) {
        return [=](auto onLine, auto onDone) {
            return std::make_unique<TCloudRequest>(program, arguments, input, onLine, onDone);
        };
    };
    // Has to come before WriteCloud, while there is no cloud file to find.
    EXPECT_THAT(Replies(run(RequestArguments("region", "unused"), "alice\npw\n")),
                ElementsAre(StartsWith("Error: No cloud is described in " + FConfig.Path())));
    WriteCloud("[Regions]\nec2.eu.example.com=EU\n");
    // The same places that RequestArguments fills with dashes hold a real account here, and the
    // program refuses it.
    EXPECT_THAT(Replies(run({"region", "alice", "secret", "1", "unused"}, "")),
                ElementsAre("Error: The password is read from standard input only"));
    EXPECT_THAT(Replies(run(RequestArguments("inst", "ec2.eu.example.com"), "alice\npw\n")),
                ElementsAre("Error: The endpoint ec2.eu.example.com is not an https address"));
}

TEST_F(CloudProgram, ACloudWhoseRepliesTheWizardWouldMisreadIsRefused) {
    const std::string longName(250, 'n');
    // "Error:" anywhere in a reply could pass for a failure, and a bar in a region's name would
    // move the split. The long name makes 250 + 1 + 18 = 269 characters with its bar and endpoint,
    // so a cut at 255 would lose the end of the endpoint.
    const struct {
        std::string cloud;
        const char* request;
        const char* error;
    } cases[] = {
        {"[Regions]\nec2.eu.example.com=EU\nec2.us.example.com=Uc2.eu-02=Error:b\n", "unused",
         "Error: The region ec2.us.example.com holds \"Error:\""},
        {"[Regions]\nec2.eu.example.com=EU|West\n", "unused", "Error: The name of the region ec2.eu.example.com holds"},
        {"[Regions]\nec2.eu.example.com=" + longName + "\n", "unused",
         "Error: The region ec2.eu.example.com and its name"},
        {"[Regions]\nec2.eu.example.com=EU\n\n[ec2.eu.example.com]\nweb0Error:ld02=alice\n",
         "https://ec2.eu.example.com", "Error: The machine web0Error:ld02 holds \"Error:\""},
    };
    for (const auto& [cloud, endpoint, error] : cases) {
        WriteCloud(cloud);
        // "unused" marks the cases that ask for regions; the others ask for the machines of their
        // endpoint.
        const auto ask = [endpoint](auto onLine, auto onDone) {
            return std::string_view(endpoint) == "unused" ? GetRegions("alice", "pw", onLine, onDone)
                                                          : GetMachines("alice", "pw", endpoint, onLine, onDone);
        };
        EXPECT_THAT(Replies(ask), ElementsAre(StartsWith(error))) << cloud;
    }
}

TEST_F(CloudProgram, RefusesAnAccountWithALineBreakBeforeStartingTheProgram) {
    WriteCloud("[Regions]\nec2.eu.example.com=EU\n");
    // The account is sent as lines, so "pw\nbob" would arrive as one line too many.
    for (const auto& [username, password] : {std::pair{"alice", "pw\nbob"}, {"alice\r", "pw"}}) {
        std::string shown;
        // Set up before the request, because the message appears during the call. No process is
        // started, so the empty handlers are not needed.
        AnswerNextMessage("CloseButton", &shown);
        EXPECT_EQ(GetRegions(username, password, {}, {}), nullptr);
        EXPECT_EQ(shown, "The user name and the password may not hold line breaks.");
    }
}

TEST_F(CloudProgram, ARequestThatIsCancelledEndsAtOnce) {
    bool done = false, wasCancelled = false;
    // sleep writes nothing and would run for a minute, so only the cancelling can end it soon. The
    // flag passed to the handler tells this end from an ordinary one.
    TCloudRequest request("/bin/sleep", {"60"}, "", {}, [&](bool cancelled) {
        done = true;
        wasCancelled = cancelled;
    });
    EXPECT_TRUE(request.Running());
    request.Cancel();
    EXPECT_TRUE(WaitUntil([&] { return done; }));
    EXPECT_TRUE(wasCancelled);
    EXPECT_FALSE(request.Running());
}

}  // namespace
}  // namespace nimbrel
