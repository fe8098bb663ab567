#include "tavrin/insight/folding/ElisionParser.h"

#include <algorithm>
#include <deque>
#include <mutex>

#include "base/Format.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "plugin-api/EditorServices.h"
#include "plugin-api/ModuleNotifiers.h"
#include "plugin-api/Modules.h"
#include "plugin-api/NotifierSlot.h"
#include "plugin-api/Services.h"
#include "plugin-api/SourceEditor.h"
#include "tavrin/editor-core/buffer/BufferAccess.h"
#include "tavrin/editor-core/buffer/BufferEvents.h"
#include "tavrin/editor-core/buffer/EditSource.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/kernel/EdElisions.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor-core/kernel/EdProcs.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/insight/errors/ErrorInsite.h"
#include "tavrin/projects/documents/BatchOpenClose.h"
#include "tavrin/projects/documents/ModuleIntf.h"
#include "tavrin/services/BackgroundCompile.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/parser/ParserThread.h"
#include "tavrin/services/startup/IDETimerServices.h"

namespace tavrin {
namespace {

constexpr std::string_view sFoldedRegion = "Folded Region";
constexpr std::string_view sCodeEditorTimers = "Code Editor";

int KindOf(const TOTARegion& region) {
    return static_cast<int>(region.RegionKind);
}

TCharPos ToCharPos(TOTACharPos pos) {
    return {pos.CharIndex, pos.Line};
}

/// One inside the other, or starting at one place, or ending at one place.
bool Nested(const TOTARegion& a, const TOTARegion& b) {
    return (a.Start < b.Start && b.Stop < a.Stop) || (b.Start < a.Start && a.Stop < b.Stop) ||
           (a.Start != b.Start && a.Stop == b.Stop) || a.Start == b.Start;
}

/// What the options say, as the main thread read them last: the parser thread does not read settings.
struct TFoldingOptions {
    std::atomic<bool> EnableElisions = true, ErrorInsight = true;

    void Read() {
        EnableElisions = EnvironmentOptions().EnableElisions.Value();
        ErrorInsight = EnvironmentOptions().EditorOptionsErrorInsight.Value();
    }
} Options;

struct IElisionParser;

/// A module that can tell what in its files can be folded.
struct IElisionModule : virtual IInterface {
    virtual void ApplyElisions(TOTARegions regions) = 0;
    virtual void ApplyErrors(TReadyErrorMarks errors) = 0;
    virtual void ClearParser() = 0;
    virtual Ref<IOTAModuleRegions> GetModuleRegions() = 0;
    virtual Ref<IOTAModuleErrors> GetModuleErrors() = 0;
    virtual Ref<IOTAEditor> GetEditor() = 0;
    /// The editor's file name, as it was when the editor was set; for any thread.
    virtual std::string GetEditorFileName() = 0;
    /// Whether its text is too large to be parsed in the background.
    virtual bool TooLargeToParse() = 0;
    virtual void SetEditor(const Ref<IOTAEditor>& editor) = 0;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
};

struct IElisionParser : virtual IInterface {
    virtual void SetActiveModule(const Ref<IElisionModule>& module) = 0;
    virtual void AddModule(const Ref<IElisionModule>& module) = 0;
    virtual Ref<IElisionModule> FindModule(const Ref<IOTAModuleRegions>& regions) = 0;
    virtual bool IsActiveModule(const IElisionModule& module) = 0;
    virtual void RemoveModule(const Ref<IElisionModule>& module) = 0;
};

class TElisionModule : public IElisionModule, public IOTAModuleNotifier {
public:
    TElisionModule(const Ref<IOTAModule>& module, const Ref<IOTAModuleRegions>& regions,
                   const Ref<IOTAModuleErrors>& errors, const Ref<IElisionParser>& parser)
        : FModule(module), FModuleRegions(regions), FModuleErrors(errors), FParser(parser) {}

    void ApplyElisions(TOTARegions regions) override;
    void ApplyErrors(TReadyErrorMarks errors) override;
    void ClearParser() override { FParser = nullptr; }
    Ref<IOTAModuleRegions> GetModuleRegions() override { return FModuleRegions; }
    Ref<IOTAModuleErrors> GetModuleErrors() override { return FModuleErrors; }
    Ref<IOTAEditor> GetEditor() override { return FEditor; }
    std::string GetEditorFileName() override {
        std::scoped_lock lock(FNameLock);
        return FEditorFileName;
    }
    bool TooLargeToParse() override {
        std::scoped_lock lock(FNameLock);
        return FEditorSource && FEditorSource->GetTextSize() > MaxBackgroundParseSize;
    }
    void SetEditor(const Ref<IOTAEditor>& editor) override;
    void Lock() override { FLock.lock(); }
    void Unlock() override { FLock.unlock(); }

