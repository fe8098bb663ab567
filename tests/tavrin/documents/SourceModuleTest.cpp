#include "tavrin/projects/source/SourceModule.h"

#include "Documents.h"
#include "base/Errors.h"
#include "base/IniFile.h"
#include "base/Scope.h"
#include "base/Streams.h"
#include "plugin-api/ModuleServices.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/buffer/Source.h"
#include "tavrin/editor-core/kernel/EdTransfer.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/projects/documents/DesktopFormHandlers.h"
#include "tavrin/projects/documents/ModuleHandlers.h"
#include "tavrin/projects/documents/ModuleOperations.h"
#include "tavrin/projects/history/FileHist.h"
#include "tavrin/projects/modules/ModuleServices.h"
#include "tavrin/services/modules/Creators.h"

namespace tavrin {
namespace {

struct TCreator : ISourceCreator, IAdditionalFilesCreator, IExtendedSourceCreator {
    Ref<IFile> GetSource() override { return Source; }
    std::vector<Ref<IFile>> GetAdditionalFiles() override { return Additional; }
    bool GetUnNamed() override { return false; }

    Ref<IFile> Source;
    std::vector<Ref<IFile>> Additional;
};

struct SourceModule : TDocumentTest {
    SourceModule() {
        InitEditorBuffers();
        InitEditViews();
        InitSourceModule();
    }

