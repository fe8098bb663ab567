#pragma once

#include <QColor>
#include <QRawFont>
#include <unordered_map>

#include "tavrin/editor-core/options/EditorFonts.h"

class QPainter;

namespace tavrin {

/// One character of a line, with the combining marks that follow it.
struct TCellChar {
    /// A white square for what is no character, or has no picture.
    char32_t Code;
    int Length;
    int Cells;
    bool Combined = false;
};
/// The offset lies inside the text.
TCellChar CellCharAt(std::string_view text, size_t offset);

/// Draws text with each character on its own cell of a grid, whatever its width in the font. Nothing is shaped, so a
/// run of characters that the font has is one call of the painter.
class TCellText {
public:
    void SetFonts(const TEdFontRecord& fonts);
    /// `origin` is the top left corner of the first cell.
    void Draw(QPainter& painter, QPoint origin, std::string_view text, TFontStyles styles, const QColor& color);

private:
    struct TFace {
        QRawFont Font;
        /// 0 for a character that the font lacks.
        std::unordered_map<char32_t, quint32> Glyphs;
        /// From a cell's left edge to where the face's glyphs start, so that the ink of an 'M' stands in the middle
        /// of its cell in every style: a slanted face's letters lean past the cell's right edge when they start at
        /// its left, away from the caret between them.
        qreal Offset = 0;

        quint32 GlyphOf(char32_t code);
    };

    TFace& Face(TFontStyles styles);
    void DrawShaped(QPainter& painter, const QRect& cells, const QString& text, TFontStyles styles) const;

    TEdFontRecord FFonts;
    /// Each is made on first use.
    std::array<TFace, TEdFontRecord::StyleCount> FFaces;
    std::vector<quint32> FGlyphs;
    std::vector<QPointF> FPositions;
};

}  // namespace tavrin