    // The module's notifications
    void Modified() override;
    void Destroyed() override;

protected:
    void AfterConstruction() override {
        SetEditor(FModule->GetCurrentEditor());
        FNotifier.Add(FModule, Ref<IOTANotifier>(this));
        FParser->AddModule(Ref<IElisionModule>(this));
    }

private:
    /// The buffer of its editor, else of its module's file.
    TEditBuffer* Buffer() const {
        if (!FModule)
            return nullptr;
        return FindEditBuffer(FEditor ? FEditor->GetFileName() : FModule->GetFileName());
    }
    void ClearErrorMarks();

    TNotifierSlot<IOTAModule> FNotifier;
    Ref<IOTAModule> FModule;
    Ref<IOTAEditor> FEditor;
    Ref<IOTAModuleRegions> FModuleRegions;
    Ref<IOTAModuleErrors> FModuleErrors;
    Ref<IElisionParser> FParser;
    /// Held for a whole parse and for the module's teardown. Its waits on the main thread serve the parser's calls.
    TServingMutex FLock;
    std::mutex FNameLock;
    std::string FEditorFileName;
    Ref<TEditSource> FEditorSource;
};

/// A parse whose result is dropped because a text changed meanwhile asks for the next one. Typing asks by itself,
/// but a buffer that is loaded, written through an interface or closed does not, and the page kept no folds, or those
/// of its text before, until the next key.
void ParseAgain() {
    if (ParseThread)
        ParseThread->Modified();
}

/// One parse's result, waiting for the main thread.
class TParserContext {
public:
    TParserContext(Ref<IElisionModule> elisionModule, std::string fileName, int bufferModCount, TOTARegions elisions,
                   TOTAErrors errors)
        : FBufferModCount(bufferModCount),
          FFileName(std::move(fileName)),
          FElisionModule(std::move(elisionModule)),
          FElisions(std::move(elisions)),
          FErrors(MakeErrorMarks(std::move(errors))) {}

    /// Only if no text changed since the parse began, and the module still shows the file that was parsed.
    void Apply() {
        const Ref<IOTAEditor> editor = FElisionModule->GetEditor();
        const bool sameFile = FFileName.empty() ? !editor : editor && SameFileName(editor->GetFileName(), FFileName);
        if (!sameFile)
            return;
        if (!FFileName.empty() && BufferModificationCount != FBufferModCount)
            return ParseAgain();
        // Folding may have been turned off since the parse read the options: its blocks stay away.
        if (EnvironmentOptions().EnableElisions.Value())
            FElisionModule->ApplyElisions(std::move(FElisions));
        FElisionModule->ApplyErrors(std::move(FErrors));
    }

private:
    int FBufferModCount;
    std::string FFileName;
    Ref<IElisionModule> FElisionModule;
    TOTARegions FElisions;
    /// Made ready on the parser's thread, where the context is made.
    TReadyErrorMarks FErrors;
};

class TElisionParser : public IElisionParser, public IParseThreadParser {
public:
    void SetActiveModule(const Ref<IElisionModule>& module) override {
        AddModule(module);
        std::scoped_lock lock(FActiveLock);
        FActiveModule = module;
    }

    void AddModule(const Ref<IElisionModule>& module) override {
        if (module && std::ranges::find(FModules, module) == FModules.end())
            FModules.push_back(module);
    }

    Ref<IElisionModule> FindModule(const Ref<IOTAModuleRegions>& regions) override {
        const auto found = std::ranges::find(FModules, regions, &IElisionModule::GetModuleRegions);
        return found == FModules.end() ? nullptr : *found;
    }

    bool IsActiveModule(const IElisionModule& module) override {
        std::scoped_lock lock(FActiveLock);
        return FActiveModule.Get() == &module;
    }

    void RemoveModule(const Ref<IElisionModule>& module) override {
        const Ref<IElisionModule> keep = module;
        std::erase(FModules, module);
        module->ClearParser();
        std::scoped_lock lock(FActiveLock);
        if (FActiveModule == module)
            FActiveModule = nullptr;
    }

    void ThreadParse() override { ElisionParse(false); }

