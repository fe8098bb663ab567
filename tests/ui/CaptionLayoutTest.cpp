#include "ui/CaptionLayout.h"

#include <gtest/gtest.h>
#include <functional>

#include <QImage>
#include <QPainter>

#include "tests/support/Gui.h"

namespace {

// A caption laid out once draws what eliding and then drawing the text drew, pixel for pixel, on its first paint and
// on those after it, and follows a change of its text, font or width.
TEST(CaptionLayout, ACaptionLaidOutOnceDrawsWhatItsElidedTextDraws) {
    NeedApplication();
    const auto paint = [](const std::function<void(QPainter&, const QRect&)>& draw, bool bold, int width) {
        QImage image(160, 24, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QFont font = painter.font();
        font.setBold(bold);
        painter.setFont(font);
        painter.setPen(Qt::black);
        draw(painter, QRect(3, 2, width, 19));
        return image;
    };
    const struct {
        const char* Caption;
        bool Bold;
        const char* Shown;  // null: the caption whole
        int Width = 120;
    } cases[] = {
        {"TButton", false, nullptr},
        {"Standard", true, nullptr},
        {"", false, nullptr},
        {"Größe „Maß“", false, nullptr},
        {"Größe und „Anführungszeichen“", false, "…"},
        {"TClientDataSetProviderWithAVeryLongName", false, "…"},
        {"A category whose caption is far too wide", true, "…"},
        // A dock panel made narrower than its buttons leaves its title no room, or none for more than the ellipsis.
        {"Project Manager", false, "", 0},
        {"Project Manager", false, "", -8},
        {"Project Manager", false, "…", 40},
    };
    for (const auto& [caption, bold, shown, width] : cases) {
        const QImage expected = paint(
            [caption](QPainter& painter, const QRect& rect) {
                painter.drawText(
                    rect, Qt::AlignVCenter | Qt::AlignLeft,
                    painter.fontMetrics().elidedText(QString::fromUtf8(caption), Qt::ElideRight, rect.width()));
            },
            bold, width);
        TCaptionLayout laid;
        const auto draw = [&](QPainter& painter, const QRect& rect) { laid.Draw(painter, rect, caption); };
        EXPECT_EQ(paint(draw, bold, width), expected) << caption << " in " << width;
        EXPECT_EQ(paint(draw, bold, width), expected) << caption << ", drawn again";
        if (shown && !*shown)
            EXPECT_TRUE(laid.Shown().isEmpty()) << caption << " shown as " << laid.Shown().toStdString();
        else if (shown)
            EXPECT_TRUE(laid.Shown().endsWith(QString::fromUtf8(shown)) && laid.Shown().size() > 1)
                << caption << " shown as " << laid.Shown().toStdString();
        else
            EXPECT_EQ(laid.Shown(), QString::fromUtf8(caption));
    }

    TCaptionLayout laid;
    const auto drawn = [&](std::string_view caption, bool bold, int width) {
        QImage image(200, 24, QImage::Format_RGB32);
        QPainter painter(&image);
        QFont font = painter.font();
        font.setBold(bold);
        painter.setFont(font);
        laid.Draw(painter, QRect(0, 0, width, 24), caption);
        return laid.Shown().toStdString();
    };
    EXPECT_EQ(drawn("TLabel", false, 150), "TLabel");
    EXPECT_EQ(drawn("TEdit", false, 150), "TEdit");
    EXPECT_NE(drawn("TEdit", false, 12), "TEdit");
    EXPECT_EQ(drawn("TEdit", false, 150), "TEdit");
    const QFontMetrics plain(QFont{});
    QFont boldFont;
    boldFont.setBold(true);
    const int between =
        (plain.horizontalAdvance("MMMMMMMM") + QFontMetrics(boldFont).horizontalAdvance("MMMMMMMM")) / 2;
    EXPECT_EQ(drawn("MMMMMMMM", false, between), "MMMMMMMM");
    EXPECT_NE(drawn("MMMMMMMM", true, between), "MMMMMMMM");  // the bold face is wider, the width the same
}

}  // namespace
