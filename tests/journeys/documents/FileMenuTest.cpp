#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <QTreeView>

#include "base/Encodings.h"
#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "base/Streams.h"
#include "base/Threads.h"
#include "base/WritesAside.h"
#include "controls/FilterEdit.h"
#include "host/SessionEnd.h"
#include "plugin-api/DesignIntf.h"
#include "plugin-api/EditView.h"
#include "plugin-api/ModuleServices.h"
#include "plugin-api/Modules.h"
#include "tavrin/build/builders/BuildHost.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/buffer/Source.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor/window/EditWindow.h"
#include "tavrin/editor/window/EditWindowList.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/documents/ModuleIntf.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/history/FileHist.h"
#include "tavrin/repository/GalleryTypes.h"
#include "tavrin/repository/dialogs/GalleryList.h"
#include "tavrin/services/files/Recovery.h"
#include "tests/journeys/Journey.h"
#include "tests/journeys/LiveRecovery.h"
#include "tests/support/DesignLibrary.h"
#include "tests/support/Undo.h"
#include "ui/Application.h"
#include "ui/QtText.h"

namespace {

using namespace tavrin;
using testing::AllOf;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

class FileMenu : public Journey {
protected:
    Ref<ISource> Source(std::string_view name) { return As<IModule>(FindDocModule(Path(name)))->GetSource(); }
    std::string TextOf(std::string_view name) { return ReadAllText(*Source(name)->GetReader()); }
    void Prepend(std::string_view name, std::string_view text) { Source(name)->GetUndoableWriter()->Insert(text); }
    bool IsOpen(std::string_view name) { return FindDocModule(Path(name)); }
    /// The page that the editor shows.
    static IOTAEditView& View() { return *FindTopEditView()->GetOTAEditView(); }

    /// Written anew by another program, with a time of its own; answers the full path.
    std::string WriteOutside(std::string_view name, std::string_view text) {
        const TTimeStamp before = FileAge(Path(name));
        do
            Write(name, text);
        while (FileAge(Path(name)) == before);
        return Path(name);
    }
    /// The same, and the user comes back to the IDE.
    void ChangeOutside(std::string_view name, std::string_view text) {
        WriteOutside(name, text);
        ReturnToWindow();
    }
    /// As the user comes back to the IDE from another program.
    static void ReturnToWindow() { Application().Activated.Send(); }
    /// A unit with a form, panel/Panel.pas, whose form file panel/Panel.sfm has a Tag of 7; answers the unit's path.
    std::string WritePanel() {
        Write("panel/Panel.sfm", PanelForm("7"));
        return Write("panel/Panel.pas",
                     "unit Panel;\n\ninterface\n\nuses\n  Classes, Forms;\n\ntype\n"
                     "  TPanelForm = class(TForm)\n  end;\n\nvar\n"
                     "  PanelForm: TPanelForm;\n\nimplementation\n\n{$R *.sfm}\n\nend.\n");
    }
    static std::string PanelForm(std::string_view tag) {
        return Concat({"object PanelForm: TPanelForm\n  Tag = ", tag, "\nend\n"});
    }
    /// The caption of the tab that is in front in a tab bar of the top edit window, such as its file tabs
    /// ("TabControl") or its view tabs ("ViewBar").
    static std::string InFront(std::string_view bar) {
        Settle();
        const auto& tabs = Get<QTabBar>(bar);
        return FromQt(tabs.tabText(tabs.currentIndex()));
    }
    /// Clicks the file tab whose caption starts with the text.
    static void ClickFileTab(std::string_view caption) {
        Settle();
        auto& tabs = Get<QTabBar>("TabControl");
        for (int index = 0; index < tabs.count(); ++index)
            if (FromQt(tabs.tabText(index)).starts_with(caption))
                return QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(index).center());
        ADD_FAILURE() << "No file tab " << caption;
    }
    /// Gives up the right to pass over permissions, so that root too meets a read-only folder as a user does.
    static void MeetPermissions() {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct caps[_LINUX_CAPABILITY_U32S_3] = {};
        ASSERT_EQ(syscall(SYS_capget, &header, caps), 0);
        caps[0].effective &= ~(CAP_TO_MASK(CAP_DAC_OVERRIDE) | CAP_TO_MASK(CAP_DAC_READ_SEARCH));
        ASSERT_EQ(syscall(SYS_capset, &header, caps), 0);
    }
    /// A disk of its own on a folder, seen only by this process and the IDE it starts, in a mount namespace that
    /// the process leaves again, however the test ends: back to the namespace, root and working folder it had.
    class TOwnDisk {
    public:
        TOwnDisk(const std::string& folder, const char* options) {
            if (FNamespace < 0 || FRoot < 0 || FWorking < 0 || unshare(CLONE_NEWNS) != 0)
                return;
            FEntered = true;
            // Private, so that the mount stays in here. Where the root is no mount point of its own, as in a
            // chroot, it cannot be made so and no disk is mounted.
            FMounted = mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                       mount("orvo-test", folder.c_str(), "tmpfs", 0, options) == 0;
            if (!FMounted)
                Leave();
        }
        TOwnDisk(const TOwnDisk&) = delete;
        ~TOwnDisk() {
            Leave();
            for (const int descriptor : {FNamespace, FRoot, FWorking})
                if (descriptor >= 0)
                    close(descriptor);
        }
        explicit operator bool() const { return FMounted; }

    private:
        void Leave() {
            if (!std::exchange(FEntered, false))
                return;
            // Joining a mount namespace also moves the root to its own, out of any chroot: the root is set again.
            if (setns(FNamespace, CLONE_NEWNS) != 0 || fchdir(FRoot) != 0 || chroot(".") != 0 || fchdir(FWorking) != 0)
                ADD_FAILURE() << "The test process is left in a namespace of its own: " << std::strerror(errno);
        }
        int FNamespace = open("/proc/thread-self/ns/mnt", O_RDONLY | O_CLOEXEC);
        int FRoot = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        int FWorking = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        bool FEntered = false;
        bool FMounted = false;
    };
    /// Makes the folder a disk of its own that the file already there fills, while the answer lives. Empty where no
    /// disk can be mounted.
    std::unique_ptr<TOwnDisk> FillDisk(std::string_view folder, std::string_view file, std::string_view bytes,
                                       std::string_view size = "16k") {
        const std::string path = Path(folder);
        ForceDirectories(path);
        auto disk = std::make_unique<TOwnDisk>(path, Concat({"size=", size}).c_str());
        if (!*disk)
            return {};
        Write(JoinPath(folder, file), bytes);
        FILE* filler = std::fopen((path + "/filler").c_str(), "w");
        while (filler && std::fputc('x', filler) != EOF && std::fflush(filler) == 0)
            ;
        if (filler)
            std::fclose(filler);
        return disk;
    }
    /// Some 4 MB of statements, and the same with a last line in Latin-1, which a save converts on its way.
    static std::pair<std::string, std::string> LargeInLatin() {
        std::string large;
        for (int line = 0; large.size() < 4 << 20; ++line)
            large += Format("  Total := Total + %d;\n", line);
        std::string latin = large + "  // caf\xE9\n";
        return {std::move(large), std::move(latin)};
    }
    /// Opens full/Large.pas, which holds `bytes`, from a disk that it fills, so that no save of it fits, and takes the
    /// steps; afterwards the file is as it was and nothing lies beside it. Answers false where no disk can be mounted.
    bool OpenedOnAFullDisk(const std::string& bytes, const std::function<void()>& steps) {
        const auto disk = FillDisk("full", "Large.pas", bytes, "6m");
        if (!disk)
            return false;
        Tolerate("LoadingDialog");
        Run({"-NS", Path("full/Large.pas")}, [&] {
            WaitFor([&] { return IsOpen("full/Large.pas"); });
            steps();
        });
        EXPECT_TRUE(Read("full/Large.pas") == bytes) << "the file was changed";
        EXPECT_THAT(ListDirectory(Path("full")), testing::SizeIs(2)) << "no temporary file is left behind";
        return true;
    }
    /// What a test must give back to the process, whose later tests run in it: its mount namespace and root.
    static std::string ProcessState() {
        struct stat root{};
        stat("/", &root);
        std::error_code error;
        return std::filesystem::read_symlink("/proc/thread-self/ns/mnt", error).string() +
               Format(" root %u:%u", root.st_dev, root.st_ino);
    }
    void TearDown() override { EXPECT_EQ(ProcessState(), FStateBefore) << "the test leaves the process changed"; }
    const std::string FStateBefore = ProcessState();
    static std::string Title() {
        Settle();
        return MainWindow().windowTitle().toStdString();
    }
    /// Changes the file and chooses Close All, whose save the user agrees to: the close waits for it to reach the disk
    /// while a THeldWritesAside holds the disk.
    void CloseAllBehindItsSave(std::string_view name) {
        Prepend(name, "{ saved } ");
        ExpectMessage("Save changes to", "YesButton");
        Menu("FileCloseAllItem");
        WaitForDialogs();
    }
    /// In New Items: filters the items and picks the one of that name.
    static void PickNewItem(std::string_view filter, const std::string& name) {
        auto& list = Get<TGalleryList>("GalleryList");
        Fill("Filter", filter);
        Get<TFilterEdit>("Filter").Flush();
        const auto item = std::ranges::find(list.GetItems(), name, &TGalleryItem::Name);
        ASSERT_NE(item, list.GetItems().end()) << name;
        list.SelectItem((*item)->IDString);
        Click("OkButton");
    }
};

