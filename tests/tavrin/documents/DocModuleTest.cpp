/*
 * Drives document modules through saving, closing, renaming, backing up, refreshing, going dormant
 * and opening, and checks the files, questions and notifications that result. The fixture supplies
 * a temporary folder, and its text document holds a string that Type changes and Save writes out.
 * Where a test needs other behaviour, a local subclass or stub overrides just the hooks concerned.
 * Answers to dialogs are queued before the call that shows them, because that call does not return
 * until the dialog is closed. Some writes finish aside after Save has returned, so tests that
 * depend on them wait for the disk before they read the files.
 */
#include <sys/stat.h>

#include <QFileDialog>
#include <QLineEdit>
#include <filesystem>
#include <fstream>

#include "Documents.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Streams.h"
#include "base/WritesAside.h"
#include "plugin-api/GeneralServices.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/views/EditWindowIntf.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/projects/documents/ModuleHandlers.h"
#include "tavrin/projects/documents/OpenHandlers.h"
#include "tavrin/services/files/BackupFiles.h"
#include "ui/FileTypes.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

using DocModule = TDocumentTest;
using testing::ElementsAre;
using testing::HasSubstr;

// Has to be called before the action that shows the dialog. The name is captured by value because
// the callback runs after this function has returned.
void TypeInNextFileDialog(std::string name) {
    OnNextDialog([name](QWidget& dialog) {
        dialog.findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(name));
        static_cast<QDialog&>(dialog).accept();
    });
}

// Refuses the one notification it was made for. For other codes it sets cancel to false, so it
// also overwrites what an earlier notifier may have put there.
struct TObjector : IOTAIDENotifier {
    explicit TObjector(TOTAFileNotification code) : Code(code) {}
    void FileNotification(TOTAFileNotification code, const std::string&, bool& cancel) override {
        cancel = code == Code;
    }
    TOTAFileNotification Code;
};

// Each round writes "old" to a.txt again through Open, so the text on disk tells whether this
// round saved. The cancelled case comes last because it leaves its module open, and a further
// round would open the same file beside it.
TEST_F(DocModule, ClosingAsksAboutChanges) {
    const struct {
        const char *button, *onDisk;
        bool closes;
    } cases[] = {{"YesButton", "new", true}, {"NoButton", "old", true}, {"CancelButton", "old", false}};
    for (const auto& [button, onDisk, closes] : cases) {
        // The weak pointer turns null when closing frees the module, which the last check of the
        // round relies on; a plain pointer would dangle there.
        TWeak module = Open("a.txt");
        module->Type("new");
        std::string question;
        AnswerNextMessage(button, &question);
        EXPECT_EQ(module->SaveAndClose(), closes);
        EXPECT_EQ(question, "Save changes to a.txt?");
        EXPECT_EQ(ReadFile(Folder / "a.txt"), onDisk);
        EXPECT_EQ(!module, closes);
    }
}

