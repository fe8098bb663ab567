#pragma once

#include "plugin-api/DockForm.h"
#include "plugin-api/Explorer.h"

class QComboBox;
class QFileSystemModel;
class QTreeView;

namespace tavrin {

/// A tool window with the folders of the file system, and a path box above them. Its context menu holds the commands
/// that a plug-in gives for the selected folders.
class TBaseExplorerForm : public TDockableForm {
public:
    TBaseExplorerForm(std::string_view caption, std::string_view identifier,
                      Ref<IOTAExplorerMenuItemCreatorNotifier> menuItems);
    ~TBaseExplorerForm() override;

    /// The full paths of the selected folders, in the order of selection.
    TStrings SelectedPaths() const;
    void SelectPath(std::string_view path, bool add = false);
    /// The context menu for the selected folders: the plug-in's commands, the last given first.
    TMenu& ContextMenu();

private:
    void FillContextMenu();

    QComboBox* FPathBox;
    QTreeView* FTree;
    QFileSystemModel* FModel;
    TMenu* FContextMenu;
    Ref<IOTAExplorerMenuItemCreatorNotifier> FExplorerMenuItem;
};

void InitBaseExplorer();
void DoneBaseExplorer();

}  // namespace tavrin
