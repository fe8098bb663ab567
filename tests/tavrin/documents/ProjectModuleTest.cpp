/*
 * Tests how a project is saved, renamed, upgraded, closed and told of running processes, using
 * TListProject as a project of the simplest kind and TOptions to count its saves. The fixture's
 * OpenProject gives a test a project that has been written and read back. A save puts its files in
 * place at once and sends them to the disk aside, and the outcome comes back to the main thread as
 * a posted call. Tests of that outcome therefore call FinishWritesAside and then
 * ProcessPostedCalls before they look at the project's state.
 */
#include "plugin-api/Services.h"
#include "tavrin/projects/project/ProjectModule.h"

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>

#include "Documents.h"
#include "base/Errors.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "base/Streams.h"
#include "base/WritesAside.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/projects/files/FileEntries.h"
#include "tavrin/projects/files/ProjectXmlFile.h"
#include "tavrin/projects/project/ProjectEvents.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"
#include "tavrin/projects/project/ProjectProcesses.h"
#include "tests/support/FileClock.h"
#include "ui/Forms.h"

namespace tavrin {
namespace {

using testing::HasSubstr;

/// Options that count as saved once a save of the project has taken them.
struct TOptions : ICustomProjectOptions {
    TVariant GetOption(std::string_view) override { return {}; }
    void SetOption(std::string_view, const TVariant&) override {}
    std::string GetTargetName() override { return "/out/Demo.dll"; }
    bool GetModified() override { return Modified; }
    void SetModified(bool modified) override { Modified = modified; }
    void Save() override {
        Modified = false;
        ++Saves;
    }
    void ReloadIDEOptions() override {}
    void Edit(std::string_view, std::string_view) override {}

    bool Modified = false;
    int Saves = 0;
};

/// A project that is only a list of files.
class TListProject : public TCustomProject {
public:
    explicit TListProject(TProjectOrigin origin) : TCustomProject(std::move(origin)) {}

    void List(const std::string& fileName, const std::string& parent = {}) {
        Entries.push_back(New<TCustomFileEntry>(fileName, "File", nullptr));
        Entries.back()->Parent = parent;
        Members().AttachToModules();
    }

    TCustomFileEntry* FindFileEntry(std::string_view fileName) override {
        auto found = std::ranges::find(Entries, fileName, [](const auto& entry) { return entry->FileName(); });
        return found == Entries.end() ? nullptr : found->Get();
    }
    void RenameModule(const std::string& from, const std::string& to, const std::string& moduleName) override {
        // The entry takes its new name before the base class runs, so a lookup from there finds it
        // under the new name, not the old. The old name has to be listed, as the entry found is
        // used at once.
        FindFileEntry(from)->SetFileName(to);
        TCustomProject::RenameModule(from, to, moduleName);
    }
    TFileEntries GetProjectFileEntries() override { return Entries; }
    bool FileInProject(std::string_view fileName) override { return FindFileEntry(fileName); }
    bool ContainsFileEntry(const TCustomFileEntry*) override { return false; }
    TDocModule* OpenModule(std::string_view, bool) override { return nullptr; }
    void AddProjectModule() override {}
    void RemoveProjectModule() override {}
    Ref<ICustomProjectContainer> GetProjectContainer(const Ref<IModelContainer>&) override { return {}; }
    Ref<ICustomProjectOptions> GetOptions() override { return Options; }
    bool GetRequiresDebuggingHost() override { return true; }
    /// The options are written with the project file, as a personality's project writes them.
    void SaveFile() override {
        Options->Save();
        TCustomProject::SaveFile();
    }

