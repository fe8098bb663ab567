#include "ui/CaptionLayout.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include "ui/QtText.h"

inline namespace tessel {

TCaptionLayout::TCaptionLayout() = default;
TCaptionLayout::TCaptionLayout(const TCaptionLayout&) {}
TCaptionLayout& TCaptionLayout::operator=(const TCaptionLayout& other) {
    if (this != &other) {
        FWidth = -1;
        FLayout.reset();
    }
    return *this;
}
TCaptionLayout::~TCaptionLayout() = default;

void TCaptionLayout::Lay(const QString& text, QPaintDevice* device) {
    FLayout = std::make_unique<QTextLayout>(text, FFont, device);
    // Without it, each draw gives back the glyphs and shapes the text again at the next.
    FLayout->setCacheEnabled(true);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    FLayout->setTextOption(option);
    FLayout->beginLayout();
    QTextLine line = FLayout->createLine();
    line.setLineWidth(FWidth);
    line.setPosition({0, 0});
    FLayout->endLayout();
}

void TCaptionLayout::Draw(QPainter& painter, const QRect& rect, std::string_view caption) {
    if (!FLayout || FWidth != rect.width() || FCaption != caption || FFont != painter.font()) {
        FCaption = caption;
        FFont = painter.font();
        FWidth = rect.width();
        const QString text = ToQt(caption);
        Lay(text, painter.device());
        // Most captions fit; one that does not is shaped again, as its start and the ellipsis.
        if (FLayout->lineAt(0).naturalTextWidth() > FWidth)
            Lay(QFontMetrics(FFont, painter.device()).elidedText(text, Qt::ElideRight, FWidth), painter.device());
    }
    const QTextLine line = FLayout->lineAt(0);
    FLayout->draw(&painter, QPointF(rect.left(), rect.top() + (rect.height() - line.height()) / 2));
}

QString TCaptionLayout::Shown() const {
    return FLayout ? FLayout->text() : QString();
}

}  // namespace tessel
