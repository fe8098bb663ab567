#include <QTest>

#include "plugin-api/EditView.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor/syncedit/SyncEditManager.h"
#include "tests/tavrin/editor-control/Controls.h"

namespace tavrin {
namespace {

struct SyncEditRun : TControlTest {
    // Every buffer made meanwhile gets its sync object, from the buffer events that this test's buffers offer.
    SyncEditRun() { InitSyncEdit(); }
    ~SyncEditRun() override { DoneSyncEdit(); }
    void Type(const char* text) {
        QTest::keyClicks(Control.get(), text);
        QApplication::processEvents();
    }
};

TEST_F(SyncEditRun, TypingInALinkedWordChangesEveryOccurrence) {
    Show("Count := 0;\nCount := Count + Counter;\n");
    SetBlockDescription(View(), {TBlockType::NonInclusive, {false, {0, 1}, {0, 3}}});
    SyncEditManager()->SyncEditBlock(Control->CurEditView()->GetOTAEditView(), nullptr);
    QApplication::processEvents();
    ASSERT_EQ(SyncEditManager()->GetMode(), TOTASyncMode::Identifiers);
    // The caret rests in the first occurrence; typing at its end widens them all, but not the longer word.
    GotoLineCol(View(), 1, 6);
    QApplication::processEvents();
    Type("er");
    EXPECT_EQ(GetLineText(View(), 1), "Counter := 0;");
    EXPECT_EQ(GetLineText(View(), 2), "Counter := Counter + Counter;");
    QTest::keyClick(Control.get(), Qt::Key_Escape);
    EXPECT_EQ(SyncEditManager()->GetMode(), TOTASyncMode::None);
}

}  // namespace
}  // namespace tavrin
