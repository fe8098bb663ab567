#include "fennick/SqlProxy.h"

#include <algorithm>
#include <map>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "fennick/SqlDesign.h"
#include "plugin-api/Creators.h"
#include "plugin-api/ModuleNotifiers.h"
#include "plugin-api/ModuleServices.h"
#include "plugin-api/NotifierSlot.h"
#include "plugin-api/ProjectFileStorage.h"
#include "plugin-api/Services.h"
#include "plugin-api/SourceEditor.h"

namespace fennick {

bool CanGenerateProxy() {
    return static_cast<bool>(Service<IProxyWriter>());
}

void GenerateProxy(const Ref<IPersistentObject>& connection, const std::string& unitName,
                   const std::string& personality, std::string& code, std::string& header) {
    code.clear();
    header.clear();
    if (const auto writer = Service<IProxyWriter>())
        writer->WriteProxy(connection, personality, unitName, code, header);
}

namespace {

constexpr char DefaultPersonality[] = "Sarvik.Personality";
constexpr char CppPersonality[] = "Mardolin.Personality";

std::string UnitNameOf(std::string_view fileName) {
    return ExtractFileStem(fileName);
}

/// Makes the generated unit a new module of the project; the IDE asks for its name on the first save.
class TProxyModuleCreator : public IOTAModuleCreator {
public:
    TProxyModuleCreator(Ref<IOTAModule> owner, TDesignTimeProxyGeneratedSource source)
        : FOwner(std::move(owner)), FSource(std::move(source)) {}
    std::string GetCreatorType() override { return "Unit"; }
    bool GetExisting() override { return false; }
    Ref<IOTAModule> GetOwner() override { return FOwner; }
    bool GetUnnamed() override { return true; }
    std::string GetImplFileName() override { return FSource.ImplFileName; }
    std::string GetIntfFileName() override { return FSource.IntfFileName; }
    bool GetShowSource() override { return true; }
    Ref<IOTAFile> NewImplSource(std::string_view, std::string_view, std::string_view) override {
        return New<TSourceFile>(FSource.CodeAsString);
    }
    Ref<IOTAFile> NewIntfSource(std::string_view, std::string_view, std::string_view) override {
        return FSource.HeaderAsString.empty() ? nullptr : Ref<IOTAFile>(New<TSourceFile>(FSource.HeaderAsString));
    }

private:
    Ref<IOTAModule> FOwner;
    TDesignTimeProxyGeneratedSource FSource;
};

/// Replaces the whole text of the module's editor of that file, as one plain edit.
void ReplaceEditorText(const Ref<IOTAModule>& module, const std::string& fileName, const std::string& text) {
    for (int index = 0; index < module->GetModuleFileCount(); ++index)
        if (auto editor = Supports<IOTASourceEditor>(module->GetModuleFileEditor(index));
            editor && LowerCase(editor->GetFileName()) == LowerCase(fileName)) {
            auto writer = editor->CreateWriter();
            writer->DeleteTo(std::numeric_limits<int>::max());
            writer->Insert(text);
            return;
        }
    throw Exception(Format("Error updating module %s.  Editor not found: %s", module->GetFileName(), fileName));
}

/// Keeps a project's lookup section in step with its modules: a renamed unit keeps its connection, a removed one
/// loses its entry.
class TProjectChangeNotifier : public IOTAProjectNotifier {
public:
    explicit TProjectChangeNotifier(const Ref<IOTAProject>& project) : FProject(project.Get()) {}

    void ModuleRemoved(std::string_view fileName) override {
        if (auto section = Section())
            TDesignTimeProxyNodeManager::RemoveNodeForModule(section, UnitNameOf(fileName));
    }
    void ProjectModuleRenamed(std::string_view oldName, std::string_view newName) override {
        const std::string oldUnit = UnitNameOf(oldName), newUnit = UnitNameOf(newName);
        auto section = Section();
        if (!section || SameText(oldUnit, newUnit))
            return;
        if (auto entry = TDesignTimeProxyNodeManager::GetNodeForModule(section, oldUnit)) {
            const std::string id = entry->Text();
            section->RemoveChild(entry);
            section->AddTextChild(newUnit, id);
        }
    }

