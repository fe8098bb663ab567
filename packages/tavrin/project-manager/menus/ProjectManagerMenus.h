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

/// Compiles the selected files, as members of the first one's project.
class TPMMBuildFile : public TIDEProjectManagerMenuObject {
public:
    using TIDEProjectManagerMenuObject::TIDEProjectManagerMenuObject;
    void Execute(const TOTAMenuContexts& contexts) override;
};

/// Activates the project, and runs it through the main menu's command. It is available where that is.
class TPMMRunProject : public TIDEProjectManagerMenuObject {
public:
    TPMMRunProject(TMenuObjectInfo info, bool debug);
    void Execute(const TOTAMenuContexts& contexts) override;
    bool IsAvailable() override;

private:
    std::string_view FCommand;
};

/// Switches one file out of the build and back. A form leaves the list of those that the program creates, and returns
/// to its place. A node that offers this makes one for its entry.
class TPMMExcludeFromBuild : public TIDEProjectManagerMenuObject {
public:
    explicit TPMMExcludeFromBuild(TCustomFileEntry& entry);
    void Execute(const TOTAMenuContexts& contexts) override;
    bool GetChecked() override;

private:
    TWeak<TCustomFileEntry> FFileEntry;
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
