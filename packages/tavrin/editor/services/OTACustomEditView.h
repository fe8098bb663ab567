/*
 * Declares the page that lets an editor window treat a plug-in's view like its own pages. Most
 * questions go straight to the view, while the page itself keeps the view's widget and its place
 * in the window. The static methods hold the registry of view kinds and find the page of a given
 * view.
 */
#pragma once

#include <QPointer>
#include <QWidget>

#include "plugin-api/EditorServices.h"
#include "tavrin/editor-core/views/CustomEditView.h"

namespace tavrin {

/// The page of an editor window that holds a plug-in's view.
class TOTACustomEditView : public TCustomEditView {
public:
    // The widget does not exist yet; AfterConstruction asks the view for it.
    TOTACustomEditView(IEditWindow* window, Ref<INTACustomEditorView> view)
        : TCustomEditView(window, nullptr), FView(std::move(view)) {}

    static void RegisterEditorView(std::string_view viewIdentifier, TRecreateEditorViewFunc recreate);
    static void UnRegisterEditorView(std::string_view viewIdentifier);
    /// The page that holds the view, in whichever window, or null.
    static TOTACustomEditView* Find(const Ref<INTACustomEditorView>& view);

    std::string GetCaption() override { return FView->GetEditorWindowCaption(); }
    std::string GetTabText() override { return FView->GetCaption(); }
    std::string GetTabHintText() override { return FView->GetTabHintText(); }
    int GetImageIndex() override { return FView->GetImageIndex(); }
    // There is one tab, with code 0, which is why SelectView ignores its code and the saved child
    // index is 0.
    std::vector<TViewTabName> GetViewTabNames() override { return {{GetTabText(), 0}}; }
    std::vector<TViewStatusPanel> GetStatusPanels() override;
    Ref<IInterface> GetStructureContext() override;
    std::string GetStructureType() override;
    // Null before AfterConstruction has run and after the widget is gone.
    QWidget* GetViewObject() override { return FFrame; }

    void SelectView(int code) override;
    void DeselectView() override;
    int GetSavedChildIndex() override { return 0; }
    TEditState GetEditState() override { return FView->GetEditState(); }
    bool EditAction(TEditAction action) override { return FView->EditAction(action); }
    bool GetCanCloneView() override { return FView->GetCanCloneView(); }
    TCustomEditView* CloneEditView(IEditWindow& window) override;

    void Close() override;
    bool CloseAllCalled() override { return FView->CloseAllCalled(); }
    void SaveViewState(TCustomIniFile& desktop, std::string_view section) override;

protected:
    void AfterConstruction() override;
    void BeforeDestruction() override;

private:
    static std::vector<TWeak<TOTACustomEditView>> Pages();

    // Stays the same for the page's whole life, so Find can tell pages apart by it.
    const Ref<INTACustomEditorView> FView;
    // Qt clears it when the widget is deleted elsewhere, for instance along with its parent, so
    // BeforeDestruction does not touch a widget that is gone.
    QPointer<QWidget> FFrame;
};

}  // namespace tavrin
