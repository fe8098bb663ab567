/*
 * Answers and stores the directories in which open and save dialogs start. Remembered directories
 * are in the "Session" section of the settings and the preferences in "Globals", and both are read
 * afresh at each call. A directory that was never remembered falls back to StartupDir. One object
 * serves the program through DirectoryServices and plug-ins through the extension slot, from
 * InitDirectoryServices until DoneDirectoryServices.
 */
#include "tavrin/services/startup/ModuleDirectoryServices.h"

#include "base/Paths.h"
#include "plugin-api/ModuleServices.h"
#include "plugin-api/Modules.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/files/FileNames.h"

namespace tavrin {

Ref<IOTADirectoryServices> DirectoryServices;

namespace {

// Empty when there is no module service or no current module, which callers take as a sign to look
// elsewhere.
std::string ActiveModuleDirectory() {
    const auto modules = Service<IOTAModuleServices>();
    const auto module = modules ? modules->CurrentModule() : nullptr;
    return module ? ExtractFilePath(module->GetFileName()) : "";
}

/// The settings are its only state.
class TOTADirectoryServices : public IOTADirectoryServices {
public:
    std::string GetDefaultProjectsDirectory() override { return StartupDir; }
    std::string GetOpenFileDirectory() override {
        // The preference is tested first, so modules are not asked at all when it is off. An empty
        // answer from either side leads to the remembered directory.
        const std::string active = GetUseActiveModulePathForOpen() ? ActiveModuleDirectory() : "";
        return active.empty() ? Recall("OpenFileDirectory") : active;
    }
    std::string GetOpenProjectDirectory() override {
        const std::string directory = Recall("OpenProjectDirectory");
        // A project often has a folder of its own, so with the preference on a remembered
        // "/work/App/" leads to its parent "/work". StartupDir itself is exempt, or the dialog
        // would start above the projects directory.
        const bool useParent = GetPreferFolderParent() && !SamePath(directory, StartupDir);
        return useParent ? ExtractParentDirectory(directory) : directory;
    }
    std::string GetSaveFileDirectory() override { return Recall("SaveFileDirectory"); }
    std::string GetSaveProjectDirectory() override { return StartupDir; }
    bool GetPreferFolderParent() override { return AppIniFile().ReadBool("Globals", "PreferFolderParent"); }
    bool GetUseActiveModulePathForOpen() override {
        return AppIniFile().ReadBool("Globals", "UseActiveModulePathForOpen", true);
    }

    void SetDefaultProjectsDirectory(std::string_view directory) override {
        // StartupDir is changed before the setting is written, so getters that fall back to it
        // follow at once, without a restart.
        StartupDir = IncludeTrailingPathDelimiter(directory);
        AppIniFile().WriteString("Globals", "DefaultProjectsDirectory", StartupDir);
    }
    void SetOpenFileDirectory(std::string_view directory) override {
        Remember("OpenFileDirectory", IncludeTrailingPathDelimiter(directory));
    }
    void SetOpenProjectDirectory(std::string_view directory) override {
        // The file directory is moved through its own setter, so both entries end up with the same
        // trailing delimiter.
        SetOpenFileDirectory(directory);
        Remember("OpenProjectDirectory", IncludeTrailingPathDelimiter(directory));
    }
    void SetSaveFileDirectory(std::string_view directory) override { Remember("SaveFileDirectory", directory); }
    void SetSaveProjectDirectory(std::string_view directory) override {
        SetSaveFileDirectory(directory);
        Remember("SaveProjectDirectory", directory);
    }
    void SetPreferFolderParent(bool value) override { AppIniFile().WriteBool("Globals", "PreferFolderParent", value); }
    void SetUseActiveModulePathForOpen(bool value) override {
        AppIniFile().WriteBool("Globals", "UseActiveModulePathForOpen", value);
    }

private:
    // An empty entry counts as not set. The fallback is looked up at each call and not stored, so
    // it keeps following StartupDir.
    static std::string Recall(std::string_view name) {
        const std::string directory = AppIniFile().ReadString("Session", name);
        return directory.empty() ? StartupDir : directory;
    }
    static void Remember(std::string_view name, std::string_view directory) {
        AppIniFile().WriteString("Session", name, directory);
    }
};

TOTAExtensionSlot ExtensionSlot;

}  // namespace

void InitDirectoryServices() {
    DirectoryServices = New<TOTADirectoryServices>();
    ExtensionSlot.Add(DirectoryServices);
}

void DoneDirectoryServices() {
    // The service is withdrawn from plug-ins before the program's own reference is dropped, the
    // reverse of the order in InitDirectoryServices.
    ExtensionSlot.Remove();
    DirectoryServices = nullptr;
}

}  // namespace tavrin
