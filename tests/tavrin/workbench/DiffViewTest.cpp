#include "tavrin/workbench/differences/DiffView.h"

#include <gmock/gmock.h>

#include <QAction>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <atomic>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Streams.h"
#include "base/Threads.h"
#include "base/WritesAside.h"
#include "tavrin/services/AppStrs.h"
#include "tests/support/Gui.h"
#include "ui/Application.h"
#include "ui/Connect.h"
#include "ui/QtText.h"

namespace {

using namespace tavrin;

/// The frame reads the editor's font and colours when it is made.
struct TWithOptions {
    TWithOptions() {
        NeedApplication();
        InitAppIniFile();
    }
};

struct DiffView : testing::Test, TWithOptions {
    QPlainTextEdit& Pane(const char* name) { return *Frame.findChild<QPlainTextEdit*>(name); }
    int CursorRow(const char* name) { return Pane(name).textCursor().blockNumber(); }
    void Compared() {
        ASSERT_TRUE(WaitUntil([this] { return !Frame.Comparing(); }));
    }

    TDifferenceFrame Frame;
};

TEST_F(DiffView, ShowsTheSidesAlignedWithEachChangeMarkedAndGoesFromChangeToChange) {
    Frame.SetTexts("old", "a\nb\nc\nd\n", "new", "a\nB\nc\nd\ne\n");
    Compared();
    EXPECT_EQ(Frame.SideText(false), "a\nb\nc\nd\n");
    EXPECT_EQ(Frame.SideText(true), "a\nB\nc\nd\ne");
    // One mark for each changed line on its side, and one for the changed character.
    EXPECT_EQ(Pane("LeftPane").extraSelections().size(), 2);
    EXPECT_EQ(Pane("RightPane").extraSelections().size(), 3);
    EXPECT_EQ(Frame.CurrentRow(), 1);
    EXPECT_EQ(CursorRow("RightPane"), 1);

    Frame.show();
    Frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame));
    QTest::keyClick(&Pane("LeftPane"), Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(Frame.CurrentRow(), 4);
    EXPECT_EQ(CursorRow("LeftPane"), 4);
    Frame.findChild<QAction*>("NextChangeAction")->trigger();  // there is none after the last
    EXPECT_EQ(Frame.CurrentRow(), 4);
    Frame.findChild<QAction*>("PreviousChangeAction")->trigger();
    EXPECT_EQ(CursorRow("RightPane"), 1);
}

TEST_F(DiffView, BothSidesScrollTogether) {
    std::string left, right;
    for (int line = 0; line < 500; ++line) {
        left += Format("line %d\n", line);
        right += Format("line %d%s\n", line, line % 100 == 0 ? " changed" : "");
    }
    Frame.resize(600, 300);
    Frame.show();
    Frame.SetTexts("old", left, "new", right);
    Compared();
    Pane("LeftPane").verticalScrollBar()->setValue(250);
    EXPECT_EQ(Pane("RightPane").verticalScrollBar()->value(), 250);
    Pane("RightPane").verticalScrollBar()->setValue(17);
    EXPECT_EQ(Pane("LeftPane").verticalScrollBar()->value(), 17);
}