TEST_F(FileMenu, TheOpenDialogShowsEachColumnWhole) {
    Write("src/a rather long name for a unit.pas", std::string(123'456, 'x'));
    Run({"-NS"}, [&] {
        for (int time = 0; time < 2; ++time) {  // What one showing leaves, the next starts from.
            ExpectDialog("OpenDialog", [&](QWidget& dialog) {
                dynamic_cast<QFileDialog&>(dialog).setDirectory(ToQt(Path("src")));
                auto& files = *FindComponent<QTreeView>(&dialog, "treeView");
                WaitFor([&] { return files.model()->rowCount(files.rootIndex()) == 1; });
                Settle();
                for (int column = 0; column < files.header()->count(); ++column) {
                    const QString text = files.model()->index(0, column, files.rootIndex()).data().toString();
                    EXPECT_GE(files.columnWidth(column), files.fontMetrics().horizontalAdvance(text))
                        << text.toStdString();
                }
                Screenshot("open-dialog");
                dynamic_cast<QFileDialog&>(dialog).reject();
            });
            Menu("FileOpenItem");
            WaitForDialogs();
        }
    });
}

// Qt reads the file dialog's own icons through its image format plug-ins, and the first picture that it reads so
// loads all of them: a worker loads them once the window is idle, so that the first Save dialog finds them there.
TEST_F(FileMenu, TheImageReadersOfTheFirstSaveDialogAreLoadedAsideOnceTheWindowIsIdle) {
    const auto plugIns = QDir(QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/imageformats").entryList(QDir::Files);
    ASSERT_FALSE(plugIns.isEmpty());
    const auto loaded = [&] {
        const std::string maps = ReadFile("/proc/self/maps");
        return std::ranges::count_if(plugIns, [&](const QString& file) {
            return maps.find("/imageformats/" + FromQt(file)) != std::string::npos;
        });
    };
    Run({"-NS", Write("src/a.txt", "old")}, [&] {
        WaitFor([&] { return loaded() == plugIns.size(); });
        ExpectFileDialog({Path("src/b.txt")});
        Menu("FileSaveAsItem");
        WaitForDialogs();
        WaitFor([&] { return FileExists(Path("src/b.txt")); });
    });
    EXPECT_EQ(Read("src/b.txt"), "old");
}

// A path typed fast and Enter leave Open Project before the dialog has read the folder the path is in: the names that
// complete it, which come once it has, close with the dialog rather than float over the editor.
TEST_F(FileMenu, NamesTypedFastLeaveNoCompletionsBehindTheOpenProjectDialog) {
    Write("walk/Walker.pas", "unit Walker;\n\ninterface\n\nimplementation\n\nend.\n");
    Write("walk/Walk.dpr", "program Walk;\n\nbegin\nend.\n");
    const auto completions = [] {
        std::vector<std::string> shown;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->windowType() == Qt::Popup)
                shown.push_back(window->metaObject()->className());
        return shown;
    };
    Run({"-NS"}, [&] {
        bool read = false;
        ExpectDialog("OpenDialog", [&](QWidget& dialog) {
            // The dialog shows another folder, so that the one typed is read only once it has been named.
            const QString folder = ToQt(Path("walk"));
            ASSERT_NE(dynamic_cast<QFileDialog&>(dialog).directory().absolutePath(), folder);
            auto* model = dialog.findChild<QFileSystemModel*>();
            QObject::connect(model, &QFileSystemModel::directoryLoaded, &dialog,
                             [&read, folder](const QString& loaded) { read = read || loaded == folder; });
            auto& name = Get<QLineEdit>("fileNameEdit");
            dialog.activateWindow();
            WaitFor([&] { return dialog.isActiveWindow(); });
            name.setFocus();
            // The keys come one after the other, as a user who types fast sends them, with no turn of the loop between.
            QTest::keyClicks(&name, ToQt(Path("walk/Walk.dpr")));
            QTest::keyClick(&name, Qt::Key_Return);
        });
        Menu("FileOpenProjectItem");
        WaitForDialogs();
        WaitFor([&] { return read && IsOpen("walk/Walk.dpr"); });
        Settle();
        EXPECT_THAT(completions(), testing::IsEmpty()) << "a list of completions is left showing";
    });
}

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

// A program's source changed elsewhere is what the question names, not its project file; Yes reads the new text
// into the same project, which stays open and unmodified.
TEST_F(FileMenu, AProgramsSourceChangedOutsideIsNamedAndReadAgainIntoItsProject) {
    const std::string program = Write("follow/Follow.spr", "program Follow;\nbegin\nend.\n");
    Run({"-NS", program}, [&] {
        const TDocModules projects = GetProjectList();
        ASSERT_EQ(projects.size(), 1u);
        const std::string projectFile = projects.front()->GetFileName();
        ASSERT_NE(projectFile, program);

        AnswerReload(WriteOutside("follow/Follow.spr", "program Follow;\n{ Changed elsewhere. }\nbegin\nend.\n"));

        const TEditView& page = *FindTopEditView();
        EXPECT_EQ(page.GetEditBuffer()->FileName(), program);
        EXPECT_THAT(page.GetEditBuffer()->GetText(), HasSubstr("{ Changed elsewhere. }"));
        EXPECT_EQ(GetProjectList(), projects);
        EXPECT_EQ(projects.front()->GetFileName(), projectFile);
        EXPECT_FALSE(projects.front()->GetModified());
    });
}

// Opened alone, an older program is made a project, which is saved at once; while that save is still reaching the
// disk, a change of the source outside is asked about once the save is there, and as a plain change: the project has
// nothing in memory that the file lacks.
TEST_F(FileMenu, AProgramsSourceChangedWhileItsProjectIsReachingTheDiskIsAskedAboutAsAPlainChange) {
    const std::string program = Write("follow/Follow.spr", "program Follow;\nbegin\nend.\n");
    Run({"-NS"}, [&] {
        THeldWritesAside held(Path("Busy.txt"));
        ExpectFileDialog({program});
        Menu("FileOpenItem");
        WaitForDialogs();
        WaitFor([] { return GetProjectList().size() == 1; });
        const TDocModules projects = GetProjectList();
        ASSERT_TRUE(projects.front()->Saves().AnyOnItsWay());

        ExpectMessage(Concat({"Module ", program, "'s time/date changed. Reload?"}), "YesButton");
        ChangeOutside("follow/Follow.spr", "program Follow;\n{ Changed elsewhere. }\nbegin\nend.\n");
        held.Release();
        WaitForDialogs();
        EXPECT_THAT(FindTopEditView()->GetEditBuffer()->GetText(), HasSubstr("{ Changed elsewhere. }"));
        EXPECT_FALSE(projects.front()->GetModified());
    });
}

// Another program changes the file and leaves its time as it was, as a change within the time's tick, a tool that puts
// the time back or a copy that keeps the time of another file does: the user's return still asks, and Yes reads the
// program's text, which a later save would otherwise write over.
TEST_F(FileMenu, AChangeOutsideThatKeepsTheFilesTimeIsAskedAboutAndReadAgain) {
    const std::string file = Write("a.txt", "old");
    const struct {
        const char* how;
        std::string theirs;
        std::function<void(std::string_view)> change;
    } changes[] = {
        {"written with its time put back", "theirs, longer",
         [&](std::string_view text) {
             const TTimeStamp age = FileAge(file);
             Write("a.txt", text);
             FileSetAge(file, age);
         }},
        {"replaced by a file of the same size and time", "other's, long!",
         [&](std::string_view text) {
             const std::string other = Write("other.txt", text);
             FileSetAge(other, FileAge(file));
             ASSERT_EQ(rename(other.c_str(), file.c_str()), 0);
         }},
    };
    Run({"-NS", file}, [&] {
        for (const auto& [how, theirs, change] : changes) {
            const TTimeStamp age = FileAge(file);
            change(theirs);
            ASSERT_EQ(FileAge(file), age) << how;
            AnswerReload(file);
            EXPECT_EQ(TextOf("a.txt"), theirs) << how;
            EXPECT_FALSE(FindDocModule(file)->GetModified()) << how;
        }
    });
}

// A unit's form file and a program's project file, which the IDE wrote itself, are changed by another program that
// leaves the time as it was: the user's return asks about each, where it went unseen and the next save wrote over
// the program's change. A save of the IDE's own is no change to ask about.
TEST_F(FileMenu, AFormOrProjectFileChangedOutsideWithItsTimeKeptIsAskedAbout) {
    const std::string unit = WritePanel(), form = Path("panel/Panel.sfm"), projectFile = Path("follow/Follow.sproj");
    const std::string program = Write("follow/Follow.spr", "program Follow;\nbegin\nend.\n");
    const auto rewriteKeepingTime = [&](std::string_view name, std::string_view text) {
        const TTimeStamp age = FileAge(Path(name));
        Write(name, text);
        FileSetAge(Path(name), age);
        ASSERT_EQ(FileAge(Path(name)), age);
    };
    Run({"-NS", program, unit}, [&] {
        WaitForDesignLibrary();
        ClickFileTab("Panel");
        if (InFront("ViewBar") != "Design")
            Press("F12");
        WaitFor([] { return InFront("ViewBar") == "Design" && ActiveRoot(); });
        TDocModule& project = *GetProjectList().front();
        ASSERT_EQ(project.GetFileName(), projectFile);
        WaitFor([&] { return !project.Saves().AnyOnItsWay() && FileExists(projectFile); });

        // The IDE's own saves of both files.
        Prepend("panel/Panel.pas", "{ Mine. }\n");
        Menu("FileSaveItem");
        project.Modified();
        Menu("FileSaveAllItem");
        ReturnToWindow();
        WaitForDialogs();

        rewriteKeepingTime("panel/Panel.sfm", PanelForm("123456"));
        AnswerReload(form);
        WaitFor([] { return InFront("ViewBar") == "Design" && ActiveRoot(); });
        EXPECT_THAT(ActiveRoot()->GetStream(true), HasSubstr("Tag = 123456"));

        rewriteKeepingTime("follow/Follow.sproj", ReplaceStr(Read("follow/Follow.sproj"), "<SarvikCompile ",
                                                             R"(<None Include="theirs.txt"/><SarvikCompile )"));
        AnswerReload(projectFile);
        EXPECT_FALSE(project.GetModified());
        // What the IDE writes now is what it read.
        project.Modified();
        Menu("FileSaveAllItem");
        WaitFor([&] { return !project.Saves().AnyOnItsWay(); });
        EXPECT_THAT(Read("follow/Follow.sproj"), HasSubstr("theirs.txt"));
    });
}

// The user comes back to the IDE again and again while a save of theirs is slow to reach the disk: each return checks
// the files' dates, and the checks wait for the save as one, which asks once about the change made outside meanwhile.
TEST_F(FileMenu, ReturnsToTheIDEDuringASlowSaveWaitForItAsOneCheckThatAsksOnce) {
    const std::string file = Write("a.txt", "old");
    Run({"-NS", file}, [&] {
        Prepend("a.txt", "my ");
        THeldWritesAside held(Path("Busy.txt"));
        Menu("FileSaveItem");
        const TModuleSaves& saves = FindDocModule(file)->Saves();
        ASSERT_TRUE(saves.AnyOnItsWay());
        const size_t waiting = saves.WaitingForTheSaves();

        ExpectMessage(Concat({"Module ", file, "'s time/date changed. Reload?"}), "NoButton");
        ChangeOutside("a.txt", "theirs");
        for (int again = 0; again < 5; ++again)
            ReturnToWindow();
        EXPECT_EQ(saves.WaitingForTheSaves(), waiting + 1) << "one check waits for the save, however many came";
        held.Release();
        WaitForDialogs();
        WaitFor([&] { return !FindDocModule(file)->Saves().AnyOnItsWay(); });
        ReturnToWindow();
        EXPECT_EQ(TextOf("a.txt"), "my old");
    });
}

// A plug-in refreshes the modules while the user's save is slow to reach the disk, which would reload only where
// unsaved changes would be lost, and the user comes back to the IDE meanwhile: the one check that waits for the save
// asks as the user's return asks, once the save is there.
TEST_F(FileMenu, APlugInsRefreshDuringASlowSaveLeavesTheUsersReturnItsQuestion) {
    const std::string file = Write("a.txt", "old");
    Run({"-NS", file}, [&] {
        Prepend("a.txt", "my ");
        THeldWritesAside held(Path("Busy.txt"));
        Menu("FileSaveItem");
        ASSERT_TRUE(FindDocModule(file)->Saves().AnyOnItsWay());

        As<IOTAModule>(FindDocModule(file))->Refresh(false);
        ExpectMessage(Concat({"Module ", file, "'s time/date changed. Reload?"}), "NoButton");
        ChangeOutside("a.txt", "theirs");
        held.Release();
        WaitForDialogs();
        WaitFor([&] { return !FindDocModule(file)->Saves().AnyOnItsWay(); });
        EXPECT_EQ(TextOf("a.txt"), "my old");
    });
}

// The user saves, closes the file while the save is slow to reach the disk, and comes back to the IDE after a change
// outside: the file, which is no longer open, goes once its save is there, and nobody asks about it.
TEST_F(FileMenu, AFileClosedWhileItsSaveIsSlowGoesUnaskedOnceTheSaveIsThere) {
    const std::string file = Write("a.txt", "old");
    Run({"-NS", file}, [&] {
        Prepend("a.txt", "my ");
        THeldWritesAside held(Path("Busy.txt"));
        Menu("FileSaveItem");
        const TWeak<TDocModule> module(FindDocModule(file));
        ASSERT_TRUE(module->Saves().AnyOnItsWay());
        Menu("FileCloseItem");
        ASSERT_TRUE(module) << "freed once its save is there";

        ChangeOutside("a.txt", "theirs");
        EXPECT_EQ(module->Saves().WaitingForTheSaves(), 2u) << "the close and one check wait for the save";
        held.Release();
        WaitFor([&] { return !module; });
        ReturnToWindow();
        EXPECT_FALSE(IsOpen("a.txt"));
    });
}

// A plug-in's Save All, and its save of one file, answer once the files are on the disk, however busy the writer is
// with what came before: the files show as saved then, and hold what the user typed.
TEST_F(FileMenu, APluginsSavesAnswerWithTheFilesSavedWhileTheWriterIsBusy) {
    const std::string file = Write("a.txt", "old");
    Run({"-NS", file}, [&] {
        const std::function<bool()> saves[] = {[] { return Service<IOTAModuleServices>()->SaveAll(); },
                                               [&] { return Service<IOTAActionServices>()->SaveFile(file); }};
        for (const auto& save : saves) {
            Prepend("a.txt", "my ");
            {
                const THeldWritesAside held(Path("Busy.txt"));
                EXPECT_TRUE(save());
                EXPECT_FALSE(FindDocModule(file)->GetModified());
                EXPECT_FALSE(FindDocModule(file)->Saves().AnyOnItsWay());
            }
            EXPECT_EQ(Read("a.txt"), TextOf("a.txt"));
        }
        EXPECT_EQ(Read("a.txt"), "my my old");
    });
}

// A unit's form changed elsewhere is what the question names, not the unit: Yes reads the new form into the same
// module, and the Design page that the user was on shows it; No keeps the form that the user has, and the question
// comes again only once the file changes again.
TEST_F(FileMenu, AUnitsFormChangedOutsideIsNamedAndReadAgainIntoItsModule) {
    const std::string unit = WritePanel(), form = Path("panel/Panel.sfm");
    const auto formText = PanelForm;
    const std::string formChanged = Concat({"Module ", form, "'s time/date changed. Reload?"});
    Run({"-NS", unit}, [&] {
        WaitForDesignLibrary();
        auto& views = Get<QTabBar>("ViewBar");
        const auto page = [&views] {
            Settle();
            return FromQt(views.tabText(views.currentIndex()));
        };
        const auto designShows = [&](std::string_view tag) {
            WaitFor([&] { return page() == "Design" && ActiveRoot(); });
            EXPECT_THAT(ActiveRoot()->GetStream(true), HasSubstr(Concat({"Tag = ", tag})));
        };
        // F12 turns to the Design page where the editor shows the code.
        if (page() != "Design")
            Press("F12");
        designShows("7");
        TDocModule* module = FindDocModule(unit);
        ASSERT_TRUE(module);

        AnswerReload(WriteOutside("panel/Panel.sfm", formText("9")));
        designShows("9");
        EXPECT_EQ(FindDocModule(unit), module);
        EXPECT_EQ(module->GetFileName(), unit);
        EXPECT_FALSE(module->GetModified());

        // On the Code page, the user stays on the code.
        Press("F12");
        WaitFor([&] { return page() == "Code"; });
        AnswerReload(WriteOutside("panel/Panel.sfm", formText("10")));
        EXPECT_EQ(page(), "Code");
        Press("F12");
        designShows("10");

        ExpectMessage(formChanged, "NoButton");
        ChangeOutside("panel/Panel.sfm", formText("11"));
        WaitForDialogs();
        ReturnToWindow();
        ReturnToWindow();
        designShows("10");

        AnswerReload(WriteOutside("panel/Panel.sfm", formText("12")));
        designShows("12");

        // Both changed: the question names the unit, and one answer goes for both files.
        const auto changeBoth = [&](std::string_view tag) {
            const std::string source = Concat({Read("panel/Panel.pas"), "{ Changed elsewhere. }\n"});
            WriteOutside("panel/Panel.sfm", formText(tag));
            WriteOutside("panel/Panel.pas", source);
        };
        ExpectMessage(Concat({"Module ", unit, "'s time/date changed. Reload?"}), "NoButton");
        changeBoth("13");
        ReturnToWindow();
        WaitForDialogs();
        ReturnToWindow();
        designShows("12");

        changeBoth("14");
        AnswerReload(unit);
        designShows("14");
        EXPECT_THAT(module->GetEditorBuffer(unit)->GetText(),
                    HasSubstr("{ Changed elsewhere. }\n{ Changed elsewhere. }"));
    });
}

// A form changed elsewhere while the user works in another file is read again behind it: the file in front stays in
// front, and the unit shows the new form on its Design page once the user turns to it.
TEST_F(FileMenu, AUnitsFormChangedOutsideBehindAnotherFileIsReadAgainWhereItIs) {
    const std::string unit = WritePanel();
    const std::string notes = Write("Notes.pas", "unit Notes;\n\ninterface\n\nimplementation\n\nend.\n");
    Run({"-NS", unit, notes}, [&] {
        WaitForDesignLibrary();
        const auto designShows = [&](std::string_view tag) {
            WaitFor([&] {
                return InFront("TabControl").starts_with("Panel") && InFront("ViewBar") == "Design" && ActiveRoot();
            });
            EXPECT_THAT(ActiveRoot()->GetStream(true), HasSubstr(Concat({"Tag = ", tag})));
        };
        ClickFileTab("Panel");
        if (InFront("ViewBar") != "Design")
            Press("F12");
        designShows("7");
        ClickFileTab("Notes");
        WaitFor([] { return InFront("TabControl").starts_with("Notes"); });
        Prepend("Notes.pas", "{ Mine. }\n");

        AnswerReload(WriteOutside("panel/Panel.sfm", PanelForm("9")));
        EXPECT_THAT(InFront("TabControl"), StartsWith("Notes"));
        EXPECT_EQ(InFront("ViewBar"), "Code");
        // What the IDE works on is still the file in front: Save saves it.
        Menu("FileSaveItem");
        EXPECT_THAT(Read("Notes.pas"), StartsWith("{ Mine. }\n"));
        ClickFileTab("Panel");
        designShows("9");
    });
}

// A unit's form file deleted elsewhere is no change to read, as the unit's source would not be: the IDE asks nothing
// and the user keeps the form they have, which saving writes again. Put back, the file is a change again.
TEST_F(FileMenu, AUnitsFormDeletedOutsideIsKeptAndWrittenAgainBySaving) {
    const std::string unit = WritePanel(), form = Path("panel/Panel.sfm");
    Run({"-NS", unit}, [&] {
        WaitForDesignLibrary();
        const auto designShows = [&](std::string_view tag) {
            WaitFor([&] { return InFront("ViewBar") == "Design" && ActiveRoot(); });
            EXPECT_THAT(ActiveRoot()->GetStream(true), HasSubstr(Concat({"Tag = ", tag})));
        };
        if (InFront("ViewBar") != "Design")
            Press("F12");
        designShows("7");

        ASSERT_TRUE(DeleteFile(form));
        ReturnToWindow();
        ReturnToWindow();
        designShows("7");
        // The unit's source deleted too: still nothing to read.
        ASSERT_TRUE(DeleteFile(unit));
        ReturnToWindow();
        designShows("7");

        Prepend("panel/Panel.pas", "{ Kept. }\n");
        Menu("FileSaveItem");
        // Saved once it is on the disk.
        WaitFor([&] { return !FindDocModule(unit)->GetModified(); });
        ASSERT_TRUE(FileExists(form));
        EXPECT_THAT(Read("panel/Panel.sfm"), HasSubstr("PanelForm"));
        EXPECT_THAT(Read("panel/Panel.pas"), StartsWith("{ Kept. }\n"));
        ReturnToWindow();
        designShows("7");

        AnswerReload(WriteOutside("panel/Panel.sfm", PanelForm("9")));
        designShows("9");
    });
}

// A unit whose files are both deleted elsewhere is the user's last copy of them: the IDE asks nothing as the user
// comes back, Save can write it again, and closing asks as for a modified unit; Yes writes both files back.
TEST_F(FileMenu, AUnitWhoseFilesAreDeletedOutsideIsTheLastCopyAndClosingAsksToSaveIt) {
    const std::string unit = WritePanel(), form = Path("panel/Panel.sfm");
    const std::string source = Read("panel/Panel.pas");
    Run({"-NS", unit}, [&] {
        WaitForDesignLibrary();
        if (InFront("ViewBar") != "Design")
            Press("F12");
        WaitFor([&] { return InFront("ViewBar") == "Design" && ActiveRoot(); });
        TDocModule* module = FindDocModule(unit);
        ASSERT_TRUE(module);
        EXPECT_FALSE(module->GetModified());
        WaitFor([] { return !FindItem("FileSaveItem")->isEnabled(); });

        ASSERT_TRUE(DeleteFile(form));
        ASSERT_TRUE(DeleteFile(unit));
        ReturnToWindow();
        ReturnToWindow();
        EXPECT_TRUE(module->GetModified());
        WaitFor([] { return FindItem("FileSaveItem")->isEnabled(); });
        EXPECT_TRUE(FindEditBuffer(unit)->GetIsModified());
        // Until then a kill would find both in the set of unsaved work.
        WaitFor([&] { return ContainsStr(LiveSets(), unit) && ContainsStr(LiveSets(), form); });

        ExpectMessage("Save changes to Panel.pas?", "YesButton");
        Menu("FileCloseItem");
        WaitForDialogs();
        WaitFor([&] { return !IsOpen("panel/Panel.pas"); });
        WaitFor(host::RecoveryCopiesSettled);
        EXPECT_THAT(LiveSets(), Not(HasSubstr("Panel")));
        ASSERT_TRUE(FileExists(unit));
        ASSERT_TRUE(FileExists(form));
        EXPECT_EQ(Read("panel/Panel.pas"), source);
        EXPECT_THAT(Read("panel/Panel.sfm"), AllOf(HasSubstr("PanelForm"), HasSubstr("Tag = 7")));
    });
}

TEST_F(FileMenu, ALargeFileOpensBehindProgressAndCancelOpensNothing) {
    std::string large;
    for (int line = 0; large.size() < 20 << 20; ++line)
        large += Format("  Total := Total + %d;\n", line);
    Write("Large.pas", large);
    Run({"-NS"}, [&] {
        ExpectCancelledProgress(Path("Large.pas"), "Opening Large.pas");
        Menu("File|Open...");
        EXPECT_FALSE(IsOpen("Large.pas"));
        EXPECT_EQ(FindTopEditView(), nullptr);

        // The main window goes on while the file is read.
        ExpectFileDialog({Path("Large.pas")});
        Tolerate("LoadingDialog");
        Menu("File|Open...");
        WaitFor([&] { return IsOpen("Large.pas"); });
        // Copying and comparing the 20 MB is the test's own work, which holds the IDE up in nothing.
        Aside([&] { EXPECT_EQ(TextOf("Large.pas"), large); });

        // Reopened from the File menu, it is read the same way.
        Menu("FileCloseItem");
        ASSERT_FALSE(IsOpen("Large.pas"));
        Menu(Format("File|Reopen|%x ", ClosedProjectList.Capacity()));
        WaitFor([&] { return IsOpen("Large.pas"); });
        Aside([&] { EXPECT_EQ(TextOf("Large.pas"), large); });
    });

    // Named on the command line, it is read the same way.
    ExpectCancelledProgress("", "");
    Run({"-NS", Path("Large.pas")}, [&] {
        WaitForDialogs();
        EXPECT_FALSE(IsOpen("Large.pas"));
    });
    Tolerate("LoadingDialog");
    Run({"-NS", Path("Large.pas")}, [&] {
        WaitFor([&] { return IsOpen("Large.pas"); });
        Aside([&] { EXPECT_EQ(TextOf("Large.pas"), large); });
    });

    // Ended by the system while it reads, the IDE goes at once.
    Run({"-NS"}, [&] {
        ExpectFileDialog({Path("Large.pas")});
        FindItem("File|Open...")->trigger();
        ASSERT_TRUE(Get("LoadingDialog").isVisible());
        kill(getpid(), SIGTERM);
        WaitFor([] { return !MainWindow().isVisible(); });
    });
}

// The reading thread tells whether the bytes are UTF-8, which the main thread no longer reads them again to learn: a
// large file of another encoding still opens converted.
TEST_F(FileMenu, ALargeFileReadAheadOpensInItsOwnEncoding) {
    std::string large;
    for (int line = 0; large.size() < 20 << 20; ++line)
        large += Format("  Total := Total + %d;\n", line);
    Write("Large.pas", large + "  // caf\xE9\n");
    Tolerate("LoadingDialog");
    Run({"-NS", Path("Large.pas")}, [&] {
        WaitFor([&] { return IsOpen("Large.pas"); });
        Aside([&] { EXPECT_EQ(TextOf("Large.pas"), large + "  // café\n"); });
    });
}

// The reading thread converts it, and the main thread takes the text: saved again, the file is written back in its
// own encoding, byte for byte.
TEST_F(FileMenu, ALargeFileReadAheadIsSavedBackInItsOwnEncoding) {
    std::string large;
    for (int line = 0; large.size() < 20 << 20; ++line)
        large += Format("  Total := Total + %d;\n", line);
    const std::string text = large + "  // café 語\n", latin = large + "  // caf\xE9\n";
    const auto marked = [&](TEncoding encoding, std::string_view text) {
        return Concat({Preamble(encoding), Encode(text, encoding)});
    };
    const struct {
        std::string stored, text, saved;
    } cases[] = {
        {latin, large + "  // café\n", "{}" + latin},
        {marked(TEncoding::Utf16LE, text), text, marked(TEncoding::Utf16LE, "{}" + text)},
        {marked(TEncoding::Utf8, text), text, marked(TEncoding::Utf8, "{}" + text)},
    };
    for (const auto& [stored, text, saved] : cases) {
        Write("Large.pas", stored);
        Tolerate("LoadingDialog");
        Run({"-NS", Path("Large.pas")}, [&] {
            WaitFor([&] { return IsOpen("Large.pas"); });
            Aside([&] { EXPECT_EQ(TextOf("Large.pas"), text); });
            Prepend("Large.pas", "{}");
            Menu("FileSaveItem");
            Aside([&] { EXPECT_TRUE(Read("Large.pas") == saved) << "the file as saved differs"; });
        });
    }
}

// Saved, a large file in another encoding is converted and written aside while the user types on: the file holds the
// text as it was at Save, and what was typed since stays to be saved. A disk too full for it shows why, and leaves
// the file as it was and the text modified.
TEST_F(FileMenu, ALargeFileInAnotherEncodingIsConvertedAsideAsItIsSaved) {
    const auto [large, latin] = LargeInLatin();
    Write("Large.pas", latin);
    Tolerate("LoadingDialog");
    Run({"-NS", Path("Large.pas")}, [&] {
        WaitFor([&] { return IsOpen("Large.pas"); });
        Prepend("Large.pas", "{}");
        Menu("FileSaveItem");
        Prepend("Large.pas", "{typed}");
        Aside([&] { EXPECT_TRUE(Read("Large.pas") == "{}" + latin) << "the file as saved differs"; });
        Settle();
        EXPECT_THAT(Title(), StartsWith("Large* - "));
        ExpectMessage("Save changes to Large.pas?", "YesButton");
        Menu("FileCloseItem");
        WaitFor([&] { return !IsOpen("Large.pas"); });
    });
    EXPECT_TRUE(Read("Large.pas") == "{typed}{}" + latin) << "the file as saved on closing differs";

    const bool mounted = OpenedOnAFullDisk(latin, [&] {
        Prepend("full/Large.pas", "{}");
        ExpectMessage(std::strerror(ENOSPC));
        Menu("FileSaveItem");
        WaitForDialogs();
        Settle();
        EXPECT_THAT(Title(), StartsWith("Large* - "));
        ExpectMessage("Save changes to Large.pas?", "NoButton");
    });
    if (!mounted)
        GTEST_SKIP() << "No disk of its own can be mounted here";
}

// Closed right after its save, while the file is still being converted and written aside, a large file leaves the
// window at once, and its document goes once the file is on the disk. Where the disk is too full for it, the failure
// is shown and the file opens again with its text modified, rather than being lost with the document.
TEST_F(FileMenu, ALargeFileClosedWhileItsSaveIsWrittenAsideLeavesAtOnce) {
    const auto [large, latin] = LargeInLatin();
    // The thread that writes aside is kept busy while the file is saved and closed: a close that waited for the save
    // would never return.
    const auto saveAndClose = [&](const std::string& name, const std::function<void()>& close) {
        const THeldWritesAside held(Path("Busy.txt"));
        Prepend(name, "{}");
        Menu("FileSaveItem");
        close();
        const TDocModule* module = FindDocModule(Path(name));
        ASSERT_TRUE(module) << "the document went before its file was on the disk";
        EXPECT_TRUE(module->IsClosed);
        EXPECT_FALSE(FindTopEditView()) << "the page is still shown";
    };
    Write("Large.pas", latin);
    Tolerate("LoadingDialog");
    Run({"-NS", Path("Large.pas")}, [&] {
        WaitFor([&] { return IsOpen("Large.pas"); });
        saveAndClose("Large.pas", [&] { Menu("FileCloseItem"); });
        WaitFor([&] { return !FindDocModule(Path("Large.pas")); });
        Aside([&] { EXPECT_TRUE(Read("Large.pas") == "{}" + latin) << "the file as saved differs"; });
    });

    const bool mounted = OpenedOnAFullDisk(latin, [&] {
        ExpectMessage(std::strerror(ENOSPC));
        // Closed from its page in the editor.
        saveAndClose("full/Large.pas", [&] {
            GetTopEditWindow().findChild<QAction*>("ecClosePageAction")->trigger();
            Settle();
        });
        WaitFor([&] { return FindTopEditView(); });
        EXPECT_FALSE(FindDocModule(Path("full/Large.pas"))->IsClosed);
        WaitForDialogs();
        EXPECT_THAT(Title(), StartsWith("Large* - "));
        Aside([&] { EXPECT_TRUE(TextOf("full/Large.pas") == "{}" + large + "  // café\n"); });
        ExpectMessage("Save changes to Large.pas?", "NoButton");
    });
    if (!mounted)
        GTEST_SKIP() << "No disk of its own can be mounted here";
}

/// A project opened in a group of its own, or a new group, closes the open group as Close All does: once the saves
/// that the user asked for have reached the disk, the window answering meanwhile, and the project or group opens then;
/// a user who sees it open finds the first project's files saved and closed.
TEST_F(FileMenu, ANewGroupOrAProjectOpenedInOneComesOnceTheOpenGroupsSavesAreOnTheDisk) {
    Write("other/Other.dpr", "program Other;\n\nbegin\nend.\n");
    Run({"-NS", Write("app/App.dpr", "program App;\n\nbegin\nend.\n")}, [&] {
        WaitFor([&] { return IsOpen("app/App.dpr") && FindTopEditView(); });
        Prepend("app/App.dpr", "{ saved } ");
        THeldWritesAside held(Path("Busy.txt"));
        const uint64_t syncs = MainThreadDiskSyncs();
        ExpectFileDialog({Path("other/Other.dpr")});
        ExpectMessage("Save changes to", "YesButton");
        Menu("FileOpenProjectItem");
        WaitForDialogs();
        Settle();
        EXPECT_EQ(MainThreadDiskSyncs(), syncs) << "the open waited for the disk";
        EXPECT_THAT(ReadFile(Path("app/App.dpr")), StartsWith("{ saved } "));
        ASSERT_TRUE(IsOpen("app/App.dpr")) << "closed before the save was on the disk";
        EXPECT_FALSE(IsOpen("other/Other.dpr"));
        ASSERT_TRUE(FindTopEditView());

        held.Release();
        WaitFor([&] { return IsOpen("other/Other.dpr"); });
        EXPECT_FALSE(IsOpen("app/App.dpr"));
        EXPECT_EQ(MainProjectGroup().GetItemCount(), 1);
        EXPECT_THAT(ReadFile(Path("app/App.dpr")), StartsWith("{ saved } "));

        // What File > New makes, chosen while the save that its close asks for is held from the disk, waits for it,
        // the window going on, with the file still open; then the disk is let go.
        const auto newWhileTheSaveIsHeld = [&](std::string_view item, std::string_view open, std::string_view what) {
            held.Hold(Path("Busy.txt"));
            ExpectMessage("Save changes to", "YesButton");
            Menu(item);
            WaitForDialogs();
            Settle();
            EXPECT_EQ(MainThreadDiskSyncs(), syncs) << what << " waited for the disk";
            ASSERT_TRUE(IsOpen(open)) << "closed before the save was on the disk";
            held.Release();
        };

        // So does a new group.
        Prepend("other/Other.dpr", "{ saved } ");
        ASSERT_NO_FATAL_FAILURE(newWhileTheSaveIsHeld("File|New|Project Group", "other/Other.dpr", "the new group"));
        WaitFor([&] { return !IsOpen("other/Other.dpr"); });
        WaitFor([&] { return MainProjectGroup().HasProjectGroup(); });
        EXPECT_EQ(MainProjectGroup().GetItemCount(), 0);
        EXPECT_THAT(ReadFile(Path("other/Other.dpr")), StartsWith("{ saved } "));

        // And a new project.
        ExpectFileDialog({Path("app/App.dpr")});
        Menu("FileOpenProjectItem");
        WaitFor([&] { return IsOpen("app/App.dpr") && FindTopEditView(); });
        Prepend("app/App.dpr", "{ again } ");
        ASSERT_NO_FATAL_FAILURE(
            newWhileTheSaveIsHeld("File|New|Console Application", "app/App.dpr", "the new project"));
        WaitFor([&] { return !IsOpen("app/App.dpr") && MainProjectGroup().GetItemCount() == 1; });
        EXPECT_THAT(ReadFile(Path("app/App.dpr")), StartsWith("{ again } "));
        ExpectMessage("Save changes to project", "NoButton");
    });
}

/// Close All saves what the user asks it to aside and closes once the saves have reached the disk: the window stays
/// live meanwhile, its files open, and what is typed then is asked about before they close.
TEST_F(FileMenu, CloseAllGoesOnOnceItsSavesAreOnTheDiskAndTheWindowAnswersMeanwhile) {
    Run({"-NS", Write("src/a.txt", "a"), Write("src/b.txt", "b")}, [&] {
        WaitFor([&] { return IsOpen("src/a.txt") && IsOpen("src/b.txt") && FindTopEditView(); });
        Prepend("src/a.txt", "new ");
        Prepend("src/b.txt", "new ");
        // The thread that makes files durable is kept busy: a close that waited for the saves would make them itself.
        THeldWritesAside held(Path("Busy.txt"));
        const uint64_t syncs = MainThreadDiskSyncs();
        ExpectMessage("Save changes to", "YesButton");
        ExpectMessage("Save changes to", "YesButton");
        Menu("FileCloseAllItem");
        WaitForDialogs();
        Settle();
        EXPECT_EQ(MainThreadDiskSyncs(), syncs) << "Close All waited for the disk";
        EXPECT_EQ(ReadFile(Path("src/a.txt")) + ReadFile(Path("src/b.txt")), "new anew b");
        ASSERT_TRUE(IsOpen("src/a.txt") && IsOpen("src/b.txt")) << "closed before the saves were on the disk";
        EXPECT_FALSE(FindDocModule(Path("src/a.txt"))->IsClosed);
        ASSERT_TRUE(FindTopEditView()) << "the pages went before the saves were on the disk";

        // The window answers a key; the page it reached is asked about once the saves are there.
        Type("x");
        EXPECT_THAT(TextOf("src/a.txt") + TextOf("src/b.txt"), HasSubstr("x"));
        ExpectMessage("Save changes to", "NoButton");
        held.Release();
        WaitFor([&] { return !IsOpen("src/a.txt") && !IsOpen("src/b.txt"); });
        EXPECT_FALSE(FindTopEditView());

        // A save that cannot reach the disk is shown once, and everything stays open, its file modified.
        ExpectFileDialog({Path("src/a.txt")});
        Menu("FileOpenItem");
        WaitFor([&] { return IsOpen("src/a.txt") && FindTopEditView(); });
        Prepend("src/a.txt", "lost ");
        held.Hold(Path("Busy.txt"));
        const auto failing = FailSavesOf(Path("src/a.txt"), TSaveStep::Sync, EIO);
        ExpectMessage("Save changes to", "YesButton");
        Menu("FileCloseAllItem");
        ExpectMessage(std::strerror(EIO));
        held.Release();
        WaitForDialogs();
        Settle();
        ASSERT_TRUE(IsOpen("src/a.txt"));
        EXPECT_FALSE(FindDocModule(Path("src/a.txt"))->IsClosed);
        EXPECT_TRUE(FindDocModule(Path("src/a.txt"))->GetModified());
        EXPECT_TRUE(FindTopEditView());
        EXPECT_EQ(Read("src/a.txt"), "new a");
        ExpectMessage("Save changes to", "NoButton");
    });
    EXPECT_EQ(Read("src/a.txt") + Read("src/b.txt"), "new anew b");
    EXPECT_THAT(ListDirectory(Path("src"), ".*"), testing::IsEmpty());
}

/// What the user opens while Close All waits for its saves opens once Close All has closed what was open when it was
/// chosen, in the order chosen: Close All never closes a file or a project that came after it, nor asks twice.
TEST_F(FileMenu, WhatIsOpenedWhileCloseAllWaitsForTheDiskComesAfterItAndStaysOpen) {
    Write("src/c.txt", "c");
    Write("other/Other.dpr", "program Other;\n\nbegin\nend.\n");
    Run({"-NS", Write("src/a.txt", "a"), Write("src/b.txt", "b")}, [&] {
        WaitFor([&] { return IsOpen("src/a.txt") && IsOpen("src/b.txt") && FindTopEditView(); });
        Prepend("src/a.txt", "new ");
        THeldWritesAside held(Path("Busy.txt"));
        const uint64_t syncs = MainThreadDiskSyncs();
        ExpectMessage("Save changes to", "YesButton");
        Menu("FileCloseAllItem");
        WaitForDialogs();
        // At once, the user opens another file.
        ExpectFileDialog({Path("src/c.txt")});
        Press("Ctrl+O");
        WaitForDialogs();
        Settle();
        EXPECT_EQ(MainThreadDiskSyncs(), syncs) << "the window waited for the disk";
        ASSERT_TRUE(IsOpen("src/a.txt") && IsOpen("src/b.txt")) << "closed before the save was on the disk";
        held.Release();
        WaitFor([&] { return !IsOpen("src/a.txt") && !IsOpen("src/b.txt") && IsOpen("src/c.txt"); });
        Settle();
        ASSERT_TRUE(IsOpen("src/c.txt")) << "Close All closed the file opened after it";
        EXPECT_FALSE(FindDocModule(Path("src/c.txt"))->IsClosed);
        ASSERT_TRUE(FindTopEditView());
        EXPECT_EQ(Read("src/a.txt"), "new a");

        // So does a project opened at once after Close All, and a file opened after that, in that order.
        Prepend("src/c.txt", "new ");
        held.Hold(Path("Busy.txt"));
        ExpectMessage("Save changes to", "YesButton");
        Menu("FileCloseAllItem");
        WaitForDialogs();
        ExpectFileDialog({Path("other/Other.dpr")});
        Press("Ctrl+F11");
        ExpectFileDialog({Path("src/a.txt")});
        Press("Ctrl+O");
        WaitForDialogs();
        Settle();
        ASSERT_TRUE(IsOpen("src/c.txt")) << "closed before the save was on the disk";
        EXPECT_FALSE(IsOpen("src/a.txt"));
        held.Release();
        WaitFor([&] { return !IsOpen("src/c.txt") && IsOpen("other/Other.dpr") && IsOpen("src/a.txt"); });
        Settle();
        EXPECT_TRUE(IsOpen("other/Other.dpr") && IsOpen("src/a.txt")) << "Close All closed what came after it";
        EXPECT_EQ(Read("src/c.txt"), "new c");

        // A build chosen at once after Close All does not start behind it, on the project that it closes.
        Prepend("other/Other.dpr", "{ saved } ");
        held.Hold(Path("Busy.txt"));
        ExpectMessage("Save changes to", "YesButton");
        Menu("FileCloseAllItem");
        WaitForDialogs();
        Press("Ctrl+F9");
        EXPECT_FALSE(BuildInProgress()) << "the build waits to start on the project that Close All closes";
        held.Release();
        WaitFor([&] { return !IsOpen("other/Other.dpr") && !IsOpen("src/a.txt"); });
        Settle();
        EXPECT_FALSE(BuildInProgress());
        EXPECT_FALSE(FileExists(Path("other/Other")));
        EXPECT_THAT(Read("other/Other.dpr"), StartsWith("{ saved } "));
    });
}

/// Exit chosen while a save is on its way ends the IDE once the save is on the disk, the window answering meanwhile: a
/// key typed then is asked about before the IDE ends, once, and nothing of either is lost.
TEST_F(FileMenu, ExitWhileASaveIsOnItsWayEndsOnceItIsOnTheDiskAndLosesNothing) {
    Run({"-NS", Write("src/a.txt", "a")}, [&] {
        WaitFor([&] { return IsOpen("src/a.txt") && FindTopEditView(); });
        Prepend("src/a.txt", "new ");
        THeldWritesAside held(Path("Busy.txt"));
        const uint64_t syncs = MainThreadDiskSyncs();
        Press("Ctrl+S");
        Menu("FileExitItem");
        EXPECT_EQ(MainThreadDiskSyncs(), syncs) << "Exit waited for the disk";
        ASSERT_TRUE(MainWindow().isVisible()) << "the IDE ended before the save was on the disk";
        Press("Ctrl+End");
        Type("x");
        EXPECT_EQ(TextOf("src/a.txt"), "new ax");
        ExpectMessage("Save changes to", "YesButton");
        held.Release();
        WaitFor([&] { return !MainWindow().isVisible(); });
        WaitForDialogs();
    });
    EXPECT_EQ(Read("src/a.txt"), "new ax");
    EXPECT_THAT(ListDirectory(Path("src"), ".*"), testing::IsEmpty());
}

/// What File > New creates while Close All waits for its saves comes once Close All has closed the project, in the
/// order chosen, whether from the menu or from New Items: it goes into no project that Close All closes, and stays.
TEST_F(FileMenu, WhatIsCreatedWhileCloseAllWaitsForTheDiskComesAfterItAndStaysOpen) {
    const auto newUnits = [] {
        return std::ranges::count_if(ModuleList(), [](TDocModule* module) {
            return module->IsUnnamed && !module->IsClosed && SameText(ExtractFileExt(module->GetFileName()), ".pas");
        });
    };
    Run({"-NS", Write("app/App.dpr", "program App;\n\nbegin\nend.\n")}, [&] {
        WaitFor([&] { return IsOpen("app/App.dpr") && FindTopEditView(); });
        THeldWritesAside held(Path("Busy.txt"));
        CloseAllBehindItsSave("app/App.dpr");
        // At once, the user asks for a new unit, and another from New Items.
        Menu("File|New|Unit");
        ExpectDialog("New Items", [](QWidget&) { PickNewItem("Unit", "Unit"); });
        Menu("FileNewOtherItem");
        WaitForDialogs();
        Settle();
        ASSERT_TRUE(IsOpen("app/App.dpr")) << "closed before the save was on the disk";
        EXPECT_EQ(newUnits(), 0) << "created before the close, into the project that it closes";
        held.Release();
        WaitFor([&] { return !IsOpen("app/App.dpr") && newUnits() == 2; });
        Settle();
        EXPECT_EQ(newUnits(), 2) << "Close All closed what was created after it";
        EXPECT_FALSE(IsOpen("app/App.dpr"));
        EXPECT_THAT(ReadFile(Path("app/App.dpr")), StartsWith("{ saved } "));
        // The IDE asks about them as it ends, as it does about any new unit.
        ExpectMessage("Save changes to Unit2.pas?", "NoButton");
        ExpectMessage("Save changes to Unit1.pas?", "NoButton");
    });
}

/// A project picked in New Items starts a group of its own, as File > New's projects do, even when a project that the
/// user opened behind Close All has come in a group of its own while the dialog was up: it does not join that group.
TEST_F(FileMenu, AProjectFromNewItemsStartsItsOwnGroupThoughAGroupCameBehindACloseWhileTheDialogWasUp) {
    Write("other/Other.dpr", "program Other;\n\nbegin\nend.\n");
    Run({"-NS", Write("app/App.dpr", "program App;\n\nbegin\nend.\n")}, [&] {
        WaitFor([&] { return IsOpen("app/App.dpr") && FindTopEditView(); });
        THeldWritesAside held(Path("Busy.txt"));
        CloseAllBehindItsSave("app/App.dpr");
        ExpectFileDialog({Path("other/Other.dpr")});
        Press("Ctrl+F11");
        WaitForDialogs();
        ExpectDialog("New Items", [&](QWidget&) {
            // The close ends, and the project opened behind it comes, while the user looks for the item.
            held.Release();
            WaitFor([&] { return !IsOpen("app/App.dpr") && IsOpen("other/Other.dpr"); });
            PickNewItem("Console", "Console Application");
        });
        Menu("FileNewOtherItem");
        WaitForDialogs();
        WaitFor([&] { return !IsOpen("other/Other.dpr"); });
        EXPECT_EQ(MainProjectGroup().GetItemCount(), 1) << "the new project joined the group of the one opened before";
        ExpectMessage("Save changes to project", "NoButton");
    });
}

/// A new unit chosen while Exit waits for its saves is not created on an IDE that ends: it neither opens behind the
/// closed window nor asks to be saved.
TEST_F(FileMenu, WhatIsChosenFromFileNewWhileExitWaitsForTheDiskIsNotCreatedOnTheEndingIde) {
    Run({"-NS", Write("app/App.dpr", "program App;\n\nbegin\nend.\n")}, [&] {
        WaitFor([&] { return IsOpen("app/App.dpr") && FindTopEditView(); });
        Prepend("app/App.dpr", "{ saved } ");
        THeldWritesAside held(Path("Busy.txt"));
        ExpectMessage("Save changes to", "YesButton");
        Menu("FileExitItem");
        WaitForDialogs();
        Menu("File|New|Unit");
        Settle();
        ASSERT_TRUE(MainWindow().isVisible()) << "the IDE ended before the save was on the disk";
        held.Release();
        WaitFor([&] { return !MainWindow().isVisible(); });
        Settle();
        WaitForDialogs();
        EXPECT_EQ(std::ranges::count_if(ModuleList(),
                                        [](TDocModule* module) {
                                            return module->IsUnnamed &&
                                                   SameText(ExtractFileExt(module->GetFileName()), ".pas");
                                        }),
                  0)
            << "the unit was created behind the closed window";
    });
    EXPECT_THAT(Read("app/App.dpr"), StartsWith("{ saved } "));
}

TEST_F(FileMenu, ALargeFileThatTheDesktopReopensIsReadBehindProgressToo) {
    std::string large;
    for (int line = 0; large.size() < 20 << 20; ++line)
        large += Format("  Total := Total + %d;\r\n", line);
    Write("Large.pas", large);
    Tolerate("LoadingDialog");
    Run({"-NS"}, [&] {
        EnvironmentOptions().AutoSaveDesktop.Set(true);
        Menu("File|New|Project Group");
        ExpectFileDialog({Path("All.groupproj")});
        Menu("FileSaveProjectGroupAsItem");
        ExpectFileDialog({Path("Large.pas")});
        Menu("File|Open...");
        WaitFor([&] { return IsOpen("Large.pas"); });
    });

    // The last group comes back with its desktop, and the large file of that desktop comes from the reading thread.
    // The text whole, read at once and compared, is the test's check and not the user's.
    Tolerate("LoadingDialog");
    Run({"-NS"}, [&] {
        WaitFor([&] { return IsOpen("Large.pas"); });
        Aside([&] { EXPECT_EQ(TextOf("Large.pas"), large); });
    });
    ExpectCancelledProgress("", "Opening Large.pas");
    Run({"-NS"}, [&] {
        WaitForDialogs();
        EXPECT_TRUE(FindDocModule(Path("All.groupproj")));
        EXPECT_FALSE(IsOpen("Large.pas"));
    });
}

TEST_F(FileMenu, SavesLeaveHistoryAndClosedFilesReturnAfterARestart) {
    Write("src/a.txt", "0\nsecond\nthird\n");
    Run({"-NS"}, [&] {
        ExpectFileDialog({Path("src/a.txt")});
        Menu("File|Open...");
        for (const char* digit : {"1", "2", "3"}) {
            Prepend("src/a.txt", digit);
            Menu("FileSaveItem");
        }
        Press("Down Down End Left");
        Press("Ctrl+K 4");
        Press("Up");
        EXPECT_EQ(View().GetBookmarkPos(4), (TOTACharPos{3, 4}));
        Menu("FileCloseItem");
        // Its last save may still be on its way to the disk, which the document waits for, closed.
        const TDocModule* closed = FindDocModule(Path("src/a.txt"));
        EXPECT_TRUE(!closed || closed->IsClosed);
        EXPECT_THAT(Title(), testing::Not(HasSubstr("a.txt")));
    });
    TStrings copies;
    for (const auto& copy : ListDirectory(Path("src/__history")))
        copies.push_back(copy.Name + " " + SplitLines(Read("src/__history/" + copy.Name)).front());
    std::ranges::sort(copies);
    EXPECT_THAT(copies, testing::ElementsAre("a.txt.~1~ 0", "a.txt.~2~ 10", "a.txt.~3~ 210"));
    Run({"-NS"}, [&] {
        Menu(Format("File|Reopen|%x ", ClosedProjectList.Capacity()));
        EXPECT_EQ(TextOf("src/a.txt"), "3210\nsecond\nthird\n");
        EXPECT_EQ(View().GetCursorPos(), (TOTAEditPos{5, 2}));
        EXPECT_EQ(View().GetBookmarkPos(4), (TOTACharPos{3, 4}));
    });
}

/// A file saved alone is written at once and reaches the disk aside: the window goes on, the file holds the new
/// text and the old one is its backup at once, and it shows as saved only once the new text is durable.
TEST_F(FileMenu, AFileSavedAloneShowsAsSavedOnceItIsOnTheDisk) {
    Run({"-NS", Write("src/a.txt", "old")}, [&] {
        // The thread that makes files durable is kept busy.
        THeldWritesAside held(Path("Busy.txt"));

        Prepend("src/a.txt", "new ");
        Menu("FileSaveItem");
        EXPECT_EQ(ReadFile(Path("src/a.txt")), "new old");
        EXPECT_THAT(Title(), StartsWith("a.txt* - "));
        EXPECT_EQ(ReadFile(Path("src/__history/a.txt.~1~")), "old");

        held.Release();
        WaitFor([&] { return !FindDocModule(Path("src/a.txt"))->GetModified(); });
        EXPECT_THAT(Title(), StartsWith("a.txt - "));
        EXPECT_THAT(ListDirectory(Path("src"), ".*"), testing::IsEmpty()) << "the kept old file is gone";
    });
}

// Another IDE that replaces files of the same folder holds it while the user saves: the window answers meanwhile and
// a timer fires, the file is as it was and shows as unsaved, and coming back to the window asks nothing of a change
// outside; once that IDE lets go the save ends, and the file shows as saved.
TEST_F(FileMenu, ASaveWhileAnotherIDEHoldsItsFolderLeavesTheWindowLiveAndEndsOnceThatIDELetsGo) {
    Run({"-NS", Write("src/a.txt", "old")}, [&] {
        WaitFor([&] { return IsOpen("src/a.txt") && FindTopEditView(); });
        // The other IDE's hold: a lock on the folder's lock file through a handle of its own.
        const int other = open(Path("src/.orvo-saving").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(other, 0);
        TFinally letGo([&] { close(other); });
        ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);

        Prepend("src/a.txt", "new ");
        // The main thread looks at the held lock once and holds the save back: one that waited for the other IDE
        // would look again and again.
        std::atomic<int> looks = 0;
        const auto looked = OnSaveStep(Path("src/a.txt"), TSaveStep::Wait, [&] {
            if (IsMainThread())
                ++looks;
        });
        Menu("FileSaveItem");
        EXPECT_LE(looks, 1) << "the main thread waited for the other IDE";
        bool fired = false;
        TTimer timer([&] { fired = true; });
        timer.StartOnce(TMilliseconds(10));
        WaitFor([&] { return fired; });
        EXPECT_EQ(ReadFile(Path("src/a.txt")), "old");
        EXPECT_THAT(Title(), StartsWith("a.txt* - "));
        ReturnToWindow();
        Settle();

        letGo.Dismiss();
        close(other);
        WaitFor([&] { return !FindDocModule(Path("src/a.txt"))->GetModified(); });
        EXPECT_EQ(ReadFile(Path("src/a.txt")), "new old");
        EXPECT_THAT(Title(), StartsWith("a.txt - "));
        ReturnToWindow();
        Settle();
    });
    EXPECT_EQ(Read("src/a.txt"), "new old");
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
        // It shows as saved once the file is on the disk.
        WaitFor([&] { return Title().starts_with("b.txt - "); });
    });
    EXPECT_EQ(Read("moved/a.txt"), "old");
    EXPECT_EQ(Read("b.txt"), "new old");
}

