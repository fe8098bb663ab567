#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/FlagSet.h"
#include "base/Interfaces.h"
#include "base/Text.h"
#include "ui/Colors.h"

/// The rows of an inspector list. This header needs no Qt.
inline namespace kiriv {

struct IProperty;
using TIPropertyArray = std::vector<Ref<IProperty>>;

enum class TPropertyAttribute {
    SubProperties,
    /// A button drops down GetValues; sorted with SortList.
    ValueList,
    SortList,
    /// An ellipsis button runs Edit.
    Dialog,
    /// A box before the value shows whether it reads as true. A click on it runs Edit.
    CheckBox,
    /// Nothing can be typed, but the list, the button and the box work.
    ReadOnly,
    /// Nothing works, and the row is drawn so.
    DisplayReadOnly,
    /// A heading, without a value.
    FullWidthName,
    /// A button drops down a widget of the row's own (IProperty80).
    CustomDropDown,
};
using TPropertyAttributes = TFlagSet<TPropertyAttribute>;

/// clDefault leaves a colour to the list.
struct TPropertyStyle {
    TColor NameColor = clDefault;
    TColor ValueColor = clDefault;
};

struct IProperty : virtual IInterface {
    virtual std::string GetName() = 0;
    virtual TPropertyAttributes GetAttributes() = 0;
    /// Nothing when it has no valid value.
    virtual std::optional<std::string> GetEditValue() { return std::nullopt; }
    /// What is shown, which may also say why there is no value.
    virtual std::string GetValue() { return GetEditValue().value_or(""); }
    /// What it throws is shown, and the row keeps its value.
    virtual void SetValue(std::string_view) {}
    /// Opens its dialog, or steps to its next value.
    virtual void Edit() {}
    virtual TStrings GetValues() { return {}; }
    /// Whether typing is completed from GetValues.
    virtual bool AutoFill() { return false; }
    virtual TIPropertyArray GetProperties() { return {}; }
    /// False makes the value stand out.
    virtual bool GetIsDefault() { return true; }
    virtual std::string GetDescription() { return {}; }
    virtual TPropertyStyle GetStyle() { return {}; }
};

}  // namespace kiriv
