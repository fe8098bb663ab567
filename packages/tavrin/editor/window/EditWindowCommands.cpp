#include "tavrin/editor/window/EditWindowCommands.h"

#include "base/Scope.h"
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

/// Those of every edit window whose posted command waits, in the order posted.
std::vector<TEditWindowCommands*> Waiting;
/// A posted command runs: those still waiting were posted after it, and wait for their turn.
bool RunningPosted = false;

}  // namespace

// Window commands

TEditWindowCommands::~TEditWindowCommands() {
    std::erase(Waiting, this);
}

void TEditWindowCommands::Post(TWindowCommand command, int parameter) {
    if (FPosted)
        return;
    FPosted.emplace(command, parameter);
    Waiting.push_back(this);
    tessel::Post(&FHost.Form, [this] { RunPosted(); });
}

void TEditWindowCommands::RunPosted() {
    // None when it ran before its turn.
    const auto posted = std::exchange(FPosted, std::nullopt);
    if (!posted)
        return;
    std::erase(Waiting, this);
    const TScopedValue running(RunningPosted, true);
    Run(posted->first, posted->second);
}

void TEditWindowCommands::RunWaiting() {
    while (!RunningPosted && !Waiting.empty())
        Waiting.front()->RunPosted();
}

void TEditWindowCommands::Run(TWindowCommand command, int parameter) {
    bool handled = false;
    EditWindowEvents.Command.Send(FHost.Window, command, parameter, handled);
    if (handled)
        return;
    if (TCustomEditView* view = FHost.Pages.CurrentEditView(); view && view->WindowCommand(command, parameter))
        return;
    if (RunOwn(command))
        return;
    for (const auto& [known, name] : MainCommands)
        if (known == command)
            ExecuteMainCommand(name);
}

bool TEditWindowCommands::RunOwn(TWindowCommand command) {
    switch (command) {
        case TWindowCommand::ClosePage: FHost.Pages.CloseCurrent(); break;
        case TWindowCommand::CloseAllOtherPages: FHost.Pages.CloseOthers(); break;
        case TWindowCommand::PrevPage: FHost.Pages.Cycle(-1); break;
        case TWindowCommand::NextPage: FHost.Pages.Cycle(1); break;
        case TWindowCommand::PrevBufferView: FHost.ViewTabs.Cycle(-1); break;
        case TWindowCommand::NextBufferView: FHost.ViewTabs.Cycle(1); break;
        case TWindowCommand::ModuleSelect: FHost.ModuleSelect(); break;
        case TWindowCommand::ZoomWindow: FHost.Form.ZoomWindow(); break;
        case TWindowCommand::NextError: NextMessage(true); break;
        case TWindowCommand::PrevError: NextMessage(false); break;
        default: return false;
    }
    return true;
}

// Edit actions

TEditState TEditWindowCommands::EditState() const {
    using enum TEditAbility;
    if (TDockableForm* form = FHost.Docks.Active())
        return form->GetEditState();
    if (FHost.Bars.SearchBoxHasFocus())
        return {CanCut, CanCopy, CanPaste, CanDelete, CanPrint};
    if (const auto tab = FHost.ViewTabs.Shown(); tab.SubView)
        return tab.SubView->GetEditState(FHost.Pages.CurrentModule(), FHost.ViewTabs.ViewObjectOf(tab));
    return FHost.Pages.Selected() ? FHost.Pages.CurrentEditView()->GetEditState() : TEditState();
}

bool TEditWindowCommands::EditAction(TEditAction action) const {
    if (TDockableForm* form = FHost.Docks.Active(); form && form->EditAction(action))
        return true;
    if ((FHost.Bars.SearchBoxHasFocus() && action != TEditAction::Print) || !FHost.Pages.Selected())
        return false;
    if (const auto tab = FHost.ViewTabs.Shown(); tab.SubView)
        return tab.SubView->EditAction(FHost.Pages.CurrentModule(), action, FHost.ViewTabs.ViewObjectOf(tab));
    return FHost.Pages.CurrentEditView()->EditAction(action);
}

}  // namespace tavrin
