#include <gtest/gtest.h>

#include <QImageReader>
#include <QImageWriter>

#include "base/Files.h"
#include "tavrin/services/about/ProductArt.h"
#include "tests/support/Gui.h"
#include "ui/Application.h"
#include "ui/QtText.h"

using namespace tavrin;

namespace {

QImage Pixels(const QPixmap& picture) {
    return picture.toImage().convertToFormat(QImage::Format_RGB32);
}

/// A picture unlike the drawn one, under the label that the file already has.
void RepaintKept(const std::string& file, const QString& drawnFor) {
    QImage red(600, 340, QImage::Format_RGB32);
    red.fill(Qt::red);
    QImageWriter writer(ToQt(file), "png");
    writer.setText("DrawnFor", drawnFor);
    ASSERT_TRUE(writer.write(red));
}

QString DrawnForOf(const std::string& file) {
    return QImageReader(ToQt(file), "png").text("DrawnFor");
}

class SplashPicture : public testing::Test {
protected:
    void SetUp() override {
        NeedApplication();
        FDrawn = Pixels(DefaultSplashPicture());
    }

    TTempDirectory FFolder;
    const std::string FFile = FFolder / "SplashPicture.png";
    QImage FDrawn;
};

TEST_F(SplashPicture, IsDrawnOnceThenReadFromTheFileThatIdleTimeWrote) {
    EXPECT_EQ(Pixels(KeptSplashPicture(FFile)), FDrawn);
    EXPECT_FALSE(FileExists(FFile)) << "written before the window was up";
    Application().Idle.Send();
    ASSERT_TRUE(FileExists(FFile));
    EXPECT_EQ(Pixels(KeptSplashPicture(FFile)), FDrawn);

    RepaintKept(FFile, DrawnForOf(FFile));
    EXPECT_EQ(Pixels(KeptSplashPicture(FFile)).pixel(0, 0), QColor(Qt::red).rgb());
}

TEST_F(SplashPicture, AFileOfAnotherKindOrDamagedIsDrawnAgainAndReplaced) {
    const std::function<void()> spoil[] = {
        [&] { RepaintKept(FFile, "an older version"); },
        [&] { WriteFile(FFile, "\x89PNG\r\n\x1a\n damaged"); },
        [&] { WriteFile(FFile, ""); },
    };
    for (const auto& kind : spoil) {
        kind();
        EXPECT_EQ(Pixels(KeptSplashPicture(FFile)), FDrawn);
        Application().Idle.Send();
        EXPECT_EQ(Pixels(KeptSplashPicture(FFile)), FDrawn);
        EXPECT_FALSE(DrawnForOf(FFile).isEmpty());
    }
}

TEST_F(SplashPicture, AFolderThatCannotBeWrittenLeavesTheDrawnPicture) {
    const std::string file = FFolder / "missing/folder/SplashPicture.png";
    EXPECT_EQ(Pixels(KeptSplashPicture(file)), FDrawn);
    EXPECT_NO_THROW(Application().Idle.Send());
    EXPECT_FALSE(FileExists(file));
}

}  // namespace
