#pragma once

#include <QFont>
#include <QString>
#include <memory>
#include <string>
#include <string_view>

class QPaintDevice;
class QPainter;
class QRect;
class QTextLayout;

inline namespace tessel {

/// A caption laid out for the font and the width that it was last drawn in, elided at its end where it does not fit.
/// Each draw of the same caption draws the glyphs laid out before, and the first lays them out once: eliding and then
/// drawing the text shaped it twice. What it draws is what `drawText` draws of the elided text, left in the rectangle
/// and centred in its height. A copy starts with nothing laid out.
class TCaptionLayout {
public:
    TCaptionLayout();
    TCaptionLayout(const TCaptionLayout&);
    TCaptionLayout& operator=(const TCaptionLayout&);
    ~TCaptionLayout();

    /// Draws the caption in the painter's font and pen, at the left of the rectangle and centred in its height.
    void Draw(QPainter& painter, const QRect& rect, std::string_view caption);
    /// What the last draw showed: the caption, or its start with an ellipsis.
    QString Shown() const;

private:
    void Lay(const QString& text, QPaintDevice* device);

    std::string FCaption;
    QFont FFont;
    int FWidth = -1;
    std::unique_ptr<QTextLayout> FLayout;
};

}  // namespace tessel
