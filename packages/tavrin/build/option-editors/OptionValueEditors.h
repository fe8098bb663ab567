#pragma once

#include "tavrin/build/option-editors/OptionEditors.h"

/// A row class for each kind of value.
namespace tavrin {

/// Has an ellipsis button.
class TDialogEditProperty : public TOptionEditor {
public:
    using TOptionEditor::TOptionEditor;
    TPropertyAttributes GetAttributes() override;
    void Edit() override;

protected:
    /// Answers the new value, or nothing when the user cancels.
    virtual std::optional<std::string> DoEdit(const std::string& value) = 0;
    std::string ProjectFileName() const;
};

/// Shows the gathered items after the configuration's, and never stores them.
class TListOptionEditor : public TDialogEditProperty {
public:
    using TDialogEditProperty::TDialogEditProperty;
    TPropertyAttributes GetAttributes() override;
    std::optional<std::string> GetEditValue() override;
    void SetValue(std::string_view value) override;
    TIPropertyArray GetProperties() override;

protected:
    std::optional<std::string> DoEdit(const std::string& value) override;

private:
    bool CanMerge() const;
    char Delimiter() const;
    TStrings GatheredValues();
};

class TFileOptionEditor : public TDialogEditProperty {
public:
    using TDialogEditProperty::TDialogEditProperty;
    void SetValue(std::string_view value) override;

protected:
    std::optional<std::string> DoEdit(const std::string& value) override;
};

class TDirectoryOptionEditor : public TFileOptionEditor {
public:
    using TFileOptionEditor::TFileOptionEditor;

protected:
    std::optional<std::string> DoEdit(const std::string& value) override;
};

/// Shows and takes the descriptions of the values. Any other text is ignored.
class TEnumOptionEditor : public TOptionEditor {
public:
    using TOptionEditor::TOptionEditor;
    TPropertyAttributes GetAttributes() override;
    std::optional<std::string> GetEditValue() override;
    void SetValue(std::string_view value) override;
    TStrings GetValues() override;
    bool AutoFill() override { return true; }
    void Edit() override;
};

class TBooleanOptionEditor : public TEnumOptionEditor {
public:
    using TEnumOptionEditor::TEnumOptionEditor;
    TPropertyAttributes GetAttributes() override;
    std::optional<std::string> GetEditValue() override;
    void SetValue(std::string_view value) override;
    TStrings GetValues() override { return {"True", "False"}; }
    void Edit() override;
};

/// One of a group of options, of which each is turned off only by turning another on.
class TExclusiveBooleanOptionEditor : public TBooleanOptionEditor {
public:
    using TBooleanOptionEditor::TBooleanOptionEditor;
    void SetValue(std::string_view value) override;

protected:
    virtual TStrings OptionNames() = 0;
};

/// Whether a list adds to the inherited items.
class TMergeProperty : public TBooleanOptionEditor {
public:
    using TBooleanOptionEditor::TBooleanOptionEditor;
    std::string GetName() override { return "Inherit"; }
    TPropertyAttributes GetAttributes() override;
    std::optional<std::string> GetEditValue() override;
    void SetValue(std::string_view value) override;
    TIPropertyArray GetProperties() override { return {}; }
    bool GetIsDefault() override { return true; }
};

/// An integer within the option's limits, stored as it was typed. Throws EOptionEditorsError.
class TNumberOptionEditor : public TOptionEditor {
public:
    using TOptionEditor::TOptionEditor;
    void SetValue(std::string_view value) override;

protected:
    virtual std::string StoredForm(std::string_view typed, int64_t) { return std::string(typed); }
    virtual std::string LimitText(int64_t limit) { return std::to_string(limit); }
};

class TDecimalNumberOptionEditor : public TNumberOptionEditor {
public:
    using TNumberOptionEditor::TNumberOptionEditor;

protected:
    std::string StoredForm(std::string_view, int64_t number) override { return std::to_string(number); }
};

class THexNumberOptionEditor : public TNumberOptionEditor {
public:
    using TNumberOptionEditor::TNumberOptionEditor;

protected:
    std::string StoredForm(std::string_view, int64_t number) override { return "0x" + IntToHex(number, 8); }
    std::string LimitText(int64_t limit) override { return "0x" + IntToHex(limit, 1); }
};

class TSarvikHexNumberOptionEditor : public THexNumberOptionEditor {
public:
    using THexNumberOptionEditor::THexNumberOptionEditor;

protected:
    std::string LimitText(int64_t limit) override { return "$" + IntToHex(limit, 1); }
};

/// Asks before it takes a code page that this machine lacks.
class TCodePageOptionEditor : public TOptionEditor {
public:
    using TOptionEditor::TOptionEditor;
    void SetValue(std::string_view value) override;
};

/// Also takes the name of an encoding.
class TQccCodePageOptionEditor : public TCodePageOptionEditor {
public:
    using TCodePageOptionEditor::TCodePageOptionEditor;
    void SetValue(std::string_view value) override;
};

/// Registers an editor for each type of argument.
void InitOptionEditors();

}  // namespace tavrin
