/*
 * Presses keys in the running IDE and checks their effect in the text saved to disk, the caret
 * line, the current message and the shortcuts of menu items. Each test gives Run its arguments and
 * a body of steps; these build on the mapping, focus and caret that earlier steps left, so their
 * order matters. A mapping is chosen either by setting EditorEmulation or on the options page,
 * which OnThePage opens. To see the order of key bindings, the fixture binds F6 several times and
 * gathers the handlers' names in FCalled.
 */
#include <QListWidget>
#include <QMenu>

#include "base/Paths.h"
#include "controls/TabSet.h"
#include "plugin-api/EditorServices.h"
#include "tavrin/editor-core/kernel/EdElisions.h"
#include "tavrin/editor-core/marks/DebugMarks.h"
#include "tavrin/editor-core/messages/MsgLines.h"
#include "tavrin/services/ui/BaseOptionsForm.h"
#include "tests/journeys/Journey.h"
#include "tests/tavrin/keyboard/Keyboards.h"
#include "ui/Components.h"

namespace {

using namespace tavrin;
using testing::ElementsAre;

class KeyboardJourney : public Journey {
protected:
    // The dialog handler is set before the menu item opens the dialog. Steps and button are
    // captured by value, so the handler has its own copies whenever it runs.
    void OnThePage(std::function<void()> steps, std::string button) {
        ExpectDialog("Options", [=](QWidget& dialog) {
            dynamic_cast<TBaseOptionsForm&>(dialog).SetCurrentArea("Editor Options.Key Mappings");
            Settle();
            steps();
            Click(button);
        });
        Menu("ToolsOptionsItem");
        WaitForDialogs();
    }

    // The item has to exist, as its shortcut is read straight from the pointer.
    // QKeySequence::toString gives the portable form by default, so the expected texts do not
    // depend on the language.
    static std::string ShortcutOf(std::string_view item) { return FromQt(FindItem(item)->shortcut().toString()); }

    /// Enhancements that all bind F6, note their names and pass the key on.
    void AddEnhancements() {
        // Registration order matters: F6 tries the newest binding first, so these answer as Tab
        // switcher, Line tools, Bookmarks until the options page reorders them.
        for (const std::string name : {"Bookmarks", "Line tools", "Tab switcher"})
            Service<IOTAKeyboardServices>()->AddKeyboardBinding(New<TTestBinding>(name, [=, this](auto& keys) {
                // The comma operator notes the name and then yields NextProc, which hands the key
                // to the next binding. The name is copied because the handler runs after the loop
                // has ended.
                auto note = [=, this](auto&&...) { return FCalled.push_back(name), TKeyBindingResult::NextProc; };
                keys.AddKeyBinding({vkF6}, note, nullptr, {}, "system");
            }));
    }

