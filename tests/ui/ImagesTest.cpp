#include "ui/Images.h"

#include <link.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPixmapCache>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>

#include "base/Environment.h"
#include "base/EnvironmentVariables.h"
#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Resources.h"
#include "base/Text.h"
#include "base/WritesAside.h"
#include "tests/support/Gui.h"
#include "tests/support/ThreadsMade.h"

namespace {

QImage Drawn(const QIcon& icon, QIcon::Mode mode) {
    return icon.pixmap(22, mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

/// The file of the cache folder that keeps the icon's picture, or none; not the temporary one of a write under way.
std::string DrawnFile(std::string_view icon) {
    const std::string folder = JoinPath(CacheDirectory(), "Olvanta/icons");
    for (const TFileInfo& file : ListDirectory(folder))
        if (const std::string path = JoinPath(folder, file.Name);
            file.IsRegular && !file.Name.starts_with('.') &&
            ReadFile(path).substr(0, ReadFile(path).find('\n')).find(icon) != std::string::npos)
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

// Each paint of an icon at a size and in a mode draws the picture made for them the first time, and looks no further:
// not even at the pixmap cache, which may have let it go.
TEST(Images, AnIconIsDrawnAtEachPaintFromThePictureMadeOnceForItsSizeAndMode) {
    NeedApplication();
    const QIcon icon = ThemeIcon("edit-copy");
    const QPixmap normal = icon.pixmap(16), faded = icon.pixmap(16, QIcon::Disabled), larger = icon.pixmap(22);
    EXPECT_NE(normal.cacheKey(), faded.cacheKey());
    EXPECT_NE(normal.cacheKey(), larger.cacheKey());
    EXPECT_EQ(larger.size(), QSize(22, 22));
    QPixmapCache::clear();
    EXPECT_EQ(icon.pixmap(16).cacheKey(), normal.cacheKey());
    EXPECT_EQ(icon.pixmap(16, QIcon::Disabled).cacheKey(), faded.cacheKey());
    EXPECT_EQ(icon.pixmap(16, QIcon::Active).cacheKey(), normal.cacheKey());  // only a disabled one is faded
    EXPECT_EQ(icon.pixmap(22).cacheKey(), larger.cacheKey());
}

// Read back at the next start, which the test of the pictures kept at an earlier start shows.
TEST(Images, AnIconDrawnOnceIsWrittenToTheCacheFolderAsItsKeyAndItsPixels) {
    NeedApplication();
    const QImage drawn =
        ThemeIcon("document-open").pixmap(22).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Written once the program is idle: the key, a line of its own, then the pixels.
    ASSERT_TRUE(WaitUntil([] { return !DrawnFile("/document-open.svg").empty(); }));
    const std::string kept = ReadFile(DrawnFile("/document-open.svg"));
    const size_t pixels = kept.find('\n') + 1;
    EXPECT_TRUE(kept.substr(0, pixels).ends_with(" 22\n")) << kept.substr(0, pixels);
    ASSERT_EQ(kept.size() - pixels, size_t{22 * 22 * 4});
    EXPECT_EQ(std::memcmp(kept.data() + pixels, drawn.constBits(), 22 * 22 * 4), 0);
}

namespace {

/// Ends the process that a test runs apart in, telling why.
[[noreturn]] void Fail(const char* why) {
    std::fputs(why, stderr);
    std::_Exit(EXIT_FAILURE);
}

/// The folder that the drawn icons are kept in, made.
std::string IconCacheFolder() {
    const std::string folder = JoinPath(CacheDirectory(), "Olvanta/icons");
    ForceDirectories(folder);
    return folder;
}

/// What the file system tells of the program's own icon, whose pictures the tests keep.
TFileInfo OwnIconInfo(const std::string& source) {
    const auto info = GetFileInfo(source);
    if (!info)
        Fail("The program's own icon is missing");
    return *info;
}

/// In a process of its own, whose first icon reads the cache folder ahead: a picture kept at an earlier start is
/// shown as it was kept, while its key holds, and one whose source changed since, or whose file holds another key or
/// is cut short, is drawn again, whichever of the copy read ahead and the file answers.
void ShowThePicturesKeptAtAnEarlierStart() {
    NeedApplication();
    const std::string source = ResourcePath("icons/lintera.svg");
    const auto info = OwnIconInfo(source);
    const std::string folder = IconCacheFolder();
    // Named as a start names them, after their keys.
    enum class TDamage { None, OtherKey, CutShort };
    auto keep = [&](TTimeStamp modified, int pixels, TDamage damage = TDamage::None) {
        const std::string key =
            Format("%s %s %s %d", source, std::to_string(modified), std::to_string(info.Size), pixels);
        std::string bytes = key + '\n';
        if (damage == TDamage::OtherKey)
            bytes[bytes.size() - 3] ^= 1;
        const QRgb red = qRgb(255, 0, 0);
        for (int pixel = 0; pixel < pixels * pixels; ++pixel)
            bytes.append(reinterpret_cast<const char*>(&red), sizeof red);
        if (damage == TDamage::CutShort)
            bytes.resize(bytes.size() - 4);
        WriteFile(JoinPath(folder, IntToHex(std::hash<std::string>{}(key), 16) + ".icon"), bytes);
    };
    keep(info.Modified, 22);
    keep(info.Modified - 1, 32);
    keep(info.Modified, 16, TDamage::OtherKey);
    keep(info.Modified, 48, TDamage::CutShort);
    const QIcon icon = ThemeIcon("lintera");
    if (icon.pixmap(22).toImage().pixel(11, 11) != qRgb(255, 0, 0))
        Fail("The picture kept at an earlier start was not shown");
    if (icon.pixmap(32).toImage().pixel(0, 0) == qRgb(255, 0, 0))
        Fail("A picture kept before its source changed was shown");
    if (icon.pixmap(16).toImage().pixel(0, 0) == qRgb(255, 0, 0))
        Fail("A picture kept under another key was shown");
    if (icon.pixmap(48).toImage().pixel(0, 0) == qRgb(255, 0, 0))
        Fail("A picture cut short was shown");
    std::_Exit(EXIT_SUCCESS);
}

/// Whether a thread of the process bears the name. A thread listed may end before its name is read.
bool ThreadRuns(std::string_view name) {
    for (const TFileInfo& task : ListDirectory("/proc/self/task")) {
        std::string comm;
        try {
            comm = ReadFile(Format("/proc/self/task/%s/comm", task.Name));
        } catch (const EOSError&) {
            continue;
        }
        if (Trim(comm) == name)
            return true;
    }
    return false;
}

/// In a process of its own, whose first icon reads a cache folder of thousands of pictures ahead: the event loop's end
/// stops the reader and waits for it, and an icon made after that starts no reader again, which would leave idle work
/// behind that no event loop runs.
void EndTheEventLoopWhileTheDrawnIconsAreRead() {
    NeedApplication();
    const std::string folder = IconCacheFolder();
    // Written plainly: a safe write of each would wait for the disk thousands of times.
    const std::string pixels(48 * 48 * 4, '\0');
    for (int picture = 0; picture < 3'000; ++picture) {
        const std::string bytes = Format("/kept/%d.svg 1 1 48\n", picture) + pixels;
        std::FILE* file = std::fopen(JoinPath(folder, Format("%d.icon", picture)).c_str(), "wb");
        if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0)
            Fail("The cache folder could not be filled");
    }
    const QIcon first = ThemeIcon("document-save");
    // The reader names its thread once it runs.
    if (!WaitUntil([] { return ThreadRuns("Drawn icons"); }))
        Fail("The folder was not read ahead");
    QTimer::singleShot(0, &Application(), &QCoreApplication::quit);
    Application().exec();
    if (ThreadRuns("Drawn icons"))
        Fail("The reader ran on after the event loop ended");
    const QIcon later = ThemeIcon("document-open");
    if (ThreadRuns("Drawn icons") || Application().Idle.HasHandlers())
        Fail("An icon made after the event loop ended started the reader again");
    std::_Exit(EXIT_SUCCESS);
}

/// In a process of its own: a picture read ahead from the cache folder and first asked for after the program went
/// idle, as a menu's is, comes from memory; the folder is not looked at again, here where its file went meanwhile.
void ShowAPictureReadAheadLongAfterTheStart() {
    NeedApplication();
    const std::string source = ResourcePath("icons/lintera.svg");
    const auto info = OwnIconInfo(source);
    const std::string folder = IconCacheFolder();
    const std::string key = Format("%s %s %s %d", source, std::to_string(info.Modified), std::to_string(info.Size), 22);
    std::string bytes = key + '\n';
    const QRgb red = qRgb(255, 0, 0);
    for (int pixel = 0; pixel < 22 * 22; ++pixel)
        bytes.append(reinterpret_cast<const char*>(&red), sizeof red);
    const std::string file = JoinPath(folder, IntToHex(std::hash<std::string>{}(key), 16) + ".icon");
    WriteFile(file, bytes);
    const QIcon first = ThemeIcon("document-save");
    // The reader may be done before it is seen.
    WaitUntil([] { return ThreadRuns("Drawn icons"); }, TMilliseconds(2'000));
    if (!WaitUntil([] { return !ThreadRuns("Drawn icons"); }))
        Fail("The folder's reader did not end");
    // Idle, with nothing left to do then.
    if (!WaitUntil([] { return !Application().Idle.HasHandlers(); }))
        Fail("Idle work was left behind");
    DeleteFile(file);
    if (ThemeIcon("lintera").pixmap(22).toImage().pixel(11, 11) != red)
        Fail("The picture read ahead was looked for in the folder again");
    std::_Exit(EXIT_SUCCESS);
}

/// In a process of its own, with a theme of its own: the files of icons made, as a menu makes its icons before it is
/// shown, are looked up on a kept thread, so that asking for them later asks the disk nothing, here where the
/// files went meanwhile; an icon that was never made is looked for.
void FindTheFilesOfIconsMadeBeforeTheyAreShown() {
    const TTempDirectory home;
    const std::string theme = home / "data/icons/breeze";
    for (const std::string file : {"actions/16/step-in.svg", "actions/32/step-in.svg", "places/22/step-in.svg",
                                   "actions/22/step-over.svg", "actions/16/never-made.svg"}) {
        ForceDirectories(ExtractFileDir(JoinPath(theme, file)));
        WriteFile(JoinPath(theme, file), "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'/>");
    }
    SetProcessEnvironmentVariable("XDG_DATA_HOME", home / "data");
    SetProcessEnvironmentVariable("XDG_CACHE_HOME", home / "cache");
    NeedApplication();
    const QIcon icons[] = {ThemeIcon("step-in"), ThemeIcon("step-over")};
    const bool lookedUp = WaitUntil([] { return ThemeIconFilesLookedUp(); });
    DeleteTree(theme);
    const bool found = ThemeIconExists("step-in") && ThemeIconExists("step-over");
    const bool neverMadeFound = ThemeIconExists("never-made");
    DeleteTree(home.Path());
    if (!lookedUp)
        Fail("The icons' files were not looked up");
    if (!found)
        Fail("The file of an icon made before was looked for on the disk again");
    if (neverMadeFound)
        Fail("An icon that was never made was not looked for");
    std::_Exit(EXIT_SUCCESS);
}

/// In a process of its own, with a theme of its own: an icon made once the theme is listed has its file looked up on
/// a kept thread, and the main thread makes none for it, as making one waits for the system loader's lock.
void LookUpTheFileOfAnIconMadeOnceTheThemeIsListed() {
    const TTempDirectory home;
    const std::string theme = home / "data/icons/breeze";
    for (const std::string file : {"actions/16/step-in.svg", "actions/22/step-over.svg"}) {
        ForceDirectories(ExtractFileDir(JoinPath(theme, file)));
        WriteFile(JoinPath(theme, file), "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'/>");
    }
    SetProcessEnvironmentVariable("XDG_DATA_HOME", home / "data");
    SetProcessEnvironmentVariable("XDG_CACHE_HOME", home / "cache");
    NeedApplication();
    const QIcon first = ThemeIcon("step-in");
    if (!WaitUntil([] { return ThemeIconFilesLookedUp(); }))
        Fail("The theme was not listed");
    const int made = ThreadsMadeOnTheMainThread;
    const QIcon second = ThemeIcon("step-over");
    const bool lookedUp = WaitUntil([] { return ThemeIconFilesLookedUp(); });
    const int madeForIt = ThreadsMadeOnTheMainThread - made;
    DeleteTree(theme);
    const bool found = ThemeIconExists("step-over");
    DeleteTree(home.Path());
    if (!lookedUp)
        Fail("The icon's file was not looked up");
    if (madeForIt != 0)
        Fail("The main thread made a thread to look the icon's file up");
    if (!found)
        Fail("The file of an icon made before was looked for on the disk again");
    std::_Exit(EXIT_SUCCESS);
}

/// In a process of its own, with the theme and the cache folder below the home, as a start of the IDE has them: an
/// icon made waits for the theme's listing, which is kept for the next start; says whether the theme has the name.
void ListTheThemeAndLookFor(const std::string& home, const char* name, bool expected) {
    SetProcessEnvironmentVariable("XDG_DATA_HOME", home + "/data");
    SetProcessEnvironmentVariable("XDG_CACHE_HOME", home + "/cache");
    NeedApplication();
    const QIcon icon = ThemeIcon(name);
    if (!WaitUntil([] { return ThemeIconFilesLookedUp(); }))
        Fail("The theme was not listed");
    const bool found = ThemeIconExists(name);
    FinishWritesAside();
    if (found != expected)
        Fail(expected ? "An icon file of the theme was not found" : "An icon file that the theme lacks was found");
    std::_Exit(EXIT_SUCCESS);
}

int ImagePluginsMapped() {
    int count = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* found) {
            *static_cast<int*>(found) +=
                std::string_view(info->dlpi_name).find("/imageformats/") != std::string_view::npos;
            return 0;
        },
        &count);
    return count;
}

/// How a writer of pictures ends, in the process of its own that it runs in: what it wrote of a null picture is
/// nothing, and no image plugin was loaded for any of it.
[[noreturn]] void EndWithNoBytesForANullPictureAndNoPlugin(const std::string& nullPicture) {
    if (!nullPicture.empty())
        Fail("A null picture gave bytes");
    if (ImagePluginsMapped() != 0)
        Fail("An image plugin was loaded");
    std::_Exit(EXIT_SUCCESS);
}

/// Runs `body`, which ends its process with success once its checks pass, in a process of its own.
void ExpectSucceedsInAProcessOfItsOwn(void (*body)()) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(body(), testing::ExitedWithCode(EXIT_SUCCESS), "");
}

/// Pictures of each kind written as PNG come back as they were, and no image plugin is loaded for it.
void WritePicturesAsPng() {
    NeedApplication();
    QImage clear(3, 2, QImage::Format_ARGB32);
    clear.fill(QColor(10, 200, 30, 128));
    clear.setPixelColor(2, 1, QColor(255, 0, 0, 0));
    QImage opaque(5, 4, QImage::Format_RGB32);
    opaque.fill(QColor(1, 2, 3));
    opaque.setPixelColor(4, 3, QColor(250, 128, 7));
    const QImage premultiplied = clear.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (const QImage& image : {clear, opaque, premultiplied, opaque.convertToFormat(QImage::Format_Grayscale8)}) {
        const std::string png = EncodePng(image);
        // Both as a pixmap holds them.
        const QImage back = DecodeImage(png).toImage().convertToFormat(QImage::Format_ARGB32);
        if (back != QPixmap::fromImage(image).toImage().convertToFormat(QImage::Format_ARGB32))
            Fail(Format("A picture of format %d came back changed", int(image.format())).c_str());
    }
    EndWithNoBytesForANullPictureAndNoPlugin(EncodePng(QImage()));
}

TEST(Images, APictureWrittenAsPngComesBackAsItWasWithoutLoadingAnImagePlugin) {
    ExpectSucceedsInAProcessOfItsOwn(WritePicturesAsPng);
}

/// Opaque pictures written as bitmap files, of widths whose rows need each padding, come back as they were, and no
/// image plugin is loaded for it.
void WritePicturesAsBmp() {
    NeedApplication();
    for (const QSize size : {QSize(1, 1), QSize(2, 3), QSize(3, 2), QSize(4, 1), QSize(5, 4)}) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(1, 2, 3));
        image.setPixelColor(0, 0, QColor(250, 128, 7));
        image.setPixelColor(size.width() - 1, size.height() - 1, QColor(9, 100, 200));
        const std::string bmp = EncodeBmp(image);
        if (!bmp.starts_with("BM") || bmp.size() != 54 + size_t((size.width() * 3 + 3) / 4 * 4 * size.height()))
            Fail(Format("A picture of %dx%d gave a file of %d bytes", size.width(), size.height(), int(bmp.size()))
                     .c_str());
        if (DecodeImage(bmp).toImage().convertToFormat(QImage::Format_RGB32) != image)
            Fail(Format("A picture of %dx%d came back changed", size.width(), size.height()).c_str());
    }
    EndWithNoBytesForANullPictureAndNoPlugin(EncodeBmp(QImage()));
}

TEST(Images, APictureWrittenAsABitmapFileComesBackAsItWasWithoutLoadingAnImagePlugin) {
    ExpectSucceedsInAProcessOfItsOwn(WritePicturesAsBmp);
}

/// A bitmap of a resource (a bitmap file without its file header) and picture files read by the kinds they are
/// given or named for load no image plugin; a file named for another kind than it holds is still read.
void ReadPicturesByTheirKinds() {
    NeedApplication();
    QImage image(5, 4, QImage::Format_RGB32);
    image.fill(QColor(1, 2, 3));
    image.setPixelColor(4, 3, QColor(250, 128, 7));
    constexpr size_t FileHeaderSize = 14;
    if (ReadImage(EncodeBmp(image).substr(FileHeaderSize), "DIB").convertToFormat(QImage::Format_RGB32) != image)
        Fail("A resource's bitmap came back changed");
    char folder[] = "/tmp/images-test-XXXXXX";
    if (!mkdtemp(folder))
        Fail("No folder for the files");
    const std::string png = std::string(folder) + "/picture.PNG", named = std::string(folder) + "/picture.gif";
    WriteFile(png, EncodePng(image));
    WriteFile(named, EncodePng(image));
    if (ReadImageFile(png).convertToFormat(QImage::Format_RGB32) != image ||
        ReadImageFile(png, QSize(10, 8)).size() != QSize(10, 8))
        Fail("A file read by its kind came back changed");
    if (ImagePluginsMapped() != 0)
        Fail("An image plugin was loaded");
    if (ReadImageFile(named).convertToFormat(QImage::Format_RGB32) != image)
        Fail("A file named for another kind was not read");
    std::filesystem::remove_all(folder);
    std::_Exit(EXIT_SUCCESS);
}

TEST(Images, APictureOfAKindThatIsKnownIsReadWithoutLoadingAnImagePlugin) {
    ExpectSucceedsInAProcessOfItsOwn(ReadPicturesByTheirKinds);
}

TEST(Images, APictureKeptAtAnEarlierStartIsShownWhileItsSourceIsAsItWas) {
    ExpectSucceedsInAProcessOfItsOwn(ShowThePicturesKeptAtAnEarlierStart);
}

TEST(Images, APictureReadAheadAndAskedForLongAfterTheStartComesFromMemory) {
    ExpectSucceedsInAProcessOfItsOwn(ShowAPictureReadAheadLongAfterTheStart);
}

TEST(Images, TheEventLoopsEndStopsTheReaderOfTheDrawnIconsForGood) {
    ExpectSucceedsInAProcessOfItsOwn(EndTheEventLoopWhileTheDrawnIconsAreRead);
}

TEST(Images, TheFilesOfIconsMadeAreLookedUpAheadOfTheirFirstShowing) {
    ExpectSucceedsInAProcessOfItsOwn(FindTheFilesOfIconsMadeBeforeTheyAreShown);
}

TEST(Images, TheFileOfAnIconMadeOnceTheThemeIsListedIsLookedUpByAKeptThread) {
    ExpectSucceedsInAProcessOfItsOwn(LookUpTheFileOfAnIconMadeOnceTheThemeIsListed);
}

TEST(Images, TheThemesListingIsKeptForTheNextStartUntilOneOfItsFoldersChanges) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Each start is a process that runs this body again: it takes the first one's home by its name.
    std::optional<TTempDirectory> made;
    std::string home = GetEnvironmentVariable("IMAGES_TEST_THEME_HOME");
    if (home.empty()) {
        home = made.emplace().Path();
        SetProcessEnvironmentVariable("IMAGES_TEST_THEME_HOME", home);
        ForceDirectories(home + "/data/icons/breeze/actions/16");
        WriteFile(home + "/data/icons/breeze/actions/16/step-in.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>");
    }
    const std::filesystem::path folder = home + "/data/icons/breeze/actions/16";
    EXPECT_EXIT(ListTheThemeAndLookFor(home, "step-in", true), testing::ExitedWithCode(EXIT_SUCCESS), "");

