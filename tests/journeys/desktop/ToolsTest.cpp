#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "tavrin/editor-core/messages/MsgLines.h"
#include "tests/journeys/Journey.h"

namespace {

using namespace tavrin;

/// The lines of the message view's tab of that name.
TStrings MessagesOf(std::string_view groupName) {
    TStrings texts;
    for (const auto& group : LineBufferList().Items())
        if (group->GetGroupName() == groupName)
            for (const auto& line : group->GetLines())
                texts.push_back(line->GetLineText());
    return texts;
}

TEST_F(Journey, AToolOfTheUsersRunsOnAFileWhoseNameLooksLikeACommand) {
    const std::string unit = Write("it's $(x); rm.pas", "one two three\n");
    Run({"-NS", unit}, [&] {
        ExpectDialog("Tool Options", [this](QWidget&) {
            ExpectDialog("Tool Properties", [](QWidget&) {
                Fill("edTitle", "&Word count");
                Fill("edProgram", "wc");
                Fill("edWorkingDir", "$PATH($EDNAME)");
                Fill("edParameters", "-w $EDNAME");
                Click("OKButton");
            });
            Click("AddButton");
            Click("CloseButton");
        });
        Menu("ToolsToolsItem");
        WaitForDialogs();
        Menu("Tools|Word count");
        WaitFor([] { return !MessagesOf("Word count").empty(); });
        EXPECT_EQ(MessagesOf("Word count"), TStrings{Format("3 %s", unit)});
    });
    EXPECT_EQ(ReadFile(unit), "one two three\n");
    WithSettings([](TRegistryIniFile& settings) {
        EXPECT_EQ(settings.ReadString("Transfer", "Order"), "Word count");
        EXPECT_EQ(settings.ReadString("Transfer\\Word count", "Params"), "-w $EDNAME");
    });
}

}  // namespace
