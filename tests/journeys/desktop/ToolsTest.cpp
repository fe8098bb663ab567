/*
 * Runs the user's own tools from the Tools menu and reads what they print from the message view
 * through MessagesOf. One test sets a tool up through the dialogs; those on ShowTool find it in
 * the settings and check that it waits for the save it asks for, and does not start when that save
 * fails. The last checks the layout of the macro list. Expected dialogs and messages are
 * registered before the menu item that brings them up.
 */
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <QScreen>
#include <QTreeWidget>
#include <cerrno>
#include <cstring>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Streams.h"
#include "tavrin/editor-core/messages/MsgLines.h"
#include "tests/journeys/Journey.h"
#include "tests/support/Undo.h"
#include "ui/QtText.h"

namespace {

using namespace tavrin;

/// The lines of the message view's tab of that name.
TStrings MessagesOf(std::string_view groupName) {
    // Stays empty both where no group has that name and where the group has no lines yet, so a
    // test can poll it until the tool has printed.
    TStrings texts;
    for (const auto& group : LineBufferList().Items())
        if (group->GetGroupName() == groupName)
            for (const auto& line : group->GetLines())
                texts.push_back(line->GetLineText());
    return texts;
}

/// With a tool, "Show", that saves the current unit and shows its text.
class ShowTool : public Journey {
protected:
    // Written before a test calls Run, so that the IDE has the tool from its start. As the path is
    // cat, the lines in the message view are the text that the file held when the tool ran.
    void SetUp() override {
        Journey::SetUp();
        WithSettings([](TRegistryIniFile& settings) {
            settings.WriteString("Transfer", "Order", "Show");
            settings.WriteString("Transfer\\Show", "Title", "&Show");
            settings.WriteString("Transfer\\Show", "Path", "cat");
            settings.WriteString("Transfer\\Show", "Params", "$SAVE $EDNAME");
        });
    }
};

/// Gives up the right to pass over permissions, so that root too meets a read-only folder as a user does.
void MeetPermissions() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    // Version 3 of the call fills two structs of 32 bits each. Both rights cleared below have
    // numbers under 32, so they lie in caps[0]. The sets are read first so that the other rights
    // are written back unchanged.
    __user_cap_data_struct caps[_LINUX_CAPABILITY_U32S_3] = {};
    ASSERT_EQ(syscall(SYS_capget, &header, caps), 0);
    caps[0].effective &= ~(CAP_TO_MASK(CAP_DAC_OVERRIDE) | CAP_TO_MASK(CAP_DAC_READ_SEARCH));
    ASSERT_EQ(syscall(SYS_capset, &header, caps), 0);
}

TEST_F(Journey, AToolOfTheUsersRunsOnAFileWhoseNameLooksLikeACommand) {
    // A shell would split this name at its spaces and semicolon and expand the $(x). The tool must
    // get it as one argument.
    const std::string unit = Write("it's $(x); rm.pas", "one two three\n");
    Run({"-NS", unit}, [&] {
        // The dialogs nest: the inner expectation is set before AddButton opens Tool Properties,
        // and CloseButton is clicked once that one is done.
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
        // The file has three words, so wc -w prints 3 and the name it was given, here the whole
        // path. The tab and the settings go by the title without its ampersand.
        EXPECT_EQ(MessagesOf("Word count"), TStrings{Format("3 %s", unit)});
    });
    EXPECT_EQ(ReadFile(unit), "one two three\n");
    WithSettings([](TRegistryIniFile& settings) {
        EXPECT_EQ(settings.ReadString("Transfer", "Order"), "Word count");
        EXPECT_EQ(settings.ReadString("Transfer\\Word count", "Params"), "-w $EDNAME");
    });
}

TEST_F(ShowTool, AToolThatSavesTheUnitFirstStartsOnceItIsOnTheDiskAndTheWindowServesMeanwhile) {
    const std::string unit = Write("Shown.pas", "old\n");
    Run({"-NS", unit}, [&] {
        Type("new ");
        THeldWritesAside held(Path("Busy.txt"));
        // Taken after the typing and before the tool is chosen, so that a sync on the main thread
        // in between shows as a difference.
        const uint64_t syncs = MainThreadDiskSyncs();
        Menu("Tools|Show");
        Settle();
        EXPECT_EQ(MainThreadDiskSyncs(), syncs) << "the save waited for the disk";
        // The user goes on typing while the save is on its way, and the tool waits for it.
        Type("later ");
        Settle();
        EXPECT_TRUE(MessagesOf("Show").empty());
        held.Release();
        WaitFor([] { return !MessagesOf("Show").empty(); });
        // The tool sees the text as it was when the save began. "later " was typed after that, so
        // it is missing here and reaches the file only through the save below, which makes it "new
        // later old".
        EXPECT_EQ(MessagesOf("Show"), TStrings{"new old"});
        Menu("FileSaveItem");
    });
    EXPECT_EQ(ReadFile(unit), "new later old\n");
}

TEST_F(ShowTool, AToolThatSavesTheUnitFirstDoesNotStartWhenTheSaveFails) {
    const std::string unit = Write("locked/Shown.pas", "old\n");
    FileSetReadOnly(Path("locked"), true);
    Run({"-NS", unit}, [&] {
        // Without this, root would write into the read-only folder and the save would not fail.
        MeetPermissions();
        Type("new ");
        ExpectMessage(std::strerror(EACCES));
        Menu("Tools|Show");
        WaitForDialogs();
        Settle();
        EXPECT_TRUE(MessagesOf("Show").empty());
        // The failed save leaves the unit modified, so the IDE asks about it as it ends; No keeps
        // "old" on the disk.
        ExpectMessage("Save changes to Shown.pas?", "NoButton");
    });
    FileSetReadOnly(Path("locked"), false);
    EXPECT_EQ(ReadFile(unit), "old\n");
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
                // Checked with the macro list open, so the dialog must still fit on the screen
                // then.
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
