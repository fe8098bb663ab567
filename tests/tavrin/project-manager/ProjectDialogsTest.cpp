/*
 * Checks the dialogs and helpers with which the project manager picks places, files and
 * directories: scanning folders, proposing and preparing new projects, choosing modules to add or
 * remove, completing unit names, editing path lists and filling in templates. The fixture's tests
 * lay out small trees of empty files and compare the results or the error text. Where a dialog is
 * involved, its answer is queued before the call that opens it.
 */
#include <QLineEdit>
#include <QPushButton>

#include "base/Environment.h"
#include "base/Streams.h"
#include "plugin-api/ExpertFilter.h"
#include "tavrin/project-manager/browsing/DirList.h"
#include "tavrin/project-manager/browsing/PakUtil.h"
#include "tavrin/project-manager/dialogs/CompAddForm.h"
#include "tavrin/project-manager/dialogs/NewProjectPlace.h"
#include "tavrin/project-manager/dialogs/RemovMod.h"
#include "tavrin/project-manager/disk/DirectoryScan.h"
#include "tavrin/project-manager/opening/ProjectUpgradeUtils.h"
#include "tests/tavrin/project-manager/Projects.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

using namespace testing;

struct ProjectDialogs : TProjectManagerTest {
    // Makes the missing folders as well, so a name such as "d/a/b/x" creates a folder tree. The
    // last part always becomes an empty file.
    void Files(const TStrings& names) {
        for (const auto& name : names) {
            ForceDirectories(ExtractFileDir(Folder / name));
            WriteFile(Folder / name, "");
        }
    }
    // Matches a callable that throws an Exception whose message contains the given part.
    static auto Fails(const std::string& part) { return ThrowsMessage<Exception>(HasSubstr(part)); }
};

TEST_F(ProjectDialogs, DirectoriesAreScannedUpToALimit) {
    // "NewFolder2" is a file while its neighbours are folders, and ".git" is there to be left out
    // of the scan.
    Files({"d/a/b/.hidden", "d/.git/x", "d/NewFolder1/x", "d/NewFolder2", "d/NewFolder4/x"});
    EXPECT_THAT(FindSubdirectoriesInDirectory(Folder / "d", "", 5, true),
                UnorderedElementsAre("NewFolder1", "NewFolder4", "a", "a/b"));
    // The same tree that passes with a limit of 5 fails with 4, though four directories are
    // listed.
    EXPECT_THAT([&] { FindSubdirectoriesInDirectory(Folder / "d", "", 4, true); }, Fails("limit of 4 directories"));
    // "*.*" also matches the dot file. In the parent folder it finds nothing, since a subdirectory
    // is not a matching file.
    EXPECT_TRUE(HasMatchingFile(Folder / "d/a/b", {"*.x", "*.*"}));
    EXPECT_FALSE(HasMatchingFile(Folder / "d/a", {"*.*"}) || HasSubdirectory(Folder / "missing"));
    // 1 is taken by a folder and 2 by a file, so the first gap is 3; the existing 4 plays no part.
    EXPECT_EQ(NewFolderName(Folder / "d"), Folder / "d/NewFolder3");
}

TEST_F(ProjectDialogs, ANewProjectIsProposedAFreeFolder) {
    // The folder itself contains "%d", which must stay as it is when a number is filled into the
    // proposed names.
    StartupDir = Folder / "100%d/";
    Files({"100%d/Project1/x", "100%d/Project2/x", "100%d/Tool/x"});
    // Project1 and Project2 are taken, hence 3. "Package%d.pkg" starts at 1, and its folder drops
    // the extension. "Tool" has no "%d" but is taken, so it gets a 2. In the last case the
    // folder's number is used for the file too: Project3 goes with App3.
    const struct {
        std::string Name, FolderName, Expected;
    } cases[] = {
        {"", "", "Project3/Project3.orvoproj"},
        {"Package%d.pkg", "", "Package1/Package1.pkg"},
        {"Tool", "", "Tool2/Tool2.orvoproj"},
        {"App%d", "Project%d", "Project3/App3.orvoproj"},
    };
    for (const auto& [name, folder, expected] : cases)
        EXPECT_EQ(TNewProjectPlace::Propose(name, folder).FileName(), StartupDir + expected);

    auto place = TNewProjectPlace::Propose("", "");
    place.Rename("");
    place.Rename("My.ORVOPROJ");
    // The extension is recognised in capitals, so no second one is added, and the folder takes the
    // name as typed.
    EXPECT_EQ(place.FileName(), StartupDir + "My.ORVOPROJ/My.ORVOPROJ");
}

