#include "ui/FileTypes.h"

#include <gmock/gmock.h>

#include <QFileDialog>
#include <QFileSystemModel>
#include <QTest>
#include <QTreeView>
#include <filesystem>
#include <mutex>
#include <thread>

#include "base/Files.h"
#include "base/Threads.h"
#include "tests/support/Gui.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "ui/QtText.h"

namespace {

class FileTypes : public testing::Test {
protected:
    void SetUp() override {
        NeedApplication();
        WriteFile(FFolder / "Unit1.pas", "unit Unit1;");
        WriteFile(FFolder / "Unit2.pas", "unit Unit2;");
        WriteFile(FFolder / "Makefile", "all:");
        WriteFile(FFolder / "notes", "");
        WriteFile(FFolder / "tool", "#!/bin/sh");
        std::filesystem::permissions(FFolder / "tool", std::filesystem::perms::owner_exec,
                                     std::filesystem::perm_options::add);
        ForceDirectories(FFolder / "Sources");
    }

    /// Each name looked up, with what it is called.
    TFileTypes Counting() {
        return TFileTypes([this](const std::string& name) {
            const std::scoped_lock lock(FLock);
            ++FLookUps[name];
            // Only these two are named by the desktop.
            return TFileKind{name == "Makefile" ? "Makefile build file" : name == "file.pas" ? "type of file.pas" : ""};
        });
    }

    QString TypeOf(const TFileTypes& types, std::string_view name) const {
        return types.type(QFileInfo(ToQt(FFolder / name)));
    }

