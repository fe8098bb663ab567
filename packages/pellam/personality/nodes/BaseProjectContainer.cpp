#include "pellam/personality/nodes/BaseProjectContainer.h"

#include <algorithm>

#include "base/Files.h"
#include "base/Paths.h"
#include "pellam/personality/nodes/PkgEditors.h"
#include "plugin-api/ModuleServices.h"
#include "plugin-api/Services.h"
#include "tavrin/build/configurations/ConfigurationIntf.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/buffer/FormFilters.h"
#include "tavrin/project-manager/menus/MenuObjects.h"
#include "tavrin/project-manager/menus/StandardMenus.h"
#include "tavrin/project-manager/nodes/ConfigurationContainer.h"
#include "tavrin/project-manager/nodes/PlatformContainer.h"
#include "tavrin/projects/code/CheckinFiles.h"
#include "tavrin/projects/code/CompilerEnvOptions.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/files/FileEntries.h"
#include "tavrin/services/ui/ProjectImages.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/projects/source/SourceModule.h"
#include "tavrin/services/BackgroundCompile.h"
#include "tavrin/services/files/RootMacros.h"

namespace pellam {
namespace {

void RemoveMenus(TOTALocalMenus& menus, std::initializer_list<const TMenuObject*> unwanted) {
    std::erase_if(menus, [&](const auto& menu) {
        return std::ranges::any_of(unwanted, [&](const TMenuObject* each) { return Ref<IOTALocalMenu>(*each) == menu; });
    });
}

/// Not on disk, and not open either.
int MissingOverlay(const std::string& fileName) {
    return !FileExists(fileName) && !FindDocModule(fileName) ? piNotExistOverlay : -1;
}

}  // namespace

// The project

TStdSarvikProjectContainer::TStdSarvikProjectContainer(const Ref<IModelContainer>& model, const std::string& fileName)
    : TStdProjectContainer(model, fileName) {
    FContainerFlags.Set(TContainerFlag::DropTarget);
}

void TStdSarvikProjectContainer::GetProjectManagerMenus(TOTALocalMenus& menus, bool multiSelect) {
    TStdProjectContainer::GetProjectManagerMenus(menus, multiSelect);
    RemoveMenus(menus, {&PMMMake});
    AddMenu(menus, PMMCompile, !GetBackgroundCompileActive());
}

bool TStdSarvikProjectContainer::ShowsConfigurations() const {
    const auto project = Supports<ICustomProject>(FProject);
    return project && project->GetSupportMSBuild();
}

bool TStdSarvikProjectContainer::ShowsPlatforms() const {
    const auto configurations = ConfigurationsOf(Supports<ICustomProject>(FProject));
    return configurations && configurations->GetSupportedPlatforms().size() > 1;
}

bool TStdSarvikProjectContainer::HasChildren() {
    return TStdProjectContainer::HasChildren() || (FProject && (ShowsConfigurations() || ShowsPlatforms()));
}

void TStdSarvikProjectContainer::ReconcileChildren(bool justBuilt) {
    TStdProjectContainer::ReconcileChildren(justBuilt);
    if (!justBuilt || !FProject)
        return;
    const TNodeInfo info{.Model = GetModelContainer(), .Project = FProject, .Parent = this};
    if (ShowsConfigurations())
        InsertChild(New<TBaseConfigurationContainer>(info), 0);
    if (ShowsPlatforms())
        InsertChild(New<TBasePlatformContainer>(info), 0);
}

TItemContainer TStdSarvikProjectContainer::CreateChildNode(TCustomFileEntry& entry, bool& added) {
    TNodeRequest request{.FileName = entry.FileName(),
                         .ContainerId = entry.ContainerId,
                         .ItemCreator = this,
                         .Parent = GetParentNode(entry),
                         .Added = added};
    if (TItemContainer node = GetItemProjectItemContainer(request)) {
        added = request.Added;
        return node;
    }
    if (!added)
        return nullptr;
    if (auto* unit = dynamic_cast<TUsesEntry*>(&entry))
        return CreateUnitNode(*unit, request.Parent);
    return New<TDefaultFileContainer>(
        ChildInfo(request.Parent, entry.FileName(), GetSystemImageIndex(entry.FileName())));
}

TItemContainer TStdSarvikProjectContainer::CreateUnitNode(TUsesEntry& entry, const Ref<IGraphLocation>& parent) {
    FCreatingModuleName = entry.ModuleName();
    FCreatingFormName = entry.FormName;
    const std::string& fileName = entry.FileName();
    auto plain = [&](int image, TContainerFlags flags = {}) -> TItemContainer {
        TNodeInfo info = ChildInfo(parent, fileName, image);
        info.Flags = flags;
        return New<TStdFileContainer>(info);
    };
    switch (entry.UsesFormType) {
    case TUsesFormType::Lib:
        return plain(piSourceCode, TContainerFlag::CannotOpen);
    case TUsesFormType::TypeLib:
        return plain(piSourceCode);
    case TUsesFormType::PackageImport:
        return New<TSarvikRequiresEntryContainer>(ChildInfo(parent, fileName, GetSystemImageIndex(fileName)));
    case TUsesFormType::Res:
        // The project's own resource file is the project's business, and shows no node.
        if (SameText(entry.ModuleName(), ExtractFileStem(FProject->GetProjectFileName())))
            return nullptr;
        return plain(GetSystemImageIndex(fileName), TContainerFlag::CannotOpen);
    case TUsesFormType::FormResource:
        return plain(piForm);
    default:
        if (!entry.FormName.empty())
            return New<TStdSarvikFileContainer>(ChildInfo(parent, fileName, piModuleWithForm));
        return plain(piPascalFile);
    }
}

// A unit

TStdSarvikFileContainer::TStdSarvikFileContainer(TNodeInfo info)
    : TStdFileContainer([&] {
          info.Flags.Set(TContainerFlag::NoBuildEvents);
          return info;
      }()) {}

TUsesEntry* TStdSarvikFileContainer::UsesEntry() {
    return dynamic_cast<TUsesEntry*>(FindFileEntry(FFileName));
}

bool TStdSarvikFileContainer::HasChildren() {
    if (!FChildren)
        CreateChildren();
    if (!FChildren->empty())
        return true;
    const TUsesEntry* entry = UsesEntry();
    return entry && !entry->FormName.empty();
}

TGraphLocations TStdSarvikFileContainer::GetChildren() {
    if (!FChildren)
        CreateChildren();
    return TStdFileContainer::GetChildren();
}

std::string TStdSarvikFileContainer::FormFileName(const TUsesEntry& entry) {
    const auto project = CustomProject();
    if (!project || entry.FormName.empty())
        return {};
    // An open unit has its form file among its own, saved or not.
    if (auto* module = dynamic_cast<TSourceModule*>(FindDocModule(FFileName))) {
        if (std::string formFile = module->GetFormFileName(); !formFile.empty())
            return formFile;
        for (TEditBuffer* buffer : module->GetSourceBuffers())
            if (IsFormFile(buffer->FileName()))
                return buffer->FileName();
    }
    return GetFormName(*project, FFileName);
}

void TStdSarvikFileContainer::CreateChildren() {
    FChildren.emplace();
    TUsesEntry* entry = UsesEntry();
    if (!entry)
        return;
    auto info = [&](const std::string& fileName, int image) {
        return TNodeInfo{
            .Model = FModelContainer.Lock(), .Project = FProject, .Parent = this, .Ident = fileName, .ImageIndex = image};
    };
    if (const std::string form = FormFileName(*entry); !form.empty()) {
        TNodeInfo formInfo = info(form, piForm);
        formInfo.Flags = TContainerFlag::CannotRemove;
        AddChild(New<TStdFormFileContainer>(formInfo));
    }
    for (const std::string& file : entry->AdditionalFiles)
        AddChild(New<TStdSarvikAdditionalFileContainer>(info(file, GetSystemImageIndex(file))));
}

int TStdSarvikFileContainer::GetOverlayIndex() {
    const int missing = MissingOverlay(FFileName);
    return missing >= 0 ? missing : TStdFileContainer::GetOverlayIndex();
}

void TStdSarvikFileContainer::ChangeNames(const std::string& fileName, const std::string& moduleName) {
    TStdFileContainer::ChangeNames(fileName, moduleName);
    if (fileName.empty() || !FChildren)
        return;
    for (const auto& child : *FChildren) {
        const auto named = Supports<IPathNamedItem>(child);
        const auto changer = Supports<IModuleChanger>(child);
        if (named && changer)
            changer->ChangeNames(ChangeFileExt(fileName, ExtractFileExt(named->GetPathName())), moduleName);
    }
}

// A form file

std::string TStdFormFileContainer::GetSourceFileName() {
    return ChangeFileExt(FFileName, ".pas");
}

void TStdFormFileContainer::GetProjectManagerMenus(TOTALocalMenus& menus, bool multiSelect) {
    TStdFileContainer::GetProjectManagerMenus(menus, multiSelect);
    RemoveMenus(menus, {&PMMSave, &PMMSaveAs, &PMMRemoveItem});
}

bool TStdFormFileContainer::OpenItem() {
    if (FContainerFlags.Has(TContainerFlag::CannotOpen))
        return true;
    const std::string source = GetSourceFileName();
    TDocModule* module = FindDocModule(source);
    if (!module && FProject)
        module = FProject->OpenModule(source, false);
    if (module)
        module->Show();
    return true;
}

int TStdFormFileContainer::GetOverlayIndex() {
    return MissingOverlay(GetSourceFileName());
}

// An additional file

void TStdSarvikAdditionalFileContainer::GetProjectManagerMenus(TOTALocalMenus& menus, bool multiSelect) {
    TStdFileContainer::GetProjectManagerMenus(menus, multiSelect);
    RemoveMenus(menus, {&PMMRename, &PMMSave, &PMMSaveAs, &PMMRemoveItem});
}

// A required package

std::string FindRequiredPackage(std::string_view packageFile, std::string_view searchPath) {
    for (const char* extension : RequiredPackageExtensions)
        if (std::string found = FileSearch(ChangeFileExt(ExtractFileName(packageFile), extension), searchPath);
            !found.empty())
            return found;
    return {};
}

bool TSarvikRequiresEntryContainer::OpenItem() {
    const auto options = GetCompilerEnvOptions();
    const auto project = CustomProject();
    if (!options || !project)
        return false;
    const std::string path =
        ExpandRootMacro(options->GetValue(TCompilerEnvOption::LibraryPath, project->GetCurrentPlatform()));
    const std::string found = FindRequiredPackage(FFileName, path);
    const auto modules = found.empty() ? nullptr : Service<IOTAModuleServices>();
    return modules && modules->OpenModule(found);
}

// Opening a main source as a project

Ref<ICustomProjectContainer> PascalContainerFunction(const Ref<IModelContainer>& model, const std::string& fileName) {
    if (HasExtension(fileName, ".spr"))
        return New<TStdSarvikProjectContainer>(model, fileName);
    if (HasExtension(fileName, ".spk") || HasExtension(fileName, ".spkw"))
        return StdPackageProjectContainerClass(model, fileName);
    return nullptr;
}

}  // namespace pellam
