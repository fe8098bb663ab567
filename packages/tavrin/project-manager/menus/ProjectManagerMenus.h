#pragma once

#include "tavrin/build/CompIntf.h"
#include "tavrin/project-manager/menus/MenuObjects.h"

/// The commands that do more than hand their verb to the nodes.
namespace tavrin {

/// Asks once for all nodes.
class TPMMRemoveItem : public TIDEProjectManagerMenuObject {
public:
    using TIDEProjectManagerMenuObject::TIDEProjectManagerMenuObject;
    void Execute(const TOTAMenuContexts& contexts) override;
};

/// Builds all selected projects in one go.
class TPMMBuildProject : public TIDEProjectManagerMenuObject {
public:
    TPMMBuildProject(TMenuObjectInfo info, TCompileMode mode)
        : TIDEProjectManagerMenuObject(std::move(info)), FMode(mode) {}
    void Execute(const TOTAMenuContexts& contexts) override;

private:
    TCompileMode FMode;
};

/// Opens the file's directory in the desktop's file manager.
class TPMMExplore : public TIDEProjectManagerMenuObject {
public:
    using TIDEProjectManagerMenuObject::TIDEProjectManagerMenuObject;
    void Execute(const TOTAMenuContexts& contexts) override;
};

/// Names the first few of the nodes, and asks whether to remove them all from the project.
bool ConfirmRemoveItems(const TInterfaceArray& nodes);

}  // namespace tavrin