TEST_F(FileMenu, SavingWhereThereIsNoRoomOrNoRightShowsWhyAndKeepsBoth) {
    Write("locked/a.txt", "old");
    FileSetReadOnly(Path("locked"), true);
    Run({"-NS", Path("locked/a.txt")}, [&] {
        MeetPermissions();
        Prepend("locked/a.txt", "new ");
        ExpectMessage(std::strerror(EACCES));
        Menu("FileSaveItem");
        EXPECT_THAT(Title(), StartsWith("a.txt* - "));
        EXPECT_EQ(TextOf("locked/a.txt"), "new old");
        ExpectMessage("Save changes to a.txt?", "NoButton");
    });
    FileSetReadOnly(Path("locked"), false);
    EXPECT_EQ(Read("locked/a.txt"), "old");
    EXPECT_THAT(ListDirectory(Path("locked")), testing::SizeIs(1));

    const auto disk = FillDisk("full", "a.txt", "old");
    if (!disk)
        GTEST_SKIP() << "No disk of its own can be mounted here";
    Run({"-NS", Path("full/a.txt")}, [&] {
        Prepend("full/a.txt", "new ");
        ExpectMessage(std::strerror(ENOSPC));
        Menu("FileSaveItem");
        EXPECT_THAT(Title(), StartsWith("a.txt* - "));
        ExpectMessage("Save changes to a.txt?", "NoButton");
    });
    EXPECT_EQ(Read("full/a.txt"), "old");
    EXPECT_THAT(ListDirectory(Path("full")), testing::SizeIs(2)) << "no temporary file is left behind";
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
