/*
 * Measures and paints the rows of the message view. Plain lines and titles go through Measure and
 * DrawWith, which pick the same text flags for the same `wrap`, so the size computed fits what is
 * painted. Search results go through LayOut, which does both jobs in one loop.
 */
#include <QPainter>
#include <QWidget>

#include "tavrin/editor-core/messages/SearchLines.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

constexpr int OneLine = Qt::TextExpandTabs | Qt::TextSingleLine | Qt::AlignVCenter;
constexpr int Wrapped = Qt::TextExpandTabs | Qt::TextWordWrap | Qt::AlignTop;

QFont Bold(QFont font) {
    font.setBold(true);
    return font;
}

QRect Measure(const QFont& font, std::string_view text, int maxWidth, bool wrap) {
    // The zero height does not clip: the bounding rectangle may grow past it, and only the width
    // limits wrapped text. Centred text would come out with a negative top, so just the size is
    // kept.
    const QRect room(0, 0, maxWidth, 0);
    return {QPoint(), QFontMetrics(font).boundingRect(room, wrap ? Wrapped : OneLine, ToQt(text)).size()};
}

void DrawWith(const QFont& font, QPainter& painter, const QRect& rect, std::string_view text, bool wrap) {
    painter.save();
    painter.setFont(font);
    painter.drawText(rect, wrap ? Wrapped : OneLine, ToQt(text));
    painter.restore();
}

/// Lays the pieces side by side from the left of the rectangle, and answers their size. Without a painter it only
/// measures.
QSize LayOut(const TFileFindLine::TPieces& pieces, const QFont& font, QRect rect, QPainter* painter) {
    const std::pair<std::string_view, QFont> runs[] = {
        {pieces.Before, font}, {pieces.Match, Bold(font)}, {pieces.After, font}};
    // The width grows as the pieces are laid: widths of 50, 20 and 30 put them at 0, 50 and 70,
    // and answer 100.
    QSize size(0, QFontMetrics(font).height());
    for (const auto& [text, runFont] : runs) {
        if (painter)
            DrawWith(runFont, *painter, rect.adjusted(size.width(), 0, 0, 0), text, false);
        size.rwidth() += QFontMetrics(runFont).size(OneLine, ToQt(text)).width();
    }
    return size;
}

}  // namespace

void TLine::Draw(QPainter& painter, const QRect& rect, bool wrap) const {
    DrawWith(painter.font(), painter, rect, GetLineText(), wrap);
}

QRect TLine::CalcRect(const QFont& font, int maxWidth, bool wrap) const {
    return Measure(font, GetLineText(), maxWidth, wrap);
}

int TLine::GetLineMaxWidth(const QFont& font) const {
    // Zero stands for not yet measured. The first font that gives a width decides it for good; a
    // later font changes nothing.
    if (FLineMaxWidth == 0)
        FLineMaxWidth = CalcRect(font, QWIDGETSIZE_MAX, false).width();
    return FLineMaxWidth;
}

void TTitleLine::Draw(QPainter& painter, const QRect& rect, bool wrap) const {
    DrawWith(Bold(painter.font()), painter, rect, GetLineText(), wrap);
}

QRect TTitleLine::CalcRect(const QFont& font, int maxWidth, bool wrap) const {
    return TLine::CalcRect(Bold(font), maxWidth, wrap);
}

void TFileFindLine::Draw(QPainter& painter, const QRect& rect, bool) const {
    LayOut(Pieces(), painter.font(), rect, &painter);
}

QRect TFileFindLine::CalcRect(const QFont& font, int, bool) const {
    return {QPoint(), LayOut(Pieces(), font, {}, nullptr)};
}

}  // namespace tavrin
