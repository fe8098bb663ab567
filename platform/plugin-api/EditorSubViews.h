#pragma once

#include <limits>
#include <string>

#include "base/Interfaces.h"
#include "plugin-api/EditHandler.h"

class QWidget;

inline namespace dravel {

/// A further view of a file, such as its form or its history, with a tab beside "Code" in every edit window.
/// `context` stands for the file's module. `view` is the sub-view's frame in that window, or else the editor control.
struct INTACustomEditorSubView : virtual IInterface {
    virtual std::string GetViewIdentifier() = 0;
    virtual std::string GetCaption() { return {}; }
    /// Tabs are in rising order of it.
    virtual int GetPriority() { return std::numeric_limits<int>::max(); }
    virtual bool GetCanCloneView() { return true; }
    /// Whether the module gets this view.
    virtual bool Handles(const Ref<IInterface>& /*context*/) { return false; }

    /// Makes the frame for one window, which then owns it. Null for a sub-view that has none.
    virtual QWidget* CreateFrame() { return nullptr; }
    virtual void FrameCreated(QWidget* /*frame*/) {}

    /// An empty context says that it shows nothing now.
    virtual void Display(const Ref<IInterface>& /*context*/, QWidget* /*view*/) {}
    virtual void Hide(const Ref<IInterface>& /*context*/, QWidget* /*view*/) {}
    virtual void ViewClosed(const Ref<IInterface>& /*context*/, QWidget* /*view*/) {}

    virtual TEditState GetEditState(const Ref<IInterface>& /*context*/, QWidget* /*view*/) { return {}; }
    virtual bool EditAction(const Ref<IInterface>& /*context*/, TEditAction, QWidget* /*view*/) { return false; }
};

/// A sub-view that has a structure of its own for the structure view.
struct IOTACustomEditorSubViewStructure : virtual IInterface {
    virtual Ref<IInterface> GetStructureContext(const Ref<IInterface>& context, QWidget* frame) = 0;
    virtual std::string GetStructureType(const Ref<IInterface>& context, QWidget* frame) = 0;
};

}  // namespace dravel
