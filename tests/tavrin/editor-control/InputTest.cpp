/*
 * Sends keys, mouse, wheel, drop and input method events to the control and checks the text,
 * selection, folds, scrolling and notifications that result. Mouse and drop events go to the
 * viewport, while keys and composed text go to the control itself. Several tests chain gestures on
 * one page, each starting from the selection or caret that the one before left, so their order
 * matters. One test records the order in which listeners and painting run, which other code
 * depends on when it reacts to typing.
 */
#include <QMimeData>

#include "Controls.h"
#include "base/Scope.h"
#include "plugin-api/Services.h"
#include "tavrin/designer/palette/PalMgr.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/utils/UIIntf.h"
#include "ui/Actions.h"

namespace tavrin {
namespace {

struct Input : TControlTest {
    // Delivers finished text the way an input method does, bypassing the key events and so the
    // keyboard bindings.
    void Commit(const QString& text) {
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(Control.get(), &event);
    }

    // The enter event has to come before the drop, as in a real drag. Both events only point to
    // the data, which therefore lives until the function ends.
    void DropText(const QString& text, QPoint point) {
        QMimeData data;
        data.setText(text);
        QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, {});
        QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(Client(), &enter);
        QApplication::sendEvent(Client(), &drop);
    }
};

TEST_F(Input, MouseSelects) {
    Show("one two\n你好 world\nthree four\n");
    Drag(At(1, 5), At(2, 3));
    EXPECT_EQ(Control->Block().Text(), "two\n你");
    Click(At(3, 6), Qt::ShiftModifier);
    EXPECT_EQ(Control->Block().Text(), "two\n你好 world\nthree");
    // Alt selects a column block: cells 1 to 4 of each line, which hold four narrow characters or
    // two wide ones.
    Drag(At(1, 1), At(3, 5), Qt::AltModifier);
    EXPECT_EQ(Control->Block().Text(), "one \n你好\nthre");
    QTest::mouseDClick(Client(), Qt::LeftButton, {}, At(2, 8));
    EXPECT_EQ(Control->Block().Text(), "world");
    // The point lies in the gutter to the left of the fold column. A click there selects the whole
    // line with its break.
    Click(InGutter(3, Control->Geometry().LeftGutter() - Control->Geometry().Gutter().Folds -
                          Control->Geometry().CharHeight() - 1));
    EXPECT_EQ(Control->Block().Text(), "three four\n");
}

TEST_F(Input, SelectingScrollsWhileThePointerIsOutside) {
    Show(NumberedLines(60));
    // The pointer stops 100 pixels below the viewport and sends nothing more, so the control has
    // to keep scrolling and extending the selection on its own until the text ends.
    Hold(At(1, 1), {200, Client()->height() + 100});
    EXPECT_TRUE(WaitUntil([&] { return Control->Block().Text() == Buffer->GetText(); }));
}

TEST_F(Input, DragsABlockInOneUndoStep) {
    // Dragging "one" to the end moves it, with Ctrl it is copied, and dropping it at cell 4, its
    // own right edge, leaves the text as it was.
    const struct {
        Qt::KeyboardModifiers Keys;
        int ToCell;
        std::string Text;
    } cases[] = {{{}, 8, " twoone"}, {Qt::ControlModifier, 8, "one twoone"}, {{}, 4, "one two"}};
    Show("one two");
    for (const auto& [keys, toCell, text] : cases) {
        // Drops the selection of the previous round; otherwise the next drag would start on the
        // block and move it instead of selecting.
        Control->Block().Hide();
        Drag(At(1, 1), At(1, 4));
        Drag(At(1, 2), At(1, toCell), keys);
        EXPECT_EQ(Buffer->GetText(), text);
        EXPECT_EQ(Control->Block().Text(), "one");
        // A move both deletes and inserts, yet this single undo must bring back the whole text.
        Control->TextCommands().Undo();
        EXPECT_EQ(Buffer->GetText(), "one two");
    }
}

TEST_F(Input, ACancelledDragChangesNothing) {
    Show("one\ntwo three");
    for (const bool escape : {false, true}) {
        Control->Block().Hide();
        Drag(At(2, 1), At(2, 4));
        // Starts inside the selected "two", so this drags the block and does not select anew.
        Hold(At(2, 2), At(1, 1));
        escape ? QTest::keyClick(Control.get(), Qt::Key_Escape) : Control->CancelMouseActions();
        QTest::mouseRelease(Client(), Qt::LeftButton, {}, At(1, 1));
        EXPECT_EQ(Buffer->GetText(), "one\ntwo three");
    }
}

TEST_F(Input, GutterFoldsAndMovesBookmarks) {
    Show(NumberedLines(10));
    BookmarkRecord(View(), 4, false);
    Drag(InGutter(1), InGutter(8));
    EXPECT_EQ(GetMarkerLines(View())[4], 8);

    AddElisionBlock(View(), {4, 2}, {-1, 5}, {}, false);
    Click(InGutter(2, Control->Geometry().Gutter().FoldsLeft() + 2));
    EXPECT_TRUE(LineIsElided(View(), 3));
    QTest::mouseDClick(Client(), Qt::LeftButton, {}, At(2, 6));
    EXPECT_FALSE(LineIsElided(View(), 3));
}

TEST_F(Input, CtrlMakesAnIdentifierALink) {
    Show("begin Grüße");
    std::string followed;
    Control->EvHotlinkClicked.Add([&] { followed = Control->HotlinkText(); });
    MoveTo(At(1, 2), Qt::ControlModifier, {});
    EXPECT_FALSE(Control->Hotlink());
    // Cell 11 is the last letter of the name. Two of its letters take two bytes each in UTF-8, so
    // cells and bytes differ here. The reserved word "begin" gave no link above.
    MoveTo(At(1, 11), Qt::ControlModifier, {});
    Click(At(1, 11), Qt::ControlModifier);
    EXPECT_EQ(followed, "Grüße");
    // The link lasts only while Ctrl is down.
    QTest::keyRelease(Control.get(), Qt::Key_Control);
    EXPECT_FALSE(Control->Hotlink());
}

TEST_F(Input, SmallTurnsOfTheWheelAddUp) {
    Show(NumberedLines(100));
    for (int turn = 0; turn < 12; ++turn) {
        // Twelve turns of -10 make -120, one full notch of an ordinary wheel, so the page moves by
        // the system's number of lines per notch. Rounding each turn by itself would lose them
        // all.
        QWheelEvent wheel(At(1, 1), {}, {}, {0, -10}, {}, {}, Qt::ScrollUpdate, false);
        QApplication::sendEvent(Client(), &wheel);
    }
    EXPECT_EQ(Control->PageState().TopLine(), 1 + QApplication::wheelScrollLines());
}

TEST_F(Input, DroppedAndComposedTextKeepsCharactersWhole) {
    Show("你好!");
    // Cell 3 is the boundary between the two wide characters. The caret ends up behind the x,
    // where the composed text then goes.
    DropText("x", At(1, 3));
    Commit("😀");
    EXPECT_EQ(Buffer->GetText(), "你x😀好!");
    // Composed text is passed on for macros, dropped text is not. The emoji is two UTF-16 units
    // and has to arrive as one character.
    EXPECT_EQ(Keyboard->Macro, "😀");
    // In overwrite mode the new letter replaces one whole character, although that one is wider
    // and has more bytes.
    View().Editor->EdModes.Set(TEdMode::InsertMode, false);
    Commit("é");
    EXPECT_EQ(Buffer->GetText(), "你x😀é!");
}

TEST_F(Input, AReadOnlyControlTakesNoText) {
    Show("text");
    // Locks the control and not the buffer; a drop, composed text, a key and a cut each have to
    // respect it.
    Control->SetReadOnly(true);
    DropText("x", At(1, 3));
    Commit("y");
    QTest::keyClick(Control.get(), 'z');
    Control->Block().SelectAll();
    Control->Block().Cut();
    EXPECT_EQ(Buffer->GetText(), "text");
}

TEST_F(Input, ATypedKeyReachesTheControlsListenersAtOnceAndThePagesAfterItsPaintAndBeforeTheNextKey) {
    struct TPaintLog : QObject {
        explicit TPaintLog(std::string& log) : Log(log) {}
        // Returns false so that the paint is only noted and still takes place.
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint)
                Log += "paint ";
            return false;
        }
        std::string& Log;
    };
    Show("");
    std::string log;
    TPaintLog paints(log);
    Client()->installEventFilter(&paints);
    const TObject listener;
    // Reads the line at the moment of the call, so the log shows which text each listener saw.
    const auto line = [&] { return std::string(Control->EkView()->Editor->Text().Line(1)); };
    // Those that follow each key, as code insight does, and those of the page, its module and the plug-ins.
    Control->EvBufferChanged.Add(&listener, [&](TCustomEditControl&) { log += "control:" + line() + " "; });
    Control->EvCaretColChange.Add(&listener, [&](TCustomEditControl&) { log += "caret:" + line() + " "; });
    Buffer->EvCaretColChange.Add(&listener, [&](TEditView&) { log += "page:" + line() + " "; });

    QTest::keyClick(Control.get(), 'z');
    // The page's listeners are still waiting here; they hear of the key once the event loop has
    // painted it.
    EXPECT_EQ(log, "control:z caret:z ");
    ASSERT_TRUE(WaitUntil([&] { return log.find("page") != std::string::npos; }));
    EXPECT_TRUE(log.starts_with("control:z caret:z paint page:z")) << log;

    // Keys that come faster than the paints are still reported one by one, each before the next key is read.
    log.clear();
    QTest::keyClicks(Control.get(), "ab");
    // The second key arrives before any paint, so the page is told of "za" first and nothing is
    // merged or skipped.
    EXPECT_EQ(log, "control:za caret:za page:za control:zab caret:zab ");
    ASSERT_TRUE(WaitUntil([&] { return log.find("page:zab") != std::string::npos; }));
    EXPECT_EQ(Buffer->GetText(), "zab");

    // A change that is not a key is told to everyone at once, the page last heard of a key first.
    log.clear();
    QTest::keyClick(Control.get(), 'c');
    // Delivers the page's pending notice at once, without a paint.
    Control->UpdateStatus();
    EXPECT_EQ(log, "control:zabc caret:zabc page:zabc ");
}

