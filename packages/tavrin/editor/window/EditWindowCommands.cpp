#include "tavrin/editor/window/EditWindowCommands.h"

#include "base/Threads.h"
#include "plugin-api/DockForm.h"
#include "tavrin/editor-core/messages/MsgLines.h"
#include "tavrin/editor/window/EditWindowBars.h"
#include "tavrin/editor/window/EditWindowDocks.h"
#include "tavrin/editor/window/EditWindowEvents.h"
#include "tavrin/editor/window/EditWindowPages.h"
#include "tavrin/editor/window/EditWindowViewTabs.h"
#include "tavrin/services/MainCommands.h"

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

void TEditWindowCommands::Post(TWindowCommand command, int parameter) {
    if (std::exchange(FPosted, true))
        return;
    tessel::Post(&FForm, [=, this] {
        FPosted = false;
        Run(command, parameter);
    });
}

void TEditWindowCommands::Run(TWindowCommand command, int parameter) {
    bool handled = false;
    EditWindowEvents.Command.Send(FWindow, command, parameter, handled);
    if (handled)
        return;
    if (TCustomEditView* view = FPages.CurrentEditView(); view && view->WindowCommand(command, parameter))
        return;
    if (RunOwn(command))
        return;
    for (const auto& [known, name] : MainCommands)
        if (known == command)
            ExecuteMainCommand(name);
}

bool TEditWindowCommands::RunOwn(TWindowCommand command) {
    switch (command) {
        case TWindowCommand::ClosePage: FPages.CloseCurrent(); break;
        case TWindowCommand::CloseAllOtherPages: FPages.CloseOthers(); break;
        case TWindowCommand::PrevPage: FPages.Cycle(-1); break;
        case TWindowCommand::NextPage: FPages.Cycle(1); break;
        case TWindowCommand::PrevBufferView: FViewTabs.Cycle(-1); break;
        case TWindowCommand::NextBufferView: FViewTabs.Cycle(1); break;
        case TWindowCommand::ModuleSelect: FCommandsWindow.ModuleSelect(); break;
        case TWindowCommand::ZoomWindow: FForm.ZoomWindow(); break;
        case TWindowCommand::NextError: NextMessage(true); break;
        case TWindowCommand::PrevError: NextMessage(false); break;
        default: return false;
    }
    return true;
}

// Edit actions

TEditState TEditWindowCommands::EditState() const {
    using enum TEditAbility;
    if (TDockableForm* form = FDocks.Active())
        return form->GetEditState();
    if (FBars.SearchBoxHasFocus())
        return {CanCut, CanCopy, CanPaste, CanDelete, CanPrint};
    if (const auto tab = FViewTabs.Shown(); tab.SubView)
        return tab.SubView->GetEditState(FPages.CurrentModule(), FViewTabs.ViewObjectOf(tab));
    return FPages.Selected() ? FPages.CurrentEditView()->GetEditState() : TEditState();
}

bool TEditWindowCommands::EditAction(TEditAction action) const {
    if (TDockableForm* form = FDocks.Active(); form && form->EditAction(action))
        return true;
    if ((FBars.SearchBoxHasFocus() && action != TEditAction::Print) || !FPages.Selected())
        return false;
    if (const auto tab = FViewTabs.Shown(); tab.SubView)
        return tab.SubView->EditAction(FPages.CurrentModule(), action, FViewTabs.ViewObjectOf(tab));
    return FPages.CurrentEditView()->EditAction(action);
}

}  // namespace tavrin
