#include <QDialog>
#include <QFileDialog>
#include <QMenuBar>

#include "tavrin/services/ui/BaseOptionsForm.h"
#include "tests/journeys/pascal/PascalProjects.h"
#include "tests/support/Accelerators.h"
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

/// The items of a menu and its submenus that open a dialog, as a user can choose them now.
void CollectDialogItems(QMenu& menu, std::vector<QAction*>& items) {
    if (auto* own = dynamic_cast<TMenu*>(&menu))
        own->Update();
    for (QAction* item : menu.actions()) {
        if (item->isSeparator() || !item->isVisible() || !item->isEnabled())
            continue;
        if (item->menu())
            CollectDialogItems(*item->menu(), items);
        else if (item->text().endsWith("...") && !OpensNoDialog(*item))
            items.push_back(item);
    }
}

/// In each page of an options dialog, or in the one face of any other.
TStrings ClashesIn(QWidget& dialog, const std::string& item) {
    const std::string title = item + " (" + dialog.windowTitle().toStdString() + ")";
    // Load Process keeps the user on its first page until a program is named.
    auto* options = dynamic_cast<TBaseOptionsForm*>(&dialog);
    if (!options || dialog.windowTitle() == "Load Process") {
        TAcceleratorCheck check(title);
        check.AddShown(dialog);
        return check.Clashes();
    }
    TStrings clashes;
    for (TPropertySheet* sheet : options->Pages().Sheets()) {
        options->Pages().SetActivePage(sheet);
        QApplication::processEvents();
        TAcceleratorCheck check(title + " " + options->GetCurrentArea());
        check.AddShown(dialog);
        clashes.insert(clashes.end(), check.Clashes().begin(), check.Clashes().end());
    }
    return clashes;
}

TEST_F(PascalProjects, NoDialogOfTheMenusUsesAnAcceleratorTwice) {
    Run({"-NS"}, [&] {
        Menu("File|New|Console Application");
        std::vector<QAction*> items;
        for (QAction* top : MainWindow().findChild<QMenuBar*>()->actions())
            if (top->menu() && top->isVisible())
                CollectDialogItems(*top->menu(), items);
        EXPECT_GT(items.size(), 10u);

        TStrings clashes, opened;
        for (QAction* item : items) {
            const std::string caption = item->text().toStdString();
            ExpectDialog("", [&](QWidget& dialog) {
                opened.push_back(caption);
                if (!qobject_cast<QFileDialog*>(&dialog)) {
                    const TStrings found = ClashesIn(dialog, caption);
                    clashes.insert(clashes.end(), found.begin(), found.end());
                }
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
        EXPECT_THAT(clashes, testing::IsEmpty());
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
