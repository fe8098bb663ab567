#include "ui/SessionBus.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QGuiApplication>
#include <cstdlib>

#include "base/EnvironmentVariables.h"
#include "base/Text.h"

inline namespace tessel {
namespace {

/// The bus library's own name for a session that has no bus.
constexpr const char* NoBus = "disabled:";

bool IsProgram(const std::string& path) {
    struct stat status{};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::unique_ptr<TKeptJob> ConnectSessionBusAhead() {
    // Qt's bridge to the desktop's accessibility serves these platforms; the offscreen one has none.
    const QString platform = QGuiApplication::platformName();
    if (platform != "xcb" && platform != "wayland")
        return nullptr;
    return SharedWorkers().Run("Session bus", [](const TKeptJob&) {
        // Qt keeps the connection, made once for the process, whichever thread asks first.
        QDBusConnection::sessionBus();
    });
}

bool SessionBusCanBeReached(const TSessionBusPlaces& places) {
    if (places.Address)
        return true;
    // A socket there that is not the user's own is passed over by the library, which then starts a bus as if there
    // were none: only a launcher found below reaches one then.
    if (struct stat status{}; places.RuntimeFolder && !places.RuntimeFolder->empty() &&
                              stat((*places.RuntimeFolder + "/bus").c_str(), &status) == 0 &&
                              S_ISSOCK(status.st_mode) && status.st_uid == getuid())
        return true;
    TStrings folders{places.LauncherFolder};
    for (const std::string& folder : SplitList(places.SearchPath, ':'))
        folders.push_back(folder.empty() ? "." : folder);
    for (const std::string& folder : folders)
        if (IsProgram(folder + "/dbus-launch"))
            return true;
    return false;
}

void LeaveUnreachableSessionBusAlone() {
    const TSessionBusPlaces places{FindEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"),
                                   FindEnvironmentVariable("XDG_RUNTIME_DIR"), GetEnvironmentVariable("PATH")};
    // The process's own environment alone: the table that the programs it starts inherit was read as it loaded.
    if (!SessionBusCanBeReached(places))
        setenv("DBUS_SESSION_BUS_ADDRESS", NoBus, 0);
}

}  // namespace tessel
