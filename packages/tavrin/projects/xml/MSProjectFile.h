#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/Errors.h"
#include "base/Interfaces.h"
#include "base/Text.h"

namespace tavrin {

namespace xml {
class TProjectNode;
}

/// A project file cannot be read, or would hold something that it must not.
struct EProjectFileException : Exception {
    using Exception::Exception;
};

enum class TMSBuildVerbosity { Default, Quiet, Minimal, Normal, Detailed, Diagnostic, Silent };

/// The build engine with one project's text loaded.
struct IMSBuildProjectInterop : virtual IInterface {
    /// Targets and "name=value" properties are separated by ";".
    virtual bool Build(std::string_view targets, std::string_view properties, TMSBuildVerbosity verbosity) = 0;
    /// The text with the project's properties and items filled in.
    virtual std::string Query(std::string_view text) = 0;
    virtual void Reload(std::string_view projectSource, std::string_view fileName) = 0;
};

struct TMSNameValue {
    std::string Name, Value;
    bool operator==(const TMSNameValue&) const = default;
};

struct TMSProperty {
    std::string Name, Value, Condition;
    bool operator==(const TMSProperty&) const = default;
};

struct TMSItem {
    std::string Name, Include;
    std::vector<TMSNameValue> Metadata;
};

struct TMSTask {
    std::string Name, Condition;
    std::vector<TMSNameValue> Parameters;
};

struct TMSTarget {
    std::string Name, Condition, DependsOnTargets;
    std::vector<TMSTask> Tasks;
};

/// An MSBuild project or group file in memory. Names and conditions ignore case. Main thread only, but for Build.
struct IMSProjectFile : virtual IInterface {
    // The file

    /// Nothing is moved or written.
    virtual void SetFileName(std::string_view fileName) = 0;
    virtual std::string GetXml() const = 0;
    virtual bool GetModified() const = 0;
    /// Replaces the file as a whole or not at all. The object keeps its own file name.
    virtual void SaveToFile(std::string_view fileName) = 0;
    /// The bytes that the last SaveToFile wrote, while nothing has changed since; otherwise null. For whoever needs the
    /// file's text while its save is on its way to the disk, without making it again.
    virtual std::shared_ptr<const std::string> WrittenBytes() const { return nullptr; }
    /// A failure leaves the contents as they are.
    virtual void Reload() = 0;
    /// Keeps only the personality with its section, the project type and the GUID.
    virtual void ResetProject() = 0;

    /// Keeps a copy for RestoreProject to bring back, once.
    virtual void PreserveProject() = 0;
    virtual void RestoreProject() = 0;
    virtual void DiscardPreserved() = 0;
    /// Replaces the tree by a copy of itself.
    virtual void RebuildTree() = 0;

    // What the IDE knows the project by

    virtual std::string GetPersonality() = 0;
    virtual void SetPersonality(std::string_view value) = 0;
    virtual std::string GetPersonalityVersion() = 0;
    virtual void SetPersonalityVersion(std::string_view value) = 0;
    virtual std::string GetProjectType() = 0;
    virtual void SetProjectType(std::string_view value) = 0;
    /// The element "QuorvelProject", which holds the personality's own settings.
    virtual std::string GetPersonalityXml() = 0;
    virtual void SetPersonalityXml(std::string_view xml) = 0;
    /// Throws EConvertError when there is none, or a malformed one.
    virtual TGuid GetProjectGuid() = 0;
    virtual void SetProjectGuid(const TGuid& guid) = 0;

    // Items

    virtual std::vector<TMSItem> ReadItems() const = 0;
    /// Empties the groups, which stay.
    virtual void ClearItemGroups() = 0;
    /// Items named "Reference" go to a group of their own.
    virtual void BeginWriteItem(std::string_view name, std::string_view include) = 0;
    virtual void WriteMetadata(std::string_view name, std::string_view value) = 0;
    virtual void EndWriteItem() = 0;

    // Properties. The global ones are those of the first group without a condition.

