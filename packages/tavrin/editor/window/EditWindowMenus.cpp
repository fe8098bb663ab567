/*
 * Builds the commands of an edit window once and fills its menus anew when they are shown. Actions
 * are made first, as the key items and the menu of a file tab look them up by name in FActions.
 * They ask FPages for the current page at the moment they run, so one set serves whichever page is
 * selected. The local menu and the Pages submenu are filled by their Opening events, while
 * PopUpModuleMenu fills the tab's menu itself just before it shows it.
 */
#include "tavrin/editor/window/EditWindowMenus.h"

#include <QMenu>
#include <QPointer>

#include "base/Format.h"
#include "plugin-api/DeskUtil.h"
#include "tavrin/editor-core/buffer/EditModule.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor-core/views/ActionFlags.h"
#include "tavrin/editor-core/views/CustomEditView.h"
#include "tavrin/editor-core/views/EditWindowIntf.h"
#include "tavrin/editor/window/EditWindowPages.h"
#include "tavrin/editor/window/EditWindowViewTabs.h"
#include "tavrin/projects/documents/ModuleIntf.h"
#include "tavrin/projects/documents/ModuleOperations.h"
#include "tavrin/services/MainCommands.h"
#include "ui/Components.h"
#include "ui/Forms.h"
#include "ui/Menus.h"

