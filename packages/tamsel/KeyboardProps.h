#pragma once

#include "tamsel/GestureProps.h"

/// The Object Inspector's "KeyCaptions" row of a single touch keyboard, whose children override its keys' captions.
namespace tamsel {

/// Adds "KeyCaptions" before the keyboard's Layout row.
class TTouchKeyboardPropertyFilter : public TSelectionEditor, public ISelectionPropertyFilter {
public:
    using TSelectionEditor::TSelectionEditor;
    void FilterProperties(const TPersistentList& selection, TIPropertyArray& properties) override;
};

class TKeyboardKeyCaptionProperty : public TCustomSyntheticProperty {
public:
    TKeyboardKeyCaptionProperty(Ref<IDesigner> designer, Ref<IPersistentObject> keyboard, TStrings keyNames)
        : TCustomSyntheticProperty(std::move(designer)), FKeyboard(std::move(keyboard)),
          FPropertyNames(std::move(keyNames)) {}

    std::string GetName() override { return "KeyCaptions"; }
    std::string GetValue() override { return "(Caption Overrides)"; }
    TPropertyAttributes GetAttributes() override {
        return {TPropertyAttribute::SubProperties, TPropertyAttribute::ReadOnly};
    }
    TIPropertyArray GetProperties() override;

private:
    Ref<IPersistentObject> FKeyboard;
    TStrings FPropertyNames;
};

/// One key's caption in the default language; empty where the layout's stands.
class TKeyboardProperty : public TCustomSyntheticProperty {
public:
    TKeyboardProperty(Ref<IDesigner> designer, Ref<IPersistentObject> keyboard, std::string keyName)
        : TCustomSyntheticProperty(std::move(designer)), FKeyboard(std::move(keyboard)),
          FPropertyName(std::move(keyName)) {}

    std::string GetName() override { return FPropertyName; }
    TPropertyAttributes GetAttributes() override { return {}; }
    std::string GetValue() override;
    /// A text overrides the caption; an empty one takes the override away.
    void SetValue(std::string_view value) override;

private:
    Ref<IPersistentObject> FKeyboard;
    std::string FPropertyName;
};

/// The names of a keyboard's keys whose captions can be overridden, as the keyboard answers.
TStrings KeyboardKeyNames(IPersistentObject& keyboard);

}  // namespace tamsel
