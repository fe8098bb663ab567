/*
 * Holds a tree of XML elements that own their children, together with a registry that picks the
 * class of each new element by namespace and name. New nodes come from the registry, or from an
 * overridable default where a name is not registered, and enter a tree through InsertNode, which
 * sets the parent. Edits mark only the node they touch, and whether a tree is modified is worked
 * out by walking it. Structural, name and attribute changes go to the parent first and then to the
 * node's listeners, value changes to the parent alone.
 */
#include "tavrin/projects/xml/Node.h"

#include "base/Errors.h"
#include "base/Format.h"

namespace tavrin::xml {
namespace {

// The transparent comparison lets a string_view be looked up without building a string. It is also
// exact about case, unlike the path searches below.
template <class T>
using TByName = std::map<std::string, T, std::less<>>;

/// By namespace, then by element name.
TByName<TByName<TNodeClass>> NodeClasses;

}  // namespace

// A sample node is made just to ask it for its namespace and name, so a class must be able to
// answer both straight after construction.
void RegisterNodeClass(TNodeClass nodeClass) {
    auto sample = nodeClass.Create();
    // emplace leaves an existing entry as it is, so a second class for the same name throws and
    // the first stays registered.
    auto [entry, added] = NodeClasses[std::string(sample->Namespace())].emplace(sample->GetName(), nodeClass);
    if (!added)
        throw Exception(Format("Node path %s already registered by %s", entry->first, ClassName(*entry->second.Type)));
}

void UnregisterNodeClasses(std::string_view xmlNamespace) {
    NodeClasses.erase(std::string(xmlNamespace));
}

// The pointer leads into the map and stays good while other classes are registered, until its
// namespace is unregistered.
const TNodeClass* GetNodeClass(std::string_view xmlNamespace, std::string_view name) {
    auto classes = NodeClasses.find(xmlNamespace);
    if (classes == NodeClasses.end())
        return nullptr;
    auto found = classes->second.find(name);
    return found == classes->second.end() ? nullptr : &found->second;
}

std::unique_ptr<TNode> NewRootNode(std::string_view xmlNamespace, std::string_view name) {
    const TNodeClass* nodeClass = GetNodeClass(xmlNamespace, name);
    return nodeClass ? nodeClass->Create() : std::make_unique<TNode>(name);
}

std::unique_ptr<TNode> TNode::NewChild(std::string_view xmlNamespace, std::string_view name) const {
    const TNodeClass* nodeClass = GetNodeClass(xmlNamespace, name);
    return nodeClass ? nodeClass->Create() : NewDefaultChild(name);
}

std::unique_ptr<TNode> TNode::NewDefaultChild(std::string_view name) const {
    return std::make_unique<TNode>(name);
}

// A value set to the one it has changes nothing: the tree stays unmodified, so that the bytes of its last save still
// stand for it.

void TNode::SetName(std::string_view name) {
    if (name == FName)
        return;
    // Sent while the old name is still in place, so that a receiver can read it; the second notice
    // finds the new one.
    Notify(TNodeChangeType::BeforeRename);
    FName = name;
    FModified = true;
    Notify(TNodeChangeType::AfterRename);
}

void TNode::SetId(std::string_view id) {
    if (id == FId)
        return;
    FId = id;
    FModified = true;
}

void TNode::SetValue(std::string_view value) {
    if (value == FValue)
        return;
    NotifyParent(TNodeChangeType::ValueChanging);
    FValue = value;
    FModified = true;
    NotifyParent(TNodeChangeType::ValueChanged);
}

void TNode::SetValueIsCData(bool on) {
    if (on == FValueIsCData)
        return;
    NotifyParent(TNodeChangeType::ValueChanging);
    FValueIsCData = on;
    FModified = true;
    NotifyParent(TNodeChangeType::ValueChanged);
}

// A missing attribute reads as an empty string, which is shared and static so that a reference to
// it can be returned.
const std::string& TNode::GetAttribute(std::string_view name) const {
    static const std::string none;
    auto found = std::ranges::find(FAttributes, name, &TAttribute::Name);
    return found == FAttributes.end() ? none : found->Value;
}

void TNode::SetAttribute(std::string_view name, std::string_view value) {
    if (GetAttribute(name) == value)
        return;
    Notify(TNodeChangeType::BeforeAttributeChange);
    if (!name.empty() && !value.empty()) {
        if (auto found = std::ranges::find(FAttributes, name, &TAttribute::Name); found != FAttributes.end())
            found->Value = value;
        else
            FAttributes.push_back({std::string(name), std::string(value)});
    }
    FModified = true;
    Notify(TNodeChangeType::AfterAttributeChange);
}

void TNode::RemoveAttribute(std::string_view name) {
    if (GetAttribute(name).empty())
        return;
    Notify(TNodeChangeType::BeforeAttributeChange);
    // The name is copied because the caller's view may point into the very attribute that is being
    // erased, whose text moves while the vector is compacted.
    std::erase_if(FAttributes, [name = std::string(name)](const TAttribute& each) { return each.Name == name; });
    FModified = true;
    Notify(TNodeChangeType::AfterAttributeChange);
}

int TNode::GetIndex() const {
    if (!FParent)
        return -1;
    // From the end, where long lists are added to and emptied.
    int index = FParent->GetCount() - 1;
    while (index >= 0 && FParent->FNodes[index].get() != this)
        --index;
    return index;
}

void TNode::SetIndex(int index) {
    if (!FParent)
        return;
    auto from = FParent->FNodes.begin() + GetIndex();
    // With four children, an index of 9 becomes 3 and one of -1 becomes 0.
    auto to = FParent->FNodes.begin() + std::clamp(index, 0, FParent->GetCount() - 1);
    // Rotating keeps the order of the other children. Among A B C D, moving A to 2 gives B C A D,
    // and moving D to 1 gives A D B C.
    if (from < to)
        std::rotate(from, from + 1, to + 1);
    else
        std::rotate(to, from, from + 1);
    FParent->FModified |= from != to;
}

TNode* TNode::GetNode(int index) const {
    if (FNodes.empty())
        return nullptr;
    if (index < 0 || index >= GetCount())
        throw EListError(Format("List index out of bounds (%d)", index));
    return FNodes[index].get();
}

// An index equal to the count, like a negative one, appends. The parent is set before the notice,
// or the parent would not hear of its new child.
TNode& TNode::InsertNode(std::unique_ptr<TNode> node, int index) {
    TNode& child = *node;
    FNodes.insert(index >= 0 && index < GetCount() ? FNodes.begin() + index : FNodes.end(), std::move(node));
    child.FParent = this;
    FModified = true;
    child.Notify(TNodeChangeType::Added);
    return child;
}

// The sibling must be a child of this node, as its index is counted in its own parent. After the
// last child the index equals the count, which appends.
TNode& TNode::AddNode(std::unique_ptr<TNode> node, const TNode* after) {
    return InsertNode(std::move(node), after ? after->GetIndex() + 1 : -1);
}

TNode& TNode::CreateChildNode(std::string_view name, std::string_view condition, const TNode* after) {
    auto child = NewChild(Namespace(), name);
    child->SetCondition(condition);
    return AddNode(std::move(child), after);
}

int TNode::RemoveNode(const TNode* node) {
    if (!node || node->FParent != this)
        return -1;
    // Taken first, since RemoveAt destroys the node.
    int index = node->GetIndex();
    RemoveAt(index);
    return index;
}

// Goes from the end, so that no remaining child has to be shifted.
void TNode::Clear() {
    while (HasChildren())
        RemoveAt(GetCount() - 1);
}

void TNode::RemoveAt(int index) {
    // The child is taken out of the list but kept alive, its parent pointer still set, so that the
    // parent and the listeners can look at it during the notice. It is destroyed on return.
    std::unique_ptr<TNode> child = std::move(FNodes[index]);
    FNodes.erase(FNodes.begin() + index);
    FModified = true;
    child->Notify(TNodeChangeType::Deleted);
}

// Tests this node against the first name of the path and leaves the rest to its children. For
// "A\B" a node A answers its first child B; the condition is checked on B alone, not on A.
TNode* TNode::Match(std::string_view path, TCondition condition) {
    size_t separator = path.find('\\');
    if (!SameText(FName, path.substr(0, separator)))
        return nullptr;
    if (separator != path.npos && separator + 1 < path.size())
        return FindFirstChild(path.substr(separator + 1), condition);
    // No condition accepts any node, whereas an empty one accepts only nodes without a condition.
    return !condition || SameText(GetCondition(), *condition) ? this : nullptr;
}

TNodes TNode::FindChildren(std::string_view path, TCondition condition) const {
    TNodes matches;
    for (const auto& child : FNodes)
        if (TNode* match = child->Match(path, condition))
            matches.push_back(match);
    return matches;
}

TNode* TNode::FindFirstChild(std::string_view path, TCondition condition) const {
    for (const auto& child : FNodes)
        if (TNode* match = child->Match(path, condition))
            return match;
    return nullptr;
}

TNode& TNode::FindOrCreateNode(std::string_view name, TCondition condition) {
    TNode* found = FindFirstChild(name, condition);
    return found ? *found : CreateChildNode(name, condition.value_or(""));
}

void TNode::AddComment(std::string_view text, bool closing) {
    (closing ? FClosingComments : FComments).emplace_back(text);
}

std::unique_ptr<TNode> TNode::CreateCopy(bool recurse) const {
    // The parent is asked for the new node, so that a class it chooses for its children is kept in
    // the copy.
    auto copy = FParent ? FParent->NewChild(Namespace(), FName) : NewRootNode(Namespace(), FName);
    copy->FId = FId;
    copy->FValue = FValue;
    copy->FValueIsCData = FValueIsCData;
    copy->FComments = FComments;
    copy->FClosingComments = FClosingComments;
    copy->FAttributes = FAttributes;
    if (recurse)
        for (const auto& child : FNodes)
            copy->InsertNode(child->CreateCopy(true));
    // Inserting the children has marked the copy as modified, so the flag is cleared last.
    copy->FModified = false;
    return copy;
}

// Compares the stored form of the value, which a subclass may derive, and the order of attributes
// and children counts. Modified flags and listeners play no part.
bool TNode::WritesAs(const TNode& other) const {
    return FName == other.FName && Namespace() == other.Namespace() && FId == other.FId &&
           FValueIsCData == other.FValueIsCData && StoredValue() == other.StoredValue() &&
           FAttributes == other.FAttributes && FComments == other.FComments &&
           FClosingComments == other.FClosingComments &&
           std::ranges::equal(FNodes, other.FNodes, [](const auto& a, const auto& b) { return a->WritesAs(*b); });
}

bool TNode::GetIsModified() const {
    return FModified || std::ranges::any_of(FNodes, &TNode::GetIsModified);
}

void TNode::ClearModified() {
    FModified = false;
    for (const auto& child : FNodes)
        child->ClearModified();
}

void TNode::AddListener(const Ref<INodeChangeListener>& listener) {
    if (std::ranges::find(FListeners, listener) == FListeners.end())
        FListeners.push_back(listener);
}

void TNode::RemoveListener(const Ref<INodeChangeListener>& listener) {
    std::erase(FListeners, listener);
}

void TNode::NotifyParent(TNodeChangeType change) {
    if (FParent)
        FParent->ChildChange(change, *this);
}

void TNode::Notify(TNodeChangeType change) {
    NotifyParent(change);
    // A copy, as a listener may remove itself.
    for (const auto& listener : std::vector(FListeners))
        if (listener)
            listener->NodeChanged(change, *this);
}

}  // namespace tavrin::xml
