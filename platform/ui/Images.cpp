#include "ui/Images.h"

#include <sys/stat.h>

#include <QApplication>
#include <QBitmap>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmapCache>
#include <QPointer>
#include <QStandardPaths>
#include <atomic>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "base/Environment.h"
#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Memory.h"
#include "base/Paths.h"
#include "base/Resources.h"
#include "base/Streams.h"
#include "base/Text.h"
#include "base/Threads.h"
#include "base/WritesAside.h"
#include "ui/Application.h"
#include "ui/QtText.h"

inline namespace tessel {
namespace {

const std::string& ThemeDirectory() {
    static const std::string directory = [] {
        const bool dark = QApplication::palette().color(QPalette::Window).lightness() < 128;
        return FromQt(QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                             dark ? "icons/breeze-dark" : "icons/breeze",
                                             QStandardPaths::LocateDirectory));
    }();
    return directory;
}

constexpr std::array DrawnSizes = {16, 22, 32, 48, 64};
constexpr std::array IconKinds = {"actions", "mimetypes",  "places",      "status", "emblems",
                                  "devices", "categories", "preferences", "apps"};

/// The theme's icon files, listed on a thread of their own as soon as the first icon is made. The first paint of
/// the window asks for dozens of icons, and each that the theme lacks would cost a look at every folder of it.
class TThemeListing {
public:
    /// On the main thread, which alone may ask where the theme lies.
    void Start() {
        if (FReader || ThemeDirectory().empty())
            return;
        FReader.emplace("Icon listing", [this, directory = ThemeDirectory(),
                                         keptFile =
                                             JoinPath(CacheDirectory(), "Olvanta/icon-theme")](TWorkerThread& thread) {
            const std::string key = KeyOf(directory);
            std::vector<uint64_t> places;
            if (auto kept = Kept(keptFile, key)) {
                places = std::move(*kept);
            } else {
                for (size_t kind = 0; kind < IconKinds.size(); ++kind)
                    for (size_t drawn = 0; drawn < DrawnSizes.size(); ++drawn) {
                        const std::string folder = Format("%s/%d", IconKinds[kind], DrawnSizes[drawn]);
                        std::error_code error;
                        for (std::filesystem::directory_iterator each(directory + "/" + folder, error), end;
                             !error && each != end && !thread.Terminated(); each.increment(error))
                            if (const std::string file = each->path().filename().string(); file.ends_with(".svg"))
                                places.push_back(Place(std::string_view(file).substr(0, file.size() - 4), kind, drawn));
                    }
                // A listing cut short would hide icons that are there.
                if (thread.Terminated())
                    return;
                std::ranges::sort(places);
                places.erase(std::ranges::unique(places).begin(), places.end());
                Keep(keptFile, key, places);
            }
            places.shrink_to_fit();
            FPlaces = std::move(places);
            FListed.store(true, std::memory_order_release);
            // Listing the folders made some 13 MB of names and paths in passing, whose pages this thread's arena would
            // keep: about 400 kB.
            GiveBackFreedMemory();
            FListedNow();
        });
    }
    bool Listed() const { return FListed.load(std::memory_order_acquire); }
    /// Called on the listing's thread once it is done; set before Start.
    std::function<void()> FListedNow = [] {};
    /// The kinds and drawn sizes, as indexes, under which the theme may have a file of the icon's name; nothing until
    /// the listing is done.
    std::optional<std::vector<std::pair<size_t, size_t>>> Places(std::string_view name) const {
        if (!FListed.load(std::memory_order_acquire))
            return std::nullopt;
        std::vector<std::pair<size_t, size_t>> places;
        const uint64_t named = Place(name, 0, 0);
        for (auto place = std::ranges::lower_bound(FPlaces, named);
             place != FPlaces.end() && (*place & ~PlaceBits) == named; ++place)
            places.emplace_back((*place & PlaceBits) >> KindShift, *place & SizeBits);
        return places;
    }

private:
    /// A file's name by its hash, with its kind and drawn size in the low bits.
    static constexpr uint64_t SizeBits = 0x7, KindShift = 3, PlaceBits = 0xFF;
    static_assert(DrawnSizes.size() <= SizeBits + 1 && IconKinds.size() <= (PlaceBits >> KindShift) + 1);
    static uint64_t Place(std::string_view name, size_t kind, size_t drawn) {
        return (std::hash<std::string_view>{}(name) & ~PlaceBits) | (kind << KindShift) | drawn;
    }

    /// What the places listed were made from: the theme's folder, the hash of a name, which the places hold, and each
    /// folder listed by its name, which file it is and the times at which its entries and itself last changed. The
    /// first time alone changes as a file is added, removed or renamed there, but a copy or an unpacked archive sets
    /// it back to the one it came with, and a store of packages gives every folder the same: a folder replaced so is
    /// another file, and setting a time is itself a change.
    static std::string KeyOf(const std::string& directory) {
        std::string key = Format("%s %s", directory, std::to_string(Place("lintera", 0, 0)));
        const auto nanoseconds = [](const timespec& time) {
            return std::to_string(int64_t(time.tv_sec) * 1'000'000'000 + time.tv_nsec);
        };
        for (const char* kind : IconKinds)
            for (const int drawn : DrawnSizes) {
                const std::string folder = Format("%s/%d", kind, drawn);
                struct stat status{};
                key += Format(" %s=", folder);
                key += stat(Format("%s/%s", directory, folder).c_str(), &status) != 0
                           ? std::string("-")
                           : Format("%s:%s:%s:%s", std::to_string(status.st_dev), std::to_string(status.st_ino),
                                    nanoseconds(status.st_mtim), nanoseconds(status.st_ctim));
            }
        return key;
    }

    /// The places that an earlier start listed under the key, kept in the user's cache folder: listing the theme
    /// walks some 8,000 files at each start, the most that any thread of the start does but the main thread, and it
    /// shares the processors with it.
    static std::optional<std::vector<uint64_t>> Kept(const std::string& fileName, const std::string& key) {
        std::string bytes;
        try {
            bytes = ReadFile(fileName);
        } catch (const Exception&) {
            return std::nullopt;
        }
        const size_t lineEnd = bytes.find('\n');
        if (lineEnd == std::string::npos || std::string_view(bytes).substr(0, lineEnd) != key ||
            (bytes.size() - lineEnd - 1) % sizeof(uint64_t) != 0)
            return std::nullopt;
        std::vector<uint64_t> places((bytes.size() - lineEnd - 1) / sizeof(uint64_t));
        std::memcpy(places.data(), bytes.data() + lineEnd + 1, places.size() * sizeof(uint64_t));
        if (!std::ranges::is_sorted(places))
            return std::nullopt;
        return places;
    }

    static void Keep(const std::string& fileName, const std::string& key, const std::vector<uint64_t>& places) {
        std::string bytes = key + '\n';
        bytes.append(reinterpret_cast<const char*>(places.data()), places.size() * sizeof(uint64_t));
        try {
            ForceDirectories(ExtractFileDir(fileName));
            // Whole or not at all, and without waiting for the disk.
            auto file = std::make_unique<TSafeFileStream>(fileName);
            file->Write(bytes);
            CommitAside(std::move(file), std::move(bytes), {}, TAsideFailure::Ignored);
        } catch (const Exception&) {
            // Without it the next start lists the theme again, as this one did.
        }
    }

    std::atomic<bool> FListed = false;
    /// The files' places, which is all that "may" needs: the theme's 8,000 names would hold some 700 kB for the life
    /// of the IDE. Two names of one hash cost a look at the disk, no more.
    std::vector<uint64_t> FPlaces;
    std::optional<TWorkerThread> FReader;
};

/// Never destroyed: the icons' files are looked up on threads of their own, which may still run as the process ends.
TThemeListing& ThemeListing() {
    static auto& listing = *new TThemeListing;
    return listing;
}

/// An icon's file, with the time and size that the key of its drawn picture names; no path where there is none.
struct TIconFile {
    std::string Path;
    TTimeStamp Modified = NoTime;
    int64_t Size = 0;
};

/// The indexes of the drawn sizes, the nearest to the size first.
std::array<int, DrawnSizes.size()> NearestFirst(int size) {
    std::array drawnOrder = {0, 1, 2, 3, 4};
    static_assert(drawnOrder.size() == DrawnSizes.size());
    std::ranges::stable_sort(drawnOrder, {}, [size](int drawn) { return std::abs(DrawnSizes[drawn] - size); });
    return drawnOrder;
}

/// The file, if it is one, with what its key needs, in a single look at the disk.
std::optional<TIconFile> IconFileAt(std::string path) {
    const auto info = GetTargetInfo(path);
    if (!info || info->IsDirectory)
        return std::nullopt;
    return TIconFile{std::move(path), info->Modified, info->Size};
}

/// A few looks at the disk, where QIcon::fromTheme would first read the theme's whole index; once the theme is listed,
/// one for a name that it has, which only tells two names of one hash apart.
TIconFile LookUpIconFile(std::string_view name, int size) {
    // The nearest size first, and within a size the kinds in their order.
    const std::array drawnOrder = NearestFirst(size);
    if (!ThemeDirectory().empty()) {
        std::vector<std::pair<size_t, size_t>> candidates;
        if (const auto places = ThemeListing().Places(name)) {
            for (const auto& [kind, drawn] : *places) {
                const size_t rank = std::ranges::find(drawnOrder, static_cast<int>(drawn)) - drawnOrder.begin();
                candidates.emplace_back(rank, kind);
            }
            std::ranges::sort(candidates);
        } else {
            for (size_t rank = 0; rank < drawnOrder.size(); ++rank)
                for (size_t kind = 0; kind < IconKinds.size(); ++kind)
                    candidates.emplace_back(rank, kind);
        }
        for (const auto& [rank, kind] : candidates)
            if (auto file = IconFileAt(
                    Format("%s/%s/%d/%s.svg", ThemeDirectory(), IconKinds[kind], DrawnSizes[drawnOrder[rank]], name)))
                return std::move(*file);
    }
    return IconFileAt(ResourcePath(Format("icons/%s.svg", name))).value_or(TIconFile{});
}

/// The files of icons by their names, looked up on a thread of their own as the icons are made: a menu is built, and
/// its icons made, before it is first shown, which then asks the disk for none of them. The theme's are looked up once
/// it is listed, which costs one look at the disk for each file that it has of the name.
class TIconFiles {
public:
    /// On the main thread, as an icon of the name is made.
    void LookAhead(std::string_view name) {
        const std::scoped_lock lock(FMutex);
        if (FFound.contains(name) || FWaiting.contains(name))
            return;
        // The threads take the folders from here: the statics that name them go as the process ends.
        if (FOwnFolder.empty()) {
            FThemeFolder = ThemeDirectory();
            FOwnFolder = ResourcePath("icons");
        }
        FWaiting.emplace(name);
        // Until the theme is listed, the listing's thread takes the names that wait once it is done.
        if (FLooking || (!ThemeListing().Listed() && !ThemeDirectory().empty()))
            return;
        FLooking = true;
        // A kept thread: making one here would wait for the system loader's lock, which a worker mapping a package
        // holds for long. Those done are let go; one whose body is still returning is kept until a later look.
        std::erase_if(FJobs, [](const auto& job) { return job->Finished(); });
        FJobs.push_back(SharedWorkers().Run("icon files", [this](const TKeptJob&) { LookUpWaiting(); }));
    }

    /// Whether every name handed over has been looked up.
    bool LookedUp() const {
        const std::scoped_lock lock(FMutex);
        return FWaiting.empty() && !FLooking;
    }

    /// On the listing's thread once it is done, or on a kept thread.
    void LookUpWaiting() {
        for (;;) {
            std::set<std::string, std::less<>> names;
            {
                const std::scoped_lock lock(FMutex);
                if (FWaiting.empty()) {
                    FLooking = false;
                    return;
                }
                FLooking = true;
                names.swap(FWaiting);
            }
            std::vector<std::pair<std::string, TFound>> found;
            for (const std::string& name : names)
                found.emplace_back(name, LookUp(name, FThemeFolder, FOwnFolder));
            const std::scoped_lock lock(FMutex);
            for (auto& [name, files] : found)
                FFound.insert_or_assign(std::move(name), std::move(files));
        }
    }

    /// The file to draw the icon from at the size, once it has been looked up; an empty path where it has none.
    std::optional<TIconFile> Find(std::string_view name, int size) const {
        const std::scoped_lock lock(FMutex);
        const auto known = FFound.find(name);
        if (known == FFound.end())
            return std::nullopt;
        for (const int drawn : NearestFirst(size))
            if (known->second.Drawn[drawn])
                return *known->second.Drawn[drawn];
        return known->second.Own;
    }

private:
    /// The theme's file of the name at each drawn size, of the first kind that has one; else our own file.
    struct TFound {
        std::array<std::optional<TIconFile>, DrawnSizes.size()> Drawn;
        TIconFile Own;
    };

    static TFound LookUp(const std::string& name, const std::string& themeFolder, const std::string& ownFolder) {
        TFound found;
        bool inTheme = false;
        if (const auto places = ThemeListing().Places(name); places && !themeFolder.empty()) {
            auto sorted = *places;
            std::ranges::sort(sorted);
            for (const auto& [kind, drawn] : sorted)
                if (!found.Drawn[drawn])
                    if ((found.Drawn[drawn] = IconFileAt(
                             Format("%s/%s/%d/%s.svg", themeFolder, IconKinds[kind], DrawnSizes[drawn], name))))
                        inTheme = true;
        }
        if (!inTheme)
            found.Own = IconFileAt(Format("%s/%s.svg", ownFolder, name)).value_or(TIconFile{});
        return found;
    }

    mutable std::mutex FMutex;
    /// Set on the main thread before any thread looks up.
    std::string FThemeFolder, FOwnFolder;
    std::set<std::string, std::less<>> FWaiting;
    std::map<std::string, TFound, std::less<>> FFound;
    bool FLooking = false;
    /// The pieces handed to the kept threads, on the main thread only.
    std::vector<std::unique_ptr<TKeptJob>> FJobs;
};

/// Never destroyed, for the threads that look up.
TIconFiles& IconFiles() {
    static auto& files = *new TIconFiles;
    return files;
}

/// The toolbars and menus ask for the same few icons, in a few sizes, again and again. The file's time and size are
/// those of its first look: the theme does not change under a running program, and a picture drawn from it stays in
/// the pixmap cache as long.
TIconFile FindIconFile(std::string_view name, int size) {
    if (auto ahead = IconFiles().Find(name, size))
        return std::move(*ahead);
    static std::mutex mutex;
    static std::map<std::pair<std::string, int>, TIconFile, std::less<>> found;
    const std::scoped_lock lock(mutex);
    auto key = std::pair(std::string(name), size);
    auto known = found.find(key);
    if (known == found.end())
        known = found.emplace(std::move(key), LookUpIconFile(name, size)).first;
    return known->second;
}

/// Icons drawn before, kept in the user's cache folder: reading one back costs a fraction of drawing it from its SVG
/// file, and the window's first paint draws dozens. A file is named after the icon's source, that file's time and
/// size and the size drawn; it holds that key on its first line and then the picture's pixels as they lie in memory,
/// so that reading it needs no decoder, and an icon whose file changed is drawn afresh. What was drawn anew is
/// written once the program is idle. Main thread only, but for the reader of the folder at the start, which hands over
/// what it read once it is done.
class TDrawnIcons {
public:
    /// On the main thread, as the first icon is made: the folder is read on a thread of its own while the window is
    /// built, so that the first paint takes its icons from memory rather than from some five looks at the disk each.
    void ReadAhead() {
        // Without the IDE's application nothing would ever let the copy go. Once in the process: a reader stopped as
        // the program ends is not started again by an icon made after that, whose idle handler would be left behind.
        if (FReadStarted || !HasApplication())
            return;
        FReadStarted = true;
        FReader.emplace("Drawn icons", [this, folder = Folder()](TWorkerThread& thread) {
            TReadAhead pictures;
            try {
                for (const TFileInfo& entry : ListDirectory(folder, "*.icon")) {
                    if (thread.Terminated())
                        return;
                    std::string bytes = ReadFile(JoinPath(folder, entry.Name));
                    if (auto drawn = Drawn(bytes))
                        pictures.insert_or_assign(std::move(drawn->first), std::move(bytes));
                }
            } catch (const Exception&) {
                // A folder that cannot be read costs the drawing, as when nothing was drawn before.
            }
            FReadAhead = std::move(pictures);
            FReadAheadDone.store(true, std::memory_order_release);
        });
        // What the start did not ask for stays for the menus and dialogs that ask for it later: some kilobytes a
        // picture, where a look at the folder from a paint waited 100 ms for the folder's lock while the pictures
        // drawn anew were written there.
        FUseReadAhead = true;
        // The reader is asked to stop and waited for as the event loop ends, as the process's other workers are: one
        // left running would read the folder while the process's statics go.
        Connect(qApp, &QCoreApplication::aboutToQuit, &FContext, [this] {
            FReader.reset();
            DropReadAhead();
        });
    }

    std::optional<QPixmap> Find(const TIconFile& source, int pixels) {
        const std::string key = Key(source, pixels);
        if (key.empty())
            return std::nullopt;
        std::string bytes;
        if (FReadAheadDone.load(std::memory_order_acquire) && FUseReadAhead) {
            // The folder as it was at the start: a picture that it lacked was not drawn before, and one drawn since
            // is in the pixmap cache or drawn again, without a look at the disk.
            const auto known = FReadAhead.find(key);
            if (known == FReadAhead.end())
                return std::nullopt;
            bytes = std::move(known->second);
            FReadAhead.erase(known);
        } else {
            const std::string file = FileOf(key);
            const auto info = GetFileInfo(file);
            if (!info || info->Size != static_cast<int64_t>(key.size() + 1 + PictureBytes(pixels)))
                return std::nullopt;
            try {
                bytes = ReadFile(file);
            } catch (const Exception&) {
                return std::nullopt;
            }
        }
        const auto drawn = Drawn(bytes);
        if (!drawn || drawn->first != key || drawn->second != pixels)
            return std::nullopt;
        QImage picture(pixels, pixels, PixelFormat);
        std::memcpy(picture.bits(), bytes.data() + key.size() + 1, PictureBytes(pixels));
        return QPixmap::fromImage(std::move(picture));
    }

    void Keep(const TIconFile& source, int pixels, QImage picture) {
        std::string key = Key(source, pixels);
        if (key.empty() || picture.width() != pixels || picture.height() != pixels)
            return;
        FPending.emplace_back(std::move(key), picture.convertToFormat(PixelFormat));
        if (FPending.size() > 1)
            return;
        if (!HasApplication())
            return Write();
        FIdleHandler = Application().Idle.Add(&FReceiver, [this] { Write(TWhere::Aside); });
        // A program that ends before it is idle writes them as it ends, and leaves no idle work behind.
        if (FQuitWatched != qApp) {
            FQuitWatched = qApp;
            Connect(qApp, &QCoreApplication::aboutToQuit, &FContext, [this] { Write(); });
        }
    }

private:
    static constexpr QImage::Format PixelFormat = QImage::Format_ARGB32_Premultiplied;
    /// The files of the folder by the keys on their first lines.
    using TReadAhead = std::map<std::string, std::string, std::less<>>;

    static size_t PictureBytes(int pixels) { return static_cast<size_t>(pixels) * pixels * 4; }

    /// As the program ends, once the reader is stopped.
    void DropReadAhead() {
        FUseReadAhead = false;
        if (FReadAheadDone.load(std::memory_order_acquire))
            TReadAhead().swap(FReadAhead);
    }

    /// The key and size of the picture that a file holds, if it holds a whole one: the key ends in the size.
    static std::optional<std::pair<std::string, int>> Drawn(const std::string& bytes) {
        const size_t lineEnd = bytes.find('\n');
        if (lineEnd == std::string::npos)
            return std::nullopt;
        std::string key = bytes.substr(0, lineEnd);
        const size_t sizeAt = key.rfind(' ');
        const int pixels = sizeAt == std::string::npos ? 0 : StrToIntDef(std::string_view(key).substr(sizeAt + 1), 0);
        if (pixels <= 0 || bytes.size() != lineEnd + 1 + PictureBytes(pixels))
            return std::nullopt;
        return std::pair(std::move(key), pixels);
    }

    static std::string Key(const TIconFile& source, int pixels) {
        return source.Path.empty() ? std::string()
                                   : Format("%s %s %s %d", source.Path, std::to_string(source.Modified),
                                            std::to_string(source.Size), pixels);
    }
    static const std::string& Folder() {
        static const std::string folder = JoinPath(CacheDirectory(), "Olvanta/icons");
        return folder;
    }
    static std::string FileOf(const std::string& key) {
        return JoinPath(Folder(), IntToHex(std::hash<std::string>{}(key), 16) + ".icon");
    }

    /// Where the files are made: on the thread that asks, or on one of their own.
    enum class TWhere { Here, Aside };

    void Write(TWhere where = TWhere::Here) {
        if (HasApplication() && FIdleHandler)
            Application().Idle.Remove(std::exchange(FIdleHandler, 0));
        std::vector<std::pair<std::string, std::string>> files;
        for (const auto& [key, picture] : std::exchange(FPending, {})) {
            std::string bytes = key + '\n';
            for (int y = 0; y < picture.height(); ++y)
                bytes.append(reinterpret_cast<const char*>(picture.constScanLine(y)), picture.width() * 4);
            files.emplace_back(FileOf(key), std::move(bytes));
        }
        if (files.empty())
            return;
        // Making each file beside its target, which may list the folder first, took the window's first idle moment
        // some milliseconds for the dozens of icons of the first menus and trees: the pixels are taken here, the
        // files are made aside.
        // The thread takes what it needs with it: it may still run as the process ends and its statics go. A kept
        // one: making a thread here waited for the system loader while a package mapped.
        if (where == TWhere::Here)
            return WriteFiles(Folder(), std::move(files));
        static auto& writes = *new std::vector<std::unique_ptr<TKeptJob>>;
        std::erase_if(writes, [](const auto& job) { return job->Finished(); });
        writes.push_back(
            SharedWorkers().Run("drawn icons", [folder = Folder(), files = std::move(files)](const TKeptJob&) mutable {
                WriteFiles(folder, std::move(files));
            }));
    }

    static void WriteFiles(const std::string& folder, std::vector<std::pair<std::string, std::string>> files) {
        for (auto& [path, bytes] : files)
            try {
                ForceDirectories(folder);
                // Whole or not at all, and without waiting for the disk.
                auto file = std::make_unique<TSafeFileStream>(path);
                file->Write(bytes);
                CommitAside(std::move(file), std::move(bytes), {}, TAsideFailure::Ignored);
            } catch (const Exception&) {
                // A cache that cannot be written costs only the drawing, at the next start as at this one.
            }
    }

    TObject FReceiver;
    QObject FContext;
    QPointer<QCoreApplication> FQuitWatched;
    std::vector<std::pair<std::string, QImage>> FPending;
    TEventBase::THandlerId FIdleHandler = 0;
    TReadAhead FReadAhead;
    std::atomic<bool> FReadAheadDone = false;
    /// Set while what was read ahead is to be used.
    bool FUseReadAhead = false;
    std::optional<TWorkerThread> FReader;
    bool FReadStarted = false;
};

TDrawnIcons& DrawnIcons() {
    static auto& icons = *new TDrawnIcons;
    return icons;
}

class TThemeIconEngine : public QIconEngine {
public:
    explicit TThemeIconEngine(std::string_view name) : FName(name) {}

    QIconEngine* clone() const override { return new TThemeIconEngine(FName); }
    QString iconName() override { return ToQt(FName); }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        const qreal scale = painter->device()->devicePixelRatio();
        painter->drawPixmap(rect, scaledPixmap(rect.size() * scale, mode, state, scale));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
        const int pixels = std::max(1, std::min(size.width(), size.height()));
        const int logicalSize = qRound(pixels / scale);
        const bool disabled = mode == QIcon::Disabled;
        for (const auto& made : FMade)
            if (made.Pixels == pixels && made.LogicalSize == logicalSize && made.Disabled == disabled)
                return made.Picture;
        QPixmap picture;
        if (const QString key = Key(pixels, logicalSize, disabled); !QPixmapCache::find(key, &picture)) {
            // Most commands are disabled at start-up: their faded icon reuses the drawn one, so that each picture
            // is read and drawn once.
            picture =
                disabled ? Faded(scaledPixmap(size, QIcon::Normal, QIcon::Off, scale)) : Render(pixels, logicalSize);
            QPixmapCache::insert(key, picture);
        }
        FMade.push_back({pixels, logicalSize, disabled, picture});
        return picture;
    }

private:
    /// A picture that this icon was drawn as, which each paint at its size draws again. It shares its pixels with
    /// the one in the pixmap cache.
    struct TMade {
        int Pixels;
        int LogicalSize;
        bool Disabled;
        QPixmap Picture;
    };

    /// The pixmap cache's key, for the icons of the same name that share their pictures there: "icon NAME PIXELS
    /// SIZE DISABLED".
    QString Key(int pixels, int logicalSize, bool disabled) const {
        std::string key = "icon " + FName;
        for (const int number : {pixels, logicalSize, int{disabled}}) {
            char digits[12];
            key += ' ';
            key.append(digits, std::to_chars(digits, std::end(digits), number).ptr);
        }
        return ToQt(key);
    }

    QPixmap Render(int pixels, int logicalSize) const {
        const TIconFile file = FindIconFile(FName, logicalSize);
        if (!file.Path.empty())
            if (auto drawn = DrawnIcons().Find(file, pixels); drawn && drawn->size() == QSize(pixels, pixels))
                return *drawn;
        QPixmap picture(pixels, pixels);
        picture.fill(Qt::transparent);
        if (!file.Path.empty()) {
            // Through Qt's SVG image plugin, which loads its module at the first such picture, not at start.
            QImageReader reader(ToQt(file.Path), "svg");
            reader.setScaledSize(QSize(pixels, pixels));
            const QImage drawn = reader.read();
            if (drawn.isNull())
                return picture;
            {
                QPainter painter(&picture);
                painter.drawImage(0, 0, drawn);
            }
            DrawnIcons().Keep(file, pixels, picture.toImage());
        }
        return picture;
    }

    static QPixmap Faded(QPixmap picture) {
        constexpr qreal DisabledOpacity = 0.3;
        QPainter painter(&picture);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.fillRect(picture.rect(), QColor::fromRgbF(0, 0, 0, DisabledOpacity));
        return picture;
    }

    std::string FName;
    std::vector<TMade> FMade;
};

}  // namespace