TEST_F(Input, KeysGoToHooksThenBindingsThenMenus) {
    struct THook : IEditorHook {
        THookResult KeyDown(const QKeyEvent& event) override {
            return event.key() == Qt::Key_A ? THookResult::Swallow : THookResult::Pass;
        }
    };
    Show("");
    std::string ran;
    TActionList menu(Control.get());
    menu.Add({.Name = "Bound", .Shortcut = "F3", .Execute = [&] { ran += "F3"; }});
    menu.Add({.Name = "Free", .Shortcut = "F4", .Execute = [&] { ran += "F4"; }});
    {
        // Lives only in this block. While it does, it swallows the a and lets the b through;
        // afterwards the a is typed, which gives "ba".
        THook hook;
        Control->HookControls.Add(&hook);
        QTest::keyClicks(Control.get(), "ab");
    }
    QTest::keyClicks(Control.get(), "a");
    // The plain keyboard claims F3, so the menu never sees it; F4 is claimed by nobody before the
    // menu and runs its action.
    QTest::keyClick(Control.get(), Qt::Key_F3);
    QTest::keyClick(Control.get(), Qt::Key_F4);
    EXPECT_EQ(Buffer->GetText(), "ba");
    EXPECT_EQ(ran, "F4");
}

TEST_F(Input, TakingTheFocusShowsTheCodeEditorsPaletteUnlessTheControlDeclines) {
    struct TDesignerControl : TEditControl, IDesignerEditControl {
        bool ActsAsCodeEditor() override { return false; }
    };
    InitPersonalityServices();
    InitPalMgr();
    // Shuts down in the reverse order of the start, even if an ASSERT leaves the test early. It is
    // declared before the designer control, so that control is destroyed first.
    const TFinally ended([] {
        DonePalMgr();
        DonePersonalityServices();
    });
    IOTAPaletteServices& palette = *Service<IOTAPaletteServices>();
    palette.AddPaletteDesignerState("Form");

    TDesignerControl designer;
    designer.show();
    designer.activateWindow();
    designer.setFocus();
    ASSERT_TRUE(WaitUntil([&] { return designer.hasFocus(); }));
    EXPECT_TRUE(palette.ContainsPaletteState(DesignerActiveState));
    EXPECT_FALSE(palette.ContainsPaletteState(CodeEditorActiveState));

    Control->activateWindow();
    Control->setFocus();
    // The palette changes when the focus arrives, so checking sooner could still find the
    // designer's state. The two states replace each other.
    ASSERT_TRUE(WaitUntil([&] { return Control->hasFocus(); }));
    EXPECT_FALSE(palette.ContainsPaletteState(DesignerActiveState));
    EXPECT_TRUE(palette.ContainsPaletteState(CodeEditorActiveState));
}

}  // namespace
}  // namespace tavrin