TEST_F(DiffView, ComparesAsideSayingSoAndShowsOnlyTheTextsSetLast) {
    // Large enough that the first comparison cannot end before the second is asked for, and the panes take turns.
    std::string left, right;
    for (int line = 0; line < 20'000; ++line) {
        left += Format("line %d\n", line);
        right += Format("line %d%s\n", line, line % 1'000 == 0 ? " changed" : "");
    }
    auto& comparing = *Frame.findChild<QWidget*>("ComparingLabel");
    Frame.show();
    Frame.SetTexts("old", left, "new", right);
    EXPECT_TRUE(Frame.Comparing());
    EXPECT_TRUE(comparing.isVisible());
    EXPECT_EQ(Frame.SideText(false), "") << "compared on the main thread";
    Frame.SetTexts("first", "x\ny\n", "second", "x\nz\n");
    Compared();
    EXPECT_FALSE(comparing.isVisible());
    EXPECT_EQ(Frame.SideText(false), "x\ny");
    EXPECT_EQ(Frame.SideText(true), "x\nz");
    EXPECT_EQ(Frame.Rows().Changes(), std::vector<int>{1});
    EXPECT_EQ(Frame.CurrentRow(), 1);
    // The first comparison, ending late, changes nothing.
    QTest::qWait(300);
    ProcessPostedCalls();
    EXPECT_EQ(Frame.SideText(false), "x\ny");

    // A large one fills the panes in turns, with every line and mark in place once it is done.
    int turns = 0;
    Frame.SetTexts("old", left, "new", right);
    ASSERT_TRUE(WaitUntil([&] {
        turns += Frame.Comparing() && !Frame.SideText(true).empty();
        return !Frame.Comparing();
    }));
    EXPECT_GT(turns, 1) << "filled in one turn";
    EXPECT_EQ(Frame.SideText(false), left.substr(0, left.size() - 1));
    EXPECT_EQ(Frame.SideText(true), right.substr(0, right.size() - 1));
    EXPECT_EQ(Frame.Rows().Changes().size(), 20u);
    EXPECT_EQ(Pane("RightPane").extraSelections().size(), 40);  // each line and its " changed"
    EXPECT_EQ(CursorRow("RightPane"), 0);
    Frame.NextChange();
    EXPECT_EQ(CursorRow("LeftPane"), 1'000);

    // Shown again, the panes let go of their old lines aside, and their new ones have the same font.
    const QPointer<QTextDocument> old = Pane("LeftPane").document();
    const QFont font = old->defaultFont();
    Frame.SetTexts("first", "x\ny\n", "second", "x\nz\n");
    Compared();
    EXPECT_NE(Pane("LeftPane").document(), old.data());
    EXPECT_EQ(Pane("LeftPane").document()->defaultFont(), font);
    EXPECT_EQ(Frame.SideText(true), "x\nz");
    ASSERT_TRUE(WaitUntil([&] { return !old; }));

    // A double click leaves the pane holding a cursor into its text, which the main thread lets go of later: that
    // text is freed where it lives.
    auto& pane = Pane("LeftPane");
    QTest::mouseDClick(pane.viewport(), Qt::LeftButton, {}, pane.cursorRect().center());
    bool freedOnTheMainThread = false;
    Connect(pane.document(), &QObject::destroyed, pane.document(), [&] { freedOnTheMainThread = IsMainThread(); });
    const QPointer<QTextDocument> clicked = pane.document();
    Frame.SetTexts("third", "a\nb\n", "fourth", "a\nc\n");
    Compared();
    ASSERT_TRUE(WaitUntil([&] { return !clicked; }));
    EXPECT_TRUE(freedOnTheMainThread);
}

TEST_F(DiffView, TheEndOfTheApplicationWaitsForTheTextsBeingFreedAside) {
    // Large enough that freeing it aside cannot end before the application's end is reached.
    QString text;
    for (int line = 0; line < 200'000; ++line)
        text += QString("line %1\n").arg(line);
    QPlainTextEdit pane;
    pane.setPlainText(text);
    std::atomic<bool> freed = false;
    QObject::connect(pane.document(), &QObject::destroyed, [&] { freed = true; });
    EmptyPane(&pane);
    Application().Ending.Send();
    EXPECT_TRUE(freed);
}

TEST_F(DiffView, AnEmptyTextDoubleClickedAndThenFilledIsFreedOnTheMainThread) {
    QPlainTextEdit pane;
    pane.resize(300, 200);
    pane.show();
    EmptyPane(&pane);
    QTest::mouseDClick(pane.viewport(), Qt::LeftButton, {}, pane.viewport()->rect().center());
    // An empty text stays the pane's, and is filled in place.
    EmptyPane(&pane);
    pane.setPlainText("filled\nsince\n");
    bool freedOnTheMainThread = false;
    Connect(pane.document(), &QObject::destroyed, pane.document(), [&] { freedOnTheMainThread = IsMainThread(); });
    const QPointer<QTextDocument> clicked = pane.document();
    EmptyPane(&pane);
    ASSERT_TRUE(WaitUntil([&] { return !clicked; }));
    EXPECT_TRUE(freedOnTheMainThread);
}

TEST(MergeView, LaysMyTheBaseAndTheirChangesSideBySideAndKeepsMineInAConflict) {
    TWithOptions options;
    TMergeFrame frame;
    frame.SetTexts("mine", "A\nb\nX\nd\n", "base", "a\nb\nc\nd\n", "theirs", "a\nb\nY\nd\ne\n");
    // Merged aside, and shown once it is done.
    EXPECT_TRUE(frame.Merging());
    EXPECT_EQ(FromQt(frame.findChild<QPlainTextEdit*>("TheirPane")->toPlainText()), "") << "merged on the main thread";
    ASSERT_TRUE(WaitUntil([&] { return !frame.Merging(); }));
    EXPECT_EQ(frame.MergedText(), "A\nb\nX\nd\ne\n");
    EXPECT_EQ(frame.ConflictCount(), 1);
    EXPECT_EQ(FromQt(frame.findChild<QPlainTextEdit*>("TheirPane")->toPlainText()), "a\nb\nY\nd\ne");
    EXPECT_EQ(FromQt(frame.findChild<QPlainTextEdit*>("MinePane")->toPlainText()), "A\nb\nX\nd\n");
}

TEST(MergeView, TheEditedResultIsSavedToTheOutputWithMyLineEndsAndOnlyOnSave) {
    TWithOptions options;
    TTempDirectory folder;
    const std::string output = folder / "merged.pas";
    WriteFile(output, "before\n");
    QPointer<TMergeFrame> last;
    const auto merge = [&] {
        auto* frame = new TMergeFrame;
        frame->SetTexts("mine", "A\r\nb\r\nX\r\n", "base", "a\nb\nc\n", "theirs", "a\nb\nY\n");
        return last = frame;
    };
    const auto editResult = [&](QWidget& window) {
        // The result is there to edit and to save once the texts are merged.
        ASSERT_TRUE(WaitUntil([&] { return !last->Merging(); }));
        if (auto* save = window.findChild<QWidget*>("OKButton"))
            EXPECT_TRUE(save->isEnabled());
        auto& result = *window.findChild<QPlainTextEdit*>("ResultPane");
        EXPECT_EQ(FromQt(result.toPlainText()), "A\nb\nX");
        EXPECT_EQ(result.extraSelections().size(), 1) << "the conflict is marked in the result";
        EXPECT_FALSE(result.isReadOnly());
        result.setPlainText("A\nb\nX or Y");
    };

    OnNextDialog([&](QWidget& window) {
        editResult(window);
        ClickButton(window, "CancelButton");
    });
    EXPECT_FALSE(ShowMergeWindow(merge(), output, true));
    EXPECT_EQ(ReadFile(output), "before\n");

    OnNextDialog([&](QWidget& window) {
        editResult(window);
        ClickButton(window, "OKButton");
    });
    const uint64_t syncs = MainThreadDiskSyncs();
    EXPECT_TRUE(ShowMergeWindow(merge(), output, true));
    EXPECT_EQ(MainThreadDiskSyncs(), syncs) << "the Save waited for the disk";
    EXPECT_EQ(ReadFile(output), "A\r\nb\r\nX or Y\r\n");
    // The result reaches the disk aside, and its frame goes once it is there.
    EXPECT_TRUE(last);
    FinishWritesAside();
    ProcessPostedCalls();
    EXPECT_FALSE(last);
    EXPECT_THAT(ListDirectory(folder.Path(), ".*"), testing::IsEmpty()) << "the old file was not let go";

    // A folder that refuses the result says so and keeps the window, and with it the result.
    FileSetReadOnly(folder.Path(), true);
    std::string refusal;
    OnNextDialog([&](QWidget& window) {
        editResult(window);
        AnswerNextMessage("OKButton", &refusal);
        ClickButton(window, "OKButton");
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(FromQt(window.findChild<QPlainTextEdit*>("ResultPane")->toPlainText()), "A\nb\nX or Y");
        ClickButton(window, "CancelButton");
    });
    EXPECT_FALSE(ShowMergeWindow(merge(), output, true));
    FileSetReadOnly(folder.Path(), false);
    EXPECT_THAT(refusal, testing::HasSubstr("read-only"));
    EXPECT_EQ(ReadFile(output), "A\r\nb\r\nX or Y\r\n");

    // A result that cannot reach the disk puts the old file back, says so once, and the window comes back with it.
    WriteFile(output, "before\n");
    {
        const auto failing = FailSavesOf(output, TSaveStep::Sync, EIO);
        OnNextDialog([&](QWidget& window) {
            editResult(window);
            ClickButton(window, "OKButton");
        });
        EXPECT_TRUE(ShowMergeWindow(merge(), output, true));
        FinishWritesAside();
    }
    std::string failure;
    AnswerNextMessage("OKButton", &failure);
    ProcessPostedCalls();
    EXPECT_THAT(failure, testing::HasSubstr("merged.pas"));
    EXPECT_EQ(ReadFile(output), "before\n");
    ASSERT_TRUE(last) << "the result went with its window";
    EXPECT_TRUE(last->isVisible());
    QWidget* again = last->window();
    ASSERT_NE(again, last.data());
    EXPECT_EQ(FromQt(again->findChild<QPlainTextEdit*>("ResultPane")->toPlainText()), "A\nb\nX or Y");
    delete again;
    EXPECT_FALSE(last);

    // Without an output file there is nothing to save.
    OnNextDialog([&](QWidget& window) {
        EXPECT_FALSE(window.findChild<QWidget*>("OKButton"));
        ClickButton(window, "CloseButton");
    });
    EXPECT_FALSE(ShowMergeWindow(merge(), "", true));
}

}  // namespace
