#pragma once

#include <string_view>

#include "plugin-api/CodeInsight.h"

class QPainter;
class QRect;

/// One row of a completion list: the kind column, the symbol in bold, its type text in the colours of the file's
/// language, and an extra text at the right edge, all in the editor's colours.
namespace tavrin {

/// Measures row index of the list and, with doDraw, paints it. Rect comes back as the row's extent: its width that of
/// the columns (without the 2-pixel indent), its bottom the lowest of the texts. Without rows nothing happens. With
/// drawingHintText the row goes into a hint window: no background, and every text in the window text colour.
/// The row counts as selected when the painter's pen has the highlighted text colour.
void DrawText(QRect& rect, QPainter& canvas, bool doDraw, bool drawingHintText, IOTACodeInsightSymbolList& symbolList,
              int index, std::string_view text, std::string_view typeText, std::string_view extraText);
/// The same from the texts themselves. classWidth is the width of the kind column, whatever its text's own width;
/// a negative typeAttribute draws the type text in the colours of the top page's language.
void DrawText(QRect& rect, QPainter& canvas, bool doDraw, bool drawingHintText, std::string_view classText,
              std::string_view text, std::string_view typeText, std::string_view extraText, bool greyed,
              int classWidth, int typeAttribute);

/// The widest kind column among the managers of the file (of all, for an empty name), in the painter's font.
int CompletionClassWidth(QPainter& canvas, std::string_view fileName);

}  // namespace tavrin
