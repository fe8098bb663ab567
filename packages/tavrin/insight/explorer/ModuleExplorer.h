#pragma once

#include <atomic>
#include <functional>
#include <vector>

#include "plugin-api/StructureView.h"
#include "tavrin/editor-core/views/ExplorerIntf.h"

/// The framework through which a personality shows the structure of open modules: a controller that pairs every open
/// editor with its explorer model and parses the models on the parser thread, and the base of the contexts of the
/// class structure view. A personality derives both.
namespace tavrin {

/// Pairs each editor with its model. Its list changes only under the parser thread's lock, which the parser thread
/// holds while it walks the list; everything but the background parse runs on the main thread.
class TModuleExplorer : public IExplorerController {
public:
    Ref<IGraphModel> ModuleChanged(const Ref<IExplorerEditor>& editor) override;
    void ModuleModified(const Ref<IExplorerEditor>& editor) override;
    void ModelNodeFocused(const Ref<IExplorerEditor>&, const Ref<IGraphModel>&, const Ref<IGraphLocation>&) override {}
    void ModuleCaretChanged(const Ref<IExplorerEditor>&) override {}
    void ExplorerVisibleChanged(const Ref<IExplorerEditor>& editor, bool visible) override;
    void EditorClosed(const Ref<IExplorerEditor>& editor) override;
    void Navigate(const Ref<IExplorerEditor>& editor) override;
    void CompleteClass(const Ref<IExplorerEditor>& editor) override;
    void ShowSource(const Ref<IExplorerEditor>& editor, const Ref<IGraphModel>& model,
                    const Ref<IGraphLocation>& location) override;

    /// The model of a known editor, or nothing.
    Ref<IInterface> FindModel(const Ref<IExplorerEditor>& editor) const;
    /// Every model, in the order in which their editors came.
    std::vector<Ref<IInterface>> Models() const;
    bool Parsing() const { return FParsing; }

    /// The background parse of every controller. Parser thread, under its lock.
    static void ParseAll();

protected:
    void AfterConstruction() override;
    void BeforeDestruction() override;

    /// A new, empty model: one that supports IGraphModel and IModuleExplorer, and IParsedExplorer when it is to be
    /// parsed in the background.
    virtual Ref<IInterface> CreateModel() = 0;

private:
    struct TEntry {
        Ref<IExplorerEditor> Editor;
        Ref<IInterface> Model;
        /// The model takes part in background parsing.
        bool Parse = true;
    };

    std::vector<TEntry>::const_iterator Find(const Ref<IExplorerEditor>& editor) const;
    void MoveEditor(IExplorerEditor& editor, const std::function<TEditorPosition(IModuleExplorer&, ISource&, int)>& op);
    /// False when the parse was cancelled.
    bool ParseModels();

    std::vector<TEntry> FEntries;
    std::atomic<bool> FParsing = false;
};

/// The node's source place, or its nearest ancestor's; the top line comes from up the chain when the node has none.
/// False when nobody has a place.
bool FindSourcePosition(const Ref<IGraphLocation>& location, int& top, int& position);

/// The base of the contexts that the class structure view shows, with its three-button toolbar. After a rebuild the
/// view applies each node's own expanded, selected and focused state.
class TClassExplorer : public IOTAStructureContext,
                       public IOTAStructureNodeStatePreserver,
                       public IOTAStructureContextToolbar,
                       public IClassExplorerController {
public:
    TClassExplorer();

    // IClassExplorerController
    void EditViewModified(const Ref<IOTAEditView>& editView) override;
    void ProjectModified() override;
    void ModelNodeSelected(const Ref<IOTAStructureNode>&) override {}
    void ModelDetailNodeSelected(const Ref<IOTAStructureNode>&) override {}
    void SetDisplayOrder(TClassExplorerDisplayOrder order) override { FDisplayOrder = order; }
    TClassExplorerDisplayOrder GetDisplayOrder() override { return FDisplayOrder; }
    void Navigate(const Ref<IOTAModule>&, int) override {}
    Ref<IOTAStructureContext> GetContext() override { return this; }
    void Repopulate() override {}

    // IOTAStructureContext
    std::string GetContextIdent() override { return "BaseClassExplorerContext"; }
    std::string GetStructureType() override { return "ClassView.StructureType"; }
    bool SameContext(const Ref<IOTAStructureContext>&) override { return false; }

    // IOTAStructureNodeStatePreserver
    TOTANodePreservationMode GetNodePreservationMode() override { return TOTANodePreservationMode::ByNode; }
    void PreserveNodeStates() override {}
    void RestoreNodeState(const Ref<IOTAStructureNode>&) override {}

    // IOTAStructureContextToolbar
    int GetButtonCount() override { return 3; }
    std::string GetButtonCaption(int index) override;
    bool GetButtonEnabled(int index) override { return index != FCurrentButton; }
    bool GetButtonEnableDropDown(int) override { return false; }
    bool GetButtonHasDropDown(int) override { return false; }
    std::string GetButtonHint(int index) override;
    int GetButtonImageIndex(int index) override { return FToolbarImageOffset + index; }
    Ref<IOTAStructureNodeMenuItem> GetButtonMenu(int) override { return {}; }
    bool GetButtonSeparator(int) override { return false; }
    bool GetButtonVisible(int) override { return true; }
    void Invoke(int index) override;

protected:
    int FCurrentButton = 0;
    int FToolbarImageOffset = 0;
    TClassExplorerDisplayOrder FDisplayOrder = cdoAscending;
};

void InitModuleExplorer();
void DoneModuleExplorer();

}  // namespace tavrin