/// A close that waits for saves on their way asks once they are on the disk about what changed meanwhile: not again
/// about a document that the user chose not to save, unless it changed after that answer.
TEST_F(DocModule, AClosingThatWaitsForTheDiskAsksAgainOnlyAboutWhatChangedSinceTheAnswer) {
    /// Saved as a source is: its file made durable aside, the document shown as saved once it is on the disk.
    struct TSavedAside : TTextDocument {
        using TTextDocument::TTextDocument;
        // The group is told which file to expect before the base class writes it. Finish then
        // hands the group to this document's Saves(), so Save can return while the file is still
        // on its way.
        void SaveFile() override {
            TSaveTogether together(ExtractFilePath(GetFileName()));
            together.Expect(std::vector{GetFileName()});
            TTextDocument::SaveFile();
            Saves().Finish(together, [] {}, [] {});
        }
    };
    TWeak a = Open("a.txt");
    WriteFile(Folder / "b.txt", "old");
    TWeak b = NewModule<TSavedAside>(Folder / "b.txt");
    // The order decides who is asked first, and a false from a's save leaves b unasked. Passing
    // false as the second argument lets Save ask about changes, while the direct saves of b pass
    // true and queue no answer.
    const auto save = [&] { return a->Save(false, false) && b->Save(false, false); };
    const struct {
        TTextDocument* changedMeanwhile;
        const char* askedThen;
    } cases[] = {{b.Get(), "Save changes to b.txt?"}, {a.Get(), "Save changes to a.txt?"}};
    // In the first round b changes after its save and a's "No" still stands, so the question is
    // about b. In the second a changes after its "No", so a is asked about again while b has
    // nothing new. Both documents serve both rounds, since the closing callback just sets a flag.
    for (const auto& [changedMeanwhile, askedThen] : cases) {
        // Holds back the writes aside until Release, so that b's save is certain to be still on
        // its way when the closing starts.
        THeldWritesAside held(Folder / "busy");
        b->Type("saved");
        ASSERT_TRUE(b->Save(false, true));
        ASSERT_TRUE(b->Saves().OnItsWay());
        a->Type("declined");
        bool closed = false;
        std::string first, then;
        AnswerNextMessage("NoButton", &first);
        CloseOnceSaved(save, [&] { closed = true; });
        EXPECT_EQ(first, "Save changes to a.txt?");
        EXPECT_FALSE(closed) << "closed before the save was on the disk";
        changedMeanwhile->Type("changed meanwhile");
        // Queued before the writes are released, because the second question comes up while the
        // finished saves are being handled.
        AnswerNextMessage("NoButton", &then);
        held.Release();
        SavesReachTheDisk();
        // SavesReachTheDisk has already run the posted calls once; this second pass gives a turn
        // to those posted in the meantime.
        ProcessPostedCalls();
        EXPECT_EQ(then, askedThen);
        EXPECT_TRUE(closed);
        // Clears the change to b that was declined in this round, so that the next one starts with
        // b saved and nothing of it on its way.
        b->Type("");
        ASSERT_TRUE(b->Save(false, true));
        SavesReachTheDisk();
    }
}

// A backup holds what the file had before the save: saving "one" keeps "old" as number 1, and
// saving "two" keeps "one" as number 2. The newest text is in the file alone.
TEST_F(DocModule, SavesLeaveNumberedCopiesAndAFailureChangesNothing) {
    auto* module = Open("a.txt");
    for (const char* text : {"one", "two"}) {
        module->Type(text);
        ASSERT_TRUE(module->Save(false, true));
    }
    EXPECT_FALSE(module->GetModified());
    EXPECT_EQ(ReadFile(Folder / "__history/a.txt.~1~"), "old");
    EXPECT_EQ(ReadFile(Folder / "__history/a.txt.~2~"), "one");

    module->Type("three");
    // Makes the third save fail. The document must then still count as modified, or "three" could
    // be lost on closing without a question, and the history must still have two copies, without a
    // third for a save that did not happen.
    FileSetReadOnly(Folder / "a.txt", true);
    EXPECT_THROW(module->Save(false, true), EEditorStreamError);
    EXPECT_TRUE(module->GetModified());
    EXPECT_EQ(ReadFile(Folder / "a.txt"), "two");
    EXPECT_EQ(ListDirectory(Folder / "__history").size(), 2u);
}

