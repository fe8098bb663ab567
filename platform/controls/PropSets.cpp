/*
 * Keeps option values in memory, one row for a set's own key and one per sub-key, and moves them
 * to and from the user's settings. Components register with their module, and fields with their
 * set, where a field's position becomes its column in the rows. A write passes Converted and
 * OnValidate before the cell changes, and then controls and listeners are told. FLock guards the
 * rows and the selected index; it is released before events go out, because handlers may read
 * fields, which takes it again.
 */
#include "controls/PropSets.h"

#include <algorithm>

#include "base/Format.h"
#include "base/Settings.h"

inline namespace kiriv {
namespace {

template <class T>
std::vector<T*> ComponentsOf(const TPropModule& module) {
    std::vector<T*> result;
    for (TPropComponent* component : module.Components())
        if (auto* typed = dynamic_cast<T*>(component))
            result.push_back(typed);
    return result;
}

TSettingValue StoredForm(const TPropField& field, const TVariant& value) {
    // An enumeration is stored by number, so renaming a value leaves stored settings readable. A
    // color is stored as text, which its field's Converted reads back.
    switch (field.Kind()) {
        case TPropKind::Integer:
        case TPropKind::Enumeration: return TSettingValue::Integer(value.AsInt64());
        case TPropKind::Color: return TSettingValue::String(ColorToString(TColor(value.AsInteger())));
        default: return TSettingValue::String(value.AsString());
    }
}

TVariant ReadStored(const TPropField& field, const std::optional<TSettingValue>& stored) {
    // An empty result stands for the default. For a range of 2 to 128, a stored 500 is refused by
    // Converted and ends up here as empty too; OnValidate is not asked.
    if (!stored)
        return {};
    try {
        return field.Converted(stored->Data);
    } catch (const Exception&) {
        return {};
    }
}

std::optional<int64_t> AsNumber(const TVariant& value) {
    // " 16 " gives 16, while "Quiet" gives no number, which lets an enumeration try it as a name.
    if (value.Kind() == TVariant::TKind::String)
        return TryStrToInt64(TrimView(value.AsString()));
    return value.AsInt64();
}

}  // namespace

TPropComponent* TPropModule::FindComponent(std::string_view name) const {
    const auto found = std::ranges::find_if(FComponents, [&](auto* each) { return SameText(each->Name(), name); });
    return found == FComponents.end() ? nullptr : *found;
}

void TPropModule::PlaceBelow(std::string_view baseKey) {
    // Adds to the present path, so a second call puts the key in front twice. Call it before
    // loading, which reads from the path valid at that time.
    for (auto* component : ComponentsOf<TStoredComponent>(*this))
        component->SetKeyPath(JoinKey(baseKey, component->KeyPath()));
}

void TPropModule::LoadComponents() {
    for (auto* component : ComponentsOf<TStoredComponent>(*this))
        component->Load();
}

void TPropModule::SaveComponents() {
    for (auto* component : ComponentsOf<TStoredComponent>(*this))
        component->Save();
}

bool TPropModule::HasUnsavedValues() const {
    return std::ranges::any_of(ComponentsOf<TPropSet>(*this), &TPropSet::HasUnsavedValues);
}

TPropComponent::TPropComponent(TPropModule& module, std::string_view name) : FModule(module), FName(name) {
    // The module keeps a plain pointer and does not own the component. The derived part is not
    // constructed yet, so a look-up by type finds it only later.
    module.FComponents.push_back(this);
}

// The one row is that of the key itself, so fields can be read before a load and give their
// defaults.
TPropSet::TPropSet(TPropModule& module, std::string_view name, std::string_view keyPath)
    : TStoredComponent(module, name, keyPath), FRows(1) {}

TPropField* TPropSet::FindField(std::string_view fieldName) const {
    const auto found =
        std::ranges::find_if(FFields, [&](auto* each) { return SameText(each->FieldName(), fieldName); });
    return found == FFields.end() ? nullptr : *found;
}

int TPropSet::AddSubKey(std::string_view name) {
    if (const int existing = IndexOfSubKey(name); existing >= 0)
        return existing;
    // The name goes in first, because ReadRow finds the path through it. With two sub-keys
    // present, the new one gets index 2 and row 3.
    FSubKeys.emplace_back(name);
    TRow row = FLoaded ? ReadRow(SubKeyCount() - 1) : TRow{};
    const std::scoped_lock lock(FLock);
    FRows.push_back(std::move(row));
    return SubKeyCount() - 1;
}

// Changes memory only; what is stored for the sub-key stays in the settings.
void TPropSet::DeleteSubKey(int index) {
    if (index < 0 || index >= SubKeyCount())
        return;
    {
        const std::scoped_lock lock(FLock);
        FSubKeys.erase(FSubKeys.begin() + index);
        FRows.erase(FRows.begin() + index + 1);
        // With three sub-keys and index 2 selected, deleting 1 moves the selection to 1, still the
        // same sub-key. Deleting 2 leaves it past the end, so it goes to 0.
        if (FKeyIndex > index)
            --FKeyIndex;
        else if (FKeyIndex >= SubKeyCount())
            FKeyIndex = FSubKeys.empty() ? -1 : 0;
    }
    Refresh();
}

void TPropSet::ClearSubKeys() {
    {
        const std::scoped_lock lock(FLock);
        FSubKeys.clear();
        FRows.resize(1);
        FKeyIndex = -1;
    }
    Refresh();
}

int TPropSet::KeyIndex() const {
    const std::scoped_lock lock(FLock);
    return FKeyIndex;
}

void TPropSet::SetKeyIndex(int index) {
    if (index < 0 || index >= SubKeyCount())
        index = -1;
    {
        const std::scoped_lock lock(FLock);
        // Selecting the same row again sends nothing. A real change makes controls drop an
        // uncommitted edit of the old row when they refresh.
        if (std::exchange(FKeyIndex, index) == index)
            return;
    }
    Refresh();
}

std::string TPropSet::PathOf(int keyIndex) const {
    return keyIndex < 0 ? KeyPath() : JoinKey(KeyPath(), FSubKeys.at(keyIndex));
}

void TPropSet::EndUpdate() {
    // Calls may nest: the outermost sends one Refreshed, and only if any was held back.
    if (--FUpdateCount == 0 && FRefreshPending)
        Refresh();
}

void TPropSet::Refresh() {
    FRefreshPending = FUpdateCount > 0;
    if (!FRefreshPending)
        Refreshed.Send();
}

// Fills a short row up with empty cells, which read as defaults.
TPropSet::TCell& TPropSet::Cell(int keyIndex, const TPropField& field) {
    TRow& row = FRows.at(keyIndex + 1);
    row.resize(FFields.size());
    return row[field.FColumn];
}

bool TRegistryPropSet::KeyExists() const {
    return UserSettings().KeyExists(KeyPath());
}

void TRegistryPropSet::LoadPropValues() {
    BeforeLoad.Send();
    std::vector<TRow> rows;
    // Runs after BeforeLoad, so sub-keys added by its handlers are included. Rows are collected
    // without the lock, and other threads read the old values until the swap, which also discards
    // unsaved ones.
    for (int keyIndex = -1; keyIndex < SubKeyCount(); ++keyIndex)
        rows.push_back(ReadRow(keyIndex));
    {
        const std::scoped_lock lock(FLock);
        FRows = std::move(rows);
    }
    // Set before AfterLoad, so that a sub-key added by a handler is read at once.
    FLoaded = true;
    AfterLoad.Send();
    Refresh();
}

void TRegistryPropSet::SavePropValues() {
    BeforeSave.Send();
    for (int keyIndex = -1; keyIndex < SubKeyCount(); ++keyIndex)
        WriteRow(keyIndex);
    AfterSave.Send();
}

bool TRegistryPropSet::HasUnsavedValues() const {
    const std::scoped_lock lock(FLock);
    return std::ranges::any_of(FRows, [](const TRow& row) { return std::ranges::any_of(row, &TCell::Unsaved); });
}

TPropSet::TRow TRegistryPropSet::ReadRow(int keyIndex) const {
    // One look-up of the key for the whole row: a set's fields share it, and walking its path again for each of
    // them was most of a start's reading of its options.
    std::vector<std::string_view> names;
    names.reserve(Fields().size());
    for (const TPropField* field : Fields())
        names.push_back(field->FieldName());
    const auto stored = UserSettings().FindEach(PathOf(keyIndex), names);
    TRow row;
    // A missing key leaves the row empty, so its fields read as defaults. Otherwise the cells
    // follow the order of Fields(), which is that of FColumn.
    if (stored) {
        row.reserve(names.size());
        for (size_t column = 0; column < names.size(); ++column)
            row.push_back({ReadStored(*Fields()[column], (*stored)[column])});
    }
    return row;
}

void TRegistryPropSet::WriteRow(int keyIndex) {
    const std::string key = PathOf(keyIndex);
    // With sub-keys, the defaults of the key's own row are not written out, but a value set in it
    // still is.
    const bool inUse = keyIndex >= 0 || SubKeys().empty();
    const std::scoped_lock lock(FLock);
    for (const TPropField* field : Fields()) {
        TCell& cell = Cell(keyIndex, *field);
        // A field left at its default of 8 is written when nothing is stored for it, while a 4
        // stored by others stays. A value that was set overwrites what is stored.
        if (std::exchange(cell.Unsaved, false) || (inUse && !UserSettings().Find(key, field->FieldName())))
            UserSettings().Write(key, field->FieldName(),
                                 StoredForm(*field, cell.Value.IsEmpty() ? field->DefaultValue() : cell.Value));
    }
}

TPropField::TPropField(TPropSet& set, std::string_view name, std::string_view fieldName, TPropKind kind,
                       TVariant fallback)
    : TPropComponent(set.Module(), name),
      FSet(set),
      FColumn(set.FFields.size()),
      FKind(kind),
      FFieldName(fieldName),
      FDefault(std::move(fallback)) {
    set.FFields.push_back(this);
}

TVariant TPropField::ReadLocked(int keyIndex) const {
    // The caller holds FLock. Index -1 gives row 0, and an index without a row throws. A field
    // beyond the end of a short row has its default.
    const TPropSet::TRow& row = FSet.FRows.at(keyIndex + 1);
    return FColumn < row.size() && !row[FColumn].Value.IsEmpty() ? row[FColumn].Value : FDefault;
}

TVariant TPropField::GetValue() const {
    const std::scoped_lock lock(FSet.FLock);
    // Index and value are read under one lock, so the row cannot be deleted in between. KeyIndex()
    // takes the lock itself and must not be called here.
    return ReadLocked(FSet.FKeyIndex);
}

TVariant TPropField::GetValueAt(int keyIndex) const {
    const std::scoped_lock lock(FSet.FLock);
    return ReadLocked(keyIndex);
}

void TPropField::SetValueAt(int keyIndex, const TVariant& value) {
    // Converting first lets equal values be recognized: " 8 " given to an integer field that holds
    // 8 ends here, with no validation, unsaved mark or event.
    TVariant converted = Converted(value);
    if (converted == GetValueAt(keyIndex))
        return;
    if (OnValidate)
        OnValidate(converted, keyIndex);
    {
        const std::scoped_lock lock(FSet.FLock);
        FSet.Cell(keyIndex, *this) = {std::move(converted), true};
    }
    // Controls come before the change events, so handlers find them up to date unless refreshes
    // are held back.
    FSet.Refresh();
    OnChange.Send(*this);
    FSet.OnFieldChange.Send(*this);
}

void TPropField::Refuse(const TVariant& value, std::string_view reason) const {
    // For a field "Grid Size" this may read: '500' is not a valid value for Grid Size. The allowed
    // range is 2 to 128. Without a reason, Trim removes the space left at the end.
    const std::string label = DisplayLabel.empty() ? FFieldName : StripHotkey(DisplayLabel);
    throw EPropFieldError(Trim(Format("'%s' is not a valid value for %s. %s", value.AsString(), label, reason)));
}

TBooleanPropField::TBooleanPropField(TPropSet& set, std::string_view name, std::string_view fieldName, bool fallback)
    : TPropField(set, name, fieldName, TPropKind::Boolean, fallback) {}

TVariant TBooleanPropField::Converted(const TVariant& value) const {
    // The position is the answer: "No" is 0 and gives false, "Yes" is 1 and gives true. Other
    // texts are left to AsBoolean.
    if (value.Kind() == TVariant::TKind::String)
        if (const int word = IndexText(value.AsString(), {"No", "Yes"}); word >= 0)
            return word == 1;
    return value.AsBoolean();
}

TStringPropField::TStringPropField(TPropSet& set, std::string_view name, std::string_view fieldName,
                                   std::string_view fallback)
    : TPropField(set, name, fieldName, TPropKind::String, fallback) {}

TIntegerPropField::TIntegerPropField(TPropSet& set, std::string_view name, std::string_view fieldName, int fallback,
                                     int minValue, int maxValue)
    : TPropField(set, name, fieldName, TPropKind::Integer, fallback), FMinValue(minValue), FMaxValue(maxValue) {}

TVariant TIntegerPropField::Converted(const TVariant& value) const {
    const auto number = AsNumber(value);
    if (!number)
        Refuse(value);
    // Compared in 64 bits, so 3000000000 is refused and not wrapped into an int first.
    if (*number < FMinValue || *number > FMaxValue)
        Refuse(value, Format("The allowed range is %d to %d.", FMinValue, FMaxValue));
    return *number;
}

TEnumPropField::TEnumPropField(TPropSet& set, std::string_view name, std::string_view fieldName, int fallback,
                               std::string_view valueNames, bool strictValues)
    : TPropField(set, name, fieldName, TPropKind::Enumeration, fallback), FStrictValues(strictValues) {
    for (const std::string& pair : SplitList(valueNames)) {
        // The last equals sign separates, so a name may contain one. An entry without any, such as
        // "3", is both name and number, since npos + 1 is 0.
        const size_t equals = pair.rfind('=');
        FValueNames.push_back({pair.substr(0, equals), StrToInt(pair.substr(equals + 1))});
    }
}

std::string TEnumPropField::GetEditText() const {
    const auto named = std::ranges::find(FValueNames, Value(), &TValueName::Value);
    // A value without a name is shown as digits, which Converted takes back unless the field is
    // strict.
    return named == FValueNames.end() ? std::to_string(Value()) : named->Name;
}

TVariant TEnumPropField::Converted(const TVariant& value) const {
    const auto number = AsNumber(value);
    // Text that reads as a number is compared with the values, not the names: for
    // "Quiet=1;Minimal=2", both "2" and "Minimal" give 2.
    for (const TValueName& named : FValueNames)
        if (number ? *number == named.Value : SameText(named.Name, value.AsString()))
            return named.Value;
    if (!number || FStrictValues)
        Refuse(value);
    return *number;
}

TColorPropField::TColorPropField(TPropSet& set, std::string_view name, std::string_view fieldName, TColor fallback)
    : TPropField(set, name, fieldName, TPropKind::Color, fallback) {}

std::string TColorPropField::GetEditText() const {
    return ColorToString(GetColor());
}

TVariant TColorPropField::Converted(const TVariant& value) const {
    // A number is taken as it is; only text can be refused here.
    if (value.Kind() != TVariant::TKind::String)
        return static_cast<TColor>(value.AsInt64());
    const auto color = TryStringToColor(value.AsString());
    if (!color)
        Refuse(value);
    return *color;
}

}  // namespace kiriv
