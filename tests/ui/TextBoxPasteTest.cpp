#include "ui/TextBoxPaste.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <cstdlib>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>
#include <QTimer>

#include "base/EnvironmentVariables.h"
#include "tests/support/ClipboardOwners.h"
#include "tests/support/Gui.h"
#include "ui/Clipboard.h"

namespace {

using namespace clipboard_owners;

/// Every read asked so far has been answered: the owner answers in turn, and the answers are handled in turn.
void AllAnswered() {
    bool answered = false;
    ReadClipboard("", nullptr, [&answered](TClipboardRead, const std::string&) { answered = true; });
    if (!WaitUntil([&] { return answered; }))
        Fail("The owner's answers did not come");
}

/// A text box on an X server of its own, where another program holds the clipboard, or the primary selection, and
/// answers only later: its paste key, its middle button and its menu's Paste hold nothing up, and the text lands
/// at the caret as one undo step, unless the box was typed in meanwhile.
[[noreturn]] void PastesWithoutHoldingTheWindow() {
    const TServer server;
    ShowOn(server);
    NeedApplication();
    QLineEdit box;
    const auto reset = [&box] {
        box.setText("ab");
        box.setCursorPosition(1);
    };
    // The owner holds its text until the event has been handled: a paste that waited for it would end only once it
    // had given the owner up, with nothing pasted.
    const auto quickly = [](TOwner& owner, QWidget& receiver, QEvent&& event) {
        owner.Hold();
        QApplication::sendEvent(&receiver, &event);
        owner.Release();
    };
    const auto pasted = [&box] { return WaitUntil([&box] { return box.text() == "aXYb"; }); };
    {
        TOwner late(server.Display(), {"TARGETS", "UTF8_STRING"}, true, "XY", 0, UntilReleased);
        reset();
        quickly(late, box, QKeyEvent(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier));
        if (box.text() != "ab" || !pasted())
            Fail("The paste key did not paste at the caret when the text came");
        box.undo();
        if (box.text() != "ab")
            Fail("Undo did not take the paste back");

        reset();
        quickly(late, box, QKeyEvent(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier));
        box.insert("z");
        AllAnswered();
        if (box.text() != "azb")
            Fail("A box that was typed in meanwhile took the paste");

        // The menu's Paste is enabled as the owner's formats were told.
        if (!WaitUntil([] { return ClipboardOffersText(); }))
            Fail("The owner's formats were not told");
        reset();
        quickly(late, box, QContextMenuEvent(QContextMenuEvent::Mouse, {1, 1}, box.mapToGlobal(QPoint(1, 1))));
        QAction* paste = nullptr;
        for (QAction* action : box.findChild<QMenu*>()->actions())
            if (action->text() == "&Paste")
                paste = action;
        if (!paste || !paste->isEnabled())
            Fail("The local menu has no Paste");
        paste->trigger();
        if (!pasted())
            Fail("The local menu's Paste did not paste");

        // A spin box hands its keys on to its own text box, and the digits pasted there make its value.
        QSpinBox spin;
        spin.setRange(0, 9999);
        spin.setValue(12);
        auto* digits = spin.findChild<QLineEdit*>();
        digits->setCursorPosition(1);
        TOwner number(server.Display(), {"TARGETS", "UTF8_STRING"}, true, "34", 0, UntilReleased);
        quickly(number, spin, QKeyEvent(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier));
        if (spin.text() != "12" || !WaitUntil([&spin] { return spin.text() == "1342"; }))
            Fail("The spin box's paste key did not paste at the caret when the text came");

        // Its local menu too, asked where the mouse is, over its text box: a menu of its own would show only once the
        // owner had answered, in a loop of its own, which closes it at once here.
        spin.setValue(12);
        digits->setCursorPosition(1);
        QTimer closer;
        closer.setSingleShot(true);
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
        });
        closer.start(0);
        quickly(number, *digits,
                QContextMenuEvent(QContextMenuEvent::Mouse, {1, 1}, digits->mapToGlobal(QPoint(1, 1))));
        closer.stop();
        QAction* step = nullptr;
        paste = nullptr;
        if (auto* menu = spin.findChild<QMenu*>())
            for (QAction* action : menu->actions()) {
                if (action->text() == "&Paste")
                    paste = action;
                if (action->text() == "&Step up")
                    step = action;
            }
        if (!paste || !paste->isEnabled() || !step)
            Fail("The spin box's local menu has no Paste or no step");
        paste->trigger();
        if (!WaitUntil([&spin] { return spin.text() == "1342"; }))
            Fail("The spin box's local menu did not paste at the caret");
        step->trigger();
        if (spin.value() != 1343)
            Fail("The spin box's local menu did not step its value");
    }
    {
        TOwner selection(server.Display(), {"TARGETS", "UTF8_STRING"}, true, "XY", 0, UntilReleased, "PRIMARY");
        reset();
        quickly(selection, box,
                QMouseEvent(QEvent::MouseButtonRelease, QPointF(1, 1), box.mapToGlobal(QPointF(1, 1)), Qt::MiddleButton,
                            Qt::NoButton, Qt::NoModifier));
        if (box.text() != "ab" || !pasted())
            Fail("The middle button did not paste the primary selection");
    }
    {
        // A multi-line box likewise, at its caret, and a middle click pastes where it clicks.
        QPlainTextEdit area;
        area.resize(200, 100);
        const auto put = [&area](const char* text, int caret) {
            area.setPlainText(text);
            QTextCursor cursor = area.textCursor();
            cursor.setPosition(caret);
            area.setTextCursor(cursor);
        };
        const auto areaPasted = [&area](const char* text) {
            return WaitUntil([&area, text] { return area.toPlainText() == text; });
        };
        TOwner late(server.Display(), {"TARGETS", "UTF8_STRING"}, true, "XY", 0, UntilReleased);
        put("ab\ncd", 4);
        quickly(late, area, QKeyEvent(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier));
        if (area.toPlainText() != "ab\ncd" || !areaPasted("ab\ncXYd"))
            Fail("The paste key did not paste into the multi-line box at its caret when the text came");
        area.undo();
        if (area.toPlainText() != "ab\ncd")
            Fail("Undo did not take the multi-line box's paste back");

        put("ab\ncd", 4);
        quickly(late, area, QKeyEvent(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier));
        area.insertPlainText("z");
        AllAnswered();
        if (area.toPlainText() != "ab\nczd")
            Fail("A multi-line box that was typed in meanwhile took the paste");

        put("ab\ncd", 1);
        quickly(late, *area.viewport(),
                QContextMenuEvent(QContextMenuEvent::Mouse, {1, 1}, area.mapToGlobal(QPoint(1, 1))));
        QAction* paste = nullptr;
        for (QAction* action : area.findChild<QMenu*>()->actions())
            if (action->text() == "&Paste")
                paste = action;
        if (!paste || !paste->isEnabled())
            Fail("The multi-line box's local menu has no Paste");
        paste->trigger();
        if (!areaPasted("aXYb\ncd"))
            Fail("The multi-line box's local menu did not paste");

        // A box whose dialog is hidden before the text comes takes none of it.
        QWidget dialog;
        QLineEdit line(&dialog);
        QTextEdit rich(&dialog);
        dialog.show();
        line.setText("ab");
        line.setCursorPosition(1);
        rich.setPlainText("ab");
        quickly(late, line, QKeyEvent(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier));
        quickly(late, rich, QKeyEvent(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier));
        dialog.hide();
        AllAnswered();
        if (line.text() != "ab" || rich.toPlainText() != "ab")
            Fail("A box whose dialog was hidden took the late paste");
    }
    {
        TOwner selection(server.Display(), {"TARGETS", "UTF8_STRING"}, true, "XY", 0, UntilReleased, "PRIMARY");
        QPlainTextEdit area;
        area.resize(200, 100);
        area.setPlainText("ab\ncd");
        QTextCursor fourth(area.document());
        fourth.setPosition(4);
        const QPoint at = area.cursorRect(fourth).center();
        quickly(selection, *area.viewport(),
                QMouseEvent(QEvent::MouseButtonRelease, QPointF(at), area.viewport()->mapToGlobal(QPointF(at)),
                            Qt::MiddleButton, Qt::NoButton, Qt::NoModifier));
        if (area.toPlainText() != "ab\ncd" || !WaitUntil([&area] { return area.toPlainText() == "ab\ncXYd"; }))
            Fail("The middle button did not paste the primary selection where it clicked");
    }
    std::_Exit(EXIT_SUCCESS);
}

