#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QMenuBar>
#include <set>

#include "tavrin/services/ui/BaseOptionsForm.h"
#include "tests/journeys/pascal/PascalProjects.h"
#include "tests/support/Accelerators.h"
#include "tests/support/DialogKeys.h"
#include "ui/Menus.h"

namespace {

/// Finding opens a bar above the text, and evaluating and customizing the toolbars open windows beside the IDE, not
/// dialogs.
bool OpensNoDialog(const QAction& item) {
    return std::ranges::any_of(MenuItemNames(item), [](const std::string& name) {
        return name == "SearchFindItem" || name == "RunEvalModCommand" || name == "RunEvalModItem" ||
               name == "ToolbarCustomizeItem";
    });
}

/// An item whose caption ends in "..." opens a dialog; so does the About item, whose caption by custom has no dots.
bool OpensADialog(const QAction& item) {
    return item.text().endsWith("...") ||
           std::ranges::any_of(MenuItemNames(item), [](const std::string& name) { return name == "HelpAboutItem"; });
}

/// The items that rightly ask before they do their work, in a message box and with no dialog of their own; any other
/// item that shows a message box has failed to open its dialog.
bool AsksFirst(const std::string& caption) {
    // Resetting the palette throws away the user's own order of its pages and buttons.
    return caption == "Reset Palette...";
}

/// The items of a menu and its submenus that open a dialog, as a user can choose them now.
void CollectDialogItems(QMenu& menu, std::vector<QAction*>& items) {
    if (auto* own = dynamic_cast<TMenu*>(&menu))
        own->Update();
    for (QAction* item : menu.actions()) {
        if (item->isSeparator() || !item->isVisible() || !item->isEnabled())
            continue;
        if (item->menu())
            CollectDialogItems(*item->menu(), items);
        else if (OpensADialog(*item) && !OpensNoDialog(*item))
            items.push_back(item);
    }
}

/// In each page of an options dialog, or in the one face of any other: letters used twice, or leading nowhere, and what
/// a user of the keyboard alone cannot reach or leave. Answers whether Esc closed the dialog.
bool FaultsIn(QWidget& dialog, const std::string& item, TStrings& faults) {
    const std::string title = item + " (" + dialog.windowTitle().toStdString() + ")";
    const auto face = [&](const std::string& where) {
        TAcceleratorCheck clashes(where);
        clashes.AddShown(dialog);
        faults.insert(faults.end(), clashes.Clashes().begin(), clashes.Clashes().end());
        TDialogKeysCheck keys(where);
        keys.CheckFace(dialog);
        faults.insert(faults.end(), keys.Faults().begin(), keys.Faults().end());
    };
    // Load Process keeps the user on its first page until a program is named.
    auto* options = dynamic_cast<TBaseOptionsForm*>(&dialog);
    if (!options || dialog.windowTitle() == "Load Process")
        face(title);
    else
        for (TPropertySheet* sheet : options->Pages().Sheets()) {
            options->Pages().SetActivePage(sheet);
            QApplication::processEvents();
            face(title + " " + options->GetCurrentArea());
        }
    TDialogKeysCheck whole(title);
    whole.CheckWhole(dialog);
    const bool closed = qobject_cast<QDialog*>(&dialog) && whole.CheckEscape(dialog);
    faults.insert(faults.end(), whole.Faults().begin(), whole.Faults().end());
    return closed;
}

class MenuDialogs : public PascalProjects {
protected:
    /// Chooses each item and checks the dialog that it opens.
    void CheckDialogsOf(const std::vector<QAction*>& items, TStrings& faults) {
        TStrings opened;
        for (QAction* item : items) {
            const std::string caption = QString(item->text()).remove('&').toStdString();
            ExpectDialog("", [&](QWidget& dialog) {
                opened.push_back(caption);
                // A message box stands where the dialog should be when it failed to open.
                if (auto* message = dialog.findChild<QWidget*>("Message"); message && !AsksFirst(caption)) {
                    const QLabel* label = qobject_cast<QLabel*>(message);
                    faults.push_back(caption + ": a message box in place of its dialog" +
                                     (label ? ", \"" + label->text().toStdString() + "\"" : std::string()));
                }
                if (!qobject_cast<QFileDialog*>(&dialog) && FaultsIn(dialog, caption, faults))
                    return;
                if (auto* modal = qobject_cast<QDialog*>(&dialog))
                    modal->reject();
                else
                    dialog.close();
            });
            // Closing the deploy wizard before it has deployed asks first.
            if (caption == "Deploy to the Cloud...")
                ExpectMessage("cancel deployment", "YesButton");
            item->trigger();
            Settle();
            WaitForDialogs();
            EXPECT_EQ(opened.back(), caption);
        }
    }
};

TEST_F(MenuDialogs, EveryDialogOfTheMenusWorksByKeyboardAlone) {
    Run({"-NS"}, [&] {
        Menu("File|New|Console Application");
        std::vector<QAction*> items;
        for (QAction* top : MainWindow().findChild<QMenuBar*>()->actions())
            if (top->menu() && top->isVisible())
                CollectDialogItems(*top->menu(), items);
        EXPECT_GT(items.size(), 10u);
        TStrings faults;
        CheckDialogsOf(items, faults);
        EXPECT_THAT(faults, testing::IsEmpty()) << Join(faults, "\n");
        ExpectMessage("Save changes to project Project1?", "NoButton");
    });
}

TEST_F(MenuDialogs, EveryDialogOfTheLocalMenusWorksByKeyboardAlone) {
    Run({"-NS"}, [&] {
        Menu("File|New|Console Application");
        std::set<QMenu*> main;
        const std::function<void(QMenu&)> gather = [&](QMenu& menu) {
            main.insert(&menu);
            for (QAction* item : menu.actions())
                if (item->menu())
                    gather(*item->menu());
        };
        for (QAction* top : MainWindow().findChild<QMenuBar*>()->actions())
            if (top->menu())
                gather(*top->menu());
        std::vector<QAction*> items;
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* menu = dynamic_cast<TMenu*>(widget); menu && !main.contains(menu))
                CollectDialogItems(*menu, items);
        EXPECT_GT(items.size(), 3u);
        TStrings faults;
        CheckDialogsOf(items, faults);
        EXPECT_THAT(faults, testing::IsEmpty()) << Join(faults, "\n");
        ExpectMessage("Save changes to project Project1?", "NoButton");
    });
}

TEST_F(PascalProjects, NoLocalMenuUsesAnAcceleratorTwice) {
    Run({"-NS"}, [&] {
        Menu("File|New|Console Application");
        TStrings clashes, seen;
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* menu = dynamic_cast<TMenu*>(widget)) {
                menu->Update();
                seen.push_back(menu->objectName().toStdString());
                TAcceleratorCheck check(seen.back());
                check.AddItems(*menu);
                clashes.insert(clashes.end(), check.Clashes().begin(), check.Clashes().end());
            }
        EXPECT_THAT(seen, testing::IsSupersetOf({"EditorLocalMenu", "FormPopupMenu", "MsgViewPopupMenu"}));
        // The Tool Palette's menu has always had these two on A; users know them by those letters.
        std::erase(clashes, "popPalette: &Add New Category... / &Auto Collapse Categories");
        EXPECT_THAT(clashes, testing::IsEmpty());
        ExpectMessage("Save changes to project Project1?", "NoButton");
    });
}

}  // namespace
