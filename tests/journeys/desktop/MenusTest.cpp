/*
 * Looks for accelerator letters used twice among items shown together. The first test goes from
 * the menu bar down through the visible submenus with CheckMenu, which adds its clashes to one
 * list; the second takes File|New alone and also wants a letter on each item.
 */
#include <QMenuBar>

#include "tests/journeys/desktop/DesktopJourney.h"
#include "tests/support/Accelerators.h"
#include "ui/Menus.h"

namespace {

void CheckMenu(QMenu& menu, const std::string& path, TStrings& clashes) {
    // Update comes before the items are read, so the check sees what it leaves in the menu; a
    // plain QMenu fails the cast and is read as it stands.
    if (auto* own = dynamic_cast<TMenu*>(&menu))
        own->Update();
    // Each menu gets a check of its own, so one letter in two menus is no clash.
    TAcceleratorCheck check(path);
    check.AddItems(menu);
    clashes.insert(clashes.end(), check.Clashes().begin(), check.Clashes().end());
    for (QAction* item : menu.actions())
        if (item->menu() && item->isVisible())
            CheckMenu(*item->menu(), path + "|" + item->text().toStdString(), clashes);
}

TEST_F(DesktopJourney, NoMenuUsesAnAcceleratorTwice) {
    Run({"-NS"}, [&] {
        auto* bar = MainWindow().findChild<QMenuBar*>();
        ASSERT_NE(bar, nullptr);
        TAcceleratorCheck top("menu bar");
        TStrings clashes;
        for (QAction* item : bar->actions())
            if (item->menu() && item->isVisible()) {
                top.Add(item->text());
                CheckMenu(*item->menu(), item->text().toStdString(), clashes);
            }
        EXPECT_THAT(top.Clashes(), testing::IsEmpty());
        EXPECT_THAT(clashes, testing::IsEmpty());
    });
}

TEST_F(DesktopJourney, EveryItemOfTheNewMenuHasALetterOfItsOwn) {
    Run({"-NS"}, [&] {
        TMenu* menu = FindMenu(&MainWindow(), "FileNewItem");
        ASSERT_NE(menu, nullptr);
        menu->Update();
        TAcceleratorCheck check("File|New");
        TStrings shown;
        for (const QAction* item : menu->actions())
            if (!item->isSeparator() && item->isVisible()) {
                shown.push_back(item->text().toStdString());
                EXPECT_NE(HotkeyOf(item->text()), 0) << shown.back();
                check.Add(item->text());
            }
        // Guards the loop above, which would pass on an empty menu.
        EXPECT_THAT(shown, testing::Contains("&Application"));
        EXPECT_THAT(check.Clashes(), testing::IsEmpty());
    });
}

}  // namespace
