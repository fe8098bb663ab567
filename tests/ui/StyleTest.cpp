#include <gtest/gtest.h>

#include <QStyleFactory>
#include <QStyleOption>
#include <QToolBar>

#include "tests/support/Gui.h"

namespace {

QImage Drawn(const QIcon& icon) {
    return icon.pixmap(16).toImage();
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