template <typename Box>
void Type(Box& box, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, c);
        QApplication::sendEvent(&box, &key);
    }
}

/// Our own text pastes at once, and the paste is an undo step of its own, apart from the typing before and after it.
TEST(TextBoxPaste, PasteIsAnUndoStepOfItsOwn) {
    NeedApplication();
    QLineEdit box;
    SetClipboardText("XY");
    Type(box, "ab");
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(&box, &paste);
    EXPECT_EQ(box.text(), "abXY");
    Type(box, "c");
    box.undo();
    EXPECT_EQ(box.text(), "abXY");
    box.undo();
    EXPECT_EQ(box.text(), "ab");
    EXPECT_EQ(box.cursorPosition(), 2);
    box.redo();
    EXPECT_EQ(box.text(), "abXY");
}

/// The local menu offers what the box allows: a read-only box only what reads it.
TEST(TextBoxPaste, LocalMenuOffersWhatTheBoxAllows) {
    NeedApplication();
    SetClipboardText("XY");
    const auto offered = [](QLineEdit& box) {
        QContextMenuEvent ask(QContextMenuEvent::Mouse, {1, 1}, box.mapToGlobal(QPoint(1, 1)));
        QApplication::sendEvent(&box, &ask);
        QStringList items;
        for (const QAction* action : box.findChild<QMenu*>()->actions())
            if (!action->isSeparator())
                items << action->text() + (action->isEnabled() ? "" : " (greyed)");
        return items.join(", ").toStdString();
    };
    QLineEdit box("abc");
    box.setSelection(0, 1);
    EXPECT_EQ(offered(box), "&Undo (greyed), &Redo (greyed), Cu&t, &Copy, &Paste, Delete, Select All");
    QLineEdit readOnly("abc");
    readOnly.setReadOnly(true);
    EXPECT_EQ(offered(readOnly), "&Copy (greyed), Select All");
}

