/// The files that a Pascal project lists, as its module handler reads them from the main source.
#include "base/Paths.h"
#include "pellam/personality/project/BaseSarvikProject.h"
#include "pellam/personality/project/ProjectHandler.h"
#include "plugin-api/PascalSymbols.h"
#include "tavrin/project-manager/nodes/ContainerMgr.h"
#include "tavrin/projects/code/CodeText.h"
#include "tavrin/projects/files/FileEntries.h"
#include "tavrin/projects/project/ProjectModule.h"
#include "tavrin/projects/source/SourceModule.h"
#include "tavrin/services/files/FileNames.h"

namespace pellam {

// Asks this object for the interface at each call instead of keeping a pointer, so the answer
// follows whatever handler is installed at that moment. It is null where none offers the
// interface, which is why each caller here tests it before use.
Ref<IInternalProject> TBaseSarvikProject::Internal() {
    return Supports<IInternalProject>(this);
}

Ref<ICustomProjectOptions> TBaseSarvikProject::GetOptions() {
    const auto project = Supports<IProject>(this);
    return project ? project->GetOptions() : nullptr;
}

// False also where nothing offers IProject, so a true answer tells the caller that
// As<IProject>(this) can be used.
bool TBaseSarvikProject::GetIsValid() {
    const auto project = Supports<IProject>(this);
    return project && project->SourceIsValid();
}

bool TBaseSarvikProject::GetCanDebugProject() {
    // Asked as the commands are brought up to date after each key: while a change of a long source is read aside, or
    // would be parsed whole here, the answer of the text before it stands and the read starts, and the parse that
    // comes once the read is done takes what it read, where the main thread parsed thousands of units after each key.
    // A build parses what it builds itself.
    const auto handler = Supports<TSarvikProjectModuleHandler>(this);
    // The stored answer counts only once there is one: the first call goes on to GetIsValid even
    // while a read is under way. Until the read is done, the answer returned may be that of the
    // earlier text.
    if (FCanDebug && handler && handler->ReadAheadNow())
        return *FCanDebug;
    using enum TModuleTarget;
    // The order matters: the target is asked for only after GetIsValid has held. A valid source
    // with a target outside these four is stored as false, and that false is then repeated during
    // a read just as a true would be.
    FCanDebug = GetIsValid() && TFlagSet<TModuleTarget>{Program, Library, Package, ConsoleApp}.Has(
                                    As<IProject>(this)->GetModuleTarget());
    return *FCanDebug;
}

bool TBaseSarvikProject::WhenSourceRead(std::function<void(bool read)> then) {
    const auto handler = Supports<TSarvikProjectModuleHandler>(this);
    // Without a handler the result is false and `then` is dropped uncalled, so a caller that gets
    // false must go on by itself.
    return handler && handler->WhenReadAhead(std::move(then));
}

std::string TBaseSarvikProject::SourceReadError() {
    const auto handler = Supports<TSarvikProjectModuleHandler>(this);
    return handler ? handler->ReadAheadError() : "";
}

void TBaseSarvikProject::ReadSourceAgainAtNextChange() {
    if (const auto handler = Supports<TSarvikProjectModuleHandler>(this))
        handler->ReadAgainAtNextChange();
}

bool TBaseSarvikProject::GetRequiresDebuggingHost() {
    using enum TModuleTarget;
    const auto project = Supports<IProject>(this);
    // A Library gives true here and, if its source is valid, in GetCanDebugProject too; a Program
    // gives true only there. Validity is not tested separately here.
    return project && TFlagSet<TModuleTarget>{Library, Package}.Has(project->GetModuleTarget());
}

// Looking up

bool TBaseSarvikProject::FileInProject(std::string_view fileName) {
    const auto project = Supports<IProject>(this);
    return !fileName.empty() && project && project->FileInProject(fileName);
}

bool TBaseSarvikProject::ContainsFileEntry(const TCustomFileEntry* entry) {
    const auto handler = Internal();
    return handler && handler->ContainsFileEntry(entry);
}

TCustomFileEntry* TBaseSarvikProject::FindFileEntry(std::string_view fileName) {
    const auto handler = Internal();
    return handler ? handler->FindFileEntry(fileName) : nullptr;
}

TFileEntries TBaseSarvikProject::GetProjectFileEntries() {
    // The uses list is asked for only when the source is valid; otherwise the caller gets an empty
    // list, not an error.
    return GetIsValid() ? As<IProject>(this)->GetUsesList() : TFileEntries{};
}

TStrings TBaseSarvikProject::GetProjectFileList() {
    TStrings files;
    // Keeps the order of the entries and filters nothing, so an entry with an empty file name
    // gives an empty string in the list.
    if (const auto handler = Internal())
        for (const auto& entry : handler->GetFileEntries())
            files.push_back(entry->FileName());
    return files;
}

bool TBaseSarvikProject::IsUniqueName(std::string_view name) {
    const std::string moduleName = ExtractModuleName(name);
    const auto handler = Internal();
    // The reserved word test comes first and needs no handler: a module name of "begin" is refused
    // in any case. Any other name counts as unique while there is no handler to compare it with.
    return !IsPascalReservedWord(moduleName) && (!handler || handler->IsUniqueName(moduleName));
}

TDocModule* TBaseSarvikProject::OpenModule(std::string_view name, bool show) {
    using enum TUsesNameType;
    // The name is tried as a file, then as a unit, a form and an additional file, and the first
    // try that yields a TCodeIDocModule ends the search. A name that fits both a file and a form
    // therefore opens the file. Other results are passed over.
    if (const auto project = Supports<IProject>(this))
        for (const TUsesNameType nameType : {File, Unit, Form, AdditionalFile})
            if (const auto module = Supports<TCodeIDocModule>(project->OpenModule(name, nameType, show)))
                return module->Module();
    return nullptr;
}

// Changing

TCanAddRemove TBaseSarvikProject::CanAddRemoveModule() {
    const auto handler = Internal();
    return handler ? handler->CanAddRemoveModule() : TCustomProject::CanAddRemoveModule();
}

void TBaseSarvikProject::AddProjectModule() {
    if (const auto handler = Internal())
        handler->AddProjectModule();
}

void TBaseSarvikProject::RemoveProjectModule() {
    if (const auto handler = Internal())
        handler->RemoveProjectModule();
}

void TBaseSarvikProject::AddFiles(const TStrings& files) {
    for (const auto& file : files)
        AddProjectFile(file, {});
}

bool TBaseSarvikProject::AddProjectFile(std::string_view fileName, std::string_view parent) {
    GetProjectIntf()->AddFileWithParent(fileName, false, parent);
    // The answer comes from looking the file up afterwards, not from the call that adds it, so a
    // file that was already listed also gives true.
    return FileInProject(fileName);
}

void TBaseSarvikProject::AddModule(std::string_view fileName, std::string_view moduleName, std::string_view parent) {
    // Does nothing for a name that ModuleIs accepts. The views are copied into strings, so the
    // request does not depend on the caller's buffers.
    if (const auto project = Supports<IProject>(this); project && !ModuleIs(fileName))
        project->AddModule(
            {.FileName = std::string(fileName), .ModuleName = std::string(moduleName), .Parent = std::string(parent)});
}

void TBaseSarvikProject::AddProjectModuleFiles(const TStrings& files) {
    // Stays true until a file reaches OpenFile, not merely until the first turn of the loop: if
    // the first of three files goes to a container's opener, the second is opened with true and
    // the third with false.
    bool first = true;
    for (const auto& file : files) {
        // The corrected name serves for opening, for finding the module and for adding it, so all
        // three steps use the same spelling.
        const std::string name = CorrectFileNameCase(file);
        if (const auto opener = Supports<IFileOpen>(ContainerManager().GetDefaultContainer(name, FPersonality)))
            opener->OpenFile(name);
        else
            OpenFile(name, false, std::exchange(first, false), this);
        // Must follow the opening, since it looks for the module that the opening left. A module
        // that offers IBaseModule adds itself to the project; for anything else the entry is made
        // from the file name alone.
        if (const auto module = Supports<IBaseModule>(FindDocModule(name)))
            module->AddToProject(GetProjectIntf());
        else
            AddModule(name, ExtractModuleName(name), {});
    }
}

void TBaseSarvikProject::RemoveModule(std::string_view fileName) {
    if (const auto project = Supports<IProject>(this))
        project->RemoveModule(fileName);
}

void TBaseSarvikProject::RemoveItemFromProject(const Ref<ICustomProjectItemContainer>& item, bool prompt) {
    if (const auto handler = Internal())
        handler->RemoveItemFromProject(item, prompt);
}

void TBaseSarvikProject::RenameModule(const std::string& fileName, const std::string& newFileName,
                                      const std::string& newModuleName) {
    // The names may belong to an entry that the change replaces.
    const std::string oldName = fileName, newName = newFileName, moduleName = newModuleName;
    // The project's own entry is renamed before the base class does its part, which runs even
    // where there is no IProject.
    if (const auto project = Supports<IProject>(this))
        project->RenameModule(oldName, newName, moduleName);
    TCustomProject::RenameModule(oldName, newName, moduleName);
}

}  // namespace pellam