namespace tavrin {
namespace {

constexpr int LocalMenuHelpContext = 4715;

/// The items of a menu and of its submenus that are neither a submenu nor a separator, in order: those that the key
/// mapping gives keys to. A filling makes its submenus and separators anew.
void CollectItems(const QWidget& menu, std::vector<QPointer<QAction>>& items) {
    // Depth first, so a submenu's items stand where the submenu does: A, a submenu with B and C,
    // then D gives A, B, C, D. The order matters to FillLocalMenu, which compares two such lists
    // item by item.
    for (QAction* item : menu.actions())
        if (item->menu())
            CollectItems(*item->menu(), items);
        else if (!item->isSeparator())
            items.emplace_back(item);
}

std::vector<QPointer<QAction>> ItemsOf(const QWidget& menu) {
    std::vector<QPointer<QAction>> items;
    CollectItems(menu, items);
    return items;
}

}  // namespace

// CreateKeyItems finds two of the actions by name, so the actions must exist before it runs.
void TEditWindowMenus::Create(QWidget& editorPanel) {
    CreateActions();
    CreateKeyItems();
    CreateMenus(editorPanel);
}

void TEditWindowMenus::CreateActions() {
    // The test for a selected page comes first, because without one CurrentEditView is null. The
    // same test serves below as visibility, check mark and the value to flip.
    const auto marked = [this] { return FPages.Selected() && FPages.CurrentEditView()->OpenedDuringDebug(); };
    FActions = new TActionList(&FWindow, "ActionList1");
    FActions->Add({.Name = "ecClosePageAction",
                   .Caption = "&Close Page",
                   .Icon = "tab-close",
                   .Execute = [this] { FPages.CloseCurrent(); },
                   .Enabled = [this] { return FPages.Selected() != nullptr; }});
    FActions->Add({.Name = "ecNewEditWindowAction",
                   .Caption = "&New Edit Window",
                   .Execute =
                       [this] {
                           if (EditWindows)
                               EditWindows->OpenNewWindow(FPages.CurrentEditView());
                       },
                   .Visible = [] { return false; }});
    FActions->Add({.Name = "ecCloseAllOtherPages",
                   .Caption = "Close All &Other Pages",
                   .Icon = "tab-close-other",
                   .Execute = [this] { FPages.CloseOthers(); },
                   .Enabled = [this] { return FPages.Count() > 1; }});
    // Passes true, so the selected page is closed too if it carries the mark; the end of debugging
    // passes false and spares it.
    FActions->Add(
        {.Name = "ecCloseFilesOpenedDuringDebugging",
         .Caption = "Close All Pages Opened While Debugging",
         .Execute = [this] { FPages.CloseOpenedDuringDebug(true); },
         .Visible = [this] { return std::ranges::any_of(FPages.All(), &TCustomEditView::OpenedDuringDebug); }});
    // The item shows only while the mark is set, so choosing it clears the mark and the item is
    // hidden the next time. The page then no longer counts as one that the debugger opened, and
    // stays when the others are closed.
    FActions->Add({.Name = "ecOpenedDuringDebugging",
                   .Caption = "Opened &While Debugging",
                   .Execute = [this, marked] { FPages.CurrentEditView()->SetOpenedDuringDebug(!marked()); },
                   .Visible = marked,
                   .Checked = marked});
}

void TEditWindowMenus::CreateKeyItems() {
    auto* menu = new TMenu("ModulesEditorPopup", {}, &FWindow);
    // Each call makes an action under a name of its own and puts it into the hidden menu. The Alt
    // twins run the same command as their partners, so that a second key can be bound to it.
    const auto add = [&](const char* name, const char* caption, std::function<void()> execute) {
        menu->Add(FActions->Add({.Name = name, .Caption = caption, .Execute = std::move(execute)}));
    };
    add("dNextPage", "Next Page Key binding", [this] { FPages.Cycle(1); });
    add("dNextPageAlt", "Next Page Key binding Alt", [this] { FPages.Cycle(1); });
    add("dPrevPage", "Prev page keybinding", [this] { FPages.Cycle(-1); });
    add("dPrevPageAlt", "Prev page keybinding Alt", [this] { FPages.Cycle(-1); });
    add("ecNextBufferView", "Next Buffer View Key binding", [this] { FViewTabs.Cycle(1); });
    add("ecPrevBufferView", "Prev Buffer View Key Binding", [this] { FViewTabs.Cycle(-1); });
    add("ViewToggleFormItem", "View Toggle Form Key binding", [] { ExecuteMainCommand("ViewToggleFormCommand"); });
    add("ViewSwapSourceFormItem", "View as Form or Text Key binding", [this] {
        // Without a page, or when its module is no IEditModule or cannot swap, the key does
        // nothing.
        TCustomEditView* view = FPages.CurrentEditView();
        if (const auto module = view ? Supports<IEditModule>(view->GetModule()) : nullptr;
            module && module->GetCanSwapViews())
            module->SwapSourceFormView();
    });
    // These two share the actions of the visible menus, so the key obeys the same Enabled test as
    // the menu item.
    menu->Add(FActions->Find("ecClosePageAction"), "ecClosePage");
    menu->Add(FActions->Find("ecCloseAllOtherPages"), "ecCloseAllOtherPagesItem");
    // Registered after the last item is in, so that the mapping finds them all.
    RegisterMenu(menu);
}

void TEditWindowMenus::CreateMenus(QWidget& editorPanel) {
    FLocalMenu = new TMenu("EditorLocalMenu", {}, &FWindow);
    SetHelpContext(FLocalMenu, LocalMenuHelpContext);
    FLocalMenu->Opening.Add(&FWindow, [this] { FillLocalMenu(); });
    SetPopupMenu(&editorPanel, FLocalMenu);

    FModuleMenu = new TMenu("ModuleMenu", {}, &FWindow);
    FPagesMenu = new TMenu("ecPagesAction", "&Pages", &FWindow);
    // Filled only when it opens, so tabs that come, go or change their text need not update it.
    FPagesMenu->Opening.Add(&FWindow, [this] { FillPagesMenu(); });
}

void TEditWindowMenus::FillLocalMenu() {
    // Guarded pointers, because the filling may delete actions. A deleted one reads as null here
    // and so differs from any live item, even from a new action that happens to get the same
    // address.
    const std::vector<QPointer<QAction>> before = ItemsOf(*FLocalMenu);
    if (TCustomEditView* view = FPages.CurrentEditView())
        view->FillPopupMenu(*FLocalMenu, TPageMenu::Local);
    else
        ClearActionPopup(*FLocalMenu);
    // The mapping's keys are given to the items again only where the filling changed them: the same items as the
    // last time still have them, as a change of the mapping reaches every registered menu. Each showing looked up
    // every item's key twice, to take them from the items and to give them back.
    const std::vector<QPointer<QAction>> after = ItemsOf(*FLocalMenu);
    // Both the items and their order count: A, B followed by A, B ends here, while A, B followed
    // by B, A or by A, C goes on to give the keys anew.
    if (after == before)
        return;
    // The items that left take back their own keys, as a menu's items do when it is unregistered; only a registered
    // menu can be.
    QMenu gone;
    // With A, B before and A, C after, B goes into the temporary menu if it still exists. QMenu
    // does not own actions that are added to it this way, so B outlives that menu.
    for (const auto& item : before)
        if (item && std::ranges::find(after, item) == after.end())
            gone.addAction(item);
    if (!gone.actions().isEmpty()) {
        RegisterMenu(&gone);
        UnregisterMenu(&gone);
    }
    // Taken out and put back as a whole, so that items that are new to the menu get their keys
    // along with those that stayed.
    UnregisterMenu(FLocalMenu);
    RegisterMenu(FLocalMenu);
}

void TEditWindowMenus::PopUpModuleMenu(int tab, QPoint position) {
    // SelectAt would turn -1 into the first tab, so a click beside the tabs has to stop here.
    if (tab < 0)
        return;
    // Selected before the filling, since both the page's own items and the shared actions work on
    // the current page.
    FPages.SelectAt(tab);
    TMenu& menu = *FModuleMenu;
    ClearActionPopup(menu);
    menu.Clear();
    if (TCustomEditView* view = FPages.CurrentEditView())
        view->FillPopupMenu(menu, TPageMenu::ModuleTab);
    // The window's items go above those of the page: X and Y from the page end up below the last
    // separator. If the page added nothing, value(0) is null and Qt appends the items instead.
    menu.insertActions(menu.actions().value(0),
                       {FActions->Find("ecClosePageAction"), FActions->Find("ecNewEditWindowAction"),
                        FPagesMenu->menuAction(), NewSeparator(&menu), FActions->Find("ecCloseAllOtherPages"),
                        FActions->Find("ecCloseFilesOpenedDuringDebugging"), FActions->Find("ecOpenedDuringDebugging"),
                        NewSeparator(&menu)});
    menu.Popup(position);
}

void TEditWindowMenus::FillPagesMenu() {
    using TEntry = std::pair<std::string, TWeak<TCustomEditView>>;
    // The page is held weakly because an item of the menu may outlive it; Request ignores the null
    // that is left then.
    std::vector<TEntry> entries;
    for (TCustomEditView* page : FPages.All()) {
        const std::string text = page->GetTabText(), fileName = page->GetFileName();
        // A page "main.cpp" from "/src/main.cpp" reads "main.cpp (/src/main.cpp)", which tells
        // apart files of the same name; a page without a file shows just its tab text.
        entries.emplace_back(fileName.empty() ? text : Format("%s (%s)", text, fileName), page);
    }
    // Unsorted, the entries follow the tabs. The sort is stable, so entries with equal text keep
    // their tab order.
    if (EnvironmentOptions().EditorOptionsSortPagesMenu.Value())
        std::ranges::stable_sort(entries, TLessText(), &TEntry::first);

    FPagesMenu->Clear();
    for (int position = 0; const TEntry& entry : entries)
        FPagesMenu->Add({.Name = Format("ecPagesAction_%d", position++),
                         .Caption = EscapeHotkeys(entry.first),
                         .Execute = [this, page = entry.second] { FPages.Request(page.Get(), {}); },
                         .Checked = [this, page = entry.second] { return page == FPages.Selected(); }});
}

}  // namespace tavrin