/// A spin box's menu, asked over its text box or of itself, is a text box's, and steps the value as far as it can go;
/// a read-only one steps nowhere.
TEST(TextBoxPaste, SpinBoxMenuStepsAsFarAsTheValueGoes) {
    NeedApplication();
    SetClipboardText("7");
    const auto offered = [](QWidget& asked, QWidget& box) {
        // A menu shown in a loop of its own is closed at once, and leaves nothing behind.
        QTimer closer;
        closer.setSingleShot(true);
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
        });
        closer.start(0);
        QContextMenuEvent ask(QContextMenuEvent::Mouse, {1, 1}, asked.mapToGlobal(QPoint(1, 1)));
        QApplication::sendEvent(&asked, &ask);
        closer.stop();
        QStringList items;
        for (auto* menu : box.findChildren<QMenu*>()) {
            for (const QAction* action : menu->actions())
                if (!action->isSeparator())
                    items << action->text() + (action->isEnabled() ? "" : " (greyed)");
            delete menu;
        }
        return items.join(", ").toStdString();
    };
    QSpinBox spin;
    spin.setRange(0, 12);
    spin.setValue(12);
    auto* digits = spin.findChild<QLineEdit*>();
    EXPECT_EQ(offered(*digits, spin),
              "&Undo (greyed), &Redo (greyed), Cu&t (greyed), &Copy (greyed), &Paste, Delete "
              "(greyed), Select All, &Step up (greyed), Step &down");
    spin.setValue(0);
    spin.setReadOnly(true);
    EXPECT_EQ(offered(spin, spin), "&Copy (greyed), Select All, &Step up (greyed), Step &down (greyed)");
}

/// In a multi-line box too, of either kind, the paste is an undo step apart from the typing around it.
template <typename Area>
void PastesAsAStepOfItsOwn() {
    Area box;
    SetClipboardText("X\nY");
    Type(box, "ab");
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(&box, &paste);
    EXPECT_EQ(box.toPlainText(), "abX\nY");
    Type(box, "c");
    box.undo();
    EXPECT_EQ(box.toPlainText(), "abX\nY");
    box.undo();
    EXPECT_EQ(box.toPlainText(), "ab");
    box.redo();
    EXPECT_EQ(box.toPlainText(), "abX\nY");
}

TEST(TextBoxPaste, MultiLinePasteIsAnUndoStepOfItsOwn) {
    NeedApplication();
    PastesAsAStepOfItsOwn<QPlainTextEdit>();
    PastesAsAStepOfItsOwn<QTextEdit>();
}

/// A writable multi-line box's menu is ours, whichever part of it is asked; a read-only box's stays its own.
TEST(TextBoxPaste, MultiLineMenuIsOursOnlyWhereItPastes) {
    NeedApplication();
    SetClipboardText("XY");
    struct TArea : QPlainTextEdit {
        bool asked = false;
        void contextMenuEvent(QContextMenuEvent*) override { asked = true; }
    };
    TArea box;
    box.setPlainText("abc");
    QContextMenuEvent ask(QContextMenuEvent::Mouse, {1, 1}, box.mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(box.viewport(), &ask);
    ASSERT_NE(box.findChild<QMenu*>(), nullptr);
    EXPECT_FALSE(box.asked);
    QStringList items;
    for (const QAction* action : box.findChild<QMenu*>()->actions())
        if (!action->isSeparator())
            items << action->text() + (action->isEnabled() ? "" : " (greyed)");
    EXPECT_EQ(items.join(", ").toStdString(),
              "&Undo (greyed), &Redo (greyed), Cu&t (greyed), &Copy (greyed), &Paste, Delete (greyed), Select All");
    TArea readOnly;
    readOnly.setReadOnly(true);
    QApplication::sendEvent(readOnly.viewport(), &ask);
    EXPECT_TRUE(readOnly.asked);
    EXPECT_EQ(readOnly.findChild<QMenu*>(), nullptr);
}

TEST(TextBoxPaste, PastesWithoutHoldingTheWindow) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(PastesWithoutHoldingTheWindow(), testing::ExitedWithCode(EXIT_SUCCESS), "");
}

}  // namespace
