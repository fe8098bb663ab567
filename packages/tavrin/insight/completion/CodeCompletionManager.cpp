/*
 * Answers requests for completion lists, parameter hints, browsing and symbol hints by asking the
 * registered code insight managers and merging their symbol lists into one. A request enters
 * through Invoke, which holds the editor, gathers the managers for its file in FActiveManagers and
 * passes on to InvokeKibitzManager, where the kind of request and a possible delay are settled.
 * The first active manager is the current one and leads the request. Holds on the editor are
 * counted, so a path that ends a request has to give its hold back. Merged entries refer to
 * managers by position in FActiveManagers, so the two must change together.
 */
#include "tavrin/insight/completion/CodeCompletionManager.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QPointer>
#include <algorithm>

#include "base/Format.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "base/Text.h"
#include "base/Threads.h"
#include "base/Utf8.h"
#include "plugin-api/EditorServices.h"
#include "plugin-api/Exceptions.h"
#include "plugin-api/PackageGroups.h"
#include "plugin-api/Personalities.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor-core/views/EditorTokens.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/editor/syncedit/SyncEditManager.h"
#include "tavrin/editor/window/EditWindowList.h"
#include "tavrin/insight/completion/CompletionListView.h"
#include "tavrin/projects/documents/ShowSource.h"
#include "tavrin/services/BackgroundCompile.h"
#include "tavrin/services/CompileEvents.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/KibitzingMonitor.h"
#include "tavrin/services/ui/TokenWindow.h"
#include "ui/QtText.h"

namespace tavrin {

namespace {

/// Goes on once its window next becomes the active one, as the window manager gives it back after a dialog, from the
/// event loop after the activation has given the window its focus; goes with the window.
class TOnNextActivation : public QObject {
public:
    // The window becomes the parent, which is why the caller can create the object with a bare new
    // and forget it.
    TOnNextActivation(QWidget& window, std::function<void()> then) : QObject(&window), FThen(std::move(then)) {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::WindowActivate && FThen) {
            // The exchange empties FThen, so a second activation that arrives before the deferred
            // deletion posts nothing. The deletion is deferred because the object is still inside
            // its own event filter here.
            Post(nullptr, std::exchange(FThen, {}));
            deleteLater();
        }
        // The event is only watched: false lets the window go on handling it.
        return false;
    }

private:
    std::function<void()> FThen;
};

constexpr int TokenLimit = 255;
// A merged entry keeps the manager's position in the upper 8 bits and the symbol's index in that
// manager's list in the lower 24: symbol 5 of the manager at position 2 is 0x02000005.
constexpr uint32_t ManagerShift = 24;
constexpr uint32_t SymbolMask = (1u << ManagerShift) - 1;

Ref<TCodeCompletionManager> Instance;
TOTAExtensionSlot ExtensionSlot;
TEventBase::THandlerId GroupHandler = 0;

TEnvironmentOptions& Options() {
    return EnvironmentOptions();
}

// Byte 0x80 alone stands for the whole extended range here: a set that contains it gets reAll, and
// one without it gets reNone.
TRipExtCharMode ExtCharMode(const TSysCharSet& chars) {
    return chars.ContainsByte(0x80) ? reAll : reNone;
}

// Tab, line feed and carriage return lie below 32 but count as text, so AcceptCompletion still
// inserts them when they close the list; Escape, 27, is held back.
bool IsControlKey(char32_t key) {
    return key < 32 && key != '\t' && key != '\n' && key != '\r';
}

}  // namespace

// History

std::string THistoryList::Lookup(std::string_view path) const {
    if (path.empty())
        return {};
    const auto entry = std::ranges::find_if(FTable, [&](const auto& pair) { return SameText(pair.first, path); });
    return entry == FTable.end() ? std::string() : entry->second;
}

// An empty value is not kept, because Lookup answers an empty string for a path that it does not
// know. A known path gets its value replaced, so it keeps a single entry.
void THistoryList::Store(std::string_view path, std::string_view value) {
    if (path.empty() || value.empty())
        return;
    const auto entry = std::ranges::find_if(FTable, [&](const auto& pair) { return SameText(pair.first, path); });
    if (entry != FTable.end())
        entry->second = value;
    else
        FTable.emplace_back(path, value);
}

// Life

TCodeCompletionManager::TCodeCompletionManager()
    : FKibitzTimer([this] { KibitzTimerFired(); }), FTokenWindowTimer([this] { ParameterTimerFired(); }) {
    // The handler is added under this object as its key, and the destructor removes it by the same
    // key; it captures this and must not outlive it.
    if (const auto events = Service<ICompileEvents>())
        events->EvBeforeCompile.Add(this, [this](const Ref<ICustomProject>&, TCompileType type, bool&) {
            CancelBeforeCompile(type == TCompileType::Normal);
        });
}

// The timers go first, since their callbacks call into this object.
TCodeCompletionManager::~TCodeCompletionManager() {
    FKibitzTimer.Stop();
    FTokenWindowTimer.Stop();
    // The list is a window of its own, which nothing else ends.
    if (FViewer) {
        // Both callbacks are taken off before the deletion, so that a list closing on its way out
        // cannot call back into a manager that is half gone.
        FViewer->OnAccept = nullptr;
        FViewer->OnClose = nullptr;
        delete FViewer.data();
    }
    if (const auto events = Service<ICompileEvents>())
        events->EvBeforeCompile.Remove(this);
    FSyncEditNotifier.Remove();
}

TCodeCompletionManager* CodeCompletionManager() {
    return Instance.Get();
}

Ref<IOTACodeInsightServices> GlobalKibitzManager() {
    return Instance;
}

// Holding the editor

void TCodeCompletionManager::HoldEditor(TCustomEditControl* editor) {
    // Holds are counted, so nested requests do not take the editor from each other. With hints on
    // display holding it once, a symbol hint raises the count to 2, and its release brings it back
    // to 1 with FEditor still set. A null editor gives one hold back.
    if (editor) {
        ++FEditorRefCount;
        FEditor = editor;
    } else {
        ReleaseEditor();
    }
}