/// The backup is the old file itself, which nothing writes again: writing the saved file where it stands leaves the
/// backup as it was. A file that has another name too, or that is reached through a symbolic link, has its backup
/// copied, so that changes through the other name do not reach it.
TEST_F(DocModule, ABackupKeepsTheOldTextWhateverIsWrittenAfterwardsToTheFileOrToItsOtherName) {
    auto* module = Open("a.txt");
    module->Type("one");
    ASSERT_TRUE(module->Save(false, true));
    // Appends to the file in place, without replacing it, so the added text shows under every name
    // that the same file has.
    const auto appendTo = [](const std::filesystem::path& path, const char* text) {
        std::ofstream(path, std::ios::app) << text;
    };
    appendTo(Folder / "a.txt", " more");
    EXPECT_EQ(ReadFile(Folder / "__history/a.txt.~1~"), "old");

    auto* linked = Open("b.txt");
    // Made before the save, so the old file has two names by then. Were that file itself moved
    // into the history, the append to other.txt below would turn the backup into "old changed".
    std::filesystem::create_hard_link(Folder / "b.txt", Folder / "other.txt");
    linked->Type("two");
    ASSERT_TRUE(linked->Save(false, true));
    // The copy is made at once and reaches the disk aside, with the old file's time.
    FinishWritesAside();
    // other.txt is still the old file after the save, so its time is the one that the copy must
    // carry.
    EXPECT_EQ(FileAge(Folder / "__history/b.txt.~1~"), FileAge(Folder / "other.txt"));
    appendTo(Folder / "other.txt", " changed");
    EXPECT_EQ(ReadFile(Folder / "__history/b.txt.~1~"), "old");
    EXPECT_EQ(ReadFile(Folder / "other.txt"), "old changed");
    EXPECT_EQ(ReadFile(Folder / "b.txt"), "two");

    std::filesystem::create_directory(Folder / "real");
    std::ofstream(Folder / "real/c.txt") << "old";
    std::filesystem::create_symlink(Folder / "real/c.txt", Folder / "c.txt");
    auto* throughLink = NewModule<TTextDocument>(Folder / "c.txt");
    throughLink->Type("three");
    ASSERT_TRUE(throughLink->Save(false, true));
    FinishWritesAside();
    EXPECT_EQ(ReadFile(Folder / "__history/c.txt.~1~"), "old");
    EXPECT_EQ(ReadFile(Folder / "real/c.txt"), "three");
    // Saving goes through the link: the text lands in real/c.txt, and c.txt must not be replaced
    // by a plain file.
    EXPECT_TRUE(std::filesystem::is_symlink(Folder / "c.txt"));
}

/// Each old file is kept under a number of its own as the save returns, though the copy is still on its way to the
/// disk: the next save takes the next number, where it took the same one and the copy, once there, replaced it.
TEST_F(DocModule, EachSaveKeepsItsOwnNumberedCopyWhileTheCopiesAreOnTheirWay) {
    auto* module = Open("b.txt");
    // A second name makes the old file's backup a copy.
    std::filesystem::create_hard_link(Folder / "b.txt", Folder / "other.txt");
    const std::string base = Folder / "__history/b.txt";
    {
        THeldWritesAside held(Folder / "busy");
        // The first save keeps "old" as number 1 and the second keeps "one" as number 2, both
        // while the writes are held.
        for (const char* text : {"one", "two"}) {
            module->Type(text);
            ASSERT_TRUE(module->Save(false, true));
        }
        // Checked inside the block, while the writes are still held: the history must list copies
        // that have yet to be written, since the next free number depends on it.
        EXPECT_THAT(GetBackupFiles(base), ElementsAre(base + ".~1~", base + ".~2~"));
    }
    SavesReachTheDisk();
    EXPECT_EQ(ReadFile(base + ".~1~"), "old");
    EXPECT_EQ(ReadFile(base + ".~2~"), "one");
    EXPECT_EQ(ReadFile(Folder / "b.txt"), "two");
}

/// Another IDE that saves the file at the same moment makes its copy between this one's look at the history and
/// its write: each keeps its own version, under the next free number, whether the old file is linked or copied.
TEST_F(DocModule, ACopyThatAnotherIdeMakesMeanwhileKeepsItsNumber) {
    // Plays the other IDE. It looks up the next free backup name and fills that file before
    // returning the name, so the caller always receives one that has just been taken.
    struct TRacedDisk : TDefaultFileSystem {
        std::string GetBackupFileName(std::string_view fileName) override {
            std::string backup = TDefaultFileSystem::GetBackupFileName(fileName);
            WriteFile(backup, "theirs");
            return backup;
        }
    };
    // Brings a file system of its own because the one in the base class is private. SaveFile and
    // GetFileSystem must both use it, and SaveFile reads the file's age afresh as the base class's
    // record is private too.
    struct TRacedDocument : TTextDocument {
        using TTextDocument::TTextDocument;
        TVirtualFileSystem* GetFileSystem() override { return &Disk; }
        void SaveFile() override {
            TTimeStamp age = Now(), diskAge = FileAge(GetFileName());
            WriteEditorStream(GetFileName(), Disk, age, diskAge, [this](TStream& stream) { stream.Write(Text); });
        }
        TRacedDisk Disk;
    };
    // Without a second name the old file can be linked into the history; with one it has to be
    // copied. In both rounds "theirs" takes number 1, so "old" must end up as number 2.
    for (const bool linked : {false, true}) {
        const std::string name = linked ? "linked.txt" : "alone.txt", base = Folder / ("__history/" + name);
        WriteFile(Folder / name, "old");
        if (linked)
            std::filesystem::create_hard_link(Folder / name, Folder / ("other " + name));
        auto* module = NewModule<TRacedDocument>(Folder / name);
        module->Type("new");
        ASSERT_TRUE(module->Save(false, true));
        SavesReachTheDisk();
        EXPECT_THAT(GetBackupFiles(base), ElementsAre(base + ".~1~", base + ".~2~")) << name;
        EXPECT_EQ(ReadFile(base + ".~1~"), "theirs") << name;
        EXPECT_EQ(ReadFile(base + ".~2~"), "old") << name;
        EXPECT_EQ(ReadFile(Folder / name), "new") << name;
    }
}

