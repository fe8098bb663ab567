#include "pellam/packages/palette/PaletteIcons.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <set>
#include <utility>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Resources.h"
#include "base/Threads.h"
#include "ui/Images.h"
#include "ui/LoopJobs.h"
#include "ui/QtText.h"

namespace pellam {

namespace {

/// Halves go to the even neighbour.
int RoundEven(double value) { return static_cast<int>(std::nearbyint(value)); }

QImage Working(const QImage& image) { return image.convertToFormat(QImage::Format_ARGB32_Premultiplied); }

/// A bitmap without transparency of its own takes the colour of its bottom-left pixel as transparent.
QImage Masked(const QImage& image) {
    if (image.hasAlphaChannel())
        return Working(image);
    QImage masked = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb transparent = masked.pixel(0, masked.height() - 1);
    for (int y = 0; y < masked.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(masked.scanLine(y));
        for (int x = 0; x < masked.width(); ++x)
            if (line[x] == transparent)
                line[x] = qRgba(0, 0, 0, 0);
    }
    return Working(masked);
}

/// A square of the size, scaled from the bitmap.
QImage ToSize(const QImage& bitmap, int pixels) {
    QImage square = EmptySquare(pixels);
    if (bitmap.width() >= pixels && bitmap.height() >= pixels)
        ScaleBitmapDown(bitmap, square);
    else
        ScaleBitmapUp(bitmap, square);
    return square;
}

std::string ResourceName(std::string_view name, TPaintIconSize size) {
    switch (size) {
        case pisSmall: return std::string(name) + "16";
        case pisLarge: return std::string(name) + "32";
        case pisMedium: break;
    }
    return std::string(name);
}

/// Held while the folders are read or added to: the package cache's icons are made aside while design packages load.
std::mutex FoldersLock;

/// A bitmap file of that resource name, from the first folder that has one.
std::optional<std::string> FindBitmap(std::string_view resourceName) {
    std::vector<std::string> folders;
    {
        const std::lock_guard lock(FoldersLock);
        folders = PaletteIconFolders();
    }
    for (const auto& folder : folders)
        for (const char* extension : {".svg", ".png"})
            if (auto path = Format("%s/%s%s", folder, resourceName, extension); FileExists(path))
                return path;
    return std::nullopt;
}

QImage ReadBitmap(const std::string& path, std::optional<int> pixels = {}) {
    return ReadImageFile(path, pixels ? QSize(*pixels, *pixels) : QSize());
}

}  // namespace

TPaintIconSize IconSize(int buttonHeight) {
    if (buttonHeight == cActualIconSize[pisSmall] + 6)
        return pisSmall;
    if (buttonHeight == cActualIconSize[pisMedium] + 6)
        return pisMedium;
    return pisLarge;
}

std::vector<std::string>& PaletteIconFolders() {
    static std::vector<std::string> folders{ResourcePath("icons/palette")};
    return folders;
}

void AddPaletteIconFolder(std::string_view folder) {
    std::string path(folder);
    while (path.size() > 1 && path.ends_with('/'))
        path.pop_back();
    if (path.empty())
        return;
    const std::lock_guard lock(FoldersLock);
    auto& folders = PaletteIconFolders();
    if (std::ranges::find(folders, path) == folders.end())
        folders.push_back(std::move(path));
}

namespace {

/// A bitmap file as it is on disk, brought to one size in one way.
struct TBitmapKey {
    std::string Path;
    TTimeStamp Modified;
    int64_t Bytes;
    TPaintIconSize Size;
    bool Exact;
    auto operator<=>(const TBitmapKey&) const = default;
};

/// What was made of each bitmap file: the palette's items share their ancestors' icons, and the package cache
/// writes each item's, so each file is drawn, and turned into PNG bytes, once.
struct TMadeBitmap {
    std::optional<QImage> Image;
    std::optional<std::string> Png;
};

std::mutex MadeLock;
std::map<TBitmapKey, TMadeBitmap>& MadeBitmaps() {
    static std::map<TBitmapKey, TMadeBitmap> made;
    return made;
}

/// The file of the bitmap resource as LoadPaletteBitmap finds it, with what names it as it is.
std::optional<TBitmapKey> BitmapKey(std::string_view name, TPaintIconSize size, bool exact) {
    auto path = FindBitmap(ResourceName(name, size));
    if (!path && !exact && size != pisMedium)
        path = FindBitmap(name);
    if (!path)
        return std::nullopt;
    const auto info = GetFileInfo(*path);
    if (!info)
        return std::nullopt;
    return TBitmapKey{std::move(*path), info->Modified, info->Size, size, exact};
}

std::optional<QImage> MakeBitmap(const TBitmapKey& key) {
    const std::string& path = key.Path;
    const TPaintIconSize size = key.Size;
    const bool exact = key.Exact;
    QImage bitmap = ReadBitmap(path);
    if (bitmap.isNull())
        return std::nullopt;
    const int pixels = cActualIconSize[size];
    if (exact || (bitmap.width() == pixels && bitmap.height() == pixels))
        return bitmap;
    // A drawing is drawn anew at the size; a picture of pixels is scaled.
    if (path.ends_with(".svg"))
        if (QImage drawn = ReadBitmap(path, pixels); !drawn.isNull())
            return drawn;
    return ToSize(bitmap, pixels);
}

thread_local TBitmapsMadeAside* CurrentAside = nullptr;

/// The files asked for under a TBitmapsMadeAside, made by one job at a time. Main thread only.
struct TMakingAside {
    /// Asked for and not handed to a job yet.
    std::vector<TBitmapKey> Waiting;
    /// Waiting or being made.
    std::set<TBitmapKey> Asked;
    /// What the askers run once the job that runs has made its files.
    std::vector<std::function<void()>> Made;
    /// Ended with the window's loop: a file read or drawn once the application is gone would use what went with it.
    TLoopJob Job;
};

TKeptWorkers& BitmapMakers() {
    static TKeptWorkers workers("palette bitmaps");
    return workers;
}

/// Made after the workers, so ended before them: its job is asked to stop and waited for.
TMakingAside& MakingAside() {
    BitmapMakers();
    static TMakingAside making;
    return making;
}

TMadeBitmap& Made(const TBitmapKey& key);

void MakeWaiting();

void WaitingMade(const std::vector<TBitmapKey>& keys) {
    TMakingAside& making = MakingAside();
    for (const auto& key : keys)
        making.Asked.erase(key);
    making.Job.LetGo();
    MakeWaiting();
    // Each asker asks again, and asks anew for what is still being made.
    for (const auto& made : std::exchange(making.Made, {}))
        made();
}

void MakeWaiting() {
    TMakingAside& making = MakingAside();
    if (making.Job || making.Waiting.empty())
        return;
    making.Job.Run(BitmapMakers(), "palette bitmaps", [keys = std::exchange(making.Waiting, {})](const TKeptJob& job) {
        for (const auto& key : keys)
            if (!job.Terminated())
                Made(key);
        if (!job.Terminated())
            Post(nullptr, [keys] { WaitingMade(keys); });
    });
}

/// What was made of the file, made now if nothing was; under a TBitmapsMadeAside, made aside, and nothing meanwhile.
/// Entries are never removed, and their image never changes once made, so a reference to one is read without the
/// lock.
TMadeBitmap& Made(const TBitmapKey& key) {
    {
        const std::lock_guard lock(MadeLock);
        if (const auto found = MadeBitmaps().find(key); found != MadeBitmaps().end())
            return found->second;
    }
    if (CurrentAside) {
        CurrentAside->Asked();
        TMakingAside& making = MakingAside();
        if (making.Asked.insert(key).second)
            making.Waiting.push_back(key);
        MakeWaiting();
        static TMadeBitmap notYet;
        return notYet;
    }
    // Made outside the lock, so that the palette's painting never waits for a file that is being read aside; should
    // two make it at once, the first one kept is the one that stays.
    std::optional<QImage> image = MakeBitmap(key);
    const std::lock_guard lock(MadeLock);
    auto [made, added] = MadeBitmaps().try_emplace(key);
    if (added)
        made->second.Image = std::move(image);
    return made->second;
}

}  // namespace

TBitmapsMadeAside::TBitmapsMadeAside(std::function<void()> made)
    : FMade(std::move(made)), FOuter(std::exchange(CurrentAside, this)) {}

TBitmapsMadeAside::~TBitmapsMadeAside() {
    CurrentAside = FOuter;
}

TBitmapsMadeAside* TBitmapsMadeAside::Current() {
    return CurrentAside;
}

void TBitmapsMadeAside::Asked() {
    if (!std::exchange(FPending, true) && FMade)
        MakingAside().Made.push_back(FMade);
}

std::optional<QImage> LoadPaletteBitmap(std::string_view name, TPaintIconSize size, bool exact) {
    const auto key = BitmapKey(name, size, exact);
    if (!key)
        return std::nullopt;
    return Made(*key).Image;
}

std::optional<std::string> PaletteBitmapPng(std::string_view name, TPaintIconSize size) {
    const auto key = BitmapKey(name, size, false);
    if (!key)
        return std::nullopt;
    TMadeBitmap& made = Made(*key);
    if (!made.Image)
        return std::nullopt;
    {
        const std::lock_guard lock(MadeLock);
        if (made.Png)
            return made.Png;
    }
    std::string png = EncodePng(*made.Image);
    const std::lock_guard lock(MadeLock);
    if (!made.Png)
        made.Png = std::move(png);
    return made.Png;
}

bool GetItemBitmap(std::string_view name, QImage& bitmap, TPaintIconSize size) {
    auto found = LoadPaletteBitmap(name, size, false);
    if (found)
        bitmap = *found;
    return found.has_value();
}

QImage EmptySquare(int pixels) {
    QImage square(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::transparent);
    return square;
}

void ScaleBitmapDown(const QImage& sourceImage, QImage& target) {
    if (sourceImage.isNull() || target.isNull())
        return;
    const QImage source = Working(sourceImage);
    target = Working(target);
    const double ratio = double(target.width()) / source.width();
    for (int y = 0; y < target.width(); ++y) {
        const int top = RoundEven(y / ratio);
        const int bottom = std::min(RoundEven((y + 1) / ratio) - 1, source.height() - 1);
        auto* out = reinterpret_cast<uchar*>(target.scanLine(y));
        for (int x = 0; x < target.width(); ++x) {
            const int left = RoundEven(x / ratio);
            const int right = std::min(RoundEven((x + 1) / ratio) - 1, source.width() - 1);
            if (bottom < top || right < left)
                continue;
            std::array<long, 4> sums{};
            for (int row = top; row <= bottom; ++row) {
                const uchar* in = source.constScanLine(row);
                for (int column = left; column <= right; ++column)
                    for (int byte = 0; byte < 4; ++byte)
                        sums[byte] += in[column * 4 + byte];
            }
            const int count = (bottom - top + 1) * (right - left + 1);
            for (int byte = 0; byte < 4; ++byte)
                out[x * 4 + byte] = static_cast<uchar>(RoundEven(double(sums[byte]) / count));
        }
    }
}

void ScaleBitmapUp(const QImage& sourceImage, QImage& target) {
    if (sourceImage.width() == 0 || sourceImage.height() == 0 || target.isNull())
        return;
    const QImage source = Working(sourceImage);
    target = Working(target);
    const double ratio = double(target.width()) / source.width();
    const int lastRow = source.height() - 1;
    const int lastColumn = source.width() - 1;
    for (int y = 0; y < target.height(); ++y) {
        const double fy = y / ratio;
        const int by = RoundEven(fy);
        const double dy = std::max(0.0, fy - by);
        const double rowWeights[] = {1 - dy, dy};
        const uchar* rows[] = {source.constScanLine(std::min(by, lastRow)), source.constScanLine(std::min(by + 1, lastRow))};
        auto* out = reinterpret_cast<uchar*>(target.scanLine(y));
        for (int x = 0; x < target.width(); ++x) {
            const double fx = std::min(x / ratio, double(lastColumn));
            const int bx = RoundEven(fx);
            const double dx = std::max(0.0, fx - bx);
            const double columnWeights[] = {1 - dx, dx};
            const int columns[] = {std::min(bx, lastColumn), std::min(bx + 1, lastColumn)};
            for (int byte = 0; byte < 4; ++byte) {
                double sum = 0;
                for (int j = 0; j < 2; ++j)
                    for (int i = 0; i < 2; ++i)
                        sum += rows[j][columns[i] * 4 + byte] * rowWeights[j] * columnWeights[i];
                out[x * 4 + byte] = static_cast<uchar>(std::clamp(RoundEven(sum), 0, 255));
            }
        }
    }
}

// The store

int TPaletteIcons::Allocate(const QImage* bitmap, TPaintIconSize size) {
    ReadDefaults();
    // The default, still decoded aside, takes the first slot before any other icon: that slot is never given back.
    if (!FDefaultsRead && FDefaultIndecies[size] < 0)
        return -1;
    if (!bitmap || bitmap->isNull())
        return FDefaultIndecies[size];
    return Store(FStores[size], *bitmap, size);
}

int TPaletteIcons::Store(TStore& store, const QImage& bitmap, TPaintIconSize size) {
    const auto clear = std::ranges::find(store.Used, false);
    const int slot = static_cast<int>(clear - store.Used.begin());
    QImage image = Masked(bitmap);
    const int pixels = cActualIconSize[size];
    if (image.width() != pixels)
        image = ToSize(image, pixels);
    Put(store, slot, std::move(image));
    store.Used[slot] = true;
    return slot;
}

void TPaletteIcons::Put(TStore& store, int slot, QImage image) {
    while (static_cast<int>(store.Used.size()) <= slot) {
        if (store.Chunks.empty() || store.Chunks.back().size() == ChunkSize) {
            store.Chunks.emplace_back();
            store.Chunks.back().reserve(ChunkSize);
        }
        store.Chunks.back().emplace_back();
        store.Used.push_back(false);
    }
    store.Chunks[slot / ChunkSize][slot % ChunkSize] = std::move(image);
}

void TPaletteIcons::Release(int index, TPaintIconSize size) {
    ReadDefaults();
    TStore& store = FStores[size];
    if (index >= 0 && index < static_cast<int>(store.Used.size()))
        store.Used[index] = false;
}

bool TPaletteIcons::IsUsed(int index, TPaintIconSize size) const {
    ReadDefaults();
    const TStore& store = FStores[size];
    return index >= 0 && index < static_cast<int>(store.Used.size()) && store.Used[index];
}

const QImage* TPaletteIcons::Image(int index, TPaintIconSize size) const {
    return IsUsed(index, size) ? &FStores[size].Chunks[index / ChunkSize][index % ChunkSize] : nullptr;
}

void TPaletteIcons::Draw(int index, QPainter& painter, int x, int y, TPaintIconSize size) {
    if (size != pisMedium && !IsUsed(index, size)) {
        // Made once from the medium icon of the slot; without one there is nothing to draw.
        const QImage* medium = Image(index, pisMedium);
        if (!medium)
            return;
        Put(FStores[size], index, ToSize(*medium, cActualIconSize[size]));
        FStores[size].Used[index] = true;
    }
    if (const QImage* image = Image(index, size))
        painter.drawImage(x, y, *image);
}

void TPaletteIcons::Invalidate() {
    for (const TPaintIconSize size : PaintIconSizes) {
        if (FDefaultIndecies[size] >= 0)
            FStores[size].Used[FDefaultIndecies[size]] = false;
        FDefaultIndecies[size] = -1;
    }
    FDefaultsRead = false;
}

void TPaletteIcons::ReadDefaults() const {
    if (FDefaultsRead)
        return;
    for (const TPaintIconSize size : PaintIconSizes)
        if (FDefaultIndecies[size] < 0)
            if (const auto bitmap = LoadPaletteBitmap(Format("DEFAULT%d", cActualIconSize[size]), size, false))
                FDefaultIndecies[size] = Store(FStores[size], *bitmap, size);
    // Those made aside are read at the next asking.
    const auto* aside = TBitmapsMadeAside::Current();
    FDefaultsRead = !aside || !aside->Pending();
}

int TPaletteIcons::Count() const {
    ReadDefaults();
    const auto& chunks = FStores[pisMedium].Chunks;
    if (chunks.empty())
        return 0;
    return static_cast<int>(chunks.back().size() + ChunkSize * (chunks.size() - 1));
}

}  // namespace pellam
