#include "form-designer/properties/PropEdits.h"

#include <algorithm>

#include "base/Errors.h"
#include "base/Format.h"
#include "base/Text.h"
#include "plugin-api/DesignEditors.h"
#include "plugin-api/EventInfo.h"

inline namespace dravel {

TPropertyEditor::TPropertyEditor(Ref<IDesigner> designer, TPersistentList objects, std::string path,
                                 TPropertyDescription description)
    : FDesigner(std::move(designer)),
      FObjects(std::move(objects)),
      FPath(std::move(path)),
      FDescription(std::move(description)) {}

Ref<IPersistentObject> TPropertyEditor::GetComponent(size_t index) const {
    return index < FObjects.size() ? FObjects[index] : nullptr;
}

TPropertyAttributes TPropertyEditor::GetAttributes() {
    TPropertyAttributes attributes;
    if (FDescription.ReadOnly)
        attributes |= {TPropertyAttribute::ReadOnly, TPropertyAttribute::DisplayReadOnly};
    return attributes;
}

std::optional<std::string> TPropertyEditor::CommonText() const {
    if (FObjects.empty())
        return std::nullopt;
    std::string first = GetText(0);
    for (size_t index = 1; index < FObjects.size(); ++index)
        if (GetText(index) != first)
            return std::nullopt;
    return first;
}

std::optional<std::string> TPropertyEditor::GetEditValue() { return CommonText(); }

void TPropertyEditor::SetValue(std::string_view value) {
    if (FDescription.ReadOnly)
        throw Exception(Format("%s cannot be changed", FDescription.Name));
    SetText(Normalize(value));
}

void TPropertyEditor::SetText(std::string_view text) {
    SetEach(FObjects, FPath, [&](const std::string&) { return std::string(text); });
    Modified();
}

void SetEach(const TPersistentList& objects, const std::string& path,
             const std::function<std::string(const std::string& old)>& value) {
    // A refusal by any object leaves all of them as they were.
    TStrings before;
    for (const auto& object : objects) {
        std::string old = object->GetPropValue(path);
        try {
            object->SetPropValue(path, value(old));
        } catch (...) {
            for (size_t index = 0; index < before.size(); ++index)
                Guarded([&] { objects[index]->SetPropValue(path, before[index]); });
            throw;
        }
        before.push_back(std::move(old));
    }
}

void TPropertyEditor::Modified() {
    if (FDesigner)
        FDesigner->Modified();
}

void TPropertyEditor::StepToNextValue() {
    if (GetAttributes().Has(TPropertyAttribute::ReadOnly) && FDescription.ReadOnly)
        return;
    const TStrings names = GetValues();
    if (names.empty())
        return;
    const auto current = CommonText();
    const int index = current ? IndexText(*current, names) : -1;
    SetText(names[size_t(index + 1) % names.size()]);
}

void TPropertyEditor::Refuse(std::string_view value, std::string_view what) const {
    throw Exception(Format("'%s' is not %s for %s", value, what, FDescription.Name));
}

bool TPropertyEditor::CanRevert() {
    return std::ranges::any_of(FObjects, [this](const Ref<IPersistentObject>& object) {
        const auto component = Supports<IDesignComponent>(object);
        return component && component->CanRevertProperty(FPath);
    });
}

void TPropertyEditor::Revert() {
    for (const auto& object : FObjects)
        if (const auto component = Supports<IDesignComponent>(object); component && component->CanRevertProperty(FPath))
            component->RevertToInherited(FPath);
    Modified();
}

namespace {

/// The names that components' types go by where the run-time type information names what they stand for: in the
/// dialect that components are compiled in, an Integer is a LongInt, a Cardinal a LongWord and a string an
/// AnsiString. A type of its own (TCaption, TComponentName) keeps its name.
constexpr std::pair<std::string_view, std::string_view> DeclaredNames[] = {
    {"LongInt", "Integer"}, {"LongWord", "Cardinal"}, {"AnsiString", "string"}};

}  // namespace

std::string TPropertyEditor::GetDescription() {
    for (const auto& [stored, declared] : DeclaredNames)
        if (SameText(FDescription.TypeName, stored))
            return std::string(declared);
    return FDescription.TypeName;
}

bool TPropertyEditor::GetIsDefault() {
    // The form file holds what differs from the default (or from the ancestor form), as the design library finds
    // it: a property is changed for each object whose file holds it.
    bool stored = !FObjects.empty();
    for (const auto& object : FObjects) {
        const auto component = Supports<IDesignComponent>(object);
        const auto held = component ? component->IsPropertyStored(FPath) : std::nullopt;
        if (!held)
            return HoldsDefault();
        stored = stored && *held;
    }
    return !stored;
}

bool TPropertyEditor::HoldsDefault() {
    const auto value = CommonText();
    if (!value)
        return true;
    if (FDescription.Default)
        return SameText(*value, *FDescription.Default);
    switch (FDescription.Kind) {
    case TPropertyKind::Integer:
    case TPropertyKind::Int64:
    case TPropertyKind::Float:
        return TryStrToFloat(*value) == 0.0;
    case TPropertyKind::Boolean:
        return SameText(*value, "False");
    case TPropertyKind::Set:
        return *value == "[]";
    case TPropertyKind::String:
    case TPropertyKind::Method:
        return value->empty();
    case TPropertyKind::Class:
        return value->empty() || value->starts_with('(');
    default:
        return true;
    }
}

namespace {

const TPropertyDescription* FindLike(const std::vector<TPropertyDescription>& properties,
                                     const TPropertyDescription& wanted) {
    for (const auto& property : properties)
        if (SameText(property.Name, wanted.Name))
            return property.Kind == wanted.Kind && SameText(property.TypeName, wanted.TypeName) ? &property : nullptr;
    return nullptr;
}

/// A design package's row that says no kind of its own, as one built on the plug-in interface alone makes: it takes
/// the kind of the property that it was registered for, so that the inspector lists it on that kind's page. The
/// package's row still answers for everything else, its other interfaces too, and its own rows are held alike.
class TKindedRow : public IProperty, public IPropertyKind {
public:
    TKindedRow(Ref<IProperty> row, TPropertyKind kind) : FRow(std::move(row)), FKind(kind) {}

    TPropertyKind GetKind() override { return FKind; }
    std::string GetName() override { return FRow->GetName(); }
    TPropertyAttributes GetAttributes() override { return FRow->GetAttributes(); }
    std::optional<std::string> GetEditValue() override { return FRow->GetEditValue(); }
    std::string GetValue() override { return FRow->GetValue(); }
    void SetValue(std::string_view value) override { FRow->SetValue(value); }
    void Edit() override { FRow->Edit(); }
    TStrings GetValues() override { return FRow->GetValues(); }
    bool AutoFill() override { return FRow->AutoFill(); }
    /// Its own rows that say no kind either take the same kind, so that they show below it on its page.
    TIPropertyArray GetProperties() override {
        TIPropertyArray children = FRow->GetProperties();
        for (Ref<IProperty>& child : children)
            if (child && !dynamic_cast<IPropertyKind*>(child.Get()))
                child = New<TKindedRow>(std::move(child), FKind);
        return children;
    }
    bool GetIsDefault() override { return FRow->GetIsDefault(); }
    std::string GetDescription() override { return FRow->GetDescription(); }
    TPropertyStyle GetStyle() override { return FRow->GetStyle(); }
    bool QueryDelegates(TInterfaceQuery& query) override { return query.Ask(FRow); }

private:
    Ref<IProperty> FRow;
    TPropertyKind FKind;
};

}  // namespace

void AddPropertyEditors(const Ref<IDesigner>& designer, const TPersistentList& objects, std::string_view basePath,
                        const std::vector<TPropertyDescription>& properties, TPropertyKinds kinds,
                        const TGetPropProc& proc, const TPropertyEditorFilter& filter) {
    for (const auto& description : properties) {
        if (!kinds.Has(description.Kind) || (description.ReadOnly && !GShowReadOnlyProps))
            continue;
        const std::string path = basePath.empty() ? description.Name : Concat({basePath, ".", description.Name});
        // A design package's editor goes before the one of the property's kind.
        Ref<IProperty> editor = CreateRegisteredPropertyEditor({designer, objects, path, description});
        if (editor && !dynamic_cast<IPropertyKind*>(editor.Get()))
            editor = New<TKindedRow>(std::move(editor), description.Kind);
        if (!editor)
            editor = CreatePropertyEditor(designer, objects, path, description);
        if (auto* own = dynamic_cast<TPropertyEditor*>(editor.Get());
            objects.size() > 1 && own && !own->AllowsMultiSelect())
            continue;
        if (!filter || filter(editor))
            proc(editor);
    }
}

TIPropertyArray FilteredRows(const Ref<IDesigner>& designer, const TPersistentList& objects,
                             std::string_view basePath, const std::vector<TPropertyDescription>& properties,
                             TPropertyKinds kinds, const TPropertyEditorFilter& filter) {
    TIPropertyArray rows;
    AddPropertyEditors(designer, objects, basePath, properties, kinds,
                       [&](const Ref<IProperty>& row) { rows.push_back(row); }, filter);
    // The inspector lists a class's properties by name, whatever order the class declares them in;
    // a selection's editors then place the rows they add where they choose.
    std::erase_if(rows, [](const Ref<IProperty>& row) { return !row; });
    std::ranges::stable_sort(rows, [](const Ref<IProperty>& left, const Ref<IProperty>& right) {
        return CompareText(left->GetName(), right->GetName()) < 0;
    });
    // The selection's editors see the rows of the objects themselves, or of their parts below basePath.
    TPersistentList selection;
    if (basePath.empty())
        selection = objects;
    else
        for (const auto& object : objects)
            if (const auto component = Supports<IDesignComponent>(object))
                if (auto part = component->GetPart(basePath))
                    selection.push_back(std::move(part));
    if (!selection.empty())
        FilterSelectionProperties(designer, selection, rows);
    return rows;
}

void GetComponentProperties(const TPersistentList& selection, TPropertyKinds kinds, const Ref<IDesigner>& designer,
                            const TGetPropProc& proc, const TPropertyEditorFilter& filter) {
    TPersistentList objects;
    for (const auto& object : selection)
        if (object)
            objects.push_back(object);
    if (objects.empty())
        return;
    // Only what every object has, as the first one describes it.
    std::vector<TPropertyDescription> shared;
    for (const auto& description : objects.front()->GetProperties())
        if (std::ranges::all_of(objects, [&](const Ref<IPersistentObject>& object) {
                return FindLike(object->GetProperties(), description) != nullptr;
            }))
            shared.push_back(description);
    for (const auto& row : FilteredRows(designer, objects, {}, shared, kinds, filter))
        if (row)
            proc(row);
}

void GetComponentProperties(const TDesignSelection& selection, TPropertyKinds kinds, const Ref<IDesigner>& designer,
                            const TGetPropProc& proc, const TPropertyEditorFilter& filter) {
    TPersistentList objects(selection.begin(), selection.end());
    GetComponentProperties(objects, kinds, designer, proc, filter);
}

}  // namespace dravel
