/*
 * Serves as the workspace of an open Pascal project: it joins the updater, which reads and
 * rewrites the main source, with the project's options, resources and builder. Install makes it
 * and Connect gives it the updater and options that suit the main source; Destroyed lets them go
 * again. Lookups go through SourceIsValid first, so a source with an error yields no entries.
 * Changes run the other way: the updater alters the source, and after its success the project is
 * marked and its members are told.
 */
#include "pellam/personality/project/ProjectHandler.h"

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "pellam/personality/insight/PasCodCmplt.h"
#include "pellam/personality/project/ProjectBuilder.h"
#include "pellam/personality/project/ProjectResources.h"
#include "pellam/source-model/managers/ModuleRegions.h"
#include "pellam/source-model/project/ProjectUpdater.h"
#include "plugin-api/DesignIntf.h"
#include "plugin-api/Personalities.h"
#include "plugin-api/SourceEditor.h"
#include "tavrin/editor-core/buffer/EditSource.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/buffer/FormFilters.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/insight/CreateUpdaters.h"
#include "tavrin/project-manager/nodes/ContainerMgr.h"
#include "tavrin/projects/code/CodeText.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/projects/documents/ModuleHandlers.h"
#include "tavrin/projects/documents/NodeIntf.h"
#include "tavrin/projects/project/ProjectEvents.h"
#include "tavrin/projects/project/ProjectModule.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/files/FileNames.h"
#include "tavrin/services/files/RootMacros.h"
#include "tavrin/services/parser/ParserThread.h"