    // Taking the names out with exchange leaves FCalled empty, so a call reports the handlers of
    // its own stroke only.
    TStrings CalledByF6() {
        MainKBD->ProcessKeyStroke({vkF6});
        return std::exchange(FCalled, {});
    }

private:
    TStrings FCalled;
};

TEST_F(KeyboardJourney, KeysEditRepeatSaveAndTurnPages) {
    Run({"-NS", Write("a.txt", "one\r\ntwo\r\nthree\r\n"), Write("b.txt", "other\n")}, [&] {
        auto shownFile = [] { return ExtractFileName(LastEditControl()->CurEditView()->GetFileName()); };
        if (shownFile() != "a.txt")
            Press("Ctrl+Tab");
        ASSERT_EQ(shownFile(), "a.txt");
        // The recording runs from one Ctrl+Shift+R to the next: End, the typed text, and Right,
        // which crosses to the start of the following line. The two playbacks therefore treat
        // lines two and three, and Ctrl+Z takes back the one on three.
        Press("Ctrl+Shift+R End");
        Type(";é");
        Press("Right Ctrl+Shift+R Ctrl+Shift+P Ctrl+Shift+P Ctrl+Z Ctrl+S");
        EXPECT_EQ(Read("a.txt"), "one;é\r\ntwo;é\r\nthree\r\n");

        EnvironmentOptions().EditorEmulation.Set("Quorvel.Classic");
        // In this mapping Ctrl+S moves left and F2 saves. From the start of the file the caret
        // goes to offset 1, to 2 and back to 1, where Ctrl+G deletes the n of "one".
        Press("Ctrl+Q R Ctrl+D Ctrl+D Ctrl+S Ctrl+G F2");
        EXPECT_EQ(Read("a.txt"), "oe;é\r\ntwo;é\r\nthree\r\n");
        Press("Alt+F3");
        EXPECT_EQ(shownFile(), "b.txt");
    });
}

TEST_F(KeyboardJourney, TheDefaultKeysAreThoseOfALinuxDesktop) {
    Run({"-NS", Write("a.txt", "  one\ntwo\n")}, [&] {
        // Home stops first at the text, then at the margin. So x lands at offset 2, before "one",
        // and the later two presses go from offset 3 to 2 to 0, where y is typed.
        Press("End Home");
        Type("x");
        Press("Home Home");
        Type("y");
        // Ctrl+D deletes the line "two", Ctrl+Z restores it and Ctrl+Y deletes it again, which
        // leaves one line in the saved file.
        Press("Down Ctrl+D Ctrl+Z Ctrl+Y Ctrl+S");
        EXPECT_EQ(Read("a.txt"), "y  xone\n");
        Press("Ctrl+Q");
        // Exit waits, the window live, for the save on its way to reach the disk.
        WaitFor([&] { return !MainWindow().isVisible(); });
    });
}

TEST_F(KeyboardJourney, WhatTheDesktopTakesTheKeysOfHasKeysThatReachTheIDE) {
    const std::string unit = Write("Shapes.pas",
                                   "unit Shapes;\n\ninterface\n\nimplementation\n\n"
                                   "procedure One;\nbegin\n  Writeln(1);\nend;\n\n"
                                   "procedure Two;\nbegin\n  Writeln(2);\nend;\n\nend.\n");
    Run({"-NS", unit}, [&] {
        const auto view = [] { return Service<IOTAEditorServices>()->GetTopView(); };
        const auto caretLine = [&] { return view()->GetCursorPos().Line; };

        // The local menus open on the desktop's keys for them, in the editor and in a tool window.
        const auto opens = [](const QString& menu) {
            for (const char* key : {"Shift+F10", "Menu"}) {
                Press(key);
                WaitFor([&] {
                    const QWidget* popup = QApplication::activePopupWidget();
                    return popup && popup->objectName() == menu;
                });
                // An open popup takes the keyboard, so it must be gone before the next key is
                // pressed.
                Press("Esc");
                WaitFor([] { return !QApplication::activePopupWidget(); });
            }
        };
        opens("EditorLocalMenu");
        Menu("ViewMessagesItem");
        // Until the message view's key map is on top, a key would be looked up in another window's
        // map.
        WaitFor([] { return KbdMac->TopKeyMap()->Name == "messageView"; });
        opens("MsgViewPopupMenu");
        EXPECT_EQ(FromQt(Get<QAction>("LocalMenuCmd").shortcut().toString()), "Shift+F10");
        LastEditControl()->setFocus();

        // From the body of the first routine to the second's, and back, once the parser has read the unit.
        WaitFor([] { return IsElisionTreePresent(*LastEditControl()->EkView()); });
        view()->SetCursorPos({3, 9});
        Press("Ctrl+Alt+PgDown");
        WaitFor([&] { return caretLine() == 14; });
        Press("Ctrl+Alt+PgUp");
        WaitFor([&] { return caretLine() == 9; });
        // To the last routine and the first, where the desktop moves the window to another workspace on Ctrl+Alt+End
        // and Home.
        Press("Shift+Ctrl+Alt+End");
        WaitFor([&] { return caretLine() == 14; });
        Press("Shift+Ctrl+Alt+Home");
        WaitFor([&] { return caretLine() == 9; });

        IMessageGroup& build = LineBufferList().BuildGroup();
        build.Add<TTitleLine>("Compiling Shapes.pas");
        for (const int line : {9, 14})
            build.Add<TCompilerMsgLine>(TMsgKind::Error, TMessagePlace{unit, line}, "Undeclared identifier", "Ormic");
        for (const auto& [key, line] :
             {std::pair{"Shift+Ctrl+Alt+F8", 9}, {"Shift+Ctrl+Alt+F8", 14}, {"Shift+Ctrl+Alt+F7", 9}}) {
            Press(key);
            EXPECT_EQ(CurError.CurLine, line) << key;
            EXPECT_EQ(caretLine(), line) << key;
        }
    });
}

TEST_F(KeyboardJourney, TracedKeysShowAsMessagesAndTheirWindowHasKeysOfItsOwn) {
    Run({"-NS", Write("a.txt", "one\n")}, [&] {
        Service<IOTAKeyboardDiagnostics>()->SetKeyTracing(true);
        Press("Right");
        // AddList serves as a lookup here: the trace has already made the group, and its first
        // line is the key just pressed.
        const TLine& title = *LineBufferList().AddList("Key Tracing")->GetLines().at(0);
        EXPECT_EQ(title.GetLineText(), "Key Message: WM_KEYDOWN, VK: $27, Repeat: $1, Flags: $00000000");
        EXPECT_EQ(title.Children().at(0)->GetLineText(),
                  "Internal KeyCode: $00880027, ShortCut: $0027 (Right), Handled: True");

        // Tracing has to stop first, or the keys pressed below would add lines to the list that is
        // expected to end up empty.
        Service<IOTAKeyboardDiagnostics>()->SetKeyTracing(false);
        Menu("ViewMessagesItem");
        WaitFor([] { return KbdMac->TopKeyMap()->Name == "messageView"; });
        TTabSet& tabs = Get<TTabSet>("MessageGroups");
        tabs.SetTabIndex(0);
        // From the first tab Ctrl+PgUp goes round to the last, where the traced keys are, and
        // Ctrl+L clears that list.
        Press("Ctrl+PgUp Ctrl+L");
        EXPECT_EQ(LineBufferList().AddList("Key Tracing")->GetCount(), 0);
    });
}

TEST_F(KeyboardJourney, EveryKeyThatAMappingGivesAnItemHasThatItemToRun) {
    Run({"-NS", Write("a.txt", "one\n")}, [&] {
        // The tool windows' local menus hold their items once the windows are open.
        for (const char* window : {"ViewPrjMgrItem", "ViewWatchesItem", "ViewBreakpointsItem", "ViewMessagesItem"})
            Menu(window);
        const auto someWindowHas = [](const std::string& name) {
            const QList<QWidget*> widgets = QApplication::allWidgets();
            return std::ranges::any_of(widgets, [&](const QWidget* widget) {
                return (qobject_cast<const QMenu*>(widget) && FindMenuItem(widget, name)) ||
                       widget->findChild<QAction*>(QString::fromStdString(name));
            });
        };
        // The editor's local menu makes its actions as it opens, and the CPU window opens only on a process.
        const auto madeLater = [](const std::string& name) {
            return name.starts_with("ec") || StartsText(name, "Cpu") || StartsText(name, "Register") ||
                   StartsText(name, "Dump");
        };
        for (const char* mapping : {"Quorvel.Default", "Quorvel.Classic", "Quorvel.Brief", "Quorvel.Epsilon",
                                    "Quorvel.VisualStudio", "Quorvel.VisualBasic", "Quorvel.Marrow32"}) {
            EnvironmentOptions().EditorEmulation.Set(mapping);
            // The hot keys are read again after each switch, since they belong to the mapping just
            // set. A name may be found among the main items or in some window.
            for (const auto& [name, hotKey] : KbdMac->HotKeys())
                if (!madeLater(name))
                    EXPECT_TRUE(FindItem(name) || someWindowHas(name)) << mapping << " gives a key to " << name;
        }
    });
}

TEST_F(KeyboardJourney, TheMappingAndTheEnhancementsChangeOnlyByOk) {
    // Runs twice, once for each button, so its first checks also show that Cancel left the mapping
    // on row 0. It switches off the middle enhancement and moves the top one of three to the
    // bottom in two clicks.
    auto change = [] {
        auto &mappings = Get<QListWidget>("Emulations"), &enhancements = Get<QListWidget>("Enhancements");
        EXPECT_EQ(mappings.count(), 6);
        EXPECT_EQ(mappings.currentRow(), 0);
        mappings.setCurrentRow(1);
        enhancements.item(1)->setCheckState(Qt::Unchecked);
        enhancements.setCurrentRow(0);
        EXPECT_FALSE(Get("MoveUp").isEnabled());
        Click("MoveDn");
        Click("MoveDn");
        EXPECT_FALSE(Get("MoveDn").isEnabled());
        Screenshot("options-key-mappings");
    };
    Run({"-NS"}, [&] {
        AddEnhancements();
        OnThePage(change, "CancelButton");
        EXPECT_EQ(ShortcutOf("FileSaveItem"), "Ctrl+S");
        // Del deletes the text's selection or the form's controls, as the item does.
        EXPECT_EQ(ShortcutOf("EditDeleteItem"), "Del");
        EXPECT_THAT(CalledByF6(), ElementsAre("Tab switcher", "Line tools", "Bookmarks"));
        OnThePage(change, "OKButton");
        EXPECT_EQ(ShortcutOf("FileSaveItem"), "F2");
        EXPECT_EQ(ShortcutOf("EditDeleteItem"), "Ctrl+Del");
        EXPECT_THAT(CalledByF6(), ElementsAre("Bookmarks", "Tab switcher"));
    });
    // A second start shows that the choices were kept. The bindings are registered anew in the old
    // order, yet F6 follows the saved order and leaves out Line tools.
    Run({"-NS"}, [&] {
        AddEnhancements();
        EXPECT_EQ(ShortcutOf("FileOpenItem"), "F3");
        EXPECT_THAT(CalledByF6(), ElementsAre("Bookmarks", "Tab switcher"));
    });
}

}  // namespace
