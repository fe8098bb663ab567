/*
 * Runs the dialog that installs and uninstalls design packages, and adds its command and the
 * add-unit command to the Component menu. Changes made in the dialog go to FPackageList as they
 * are tried; OK only sets ApplyChanges, and destroying the list keeps or reverts them. After OK,
 * EditDesignPackages also hands the packages that are shown but not installed to the default
 * project options. The menu commands are created and deleted by handlers of the main form's
 * events.
 */
#include "pellam/packages/packagedialogs/PackageCheckListDlg.h"

#include <QGroupBox>
#include <QMenuBar>
#include <QPointer>
#include <algorithm>
#include <optional>

#include "base/Scope.h"
#include "pellam/packages/install/BasePackageInstall.h"
#include "pellam/packages/packagedialogs/PackageCheckListFrame.h"
#include "pellam/packages/packagelist/PakList.h"
#include "plugin-api/PaletteAPI.h"
#include "plugin-api/Personalities.h"
#include "plugin-api/Services.h"
#include "tavrin/debugger/DebuggerMgr.h"
#include "tavrin/projects/groups/DefaultProject.h"
#include "tavrin/projects/project/ProjectOptionsIntf.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/packages/InstallPackagesTrait.h"
#include "ui/Menus.h"

namespace pellam {
namespace {

constexpr int HelpContext = 1605;
constexpr QSize MinimumSize{639, 426};

/// The size at which the dialog was last hidden; empty until then. It lasts as long as the process.
QSize LastSize;

/// Hands the list to the default options of every personality that installs packages.
void SetExcludedPackages(const tavrin::TExcludedPackages& excluded) {
    const auto personalities = PersonalityServices();
    if (!personalities)
        return;
    TStrings files;
    for (int index = 0; index < excluded.GetCount(); ++index)
        files.push_back(excluded.GetFile(index));
    for (const std::string& personality : personalities->GetPersonalities()) {
        const auto defaults = personalities->FindTrait<tavrin::IDefaultOptionsTrait>(personality);
        // Both are needed: default options to write to, and the trait that marks a personality as
        // installing packages.
        if (!defaults || !personalities->FindTrait<IInstallPackagesTrait>(personality))
            continue;
        if (const auto options = Supports<tavrin::ISetExcludedPackagesOptions>(defaults->GetDefaultProjectOptions()))
            options->SetExcludedPackageList(files);
    }
}

// A QPointer becomes null when its action is deleted. DeleteCommands can therefore run twice, from
// the main form's event and from DonePackageCheckList, as deleting null does nothing.
QPointer<TAction> Command, AddUnitCommand;
std::optional<TObject> Listener;

bool NotDebugging() {
    // Without a debugger manager there is no process either, so the commands stay enabled.
    return !(DebugMgr && DebugMgr->GetProcessCount() > 0);
}

void DeleteCommands() {
    delete AddUnitCommand.data();
    delete Command.data();
}

void AddCommand() {
    Command = QuorvelIDE->GetActionList()->Add(
        {.Name = "ComponentDesignPackagesCommand",
         .Caption = "&Design Packages...",
         .Category = "Component",
         .Hint = "Install or uninstall the design packages of the IDE",
         .Execute = EditDesignPackages,
         .Enabled = NotDebugging});
    // This name is the anchor after which the second command is inserted below, so the first
    // command has to be placed before it.
    SetMenuItemName(Command, "ComponentDesignPackagesItem");
    // Puts units, the open one proposed, into an existing or a new package.
    AddUnitCommand = QuorvelIDE->GetActionList()->Add(
        {.Name = "ComponentAddUnitToPackageCommand",
         .Caption = "Add &Unit to Package...",
         .Category = "Component",
         .Hint = "Add units to an existing or a new package",
         .Execute = AddUnitToPackage,
         .Enabled = NotDebugging});
    SetMenuItemName(AddUnitCommand, "ComponentAddUnitToPackageItem");
    QWidget* menu = QuorvelIDE->GetMainMenu();
    // When the anchor item is not found, the command goes to the end of the Component menu
    // instead.
    if (!InsertMenuItem(menu, TMenuPlace::After, "ComponentInstallPackagesItem", Command))
        InsertMenuItem(menu, TMenuPlace::LastChild, "ComponentMenu", Command);
    if (!InsertMenuItem(menu, TMenuPlace::After, "ComponentDesignPackagesItem", AddUnitCommand))
        InsertMenuItem(menu, TMenuPlace::LastChild, "ComponentMenu", AddUnitCommand);
}

}  // namespace

TDlgPackageCheckList::TDlgPackageCheckList()
    : TDialog("Install Packages", HelpContext),
      FPackageList(std::make_unique<TPackageList>()),
      FFrame(new TFramePackageCheckList) {
    auto* group = Group(" Design &packages ", Column{FFrame});
    group->setObjectName("GroupBox1");
    SetBody(Column{Stretch(group), Buttons(Ok | Cancel | Help)});
    setMinimumSize(MinimumSize);
    // The minimum wins in both directions here: 639 over 631 and 426 over 386.
    resize(std::max(631, MinimumSize.width()), std::max(386, MinimumSize.height()));
    FFrame->InitializeFrame(*FPackageList);
    OnAccept([this] { FPackageList->ApplyChanges = true; });
}

TDlgPackageCheckList::~TDlgPackageCheckList() {
    // The frame is a child widget and outlives FPackageList, so it must first drop its pointer and
    // its callback. Otherwise the list could call back into the frame while it is being destroyed.
    FFrame->FinishFrame();
    // Keeps or reverts what was tried, by ApplyChanges.
    FPackageList.reset();
}

void TDlgPackageCheckList::showEvent(QShowEvent* event) {
    // expandedTo takes the larger value of each dimension, so a remembered size does not go below
    // the minimum.
    if (LastSize.width() != 0)
        resize(LastSize.expandedTo(minimumSize()));
    TDialog::showEvent(event);
}

void TDlgPackageCheckList::hideEvent(QHideEvent* event) {
    // Recorded on hiding, so the size is kept after Cancel as well as after OK.
    LastSize = size();
    TDialog::hideEvent(event);
}

void EditDesignPackages() {
    // The optional lets the final block below destroy the dialog at a chosen moment. A plain local
    // declared here would be destroyed after that block, and so after EndUpdate.
    std::optional<TDlgPackageCheckList> dialog;
    dialog.emplace();
    const auto palette = Service<IOTAPaletteServices>();
    if (palette)
        palette->BeginUpdate();
    // The list applies or reverts its changes before the palette hears of them.
    const TFinally done([&] {
        dialog.reset();
        if (palette)
            palette->EndUpdate();
    });
    if (dialog->ShowModal() != Ok)
        return;
    tavrin::TExcludedPackages excluded;
    // This must be read while the dialog lives, because the frame collects it from the package
    // list.
    dialog->Frame().GetExcludedPackages(excluded);
    SetExcludedPackages(excluded);
}

void InitPackageCheckList() {
    // The listener has to exist before its address is given to the two events.
    Listener.emplace();
    MainFormCreated().Add(&*Listener, AddCommand);
    MainFormDestroyed().Add(&*Listener, DeleteCommands);
}

void DonePackageCheckList() {
    // Covers the case that the main form's event has not deleted the commands yet.
    DeleteCommands();
    Listener.reset();
}

}  // namespace pellam
