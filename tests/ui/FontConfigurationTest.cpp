#include <gtest/gtest.h>

#include <QFontDatabase>

#include "tests/support/Gui.h"
#include "ui/FontConfiguration.h"

TEST(FontsAhead, EndWhetherTheApplicationsFontWasHandedOverOrNot) {
    NeedApplication();
    // Made before the application's font is known, as a program makes it first, and ended before it is: the worker
    // waits for the font after reading the configuration, and would wait on for ever.
    {
        const TFontsAhead unasked;
    }
    TFontsAhead fonts;
    fonts.ListFonts();
    fonts.Finish();
    fonts.Finish();
    EXPECT_FALSE(QFontDatabase::families().isEmpty());
}
