#pragma once

#include <unordered_map>

#include "tavrin/projects/xml/Node.h"

/// The elements of an MSBuild file. Where a search takes `canCreate`, what is missing is appended; otherwise the
/// answer is null.
namespace tavrin::xml {

/// A group's children by key, each key's in the order in which they came. Hashed, as an item group of a large
/// project holds thousands.
using TChildIndex = std::unordered_map<std::string, std::vector<TNode*>>;

inline constexpr std::string_view MSBuildNamespace = "http://schemas.microsoft.com/developer/msbuild/2003";
/// The version of the project files that we write, and the newest that we read.
inline constexpr int ProjectFileVersion = 12;

class TMSBNode : public TNode {
public:
    using TNode::TNode;
    std::string_view Namespace() const override { return MSBuildNamespace; }
};

class TProperty : public TMSBNode {
public:
    using TMSBNode::TMSBNode;
};

/// Its children are all properties, whatever their names.
class TPropertyGroup : public TMSBNode {
public:
    TPropertyGroup() : TMSBNode("PropertyGroup") {}

    std::vector<TProperty*> GetProperties() const { return Children<TProperty>(); }
    /// Of several with one name and condition, the one added last.
    TProperty* GetProperty(std::string_view name, std::string_view condition = {}, bool canCreate = false);
    TProperty& AddProperty(std::string_view name, std::string_view condition, std::string_view value);
    void RemoveProperty(std::string_view name, std::string_view condition = {});

    std::unique_ptr<TNode> NewChild(std::string_view xmlNamespace, std::string_view name) const override;

private:
    void ChildChange(TNodeChangeType change, TNode& child) override;

    TChildIndex FProperties;
};

/// Its name is the item's type, and its children are metadata.
class TItem : public TMSBNode {
public:
    using TMSBNode::TMSBNode;

    const std::string& GetInclude() const { return GetAttribute("Include"); }
    void SetInclude(std::string_view value) { SetAttribute("Include", value); }
    const std::string& GetExclude() const { return GetAttribute("Exclude"); }
    void SetExclude(std::string_view value) { SetAttribute("Exclude", value); }

    void AddMetadata(std::string_view name, std::string_view value, bool asCData = false);
    void RemoveMetadata(std::string_view name);
    void ClearMetadata() { Clear(); }
};

/// Its children are all items, whatever their names.
class TItemGroup : public TMSBNode {
public:
    TItemGroup() : TMSBNode("ItemGroup") {}

    std::vector<TItem*> GetItems() const { return Children<TItem>(); }
    /// Of several with exactly that Include, the one added last.
    TItem* GetItem(std::string_view include) const;
    TItem& AddItem(std::string_view name, std::string_view include);
    void RemoveItem(std::string_view include) { RemoveNode(GetItem(include)); }

    std::unique_ptr<TNode> NewChild(std::string_view xmlNamespace, std::string_view name) const override;

private:
    void ChildChange(TNodeChangeType change, TNode& child) override;

    TChildIndex FItems;
};

class TImport : public TMSBNode {
public:
    TImport() : TMSBNode("Import") {}

    const std::string& GetProject() const { return GetAttribute("Project"); }
    void SetProject(std::string_view value) { SetAttribute("Project", value); }
};

class TOutput : public TMSBNode {
public:
    TOutput() : TMSBNode("Output") {}

    const std::string& GetTaskParameter() const { return GetAttribute("TaskParameter"); }
    void SetTaskParameter(std::string_view value) { SetAttribute("TaskParameter", value); }
    const std::string& GetItemName() const { return GetAttribute("ItemName"); }
    void SetItemName(std::string_view value) { SetAttribute("ItemName", value); }
    const std::string& GetPropertyName() const { return GetAttribute("PropertyName"); }
    void SetPropertyName(std::string_view value) { SetAttribute("PropertyName", value); }
};

/// Its name is the task's, and its attributes are the parameters.
class TTask : public TMSBNode {
public:
    using TMSBNode::TMSBNode;

    const std::string& GetParameter(std::string_view name) const { return GetAttribute(name); }
    void SetParameter(std::string_view name, std::string_view value) { SetAttribute(name, value); }
    TStrings ParameterNames() const;
    bool GetContinueOnError() const { return GetAttribute("ContinueOnError") == "True"; }
    void SetContinueOnError(bool on) { SetAttribute("ContinueOnError", on ? "True" : "False"); }
    TOutput& AddOutput();
};

class TMessageType : public TMSBNode {
public:
    using TMSBNode::TMSBNode;

    const std::string& GetText() const { return GetAttribute("Text"); }
    void SetText(std::string_view value) { SetAttribute("Text", value); }
};

class TError : public TMessageType {
public:
    TError() : TMessageType("Error") {}
};

class TWarning : public TMessageType {
public:
    TWarning() : TMessageType("Warning") {}
};

enum class TMessageImportance { Low, Normal, High };

class TMessage : public TMessageType {
public:
    TMessage() : TMessageType("Message") {}

    TMessageImportance GetImportance() const;
    void SetImportance(TMessageImportance importance);
};

class TOnError : public TMSBNode {
public:
    TOnError() : TMSBNode("OnError") {}

    const std::string& GetExecuteTargets() const { return GetAttribute("ExecuteTargets"); }
    void SetExecuteTargets(std::string_view value) { SetAttribute("ExecuteTargets", value); }
};

class TTarget : public TMSBNode {
public:
    TTarget() : TMSBNode("Target") {}

