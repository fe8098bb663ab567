#pragma once

#include <string>

#include "form-designer/properties/PropEdits.h"
#include "plugin-api/DesignEditors.h"
#include "plugin-api/PropInsp.h"
#include "tamsel/GestureModel.h"

/// The rows that the Object Inspector shows of a control's gestures, which no object publishes: under Touch a
/// "Gestures" row, whose children are the groups "Custom" and "Standard", whose children are the gestures, each with
/// a check box, a picture of its path and a drop-down of the action it fires.
namespace tamsel {

/// Adds the "Gestures" row below a control's expanded Touch.
class TTouchManagerPropertyFilter : public TSelectionEditor, public ISelectionPropertyFilter {
public:
    using TSelectionEditor::TSelectionEditor;
    void FilterProperties(const TPersistentList& selection, TIPropertyArray& properties) override;
};

/// A row that stands for no property: read-only, without value, children or dialog unless it says otherwise. Its
/// kind is none of the published ones, so that it stays on the Properties page.
class TCustomSyntheticProperty : public IProperty, public IPropertyKind {
public:
    explicit TCustomSyntheticProperty(Ref<IDesigner> designer) : FDesigner(std::move(designer)) {}
    const Ref<IDesigner>& GetDesigner() const { return FDesigner; }

    TPropertyKind GetKind() override { return TPropertyKind::Other; }

    TPropertyAttributes GetAttributes() override { return TPropertyAttribute::ReadOnly; }
    std::optional<std::string> GetEditValue() override { return GetValue(); }
    std::string GetValue() override { return {}; }

protected:
    /// The designer hears that the form changed, and the inspector reads the rows again.
    void Modified();

private:
    Ref<IDesigner> FDesigner;
};

class TGesturesProperty : public TCustomSyntheticProperty {
public:
    /// Throws "No control selected" when the designer's selection starts with no control.
    explicit TGesturesProperty(Ref<IDesigner> designer);

    std::string GetName() override { return "Gestures"; }
    TPropertyAttributes GetAttributes() override;
    std::string GetValue() override;
    /// Opens the gesture selector of the control.
    void Edit() override;
    TIPropertyArray GetProperties() override;

private:
    Ref<IDesignComponent> FControl;
};

/// A group of gestures: "Custom" (recorded and registered) or "Standard".
class TGestureListProperty : public TCustomSyntheticProperty {
public:
    TGestureListProperty(Ref<IDesigner> designer, Ref<IDesignComponent> control, TGestureItems gestures,
                         std::vector<TGestureType> types, std::string name);

    std::string GetName() override { return FName; }
    TPropertyAttributes GetAttributes() override;
    /// The names of the control's gestures of the group: "[Left,Check]".
    std::string GetValue() override;
    TIPropertyArray GetProperties() override;

private:
    Ref<IDesignComponent> FControl;
    TGestureItems FGestures;
    std::vector<TGestureType> FTypes;
    std::string FName;
};

/// One gesture: ticked when the control reacts to it; its value is the action that it fires.
class TGestureProperty : public TCustomSyntheticProperty,
                         public IProperty80,
                         public ICustomPropertyDrawing80,
                         public ICustomPropertyMessage {
public:
    TGestureProperty(Ref<IDesigner> designer, Ref<IDesignComponent> control, TGestureItem gesture);

    const TGestureItem& Gesture() const { return FGesture; }
    bool GetChecked();
    void SetChecked(bool checked);
    /// An action for an unchecked gesture checks it first. Empty takes the action away.
    void SetAction(const std::string& action);
    /// Makes an action of the class in the form's action list, in the category ("(No Category)" for none), and
    /// answers its name; what fails on the way leaves no action behind.
    std::string CreateAction(std::string_view category, std::string_view actionClass, const std::string& actionList);

    std::string GetName() override { return FGesture.Name; }
    TPropertyAttributes GetAttributes() override { return TPropertyAttribute::CustomDropDown; }
    std::string GetValue() override;
    /// Empty removes the action; a name that is no action of the designer changes nothing.
    void SetValue(std::string_view value) override;

    void EditDropDown(const Ref<IPropertyHost>& host, bool doubleClick) override;

    void PropDrawName(QPainter& painter, const QRect& rect, bool selected) override;
    void PropDrawValue(QPainter& painter, const QRect& rect, bool selected) override;
    QRect PropDrawNameRect(const QRect& rect) override;
    QRect PropDrawValueRect(const QRect& rect) override;

    bool MouseDown(TPropertyMouseButton, TShiftState, int, int, const QRect&) override { return false; }
    bool MouseMove(TShiftState, int, int, const QRect&) override { return false; }
    bool MouseUp(TPropertyMouseButton button, TShiftState shift, int x, int y, const QRect& itemRect) override;
    bool HintShow(std::string& hint) override;

private:
    Ref<IDesignComponent> FControl;
    TGestureItem FGesture;
    TGesturePoints FPreviewPoints;
    int FPreviewSize = 20;
};

/// The actions of the designer's root and of the roots it may link to, by name path.
TStrings DesignerActions(IDesigner& designer);

}  // namespace tamsel
