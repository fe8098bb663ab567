#pragma once

#include "base/Interfaces.h"

inline namespace kiriv {
struct IGraphLocation;
struct IGraphModel;
}  // namespace kiriv
inline namespace dravel {
struct IOTAEditView;
struct IOTAModule;
struct IOTAStructureContext;
struct IOTAStructureNode;
}  // namespace dravel

/// What a language personality's module explorer and the editor tell each other. The explorer shows the structure of
/// an open source as a tree, which a parse on the parser thread keeps up to date.
namespace tavrin {

struct ISource;
struct IUnitUpdater;

/// Where to move an editor. A 0 leaves that part alone: no caret move, or no scrolling.
struct TEditorPosition {
    /// The character position of the caret.
    int Caret = 0;
    /// The position to show on the top line.
    int Top = 0;
    /// How many columns further along its line the caret goes, past the line's end if need be: where the first
    /// statement of an empty body is typed.
    int Columns = 0;
};

/// The editor of a source module, as the explorer sees it.
struct IExplorerEditor : virtual IInterface {
    /// The text that the editor shows, and the view whose caret it moves.
    virtual Ref<ISource> GetExplorerSource() = 0;
    /// The caret's character position.
    virtual int GetCurrentPos() = 0;
    /// Shows the place, with `top` on the top line unless it is 0.
    virtual void ShowPosition(int top, int position) = 0;
};

/// A personality's controller of module explorers: the editor hands it its events.
struct IExplorerController : virtual IInterface {
    /// The editor shows a module, perhaps a new one. Answers the explorer model of the editor.
    virtual Ref<IGraphModel> ModuleChanged(const Ref<IExplorerEditor>& editor) = 0;
    virtual void ModuleModified(const Ref<IExplorerEditor>& editor) = 0;
    virtual void ModelNodeFocused(const Ref<IExplorerEditor>& editor, const Ref<IGraphModel>& model,
                                  const Ref<IGraphLocation>& location) = 0;
    virtual void ModuleCaretChanged(const Ref<IExplorerEditor>& editor) = 0;
    /// Whether a view shows the editor's structure, so that a background parse is worth its while.
    virtual void ExplorerVisibleChanged(const Ref<IExplorerEditor>& editor, bool visible) = 0;
    virtual void EditorClosed(const Ref<IExplorerEditor>& editor) = 0;
    /// Moves from a declaration to its implementation and back.
    virtual void Navigate(const Ref<IExplorerEditor>& editor) = 0;
    virtual void CompleteClass(const Ref<IExplorerEditor>& editor) = 0;
    /// Shows the source place of the node, or of its nearest ancestor that has one.
    virtual void ShowSource(const Ref<IExplorerEditor>& editor, const Ref<IGraphModel>& model,
                            const Ref<IGraphLocation>& location) = 0;
};

/// The order in which the class structure view shows classes.
enum TClassExplorerDisplayOrder {
    /// The most-derived classes are the roots.
    cdoAscending,
    /// The base classes are the roots.
    cdoDescending,
    /// Classes under the classes that they are declared in.
    cdoNested,
};

/// A context of the class structure view, as its window and the editor drive it.
struct IClassExplorerController : virtual IInterface {
    virtual void EditViewModified(const Ref<IOTAEditView>& editView) = 0;
    virtual void ProjectModified() = 0;
    virtual void ModelNodeSelected(const Ref<IOTAStructureNode>& node) = 0;
    virtual void ModelDetailNodeSelected(const Ref<IOTAStructureNode>& node) = 0;
    virtual void SetDisplayOrder(TClassExplorerDisplayOrder order) = 0;
    virtual TClassExplorerDisplayOrder GetDisplayOrder() = 0;
    virtual void Navigate(const Ref<IOTAModule>& module, int line) = 0;
    virtual Ref<IOTAStructureContext> GetContext() = 0;
    /// Builds the nodes anew, in the current display order.
    virtual void Repopulate() = 0;
};

/// The explorer model of one editor. Main thread.
struct IModuleExplorer : virtual IInterface {
    /// Completes the class at the place, and answers where the caret goes.
    virtual TEditorPosition CompleteClass(ISource& source, int position) = 0;
    /// The implementation that belongs to the declaration at the place, or the other way round.
    virtual TEditorPosition Navigate(ISource& source, int position) = 0;
    /// Binds the model to the text that the editor shows.
    virtual void SetSource(const Ref<ISource>& source) = 0;
    /// With which nodes change the source.
    virtual Ref<IUnitUpdater> GetUnitUpdater() = 0;
    /// Whether the node's "New" command is enabled.
    virtual bool CanNewItem(const Ref<IGraphLocation>& node) = 0;
    /// Adds a placeholder item below the node, for the user to name; nothing when it cannot.
    virtual Ref<IGraphLocation> NewItem(const Ref<IGraphLocation>& node) = 0;
};

/// Moves the editor's caret, and its top line when the position has one; a position without a caret does nothing.
void MoveEditor(ISource& source, const TEditorPosition& position);

/// A model that a background parse keeps up to date.
struct IParsedExplorer : virtual IInterface {
    /// Reads the module's symbols anew. Runs on the parser thread, under its lock.
    virtual void Parse() = 0;
    /// The module's text or its project changed. Main thread.
    virtual void Modified() = 0;
};

}  // namespace tavrin
