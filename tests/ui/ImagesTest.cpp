#include "ui/Images.h"

#include <gtest/gtest.h>

#include <QImage>

#include "tests/support/Gui.h"

namespace {

QImage Drawn(const QIcon& icon, QIcon::Mode mode) {
    return icon.pixmap(22, mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

TEST(Images, ADisabledIconIsTheDrawnOneFadedAndLeavesItAsItWas) {
    NeedApplication();
    const QIcon icon = ThemeIcon("document-save");
    // Asked for faded first, as a toolbar of disabled commands does.
    const QImage faded = Drawn(icon, QIcon::Disabled), drawn = Drawn(icon, QIcon::Normal);
    ASSERT_EQ(faded.size(), drawn.size());
    int opaque = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const int alpha = qAlpha(drawn.pixel(x, y));
            opaque += alpha == 255;
            EXPECT_NEAR(qAlpha(faded.pixel(x, y)), alpha * 0.3, 1.5) << x << "," << y;
        }
    EXPECT_GT(opaque, 0) << "the normal picture was faded too";
    EXPECT_EQ(Drawn(ThemeIcon("document-save"), QIcon::Normal), drawn);
}
