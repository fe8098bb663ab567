/*
 * Drives a property list inside a dialog with key presses, clicks, scrolling and resets, and
 * checks what reaches the properties, the editor and the dialog. In-memory rows stand behind the
 * list: it asks for them through OnGetProperties when it is reset, and the tests then compare the
 * values stored in them. Keys go to whichever widget has the focus, so the tests wait for the list
 * to regain it after a message or another field had it. A second fixture swaps in sixty rows, more
 * than the window shows, to check that the editor follows the current row.
 */
#include "controls/InspListBox.h"

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <utility>

#include "tests/support/Gui.h"
#include "ui/Components.h"
#include "ui/Forms.h"
#include "ui/QtText.h"

namespace {

using enum TPropertyAttribute;

// A property kept in memory. The tests change Value directly to act behind the list's back, and
// read it to see what the list stored.
struct TRow : IProperty {
    TRow(std::string name, std::string value, TPropertyAttributes attributes = {})
        : Name(std::move(name)), Value(std::move(value)), Attributes(attributes) {}

    std::string GetName() override { return Name; }
    TPropertyAttributes GetAttributes() override { return Attributes; }
    std::optional<std::string> GetEditValue() override { return Value; }
    // For "bad" the throw comes before the assignment, so a refused value leaves the old one in
    // place.
    void SetValue(std::string_view value) override { Value = value == "bad" ? throw Exception("Refused") : value; }
    // Whatever is not "true" becomes "true", so two calls bring a box back to "false".
    void Edit() override { Value = Value == "true" ? "false" : "true"; }
    TStrings GetValues() override { return {"Byte", "Word"}; }
    // Holds for Size alone among the fixture's rows, so a typed "W" can be completed to "Word"
    // there but not in Title.
    bool AutoFill() override { return Attributes.Has(ValueList); }
    TIPropertyArray GetProperties() override { return Children; }

    std::string Name, Value;
    TPropertyAttributes Attributes;
    TIPropertyArray Children;
};

// A dialog with a field before the list and buttons after it, so that Tab, Enter and Escape have
// somewhere to go when the list lets them through. The top rows are Title, a.b and Size; Flag and
// Locked lie under a.b.
struct InspListBox : testing::Test {
    InspListBox() {
        Heading->Children = {Flag, Locked};
        // The handler has to be in place before the Reset below, which fills the list from it.
        List->OnGetProperties = [this] { return TIPropertyArray{Title, Heading, Size}; };
        List->TabMovesRows = true;
        Window.SetBody(Column{Before, List, Buttons(Ok | Cancel)});
        List->Reset();
        Window.resize(500, 300);
        Window.show();
        Window.activateWindow();
        List->setFocus();
        // Activation and focus may arrive only with later events, and until then there may be no
        // focused widget for Press and Type to send keys to.
        WaitUntil([this] { return ContainsFocus(List); });
    }
    // The receiver is looked up anew at each press, so a key goes to the dialog's other widgets
    // once the focus has left the list.
    static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    static void Type(const char* text) { QTest::keyClicks(QApplication::focusWidget(), text); }

    /// Whether the editor lies on the current row's value and holds that value, as far as the row is in sight;
    /// otherwise, names the row that the user sees it on.
    testing::AssertionResult EditorOnCurrentRow() const {
        TVirtualNode* current = List->FocusedNode();
        if (!current)
            return testing::AssertionFailure() << "no row is current";
        // The text field sits inside a parent widget, and it is the parent that is placed on the
        // row.
        const QWidget& editor = *List->Editor().parentWidget();
        const QRect cell = List->CellRect(current, 1), place = editor.geometry();
        const std::string name = current->As<Ref<IProperty>>()->GetName();
        const std::string value = current->As<Ref<IProperty>>()->GetValue();
        // An empty cell means that the row is out of sight, and then the editor has to be hidden;
        // a row in sight needs it shown. isHidden tells the editor's own state, whereas isVisible
        // would also be false under a hidden parent.
        if (cell.isEmpty() != editor.isHidden())
            return testing::AssertionFailure()
                   << "the editor of " << name << " is " << (editor.isHidden() ? "hidden" : "shown") << " with its row";
        // The editor has to lie within the cell and share its top and right edges, but may start
        // further right and be one pixel shorter: in a cell 20 high, 19 and 20 pass and 18 fails.
        const bool onRow = cell.isEmpty() || (cell.contains(place) && place.top() == cell.top() &&
                                              place.right() == cell.right() && place.height() + 1 >= cell.height());
        // The text is compared even when the row is out of sight, so a hidden editor still has to
        // hold the current row's value.
        if (onRow && FromQt(List->Editor().text()) == value)
            return testing::AssertionSuccess();
        TVirtualNode* under = List->NodeAt(place.center());
        return testing::AssertionFailure()
               << "the editor of " << name << " holds \"" << FromQt(List->Editor().text()) << "\" on the row of "
               << (under ? under->As<Ref<IProperty>>()->GetName() : "none");
    }

