/*
 * Exercises the toolbar customizing dialog and the static helpers behind its lists, using plain
 * toolbars and action lists. A toolbar notifier can hide or rename what is offered and can replace
 * a toolbar on reset, so several tests pass one that does this and check that the dialog follows.
 * The rest cover dragging controls between toolbars, the commands held back while the dialog
 * exists, and the help button. Dialogs live on the stack here, so those tests switch off deletion
 * on close before the dialog can be closed.
 */
#include "tavrin/workbench/toolbars/CustomizeDialog.h"

#include <gmock/gmock.h>
#include <QComboBox>
#include <QListWidget>
#include <QMainWindow>
#include <QMimeData>

#include "tests/support/Gui.h"
#include "ui/Application.h"
#include "ui/Components.h"
#include "ui/QtText.h"

namespace {

using namespace tavrin;

// A single toolbar is named within the sentence; several are listed below it, one to a line.
TEST(Customize, AsksBeforeResetNamingEachToolbar) {
    const struct {
        TStrings Captions;
        std::string Expected;
    } cases[] = {
        {{"Edit"}, "Are you sure you want to reset the changes made to the 'Edit' toolbar?"},
        {{"Edit", "Debug"},
         "Are you sure you want to reset the changes made to the following toolbars?\n\nEdit\nDebug"},
    };
    for (const auto& [captions, expected] : cases)
        EXPECT_EQ(ResetQuestion(captions), expected);
}

/// Offers no command named "Secret" and no category named "Hidden"; shows "Edit" as "Editing", and "Alpha" as
/// "Omega" where every command is listed.
struct TFilter : INTAToolbarNotifier {
    // The name is passed in and out: the filter may change what is shown, while the return value
    // decides whether the command is offered at all.
    bool FilterAction(const TAction& action, bool allCommands, std::string& displayName) override {
        if (allCommands && action.Name() == "Alpha")
            displayName = "Omega";
        return action.Name() != "Secret";
    }
    bool FilterCategory(std::string& displayName) override {
        if (displayName == "Edit")
            displayName = "Editing";
        return displayName != "Hidden";
    }
};

// The category is compared without regard to case, and the filter sees the commands before they
// are listed.
TEST(Customize, OffersCommandsByCategoryOrAllByCaption) {
    NeedApplication();
    TActionList actions;
    // Added first, so its spelling "file" stands for the category that "Open" and "Secret" write
    // as "File".
    actions.Add({.Name = "Zed", .Caption = "&Zed", .Category = "file"});
    actions.Add({.Name = "Alpha", .Caption = "Alpha", .Category = "Edit"});
    actions.Add({.Name = "Open", .Caption = "&Open", .Category = "File"});
    actions.Add({.Name = "Secret", .Caption = "Secret", .Category = "File"});
    // Hiding the category takes this command out of the choice by category, but not out of the
    // list of all commands.
    actions.Add({.Name = "Shy", .Caption = "Shy", .Category = "Hidden"});
    // Has no category, so it adds none to the list and turns up only among all commands.
    actions.Add({.Name = "Loose", .Caption = "Loose"});
    TFilter filter;

    TStrings categories, shownCategories;
    // The pair keeps the category's own name beside the shown one, since commands are looked up by
    // the former: "Edit" is shown as "Editing".
    for (const auto& [name, shown] : TCommandChoice::Categories(actions, &filter)) {
        categories.push_back(name);
        shownCategories.push_back(shown);
    }
    EXPECT_THAT(categories, testing::ElementsAre("Edit", "file"));
    EXPECT_THAT(shownCategories, testing::ElementsAre("Editing", "file"));
    auto shown = [&](std::string_view category) {
        TStrings found;
        for (const auto& [action, displayName] : TCommandChoice::Commands(actions, category, &filter))
            found.push_back(Concat({action->Name(), "=", displayName}));
        return found;
    };
    // Within a category the commands stay in the order in which they were added, and captions lose
    // their "&".
    EXPECT_THAT(shown("FILE"), testing::ElementsAre("Zed=Zed", "Open=Open"));
    // The filter renames "Alpha" only where all commands are listed, so here it keeps its caption.
    EXPECT_THAT(shown("Edit"), testing::ElementsAre("Alpha=Alpha"));
    // All of them are sorted by the names that they are shown by.
    EXPECT_THAT(shown(""), testing::ElementsAre("Loose=Loose", "Alpha=Omega", "Open=Open", "Shy=Shy", "Zed=Zed"));
}

/// Resets "First" into a new toolbar of its own making and takes "Second" away; "Third" stays itself.
struct TReplacingReset : INTAToolbarNotifier {
    explicit TReplacingReset(QMainWindow& window) : Window(window) {}
    // The return value tells the dialog what stands in the toolbar's place: the same one, a new
    // one, or null for none. The old one may be gone by then, so the caller must not touch it
    // after the call.
    QToolBar* ResetToolbar(QToolBar& toolbar) override {
        // Read before the deletion below, after which the toolbar's title is out of reach.
        const std::string title = FromQt(toolbar.windowTitle());
        Reset.push_back(title);
        if (title == "Third")
            return &toolbar;
        delete &toolbar;
        return title == "First" ? Window.addToolBar("First again") : nullptr;
    }
    QMainWindow& Window;
    TStrings Reset;
};

TEST(Customize, AResetMayHandBackAnotherToolbarOrNone) {
    NeedApplication();
    TActionList actions;
    QMainWindow window;
    std::vector<QToolBar*> toolbars;
    for (const char* title : {"First", "Second", "Third"})
        toolbars.push_back(window.addToolBar(title));
    const auto notifier = New<TReplacingReset>(window);
    TCustomizeDlg dialog(actions, toolbars, notifier);
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    auto* list = FindComponent<QListWidget>(&dialog, "ToolbarList");
    // "Third" is made current so that the test can see whether the choice follows the toolbar when
    // its row changes.
    list->setCurrentRow(2);

    // Set up beforehand, because the reset asks its question and waits for the answer.
    AnswerNextMessage("YesButton");
    dialog.ResetToolbars({0, 1, 2});
    EXPECT_THAT(notifier->Reset, testing::ElementsAre("First", "Second", "Third"));
    // Three toolbars become two: the first is replaced in its position, the second is dropped, and
    // the third moves up from row 2 to row 1.
    ASSERT_EQ(dialog.Toolbars().size(), 2u);
    EXPECT_EQ(FromQt(dialog.Toolbars()[0]->windowTitle()), "First again");
    EXPECT_EQ(dialog.Toolbars()[1], toolbars[2]);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(FromQt(list->item(0)->text()), "First again");
    EXPECT_EQ(list->currentRow(), 1);  // "Third" stays the current entry.
    // The new toolbar must be taken into customizing like those handed to the dialog, or nothing
    // could be dropped on it.
    EXPECT_TRUE(dialog.Toolbars()[0]->acceptDrops());
    EXPECT_TRUE(list->selectedItems().empty());
}

// Runs with the option off and on; most expectations are written against dockAll itself, so the
// same drop must be refused in one round and moved in the other.
TEST(Customize, MovesAControlOnlyWhenItDocksAllControls) {
    NeedApplication();
    for (const bool dockAll : {false, true}) {
        SCOPED_TRACE(dockAll);
        TActionList actions;
        QMainWindow window;
        QToolBar& from = *window.addToolBar("From");
        QToolBar& to = *window.addToolBar("To");
        QToolBar& other = *window.addToolBar("Other");
        auto* picker = new QComboBox;
        SetComponentName(picker, "Picker");
        QAction* control = from.addWidget(picker);
        QAction* stranger = other.addWidget(new QComboBox);
        to.addAction("Button");
        // "Other" is left out on purpose: its control serves as the one that the dialog does not
        // know.
        TCustomizeDlg dialog(actions, {&from, &to}, New<INTAToolbarNotifier>(), dockAll);
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);

        // Sends the enter and drop events straight to the toolbar, without a real drag. Qt's
        // events do not own the data they carry, so it is freed here after both. The result is
        // true only if both were accepted.
        auto drop = [&to](QMimeData* data) {
            std::unique_ptr<QMimeData> owned(data);
            QDragEnterEvent enter(QPoint(1, 1), Qt::MoveAction, data, Qt::LeftButton, {});
            QApplication::sendEvent(&to, &enter);
            QDropEvent drop(QPointF(1, 1), Qt::MoveAction, data, Qt::LeftButton, {});
            QApplication::sendEvent(&to, &drop);
            return enter.isAccepted() && drop.isAccepted();
        };
        // One of a toolbar that the window was not given stays where it is.
        EXPECT_FALSE(drop(TCustomizeDlg::ItemData(other, *stranger)));
        EXPECT_EQ(drop(TCustomizeDlg::ItemData(from, *control)), dockAll);
        EXPECT_EQ(to.actions().contains(control), dockAll);
        EXPECT_EQ(from.actions().contains(control), !dockAll);
        // Index 0 is "From": losing a control counts as a change to a toolbar, too.
        EXPECT_EQ(dialog.ToolbarModified(0), dockAll);
        if (dockAll) {
            EXPECT_EQ(control->parent(), &to);  // Where the stored layout looks for it.
            // The widget has moved along with its action and kept its component name.
            EXPECT_EQ(ComponentName(to.widgetForAction(control)), "Picker");
        }
    }
}

