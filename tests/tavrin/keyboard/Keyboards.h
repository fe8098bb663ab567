/*
 * Gives the keyboard tests a running keyboard, a focused editor control and a small notation for
 * texts and keys. A test usually picks a mapping, calls Show to open a marked text, sends keys
 * with Press and compares Shown. TTestBinding turns a function into a binding for the keyboard
 * services.
 */
#pragma once

#include <QTest>

#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor-core/views/BufferPages.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/editor/keyboard/KbClient.h"
#include "tavrin/editor/keyboard/KeyboardServices.h"
#include "tavrin/services/packages/PakMgr.h"
#include "tests/tavrin/editor-core/Buffers.h"
#include "ui/QtText.h"

namespace tavrin {

/// The real keyboard, and a window with a focused editor control.
struct TKeyboardTest : TBufferTest {
    TKeyboardTest() {
        // The options outlive a test: each starts from the default mapping.
        UseMapping("Internal");
        EnvironmentOptions().UseCtrlAltKeys.Set(true);
        InitPakMgr();
        StartKBD();
        Control = new TEditControl(Window.get());
        Control->resize(600, 400);
        Window->show();
        Control->setFocus();
        // Focus arrives through the event loop, and Press sends its keys to whatever widget has
        // it.
        WaitUntil([this] { return Control->hasFocus(); });
    }

    ~TKeyboardTest() override {
        // The control goes while the keyboard still runs; left to the member's own destructor, it
        // would go after StopKBD.
        Window.reset();
        StopKBD();
    }

    /// "|" stands for the caret.
    void Show(std::string_view text) {
        // The text needs exactly one "|": all are removed, and the place of the first becomes the
        // caret, as "a|b" gives offset 1.
        TEditBuffer& buffer = Open(ReplaceStr(text, "|", ""), "Text" + std::to_string(Buffers.size()) + ".txt");
        Control->SetEditView(OpenNewView(buffer));
        GotoCharPos(View(), ConvertPosToCharPos(View(), text.find('|')));
    }

    std::string Shown() const {
        const TTextStore& text = View().Editor->Text();
        // The cursor can stand beyond the text, so it is clamped before it becomes an offset.
        return text.Bytes(0, text.OffsetOf(text.End()))
            .insert(text.OffsetOf(text.Clamp(EdPosToCharPos(View(), View().Cursor))), "|");
    }

    /// Keys as Qt names them, or text in quotes: "Ctrl+K B 'abc'".
    static void Press(std::string_view keys) {
        // Blanks separate keys even inside quotes, so a typed blank is written as Space.
        for (const std::string& key : SplitList(keys, ' ')) {
            // Asked anew for each key, as the one before may have moved the focus.
            QWidget* focus = QApplication::focusWidget();
            if (key.starts_with('\'')) {
                QTest::keyClicks(focus, ToQt(DequotedStr(key)));
            } else {
                const QKeyCombination combination = QKeySequence(ToQt(key))[0];
                QTest::keyClick(focus, combination.key(), combination.keyboardModifiers());
            }
            QApplication::processEvents();
        }
    }

    static void UseMapping(std::string_view name) {
        EnvironmentOptions().EditorEmulation.Set(Concat({"Quorvel.", name}));
    }

    // Usable only after Show has given the control a view.
    TEkView& View() const { return *Control->EkView(); }
    static TKeyboardServices& Services() { return MainKBD->Services(); }

    std::unique_ptr<QWidget> Window = std::make_unique<QWidget>();
    // Owned by Window as its parent.
    TEditControl* Control;
};

/// A binding made of a function.
struct TTestBinding : IOTAKeyboardBinding {
    using TBind = std::function<void(IOTAKeyBindingServices&)>;
    explicit TTestBinding(std::string name, TBind bind = [](auto&) {}) : Name(std::move(name)), Bind(std::move(bind)) {}

    TBindingType GetBindingType() override { return Type; }
    std::string GetDisplayName() override { return Name; }
    std::string GetName() override { return Name; }
    void BindKeyboard(IOTAKeyBindingServices& services) override { Bind(services); }

    std::string Name;
    TBind Bind;
    // To make a complete mapping, change this before adding the binding.
    TBindingType Type = TBindingType::Partial;
};

}  // namespace tavrin
