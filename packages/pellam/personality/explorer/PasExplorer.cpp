#include "pellam/personality/explorer/PasExplorer.h"

#include "base/Paths.h"
#include "base/Scope.h"
#include "base/Text.h"
#include "pellam/personality/explorer/PasClassExplorer.h"
#include "pellam/source-model/managers/ModuleRegions.h"
#include "pellam/source-model/managers/UnitManager.h"
#include "pellam/source-model/scanner/Conditionals.h"
#include "pellam/source-model/scanner/PascalScanner.h"
#include "pellam/source-model/updaters/Completers.h"
#include "pellam/source-model/updaters/ManagerCache.h"
#include "pellam/source-model/updaters/UnitUpdater.h"
#include "plugin-api/EditView.h"
#include "plugin-api/EditorServices.h"
#include "plugin-api/NotifierSlot.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/buffer/EditSource.h"
#include "tavrin/editor-core/buffer/Source.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/projects/documents/ModuleIntf.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/parser/ParserThread.h"
#include "ui/Images.h"

namespace pellam {
namespace {

constexpr std::string_view sTooLargeForStructure = "Too large to show its structure";
constexpr std::string_view sCompletionDropped =
    "Class Completion was not done: the text changed while the unit was being read";
constexpr std::string_view sNavigationDropped = "The caret stayed: the text changed while the unit was being read";

/// Whether the text is beyond what the parser thread parses.
bool TooLargeToParse(const Ref<ISource>& source) {
    auto* text = dynamic_cast<TEditSource*>(source.Get());
    return text && text->GetTextSize() > MaxBackgroundParseSize;
}

/// A line of the tree that only says something.
class TNoteNode : public TNode, public IStringObject {
public:
    TNoteNode(TNode* parent, std::string_view text) : TNode(parent, noPosition), FText(text) {}
    std::string GetString() override { return FText; }

private:
    std::string FText;
};

}  // namespace

/// The top of a model's tree, which knows its model. Its nodes, made as it binds its symbol, go by the settings.
class TPasRootNode : public TPasUnitNode, public INodeGraphModel {
public:
    TPasRootNode(TPasExplorerSettings settings, TBaseSymbol* symbol, TPasExplorerModel& model)
        : TPasUnitNode(nullptr, settings.Order, symbol), FModel(&model) {
        SetSettings(std::move(settings));
    }