QIcon ThemeIcon(std::string_view name) {
    if (qApp && IsMainThread()) {
        static const bool started = [] {
            ThemeListing().FListedNow = [] { IconFiles().LookUpWaiting(); };
            return true;
        }();
        (void)started;
        ThemeListing().Start();
        DrawnIcons().ReadAhead();
        if (!name.empty())
            IconFiles().LookAhead(name);
    }
    return name.empty() ? QIcon() : QIcon(new TThemeIconEngine(name));
}

bool ThemeIconExists(std::string_view name) {
    return !FindIconFile(name, 16).Path.empty();
}

bool ThemeIconFilesLookedUp() {
    return IconFiles().LookedUp();
}

TImageList::TImageList(std::initializer_list<std::string_view> themeIcons) {
    for (auto name : themeIcons)
        Add(ThemeIcon(name));
}

int TImageList::Add(QIcon icon) {
    FIcons.push_back(std::move(icon));
    return Count() - 1;
}

int TImageList::Add(std::string_view themeIcon) {
    auto known = std::ranges::find(FIcons, ToQt(themeIcon), &QIcon::name);
    return known == FIcons.end() ? Add(ThemeIcon(themeIcon)) : static_cast<int>(known - FIcons.begin());
}

int TImageList::AddMasked(QPixmap picture, const QColor& mask) {
    picture.setMask(picture.createMaskFromColor(mask));
    return Add(QIcon(picture));
}

void TImageList::Replace(int index, QIcon icon) {
    if (index < 0 || index >= Count())
        throw EListError(Format("Invalid image index (%d)", index));
    FIcons[index] = std::move(icon);
}

QIcon TImageList::Icon(int index) const {
    return index >= 0 && index < Count() ? FIcons[index] : QIcon();
}

}  // namespace tessel
