/*
 * Takes the options dialog through whole sessions and checks what the user is left with: variables
 * seen by child processes and written to the settings file, page layouts, the round of the Tab
 * key, and entries that are refused. InOptions only registers the steps for a page, so its callers
 * follow it with the menu item that opens the dialog. The steps themselves have to close the
 * dialog. Where a value must last, a second Run looks for it again.
 */
#include <sys/stat.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "base/Environment.h"
#include "base/Process.h"
#include "base/WritesAside.h"
#include "controls/VirtualTree.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/ui/BaseOptionsForm.h"
#include "tavrin/workbench/options/EnvironmentFile.h"
#include "tests/journeys/Journey.h"

namespace {

using namespace tavrin;
using testing::HasSubstr;

class OptionsJourney : public Journey {
protected:
    void InOptions(const std::string& area, std::function<void(QWidget&)> steps) {
        // The handler runs after this function has returned, so [=] copies both the steps and the
        // string behind area. A captured reference to a temporary name would dangle by then.
        ExpectDialog("Options", [=](QWidget& dialog) {
            dynamic_cast<TBaseOptionsForm&>(dialog).SetCurrentArea(area);
            Settle();
            steps(dialog);
        });
    }

    void AddVariable(std::function<void(QWidget&)> close) {
        InOptions("Environment Options.Environment Variables", [=](QWidget& dialog) {
            Click("bNew");
            Screenshot("options-variables");
            close(dialog);
        });
        // Opened by the bNew click within the Options steps, so it has to be registered before the
        // menu item starts them. The value contains "<" to make the settings file escape it.
        ExpectDialog("VariableEntry", [](QWidget&) {
            Fill("VarName", "MY_TOKEN");
            Fill("VarValue", "a<b");
            Click("OKButton");
        });
        Menu("ToolsOptionsItem");
        WaitForDialogs();
    }