    TSourceModule* OpenSource(std::string_view text) {
        WriteFile(Folder / "a.pas", text);
        return NewModule<TSourceModule>(Folder / "a.pas", "", true);
    }
};

TEST_F(SourceModule, ThatCannotBeMadeLeavesNothingBehind) {
    EXPECT_THROW(NewModule<TSourceModule>(Folder / "missing.pas", "", true), Exception);
    EXPECT_THROW(NewModule<TSourceModule>(New<TCreator>(), nullptr), Exception);
    EXPECT_TRUE(ModuleList().empty());
    EXPECT_TRUE(EditBufferList().empty());
}

TEST_F(SourceModule, SavesAllItsFilesAndRenamesThoseNamedLikeIt) {
    auto creator = New<TCreator>();
    creator->Source = StringToFile(Folder / "Unit1.pas", "unit");
    creator->Additional = {StringToFile(Folder / "Unit1.inc", "include"), nullptr,
                           StringToFile(Folder / "Other.inc", "other")};
    auto* module = NewModule<TSourceModule>(creator, nullptr);
    EXPECT_TRUE(module->IsDiscardable);
    EXPECT_EQ(As<IOTAModule>(module)->GetModuleFileCount(), 3);
    EXPECT_EQ(FindDocModule(Folder / "Other.inc"), module);

    ASSERT_TRUE(SaveModifiedModules());
    module->RenameModule("Unit2");
    EXPECT_EQ(ReadFile(Folder / "Unit2.pas"), "unit");
    EXPECT_EQ(ReadFile(Folder / "Unit2.inc"), "include");
    EXPECT_EQ(ReadFile(Folder / "Other.inc"), "other");
    EXPECT_TRUE(ListDirectory(Folder.Path(), "Unit1.*").empty());
}

TEST_F(SourceModule, IsUnmodifiedAgainAfterAReload) {
    auto* module = OpenSource("old");
    As<IModule>(module)->GetSource()->GetUndoableWriter()->Insert("mine ");
    EXPECT_TRUE(module->GetModified());

    WriteFile(Folder / "a.pas", "outside");
    FileSetAge(Folder / "a.pas", NanosecondsPerSecond);
    AnswerNextMessage("YesButton");
    CheckFileDates();
    EXPECT_EQ(module->GetMainSource()->GetText(), "outside");
    EXPECT_FALSE(module->GetModified());
}

// What the module holds of a file that is gone is the only copy: it is modified, once and without a question, and a
// save writes the file again. A file put back is a change to read, into a module that is modified.
TEST_F(SourceModule, WhoseFileIsGoneIsModifiedAndSavingWritesItAgain) {
    auto* module = OpenSource("kept");
    ASSERT_TRUE(DeleteFile(Folder / "a.pas"));
    CheckFileDates();
    EXPECT_TRUE(module->GetModified());
    EXPECT_TRUE(module->GetMainSource()->GetIsModified());
    CheckFileDates();
    std::string question;
    AnswerNextMessage("YesButton", &question);
    ASSERT_TRUE(module->Save(false, false));
    EXPECT_EQ(question, "Save changes to a.pas?");
    module->Saves().Settle();
    EXPECT_EQ(ReadFile(Folder / "a.pas"), "kept");
    EXPECT_FALSE(module->GetModified());
    CheckFileDates();
    EXPECT_FALSE(module->GetModified());

    ASSERT_TRUE(DeleteFile(Folder / "a.pas"));
    CheckFileDates();
    WriteFile(Folder / "a.pas", "back");
    FileSetAge(Folder / "a.pas", NanosecondsPerSecond);
    AnswerNextMessage("YesButton", &question);
    CheckFileDates();
    EXPECT_THAT(question, testing::HasSubstr("In-memory changes to this module have been detected"));
    EXPECT_EQ(module->GetMainSource()->GetText(), "back");
    EXPECT_FALSE(module->GetModified());
}

// Saved again while its save before is on its way to the disk, a unit follows that save there and the main thread
// waits for neither: the file ends with the second save's text. Text that cannot reach the disk puts the old file
// back, the failure shown once, and leaves the unit modified, saved by itself or with Save All; after a save on its
// way, the file that save wrote.
TEST_F(SourceModule, ASaveFollowsTheOneOnItsWayAndOneThatCannotReachTheDiskLeavesItModified) {
    auto* module = OpenSource("old");
    const auto type = [&](std::string_view text) {
        As<IModule>(module)->GetSource()->GetUndoableWriter()->Insert(std::string(text));
    };
    THeldWritesAside held(Folder / "Busy.dsk");
    const uint64_t syncs = MainThreadDiskSyncs();
    type("one ");
    ASSERT_TRUE(module->Save(false, true));
    type("two ");
    ASSERT_TRUE(module->Save(false, true));
    EXPECT_EQ(MainThreadDiskSyncs(), syncs) << "the second save waited for the first";
    const std::string second = module->GetMainSource()->GetText();
    EXPECT_EQ(ReadFile(Folder / "a.pas"), second);
    held.Release();
    FinishWritesAside();
    ProcessPostedCalls();
    EXPECT_EQ(ReadFile(Folder / "a.pas"), second);
    EXPECT_FALSE(module->GetModified());
    EXPECT_THAT(ListDirectory(Folder.Path(), ".a.pas.*"), testing::IsEmpty());

    std::vector<std::string> shown;
    const auto previous = SetErrorReporter([&](const std::exception& e) { shown.emplace_back(e.what()); });
    const TFinally restore([&] { SetErrorReporter(previous); });
    for (const bool saveAll : {false, true}) {
        // Older than the refused save's file can be, which the old file put back does not pass for.
        FileSetAge(Folder / "a.pas", FileAge(Folder / "a.pas") - 10 * NanosecondsPerSecond);
        ASSERT_TRUE(module->CheckFileDate()) << saveAll;
        type("lost ");
        {
            const auto failing = FailSavesOf(Folder / "a.pas", TSaveStep::Sync, EIO);
            ASSERT_TRUE(saveAll ? SaveModifiedModules() : module->Save(false, true));
            FinishWritesAside();
        }
        ProcessPostedCalls();
        EXPECT_FALSE(module->CheckFileDate()) << "the old file that it put back taken for another program's change";
        EXPECT_TRUE(module->GetModified()) << saveAll;
        EXPECT_TRUE(module->GetMainSource()->GetIsModified()) << saveAll;
        // Nor does a step that leads back to the text that was written find it saved.
        EXPECT_FALSE(module->GetMainSource()->TextIsAsSaved()) << saveAll;
        EXPECT_EQ(ReadFile(Folder / "a.pas"), second) << saveAll;
        EXPECT_EQ(shown.size(), saveAll ? 2u : 1u) << testing::PrintToString(shown);
    }

    // One that follows a save on its way and cannot reach the disk leaves the file as that save, told saved, left it.
    THeldWritesAside first(Folder / "Busy.dsk");
    ASSERT_TRUE(module->Save(false, true));
    const std::string told = module->GetMainSource()->GetText();
    TSignal firstEnded;
    RunAside([&] { firstEnded.Set(); });
    THeldWritesAside then(Folder / "Busy.dsk");
    type("after ");
    ASSERT_TRUE(module->Save(false, true));
    first.Release();
    firstEnded.Wait();
    {
        const auto failing = FailSavesOf(Folder / "a.pas", TSaveStep::Sync, EIO);
        then.Release();
        FinishWritesAside();
    }
    ProcessPostedCalls();
    EXPECT_EQ(ReadFile(Folder / "a.pas"), told);
    EXPECT_TRUE(module->GetModified());
    EXPECT_EQ(shown.size(), 3u) << testing::PrintToString(shown);
    EXPECT_THAT(ListDirectory(Folder.Path(), ".a.pas.*"), testing::IsEmpty());
}

// A file opened that was never on the disk is new, not gone.
TEST_F(SourceModule, OpenedWithoutAFileIsNotModified) {
    auto* module = NewModule<TSourceModule>(Folder / "new.pas", "", false);
    CheckFileDates();
    EXPECT_FALSE(module->GetModified());
}

// A save that fails after the module's handlers have saved, before its files are handed on to reach the disk,
// puts the old files back: each handler's step that undoes what it noted runs once then, and none is left for the
// next save to run when that one fails, nor to run when it succeeds.
/// A handler that saves a file of the module, as a designer saves the form, with the step that undoes its notes.
struct TNotingDesigner : IInternalModuleInfo {
    void SaveFile() override {
        Module->Saves().WhenUndone([this, save = ++Saves] { Undone.push_back(save); });
    }
    TSourceModule* Module = nullptr;
    int Saves = 0;
    std::vector<int> Undone;
};
/// A handler whose file cannot be written.
struct TRefusingView : IInternalModuleInfo {
    void SaveFile() override {
        if (Refuse)
            throw Exception("The view could not be written");
    }
    bool Refuse = true;
};

TEST_F(SourceModule, ASaveThatFailsAfterItsHandlersSavedRunsTheirUndoStepsOnceAndLeavesNoneBehind) {
    auto* module = OpenSource("old");
    const auto designer = New<TNotingDesigner>();
    designer->Module = module;
    const auto view = New<TRefusingView>();
    module->GetModuleIntf()->AddModuleHandler(designer);
    module->GetModuleIntf()->AddModuleHandler(view);
    const auto type = [&](std::string_view text) {
        As<IModule>(module)->GetSource()->GetUndoableWriter()->Insert(std::string(text));
    };

    type("new ");
    EXPECT_THROW(module->Save(false, true), Exception);
    ASSERT_EQ(designer->Saves, 1);
    EXPECT_EQ(designer->Undone, std::vector<int>{1});
    EXPECT_EQ(ReadFile(Folder / "a.pas"), "old");
    EXPECT_TRUE(module->GetModified());

    type("again ");
    EXPECT_THROW(module->Save(false, true), Exception);
    ASSERT_EQ(designer->Saves, 2);
    EXPECT_EQ(designer->Undone, (std::vector<int>{1, 2})) << "the failed save's step ran again, or not at all";

    view->Refuse = false;
    ASSERT_TRUE(module->Save(false, true));
    FinishWritesAside();
    ProcessPostedCalls();
    EXPECT_EQ(designer->Saves, 3);
    EXPECT_EQ(designer->Undone, (std::vector<int>{1, 2})) << "a step of a failed save ran for the one that succeeded";
    EXPECT_EQ(ReadFile(Folder / "a.pas"), module->GetMainSource()->GetText());
    EXPECT_FALSE(module->GetModified());
}

/// A plug-in's file system, which keeps its files on the disk.
struct TPlugInDisk : IOTAFileSystem {
    Ref<TStream> GetFileStream(std::string_view fileName, TOpenMode mode) override {
        if (mode == TOpenMode::Create)
            return New<TSafeFileStream>(fileName);
        return New<TMemoryStream>(ReadFile(fileName));
    }
    TTimeStamp FileAge(std::string_view fileName) override { return tessel::FileAge(fileName); }
    bool RenameFile(std::string_view oldName, std::string_view newName) override {
        return rename(std::string(oldName).c_str(), std::string(newName).c_str()) == 0;
    }
    bool IsReadonly(std::string_view fileName) override { return FileIsReadOnly(fileName); }
    bool IsFileBased() override { return true; }
    bool DeleteFile(std::string_view fileName) override { return tessel::DeleteFile(fileName); }
    bool FileExists(std::string_view fileName) override { return tessel::FileExists(fileName); }
    std::string GetTempFileName(std::string_view fileName) override { return Concat({fileName, ".new"}); }
    std::string GetBackupFileName(std::string_view fileName) override { return Concat({fileName, ".~"}); }
    std::string GetIDString() override { return "PlugInDisk"; }
};

// No group puts the old files back on a plug-in's file system: what the save wrote before it failed stays written,
// and no step undoes its notes as though the old file were back.
TEST_F(SourceModule, ASaveOnAPlugInsFileSystemThatFailsAfterItsHandlersSavedKeepsWhatTheyWrote) {
    InitModuleServices();
    const TFinally done([] { DoneModuleServices(); });
    Service<IOTAModuleServices>()->AddFileSystem(New<TPlugInDisk>());
    WriteFile(Folder / "a.pas", "old");
    auto* module = NewModule<TSourceModule>(Folder / "a.pas", "PlugInDisk", true);
    ASSERT_EQ(module->GetFileSystemId(), "PlugInDisk");
    const auto designer = New<TNotingDesigner>();
    designer->Module = module;
    const auto view = New<TRefusingView>();
    module->GetModuleIntf()->AddModuleHandler(designer);
    module->GetModuleIntf()->AddModuleHandler(view);

    As<IModule>(module)->GetSource()->GetUndoableWriter()->Insert("new ");
    EXPECT_THROW(module->Save(false, true), Exception);
    ASSERT_EQ(designer->Saves, 1);
    EXPECT_THAT(designer->Undone, testing::IsEmpty()) << "a step undone as though the old file were back";
    EXPECT_EQ(ReadFile(Folder / "a.pas"), "new old");
    EXPECT_TRUE(module->GetModified());
    EXPECT_FALSE(module->CheckFileDate()) << "the file that it wrote taken for another program's change";

    view->Refuse = false;
    ASSERT_TRUE(module->Save(false, true));
    EXPECT_EQ(designer->Saves, 2);
    EXPECT_THAT(designer->Undone, testing::IsEmpty());
    EXPECT_EQ(ReadFile(Folder / "a.pas"), "new old");
    EXPECT_FALSE(module->GetModified());
    module->Free();
}

TEST_F(SourceModule, AsksBeforeSavingWhatItsDesignerCouldNotUpdate) {
    struct TBrokenDesigner : IInternalModuleInfo {
        bool Update(bool) override { throw Exception("No such field"); }
    };
    auto* module = OpenSource("old");
    module->GetModuleIntf()->AddModuleHandler(New<TBrokenDesigner>());
    std::string question;
    AnswerNextMessage("NoButton", &question);
    EXPECT_FALSE(module->Save(false, true));
    EXPECT_EQ(question, "No such field\nSave anyway?");
}

TEST_F(SourceModule, ReopensWithItsCaretAndBookmarks) {
    auto* module = OpenSource("one\ntwo\nthree\nfour\n");
    module->Open();
    TEditView* view = FindTopEditView(module->GetMainSource());
    MovePage(*view, {.Cursor = {.Col = 2, .LineNum = 3}, .TopLine = 2});
    view->BookmarkRecord(1, {.Col = 1, .LineNum = 4}, false);
    const std::string bookmarks = PrintBookmarks(view->EkView);
    ASSERT_NE(bookmarks, "");
    module->Close(true);

    TMemIniFile ini;
    StoreClosedHistory(ini, TClosedList::Files, false);
    LoadClosedHistory(ini, TClosedList::Files, false);
    ReOpenClosedFile(*ClosedFileList.Items().at(0));
    view = FindTopEditView(FindEditBuffer(Folder / "a.pas"));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->EkView.Cursor, (TEdPos{.Col = 2, .LineNum = 3}));
    EXPECT_EQ(view->EkView.WinTopLine, 2);
    EXPECT_EQ(PrintBookmarks(view->EkView), bookmarks);
}

}  // namespace
}  // namespace tavrin
