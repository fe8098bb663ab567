#pragma once

#include <string>

#include "plugin-api/Notifier.h"

inline namespace dravel {

struct IOTAProject;

enum class TOTAFileNotification {
    FileOpening,
    FileOpened,
    FileClosing,
    DefaultDesktopLoad,
    DefaultDesktopSave,
    ProjectDesktopLoad,
    ProjectDesktopSave,
    PackageInstalled,
    PackageUninstalled,
    ActiveProjectChanged,
};

/// Hears what happens in the IDE as a whole; register it with IOTAServices. A notifier of a later form is called once
/// for each form that it has.
struct IOTAIDENotifier : virtual IOTANotifier {
    virtual void FileNotification(TOTAFileNotification, const std::string& /*fileName*/, bool& /*cancel*/) {}
    /// Whether the notifier is told of the code at all; one that does not say is told of every code. A notifier that
    /// takes no part in desktop saves spares the IDE writing the desktop's temporary file on the main thread for it.
    virtual bool TakesFileNotification(TOTAFileNotification) { return true; }
    virtual void BeforeCompile(const Ref<IOTAProject>&, bool& /*cancel*/) {}
    virtual void AfterCompile(bool /*succeeded*/) {}
};

struct IOTAIDENotifier50 : virtual IOTAIDENotifier {
    using IOTAIDENotifier::AfterCompile;
    using IOTAIDENotifier::BeforeCompile;
    virtual void BeforeCompile(const Ref<IOTAProject>&, bool /*isCodeInsight*/, bool& /*cancel*/) {}
    virtual void AfterCompile(bool /*succeeded*/, bool /*isCodeInsight*/) {}
};

struct IOTAIDENotifier80 : virtual IOTAIDENotifier50 {
    using IOTAIDENotifier50::AfterCompile;
    virtual void AfterCompile(const Ref<IOTAProject>&, bool /*succeeded*/, bool /*isCodeInsight*/) {}
};

}  // namespace dravel