    Ref<IGraphModel> GetOwnerModel() override { return FModel.Lock(); }
    /// Without symbols, the note that says why.
    int GetChildCount() override { return FSymbol ? TPasUnitNode::GetChildCount() : TNode::GetChildCount(); }

private:
    TWeak<TPasExplorerModel> FModel;
};

namespace {

/// An editor's text as the source model reads it. The editor's readers serve any thread.
class TSourceModule : public IModule {
public:
    explicit TSourceModule(Ref<ISource> source) : FSource(std::move(source)) {}
    Ref<ISource> GetSource() override { return FSource; }

private:
    Ref<ISource> FSource;
};

template <class F>
void ForEachSignature(const TDeclaredTypes& types, F visit) {
    for (auto& owner : types.Classes.Symbols()) {
        for (auto& method : owner.Methods.Symbols())
            for (auto& signature : method.Signatures())
                visit(signature);
        ForEachSignature(owner.Nested, visit);
    }
}

Ref<TPasExplorerController> Controller;

}  // namespace

TPasExplorerModel::TPasExplorerModel(TPasExplorerController* controller) : FController(controller) {
    NewRoot();
    // A condition that asked what a used unit declares before that was read, or before the unit changed, may go
    // otherwise now: the parser thread reads the text again, and the tree shows the branch that the compiler takes.
    // The handler goes with the model.
    if (const auto finder = Service<IUnitNamesFinder>())
        finder->Arrived.Add(this, [this] {
            if (!FManager || (!FManager->AwaitsUnitNames() && !FManager->UnitNamesOutdated()))
                return;
            FModified = true;
            if (ParseThread)
                ParseThread->Modified();
        });
}

namespace {

/// The tree of a model that has gone, let go of in slices, and what its nodes point into, which goes last.
struct TLeftTree {
    TDeferredUpdates Updates{TNode::IgnoreChanges};
    std::vector<std::shared_ptr<TUnitSymbol>> Units;
};

void ReleaseInSlices(std::shared_ptr<TLeftTree> left) {
    Post(nullptr, [left = std::move(left)] {
        if (!left->Updates.Run(TPasExplorerModel::ApplySlice))
            return ReleaseInSlices(left);
        // The units take a while to free too: the parser thread does that, as it does for those that a model retires.
        if (ParseThread)
            ParseThread->StartTask(false, [left](IParserTask&) { left->Units.clear(); });
    });
}

}  // namespace

TPasExplorerModel::~TPasExplorerModel() {
    // A large tree takes a while to go, which closing its editor does not wait for.
    auto left = std::make_shared<TLeftTree>();
    left->Updates.Release(std::move(FRoot));
    left->Units = std::move(FHeld);
    left->Units.push_back(std::move(FUnit));
    {
        const std::scoped_lock retired(FRetiredLock);
        std::ranges::move(FRetired, std::back_inserter(left->Units));
    }
    ReleaseInSlices(std::move(left));
}

void TPasExplorerModel::NewRoot() {
    FRoot = New<TPasRootNode>(TPasExplorerSettings::Current(), FUnit.get(), *this);
}

TPasUnitNode& TPasExplorerModel::Root() const {
    return *FRoot;
}

namespace {

/// The manager whose parse the editor's folds and error marks come from, where it reads this very source. Main
/// thread, with the parser thread stopped: the manager's source changes only on the main thread.
Ref<TUnitManager> FoldingManagerOf(const Ref<ISource>& source) {
    const auto editor = Supports<IOTAEditor>(source);
    const auto regions = Supports<IOTAModuleRegions>(editor ? editor->GetModule() : nullptr);
    auto* handler = dynamic_cast<TModuleRegions*>(regions.Get());
    return handler && handler->Manager().Source() == source ? Ref(&handler->Manager()) : nullptr;
}

}  // namespace

void TPasExplorerModel::SetSource(const Ref<ISource>& source) {
    if (source == FSource)
        return;
    // The unit's module parses the text for the folds and the error marks after each change: the tree is made from
    // that same parse, so that the two never disagree and a change is parsed once. A source that no module of ours
    // parses gets a manager of its own.
    const TParseLock lock;
    Ref<TUnitManager> shared = source ? FoldingManagerOf(source) : nullptr;
    FSource = source;
    // The parse asked for the text before is no longer what a command waits for: a command of this text asks anew.
    FParsedCommand = nullptr;
    FCommandParseAsked = false;
    ++FCommandParse;
    FModule = source ? New<TSourceModule>(source) : nullptr;
    FSharesManager = shared != nullptr;
    FManager = shared ? std::move(shared) : FModule ? New<TUnitManager>(FModule) : nullptr;
    FModified = true;
}

void TPasExplorerModel::Parse() {
    {
        const std::scoped_lock retired(FRetiredLock);
        FRetired.clear();
    }
    if (!FManager || !FModified.exchange(false))
        return;
    if (TooLargeToParse(FSource)) {
        Post(this, [this] { ApplyTooLarge(); });
        return;
    }
    // The module tells a shared manager of each change itself; a parse that the folds asked for since is taken.
    if (!FSharesManager)
        FManager->Modified();
    try {
        FManager->CheckParsed();
    } catch (const EAbort&) {
        FModified = true;  // The text changed while it was read: the next run reads it again.
        return;
    } catch (const std::exception&) {
        // A unit with an error still has the symbols up to it.
    }
    if (auto unit = FManager->UnitSymbol())
        Post(this, [this, unit] {
            // The module's manager has not parsed since the parse that the tree shows: nothing changed.
            if (unit != FUnit)
                ApplyParseInSlices(unit);
        });
}

void TPasExplorerModel::ApplyTooLarge() {
    if (FTooLarge)
        return;
    FTooLarge = true;
    if (auto old = std::exchange(FUnit, nullptr))
        FHeld.push_back(std::move(old));
    DropTree();
    FChanged = false;
    FRoot->AddNode(New<TNoteNode>(FRoot.Get(), sTooLargeForStructure));
    NotifyChanged();
    if (!ContinueApply(ApplySlice))
        PostSlice(ApplySlice);
}

void TPasExplorerModel::DropTree() {
    // Slices still to come have no tree left to update; the old one goes in slices of its own, and its symbols with it.
    ++FSlices;
    FUpdates.Clear();
    FUpdates.Release(std::move(FRoot));
    FFilling.reset();
    NewRoot();
}

void TPasExplorerModel::ApplyParse(std::shared_ptr<TUnitSymbol> unit) {
    ++FSlices;
    BeginApply(std::move(unit));
    ContinueApply(std::chrono::steady_clock::duration::max());
}

void TPasExplorerModel::ApplyParseInSlices(std::shared_ptr<TUnitSymbol> unit,
                                           std::chrono::steady_clock::duration slice) {
    ++FSlices;
    BeginApply(std::move(unit));
    if (!ContinueApply(slice))
        PostSlice(slice);
}

void TPasExplorerModel::PostSlice(std::chrono::steady_clock::duration slice) {
    Post(this, [this, slice, slices = FSlices] {
        if (slices == FSlices && !ContinueApply(slice))
            PostSlice(slice);
    });
}

void TPasExplorerModel::BeginApply(std::shared_ptr<TUnitSymbol> unit) {
    if (std::exchange(FTooLarge, false))
        NewRoot();
    else
        FRoot->SetSettings(TPasExplorerSettings::Current());
    // The old symbols stay until every node has let go of them.
    const bool fromNothing = !FUnit;
    if (auto old = std::exchange(FUnit, std::move(unit)))
        FHeld.push_back(std::move(old));
    else
        FChanged = true;
    if (fromNothing)
        FFilling = std::chrono::steady_clock::now();
    const TDeferredUpdates::TScope scope(&FUpdates);
    FRoot->NewSymbol(FUnit.get(), FUpdates.RecordChange());
    // The folders take the new symbols at once, so that what a parse before left queued goes on with this one.
    FRoot->UpdateNow(FUpdates.RecordChange());
}

bool TPasExplorerModel::ContinueApply(std::chrono::steady_clock::duration budget) {
    if (!FUpdates.Run(budget)) {
        // A tree filled from nothing shows what it has now and then: every folder shown is whole.
        if (FFilling && FChanged && std::chrono::steady_clock::now() - *FFilling >= FillNotice) {
            FFilling = std::chrono::steady_clock::now();
            NotifyChanged();
        }
        return false;
    }
    FFilling.reset();
    RetireHeld();
    // A parse that changed nothing that shows leaves the views alone, and a name being edited in place with them.
    if (!std::exchange(FChanged, false))
        return true;
    NotifyChanged();
    OnApplied.Send();
    if (auto controller = FController.Lock())
        controller->UnitApplied();
    return true;
}

void TPasExplorerModel::RetireHeld() {
    const std::scoped_lock retired(FRetiredLock);
    for (auto& unit : FHeld)
        FRetired.push_back(std::move(unit));
    FHeld.clear();
}

void TPasExplorerModel::Rebuild(std::chrono::steady_clock::duration slice) {
    // The new tree is filled as at open.
    auto unit = std::exchange(FUnit, nullptr);
    DropTree();
    if (FTooLarge)
        FRoot->AddNode(New<TNoteNode>(FRoot.Get(), sTooLargeForStructure));
    NotifyChanged();
    if (unit)
        ApplyParseInSlices(std::move(unit), slice);
    else if (!ContinueApply(slice))
        PostSlice(slice);
}

void TPasExplorerModel::NotifyChanged() {
    std::erase_if(FListeners, [](const auto& listener) { return !listener; });
    for (const auto& listener : std::vector(FListeners))
        if (auto* alive = listener.Get())
            alive->ModelStructureChanged({TGraphChange::Structure, nullptr});
    if (auto view = Service<IOTAStructureView>(); view && SameContext(view->GetStructureContext()))
        view->StructureChanged(true);
}

Ref<IGraphLocation> TPasExplorerModel::GetRoot() {
    return FRoot->Location();
}

void TPasExplorerModel::AddListener(IGraphModelListener& listener) {
    FListeners.emplace_back(&listener);
}

void TPasExplorerModel::RemoveListener(IGraphModelListener& listener) {
    std::erase_if(FListeners, [&](const auto& known) { return known == &listener; });
}

bool TPasExplorerModel::CanEditText(const Ref<IGraphLocation>& location) {
    auto renaming = Supports<IRenaming>(location);
    return renaming && renaming->CanRename();
}

void TPasExplorerModel::SetText(const Ref<IGraphLocation>& location, std::string_view text) {
    if (auto renaming = Supports<IRenaming>(location))
        renaming->Rename(text, GetUnitUpdater());
}

bool TPasExplorerModel::AwaitsParse() const {
    return FSharesManager && ParseThread && !FManager->IsParsed() && !FParseFailed;
}

void TPasExplorerModel::WhenParsed(std::function<void()> command) {
    FParsedCommand = std::move(command);
    if (std::exchange(FCommandParseAsked, true))
        return;
    // The parse gives way to the main thread, which may lock the parser thread at any time: the command is asked
    // again once the task ends, whichever way it does.
    ParseThread->StartTask(
        false, [model = TWeak<TPasExplorerModel>(this), manager = FManager, asked = FCommandParse](IParserTask&) {
            bool failed = false;
            try {
                manager->CheckParsed();
            } catch (const EParseCancelled&) {
                // Asked for again, unless the text is current by then.
            } catch (...) {
                failed = true;
            }
            Post(nullptr, [model, failed, asked] {
                // A parse of a text that the model has left since answers none of its commands.
                if (auto self = model.Lock(); self && self->FCommandParse == asked)
                    self->RunParsedCommand(failed);
            });
        });
}

void TPasExplorerModel::RunParsedCommand(bool parseFailed) {
    FCommandParseAsked = false;
    if (!FParsedCommand)
        return;
    const TParseLock lock;
    if (!parseFailed && AwaitsParse())
        return WhenParsed(std::exchange(FParsedCommand, nullptr));
    // A parse that failed on its own fails the command as it did when the command parsed the text itself.
    const TScopedValue failed(FParseFailed, parseFailed);
    std::exchange(FParsedCommand, nullptr)();
}

TEditorPosition TPasExplorerModel::CompleteClass(ISource&, int position) {
    if (!FModule)
        return {};
    if (AwaitsParse()) {
        WhenParsed([this, position, changes = FManager->Changes()] {
            // Typed on meanwhile, the caret's place no longer names what it named: the command goes, and says so.
            if (FManager->Changes() == changes)
                MoveEditor(*FSource, CompleteClass(*FSource, position));
            else
                TellDropped(sCompletionDropped);
        });
        return {};
    }
    // The module's manager hears of each change from the module: its parse, current for the text, is read as it is.
    const auto completer = FSharesManager ? New<TPascalClassCompleter>(FManager, true)
                                          : New<TPascalClassCompleter>(ManagerCache().GetUnitManager(FModule));
    const std::string className = completer->ClassByPosition(position);
    const std::string methodName = className.empty() ? std::string() : completer->Complete(className);
    if (methodName.empty())
        return {};
    // The text has changed: the method is found in a parse of the new one.
    return CompletedMethod(completer->Manager(), className, methodName);
}

void TPasExplorerModel::TellDropped(std::string_view why) const {
    const auto buffer = Supports<IOTAEditBuffer>(FSource);
    if (const auto view = buffer ? buffer->GetTopView() : nullptr)
        view->SetTempMsg(why);
}

TEditorPosition TPasExplorerModel::CompletedMethod(TUnitManager& manager, const std::string& className,
                                                   const std::string& methodName) {
    if (AwaitsParse()) {
        WhenParsed(
            [this, className, methodName] { MoveEditor(*FSource, CompletedMethod(*FManager, className, methodName)); });
        return {};
    }
    const TMethodSymbol* method = manager.FindMethodByName(className, methodName);
    if (!method || !method->Signature().IsImplemented())
        return {};
    return BodyStart(method->Signature());
}

TEditorPosition TPasExplorerModel::BodyStart(const TMethodSignature& signature) const {
    if (!signature.BeginPos)
        return {signature.CodeNamePos, signature.CodePos};
    // On the empty line of a body the caret stands where the first statement goes, a block indent in.
    const auto buffer = Supports<IOTAEditBuffer>(FSource);
    const auto options = buffer ? buffer->GetEditOptions() : nullptr;
    const bool empty = options && StartsBlankLine(*FSource->GetReader(), signature.BeginPos);
    return {signature.BeginPos, signature.CodePos, empty ? options->GetBlockIndent() : 0};
}

std::shared_ptr<TUnitSymbol> TPasExplorerModel::CurrentUnit(int position) const {
    const auto manager = FModule ? ManagerCache().GetUnitManager(FModule) : nullptr;
    if (!manager)
        return FUnit;
    // Parses the text as it is now if the last parse is older: the background one may not have come yet.
    manager->FindMethodAndOwner(position);
    auto unit = manager->UnitSymbol();
    return unit ? unit : FUnit;
}

TEditorPosition TPasExplorerModel::Navigate(ISource&, int position) {
    if (AwaitsParse()) {
        WhenParsed([this, position, changes = FManager->Changes()] {
            if (FManager->Changes() == changes)
                MoveEditor(*FSource, Navigate(*FSource, position));
            else
                TellDropped(sNavigationDropped);
        });
        return {};
    }
    const auto unit = FSharesManager ? FManager->UnitSymbol() : CurrentUnit(position);
    if (!unit)
        return {};
    TEditorPosition target;
    const auto visit = [&](TMethodSignature& signature) {
        if (target.Caret)
            return;
        const bool inDeclaration =
            signature.HeaderPos && position >= signature.HeaderPos && position <= signature.HeaderEnd;
        const int implementationEnd = signature.ImplEnd ? signature.ImplEnd : signature.CodeHeaderEnd;
        const bool inImplementation =
            signature.CodePos && position >= signature.CodePos && position <= implementationEnd;
        if (inDeclaration && signature.CodePos)
            target = BodyStart(signature);
        else if (inImplementation && signature.HeaderNamePos)
            target = {signature.HeaderNamePos, 0};
    };
    ForEachSignature(*unit, visit);
    for (auto& routine : unit->Procedures.Symbols())
        for (auto& signature : routine.Signatures())
            visit(signature);
    return target;
}

Ref<IUnitUpdater> TPasExplorerModel::GetUnitUpdater() {
    if (!FModule)
        throw Exception("The structure belongs to no source.");
    return New<TUnitUpdater>(ManagerCache().GetUnitManager(FModule));
}

namespace {

TPasClassNode* ClassNodeOf(const Ref<IGraphLocation>& location) {
    auto node = Supports<INode>(location);
    for (TNode* up = node ? node->GetNode() : nullptr; up; up = up->Parent())
        if (auto* owner = dynamic_cast<TPasClassNode*>(up))
            return owner;
    return nullptr;
}

}  // namespace

bool TPasExplorerModel::CanNewItem(const Ref<IGraphLocation>& node) {
    return ClassNodeOf(node) && FSource && !FSource->GetReadOnly();
}

Ref<IGraphLocation> TPasExplorerModel::NewItem(const Ref<IGraphLocation>& node) {
    auto* owner = CanNewItem(node) ? ClassNodeOf(node) : nullptr;
    if (!owner)
        return nullptr;
    owner->SetExpanded(true);
    return New<TPasNewNode>(owner, owner->Order(), nullptr)->Location();
}

std::string TPasExplorerModel::GetContextIdent() {
    return "Pascal:" + (FSource ? FSource->GetFileName() : std::string());
}

Ref<IOTAStructureNode> TPasExplorerModel::GetRootNode(int index) {
    const int others = static_cast<int>(FOtherRoots.size());
    if (index >= 0 && index < others)
        return FOtherRoots[index];
    return index == others ? FRoot : nullptr;
}

void TPasExplorerModel::AddRootNode(const Ref<IOTAStructureNode>& node, int index) {
    if (node && std::ranges::find(FOtherRoots, node) == FOtherRoots.end())
        FOtherRoots.insert(FOtherRoots.begin() + std::clamp<int>(index, 0, static_cast<int>(FOtherRoots.size())), node);
}

void TPasExplorerModel::DeleteRootNode(const Ref<IOTAStructureNode>& node) {
    std::erase(FOtherRoots, node);
}

bool TPasExplorerModel::ContextDefaultNodeAction(const Ref<IOTAStructureNode>& node, unsigned) {
    auto target = Supports<INode>(node);
    int top = 0, position = 0;
    if (!target || !FSource || !FindSourcePosition(target->GetNode()->Location(), top, position))
        return false;
    MoveEditor(*FSource, {position, top});
    return true;
}

bool TPasExplorerModel::SameContext(const Ref<IOTAStructureContext>& other) {
    auto* model = dynamic_cast<TPasExplorerModel*>(other.Get());
    return model && (model == this || (FSource && model->FSource == FSource));
}

void TPasExplorerModel::ContextActivated() {
    AddPasNodeImages();
}

TPasClassExplorer& TPasExplorerController::ClassExplorer() {
    if (!FClassExplorer)
        FClassExplorer = New<TPasClassExplorer>([controller = TWeak(this)] {
            std::vector<TExploredUnit> units;
            if (auto self = controller.Lock())
                for (const auto& model : self->Models())
                    if (auto* pascal = dynamic_cast<TPasExplorerModel*>(model.Get()); pascal && pascal->Unit())
                        units.push_back({pascal->Unit(), pascal->Source()});
            return units;
        });
    return *FClassExplorer;
}

bool TPasExplorerController::QueryDelegates(TInterfaceQuery& query) {
    return query.Wants<IClassExplorerController>() && query.Ask(&ClassExplorer());
}

namespace {

/// Hears when the class structure view shows, or loses its context, so that it gets the classes again.
class TClassViewListener : public IOTAClassStructureNotifier {
public:
    explicit TClassViewListener(TPasExplorerController& controller) : FController(&controller) {}