/// A file saved with others keeps a second name on its old file until they all stand: its backup is still that old
/// file, not a copy read and written on the main thread.
TEST_F(DocModule, AFileSavedWithOthersHasTheOldFileItselfAsItsBackup) {
    auto* module = Open("a.txt");
    struct stat old{}, backup{};
    // Both stat calls are asserted, because two structures left at zero would have equal inode
    // numbers and the comparison below would prove nothing.
    ASSERT_EQ(stat((Folder / "a.txt").c_str(), &old), 0);
    module->Type("new");
    {
        TSaveTogether group(Folder.Path());
        // The group must know the file before it is saved, and it stays open until Done, so the
        // save runs while the old file still has its second name.
        group.Expect(std::vector{Folder / "a.txt"});
        ASSERT_TRUE(module->Save(false, true));
        group.Done();
    }
    ASSERT_EQ(stat((Folder / "__history/a.txt.~1~").c_str(), &backup), 0);
    // The same inode means that the backup is the old file moved, not a copy with equal text. The
    // check for a pending write confirms that no copy was sent to the disk aside.
    EXPECT_EQ(backup.st_ino, old.st_ino);
    EXPECT_EQ(PendingWrite(Folder / "__history/a.txt.~1~"), std::nullopt);
    EXPECT_EQ(ReadFile(Folder / "__history/a.txt.~1~"), "old");
    EXPECT_EQ(ReadFile(Folder / "a.txt"), "new");
}

/// Making the modules dormant, as design packages load after the start, takes no view from the user while no form is
/// open: the History page that they chose stays, where every window went back to its code.
TEST_F(DocModule, MakingModulesDormantSwitchesViewsOnlyWhileAFormIsOpen) {
    // Stands in for the edit windows and counts the switches to the editor views; the other calls
    // do nothing, or throw where a window would have to be returned.
    struct TWindows : IEditWindows {
        std::vector<IEditWindow*> Windows() override { return {}; }
        IEditWindow& NeedTopWindow() override { throw Exception("No window"); }
        IEditWindow* OpenNewWindow(TCustomEditView*) override { return nullptr; }
        void CloseMiscEditViews() override {}
        void SwitchToEditorViews() override { ++Switched; }
        int Switched = 0;
    };
    struct TFormDocument : TTextDocument {
        using TTextDocument::TTextDocument;
        bool HasForm() override { return true; }
    };
    const auto windows = New<TWindows>();
    // Puts the stub in the global for this test and restores the former value at its end. The
    // separate reference keeps the counter within reach.
    const TScopedValue shown(EditWindows, Ref<IEditWindows>(windows));
    Open("a.txt");
    EXPECT_TRUE(MakeModulesDormant());
    EXPECT_EQ(windows->Switched, 0);
    WriteFile(Folder / "Unit1.pas", "unit Unit1;");
    // The one difference from the first call is an open document with a form, so the count going
    // from 0 to 1 is due to that form.
    NewModule<TFormDocument>(Folder / "Unit1.pas");
    MakeModulesDormant();
    EXPECT_EQ(windows->Switched, 1);
}

