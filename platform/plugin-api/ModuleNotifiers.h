#pragma once

#include <string>
#include <string_view>

#include "base/Text.h"
#include "plugin-api/Notifier.h"

/// What a plug-in hears about a module or project that it was added to. Override only the calls of interest.
inline namespace dravel {

struct IOTAModuleNotifier : virtual IOTANotifier {
    /// False keeps the Save As dialog open.
    virtual bool CheckOverwrite() { return true; }
    virtual void ModuleRenamed(std::string_view /*newName*/) {}
    /// False makes a save do nothing, and succeed.
    virtual bool AllowSave() { return true; }
    /// The further files that saving the module under this name would write.
    virtual TStrings GetOverwriteFiles(std::string_view /*saveFileName*/) { return {}; }
    virtual void BeforeRename(std::string_view /*oldName*/, std::string_view /*newName*/) {}
    virtual void AfterRename(std::string_view /*oldName*/, std::string_view /*newName*/) {}
};

/// A module notifier that also hears of the module's form.
struct IOTAFormNotifier : virtual IOTANotifier {
    /// The designer is about to write the form.
    virtual void FormSaving() {}
};

struct IOTAProjectNotifier : virtual IOTAModuleNotifier {
    virtual void ModuleAdded(std::string_view /*fileName*/) {}
    virtual void ModuleRemoved(std::string_view /*fileName*/) {}
    /// A file of the project, not the project itself.
    virtual void ProjectModuleRenamed(std::string_view /*oldName*/, std::string_view /*newName*/) {}
};

}  // namespace dravel
