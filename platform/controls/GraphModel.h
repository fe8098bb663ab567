#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/Interfaces.h"

/// A tree of objects that knows nothing of the control that shows it. Its nodes are locations, and may offer any of
/// the small interfaces here. This header needs no Qt.
inline namespace kiriv {

struct IGraphLocation;
using TGraphLocations = std::vector<Ref<IGraphLocation>>;

struct IGraphLocation : virtual IInterface {
    /// Nothing at the top.
    virtual Ref<IGraphLocation> GetParent() = 0;
    /// Quick: it may answer true for children that have yet to be made, and then turn out to be none.
    virtual bool HasChildren() = 0;
    virtual TGraphLocations GetChildren() = 0;
};

/// The I of the node itself, or else of the nearest of its parents that has one.
template <class I>
Ref<I> FindUpwards(const Ref<IInterface>& node) {
    if (auto own = Supports<I>(node))
        return own;
    auto location = Supports<IGraphLocation>(node);
    while (location && (location = location->GetParent()))
        if (auto found = Supports<I>(location))
            return found;
    return nullptr;
}

/// Every I from the node itself to the top.
template <class I>
std::vector<Ref<I>> FindAllUpwards(const Ref<IInterface>& node) {
    std::vector<Ref<I>> all;
    for (auto location = Supports<IGraphLocation>(node); location; location = location->GetParent())
        if (auto found = Supports<I>(location))
            all.push_back(found);
    return all;
}

/// Where the control keeps its own node for the location.
struct IGraphData : virtual IInterface {
    virtual void* GetData() = 0;
    virtual void SetData(void* data) = 0;
};

struct IStringObject : virtual IInterface {
    virtual std::string GetString() = 0;
};

struct IEditStringObject : virtual IInterface {
    /// The text that the in-place editor starts with.
    virtual std::string GetEditString() = 0;
};

struct IIndexObject : virtual IInterface {
    virtual int GetImageIndex() = 0;
};

struct IStatefulNode : virtual IInterface {
    /// Whether it starts expanded.
    virtual bool Expand() = 0;
};

struct IIsFocusedNode : virtual IInterface {
    /// Whether it starts focused.
    virtual bool IsFocusedNode() = 0;
};

struct ILinkedNode : virtual IInterface {
    /// The next sibling.
    virtual Ref<IGraphLocation> Next() = 0;
};

enum class TGraphChange { Structure, ItemAdded, ItemChanged, ItemRemoved, ItemReplaced };

struct TGraphModelEvent {
    TGraphChange Kind;
    /// Nothing for a change of the structure as a whole.
    Ref<IGraphLocation> Location;
};

struct IGraphModelListener : virtual IInterface {
    /// For every kind but ItemChanged.
    virtual void ModelStructureChanged(const TGraphModelEvent& event) = 0;
    virtual void ModelContentChanged(const TGraphModelEvent& event) = 0;
};

struct IGraphModel : virtual IInterface {
    /// It is not shown; its children are the top level.
    virtual Ref<IGraphLocation> GetRoot() = 0;
    /// A listener is held weakly, and need not be removed before it dies.
    virtual void AddListener(IGraphModelListener& listener) = 0;
    virtual void RemoveListener(IGraphModelListener& listener) = 0;
};

struct IWritableGraphModel : virtual IGraphModel {
    virtual bool CanEditText(const Ref<IGraphLocation>& location) = 0;
    virtual void SetText(const Ref<IGraphLocation>& location, std::string_view text) = 0;
};

}  // namespace kiriv