namespace pellam {
namespace {

// A required package shows either by its kind or by its place under the project's requires node;
// one of the two is enough.
bool IsRequiredPackage(const TCustomFileEntry& entry) {
    return KindOf(entry) == TUsesFormType::PackageImport || GetContainerInterface<IRequiresItem>(entry);
}

}  // namespace

// Birth and death

void TSarvikProjectModuleHandler::Install(TBaseSarvikProject& project) {
    // Connect comes after construction, since it passes this to the factory, and after
    // SetWorkspace, so the project already knows its workspace while the updater and options are
    // made.
    const auto handler = New<TSarvikProjectModuleHandler>(project);
    project.GetModuleIntf()->AddModuleHandler(handler);
    project.SetWorkspace(handler.Get());
    handler->Connect();
    project.GetModuleIntf()->AddModuleHandler(New<TModuleRegions>(project.GetProjectIntf()));
    // The closure holds the handler weakly, so help insight does not keep it alive, and gives an
    // empty name once it is gone.
    project.GetModuleIntf()->AddModuleHandler(
        CreatePascalHelpInsight([weak = TWeak<TSarvikProjectModuleHandler>(handler)] {
            return weak ? weak.Get()->GetMainSourceName() : std::string();
        }));
}

// Leaves the updater, list and options unset; they are filled in by Connect.
TSarvikProjectModuleHandler::TSarvikProjectModuleHandler(TBaseSarvikProject& project)
    : FProject(&project), FResources(New<TProjectResources>(project)), FBuilder(New<TProjectBuilder>(project)) {}

// Reading ahead belongs to the Pascal updater's project manager. With another updater, or after
// Destroyed, this and the methods like it answer false or an empty text.
bool TSarvikProjectModuleHandler::ReadingAhead() const {
    const auto pascal = Supports<TPascalProjectUpdater>(FUpdater);
    return pascal && pascal->ProjectManager().ReadingAhead();
}

bool TSarvikProjectModuleHandler::ReadAheadNow() {
    const auto pascal = Supports<TPascalProjectUpdater>(FUpdater);
    return pascal && pascal->ProjectManager().ReadAheadNow();
}

// On false for want of a Pascal updater, then is dropped without being called.
bool TSarvikProjectModuleHandler::WhenReadAhead(std::function<void(bool read)> then) {
    const auto pascal = Supports<TPascalProjectUpdater>(FUpdater);
    return pascal && pascal->ProjectManager().WhenReadAhead(std::move(then));
}

std::string TSarvikProjectModuleHandler::ReadAheadError() const {
    const auto pascal = Supports<TPascalProjectUpdater>(FUpdater);
    return pascal ? pascal->ProjectManager().ReadAheadError() : "";
}

void TSarvikProjectModuleHandler::ReadAgainAtNextChange() {
    if (const auto pascal = Supports<TPascalProjectUpdater>(FUpdater))
        pascal->ProjectManager().ReadAgainAtNextChange();
}

// The main source name picks the factory, so the project must have its source name by now, and a
// factory must exist for it.
void TSarvikProjectModuleHandler::Connect() {
    const auto factory = FindCreateUpdaters(GetMainSourceName());
    FUpdater = factory->CreateProjectUpdater(this);
    // FList points into the project manager and owns nothing. With an updater that is not Pascal's
    // it stays null, and GetFileEntries then gives an empty list.
    if (const auto pascal = Supports<TPascalProjectUpdater>(FUpdater))
        FList = &pascal->ProjectManager().GetUsesList();
    FOptions = factory->CreateProjectOptions(this, FProject->GetFileName(), FProject->GetProjectCreator());
    // A factory may give no options, which is why later uses of FOptions test it.
    if (!FOptions)
        return;
    FOptions->Initialize();
    // Packages are loaded only for this one personality, and after the options have been
    // initialized.
    if (SameText(FProject->GetProjectPersonality(), sSarvikPersonality))
        FOptions->LoadPackages();
}

// The order matters: the builder's notifiers are told while the project is still set, and the
// updater hears of the closing before it is released. FProject goes last; the methods that test
// it, such as GetSource and CloseProject, still answer afterwards.
void TSarvikProjectModuleHandler::Destroyed() {
    FBuilder->Destroyed();
    FResources->Forget();
    if (FUpdater)
        FUpdater->ModuleClosed();
    FUpdater = nullptr;
    FOptions = nullptr;
    FProject = nullptr;
}

// The first delegate that answers wins, so an interface that both the updater and the project
// offer comes from the updater.
bool TSarvikProjectModuleHandler::QueryDelegates(TInterfaceQuery& query) {
    return query.Ask(FUpdater) || query.Ask(FResources) || query.Ask(FBuilder) || query.Ask(FProject);
}

// The project

void TSarvikProjectModuleHandler::Modified() {
    if (FUpdater)
        FUpdater->Modified();
}

void TSarvikProjectModuleHandler::Validate() {
    // Asked as the project is read again: its items are read with its source, though the text be as it was.
    ReadAgainAtNextChange();
    Modified();
    if (FUpdater)
        FUpdater->Validate();
}

// Unlike Validate, does not ask for a fresh reading: the updater is left to judge whether there is
// anything to do.
void TSarvikProjectModuleHandler::CheckValid() {
    if (FUpdater)
        FUpdater->Validate();
}

void TSarvikProjectModuleHandler::ReloadFile() {
    FResources->Forget();
    // Options are reloaded here only for a project without MSBuild support.
    if (FOptions && !FProject->GetSupportMSBuild())
        FOptions->ReloadIDEOptions();
}

void TSarvikProjectModuleHandler::SaveFile() {
    if (FOptions)
        FOptions->Save();
    FResources->Save();
}

Ref<ISource> TSarvikProjectModuleHandler::GetSource() {
    return FProject ? FProject->GetProjectIntf()->GetSource() : nullptr;
}

Ref<IOTAEditor> TSarvikProjectModuleHandler::GetActiveEditor() {
    // Null at either step gives null: no project after Destroyed, or no main source buffer.
    TEditBuffer* source = FProject ? FProject->GetMainSource() : nullptr;
    return source ? SourceEditorOf(*source) : nullptr;
}

Ref<ICustomProjectOptions> TSarvikProjectModuleHandler::GetOptions() {
    return FOptions;
}

Ref<IXMLNode> TSarvikProjectModuleHandler::GetProjectNode() {
    return FProject->GetProjectIntf()->GetProjectNode();
}

std::string TSarvikProjectModuleHandler::MakeRelaviteToProject(std::string_view fileName) {
    return MakeRelativeDir(FProject->GetFileName(), fileName);
}

bool TSarvikProjectModuleHandler::CloseProject() {
    // With no project left there is nothing to close, which counts as success.
    return !FProject || FProject->GetProjectIntf()->CloseProject();
}

void TSarvikProjectModuleHandler::SetAppInfo(const TAppInfo& info) {
    // Taken before the change, as GetExeName may answer differently after it. Only the file names
    // are compared: App.exe to Tool.exe is announced, a new output folder alone is not.
    const std::string oldTarget = ExtractFileName(GetExeName());
    FUpdater->SetAppInfo(info);
    if (!SameFileName(oldTarget, ExtractFileName(GetExeName())))
        FProject->Target().ProjectTargetNameChanged();
}

// Renaming it

void TSarvikProjectModuleHandler::CheckProjectName(std::string_view name) {
    // A source with an error cannot be searched, and a source not named after the project keeps
    // its name in ProjectRenamed, so the new name cannot clash in it.
    if (!SourceIsValid() || ExtractModuleName(GetMainSourceName()) != FProject->GetModuleName())
        return;
    As<IModuleNameValidator>(FUpdater)->ValidateFileIdent(name);
    if (FindUsesEntry(name, TUsesNameType::Unit) || FormExists(name))
        throw EModuleError(Format("The project already contains a form or module named %s", name));
}

void TSarvikProjectModuleHandler::ProjectRenamed(const std::string& oldFileName) {
    // The resource name is read before the source is renamed, because RenameOwnEntries must find
    // the entry by the old name and then asks for the new one.
    const std::string newFileName = FProject->GetFileName(), oldResName = FResources->GetResourceFileName();
    TEditBuffer& source = *FProject->GetMainSource();
    const std::string oldDirectory = ExtractFilePath(source.FileName());
    // A source of another name stays as it is: what the program is called, and "{$R *.res}", go by that name.
    const bool sourceFollows = ExtractModuleName(source.FileName()) == ExtractModuleName(oldFileName);
    if (sourceFollows && FUpdater)
        FUpdater->SetModuleName(ExtractModuleName(newFileName));
    // The names in the source are read once more as relative to its old place.
    const bool valid = SourceIsValid();
    if (sourceFollows)
        source.Rename(ChangeFileExt(newFileName, ExtractFileExt(source.FileName())));
    // RenameOwnEntries stands first so that it runs whenever the source is valid, not just when
    // the folder is the same. A move alone also rewrites the entries, since names given relative
    // to the source change with its folder.
    if (valid && (RenameOwnEntries(oldFileName, oldResName) || ExtractFilePath(source.FileName()) != oldDirectory))
        FUpdater->UsesEntryChanged();
    if (sourceFollows)
        source.MarkModified();
    if (FOptions)
        FOptions->Rename(newFileName);
    UpdateModuleDisplay();
}

// Corrects the entries that stand for the project itself and its resource, and tells whether any
// was changed. The caller must have found the source valid, as the updater's list is used without
// a test here.
bool TSarvikProjectModuleHandler::RenameOwnEntries(const std::string& oldFileName, const std::string& oldResName) {
    bool changed = false;
    for (const auto& entry : FUpdater->GetUsesTList()) {
        if (SameFileName(entry->FileName(), oldFileName)) {
            entry->SetFileName(FProject->GetFileName());
            // The two kinds are named differently: the project's entry takes the bare module name,
            // such as Tool, the resource's entry its file name with the extension, such as
            // Tool.res.
            entry->SetModuleName(FProject->GetModuleName());
            changed = true;
        } else if (SameFileName(entry->FileName(), oldResName)) {
            entry->SetFileName(FResources->GetResourceFileName());
            entry->SetModuleName(ExtractFileName(entry->FileName()));
            changed = true;
        }
    }
    return changed;
}

// Looking up its files. While the source has an error it lists none.

const TFileEntries& TSarvikProjectModuleHandler::GetFileEntries() {
    // Static, because a reference is returned and must outlive the call. Callers that change the
    // list while using it need a copy, as SetRequiresPackages takes.
    static const TFileEntries none;
    return FList && SourceIsValid() ? FList->Entries() : none;
}

TCustomFileEntry* TSarvikProjectModuleHandler::GetUsesEntry(int index) {
    const TFileEntries& entries = GetFileEntries();
    // With three entries 0 to 2 are valid; -1, 3 or any index while the source has an error gives
    // null.
    return index >= 0 && index < std::ssize(entries) ? entries[index].Get() : nullptr;
}

// Tries the name as the updater's file entry first, then as a unit, then as a form. A name that is
// both a unit and a form therefore finds the unit.
TCustomFileEntry* TSarvikProjectModuleHandler::FindFileEntry(std::string_view name) {
    if (!SourceIsValid())
        return nullptr;
    if (TCustomFileEntry* entry = FUpdater->FindFileEntry(name))
        return entry;
    TUsesEntry* unit = FindUsesEntry(name, TUsesNameType::Unit);
    return unit ? unit : FindUsesEntry(name, TUsesNameType::Form);
}

// Valid source is the gate here: without it the updater is not asked, and null means either no
// such entry or an error in the source.
TUsesEntry* TSarvikProjectModuleHandler::FindUsesEntry(std::string_view name, TUsesNameType nameType) {
    return SourceIsValid() ? FUpdater->FindUsesEntry(name, nameType) : nullptr;
}

std::string TSarvikProjectModuleHandler::GetUnitFileName(std::string_view unitName) {
    const TUsesEntry* entry = FindUsesEntry(unitName, TUsesNameType::Unit);
    return entry ? entry->FileName() : "";
}

bool TSarvikProjectModuleHandler::FileInProject(std::string_view fileName) {
    // The project's own source counts even while it has an error, as that comparison needs no
    // entries. Through FindFileEntry a unit or form name is accepted too.
    return SameFileName(fileName, GetProjectSourceName()) || FindFileEntry(fileName);
}

// Compares addresses and does not read through the pointer, so it can be asked about an entry that
// may have left the list. Unlike the lookups above it does not ask whether the source is valid.
bool TSarvikProjectModuleHandler::ContainsFileEntry(const TCustomFileEntry* entry) {
    return FList && std::ranges::any_of(FList->Entries(), [=](const auto& each) { return each.Get() == entry; });
}

bool TSarvikProjectModuleHandler::IsModuleOwned(const Ref<IBaseModule>& module) {
    return FindUsesEntry(module->GetFileName(), TUsesNameType::File);
}

// Finds the entry, settles which file it stands for and opens that with the project as its owner.
// Null means no entry, no file, or a form that is now open as text and may not be swapped back.
Ref<ICustomProjectModule> TSarvikProjectModuleHandler::OpenModule(std::string_view name, TUsesNameType nameType,
                                                                  bool show) {
    using enum TUsesNameType;
    // Forms and additional files are looked up strictly by their kind; other names go through the
    // wider search of FindFileEntry.
    const TCustomFileEntry* entry =
        nameType == Form || nameType == AdditionalFile ? FindUsesEntry(name, nameType) : FindFileEntry(name);
    // An entry without a file name goes on only when asked for as a file; the name asked for then
    // serves instead.
    if (!entry || (entry->FileName().empty() && nameType != File))
        return nullptr;
    // A form viewed as text is a form again once it is to be shown, and no module to be had until then.
    if (nameType == Form)
        if (TDocModule* open = FindDocModule(entry->FileName()); open && IsFormFile(open->GetFileName())) {
            const auto swap = Supports<IInternalSwapSourceFormView>(open);
            // With show false the text view is left alone and null returned. With show true the
            // view is swapped first, and the form is then opened as usual.
            if (!show || !swap || !swap->SwapSourceFormView())
                return nullptr;
        }
    // The caller's name is completed from the main source's name for an additional file or an
    // entry without a file; otherwise the entry's own file name is used.
    const bool asNamed = nameType == AdditionalFile || entry->FileName().empty();
    const std::string fileName =
        CorrectFileNameCase(asNamed ? QualifyPath(GetMainSourceName(), name) : entry->FileName());
    // A name that came from the caller alone must exist on disk. A file named by its entry is not
    // tested here, so a failure to open it is left to OpenProjectFile.
    if (entry->FileName().empty() && !FileExists(fileName))
        return nullptr;
    TDocModule* module = OpenProjectFile(fileName, show, FProject.Get());
    if (module && show && nameType == Form)
        module->Show();
    return Supports<ICustomProjectModule>(module);
}

// Changing them

bool TSarvikProjectModuleHandler::ShouldCreateForm(const TNewProjectModule& module) {
    // CreateForm must be set, and one of three grounds must hold: the environment option, a module
    // without a design class in a project without a main form, or an empty creation list. With the
    // option off and Form1 already the main form and in the list, a second form is not created
    // automatically.
    const bool autoCreate =
        module.CreateForm && (EnvironmentOptions().AutoCreateForms.Value() ||
                              (module.DesignClass.empty() && GetMainFormName().empty()) || GetCreateFormList().empty());
    if (!autoCreate || module.DesignClass.empty())
        return autoCreate;
    // A frame is placed on forms, never created by the program itself: the designer knows which roots are frames.
    const auto frames = Supports<IDesignerFrames>(ActiveDesigner());
    // If the active designer knows nothing of frames, the form counts as no frame and is created.
    return !frames || !frames->IsFrame(module.FormName);
}

bool TSarvikProjectModuleHandler::AddModule(const TNewProjectModule& module) {
    // Asked before the updater adds the module, since afterwards the file would be found in either
    // case.
    const bool replaces = module.AddExisting && FindFileEntry(module.FileName);
    TNewProjectModule added = module;
    added.CreateForm = ShouldCreateForm(module);
    // On refusal nothing has been done here yet: no owner added, no mark set, nobody told.
    if (!FUpdater->AddModule(added))
        return false;
    if (TDocModule* document = FindDocModule(added.FileName))
        document->AddOwner(FProject.Get());
    // The updater has written the source and the list and parsed the source anew: a large program's source took a
    // third parse of the same text, and the list written again, only for being marked modified.
    if (auto* pascal = dynamic_cast<TPascalProjectUpdater*>(FUpdater.Get()))
        pascal->MarkWritten([&] { FProject->SourceModified(); });
    else
        FProject->SourceModified();
    // The list must be current before the new entry is looked up in it.
    FUpdater->Validate();

    Ref entry = FindFileEntry(added.FileName);
    // A package may be listed by its bare name rather than its file, so Lib.dcp is looked for once
    // more as Lib.
    if (!entry && (GetModuleTarget() == TModuleTarget::Package ||
                   pellam::GetUsesFormType(added.FileName) == TUsesFormType::PackageImport))
        entry = FindFileEntry(ExtractModuleName(added.FileName));
    // An existing entry that was replaced is already in the view, so that is refreshed rather than
    // a second addition announced. If no entry is found nobody is told, yet the module was added
    // and the answer is true.
    if (entry && replaces)
        FProject->Nodes().RefreshProjectView();
    else if (entry)
        FProject->Members().NotifyModuleAdded(*entry);
    return true;
}

void TSarvikProjectModuleHandler::RemoveModule(std::string_view name) {
    const std::string fileName(name);  // The name may belong to the entry that goes.
    // Prepared before the parse lock is taken. The result is held to the end of the method and,
    // being declared first, is released after the lock.
    const auto held = FUpdater->PrepareRemoveModule(fileName);
    TParseLock lock;
    // Told while the entry is still in the list; NotifyModuleRemoved below comes when it is gone,
    // and only if the updater did remove it.
    FProject->BeforeRemoveModule(fileName);
    if (!FUpdater->RemoveModule(fileName))
        return;
    if (TDocModule* document = FindDocModule(fileName))
        document->RemoveOwner(FProject.Get());
    // A file that only the project file lists leaves the source as it is.
    if (!GetProjectIsClosing())
        FProject->Modified();
    FProject->Members().NotifyModuleRemoved(fileName);
}

void TSarvikProjectModuleHandler::RemoveItemFromProject(const Ref<ICustomProjectItemContainer>& item, bool prompt) {
    const auto file = Supports<ICustomProjectFileItemContainer>(item);
    if (!file)
        return;
    // An item with a file is removed by that file name. One without is known only by its
    // identifier, and goes only if the updater can remove by unit name; otherwise nothing happens.
    if (const std::string fileName = file->GetFileName(); !fileName.empty())
        FUpdater->RemoveFileName(fileName, prompt);
    else if (const auto remover = Supports<IRemoveUnitName>(FUpdater))
        remover->RemoveUnitName(file->GetIdent(), prompt);
}

void TSarvikProjectModuleHandler::RenameModule(std::string_view fileName, std::string_view newFileName,
                                               std::string_view newModuleName) {
    // The names are copied because the views may belong to an entry that the rename changes, and
    // they are needed again for the notification.
    const TModuleRename rename{.FileName = std::string(fileName),
                               .NewSourceName = std::string(newFileName),
                               .NewModuleName = std::string(newModuleName)};
    const auto held = FUpdater->PrepareRenameModule(rename.FileName, rename.NewSourceName, rename.NewModuleName);
    if (!FUpdater->RenameModule(rename.FileName, rename.NewSourceName, rename.NewModuleName))
        return;
    // A change of module name alone does not mark the project here, but the members are told of it
    // all the same.
    if (rename.FileName != rename.NewSourceName)
        FProject->Modified();
    FProject->Members().NotifyModuleRenamed(rename);
}

void TSarvikProjectModuleHandler::SetRequiresPackages(const TStrings& packages) {
    // A copy, since the update changes the list. It also holds the old entries, so that those
    // removed can still be named below.
    const TFileEntries before = GetFileEntries();
    FUpdater->SetRequiresPackages(packages);
    TStrings kept;
    for (const auto& entry : before) {
        // Only differences are announced. With A and B before and B and C asked for, B is kept, A
        // is reported removed and C added. Entries that are no required packages are passed over.
        if (IndexText(entry->ModuleName(), packages) >= 0)
            kept.push_back(entry->ModuleName());
        else if (IsRequiredPackage(*entry))
            FProject->Members().NotifyModuleRemoved(entry->FileName());
    }
    // Looked up in the updated list: a package that did not get into it, or a source that now has
    // an error, brings no notice.
    for (const auto& name : packages)
        if (Ref entry = FindFileEntry(name); entry && IsRequiredPackage(*entry) && IndexText(name, kept) < 0)
            FProject->Members().NotifyModuleAdded(*entry);
}

// Its forms

TStrings TSarvikProjectModuleHandler::GetFormFileList() {
    TStrings files;
    // Units with a form give their file name with the form extension in place of their own;
    // resource script entries are left out even if they carry a form name.
    for (const auto& entry : GetFileEntries())
        if (const TUsesEntry* unit = AsUsesEntry(entry.Get());
            unit && !unit->FormName.empty() && unit->UsesFormType != TUsesFormType::Rc)
            files.push_back(ChangeFileExt(unit->FileName(), FormExt));
    return files;
}

std::string TSarvikProjectModuleHandler::GetFormName(std::string_view fileName) {
    // Asks the form's document itself, and gives an empty name if there is none.
    // GetProjectFormName reads what the uses entry says instead.
    const auto form = Supports<IForm>(FindDocModule(fileName));
    return form ? form->GetName() : "";
}

std::string TSarvikProjectModuleHandler::GetProjectFormName(std::string_view unitName) {
    const TUsesEntry* entry = FindUsesEntry(unitName, TUsesNameType::Unit);
    return entry ? entry->FormName : "";
}

void TSarvikProjectModuleHandler::RenameForm(std::string_view fileName, std::string_view newName) {
    // Copied, as the view may belong to an entry that the updater changes. The file name is then
    // passed as both old and new, because only the form's name differs.
    const std::string name(fileName);
    if (FUpdater->RenameForm(name, newName))
        FProject->Members().NotifyModuleRenamed({name, name, std::string(newName), ExtractModuleName(name)});
}

// Tries the main form that the source names, then the one the project names. The second is used
// when the source has an error, names no form, or its form could not be opened.
bool TSarvikProjectModuleHandler::ShowMainForm() {
    const auto show = [this](const std::string& form) {
        return !form.empty() && OpenModule(form, TUsesNameType::Form, true);
    };
    bool shown = false;
    // If opening throws, the assignment does not take place and shown stays false.
    Guarded([&] { shown = (SourceIsValid() && show(GetMainFormName())) || show(FProject->GetMainFormName()); });
    return shown;
}

}  // namespace pellam