void TCodeCompletionManager::ReleaseEditor() {
    // A release with no hold left changes nothing, so the count never falls below zero.
    if (FEditorRefCount > 0 && --FEditorRefCount == 0)
        FEditor = nullptr;
}

void TCodeCompletionManager::ReleaseEditorAll() {
    FEditorRefCount = 0;
    FEditor = nullptr;
}

// The registry

int TCodeCompletionManager::AddCodeInsightManager(const Ref<IOTACodeInsightManager>& manager) {
    // The returned slot number is the caller's handle for GetCodeInsightManager and
    // RemoveCodeInsightManager, and -1 refuses a null manager. A freed slot is used again before
    // the list grows.
    if (!manager)
        return -1;
    const std::string id = manager->GetIDString();
    size_t slot = 0;
    for (; slot < FKibitzerList.size(); ++slot) {
        if (!FKibitzerList[slot])
            break;
        if (SameText(FKibitzerList[slot]->Manager->GetIDString(), id))
            return static_cast<int>(slot);
    }
    // The current package group is noted with the manager, so UnregisterGroup can later find what
    // that group registered.
    const TKibitzManagerReg reg{manager, CurrentGroup};
    if (slot < FKibitzerList.size())
        FKibitzerList[slot] = reg;
    else
        FKibitzerList.emplace_back(reg);
    return static_cast<int>(slot);
}

// The slot is emptied and not erased, which keeps the numbers of the later slots valid. The active
// managers are dropped because the removed one may be among them; RefreshActiveManagers gathers
// them anew for the next request.
void TCodeCompletionManager::RemoveCodeInsightManager(int index) {
    if (index >= 0 && index < GetCodeInsightManagerCount())
        FKibitzerList[index].reset();
    FActiveManagers.clear();
}

Ref<IOTACodeInsightManager> TCodeCompletionManager::GetCodeInsightManager(int index) {
    if (index < 0 || index >= GetCodeInsightManagerCount() || !FKibitzerList[index])
        return nullptr;
    return FKibitzerList[index]->Manager;
}

void TCodeCompletionManager::UnregisterGroup(int group) {
    for (int slot = GetCodeInsightManagerCount() - 1; slot >= 0; --slot)
        if (FKibitzerList[slot] && FKibitzerList[slot]->Group == group)
            RemoveCodeInsightManager(slot);
}

// Services

Ref<IOTAEditView> TCodeCompletionManager::GetEditView() {
    // A custom query answers with the view that it was given, even while an editor is held.
    // Outside one, that view serves only when no editor is held; a held editor answers only while
    // it has the focus.
    if (FCustomCodeQuery || (!FEditor && FEditView))
        return FEditView;
    if (FEditor && FEditor->hasFocus() && FEditor->CurEditView())
        return FEditor->CurEditView()->GetOTAEditView();
    return nullptr;
}

Ref<IOTACodeInsightViewer> TCodeCompletionManager::GetViewer() {
    // A custom query shows no list of its own, so a manager asked during one gets no viewer.
    if (FCustomCodeQuery || !FViewer)
        return nullptr;
    return Ref<IOTACodeInsightViewer>(FViewer.data());
}

Ref<IOTACodeInsightManager> TCodeCompletionManager::GetCurrentCodeInsightManager() {
    return FActiveManagers.empty() ? nullptr : FActiveManagers.front();
}

// The text goes in as a template through the held editor, so there is nothing to do without one. A
// custom query never writes to the source.
void TCodeCompletionManager::InsertText(std::string_view str, bool replace) {
    if (FCustomCodeQuery || !FEditor)
        return;
    TEditTemplate code;
    code.Text = std::string(str);
    code.Col = static_cast<int>(str.size());
    code.Indent = true;
    code.ReplaceToken = replace;
    code.HighlightToken = replace;
    FEditor->TextCommands().InsertTemplate(code);
}

void TCodeCompletionManager::SetQueryContext(const Ref<IOTAEditView>& editView,
                                             const Ref<IOTACodeInsightManager>& codeInsightManager) {
    // Both a view and a manager are needed to start a custom query; a null for either ends it. The
    // given manager becomes the only active one, and since RefreshActiveManagers leaves a filled
    // list alone, it stays the one that is asked.
    FCustomCodeQuery = editView && codeInsightManager;
    FEditView = editView;
    FActiveManagers.clear();
    if (codeInsightManager)
        FActiveManagers.push_back(codeInsightManager);
}

void TCodeCompletionManager::CancelCodeInsightProcessing() {
    if (FEditor) {
        CloseCompletionList();
        CloseParameterHints();
        FKibitzTimer.Stop();
        FTokenWindowTimer.Stop();
        // This has to come before the editor is let go: RemoveEditorHandlers takes handlers off
        // the editor's events only while FEditor is set.
        UnhookPendingKeys();
        UntrackParameters();
        // The list, the hints and a delayed request may each have a hold, so the whole count is
        // dropped and not just one.
        ReleaseEditorAll();
    }
    FActiveManagers.clear();
    NotifyIdle();
}

// There is one call for each waiter: asking again replaces the earlier call. With nothing going
// on, the call is posted at once by NotifyIdle.
void TCodeCompletionManager::WhenIdle(const void* waiter, std::function<void()> call) {
    const auto same = std::ranges::find(FWhenIdle, waiter, &decltype(FWhenIdle)::value_type::first);
    if (same != FWhenIdle.end())
        same->second = std::move(call);
    else
        FWhenIdle.emplace_back(waiter, std::move(call));
    NotifyIdle();
}

void TCodeCompletionManager::NotifyIdle() {
    // While a request is busy the calls stay in the list, and the paths that end a request come
    // back here. The exchange below empties the list before posting, so a call that waits again
    // joins a new round.
    if (Busy() || FWhenIdle.empty())
        return;
    // Posted: what waits asks for a list or hints in its turn, never inside the request that has just ended.
    for (auto& [waiter, call] : std::exchange(FWhenIdle, {}))
        Post(nullptr, std::move(call));
}

// Only a normal compile ends what is open; the other compile types leave the list and the hints
// alone.
void TCodeCompletionManager::CancelBeforeCompile(bool normalCompile) {
    if (normalCompile)
        CancelCodeInsightProcessing();
}

