#include <gtest/gtest.h>

#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLayout>
#include <QMainWindow>
#include <QPainter>
#include <QPixmapCache>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTableWidget>
#include <QToolBar>
#include <optional>

#include "tests/support/Gui.h"
#include "tests/support/HeldPool.h"

namespace {

QImage Drawn(const QIcon& icon) {
    return icon.pixmap(16).toImage();
}

class TScrollBar : public QScrollBar {
public:
    using QScrollBar::initStyleOption;
    using QScrollBar::QScrollBar;
};

QImage Drawn(const QStyle& style, const TScrollBar& bar) {
    QStyleOptionSlider option;
    bar.initStyleOption(&option);
    // As the scroll bar's own paint asks.
    option.subControls = QStyle::SC_All;
    QImage picture(bar.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    style.drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, &bar);
    return picture;
}

/// The widget as its paint draws it on a device of the ratio, or the part of it in `region`.
QImage Rendered(QWidget& widget, qreal ratio, const QRegion& region = {}) {
    QImage picture(widget.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    widget.render(&picture, QPoint(), region);
    return picture;
}

/// How many pixels differ, and where the first of them is.
std::string Differences(const QImage& one, const QImage& other) {
    if (one.size() != other.size())
        return "sizes differ";
    int count = 0;
    QRect where;
    for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x)
            if (one.pixel(x, y) != other.pixel(x, y)) {
                ++count;
                where |= QRect(x, y, 1, 1);
            }
    return count ? std::to_string(count) + " pixels within " + std::to_string(where.left()) + "," +
                       std::to_string(where.top()) + " to " + std::to_string(where.right()) + "," +
                       std::to_string(where.bottom())
                 : "";
}

}  // namespace

TEST(Style, KeptIconsDrawAsTheBaseStyleDrawsThemInEitherDirection) {
    NeedApplication();
    const std::unique_ptr<QStyle> base(QStyleFactory::create("Fusion"));
    QToolBar toolBar;
    for (const auto icon : {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton,
                            QStyle::SP_TitleBarCloseButton, QStyle::SP_DialogOkButton}) {
        for (const auto direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            QStyleOption option;
            option.initFrom(&toolBar);
            option.direction = direction;
            const QImage expected = Drawn(base->standardIcon(icon, &option, &toolBar));
            // Asked twice, as by two toolbars, the second time from what was kept.
            for (int again = 0; again < 2; ++again)
                EXPECT_EQ(Drawn(qApp->style()->standardIcon(icon, &option, &toolBar)), expected)
                    << icon << " " << direction;
        }
        EXPECT_EQ(Drawn(qApp->style()->standardIcon(icon)), Drawn(base->standardIcon(icon))) << icon;
    }
    QStyleOption leftToRight, rightToLeft;
    rightToLeft.direction = Qt::RightToLeft;
    EXPECT_NE(Drawn(qApp->style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, &leftToRight)),
              Drawn(qApp->style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, &rightToLeft)));
}

// Qt's raster engine fills a shape of many rows in bands on its pool's threads and waits for them: held busy, they
// would hold the paint until they were let go.
TEST(Style, ATallScrollBarIsDrawnAsTheBaseStyleDrawsItWithoutWaitingForThePoolsThreads) {
    NeedApplication();
    const std::unique_ptr<QStyle> base(QStyleFactory::create("Fusion"));
    TScrollBar bar(Qt::Vertical);
    bar.setRange(0, 100);
    bar.setValue(30);
    bar.resize(16, 700);
    const QImage expected = Drawn(*base, bar);

    THeldPool held;
    const QImage drawn = Drawn(*qApp->style(), bar);
    const QImage grabbed = bar.grab().toImage();
    EXPECT_FALSE(held.Waited());
    EXPECT_EQ(drawn, expected);
    bar.setStyle(base.get());
    EXPECT_EQ(grabbed, bar.grab().toImage());
}