    // With nothing changed the next start takes the kept listing, which it does not write again.
    const std::string keptFile = home + "/cache/Olvanta/icon-theme";
    const auto inode = [&] {
        struct stat status{};
        return stat(keptFile.c_str(), &status) == 0 ? status.st_ino : 0;
    };
    const auto kept = inode();
    ASSERT_NE(kept, 0U) << "the listing was not kept";
    EXPECT_EXIT(ListTheThemeAndLookFor(home, "step-in", true), testing::ExitedWithCode(EXIT_SUCCESS), "");
    EXPECT_EQ(inode(), kept) << "the theme was listed again though no folder changed";

    // A file that comes with the folder's time set back to what it was, as a copy that keeps the times has it, is
    // seen all the same.
    const auto listedAt = std::filesystem::last_write_time(folder);
    WriteFile((folder / "late-one.svg").string(), "<svg xmlns='http://www.w3.org/2000/svg'/>");
    std::filesystem::last_write_time(folder, listedAt);
    EXPECT_EXIT(ListTheThemeAndLookFor(home, "late-one", true), testing::ExitedWithCode(EXIT_SUCCESS), "");

    // So is one in a folder that an install put in the place of the old one, with the old one's time. Each start
    // does this again, as it runs the body again.
    std::filesystem::remove_all(home + "/old-actions");
    std::filesystem::rename(folder, home + "/old-actions");
    std::filesystem::copy(home + "/old-actions", folder);
    WriteFile((folder / "installed.svg").string(), "<svg xmlns='http://www.w3.org/2000/svg'/>");
    std::filesystem::last_write_time(folder, std::filesystem::last_write_time(home + "/old-actions"));
    EXPECT_EXIT(ListTheThemeAndLookFor(home, "installed", true), testing::ExitedWithCode(EXIT_SUCCESS), "");
    SetProcessEnvironmentVariable("IMAGES_TEST_THEME_HOME", std::nullopt);
}