    /// On the parser thread, and without errors on the main thread when a page comes to the front.
    void ElisionParse(bool withoutErrors);

    /// Answers whether the page's module is new here or shows another editor now.
    bool ActivateModule(TEditView* view);

private:
    void ApplyPendingContexts();

    std::vector<Ref<IElisionModule>> FModules;
    std::mutex FActiveLock;
    Ref<IElisionModule> FActiveModule;
    std::mutex FContextsLock;
    std::deque<std::unique_ptr<TParserContext>> FParserContexts;
};

// The module

void TElisionModule::SetEditor(const Ref<IOTAEditor>& editor) {
    if (editor == FEditor)
        return;
    FEditor = editor;
    std::scoped_lock lock(FNameLock);
    FEditorFileName = editor ? editor->GetFileName() : std::string();
    FEditorSource = dynamic_cast<TEditSource*>(editor.Get());
}

TCharPos StartOf(const TElision& block) {
    return block.Range.ElisionStart;
}

/// A caret in a region is after its start and not after its end.
bool CaretInside(const TEditBuffer& buffer, const TOTARegion& region) {
    return std::ranges::any_of(buffer.Views(), [&](TEditView* view) {
        if (view->EkView.VisibleLines <= 0)
            return false;
        const TCharPos caret = EdPosToCharPos(view->EkView, view->EkView.Cursor);
        return caret > ToCharPos(region.Start) && caret <= ToCharPos(region.Stop);
    });
}

void TElisionModule::ApplyElisions(TOTARegions regions) {
    TEditBuffer* buffer = Buffer();
    if (!buffer)
        return;
    TScopedTimer timer(Format("TElisionModule.ApplyElisions - Module: %s", ExtractFileName(buffer->FileName())),
                       sCodeEditorTimers);
    TEkView& view = buffer->GetEkView();
    const TElisionArray old = GetAllElidedBlocks(view);
    std::vector<bool> matched(old.size());
    const bool treeWasPresent = IsElisionTreePresent(view);
    const bool autoCollapse = !treeWasPresent && EnvironmentOptions().AutoCollapseRegionBlocks.Value();
    TElisionArray blocks;
    blocks.reserve(regions.size());
    for (TOTARegion& region : regions) {
        TElisionDescription description{KindOf(region), std::move(region.Name)};
        if (region.RegionKind == TOTARegionKind::Region &&
            (description.BlockDesc == "\n" || description.BlockDesc == "\r"))
            description.BlockDesc = sFoldedRegion;
        const TElisionRange range{ToCharPos(region.Start), ToCharPos(region.Stop)};
        bool folded = false;
        if (!treeWasPresent) {
            // The first time the file is shown, its regions start folded.
            folded = autoCollapse && region.RegionKind == TOTARegionKind::Region && !CaretInside(*buffer, region);
        } else {
            // The folded blocks are in order of their start.
            auto index =
                static_cast<size_t>(std::ranges::lower_bound(old, range.ElisionStart, {}, StartOf) - old.begin());
            for (; index < old.size() && old[index].Range.ElisionStart == range.ElisionStart; ++index)
                if (!matched[index] && old[index].Range == range) {
                    folded = !CaretInside(*buffer, region);
                    matched[index] = folded;
                    break;
                }
        }
        blocks.push_back({range, std::move(description), folded});
    }
    // The views repaint only the rows whose fold marks changed, and all rows where lines were hidden or shown.
    ReplaceAllElisions(view, blocks);
    buffer->UpdateViews(false);
}

void TElisionModule::ApplyErrors(TReadyErrorMarks errors) {
    TEditBuffer* buffer = Buffer();
    if (!buffer)
        return;
    TScopedTimer timer(Format("TElisionModule.ApplyErrors - Module: %s", ExtractFileName(buffer->FileName())),
                       sCodeEditorTimers);
    if (ApplyErrorMarks(std::move(errors), *buffer, true))
        buffer->UpdateViews(false);
}

void TElisionModule::ClearErrorMarks() {
    // The folder stays until the next parse; the waves go at the first key.
    if (TEditBuffer* buffer = Buffer(); buffer && UpdateErrorMarks({}, *buffer, false))
        buffer->RefreshViews();
}

void TElisionModule::Modified() {
    if (!FParser || !FParser->IsActiveModule(*this))
        return;
    if (ParseThread)
        ParseThread->Modified();
    ClearErrorMarks();
}

void TElisionModule::Destroyed() {
    if (!FModule)
        return;
    const Ref<IElisionModule> keep(this);
    std::scoped_lock lock(FLock);
    FNotifier.Remove();
    FModule = nullptr;
    FModuleRegions = nullptr;
    FModuleErrors = nullptr;
    if (const Ref<IElisionParser> parser = std::exchange(FParser, nullptr))
        parser->RemoveModule(keep);
    SetEditor(nullptr);
}

// The parser

void TElisionParser::ElisionParse(bool withoutErrors) {
    if (EnvironmentOptions().Editing || IsInBatchOpenClose() || GetBackgroundCompileActive())
        return;
    const int modCount = BufferModificationCount;
    Ref<IElisionModule> module;
    {
        std::scoped_lock lock(FActiveLock);
        module = FActiveModule;
    }
    if (!module)
        return;
    try {
        module->Lock();
        TFinally unlock([&] { module->Unlock(); });
        const Ref<IOTAModuleRegions> regionSource = module->GetModuleRegions();
        if (!regionSource)
            return;  // Torn down meanwhile.
        const std::string fileName = module->GetEditorFileName();
        TScopedTimer timer(Format("TElisionParser.ElisionParse(%s) - Module: %s", withoutErrors ? "True" : "False",
                                  ExtractFileName(fileName)),
                           sCodeEditorTimers);
        // A source too large to parse gets no folds and no error marks, rather than those of an older text.
        const bool tooLarge = module->TooLargeToParse();
        TOTARegions regions;
        if (Options.EnableElisions && !tooLarge) {
            regions = regionSource->GetRegions(fileName);
            NormalizeRegions(regions);
        }
        TOTAErrors errors;
        if (const auto errorSource = module->GetModuleErrors();
            !withoutErrors && Options.ErrorInsight && errorSource && !tooLarge)
            errors = errorSource->GetErrors(fileName);
        if (BufferModificationCount != modCount)
            return ParseAgain();
        {
            std::scoped_lock lock(FContextsLock);
            FParserContexts.push_back(
                std::make_unique<TParserContext>(module, fileName, modCount, std::move(regions), std::move(errors)));
        }
    } catch (...) {
        // Half-typed source may make a module's parser fail: the next pause tries again.
        return;
    }
    if (IsMainThread())
        ApplyPendingContexts();
    else
        Post(this, [this] { ApplyPendingContexts(); });
}

void TElisionParser::ApplyPendingContexts() {
    while (true) {
        std::unique_ptr<TParserContext> context;
        {
            std::scoped_lock lock(FContextsLock);
            if (FParserContexts.empty())
                return;
            context = std::move(FParserContexts.front());
            FParserContexts.pop_front();
        }
        context->Apply();
    }
}

bool TElisionParser::ActivateModule(TEditView* view) {
    TEditBuffer* buffer = view ? view->GetEditBuffer() : nullptr;
    const Ref<IOTAModuleRegions> regions = buffer ? Supports<IOTAModuleRegions>(buffer->Module()) : nullptr;
    const Ref<IOTAModule> module = buffer ? Supports<IOTAModule>(buffer->Module()) : nullptr;
    if (!regions || !module) {
        SetActiveModule(nullptr);
        return false;
    }
    const Ref<IOTAEditor> editor = SourceEditorOf(*buffer);
    Ref<IElisionModule> found = FindModule(regions);
    const bool changed = !found || found->GetEditor() != editor;
    if (!found)
        found = New<TElisionModule>(module, regions, Supports<IOTAModuleErrors>(buffer->Module()),
                                    Ref<IElisionParser>(this));
    if (changed)
        found->SetEditor(editor);
    SetActiveModule(found);
    return changed;
}

// The hooks

/// From the end of start-up, when the main window shows with its desktop, until it is destroyed.
bool MainFormWasShown = false;

/// Follows the pages of the editor, and restarts the parser's pause at every change of a text.
class TElisionParserEditorHooks : public INTAEditServicesNotifier {
public:
    TElisionParserEditorHooks() : FParser(New<TElisionParser>()) {
        if (ParseThread)
            ParseThread->Add(FParser);
        if (FBufferEvents)
            FBufferEvents->EvEditBufferModified.Add(this, [] {
                Options.Read();
                if (ParseThread)
                    ParseThread->Modified();
            });
        Options.Read();
    }

