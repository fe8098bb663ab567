#pragma once

#include <QImage>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Text.h"

class QPainter;

namespace pellam {

/// The three sizes at which palette items draw their icons, as INTAPalettePaintIcon numbers them.
enum TPaintIconSize { pisSmall = 0, pisMedium = 1, pisLarge = 2 };
inline constexpr std::array<TPaintIconSize, 3> PaintIconSizes = {pisSmall, pisMedium, pisLarge};
inline constexpr int cActualIconSize[] = {16, 24, 32};

/// The icon size for the Tool Palette's button height: small for 22, medium for 30, large for any other.
TPaintIconSize IconSize(int buttonHeight);

/// The folders in which palette bitmaps are looked up, in order: the IDE's own palette icons first, then those
/// that design packages bring. A bitmap is a file named after the resource, "TButton.svg" or "TButton32.png".
std::vector<std::string>& PaletteIconFolders();
/// Adds a design package's folder to the end of PaletteIconFolders, once, so that its own bitmaps are found.
void AddPaletteIconFolder(std::string_view folder);

/// The bitmap resource of a palette icon: "TButton16" for small, "TButton" for medium, "TButton32" for large, in
/// the first folder that has it. Unless exact, a small or large one that is missing is looked up by the bare name,
/// and what is found is brought to a square of the size. Nothing when none is found. A file is read once for each
/// size and way, and again only when it changes.
std::optional<QImage> LoadPaletteBitmap(std::string_view name, TPaintIconSize size, bool exact);
/// The same bitmap, never exact, as PNG bytes. Each file is read, and its bytes made, once for each size.
std::optional<std::string> PaletteBitmapPng(std::string_view name, TPaintIconSize size);
/// LoadPaletteBitmap, never exact.
bool GetItemBitmap(std::string_view name, QImage& bitmap, TPaintIconSize size);

/// While one lives on the main thread, a bitmap file that was not made yet is made aside rather than at once: what
/// asks for it meanwhile is answered as if there were none, and `made` runs on the main thread once the files asked
/// for are made, for the asker to ask again. Painting a palette item's icon thus never waits for a drawing's decoding.
class TBitmapsMadeAside {
public:
    explicit TBitmapsMadeAside(std::function<void()> made);
    TBitmapsMadeAside(const TBitmapsMadeAside&) = delete;
    TBitmapsMadeAside& operator=(const TBitmapsMadeAside&) = delete;
    ~TBitmapsMadeAside();

    /// The one that lives on this thread; null for none.
    static TBitmapsMadeAside* Current();
    /// Whether a bitmap asked for in its time is still being made.
    bool Pending() const { return FPending; }
    /// For the bitmaps' making: a file of one was asked for and is made aside.
    void Asked();

private:
    std::function<void()> FMade;
    TBitmapsMadeAside* FOuter;
    bool FPending = false;
};

/// Fill the square target from the source: down by averaging boxes of source pixels, up by blending the four
/// nearest ones.
void ScaleBitmapDown(const QImage& source, QImage& target);
void ScaleBitmapUp(const QImage& source, QImage& target);
/// A transparent square of that many pixels, to scale into.
QImage EmptySquare(int pixels);

/// Where component items keep their icons: per size, chunks of up to 64 images with reusable slots. Slot 0 of each
/// size holds the default icon, which items share and never release.
class TBasePaletteIcons {
public:
    virtual ~TBasePaletteIcons() = default;
    /// Answers the slot; without a bitmap, the default's.
    virtual int Allocate(const QImage* bitmap, TPaintIconSize size) = 0;
    virtual void Draw(int index, QPainter& painter, int x, int y, TPaintIconSize size) = 0;
    /// Makes the defaults anew.
    virtual void Invalidate() = 0;
    virtual void Release(int index, TPaintIconSize size) = 0;
};

class TPaletteIcons : public TBasePaletteIcons {
public:
    static constexpr int ChunkSize = 64;

    TPaletteIcons() = default;

    int Allocate(const QImage* bitmap, TPaintIconSize size) override;
    /// A small or large icon of a slot that holds only a medium one is made from it, on the painter's background.
    void Draw(int index, QPainter& painter, int x, int y, TPaintIconSize size) override;
    void Invalidate() override;
    void Release(int index, TPaintIconSize size) override;

    /// The number of medium slots the store has made.
    int Count() const;
    bool IsUsed(int index, TPaintIconSize size) const;
    /// The image of a used slot, for drawing elsewhere.
    const QImage* Image(int index, TPaintIconSize size) const;
    int DefaultIndex(TPaintIconSize size) const {
        ReadDefaults();
        return FDefaultIndecies[size];
    }

private:
    using TChunk = std::vector<QImage>;
    struct TStore {
        std::vector<TChunk> Chunks;
        /// Bit i is set while slot i holds a live image; its size is the number of slots ever made.
        std::vector<bool> Used;
    };

    static void Put(TStore& store, int slot, QImage image);
    /// Puts the bitmap, brought to the size, into the store's first clear slot, and answers that slot.
    static int Store(TStore& store, const QImage& bitmap, TPaintIconSize size);
    /// The default icons are read when something first asks for a slot: reading the first drawing loads the image
    /// readers, which the IDE's window need not wait for.
    void ReadDefaults() const;

    // Filled when first asked for, so also by what only looks.
    mutable std::array<TStore, 3> FStores;
    mutable std::array<int, 3> FDefaultIndecies = {-1, -1, -1};
    mutable bool FDefaultsRead = false;
};

/// What is wrong with a component's icons, per size; empty when that size is in order.
using TComponentIconStatus = std::array<std::string, 3>;

}  // namespace pellam