// An unnamed module asks for its name when saved. The name must change along with the write: if
// that fails, the module goes back to its old name and stays unnamed, so that the next save asks
// again.
TEST_F(DocModule, SaveAsKeepsTheExtensionAndGoesBackWhenItFails) {
    auto* module = NewModule<TTextDocument>(Folder / "Unit1.pas");
    module->IsUnnamed = true;
    module->Type("text");
    WriteFile(Folder / "Locked.pas", "theirs");
    FileSetReadOnly(Folder / "Locked.pas", true);

    // Typed without an extension; the question about Locked.pas shows that the module's own ".pas"
    // was added. The user agrees to overwrite, and the save fails later, at the read-only file.
    TypeInNextFileDialog(Folder / "Locked");
    std::string question;
    AnswerNextMessage("YesButton", &question);
    EXPECT_THROW(module->Save(false, true), EEditorStreamError);
    EXPECT_THAT(question, HasSubstr("Locked.pas already exists."));
    EXPECT_EQ(module->GetFileName(), Folder / "Unit1.pas");
    EXPECT_TRUE(module->IsUnnamed);

    TypeInNextFileDialog(Folder / "Main");
    EXPECT_TRUE(module->Save(false, true));
    EXPECT_EQ(ReadFile(Folder / "Main.pas"), "text");
    EXPECT_FALSE(module->IsUnnamed);
    // The module list must know the module by its new name and no longer by the old one.
    EXPECT_EQ(FindDocModule(Folder / "Main.pas"), module);
    EXPECT_EQ(FindDocModule(Folder / "Unit1.pas"), nullptr);
}

TEST_F(DocModule, AKindOfDocumentCanAskForANameAtEverySaveAndProposeOneOfItsOwn) {
    // This module is not unnamed, so the dialog appears because MustPromptForSaveName returns
    // true. GetSaveFileName supplies the proposal, of which the dialog shows the file name without
    // its folder.
    struct TProposing : TTextDocument {
        TProposing(std::string fileName, std::string proposed)
            : TTextDocument(std::move(fileName)), Proposed(std::move(proposed)) {}
        std::string GetSaveFileName() override { return Proposed; }
        bool MustPromptForSaveName() override { return true; }
        std::string Proposed;
    };
    WriteFile(Folder / "a.txt", "old");
    auto* module = NewModule<TProposing>(Folder / "a.txt", Folder / "Proposed.txt");
    module->Type("text");
    std::string proposed;
    OnNextDialog([&](QWidget& dialog) {
        auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit");
        // The proposal is read before it is replaced. Capturing by reference works here since the
        // dialog runs within Save, while these locals still exist.
        proposed = edit->text().toStdString();
        edit->setText(QString::fromStdString(Folder / "b.txt"));
        static_cast<QDialog&>(dialog).accept();
    });
    EXPECT_TRUE(module->Save(false, true));
    EXPECT_EQ(proposed, "Proposed.txt");
    EXPECT_EQ(ReadFile(Folder / "b.txt"), "text");
    EXPECT_EQ(ReadFile(Folder / "a.txt"), "old");
}

// A name without an extension takes the module's current one, so "taken" means taken.txt. A
// refused rename must leave both the module's name and the other file as they were.
TEST_F(DocModule, RenamingMovesTheFileButNeverOverAnother) {
    auto* module = Open("a.txt");
    WriteFile(Folder / "taken.txt", "theirs");
    EXPECT_THROW(module->RenameModule(""), EModuleError);
    // Caught by hand because the text of the message is compared, not just the type of the
    // exception.
    try {
        module->RenameModule("taken");
        ADD_FAILURE() << "renamed over a file";
    } catch (const Exception& error) {
        EXPECT_EQ(error.what(), Format("Unable to rename '%s' to '%s': '%s' already exists.", Folder / "a.txt",
                                       Folder / "taken.txt", Folder / "taken.txt"));
    }
    EXPECT_EQ(module->GetFileName(), Folder / "a.txt");
    EXPECT_EQ(ReadFile(Folder / "taken.txt"), "theirs");

    // Declines the first rename, which would change the extension. The file is still a.txt when
    // "b" follows, so the result is b.txt; had "b.pas" gone through, it would be b.pas.
    AnswerNextMessage("NoButton");
    module->RenameModule("b.pas");
    module->RenameModule("b");
    EXPECT_EQ(module->GetFileName(), Folder / "b.txt");
    EXPECT_FALSE(FileExists(Folder / "a.txt"));
}