// The dialog is not even shown here: the commands are held back from its construction on.
TEST(Customize, WhileOpenNoCommandButItsOwnRunsOrUpdates) {
    NeedApplication();
    TActionList actions;
    int ran = 0, updated = 0;
    TAction* outside = actions.Add({.Name = "Outside",
                                    .Execute = [&] { ++ran; },
                                    .Enabled =
                                        [&] {
                                            ++updated;
                                            return true;
                                        }});
    {
        TCustomizeDlg dialog(actions, {}, nullptr);
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        // Execute tells the caller that nothing ran, and the direct trigger below, which goes
        // through Qt, is held back as well.
        EXPECT_FALSE(outside->Execute());
        outside->Update();
        outside->trigger();
        // One sum covers both counters: neither the command nor its enabling check was called.
        EXPECT_EQ(ran + updated, 0);
        // Its own commands still work: Escape closes it.
        const auto* own = FindComponent<TActionList>(&dialog, "ActionList1");
        TAction* close = own ? own->Find("CloseAction") : nullptr;
        ASSERT_TRUE(close);
        EXPECT_TRUE(close->Execute());
    }
    // Closed and destroyed by now, the dialog no longer holds the command back.
    EXPECT_TRUE(outside->Execute());
    EXPECT_EQ(ran, 1);
}

TEST(Customize, OffersHelpOnlyWhenAViewerListens) {
    NeedApplication();
    TActionList actions;
    for (const bool listening : {false, true}) {
        // The handler does nothing; being registered is what counts. The dialog is built
        // afterwards, so it finds the listener there.
        const auto viewer = listening ? Application().HelpRequested.Add([](int) {}) : 0;
        TCustomizeDlg dialog(actions, {}, nullptr);
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        // A child widget counts as visible only once its window is shown, so without this the
        // check would fail even with a listener.
        dialog.show();
        EXPECT_EQ(FindComponent<QWidget>(&dialog, "HelpButton")->isVisible(), listening);
        dialog.close();
        // The application outlives this test, so a handler left behind would make the help button
        // appear in later dialogs.
        if (listening)
            Application().HelpRequested.Remove(viewer);
    }
}

}  // namespace
