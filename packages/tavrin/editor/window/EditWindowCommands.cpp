#include "tavrin/editor/window/EditWindowCommands.h"

#include <algorithm>
#include <deque>

#include "base/Format.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "base/Threads.h"
#include "plugin-api/CodeInsight.h"
#include "plugin-api/DockForm.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/messages/MsgLines.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/editor/control/EditorInsightCommands.h"
#include "tavrin/editor/window/EditWindowBars.h"
#include "tavrin/editor/window/EditWindowDocks.h"
#include "tavrin/editor/window/EditWindowEditor.h"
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

/// The window commands that may wait for the user in a modal dialog: one that asks to save or for a new file's name
/// among them, and those at the cursor that ask for what the cursor does not name.
constexpr TWindowCommand DialogCommands[] = {
    TWindowCommand::ClosePage,        TWindowCommand::CloseAllOtherPages,
    TWindowCommand::OpenFile,         TWindowCommand::Quit,
    TWindowCommand::ViewUnit,         TWindowCommand::ViewForm,
    TWindowCommand::WindowList,       TWindowCommand::AddWatch,
    TWindowCommand::ModuleSelect,     TWindowCommand::OpenFileAtCursor,
    TWindowCommand::AddWatchAtCursor, TWindowCommand::InspectAtCursor,
    TWindowCommand::SaveAll,
};

/// Whether code insight reads the file's language, so that its symbols can be browsed.
bool CodeInsightReads(const std::string& fileName) {
    const auto services = Service<IOTACodeInsightServices>();
    if (!services)
        return false;
    for (int slot = 0; slot < services->GetCodeInsightManagerCount(); ++slot)
        if (const Ref<IOTACodeInsightManager> manager = services->GetCodeInsightManager(slot);
            manager && manager->GetEnabled() && manager->HandlesFile(fileName))
            return true;
    return false;
}

bool OpensDialog(TWindowCommand command) {
    return std::ranges::find(DialogCommands, command) != std::end(DialogCommands);
}

/// A command that waits for its turn: posted by an edit window, or asked for at once behind such commands.
struct TWaitingCommand {
    /// The window that posted it; null for one asked at once.
    TEditWindowCommands* Window;
    std::function<void()> Call;
    bool OpensDialog;
};

/// Those that wait, in the order posted or asked. Each posted command is here until it has run.
std::deque<TWaitingCommand> Waiting;
/// A waiting command runs: those still waiting came after it, and wait for their turn.
bool RunningPosted = false;

void RunInTurn();

/// Runs the first that waits. Answers false where none does.
bool RunFirst() {
    if (Waiting.empty())
        return false;
    const std::function<void()> call = std::move(Waiting.front().Call);
    Waiting.pop_front();
    const TScopedValue running(RunningPosted, true);
    try {
        call();
    } catch (...) {
        // Those behind it still run in turn, though a dialog of its own let the loop reach their posts meanwhile.
        if (!Waiting.empty())
            tessel::Post(nullptr, RunInTurn);
        throw;
    }
    return true;
}

/// From the event loop: runs those that wait, in turn. One that a command's dialog lets the loop reach meanwhile waits
/// for the command to end, where its own run goes on with it. Those that the commands post meanwhile go in the loop's
/// next turn, so that a command that posts another never holds the loop.
void RunInTurn() {
    if (RunningPosted)
        return;
    for (size_t count = Waiting.size(); count > 0 && RunFirst(); --count) {
    }
    if (!Waiting.empty())
        tessel::Post(nullptr, RunInTurn);
}

}  // namespace

// Window commands

TEditWindowCommands::~TEditWindowCommands() {
    std::erase_if(Waiting, [this](const TWaitingCommand& waiting) { return waiting.Window == this; });
}

void TEditWindowCommands::Post(TWindowCommand command, int parameter) {
    Waiting.push_back({this, [this, command, parameter] { Run(command, parameter); }, OpensDialog(command)});
    tessel::Post(&FHost.Form, RunInTurn);
}

bool TEditWindowCommands::RunWaiting() {
    // Run from a command that waited, the others came after it.
    if (RunningPosted)
        return true;
    // A dialog's command waits for the event loop, so that its dialog does not open in the middle of the command that
    // asked. Those that they post meanwhile come after the asker, from the loop.
    for (size_t count = Waiting.size(); count > 0 && !Waiting.empty() && !Waiting.front().OpensDialog; --count)
        RunFirst();
    return Waiting.empty();
}

void TEditWindowCommands::RunAfterWaiting(std::function<void()> call) {
    const auto inTurn = [&] {
        Waiting.push_back({nullptr, std::move(call), false});
        tessel::Post(nullptr, RunInTurn);
    };
    bool first = false;
    try {
        first = RunWaiting();
    } catch (...) {
        // A command before it failed, which is told as the asker's failure: this one is still asked, and goes on in
        // its turn.
        inTurn();
        throw;
    }
    if (first)
        return call();
    inTurn();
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
        case TWindowCommand::BrowseSymbolAtCursor: BrowseSymbolAtCursor(); break;
        default: return false;
    }
    return true;
}

void TEditWindowCommands::BrowseSymbolAtCursor() {
    TCustomEditView* view = FHost.Pages.CurrentEditView();
    TEditControl* control = FHost.Editor.Control();
    if (!view || !control)
        return;
    const std::string fileName = view->GetFileName();
    if (const auto insight = Service<IEditorCodeInsight>(); insight && CodeInsightReads(fileName))
        return insight->Hotlink(*control);
    // Where nothing knows the language, the key says so rather than doing nothing.
    if (TCustomStatus* status = control->Status())
        status->SetTempText(Format("No symbol can be browsed in %s: code insight does not read its language",
                                   ExtractFileName(fileName)));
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
