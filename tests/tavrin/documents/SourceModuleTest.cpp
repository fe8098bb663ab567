#include "tavrin/projects/source/SourceModule.h"

#include "Documents.h"
#include "base/IniFile.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/kernel/EdTransfer.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor-core/buffer/Source.h"
#include "tavrin/projects/documents/DesktopFormHandlers.h"
#include "tavrin/projects/documents/ModuleHandlers.h"
#include "tavrin/projects/history/FileHist.h"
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

TEST_F(SourceModule, AsksBeforeSavingWhatItsDesignerCouldNotUpdate) {
    struct TBrokenDesigner : IInternalModuleInfo {
        bool Update(bool) override { throw Exception("No such field"); }
    };
    auto* module = OpenSource("old");
    module->AddModuleHandler(New<TBrokenDesigner>());
    std::string question;
    AnswerNextMessage("NoButton", &question);
    EXPECT_FALSE(module->Save(false, true));
    EXPECT_EQ(question, "No such field\nSave anyway?");
}

TEST_F(SourceModule, ReopensWithItsCaretAndBookmarks) {
    auto* module = OpenSource("one\ntwo\nthree\nfour\n");
    module->Open();
    TEditView* view = FindTopEditView(module->GetMainSource());
    view->MoveTo({.Col = 2, .LineNum = 3}, 2, 1);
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
