#include "base/Format.h"
#include "base/Paths.h"
#include "tavrin/projects/code/Source.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/documents/ModuleIntf.h"
#include "tavrin/projects/history/FileHist.h"
#include "tests/journeys/Journey.h"
#include "ui/Application.h"

namespace {

using namespace tavrin;
using testing::HasSubstr;
using testing::StartsWith;

class FileMenu : public Journey {
protected:
    Ref<ISource> Source(std::string_view name) { return As<IModule>(FindDocModule(Path(name)))->GetSource(); }
    std::string TextOf(std::string_view name) { return ReadAllText(*Source(name)->GetReader()); }
    void Prepend(std::string_view name, std::string_view text) { Source(name)->GetUndoableWriter()->Insert(text); }
    bool IsOpen(std::string_view name) { return FindDocModule(Path(name)); }

    void ChangeOutside(std::string_view name, std::string_view text) {
        const TTimeStamp before = FileAge(Path(name));
        do
            Write(name, text);
        while (FileAge(Path(name)) == before);
        Application().Activated.Send();
    }
    static std::string Title() {
        Settle();
        return MainWindow().windowTitle().toStdString();
    }
};

TEST_F(FileMenu, EditsSurviveAChangeOutsideAndACancelledClose) {
    Run({"-NS", Write("a.txt", "old")}, [&] {
        EXPECT_THAT(Title(), StartsWith("a.txt - "));
        Prepend("a.txt", "my ");
        EXPECT_THAT(Title(), StartsWith("a.txt* - "));

        ExpectMessage("In-memory changes to this module have been detected", "NoButton");
        ChangeOutside("a.txt", "theirs");
        EXPECT_EQ(TextOf("a.txt"), "my old");

        ExpectMessage("Save changes to a.txt?", "CancelButton");
        Menu("File|Close");
        ExpectMessage("Save changes to a.txt?", "CancelButton");
        Menu("File|Exit");
        EXPECT_TRUE(MainWindow().isVisible() && IsOpen("a.txt"));

        ExpectMessage("Save changes to a.txt?", "YesButton");
    });
    EXPECT_EQ(Read("a.txt"), "my old");
}

TEST_F(FileMenu, SavesLeaveHistoryAndClosedFilesReturnAfterARestart) {
    Write("src/a.txt", "0");
    Run({"-NS"}, [&] {
        ExpectFileDialog({Path("src/a.txt")});
        Menu("File|Open...");
        for (const char* digit : {"1", "2", "3"}) {
            Prepend("src/a.txt", digit);
            Menu("FileSaveItem");
        }
        Menu("FileCloseItem");
        EXPECT_FALSE(IsOpen("src/a.txt"));
        EXPECT_THAT(Title(), testing::Not(HasSubstr("a.txt")));
    });
    EXPECT_EQ(ListDirectory(Path("src/__history")).size(), 3u);
    Run({"-NS"}, [&] {
        Menu(Format("File|Reopen|%x ", ClosedProjectList.Capacity()));
        EXPECT_EQ(TextOf("src/a.txt"), "3210");
    });
}

TEST_F(FileMenu, FailedSaveKeepsTheOldFileAndTheChanges) {
    Run({"-NS", Write("gone/a.txt", "old")}, [&] {
        Prepend("gone/a.txt", "new ");
        RenameFile(Path("gone"), Path("moved"));
        Write("gone", "a file where the folder was");
        ExpectMessage("a.txt");
        Menu("FileSaveAllItem");
        EXPECT_THAT(Title(), StartsWith("a.txt* - "));

        ExpectFileDialog({Path("b.txt")});
        Menu("FileSaveAsItem");
        EXPECT_THAT(Title(), StartsWith("b.txt - "));
    });
    EXPECT_EQ(Read("moved/a.txt"), "old");
    EXPECT_EQ(Read("b.txt"), "new old");
}

TEST_F(FileMenu, CommandLineOpensWhatItCan) {
    ExpectMessage("Unable to find " + Path("none.groupproj"));
    ExpectMessage("bad.groupproj");
    Run({"-NS", "-r", "Other", Write("bad.groupproj", "<Project><Tar"), Path("none.groupproj"), Write("a.txt", ""),
         Write("new.txt", "")},
        [&] {
            EXPECT_EQ(ModuleList().size(), 2u);
            Prepend("new.txt", "text");
            Menu("FileSaveAllItem");
        });
    EXPECT_EQ(Read("new.txt"), "text");
}

TEST_F(FileMenu, NewTextFileAsksForItsName) {
    Run({"-NS"}, [&] {
        ExpectDialog("New file", [&](QWidget&) {
            Screenshot("new-file");
            Fill("eExt", "a/b");
            ExpectMessage("is not a valid file extension");
            Click("OKButton");
            Fill("eExt", ".txt");
            Click("OKButton");
        });
        Menu("File|New|Text File");
        EXPECT_THAT(Title(), StartsWith("New1.txt* - "));
        ExpectFileDialog({Path("notes.txt")});
        Menu("FileSaveItem");
    });
    EXPECT_TRUE(FileExists(Path("notes.txt")));
}

TEST_F(FileMenu, OldGroupIsUpgradedAndReopened) {
    Write("Old.qpg", "PROJECTS = Gone.exe\r\n\r\nGone.exe: Gone.spr\r\n  $(DCC)\r\n");
    Run({"-NS"}, [&] {
        ExpectFileDialog({Path("Old.qpg")});
        ExpectMessage("Unable to locate project");
        Menu("File|Open Project...");
        EXPECT_THAT(Title(), StartsWith("Old - "));
    });
    EXPECT_THAT(Read("Old.groupproj"), HasSubstr("<CallTarget"));
    Run({"-NS"}, [&] {
        Menu("File|Reopen|0 ");
        EXPECT_TRUE(IsOpen("Old.groupproj"));
        Menu("File|Close All");
        EXPECT_TRUE(ModuleList().empty());
    });
}

}  // namespace