TEST_F(DocModule, IsFreedWithTheLastModuleThatDependsOnIt) {
    TWeak ancestor = Open("a.txt"), descendant = Open("b.txt");
    // The dependency is set on both sides, since a module is asked separately for those that
    // depend on it and for those that it depends on.
    ancestor->Dependents = {descendant.Get()};
    descendant->Dependencies = {ancestor.Get()};
    // Closing the ancestor first leaves it alive because the descendant is still open. Closing the
    // descendant then frees both, which empties the module list.
    ancestor->Close(false);
    ASSERT_TRUE(ancestor);
    descendant->Close(false);
    EXPECT_TRUE(ModuleList().empty());
}

TEST_F(DocModule, ActivatedItComesToTheFrontAndIsAnnouncedOnlyFromBehind) {
    auto *first = Open("a.txt"), *second = Open("b.txt");
    // Done before the listener is added, so that second starts from behind and this activation is
    // not recorded.
    first->Activate(false);
    std::vector<TDocModule*> announced;
    const auto listening =
        Service<IModuleEvents>()->EvModuleActivated.Add([&](TDocModule* module) { announced.push_back(module); });
    second->Activate(true);
    EXPECT_TRUE(second->Views().ExternalViewerActive());
    // second is already in front, so this is not announced, yet the choice of viewer must still be
    // updated. The record therefore has two entries for three calls: second, then first.
    second->Activate(false);
    EXPECT_FALSE(second->Views().ExternalViewerActive()) << "the viewer is remembered from the front too";
    first->Activate(false);
    // Removed before the test ends because the listener refers to a local vector.
    Service<IModuleEvents>()->EvModuleActivated.Remove(listening);
    EXPECT_THAT(announced, ElementsAre(second, first));
    EXPECT_EQ(ModuleList().front(), first);
}

TEST_F(DocModule, AFormGoesDormantOnceAndIsReleasedWhenNoOpenModuleDependsOnIt) {
    // Counts the releases and then lets the base class do its part of each.
    struct TWithForm : TTextDocument {
        using TTextDocument::TTextDocument;
        std::string GetFormName() override { return "Form1"; }
        void MakeFormDormant() override {
            ++Released;
            TTextDocument::MakeFormDormant();
        }
        int Released = 0;
    };
    WriteFile(Folder / "a.pas", "old");
    WriteFile(Folder / "alone.pas", "old");
    auto* form = NewModule<TWithForm>(Folder / "a.pas");
    auto* alone = NewModule<TWithForm>(Folder / "alone.pas");
    // b.pas stays open and depends on form, so going dormant starts but the release has to wait.
    form->Dependents = {Open("b.pas")};
    // The result tells whether going dormant started, not whether the form was released: true with
    // the release still waiting, then false for as long as it waits. alone has no dependents and
    // is released within the call, so it can start again.
    EXPECT_TRUE(form->GoDormant());
    EXPECT_FALSE(form->GoDormant()) << "still going dormant";
    EXPECT_EQ(form->Released, 0);

    EXPECT_TRUE(alone->GoDormant());
    EXPECT_EQ(alone->Released, 1);
    EXPECT_TRUE(alone->GoDormant()) << "released, and so not going dormant any more";
}

TEST_F(DocModule, APlugInCanStopAClosingButNotTheNoticeOfTheEnd) {
    Service<IOTAServices>()->AddNotifier(New<TObjector>(TOTAFileNotification::FileClosing));
    auto* module = Open("a.txt");
    // The plug-in's view outlives the module. After Free it must answer for itself, with an empty
    // file name and a refused save, without reaching the freed document.
    auto plugInView = As<IOTAModule>(module);
    auto notifier = New<TLoggingNotifier>();
    plugInView->AddNotifier(notifier);

    // The objector stops a closing that a plug-in asks for; Free does not ask, and the notifier
    // hears of the end all the same.
    EXPECT_FALSE(plugInView->Close());
    module->Free();
    EXPECT_THAT(notifier->Log, ElementsAre("destroyed"));
    EXPECT_EQ(plugInView->GetFileName(), "");
    EXPECT_FALSE(plugInView->Save(false, true));
}