// The active managers

void TCodeCompletionManager::RefreshActiveManagers(std::string fileName) {
    // A filled list is kept as it is, so the steps of one request work with the same managers,
    // less those that have refused. A finished request must therefore clear the list, or the next
    // one would ask managers chosen for another file.
    if (!FActiveManagers.empty())
        return;
    if (fileName.empty()) {
        // Without a given name, the file is that of the current view. When there is no view or
        // buffer the list stays empty, which callers see as having no current manager.
        const Ref<IOTAEditView> view = GetEditView();
        const Ref<IOTAEditBuffer> buffer = view ? view->GetBuffer() : nullptr;
        if (!buffer)
            return;
        fileName = buffer->GetFileName();
    }
    Ref<IOTACodeInsightManager> primary;
    // The walk goes from the last slot to the first, so later registrations come earlier. The
    // first primary manager that it meets is set aside for the front: if slots 0, 1 and 2 all
    // handle the file and only 1 is primary, the order becomes 1, 2, 0. A further primary one is
    // added like the rest.
    for (int slot = GetCodeInsightManagerCount() - 1; slot >= 0; --slot) {
        const Ref<IOTACodeInsightManager> manager = GetCodeInsightManager(slot);
        if (!manager || !manager->HandlesFile(fileName) || !manager->GetEnabled())
            continue;
        if (!primary && Supports<IOTAPrimaryCodeInsightManager>(manager))
            primary = manager;
        else
            FActiveManagers.push_back(manager);
    }
    if (primary)
        FActiveManagers.insert(FActiveManagers.begin(), primary);
    // The cut comes after the primary manager has moved to the front, so it is not the one that
    // falls off. Positions also have to fit the 8 bits that a merged entry has for them.
    if (FActiveManagers.size() > MaxActiveManagers)
        FActiveManagers.resize(MaxActiveManagers);
}

// The merged symbol list

std::pair<Ref<IOTACodeInsightSymbolList>, int> TCodeCompletionManager::ResolveSymbol(int index) {
    // Turns an index of the merged list into a manager's list and the index within it: entry
    // 0x01000003 gives the second manager's list and 3. The list is null for an index out of
    // range, and may be null from the manager too, so callers test it before they use it.
    if (index < 0 || index >= GetCount() || FActiveManagers.empty())
        return {nullptr, -1};
    const uint32_t entry = FAggregateSymbolList[index];
    const size_t manager = entry >> ManagerShift;
    // The active managers can be dropped while merged entries still exist, so a position is
    // checked before it is used.
    if (manager >= FActiveManagers.size())
        return {nullptr, -1};
    return {FActiveManagers[manager]->GetSymbolList(), static_cast<int>(entry & SymbolMask)};
}

Ref<IOTACodeInsightManager> TCodeCompletionManager::SymbolOwner(int index) {
    if (index < 0 || index >= GetCount())
        return nullptr;
    const size_t manager = FAggregateSymbolList[index] >> ManagerShift;
    return manager < FActiveManagers.size() ? FActiveManagers[manager] : nullptr;
}

// Symbols are laid out manager by manager: with lists of 3 and 2 symbols, merged index 4 is symbol
// 1 of the second manager. The entries hold positions and not references, so this has to run again
// after managers are removed or a list changes its contents.
void TCodeCompletionManager::BuildAggregateList() {
    FAggregateSymbolList.clear();
    for (size_t manager = 0; manager < FActiveManagers.size(); ++manager) {
        const Ref<IOTACodeInsightSymbolList> list = FActiveManagers[manager]->GetSymbolList();
        // An index must fit the lower 24 bits, so a list gives at most 16777216 symbols; one more
        // would run over into the manager's position. A manager without a list adds nothing.
        const int count = list ? std::min<int>(list->GetCount(), SymbolMask + 1) : 0;
        for (int symbol = 0; symbol < count; ++symbol)
            FAggregateSymbolList.push_back(static_cast<uint32_t>(manager) << ManagerShift |
                                           static_cast<uint32_t>(symbol));
    }
}

// Empties the managers' own lists as well as the merged one. It reaches them through
// FActiveManagers, so it has to run before that is cleared.
void TCodeCompletionManager::Clear() {
    for (const Ref<IOTACodeInsightManager>& manager : FActiveManagers)
        if (const Ref<IOTACodeInsightSymbolList> list = manager->GetSymbolList())
            list->Clear();
    FAggregateSymbolList.clear();
}

bool TCodeCompletionManager::GetSymbolIsReadWrite(int index) {
    const auto [list, own] = ResolveSymbol(index);
    return list && list->GetSymbolIsReadWrite(own);
}

bool TCodeCompletionManager::GetSymbolIsAbstract(int index) {
    const auto [list, own] = ResolveSymbol(index);
    return list && list->GetSymbolIsAbstract(own);
}

int TCodeCompletionManager::GetViewerSymbolFlags(int index) {
    const auto [list, own] = ResolveSymbol(index);
    return list ? list->GetViewerSymbolFlags(own) : 0;
}

// A symbol that cannot be resolved counts as public, whereas the other flag getters answer 0 or
// false.
int TCodeCompletionManager::GetViewerVisibilityFlags(int index) {
    const auto [list, own] = ResolveSymbol(index);
    return list ? list->GetViewerVisibilityFlags(own) : ViewerVisibility::Public;
}

int TCodeCompletionManager::GetProcDispatchFlags(int index) {
    const auto [list, own] = ResolveSymbol(index);
    return list ? list->GetProcDispatchFlags(own) : 0;
}

// Each manager sorts its own list, and the merged list keeps the managers' blocks one after
// another, so the order holds within a block and not across the whole list.
void TCodeCompletionManager::SetSortOrder(TOTASortOrder value) {
    for (const Ref<IOTACodeInsightManager>& manager : FActiveManagers)
        if (const Ref<IOTACodeInsightSymbolList> list = manager->GetSymbolList())
            list->SetSortOrder(value);
    BuildAggregateList();
}

