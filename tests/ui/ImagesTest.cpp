#include "ui/Images.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmapCache>

#include "base/Environment.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "tests/support/Gui.h"
#include "ui/QtText.h"

namespace {

QImage Drawn(const QIcon& icon, QIcon::Mode mode) {
    return icon.pixmap(22, mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

/// The file of the cache folder that holds the icon's picture, or none.
std::string DrawnFile(std::string_view icon) {
    const std::string folder = JoinPath(CacheDirectory(), "Olvanta/icons");
    for (const TFileInfo& file : ListDirectory(folder))
        if (const std::string path = JoinPath(folder, file.Name);
            file.IsRegular && QImage(ToQt(path)).text("Lintera icon").contains(ToQt(icon)))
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
    // Written once the program is idle.
    ASSERT_TRUE(WaitUntil([] { return !DrawnFile("/document-open.svg").empty(); }));
    const std::string file = DrawnFile("/document-open.svg");
    QImage kept(ToQt(file));
    ASSERT_EQ(kept.convertToFormat(QImage::Format_ARGB32), drawn);

    // What the file holds is what the next start shows, without drawing it.
    QImage marked = kept;
    marked.fill(Qt::red);
    marked.setText("Lintera icon", kept.text("Lintera icon"));
    ASSERT_TRUE(marked.save(ToQt(file), "PNG"));
    QPixmapCache::clear();
    EXPECT_EQ(Drawn(ThemeIcon("document-open"), QIcon::Normal).pixel(0, 0), QColor(Qt::red).rgb());

    // One that holds another key, or is damaged, is drawn again.
    marked.setText("Lintera icon", "another file");
    ASSERT_TRUE(marked.save(ToQt(file), "PNG"));
    QPixmapCache::clear();
    EXPECT_EQ(Drawn(ThemeIcon("document-open"), QIcon::Normal), drawn);
    WriteFile(file, "damaged");
    QPixmapCache::clear();
    EXPECT_EQ(Drawn(ThemeIcon("document-open"), QIcon::Normal), drawn);
}
