#pragma once

#include "tavrin/build/CompIntf.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "ui/Forms.h"

inline namespace kiriv {
class TVirtualNode;
class TVirtualTree;
}  // namespace kiriv

namespace tavrin {

class TBuildGroup;
class TBuildGroupItem;

/// The pane below the project tree in which the build groups of the open project group are made, edited and built.
/// It shows one of them, with a row for each project.
class TBuildGroupFrame : public TFrame {
public:
    TBuildGroupFrame();

    TVirtualTree& Tree() const { return *FTree; }

private:
    QWidget* BuildToolbar();
    void BuildTree();

    /// Lists the groups and the projects anew, and shows that group if there is one, else the first.
    void Initialize(std::string groupName);
    void UpdateCheckedStates();
    /// Both are null when there is none.
    TBuildGroup* CurrentGroup() const;
    TBuildGroupItem* GetGroupItem(TVirtualNode& row) const;

    void NewGroup();
    void CopyGroup();
    void DeleteGroup();
    void BuildGroup(TCompileMode mode);
    void CheckAll(bool checked);

    /// These two act on all selected rows.
    void SetList(int column, const std::string& list);
    void ChooseList(int column, const std::string& current);

    QComboBox* FGroupName;
    TVirtualTree* FTree;
};

}  // namespace tavrin
