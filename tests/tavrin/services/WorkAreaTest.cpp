#include "tavrin/services/ui/WorkForm.h"

#include <gtest/gtest.h>

#include <QImage>

#include "tests/support/Gui.h"
#include "tests/support/HeldPool.h"

using namespace tavrin;

namespace {

// The mark and the title, faint on the empty work area, were filled on Qt's pool's threads a band of rows each.
TEST(WorkArea, TheEmptyAreasMarkIsPaintedWithoutWaitingForThePoolsThreadsOnceItHasShown) {
    NeedApplication().SetTitle("Lintera");
    TMainWorkForm form;
    form.resize(800, 600);
    form.show();
    QWidget& area = form.WorkArea();
    ASSERT_GE(area.height(), 300);
    const QImage first = area.grab().toImage();
    const QRgb background = first.pixel(2, 2);
    // Something of the mark and the title shows about the middle.
    int marked = 0;
    for (int y = 0; y < first.height(); ++y)
        marked += first.pixel(first.width() / 2, y) != background;
    EXPECT_GT(marked, 20);

    THeldPool held;
    const QImage again = area.grab().toImage();
    EXPECT_FALSE(held.Waited());
    EXPECT_EQ(again, first);
}

}  // namespace
