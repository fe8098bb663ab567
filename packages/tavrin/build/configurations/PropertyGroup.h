#pragma once

#include "tavrin/build/configurations/ConfigurationIntf.h"

namespace tavrin {

struct TPropData {
    std::string Name, Value, Condition;
    bool Merged = true;
};

/// Keeps the order of the file, and puts new properties first. Where a file has a name twice, as under two conditions,
/// both are kept and the last one is the one that is read and changed.
class TPropertyGroup : public virtual IPropertyGroup {
public:
    explicit TPropertyGroup(std::string_view name) : FName(name) {}

    std::string GetName() override { return FName; }
    /// Does nothing with an empty name, or without a group condition.
    void SetName(std::string_view name) override;
    std::string GetGroupCondition() override { return FGroupCondition; }
    void SetGroupCondition(std::string_view condition) override { FGroupCondition = condition; }
    bool IsEmpty() override { return FProperties.empty(); }
    bool IsModified() override { return FModified; }
    void MarkModified() override { FModified = true; }

    TStrings GetPropertyNames() override;
    bool HasValue(std::string_view name) override { return Find(name); }
    std::string GetValue(std::string_view name) override;
    void SetValue(std::string_view name, std::string_view value) override;
    void WriteEmptyValue(std::string_view name) override;
    void Remove(std::string_view name) override;
    void Clear() override;
    std::string GetCondition(std::string_view name) override;
    void SetCondition(std::string_view name, std::string_view condition) override;
    bool GetMerged(std::string_view name) override;
    void SetMerged(std::string_view name, bool merged) override;
    void AssignTo(IPropertyGroup& dest, TPropertyAssignType assignType) override;

    void Load(IMSProjectFile& projectFile, std::string_view condition = {}) override;
    void Save(IMSProjectFile& projectFile) override;

protected:
    virtual void ValidateName(std::string_view name);
    virtual void ValueChanged(std::string_view /*name*/) {}
    virtual void ReadProperty(TPropData property) { FProperties.push_back(std::move(property)); }
    virtual bool ShouldSaveProperty(std::string_view /*name*/) { return true; }
    virtual void WriteProperty(IMSProjectFile& projectFile, const TPropData& property);

    std::string FName;
    std::vector<TPropData> FProperties;
    bool FModified = false;

private:
    TPropData* Find(std::string_view name);
    void Add(TPropData property);
    void Changed(std::string_view name);

    std::string FGroupCondition;
};

}  // namespace tavrin
