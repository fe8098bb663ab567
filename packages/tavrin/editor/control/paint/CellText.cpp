/*
 * Draws UTF-8 text on a fixed grid. CellCharAt cuts off one character with its marks; Draw
 * collects the plain ones as glyphs of a cached face, hands the others to DrawShaped, and paints
 * the collected glyphs in one run after the loop. SetFonts must come first, since the faces and
 * the cell size are taken from its record.
 */
#include "tavrin/editor/control/paint/CellText.h"

#include <QGlyphRun>
#include <QPainter>

#include "base/Utf8.h"
#include "edit-engine/text/Chars.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

constexpr char32_t WhiteSquare = U'□';
/// More than any script puts on one letter. Junk may have thousands, which take long to shape.
constexpr int MostShapedBytes = 64;

bool IsControl(char32_t code) {
    return code < ' ' || (code >= 0x7F && code < 0xA0);
}

}  // namespace

TCellChar CellCharAt(std::string_view text, size_t offset) {
    const TDecodedChar first = DecodeUtf8(text, offset);
    TCellChar result{first.Valid && !IsControl(first.Code) ? first.Code : WhiteSquare, first.Length,
                     qvreditu::EkGetCharWidth(first.Code)};
    // ASCII is never a combining mark, so the loop ends at such a byte without decoding it.
    for (size_t next = offset + first.Length; next < text.size() && (text[next] & 0x80);) {
        const TDecodedChar mark = DecodeUtf8(text, next);
        if (qvreditu::EkGetCharWidth(mark.Code) != 0)
            break;
        next += mark.Length;
        result.Length += mark.Length;
        // Marks behind a replaced character still count in Length but are not drawn: the square
        // stands alone.
        result.Combined = result.Code == first.Code;
    }
    return result;
}

quint32 TCellText::TFace::GlyphOf(char32_t code) {
    auto [entry, isNew] = Glyphs.try_emplace(code, 0);
    // A 0 is stored too, so a character that the font lacks is looked up once.
    if (isNew)
        entry->second = Font.glyphIndexesForString(QString::fromUcs4(&code, 1)).value(0);
    return entry->second;
}

void TCellText::SetFonts(const TEdFontRecord& fonts) {
    if (fonts.Fonts != FFonts.Fonts || fonts.AttrCharWidth != FFonts.AttrCharWidth)
        FFaces = {};
    FFonts = fonts;
}

TCellText::TFace& TCellText::Face(TFontStyles styles) {
    TFace& face = FFaces[styles.Bits()];
    if (!face.Font.isValid()) {
        face.Font = QRawFont::fromFont(FFonts.Font(styles));
        if (const quint32 m = face.GlyphOf('M')) {
            const QRectF ink = face.Font.boundingRect(m);
            // With a cell of 10 pixels and an 'M' whose ink is 8 wide and starts at 1.5, this
            // gives -0.5, and the ink fills 1 to 9.
            face.Offset = (FFonts.AttrCharWidth - ink.width()) / 2 - ink.left();
        }
    }
    return face;
}

void TCellText::Draw(QPainter& painter, QPoint origin, std::string_view text, TFontStyles styles, const QColor& color) {
    const TFontStyles shape = styles - TFontStyle::Underline;
    const int baseLine = origin.y() + FFonts.Ascent;
    TFace& face = Face(shape);
    FGlyphs.clear();
    FPositions.clear();
    painter.setPen(color);

    int x = origin.x();
    for (size_t at = 0; at < text.size();) {
        const TCellChar c = CellCharAt(text, at);
        const int width = c.Cells * FFonts.AttrCharWidth;
        // Wide characters, marked ones and those the font lacks take the other branch; one of zero
        // cells is passed over without drawing.
        if (const quint32 glyph = c.Cells == 1 && !c.Combined ? face.GlyphOf(c.Code) : 0) {
            if (c.Code != ' ') {
                FGlyphs.push_back(glyph);
                FPositions.emplace_back(x + face.Offset, baseLine);
            }
        } else if (width > 0) {
            const QString cluster =
                c.Combined ? ToQt(text.substr(at, std::min(c.Length, MostShapedBytes))) : QString::fromUcs4(&c.Code, 1);
            DrawShaped(painter, {x, origin.y(), width, FFonts.AttrCharHeight}, cluster, shape);
        }
        x += width;
        at += c.Length;
    }

    if (!FGlyphs.empty()) {
        QGlyphRun run;
        run.setRawFont(face.Font);
        // setRawData copies nothing, so both vectors must stay unchanged until the run is drawn.
        run.setRawData(FGlyphs.data(), FPositions.data(), static_cast<int>(FGlyphs.size()));
        painter.drawGlyphRun({}, run);
    }
    if (styles.Has(TFontStyle::Underline))
        painter.fillRect(origin.x(), baseLine + 1, x - origin.x(), 1, color);
}

/// Lets Qt combine marks and look in other fonts. What comes out too wide is squeezed into its cells.
void TCellText::DrawShaped(QPainter& painter, const QRect& cells, const QString& text, TFontStyles styles) const {
    const QFont& font = FFonts.Font(styles);
    const qreal advance = QFontMetricsF(font).horizontalAdvance(text);
    painter.save();
    painter.setFont(font);
    // In 20 pixels, text 15 wide starts 2 to the right; text 25 wide starts at the left edge and
    // is scaled by 0.8.
    painter.translate(cells.left() + std::max(qFloor((cells.width() - advance) / 2), 0), cells.top() + FFonts.Ascent);
    if (advance > cells.width())
        painter.scale(cells.width() / advance, 1);
    painter.drawText(0, 0, text);
    painter.restore();
}

}  // namespace tavrin