    void EditorViewActivated(INTAEditWindow&, IOTAEditView& view) override { ViewActivated(view); }

    void EditorViewModified(INTAEditWindow&, IOTAEditView& view) override {
        FParser->ActivateModule(TEditView::Of(Ref<IInterface>(&view)));
        if (ParseThread)
            ParseThread->Modified();
    }

    void DockFormRefresh(INTAEditWindow&, TDockableForm&) override { FParser->SetActiveModule(nullptr); }

    TNotifierSlot<IOTAEditorServices> Notifier;

protected:
    void BeforeDestruction() override {
        if (FBufferEvents)
            FBufferEvents->EvEditBufferModified.Remove(this);
        if (ParseThread)
            ParseThread->Remove(FParser);
    }

private:
    /// A file that comes to the front gets its folds from the parser thread at once, and its errors from the next
    /// background parse: its text shows without waiting for its parse, which a long source or one with many errors
    /// makes take long. While the IDE starts, the files of its desktop and its command line are shown without waiting
    /// either: the parser thread finds the folds of the front one as soon as the main window is up (`ParseFront`).
    void ViewActivated(IOTAEditView& view) {
        if (!ParseThread || ParseThread->Suspended() || FActivating)
            return;
        FActivating = true;
        TFinally done([this] { FActivating = false; });
        Options.Read();
        TEditView* editView = TEditView::Of(Ref<IInterface>(&view));
        const bool changed = FParser->ActivateModule(editView);
        if (IsInBatchOpenClose())
            return;
        if (changed && MainFormWasShown)
            ParseFront();
        ParseThread->ParseNow();
    }

public:
    void ParseFront() {
        if (ParseThread && !ParseThread->Suspended())
            ParseThread->StartTask(false, [parser = FParser](IParserTask&) { parser->ElisionParse(true); });
    }

private:
    Ref<TElisionParser> FParser;
    /// Held, so that the hooks leave the event however late they end.
    Ref<IEditBufferEvents> FBufferEvents = Service<IEditBufferEvents>();
    bool FActivating = false;
};

Ref<TElisionParserEditorHooks> Hooks;
TEventBase::THandlerId MainFormCreatedHandler, MainFormShownHandler, MainFormDestroyedHandler;

}  // namespace

void NormalizeRegions(TOTARegions& regions) {
    const size_t count = regions.size();
    for (size_t i = 0; i < count; ++i) {
        TOTARegion& outer = regions[i];
        size_t k = i + 1;
        while (k < count && regions[k].Start <= outer.Stop)
            ++k;
        for (size_t j = i + 1; j < k; ++j) {
            TOTARegion& inner = regions[j];
            if (Nested(outer, inner))
                continue;
            const bool first = outer.Start <= inner.Start, touching = outer.Stop == inner.Start;
            const auto clipInner = [&] { (first ? inner.Stop : inner.Start) = first ? outer.Stop : outer.Start; };
            if (KindOf(outer) != KindOf(inner)) {
                if (KindOf(outer) < 2)
                    (first ? outer.Stop : outer.Start) = first ? inner.Stop : inner.Start;
                else
                    clipInner();
            } else if (touching) {
                if (outer.RegionKind == TOTARegionKind::If || outer.Stop.CharIndex <= 0)
                    outer.Stop = {outer.Stop.Line - 1, -1};
                else
                    --outer.Stop.CharIndex;
            } else {
                clipInner();
            }
        }
    }
}

void RegisterElisionParser() {
    const auto services = Service<IOTAEditorServices>();
    if (Hooks || !services)
        return;
    Hooks = New<TElisionParserEditorHooks>();
    Hooks->Notifier.Add(services, Hooks);
}

void UnregisterElisionParser() {
    MainFormWasShown = false;
    if (!Hooks)
        return;
    Hooks->Notifier.Remove();
    Hooks = nullptr;
}

void InitElisionParser() {
    MainFormCreatedHandler = MainFormCreated().Add(RegisterElisionParser);
    MainFormShownHandler = MainFormShown().Add([] {
        MainFormWasShown = true;
        if (Hooks)
            Hooks->ParseFront();
    });
    MainFormDestroyedHandler = MainFormDestroyed().Add(UnregisterElisionParser);
}

void DoneElisionParser() {
    MainFormCreated().Remove(MainFormCreatedHandler);
    MainFormShown().Remove(MainFormShownHandler);
    MainFormDestroyed().Remove(MainFormDestroyedHandler);
    UnregisterElisionParser();
    DoneErrorInsite();
}

}  // namespace tavrin