TEST_F(DocModule, HandlersAnswerForItAndAreNotifiedOnce) {
    auto* module = Open("a.txt");
    auto handler = New<TLoggingNotifier>();
    module->GetModuleIntf()->AddModuleHandler(handler);
    EXPECT_EQ(Supports<IOTAProjectNotifier>(module), handler);
    module->Save(false, true);

    module->GetModuleIntf()->AddNotifier(handler);
    // The handler is now in both lists. This call marks it as such, so that the next save notifies
    // it once and not once for each list.
    module->GetModuleIntf()->ModuleHandlerAlsoOnNotifyList(handler);
    module->Save(false, true);
    handler->Allows = false;
    // A handler that disallows the save makes it do nothing, and that still counts as success. The
    // log therefore has four entries from three saves, two for each of the first two.
    EXPECT_TRUE(module->Save(false, true));
    EXPECT_THAT(handler->Log, ElementsAre("before", "after", "before", "after"));

    module->GetModuleIntf()->RemoveModuleHandler(handler);
    EXPECT_FALSE(Supports<IOTAProjectNotifier>(module));
}

// Refreshing through one module checks the other open ones too: the call is made on a.txt, and the
// question is about b.txt. a.txt has no changes to lose and is reloaded without asking.
TEST_F(DocModule, RefreshReloadsUnaskedOnlyWhatHasNoChanges) {
    auto *clean = Open("a.txt"), *edited = Open("b.txt");
    edited->Type("mine");
    for (const char* name : {"a.txt", "b.txt"}) {
        WriteFile(Folder / name, "outside");
        // Gives the files a fixed age far from the one that the documents recorded, so the change
        // is noticed even if both writes fall within one tick of the file system's clock.
        FileSetAge(Folder / name, NanosecondsPerSecond);
    }
    std::string question;
    AnswerNextMessage("NoButton", &question);
    As<IOTAModule>(clean)->Refresh(false);
    EXPECT_THAT(question, HasSubstr("b.txt's time/date on disk has changed"));
    EXPECT_EQ(clean->Text, "outside");
    EXPECT_EQ(edited->Text, "mine");
}

TEST_F(DocModule, UniqueNamesAvoidFilesAndModulesInAnyFolder) {
    // The folder's name contains format specifiers, so a number must be put into the file name
    // alone and not by formatting the whole path.
    StartupDir = Folder / "100%d %s/";
    ForceDirectories(StartupDir);
    WriteFile(StartupDir + "Unit1.pas", "");
    WriteFile(StartupDir + "Unit3.sfm", "");
    NewModule<TTextDocument>(StartupDir + "Unit2.pas");

    // Number 1 is taken by a file, 2 by an open module that has no file, and 3 by a file with one
    // of the other extensions, which leaves 4. The module name gets the same number as the file.
    auto made = MakeUniqueModuleName({.ModuleName = "Form", .Ext = ".pas", .OtherExts = {".sfm"}});
    EXPECT_EQ(made.FileName, StartupDir + "Unit4.pas");
    EXPECT_EQ(made.ModuleName, "Form4");
    EXPECT_EQ(MakeUniqueModuleName({.Template = "Main", .Ext = ".pas", .Numbered = false}).FileName,
              StartupDir + "Main.pas");
    // No other extensions are given here, so Unit3.sfm is not in the way and 3 is free.
    EXPECT_EQ(MakeUniqueModuleName({.Template = StartupDir + "Unit%d.pas"}).FileName, StartupDir + "Unit3.pas");
    // An identifier cannot start with a digit, so the template is refused when CheckIdent is set.
    EXPECT_THROW(MakeUniqueModuleName({.Template = "1st", .CheckIdent = true}), Exception);
}

TEST_F(DocModule, TheGauntletRunsByPriorityAndAnAbortLeavesNoModule) {
    struct TMember : TModuleHandlerGauntletMember {
        explicit TMember(std::function<void()> run) : Run(std::move(run)) {}
        void AttachHandler(TDocModule&) override { Run(); }
        std::function<void()> Run;
    };
    std::string order;
    // The gauntlet is global and its members refer to order, so it is cleared however the test
    // ends. Declared after order, this runs before order is destroyed.
    const TFinally done([] { ModuleHandlerGauntlet.Clear(); });
    // Lower priorities run first, and equal ones in the order they were added: b with 5, then a
    // and c with 10, which gives "bac". The abort at 20 comes after them, so all three have run by
    // then.
    for (auto [name, priority] : {std::pair{'a', 10}, {'b', 5}, {'c', 10}})
        ModuleHandlerGauntlet.Add(std::make_unique<TMember>([&order, name] { order += name; }), priority);
    ModuleHandlerGauntlet.Add(std::make_unique<TMember>(ModuleAbort), 20);
    EXPECT_THROW(Open("a.txt"), EModuleAbort);
    EXPECT_EQ(order, "bac");
    EXPECT_TRUE(ModuleList().empty());
}

