#include "tavrin/projects/xml/MSBNodes.h"

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/WritesAside.h"
#include "tavrin/projects/xml/ProjectReadWrite.h"

namespace tavrin::xml {
namespace {

/// Keeps a group's index in step with one of its children, whose key is as given at this moment.
void UpdateIndex(TChildIndex& index, TNodeChangeType change, TNode& child, const std::string& key) {
    using enum TNodeChangeType;
    if (key.empty())
        return;
    if (change == Added || change == AfterRename || change == AfterAttributeChange) {
        index[key].push_back(&child);
    } else if (change == Deleted || change == BeforeRename || change == BeforeAttributeChange) {
        auto found = index.find(key);
        if (found == index.end())
            return;
        auto& nodes = found->second;
        // From the back, where the child being read or cleared away is.
        if (auto entry = std::ranges::find(nodes.rbegin(), nodes.rend(), &child); entry != nodes.rend())
            nodes.erase(std::next(entry).base());
        if (nodes.empty())
            index.erase(found);
    }
}

template <class T>
T* FindLast(const TChildIndex& index, const std::string& key) {
    auto found = index.find(key);
    return found == index.end() ? nullptr : dynamic_cast<T*>(found->second.back());
}

std::string HashKey(std::string_view name, std::string_view condition) {
    return LowerCase(Concat({name, " ", condition}));
}

template <class T>
T& AddChild(TNode& parent, std::string_view condition = {}, const TNode* after = nullptr) {
    auto child = std::make_unique<T>();
    T& result = *child;
    child->SetCondition(condition);
    parent.AddNode(std::move(child), after);
    return result;
}

template <class T, class F>
T* FindChild(const TNode& parent, F matches) {
    for (T* child : parent.Children<T>())
        if (matches(*child))
            return child;
    return nullptr;
}

template <class T>
T* GetGroup(TNode& project, std::string_view condition, bool canCreate) {
    T* group = FindChild<T>(project, [&](T& each) { return SameText(each.GetCondition(), condition); });
    return group || !canCreate ? group : &AddChild<T>(project, condition);
}

std::optional<int> VersionSuffix(std::string_view name) {
    size_t dot = name.rfind('.');
    return dot == name.npos ? std::nullopt : TryStrToInt(name.substr(dot + 1));
}

template <class... T>
void RegisterNodeClasses() {
    (RegisterNodeClass(TNodeClass::Of<T>()), ...);
}

}  // namespace

std::unique_ptr<TNode> TPropertyGroup::NewChild(std::string_view, std::string_view name) const {
    return std::make_unique<TProperty>(name);
}

void TPropertyGroup::ChildChange(TNodeChangeType change, TNode& child) {
    UpdateIndex(FProperties, change, child, HashKey(child.GetName(), child.GetCondition()));
}

TProperty* TPropertyGroup::GetProperty(std::string_view name, std::string_view condition, bool canCreate) {
    auto* property = FindLast<TProperty>(FProperties, HashKey(name, condition));
    return property || !canCreate ? property : &AddProperty(name, condition, {});
}

TProperty& TPropertyGroup::AddProperty(std::string_view name, std::string_view condition, std::string_view value) {
    auto& property = static_cast<TProperty&>(CreateChildNode(name, condition));
    property.SetValue(value);
    return property;
}

void TPropertyGroup::RemoveProperty(std::string_view name, std::string_view condition) {
    RemoveNode(FindFirstChild(name, condition));
}

void TItem::AddMetadata(std::string_view name, std::string_view value, bool asCData) {
    TNode& metadata = InsertNode(std::make_unique<TNode>(name));
    metadata.SetValueIsCData(asCData);
    metadata.SetValue(value);
}

void TItem::RemoveMetadata(std::string_view name) {
    for (TNode* metadata : FindChildren(name))
        RemoveNode(metadata);
}

std::unique_ptr<TNode> TItemGroup::NewChild(std::string_view, std::string_view name) const {
    return std::make_unique<TItem>(name);
}

void TItemGroup::ChildChange(TNodeChangeType change, TNode& child) {
    UpdateIndex(FItems, change, child, child.GetAttribute("Include"));
}

TItem* TItemGroup::GetItem(std::string_view include) const {
    return FindLast<TItem>(FItems, std::string(include));
}

TItem& TItemGroup::AddItem(std::string_view name, std::string_view include) {
    auto& item = static_cast<TItem&>(CreateChildNode(name));
    item.SetInclude(include);
    return item;
}

TStrings TTask::ParameterNames() const {
    TStrings names;
    for (const auto& attribute : GetAttributes())
        if (IndexText(attribute.Name, {"Condition", "ContinueOnError"}) < 0)
            names.push_back(attribute.Name);
    return names;
}

TOutput& TTask::AddOutput() {
    return AddChild<TOutput>(*this);
}

TMessageImportance TMessage::GetImportance() const {
    const std::string& importance = GetAttribute("Importance");
    if (SameText(importance, "low"))
        return TMessageImportance::Low;
    return SameText(importance, "high") ? TMessageImportance::High : TMessageImportance::Normal;
}

void TMessage::SetImportance(TMessageImportance importance) {
    if (importance == TMessageImportance::Normal)
        RemoveAttribute("Importance");
    else
        SetAttribute("Importance", importance == TMessageImportance::Low ? "low" : "high");
}

std::unique_ptr<TNode> TTarget::NewDefaultChild(std::string_view name) const {
    return std::make_unique<TTask>(name);
}

TTask* TTarget::GetTask(std::string_view name, bool canCreate) {
    auto* task = FindChild<TTask>(*this, [&](TTask& each) { return SameText(each.GetName(), name); });
    return task || !canCreate ? task : static_cast<TTask*>(&InsertNode(NewDefaultChild(name)));
}

TError& TTarget::AddError() {
    return AddChild<TError>(*this);
}

TWarning& TTarget::AddWarning() {
    return AddChild<TWarning>(*this);
}

TMessage& TTarget::AddMessage() {
    return AddChild<TMessage>(*this);
}

TOnError& TTarget::AddOnError() {
    return AddChild<TOnError>(*this);
}

void TPersonalityNode::AfterRead() {
    SetValue(StripPersonalityVersion(GetValue()));
    TMSBNode::AfterRead();
}

std::string TPersonalityNode::StoredValue() const {
    return EnsurePersonalityVersion(GetValue());
}

std::string TProjectExtensions::GetValue(std::string_view name) const {
    const TNode* child = FindFirstChild(name, "");
    return child ? child->GetValue() : "";
}

void TProjectExtensions::SetValue(std::string_view name, std::string_view value) {
    TNode& child = FindOrCreateNode(name, "");
    child.Clear();
    if (child.GetValue() != value)
        child.SetValue(value);
}

std::string TProjectExtensions::GetXml(std::string_view name) const {
    const TNode* child = FindFirstChild(name, "");
    return child ? TXmlWriter::Write(*child) : "";
}

void TProjectExtensions::SetXml(std::string_view name, std::string_view xml) {
    auto replacement = xml.empty() ? nullptr : TXmlReader().Read(xml);
    const TNode* existing = FindFirstChild(name, "");
    // The same section again changes nothing: the project file stays as it was read or saved.
    if (existing && replacement && existing->WritesAs(*replacement))
        return;
    int index = RemoveNode(existing);
    if (replacement)
        InsertNode(std::move(replacement), index);
}

TImport* TProjectNode::GetImport(std::string_view fileName, std::string_view condition, bool canCreate) {
    // Case is ignored: these names are mostly macros, and the rest is looked up without regard to it.
    auto* import = FindChild<TImport>(
        *this, [&](TImport& each) { return SameText(NativePath(each.GetProject()), NativePath(fileName)); });
    return import || !canCreate ? import : &AddImport(fileName, condition);
}

TImport& TProjectNode::AddImport(std::string_view fileName, std::string_view condition, const TNode* after) {
    auto& import = AddChild<TImport>(*this, condition, after);
    import.SetProject(fileName);
    return import;
}

TPropertyGroup* TProjectNode::GetPropertyGroup(std::string_view condition, bool canCreate) {
    return GetGroup<TPropertyGroup>(*this, condition, canCreate);
}

TPropertyGroup& TProjectNode::AddPropertyGroup(std::string_view condition, const TNode* after) {
    return AddChild<TPropertyGroup>(*this, condition, after);
}

TItemGroup* TProjectNode::GetItemGroup(std::string_view condition, bool canCreate) {
    return GetGroup<TItemGroup>(*this, condition, canCreate);
}

TItemGroup& TProjectNode::AddItemGroup(std::string_view condition, const TNode* after) {
    return AddChild<TItemGroup>(*this, condition, after);
}

TTarget* TProjectNode::GetTarget(std::string_view name, bool canCreate) {
    auto* target = FindChild<TTarget>(*this, [&](TTarget& each) { return SameText(each.GetTargetName(), name); });
    if (!target && canCreate) {
        target = &AddChild<TTarget>(*this);
        target->SetTargetName(name);
    }
    return target;
}

TProjectExtensions& TProjectNode::GetProjectExtensions() {
    return *GetGroup<TProjectExtensions>(*this, "", true);
}

std::string TProjectNode::GetXml() const {
    return TXmlWriter::Write(*this);
}

std::unique_ptr<TProjectNode> LoadProjectXml(std::string_view xml) {
    auto root = TProjectXmlReader().Read(xml);
    if (!dynamic_cast<TProjectNode*>(root.get()))
        throw EProjectFileException(
            Format("The root element must be \"Project\" of the namespace %s", MSBuildNamespace));
    return std::unique_ptr<TProjectNode>(static_cast<TProjectNode*>(root.release()));
}

std::unique_ptr<TProjectNode> LoadProject(std::string_view fileName) {
    std::shared_ptr<const std::string> bytes;
    std::optional<TFileSignature> read;
    try {
        read = SignatureOf(GetTargetInfo(fileName));
        bytes = std::make_shared<const std::string>(ReadDocumentFile(fileName));
        if (read != SignatureOf(GetTargetInfo(fileName)) || !read || read->Size != int64_t(bytes->size()))
            read.reset();
    } catch (const std::exception& error) {
        throw EProjectFileException(Format("Error reading \"%s\"\r\n%s", fileName, error.what()));
    }
    auto project = LoadProject(fileName, *bytes);
    // For a later look at the file to tell a rewrite in place by; a large file is hashed aside.
    NoteContentAside(std::string(fileName), read, std::move(bytes));
    return project;
}

std::unique_ptr<TProjectNode> LoadProject(std::string_view fileName, std::string_view bytes) {
    try {
        return LoadProjectXml(bytes);
    } catch (const std::exception& error) {
        throw EProjectFileException(Format("Error reading \"%s\"\r\n%s", fileName, error.what()));
    }
}

std::string StripPersonalityVersion(std::string_view name) {
    auto version = VersionSuffix(name);
    if (version > ProjectFileVersion)
        throw EProjectFileException(std::to_string(*version));
    return std::string(version ? name.substr(0, name.rfind('.')) : name);
}

std::string EnsurePersonalityVersion(std::string_view name) {
    bool lacksVersion = name.find('.') != name.npos && !VersionSuffix(name);
    return lacksVersion ? Format("%s.%d", name, ProjectFileVersion) : std::string(name);
}

void InitMSBNodes() {
    RegisterNodeClasses<TPropertyGroup, TItemGroup, TImport, TTarget, TOutput, TError, TWarning, TMessage, TOnError,
                        TUsingTask, TChooseNode, TWhenNode, TOtherwiseNode, TPersonalityNode, TProjectExtensions,
                        TProjectNode>();
}

void DoneMSBNodes() {
    UnregisterNodeClasses(MSBuildNamespace);
}

}  // namespace tavrin::xml
