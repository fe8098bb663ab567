#include "ui/TextBoxPaste.h"

#include <gmock/gmock.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QSpinBox>

#include "base/EnvironmentVariables.h"
#include "tests/support/ClipboardOwners.h"
#include "tests/support/Gui.h"
#include "ui/Clipboard.h"

namespace {

using namespace clipboard_owners;
using namespace std::chrono_literals;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::_Exit(EXIT_FAILURE);
}

/// Every read asked so far has been answered: the owner answers in turn, and the answers are handled in turn.
void AllAnswered() {
    bool answered = false;
    ReadClipboard("", nullptr, [&answered](TClipboardRead, const std::string&) { answered = true; });
    if (!WaitUntil([&] { return answered; }))
        Fail("The owner's answers did not come");
}

/// A text box on an X server of its own, where another program holds the clipboard, or the primary selection, and
/// answers a while later: its paste key, its middle button and its menu's Paste hold nothing up, and the text lands
/// at the caret as one undo step, unless the box was typed in meanwhile.
[[noreturn]] void PastesWithoutHoldingTheWindow() {
    const TServer server;
    SetProcessEnvironmentVariable("QT_QPA_PLATFORM", "xcb");
    SetProcessEnvironmentVariable("DISPLAY", server.Display());
    NeedApplication();
    QLineEdit box;
    const auto reset = [&box] {
        box.setText("ab");
        box.setCursorPosition(1);
    };
    const auto quickly = [](QWidget& receiver, QEvent&& event) {
        const auto start = std::chrono::steady_clock::now();
        QApplication::sendEvent(&receiver, &event);
        if (std::chrono::steady_clock::now() - start > 50ms)
            Fail("The paste waited for the owner");
    };
    const auto pasted = [&box] { return WaitUntil([&box] { return box.text() == "aXYb"; }); };
    {
        const TOwner late(server.Display(), {"TARGETS", "UTF8_STRING"}, true, "XY", 0, 300ms);
        reset();
        quickly(box, QKeyEvent(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier));
        if (box.text() != "ab" || !pasted())
            Fail("The paste key did not paste at the caret when the text came");
        box.undo();
        if (box.text() != "ab")
            Fail("Undo did not take the paste back");

        reset();
        quickly(box, QKeyEvent(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier));
        box.insert("z");
        AllAnswered();
        if (box.text() != "azb")
            Fail("A box that was typed in meanwhile took the paste");

        // The menu's Paste is enabled as the owner's formats were told.
        if (!WaitUntil([] { return ClipboardOffersText(); }))
            Fail("The owner's formats were not told");
        reset();
        quickly(box, QContextMenuEvent(QContextMenuEvent::Mouse, {1, 1}, box.mapToGlobal(QPoint(1, 1))));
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
        const TOwner number(server.Display(), {"TARGETS", "UTF8_STRING"}, true, "34", 0, 300ms);
        quickly(spin, QKeyEvent(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier));
        if (spin.text() != "12" || !WaitUntil([&spin] { return spin.text() == "1342"; }))
            Fail("The spin box's paste key did not paste at the caret when the text came");
    }
    {
        const TOwner selection(server.Display(), {"TARGETS", "UTF8_STRING"}, true, "XY", 0, 300ms, "PRIMARY");
        reset();
        quickly(box, QMouseEvent(QEvent::MouseButtonRelease, QPointF(1, 1), box.mapToGlobal(QPointF(1, 1)),
                                 Qt::MiddleButton, Qt::NoButton, Qt::NoModifier));
        if (box.text() != "ab" || !pasted())
            Fail("The middle button did not paste the primary selection");
    }
    std::_Exit(EXIT_SUCCESS);
}

void Type(QLineEdit& box, const QString& text) {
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

TEST(TextBoxPaste, PastesWithoutHoldingTheWindow) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(PastesWithoutHoldingTheWindow(), testing::ExitedWithCode(EXIT_SUCCESS), "");
}

}  // namespace
