#include <QStackedWidget>

#include "base/Format.h"
#include "base/Threads.h"
#include "plugin-api/DeskUtil.h"
#include "plugin-api/DockForm.h"
#include "tavrin/editor-core/messages/MsgLines.h"
#include "tavrin/editor-core/views/ActionFlags.h"
#include "tavrin/editor/window/EditWindow.h"
#include "tavrin/editor/window/FileTabs.h"
#include "tavrin/projects/documents/ModuleIntf.h"
#include "tavrin/projects/documents/ModuleOperations.h"
#include "tavrin/services/MainCommands.h"
#include "ui/Menus.h"

namespace tavrin {
namespace {

/// The window commands that are commands of the main menu.
constexpr std::pair<TWindowCommand, std::string_view> MainCommands[] = {
    {TWindowCommand::OpenFile, "FileOpenCommand"},
    {TWindowCommand::SaveAll, "FileSaveAllCommand"},
    {TWindowCommand::Quit, "FileExitCommand"},
    {TWindowCommand::BrowseSymbolAtCursor, "SearchSymbolCommand"},
    {TWindowCommand::ViewCurUnit, "ViewToggleFormCommand"},
    {TWindowCommand::ViewCurForm, "ViewToggleFormCommand"},
    {TWindowCommand::ViewUnit, "ViewUnitCommand"},
    {TWindowCommand::ViewForm, "ViewFormCommand"},
    {TWindowCommand::WindowList, "ViewWindowListCommand"},
    {TWindowCommand::NextWindow, "ViewNextWindowCommand"},
    {TWindowCommand::MakeProject, "ProjectCompileCommand"},
    {TWindowCommand::RunProgram, "RunRunCommand"},
    {TWindowCommand::TerminateProgram, "RunResetCommand"},
    {TWindowCommand::RunToHere, "RunGotoCursorCommand"},
    {TWindowCommand::Step, "RunStepOverCommand"},
    {TWindowCommand::Trace, "RunTraceIntoCommand"},
    {TWindowCommand::TraceToSource, "RunTraceToSourceCommand"},
    {TWindowCommand::Modify, "RunEvalModCommand"},
    {TWindowCommand::AddWatch, "RunAddWatchCommand"},
};

}  // namespace

// Window commands

void TEditWindow::PostWindowCommand(TWindowCommand command, int parameter) {
    if (std::exchange(FCommandPosted, true))
        return;
    Post(this, [=, this] {
        FCommandPosted = false;
        WindowCommand(command, parameter);
    });
}

void TEditWindow::WindowCommand(TWindowCommand command, int parameter) {
    bool handled = false;
    EditWindowEvents.Command.Send(*this, command, parameter, handled);
    if (handled)
        return;
    if (TCustomEditView* view = GetCurrentEditView(); view && view->WindowCommand(command, parameter))
        return;
    if (RunOwnCommand(command))
        return;
    for (const auto& [known, name] : MainCommands)
        if (known == command)
            ExecuteMainCommand(name);
}

bool TEditWindow::RunOwnCommand(TWindowCommand command) {
    switch (command) {
        case TWindowCommand::ClosePage: ClosePage(); break;
        case TWindowCommand::CloseAllOtherPages: CloseAllOtherPages(); break;
        case TWindowCommand::PrevPage: PrevEditView(); break;
        case TWindowCommand::NextPage: NextEditView(); break;
        case TWindowCommand::PrevBufferView: PrevBufferView(); break;
        case TWindowCommand::NextBufferView: NextBufferView(); break;
        case TWindowCommand::ModuleSelect: ModuleSelect(); break;
        case TWindowCommand::ZoomWindow: ZoomWindow(); break;
        case TWindowCommand::NextError: NextMessage(true); break;
        case TWindowCommand::PrevError: NextMessage(false); break;
        default: return false;
    }
    return true;
}

// Edit actions

TEditState TEditWindow::GetEditState() {
    using enum TEditAbility;
    if (TDockableForm* form = GetActiveDockableForm())
        return form->GetEditState();
    if (FBars.SearchBoxHasFocus())
        return {CanCut, CanCopy, CanPaste, CanDelete, CanPrint};
    if (const auto tab = FViewTabs.Shown(); tab.SubView)
        return tab.SubView->GetEditState(CurrentModule(), FViewTabs.ViewObjectOf(tab));
    return FPages.Selected() ? GetCurrentEditView()->GetEditState() : TEditState();
}

bool TEditWindow::EditAction(TEditAction action) {
    if (TDockableForm* form = GetActiveDockableForm(); form && form->EditAction(action))
        return true;
    if ((FBars.SearchBoxHasFocus() && action != TEditAction::Print) || !FPages.Selected())
        return false;
    if (const auto tab = FViewTabs.Shown(); tab.SubView)
        return tab.SubView->EditAction(CurrentModule(), action, FViewTabs.ViewObjectOf(tab));
    return GetCurrentEditView()->EditAction(action);
}

}  // namespace tavrin
