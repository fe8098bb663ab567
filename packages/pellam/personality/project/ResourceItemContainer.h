#pragma once

#include "pellam/Pellam.h"
#include "pellam/source-model/project/ProjectSourceIntf.h"
#include "tavrin/projects/files/FileEntryWrappers.h"

namespace pellam {

inline constexpr char ResourceItemContainerId[] = "ResourceItem";
inline constexpr char ResourceItemBuildAction[] = "RcItem";
inline constexpr char FontResourceType[] = "FONT";

/// A file that the build links into the program as a resource of a type and an identifier, both stored as metadata
/// of its item. The type is never empty once the entry exists; the identifier is made on first use.
class TResourceItemFileEntry : public TCustomFileEntry, public virtual IResourceItemEntry {
public:
    TResourceItemFileEntry(std::string_view fileName, std::string_view containerId, ICustomProject* project);

    Ref<TCustomFileEntry> Clone() const override;
    /// A working copy that has the source's values, an identifier made for it included.
    static Ref<TResourceItemFileEntry> CopyOf(TResourceItemFileEntry& source);

    /// The stored one, without making one.
    const std::string& StoredResourceId() const { return FResourceId; }
    /// Makes one that no other item of the project has, when it has none.
    std::string GetResourceId();
    void SetResourceId(std::string_view id);
    const std::string& ResourceType() const { return FResourceType; }
    /// A font needs a numeric identifier: a change to that type is refused without one.
    void SetResourceType(std::string_view type);
    /// Both at once, so that a change to or from a font is checked against the identifier that comes with it.
    void SetResource(std::string_view type, std::string_view id);

    /// Throws the message that a user is to see when the pair cannot be stored. An empty identifier passes.
    static void CheckValidResourceName(std::string_view type, std::string_view id);

    void WriteMSB(IMSProjectFile& projectFile, std::string_view projectFileName) override;
    void ReadMSB(std::string_view projectFileName) override;
    Ref<TCustomFileEntryWrapper> CreateObjectInspectorWrapper() override;

protected:
    void InitializeBuildAction() override { BuildAction = ResourceItemBuildAction; }

private:
    std::string FResourceId, FResourceType;
};

/// The Object Inspector's face of a resource item. A change marks the project modified.
class TResourceItemFileEntryWrapper : public TCustomFileEntryWrapper {
public:
    using TCustomFileEntryWrapper::TCustomFileEntryWrapper;

    std::vector<TFileEntryProperty> Properties() override;

    TResourceItemFileEntry* GetResourceItemFileEntry();
    void SetResourceType(std::string_view type);
    /// Refuses an identifier that another item of the project has; one that differs only in case changes nothing.
    void SetResourceId(std::string_view id);

private:
    void MarkProjectModified();
};

/// The extensions that are known as resources, with the type and the prefix of identifiers that their files get;
/// and every type that the user has chosen, kept in the settings in the order in which they came.
class TResourceInfos {
public:
    struct TResourceInfo {
        std::string NameFmt, PreferredType;
    };

    /// With the standard extensions, and the types of the settings when there are settings.
    TResourceInfos();
    /// Writes the types back.
    void Save() const;

    void AddType(std::string_view type);
    /// An extension added twice keeps its first entry.
    void AddStandardType(std::string_view extension, std::string_view nameFmt, std::string_view preferredType);
    void Remove(std::string_view extension) { FInfos.erase(std::string(extension)); }
    const TStrings& GetAllTypes() const { return FTypes; }

    /// "*.bmp;*.cur;...", sorted.
    std::string AllExtensions() const;
    /// "Resource" for a file that is not known.
    std::string DefaultNameFmt(std::string_view fileName) const;
    /// Extensions compare exactly: ".PNG" is not ".png".
    bool HasResType(std::string_view extension) const { return FInfos.contains(std::string(extension)); }
    /// "RCDATA" for a file that is not known.
    std::string PreferredType(std::string_view fileName) const;

private:
    std::map<std::string, TResourceInfo> FInfos;
    TStrings FTypes;
};

TResourceInfos& ResourceInfos();

/// "Resources (*.bmp;...)|*.bmp;..." for a file dialog.
std::string ResourcesFilter();

/// Gives each entry an identifier that is not in the set, counting on from one entry to the next, and adds it.
void MakeUniqueResourceNames(std::span<TResourceItemFileEntry* const> entries, TTextSet& taken);
/// The same, against the identifiers that the project's items have stored.
void MakeUniqueResourceNames(std::span<TResourceItemFileEntry* const> entries, ICustomProject* project);
/// The stored identifiers of the project's items.
TTextSet ResourceIdsOf(ICustomProject* project);

/// The creators of the nodes of resource items and of resource scripts.
void RegisterResourceItemContainer();
void UnregisterResourceItemContainer();

}  // namespace pellam