    TTempDirectory FFolder;
    std::mutex FLock;
    std::map<std::string, int> FLookUps;
};

// A folder is listed with a look-up for each kind of name rather than for each file, and none for a folder; names that
// say nothing are programs or other files by what they may do.
TEST_F(FileTypes, EachSuffixAndEachNameWithoutOneIsLookedUpOnce) {
    const TFileTypes types = Counting();
    EXPECT_EQ(FromQt(TypeOf(types, "Unit1.pas")), "type of file.pas");
    EXPECT_EQ(FromQt(TypeOf(types, "Unit2.pas")), "type of file.pas");
    EXPECT_EQ(FromQt(TypeOf(types, "Makefile")), "Makefile build file");
    EXPECT_EQ(FromQt(TypeOf(types, "Makefile")), "Makefile build file");
    EXPECT_EQ(FromQt(TypeOf(types, "Sources")), "Folder");
    TypeOf(types, "notes");
    TypeOf(types, "tool");
    types.icon(QFileInfo(ToQt(FFolder / "Unit1.pas")));
    EXPECT_THAT(FLookUps, testing::UnorderedElementsAre(testing::Pair("file.pas", 1), testing::Pair("Makefile", 1),
                                                        testing::Pair("notes", 1), testing::Pair("/other", 1),
                                                        testing::Pair("tool", 1), testing::Pair("/program", 1)));
}

// Qt asks from its folder reader's thread as well as from the main thread.
TEST_F(FileTypes, ThreadsAskingAtOnceLookASuffixUpOnce) {
    const TFileTypes types = Counting();
    std::vector<std::jthread> threads;
    for (int thread = 0; thread < 4; ++thread)
        threads.emplace_back([&] {
            for (int time = 0; time < 100; ++time)
                EXPECT_EQ(FromQt(TypeOf(types, time % 2 ? "Unit1.pas" : "Unit2.pas")), "type of file.pas");
        });
    threads.clear();
    EXPECT_THAT(FLookUps, testing::ElementsAre(testing::Pair("file.pas", 1)));
}

// The folder reader's thread may take long over a look-up, as the desktop's database reads a type's file: the main
// thread goes on with other names, and with the same name it looks that up itself; other threads wait for it.
TEST_F(FileTypes, TheMainThreadNeverWaitsForALookUpOfAnotherThread) {
    using namespace std::chrono_literals;
    std::atomic<bool> reading = false, letGo = false;
    std::atomic<int> readerLookUps = 0;
    const TFileTypes types([&](const std::string& name) {
        if (!IsMainThread() && name == "file.pas") {
            ++readerLookUps;
            reading = true;
            while (!letGo)
                std::this_thread::sleep_for(1ms);
        }
        return TFileKind{name == "Makefile" ? "Makefile build file" : name == "file.pas" ? "type of file.pas" : ""};
    });
    std::jthread reader([&] { TypeOf(types, "Unit1.pas"); });
    while (!reading)
        std::this_thread::sleep_for(1ms);
    std::jthread waiter([&] { EXPECT_EQ(FromQt(TypeOf(types, "Unit2.pas")), "type of file.pas"); });
    std::atomic<bool> answered = false, heldTooLong = false;
    std::jthread watch([&] {
        for (int waited = 0; waited < 5000 && !answered; ++waited)
            std::this_thread::sleep_for(1ms);
        heldTooLong = !answered;
        letGo = true;
    });
    EXPECT_EQ(FromQt(TypeOf(types, "Makefile")), "Makefile build file");
    EXPECT_EQ(FromQt(TypeOf(types, "Unit2.pas")), "type of file.pas");
    answered = true;
    EXPECT_FALSE(heldTooLong) << "the main thread waited for the folder reader's look-up";
    letGo = true;
    reader.join();
    waiter.join();
    EXPECT_EQ(readerLookUps, 1) << "a thread that is not the main one waits for the look-up under way";
}

// The program's own names stand for the suffixes that the desktop does not know, in any case, and only for those.
TEST_F(FileTypes, TheProgramsOwnTypesNameWhatTheDesktopDoesNotKnow) {
    TFileTypes types;
    types.NameOwnTypes({{"pp", "Sarvik File"}, {"SPR", "Sarvik program"}, {"sfm", "Form file"}, {"txt", "Ours"}});
    const std::string other = FromQt(TypeOf(types, "notes"));
    const std::pair<std::string_view, std::string> cases[] = {
        {"Unit3.pp", "Sarvik File"},
        {"Demo.Main.PP", "Sarvik File"},
        {"Demo.spr", "Sarvik program"},
        {"Unit3.sfm", "Form file"},
        {"read.txt", TFileTypes::ReadFileKind("file.txt").Type},
        {"Unit3.unknown-to-both", other},
    };
    for (const auto& [name, type] : cases)
        WriteFile(FFolder / name, "");
    WriteFile(FFolder / "defines.inc", "");
    for (const auto& [name, type] : cases)
        EXPECT_EQ(FromQt(TypeOf(types, name)), type) << name;
    EXPECT_NE(TFileTypes::ReadFileKind("file.txt").Type, "Ours");
    // Named anew, the earlier names go.
    types.NameOwnTypes({{"inc", "Sarvik File"}});
    EXPECT_EQ(FromQt(TypeOf(types, "Unit3.pp")), other);
    EXPECT_EQ(FromQt(TypeOf(types, "defines.inc")), "Sarvik File");
}

// The desktop's own names, through the Open dialog's model.
TEST_F(FileTypes, TheOpenDialogShowsTheDesktopsTypesOfTheFilesAndFolders) {
    EXPECT_EQ(TFileTypes::ReadFileKind("file.pas").Type, "Pascal source code");
    EXPECT_EQ(TFileTypes::ReadFileKind("file.unknown-to-the-desktop").Type, "");
    EXPECT_NE(TFileTypes::ReadFileKind("/program").Type, "");
    std::map<std::string, std::string> shown;
    TFileDialog open{.InitialDir = FFolder.Path()};
    OnNextDialog([&](QWidget& dialog) {
        const auto* files = FindComponent<QTreeView>(&dialog, "treeView");
        const auto* model = qobject_cast<const QFileSystemModel*>(files->model());
        ASSERT_TRUE(model);
        const auto row = [&](int row, int column) { return model->index(row, column, files->rootIndex()); };
        EXPECT_TRUE(WaitUntil([&] { return model->rowCount(files->rootIndex()) == 6; }));
        for (int index = 0; index < model->rowCount(files->rootIndex()); ++index)
            shown[FromQt(row(index, 0).data().toString())] = FromQt(row(index, 2).data().toString());
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    open.Open();
    EXPECT_EQ(shown["Unit1.pas"], "Pascal source code");
    EXPECT_EQ(shown["Makefile"], FromQt(TFileTypes().type(QFileInfo(ToQt(FFolder / "Makefile")))));
    EXPECT_EQ(shown["Sources"], "Folder");
    EXPECT_EQ(shown["tool"], TFileTypes::ReadFileKind("/program").Type);
}

}  // namespace