bool PluginMapped(std::string_view library) {
    return ReadFile("/proc/self/maps").find(library) != std::string::npos;
}

std::string Encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes.toStdString();
}

}  // namespace

TEST(Images, APictureIsDecodedByTheKindItsBytesSayAndOnlyThatKindsPluginLoads) {
    NeedApplication();
    // Written out by hand: writing a picture through the library asks every plugin whether it writes one.
    const std::string png(
        "\x89\x50\x4E\x47\x0D\x0A\x1A\x0A\x00\x00\x00\x0D\x49\x48\x44\x52\x00\x00\x00\x07\x00\x00\x00"
        "\x05\x08\x02\x00\x00\x00\x06\xF8\x61\x8F\x00\x00\x00\x10\x49\x44\x41\x54\x78\xDA\x63\x60\x68"
        "\x68\xC0\x82\x68\x24\x0A\x00\x74\x57\x23\x01\xD6\x28\x99\x0A\x00\x00\x00\x00\x49\x45\x4E\x44"
        "\xAE\x42\x60\x82",
        73);
    // A picture the decoder reads itself asks no plugin of the others.
    const bool gifLoaded = PluginMapped("libqgif.so");
    EXPECT_EQ(DecodeImage(png).size(), QSize(7, 5));
    if (!gifLoaded)
        EXPECT_FALSE(PluginMapped("libqgif.so"));

    QImage image(7, 5, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    for (const char* format : {"PNG", "JPEG", "BMP", "ICO"})
        EXPECT_EQ(DecodeImage(Encoded(image, format)).size(), QSize(7, 5)) << format;
    // Bytes of no known kind are still tried against every decoder, and damaged ones are refused.
    EXPECT_THROW(DecodeImage(png.substr(0, 40)), EConvertError);
    EXPECT_THROW(DecodeImage("not a picture"), EConvertError);
    EXPECT_THROW(DecodeImage(""), EConvertError);
}
