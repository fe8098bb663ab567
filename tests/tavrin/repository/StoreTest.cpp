#include <gmock/gmock.h>

#include "base/Encodings.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/Resources.h"
#include "base/Threads.h"
#include "base/WritesAside.h"
#include "tavrin/repository/GalleryCategories.h"
#include "tavrin/repository/store/RepositoryPaths.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEServices.h"
#include "tests/support/Gui.h"
#include "tests/support/Undo.h"
#include "tests/tavrin/repository/StoredItems.h"

namespace tavrin {
namespace {

using namespace testing;

struct Store : Test {
    Store() {
        NeedApplication();
        InitAppIniFile();
        InitPersonalityServices();
        InitGalleryCategories();
        InitRepositoryManager();
        Creator = GalleryManager->RegisterCreator(New<TNoteCreator>());
        File = ObjectRepository->GetPath();
    }
    /// What the test left on its way to the disk, the user's copies and the settings among them, ends while its home
    /// is still there, and any failure of it is the test's, not the next one's.
    ~Store() override {
        DoneRepositoryManager();
        FinishWritesAside();
        ProcessPostedCalls();
        DoneGalleryCategories();
        DonePersonalityServices();
    }

    void Rewrite(std::string_view xml) {
        WriteFile(File, xml);
        FileSetAge(File, ++Writes * NanosecondsPerSecond);
    }
    static TStrings Ids() {
        TStrings ids;
        for (const auto& item : GalleryManager->GetAllItems())
            ids.push_back(item->GetIDString());
        return ids;
    }