TEST_F(DocModule, ThePrefilterThenTheChosenFilterThenTheLatestHandlerOpens) {
    // Records which handler was asked to open a file, and with which filter, without opening
    // anything. It is in the global list from construction to destruction.
    struct THandler : TFileOpenHandler {
        THandler(std::string name, std::string masks, std::string& opener) : Name(name), Masks(masks), Opener(opener) {
            RegisterOpenHandler(this);
        }
        // A handler left in the list would be asked about every file that a later test opens.
        ~THandler() override { UnregisterOpenHandler(this); }
        // The 7 is this handler's own filter id, which comes back to FileOpen when the user's
        // choice of that filter decides.
        void GetFilters(TFilterList& list, bool) override { list.AddFilter(Name + "|" + Masks, 7, this, true); }
        bool CanOpen(int, const std::string& fileName) override { return ContainsStr(Masks, ExtractFileExt(fileName)); }
        bool IsPrefilter() override { return Name == "pre"; }
        TDocModule* FileOpen(int filterId, const std::string&, bool) override {
            Opener = Name + std::to_string(filterId);
            return nullptr;
        }
        std::string Name, Masks;
        std::string& Opener;
    };
    std::string opener;
    // The order of construction is the order of registration, so late is the latest handler and is
    // preferred where no prefilter or chosen filter decides.
    THandler pre("pre", "*.p", opener), early("early", "*.x;*.p", opener), late("late", "*.x;*.p", opener);
    const TFilterList list = GetOpenFilterList(false);
    EXPECT_EQ(list.GetFilterString(),
              "Olvanta Lintera File (*.p;*.x)|*.p;*.x|pre|*.p|early|*.x;*.p|late|*.x;*.p|Any file (*.*)|*.*");
    // Indexes count from 1, and the combined filter at the front is the first to match. The
    // capital X shows that case is ignored.
    EXPECT_EQ(list.GetFilterIndex("a.X"), 1);
    // The file dialogs call a suffix that the desktop does not know after the latest handler's filter.
    const TTempDirectory folder;
    for (const char* name : {"a.x", "a.p", "a.sfm"})
        WriteFile(folder / name, "");
    EXPECT_EQ(FileTypes().type(QFileInfo(ToQt(folder / "a.x"))).toStdString(), "late");
    EXPECT_EQ(FileTypes().type(QFileInfo(ToQt(folder / "a.sfm"))).toStdString(), "Form file");

    // The filters count as combined 1, pre 2, early 3, late 4, any file 5. Index 3 picks early for
    // a.x, giving "early7". Index 2 picks pre, which cannot open .x, so late takes over with id
    // -1. For a.p the prefilter goes ahead of the chosen early. No handler takes a.z, and index 9
    // is past the end of the list.
    const struct {
        const char* file;
        int dialogIndex;
        const char* expected;
    } cases[] = {
        {"a.x", -1, "late-1"}, {"a.x", 3, "early7"}, {"a.x", 2, "late-1"}, {"a.p", 3, "pre-1"}, {"a.z", 9, ""}};
    for (const auto& [file, dialogIndex, expected] : cases) {
        // Without this, a file that no handler opens would show the result of the previous case.
        opener.clear();
        list.OpenFile(file, false, nullptr, dialogIndex);
        EXPECT_EQ(opener, expected) << file << dialogIndex;
    }

    // Added after the cases above, so that the refusal affects just the call that follows, which
    // must end in EAbort.
    Service<IOTAServices>()->AddNotifier(New<TObjector>(TOTAFileNotification::FileOpening));
    EXPECT_THROW(CallDefaultOpenProc("a.x", false), EAbort);
}

}  // namespace
}  // namespace tavrin
