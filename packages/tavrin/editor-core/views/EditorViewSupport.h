#pragma once

#include <vector>

#include "base/Event.h"
#include "plugin-api/EditorSubViews.h"

inline namespace dravel {
struct IDesignComponent;
struct IDesigner;
struct IOTAFormEditor;
struct IOTAModule;
}

/// The sub-views that every edit window offers beside the code.
namespace tavrin {

class TCustomEditView;

/// A sub-view without a frame, which shows its content as a page in the window's own editor control.
struct INTACustomEditorEditSubView : virtual INTACustomEditorSubView {
    virtual TCustomEditView* GetEditView(const Ref<IInterface>& context, QWidget* view) = 0;
    virtual bool GetIsReadOnly() = 0;
};

/// Answers the handle to unregister it by. It also goes with the package that registers it.
int RegisterEditorSubView(Ref<INTACustomEditorSubView> subView);
void UnregisterEditorSubView(int handle);
/// In the order of registering.
std::vector<Ref<INTACustomEditorSubView>> RegisteredEditorSubViews();

/// The comings and goings of sub-views, which editor-core offers as `Service<IEditorSubViewRegistry>()` while it exists.
struct IEditorSubViewRegistry : virtual IInterface {
    /// Sent after a sub-view is added, and before one is removed.
    TEvent<const Ref<INTACustomEditorSubView>&> EvRegistered, EvUnregistered;
};

/// What stands behind the context that a sub-view is given; empty when there is no such thing.
Ref<IOTAModule> ContextToModule(const Ref<IInterface>& context);
std::string ContextToFilename(const Ref<IInterface>& context);
/// The first of the module's files that is a form.
Ref<IOTAFormEditor> ContextToFormEditor(const Ref<IInterface>& context);
/// The designer of that form, also while it is dormant.
Ref<IDesigner> ContextToDesigner(const Ref<IInterface>& context);
/// Empty while the form is dormant.
Ref<IDesignComponent> ContextToRootComponent(const Ref<IInterface>& context);
/// Brings a dormant form back to life; answers whether it was dormant.
bool ContextResurrect(const Ref<IInterface>& context);

/// Offers IEditorSubViewRegistry.
void InitEditorViewSupport();
void DoneEditorViewSupport();

}  // namespace tavrin