TEST(Style, ATallScrollBarDrawnInStripsLooksAsTheBaseStyleDrawsItWhereverItsHandleAndArrowsAre) {
    NeedApplication();
    const std::unique_ptr<QStyle> base(QStyleFactory::create("Fusion"));
    // The handle at either end, in the middle, across a strip's edge and as long as the groove; an arrow pressed,
    // the handle hovered; a bar a strip and a pixel tall.
    const struct {
        int Height, Maximum, Value, PageStep;
        QStyle::SubControl Active;
    } cases[] = {{700, 100, 0, 10, QStyle::SC_None},
                 {700, 100, 100, 10, QStyle::SC_None},
                 {700, 100, 50, 10, QStyle::SC_ScrollBarSlider},
                 {700, 1000, 64, 1, QStyle::SC_ScrollBarSubLine},
                 {700, 1000, 1000, 1, QStyle::SC_ScrollBarAddLine},
                 {460, 1, 0, 1000, QStyle::SC_None},
                 {48, 100, 30, 10, QStyle::SC_None},
                 {333, 7, 3, 2, QStyle::SC_ScrollBarAddPage}};
    for (const auto& c : cases) {
        TScrollBar bar(Qt::Vertical);
        bar.setRange(0, c.Maximum);
        bar.setPageStep(c.PageStep);
        bar.setValue(c.Value);
        bar.resize(16, c.Height);
        auto drawn = [&](const QStyle& style) {
            QStyleOptionSlider option;
            bar.initStyleOption(&option);
            option.subControls = QStyle::SC_All;
            option.activeSubControls = c.Active;
            if (c.Active != QStyle::SC_None)
                option.state |= c.Active == QStyle::SC_ScrollBarSlider ? QStyle::State_MouseOver : QStyle::State_Sunken;
            QImage picture(bar.size(), QImage::Format_ARGB32_Premultiplied);
            picture.fill(Qt::transparent);
            QPainter painter(&picture);
            style.drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, &bar);
            return picture;
        };
        EXPECT_EQ(drawn(*qApp->style()), drawn(*base)) << c.Height << " " << c.Maximum << " " << c.Value;
    }
}

TEST(Style, ATallVerticalToolBarIsDrawnAsTheBaseStyleDrawsIt) {
    NeedApplication();
    const std::unique_ptr<QStyle> base(QStyleFactory::create("Fusion"));
    QToolBar toolBar;
    toolBar.setOrientation(Qt::Vertical);
    toolBar.resize(30, 500);
    const QImage drawn = toolBar.grab().toImage();
    // Its panel has lines along its length.
    EXPECT_NE(drawn.pixel(0, 250), drawn.pixel(15, 250));
    toolBar.setStyle(base.get());
    EXPECT_EQ(drawn, toolBar.grab().toImage());
}

// A horizontal line is a run of pixels for each of its pixels: a wide toolbar's edges and a wide scroll bar's groove
// would be filled on the pool's threads as a tall one's sides were.
TEST(Style, AWideToolBarAndScrollBarAreDrawnAsTheBaseStyleDrawsThemWithoutWaitingForThePoolsThreads) {
    NeedApplication();
    const std::unique_ptr<QStyle> base(QStyleFactory::create("Fusion"));
    QMainWindow window;
    auto* toolBar = new QToolBar;
    window.addToolBar(toolBar);
    window.resize(700, 300);
    window.layout()->activate();
    ASSERT_GE(toolBar->width(), 600);
    TScrollBar bar(Qt::Horizontal);
    bar.setRange(0, 100);
    bar.resize(700, 16);
    std::vector<QImage> expected;
    for (const int value : {0, 30, 100}) {
        bar.setValue(value);
        expected.push_back(Drawn(*base, bar));
    }

    THeldPool held;
    std::vector<QImage> drawn;
    for (const int value : {0, 30, 100}) {
        bar.setValue(value);
        drawn.push_back(Drawn(*qApp->style(), bar));
    }
    const QImage toolBarDrawn = toolBar->grab().toImage();
    EXPECT_FALSE(held.Waited());
    // The base style's antialiased edges come out a shade apart where the handle's and the arrows' ends meet the
    // edge of the groove, as a line cut at a piece's side is drawn from where it is cut.
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        int differing = 0, most = 0;
        for (int y = 0; y < drawn[i].height(); ++y)
            for (int x = 0; x < drawn[i].width(); ++x) {
                const QRgb one = drawn[i].pixel(x, y), other = expected[i].pixel(x, y);
                const int by = std::max({std::abs(qRed(one) - qRed(other)), std::abs(qGreen(one) - qGreen(other)),
                                         std::abs(qBlue(one) - qBlue(other)), std::abs(qAlpha(one) - qAlpha(other))});
                differing += by > 0;
                most = std::max(most, by);
            }
        EXPECT_LE(differing, 6) << i;
        EXPECT_LE(most, 24) << i;
    }
    // The panel of a main window's toolbar has lines along its edges.
    EXPECT_NE(toolBarDrawn.pixel(350, 0), toolBarDrawn.pixel(350, toolBar->height() / 2));
    toolBar->setStyle(base.get());
    EXPECT_EQ(toolBarDrawn, toolBar->grab().toImage());
}

TEST(Style, AGroupBoxIsDrawnAsTheBaseStyleDrawsItWithoutWaitingForThePoolsThreads) {
    NeedApplication();
    const std::unique_ptr<QStyle> base(QStyleFactory::create("Fusion"));
    for (const bool titled : {true, false}) {
        QGroupBox box(titled ? "Options" : "");
        box.setCheckable(titled);
        box.resize(400, 300);
        THeldPool held;
        const QImage drawn = box.grab().toImage();
        EXPECT_FALSE(held.Waited());
        // Its frame shows along its sides.
        EXPECT_NE(drawn.pixel(0, 150), drawn.pixel(200, 150));
        box.setStyle(base.get());
        EXPECT_EQ(drawn, box.grab().toImage()) << titled;
    }
}

