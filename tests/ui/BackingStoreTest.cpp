#include "ui/BackingStore.h"

#include <gmock/gmock.h>

#include <QBackingStore>
#include <QTest>
#include <QWidget>

#include "tests/support/Gui.h"

namespace {

/// A shown window's store is made as large as the window, brought in, and then painted into as it is: the first
/// frame does not make another.
TEST(BackingStore, AShownWindowsStoreIsMadeAheadAndTheFirstFramePaintsIntoIt) {
    NeedApplication();
    QWidget hidden;
    hidden.resize(200, 100);
    EXPECT_EQ(PrepareBackingStore(hidden).Start, nullptr) << "a window not shown has no store yet";

    QWidget window;
    window.resize(300, 200);
    window.show();
    const TResidentRange range = PrepareBackingStore(window);
    ASSERT_NE(range.Start, nullptr);
    EXPECT_GE(range.Size, size_t{300} * 200 * 4);
    MakeResident(range);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.repaint();
    EXPECT_EQ(window.backingStore()->size(), window.size());
    EXPECT_EQ(PrepareBackingStore(window).Start, range.Start) << "the frame was painted into another store";

    MakeResident({});  // nothing to bring in
}

}  // namespace