    void VisibleChanged(bool visible) override {
        if (visible)
            Offer();
    }
    void StructureChanged(const Ref<IOTAStructureContext>& context) override {
        if (!context)
            Offer();
    }

private:
    void Offer() {
        // After the view's own change has ended.
        Post(FController.Get(), [controller = FController] {
            if (auto alive = controller.Lock())
                alive->OfferClassContext();
        });
    }

    TWeak<TPasExplorerController> FController;
};

}  // namespace

void TPasExplorerController::OfferClassContext() {
    auto view = Service<IOTAClassStructureView>();
    if (!view)
        return;
    if (!FClassViewNotifier.Added())
        FClassViewNotifier.Add(view, New<TClassViewListener>(*this));
    // Nobody sees the classes of a hidden view: the listener offers them again when it shows.
    if (!view->GetVisible())
        return;
    auto& context = ClassExplorer();
    auto current = view->GetStructureContext();
    if (current && !context.SameContext(current))
        return;
    context.Repopulate();
    if (current)
        view->StructureChanged(true);
    else
        view->SetStructureContext(&context);
}

void TPasExplorerController::UnitApplied() {
    if (std::exchange(FClassTreePosted, true))
        return;
    Post(this, [controller = TWeak<TPasExplorerController>(this)] {
        if (auto alive = controller.Lock()) {
            alive->FClassTreePosted = false;
            alive->OfferClassContext();
        }
    });
}

void TPasExplorerController::OptionsChanged() {
    for (const auto& model : Models())
        if (auto* pascal = dynamic_cast<TPasExplorerModel*>(model.Get()))
            pascal->Rebuild();
    if (FClassExplorer)
        FClassExplorer->Repopulate();
}

void TPasExplorerController::BeforeDestruction() {
    FClassViewNotifier.Remove();
    FClassExplorer = nullptr;
    TModuleExplorer::BeforeDestruction();
}

namespace {

/// Hears when a buffer's text ends, and has the editors looked over once that is done.
class TBufferListener : public IOTAEditorNotifier {
public:
    explicit TBufferListener(std::function<void()> closed) : FClosed(std::move(closed)) {}
    void Destroyed() override { Post(nullptr, FClosed); }

private:
    std::function<void()> FClosed;
};

/// An editor buffer as the explorer sees it.
class TPasExplorerEditor : public IExplorerEditor {
public:
    TPasExplorerEditor(const Ref<IOTAEditBuffer>& buffer, std::function<void()> closed) : FBuffer(buffer.Get()) {
        FListener.Add(buffer, New<TBufferListener>(std::move(closed)));
    }

