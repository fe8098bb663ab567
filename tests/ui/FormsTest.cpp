/*
 * Drives forms, message boxes, file dialogs, hints and window placement with simulated keys,
 * clicks and mouse moves. A modal call returns only when its dialog ends, so a test first hands
 * OnNextDialog a callback that checks the dialog and ends it, and then makes the call. Callbacks
 * leave what they saw in locals of the test, which are compared once the call has returned. Hints
 * are driven without a modal loop, by mouse events sent straight to a widget. The case without a
 * screen runs in a child process, as it needs an application started that way.
 */
#include "ui/Forms.h"

#include <gmock/gmock.h>

#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/Files.h"
#include "base/IniFile.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "tests/support/Gui.h"
#include "tests/support/Undo.h"
#include "ui/Dialogs.h"
#include "ui/Hints.h"
#include "ui/docking/DockDesktop.h"

namespace {

class Forms : public testing::Test {
    // Qt allows no widget before its application exists, so each test asks for the application
    // before its body makes any.
    void SetUp() override { NeedApplication(); }
};

// A small dialog whose accept handler can fail. It keeps a reference to the caller's string, which
// must outlive it, and writes to it only on a successful accept. Its 42 is the help context that
// the help test expects to be told.
class TRenameDialog : public TDialog {
public:
    explicit TRenameDialog(std::string& name) : TDialog("Rename", 42) {
        auto* edit = Edit("NameEdit", name);
        SetBody(Column{Form{{"&New name:", edit}}, Buttons(Ok | Cancel | Help)});
        // The throw comes before the assignment, so a refused accept leaves the caller's string as
        // it was.
        OnAccept([&name, edit] {
            if (Text(edit).empty())
                throw Exception("No name");
            name = Text(edit);
        });
    }
};

TEST_F(Forms, AFailingAcceptHandlerShowsItsMessageAndKeepsTheDialogOpen) {
    std::string name, message;
    OnNextDialog([](QWidget& dialog) {
        EXPECT_EQ(ComponentName(&dialog), "RenameDialog");
        ClickButton(dialog, "okbutton");
        // The edit is still empty, so the click has run into the exception, and its message has
        // been answered by now. Only a dialog that stayed open can take the name typed next, which
        // Return then accepts.
        ASSERT_TRUE(dialog.isVisible());
        auto* edit = FindComponent<QLineEdit>(&dialog, "NameEdit");
        QTest::keyClicks(edit, "Unit2");
        QTest::keyClick(edit, Qt::Key_Return);
    });
    // This answer too must be waiting before Execute: the message box comes up nested inside the
    // callback above, while the rename dialog is still running.
    AnswerNextMessage("OKButton", &message);
    EXPECT_TRUE(TRenameDialog(name).Execute());
    EXPECT_EQ(message, "No name");
    EXPECT_EQ(name, "Unit2");
}

TEST_F(Forms, ADialogOfFieldsKeepsItsSizeAndOneWithAListCanBeStretched) {
    // A fixed size shows as equal minimum and maximum sizes. They are read while the dialog is up,
    // since showing it is what settles them, and the dialog is ended at once so that ShowModal
    // returns.
    const auto fixedWhenShown = [](TDialog& dialog) {
        bool fixed = false;
        OnNextDialog([&](QWidget& shown) {
            fixed = shown.minimumSize() == shown.maximumSize();
            dynamic_cast<TDialog&>(shown).EndModal(Cancel);
        });
        dialog.ShowModal();
        return fixed;
    };
    std::string name;
    TRenameDialog fields(name);
    EXPECT_TRUE(fixedWhenShown(fields));

    TDialog list("List");
    list.SetBody(Column{ListBox("Items", {"a", "b"}), Buttons(Ok | Cancel)});
    EXPECT_FALSE(fixedWhenShown(list));

    // The same fields as the first dialog, but given a size before it is shown: a size that was
    // asked for must not be locked.
    TRenameDialog sized(name);
    sized.resize(600, 200);
    EXPECT_FALSE(fixedWhenShown(sized));
}

/// The width that a title takes in the window's frame, in the bold face that frames draw it in.
int TitleWidth(const QWidget& window) {
    // Asking by class name gives the font set for subwindow title bars, or the application's own
    // font where none is set.
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(window.windowTitle());
}

TEST_F(Forms, ADialogNarrowerThanItsTitleWidensForItShownAgainAndTheOthersKeepTheirWidth) {
    // A long title over one short button, as a question about a form of a long name has; the window's icon and
    // buttons stand beside the title in the frame.
    TDialog narrow("Error Reading Form: 'OrdersForm'");
    narrow.SetBody(Column{Buttons(Ok)});
    TDialog wide("Wide");
    wide.SetBody(Column{Note("Text", std::string(120, 'x')), Buttons(Ok)});
    // The narrow dialog is listed twice on purpose: its second showing must still have room for
    // the title, and the height check catches a size that drifts from one showing to the next.
    for (TDialog* dialog : {&narrow, &narrow, &wide}) {
        // Set to zero for each round, so a callback that never ran fails the width check instead
        // of passing on the numbers of the round before.
        int width = 0, height = 0;
        OnNextDialog([&](QWidget& shown) {
            width = shown.width();
            height = shown.height();
            dynamic_cast<TDialog&>(shown).EndModal(Cancel);
        });
        dialog->ShowModal();
        // The 100 pixels beyond the title's text stand for the icon and the buttons that share the
        // frame with it.
        EXPECT_GE(width, TitleWidth(*dialog) + 100) << FromQt(dialog->windowTitle());
        EXPECT_EQ(height, dialog->layout()->totalSizeHint().height()) << "the title's room takes no height";
    }
    // The 120 letters already make this dialog wider than its title, so its width has to be
    // exactly what its layout asks for, with nothing added.
    EXPECT_EQ(wide.width(), wide.layout()->totalSizeHint().width());
}

TEST_F(Forms, HelpIsAskedForByKeyAndButtonAndTheCloseBoxCancels) {
    std::string name = "kept";
    std::vector<int> topics;
    std::vector<TModalResult> endings;
    // Heard only while the test runs: the list goes with it.
    const TObject listener;
    Application().HelpRequested.Add(&listener, [&](int context) { topics.push_back(context); });
    TRenameDialog dialog(name);
    dialog.Closed.Add([&](TModalResult result) { endings.push_back(result); });
    // Neither F1 nor the Help button may end the dialog: both have to report context 42 while it
    // is open, which gives the two topics below. Closing the window then ends it with Cancel, and
    // Closed must tell of that just once.
    OnNextDialog([](QWidget& dialog) {
        QTest::keyClick(FindComponent<QWidget>(&dialog, "NameEdit"), Qt::Key_F1);
        ClickButton(dialog, "HelpButton");
        dialog.close();
    });
    EXPECT_EQ(dialog.ShowModal(), Cancel);
    EXPECT_THAT(topics, testing::ElementsAre(42, 42));
    EXPECT_THAT(endings, testing::ElementsAre(Cancel));
}

TEST_F(Forms, LabelsLeadToTheirFieldsAndTabFollowsThePicture) {
    // The edits are made in another order than the body shows them, so a Tab order that merely
    // followed their creation would fail.
    auto *last = Edit("Last"), *inGroup = Edit("InGroup"), *first = Edit("First"), *beside = Edit("Beside");
    auto *label = Label("Label", "&First:"), *picture = Label("Picture");
    TForm form;
    // A caption leads past the picture at the start of its row, which takes no focus, to the field beside it.
    form.SetBody(Column{Form{{label, Row{first}}}, "&Beside:", Row{picture, beside}, Group("Group", inGroup), last});
    form.Show();
    ASSERT_TRUE(WaitUntil([&] { return first->hasFocus(); }));
    EXPECT_EQ(label->buddy(), first);
    // The caption is given to the body as a plain string, so there is no pointer to its label, and
    // it has to be found by its text.
    const auto captions = form.findChildren<QLabel*>();
    const auto caption = std::ranges::find(captions, QString("&Beside:"), &QLabel::text);
    ASSERT_NE(caption, captions.end());
    EXPECT_EQ((*caption)->buddy(), beside);
    // The walk starts at First, which has the focus. Tab must pass over the picture, go into the
    // group for its edit and come out again to the last field.
    for (QWidget* next : {beside, inGroup, last}) {
        QTest::keyClick(form.focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(form.focusWidget(), next);
    }
}

TEST_F(Forms, ALongPathInAnEditableComboIsShownFromItsStart) {
    const std::string path = "/home/someone/Documents/Lintera/Projects/Deep/Down/Project1.spr";
    auto* combo = EditableComboBox("FileName", {}, path);
    TForm form;
    form.SetBody(Column{combo});
    form.resize(120, 60);
    form.Show();
    ASSERT_TRUE(WaitUntil([&] { return combo->hasFocus(); }));
    // A line edit scrolls to keep its cursor in sight, so in a form 120 pixels wide a cursor at 0
    // means that the start of the path shows. It is read after the focus has arrived, so that a
    // move made on gaining the focus would be noticed.
    EXPECT_EQ(combo->lineEdit()->cursorPosition(), 0);
    EXPECT_EQ(Text(combo), path);
}

TEST_F(Forms, GroupHeadingsLineUpWhateverSpacesTheirCaptionsHold) {
    for (const char* caption : {"General", " General ", "  General"}) {
        // The group is never put into a form, so no parent would delete it: the pointer here owns
        // it.
        std::unique_ptr<QGroupBox> group(Group(caption, Column{Edit("Inside")}));
        EXPECT_EQ(group->title(), "General") << '"' << caption << '"';
    }
}

TEST_F(Forms, EscapeGivesAMessageBoxItsSafestAnswer) {
    // A lone Ok is the answer to Escape, No is preferred to Yes, and Cancel is preferred to No
    // when both are offered.
    const std::pair<TButtons, TModalResult> cases[] = {
        {Ok, Ok}, {Yes | No, No}, {Yes | No | Cancel | YesToAll, Cancel}};
    for (const auto& [buttons, expected] : cases) {
        OnNextDialog([](QWidget& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
        EXPECT_EQ(MessageDlg("<b>text</b>", TMsgDlgType::Confirmation, buttons), expected);
    }
}

TEST_F(Forms, AMessageBoxsButtonIsPressedByItsLetterWithOrWithoutAlt) {
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        TModalResult expected;
    } cases[] = {
        {Qt::Key_N, Qt::NoModifier, No},          {Qt::Key_N, Qt::AltModifier, No},
        {Qt::Key_Y, Qt::NoModifier, Yes},         {Qt::Key_O, Qt::NoModifier, NoToAll},
        {Qt::Key_Y, Qt::ShiftModifier, Yes},      // the letter as typed with Caps Lock
    };
    for (const auto& [key, modifiers, expected] : cases) {
        // The key goes to the widget with the focus, as a real key press would, or to the dialog
        // if none has it.
        OnNextDialog([key, modifiers](QWidget& dialog) {
            QTest::keyClick(dialog.focusWidget() ? dialog.focusWidget() : &dialog, key, modifiers);
            // With Alt the button's own shortcut presses it, after showing it pressed for a moment.
            WaitUntil([&] { return !dialog.isVisible(); }, TMilliseconds(modifiers & Qt::AltModifier ? 2000 : 0));
            // A key that pressed nothing would leave MessageDlg waiting for ever. Escape ends the
            // box with Cancel, which none of the cases expects, so the failure shows as a wrong
            // answer and not as a hang.
            if (dialog.isVisible())
                QTest::keyClick(&dialog, Qt::Key_Escape);
        });
        EXPECT_EQ(MessageDlg("Rebuild?", TMsgDlgType::Confirmation, Yes | No | NoToAll | Cancel), expected)
            << QKeySequence(key | modifiers).toString().toStdString();
    }
    // Ctrl with the letter is a shortcut, not the button.
    OnNextDialog([](QWidget& dialog) {
        // Had Ctrl+N pressed the button, the answer would be No; Cancel proves that the box was
        // still open when Escape came.
        QTest::keyClick(&dialog, Qt::Key_N, Qt::ControlModifier);
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(MessageDlg("Rebuild?", TMsgDlgType::Confirmation, Yes | No | Cancel), Cancel);
}

TEST_F(Forms, AWorkersErrorIsShownOnTheMainThread) {
    std::string message;
    // Set up before the worker starts, as its exception may come at once. The wait below runs the
    // event loop, without which the main thread could not show the message.
    AnswerNextMessage("OKButton", &message);
    TWorkerThread worker("Worker", [](TWorkerThread&) { throw Exception("Out of order"); });
    EXPECT_TRUE(WaitUntil([&] { return message == "Out of order"; }));
}

TEST_F(Forms, IdleFollowsPostedCallsAndThenRests) {
    int idles = 0;
    const auto counting = Application().Idle.Add([&] { ++idles; });
    // The application outlives this test, while the handler counts in a local variable. It is
    // removed on leaving the scope, which also covers the early return of a failed ASSERT.
    const TFinally done([counting] { Application().Idle.Remove(counting); });
    // The posted call does nothing itself; having it run gives the event loop some work to become
    // idle after. One idle call must follow it, and a further 150 milliseconds must bring no
    // second one.
    Post(nullptr, [] {});
    ASSERT_TRUE(WaitUntil([&] { return idles == 1; }));
    EXPECT_FALSE(WaitUntil([&] { return idles > 1; }, TMilliseconds(150)));
}

TEST_F(Forms, TheWaitCursorShowsOnceAWindowIsOnTheScreen) {
    {
        // No window has been shown by this test yet, so the wait cursor must leave Qt's override
        // cursor unset.
        TWaitCursor busy;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    QWidget window;
    window.show();
    // Showing only asks for the window, so the test waits until it is really exposed before it
    // expects a wait cursor. The end of the next scope must take the cursor away again.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    {
        TWaitCursor busy;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(Forms, TheSaveDialogAddsTheExtensionAndTellsTheChosenFilter) {
    TTempDirectory folder;
    // Filter lists names and patterns in turn, split by bars, and FilterIndex counts from 1: index
    // 2 is the second entry, which the combo box reports as its index 1. DefaultExt turns the
    // typed Other into Other.pas, although the chosen filter would let any name through.
    TFileDialog save{.Filter = "Units (*.pas)|*.pas;*.pp|Any file (*.*)|*.*",
                     .FilterIndex = 2,
                     .FileName = folder / "Unit1.pas",
                     .DefaultExt = ".pas"};
    OnNextDialog([](QWidget& dialog) {
        auto* types = FindComponent<QComboBox>(&dialog, "fileTypeCombo");
        EXPECT_THAT(Items(types), testing::ElementsAre("Units (*.pas)", "Any file (*.*)"));
        EXPECT_EQ(types->currentIndex(), 1);
        auto* name = FindComponent<QLineEdit>(&dialog, "fileNameEdit");
        EXPECT_EQ(Text(name), "Unit1.pas");
        SetText(name, "Other");
        QTest::keyClick(name, Qt::Key_Return);
    });
    EXPECT_EQ(save.Save(), folder / "Other.pas");
    EXPECT_EQ(save.FilterIndex, 2);
}

// The dialog is made once and asked again: nothing of one question may reach the next.
TEST_F(Forms, AFileDialogAskedAgainShowsOnlyWhatTheNewQuestionSets) {
    TTempDirectory folder;
    // This question sets a title, a filter, an extension and an encoding, so that each of them
    // could leak into the next. Unlike FilterIndex, EncodingIndex counts from 0: its 1 is the
    // combo box's own index 1.
    TFileDialog first{.Title = "Save Unit As",
                      .Filter = "Units (*.pas)|*.pas",
                      .FileName = folder / "Unit1.pas",
                      .DefaultExt = ".pas",
                      .Encodings = {"UTF-8", "Latin-1"},
                      .EncodingIndex = 1};
    QString firstTitle;
    OnNextDialog([&](QWidget& dialog) {
        firstTitle = dialog.windowTitle();
        EXPECT_EQ(FindComponent<QComboBox>(&dialog, "EncodingBox")->currentIndex(), 1);
        auto* name = FindComponent<QLineEdit>(&dialog, "fileNameEdit");
        SetText(name, "Other");
        QTest::keyClick(name, Qt::Key_Return);
    });
    ASSERT_EQ(first.Save(), folder / "Other.pas");
    EXPECT_EQ(firstTitle, "Save Unit As");

    // With only a file name given, the other parts must fall back to their defaults: the title
    // Save As, a single filter All Files, and an encoding box that is still there but hidden.
    TFileDialog second{.FileName = folder / "Unit2"};
    OnNextDialog([](QWidget& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Save As");
        EXPECT_THAT(Items(FindComponent<QComboBox>(&dialog, "fileTypeCombo")), testing::ElementsAre("All Files"));
        EXPECT_FALSE(FindComponent<QComboBox>(&dialog, "EncodingBox")->isVisible());
        auto* name = FindComponent<QLineEdit>(&dialog, "fileNameEdit");
        EXPECT_EQ(Text(name), "Unit2");
        QTest::keyClick(name, Qt::Key_Return);
    });
    // No extension is added, as none is asked for now.
    EXPECT_EQ(second.Save(), folder / "Unit2");

    // Without a file name the box must be empty and not still hold Unit2, and giving up with
    // Escape yields no path.
    TFileDialog third{.InitialDir = folder.Path()};
    OnNextDialog([](QWidget& dialog) {
        EXPECT_EQ(Text(FindComponent<QLineEdit>(&dialog, "fileNameEdit")), "");
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(third.Save(), std::nullopt);
}

// Hidden, the dialog does not follow its folder: shown again, it reads it as it is now and follows it again, and the way
// it takes to read it again leaves nothing to go back to.
TEST_F(Forms, AFileDialogShownAgainListsItsFolderAsItIsNow) {
    TTempDirectory folder;
    bool followed = false, wentBackToAFolder = false;
    // Opens the dialog once and returns whether it listed exactly the one file named. It leaves in
    // followed whether a file written meanwhile turned up, and with goBack it tries the back
    // button too.
    auto shows = [&](std::string_view only, bool goBack = false) {
        bool shown = false;
        TFileDialog open{.InitialDir = folder.Path()};
        OnNextDialog([&](QWidget& dialog) {
            const auto* files = FindComponent<QAbstractItemView>(&dialog, "listView");
            const auto listed = [&] { return files->model()->rowCount(files->rootIndex()); };
            // The model reads the folder in the background, so the listing is waited for; a stale
            // entry beside or instead of the expected one makes this fail.
            shown = WaitUntil([&] {
                return listed() == 1 &&
                       FromQt(files->model()->index(0, 0, files->rootIndex()).data().toString()) == only;
            });
            WriteFile(folder / "Shown.pas", "unit Shown;");
            followed = WaitUntil([&] { return listed() == 2; });
            // Removed again so that the folder holds a single file once more when the dialog is
            // next shown.
            DeleteFile(folder / "Shown.pas");
            if (goBack) {
                FindComponent<QAbstractButton>(&dialog, "backButton")->click();
                // An invalid root index is the model's top level, above all folders: going back
                // must not end up there.
                wentBackToAFolder = files->rootIndex().isValid();
            }
            QTest::keyClick(&dialog, Qt::Key_Escape);
        });
        open.Open();
        return shown;
    };
    WriteFile(folder / "Old.pas", "unit Old;");
    EXPECT_TRUE(shows("Old.pas"));
    EXPECT_TRUE(followed);
    // The swap is made while the dialog is hidden, so the second showing finds New.pas only if it
    // reads the folder afresh.
    DeleteFile(folder / "Old.pas");
    WriteFile(folder / "New.pas", "unit New;");
    EXPECT_TRUE(shows("New.pas", true));
    EXPECT_TRUE(followed);
    EXPECT_TRUE(wentBackToAFolder);
}

// Qt answers several files in its folder's order once it has read the folder, and in the typed order before.
TEST_F(Forms, SeveralFilesComeBackInTheOrderTheNameBoxListsThem) {
    TTempDirectory folder;
    for (const char* name : {"A.pas", "B.pas", "C.pas"})
        WriteFile(folder / name, "unit X;");
    TFileDialog open{.InitialDir = folder.Path()};
    OnNextDialog([](QWidget& dialog) {
        const auto* files = FindComponent<QAbstractItemView>(&dialog, "listView");
        // Waiting for all three rows makes sure the folder has been read, which is when Qt would
        // answer in the folder's order: A, B, C. The typed order C, A, B must come back all the
        // same.
        EXPECT_TRUE(WaitUntil([&] { return files->model()->rowCount(files->rootIndex()) == 3; }));
        SetText(FindComponent<QLineEdit>(&dialog, "fileNameEdit"), "\"C.pas\" \"A.pas\" \"B.pas\"");
        QTest::keyClick(FindComponent<QLineEdit>(&dialog, "fileNameEdit"), Qt::Key_Return);
    });
    EXPECT_THAT(open.OpenMany(), testing::ElementsAre(folder / "C.pas", folder / "A.pas", folder / "B.pas"));
}

/// The process's inotify instances, and the paths they watch in all.
std::pair<int, int> InotifyWatches() {
    int instances = 0, watches = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code failed;
        // A descriptor may be closed between being listed and being read. The error code keeps
        // that from throwing, and the empty path it gives matches nothing, so the entry is
        // skipped.
        if (std::filesystem::read_symlink(entry.path(), failed).string() != "anon_inode:inotify")
            continue;
        ++instances;
        // The kernel describes each watch of an instance in a line of its own here, and each
        // matching line adds one: a single instance with two such lines gives {1, 2}. The counts
        // are for the whole process, so they are only of use compared with each other.
        std::ifstream info("/proc/self/fdinfo/" + entry.path().filename().string());
        for (std::string line; std::getline(info, line);)
            watches += line.starts_with("inotify wd:");
    }
    return {instances, watches};
}

// Hidden, the dialog stops watching its folder as something changes there without closing what watched it, which
// waits for the kernel on the main thread as a build writes there.
TEST_F(Forms, AHiddenFileDialogLetsGoOfItsFolderWithoutWaitingForTheKernel) {
    TTempDirectory folder;
    TFileDialog open{.InitialDir = folder.Path()};
    OnNextDialog([&](QWidget& dialog) {
        const auto* files = FindComponent<QAbstractItemView>(&dialog, "listView");
        WaitUntil([&] { return files->rootIndex().isValid(); });
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    open.Open();
    // Counted after the dialog has closed and before anything changes in the folder. Some watches
    // must still be there, or the drop expected below could not be seen.
    const auto [instances, watches] = InotifyWatches();
    ASSERT_GT(watches, 0);
    WriteFile(folder / "Built.o", "");
    // Writing the file is the change that lets the folder go. Fewer watches with as many instances
    // as before shows that the watch was removed without closing its inotify instance.
    EXPECT_TRUE(WaitUntil([&] { return InotifyWatches().second < watches; }));
    EXPECT_EQ(InotifyWatches().first, instances);
}

TEST_F(Forms, AHintIsAskedForAgainAndGoesWhenTheMouseLeavesItsRectangle) {
    TForm form;
    form.Show();
    int requests = 0;
    // The first answer asks to be put again after 10 milliseconds, so the text turns from wait to
    // value with no further mouse move; the second sets no such time.
    SetHintHandler(&form, [&](THintInfo& info) {
        const bool first = ++requests == 1;
        info.HintStr = first ? "wait" : "value";
        info.ReshowTimeout = TMilliseconds(first ? 10 : 0);
        info.CursorRect = {0, 0, 20, 20};
        return true;
    });
    // The event is sent directly to the form, so the test does not depend on where the real
    // pointer stands.
    auto moveTo = [&](QPoint position) {
        QMouseEvent move(QEvent::MouseMove, position, form.mapToGlobal(position), {}, {}, {});
        QApplication::sendEvent(&form, &move);
    };
    moveTo({5, 5});
    ASSERT_TRUE(WaitUntil([] { return CurrentHintWindow() && Text(CurrentHintWindow()) == "value"; }));
    // The rectangle is 20 pixels each way: (15, 15) lies inside and keeps the hint, while (25, 15)
    // is past its right edge and must end it at once, without a wait.
    moveTo({15, 15});
    EXPECT_TRUE(CurrentHintWindow());
    moveTo({25, 15});
    EXPECT_FALSE(CurrentHintWindow());
}

/// A hint beside a line, taller than the screen, keeps to the screen's height on the side of the line it goes to.
TEST_F(Forms, AHintTallerThanItsScreenBesideALineKeepsToTheScreen) {
    TForm form;
    form.Show();
    const QRect room = form.screen()->availableGeometry();
    std::string text;
    for (int row = 0; row < 2000; ++row)
        text += "row\n";
    const struct {
        const char* name;
        int lineTop;
    } cases[] = {{"below", room.top() + 100}, {"above", room.bottom() - 100}};
    for (const auto& [name, lineTop] : cases) {
        const QRect line(room.left() + 50, lineTop, 1, 16);
        SetHintHandler(&form, [&](THintInfo& info) {
            info.HintStr = text;
            info.HintLine = line;
            info.CursorRect = form.rect();
            return true;
        });
        QMouseEvent move(QEvent::MouseMove, QPoint(5, 5), form.mapToGlobal(QPoint(5, 5)), {}, {}, {});
        QApplication::sendEvent(&form, &move);
        ASSERT_TRUE(WaitUntil([] { return CurrentHintWindow() != nullptr; })) << name;
        // The hint must be cut to fit the screen without covering its line, and still use more
        // than half of the height, so shrinking it to almost nothing does not pass.
        const QRect shown = CurrentHintWindow()->geometry();
        EXPECT_TRUE(room.contains(shown)) << name;
        EXPECT_FALSE(shown.intersects(line)) << name;
        EXPECT_GT(shown.height(), room.height() / 2) << name;
        // Without this the next round's wait could be met at once by the hint of this round, still
        // on show.
        CancelHint();
    }
}

TEST_F(Forms, AHintWindowThatTheMouseMayEnterStaysWhileItSaysSo) {
    // Lets the test decide when the hint may go: it agrees to be hidden only once the flag it
    // points to is false. The flag is declared before the form, so it outlives it.
    struct THoldingWindow : THintWindow {
        bool ShouldHideHint() override { return !*Holding; }
        bool* Holding = nullptr;
    };
    bool holding = true;
    TForm form;
    form.Show();
    SetHintHandler(&form, [&](THintInfo& info) {
        info.HintStr = "links";
        info.CursorRect = {0, 0, 20, 20};
        info.CreateWindow = [&holding] {
            auto* window = new THoldingWindow;
            window->Holding = &holding;
            return window;
        };
        return true;
    });
    auto moveTo = [&](QWidget& widget, QPoint position) {
        QMouseEvent move(QEvent::MouseMove, position, widget.mapToGlobal(position), {}, {}, {});
        QApplication::sendEvent(&widget, &move);
    };
    moveTo(form, {5, 5});
    ASSERT_TRUE(WaitUntil([] { return CurrentHintWindow() && CurrentHintWindow()->isVisible(); }));
    // Kept to compare with later, so that the check after the moves tells the same window from a
    // new one put in its place.
    THintWindow* shown = CurrentHintWindow();
    // On its way to the hint the mouse leaves its place and the control, and moves over the hint.
    moveTo(form, {25, 25});
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&form, &leave);
    moveTo(*shown, {3, 3});
    EXPECT_EQ(CurrentHintWindow(), shown);
    // Away from it, the hint goes.
    holding = false;
    moveTo(form, {30, 30});
    EXPECT_EQ(CurrentHintWindow(), nullptr);
}

TEST_F(Forms, AHintThatShowedNothingIsAskedForAgainWhenTheMouseMovesOn) {
    TForm form;
    form.Show();
    int requests = 0;
    SetHintHandler(&form, [&](THintInfo& info) {
        // The second move stays inside the same rectangle. A hint that had shown would simply
        // remain there, but an empty one must not settle the matter, so the handler has to be
        // asked a second time.
        info.HintStr = ++requests == 1 ? "" : "value";  // Nothing at first: the mouse stood between two words.
        info.CursorRect = {0, 0, 40, 20};
        return true;
    });
    auto moveTo = [&](QPoint position) {
        QMouseEvent move(QEvent::MouseMove, position, form.mapToGlobal(position), {}, {}, {});
        QApplication::sendEvent(&form, &move);
    };
    moveTo({5, 5});
    ASSERT_TRUE(WaitUntil([&] { return requests == 1; }));
    moveTo({15, 5});
    EXPECT_TRUE(WaitUntil([] { return CurrentHintWindow() && Text(CurrentHintWindow()) == "value"; }));
}

TEST_F(Forms, AWindowOpensBesideItsPointUnlessThatPassesTheScreensEdgeAndNeverOffIt) {
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize size(300, 200);
    // From inner a window of 300 by 200 fits to the right and below; from outer it does not and
    // goes to the other side. With room from (0, 0) to (799, 599), outer is (750, 550) and the
    // window's corner goes to (450, 350). A QRect's bottom right is its last pixel, hence the
    // added (1, 1) in the last case, which gives (500, 400).
    const QPoint inner = room.topLeft() + QPoint(100, 100), outer = room.bottomRight() - QPoint(49, 49);
    const struct {
        QPoint point, expected;
    } cases[] = {
        {inner, inner},
        {{outer.x(), inner.y()}, {outer.x() - 300, inner.y()}},
        {{inner.x(), outer.y()}, {inner.x(), outer.y() - 200}},
        {outer, outer - QPoint(300, 200)},
        // A point off every screen takes the nearest and lies on its edge.
        {room.topLeft() - QPoint(500, 500), room.topLeft()},
        {room.bottomRight() + QPoint(500, 500), room.bottomRight() + QPoint(1, 1) - QPoint(300, 200)},
    };
    for (const auto& [point, expected] : cases)
        EXPECT_EQ(BesidePoint(point, size), expected) << point.x() << "," << point.y();
}

/// Run in a process of its own, whose application starts with no screen: exits with success where each window goes
/// where it is asked to.
[[noreturn]] void PlaceWindowsWithNoScreen() {
    NeedApplication();
    // These bounds would lie far outside an ordinary screen, so any attempt to fit them to one
    // would show up as a changed rectangle.
    const QRect asked(-5000, 7000, 300, 200);
    TMemIniFile desktop;
    desktop.WriteInteger("Window", "Left", asked.x());
    desktop.WriteInteger("Window", "Top", asked.y());
    desktop.WriteInteger("Window", "Width", asked.width());
    desktop.WriteInteger("Window", "Height", asked.height());
    // Sizes kept as parts of a screen are parts of none.
    TMemIniFile parts;
    parts.WriteBool("Window", "PercentageSizes", true);
    parts.WriteInteger("Window", "Width", 50);
    parts.WriteInteger("Window", "Height", 50);
    // The checks all run while this table is built, and the loop then names each one that failed
    // instead of stopping at the first. Beside a line the window goes under its 16 pixels, from
    // 7000 to 7016, and bounds kept as percentages yield no rectangle at all.
    const struct {
        const char* name;
        bool holds;
    } cases[] = {
        {"no screen", QGuiApplication::screens().empty() && !QGuiApplication::primaryScreen()},
        {"nearest screen", !ScreenNearest(asked.center())},
        {"fitted", FitToScreen(asked) == asked},
        {"beside a line", BesideLine({asked.topLeft(), QSize(1, 16)}, asked.size()) == asked.topLeft() + QPoint(0, 16)},
        {"beside a point", BesidePoint(asked.topLeft(), asked.size()) == asked.topLeft()},
        {"kept bounds", ReadWindowBounds(desktop, "Window") == asked},
        {"kept parts of a screen", !ReadWindowBounds(parts, "Window")},
    };
    bool all = true;
    for (const auto& [name, holds] : cases)
        if (!holds) {
            std::fprintf(stderr, "Misplaced: %s\n", name);
            all = false;
        }
    // Leaves at once without running destructors or exit handlers, so the status that the parent
    // test reads depends on the checks alone.
    std::_Exit(all ? EXIT_SUCCESS : EXIT_FAILURE);
}

/// With every output unplugged Qt has no screen at all: each window goes where it is asked to, as it stands.
TEST(Placement, WithNoScreenAtAllEachWindowGoesWhereItIsAsked) {
    TTempDirectory folder;
    const std::string layout = JoinPath(folder.Path(), "screens.json");
    WriteFile(layout, R"({"screens": []})");
    // Qt reads this variable when the application is made, so it has to be set before the child
    // gets that far.
    const TScopedProcessEnvironmentVariable platform("QT_QPA_PLATFORM", "offscreen:configfile=" + layout);
    // In this style the child starts the test program anew and runs this test up to the statement
    // below. It therefore has no application left over from earlier tests, and writes a screen
    // file and sets the variable for itself.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(PlaceWindowsWithNoScreen(), testing::ExitedWithCode(EXIT_SUCCESS), "");
}

}  // namespace
