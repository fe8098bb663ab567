/*
 * Tests the list of closed files: what a closing document adds to it, how it is stored in an ini
 * file and read back, when its changes are announced, and how its menu opens a file again. The
 * list is one global object, so the fixture empties it before and after each test and puts its
 * capacity back. Reopening runs from the menu item to the handler registered as "Text", which
 * makes the document, and to TClosedText, which restores its text.
 */
#include "Documents.h"
#include "base/IniFile.h"
#include "base/Paths.h"
#include "tavrin/projects/documents/DesktopFormHandlers.h"
#include "tavrin/projects/history/ClosedView.h"
#include "tavrin/projects/history/ReopenMenu.h"
#include "ui/Menus.h"

namespace tavrin {
namespace {

using testing::ElementsAre;

struct TClosedText : TClosedView {
    static bool CanHandleModule(TDocModule&) { return true; }
    void RestoreModule(TDocModule& module) override { dynamic_cast<TTextDocument&>(module).Text = "restored"; }
};

struct TTextFormHandler : TModuleFormHandler {
    std::string GetHandlerName() override { return "Text"; }
    bool CanHandleModule(TDocModule&) override { return true; }
    TDocModule* CreateModule(TDocModule*, const std::string&, const std::string&) override { return nullptr; }
    void OpenModule(const std::string& fileName, bool) override { NewModule<TTextDocument>(fileName); }
};

struct FileHist : TDocumentTest {
    /// From an empty list: the documents' other tests close files too, and leave them listed.
    FileHist() {
        ClosedFileList.Clear();
        RegisterClosedFileType<TClosedText>("Text");
    }
    ~FileHist() override {
        ClosedFileList.Clear();
        ClosedFileList.SetCapacity(Capacity);
        UnregisterClosedFileType("Text");
    }

    static TStrings Names() {
        TStrings names;
        for (const auto& entry : ClosedFileList.Items())
            names.push_back(ExtractFileName(entry->FileName));
        return names;
    }

    // Read before the constructor's body runs, and so before a test can set another capacity; the
    // destructor puts it back.
    const int Capacity = ClosedFileList.Capacity();
};

TEST_F(FileHist, KeepsTheLastFewThatExistWithoutRepeats) {
    struct TKeptOut : TTextDocument {
        using TTextDocument::TTextDocument;
        bool CanAddClosedFile() override { return false; }
    };
    ClosedFileList.SetCapacity(3);
    // With room for three, the list goes a, then b a, c b a, b c a as b moves to the front, and d
    // b c as d pushes out a.
    for (const char* name : {"a", "b", "c", "b", "d"})
        Open(name)->Close(true);
    Open("unlisted")->Close(false);
    NewModule<TTextDocument>(Folder / "missing")->Close(true);
    WriteFile(Folder / "kept-out", "old");
    NewModule<TKeptOut>(Folder / "kept-out")->Close(true);
    EXPECT_THAT(Names(), ElementsAre("d", "b", "c"));
}

TEST_F(FileHist, StoresItsLinesWithoutGaps) {
    TMemIniFile ini;
    // File_1 is dropped for its unregistered type and File_2 moves up into its number, its missing
    // fields filled with 0,1,1,1,1. The type is matched without regard to case, yet written back
    // as it was read. File_4 lies past the maximum of 4, counted from 0, and stays out.
    ini.SetText(
        "[Closed Files]\nMax Closed Files=4\nFile_0=Text,'/it''s, a.pas',0,2,3,4,5\nFile_1=Gone,'/b.pas',0\n"
        "File_2=TEXT,'/c.pas'\nFile_4=Text,'/beyond.pas',0\n");
    LoadClosedHistory(ini, TClosedList::Files, false);
    StoreClosedHistory(ini, TClosedList::Files, false);
    using TValue = std::pair<std::string, std::string>;
    EXPECT_THAT(ini.ReadSectionValues("Closed Files"),
                ElementsAre(TValue{"Max Closed Files", "4"}, TValue{"File_0", "Text,'/it''s, a.pas',0,2,3,4,5"},
                            TValue{"File_1", "TEXT,'/c.pas',0,1,1,1,1"}));
}

TEST_F(FileHist, AnnouncesChangesOnceAtTheLastUnlock) {
    InitClosedFileLists();
    const TFinally done([] { FreeClosedFileLists(); });
    const auto events = Service<IClosedFileEvents>();
    ASSERT_TRUE(events);
    int announced = 0;
    events->EvChanged.Add([&] { ++announced; });
    LockClosedFileUpdates();
    LockClosedFileUpdates();
    Open("a")->Close(true);
    UnlockClosedFileUpdates();
    EXPECT_EQ(announced, 0);
    UnlockClosedFileUpdates();
    // One unlock more than there were locks must not announce again.
    UnlockClosedFileUpdates();
    EXPECT_EQ(announced, 1);
}

TEST_F(FileHist, TheMenuReopensAFileAsItWas) {
    RegisterDesktopFormHandler(std::make_unique<TTextFormHandler>());
    const TFinally done([] { UnregisterDesktopFormHandler("Text"); });
    TMenu menu("FileClosedFilesItem");
    AttachReopenMenu(menu);
    menu.Update();
    ASSERT_EQ(menu.actions().size(), 1) << "nothing to reopen: no separator above the properties";
    Open("R&D.txt")->Close(true);
    menu.Update();
    EXPECT_TRUE(menu.actions().at(1)->isSeparator());
    QAction* item = menu.actions().at(0);
    // The ampersand in the file's name is doubled, or the menu would take it for a shortcut mark;
    // the single one before A is such a mark.
    EXPECT_THAT(item->text().toStdString(), testing::MatchesRegex("&A .*R&&D.txt"));

    item->trigger();
    ASSERT_TRUE(WaitUntil([] { return ActiveModule() != nullptr; }));
    EXPECT_EQ(FindDocModuleClass<TTextDocument>()->Text, "restored");
    EXPECT_THAT(Names(), ElementsAre());
}

}  // namespace
}  // namespace tavrin
