#include "tavrin/workbench/options/EnvironmentFile.h"

#include "base/Environment.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Streams.h"
#include "base/StringList.h"
#include "base/Utf8.h"
#include "base/WritesAside.h"
#include "tavrin/build/PropertyNames.h"
#include "tavrin/projects/files/ProjectFileUtils.h"
#include "tavrin/projects/xml/MSProjectFile.h"
#include "tavrin/services/AppStrs.h"

namespace tavrin {
namespace {

constexpr char ForceUpdateFlag[] = "ForceEnvOptionsUpdate";

TEvent<TInitializeEnvFileSave&>& Writers() {
    static TEvent<TInitializeEnvFileSave&> writers;
    return writers;
}

/// A terminal's escape codes, for one, would make the file unreadable.
bool FitsInXml(std::string_view text) {
    return IsValidUtf8(text) &&
           std::ranges::none_of(text, [](char c) { return IsBlank(c) && !ContainsStr(" \t\r\n", {&c, 1}); });
}

}  // namespace

void TInitializeEnvFileSave::UpdateEnvFile(std::string_view section, std::string_view ident,
                                           std::string_view propertyName) {
    if (FForceUpdate || !FEnvFile->HasUnconditionalProperty(propertyName))
        FEnvFile->SetGlobalProperty(propertyName, AppIniFile().ReadString(section, ident));
}

TEventBase::THandlerId RegisterEnvSave(std::function<void(TInitializeEnvFileSave&)> writer) {
    return Writers().Add(std::move(writer));
}

void UnregisterEnvSave(TEventBase::THandlerId writer) {
    Writers().Remove(writer);
}

void SaveEnvOptions() {
    const bool forceUpdate = AppIniFile().ReadBool("Globals", ForceUpdateFlag);
    const Ref<IMSProjectFile> file = BeginEnvFileSave();
    TInitializeEnvFileSave save(file, forceUpdate);
    Writers().Send(save);
    ReflectEnvironmentToMSBuild(true);
    EndEnvFileSave(file);
    if (forceUpdate)
        AppIniFile().WriteBool("Globals", ForceUpdateFlag, false);
}

std::string EnvironmentFileName() {
    return fnAppDataDir() + "environment.proj";
}

void ReflectEnvironmentToMSBuild(bool deleteFirst) {
    if (AppIniFile().ReadBool("Globals", "DontSaveEnvironmentProj"))
        return;
    const std::string fileName = EnvironmentFileName();
    Ref<IMSProjectFile> file = deleteFirst ? NewMSBProjectFile(fileName) : OpenOrCreateMSBProjectFile(fileName);
    // Each start, and each save of the options, checks the file against the variables, which mostly are as they
    // were. Filling a project with a few hundred of them and laying it out as text took the first idle moment
    // nearly two million instructions; the thread that writes aside does it, with the variables of this moment,
    // after the writes handed to it before. Nothing reads the file back but the next save, which follows this one
    // there. It replaces the old file whole, or not at all.
    RunAside([file = std::move(file), fileName, variables = EnvironmentBlock()] {
        file->ClearPropertyGroup({});
        for (const std::string& variable : variables)
            if (const std::string name = MakeValidPropertyName(NameOf(variable)); !name.empty() && FitsInXml(variable))
                file->SetGlobalProperty(name, ValueOf(variable), false, Format("'$(%s)'==''", name));
        // The same variables as at the last start leave the file as it is.
        const std::string xml = file->GetXml();
        if (FileHolds(fileName, xml, TFileAccess::OwnerOnly))
            return;
        TSafeFileStream written(fileName, TSafeFileStream::TAccess::OwnerOnly);
        written.Write(xml);
        written.Commit();
    });
}

}  // namespace tavrin