    const std::string& GetTargetName() const { return GetAttribute("Name"); }
    void SetTargetName(std::string_view value) { SetAttribute("Name", value); }
    const std::string& GetDependsOnTargets() const { return GetAttribute("DependsOnTargets"); }
    void SetDependsOnTargets(std::string_view value) { SetAttribute("DependsOnTargets", value); }
    const std::string& GetInputs() const { return GetAttribute("Inputs"); }
    void SetInputs(std::string_view value) { SetAttribute("Inputs", value); }
    const std::string& GetOutputs() const { return GetAttribute("Outputs"); }
    void SetOutputs(std::string_view value) { SetAttribute("Outputs", value); }

    /// Errors, warnings and messages have classes of their own and are not among the tasks.
    std::vector<TTask*> GetTasks() const { return Children<TTask>(); }
    TTask* GetTask(std::string_view name, bool canCreate = false);

    TError& AddError();
    TWarning& AddWarning();
    TMessage& AddMessage();
    TOnError& AddOnError();

private:
    std::unique_ptr<TNode> NewDefaultChild(std::string_view name) const override;
};

class TUsingTask : public TMSBNode {
public:
    TUsingTask() : TMSBNode("UsingTask") {}

    const std::string& GetTaskName() const { return GetAttribute("TaskName"); }
    void SetTaskName(std::string_view value) { SetAttribute("TaskName", value); }
    const std::string& GetAssemblyName() const { return GetAttribute("AssemblyName"); }
    void SetAssemblyName(std::string_view value) { SetAttribute("AssemblyName", value); }
    const std::string& GetAssemblyFile() const { return GetAttribute("AssemblyFile"); }
    void SetAssemblyFile(std::string_view value) { SetAttribute("AssemblyFile", value); }
};

class TChooseNode : public TMSBNode {
public:
    TChooseNode() : TMSBNode("Choose") {}
};

class TWhenNode : public TMSBNode {
public:
    TWhenNode() : TMSBNode("When") {}
};

class TOtherwiseNode : public TMSBNode {
public:
    TOtherwiseNode() : TMSBNode("Otherwise") {}
};

/// Its value has a version in the file, and none in memory.
class TPersonalityNode : public TMSBNode {
public:
    static constexpr std::string_view ElementName = "Quorvel.Personality";

    TPersonalityNode() : TMSBNode(ElementName) {}

    void AfterRead() override;
    std::string StoredValue() const override;
};

/// What the IDE keeps in the file and a build ignores. Replacing a child keeps its position.
class TProjectExtensions : public TMSBNode {
public:
    TProjectExtensions() : TMSBNode("ProjectExtensions") {}

    std::string GetValue(std::string_view name) const;
    void SetValue(std::string_view name, std::string_view value);
    std::string GetXml(std::string_view name) const;
    void SetXml(std::string_view name, std::string_view xml);
};

class TProjectNode : public TMSBNode {
public:
    TProjectNode() : TMSBNode("Project") {}

    const std::string& GetDefaultTargets() const { return GetAttribute("DefaultTargets"); }
    void SetDefaultTargets(std::string_view value) { SetAttribute("DefaultTargets", value); }
    const std::string& GetInitialTargets() const { return GetAttribute("InitialTargets"); }
    void SetInitialTargets(std::string_view value) { SetAttribute("InitialTargets", value); }

    std::vector<TImport*> GetImports() const { return Children<TImport>(); }
    /// The condition is only for a new import.
    TImport* GetImport(std::string_view fileName, std::string_view condition = {}, bool canCreate = false);
    TImport& AddImport(std::string_view fileName, std::string_view condition = {}, const TNode* after = nullptr);

    std::vector<TPropertyGroup*> GetPropertyGroups() const { return Children<TPropertyGroup>(); }
    TPropertyGroup* GetPropertyGroup(std::string_view condition, bool canCreate = false);
    TPropertyGroup& AddPropertyGroup(std::string_view condition = {}, const TNode* after = nullptr);

    std::vector<TItemGroup*> GetItemGroups() const { return Children<TItemGroup>(); }
    TItemGroup* GetItemGroup(std::string_view condition, bool canCreate = false);
    TItemGroup& AddItemGroup(std::string_view condition = {}, const TNode* after = nullptr);

    std::vector<TTarget*> GetTargets() const { return Children<TTarget>(); }
    TTarget* GetTarget(std::string_view name, bool canCreate = false);

    /// Made when it is missing.
    TProjectExtensions& GetProjectExtensions();
    std::string GetXml() const;
};

/// Throws EProjectFileException, which names the file, whatever went wrong.
std::unique_ptr<TProjectNode> LoadProject(std::string_view fileName);
/// The same, of the file's bytes as read already.
std::unique_ptr<TProjectNode> LoadProject(std::string_view fileName, std::string_view bytes);
std::unique_ptr<TProjectNode> LoadProjectXml(std::string_view xml);

/// "A.B.12" becomes "A.B". A newer version throws EProjectFileException.
std::string StripPersonalityVersion(std::string_view name);
/// "A.B" becomes "A.B.12". A name without a dot stays as it is.
std::string EnsurePersonalityVersion(std::string_view name);

void InitMSBNodes();
void DoneMSBNodes();

}  // namespace tavrin::xml
