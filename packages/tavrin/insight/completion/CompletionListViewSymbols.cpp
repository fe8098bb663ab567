// The completion list of the code completion manager: its rows, their managers' say, sorting, help and the
// description beside it.

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QMenu>

#include "plugin-api/HelpServices.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/insight/completion/CodeCompletionManager.h"
#include "tavrin/insight/completion/CompletionListView.h"
#include "tavrin/insight/completion/CompletionRow.h"
#include "tavrin/insight/help-insight/HelpInsight.h"
#include "tavrin/services/CompileEvents.h"
#include "tavrin/services/IDEServices.h"
#include "ui/Application.h"
#include "ui/Components.h"
#include "ui/Connect.h"

namespace tavrin {
namespace {

/// The help topic of the list and its menu.
constexpr int ListHelpContext = 5900;

}  // namespace

// The completion list

TCodeCompleteListView::TCodeCompleteListView(TCodeCompletionManager& manager)
    : FManager(manager), FPopupMenu(new QMenu(this)), FHelpInsightTimer([this] { HelpInsightTimerFired(); }) {
    setObjectName("KibitzWindow");
    FPopupMenu->setObjectName("KibitzPopupMenu");
    // The group makes the two checkable items exclusive: checking one unchecks the other.
    auto* group = new QActionGroup(FPopupMenu);
    ScopeSortItem = FPopupMenu->addAction("Sort by &Scope");
    ScopeSortItem->setObjectName("ScopeSortItem");
    AlphaSortItem = FPopupMenu->addAction("Sort by &Name");
    AlphaSortItem->setObjectName("AlphaSortItem");
    for (QAction* item : {ScopeSortItem, AlphaSortItem}) {
        item->setCheckable(true);
        group->addAction(item);
    }
    ScopeSortItem->setChecked(true);
    SetHelpContext(this, ListHelpContext);
    SetHelpContext(FPopupMenu, ListHelpContext);
    // The signal triggered comes from the user's choice and not from setChecked, so SortBy can
    // check the item without calling itself again.
    Connect(ScopeSortItem, &QAction::triggered, this, [this] { SortBy(TOTASortOrder::Scope); });
    Connect(AlphaSortItem, &QAction::triggered, this, [this] { SortBy(TOTASortOrder::Alpha); });
}

TCodeCompleteListView::~TCodeCompleteListView() = default;

void TCodeCompleteListView::contextMenuEvent(QContextMenuEvent* event) {
    FPopupMenu->popup(event->globalPos());
}

// The base class places the list and fills it through SetPosition, and only then is it known
// whether there are rows. That is why showing it is left to the end here.
void TCodeCompleteListView::ShowList(const std::string& seedText) {
    ScopeSortItem->setChecked(true);
    TIDEPopupListBox::ShowList(seedText);
    // The menu starts out on scope order; if the stored option asks for names, SortBy moves the
    // check mark and sorts the rows again.
    if (!EnvironmentOptions().ScopeSort.Value())
        SortBy(TOTASortOrder::Alpha);
    // While the list is hidden, SetPosition does not close it for having no rows, so the empty
    // case is dealt with here: the manager is told, the timer that SetPosition started is stopped,
    // and nothing appears.
    if (ItemCount() == 0) {
        FManager.CloseCompletionList();
        FHelpInsightTimer.Stop();
        return;
    }
    FHelpInsightTimer.StartOnce(HelpInsightDelay);
    show();
    raise();
}

void TCodeCompleteListView::CloseUp(bool accept) {
    // The timer may still be running after this. If it fires once the list is hidden,
    // HelpInsightTimerFired finds no owner to ask and shows nothing.
    HideHelpInsight();
    TIDEPopupListBox::CloseUp(accept);
    if (isVisible())
        SendServiceEvent(&ICompileEvents::EvKibitzFinished);
}

void TCodeCompleteListView::SortBy(TOTASortOrder order) {
    (order == TOTASortOrder::Scope ? ScopeSortItem : AlphaSortItem)->setChecked(true);
    // Row numbers change with the order, so the selected row is remembered by its text, which must
    // be read before the order is set.
    const std::string selected = ItemIndex() >= 0 ? FManager.GetSymbolText(ItemIndex()) : std::string();
    FManager.SetSortOrder(order);
    Repaint();
    // Rebuilds the rows for the typed text and selects by its own rules, so the remembered row can
    // be restored only after it.
    SetPosition(FBuffer);
    if (!selected.empty())
        SetItemIndex(FManager.FindIdent(selected));
    EnvironmentOptions().ScopeSort.Set(order == TOTASortOrder::Scope);
    EnvironmentOptions().CodeInsight.SavePropValues();
}

// The base identifier characters plus whatever each active manager accepts. EditorChanged cuts the
// token by this set: if one manager takes ".", then "a.b" is a single token and typing the point
// does not end it.
TSysCharSet TCodeCompleteListView::EditorTokenChars() {
    TSysCharSet chars = TIDEPopupListBox::EditorTokenChars();
    for (const Ref<IOTACodeInsightManager>& manager : FManager.ActiveManagers())
        chars |= manager->EditorTokenValidChars(false);
    return chars;
}

void TCodeCompleteListView::DoItemBrowse(int index) {
    FManager.BrowseSymbol(index);
}

// Filters, rebuilds the rows, then selects. FMatchIndex says whether the typed text has a match,
// which is kept apart from the focused row: the first row may be selected while FMatchIndex is -1.
void TCodeCompleteListView::SetPosition(const std::string& text) {
    // While a history selection is on, the filter stays as it is and only the selection follows
    // the text.
    if (!FIsHistorySelecting)
        FManager.SetFilter(text);
    HideHelpInsight();
    // Each typed character starts the 800 ms wait, so a description is asked for only after typing
    // has paused.
    FHelpInsightTimer.StartOnce(HelpInsightDelay);
    int match = -1;
    if (!text.empty()) {
        // The match is an index into the filtered symbols, so it is looked up after SetFilter. It
        // stays -1 if nothing sets it.
        FManager.FindSymIndex(text, match);
        SetItemCount(FManager.GetCount());
        // Nothing matches what has been typed: an empty box would only stand in the way.
        if (ItemCount() == 0 && isVisible())
            return CloseUp(false);
        if (ItemCount() == 0)
            return;
        // Without a match, name order falls back to the first row, while in scope order the
        // focused row is merely deselected. With a match at 4, row 4 is selected in either order.
        if (FManager.GetSortOrder() == TOTASortOrder::Alpha && match < 0)
            SetItemIndex(0);
        else if (match >= 0)
            SetItemIndex(match);
        else if (ItemIndex() >= 0)
            SetRowSelected(ItemIndex(), false);
    } else {
        SetItemCount(FManager.GetCount());
        // With nothing typed, a manager that has automatic completion enabled starts with no row
        // selected; otherwise the first row is selected.
        const auto trait = Supports<IOTAAutoCodeCompletionTrait>(FManager.GetCurrentCodeInsightManager());
        if (trait && trait->GetAutoCodeCompleteEnabled())
            SetItemIndex(-1);
        else
            SetItemIndex(0);
    }
    // An index counts as a match only if text was typed and the row exists; in other cases it
    // becomes -1.
    const int newMatch = !text.empty() && match >= 0 && match < ItemCount() ? match : -1;
    if (newMatch != FMatchIndex) {
        FMatchIndex = newMatch;
        Repaint();
    }
}

void TCodeCompleteListView::Resized() {
    // The description stands at the list's right edge, which has just moved. It is hidden, and
    // asked for again after the delay if the list is open.
    HideHelpInsight();
    if (isVisible())
        FHelpInsightTimer.StartOnce(HelpInsightDelay);
}

std::string TCodeCompleteListView::SelectedItemText() {
    // Once something is typed, the match decides and the focused row does not. Keys and clicks set
    // FMatchIndex as well, so a row chosen that way is found here too.
    if (!FBuffer.empty())
        return FMatchIndex == -1 ? std::string() : FManager.GetSymbolText(FMatchIndex);
    const int index = ItemIndex();
    // With nothing typed the row must be selected and not just focused, as the focus can stay on a
    // deselected row.
    if (index < 0 || !IsRowSelected(index))
        return {};
    std::string text = FManager.GetSymbolText(index);
    if (text.find('(') != std::string::npos)
        text += '(';
    return text;
}

bool TCodeCompleteListView::GetIsValidSelection() {
    // Follows the typed text first: with "fo" in the buffer and no match the answer is false even
    // though a row has the focus. With an empty buffer a focused row is enough.
    return FBuffer.empty() ? ItemIndex() != -1 : FMatchIndex != -1;
}

bool TCodeCompleteListView::GetManagerIsValidSelection(const Ref<IOTACodeInsightManager>& manager) {
    const Ref<IOTACodeInsightManager> owner = FManager.SymbolOwner(ItemIndex());
    // Managers are compared by their ID strings, so two references to the same manager agree. A
    // row without an owner belongs to nobody.
    return GetIsValidSelection() && owner && manager && owner->GetIDString() == manager->GetIDString();
}

bool TCodeCompleteListView::GetManagerIsValidSelection(const Ref<IOTACodeInsightManager>& manager, int index) {
    const Ref<IOTACodeInsightManager> owner = FManager.SymbolOwner(index);
    // Asks about one given row, as multiple selection needs, so it goes by that row's selection
    // and ignores the typed text.
    return IsRowSelected(index) && owner && manager && owner->GetIDString() == manager->GetIDString();
}

int TCodeCompleteListView::GetManagerSelectedIndex(const Ref<IOTACodeInsightManager>& manager) {
    const Ref<IOTACodeInsightManager> owner = FManager.SymbolOwner(ItemIndex());
    if (!owner || !manager || owner->GetIDString() != manager->GetIDString())
        return -1;
    // The list merges the symbols of several managers. This answers the row's index in its owner's
    // own numbering, which can differ from its place in the list.
    return FManager.ResolveSymbol(ItemIndex()).second;
}

bool TCodeCompleteListView::CanMultiSelect() {
    // One active manager that supports multiple selection is enough to allow it for the whole
    // merged list.
    return std::ranges::any_of(FManager.ActiveManagers(), [](const auto& m) { return m->GetMultiSelect(); });
}

int TCodeCompleteListView::GetItemClassWidth(int) {
    // The same width for every row, so that the names line up beneath each other.
    return FManager.SymbolClassWidth();
}

std::string TCodeCompleteListView::GetItemClassText(int index) {
    return FManager.GetSymbolClassText(index);
}

std::string TCodeCompleteListView::GetItemTypeText(int index) {
    return FManager.GetSymbolTypeText(index);
}

bool TCodeCompleteListView::IsCustomDrawnViewer(int index) {
    // Asked per row, since a merged list can hold rows with custom drawing next to rows without
    // it.
    return Supports<INTACustomDrawCodeInsightViewer>(FManager.SymbolOwner(index)) != nullptr;
}

bool TCodeCompleteListView::GetAllowBrowse(int index) {
    const Ref<IOTACodeInsightManager> owner = FManager.SymbolOwner(index);
    // The owner knows only its own numbering, so the list's index is translated first. A row
    // without an owner cannot be browsed.
    return owner && owner->IsViewerBrowsable(FManager.ResolveSymbol(index).second);
}

// Replaces the base rule entirely: Enter and Escape too are up to the managers. All active ones
// are asked and their answers joined, but a current manager that does not accept overrules the
// others. If another manager accepts and closes on "." while the current one answers neither, the
// list stays open. When nobody accepts, a wish to close from any of them stands.
void TCodeCompleteListView::DoEditorKey(char32_t key, bool& close, bool& accept) {
    const Ref<IOTACodeInsightManager> current = FManager.GetCurrentCodeInsightManager();
    bool anyClose = false, anyAccept = false, currentClose = false, currentAccept = false;
    // A manager may close the list, which empties the active managers: ask a copy.
    const std::vector<Ref<IOTACodeInsightManager>> managers = FManager.ActiveManagers();
    for (const Ref<IOTACodeInsightManager>& manager : managers) {
        manager->OnEditorKey(key, close, accept);
        anyClose |= close;
        anyAccept |= accept;
        if (manager == current) {
            currentClose = close;
            currentAccept = accept;
        }
    }
    close = anyClose;
    accept = anyAccept;
    // The current manager has the last word on acceptance.
    if (accept && current && !currentAccept) {
        accept = currentAccept;
        close = currentClose;
    }
}

void TCodeCompleteListView::CustomDrawnViewerDrawLine(int index, QPainter& canvas, QRect& rect, bool drawingHintText,
                                                      bool doDraw, bool& defaultDraw) {
    const auto viewer = Supports<INTACustomDrawCodeInsightViewer>(FManager.SymbolOwner(index));
    if (!viewer) {
        // Leaves the row to the next way of drawing in DrawLine.
        defaultDraw = true;
        return;
    }
    viewer->DrawLine(FManager.ResolveSymbol(index).second, canvas, rect, drawingHintText, doDraw, defaultDraw);
}

bool TCodeCompleteListView::DefaultViewerDrawLine(int index, QPainter& canvas, QRect& rect, bool drawingHintText,
                                                  bool doDraw) {
    // The rectangle is passed on because DrawLine reads the row's extent from it afterwards. The
    // added blank separates the name from the type text.
    DrawText(rect, canvas, doDraw, drawingHintText, FManager, index, FManager.GetSymbolText(index) + " ",
             FManager.GetSymbolTypeText(index), {});
    // Answering true ends DrawLine here, so the base class's generic layout is not used for this
    // list.
    return true;
}

std::string TCodeCompleteListView::ListViewData(int index) {
    // Checked against the manager and not the tree: between SetFilter and SetItemCount the tree
    // may still hold 12 rows while the manager has 3.
    return index >= 0 && index < FManager.GetCount() ? FManager.GetSymbolText(index) : std::string();
}

void TCodeCompleteListView::RowChosen() {
    // Only the wait begins anew. A description already on show stays until the timer fires and
    // replaces or hides it.
    if (isVisible())
        FHelpInsightTimer.StartOnce(HelpInsightDelay);
}

void TCodeCompleteListView::HideHelpInsight() {
    if (!FHelpInsightWindow)
        return;
    // The request is dropped before the window is hidden, so an answer still on its way has
    // nothing to fill.
    FHelpInsightWindow->CancelHelpRequest();
    FHelpInsightWindow->hide();
}

// Once the user rests on a row, its description shows to the right of the list. Nothing asks again until the user
// moves on: a row without one shows none.
void TCodeCompleteListView::HelpInsightTimerFired() {
    // ShowHelpInsight also calls this directly; without the stop, a wait still running would ask a
    // second time.
    FHelpInsightTimer.Stop();
    const int row = ItemIndex();
    // Every reason to show nothing (hidden list, no row, option off, an owner without this
    // interface) ends in a null owner, then in empty text, and so in hiding the window.
    const Ref<IOTACodeInsightManager90> owner =
        isVisible() && row >= 0 && EnvironmentOptions().CodeInsightHelpInsight.Value()
            ? Supports<IOTACodeInsightManager90>(FManager.SymbolOwner(row))
            : nullptr;
    const std::string html = owner ? owner->GetHelpInsightHtml() : std::string();
    if (html.empty())
        return HideHelpInsight();
    if (!FHelpInsightWindow) {
        FHelpInsightWindow = CreateHelpInsightWindow();
        FHelpInsightWindow->SetCodeInsightWindow(this);
    }
    // The right edge of a QRect is its last pixel: a list at 100 with a width of 200 ends at 299,
    // so the description starts at 300.
    FHelpInsightWindow->ActivateWideHint(geometry().topRight() + QPoint(1, 0), html);
}

bool TCodeCompleteListView::ShowHelp() {
    if (!isVisible())
        return false;
    const Ref<IOTAHelpServices> help = Service<IOTAHelpServices>();
    // The selected row's name is tried first, but only if the help knows it. Without a help
    // service, a row or a known name, the list's own topic follows.
    if (const int row = ItemIndex(); help && row >= 0) {
        const std::string keyword = FManager.GetSymbolText(row);
        if (!keyword.empty() && help->UnderstandsKeyword(keyword)) {
            help->ShowKeywordHelp(keyword);
            return true;
        }
    }
    if (const int context = HelpContextOf(this); context != 0) {
        Application().HelpContext(context);
        return true;
    }
    // Tells the caller that no help was shown, so the key has not been dealt with.
    return false;
}

// What test tools read

Ref<IOTACodeInsightParamQuery> TCodeCompleteListView::ParamQuery() {
    // No current manager, no parameter list or no query all end in null, and each getter below
    // then answers an empty text, 0 or false. The index is the one last set by
    // QA_SetParamQueryIndex, 0 at first.
    const Ref<IOTACodeInsightManager> current = FManager.GetCurrentCodeInsightManager();
    const Ref<IOTACodeInsightParameterList> params = current ? current->GetParameterList() : nullptr;
    return params ? params->GetParameterQuery(FParamQueryIndex) : nullptr;
}

int TCodeCompleteListView::QA_ProcedureCount() {
    const Ref<IOTACodeInsightManager> current = FManager.GetCurrentCodeInsightManager();
    const Ref<IOTACodeInsightParameterList> params = current ? current->GetParameterList() : nullptr;
    // Counts the whole parameter list, so unlike the getters that use ParamQuery it does not
    // depend on the chosen query.
    return params ? params->GetProcedureCount() : 0;
}

std::string TCodeCompleteListView::QA_FuncRetVal() {
    const Ref<IOTACodeInsightParamQuery> query = ParamQuery();
    return query ? query->GetQueryRetVal() : std::string();
}

std::string TCodeCompleteListView::QA_ParamSymText(int index) {
    const Ref<IOTACodeInsightParamQuery> query = ParamQuery();
    return query ? query->GetQueryParamSymText(index) : std::string();
}

std::string TCodeCompleteListView::QA_ParamTypeText(int index) {
    const Ref<IOTACodeInsightParamQuery> query = ParamQuery();
    return query ? query->GetQueryParamTypeText(index) : std::string();
}

int TCodeCompleteListView::QA_ParamCount() {
    const Ref<IOTACodeInsightParamQuery> query = ParamQuery();
    return query ? query->GetQueryParamCount() : 0;
}

bool TCodeCompleteListView::QA_ParamHasDefaultValue(int index) {
    const Ref<IOTACodeInsightParamQuery> query = ParamQuery();
    return query && query->GetQueryParamHasDefaultVal(index);
}

std::string TCodeCompleteListView::QA_ParamInvokeTypeText(int index) {
    const Ref<IOTACodeInsightParamQuery> query = ParamQuery();
    return query ? query->GetQueryParamInvokeTypeText(index) : std::string();
}

// These getters take the list's own row index and pass it on as it is; unlike the calls to a row's
// owner, the manager expects the merged numbering.
std::string TCodeCompleteListView::QA_SymbolClassText(int index) { return FManager.GetSymbolClassText(index); }
std::string TCodeCompleteListView::QA_SymbolTypeText(int index) { return FManager.GetSymbolTypeText(index); }
std::string TCodeCompleteListView::QA_SymbolText(int index) { return FManager.GetSymbolText(index); }
int TCodeCompleteListView::QA_SymbolFlags(int index) { return FManager.GetViewerSymbolFlags(index); }
int TCodeCompleteListView::QA_SymbolVisibility(int index) { return FManager.GetViewerVisibilityFlags(index); }
bool TCodeCompleteListView::QA_SymbolIsAbstract(int index) { return FManager.GetSymbolIsAbstract(index); }
int TCodeCompleteListView::QA_FuncDispatchFlags(int index) { return FManager.GetProcDispatchFlags(index); }
bool TCodeCompleteListView::QA_SymbolIsReadWrite(int index) { return FManager.GetSymbolIsReadWrite(index); }
// The manager's count, whereas GetItemCount reads the tree's; SetPosition brings the two together.
int TCodeCompleteListView::QA_ItemCount() { return FManager.GetCount(); }

}  // namespace tavrin