TEST_F(ProjectDialogs, ANewProjectNeverTakesAnothersPlace) {
    Files({"d/A.pkg", "d/B.orvoproj"});
    // "B" is refused although only "B.orvoproj" exists and the extension asked for is ".pkg".
    for (const char* name : {"A", "A.pkg", "B"})
        EXPECT_THAT([&] { TNewProjectPlace({name, "d", ".pkg"}).Prepare(); }, Fails("already exists")) << name;
    // Bad in turn: a name with a leading dot, a name that leaves the folder, and a folder that is
    // really a file.
    for (const TNewProjectPlace& place : {TNewProjectPlace{".C", "e"}, {"../C", "e"}, {"C", "d/A.pkg"}})
        EXPECT_THAT([&] { place.Prepare(); }, Fails("is invalid")) << place.Name;
    EXPECT_FALSE(DirectoryExists(Folder / "e"));

    // Whether the file can be made is tried without waiting for the disk.
    const uint64_t syncs = MainThreadDiskSyncs();
    TNewProjectPlace{"C", "e/f", ".pkg"}.Prepare();
    EXPECT_EQ(MainThreadDiskSyncs(), syncs);
    // Both levels of the folder were created, and the trial left no file behind.
    EXPECT_TRUE(DirectoryExists(Folder / "e/f") && ListDirectory(Folder / "e/f").empty());
}

TEST_F(ProjectDialogs, RemovingStartsOnTheCurrentFileAndKeepsItsSizeOnOK) {
    auto& project = Project("P", {"b.txt", "A.txt", "c.txt", "P.tproj"});
    const TFileEntries entries = GetRemovableEntries(*project.GetProjectIntf());
    // Four files were put into the project; the project file "P.tproj" is not offered for removal.
    EXPECT_EQ(entries.size(), 3u);

    OnNextDialog([](QWidget& dialog) {
        EXPECT_FALSE(dialog.findChild<QPushButton*>("OKButton")->isEnabled());
        dialog.resize(555, 444);
    });
    // The open file is not one of the entries, so nothing is selected at the start and OK is
    // disabled.
    EXPECT_THAT(SelectModulesToRemove(entries, Open("other.txt")), IsEmpty());

    OnNextDialog([](QWidget& dialog) {
        // The first dialog ended without OK, so its width of 555 must not have been kept.
        EXPECT_NE(dialog.width(), 555);
        dialog.resize(556, 444);
        // Found as a QTreeView and then cast without a check, so the child of this name must
        // really be a TVirtualTree.
        auto& list = *static_cast<TVirtualTree*>(dialog.findChild<QTreeView*>("ModuleListBox"));
        list.SetSelected(list.First(), true);
        ClickButton(dialog, "OKButton");
    });
    // The current file was already selected and the first row was added to it. The result does not
    // follow the order of the entries.
    EXPECT_THAT(SelectModulesToRemove(entries, Open("P/b.txt")), ElementsAre(entries[1], entries[0]));
    EXPECT_EQ(AppIniFile().ReadInteger("TRemoveModulesDlg", "Width", 0), 556);
}

TEST_F(ProjectDialogs, AModuleNeedsAnIdentifierUnlessItIsBrowsedFor) {
    // Only queues the reply; the dialog opens later, so name and button are captured by value.
    auto answer = [](const char* name, const char* button) {
        OnNextDialog([=](QWidget& dialog) {
            dialog.findChild<QLineEdit*>("Edit")->setText(name);
            ClickButton(dialog, button);
        });
    };
    answer("Tools", "OKButton");
    EXPECT_EQ(AddModuleDialog().value().ModuleName, "Tools");
    answer("1abc", "BrowseButton");
    // Browsing skips the identifier check, so a name that starts with a digit is no obstacle here.
    EXPECT_TRUE(AddModuleDialog().value().Browse);
    answer("1abc", "OKButton");
    // Both replies must be waiting before the call: OK on "1abc" brings up a message, and the
    // dialog then yields no value.
    AnswerNextMessage("OKButton");
    EXPECT_FALSE(AddModuleDialog());
}

