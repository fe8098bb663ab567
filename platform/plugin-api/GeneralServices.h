#pragma once

#include <string>

#include "plugin-api/Services.h"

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

    virtual Ref<IOTAEnvironmentOptions> GetEnvironmentOptions() = 0;
};

}  // namespace dravel