// The first manager speaks for the others, as SetSortOrder gives them the same order; without a
// list the answer is Alpha.
TOTASortOrder TCodeCompletionManager::GetSortOrder() {
    const Ref<IOTACodeInsightSymbolList> list = FActiveManagers.empty() ? nullptr : FActiveManagers[0]->GetSymbolList();
    return list ? list->GetSortOrder() : TOTASortOrder::Alpha;
}

int TCodeCompletionManager::FindIdent(std::string_view ident) {
    int before = 0, answer = -1;
    for (const Ref<IOTACodeInsightManager>& manager : FActiveManagers) {
        const Ref<IOTACodeInsightSymbolList> list = manager->GetSymbolList();
        if (!list)
            continue;
        // The own index is moved on by the symbols of the lists before it: index 2 in the second
        // list, after a first one of 10, is 12. When no list knows the name, the last list's
        // negative answer is returned as it came.
        answer = list->FindIdent(ident);
        if (answer >= 0)
            return answer + before;
        before += list->GetCount();
    }
    return answer;
}

// A list that finds the name wins, wherever it stands, and its index is moved on by the lists
// before it. Otherwise the answer is the one that the first list gave.
bool TCodeCompletionManager::FindSymIndex(std::string_view ident, int& index) {
    index = -1;
    int before = 0;
    std::optional<std::pair<bool, int>> first;
    for (const Ref<IOTACodeInsightManager>& manager : FActiveManagers) {
        const Ref<IOTACodeInsightSymbolList> list = manager->GetSymbolList();
        if (!list)
            continue;
        int own = -1;
        const bool found = list->FindSymIndex(ident, own);
        if (found) {
            index = own + before;
            return true;
        }
        if (!first)
            first.emplace(found, own);
        before += list->GetCount();
    }
    if (!first)
        return false;
    // No list was counted before the first one, so its own index needs no offset to be a merged
    // index.
    index = first->second;
    return first->first;
}

void TCodeCompletionManager::SetFilter(std::string_view filterText) {
    for (const Ref<IOTACodeInsightManager>& manager : FActiveManagers)
        if (const Ref<IOTACodeInsightSymbolList> list = manager->GetSymbolList())
            list->SetFilter(filterText);
    // Filtering can change how many symbols a list reports, which would leave the old entries
    // pointing at the wrong symbols.
    BuildAggregateList();
}

std::string TCodeCompletionManager::GetSymbolText(int index) {
    const auto [list, own] = ResolveSymbol(index);
    return list ? list->GetSymbolText(own) : std::string();
}

std::string TCodeCompletionManager::GetSymbolTypeText(int index) {
    const auto [list, own] = ResolveSymbol(index);
    return list ? list->GetSymbolTypeText(own) : std::string();
}

std::string TCodeCompletionManager::GetSymbolClassText(int index) {
    const auto [list, own] = ResolveSymbol(index);
    return list ? list->GetSymbolClassText(own) : std::string();
}

// Invocation

int TCodeCompletionManager::DelayMs() {
    // The option counts from 1 in steps of a quarter of a second: 1 means no wait and 3 gives 500
    // ms.
    return (Options().CodeCompleteDelay.Value() - 1) * 250;
}

// Decides whether a typed character opens the list by itself. The current manager must have the
// trait that names which characters may start a word and which may stand before it; an open list
// or a template being filled in rules it out. Invoke has to hold the editor and gather the
// managers first.
bool TCodeCompletionManager::AutoInvokeAllowed(char32_t key) {
    if (FViewer && FViewer->isVisible())
        return false;
    if (const auto templates = Service<ICodeTemplateKeys>(); templates && templates->Filling())
        return false;
    const Ref<IOTAAutoCodeCompletionTrait> trait =
        Supports<IOTAAutoCodeCompletionTrait>(GetCurrentCodeInsightManager());
    if (!trait || key > 255 || !trait->IdentFirstSet().Contains(key) || !FEditor->EkView())
        return false;
    // The character is typed after this: the one before the caret is the one before it.
    const std::string line = FEditor->PageState().LineText();
    // The caret may stand past the end of the line, so its position is cut to the line's length
    // before the text is read.
    const size_t caret = std::min<size_t>(FEditor->PageState().CharXIndex(), line.size());
    // The start of a line counts as following a line feed, so the manager's set decides whether a
    // list may open there.
    const char before = caret == 0 ? '\n' : line[PreviousCharOffset(line, caret)];
    return trait->IdentPrevSet().ContainsByte(static_cast<unsigned char>(before));
}

void TCodeCompletionManager::Invoke(TCustomEditControl& sender, char32_t key, bool automatic) {
    // The user's own command takes over a typed trigger's list or hints that wait out their delay: it opens now, and
    // the delayed one never comes after it.
    if (!automatic && (key == CodeInsightKey::Complete || key == CodeInsightKey::Parameters))
        DropDelayedInvoke();
    // This hold belongs to the request: each early return below gives it back, and otherwise it
    // passes to whatever the request opens or delays.
    HoldEditor(&sender);
    RefreshActiveManagers();
    if (automatic) {
        // For an automatic request, key is the typed character until this test has passed; from
        // then on it is treated as the Complete command.
        if (!AutoInvokeAllowed(key)) {
            FActiveManagers.clear();
            return ReleaseEditor();
        }
        key = CodeInsightKey::Complete;
    }
    if (!FEditor || !FEditor->CurEditView() || !FEditor->CurEditView()->GetEditBuffer() ||
        !GetCurrentCodeInsightManager())
        return ReleaseEditor();
    // One request at a time: a list being built or waiting for its delay is not disturbed, and the
    // newcomer only gives back its own hold.
    if (FKibitzing || FKibitzTimer.Running())
        return ReleaseEditor();
    // Completion and parameters, asked for or typed, during a build in the background stop it, if the user agrees,
    // and come once its thread has ended: the window goes on meanwhile.
    if ((key == CodeInsightKey::Complete || key == CodeInsightKey::Parameters) && GetBackgroundCompileActive()) {
        // The hold is not kept over the wait, because the repeated call takes one of its own. The
        // manager and the editor are captured weakly, as either may be gone when the build has
        // ended.
        ReleaseEditor();
        return CancelBackgroundCompileThen(
            [manager = TWeak<TCodeCompletionManager>(this), editor = QPointer<TCustomEditControl>(&sender), key] {
                const auto invoke = [manager, editor, key] {
                    if (!manager || !editor || !editor->isVisible())
                        return;
                    // The build's end may have shown its messages: the list comes where the user asked for it.
                    editor->setFocus();
                    manager->Invoke(*editor, key, false);
                };
                // A build that ended as the question about it closed leaves the window to be given back yet: the
                // list, which opens only in the window that has the keyboard, comes once it is.
                QWidget* window = editor ? editor->window() : nullptr;
                if (!window || window->isActiveWindow())
                    return invoke();
                new TOnNextActivation(*window, invoke);
            },
            &FKibitzTimer, true);
    }
    // Each manager may refuse the request and is then left out of it. The walk goes backwards so
    // that an erased entry does not shift those still to be visited.
    for (size_t i = FActiveManagers.size(); i-- > 0;) {
        bool allow = true;
        FActiveManagers[i]->AllowCodeInsight(allow, key);
        if (!allow)
            FActiveManagers.erase(FActiveManagers.begin() + static_cast<ptrdiff_t>(i));
    }
    if (FActiveManagers.empty())
        return ReleaseEditor();
    InvokeKibitzManager(key, automatic);
}

