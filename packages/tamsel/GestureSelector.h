#pragma once

#include "plugin-api/DesignIntf.h"
#include "ui/Forms.h"
#include "tamsel/GestureModel.h"

class QTreeWidget;
class QTreeWidgetItem;

inline namespace tessel {
class TActionList;
}

namespace tamsel {

class TGesturePreviewPane;

/// "Select Gestures": the gestures a control may react to, ticked where it does, with a picture of each. Follows the
/// designer: refills when the form changes, and closes when the control or its designer goes.
class TGestureSelectorForm : public TForm {
public:
    TGestureSelectorForm(Ref<IDesignComponent> control, Ref<IDesigner> designer);
    ~TGestureSelectorForm() override;

    const Ref<IDesignComponent>& Control() const { return FControl; }
    const Ref<IDesigner>& Designer() const { return FDesigner; }
    QTreeWidget* List() const { return FList; }
    TActionList& Actions() const { return *FActions; }
    TGesturePreviewPane* Preview() const { return FPreview; }

    /// Reads the control's gestures and the manager's anew.
    void Refill();
    void CheckAll(bool checked);
    /// The Object Inspector set the action of the selected row's gesture: an action for a gesture the control does
    /// not react to yet ticks it. Throws for a name that is no action of the form.
    void GestureItemChanged(int id, std::string_view action);
    /// The action the gesture has for the control, or that it was given while unticked.
    std::string GestureAction(int id) const;

protected:
    /// Active, the preview shows how the selected gesture is drawn; inactive, it holds still.
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct TNotification;
    /// Gives the Object Inspector back to the control, when the window had taken it.
    void ClearInspectorLink();
    void RowChanged(QTreeWidgetItem* row);
    void SelectionChanged();
    const TGestureItem* RowGesture(const QTreeWidgetItem* row) const;

    Ref<IDesignComponent> FControl;
    Ref<IDesigner> FDesigner;
    TGestureItems FCustom, FStandard;
    bool FUpdating = false;
    /// The Object Inspector shows a row's gesture.
    bool FSelectionChanged = false;
    int FNotification = -1;
    TActionList* FActions;
    QTreeWidget* FList;
    TGesturePreviewPane* FPreview;
};

}  // namespace tamsel
