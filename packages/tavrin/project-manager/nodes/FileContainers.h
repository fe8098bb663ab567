/*
 * Declares the nodes that stand for files and directories in the project tree. TStdFileContainer
 * adds a file name, a text colour, renaming and file commands to the general container, and
 * reaches the project's entry for the file through that name. TStdDirectoryContainer derives from
 * it with the directory's path in place of the file name, and overrides what does not suit a
 * directory, such as renaming in place, the menu and the rules for dropping.
 */
#pragma once

#include "tavrin/project-manager/nodes/Containers.h"

namespace tavrin {

class TDocModule;

/// The node of a file, whose full name is its ident. By default it shows the name without the directory.
class TStdFileContainer : public TStdContainer,
                          public virtual ICustomProjectFileItemContainer,
                          public virtual IPathNamedItem,
                          public virtual IProjectItemStatusEx,
                          public virtual IModuleChanger,
                          public virtual IInplaceRename,
                          public virtual IParentAllowsInplaceRename {
public:
    explicit TStdFileContainer(const TNodeInfo& info);

    // The two names differ once ChangeNames has set a module name by itself, so either is
    // accepted.
    bool StandsFor(std::string_view name) override { return name == FFileName || name == FIdent; }
    std::string GetFileName() override { return FFileName; }
    std::string GetPathName() override { return FFileName; }
    // Looked up on each call and null when the project does not list the file, so callers test it
    // every time.
    TCustomFileEntry* GetFileEntry() override { return FindFileEntry(FFileName); }
    void SetFileName(const std::string& fileName) override;
    void ChangeNames(const std::string& fileName, const std::string& moduleName) override;

    TColor GetTextColor() override { return FColor; }
    void SetTextColor(TColor color) override;
    int GetOverlayIndex() override;

    /// False when the file is not text, and went to the desktop.
    bool OpenItem() override;
    /// Whether the project lets the user delete the file from the disk.
    virtual bool CanDelete();
    // Does nothing when the project does not support deleting items. Whether to ask the user is
    // passed on to it.
    virtual void DeleteItem(bool ask);

    void RenameFile(const std::string& newName) override;
    bool CanInplaceRename() override;
    TRenameEvent GetOnRename() override { return FOnRename; }
    // The "Rename" verb calls this handler; the node itself does not start the editing of its
    // text.
    void SetOnRename(TRenameEvent handler) override { FOnRename = std::move(handler); }
    // Has an effect only on a node made with HasParent; the others need no permission.
    void ParentAllowsInPlaceRename(bool value) override { FParentAllowsInPlaceRename = value; }

    // Refuses whatever is offered, which is why a drop onto a file from its own project is turned
    // into one above it.
    bool CanParent(const Ref<IGraphLocation>&) override { return false; }
    void Reparented(const Ref<IInterface>& newParent) override;
    bool CanAcceptContainers(TNodeDrop& drop) override;
    void AcceptContainers(TNodeDrop drop) override;

    bool CommandHandler(std::string_view verb, bool multiSelect) override;
    void GetProjectManagerMenus(TOTALocalMenus& menus, bool multiSelect) override;
    bool CanHandleCommand(TProjectEditCommand command, const Ref<IInterface>& node, bool multiSelect) override;
    void HandleCommand(TProjectEditCommand command, const Ref<IInterface>& node, bool multiSelect) override;

protected:
    TCompareItems GetCompareProc() override;
    void NotifyMenuCreation(TStrings& idents) override;
    void GetCustomCommands(TMenu& menu, QAction* anchor, const Ref<IInterface>& node) override;

    // Equal to FIdent at first and after SetFileName. The disk and the project's file list are
    // addressed with this one, even when FIdent holds a module name.
    std::string FFileName;
    bool FParentAllowsInPlaceRename = false;

private:
    // The module must be one that holds this node's file, whether it was open before or was opened
    // for the rename.
    void RenameDocument(TDocModule& module, const std::string& newName);
    void RenameBinaryFile(const std::string& newName);
    // Changes the mode of the drop in place.
    void TurnOntoIntoAbove(TNodeDrop& drop);

    TColor FColor = clWindowText;
};

/// For a file that no creator claims.
class TDefaultFileContainer : public TStdFileContainer {
public:
    using TStdFileContainer::TStdFileContainer;
};

/// Groups a project's files of one directory. It goes when its last file does.
class TStdDirectoryContainer : public TStdFileContainer, public virtual IDirectoryContainer {
public:
    explicit TStdDirectoryContainer(const TNodeInfo& info);

    bool ContainsPath(std::string_view path) override;
    std::string Directory() override { return FIdent; }
    int StaticSortIndex() override { return 20; }
    // The inherited rule would allow it for a node made without HasParent.
    bool CanInplaceRename() override { return false; }
    void RemoveProjectItem(const std::string& fileName) override;

    bool CanParent(const Ref<IGraphLocation>& item) override;
    bool CanAcceptContainers(TNodeDrop& drop) override;

    void GetProjectManagerMenus(TOTALocalMenus& menus, bool multiSelect) override;
    bool CanHandleCommand(TProjectEditCommand command, const Ref<IInterface>& node, bool multiSelect) override;
    // CanHandleCommand claims Delete, and nothing is done with it here, so a directory node stays
    // as long as it has files.
    void HandleCommand(TProjectEditCommand, const Ref<IInterface>&, bool) override {}

protected:
    void NotifyMenuCreation(TStrings& idents) override;
    void GetCustomCommands(TMenu& menu, QAction* anchor, const Ref<IInterface>& node) override;
};

}  // namespace tavrin
