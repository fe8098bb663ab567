#include <QApplication>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

#include "base/Files.h"
#include "base/Paths.h"
#include "base/Streams.h"
#include "tavrin/workbench/differences/DiffView.h"
#include "tavrin/workbench/history/HistoryView.h"
#include "tests/journeys/editor-window/EditWindows.h"
#include "tests/support/Undo.h"

void EditorWindow::VersionsShown() {
    WaitFor([] {
        return !Get<THistoryFrame>("HistoryFrame").Reading() && !Get<TDifferenceFrame>("DifferenceFrame").Comparing();
    });
    EXPECT_FALSE(Get("ReadingLabel").isVisible());
    EXPECT_FALSE(Get("ComparingLabel").isVisible());
}

namespace {

/// The row of the version list whose version column reads so.
int RowOf(QTreeWidget& list, std::string_view version) {
    for (int row = 0; row < list.topLevelItemCount(); ++row)
        if (FromQt(list.topLevelItem(row)->text(0)) == version)
            return row;
    throw Exception(Format("No version %s", version));
}

TEST_F(EditorWindow, HistoryShowsTheSavedVersionsTheirDifferencesAndRevertsToOne) {
    const std::string unit = Write("Notes.pas", "first\n");
    Run({"-NS", unit}, [&] {
        for (const char* word : {"a", "b", "c"}) {
            Type(word);
            Press("Ctrl+S");
        }
        TTabSet& views = *Top().StatusBar().ViewBar;
        ClickTab(0);
        int history = -1;
        for (int index = 0; index < views.Count(); ++index)
            if (views.Caption(index) == "History")
                history = index;
        ASSERT_GE(history, 0);
        ClickTab(history, Qt::LeftButton, views);
        auto& list = Get<QTreeWidget>("VersionList");
        ASSERT_EQ(list.topLevelItemCount(), 4);
        EXPECT_EQ(FromQt(list.topLevelItem(0)->text(0)), "File");
        EXPECT_EQ(FromQt(list.topLevelItem(0)->text(2)), "Local file");
        // Each version with the date and time it was saved.
        for (int row = 0; row < list.topLevelItemCount(); ++row)
            EXPECT_THAT(FromQt(list.topLevelItem(row)->text(1)),
                        testing::MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}"));

        // The second backup against the file: the one line differs on both sides.
        list.setCurrentItem(list.topLevelItem(RowOf(list, "~2~")));
        // The versions are read and compared aside, the page saying so until they are in.
        VersionsShown();
        EXPECT_EQ(FromQt(Get<QPlainTextEdit>("ContentsPane").toPlainText()), "afirst\n");
        EXPECT_EQ(FromQt(Get<QPlainTextEdit>("LeftPane").toPlainText()), "afirst");
        EXPECT_EQ(FromQt(Get<QPlainTextEdit>("RightPane").toPlainText()), "abcfirst");
        EXPECT_EQ(Get<TMarkedPane>("LeftPane").Marks().size(), 1u);   // the line
        EXPECT_EQ(Get<TMarkedPane>("RightPane").Marks().size(), 2u);  // the line and "bc"
        Screenshot("history-differences");
        // The two choices are reached by their labels' keys, the labels showing no "&".
        auto& tabs = Get<QTabWidget>("HistoryTabs");
        QTest::mouseClick(tabs.tabBar(), Qt::LeftButton, {}, tabs.tabBar()->tabRect(tabs.count() - 1).center());
        Settle();
        Press("Alt+L");
        WaitFor([&] { return QApplication::focusWidget() == &Get("LeftVersion"); });
        Press("Alt+G");
        WaitFor([&] { return QApplication::focusWidget() == &Get("RightVersion"); });

        list.setCurrentItem(list.topLevelItem(RowOf(list, "~1~")));
        ExpectMessage("Revert Notes.pas", "YesButton");
        Get<QAction>("HistoryRevertAction").trigger();
        WaitForDialogs();
        // Once the version is read aside.
        WaitFor([&] { return Editor().Lines().Get(0) == "first"; });
        WaitFor([&] { return Get<QTreeWidget>("VersionList").topLevelItemCount() == 5; });
    });
    EXPECT_EQ(ReadFile(unit), "first\n");
    EXPECT_EQ(ReadFile(ExtractFilePath(unit) + "__history/Notes.pas.~4~"), "abcfirst\n");
}

TEST_F(EditorWindow, HistoryOfAProgramShowsTheProgramsVersionsAndNotTheProjectFile) {
    const std::string program = Write("Tally.dpr", "program Tally;\nbegin\nend.\n");
    Write("__history/Tally.dpr.~1~", "program Tally;\nend.\n");
    Run({"-NS", program}, [&] {
        ShowHistory();
        auto& list = Get<QTreeWidget>("VersionList");
        ASSERT_EQ(list.topLevelItemCount(), 2);
        VersionsShown();
        EXPECT_EQ(FromQt(Get<QPlainTextEdit>("ContentsPane").toPlainText()), "program Tally;\nbegin\nend.\n");
        list.setCurrentItem(list.topLevelItem(RowOf(list, "~1~")));
        VersionsShown();
        EXPECT_EQ(FromQt(Get<QPlainTextEdit>("ContentsPane").toPlainText()), "program Tally;\nend.\n");
    });
}

// A new unit has no file and so no history; saved under a name, it has its History tab as soon as the file is on
// the disk, and its versions there once it is saved again.
TEST_F(EditorWindow, ANewUnitSavedUnderANameHasItsHistoryAtOnce) {
    const std::string program = Write("Tally.dpr", "program Tally;\nbegin\nend.\n");
    Run({"-NS", program}, [&] {
        Menu("File|New|Unit");
        EXPECT_LT(HistoryTab(), 0);
        ExpectFileDialog({Path("Kept.pas")});
        Menu("FileSaveAsItem");
        WaitForDialogs();
        // Once the file is on the disk.
        WaitFor([&] { return HistoryTab() >= 0; });
        Type("{ kept }");
        Press("Ctrl+S");
        ShowHistory();
        EXPECT_EQ(Get<QTreeWidget>("VersionList").topLevelItemCount(), 2);
        ExpectMessage("Save changes to project Tally?", "NoButton");
    });
}

TEST_F(EditorWindow, RevertingAFileWithUnsavedChangesKeepsThemInItsHistory) {
    const std::string unit = Write("Draft.pas", "saved\n");
    Write("__history/Draft.pas.~1~", "old\n");
    Run({"-NS", unit}, [&] {
        Type("unsaved ");
        ShowHistory();
        auto& list = Get<QTreeWidget>("VersionList");
        list.setCurrentItem(list.topLevelItem(RowOf(list, "~1~")));
        ExpectMessage("unsaved changes are saved first", "YesButton");
        Get<QAction>("HistoryRevertAction").trigger();
        WaitForDialogs();
        WaitFor([&] { return Editor().Lines().Get(0) == "old"; });
    });
    EXPECT_EQ(ReadFile(unit), "old\n");
    EXPECT_EQ(ReadFile(Path("__history/Draft.pas.~2~")), "saved\n");
    EXPECT_EQ(ReadFile(Path("__history/Draft.pas.~3~")), "unsaved saved\n");
}

/// A revert while a save is on its way to the disk holds up no window: its version is read behind it, its saves go on
/// behind that, and the versions show it once they are there.
TEST_F(EditorWindow, RevertingWhileASaveIsOnItsWayWaitsForNoDiskAndShowsTheVersionsOnceItIsThere) {
    const std::string unit = Write("Draft.pas", "saved\n");
    Write("__history/Draft.pas.~1~", "old\n");
    Run({"-NS", unit}, [&] {
        Type("unsaved ");
        ShowHistory();
        auto& list = Get<QTreeWidget>("VersionList");
        const int versions = list.topLevelItemCount();
        list.setCurrentItem(list.topLevelItem(RowOf(list, "~1~")));
        THeldWritesAside held(Path("Busy.txt"));
        const uint64_t syncs = MainThreadDiskSyncs();
        ExpectMessage("unsaved changes are saved first", "YesButton");
        Get<QAction>("HistoryRevertAction").trigger();
        WaitForDialogs();
        Settle();
        EXPECT_EQ(MainThreadDiskSyncs(), syncs) << "the revert waited for the disk";
        // The version is read behind the save, and nothing changes until it is.
        EXPECT_EQ(Editor().Lines().Get(0), "unsaved saved");
        held.Release();
        WaitFor([&] { return Editor().Lines().Get(0) == "old"; });
        WaitFor([&] { return Get<QTreeWidget>("VersionList").topLevelItemCount() == versions + 2; });
    });
    EXPECT_EQ(ReadFile(unit), "old\n");
    EXPECT_EQ(ReadFile(Path("__history/Draft.pas.~2~")), "saved\n");
    EXPECT_EQ(ReadFile(Path("__history/Draft.pas.~3~")), "unsaved saved\n");
}

TEST_F(EditorWindow, HistoryRevertsAFileThatIsNotOpenAndKeepsWhatItHeldAsABackup) {
    const std::string unit = Write("Other.pas", "third\n");
    Write("__history/Other.pas.~1~", "first\n");
    Write("__history/Other.pas.~2~", "second\n");
    Run({"-NS"}, [&] {
        THistoryFrame frame;
        frame.ShowFile(unit);
        auto& list = *frame.findChild<QTreeWidget*>("VersionList");
        ASSERT_EQ(list.topLevelItemCount(), 3);
        list.setCurrentItem(list.topLevelItem(RowOf(list, "~1~")));
        ExpectMessage("Revert Other.pas", "YesButton");
        frame.RevertSelected();
        WaitForDialogs();
        // The versions are read anew once the file and its backup are on the disk.
        WaitFor([&] { return list.topLevelItemCount() == 4; });
        EXPECT_EQ(ReadFile(unit), "first\n");
        EXPECT_EQ(ReadFile(Path("__history/Other.pas.~3~")), "third\n");
    });
}

}  // namespace