void TCodeCompletionManager::InvokeKibitzManager(char32_t key, bool automatic) {
    // Keys up to Hint are the command codes and map onto the insight types by adding one, as key 0
    // gives the type of value 1. A greater key starts with no type, and the manager is left to
    // choose one.
    FInvokeType = key > CodeInsightKey::Hint ? TOTAInvokeType::Manual : TOTAInvokeType::Auto;
    auto type = TOTACodeInsightType::None;
    if (key <= CodeInsightKey::Hint)
        type = static_cast<TOTACodeInsightType>(key + 1);
    // A hint concerns the position that GetHotlinkHint stored; the other requests concern the
    // caret.
    const TAttributeAtPos element = type == TOTACodeInsightType::Hint
                                        ? FEditor->PageState().AttributeAtPos({FHintCol, FHintLine})
                                        : FEditor->PageState().AttributeAtCursor(false);
    // The manager has the last word on the type and on how the request counts as invoked, so both
    // are read only after this call.
    GetCurrentCodeInsightManager()->GetCodeInsightType(key, element.Element, type, FInvokeType);
    FManuallyInvoked = FInvokeType == TOTAInvokeType::Manual;
    const int delay = Options().CodeCompleteDelay.Value();
    switch (type) {
        case TOTACodeInsightType::None: return ReleaseEditor();
        case TOTACodeInsightType::CodeCompletion:
            // A manual request ignores the option and the delay, and its token is not checked
            // beforehand.
            if (FManuallyInvoked)
                return ShowCompletionList(FInvokeType);
            if (!Options().CodeCompletion.Value())
                return ReleaseEditor();
            // A delay of 1 means no wait, so only greater values start the timer. An automatic
            // request skips the timer as well and opens at once if the token is valid.
            if (delay > 1 && !automatic)
                return StartInvokeTimer();
            if (IsValidCompletionToken())
                return ShowCompletionList(TOTAInvokeType::Auto);
            return ReleaseEditor();
        case TOTACodeInsightType::ParameterInsight:
            // Hints hidden while their call is out of sight wait for it to come back; a call asked for meanwhile,
            // typed or by the command, is another one, whose hints take their place.
            if (FTokenWindowActive && FTokenWindow && !FTokenWindow->isVisible())
                CloseParameterHints();
            if (FManuallyInvoked ||
                (Options().CodeParameters.Value() && (FInvokeType == TOTAInvokeType::Auto || delay == 1))) {
                // Hints already on display keep their own hold, so only that of this request is
                // returned.
                if (FTokenWindowActive)
                    return ReleaseEditor();
                return ShowParameterHints(FInvokeType);
            }
            if (!Options().CodeParameters.Value())
                return ReleaseEditor();
            // What is left is a request that is not automatic, with a delay above 1: the call is
            // tracked while the timer runs.
            TrackParameters();
            return StartParameterTimer(true);
        // The -1 says that no entry of the list is meant.
        case TOTACodeInsightType::Browse: return BrowseSymbol(-1);
        case TOTACodeInsightType::Hint: return ShowSymbolHint();
    }
}

// The delay timer

void TCodeCompletionManager::HookPendingKeys(bool keys) {
    // Old handlers go first, so that hooking twice does not leave an event with two of them. Caret
    // moves always cancel the pending request; key presses do so only when keys is set.
    UnhookPendingKeys();
    if (!FEditor)
        return;
    const auto cancel = [this](auto&) { CancelPendingInvoke(); };
    if (keys)
        FPendingHandlers.emplace_back(&FEditor->OnKeyPress, FEditor->OnKeyPress.Add(this, cancel));
    FPendingHandlers.emplace_back(&FEditor->EvCaretLineChange, FEditor->EvCaretLineChange.Add(this, cancel));
    FPendingHandlers.emplace_back(&FEditor->EvCaretColChange, FEditor->EvCaretColChange.Add(this, cancel));
}

void TCodeCompletionManager::UnhookPendingKeys() {
    RemoveEditorHandlers(FPendingHandlers);
}

// Removes the handlers except those of the kept event; a null one keeps none. Entries are
// forgotten even when the editor is no longer held.
void TCodeCompletionManager::RemoveEditorHandlers(TEditorHandlers& handlers, const TEventBase* kept) {
    std::erase_if(handlers, [&](const auto& handler) {
        const auto& [event, id] = handler;
        if (event == kept)
            return false;
        // The events belong to the editor: once it is gone, so are they.
        if (FEditor)
            event->Remove(id);
        return true;
    });
}

// The request keeps its hold while the timer runs; either KibitzTimerFired or CancelPendingInvoke
// settles it.
void TCodeCompletionManager::StartInvokeTimer() {
    FKeyWasPressed = false;
    HookPendingKeys(true);
    FKibitzTimer.StartOnce(TMilliseconds(DelayMs()));
}

