#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <gmock/gmock.h>
#include <memory>
#include <thread>
#include <vector>

#include "PrivateTemporaries.h"
#include "base/Environment.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"

namespace {

/// Whether another process's sweep would find it locked.
bool Locked(const std::string& path) {
    const int handle = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0)
        return false;
    const bool locked = flock(handle, LOCK_EX | LOCK_NB) != 0;
    close(handle);
    return locked;
}

/// Looks at each temporary folder the moment it has a name, as another IDE's sweep may: it takes the folder's lock if
/// it can, and holds it for a moment. It runs on the processor of the thread that makes them, which gives way to it.
class TCompetingSweep {
public:
    TCompetingSweep(const std::string& folder, int processor) : FWatch(inotify_init1(IN_CLOEXEC)), FFolder(folder) {
        inotify_add_watch(FWatch, folder.c_str(), IN_CREATE | IN_MOVED_TO | IN_ONLYDIR);
        FThread = std::thread([this, processor] {
            RunOn(processor);
            Run();
        });
    }
    ~TCompetingSweep() {
        // The last event wakes it.
        FStop = true;
        ForceDirectories(JoinPath(FFolder, "stop"));
        FThread.join();
        close(FWatch);
    }

    static void RunOn(int processor) {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(processor, &set);
        pthread_setaffinity_np(pthread_self(), sizeof set, &set);
    }

private:
    void Run() {
        alignas(inotify_event) char buffer[4096];
        while (!FStop) {
            const ssize_t length = read(FWatch, buffer, sizeof buffer);
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += ssize_t(sizeof(inotify_event) + event->len);
                if (event->len == 0 || !std::string_view(event->name).starts_with("orvo-"))
                    continue;
                const int handle =
                    open(JoinPath(FFolder, event->name).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (handle < 0)
                    continue;
                if (flock(handle, LOCK_EX | LOCK_NB) == 0)
                    usleep(1000);
                close(handle);
            }
        }
    }

    int FWatch;
    std::string FFolder;
    std::atomic<bool> FStop = false;
    std::thread FThread;
};

// A temporary folder is locked from the moment it has its name, even when another IDE's sweep looks at it then, so
// that no later sweep takes it for one whose IDE has gone.
TEST(TempDirectory, IsLockedFromItsFirstMomentWhileAnotherSweepLooks) {
    const TPrivateTemporaries temporaries;
    const int processor = sched_getcpu();
    std::vector<std::unique_ptr<TTempDirectory>> made;
    {
        const TCompetingSweep sweep(temporaries.Path, processor);
        std::thread([&] {
            TCompetingSweep::RunOn(processor);
            const sched_param lowest{};
            sched_setscheduler(0, SCHED_IDLE, &lowest);
            while (made.size() < 200)
                made.push_back(std::make_unique<TTempDirectory>());
        }).join();
    }
    DeleteTree(JoinPath(temporaries.Path, "stop"));
    EXPECT_EQ(std::ranges::count_if(made, [](const auto& folder) { return !Locked(folder->Path()); }), 0);
    made.clear();
    EXPECT_TRUE(ListDirectory(temporaries.Path).empty());
}

// A folder left while it was being made goes with the next sweep once its creator has gone; one being made is kept.
TEST(TempDirectory, AFolderLeftWhileItWasMadeGoesWithTheNextSweep) {
    const TPrivateTemporaries temporaries;
    const pid_t ended = fork();
    ASSERT_GE(ended, 0);
    if (ended == 0)
        _exit(0);
    waitpid(ended, nullptr, 0);
    const std::string left = JoinPath(temporaries.Path, Format(".orvo-%d-abcdef", ended));
    const std::string making = JoinPath(temporaries.Path, Format(".orvo-%d-abcdef", getpid()));
    ForceDirectories(left);
    WriteFile(JoinPath(left, "Unit1.pas"), "unit");
    ForceDirectories(making);
    const TTempDirectory alive;

    EXPECT_EQ(RemoveStaleTempDirectories(), 1);
    EXPECT_FALSE(DirectoryExists(left));
    EXPECT_TRUE(DirectoryExists(making));
    EXPECT_TRUE(DirectoryExists(alive.Path()));
    EXPECT_TRUE(Locked(alive.Path()));
}

}  // namespace