    /// Of the first group with that condition.
    virtual std::vector<TMSProperty> ReadPropertyGroup(std::string_view condition) const = 0;
    virtual std::vector<TMSProperty> ReadGroupProperty(std::string_view name, std::string_view condition) const = 0;
    virtual TStrings GetPropertyNames(std::string_view condition) const = 0;
    /// Each with the condition of its group in place of its own.
    virtual std::vector<TMSProperty> ReadPropertyInAllGroups(std::string_view name) const = 0;
    virtual std::vector<TMSProperty> ReadGlobalProperty(std::string_view name) const = 0;
    /// The last of that name; all empty when there is none.
    virtual TMSProperty GetGlobalProperty(std::string_view name) const = 0;
    virtual bool HasUnconditionalProperty(std::string_view name) const = 0;
    /// One for each property group.
    virtual TStrings GetConditions() const = 0;

    virtual void BeginWritePropertyGroup(std::string_view condition) = 0;
    /// Here and in SetGlobalProperty an empty value removes the property, unless it is to be kept.
    virtual void WriteProperty(std::string_view name, std::string_view value, bool keepEmpty = false,
                               std::string_view condition = {}) = 0;
    virtual void EndWritePropertyGroup() = 0;
    virtual void SetGlobalProperty(std::string_view name, std::string_view value, bool keepEmpty = false,
                                   std::string_view condition = {}) = 0;
    /// In a group with that condition which follows all imports.
    virtual void SetPropertyAfterImports(std::string_view name, std::string_view value, std::string_view condition) = 0;

    /// These act on every group with the condition. RemoveProperty also removes those that are left empty.
    virtual void RemoveProperty(std::string_view condition, std::string_view name) = 0;
    virtual void ClearPropertyGroup(std::string_view condition) = 0;
    virtual void RemovePropertyGroup(std::string_view condition) = 0;
    void RemoveUnconditionalProperty(std::string_view name) { RemoveProperty({}, name); }

    // Imports, known by their file alone

    virtual bool HasImport(std::string_view fileName) const = 0;
    /// Directly after the last item group.
    virtual void AddImport(std::string_view fileName, std::string_view condition = {}) = 0;
    virtual void EnsureImport(std::string_view fileName, std::string_view condition = {}) = 0;
    /// The index counts imports only; a negative one adds.
    virtual void InsertImport(std::string_view fileName, int index, std::string_view condition = {}) = 0;
    /// Answers the index that it had among the imports, or -1.
    virtual int RemoveImport(std::string_view fileName) = 0;
    virtual void RemoveImports() = 0;

    // Targets

    virtual std::vector<TMSTarget> ReadTargets() const = 0;
    /// Separated by ";".
    virtual std::string GetTargetNames() const = 0;
    virtual void RemoveTarget(std::string_view name) = 0;
    /// An existing target, or task of the target, is written to again.
    virtual void BeginWriteTarget(std::string_view name, std::string_view dependsOnTargets = {}) = 0;
    virtual void BeginWriteTask(std::string_view taskName) = 0;
    virtual void WriteTaskParameter(std::string_view name, std::string_view value) = 0;
    virtual void WriteTaskCondition(std::string_view condition) = 0;
    virtual void EndWriteTask() = 0;
    virtual void EndWriteTarget() = 0;

    // Building, with unsaved changes included

    /// On another thread than the main one it builds what PrepareBackgroundBuild captured, if that was called.
    virtual bool Build(std::string_view targets, std::string_view properties, TMSBuildVerbosity verbosity) = 0;
    virtual std::string QueryInterop(std::string_view text) = 0;
    virtual void PrepareBackgroundBuild() = 0;
    virtual void ReleaseBackgroundBuild() = 0;
};

/// The tree behind an IMSProjectFile. Reloading, resetting or restoring the file replaces it.
struct IProjectNodeAccess : virtual IInterface {
    virtual xml::TProjectNode& GetProjectNode() = 0;
};

}  // namespace tavrin