// Runs when a key press or a caret move comes before the delay is over. It gives back the waiting
// request's hold and lets the idle calls through, since no request will end later to do so.
void TCodeCompletionManager::CancelPendingInvoke() {
    FKeyWasPressed = true;
    FKibitzTimer.Stop();
    if (FInvokeType != TOTAInvokeType::Auto)
        FTokenWindowTimer.Stop();
    UnhookPendingKeys();
    ReleaseEditor();
    NotifyIdle();
}

void TCodeCompletionManager::DropDelayedInvoke() {
    // Each delayed request holds the editor until it shows or goes; hints already shown hold it themselves, and
    // their timer only asks again.
    const bool list = FKibitzTimer.Running(), hints = FTokenWindowTimer.Running() && !FTokenWindowActive;
    if (!list && !hints)
        return;
    FKibitzTimer.Stop();
    if (hints) {
        FTokenWindowTimer.Stop();
        UntrackParameters();
    }
    // The handlers come off while the editor is still held; after the last release they could no
    // longer be removed from its events.
    UnhookPendingKeys();
    // The list and the hints may both be waiting, each with a hold, so up to two releases follow.
    if (list)
        ReleaseEditor();
    if (hints)
        ReleaseEditor();
    // The managers were those of the typed key: the command asks those of its own.
    FActiveManagers.clear();
}

void TCodeCompletionManager::KibitzTimerFired() {
    FKibitzTimer.Stop();
    // Set up before the first return, so waiting calls get their chance however this ends, whether
    // a list opens or not.
    const TFinally idle([this] { NotifyIdle(); });
    if (!FEditor)
        return;
    UnhookPendingKeys();
    // The token is judged now and not when the timer was started, as the text before the caret may
    // have changed since.
    if (!FKeyWasPressed && IsValidCompletionToken())
        ShowCompletionList(TOTAInvokeType::Auto);
    else
        ReleaseEditor();
}

// Besides answering, this narrows FActiveManagers to the managers that accept the token before the
// caret. ShowCompletionList then carries on with those, because its refresh leaves a filled list
// alone.
bool TCodeCompletionManager::IsValidCompletionToken() {
    if (!FEditor)
        return false;
    RefreshActiveManagers();
    if (!GetCurrentCodeInsightManager())
        return false;
    TSysCharSet chars;
    for (const Ref<IOTACodeInsightManager>& manager : FActiveManagers)
        chars |= manager->EditorTokenValidChars(true);
    // Only what lies before the caret.
    const TEditorToken token = RipEditorToken(
        FEditor->CurEditView(), TokenLimit, [&](char c) { return chars.ContainsByte(static_cast<unsigned char>(c)); },
        {}, false, ExtCharMode(chars));
    bool any = false;
    for (size_t i = FActiveManagers.size(); i-- > 0;) {
        if (FActiveManagers[i]->PreValidateCodeInsight(token.Text))
            any = true;
        else
            FActiveManagers.erase(FActiveManagers.begin() + static_cast<ptrdiff_t>(i));
    }
    return any;
}

// While this object lives, Invoke turns new requests away and CloseCompletionList puts off its
// release, so the editor stays held until the list has been built and shown.
TCodeCompletionManager::TKibitzing::TKibitzing(TCodeCompletionManager& manager) : FManager(manager) {
    FManager.FKibitzing = true;
}

TCodeCompletionManager::TKibitzing::~TKibitzing() {
    Guarded([this] {
        FManager.FKibitzing = false;
        // The put-off release happens once, however often the list was closed meanwhile, because a
        // flag and not a count remembers it.
        if (std::exchange(FManager.FDeferEditorNil, false))
            FManager.ReleaseEditor();
        FManager.NotifyIdle();
    });
}

// The completion list

void TCodeCompletionManager::ShowCompletionList(TOTAInvokeType invokeType) {
    FDeferEditorNil = false;
    if (FEditor && !FEditor->hasFocus()) {
        ReleaseEditor();
        FActiveManagers.clear();
        return;
    }
    // Asked again while the list is open: the request's hold goes with it.
    if (FViewer && FViewer->isVisible())
        return ReleaseEditor();
    const TKibitzing kibitzing(*this);
    RefreshActiveManagers();
    const Ref<IOTACodeInsightManager> current = GetCurrentCodeInsightManager();
    if (!current)
        return ReleaseEditor();

    TSysCharSet chars;
    // The token is cut with the characters of all active managers together, so the same text can
    // be offered to each.
    for (const Ref<IOTACodeInsightManager>& manager : FActiveManagers)
        chars |= manager->EditorTokenValidChars(false);
    const TEditorToken token =
        GetEditorTokenBlock(FEditor->CurEditView(), TokenLimit, ToCharSet(chars), false, ExtCharMode(chars));
    std::string seed = token.Text;
    Options().CodeInsight.LoadPropValues();

    try {
        bool any = current->InvokeCodeCompletion(invokeType, seed);
        // The current manager is the front one, so a refusal takes off the first entry. The local
        // reference keeps it for the comparison in the loop below.
        if (!any)
            FActiveManagers.erase(FActiveManagers.begin());
        for (size_t i = FActiveManagers.size(); i-- > 0;) {
            if (FActiveManagers[i] == current)
                continue;
            // The other managers each get a copy, so whatever they do to the text does not reach
            // the seed that the viewer opens with; only the current manager works on that one.
            std::string own = seed;
            if (FActiveManagers[i]->InvokeCodeCompletion(invokeType, own))
                any = true;
            else
                FActiveManagers.erase(FActiveManagers.begin() + static_cast<ptrdiff_t>(i));
        }
        if (!any || TKibitzingMonitor::Canceled()) {
            ReleaseEditor();
            FActiveManagers.clear();
            return;
        }
    } catch (...) {
        // A manager's exception ends the request quietly. The half-filled lists are emptied first,
        // while FActiveManagers still leads to them.
        Clear();
        ReleaseEditor();
        FActiveManagers.clear();
        return;
    }

    // Merging waits until the managers that refused are gone, since the entries hold positions in
    // FActiveManagers.
    BuildAggregateList();
    if (GetCount() == 0) {
        ReleaseEditor();
        FActiveManagers.clear();
        return;
    }
    PrepareViewer(token, seed);
    // The viewer may have decided not to stay open. The clean-up here still runs under TKibitzing,
    // so the editor is released when that goes out of scope.
    if (!FViewer->isVisible()) {
        CloseCompletionList();
        SendServiceEvent(&ICompileEvents::EvKibitzFinished);
    }
}

