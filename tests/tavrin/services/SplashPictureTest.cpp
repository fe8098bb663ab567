#include <gtest/gtest.h>

#include <QImage>

#include "base/Files.h"
#include "base/WritesAside.h"
#include "tavrin/services/about/ProductArt.h"
#include "tests/support/Gui.h"
#include "ui/Application.h"

using namespace tavrin;

namespace {

QImage Pixels(const QPixmap& picture) {
    return picture.toImage().convertToFormat(QImage::Format_RGB32);
}

/// The two lines that say what the kept pixels were drawn for and how many there are.
std::string HeaderOf(const std::string& file) {
    const std::string bytes = ReadFile(file);
    return bytes.substr(0, bytes.find('\n', bytes.find('\n') + 1) + 1);
}

/// Pixels unlike the drawn ones, under the header given.
void RepaintKept(const std::string& file, const std::string& header) {
    QImage red(600, 340, QImage::Format_ARGB32_Premultiplied);
    red.fill(Qt::red);
    WriteFile(file, header + std::string(reinterpret_cast<const char*>(red.constBits()), red.sizeInBytes()));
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
    EXPECT_EQ(Pixels(KeptSplashPicture(FFile)), FDrawn) << "read while on its way to the disk";
    FinishWritesAside();
    ASSERT_TRUE(FileExists(FFile));
    EXPECT_EQ(Pixels(KeptSplashPicture(FFile)), FDrawn);

    const std::string header = HeaderOf(FFile);
    EXPECT_TRUE(header.ends_with("\n600 340\n")) << header;
    RepaintKept(FFile, header);
    EXPECT_EQ(Pixels(KeptSplashPicture(FFile)).pixel(0, 0), QColor(Qt::red).rgb());
}

TEST_F(SplashPicture, AFileOfAnotherKindOrDamagedIsDrawnAgainAndReplaced) {
    KeptSplashPicture(FFile);
    Application().Idle.Send();
    FinishWritesAside();
    const std::string header = HeaderOf(FFile), pixels = ReadFile(FFile).substr(header.size());
    const std::function<void()> spoil[] = {
        [&] { RepaintKept(FFile, "an older version\n600 340\n"); },
        [&] { WriteFile(FFile, header + pixels.substr(1)); },  // cut short
        [&] { WriteFile(FFile, header.substr(0, header.find('\n') + 1) + "600 0\n"); },
        [&] { WriteFile(FFile, header.substr(0, header.find('\n') + 1) + "-600 -340\n" + pixels); },
        [&] { WriteFile(FFile, header.substr(0, header.find('\n') + 1) + "2147483647 2147483647\n" + pixels); },
        [&] { WriteFile(FFile, header.substr(0, header.find('\n') + 1) + "many\n" + pixels); },
        [&] { WriteFile(FFile, ""); },
    };
    for (const auto& kind : spoil) {
        kind();
        EXPECT_EQ(Pixels(KeptSplashPicture(FFile)), FDrawn);
        Application().Idle.Send();
        FinishWritesAside();
        EXPECT_EQ(Pixels(KeptSplashPicture(FFile)), FDrawn);
        EXPECT_EQ(HeaderOf(FFile), header);
    }
}

TEST_F(SplashPicture, AFolderThatCannotBeWrittenLeavesTheDrawnPicture) {
    const std::string file = FFolder / "missing/folder/SplashPicture.png";
    EXPECT_EQ(Pixels(KeptSplashPicture(file)), FDrawn);
    EXPECT_NO_THROW(Application().Idle.Send());
    EXPECT_NO_THROW(FinishWritesAside());
    EXPECT_FALSE(FileExists(file));
}

}  // namespace
