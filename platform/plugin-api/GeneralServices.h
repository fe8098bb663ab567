#pragma once

#include <string>
#include <string_view>

#include "plugin-api/Services.h"

class QWidget;

inline namespace tessel {
class TStream;
}

inline namespace dravel {

struct IOTAEnvironmentOptions;
struct IOTAIDENotifier;

/// The IDE's notifiers, its name and its places.
struct IOTAServices : virtual IInterface {
    virtual int AddNotifier(Ref<IOTAIDENotifier> notifier) = 0;
    virtual void RemoveNotifier(int index) = 0;

    virtual std::string GetBaseRegistryKey() = 0;
    virtual std::string GetProductIdentifier() = 0;
    virtual std::string GetRootDirectory() = 0;
    virtual std::string GetBinDirectory() = 0;
    virtual std::string GetTemplateDirectory() = 0;
    virtual std::string GetApplicationDataDirectory() = 0;
    virtual std::string GetLocalApplicationDataDirectory() = 0;
    virtual std::string GetStartupDirectory() = 0;
    /// The most wanted first, as "de-AT,de,en".
    virtual std::string GetIDEPreferredUILanguages() = 0;

    /// The window that a plug-in's dialog should stand over, or null while none shows.
    virtual QWidget* GetParentHandle() = 0;
    /// Empty while no designer is active.
    virtual std::string GetActiveDesignerType() = 0;

    /// These go by the extension alone.
    virtual bool IsProject(std::string_view fileName) = 0;
    virtual bool IsProjectGroup(std::string_view fileName) = 0;

    virtual Ref<IOTAEnvironmentOptions> GetEnvironmentOptions() = 0;
    /// Copies all of it into a new temporary file, and answers that file's name.
    virtual std::string SaveStream(TStream& stream) = 0;
};

}  // namespace dravel
