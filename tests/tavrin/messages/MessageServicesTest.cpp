/*
 * Feeds messages in through the plug-in interface and reads them back from the line buffer as
 * saved text, so one comparison covers wording, order and nesting. The fixture starts the services
 * before a test body and ends them after it. Messages is the way in and Build is the group whose
 * lines are inspected. The notifier and help tests record the calls made to them in a string and
 * compare that log instead.
 */
#include "tavrin/workbench/messages/MessageServices.h"

#include <gmock/gmock.h>

#include "plugin-api/HelpServices.h"
#include "tavrin/editor-core/messages/MsgLines.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/workbench/messages/MessageText.h"
#include "tests/support/OfferedService.h"

namespace tavrin {
namespace {

using testing::ElementsAre;

// A message whose children and answer to CanGotoSource stay open to change after it has been
// added, so a test can tell whether the line asks the message again or keeps an old answer.
struct TCustomMessage : IOTACustomMessage100 {
    explicit TCustomMessage(std::string text) : Text(std::move(text)) {}
    std::string GetLineText() override { return Text; }
    std::vector<Ref<IOTACustomMessage>> GetChildren() override { return Children; }
    std::optional<bool> CanGotoSource() override { return CanGo; }
    // Clears the view from inside the line's own GotoSource call, so the line and this message
    // must survive until the call returns. The comma expression then yields false.
    bool GotoSource() override { return Service<IOTAMessageServices>()->ClearAllMessages(), false; }
    bool TrackSource() override { return true; }

    std::string Text;
    std::vector<Ref<IOTACustomMessage>> Children;
    // Empty means that the message gives no answer. The line then counts as leading nowhere.
    std::optional<bool> CanGo;
};

struct MessageServices : testing::Test {
    MessageServices() {
        InitAppIniFile();
        InitPersonalityServices();
        InitMessageServices();
        Messages = Service<IOTAMessageServices>();
    }
    ~MessageServices() override {
        DoneMessageServices();
        DoneMsgLines();
        DonePersonalityServices();
    }

    Ref<IOTAMessageServices> Messages;
    // Bound before the constructor body runs, so the line buffer is asked for ahead of the Init
    // calls.
    IMessageGroup& Build = LineBufferList().BuildGroup();
};

TEST_F(MessageServices, ACustomMessageBringsItsChildrenAndMayClearItself) {
    const auto top = New<TCustomMessage>("top");
    top->Children = {New<TCustomMessage>("one"), New<TCustomMessage>("two")};
    const auto ref = Messages->AddCustomMessage(top);
    // The reference returned for the custom message serves as parent here. "three" lands after the
    // message's own two children, and as a child it goes without the "[Tool]" prefix.
    Messages->AddToolMessage({.MessageStr = "three", .ToolName = "Tool", .Parent = ref});
    EXPECT_THAT(GetSaveStrings(Build), ElementsAre("top", "  one", "  two", "  three"));

    TLine& line = *Build.GetLines()[0];
    EXPECT_FALSE(line.CanGotoSource());
    // The existing line now gives a different answer, which shows that it asks the message at the
    // time of the call.
    top->CanGo = true;
    EXPECT_TRUE(line.CanGotoSource());
    line.GotoSource();

    // The parent was cleared by GotoSource, so the old reference finds no line. The message must
    // appear at the top level, with its prefix, and not be lost.
    Messages->AddToolMessage({.MessageStr = "orphan", .ToolName = "Tool", .Parent = ref});
    EXPECT_THAT(GetSaveStrings(Build), ElementsAre("[Tool] orphan"));
}

TEST_F(MessageServices, ClearingToolMessagesLeavesThoseOfTheBuild) {
    // The doubled ampersand stands for one: the group is listed as "R&D".
    const auto group = Messages->AddMessageGroup("R&&D");
    Messages->AddTitleMessage("title", group);
    Messages->AddCompilerMessage({.MessageStr = "tool"}, TOTAMessageKind::Warn);
    Build.Add<TCompilerMsgLine>(TMsgKind::Hint, TMessagePlace{}, "own", "");

    // Naming a group clears that group alone: "title" goes, while the tool's warning in the build
    // group stays.
    Messages->ClearToolMessages(group);
    EXPECT_THAT(GetSaveStrings(LineBufferList().Items()),
                ElementsAre("Build", "  [Warning] tool", "  [Hint] own", "R&D"));
    // Without a group the tool's warning goes from the build group too, but the hint added
    // directly to Build must stay.
    Messages->ClearToolMessages();
    EXPECT_THAT(GetSaveStrings(Build), ElementsAre("[Hint] own"));
}

TEST_F(MessageServices, NotifiersHearOfGroupsUntilTheyLeave) {
    struct TNotifier : IOTAMessageNotifier {
        void MessageGroupAdded(const Ref<IOTAMessageGroup>& group) override { Log += "+" + group->GetGroupName(); }
        void MessageGroupDeleted(const Ref<IOTAMessageGroup>& group) override { Log += "-" + group->GetGroupName(); }
        std::string Log;
    };
    const auto notifier = New<TNotifier>();
    const int index = Messages->AddNotifier(notifier);
    Messages->AddMessageGroup("a");
    // Names differ by case, so "A" is a new group and is announced. The next request for "a" finds
    // the existing one and logs nothing until its removal adds "-a".
    Messages->AddMessageGroup("A");
    Messages->RemoveMessageGroup(Messages->AddMessageGroup("a"));
    Messages->RemoveMessageGroup(nullptr);
    Messages->RemoveNotifier(index);
    // The notifier has left, so whatever is cleared here must not reach its log.
    Messages->ClearAllMessages();
    EXPECT_EQ(notifier->Log, "+a+A-a");
}

TEST_F(MessageServices, HelpFallsBackToWhatIsUnderstood) {
    struct THelp : IOTAHelpServices {
        void ShowContextHelp(int context) override { Shown += std::to_string(context) + " "; }
        bool UnderstandsKeyword(std::string_view keyword) override { return keyword == Known; }
        void ShowKeywordHelp(std::string_view keyword) override { Shown += keyword; }
        Ref<IOTAHelpTrait> GetFileHelpTrait(std::string_view) override { return nullptr; }
        std::string Known, Shown;
    };
    const auto help = New<THelp>();
    const TOfferedService offered(help);
    // The help service understands just the keyword in known. "Ormic" with E2003 leads to
    // "cm_E2003_Sarvik", but "ormic" does not match by case and ends with the tool name itself. A
    // context of 42 comes first and is followed by the tool name, giving "42 Lint", although
    // "compilermessages" would be understood.
    const struct {
        std::string tool, keyword;
        int context;
        std::string known, shown;
    } cases[] = {
        {"Ormic", "E2003", 0, "cm_E2003_Sarvik", "cm_E2003_Sarvik"},
        {"QLINK32", "E1", 0, "qlinkmessages", "qlinkmessages"},
        {"Ormic", "MSB4018", 0, "MSB4018", "MSB4018"},
        {"Ormic", "msb1", 0, "MSBuild.Failed", "MSBuild.Failed"},
        {"ormic", "E2003", 0, "cm_E2003_Sarvik", "ormic"},
        {"Lint", "", 42, "compilermessages", "42 Lint"},
    };
    for (const auto& [tool, keyword, context, known, shown] : cases) {
        help->Known = known;
        help->Shown.clear();
        Messages->AddToolMessage({.ToolName = tool, .HelpKeyword = keyword, .HelpContext = context});
        Build.GetLines().back()->ShowHelp();
        EXPECT_EQ(help->Shown, shown);
    }
}

}  // namespace
}  // namespace tavrin