// Histories are kept apart by the name of the editor options and by the personality of the file. A
// null answer means no editor view, no services, or no history yet when none is to be created.
THistoryList* TCodeCompletionManager::FindHistory(bool create) {
    const Ref<IOTAEditorServices> editors = Service<IOTAEditorServices>();
    const Ref<IOTAPersonalityServices> personalities = Service<IOTAPersonalityServices>();
    const TEditView* view = FEditor ? FEditor->CurEditView() : nullptr;
    if (!editors || !personalities || !view || !view->GetEditBuffer())
        return nullptr;
    const std::string fileName = const_cast<TEditView*>(view)->GetFileName();
    const Ref<IOTAEditOptions> edOptions = editors->GetEditOptionsForFile(fileName);
    const std::string optionsName = edOptions ? edOptions->GetOptionsName() : std::string();
    const std::string personality = personalities->GetFilePersonality(fileName);
    for (const auto& history : FHistoryList)
        if (SameText(history->EdOptionsName(), optionsName) && SameText(history->Personality(), personality))
            return history.get();
    if (!create)
        return nullptr;
    // The list owns each history through its own pointer, so the address returned here stays good
    // when the list grows.
    return FHistoryList.emplace_back(std::make_unique<THistoryList>(optionsName, personality)).get();
}

// The viewer is made once and used again, so whatever depends on the editor or the managers is set
// anew for each list before ShowList. The seed may be replaced by a remembered one.
void TCodeCompletionManager::PrepareViewer(const TEditorToken& token, std::string& seed) {
    if (!FViewer) {
        FViewer = new TCodeCompleteListView(*this);
        FViewer->OnClose = [this] { CloseCompletionList(); };
        FViewer->resize(FViewer->width(), std::max(100, FViewer->height()));
        // The original height is kept for the times when the option to use the editor's font is
        // off.
        FOrgViewerItemHeight = FViewer->ItemHeight();
    }
    const QFontMetrics metrics(FViewer->font());
    FSymbolClassWidth = 0;
    // The widest of the managers' longest items sets one width, so the class column lines up
    // across the merged list.
    for (const Ref<IOTACodeInsightManager>& manager : FActiveManagers)
        FSymbolClassWidth = std::max(FSymbolClassWidth, metrics.horizontalAdvance(ToQt(manager->GetLongestItem())));
    FViewer->resize(Options().CodeCompleteWidth.Value(), Options().CodeCompleteHeight.Value());
    FViewer->SetItemHeight(Options().CodeInsightUseEditorFontPropField.Value() ? FEditor->Geometry().CharHeight()
                                                                               : FOrgViewerItemHeight);
    FViewer->SetColor(ToQColor(FEditor->ViewOptions().SyntaxAttributes()[aiWhitespace].Background()));
    FViewer->OnAccept = [this] { AcceptCompletion(); };
    FViewer->SetEditor(FEditor);
    FViewer->SetHookEditor(true);
    FViewer->SetTokenColumns(token.StartPos.Col, token.EndPos.Col);
    FViewer->SetItemCount(0);
    FViewer->SetMultiSelect(std::ranges::any_of(FActiveManagers, [](const auto& m) { return m->GetMultiSelect(); }));

    bool fromHistory = false;
    // The history is consulted only when there is no text to start from; a typed beginning always
    // goes before a remembered choice.
    if (Options().CodeInsightHistory.Value() && seed.empty())
        if (const Ref<IOTACodeCompletionHistory> history =
                Supports<IOTACodeCompletionHistory>(GetCurrentCodeInsightManager()))
            if (const THistoryList* list = FindHistory(false))
                if (std::string value = list->Lookup(history->GetPath()); !value.empty()) {
                    seed = std::move(value);
                    fromHistory = true;
                }
    FViewer->SetHistorySelecting(fromHistory);
    FViewer->ShowList(seed);
    // The remembered text serves only to open the list: the mark is up just for ShowList, and the
    // buffer is emptied straight after.
    if (fromHistory) {
        FViewer->SetHistorySelecting(false);
        FViewer->ClearBuffer();
    }
}

void TCodeCompletionManager::AcceptCompletion() {
    if (FViewer)
        FViewer->StopHelpInsight();
    const Ref<IOTACodeInsightManager> current = GetCurrentCodeInsightManager();
    if (!current || !FViewer)
        return;
    try {
        // The owner, the outcome and the owner's ID are read before Done is called, because
        // closing the list empties the entries that they come from.
        const Ref<IOTACodeInsightManager> owner = SymbolOwner(FViewer->GetSelectedIndex());
        const bool accepted = FViewer->Accepted();
        bool displayParams = false;
        const std::string ownerId = owner ? owner->GetIDString() : std::string();
        // Done may close or refill the list: ask a copy.
        const std::vector<Ref<IOTACodeInsightManager>> managers = FActiveManagers;
        // Each manager gets its Done, with true only for the one that owns the chosen symbol. The
        // |= does not stop at the first true, so none is left out.
        for (const Ref<IOTACodeInsightManager>& manager : managers)
            displayParams |= manager->Done(accepted && owner && manager->GetIDString() == ownerId);
        // Only a choice from the current manager is remembered, since PrepareViewer asks only that
        // manager for its path.
        if (Options().CodeInsightHistory.Value() && owner == current && accepted)
            if (const Ref<IOTACodeCompletionHistory> history = Supports<IOTACodeCompletionHistory>(owner))
                if (THistoryList* list = FindHistory(true))
                    list->Store(history->GetPath(), history->GetValue());
        // No symbol was chosen, so the key that closed the list still has to reach the text: an
        // opening parenthesis is inserted, while Escape or a zero key is not.
        if (!owner)
            if (const char32_t key = FViewer->GetCloseKey(); key != 0 && !IsControlKey(key))
                InsertText(EncodeUtf8(key), false);
        if (displayParams && Options().CodeParameters.Value() && FEditor)
            Invoke(*FEditor, CodeInsightKey::Parameters, false);
    } catch (...) {
        // If the list has already gone, its state is cleaned up here before the error goes on; a
        // list that is still visible is left to its own closing.
        if (!FViewer->isVisible())
            CloseCompletionList();
        throw;
    }
}