// A header's section is drawn once at each size on a picture, with lines along its length.
TEST(Style, AWideHeaderSectionIsDrawnAsTheBaseStyleDrawsItWithoutWaitingForThePoolsThreads) {
    NeedApplication();
    const std::unique_ptr<QStyle> base(QStyleFactory::create("Fusion"));
    auto drawn = [](const QStyle& style, int width, QStyleOptionHeader::SectionPosition position, QStyle::State state,
                    Qt::Orientation orientation) {
        QStyleOptionHeaderV2 option;
        option.rect = QRect(3, 0, width, 23);
        option.position = position;
        option.orientation = orientation;
        option.state |= state;
        QImage picture(width + 6, 23, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        style.drawControl(QStyle::CE_HeaderSection, &option, &painter, nullptr);
        return picture;
    };
    for (const int width : {40, 60, 101, 150, 333, 700})
        for (const auto position : {QStyleOptionHeader::Beginning, QStyleOptionHeader::Middle, QStyleOptionHeader::End,
                                    QStyleOptionHeader::OnlyOneSection})
            for (const QStyle::State state : {QStyle::State_Enabled | QStyle::State_Horizontal,
                                              QStyle::State_Enabled | QStyle::State_Sunken | QStyle::State_MouseOver})
                for (const auto orientation : {Qt::Horizontal, Qt::Vertical}) {
                    const QImage expected = drawn(*base, width, position, state, orientation);
                    // A vertical header's sections are drawn as the base style draws them, and may wait.
                    QPixmapCache::clear();
                    std::optional<THeldPool> held;
                    if (orientation == Qt::Horizontal)
                        held.emplace();
                    const QImage ours = drawn(*qApp->style(), width, position, state, orientation);
                    if (held)
                        ASSERT_FALSE(held->Waited()) << width << " " << position;
                    EXPECT_EQ(ours, expected) << width << " " << position << " " << orientation;
                }
}

// Drawn a piece at a time, a toolbar, a group box and a table's header look as the base style draws them on a screen of
// any scale, laid out from right to left, and where only a part of them is painted again.
TEST(Style, WidgetsDrawnInPiecesLookAsTheBaseStyleDrawsThemAtAnyScaleDirectionAndClip) {
    NeedApplication();
    const std::unique_ptr<QStyle> base(QStyleFactory::create("Fusion"));
    QToolBar toolBar;
    toolBar.resize(700, 40);
    QGroupBox box("Options");
    box.setCheckable(true);
    box.resize(400, 300);
    QTableWidget table(2, 3);
    QHeaderView header(Qt::Horizontal);
    header.setModel(table.model());
    header.resize(800, 24);
    header.resizeSection(0, 300);
    header.resizeSection(1, 150);
    header.setStretchLastSection(true);
    for (QWidget* widget : std::initializer_list<QWidget*>{&toolBar, &box, &header})
        for (const auto direction : {Qt::LeftToRight, Qt::RightToLeft})
            for (const qreal ratio : {1.0, 1.5, 2.0})
                for (const QRegion& region : {QRegion(), QRegion(33, 7, 301, 29)}) {
                    widget->setLayoutDirection(direction);
                    widget->setStyle(nullptr);
                    const QImage drawn = Rendered(*widget, ratio, region);
                    widget->setStyle(base.get());
                    EXPECT_EQ(Differences(drawn, Rendered(*widget, ratio, region)), "")
                        << widget->metaObject()->className() << " " << direction << " " << ratio << " "
                        << region.isEmpty();
                    widget->setStyle(nullptr);
                }
}

// On a scaled screen a scroll bar's edges and the ends of its handle look as the base style draws them, in either
// direction and wherever its handle is.
TEST(Style, AScrollBarOnAScaledScreenLooksAsTheBaseStyleDrawsIt) {
    NeedApplication();
    const std::unique_ptr<QStyle> base(QStyleFactory::create("Fusion"));
    for (const auto orientation : {Qt::Horizontal, Qt::Vertical})
        for (const qreal ratio : {1.5, 2.0})
            for (const int value : {0, 37, 100}) {
                QScrollBar bar(orientation);
                bar.setRange(0, 100);
                bar.setValue(value);
                bar.resize(orientation == Qt::Horizontal ? QSize(700, 16) : QSize(16, 700));
                const QImage drawn = Rendered(bar, ratio);
                bar.setStyle(base.get());
                EXPECT_EQ(Differences(drawn, Rendered(bar, ratio)), "") << orientation << " " << ratio << " " << value;
            }
}
