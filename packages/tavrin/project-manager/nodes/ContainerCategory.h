#pragma once

#include "tavrin/project-manager/nodes/Containers.h"

namespace tavrin {

/// The base of a personality's categories. Its ident is its name, and its commands are run by its project's node.
class TStdContainerCategory : public TStdContainer, public virtual IContainerCategory {
public:
    /// Unless a derived class knows better, it claims the items with that container id.
    TStdContainerCategory(const TNodeInfo& info, std::string childItemId);

    bool BelongsInCategory(TUsesFormType formType, std::string_view containerId) override;
    bool BelongsInCategory(const TItemContainer& item) override;
    void AddContainer(const TItemContainer& item) override { AddChild(item); }
    void RemoveContainer(const TItemContainer& item) override { TStdContainer::RemoveContainer(item); }
    void InsertChild(const TItemContainer& item, int index) override;
    bool CanParent(const Ref<IGraphLocation>& item) override;

    std::string GetCategoryName() override { return FIdent; }
    bool GetHideWhenEmpty() override { return FHideWhenEmpty; }
    int StaticSortIndex() override { return 40; }
    bool CanSearch() override { return false; }
    bool Expand() override { return TStdContainer::Expand() || FExpand; }

    bool CommandHandler(std::string_view verb, bool multiSelect) override;
    void GetParentLocalCommands(TMenu& menu, const Ref<IInterface>& node) override;

protected:
    TCompareItems GetCompareProc() override;
    void NotifyMenuCreation(TStrings& idents) override;

    bool FExpand = false;
    /// Cleared for good by the first item.
    bool FHideWhenEmpty = false;

private:
    std::string FChildItemID;
};

}  // namespace tavrin