TEST_F(ProjectDialogs, FileNamesAreQuotedOnlyWhenThereAreSeveral) {
    EXPECT_EQ(MakeStringFromList({"b b.pas"}), "b b.pas");
    // Outer blanks are trimmed, but without quotes an inner blank does not split the name.
    EXPECT_THAT(ListFilesString(" b b.pas "), ElementsAre("b b.pas"));
    EXPECT_THAT(ListFilesString(MakeStringFromList({"a.pas", "b b.pas"})), ElementsAre("a.pas", "b b.pas"));
    // Once quotes are present, text outside them and empty pairs are dropped, and a missing
    // closing quote is tolerated at the end.
    EXPECT_THAT(ListFilesString(R"(dropped "a" "" "open)"), ElementsAre("a", "open"));
}

TEST_F(ProjectDialogs, TheDirectorCompletesNamesAndGrowsThePath) {
    // Twin lies in both Lib and More, and Own in both pkg and More, which sets up the two clashes
    // below.
    Files({"pkg/Own.pas", "Lib/Old.scu", "Lib/Twin.pas", "More/New.pas", "More/Twin.pas", "More/Own.pas"});
    SetEnvironmentVariable("LIB", Folder / "Lib");
    QLineEdit names, path;
    auto director = GetBrowseUnitFileDirector()({});
    director->Initialize(names, path, "$(LIB)");
    director->SetFilePath(Folder / "pkg/");
    // Follows the order of typing: the text changes, the director hears of it, and then it
    // validates. The names field is rewritten with the completed paths.
    auto validate = [&](std::string_view text) {
        SetText(&names, text);
        director->EditChange();
        return director->Validate();
    };

    // "Old" is found on the search path as a ".scu". The other name is relative to pkg, gets
    // ".pas", and adds its folder to the path, where "$(LIB)" stays unexpanded.
    EXPECT_TRUE(validate(R"("Old" "../More/New")"));
    EXPECT_THAT(ListFilesString(Text(&names)), ElementsAre(Folder / "Lib/Old.scu", Folder / "More/New.pas"));
    EXPECT_EQ(Text(&path), "$(LIB);" + Folder / "More");

    EXPECT_THAT([&] { validate(R"("Old" "Missing")"); }, Fails("File Missing.pas not found"));
    // The faulty name is left selected with its quotes, ready to be typed over.
    EXPECT_EQ(FromQt(names.selectedText()), R"("Missing")");
    // Adding More to the path would not help, as a file of the same name in Lib is already found
    // there.
    EXPECT_THAT([&] { validate("../More/Twin"); }, Fails("Lib/Twin.pas) is already on the search path"));
    EXPECT_THAT([&] { validate("../More/Own"); }, Fails("pkg/Own.pas) is already in the directory of the package"));
    EXPECT_THROW(validate(""), Exception);
    EXPECT_THAT([&] { director->ValidateFileExt(".txt"); }, Fails("Expecting .pas or .scu"));

    NewModule<TTextDocument>(Folder / "Unit1.pas")->IsUnnamed = true;
    AnswerNextMessage("NoButton");
    // An open but unnamed module leads to a question, and answering No gives false instead of an
    // exception.
    EXPECT_FALSE(validate("Unit1"));
}

TEST_F(ProjectDialogs, AFileYetToBeWrittenHidesALaterOneOfItsName) {
    Files({"b/U.pas"});
    TDirList list(Folder.Path(), "a;b;");
    // "a/U.pas" is not on disk, so a search through "a;b" would end at "b/U.pas". The call for new
    // files counts it as present, and since "a" comes first, nothing has to be added.
    EXPECT_THROW(list.IncludePathOfFile(Folder / "a/U.pas"), Exception);
    list.IncludePathOfNewFile(Folder / "a/U.pas");
    list.IncludePath("/Src/");
    EXPECT_EQ(list.DirList(), "a;b;/Src");
}

TEST(ProjectUpgrade, RemovesADirectoryHoweverItIsWritten) {
    SetEnvironmentVariable("LIB", "/lib");
    // "/lib/", "$(LIB)" and "\lib" all count as the directory, while "/lib2" and "/Lib" do not. In
    // the last case nothing matches, so even the stray blanks and empty entries stay.
    const struct {
        std::string Before, After;
    } cases[] = {{"/lib", ""}, {"/lib/;b; $(LIB) ", "b"}, {";\\lib;c", ";c"}, {" /lib2;;/Lib ", " /lib2;;/Lib "}};
    for (const auto& [before, after] : cases) {
        std::string paths = before;
        // The return value tells whether anything was removed, and paths is changed in place.
        EXPECT_EQ(RemoveDirectoryFromPathsString("/lib", paths), before != after);
        EXPECT_EQ(paths, after);
    }
}

TEST_F(ProjectDialogs, TemplatesAreFilledInOnce) {
    // Names match without regard to case, while unknown names, other braces and the unfinished
    // "${" before the last name pass through as they are.
    WriteFile(Folder / "t", "${name} {$R *.res} ${Other} ${${Name}");
    auto filter = CreateExpertFilter();
    // The value contains its own placeholder, so a second round of replacement would add another
    // "!".
    filter->SetProperty("Name", "${Name}!");
    EXPECT_EQ(filter->Transform(Folder / "t"), "${Name}! {$R *.res} ${Other} ${${Name}!");
}

}  // namespace
}  // namespace tavrin
