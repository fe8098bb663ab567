#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Errors.h"
#include "base/Event.h"
#include "base/Text.h"
#include "base/Variant.h"
#include "ui/Colors.h"

/// Options that are kept in the user's settings. They are declared as members, and need no Qt:
///
///     struct TMyOptions : TPropModule {
///         TRegistryPropSet Grid{*this, "Grid", "Form Design"};
///         TIntegerPropField GridSize{Grid, "GridSize", "Grid Size", 8, 2, 128};
///     };
///     int size = options.GridSize.Value();    options.GridSize.Set(4);    options.Grid.SavePropValues();
///
/// Any thread may read a field; only the main thread changes anything.
inline namespace kiriv {

class TPropComponent;
class TPropField;

struct EPropFieldError : Exception {
    using Exception::Exception;
};

/// Knows the sets, fields and history managers that were declared in it, in that order.
class TPropModule : public virtual TObject {
public:
    const std::vector<TPropComponent*>& Components() const { return FComponents; }
    /// Null when none has the name.
    virtual TPropComponent* FindComponent(std::string_view name) const;

    /// Puts the key in front of the key paths of all sets and history managers.
    void PlaceBelow(std::string_view baseKey);
    void LoadComponents();
    void SaveComponents();
    /// Whether a field was set since it was loaded or saved.
    bool HasUnsavedValues() const;

private:
    friend TPropComponent;
    std::vector<TPropComponent*> FComponents;
};

/// A named part of a module. It must live as long as the module is used.
class TPropComponent : public virtual TObject {
public:
    const std::string& Name() const { return FName; }
    TPropModule& Module() const { return FModule; }

protected:
    TPropComponent(TPropModule& module, std::string_view name);

private:
    TPropModule& FModule;
    std::string FName;
};

/// A component with a settings key of its own.
class TStoredComponent : public TPropComponent {
public:
    const std::string& KeyPath() const { return FKeyPath; }
    void SetKeyPath(std::string_view keyPath) { FKeyPath = keyPath; }

protected:
    TStoredComponent(TPropModule& module, std::string_view name, std::string_view keyPath)
        : TPropComponent(module, name), FKeyPath(keyPath) {}

private:
    friend TPropModule;
    virtual void Load() = 0;
    virtual void Save() = 0;

    std::string FKeyPath;
};

/// The values of some fields, in memory. With sub-keys it holds one row of values for each, and the fields show the row
/// that KeyIndex selects; index -1 is the row of the key itself.
class TPropSet : public TStoredComponent {
public:
    TPropSet(TPropModule& module, std::string_view name, std::string_view keyPath = {});

    const std::vector<TPropField*>& Fields() const { return FFields; }
    /// By the name of its stored value. Null when there is none.
    TPropField* FindField(std::string_view fieldName) const;

    const TStrings& SubKeys() const { return FSubKeys; }
    int SubKeyCount() const { return static_cast<int>(FSubKeys.size()); }
    int IndexOfSubKey(std::string_view name) const { return IndexText(name, FSubKeys); }
    /// Answers its index, also when it is there already. A new one starts with what is stored for it, once the set has
    /// been loaded; before that, the load reads it with the others.
    int AddSubKey(std::string_view name);
    /// The selection stays on its sub-key; if that is the one deleted, it keeps its index, or else goes to the first.
    void DeleteSubKey(int index);
    void ClearSubKeys();

    int KeyIndex() const;
    /// An index that names no sub-key selects none.
    void SetKeyIndex(int index);
    /// The key of the selected row.
    std::string GetCurrentPath() const { return PathOf(KeyIndex()); }
    std::string PathOf(int keyIndex) const;

    /// These two cover all rows. Loading sends no change events.
    virtual void LoadPropValues() {}
    virtual void SavePropValues() {}
    virtual bool HasUnsavedValues() const { return false; }

    /// Holds back `Refreshed`.
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();

    /// A field was given another value. Sent after the field's own OnChange.
    TEvent<TPropField&> OnFieldChange;
    /// The fields may show other values, for whatever reason. For controls.
    TEvent<> Refreshed;

protected:
    struct TCell {
        /// Empty while the field has its default.
        TVariant Value;
        bool Unsaved = false;
    };
    using TRow = std::vector<TCell>;

    virtual TRow ReadRow(int) const { return {}; }
    /// The caller holds FLock.
    TCell& Cell(int keyIndex, const TPropField& field);
    void Refresh();

    mutable std::mutex FLock;
    /// Row n + 1 belongs to sub-key n. A row may lack the cells at its end.
    std::vector<TRow> FRows;
    /// Whether what is stored has been read: a sub-key added before that is read by the first load.
    bool FLoaded = false;

private:
    friend TPropField;
    void Load() override { LoadPropValues(); }
    void Save() override { SavePropValues(); }

    std::vector<TPropField*> FFields;
    TStrings FSubKeys;
    int FKeyIndex = -1;
    int FUpdateCount = 0;
    bool FRefreshPending = false;
};

/// A set that is kept in the user's settings. A stored value that its field would refuse reads as the default.
class TRegistryPropSet : public TPropSet {
public:
    using TPropSet::TPropSet;

    bool KeyExists() const;
    void LoadPropValues() override;
    /// Writes what was set and what the settings lack, so it keeps what others have stored meanwhile.
    void SavePropValues() override;
    bool HasUnsavedValues() const override;

    TEvent<> BeforeLoad, AfterLoad, BeforeSave, AfterSave;

private:
    TRow ReadRow(int keyIndex) const override;
    void WriteRow(int keyIndex);
};

enum class TPropKind { String, Integer, Boolean, Enumeration, Color };

class TPropField : public TPropComponent {
public:
    TPropSet& PropSet() const { return FSet; }
    TPropKind Kind() const { return FKind; }
    /// The name of its stored value.
    const std::string& FieldName() const { return FFieldName; }
    const TVariant& DefaultValue() const { return FDefault; }

    TVariant GetValue() const;
    /// Converts the value to the field's kind. Throws, and changes nothing, when the field or OnValidate refuses it.
    void SetValue(const TVariant& value) { SetValueAt(FSet.KeyIndex(), value); }
    /// The same for any row, whichever is selected.
    TVariant GetValueAt(int keyIndex) const;
    void SetValueAt(int keyIndex, const TVariant& value);

    virtual std::string GetEditText() const { return GetValue().AsString(); }
    void SetEditText(std::string_view text) { SetValue(text); }

    /// The value as the field would hold it. Throws EPropFieldError or EConvertError.
    virtual TVariant Converted(const TVariant& value) const = 0;

    /// What messages call it; the field name when empty.
    std::string DisplayLabel;
    /// Sees a new value, and the row it is meant for, before it is assigned. Refuses it by throwing.
    std::function<void(const TVariant& value, int keyIndex)> OnValidate;
    TEvent<TPropField&> OnChange;

protected:
    TPropField(TPropSet& set, std::string_view name, std::string_view fieldName, TPropKind kind, TVariant fallback);
    [[noreturn]] void Refuse(const TVariant& value, std::string_view reason = {}) const;

private:
    friend TPropSet;
    TVariant ReadLocked(int keyIndex) const;

    TPropSet& FSet;
    size_t FColumn;
    TPropKind FKind;
    std::string FFieldName;
    TVariant FDefault;
};

class TBooleanPropField : public TPropField {
public:
    TBooleanPropField(TPropSet& set, std::string_view name, std::string_view fieldName, bool fallback = false);

    bool Value() const { return GetValue().AsBoolean(); }
    bool ValueAt(int keyIndex) const { return GetValueAt(keyIndex).AsBoolean(); }
    void Set(bool value) { SetValue(value); }
    TVariant Converted(const TVariant& value) const override;
};

class TStringPropField : public TPropField {
public:
    TStringPropField(TPropSet& set, std::string_view name, std::string_view fieldName, std::string_view fallback = {});

    std::string Value() const { return GetValue().AsString(); }
    std::string ValueAt(int keyIndex) const { return GetValueAt(keyIndex).AsString(); }
    void Set(std::string_view value) { SetValue(value); }
    TVariant Converted(const TVariant& value) const override { return value.AsString(); }
};

class TIntegerPropField : public TPropField {
public:
    TIntegerPropField(TPropSet& set, std::string_view name, std::string_view fieldName, int fallback = 0,
                      int minValue = INT32_MIN, int maxValue = INT32_MAX);

    int Value() const { return GetValue().AsInteger(); }
    int ValueAt(int keyIndex) const { return GetValueAt(keyIndex).AsInteger(); }
    void Set(int value) { SetValue(value); }
    int MinValue() const { return FMinValue; }
    int MaxValue() const { return FMaxValue; }
    TVariant Converted(const TVariant& value) const override;

private:
    int FMinValue, FMaxValue;
};

/// A number whose values have names. Its edit text is the name.
class TEnumPropField : public TPropField {
public:
    struct TValueName {
        std::string Name;
        int Value;
    };

    /// `valueNames` reads "Quiet=1;Minimal=2". Unless strict, it also takes numbers that have no name.
    TEnumPropField(TPropSet& set, std::string_view name, std::string_view fieldName, int fallback,
                   std::string_view valueNames, bool strictValues = true);

    int Value() const { return GetValue().AsInteger(); }
    void Set(int value) { SetValue(value); }
    const std::vector<TValueName>& ValueNames() const { return FValueNames; }
    std::string GetEditText() const override;
    TVariant Converted(const TVariant& value) const override;

private:
    std::vector<TValueName> FValueNames;
    bool FStrictValues;
};

class TColorPropField : public TPropField {
public:
    TColorPropField(TPropSet& set, std::string_view name, std::string_view fieldName, TColor fallback = clBlack);

    TColor GetColor() const { return GetValue().AsInteger(); }
    TColor ColorAt(int keyIndex) const { return GetValueAt(keyIndex).AsInteger(); }
    void SetColor(TColor color) { SetValue(color); }
    std::string GetEditText() const override;
    TVariant Converted(const TVariant& value) const override;
};

}  // namespace kiriv
