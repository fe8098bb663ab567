#pragma once

#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Event.h"
#include "plugin-api/CodeInsight.h"
#include "plugin-api/NotifierSlot.h"
#include "plugin-api/SyncEdit.h"
#include "tavrin/editor/control/EditorInsightCommands.h"
#include "tavrin/insight/completion/CompletionListView.h"
#include "tavrin/services/ui/TokenWindow.h"
#include "ui/Application.h"

class QPoint;

/// The one front end of code insight. Languages register their managers with it; the editor asks it for insight
/// (a typed trigger, the completion and parameter commands, Ctrl+click, a hover hint) and it asks the managers of the
/// file what the key calls for, then shows the completion list, the parameter hints, the declaration or the hint.
namespace tavrin {

class TCustomEditControl;

/// The accepted completions of one editor-options name and personality, by the context the manager names.
class THistoryList {
public:
    THistoryList(std::string edOptionsName, std::string personality)
        : FEdOptionsName(std::move(edOptionsName)), FPersonality(std::move(personality)) {}

    const std::string& EdOptionsName() const { return FEdOptionsName; }
    const std::string& Personality() const { return FPersonality; }
    /// Empty for an empty or unknown path. Paths ignore case.
    std::string Lookup(std::string_view path) const;
    /// Only when both are non-empty.
    void Store(std::string_view path, std::string_view value);

private:
    std::string FEdOptionsName, FPersonality;
    std::vector<std::pair<std::string, std::string>> FTable;
};

class TCodeCompletionManager : public IOTACodeInsightServices,
                               public IOTACodeInsightSymbolList,
                               public IEditorCodeInsight {
public:
    /// The merged list addresses a row by manager and row in one number, so no more managers take part at once.
    static constexpr int MaxActiveManagers = 255;

    TCodeCompletionManager();
    ~TCodeCompletionManager() override;

    // IOTACodeInsightServices
    Ref<IOTAEditView> GetEditView() override;
    Ref<IOTACodeInsightViewer> GetViewer() override;
    Ref<IOTACodeInsightManager> GetCurrentCodeInsightManager() override;
    void CancelCodeInsightProcessing() override;
    int AddCodeInsightManager(const Ref<IOTACodeInsightManager>& manager) override;
    void RemoveCodeInsightManager(int index) override;
    void InsertText(std::string_view str, bool replace) override;
    int GetCodeInsightManagerCount() override { return static_cast<int>(FKibitzerList.size()); }
    Ref<IOTACodeInsightManager> GetCodeInsightManager(int index) override;
    void SetQueryContext(const Ref<IOTAEditView>& editView,
                         const Ref<IOTACodeInsightManager>& codeInsightManager) override;

    // The merged symbol list of the active managers
    void Clear() override;
    int GetCount() override { return static_cast<int>(FAggregateSymbolList.size()); }
    bool GetSymbolIsReadWrite(int index) override;
    bool GetSymbolIsAbstract(int index) override;
    int GetViewerSymbolFlags(int index) override;
    int GetViewerVisibilityFlags(int index) override;
    int GetProcDispatchFlags(int index) override;
    void SetSortOrder(TOTASortOrder value) override;
    TOTASortOrder GetSortOrder() override;
    int FindIdent(std::string_view ident) override;
    bool FindSymIndex(std::string_view ident, int& index) override;
    void SetFilter(std::string_view filterText) override;
    std::string GetSymbolText(int index) override;
    std::string GetSymbolTypeText(int index) override;
    std::string GetSymbolClassText(int index) override;

    /// The owner's list and its own index of a merged row; empty and -1 outside the list.
    std::pair<Ref<IOTACodeInsightSymbolList>, int> ResolveSymbol(int index);
    Ref<IOTACodeInsightManager> SymbolOwner(int index);
    const std::vector<Ref<IOTACodeInsightManager>>& ActiveManagers() const { return FActiveManagers; }

    // What the editor calls. key is a typed character or a CodeInsightKey.
    void Invoke(TCustomEditControl& sender, char32_t key, bool automatic) override;
    void Hotlink(TCustomEditControl& sender) override;
    std::string GetHotlinkHint(TCustomEditControl& sender, int line, int col) override;

    // What the list calls
    void AcceptCompletion();
    void CloseCompletionList();
    void BrowseSymbol(int index);
    int SymbolClassWidth() const { return FSymbolClassWidth; }

    // Parameter hints
    void ShowParameterHints(TOTAInvokeType invokeType);
    void CloseParameterHints();
    void HideParameterHints();
    void UpdateParameterIndex();
    bool TokenWindowActive() const { return FTokenWindowActive; }
    /// Marks the call and lets the user fill in its parameters by sync edit, one point a parameter.
    void SyncEditParameters(IOTACodeInsightParameterList100& params);
    /// When a sync run over parameters is accepted, the caret goes to its point named "end".
    void OnSyncEdit(const Ref<IOTASyncEditPoints>& points, TOTASyncEditPointEventType event);

    /// Null before first use.
    TCodeCompleteListView* Viewer() const { return FViewer; }
    TTokenWindow* TokenWindow() const { return FTokenWindow; }
    TCustomEditControl* Editor() const { return FEditor; }
    /// Whether a delay timer waits to show the list or the hints.
    bool InvokePending() const { return FKibitzTimer.Running() || FTokenWindowTimer.Running(); }
    /// Whether a list or hints are being asked for, or the delay before a typed trigger's list runs: a request asked
    /// now would be turned away, but for the user's own Ctrl+Space or Ctrl+Shift+Space, which ends the delay.
    bool Busy() const { return FKibitzing || FKibitzTimer.Running(); }
    /// Calls once the manager is no longer busy, posted, at once if it is not; a later call of the same waiter takes
    /// the place of one that still waits.
    void WhenIdle(const void* waiter, std::function<void()> call);
    /// Unregisters the managers that a package registered, when it goes.
    void UnregisterGroup(int group);
    /// For plug-ins that ask without an editor.
    void SetEditView(Ref<IOTAEditView> editView) { FEditView = std::move(editView); }

private:
    struct TKibitzManagerReg {
        Ref<IOTACodeInsightManager> Manager;
        int Group;
    };

    /// Keeps the manager busy while a list or hints are asked of the managers; when it ends, the editor is let go if
    /// that was put off meanwhile, and what waits for the manager follows.
    class [[nodiscard]] TKibitzing {
    public:
        explicit TKibitzing(TCodeCompletionManager& manager);
        TKibitzing(const TKibitzing&) = delete;
        ~TKibitzing();

    private:
        TCodeCompletionManager& FManager;
    };

    void HoldEditor(TCustomEditControl* editor);
    void ReleaseEditor();
    void ReleaseEditorAll();
    void RefreshActiveManagers(std::string fileName = {});
    void InvokeKibitzManager(char32_t key, bool automatic);
    bool AutoInvokeAllowed(char32_t key);
    bool IsValidCompletionToken();
    void ShowCompletionList(TOTAInvokeType invokeType);
    void BuildAggregateList();
    void PrepareViewer(const struct TEditorToken& token, std::string& seed);
    void ShowSymbolHint();
    THistoryList* FindHistory(bool create);

    void StartInvokeTimer();
    void CancelPendingInvoke();
    /// Ends the typed triggers' requests that wait out their delay, for the user's command that takes their place.
    void DropDelayedInvoke();
    void KibitzTimerFired();
    /// Handlers on the editor's events, each with its event: an id names a handler only within the event that gave it.
    using TEditorHandlers = std::vector<std::pair<TEventBase*, TEventBase::THandlerId>>;
    void HookPendingKeys(bool keys);
    void UnhookPendingKeys();
    /// Takes the handlers off the editor's events, all but those on the event kept.
    void RemoveEditorHandlers(TEditorHandlers& handlers, const TEventBase* kept = nullptr);

    void ShowParameterWindow();
    void StartParameterTimer(bool useDelay);
    void ParameterTimerFired();
    /// The parameter of the call around the caret that the hints are to show in bold; below zero outside a call.
    int ParameterIndexAtCaret();
    void TrackParameters();
    void UntrackParameters();
    void AnchorMoved(std::optional<QPoint> point);
    void ParameterBufferChanged();

    void CancelBeforeCompile(bool normalCompile);
    /// Posts the calls that wait for the manager, if it is no longer busy.
    void NotifyIdle();
    static int DelayMs();

    QPointer<TCustomEditControl> FEditor;
    int FEditorRefCount = 0;
    /// Made as the list is first shown, and ended with the manager.
    QPointer<TCodeCompleteListView> FViewer;
    QPointer<TTokenWindow> FTokenWindow;
    TTimer FKibitzTimer;
    TTimer FTokenWindowTimer;
    int FTokenWindowInterval = 0;
    bool FKeyWasPressed = false;
    bool FTokenWindowActive = false;
    bool FTrackingParameters = false;
    std::string FHintText;
    int FHintLine = 0, FHintCol = 0;
    std::vector<std::optional<TKibitzManagerReg>> FKibitzerList;
    int FSymbolClassWidth = -1;
    bool FKibitzing = false;
    bool FManuallyInvoked = false;
    bool FDeferEditorNil = false;
    TOTAInvokeType FInvokeType = TOTAInvokeType::Auto;
    Ref<IOTAEditView> FEditView;
    bool FCustomCodeQuery = false;
    std::vector<Ref<IOTACodeInsightManager>> FActiveManagers;
    std::vector<uint32_t> FAggregateSymbolList;
    int FOrgViewerItemHeight = 0;
    std::vector<std::unique_ptr<THistoryList>> FHistoryList;
    /// The handlers that a pending request and the parameter hints hang on the editor.
    TEditorHandlers FPendingHandlers, FParameterHandlers;
    /// What waits for the manager to be no longer busy, one call for each waiter.
    std::vector<std::pair<const void*, std::function<void()>>> FWhenIdle;
    /// Registered with sync edit the first time it runs over parameters; -1 before.
    TNotifierSlot<ISyncEditServices> FSyncEditNotifier;
};

/// The instance, while code insight runs.
TCodeCompletionManager* CodeCompletionManager();
Ref<IOTACodeInsightServices> GlobalKibitzManager();

/// What a language may offer through `Service<ICurrentSymbolDeclaration>()`: Ctrl+click asks it before it browses
/// with code insight.
struct ICurrentSymbolDeclaration : virtual IInterface {
    /// Goes to the declaration at the caret itself; answers whether it did.
    virtual bool GotoCurrentSymbolDeclaration() = 0;
};

void InitCodCmplt();
void DoneCodCmplt();

}  // namespace tavrin
