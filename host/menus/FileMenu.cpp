#include "host/Documents.h"
#include "host/MainForm.h"
#include "host/menus/Menus.h"
#include "tavrin/editor/window/EditWindow.h"
#include "tavrin/editor/window/EditWindowList.h"
#include "tavrin/project-manager/version-control/VersionControl.h"
#include "tavrin/projects/documents/ModuleOperations.h"
#include "tavrin/projects/documents/OpenCommands.h"
#include "tavrin/projects/groups/GroupOpening.h"
#include "tavrin/projects/groups/ProjectGroup.h"
#include "tavrin/projects/groups/ProjectLists.h"
#include "tavrin/projects/history/FileHist.h"
#include "tavrin/projects/history/ReopenMenu.h"
#include "tavrin/projects/modules/ModuleCreation.h"
#include "tavrin/projects/project/ProjectModule.h"
#include "tavrin/repository/dialogs/GalBrow.h"
#include "tavrin/repository/new-menu/CustomizeNewFrm.h"
#include "tavrin/repository/new-menu/ProjNewMenu.h"
#include "tavrin/services/BackgroundCompile.h"

namespace host {
namespace {

using namespace tavrin;

bool HasDocument() {
    return CurrentDocument();
}

bool NeedsSave() {
    TDocModule* document = CurrentDocument();
    return document && (document->GetModified() || document->IsUnnamed);
}

bool CanPrint() {
    TEditWindow* window = FindTopEditWindow();
    return window && window->GetEditState().Has(TEditAbility::CanPrint);
}

void OpenProject() {
    MainProjectGroup().SetProjectCreateMode(TProjectCreateMode::CreateNewGroup);
    ProjectOpenDialog();
}

void OpenFromVersionControl() {
    MainProjectGroup().SetProjectCreateMode(TProjectCreateMode::CreateNewGroup);
    DoOpenFromRepository();
}

void CloseDocument() {
    // Putting away a project's source does not close the project.
    TDocModule* document = CurrentDocument();
    if (MainProjectGroup().IsProjectInProjectGroup(document->GetFileName()))
        return document->Hide();
    // An undo going on in parts ends between the window's turns first, and the close asks about the text it leaves.
    document->AfterPendingEdits([document = TWeak<TDocModule>(document)] {
        if (document && !document->IsClosed)
            document->SaveAndClose();
    });
}

void NewOtherItem() {
    // The dialog tells the group how its project relates to it, as the item runs.
    FileNewDialog(false);
}

void AddNewItems(TMainForm& form, TMenu& menu) {
    AttachFileNewMenu(menu);
    menu.AddSeparator("FileNewOtherSeparator");
    form.AddCommand(menu, {.Name = "FileNewOther",
                           .Caption = "&Other...",
                           .Icon = "document-new",
                           .Hint = "New items",
                           .Execute = NewOtherItem});
    menu.AddSeparator("FileNewCustomizeSeparator");
    form.AddCommand(menu, {.Name = "FileNewCustomize", .Caption = "&Customize...", .Execute = CustomizeNewMenu});
}

void AddOpenItems(TMainForm& form, TMenu& menu) {
    form.AddCommand(
        menu, {.Name = "FileOpen", .Caption = "&Open...", .Shortcut = "Ctrl+O", .Icon = "document-open", .Execute = [] {
                   host::OpenFile({});
               }});
    form.AddCommand(menu, {.Name = "FileOpenProject",
                           .Caption = "Open Pro&ject...",
                           .Shortcut = "Ctrl+F11",
                           .Icon = "project-open",
                           .Execute = OpenProject});
    form.AddCommand(menu, {.Name = "FileOpenFromVersionControl",
                           .Caption = "Open Fro&m Version Control...",
                           .Execute = OpenFromVersionControl,
                           .Visible = CanOpenFromRepository});
    TMenu* reopen = menu.AddSubMenu("FileClosedFilesItem", "&Reopen");
    reopen->setIcon(ThemeIcon("document-open-recent"));
    AttachReopenMenu(*reopen);
    menu.Opening.Add(reopen, [reopen] {
        reopen->setEnabled(!ClosedFileList.Items().empty() || !ClosedProjectList.Items().empty());
    });
}

/// Saving under a name still to be asked for stops a running build first, asking the user about one in the
/// background, and asks for the name once its thread has ended: the window goes on meanwhile, and a second save of
/// this kind meanwhile takes the place of the first.
void SaveOnceTheBuildHasStopped(std::function<void()> save, bool asksName = true) {
    static const bool waiter = false;
    if (!asksName)
        return save();
    tavrin::CancelBackgroundCompileThen(std::move(save), &waiter, true);
}

/// The current document, for a save that may go on later: by then it may be gone.
void SaveCurrentDocument(bool changeName) {
    TDocModule* document = CurrentDocument();
    // An undo going on in parts ends between the window's turns first, and the save writes the text it leaves.
    document->AfterPendingEdits([document = TWeak<TDocModule>(document), changeName] {
        if (!document)
            return;
        SaveOnceTheBuildHasStopped(
            [document, changeName] {
                if (document)
                    document->Save(changeName, true);
            },
            changeName || document->IsUnnamed);
    });
}

void AddSaveItems(TMainForm& form, TMenu& menu) {
    form.AddCommand(menu, {.Name = "FileSave",
                           .Caption = "&Save",
                           .Shortcut = "Ctrl+S",
                           .Icon = "document-save",
                           .Execute = [] { SaveCurrentDocument(false); },
                           .Enabled = NeedsSave});
    form.AddCommand(menu, {.Name = "FileSaveAs",
                           .Caption = "Save &As...",
                           .Icon = "document-save-as",
                           .Execute = [] { SaveCurrentDocument(true); },
                           .Enabled = HasDocument});
    form.AddCommand(menu, {.Name = "FileSaveProjectAs",
                           .Caption = "Sav&e Project As...",
                           .Execute =
                               [] {
                                   TBaseProject* active = ProjectOf(MainProjectGroup().GetActiveProject());
                                   if (!active)
                                       return;
                                   // One being debugged also ends its programs first.
                                   RenameProjectThen(*active, [project = TWeak<TDocModule>(active)] {
                                       if (project)
                                           project->Save(true, true);
                                   });
                               },
                           .Enabled = [] { return ActiveProjectModule() != nullptr; }});
    form.AddCommand(menu, {.Name = "FileSaveProjectGroupAs",
                           .Caption = "Save Project &Group As...",
                           .Execute =
                               [] {
                                   SaveOnceTheBuildHasStopped([] {
                                       if (MainProjectGroup().HasProjectGroup())
                                           MainProjectGroup().Save(true, true);
                                   });
                               },
                           .Enabled = [] { return MainProjectGroup().HasProjectGroup(); }});
    form.AddCommand(menu, {.Name = "FileSaveAll",
                           .Caption = "Sa&ve All",
                           .Shortcut = "Ctrl+Shift+S",
                           .Icon = "document-save-all",
                           // An undo going on in parts ends between the window's turns first.
                           .Execute = [] { tavrin::AfterEveryPendingEdit([] { SaveModifiedModules(); }); },
                           .Enabled = AnyModuleModified});
}

/// A build that runs is stopped first, asking the user about one in the background, and so are the programs being
/// debugged, and all closes once they have ended and the saves have reached the disk: the window goes on meanwhile,
/// and a second Close All waits with the first.
void CloseAll() {
    static const bool waiter = false;
    // An undo going on in parts ends between the window's turns first.
    tavrin::AfterEveryPendingEdit(
        [] { tavrin::QuorvelIDE->ChangeProjectsThen([] { tavrin::CloseAllDocumentsOnceSaved(); }, &waiter); });
}

void AddCloseItems(TMainForm& form, TMenu& menu) {
    form.AddCommand(menu, {.Name = "FileClose",
                           .Caption = "&Close",
                           .Shortcut = "Ctrl+F4",
                           .Icon = "document-close",
                           .Execute = CloseDocument,
                           .Enabled = HasDocument});
    form.AddCommand(menu, {.Name = "FileCloseAll",
                           .Caption = "C&lose All",
                           .Execute = [] { CloseAll(); },
                           .Enabled = [] { return !ModuleList().empty(); }});
}

}  // namespace

void AddFileMenu(TMainForm& form) {
    TMenu& menu = form.AddMenu("FileMenu", "&File");
    AddNewItems(form, *menu.AddSubMenu("FileNewItem", "&New"));
    AddOpenItems(form, menu);
    menu.AddSeparator("FileSaveSeparator");
    AddSaveItems(form, menu);
    menu.AddSeparator("FileCloseSeparator");
    AddCloseItems(form, menu);
    menu.AddSeparator("FilePrintSeparator");
    form.AddCommand(menu, {.Name = "FilePrint",
                           .Caption = "&Print...",
                           .Icon = "document-print",
                           .Execute = [] { GetTopEditWindow().EditAction(TEditAction::Print); },
                           .Enabled = CanPrint});
    menu.AddSeparator("FileExitSeparator");
    form.AddCommand(menu, {.Name = "FileExit", .Caption = "E&xit", .Icon = "application-exit", .Execute = [&form] {
                               form.close();
                           }});
}

}  // namespace host
