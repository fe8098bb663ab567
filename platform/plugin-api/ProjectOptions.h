#pragma once

#include "base/Text.h"
#include "plugin-api/Options.h"

/// A project's options and build configurations, as plug-ins see them.
inline namespace dravel {

/// Named MSBuild properties. Names ignore case.
struct IOTAPropertyValues : virtual IInterface {
    virtual std::string GetName() = 0;
    virtual void SetName(std::string_view name) = 0;
    virtual bool IsEmpty() = 0;
    virtual bool IsModified() = 0;

    virtual TStrings GetPropertyNames() = 0;
    /// Whether it has an entry of its own, be it an empty one.
    virtual bool HasValue(std::string_view name) = 0;
    virtual std::string GetValue(std::string_view name) = 0;
    /// An empty value removes the entry.
    virtual void SetValue(std::string_view name, std::string_view value) = 0;
    /// Tells nobody, and does not count as a change.
    virtual void Remove(std::string_view name) = 0;
    virtual void Clear() = 0;

    /// Whether a list adds to the inherited items, as it does without an entry, or replaces them.
    virtual bool GetMerged(std::string_view name) = 0;
    virtual void SetMerged(std::string_view name, bool merged) = 0;
};

/// A value is its own, else that of its option sets, else that of its ancestors, else the option's default. It keeps no
/// entry that repeats what it would get anyway.
struct IOTABuildConfiguration : virtual IOTAPropertyValues {
    /// The MSBuild property that switches it on: "Base", "Cfg_1", "Cfg_1_Win32".
    virtual std::string Key() = 0;
    virtual Ref<IOTABuildConfiguration> Parent() = 0;
    virtual std::vector<Ref<IOTABuildConfiguration>> Children() = 0;

    using IOTAPropertyValues::GetValue;
    virtual std::string GetValue(std::string_view name, bool includeInherited) = 0;
    virtual std::string InheritedValue(std::string_view name) = 0;
    /// These two throw when the value has no such reading. An empty one is false, but no integer.
    virtual bool GetBoolean(std::string_view name, bool includeInherited = true) = 0;
    virtual int GetInt(std::string_view name, bool includeInherited = true) = 0;
    virtual void SetBoolean(std::string_view name, bool value) = 0;
    virtual void SetInt(std::string_view name, int value) = 0;

    // These throw unless the option is a list. Items ignore case, unless they are paths.

    /// Its own items come first.
    virtual TStrings GetValues(std::string_view name, bool includeInherited = true) = 0;
    /// None for a list that is not merged, unless forced.
    virtual TStrings InheritedValues(std::string_view name, bool force = false) = 0;
    virtual bool ContainsValue(std::string_view name, std::string_view value) = 0;
    /// Leaves out those that it inherits.
    virtual void SetValues(std::string_view name, const TStrings& values) = 0;
    /// Each that it lacks goes to the index, or with a negative one to the end.
    virtual void InsertValues(std::string_view name, const TStrings& values, int index = -1) = 0;
    virtual void RemoveValues(std::string_view name, const TStrings& values) = 0;
};

struct IOTAProjectOptions : virtual IOTAOptions {
    virtual bool GetModified() = 0;
    virtual void SetModified(bool modified) = 0;
    virtual std::string GetTargetName() = 0;
};

/// Offered by the IOTAProjectOptions of a project that has configurations.
struct IOTAProjectOptionsConfigurations : virtual IInterface {
    virtual int GetConfigurationCount() = 0;
    virtual Ref<IOTABuildConfiguration> GetConfiguration(int index) = 0;
    virtual Ref<IOTABuildConfiguration> GetBaseConfiguration() = 0;
    virtual Ref<IOTABuildConfiguration> GetActiveConfiguration() = 0;
    virtual void SetActiveConfiguration(const Ref<IOTABuildConfiguration>& configuration) = 0;
    virtual std::string GetCurrentConfigurationName() = 0;
    virtual Ref<IOTABuildConfiguration> AddConfiguration(std::string_view name,
                                                         const Ref<IOTABuildConfiguration>& parent) = 0;
    virtual void RemoveConfiguration(std::string_view name) = 0;
};

}  // namespace dravel
