#pragma once

#include <QFont>
#include <array>
#include <string>
#include <string_view>

#include "base/Event.h"
#include "base/Text.h"
#include "tavrin/editor-core/options/EditorOptions.h"

class QPaintDevice;

namespace tavrin {

/// The editor font in all its styles, and the size of a character cell on one device.
struct TEdFontRecord {
    static constexpr size_t StyleCount = 8;

    const QFont& Font(TFontStyles styles) const { return Fonts[styles.Bits()]; }

    /// All three by the bits of the styles. Only the styles that the colour table uses are measured, and so have their
    /// faces loaded; the others are never drawn from that table, and are the plain font's, asked in that style.
    std::array<QFont, StyleCount> Fonts;
    /// A cell that holds the styles which the colour table uses.
    int AttrCharWidth = 1, AttrCharHeight = 1;
    /// From the top of a cell to the base line.
    int Ascent = 0;
};

/// The size is in points. Without a device it is for the screen.
TEdFontRecord CreateFonts(const TSyntaxAttributes& attributes, std::string_view fontName, int size,
                          const QPaintDevice* device = nullptr);

/// The installed ones, sorted. The first call looks at every font, so start-up does without it.
const TStrings& FixedPitchFonts();

/// The font that all editors share. It always names an installed font of fixed pitch.
class TEditorFont : public virtual TObject {
public:
    /// The colour table must outlive it.
    TEditorFont(const TSyntaxAttributes& colors, std::string_view name, int size);

    const std::string& Name() const { return FName; }
    int Size() const { return FSize; }
    const TEdFontRecord& FontRecord() const { return FFontRecord; }
    const TSyntaxAttributes& EdColors() const { return FEdColors; }

    /// Ignores a size below 5. Answers whether it changed anything.
    bool SetFontNameAndSize(std::string_view name, int size);
    /// Measures the fonts anew, as is needed when the colour table has changed.
    void SetNewFont();

    /// The font or the colours have changed.
    TEvent<> EvChange;

private:
    const TSyntaxAttributes& FEdColors;
    std::string FName;
    int FSize;
    TEdFontRecord FFontRecord;
};

}  // namespace tavrin