    /// The project goes: so does its entry.
    void Destroyed() override;

private:
    Ref<IXMLNode> Section() const {
        return FProject
                   ? TDesignTimeProxyNodeManager(Ref<IOTAProject>(FProject), ProxyLookupSection).GetProjectStorageNode()
                   : nullptr;
    }
    // The project holds this notifier: a counted reference back would keep both alive.
    IOTAProject* FProject;
};

/// The project change notifier given to each project, by the project. A slot lets go of a project that went without
/// telling, and one made later at its address is watched anew.
std::map<IOTAModule*, TNotifierSlot<IOTAProject>>& ProjectNotifiers() {
    static std::map<IOTAModule*, TNotifierSlot<IOTAProject>> notifiers;
    return notifiers;
}

void TProjectChangeNotifier::Destroyed() {
    // The project is telling its notifiers that it ends: nothing is left to remove.
    if (const auto found = ProjectNotifiers().find(FProject); found != ProjectNotifiers().end()) {
        found->second.Forget();
        ProjectNotifiers().erase(found);
    }
    FProject = nullptr;
}

void WatchProject(const Ref<IOTAModule>& module) {
    auto project = Supports<IOTAProject>(module);
    if (!project)
        return;
    auto& slot = ProjectNotifiers()[project.Get()];
    if (!slot.Added())
        slot.Add(project, New<TProjectChangeNotifier>(project));
}

void UnwatchProject(const Ref<IOTAModule>& module) {
    ProjectNotifiers().erase(module.Get());
}

/// Names the lookup section to the IDE, which then keeps it in the project file, and watches each project.
class TProxyStorageNotifier : public IOTAProjectFileStorageNotifier {
public:
    std::string GetName() override { return ProxyLookupSection; }
    void ProjectLoaded(const Ref<IOTAModule>& project, const Ref<IXMLNode>&) override { WatchProject(project); }
    void CreatingProject(const Ref<IOTAModule>& project) override { WatchProject(project); }
    void ProjectSaving(const Ref<IOTAModule>&, const Ref<IXMLNode>&) override {}
    void ProjectClosing(const Ref<IOTAModule>& project) override { UnwatchProject(project); }
};

TNotifierSlot<IOTAProjectFileStorage> StorageNotifier;

}  // namespace

void InitProxyStorage() {
    StorageNotifier.Add(Service<IOTAProjectFileStorage>(), New<TProxyStorageNotifier>());
    // The package may load long after the start, when the first form is designed: the projects open by then are
    // watched too.
    if (auto modules = Service<IOTAModuleServices>())
        for (int index = 0; index < modules->GetModuleCount(); ++index)
            WatchProject(modules->GetModule(index));
}

void DoneProxyStorage() {
    StorageNotifier.Remove();
    // The projects outlive the package: take back what it gave them.
    ProjectNotifiers().clear();
}

// ---------------------------------------------------------------------------------------------------------------
// The lookup section

Ref<IXMLNode> TDesignTimeProxyNodeManager::GetProjectStorageNode() const {
    auto storage = Service<IOTAProjectFileStorage>();
    return FProject && storage ? storage->GetProjectStorageNode(FProject, FProjectNodeName, false) : nullptr;
}

Ref<IXMLNode> TDesignTimeProxyNodeManager::AddProjectStorageNode() const {
    auto storage = Service<IOTAProjectFileStorage>();
    return FProject && storage ? storage->AddNewSection(FProject, FProjectNodeName, false) : nullptr;
}

Ref<IXMLNode> TDesignTimeProxyNodeManager::GetNodeForConnection(const Ref<IXMLNode>& storageNode,
                                                                std::string_view storageNodeId) {
    if (!storageNode)
        return nullptr;
    for (const auto& child : storageNode->ChildNodes())
        if (SameText(child->Text(), storageNodeId))
            return child;
    return nullptr;
}

void TDesignTimeProxyNodeManager::RemoveNodeForConnection(const Ref<IXMLNode>& storageNode,
                                                          std::string_view storageNodeId) {
    if (auto child = GetNodeForConnection(storageNode, storageNodeId))
        storageNode->RemoveChild(child);
}

Ref<IXMLNode> TDesignTimeProxyNodeManager::GetNodeForModule(const Ref<IXMLNode>& storageNode,
                                                            std::string_view moduleName) {
    if (!storageNode)
        return nullptr;
    for (const auto& child : storageNode->ChildNodes())
        if (SameText(child->NodeName(), moduleName))
            return child;
    return nullptr;
}

void TDesignTimeProxyNodeManager::RemoveNodeForModule(const Ref<IXMLNode>& storageNode, std::string_view moduleName) {
    if (auto child = GetNodeForModule(storageNode, moduleName))
        storageNode->RemoveChild(child);
}

void TDesignTimeProxyNodeManager::AddNode(std::string_view moduleName, std::string_view uniqueId) const {
    auto node = GetProjectStorageNode();
    if (!node)
        node = AddProjectStorageNode();
    if (node)
        node->AddTextChild(moduleName, uniqueId);
}

// ---------------------------------------------------------------------------------------------------------------
// Generating

TDesignTimeProxyModuleManager TDesignTimeProxyModuleManager::CreateWithUniqueID(
    Ref<IOTAProject> project, std::string storageNodeId, TDesignTimeProxyGenerateSourceProc generateSource,
    std::string targetUnitName) {
    TDesignTimeProxyModuleManager manager(std::move(project));
    manager.FStorageNodeID = std::move(storageNodeId);
    manager.FGenerateSourceProc = std::move(generateSource);
    manager.FTargetUnitName = std::move(targetUnitName);
    return manager;
}

TDesignTimeProxyModuleManager TDesignTimeProxyModuleManager::CreateWithTargetPath(
    Ref<IOTAProject> project, std::string_view targetDirectory, std::string_view targetUnitName,
    TDesignTimeProxyGenerateSourceProc generateSource) {
    TDesignTimeProxyModuleManager manager(std::move(project));
    manager.FTargetDirectory = Trim(targetDirectory);
    manager.FTargetUnitName = Trim(targetUnitName);
    manager.FGenerateSourceProc = std::move(generateSource);
    return manager;
}

Ref<IOTAModule> TDesignTimeProxyModuleManager::GetCurrentModule() {
    auto modules = Service<IOTAModuleServices>();
    return modules ? modules->CurrentModule() : nullptr;
}

Ref<IOTAProject> TDesignTimeProxyModuleManager::GetCurrentModuleProject() {
    auto module = GetCurrentModule();
    if (!module)
        return nullptr;
    if (auto project = Supports<IOTAProject>(module))
        return project;
    return module->GetOwnerCount() > 0 ? module->GetOwner(0) : nullptr;
}

Ref<IOTAModule> TDesignTimeProxyModuleManager::GetGeneratedModule() {
    std::string name = FTargetUnitName;
    Ref<IXMLNode> entry;
    if (!FStorageNodeID.empty())
        if ((entry = GetNodeForConnection(GetProjectStorageNode(), FStorageNodeID)))
            name = entry->NodeName();
    if (name.empty() || !FProject)
        return nullptr;
    for (int index = 0; index < FProject->GetModuleCount(); ++index)
        if (auto info = FProject->GetModule(index); info && SameText(UnitNameOf(info->GetFileName()), name))
            if (auto module = info->OpenModule())
                return module;
    // The module it names left the project.
    if (entry)
        GetProjectStorageNode()->RemoveChild(entry);
    return nullptr;
}

void TDesignTimeProxyModuleManager::Rewrite(const Ref<IOTAModule>& module) {
    const std::string fileName = module->GetFileName();
    const auto source = FGenerateSourceProc(ExtractFileDir(fileName), UnitNameOf(fileName));
    if (!source.ImplFileName.empty())
        ReplaceEditorText(module, source.ImplFileName, source.CodeAsString);
    if (!source.IntfFileName.empty())
        ReplaceEditorText(module, source.IntfFileName, source.HeaderAsString);
    module->MarkModified();
    module->Show();
}

void TDesignTimeProxyModuleManager::Create() {
    auto modules = Service<IOTAModuleServices>();
    if (!modules)
        throw EInvalidOperation("Client classes need the IDE's module services");
    const auto fresh = modules->GetNewModuleAndClassName("Unit", ".pas");
    std::string base;
    if (FProject)
        base = ExtractFileDir(FProject->GetFileName());
    else if (auto current = GetCurrentModule())
        base = ExtractFileDir(current->GetFileName());
    else
        base = ExtractFileDir(fresh.FileName);
    std::string unit = fresh.UnitIdent, fileName = JoinPath(base, ExtractFileName(fresh.FileName));
    if (!FTargetUnitName.empty()) {
        unit = FTargetUnitName;
        if (!FTargetDirectory.empty()) {
            fileName = JoinPath(FTargetDirectory, unit);
            if (!IsAbsolutePath(fileName))
                fileName = JoinPath(base, fileName);
        } else
            fileName = JoinPath(base, unit);
    }
    const auto source = FGenerateSourceProc(ExtractFileDir(fileName), unit);
    auto module = modules->CreateModule(New<TProxyModuleCreator>(FProject, source));
    if (!module)
        throw EInvalidOperation(Format("The unit %s could not be made", unit));
    ForceDirectories(ExtractFileDir(module->GetFileName()));
    // Later renames and removals are followed by the project's notifier.
    if (FProject)
        WatchProject(FProject);
    if (!FStorageNodeID.empty())
        AddNode(UnitNameOf(module->GetFileName()), FStorageNodeID);
}

void TDesignTimeProxyModuleManager::GenerateProxy() {
    if (auto module = GetGeneratedModule())
        Rewrite(module);
    else
        Create();
}

// ---------------------------------------------------------------------------------------------------------------
// The verb

std::string MakeStorageNodeId(const Ref<IOTAProject>& project, const Ref<IPersistentObject>& connection,
                              const Ref<IDesigner>& designer) {
    std::string id = connection->GetPropValue("ProxyStorageId");
    if (!id.empty())
        return id;
    id = TGuid::Generate().ToString();
    connection->SetPropValue("ProxyStorageId", id);
    if (designer)
        designer->Modified();
    if (!project)
        return id;
    // A project of an older version named the unit by the connection's parameters.
    TDesignTimeProxyNodeManager old(project, OldProxySection);
    if (auto section = old.GetProjectStorageNode()) {
        const std::string params = Join(ParamsOf(connection), ";");
        for (const auto& child : section->ChildNodes())
            if (child->Text() == params) {
                TDesignTimeProxyNodeManager(project, ProxyLookupSection).AddNode(child->NodeName(), id);
                section->RemoveChild(child);
                break;
            }
    }
    return id;
}

void GenerateConnectionProxy(const Ref<IPersistentObject>& connection, const Ref<IDesigner>& designer) {
    auto project = TDesignTimeProxyModuleManager::GetCurrentModuleProject();
    const std::string personality = project ? project->GetPersonality() : DefaultPersonality;
    const auto generateSource = [connection, personality](const std::string& directory, const std::string& unit) {
        TDesignTimeProxyGeneratedSource source;
        GenerateProxy(connection, unit, personality, source.CodeAsString, source.HeaderAsString);
        const std::string path = JoinPath(directory, unit);
        if (personality == CppPersonality) {
            source.ImplFileName = path + ".cpp";
            source.IntfFileName = path + ".h";
        } else
            source.ImplFileName = path + ".pas";
        return source;
    };
    const bool wasConnected = AskOne(connection, "Connected") == "True";
    Ask(connection, "Open");
    try {
        const std::string id = MakeStorageNodeId(project, connection, designer);
        TDesignTimeProxyModuleManager::CreateWithUniqueID(project, id, generateSource, "").GenerateProxy();
    } catch (...) {
        if (!wasConnected)
            Ask(connection, "Close");
        throw;
    }
    if (!wasConnected)
        Ask(connection, "Close");
}

}  // namespace fennick
