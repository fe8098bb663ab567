#pragma once

#include <string>

#include "tavrin/project-manager/model/ItemComparisons.h"

inline namespace tessel {
struct IXMLNode;
}

/// The order of a node's children.
namespace tavrin {

/// The values are stored.
enum class TSortType { Custom, Name, Modified, Type, Path };

/// How one project is sorted. It is kept in the project's ".local" file.
struct IProjectSortOrder : virtual IInterface {
    /// Empty while it is disabled. It serves for one sort.
    virtual TCompareItems GetCompareProc() = 0;
    /// A disabled order leaves the nodes where they were put.
    virtual bool GetEnabled() = 0;
    virtual void SetEnabled(bool enabled) = 0;
    /// Turning it off makes the order a custom one.
    virtual bool GetAutoSort() = 0;
    virtual void SetAutoSort(bool value) = 0;
    virtual TSortType GetSortType() = 0;
    virtual void SetSortType(TSortType type) = 0;
    virtual void ApplySort() = 0;

    /// In the custom order. An item that has none goes last.
    virtual int GetPosition(const std::string& ident) = 0;
    virtual void LoadFromNode(const Ref<IXMLNode>& node) = 0;
    /// Takes the positions from the tree, and writes the order if there is a node.
    virtual void SaveToNode(const Ref<IXMLNode>& node) = 0;
};

struct IProjectSortOrderManager : virtual IInterface {
    /// Nothing for what is not an open project.
    virtual Ref<IProjectSortOrder> GetSortOrder(const Ref<IInterface>& project) = 0;

    /// The defaults for new projects.
    virtual TSortType GetSortType() = 0;
    virtual void SetSortType(TSortType type) = 0;
    virtual bool GetAutoSort() = 0;
    virtual void SetAutoSort(bool value) = 0;

    /// For all open projects.
    virtual void SetAllSortType(TSortType type) = 0;
    virtual void SetAllAutoSort(bool value) = 0;
};

/// Offered by a project's node.
struct IContainerSort : virtual IInterface {
    /// Without automatic sorting it sorts once, and the result becomes the custom order.
    virtual void Sort(TSortType type) = 0;
    virtual void ToggleAutoSort() = 0;
    /// Sorts the children that are built again, all the way down, by the order as it stands now.
    virtual void ResortTree() = 0;
};

inline constexpr char SortOrderSection[] = "ProjectSortOrder";

/// Empty before InitProjectItemSort.
Ref<IProjectSortOrderManager> ProjectSortOrderManager();
Ref<IProjectSortOrder> SortOrderOf(const Ref<IInterface>& project);
/// The comparison of the project's order, or the default one without a project.
TCompareItems CompareProcOf(const Ref<IInterface>& project);

void InitProjectItemSort();
void DoneProjectItemSort();

}  // namespace tavrin
