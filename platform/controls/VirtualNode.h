#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

inline namespace kiriv {

enum class TCheckState : uint8_t { None, Unchecked, Checked, Mixed };

/// A row of a TVirtualTree. Its address stays the same until it is deleted, however it is sorted or moved.
class TVirtualNode {
public:
    std::any Data;

    /// Throws std::bad_any_cast when the data is no T.
    template <class T>
    T& As() {
        return std::any_cast<T&>(Data);
    }
    /// The data if it is a T, else an empty T.
    template <class T>
    T DataOr() const {
        const T* data = std::any_cast<T>(&Data);
        return data ? *data : T{};
    }

    /// Null at the top level.
    TVirtualNode* Parent() const { return FParent && FParent->FParent ? FParent : nullptr; }
    int Index() const { return FIndex; }
    /// 0 at the top level.
    int Level() const;
    /// Whether it is that node or lies below it.
    bool IsWithin(const TVirtualNode* ancestor) const;

    /// Whether it has children, or promises some.
    bool HasChildren() const { return FChildrenPending || !FChildren.empty(); }
    /// These see only the children that exist already, and answer null beyond them. A child that the tree made and
    /// has not initialised yet is initialised first.
    int ChildCount() const { return static_cast<int>(FChildren.size()); }
    TVirtualNode* Child(int index) const {
        TVirtualNode* child = ExistingChild(index);
        if (child && child->FInitPending)
            child->Initialise();
        return child;
    }
    /// The child only if it has been initialised: an owner's walk over a great many children that costs nothing for
    /// those not yet seen.
    TVirtualNode* InitialisedChild(int index) const {
        TVirtualNode* child = ExistingChild(index);
        return child && !child->FInitPending ? child : nullptr;
    }
    TVirtualNode* NextSibling() const { return FParent->Child(FIndex + 1); }
    TVirtualNode* PreviousSibling() const { return FParent->Child(FIndex - 1); }

    TCheckState CheckState() const { return FCheckState; }
    bool Expanded() const { return FExpanded; }
    /// False when it is filtered out; says nothing about its ancestors.
    bool Visible() const { return FVisible; }

private:
    friend class TVirtualTree;
    friend class TVirtualTreeModel;

    TVirtualNode* ExistingChild(int index) const {
        return index >= 0 && index < ChildCount() ? FChildren[index].get() : nullptr;
    }
    /// Has the tree send it OnInitNode.
    void Initialise();

    TVirtualNode* FParent = nullptr;
    std::vector<std::unique_ptr<TVirtualNode>> FChildren;
    int FIndex = 0;
    TCheckState FCheckState = TCheckState::None;
    bool FChildrenPending = false;
    /// Made in bulk and not yet given to OnInitNode, which it gets when it is first asked for or shown.
    bool FInitPending = false;
    bool FExpanded = false;
    bool FVisible = true;
};

/// Whether the first goes before the second.
using TNodeCompare = std::function<bool(TVirtualNode& first, TVirtualNode& second)>;

}  // namespace kiriv
