/*
 * Pairs open editors with explorer models, has the parser thread parse those models, and turns
 * model positions into caret moves. Editor events arrive on the main thread, tell the parser
 * thread that sources changed, and then update the entry list or the model. The parser thread
 * comes back through one registered parser object that walks every live controller and its
 * entries. Both sides meet at the parse lock, which guards the controller list and each
 * controller's entries. The class structure view's toolbar logic, also here, maps a button to a
 * display order and rebuilds the tree.
 */
#include "tavrin/insight/explorer/ModuleExplorer.h"

#include <algorithm>

#include "base/Scope.h"
#include "controls/GraphModel.h"
#include "plugin-api/Services.h"
#include "tavrin/insight/explorer/ParserNodes.h"
#include "tavrin/editor-core/buffer/Source.h"
#include "tavrin/services/parser/ParserThread.h"
#include "ui/Images.h"

namespace tavrin {

namespace {

/// Every live controller. Changed only under the parser thread's lock.
std::vector<TModuleExplorer*> ExplorerList;

// The parser thread's single entry into this code: one object serves all controllers, so
// controllers come and go without registering with the thread themselves.
class TModuleExplorerParseThreadParser : public IParseThreadParser {
public:
    void ThreadParse() override { TModuleExplorer::ParseAll(); }
};

Ref<IParseThreadParser> Parser;

// Does nothing while there is no parser thread, so the editor events can call it unconditionally.
void ModifiedSources() {
    if (ParseThread)
        ParseThread->Modified();
}

}  // namespace

void TModuleExplorer::AfterConstruction() {
    const TParseLock lock;
    ExplorerList.push_back(this);
}

// Leaving the list under the lock means that ParseAll, which runs under the same lock, cannot be
// inside this controller while its entries go.
void TModuleExplorer::BeforeDestruction() {
    const TParseLock lock;
    std::erase(ExplorerList, this);
    FEntries.clear();
}

// Walks from the newest controller to the oldest. A cancelled parse ends the whole walk, not just
// the current controller's part.
void TModuleExplorer::ParseAll() {
    for (auto i = std::ssize(ExplorerList) - 1; i >= 0; --i)
        if (!ExplorerList[i]->ParseModels())
            return;
}

// FParsing is reset on both ways out, the cancelled one included.
bool TModuleExplorer::ParseModels() {
    FParsing = true;
    const TFinally done([this] { FParsing = false; });
    for (auto i = std::ssize(FEntries) - 1; i >= 0; --i) {
        if (!FEntries[i].Parse)
            continue;
        // Asked before each model, so a cancel takes effect between models here, and those already
        // parsed in this pass keep their results.
        if (TParseThread::GetCancelState())
            return false;
        if (auto parsed = Supports<IParsedExplorer>(FEntries[i].Model))
            parsed->Parse();
    }
    return true;
}

// Takes no lock: the list changes on the main thread, where the callers run too, and the parser
// thread merely reads it.
std::vector<TModuleExplorer::TEntry>::const_iterator TModuleExplorer::Find(const Ref<IExplorerEditor>& editor) const {
    return std::ranges::find_if(FEntries, [&](const TEntry& entry) { return entry.Editor == editor; });
}

Ref<IInterface> TModuleExplorer::FindModel(const Ref<IExplorerEditor>& editor) const {
    const auto entry = Find(editor);
    return entry != FEntries.end() ? entry->Model : nullptr;
}

std::vector<Ref<IInterface>> TModuleExplorer::Models() const {
    std::vector<Ref<IInterface>> models;
    for (const auto& entry : FEntries)
        models.push_back(entry.Model);
    return models;
}

// A repeated call for a known editor keeps its model and just sets the source again. A new model
// is created before the lock is taken, so a running parse is not held up by that, and its entry
// starts with Parse on.
Ref<IGraphModel> TModuleExplorer::ModuleChanged(const Ref<IExplorerEditor>& editor) {
    ModifiedSources();
    Ref<IInterface> model = FindModel(editor);
    if (!model) {
        model = CreateModel();
        const TParseLock lock;
        FEntries.push_back({editor, model});
    }
    As<IModuleExplorer>(model)->SetSource(editor->GetExplorerSource());
    return Supports<IGraphModel>(model);
}

void TModuleExplorer::ModuleModified(const Ref<IExplorerEditor>& editor) {
    ModifiedSources();
    if (auto parsed = Supports<IParsedExplorer>(FindModel(editor)))
        parsed->Modified();
}

void TModuleExplorer::ExplorerVisibleChanged(const Ref<IExplorerEditor>& editor, bool visible) {
    const auto entry = Find(editor);
    if (entry == FEntries.end())
        return;
    const TParseLock lock;
    // Find gives a const iterator, so the entry is reached again by its index to be written.
    FEntries[entry - FEntries.begin()].Parse = visible;
}

void TModuleExplorer::EditorClosed(const Ref<IExplorerEditor>& editor) {
    const auto entry = Find(editor);
    if (entry == FEntries.end())
        return;
    Ref<IInterface> model = entry->Model;  // Released after the lock, where it cannot meet a parse.
    const TParseLock lock;
    FEntries.erase(entry);
}

void TModuleExplorer::MoveEditor(IExplorerEditor& editor,
                                 const std::function<TEditorPosition(IModuleExplorer&, ISource&, int)>& op) {
    auto explorer = Supports<IModuleExplorer>(FindModel(&editor));
    auto source = editor.GetExplorerSource();
    if (!explorer || !source)
        return;
    TEditorPosition position;
    {
        // Stops a parse that reads the model; the wait serves the calls that the parser thread hands over.
        const TParseLock lock;
        position = op(*explorer, *source, editor.GetCurrentPos());
    }
    // Runs after the lock is released, with the position computed under it. The qualified name is
    // needed because the member function of the same name hides the free one.
    tavrin::MoveEditor(*source, position);
}

void TModuleExplorer::Navigate(const Ref<IExplorerEditor>& editor) {
    if (editor)
        MoveEditor(*editor, [](IModuleExplorer& explorer, ISource& source, int place) {
            return explorer.Navigate(source, place);
        });
}

void TModuleExplorer::CompleteClass(const Ref<IExplorerEditor>& editor) {
    if (editor)
        MoveEditor(*editor, [](IModuleExplorer& explorer, ISource& source, int place) {
            return explorer.CompleteClass(source, place);
        });
}

// A position of 0 counts as none, and then the parent's answer replaces both values. A node with a
// position but no top line keeps its position and borrows the top: with position 120 and top 0
// under a parent with position 90 and top 40, the result is top 40, position 120. Top stays 0 when
// no ancestor supplies one, and the answer is still true.
bool FindSourcePosition(const Ref<IGraphLocation>& location, int& top, int& position) {
    top = position = 0;
    if (!location)
        return false;
    if (auto positioning = Supports<IPositioning>(location))
        positioning->GetPosition(top, position);
    if (position == 0)
        return FindSourcePosition(location->GetParent(), top, position);
    if (top == 0) {
        int parentPosition = 0;
        FindSourcePosition(location->GetParent(), top, parentPosition);
    }
    return true;
}

void TModuleExplorer::ShowSource(const Ref<IExplorerEditor>& editor, const Ref<IGraphModel>&,
                                 const Ref<IGraphLocation>& location) {
    // An editor that is unknown here, or a location without a place anywhere up its chain, leaves
    // the editor as it is.
    int top = 0, position = 0;
    if (editor && Find(editor) != FEntries.end() && FindSourcePosition(location, top, position))
        editor->ShowPosition(top, position);
}

TClassExplorer::TClassExplorer() {
    auto view = Service<IOTAClassStructureView>();
    if (!view)
        return;
    bool first = true;
    // The icons must be added in button order and get consecutive indexes, as GetButtonImageIndex
    // adds the button's index to the first one: with a first index of 12, button 2 shows image 14.
    for (const char* icon : {"structure-derived-to-base", "structure-base-to-derived", "view-list-tree"}) {
        const int index = view->AddIconImage(ThemeIcon(icon), TOTAClassViewImages::NodeImages);
        if (std::exchange(first, false))
            FToolbarImageOffset = index;
    }
}

void TClassExplorer::EditViewModified(const Ref<IOTAEditView>&) {
    ModifiedSources();
    // This base does not implement IParsedExplorer itself; a derived context that does is told of
    // the change.
    if (auto parsed = Supports<IParsedExplorer>(this))
        parsed->Modified();
}

void TClassExplorer::ProjectModified() {
    ModifiedSources();
    if (auto parsed = Supports<IParsedExplorer>(this))
        parsed->Modified();
}

std::string TClassExplorer::GetButtonCaption(int index) {
    static const char* const Captions[] = {"Derived to Base", "Base to Derived", "Nested"};
    return index >= 0 && index < 3 ? Captions[index] : "";
}

std::string TClassExplorer::GetButtonHint(int index) {
    static const char* const Hints[] = {"Show most-derived classes as root nodes", "Show base classes as root nodes",
                                        "Show nested class structure"};
    return index >= 0 && index < 3 ? Hints[index] : "";
}

void TClassExplorer::Invoke(int index) {
    auto view = Service<IOTAClassStructureView>();
    if (!view)
        return;
    FCurrentButton = index;
    // In the order of the captions: button 1, "Base to Derived", selects cdoDescending.
    static const TClassExplorerDisplayOrder Orders[] = {cdoAscending, cdoDescending, cdoNested};
    if (index >= 0 && index < 3)
        FDisplayOrder = Orders[index];
    view->BeginUpdate();
    {
        // Ends the update even if Repopulate throws, and before the view is told that the
        // structure changed.
        const TFinally end([&] { view->EndUpdate(); });
        Repopulate();
    }
    view->StructureChanged(false);
}

void InitModuleExplorer() {
    Parser = New<TModuleExplorerParseThreadParser>();
    if (ParseThread)
        ParseThread->Add(Parser);
}

void DoneModuleExplorer() {
    if (ParseThread && Parser)
        ParseThread->Remove(Parser);
    // Let go after the removal, which needs the same reference that was added.
    Parser = nullptr;
}

}  // namespace tavrin
