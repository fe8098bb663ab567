#include <QStackedWidget>

#include "base/Format.h"
#include "base/Threads.h"
#include "plugin-api/DeskUtil.h"
#include "plugin-api/DockForm.h"
#include "tavrin/editor-core/messages/MsgLines.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor-core/views/ActionFlags.h"
#include "tavrin/editor/window/EditWindow.h"
#include "tavrin/editor/window/FileTabs.h"
#include "tavrin/projects/documents/ModuleIntf.h"
#include "tavrin/projects/documents/ModuleOperations.h"
#include "tavrin/services/MainCommands.h"
#include "tavrin/workbench/modules/ViewCommands.h"
#include "ui/Menus.h"

namespace tavrin {
namespace {

constexpr int LocalMenuHelpContext = 4715;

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
    if (SearchBoxHasFocus())
        return {CanCut, CanCopy, CanPaste, CanDelete, CanPrint};
    if (const TViewTab tab = ViewTabAt(FViewIndex); tab.SubView)
        return tab.SubView->GetEditState(CurrentModule(), ViewObjectOf(tab));
    return FSelectedPage ? GetCurrentEditView()->GetEditState() : TEditState();
}

bool TEditWindow::EditAction(TEditAction action) {
    if (TDockableForm* form = GetActiveDockableForm(); form && form->EditAction(action))
        return true;
    if ((SearchBoxHasFocus() && action != TEditAction::Print) || !FSelectedPage)
        return false;
    if (const TViewTab tab = ViewTabAt(FViewIndex); tab.SubView)
        return tab.SubView->EditAction(CurrentModule(), action, ViewObjectOf(tab));
    return GetCurrentEditView()->EditAction(action);
}

// Actions and menus

void TEditWindow::CreateActions() {
    const auto marked = [this] { return FSelectedPage && GetCurrentEditView()->OpenedDuringDebug(); };
    FActions = new TActionList(this, "ActionList1");
    FActions->Add({.Name = "ecClosePageAction",
                   .Caption = "&Close Page",
                   .Icon = "tab-close",
                   .Execute = [this] { ClosePage(); },
                   .Enabled = [this] { return SelectedPage() != nullptr; }});
    FActions->Add({.Name = "ecNewEditWindowAction",
                   .Caption = "&New Edit Window",
                   .Execute = [this] { OpenNewEditWindow(GetCurrentEditView()); },
                   .Visible = [] { return false; }});
    FActions->Add({.Name = "ecCloseAllOtherPages",
                   .Caption = "Close All &Other Pages",
                   .Icon = "tab-close-other",
                   .Execute = [this] { CloseAllOtherPages(); },
                   .Enabled = [this] { return PageCount() > 1; }});
    FActions->Add({.Name = "ecCloseFilesOpenedDuringDebugging",
                   .Caption = "Close All Pages Opened While Debugging",
                   .Execute = [this] { CloseDebuggingPages(true); },
                   .Visible = [this] { return std::ranges::any_of(Pages(), &TCustomEditView::OpenedDuringDebug); }});
    FActions->Add({.Name = "ecOpenedDuringDebugging",
                   .Caption = "Opened &While Debugging",
                   .Execute = [this, marked] { GetCurrentEditView()->SetOpenedDuringDebug(!marked()); },
                   .Visible = marked,
                   .Checked = marked});
}

/// A menu that never opens: through its items the key mapping reaches pages that are no editor control.
void TEditWindow::CreateKeyItems() {
    auto* menu = new TMenu("ModulesEditorPopup", {}, this);
    const auto add = [&](const char* name, const char* caption, std::function<void()> execute) {
        menu->Add(FActions->Add({.Name = name, .Caption = caption, .Execute = std::move(execute)}));
    };
    add("dNextPage", "Next Page Key binding", [this] { NextEditView(); });
    add("dNextPageAlt", "Next Page Key binding Alt", [this] { NextEditView(); });
    add("dPrevPage", "Prev page keybinding", [this] { PrevEditView(); });
    add("dPrevPageAlt", "Prev page keybinding Alt", [this] { PrevEditView(); });
    add("ecNextBufferView", "Next Buffer View Key binding", [this] { NextBufferView(); });
    add("ecPrevBufferView", "Prev Buffer View Key Binding", [this] { PrevBufferView(); });
    add("ViewToggleFormItem", "View Toggle Form Key binding", ViewToggleForm);
    add("ViewSwapSourceFormItem", "View as Form or Text Key binding", [this] {
        TCustomEditView* view = GetCurrentEditView();
        if (const auto module = view ? Supports<IEditModule>(view->GetModule()) : nullptr;
            module && module->GetCanSwapViews())
            module->SwapSourceFormView();
    });
    menu->Add(FActions->Find("ecClosePageAction"), "ecClosePage");
    menu->Add(FActions->Find("ecCloseAllOtherPages"), "ecCloseAllOtherPagesItem");
    RegisterMenu(menu);
}

void TEditWindow::CreateMenus() {
    FEditorLocalMenu = new TMenu("EditorLocalMenu", {}, this);
    SetHelpContext(FEditorLocalMenu, LocalMenuHelpContext);
    FEditorLocalMenu->Opening.Add(this, &TEditWindow::FillLocalMenu);
    SetPopupMenu(FEditorPanel, FEditorLocalMenu);

    FModuleMenu = new TMenu("ModuleMenu", {}, this);
    FPagesMenu = new TMenu("ecPagesAction", "&Pages", this);
    FPagesMenu->Opening.Add(this, &TEditWindow::FillPagesMenu);
}

void TEditWindow::FillLocalMenu() {
    UnregisterMenu(FEditorLocalMenu);
    if (TCustomEditView* view = GetCurrentEditView())
        view->FillPopupMenu(*FEditorLocalMenu, TPageMenu::Local);
    else
        ClearActionPopup(*FEditorLocalMenu);
    RegisterMenu(FEditorLocalMenu);
}

void TEditWindow::PopUpModuleMenu(int tab, QPoint position) {
    if (tab < 0)
        return;
    SelectBuffer(tab);
    TMenu& menu = *FModuleMenu;
    ClearActionPopup(menu);
    menu.Clear();
    if (TCustomEditView* view = GetCurrentEditView())
        view->FillPopupMenu(menu, TPageMenu::ModuleTab);
    menu.insertActions(menu.actions().value(0),
                       {FActions->Find("ecClosePageAction"), FActions->Find("ecNewEditWindowAction"),
                        FPagesMenu->menuAction(), NewSeparator(&menu), FActions->Find("ecCloseAllOtherPages"),
                        FActions->Find("ecCloseFilesOpenedDuringDebugging"), FActions->Find("ecOpenedDuringDebugging"),
                        NewSeparator(&menu)});
    menu.Popup(position);
}

void TEditWindow::FillPagesMenu() {
    using TEntry = std::pair<std::string, TWeak<TCustomEditView>>;
    std::vector<TEntry> entries;
    for (TCustomEditView* page : Pages()) {
        const std::string text = page->GetTabText(), fileName = page->GetFileName();
        entries.emplace_back(fileName.empty() ? text : Format("%s (%s)", text, fileName), page);
    }
    if (EnvironmentOptions().EditorOptionsSortPagesMenu.Value())
        std::ranges::stable_sort(entries, TLessText(), &TEntry::first);

    FPagesMenu->Clear();
    for (int position = 0; const TEntry& entry : entries)
        FPagesMenu->Add({.Name = Format("ecPagesAction_%d", position++),
                         .Caption = EscapeHotkeys(entry.first),
                         .Execute = [this, page = entry.second] { RequestPage(page.Get(), {}); },
                         .Checked = [this, page = entry.second] { return page == SelectedPage(); }});
}

}  // namespace tavrin
