/*
 * Checks when a session bus counts as reachable, and what becomes of the process's environment
 * when none is. The first test builds sockets, plain files and launcher scripts in a temporary
 * folder and hands their paths to the check as a table of places. The second changes real
 * environment variables, so each of its cases runs in a forked child: the test process keeps its
 * own environment, and only an exit code comes back.
 */
#include "ui/SessionBus.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "base/EnvironmentVariables.h"
#include "base/Files.h"

namespace {

// Binding is what creates the socket's file, and closing the handle does not remove it, so the
// path stays a socket though nothing listens there. The address is zeroed and one byte is held
// back from the copy, which keeps the path terminated.
void MakeSocket(const std::string& path) {
    const int handle = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(handle, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    EXPECT_EQ(bind(handle, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    close(handle);
}

// The mode is set by chmod after the write, so the umask has no say in it: 0755 gives a script
// that can be run, 0644 one that only bears the name.
void MakeProgram(const std::string& path, mode_t mode) {
    WriteFile(path, "#!/bin/sh\n");
    chmod(path.c_str(), mode);
}

TEST(SessionBus, IsReachedByItsAddressItsSocketOrALauncherThatCanStartIt) {
    TTempDirectory folders;
    for (const char* name : {"none", "runtime", "plain", "launcher", "listed", "unrunnable"})
        ForceDirectories(folders / name);
    MakeSocket(folders / "runtime/bus");
    WriteFile(folders / "plain/bus", "");
    MakeProgram(folders / "launcher/dbus-launch", 0755);
    MakeProgram(folders / "listed/dbus-launch", 0755);
    MakeProgram(folders / "unrunnable/dbus-launch", 0644);
    // An existing folder without a launcher, so that a row about something else is not answered by
    // a launcher.
    const std::string none = folders / "none";
    // An absent value and an empty one are separate cases: an empty address counts as reached, an
    // empty runtime folder does not. The row with two search folders has its launcher in the
    // second, so a search that stopped at the first would fail it.
    const struct {
        TSessionBusPlaces places;
        bool reached;
    } cases[] = {
        {{std::nullopt, std::nullopt, "", none}, false},
        {{"unix:path=/run/user/1000/bus", std::nullopt, "", none}, true},
        {{"", std::nullopt, "", none}, true},  // the library takes an empty address as given, and starts no bus
        {{std::nullopt, folders / "runtime", "", none}, true},
        {{std::nullopt, folders / "plain", "", none}, false},  // a file, where the bus's socket would be
        {{std::nullopt, "", "", none}, false},
        {{std::nullopt, std::nullopt, "", folders / "launcher"}, true},
        {{std::nullopt, std::nullopt, none + ":" + folders / "listed", none}, true},
        {{std::nullopt, std::nullopt, folders / "unrunnable", none}, false},
    };
    for (const auto& [places, reached] : cases)
        EXPECT_EQ(SessionBusCanBeReached(places), reached)
            << "address " << places.Address.value_or("(none)") << ", runtime folder "
            << places.RuntimeFolder.value_or("(none)") << ", path " << places.SearchPath << ", launcher folder "
            << places.LauncherFolder;
}

/// Runs `body` in a child just forked, as the start of main would, and answers its exit code.
int InAChild(const std::function<int()>& body) {
    const pid_t child = fork();
    // _exit skips the exit handlers and stdio buffers copied from the parent, which would
    // otherwise run and be written twice.
    if (child == 0)
        _exit(body());
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal gives -1, which no exit code (0 to 255) can equal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SessionBus, OneThatCannotBeReachedIsNamedToTheProcessAloneAndNotToTheProgramsItStarts) {
    if (access("/usr/bin/dbus-launch", X_OK) == 0)
        GTEST_SKIP() << "a launcher can start a bus here";
    TTempDirectory empty;
    const std::string path = empty.Path();
    EXPECT_EQ(InAChild([&] {
                  SetProcessEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
                  SetProcessEnvironmentVariable("XDG_RUNTIME_DIR", std::nullopt);
                  SetProcessEnvironmentVariable("PATH", path);
                  LeaveUnreachableSessionBusAlone();
                  // getenv must show the new value while the block and the lookup below must not;
                  // codes 1, 2 and 3 tell which of these failed.
                  const char* named = std::getenv("DBUS_SESSION_BUS_ADDRESS");
                  if (!named || std::string(named) != "disabled:")
                      return 1;
                  for (const std::string& entry : EnvironmentBlock())
                      if (entry.starts_with("DBUS_SESSION_BUS_ADDRESS="))
                          return 2;
                  return FindEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS") ? 3 : 0;
              }),
              0);
    // An address that is already set must come through unchanged, whether or not a bus answers
    // there.
    EXPECT_EQ(InAChild([&] {
                  SetProcessEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/1000/bus");
                  SetProcessEnvironmentVariable("PATH", path);
                  LeaveUnreachableSessionBusAlone();
                  return std::string(std::getenv("DBUS_SESSION_BUS_ADDRESS")) == "unix:path=/run/user/1000/bus" ? 0 : 1;
              }),
              0);
}

}  // namespace
