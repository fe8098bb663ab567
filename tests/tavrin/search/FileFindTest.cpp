#include "tavrin/editor/search/FileFind.h"

#include <atomic>
#include <mutex>
#include <thread>

#include "base/Environment.h"
#include "base/Scope.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/kernel/EdProcs.h"
#include "tavrin/editor/search/DirectoryGroups.h"

#include "tests/support/Gui.h"
#include "tests/tavrin/project-manager/Projects.h"

namespace tavrin {
namespace {

using FileFind = TProjectManagerTest;

TEST_F(FileFind, SearchesTheActiveProjectOrItsWholeGroup) {
    NeedApplication();
    InitFileFind();
    for (const char* name : {"a.pas", "b.pas", "shared.pas"})
        WriteFile(Folder / name, "needle");
    Project("One", {"../a.pas", "../shared.pas"});
    MainProjectGroup().ActivateProject(&Project("Two", {"../shared.pas", "../missing.pas", "../b.pas"}));
    const auto filesIn = [](TAdvancedSearch where) {
        DoFindInFiles({"needle", {}, where, asfGroupByFile});
        WaitUntil([] { return !SearchingInFiles(); });
        TStrings names;
        for (const auto& title : LineBufferList().Items().back()->GetLines())
            names.push_back(ExtractFileName(title->GetFileName()));
        return names;
    };
    EXPECT_THAT(filesIn(asProjectFiles), testing::ElementsAre("shared.pas", "b.pas"));
    EXPECT_THAT(filesIn(asProjectGroup), testing::ElementsAre("a.pas", "shared.pas", "b.pas"));
    DoneFileFind();
    DoneMsgLines();
}

/// Directories may be named through macros, directly or in a group.
TEST_F(FileFind, ExpandsTheMacrosOfTheDirectoriesAndOfTheirGroups) {
    NeedApplication();
    InitFileFind();
    for (const char* name : {"one/a.pas", "two/b.pas"}) {
        ForceDirectories(ExtractFileDir(Folder / name));
        WriteFile(Folder / name, "needle");
    }
    SetEnvironmentVariable("FILEFIND_TEST_ROOT", Folder.Path());
    TDirectoryGroups& groups = Service<TSearchDirectoryGroups>()->Groups();
    groups.SetDirectoryList("Macro group", {"$(FILEFIND_TEST_ROOT)/two"});
    const auto filesIn = [](std::string directories) {
        DoFindInFiles({"needle", {}, asFileMask, asfGroupByFile, "*.pas", std::move(directories)});
        WaitUntil([] { return !SearchingInFiles(); });
        TStrings names;
        for (const auto& title : LineBufferList().Items().back()->GetLines())
            names.push_back(ExtractFileName(title->GetFileName()));
        return names;
    };
    EXPECT_THAT(filesIn("$(FILEFIND_TEST_ROOT)/one"), testing::ElementsAre("a.pas"));
    EXPECT_THAT(filesIn(" $(FILEFIND_TEST_ROOT)/one ; @Macro group"), testing::ElementsAre("a.pas", "b.pas"));
    EXPECT_THROW(DoFindInFiles({"needle", {}, asFileMask, {}, "*.pas", "$(FILEFIND_TEST_ROOT)/three"}), Exception);
    groups.Remove("Macro group");
    DoneFileFind();
    DoneMsgLines();
}

/// Whether a thread waits for the mutex, which another holds: glibc's lock word reads 2 then.
bool SomeoneWaitsFor(std::recursive_mutex& mutex) {
    return std::atomic_ref(mutex.native_handle()->__data.__lock).load() == 2;
}

/// A search whose thread is held up in a file is ended at once, and shows nothing once its thread goes on.
TEST_F(FileFind, EndingASearchWaitsNotForTheFileItIsReading) {
    NeedApplication();
    InitFileFind();
    WriteFile(Folder / "Unit1.pas", "needle");
    InitEditorBuffers();
    const TFinally buffersDone(DoneEditorBuffers);
    auto open = NewOwned<TEditBuffer>(nullptr, Folder / "Unit1.pas", "", true);
    // The search's workers read an open file's text through the edit engine, which another thread holds until it is
    // let go or a long time has passed, as the main thread holds it while it edits.
    TSignal holding, letGo;
    bool letGoInTime = false;
    std::jthread holder([&] {
        const std::scoped_lock engine(EkCriticalSection);
        holding.Set();
        letGoInTime = letGo.Wait(TMilliseconds(20'000));
    });
    while (!holding.IsSet())
        std::this_thread::yield();

    const size_t groups = LineBufferList().Items().size();
    DoFindInFiles({"needle", {}, asFileMask, asfSeparateResults, "*.pas", Folder.Path()});
    while (!SomeoneWaitsFor(EkCriticalSection))  // a worker is in the file
        std::this_thread::yield();
    TerminateFindInFiles();
    letGo.Set();
    holder.join();
    EXPECT_TRUE(letGoInTime);
    EXPECT_FALSE(SearchingInFiles());
    // Its thread has read the file by now.
    DoneFileFind();
    ProcessPostedCalls();
    EXPECT_EQ(LineBufferList().Items().size(), groups);
    open.reset();
    DoneMsgLines();
}

}  // namespace
}  // namespace tavrin
