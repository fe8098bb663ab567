#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "base/Interfaces.h"
#include "base/Text.h"

namespace tavrin::xml {

class TNode;
using TNodes = std::vector<TNode*>;

enum class TNodeChangeType {
    Added,
    Deleted,
    BeforeRename,
    AfterRename,
    BeforeAttributeChange,
    AfterAttributeChange,
    ValueChanging,
    ValueChanged
};

struct INodeChangeListener : virtual IInterface {
    virtual void NodeChanged(TNodeChangeType change, TNode& node) = 0;
};

/// An element of a project file. It owns its children, and tells its parent and its listeners when it changes.
/// Main thread only. Searches ignore case; attribute names are exact.
class TNode : public virtual TObject {
public:
    struct TAttribute {
        std::string Name, Value;
        bool operator==(const TAttribute&) const = default;
    };
    /// A condition that children must have to be found; without one, all match.
    using TCondition = std::optional<std::string_view>;

    explicit TNode(std::string_view name = "Project") : FName(name) {}

    virtual std::string_view Namespace() const { return {}; }

    const std::string& GetName() const { return FName; }
    void SetName(std::string_view name);
    /// Stored as a comment before the element.
    const std::string& GetId() const { return FId; }
    void SetId(std::string_view id);

    /// The user's comments: those before the element, and those after its children or its text, before its end tag.
    /// Each is the text between "<!--" and "-->". They change nothing that the file means.
    const TStrings& GetComments() const { return FComments; }
    const TStrings& GetClosingComments() const { return FClosingComments; }
    void AddComment(std::string_view text, bool closing = false);

    const std::string& GetValue() const { return FValue; }
    void SetValue(std::string_view value);
    bool HasValue() const { return !FValue.empty(); }
    bool GetValueIsCData() const { return FValueIsCData; }
    void SetValueIsCData(bool on);

    /// In the order in which they were first set. None is empty.
    const std::vector<TAttribute>& GetAttributes() const { return FAttributes; }
    const std::string& GetAttribute(std::string_view name) const;
    /// An empty value stores nothing and leaves an earlier value in place; see RemoveAttribute.
    void SetAttribute(std::string_view name, std::string_view value);
    void RemoveAttribute(std::string_view name);
    const std::string& GetCondition() const { return GetAttribute("Condition"); }
    void SetCondition(std::string_view condition) { SetAttribute("Condition", condition); }

    TNode* GetParent() const { return FParent; }
    /// The position among its siblings; -1 for a root.
    int GetIndex() const;
    /// A position out of range means the first or the last.
    void SetIndex(int index);

    int GetCount() const { return static_cast<int>(FNodes.size()); }
    bool HasChildren() const { return !FNodes.empty(); }
    /// Null without children; otherwise a bad index throws EListError.
    TNode* GetNode(int index) const;
    /// The children that are a T, as they are now: the caller may remove them as it goes.
    template <class T = TNode>
    std::vector<T*> Children() const {
        std::vector<T*> result;
        for (const auto& node : FNodes)
            if (auto* child = dynamic_cast<T*>(node.get()))
                result.push_back(child);
        return result;
    }

    /// Appends unless the index names a child.
    TNode& InsertNode(std::unique_ptr<TNode> node, int index = -1);
    TNode& AddNode(std::unique_ptr<TNode> node, const TNode* after = nullptr);
    /// Adds a child of the class that belongs to the name, at the end or after a sibling.
    TNode& CreateChildNode(std::string_view name, std::string_view condition = {}, const TNode* after = nullptr);
    /// Destroys the child and answers the index that it had; -1 if it is none.
    int RemoveNode(const TNode* node);
    void Clear();

    /// The path is a name, or names joined by "\". Each child gives at most its first match of the rest of the path.
    TNodes FindChildren(std::string_view path, TCondition condition = {}) const;
    TNode* FindFirstChild(std::string_view path, TCondition condition = {}) const;
    TNode& FindOrCreateNode(std::string_view name, TCondition condition = {});

    /// Without parent and listeners, and not modified; with all that the file holds of it: its id, its value as it
    /// stands (in a CDATA section where it was one) and the user's comments, so that the copy writes the same text.
    std::unique_ptr<TNode> CreateCopy(bool recurse) const;
    /// Whether the two, with all below them, write the same text: a node put in place of its like changes nothing.
    bool WritesAs(const TNode& other) const;

    /// Whether it, or anything below it, changed since it was read or saved.
    bool GetIsModified() const;
    void MarkModified() { FModified = true; }
    /// For the whole subtree.
    void ClearModified();

    /// A listener hears of this node only, and not of changes of its value.
    void AddListener(const Ref<INodeChangeListener>& listener);
    void RemoveListener(const Ref<INodeChangeListener>& listener);

    /// A node, not yet inserted, of the class that a child element of that name has.
    virtual std::unique_ptr<TNode> NewChild(std::string_view xmlNamespace, std::string_view name) const;
    /// Called when the end tag has been read.
    virtual void AfterRead() { FModified = false; }
    /// The value as the file holds it.
    virtual std::string StoredValue() const { return FValue; }

protected:
    /// A node for a child element whose name is not registered.
    virtual std::unique_ptr<TNode> NewDefaultChild(std::string_view name) const;
    virtual void ChildChange(TNodeChangeType, TNode& /*child*/) {}

private:
    void Notify(TNodeChangeType change);
    void NotifyParent(TNodeChangeType change);
    void RemoveAt(int index);
    TNode* Match(std::string_view path, TCondition condition);

    TNode* FParent = nullptr;
    std::vector<std::unique_ptr<TNode>> FNodes;
    std::string FName, FId, FValue;
    TStrings FComments, FClosingComments;
    std::vector<TAttribute> FAttributes;
    std::vector<Ref<INodeChangeListener>> FListeners;
    bool FValueIsCData = false;
    bool FModified = false;
};

/// The class that stands for the elements of one name.
struct TNodeClass {
    const std::type_info* Type;
    std::unique_ptr<TNode> (*Create)();

    template <class T>
    static constexpr TNodeClass Of() {
        return {&typeid(T), []() -> std::unique_ptr<TNode> { return std::make_unique<T>(); }};
    }
};

/// Registers it under the namespace and name that its nodes are born with. Throws when those are taken.
void RegisterNodeClass(TNodeClass nodeClass);
void UnregisterNodeClasses(std::string_view xmlNamespace);
/// Null when none is registered.
const TNodeClass* GetNodeClass(std::string_view xmlNamespace, std::string_view name);
/// A root of the registered class, or else a plain one.
std::unique_ptr<TNode> NewRootNode(std::string_view xmlNamespace, std::string_view name);

}  // namespace tavrin::xml
