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
    /// These see only the children that exist already, and answer null beyond them.
    int ChildCount() const { return static_cast<int>(FChildren.size()); }
    TVirtualNode* Child(int index) const {
        return index >= 0 && index < ChildCount() ? FChildren[index].get() : nullptr;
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

    TVirtualNode* FParent = nullptr;
    std::vector<std::unique_ptr<TVirtualNode>> FChildren;
    int FIndex = 0;
    TCheckState FCheckState = TCheckState::None;
    bool FChildrenPending = false;
    bool FExpanded = false;
    bool FVisible = true;
};

/// Whether the first goes before the second.
using TNodeCompare = std::function<bool(TVirtualNode& first, TVirtualNode& second)>;

}  // namespace kiriv
