#pragma once

#include "form-designer/properties/PropEdits.h"

/// The editors of each kind of property. CreatePropertyEditor picks among them.
inline namespace dravel {

/// The Qt dialogs that editors open unless another package offers its own.
TPropertyDialogs DefaultPropertyDialogs();
bool IsStringsType(const TPropertyDescription& description);

/// Whole numbers; one whose values have names (a cursor) takes those too.
/// A whole number; where its type names values (TCursor's crXxx) it shows the names, offers them and takes names or
/// numbers.
class TIntegerProperty : public TPropertyEditor {
public:
    using TPropertyEditor::TPropertyEditor;
    TPropertyAttributes GetAttributes() override;
    TStrings GetValues() override { return PropDescription().Names; }
    /// Steps to the next name, as an enumeration does.
    void Edit() override { StepToNextValue(); }

protected:
    std::string Normalize(std::string_view value) override;
};

class TFloatProperty : public TPropertyEditor {
public:
    using TPropertyEditor::TPropertyEditor;

protected:
    std::string Normalize(std::string_view value) override;
};

/// One character, typed as itself or as "#65"; a control character shows as its code, and an empty value is #0.
class TCharProperty : public TPropertyEditor {
public:
    using TPropertyEditor::TPropertyEditor;
    std::optional<std::string> GetEditValue() override;

protected:
    std::string Normalize(std::string_view value) override;
};

/// Text; with a list of values when the object offers one.
class TStringProperty : public TPropertyEditor {
public:
    using TPropertyEditor::TPropertyEditor;
    TPropertyAttributes GetAttributes() override;
    TStrings GetValues() override;
};

/// A component's own name: an identifier, and never the same for two components.
class TComponentNameProperty : public TStringProperty {
public:
    using TStringProperty::TStringProperty;
    bool AllowsMultiSelect() override { return false; }

protected:
    std::string Normalize(std::string_view value) override;
};

/// One of the names of an enumeration. A double click steps to the next one.
class TEnumProperty : public TPropertyEditor {
public:
    using TPropertyEditor::TPropertyEditor;
    TPropertyAttributes GetAttributes() override;
    TStrings GetValues() override { return PropDescription().Names; }
    bool AutoFill() override { return true; }
    void Edit() override;

protected:
    std::string Normalize(std::string_view value) override;
};

/// False or True, with a box to tick.
class TBoolProperty : public TEnumProperty {
public:
    using TEnumProperty::TEnumProperty;
    TPropertyAttributes GetAttributes() override;
    TStrings GetValues() override { return {"False", "True"}; }

protected:
    std::string Normalize(std::string_view value) override;
};

/// A set: "[akLeft,akTop]", with one row of False or True for each element below it.
class TSetProperty : public TPropertyEditor {
public:
    using TPropertyEditor::TPropertyEditor;
    TPropertyAttributes GetAttributes() override;
    TIPropertyArray GetProperties() override;

protected:
    std::string Normalize(std::string_view value) override;
};

/// One element of a set, in each of the objects on its own; of the set's kind, as a part of it.
class TSetElementProperty : public IProperty, public IPropertyKind {
public:
    TSetElementProperty(Ref<TSetProperty> owner, std::string element);
    TPropertyKind GetKind() override { return TPropertyKind::Set; }
    std::string GetName() override { return FElement; }
    TPropertyAttributes GetAttributes() override;
    std::optional<std::string> GetEditValue() override;
    void SetValue(std::string_view value) override;
    TStrings GetValues() override { return {"False", "True"}; }
    void Edit() override;
    bool GetIsDefault() override;

private:
    bool Contains(size_t object) const;
    Ref<TSetProperty> FOwner;
    std::string FElement;
};

/// A persistent part (Anchors' class, Constraints, a collection) that is edited through its own properties.
class TClassProperty : public TPropertyEditor {
public:
    using TPropertyEditor::TPropertyEditor;
    TPropertyAttributes GetAttributes() override;
    std::optional<std::string> GetEditValue() override;
    TIPropertyArray GetProperties() override;
    /// Default while each of its values that the class declares a default for holds it.
    bool HoldsDefault() override;
};

/// A font: its properties below it, and the font dialog.
class TFontProperty : public TClassProperty {
public:
    using TClassProperty::TClassProperty;
    TPropertyAttributes GetAttributes() override;
    void Edit() override;
    bool HoldsDefault() override;
};

/// Lines of text, edited in a small editor of their own.
class TStringListProperty : public TPropertyEditor {
public:
    using TPropertyEditor::TPropertyEditor;
    TPropertyAttributes GetAttributes() override;
    std::optional<std::string> GetEditValue() override;
    void Edit() override;
    bool HoldsDefault() override;
};

/// Lines of "Name=Value" pairs (a connection's parameters), edited as lines; a line that is no pair is refused.
class TValueListProperty : public TStringListProperty {
public:
    using TStringListProperty::TStringListProperty;
    void Edit() override;
};

/// A picture or bitmap, loaded from an image file in the picture editor.
class TPictureProperty : public TPropertyEditor {
public:
    using TPropertyEditor::TPropertyEditor;
    TPropertyAttributes GetAttributes() override;
    bool HoldsDefault() override;
    void Edit() override;
};

/// A colour: one of the clXxx names or "$00BBGGRR", and the colour dialog.
class TColorProperty : public TIntegerProperty {
public:
    using TIntegerProperty::TIntegerProperty;
    TPropertyAttributes GetAttributes() override;
    std::optional<std::string> GetEditValue() override;
    TStrings GetValues() override;
    bool AutoFill() override { return true; }
    void Edit() override;

protected:
    std::string Normalize(std::string_view value) override;
};

/// A key with its modifiers (a menu item's or an action's): shown and typed as "Ctrl+O", "(None)" for no key, with the
/// usual ones offered; what is stored is the number.
class TShortCutProperty : public TIntegerProperty {
public:
    using TIntegerProperty::TIntegerProperty;
    TPropertyAttributes GetAttributes() override;
    std::optional<std::string> GetEditValue() override;
    TStrings GetValues() override;
    /// Steps to the next of the offered keys.
    void Edit() override;

protected:
    std::string Normalize(std::string_view value) override;
};

/// A reference to a component of a fitting class, picked from those the designer can reach. Expanded, it lists the
/// referenced component's properties.
class TComponentProperty : public TPropertyEditor, public IReferenceProperty, public IPropertyRefresh {
public:
    using TPropertyEditor::TPropertyEditor;
    TPropertyAttributes GetAttributes() override;
    TStrings GetValues() override;
    bool AutoFill() override { return true; }
    TIPropertyArray GetProperties() override;
    bool HasVolatileSubProperties() override { return true; }
    Ref<IDesignComponent> GetComponentReference() override;
    void Refresh() override {}

protected:
    std::string Normalize(std::string_view value) override;
};

/// An event: the name of its handler in the unit. A double click or Enter on an empty one makes the handler and shows
/// it; typing a new name makes a handler of that name, or renames the one it had; a known name is taken.
class TMethodProperty : public TPropertyEditor {
public:
    using TPropertyEditor::TPropertyEditor;
    TPropertyAttributes GetAttributes() override;
    TStrings GetValues() override;
    bool AutoFill() override { return true; }
    void Edit() override;
    void SetValue(std::string_view value) override;
    /// The type of the event, for the designer's handlers.
    Ref<IEventInfo> GetEventInfo();

private:
    std::string NewMethodName();
};

}  // namespace dravel
