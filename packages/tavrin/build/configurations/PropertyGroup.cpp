#include "tavrin/build/configurations/PropertyGroup.h"

#include <algorithm>

#include "base/Scope.h"
#include "tavrin/build/PropertyNames.h"
#include "tavrin/projects/xml/MSProjectFile.h"

namespace tavrin {

void TPropertyGroup::SetName(std::string_view name) {
    if (name == FName || name.empty() || GetGroupCondition().empty())
        return;
    ValidateName(name);
    FName = name;
    MarkModified();
}

void TPropertyGroup::ValidateName(std::string_view name) {
    ValidName(name);
}

TPropData* TPropertyGroup::Find(std::string_view name) {
    auto found = std::find_if(FProperties.rbegin(), FProperties.rend(),
                              [&](const TPropData& property) { return SameText(property.Name, name); });
    return found == FProperties.rend() ? nullptr : &*found;
}

void TPropertyGroup::Add(TPropData property) {
    const std::string name = property.Name;
    if (name.empty())
        return;
    ValidPropertyName(name);  // Or else the project could no longer be saved.
    FProperties.insert(FProperties.begin(), std::move(property));
    Changed(name);
}

void TPropertyGroup::Changed(std::string_view name) {
    MarkModified();
    ValueChanged(name);
}

TStrings TPropertyGroup::GetPropertyNames() {
    TStrings names;
    for (const TPropData& property : FProperties)
        if (Find(property.Name) == &property)
            names.push_back(property.Name);
    return names;
}

std::string TPropertyGroup::GetValue(std::string_view name) {
    const TPropData* property = Find(name);
    return property ? property->Value : "";
}

void TPropertyGroup::SetValue(std::string_view name, std::string_view value) {
    TPropData* property = Find(name);
    if (!property) {
        if (!value.empty())
            Add({std::string(name), std::string(value)});
    } else if (property->Value != value) {
        if (value.empty())
            Remove(name);
        else
            property->Value = value;
        Changed(name);
    }
}

void TPropertyGroup::WriteEmptyValue(std::string_view name) {
    Remove(name);
    Add({std::string(name)});
}

void TPropertyGroup::Remove(std::string_view name) {
    std::erase_if(FProperties, [&](const TPropData& property) { return SameText(property.Name, name); });
}

void TPropertyGroup::Clear() {
    FProperties.clear();
    MarkModified();
}

std::string TPropertyGroup::GetCondition(std::string_view name) {
    const TPropData* property = Find(name);
    return property ? property->Condition : "";
}

void TPropertyGroup::SetCondition(std::string_view name, std::string_view condition) {
    if (TPropData* property = Find(name); property && property->Condition != condition) {
        property->Condition = condition;
        MarkModified();
    }
}

bool TPropertyGroup::GetMerged(std::string_view name) {
    const TPropData* property = Find(name);
    return !property || property->Merged;
}

void TPropertyGroup::SetMerged(std::string_view name, bool merged) {
    TPropData* property = Find(name);
    if (!property && !merged)
        return Add({.Name = std::string(name), .Merged = false});
    if (property && property->Merged != merged) {
        property->Merged = merged;
        if (merged && property->Value.empty())
            Remove(name);
        MarkModified();
    }
    ValueChanged(name);
}

void TPropertyGroup::AssignTo(IPropertyGroup& dest, TPropertyAssignType assignType) {
    const auto properties = FProperties;  // The destination may be this group.
    if (assignType == TPropertyAssignType::ReplaceAll)
        dest.Clear();
    for (const auto& [name, value, condition, merged] : properties) {
        if (assignType == TPropertyAssignType::Preserve && dest.HasValue(name))
            continue;
        // While a list is merged it drops the items that it inherits; one that replaces them must keep all.
        dest.SetMerged(name, merged);
        dest.SetValue(name, value);
        if (!condition.empty())
            dest.SetCondition(name, condition);
        dest.SetMerged(name, merged);
    }
    dest.MarkModified();
}

void TPropertyGroup::Load(IMSProjectFile& projectFile, std::string_view condition) {
    FProperties.clear();
    for (const TMSProperty& property :
         projectFile.ReadPropertyGroup(condition.empty() ? GetGroupCondition() : condition))
        ReadProperty({property.Name, property.Value, property.Condition});
    FModified = false;
}

void TPropertyGroup::Save(IMSProjectFile& projectFile) {
    projectFile.ClearPropertyGroup(GetGroupCondition());
    projectFile.BeginWritePropertyGroup(GetGroupCondition());
    TFinally release([&] { projectFile.EndWritePropertyGroup(); });
    for (const TPropData& property : FProperties)
        if (ShouldSaveProperty(property.Name))
            WriteProperty(projectFile, property);
    FModified = false;
}

void TPropertyGroup::WriteProperty(IMSProjectFile& projectFile, const TPropData& property) {
    projectFile.WriteProperty(property.Name, property.Value, false, property.Condition);
}

}  // namespace tavrin