    // printenv ends a value with a newline and prints nothing for an unset variable, hence the
    // expected "a<b\n" and "".
    static std::string SeenByAChild() { return RunProcess({.Arguments = {"printenv", "MY_TOKEN"}}).Output; }
};

TEST_F(OptionsJourney, AVariableIsKeptOnlyByOk) {
    Run({"-NS"}, [&] {
        // Set in the process but not through the dialog, so it must not turn up in the file. Its
        // escape character could not stand in XML 1.0 anyway.
        SetEnvironmentVariable("PROMPT_COLOR", "\x1B[0m");
        AddVariable([](QWidget&) { Click("CancelButton"); });
        EXPECT_EQ(SeenByAChild(), "");
        AddVariable([](QWidget& dialog) { dialog.close(); });
        EXPECT_EQ(SeenByAChild(), "");
        AddVariable([](QWidget&) { Click("OKButton"); });
        EXPECT_EQ(SeenByAChild(), "a<b\n");

        // The pending write has to be finished before the file's text and mode are read.
        FinishWritesAside();
        const std::string project = ReadFile(EnvironmentFileName());
        // The condition, in MSBuild's syntax, applies the stored value only where MY_TOKEN is
        // still empty, so a value set elsewhere wins.
        EXPECT_THAT(project, HasSubstr("<MY_TOKEN Condition=\"'$(MY_TOKEN)'==''\">a&lt;b</MY_TOKEN>"));
        EXPECT_THAT(project, Not(HasSubstr("PROMPT_COLOR")));
        struct stat status{};
        ASSERT_EQ(stat(EnvironmentFileName().c_str(), &status), 0);
        // The mask drops the file type bits from st_mode. What remains must be read and write for
        // the owner and nothing for anyone else.
        EXPECT_EQ(status.st_mode & 0777, 0600u);
    });
    Run({"-NS"}, [&] { EXPECT_EQ(SeenByAChild(), "a<b\n"); });
}

TEST_F(OptionsJourney, AtItsLeastSizeEachPageShowsItsCaptionsWhole) {
    const char* areas[] = {"Environment Options",
                           "Environment Options.Tessel Designer",
                           "Environment Options.Object Inspector",
                           "Environment Options.Tool Palette",
                           "Environment Options.Tool Palette.Colors",
                           "Environment Options.Reopen Menu",
                           "Environment Options.Explorer",
                           "Environment Options.Sarvik Options",
                           "Editor Options",
                           "Editor Options.Source Options",
                           "Editor Options.Display",
                           "Editor Options.Code Insight",
                           "Debugger Options"};
    Run({"-NS"}, [&] {
        for (const char* area : areas) {
            InOptions(area, [area](QWidget& dialog) {
                // If the page had not been found, the measurements below would be those of another
                // page.
                EXPECT_EQ(dynamic_cast<TBaseOptionsForm&>(dialog).GetCurrentArea(), area);
                dialog.resize(dialog.minimumSize());
                // The layout has to follow the resize before any width is read.
                Settle();
                for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
                    // A button made narrow on purpose, such as "...", is left out.
                    if (button->isVisible() && !button->text().isEmpty() &&
                        button->maximumWidth() >= button->minimumSizeHint().width()) {
                        EXPECT_GE(button->width(), button->minimumSizeHint().width())
                            << area << ": " << button->text().toStdString();
                        // The right edge is mapped into the dialog's coordinates, whatever the
                        // nesting: a button 80 wide that starts at 330 ends at 410 and fails in a
                        // dialog 400 wide.
                        EXPECT_LE(button->mapTo(&dialog, QPoint(button->width(), 0)).x(), dialog.width())
                            << area << ": " << button->text().toStdString();
                    }
                Click("CancelButton");
            });
            Menu("ToolsOptionsItem");
            WaitForDialogs();
        }
    });
}

TEST_F(OptionsJourney, EveryPageLeavesThePageTreeRoomForItsWidestCaption) {
    Run({"-NS"}, [&] {
        ExpectDialog("Options", [](QWidget& dialog) {
            auto& form = dynamic_cast<TBaseOptionsForm&>(dialog);
            auto& tree = Get<TVirtualTree>("trvwPageNodes");
            const QRect screen = dialog.screen()->availableGeometry();
            for (TVirtualNode* node = tree.First(TWalk::Visible); node; node = tree.Next(node, TWalk::Visible)) {
                tree.SelectOnly(node);
                Settle();
                const std::string area = form.GetCurrentArea();
                Screenshot("options-" + ReplaceStr(area, " ", "-"));
                // What the captions of the shown rows take, their indent included.
                const int widest = static_cast<const QAbstractItemView&>(tree).sizeHintForColumn(0);
                // The viewport leaves out the frame and any scroll bar, so this is the width the
                // captions really have.
                EXPECT_GE(tree.viewport()->width(), widest) << area;
                EXPECT_LE(dialog.frameGeometry().width(), screen.width()) << area;
                EXPECT_LE(dialog.frameGeometry().height(), screen.height()) << area;
            }
            Click("CancelButton");
        });
        Menu("ToolsOptionsItem");
        WaitForDialogs();
    });
}

TEST_F(OptionsJourney, TabAndShiftTabGoRoundEveryControlOfTheDialog) {
    Run({"-NS"}, [&] {
        InOptions("Environment Options", [&](QWidget&) {
            FocusControl(&Get("cbASEditor"));
            Settle();
            for (const char* key : {"Tab", "Shift+Tab"}) {
                const TStrings round = TabRound(key);
                // Ending on the control that had the focus at the start shows that the round
                // closed. It also puts Shift+Tab at the same starting point.
                EXPECT_EQ(round.back(), "cbASEditor") << key << ": " << Join(round, " ");
                for (const char* name : {"trvwPageNodes", "cbDefaultProject", "OKButton", "CancelButton", "HelpButton"})
                    EXPECT_THAT(round, testing::Contains(name)) << key << ": " << Join(round, " ");
            }
            Click("CancelButton");
        });
        Menu("ToolsOptionsItem");
        WaitForDialogs();
    });
}

TEST_F(OptionsJourney, ABadProjectsFolderKeepsTheDialogOpen) {
    // A path below a plain file, where no directory can be created.
    const std::string blocked = Write("file", "") + "/below";
    Run({"-NS"}, [&] {
        InOptions("Environment Options", [&](QWidget&) {
            Screenshot("options-general");
            const QWidget& page = Get("EnvironmentOptionsPage");
            // expandedTo takes the larger value in each direction, so equality means the page is
            // no smaller than its hint: 500x400 with a hint of 450x420 gives 500x420 and fails.
            EXPECT_EQ(page.size().expandedTo(page.minimumSizeHint()), page.size());
            Click("cbASEditor");
            Fill("cbDefaultProject", blocked);
            // This OK is refused with the message expected below. The dialog stays open, which
            // lets the steps enter a good folder and click OK again.
            Click("OKButton");
            Fill("cbDefaultProject", Path("new/projects/"));
            Click("OKButton");
        });
        ExpectMessage("Default project directory " + blocked + " is invalid.");
        Menu("ToolsOptionsItem");
        WaitForDialogs();
        EXPECT_EQ(StartupDir, Path("new/projects/"));
        EXPECT_TRUE(DirectoryExists(StartupDir));
    });
    Run({"-NS"}, [&] {
        InOptions("Environment Options.Tessel Designer", [&](QWidget&) {
            Screenshot("options-designer");
            // Both controls were set on the parent page and are read here while a subpage is
            // shown. The single click of the first run must have outlasted the refused OK.
            EXPECT_TRUE(Get<QCheckBox>("cbASEditor").isChecked());
            // The box shows the folder without the trailing slash that StartupDir has.
            EXPECT_EQ(Text(&Get("cbDefaultProject")), Path("new/projects"));
            Click("CancelButton");
        });
        Menu("ToolsOptionsItem");
    });
}

TEST_F(OptionsJourney, AValueRefusedOnReturnKeepsTheDialogOpen) {
    Run({"-NS"}, [&] {
        InOptions("Editor Options.Display", [&](QWidget& dialog) {
            auto& margin = Get<QComboBox>("eoRightMargin");
            margin.setFocus();
            Press("Ctrl+A");
            Type("abc");
            ExpectMessage("'abc' is not a valid value for Right Margin.");
            Press("Return");
            // The message has to be dealt with before the dialog's visibility and focus are
            // checked.
            WaitForDialogs();
            ASSERT_TRUE(dialog.isVisible());
            // The focus must still be in the box, because the next Ctrl+A and the typed 100 go to
            // whatever control has it.
            EXPECT_EQ(dialog.focusWidget(), &margin);
            Press("Ctrl+A");
            Type("100");
            // With a valid value Return accepts the dialog, so no click on OK is needed.
            Press("Return");
        });
        Menu("ToolsOptionsItem");
        WaitForDialogs();
    });
    Run({"-NS"}, [&] {
        InOptions("Editor Options.Display", [&](QWidget&) {
            EXPECT_EQ(Text(&Get("eoRightMargin")), "100");
            Click("CancelButton");
        });
        Menu("ToolsOptionsItem");
    });
}

}  // namespace
