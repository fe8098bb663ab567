/*
 * Gives the control tests a shown, focused editor control together with helpers that load text and
 * send mouse events at given lines and cells. Keys go from the control to a plain keyboard, which
 * inserts the character through the view of the last edit control. The fixture registers that
 * keyboard before it creates the control. Text must be shown before the cell helpers or the view
 * are used, since both depend on a page.
 */
#pragma once

#include <QTest>

#include "base/Utf8.h"
#include "tavrin/editor-core/highlight/HighlightMgr.h"
#include "tavrin/editor-core/kernel/EdElisions.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor-core/views/BufferPages.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/editor/control/EditorKeyboard.h"
#include "tavrin/editor/control/input/EditorKeys.h"
#include "tests/tavrin/editor-core/Buffers.h"

namespace tavrin {

/// Types characters, takes F3, and notes the named commands; it searches nothing incrementally.
struct TPlainKeyboard : IEditorKeyboard {
    void KBDSetPrimFocus(TCustomEditControl&) override {}
    void KBDClearPrimFocus() override {}
    // A key without text is claimed only if it is F3, and then nothing is done with it; other such
    // keys stay free for menus. With test set, a character is claimed but not typed.
    bool ProcessKeyStroke(const QKeyEvent& event, bool test) override {
        if (event.text().isEmpty())
            return event.key() == Qt::Key_F3;
        return test || MapAndEval(event.text().front().unicode());
    }
    bool MapAndEval(char32_t character) override {
        // A zero from HandleKeyPress means there is nothing left to insert, yet the key still
        // counts as handled.
        if (const char32_t typed = LastEditControl()->Keys().HandleKeyPress(character))
            InsertLiteral(*LastEditControl()->EkView(), typed);
        return true;
    }
    bool ExecuteCommand(TCustomEditControl&, std::string_view) override { return false; }
    // Collects the text across calls, so a test can see what would go into a recorded macro.
    void InsertMacro(std::string_view text) override { Macro += text; }
    /// It has no key maps, which the incremental search would lie over.
    void StartIncrementalSearch(TCustomEditControl&) override {}
    void StopIncrementalSearch(TCustomEditControl&) override {}
    bool IsSearchingIncrementally(const TCustomEditControl&) const override { return false; }

    std::string Macro;
};

/// A focused control, without an edit window.
struct TControlTest : TBufferTest {
    TControlTest() {
        InitHighlightMgr();
        Keyboards.Add(New<TKeyboards>(Keyboard));
        Control = std::make_unique<TEditControl>();
        Control->resize(720, 420);
        Control->show();
        Control->setFocus();
        // Focus arrives through the event loop, so the tests must not start before it is there.
        WaitUntil([this] { return Control->hasFocus(); });
    }

    ~TControlTest() override { Keyboards.Remove(); }

    // May be called again within a test; Buffer then points to the newer text. The pending events
    // are run so that layout is up to date before a test computes points from it.
    void Show(std::string_view text, std::string_view name = "Unit1.pas") {
        Buffer = &Open(text, name);
        Control->SetEditView(OpenNewView(*Buffer));
        QApplication::processEvents();
    }

    // Every line ends in a break, so a count of 12 gives 13 lines, the last one empty. The name
    // "Item" starts in cell 3.
    static std::string NumberedLines(int count) {
        std::string text;
        for (int line = 1; line <= count; ++line)
            text += "  Item(" + std::to_string(line) + ");\n";
        return text;
    }

    TEkView& View() const { return *Control->EkView(); }
    QWidget* Client() const { return Control->viewport(); }
    /// The left edge of a cell, half way down its row.
    QPoint At(int line, int cell) const {
        // Lines and cells count from one, and a wide character takes two cells. A click on the
        // left edge puts the caret before that cell.
        return {Control->Geometry().XFromCol(cell), Control->Geometry().LineRect(line).center().y()};
    }
    QPoint InGutter(int line, int x = 5) const { return {x, At(line, 1).y()}; }

    void Click(QPoint point, Qt::KeyboardModifiers keys = {}) {
        QTest::mouseClick(Client(), Qt::LeftButton, keys, point);
    }
    // The left button counts as held unless told otherwise, so a plain hover has to pass no
    // buttons.
    void MoveTo(QPoint point, Qt::KeyboardModifiers keys = {}, Qt::MouseButtons buttons = Qt::LeftButton) {
        QMouseEvent move(QEvent::MouseMove, point, Client()->mapToGlobal(point), Qt::NoButton, buttons, keys);
        QApplication::sendEvent(Client(), &move);
    }
    // Leaves the button down; the caller has to release it or cancel.
    void Hold(QPoint from, QPoint to, Qt::KeyboardModifiers keys = {}) {
        QTest::mousePress(Client(), Qt::LeftButton, keys, from);
        MoveTo(to, keys);
    }
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers keys = {}) {
        Hold(from, to, keys);
        QTest::mouseRelease(Client(), Qt::LeftButton, keys, to);
    }

    Ref<TPlainKeyboard> Keyboard = New<TPlainKeyboard>();
    /// Gives every control the one keyboard.
    struct TKeyboards : IEditorKeyboards {
        explicit TKeyboards(Ref<TPlainKeyboard> keyboard) : Keyboard(std::move(keyboard)) {}
        Ref<IEditorKeyboard> CreateEditorKeyboard() override { return Keyboard; }
        Ref<TPlainKeyboard> Keyboard;
    };
    TOTAExtensionSlot Keyboards;
    std::unique_ptr<TEditControl> Control;
    // Does not own the buffer, and must not be used after the buffer has been closed.
    TEditBuffer* Buffer = nullptr;
};

}  // namespace tavrin