    // Declared first because members are made in order, and the widgets below need an application
    // to exist.
    TApplication& App = NeedApplication();
    Ref<TRow> Title = New<TRow>("Title", "old"), Size = New<TRow>("Size", "Byte", ValueList);
    // The dot belongs to the name: "a.b" is the path of this top row, and "a.b.Flag" that of its
    // child.
    Ref<TRow> Heading = New<TRow>("a.b", "", TPropertyAttributes{SubProperties, FullWidthName});
    Ref<TRow> Flag = New<TRow>("Flag", "false", TPropertyAttribute::CheckBox);
    Ref<TRow> Locked = New<TRow>("Locked", "false", TPropertyAttributes{TPropertyAttribute::CheckBox, DisplayReadOnly});
    TDialog Window{"Options"};
    QLineEdit* Before = Edit("Before");
    TInspListBox* List = new TInspListBox;
};

TEST_F(InspListBox, EnterAndEscapeReachTheDialogOnlyWhileNothingIsTyped) {
    Type("dropped");
    Press(Qt::Key_Escape);
    Type("new");
    Press(Qt::Key_Return);
    EXPECT_EQ(Title->Value, "new");
    // Still visible means that neither the Escape nor the first Return went on to the dialog; the
    // second Return, with nothing typed, closes it.
    EXPECT_TRUE(Window.isVisible());
    Press(Qt::Key_Return);
    EXPECT_FALSE(Window.isVisible());
}

TEST_F(InspListBox, LeavingARowOrTheListStoresTheTextUnlessItIsRefused) {
    Type("bad");
    // Arranged before the key press, because the message comes up while the key is being handled.
    AnswerNextMessage("OKButton");
    Press(Qt::Key_Down);
    EXPECT_EQ(List->GetCurItemPath(), "Title");
    EXPECT_EQ(Title->Value, "old");

    // The message took the activation from the dialog, so the focus has to come back before more
    // keys are sent.
    Window.activateWindow();
    ASSERT_TRUE(WaitUntil([this] { return ContainsFocus(List); }));
    // The refused text stays to be mended; Escape drops it.
    ASSERT_TRUE(QApplication::focusWidget());
    EXPECT_EQ(Text(QApplication::focusWidget()), "bad");
    Press(Qt::Key_Escape);
    EXPECT_EQ(Text(QApplication::focusWidget()), "old");
    Press(Qt::Key_PageDown);
    // Completed to "Word" from the row's values; moving the focus out of the list then stores it.
    Type("W");
    Before->setFocus();
    EXPECT_TRUE(WaitUntil([this] { return Size->Value == "Word"; })) << Size->Value;
}

TEST_F(InspListBox, AClickFromOutsideIntoTheCurrentValueReplacesIt) {
    Before->setFocus();
    ASSERT_TRUE(WaitUntil([this] { return Before->hasFocus(); }));
    // This click selects all of "old", so typing replaces it. The later one, at x = 1, puts the
    // caret before "new", and "a " typed there gives "a new".
    QTest::mouseClick(&List->Editor(), Qt::LeftButton, {}, List->Editor().rect().center());
    ASSERT_TRUE(List->Editor().hasFocus());
    Type("new");
    // A second click, in the text being typed, places the caret.
    QTest::mouseClick(&List->Editor(), Qt::LeftButton, {}, {1, List->Editor().rect().center().y()});
    Type("a ");
    Press(Qt::Key_Return);
    EXPECT_EQ(Title->Value, "a new");
}

TEST_F(InspListBox, TheRowsMadeAnewStayWhereTheUserScrolledThem) {
    TIPropertyArray rows;
    // Two digits in each name, R00 to R59, keep the names equally long.
    for (int number = 0; number < 60; ++number)
        rows.push_back(New<TRow>((number < 10 ? "R0" : "R") + std::to_string(number), "x"));
    List->OnGetProperties = [&] { return rows; };
    List->Reset();
    ASSERT_TRUE(List->SetSelectedPropertyPath("R02"));
    const auto topName = [this] {
        TVirtualNode* top = List->NodeAt({0, 0});
        return top ? top->As<Ref<IProperty>>()->GetName() : std::string();
    };
    // Leaves the current row, R02, out of sight above, so a reset that scrolled to the current row
    // would show.
    List->SetTopNode(List->Child(nullptr, 30));
    ASSERT_TRUE(WaitUntil([&] { return topName() == "R30"; })) << topName();
    List->Reset();
    // Here the wait is meant to run out: it returns false when the top row has not changed for 300
    // ms, which also covers scrolling done by later events.
    EXPECT_FALSE(WaitUntil([&] { return topName() != "R30"; }, TMilliseconds(300))) << topName();
    EXPECT_EQ(List->GetCurItemPath(), "R02");

    // Filled from empty, with a row far down made current as the list is filled, it shows its first rows.
    List->Clear();
    List->OnAfterReset.Add([this] { List->SetSelectedPropertyPath("R50"); });
    List->Reset();
    EXPECT_FALSE(WaitUntil([&] { return topName() != "R00"; }, TMilliseconds(300))) << topName();
    EXPECT_EQ(List->GetCurItemPath(), "R50");
}

/// A list of many rows, in a window that shows only some, for the editor to follow as the rows move.
struct InspListBoxOfManyRows : InspListBox {
    // The base constructor has already filled the list with its three rows; the handlers are
    // replaced first, so that Show's reset finds the new ones.
    InspListBoxOfManyRows() {
        List->OnGetProperties = [this] { return Rows; };
        // As the Object Inspector does: a row of the same name stays current, else the first of these there is.
        List->OnAfterReset.Add([this] {
            if (!List->SetSelectedPropertyPath(Current))
                for (const char* fallback : {"Caption", "Text"})
                    if (List->SetSelectedPropertyPath(fallback))
                        break;
        });
        Show(ManyRows("Caption", 11));
        List->SetSelectedPropertyPath("Caption");
    }

