#include <QScreen>
#include <QTreeWidget>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "tavrin/editor-core/messages/MsgLines.h"
#include "tests/journeys/Journey.h"
#include "ui/QtText.h"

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

TEST_F(Journey, TheMacrosOfAToolShowTheirNamesAndDescriptionsWhole) {
    Run({"-NS"}, [&] {
        ExpectDialog("Tool Options", [this](QWidget&) {
            ExpectDialog("Tool Properties", [](QWidget& dialog) {
                Click("MacroButton");
                Settle();
                auto& list = Get<QTreeWidget>("MacroList");
                ASSERT_TRUE(list.isVisible());
                // Each column is as wide as its widest text, and both fit in the list beside each other.
                for (int row = 0; row < list.topLevelItemCount(); ++row)
                    for (int column = 0; column < list.columnCount(); ++column) {
                        const QString text = list.topLevelItem(row)->text(column);
                        EXPECT_GE(list.columnWidth(column), list.fontMetrics().horizontalAdvance(text)) << FromQt(text);
                    }
                EXPECT_LE(list.columnWidth(0) + list.columnWidth(1), list.viewport()->width());
                EXPECT_TRUE(dialog.screen()->availableGeometry().contains(dialog.frameGeometry()));
                Click("CancelButton");
            });
            Click("AddButton");
            Click("CloseButton");
        });
        Menu("ToolsToolsItem");
        WaitForDialogs();
    });
}

}  // namespace
