#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "pellam/personality/explorer/PasExplorerNodes.h"
#include "plugin-api/NotifierSlot.h"
#include "plugin-api/StructureView.h"
#include "tavrin/insight/explorer/ModuleExplorer.h"

namespace tavrin {
struct IModule;
}

namespace pellam {

class TPasClassExplorer;
class TPasExplorerController;
class TPasRootNode;
class TUnitManager;

/// The structure of the unit that one editor shows, and the structure view's context for it. The parser thread reads
/// the editor's text into a unit symbol; the main thread then rebinds the tree to it, so that nodes of symbols that
/// stay keep their state.
class TPasExplorerModel : public IWritableGraphModel,
                          public IModuleExplorer,
                          public IParsedExplorer,
                          public IOTAStructureContext,
                          public IOTAStructureNodeStatePreserver,
                          public IOTAStructureContextActivation {
public:
    explicit TPasExplorerModel(TPasExplorerController* controller = nullptr);
    ~TPasExplorerModel() override;

    TPasUnitNode& Root() const;
    /// That of the last parse that was applied; null before the first.
    const std::shared_ptr<TUnitSymbol>& Unit() const { return FUnit; }
    const Ref<ISource>& Source() const { return FSource; }
    /// Rebinds the tree to a parse, whole. Main thread.
    void ApplyParse(std::shared_ptr<TUnitSymbol> unit);
    /// Rebinds the tree to a parse in slices of a few milliseconds, each in its own turn of the event loop, so that
    /// typing in a large unit does not stall the window. The views hear of it once the last slice is done. A newer
    /// parse takes over the slices still left. Main thread.
    void ApplyParseInSlices(std::shared_ptr<TUnitSymbol> unit, std::chrono::steady_clock::duration slice = ApplySlice);
    /// Short enough that the window keeps up with typing and painting between slices.
    static constexpr std::chrono::milliseconds ApplySlice{4};
    /// Slices of a parse are still to come.
    bool Applying() const { return !FUpdates.Empty(); }
    /// Builds the tree anew, for other options, in slices as a first fill is.
    void Rebuild(std::chrono::steady_clock::duration slice = ApplySlice);
    /// How often the views hear how far a tree filled from nothing has come.
    static constexpr std::chrono::milliseconds FillNotice{100};
    /// Whether the last parse found the text too large to show its structure. Main thread.
    bool TooLarge() const { return FTooLarge; }
    /// Sent after each parse that changed what the tree shows.
    TEvent<> OnApplied;

    // IGraphModel
    Ref<IGraphLocation> GetRoot() override;
    void AddListener(IGraphModelListener& listener) override;
    void RemoveListener(IGraphModelListener& listener) override;
    // IWritableGraphModel
    bool CanEditText(const Ref<IGraphLocation>& location) override;
    void SetText(const Ref<IGraphLocation>& location, std::string_view text) override;

    // IModuleExplorer
    TEditorPosition CompleteClass(ISource& source, int position) override;
    TEditorPosition Navigate(ISource& source, int position) override;
    void SetSource(const Ref<ISource>& source) override;
    Ref<IUnitUpdater> GetUnitUpdater() override;
    bool CanNewItem(const Ref<IGraphLocation>& node) override;
    Ref<IGraphLocation> NewItem(const Ref<IGraphLocation>& node) override;

    // IParsedExplorer
    void Parse() override;
    void Modified() override { FModified = true; }

    // IOTAStructureContext
    std::string GetContextIdent() override;
    std::string GetStructureType() override { return "Pascal"; }
    unsigned GetTreeOptions() override { return static_cast<unsigned>(TOTAStructureTreeOption::RightClickSelect); }
    /// The unit's tree, after the roots that others add (such as the errors).
    int GetRootNodeCount() override { return static_cast<int>(FOtherRoots.size()) + 1; }
    Ref<IOTAStructureNode> GetRootNode(int index) override;
    void AddRootNode(const Ref<IOTAStructureNode>& node, int index) override;
    void DeleteRootNode(const Ref<IOTAStructureNode>& node) override;
    bool ContextDefaultNodeAction(const Ref<IOTAStructureNode>& node, unsigned keyState) override;
    bool SameContext(const Ref<IOTAStructureContext>& other) override;

    // IOTAStructureNodeStatePreserver
    TOTANodePreservationMode GetNodePreservationMode() override { return TOTANodePreservationMode::ByNode; }
    void PreserveNodeStates() override {}
    void RestoreNodeState(const Ref<IOTAStructureNode>&) override {}

    // IOTAStructureContextActivation
    void ContextActivated() override;

private:
    void NewRoot();
    void NotifyChanged();
    /// Lets go of the symbols and says why the tree is empty. Main thread.
    void ApplyTooLarge();
    /// Starts an empty tree; the old one is let go of in slices.
    void DropTree();
    /// Binds the root to the unit; the updates of what lies below are queued.
    void BeginApply(std::shared_ptr<TUnitSymbol> unit);
    /// Runs queued updates for up to the time; once none is left, frees what the tree no longer points into and tells
    /// the views. True when done.
    bool ContinueApply(std::chrono::steady_clock::duration budget);
    void PostSlice(std::chrono::steady_clock::duration slice);
    /// Hands the units that the tree no longer points into to the parser thread.
    void RetireHeld();

    TWeak<TPasExplorerController> FController;
    /// The parse of the text as it is now, where the model has a module; else the last one applied.
    std::shared_ptr<TUnitSymbol> CurrentUnit(int position) const;
    /// Whether a command waits for the parse that the module's manager has not made yet of the text as it is now.
    bool AwaitsParse() const;
    /// Runs the command on the main thread once the module's manager has read the text as it is now, which the parser
    /// thread is asked for at once: the window stays live meanwhile. A later command takes an earlier one's place.
    void WhenParsed(std::function<void()> command);
    void RunParsedCommand(bool parseFailed);
    /// Says in the status bar of the source's editor why a command that waited for the parse was not carried out.
    void TellDropped(std::string_view why) const;
    /// Where the caret goes for the method that Class Completion made, read from the parse of the completed text.
    TEditorPosition CompletedMethod(TUnitManager& manager, const std::string& className, const std::string& methodName);
    /// Where the caret goes in a method's body: its first line, or its heading where it has no body yet.
    TEditorPosition BodyStart(const TMethodSignature& signature) const;

    /// Written under the parser thread's lock, so the parse may read it.
    Ref<ISource> FSource;
    Ref<IModule> FModule;
    /// The parser thread parses with it. Where it is that of the source's module, which parses for the folds and the
    /// error marks as well, the module tells it of changes, and the main thread may parse with it in that one's place.
    Ref<TUnitManager> FManager;
    bool FSharesManager = false;
    std::atomic<bool> FModified = true;
    /// The command that waits for the module's parse, and whether the parser thread has been asked for it.
    std::function<void()> FParsedCommand;
    bool FCommandParseAsked = false;
    /// Counts the sources bound: a parse asked for before the last one answers no command.
    unsigned FCommandParse = 0;
    /// While a command runs after the parser thread's parse failed: it reads the manager as it stands.
    bool FParseFailed = false;

    Ref<TPasRootNode> FRoot;
    std::shared_ptr<TUnitSymbol> FUnit;
    bool FTooLarge = false;
    /// Units that the tree no longer points into, for the parser thread to free: a large one takes a while.
    std::mutex FRetiredLock;
    std::vector<std::shared_ptr<TUnitSymbol>> FRetired;
    /// Units replaced while updates were queued: nodes still waiting for theirs may point into them.
    std::vector<std::shared_ptr<TUnitSymbol>> FHeld;
    /// Something that shows changed since the views last heard.
    bool FChanged = false;
    TDeferredUpdates FUpdates{[this](const Ref<TNode>&, TChangeKind) { FChanged = true; }};
    /// When the views last heard of a tree being filled from nothing; nothing when the tree had nodes before.
    std::optional<std::chrono::steady_clock::time_point> FFilling;
    /// Tells a posted slice whether a newer parse, or a rebuild, has taken over since.
    unsigned FSlices = 0;
    std::vector<TWeak<IGraphModelListener>> FListeners;
    std::vector<Ref<IOTAStructureNode>> FOtherRoots;
};

/// The Pascal personality's controller: a model for every editor, and the class structure context over them all.
class TPasExplorerController : public TModuleExplorer {
public:
    TPasClassExplorer& ClassExplorer();
    /// A model applied a parse. The class tree is made once for all the units that apply in one turn.
    void UnitApplied();
    /// Gives the class structure view the classes of the open units when it shows none.
    void OfferClassContext();
    /// The options changed: every tree is built anew.
    void OptionsChanged();

    bool QueryDelegates(TInterfaceQuery& query) override;

protected:
    Ref<IInterface> CreateModel() override { return New<TPasExplorerModel>(this); }
    void BeforeDestruction() override;

private:
    Ref<TPasClassExplorer> FClassExplorer;
    TNotifierSlot<IOTAClassStructureView> FClassViewNotifier;
    bool FClassTreePosted = false;
};

/// The personality's controller; null while the personality is not installed.
Ref<TPasExplorerController> PasExplorerController();

/// Adds the node images to the structure view once it exists, and points the nodes at them.
void AddPasNodeImages();

void InitPasExplorer();
void DonePasExplorer();

}  // namespace pellam