    /// 60 rows named R00 and on, one of which has a name of its own.
    static TIPropertyArray ManyRows(const std::string& name, int at) {
        // Each value carries its row's number, so an editor left with another row's text is
        // noticed. With at = 11 the rows run R10, Caption, R12, and Caption holds "value 11".
        TIPropertyArray rows;
        for (int number = 0; number < 60; ++number)
            rows.push_back(New<TRow>(number == at  ? name
                                     : number < 10 ? "R0" + std::to_string(number)
                                                   : "R" + std::to_string(number),
                                     "value " + std::to_string(number)));
        return rows;
    }
    void Show(TIPropertyArray rows) {
        // Read before the reset, since the handler run after it looks this path up among the new
        // rows.
        Current = List->GetCurItemPath();
        Rows = std::move(rows);
        List->Reset();
    }
    QScrollBar& ScrollBar() const { return *List->verticalScrollBar(); }

    std::string Current;
    TIPropertyArray Rows;
};

TEST_F(InspListBoxOfManyRows, TheEditorStaysOnTheCurrentRowAsTheRowsMove) {
    const auto wheel = [this](int notches) {
        // Qt counts 120 for one notch, and a negative y scrolls down: wheel(1) moves down one
        // notch, and wheel(-2) moves up two.
        const QPointF at = List->viewport()->rect().center();
        QWheelEvent turn(at, List->viewport()->mapToGlobal(at), {}, {0, -120 * notches}, Qt::NoButton, {},
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(List->viewport(), &turn);
    };
    // The list scrolls to a row that a reset makes current, and lays itself out, once the events waiting are handled.
    const auto settled = [] { QApplication::processEvents(); };
    ASSERT_TRUE(EditorOnCurrentRow());
    // Each step starts from where the last one left the list, so their order matters. Going from
    // Caption to the rows with Text, neither the old path nor "Caption" is found and row 45
    // becomes current; going back, "Caption" is found at row 11.
    const struct {
        const char* step;
        std::function<void()> take;
    } steps[] = {
        {"a turn of the wheel", [&] { wheel(1); }},
        {"a jump beyond a page", [&] { ScrollBar().setValue(40); }},
        {"back to the top", [&] { ScrollBar().setValue(0); }},
        {"rows of another object, the current one far down", [&] { Show(ManyRows("Text", 45)); }},
        {"... once they settle", settled},
        {"the wheel turned back", [&] { wheel(-2); }},
        {"rows of the first object again", [&] { Show(ManyRows("Caption", 11)); }},
        {"... once they settle", settled},
        {"the same rows with more above the current one", [&] { Show(ManyRows("Caption", 30)); }},
        {"... once they settle", settled},
        {"scrolled to the end", [&] { ScrollBar().setValue(ScrollBar().maximum()); }},
        {"a taller window, which shows the end further down", [&] { Window.resize(500, 900); }},
        {"... once laid out", settled},
        {"a narrower window", [&] { Window.resize(300, 900); }},
        {"... once laid out", settled},
        {"the names made wider", [&] { List->SetMiddle(150); }},
        {"the list hidden and scrolled",
         [&] {
             List->hide();
             ScrollBar().setValue(0);
             List->show();
         }},
        {"... once shown", settled},
    };
    // Checked straight after each step, before waiting events are handled, as well as after the
    // steps that handle them.
    for (const auto& [step, take] : steps) {
        take();
        EXPECT_TRUE(EditorOnCurrentRow()) << "after " << step;
    }
}

TEST_F(InspListBox, TheEditorOfARowUnderACollapsedOneHidesAndComesBackWithIt) {
    ASSERT_TRUE(List->SetSelectedPropertyPath("a.b.Flag"));
    TVirtualNode* heading = List->Child(nullptr, 1);
    // Collapsing empties Flag's cell, so the check asks for a hidden editor; expanding asks for it
    // back on the row with its text.
    for (const bool expanded : {false, true}) {
        List->SetExpanded(heading, expanded);
        EXPECT_TRUE(EditorOnCurrentRow()) << "expanded " << expanded;
    }
    List->SetExpanded(heading, false);
    Type("x");
    Press(Qt::Key_Return);
    EXPECT_EQ(Flag->Value, "false") << "typed into the editor of a row out of sight";
}

TEST_F(InspListBox, AValueLongerThanTheEditFieldHoldsIsRefusedToTypingAndKeptWhole) {
    // 40000 letters and the three of "end" make the 40003 that the message reports; a value cut
    // short would lose the "end".
    const std::string whole = std::string(40'000, 'a') + "end";
    Title->Value = whole;
    // The value was changed behind the list, so the editor has to read it again.
    List->GetPropValue();
    std::string message;
    const std::pair<Qt::Key, Qt::KeyboardModifiers> edits[] = {
        {Qt::Key_X, {}}, {Qt::Key_Backspace, {}}, {Qt::Key_V, Qt::ControlModifier}};
    for (const auto& [key, modifiers] : edits) {
        AnswerNextMessage("OKButton", &message);
        Press(key, modifiers);
        EXPECT_EQ(message, "This value has 40003 characters, more than can be edited here; it stays as it is.") << key;
        // Emptied so that a round in which no message appears cannot pass on the text of the last
        // one.
        message.clear();
        Window.activateWindow();
        ASSERT_TRUE(WaitUntil([this] { return ContainsFocus(List); }));
    }
    // Leaving a row stores its edited text, which is where a shortened copy would overwrite the
    // value.
    Press(Qt::Key_Down);
    EXPECT_EQ(Title->Value, whole) << "never stored cut";

    // A value that fits is edited as ever.
    Title->Value = std::string(100, 'b');
    // Returning to the row loads its new value, and the typed "c" then replaces all 100 letters.
    Press(Qt::Key_Up);
    Type("c");
    Press(Qt::Key_Return);
    EXPECT_EQ(Title->Value, "c");
}

TEST_F(InspListBox, TabWalksTheRowsAndLeavesAtBothEnds) {
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(Before->hasFocus());
    // The first Tab comes back in from the field before the list. The heading is collapsed, so its
    // children are not among the stops.
    for (const char* path : {"Title", "a.b", "Size"}) {
        Press(Qt::Key_Tab);
        EXPECT_EQ(List->GetCurItemPath(), path);
        EXPECT_TRUE(ContainsFocus(List));
    }
    Press(Qt::Key_Tab);
    EXPECT_FALSE(ContainsFocus(List));
}

TEST_F(InspListBox, AClickOrSpaceTogglesABoxUnlessItIsLocked) {
    ASSERT_TRUE(List->SetSelectedPropertyPath("a.b.Flag"));
    Press(Qt::Key_Space);
    EXPECT_EQ(Flag->Value, "true");
    // Locked is clicked first and has to stay "false"; the click on Flag then undoes what Space
    // did.
    for (int child : {1, 0}) {
        const QRect cell = List->CellRect(List->Child(nullptr, 1)->Child(child), 1);
        QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, {cell.left() + 9, cell.center().y()});
    }
    EXPECT_EQ(Flag->Value, "false");
    EXPECT_EQ(Locked->Value, "false");

    // The reset makes the rows anew, and the current one is found again although it lies under a
    // heading.
    List->Reset();
    EXPECT_EQ(List->GetCurItemPath(), "a.b.Flag");
}

TEST_F(InspListBox, OnlyRowsOfAnotherRowTakeTheSubPropertiesColourNotThoseUnderAHeading) {
    auto font = New<TRow>("Font", "(TFont)", SubProperties);
    font->Children = {New<TRow>("Height", "9")};
    Heading->Children = {Flag, font};
    // The two colours differ, so each name shows which rule coloured it: Flag and Font, directly
    // under the heading, stay black, and Height, under Font, turns green.
    List->SetLook({.Name = clBlack, .SubProperties = clGreen});
    List->Reset();
    TVirtualNode* heading = List->Child(nullptr, 1);
    List->SetExpanded(heading, true);
    TVirtualNode* fontNode = List->Child(heading, 1);
    List->SetExpanded(fontNode, true);
    const auto nameColour = [&](TVirtualNode* node) {
        TCellStyle style;
        // Asks the style handler for the name column directly, without painting.
        List->OnGetStyle(*node, 0, style);
        return style.Color;
    };
    EXPECT_EQ(nameColour(List->Child(heading, 0)), ToQColor(clBlack));
    EXPECT_EQ(nameColour(fontNode), ToQColor(clBlack));
    EXPECT_EQ(nameColour(List->Child(fontNode, 0)), ToQColor(clGreen));
}

/// The query button of a row lies flat on the editor while released and shows sunken while pressed, plain to tell
/// apart.
TEST_F(InspListBox, APressedQueryButtonShowsSunkenAndAReleasedOneFlat) {
    bool pressed = false;
    List->OnGetQueryState = [&](IProperty& row) -> std::optional<bool> {
        return &row == Title.Get() ? std::optional(pressed) : std::nullopt;
    };
    List->OnQuery = [&](const Ref<IProperty>&, bool down) { pressed = down; };
    ASSERT_TRUE(List->SetSelectedPropertyPath("Title"));
    // Title was current before the handlers were set, so the row is read again with them in place.
    List->GetPropValue();
    auto* query = List->findChild<QToolButton*>("PropQueryButton");
    ASSERT_TRUE(query);
    ASSERT_TRUE(WaitUntil([&] { return query->isVisible(); }));
    const auto look = [&] { return query->grab().toImage(); };
    const QImage released = look();
    QTest::mouseClick(query, Qt::LeftButton);
    ASSERT_TRUE(pressed);
    ASSERT_TRUE(query->isChecked());
    // Takes the pointer off the button, so that hovering does not affect the second picture.
    QTest::mouseMove(List->viewport(), {1, 1});
    const QImage sunken = look();
    // Away from the text, the released button shows the editor's own colour, and the pressed one its panel.
    const QPoint edge{2, released.height() / 2};
    const QColor ground = query->palette().color(QPalette::Window);
    EXPECT_EQ(released.pixelColor(edge), ground);
    EXPECT_NE(sunken.pixelColor(edge), ground);
}

TEST_F(InspListBox, TheGridShowsOnTheBackgroundThatTheLookGives) {
    // A line drawn in one fixed colour equal to one of these backgrounds would vanish in that
    // round.
    for (const TColor background : {clWindow, clBtnFace, clBlack}) {
        List->SetLook({.Background = background});
        List->SetGridLines(true);
        const QImage shot = List->viewport()->grab().toImage();
        const QRect row = List->visualRect(List->model()->index(0, 1));
        // The bottom of a QRect is its last row of pixels, still inside the cell, and that is
        // where the line is looked for.
        const QColor line = shot.pixelColor(row.center().x(), row.bottom());
        EXPECT_NE(line, ToQColor(background)) << ColorToString(background);
    }
}

}  // namespace
