#pragma once

namespace tavrin {

/// What a click in the editor is about.
enum class TGutterZone { Marks, LineSelect, Folds, Text };

/// The widths of the gutter's columns in pixels, from left to right.
struct TGutterLayout {
    /// The strip of the text's background before its first cell.
    static constexpr int TextLine = 2;

    int Glyphs = 0;
    int LineNumbers = 0;
    int Annotations = 0;
    int Folds = 0;

    int FoldsLeft() const { return Glyphs + LineNumbers + Annotations; }
    int Width() const { return FoldsLeft() + Folds + TextLine; }

    TGutterZone ZoneAt(int x, int rowHeight) const {
        if (x >= Width())
            return TGutterZone::Text;
        if (x <= Glyphs || x <= LineNumbers)
            return TGutterZone::Marks;
        return x < Width() - Folds - rowHeight ? TGutterZone::LineSelect : TGutterZone::Folds;
    }

    bool operator==(const TGutterLayout&) const = default;
};

}  // namespace tavrin