    TFileEntries Entries;
    Ref<TOptions> Options = New<TOptions>();

protected:
    std::string GetDefaultProjectPersonality() override { return "List.Personality"; }
    bool DoUpgradeProject(bool&) override { return true; }
};

struct ProjectModule : TDocumentTest {
    /// Makes a project, saves it, and opens it again.
    TListProject* OpenProject(std::string_view name = "Demo.sproj") {
        // The first project is there to put the file on the disk. It is freed before the second is
        // made from the document read back, so two modules do not stand for one file.
        auto* made = NewModule<TListProject>(TProjectOrigin{.FileName = Folder / name, .SupportMSBuild = true});
        made->IsUnnamed = false;
        made->Save(false, true);
        made->Free();
        auto read = MSBuildLoadProjectDocument(Folder / name);
        return NewModule<TListProject>(TProjectOrigin{
            .FileName = Folder / name, .Document = read.Doc, .SupportMSBuild = true, .MSProjectFile = read.MSProject});
    }
};

TEST_F(ProjectModule, SavingAnOpenedProjectChangesNoByte) {
    auto* project = OpenProject();
    const std::string before = ReadFile(Folder / "Demo.sproj");
    EXPECT_THAT(before, HasSubstr(project->GetProjectGUID().ToString()));
    EXPECT_TRUE(project->Save(false, true));
    EXPECT_EQ(ReadFile(Folder / "Demo.sproj"), before);
    EXPECT_TRUE(FileExists(Folder / "Demo.sproj.local"));
    // Whatever date the save above gave the file is the project's own and must not count as a
    // change.
    EXPECT_FALSE(project->CheckFileDate());
}

/// A save on its way to the disk holds the options as they stood when it took them: the project is not asked about
/// for them, a change to them after it is, and the next save, as Save All makes it, writes them again behind it.
TEST_F(ProjectModule, OptionsChangedWhileItsSaveIsOnItsWayAreSavedByTheNextSave) {
    auto* project = OpenProject();
    TOptions& options = *project->Options;
    const int saved = options.Saves;
    // Holds back the writes aside until Release, so that the project can be looked at while its
    // save is surely still on its way, however fast the disk is.
    THeldWritesAside held(Folder / "Busy.dsk");
    project->Modified();
    options.Modified = true;
    ASSERT_TRUE(project->Save(false, true));
    ASSERT_TRUE(project->Saves().OnItsWay());
    EXPECT_FALSE(project->PromptForSave()) << "asked about what its save on its way holds";

    options.Modified = true;
    EXPECT_TRUE(project->PromptForSave());
    EXPECT_TRUE(project->Save(false, true));
    // The first save took the options and cleared their mark; the edit set it again, so the second
    // save counts too: saved + 1, then saved + 2.
    EXPECT_EQ(options.Saves, saved + 2) << "the options changed since were left to the save on its way";
    EXPECT_FALSE(options.Modified);
    EXPECT_FALSE(project->PromptForSave());

    held.Release();
    FinishWritesAside();
    ProcessPostedCalls();
    EXPECT_FALSE(project->GetModified());
    EXPECT_FALSE(project->PromptForSave());

    // A save that took them and then cannot reach the disk leaves them modified again, and the project asked about.
    std::vector<std::string> shown;
    const TScopedErrorReporter reporter([&](const std::exception& e) { shown.emplace_back(e.what()); });
    // Gives the local file new content to write; it is the file whose way to the disk is made to
    // fail below.
    project->LocalFile().Document()->FindOrAddRoot("Local")->FindOrAddChild("Mark")->SetText("lost");
    project->Modified();
    options.Modified = true;
    {
        // The failure is in force while this object lives, so the writes have to finish inside the
        // block.
        const auto failing = FailSavesOf(Folder / "Demo.sproj.local", TSaveStep::Sync, EIO);
        ASSERT_TRUE(project->Save(false, true));
        ASSERT_TRUE(project->Saves().AnyOnItsWay());
        EXPECT_FALSE(options.Modified);
        FinishWritesAside();
    }
    ProcessPostedCalls();
    EXPECT_EQ(shown.size(), 1u) << testing::PrintToString(shown);
    EXPECT_TRUE(options.Modified);
    EXPECT_TRUE(project->PromptForSave());
}

TEST_F(ProjectModule, ItsLocalFileSavedAloneStandsAtOnceAndReachesTheDiskAside) {
    auto* project = OpenProject();
    const std::string local = Folder / "Demo.sproj.local";
    const auto mark = [&](const std::string& text) {
        project->LocalFile().Document()->FindOrAddRoot("Local")->FindOrAddChild("Mark")->SetText(text);
    };
    // The second save follows the first, still on its way, without a wait.
    THeldWritesAside held(Folder / "Busy.dsk");
    const uint64_t syncs = MainThreadDiskSyncs();
    for (const std::string text : {"first", "second"}) {
        mark(text);
        // Named and unchanged, the project writes only its local file.
        EXPECT_TRUE(project->Save(false, false));
        // The text is read back while the writes are still held: the new file already stands under
        // its name, and what is put off is its way to the disk.
        EXPECT_THAT(ReadFile(local), HasSubstr(text));
    }
    EXPECT_EQ(MainThreadDiskSyncs(), syncs) << "the second save waited for the first";
    held.Release();
    FinishWritesAside();
    EXPECT_THAT(ReadFile(local), HasSubstr("second"));
    // Its group was finished: nothing of the old file is kept beside it, nor put back.
    std::vector<std::string> hidden;
    // An old file kept beside the new one would have a name with a leading dot; the pattern finds
    // such leftovers.
    for (const TFileInfo& file : ListDirectory(ExtractFileDir(local), ".*"))
        hidden.push_back(file.Name);
    EXPECT_THAT(hidden, testing::IsEmpty());

    // Bytes that cannot reach the disk put the old file back, the failure shown once, and the next save writes them
    // again.
    std::vector<std::string> shown;
    const auto previous = SetErrorReporter([&](const std::exception& e) { shown.emplace_back(e.what()); });
    const TFinally restore([&] { SetErrorReporter(previous); });
    mark("lost");
    {
        const auto failing = FailSavesOf(local, TSaveStep::Sync, EIO);
        EXPECT_TRUE(project->Save(false, false));
        FinishWritesAside();
    }
    ProcessPostedCalls();
    EXPECT_THAT(ReadFile(local), HasSubstr("second"));
    EXPECT_EQ(shown.size(), 1u) << testing::PrintToString(shown);
    // No new mark is set: the text is still in the document from the failed save, and the project
    // has to know by itself that the file lacks it.
    EXPECT_TRUE(project->Save(false, false));
    FinishWritesAside();
    ProcessPostedCalls();
    EXPECT_THAT(ReadFile(local), HasSubstr("lost"));
    EXPECT_EQ(shown.size(), 1u);
}

/// Another program that rewrites the project file in place and puts back its size and time has changed it, which only
/// the file's change time and bytes tell; one that only gives it another mode has not.
TEST_F(ProjectModule, ARewriteInPlaceThatKeepsTheFilesSizeAndTimeIsAChangeAndAModeIsNone) {
    auto* project = OpenProject();
    FinishWritesAside();
    const std::string file = Folder / "Demo.sproj";
    ASSERT_FALSE(project->CheckFileDate());
    // The file's change time must be able to move: a change within the same tick of the file clock
    // would leave it equal to the one the project knows, and the test would prove nothing.
    UntilTheFileClockPasses(GetTargetInfo(file)->Changed);
    ASSERT_EQ(chmod(file.c_str(), 0600), 0);
    EXPECT_FALSE(project->CheckFileDate()) << "a change of mode";
    // One digit of the project's GUID, another.
    std::string text = ReadFile(file);
    const size_t digit = text.find(project->GetProjectGUID().ToString()) + 1;
    ASSERT_NE(digit, std::string::npos);
    // A 0 becomes 1 and anything else becomes 0, so the byte differs while the file's length stays
    // the same.
    text[digit] = text[digit] == '0' ? '1' : '0';
    const TTimeStamp age = FileAge(file);
    UntilTheFileClockPasses(GetTargetInfo(file)->Changed);
    // Opened for both reading and writing, the file is not truncated or replaced but written over
    // in place. The stream is a temporary, flushed and closed at the end of this statement; were
    // it still open, its write could come after FileSetAge and spoil the time put back.
    std::fstream(file, std::ios::in | std::ios::out) << text;
    FileSetAge(file, age);
    EXPECT_TRUE(project->CheckFileDate());
    EXPECT_FALSE(project->CheckFileDate()) << "told once";
}

/// A save that cannot reach the disk puts the old project file back: that is the IDE's own doing, which the check of
/// the file's date does not take for another program's change, and a change that another program makes after it is
/// still found. Saved twice in a row, unchanged, while the first save, which the disk refuses, is on its way, the
/// project follows that save: both end unsaved with the old file back, told once, and no change either.
TEST_F(ProjectModule, ItsOldFilePutBackByAFailedSaveIsNoChangeOnTheDisk) {
    auto* project = OpenProject();
    // The save that made the file has reached the disk.
    FinishWritesAside();
    const std::string file = Folder / "Demo.sproj";
    // Older than any write of the save below can be.
    const TTimeStamp old = FileAge(file) - 10 * NanosecondsPerSecond;
    FileSetAge(file, old);
    // Takes in the date that the test itself has just set, so that a change told later can come
    // only from the save.
    ASSERT_TRUE(project->CheckFileDate());
    int shown = 0;
    const TScopedErrorReporter reporter([&](const std::exception&) { ++shown; });
    project->LocalFile().Document()->FindOrAddRoot("Local")->FindOrAddChild("Mark")->SetText("lost");
    project->Modified();
    {
        const auto failing = FailSavesOf(Folder / "Demo.sproj.local", TSaveStep::Sync, EIO);
        ASSERT_TRUE(project->Save(false, true));
        ASSERT_TRUE(project->Saves().AnyOnItsWay());
        EXPECT_FALSE(project->CheckFileDate()) << "its own new file taken for another program's";
        FinishWritesAside();
    }
    ProcessPostedCalls();
    ASSERT_EQ(FileAge(file), old) << "the old file is not back";
    EXPECT_TRUE(project->GetModified());
    EXPECT_FALSE(project->CheckFileDate()) << "the old file that it put back taken for another program's change";

    // An earlier date counts as a change just as a later one would. The check on the next line
    // also takes it in, so nothing is left to tell when the saves below begin.
    FileSetAge(file, old - NanosecondsPerSecond);
    EXPECT_TRUE(project->CheckFileDate());

    shown = 0;
    // The writes aside run in order: the first hold, the first save, the signal, the second hold,
    // the second save. Releasing the first hold lets the failing save run while the second still
    // waits, and the signal shows when it has ended. The failure is lifted before the second is
    // let go, so that one ends unsaved because of the save it follows, not because of a refusal of
    // its own.
    THeldWritesAside first(Folder / "Busy.dsk");
    ASSERT_TRUE(project->Save(false, true));
    TSignal firstEnded;
    RunAside([&] { firstEnded.Set(); });
    THeldWritesAside then(Folder / "Busy.dsk");
    ASSERT_TRUE(project->Save(false, true));
    {
        const auto failing = FailSavesOf(file, TSaveStep::Sync, EIO);
        first.Release();
        firstEnded.Wait();
    }
    then.Release();
    FinishWritesAside();
    ProcessPostedCalls();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(project->GetModified());
    ASSERT_EQ(FileAge(file), old - NanosecondsPerSecond) << "the old file is not back";
    EXPECT_FALSE(project->CheckFileDate()) << "the old file that it put back taken for another program's change";
}

TEST_F(ProjectModule, TheOlderFormKeepsItsIdentity) {
    auto* project = NewModule<TListProject>(TProjectOrigin{.FileName = Folder / "Old.orvoproj"});
    project->IsUnnamed = false;
    project->Save(false, true);
    auto document = LoadXMLDocument(Folder / "Old.orvoproj");
    EXPECT_EQ(GetPersonalityInfoOptionValue(document, "GUID"), project->GetProjectGUID().ToString());
    project->ReloadFile();
    EXPECT_EQ(project->GetProjectDocument()->Xml(), document->Xml());
}

TEST_F(ProjectModule, ClosingAsksForItsFilesAndTakesAlongThoseThatItAloneOwns) {
    auto *project = OpenProject(), *other = OpenProject("Other.sproj");
    for (const char* name : {"own.pas", "shared.pas"})
        project->List(Folder / name);
    other->List(Folder / "shared.pas");
    // Weak references, which turn empty when a module is freed: own goes with the project, shared
    // lives on with its other owner, and loose, which belongs to no project, stays open.
    TWeak own = Open("own.pas"), shared = Open("shared.pas"), loose = Open("loose.pas");
    own->Type("new");
    // The interface is still asked after the close, when the project pointer is no longer to be
    // relied on.
    auto intf = As<ICustomProject>(project);

    std::string question;
    AnswerNextMessage("CancelButton", &question);
    EXPECT_FALSE(intf->CloseProject());
    EXPECT_EQ(question, "Save changes to project Demo?");

    AnswerNextMessage("YesButton");
    EXPECT_TRUE(intf->CloseProject());
    EXPECT_EQ(ReadFile(Folder / "own.pas"), "new");
    EXPECT_FALSE(own);
    EXPECT_TRUE(loose);
    EXPECT_EQ(shared->Owners().List(), TDocModules{other});
    EXPECT_FALSE(intf->GetIsValid());
}

TEST_F(ProjectModule, StaysModifiedWhenItsFileCannotBeWritten) {
    auto* project = OpenProject();
    FileSetReadOnly(Folder / "Demo.sproj", true);
    project->Modified();
    std::string message;
    AnswerNextMessage("NoButton", &message);
    // Answering No gives the save up with EAbort. Answering Yes lets it return true, yet the
    // project stays modified, since its file was not written.
    EXPECT_THROW(project->Save(false, true), EAbort);
    EXPECT_THAT(message, HasSubstr("Failed to save project"));
    AnswerNextMessage("YesButton");
    EXPECT_TRUE(project->Save(false, true));
    EXPECT_TRUE(project->GetModified());
}

TEST_F(ProjectModule, RenamingAFileRenamesItsChildrenButOverwritesNothing) {
    auto* project = OpenProject();
    project->List(Folder / "A.pas");
    // Just the children that share the name A follow it: A.inc becomes B.inc, A.res would become
    // B.res but that file exists, and Other.inc keeps its name. All three get B.pas as their
    // parent, renamed or not.
    for (const char* child : {"A.inc", "A.res", "Other.inc"}) {
        WriteFile(Folder / child, "child");
        project->List(Folder / child, Folder / "A.pas");
    }
    WriteFile(Folder / "B.res", "theirs");
    Open("A.pas");

    std::string error;
    const TScopedErrorReporter reporter([&](const std::exception& reported) { error = reported.what(); });
    // The new name comes without folder or extension; both are taken from the old one, giving
    // B.pas beside A.pas.
    EXPECT_TRUE(As<IOTAProject>(project)->Rename(Folder / "A.pas", "B"));
    EXPECT_THAT(error, HasSubstr(Format("Unable to rename '%s' to '%s': '%s' already exists.", Folder / "A.res",
                                        Folder / "B.res", Folder / "B.res")));
    EXPECT_EQ(ReadFile(Folder / "B.res"), "theirs");
    for (const char* child : {"B.inc", "A.res", "Other.inc"}) {
        EXPECT_EQ(ReadFile(Folder / child), "child");
        EXPECT_EQ(project->FindFileEntry(Folder / child)->Parent, Folder / "B.pas");
    }
    EXPECT_EQ(As<IOTAProject>(project)->GetFileTransaction(Folder / "B.pas"),
              (TOTAFileTransaction{Folder / "A.pas", Folder / "B.pas"}));
}

/// Gives up, while it lives, the right to pass over permissions, so that root too meets a read-only folder as a
/// user does.
class TMeetPermissions {
public:
    TMeetPermissions() {
        EXPECT_EQ(syscall(SYS_capget, &FHeader, FCaps), 0);
        // The change is made on a copy: FCaps keeps the set as it was for the destructor. Just the
        // effective bits are cleared, as the permitted ones must stay for the rights to be taken
        // up again. Both capabilities have numbers below 32, so they lie in the first element.
        auto caps = std::to_array(FCaps);
        caps[0].effective &= ~(CAP_TO_MASK(CAP_DAC_OVERRIDE) | CAP_TO_MASK(CAP_DAC_READ_SEARCH));
        EXPECT_EQ(syscall(SYS_capset, &FHeader, caps.data()), 0);
    }
    TMeetPermissions(const TMeetPermissions&) = delete;
    TMeetPermissions& operator=(const TMeetPermissions&) = delete;
    ~TMeetPermissions() { syscall(SYS_capset, &FHeader, FCaps); }

private:
    // Process number 0 means the calling thread, so other threads keep their rights.
    __user_cap_header_struct FHeader{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct FCaps[_LINUX_CAPABILITY_U32S_3] = {};
};

TEST_F(ProjectModule, AChildThatCannotMoveIsCopiedButOverwritesNothing) {
    auto* project = OpenProject();
    ForceDirectories(Folder / "old");
    ForceDirectories(Folder / "new");
    project->List(Folder / "old/A.pas");
    for (const char* child : {"old/A.res", "old/A.inc"}) {
        WriteFile(Folder / child, "child");
        project->List(Folder / child, Folder / "old/A.pas");
    }
    WriteFile(Folder / "new/B.inc", "theirs");
    std::vector<std::string> heard;
    const auto listen = [&](const char* what) {
        // Holds heard by reference and what by value, because what is gone when listen returns.
        // The handlers are removed below, before heard goes out of scope.
        return [&heard, what](TObject*, const std::string& from, const std::string& to) {
            heard.push_back(Format("%s %s %s", what, from, to));
        };
    };
    const auto modules = Service<IModuleEvents>();
    const auto copied = modules->EvFileCopied.Add(listen("copied")),
               renamed = modules->EvFileRenamed.Add(listen("renamed"));
    std::string error;
    const TScopedErrorReporter reporter([&](const std::exception& reported) { error = reported.what(); });
    {
        TMeetPermissions meet;
        // Moving a file out of a folder takes write access to that folder, while reading the file
        // does not; so the move fails and a copy is still possible.
        FileSetReadOnly(Folder / "old", true);
        project->RenameModule(Folder / "old/A.pas", Folder / "new/B.pas", "B");
        FileSetReadOnly(Folder / "old", false);
    }
    modules->EvFileCopied.Remove(copied);
    modules->EvFileRenamed.Remove(renamed);

    // A.res is announced as copied, not renamed, since the old file is still there; A.inc, which
    // stayed, is not announced.
    EXPECT_EQ(heard, std::vector<std::string>{Format("copied %s %s", Folder / "old/A.res", Folder / "new/B.res")});
    EXPECT_EQ(ReadFile(Folder / "new/B.res"), "child");
    EXPECT_EQ(ReadFile(Folder / "old/A.res"), "child");
    EXPECT_EQ(project->FindFileEntry(Folder / "new/B.res")->Parent, Folder / "new/B.pas");
    // The name that was taken stays the user's, and the child stays where it was.
    EXPECT_THAT(error, HasSubstr(Format("'%s' already exists.", Folder / "new/B.inc")));
    EXPECT_EQ(ReadFile(Folder / "new/B.inc"), "theirs");
    EXPECT_EQ(project->FindFileEntry(Folder / "old/A.inc")->Parent, Folder / "new/B.pas");
}

TEST_F(ProjectModule, RenamingInPlaceMovesBothFilesOrNeither) {
    auto* project = OpenProject();
    // The name is taken for the local file alone, Taken.sproj being free, so a clash on the second
    // file must also keep the first where it was.
    WriteFile(Folder / "Taken.sproj.local", "theirs");
    EXPECT_THROW(project->Renaming().RenameInPlace("Taken"), Exception);
    EXPECT_EQ(project->GetFileName(), Folder / "Demo.sproj");
    EXPECT_TRUE(FileExists(Folder / "Demo.sproj"));

    project->Renaming().RenameInPlace("New");
    EXPECT_TRUE(FileExists(Folder / "New.sproj") && FileExists(Folder / "New.sproj.local"));
    EXPECT_TRUE(ListDirectory(Folder.Path(), "Demo*").empty());
}

TEST_F(ProjectModule, IsNotUpgradedWithoutItsBackup) {
    auto* project = OpenProject();
    OnNextDialog([&](QWidget& dialog) {
        // The folder does not exist, so the backup cannot be written, and the upgrade must then
        // leave the project unmodified.
        SetText(FindComponent<QWidget>(&dialog, "BackupName"), "no/such/folder");
        ClickButton(dialog, "OKButton");
    });
    EXPECT_THROW(project->Versions().UpgradeProject(true), EOSError);
    EXPECT_FALSE(project->GetModified());

    OnNextDialog([](QWidget& dialog) {
        // With this box checked, the second upgrade below shows no dialog; no answer is set up for
        // one.
        FindComponent<QCheckBox>(&dialog, "ShowDialogAgain")->setChecked(true);
        ClickButton(dialog, "OKButton");
    });
    project->Versions().UpgradeProject(true);
    project->Versions().UpgradeProject(true);
    // The upgrade leaves the project modified in memory; its file has not been saved since, so it
    // still equals the backup.
    EXPECT_EQ(ReadFile(Folder / "Demo.sproj.2007"), ReadFile(Folder / "Demo.sproj"));
    EXPECT_TRUE(project->GetModified());
}

TEST(ProjectVersion, ReadsTheStoredForms) {
    // A number alone is read as a major version with minor 0, apart from 12, which becomes 11.0;
    // 12.3 keeps both its parts, and text that is no number gives the default version.
    const std::pair<const char*, TProjectVersion> cases[] = {
        {"12", {11, 0}}, {"12.3", {12, 3}}, {"7", {7, 0}}, {"abc", {}}};
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(TProjectVersion::Parse(text), expected) << text;
}

TEST_F(ProjectModule, ItsStateIsToldOnceForEachChange) {
    InitProjectEvents();
    auto* project = OpenProject();
    std::vector<TProjectStates> told;
    Service<IProjectEvents>()->EvProjectStateChanged.Add(
        [&](TBaseProject* changed) { told.push_back(changed->GetProjectState()); });
    // Setting a state that already holds is silent, so the second call adds nothing. The target's
    // process adds Debugging and its end takes it away: four calls, three entries, and freeing the
    // project adds none.
    project->SetProjectState(TProjectState::Compiled);
    project->SetProjectState(TProjectState::Compiled);
    project->Target().Processes().ProcessCreated(1, "/out/Demo.dll", "");
    project->Target().Processes().ProcessDestroyed(1);
    project->Free();
    DoneProjectEvents();
    EXPECT_THAT(told, testing::ElementsAre(TProjectStates{TProjectState::Compiled},
                                           TProjectStates{TProjectState::Compiled, TProjectState::Debugging},
                                           TProjectStates{TProjectState::Compiled}));
}

TEST_F(ProjectModule, CannotCloseWhileAProcessRunsItsTarget) {
    auto* project = OpenProject();
    auto debugging = [&] { return project->GetProjectState().Has(TProjectState::Debugging); };
    TProjectProcesses& processes = project->Target().Processes();
    processes.ProcessCreated(1, "/bin/other", "/bin/host");
    processes.ProcessCreated(2, "/bin/host", "/bin/host");
    // The host has started, but no module has been reported for it, which is not yet debugging.
    EXPECT_FALSE(debugging());

    // Process 2 is the one that counts: the close is refused while it runs, even after Demo.dll is
    // reported gone from it, and its end clears the Debugging state although process 1 has not
    // ended.
    processes.ProcessModuleCreated(1, "/lib/Demo.dll");
    processes.ProcessModuleCreated(2, "/bin/host");
    processes.ProcessModuleDestroyed(1, "/lib/Demo.dll");
    processes.ProcessModuleDestroyed(2, "/lib/Demo.dll");
    EXPECT_THROW(project->HideOrClose(), Exception);
    processes.ProcessDestroyed(2);
    EXPECT_FALSE(debugging());
}

}  // namespace
}  // namespace tavrin
