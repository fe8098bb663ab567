#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/Event.h"

/// The files through which a build outside the IDE sees its variables and settings.
namespace tavrin {

struct IMSProjectFile;

/// One saving of the options file, as its writers see it.
class TInitializeEnvFileSave {
public:
    TInitializeEnvFileSave(Ref<IMSProjectFile> envFile, bool forceUpdate)
        : FEnvFile(std::move(envFile)), FForceUpdate(forceUpdate) {}

    IMSProjectFile& EnvFile() const { return *FEnvFile; }
    /// Copies a value of AppIniFile into a property, unless the file has that already and no update is forced.
    void UpdateEnvFile(std::string_view section, std::string_view ident, std::string_view propertyName);

private:
    Ref<IMSProjectFile> FEnvFile;
    bool FForceUpdate;
};

/// Adds a writer. The one added last runs first.
TEventBase::THandlerId RegisterEnvSave(std::function<void(TInitializeEnvFileSave&)> writer);
void UnregisterEnvSave(TEventBase::THandlerId writer);
/// Runs the writers, and writes the environment file anew.
void SaveEnvOptions();

std::string EnvironmentFileName();
/// Writes the process's variables to the environment file. They may hold secrets, so only its owner can read it.
void ReflectEnvironmentToMSBuild(bool deleteFirst);

}  // namespace tavrin
