#include "ui/SessionBus.h"

#include <QDBusConnection>
#include <QGuiApplication>

inline namespace tessel {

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

}  // namespace tessel
