/*
 * Checks the library options page as a real widget: how its rows line up, and what it shows when
 * it is made for one platform. Both tests set up the application and its INI file before they
 * create the page.
 */
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QWidget>
#include <memory>

#include "controls/PropertySheets.h"
#include "pellam/personality/options/pages/OptionPages.h"
#include "plugin-api/Platforms.h"
#include "tavrin/services/AppStrs.h"
#include "tests/support/Gui.h"
#include "ui/Components.h"

namespace pellam {
namespace {

// Measured in the coordinates of the page, so that controls with different parents can be
// compared.
int Left(QWidget& page, const char* name) {
    return FindComponent<QWidget>(&page, name)->mapTo(&page, QPoint()).x();
}

int Right(QWidget& page, const char* name) {
    QWidget* control = FindComponent<QWidget>(&page, name);
    return control->mapTo(&page, QPoint(control->width(), 0)).x();
}

TEST(LibraryPage, TheRowBelowTheGroupLinesUpWithTheRowsInIt) {
    NeedApplication();
    InitAppIniFile();
    const std::unique_ptr<TPropertySheet> page(NewLibraryOptionsPage({}));
    page->resize(640, 400);
    page->show();
    // Positions are read only once the page is visible, because a Qt layout may not have placed
    // its children before that.
    ASSERT_TRUE(WaitUntil([&] { return page->isVisible(); }));
    EXPECT_EQ(Left(*page, "ecHppOutputDir"), Left(*page, "ecLibraryPath"));
    EXPECT_EQ(Right(*page, "bHppOutputDirectory"), Right(*page, "bDirSearch"));
}

TEST(LibraryPage, ThePlatformsPageIsTheLocalPlatformsAndNamedAfterIt) {
    NeedApplication();
    InitAppIniFile();
    const std::unique_ptr<TPropertySheet> page(NewLibraryOptionsPage(cLinux64Platform));
    EXPECT_EQ(page->Caption, cLinux64Platform);
    EXPECT_EQ(FindComponent<QGroupBox>(page.get(), "gbDirectories")->title(), "Directories - Linux64");
    EXPECT_THROW(NewLibraryOptionsPage(cWin32Platform), std::exception);
}

}  // namespace
}  // namespace pellam
