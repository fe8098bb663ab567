#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

#include "plugin-api/DesignIntf.h"
#include "plugin-api/EditorSubViews.h"

inline namespace dravel {
struct IOTAModule;
struct IOTAStructureContext;
}  // namespace dravel

/// The "Design" tab of the edit windows: a unit that has a form shows it there, in place of its code.
namespace pellam {

class TEditorFormDesigner;

/// What shows one designed form in the frame of an edit window. Every wrapper is in one list, in the order they
/// were made; the sub-view finds the one for a module or a frame in it.
class TEditorFormDesignerWrapper : public virtual TObject {
public:
    TEditorFormDesignerWrapper();
    ~TEditorFormDesignerWrapper() override;

    virtual void DisplayDesigner(TEditorFormDesigner& frame) = 0;
    virtual void HideDesigner() = 0;
    virtual bool IsModule(const Ref<IOTAModule>& module) = 0;
    /// Whether its designer sits in that frame now.
    virtual bool IsChildView(const TEditorFormDesigner& frame) = 0;
    virtual TEditState GetEditState() = 0;
    virtual bool EditAction(TEditAction action) = 0;
    virtual Ref<IOTAStructureContext> GetStructureViewContext() = 0;
};

/// Whether the root is the form of that module: the module's designer side, or the unit beside its form file.
bool DesignsModule(IRoot& root, IOTAModule& module);

/// Null before the sub-view is registered and after it is unregistered.
const std::vector<TEditorFormDesignerWrapper*>* EditorFormDesignerWrappers();

/// Shows the design surface of one root.
class TRootDesignerWrapper : public TEditorFormDesignerWrapper {
public:
    explicit TRootDesignerWrapper(Ref<IRoot> root) : FRoot(std::move(root)) {}
    ~TRootDesignerWrapper() override;

    const Ref<IRoot>& Root() const { return FRoot; }

    void DisplayDesigner(TEditorFormDesigner& frame) override;
    void HideDesigner() override;
    bool IsModule(const Ref<IOTAModule>& module) override;
    bool IsChildView(const TEditorFormDesigner& frame) override;
    TEditState GetEditState() override;
    bool EditAction(TEditAction action) override;
    Ref<IOTAStructureContext> GetStructureViewContext() override;

private:
    Ref<IRoot> FRoot;
    TWeak<TEditorFormDesigner> FFrame;
    /// What it put in the frame: a closed or dormant designer has no surface to ask for.
    QPointer<QWidget> FSurface;
};

/// Registers the "Design" sub-view, and makes a wrapper for each root that a designer opens.
void InternalRegister();
void InternalUnRegister();

/// F12 with the embedded designer: between "Code" and "Design" of the top edit window. Answers false when that
/// window has no "Design" tab for what it shows.
bool ToggleEmbeddedDesigner();
/// Brings the "Design" tab of the top edit window to the front. Answers false when that window has none for what it
/// shows.
bool ShowEmbeddedDesigner();
/// Whether the top edit window shows the module's "Design" tab.
bool EmbeddedDesignerShows(const Ref<IOTAModule>& module);
/// Turns the top edit window from the module's "Design" tab to its "Code", where it shows that tab.
void ShowCodeInPlaceOfDesign(const Ref<IOTAModule>& module);

inline constexpr char FormDesignerViewIdentifier[] = "Quorvel.FormDesignerView";

}  // namespace pellam