    IOTAEditBuffer* Buffer() const { return FBuffer.Get(); }
    /// The buffer's text has ended, though the object that stood for it may live on.
    bool Closed() const {
        auto buffer = FBuffer.Lock();
        auto* source = dynamic_cast<TEditSource*>(buffer.Get());
        return !buffer || (source && !source->GetEditBuffer());
    }
    Ref<ISource> GetExplorerSource() override { return Supports<ISource>(FBuffer.Lock()); }
    int GetCurrentPos() override {
        auto buffer = FBuffer.Lock();
        auto view = buffer ? buffer->GetTopView() : nullptr;
        return view ? static_cast<int>(view->CharPosToPos(view->ConvertPos(view->GetCursorPos()))) : 0;
    }
    void ShowPosition(int top, int position) override {
        if (auto source = GetExplorerSource())
            source->ShowText(top ? top : position, position);
    }

private:
    TWeak<IOTAEditBuffer> FBuffer;
    /// An editor that the explorer drops while its buffer lives on takes its listener back with it.
    TNotifierSlot<IOTAEditBuffer> FListener;
};

class TPasEditorWatcher;
Ref<TPasEditorWatcher> Watcher;

/// Hands the editors' events to the controller, and the structure of a page of Pascal to the structure view.
class TPasEditorWatcher : public INTAEditServicesNotifier {
public:
    /// The model of the buffer's unit; nothing for a buffer of another language.
    Ref<IInterface> ContextFor(const Ref<IOTAEditBuffer>& buffer) {
        auto editor = EditorOf(buffer);
        if (!editor || !Controller)
            return nullptr;
        AddPasNodeImages();
        return Controller->ModuleChanged(editor);
    }

