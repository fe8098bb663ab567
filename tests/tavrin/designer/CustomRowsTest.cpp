/*
 * Shows one self-drawn row in a live inspector list and checks that painting, clicks, the hint and
 * the drop-down reach it. ServeCustomRows connects list and row; the row records what it is asked
 * to do, and the tests read those records back. The fixture shows the window and waits for focus
 * before a test body runs, because the drop-down test sends its key to the focused widget.
 */
#include <gtest/gtest.h>

#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include "controls/InspListBox.h"
#include "plugin-api/PropInsp.h"
#include "tavrin/designer/inspector/PropInspCustomRows.h"
#include "tests/support/Gui.h"
#include "ui/Components.h"
#include "ui/Forms.h"

namespace {

/// A row as a gesture of a design package is: a box and a picture before its action's name, a click on the box
/// ticks it, and its drop-down is a list of its own.
struct TDrawnRow : IProperty, ICustomPropertyDrawing80, ICustomPropertyMessage, IProperty80 {
    std::string GetName() override { return "Left"; }
    TPropertyAttributes GetAttributes() override { return TPropertyAttribute::CustomDropDown; }
    std::optional<std::string> GetEditValue() override { return "Action1"; }

    void PropDrawName(QPainter&, const QRect&, bool) override { ++NamesDrawn; }
    void PropDrawValue(QPainter&, const QRect& rect, bool) override { ValueRects.push_back(rect); }
    QRect PropDrawNameRect(const QRect& rect) override { return rect; }
    // Claims the first 48 pixels of the value cell; the editor has to start to the right of them.
    QRect PropDrawValueRect(const QRect& rect) override { return {rect.left(), rect.top(), 48, rect.height()}; }

    bool MouseDown(TPropertyMouseButton, TShiftState, int, int, const QRect&) override { return false; }
    bool MouseMove(TShiftState, int, int, const QRect&) override { return false; }
    bool MouseUp(TPropertyMouseButton, TShiftState, int x, int, const QRect& item) override {
        // The box is a strip as wide as the row is high, 2 pixels past the item's right edge: with
        // right() 100 and height 16, x from 102 to 118 hits.
        if (x < item.right() + 2 || x > item.right() + 2 + item.height())
            return false;
        Checked = !Checked;
        return true;
    }
    bool HintShow(std::string& hint) override {
        hint = "Name: Left  ID: sgiLeft";
        return true;
    }

    void EditDropDown(const Ref<IPropertyHost>& host, bool) override {
        // Kept so that the test can still query and close the drop-down after this call has
        // returned.
        Host = host;
        host->DropDownControl(new QListWidget);
    }

    int NamesDrawn = 0;
    std::vector<QRect> ValueRects;
    bool Checked = false;
    Ref<IPropertyHost> Host;
};

struct CustomRows : testing::Test {
    CustomRows() {
        List->OnGetProperties = [this] { return TIPropertyArray{Row}; };
        tavrin::ServeCustomRows(*List);
        Window.SetBody(Column{List});
        List->Reset();
        Window.resize(400, 200);
        Window.show();
        List->setFocus();
        WaitUntil([this] { return ContainsFocus(List); });
    }

    // Declared first because members are built in this order, and Qt needs its application object
    // before any widget exists.
    TApplication& App = NeedApplication();
    Ref<TDrawnRow> Row = New<TDrawnRow>();
    TDialog Window{"Gestures"};
    TInspListBox* List = new TInspListBox;
};

TEST_F(CustomRows, ARowDrawsItsOwnPartAndTheEditorStaysClearOfIt) {
    // grab() paints at once, so the row's drawing records are filled without running the event
    // loop.
    List->grab();
    EXPECT_GT(Row->NamesDrawn, 0);
    ASSERT_FALSE(Row->ValueRects.empty());
    EXPECT_GE(Row->ValueRects.back().left(), List->Middle());
    // Mapped to the viewport, so that the editor's position can be compared with the rectangle the
    // row was given.
    const QPoint editor = List->Editor().mapTo(List->viewport(), QPoint());
    EXPECT_GE(editor.x(), Row->ValueRects.back().right());
}

TEST_F(CustomRows, AClickOnTheDrawnBoxReachesTheRowInItsOwnCoordinates) {
    const int middle = List->ItemHeight() / 2;
    QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, QPoint(List->Middle() + 4, middle));
    EXPECT_TRUE(Row->Checked);
    // Past the box the row leaves the click to the list.
    QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, QPoint(List->Middle() + 3 * List->ItemHeight(), middle));
    // The box toggles, so a second click wrongly taken by the row would have unticked it.
    EXPECT_TRUE(Row->Checked);
}

TEST_F(CustomRows, TheHintAndTheDropDownAreTheRowsOwn) {
    ASSERT_TRUE(List->OnGetHint);
    EXPECT_EQ(List->OnGetHint(*List->First(), 1), "Name: Left  ID: sgiLeft");

    // Alt+Down goes to whichever widget holds the focus, as a real key press would.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(Row->Host);
    EXPECT_TRUE(List->DroppedDown());
    EXPECT_GT(Supports<IPropertyHost20>(Row->Host)->GetDropDownWidth(), 0);
    Row->Host->CloseDropDown();
    EXPECT_TRUE(WaitUntil([this] { return !List->DroppedDown(); }));
}

}  // namespace