    THomeOfItsOwn Home;
    std::string File;
    int Creator, Writes = 0;
};

TEST_F(Store, TheUserGetsAWritableCopyOfWhatIsShippedOnce) {
    EXPECT_EQ(ReadFile(File), LoadResource("ObjRepos/LinteraRepository.xml"));
    EXPECT_TRUE(IsInDirectory(GalleryDir(), fnAppDataDir()) && DirectoryExists(GalleryDir()));
    EXPECT_NO_THROW(ObjectRepository->SaveRepository());
    Rewrite("mine");
    EXPECT_EQ(ReadFile(ObjectRepositoryFileName()), "mine");
}

TEST_F(Store, SavingKeepsWhatWasNotLoadedAndDropsWhatWasRemoved) {
    const std::string before =
        RepositoryXml(NoteXml("a") + NoteXml("b") + NoteXml("c") + NoteXml("alien", R"(<Personality Value="X"/>)") +
                      R"(<!-- x --><Item IDString="other" CreatorIDString="Unknown"><Own/></Item>)");
    Rewrite(before);
    ObjectRepository->LoadRepository();
    ASSERT_THAT(Ids(), ElementsAre("a", "b", "c"));

    const auto c = ObjectRepository->GetItems().back();
    ObjectRepository->RemoveItem("b");
    ObjectRepository->RemoveItem("c");
    ObjectRepository->AddItem(c);
    ObjectRepository->SaveRepository();
    EXPECT_EQ(ReadFile(ChangeFileExt(File, ".~xml")), before);
    ObjectRepository->SaveRepository();
    ObjectRepository->LoadRepository();

    EXPECT_THAT(Ids(), ElementsAre("a", "c"));
    EXPECT_THAT(ReadFile(File), AllOf(HasSubstr("alien"), HasSubstr("<Own"), HasSubstr("Version=\"2\"")));
    EXPECT_THAT(Split(ReadFile(File), "\"Mine\""), SizeIs(2));
}

TEST_F(Store, AChainOfCategoriesComesBackAsItWasWritten) {
    const struct {
        const char *Chain, *Category;
    } cases[] = {
        {R"(<Category Value="Leaf" Parent="Top">L</Category><Category Value="Top" Parent="Quorvel.Root">T</Category>)",
         "Top/Leaf"},
        {"", "Quorvel.Sarvik.New/Quorvel.Sarvik.NewFiles"},
        {R"(<Category Parent="Leaf"/><Category Value="Leaf" Parent="Top">L</Category><Category Value="Top">T</Category>)",
         "Top/Leaf"},
    };
    for (const auto& [chain, expected] : cases) {
        Rewrite(RepositoryXml(NoteXml("a", Format("<Categories>%s</Categories>", chain))));
        ObjectRepository->LoadRepository();
        ObjectRepository->SaveRepository();
        DoneGalleryCategories();
        InitGalleryCategories();
        ObjectRepository->LoadRepository();
        const auto category =
            GalleryCategoryManager->FindCategory(ObjectRepository->GetItems().at(0)->CreateGalleryItem()->Category);
        EXPECT_EQ(category->GetParent()->GetIDString() + "/" + category->GetIDString(), expected);
    }
}

TEST_F(Store, AFileThatCannotBeReadFailsEachTimeAndIsNeverWritten) {
    for (const char* damaged : {"<LinteraObjectRepository><Items>", "<Other/>"}) {
        Rewrite(RepositoryXml(NoteXml("a")));
        ObjectRepository->LoadRepository();
        Rewrite(damaged);
        EXPECT_THROW(ObjectRepository->SaveRepository(), ERepositoryError);
        EXPECT_THROW(ObjectRepository->LoadRepository(), ERepositoryError);
        EXPECT_THROW(ObjectRepository->LoadRepository(), ERepositoryError);
        EXPECT_THROW(ObjectRepository->SaveRepository(), ERepositoryError);
        EXPECT_EQ(ReadFile(File), damaged);
    }
}

TEST_F(Store, AMissingFileIsCreatedAndAReadOnlyOneRefused) {
    DeleteFile(File);
    ObjectRepository->SaveRepository();
    EXPECT_THAT(ReadFile(File), HasSubstr("<LinteraObjectRepository Version=\"1.0\""));
    FileSetReadOnly(File, true);
    EXPECT_THAT([] { ObjectRepository->SaveRepository(); }, ThrowsMessage<ERepositoryError>(HasSubstr("read-only")));
}

TEST_F(Store, CreatorsAreFoundJustWhileTheyAreRegistered) {
    EXPECT_TRUE(GalleryManager->FindCreator("Note"));
    GalleryManager->UnregisterCreator(Creator);
    EXPECT_FALSE(GalleryManager->FindCreator("Note"));
    GalleryManager->RegisterCreator(New<TNoteCreator>());
    EXPECT_TRUE(GalleryManager->FindCreator("Note"));
}

TEST_F(Store, TheLockKeepsOutOtherIDEsAndSurvivesOnlyAnotherUsersCrash) {
    const std::string lockFile = ChangeFileExt(File, ".drl");
    TOrvoObjectRepository second(GalleryManager->Creators());
    ASSERT_TRUE(ObjectRepository->LockRepository());
    const std::string mine = ReadFile(lockFile);
    EXPECT_FALSE(second.LockRepository());
    EXPECT_EQ(Encode(second.GetLockOwner(), TEncoding::Utf16LE), mine);
    second.UnlockRepository();
    EXPECT_TRUE(FileExists(lockFile));
    ObjectRepository->UnlockRepository();
    EXPECT_FALSE(FileExists(lockFile));

    WriteFile(lockFile, Encode("Zoë", TEncoding::Utf16LE));
    EXPECT_FALSE(second.LockRepository());
    EXPECT_EQ(second.GetLockOwner(), "Zoë");
    WriteFile(lockFile, mine);
    EXPECT_TRUE(second.LockRepository());
}

TEST_F(Store, AddOnLibrariesLoadInTheirDialectsPastTheBadOnes) {
    const TTempDirectory folder;
    const auto library = [](std::string_view id, std::string_view item) {
        return Format(R"(<TemplateLibrary id="%s"><Items><Item id="%s" Creator="Note"><Name> Padded </Name>
            <Author>a<b/></Author><Icon>I.png</Icon></Item></Items></TemplateLibrary>)",
                      id, item);
    };
    const std::pair<const char*, std::string> files[] = {
        {"old.orvotemplatelib", library("L", "replaced")},
        {"broken.orvotemplatelib", "<"},
        {"anonymous.orvotemplatelib", library("", "x")},
        {"new.OrvoTemplateLib", library("L", "kept")},
        {"plain.xml", ReplaceStr(RepositoryXml(NoteXml("n")), "Version", "IDString")},
    };
    TStrings names{folder / "missing.xml"}, errors;
    for (const auto& [name, text] : files)
        WriteFile(names.emplace_back(folder / name), text);
    WriteFile(folder / "i.png", "no picture");
    WriteFile(GalleryDir() + "I.png", "");
    const TScopedErrorReporter reporter([&](const std::exception& error) { errors.push_back(error.what()); });
    Rewrite(RepositoryXml(NoteXml("own")));
    SaveLibraryList(names);
    EXPECT_THAT(LoadLibraryList(), IsEmpty());

    EnableTemplateLibraries();
    GalleryManager->LoadRepositories();
    EXPECT_THAT(errors, ElementsAre(HasSubstr("does not exist"), HasSubstr("broken"), HasSubstr("id attribute")));
    ASSERT_THAT(Ids(), ElementsAre("own", "kept:L", "n:2"));
    const auto item = GalleryManager->GetAllItems()[1]->CreateGalleryItem();
    EXPECT_EQ(item->Name, "Padded");
    EXPECT_EQ(item->Author, "");
    EXPECT_EQ(item->Icon.FileName, folder / "i.png");
    EXPECT_FALSE(item->Icon.Image.pixmap(32).isNull());
}

}  // namespace
}  // namespace tavrin
