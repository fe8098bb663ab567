#include "ui/Images.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmapCache>
#include <cstring>

#include "base/Environment.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "tests/support/Gui.h"

namespace {

QImage Drawn(const QIcon& icon, QIcon::Mode mode) {
    return icon.pixmap(22, mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

/// The file of the cache folder that keeps the icon's picture, or none; not the temporary one of a write under way.
std::string DrawnFile(std::string_view icon) {
    const std::string folder = JoinPath(CacheDirectory(), "Olvanta/icons");
    for (const TFileInfo& file : ListDirectory(folder))
        if (const std::string path = JoinPath(folder, file.Name);
            file.IsRegular && !file.Name.starts_with('.') && ReadFile(path).substr(0, ReadFile(path).find('\n')).find(icon) != std::string::npos)
            return path;
    return {};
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

TEST(Images, AnIconDrawnOnceIsReadBackFromTheCacheFolderWhileItsKeyStillHolds) {
    NeedApplication();
    const QImage drawn = Drawn(ThemeIcon("document-open"), QIcon::Normal);
    // Written once the program is idle: the key, a line of its own, then the pixels.
    ASSERT_TRUE(WaitUntil([] { return !DrawnFile("/document-open.svg").empty(); }));
    const std::string file = DrawnFile("/document-open.svg");
    const std::string kept = ReadFile(file);
    const size_t pixels = kept.find('\n') + 1;
    ASSERT_EQ(kept.size() - pixels, size_t{22 * 22 * 4});

    // What the file holds is what the next start shows, without drawing it.
    std::string red = kept;
    for (size_t at = pixels; at < red.size(); at += 4) {
        const QRgb pixel = qRgb(255, 0, 0);
        std::memcpy(red.data() + at, &pixel, 4);
    }
    WriteFile(file, red);
    QPixmapCache::clear();
    EXPECT_EQ(Drawn(ThemeIcon("document-open"), QIcon::Normal).pixel(0, 0), qRgb(255, 0, 0));

    // One that holds another key, or is cut short, is drawn again.
    std::string otherKey = red;
    otherKey[pixels - 2] ^= 1;
    for (const std::string& bytes : {otherKey, red.substr(0, red.size() - 4), std::string("damaged")}) {
        WriteFile(file, bytes);
        QPixmapCache::clear();
        EXPECT_EQ(Drawn(ThemeIcon("document-open"), QIcon::Normal), drawn);
    }
}