    void EditorViewModified(INTAEditWindow&, IOTAEditView& view) override {
        if (auto editor = EditorOf(view.GetBuffer(), false); editor && Controller)
            Controller->ModuleModified(editor);
    }
    void WindowNotification(INTAEditWindow&, TOperation) override { DropClosed(); }

    /// Editors whose buffers have gone are closed for the controller, and their structure leaves the view.
    void DropClosed();

private:
    Ref<TPasExplorerEditor> EditorOf(const Ref<IOTAEditBuffer>& buffer, bool create = true) {
        DropClosed();
        if (!buffer || !HasPascalName(buffer->GetFileName()))
            return nullptr;
        for (const auto& editor : FEditors)
            if (editor->Buffer() == buffer.Get() && !editor->Closed())
                return editor;
        if (!create)
            return nullptr;
        return FEditors.emplace_back(New<TPasExplorerEditor>(buffer, [] {
            if (Watcher)
                Watcher->DropClosed();
        }));
    }

    static bool HasPascalName(std::string_view fileName) {
        return IndexText(ExtractFileExt(fileName), {".pas", ".pp", ".dpr", ".lpr", ".inc", ".spr"}) >= 0;
    }

    std::vector<Ref<TPasExplorerEditor>> FEditors;
};

void TPasEditorWatcher::DropClosed() {
    std::vector<Ref<TPasExplorerEditor>> closed;
    std::erase_if(FEditors, [&](const Ref<TPasExplorerEditor>& editor) {
        if (!editor->Closed())
            return false;
        closed.push_back(editor);
        return true;
    });
    // The view may ask for a structure again meanwhile, which looks the editors over anew.
    for (const auto& editor : closed) {
        if (!Controller)
            return;
        auto context = Supports<IOTAStructureContext>(Controller->FindModel(editor));
        if (auto view = Service<IOTAStructureView>();
            view && context && context->SameContext(view->GetStructureContext()))
            view->SetStructureContext(nullptr);
        Controller->EditorClosed(editor);
    }
}

/// The structure of a page of Pascal, which the structure view shows.
class TPasSourceStructure : public ISourceStructureProvider {
public:
    Ref<IInterface> StructureOf(TEditBuffer& buffer) override {
        return Watcher ? Watcher->ContextFor(SourceEditorOf(buffer)) : nullptr;
    }
};

TNotifierSlot<IOTAEditorServices> WatcherNotifier;
TOTAExtensionSlot StructureSlot;
TEventBase::THandlerId OptionsHandler = 0;

}  // namespace

Ref<TPasExplorerController> PasExplorerController() {
    return Controller;
}

void AddPasNodeImages() {
    if (ImageIndexOffset >= 0)
        return;
    auto view = Service<IOTAStructureView>();
    if (!view)
        return;
    int first = -1;
    for (const char* name : PasNodeImageNames()) {
        const int index = view->AddIconImage(ThemeIcon(name), false);
        if (first < 0)
            first = index;
    }
    ImageIndexOffset = first;
}

void InitPasExplorer() {
    Controller = New<TPasExplorerController>();
    Watcher = New<TPasEditorWatcher>();
    WatcherNotifier.Add(Service<IOTAEditorServices>(), Watcher);
    StructureSlot.Add(New<TPasSourceStructure>());
    if (ModExplorerOpts)
        OptionsHandler = ModExplorerOpts->EvModuleExplorerOptionsChanged.Add(nullptr, [] {
            if (Controller)
                Controller->OptionsChanged();
        });
}

void DonePasExplorer() {
    if (ModExplorerOpts && OptionsHandler)
        ModExplorerOpts->EvModuleExplorerOptionsChanged.Remove(OptionsHandler);
    OptionsHandler = 0;
    StructureSlot.Remove();
    WatcherNotifier.Remove();
    Watcher = nullptr;
    Controller = nullptr;
}

}  // namespace pellam