// Also serves as the viewer's OnClose, so it must cope with an editor that has been released
// already and with a viewer that was never made.
void TCodeCompletionManager::CloseCompletionList() {
    if (FViewer) {
        FViewer->HideHelpInsight();
        // The viewer is unhooked while the editor is still held, because the release below may
        // clear FEditor.
        if (FEditor) {
            FViewer->SetHookEditor(false);
            FViewer->SetEditor(nullptr);
        }
        if (FKibitzing)
            FDeferEditorNil = true;
        else
            ReleaseEditor();
        // The size is saved for the next list, and neither side below 100: a list dragged to a
        // height of 60 comes back at 100.
        Options().CodeCompleteHeight.Set(std::max(100, FViewer->height()));
        Options().CodeCompleteWidth.Set(std::max(100, FViewer->width()));
        Options().CodeInsight.SavePropValues();
        FViewer->hide();
        FViewer->SetItemCount(0);
        // The symbol lists are emptied before the active managers are dropped, as Clear finds them
        // through those.
        Clear();
    }
    FActiveManagers.clear();
}

// Browsing and hints

void TCodeCompletionManager::BrowseSymbol(int index) {
    RefreshActiveManagers();
    // Runs on the exceptions below too, so a failed search still drops the managers, returns the
    // hold and reports its end.
    const TFinally finish([this] {
        FActiveManagers.clear();
        ReleaseEditor();
        SendServiceEvent(&ICompileEvents::EvKibitzFinished);
    });
    const Ref<IOTACodeInsightManager> current = GetCurrentCodeInsightManager();
    if (!current)
        return;
    std::string fileName;
    int lineNum = 0;
    bool found = false;
    try {
        found = current->GotoDefinition(fileName, lineNum, index);
    } catch (...) {
        // A list that is still open is closed without accepting anything before the error goes on.
        if (FViewer && FViewer->isVisible())
            FViewer->CloseUp(false);
        throw;
    }
    // A manager that found nothing names no file, and there is nothing to say: only a file that it names and that
    // is not there is worth a message.
    if (!found && !fileName.empty())
        throw ENonAIRException(Format("Unable to locate file \"%s\"", ExtractFileName(fileName)));
    // A line number of zero or less gives no place to show, and then nothing opens.
    if (!fileName.empty() && lineNum > 0)
        ShowInEditor(fileName, lineNum, 1, TShowModes{smHistory});
}

void TCodeCompletionManager::Hotlink(TCustomEditControl& sender) {
    // The build that runs is stopped, and the declaration looked for once it has ended: the window goes on meanwhile.
    if (CompileThreadActive())
        return CancelBackgroundCompileThen(
            [manager = TWeak<TCodeCompletionManager>(this), editor = QPointer<TCustomEditControl>(&sender)] {
                if (manager && editor)
                    manager->Hotlink(*editor);
            },
            this);
    // With the list open, the selected entry is what gets looked up. It is browsed before the list
    // closes, since closing empties the symbols behind the index.
    if (FViewer && FViewer->isVisible()) {
        FViewer->DoItemBrowse(FViewer->ItemIndex());
        FViewer->CloseUp(false);
        return;
    }
    // The service is asked first; the code insight managers get the request only when it is absent
    // or answers false.
    if (const auto declaration = Service<ICurrentSymbolDeclaration>();
        declaration && declaration->GotoCurrentSymbolDeclaration())
        return;
    Invoke(sender, CodeInsightKey::Browse, false);
}

// The position is stored before the call because InvokeKibitzManager and ShowSymbolHint read it
// from there. A hint has no delay, so FHintText is already filled when Invoke returns; an empty
// answer means no hint.
std::string TCodeCompletionManager::GetHotlinkHint(TCustomEditControl& sender, int line, int col) {
    FHintLine = line;
    FHintCol = col;
    // A request that ends early must not answer with the hint of the one before.
    FHintText.clear();
    Invoke(sender, CodeInsightKey::Hint, false);
    return FHintText;
}

void TCodeCompletionManager::ShowSymbolHint() {
    RefreshActiveManagers();
    const Ref<IOTACodeInsightManager> current = GetCurrentCodeInsightManager();
    if (!current)
        return ReleaseEditor();
    // An open list or shown parameter hints rule out a symbol hint. In that case the active
    // managers are kept, because what is on display still works with them.
    if ((!FViewer || !FViewer->isVisible()) && !FTokenWindowActive) {
        FHintText = current->GetHintText(FHintLine, FHintCol);
        FActiveManagers.clear();
        ReleaseEditor();
        SendServiceEvent(&ICompileEvents::EvKibitzFinished);
    } else {
        FHintText.clear();
        ReleaseEditor();
    }
}

// Start-up

void InitCodCmplt() {
    Instance = New<TCodeCompletionManager>();
    ExtensionSlot.Add(Instance);
    TCodeCompletionManager* manager = Instance.Get();
    // The handler captures a bare pointer, which holds because DoneCodCmplt removes it before it
    // lets the instance go.
    GroupHandler = NotifyGroupChange().Add(manager, [manager](int group) { manager->UnregisterGroup(group); });
}

void DoneCodCmplt() {
    if (!Instance)
        return;
    // The ways in are closed first: no group change or extension request should reach the manager
    // while it shuts down.
    NotifyGroupChange().Remove(GroupHandler);
    ExtensionSlot.Remove();
    // Open windows, timers and holds are ended while Instance is still set, so code that runs
    // meanwhile can still find the manager through CodeCompletionManager.
    Instance->CancelCodeInsightProcessing();
    Instance = nullptr;
}

}  // namespace tavrin
