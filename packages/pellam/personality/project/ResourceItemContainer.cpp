/*
 * Lets a project hold files that are linked as resources, each with a type and an identifier that
 * are stored as metadata of its project item. Two creators registered with ContainerManager supply
 * the tree nodes, one for resource files and one for .rc scripts. An identifier may stay blank
 * until GetResourceId is called, which makes one that the project does not yet store. Extensions,
 * types and name stems come from one shared table, ResourceInfos, which is made at first use and
 * saved on unregistration. Edits in the Object Inspector pass through the wrapper, which adds the
 * check for duplicates and marks the project as modified.
 */
#include "pellam/personality/project/ResourceItemContainer.h"

#include <algorithm>

#include "base/Format.h"
#include "base/Paths.h"
#include "base/Utf8.h"
#include "tavrin/project-manager/nodes/ContainerMgr.h"
#include "tavrin/project-manager/nodes/FileContainers.h"
#include "tavrin/services/ui/ProjectImages.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/projects/xml/MSProjectFile.h"
#include "tavrin/services/AppStrs.h"

namespace pellam {
namespace {

constexpr char SettingsSection[] = "TResourceInfos", TypeKey[] = "ResType";
constexpr char DefaultType[] = "RCDATA", DefaultNameFormat[] = "Resource";
constexpr char UniqueIdMessage[] = "Resource identifier must be unique.";
constexpr char FontIdMessage[] = "\"Font\" resource types must have a numeric id";
constexpr char InvalidIdMessage[] =
    "\"%s\" is not a valid resource identifier.\r\nResource identifiers may only contain alphanumeric characters.";

// Fails for text that is no number as well as for a negative one: "12" passes, "-1" and "Font_1"
// do not.
bool IsNonNegativeInteger(std::string_view text) {
    const auto value = TryStrToInt64(text);
    return value && *value >= 0;
}

// The underscore has to pass, since generated identifiers such as "Bitmap_1" contain it and go
// through the same check.
bool IsIdentifierChar(char32_t code) { return code == '_' || IsLetterOrDigit(code); }

// Reach it through ResourceInfos, which creates it on demand; it is empty before the first use and
// after unregistration.
std::unique_ptr<TResourceInfos> Infos;

// The creator of the nodes of resource items, and of their entries.
class TResourceItemContainerCreator : public IContainerCreator,
                                      public IFileOpen,
                                      public IAddFilters,
                                      public ICustomFileEntryCreator {
public:
    // A resource is not opened in the editor as it joins the project.
    void OpenFile(std::string_view) override {}
    std::string GetFilters() override { return ResourcesFilter(); }

    Ref<TCustomFileEntry> CreateFileEntry(std::string_view fileName, std::string_view containerId,
                                          ICustomProject* project) override {
        return New<TResourceItemFileEntry>(fileName, containerId, project);
    }

    // Answers null for a request that carries a name, has no project, or names a file the project
    // does not list, so a node is made only for a file that already has an entry.
    TItemContainer CreateContainer(TNodeRequest& request) override {
        const auto project = request.ItemCreator->GetProject();
        if (!request.Name.empty() || !project || !Supports<ICustomProject>(project) ||
            !Supports<ICustomProject>(project)->FindFileEntry(request.FileName))
            return nullptr;
        auto node = New<TStdFileContainer>(TNodeInfo{.Model = request.ItemCreator->GetModelContainer(),
                                                     .Project = project,
                                                     .Parent = request.Parent,
                                                     .Ident = request.FileName,
                                                     .ImageIndex = GetSystemImageIndex(request.FileName)});
        // Makes this creator the build tool of the node it has just made.
        As<IBuildToolGetter>(node)->SetBuildTool(this);
        return node;
    }

    bool CanHandle(std::string_view fileName) override {
        return ResourceInfos().HasResType(ExtractFileExt(fileName));
    }
    TStrings DefaultFor() override {
        TStrings masks = SplitList(ResourceInfos().AllExtensions());
        // The masks are "*.png": the manager takes extensions.
        for (std::string& mask : masks)
            mask.erase(0, 1);
        return masks;
    }
    std::string GetContainerId() override { return ResourceItemContainerId; }
};

/// A resource script, which the resource compiler turns into a .res that the program links.
class TRCLeafContainer : public TStdFileContainer, public virtual ICompilable {
public:
    using TStdFileContainer::TStdFileContainer;
    // This is what the class adds to the standard file node: being ICompilable, with a state that
    // is always Normal.
    TToolBuildState BuildState() override { return TToolBuildState::Normal; }
};

class TRcCreator : public IContainerCreator, public IViewable, public ILinkable, public IAddFilters {
public:
    bool IsResType() override { return true; }
    std::string GetFilters() override { return "Resource file (*.rc)|*.rc"; }

    // Unlike the creator above, it does not ask whether the project lists the file; only a request
    // with a name is turned down.
    TItemContainer CreateContainer(TNodeRequest& request) override {
        if (!request.Name.empty())
            return nullptr;
        auto node = New<TRCLeafContainer>(TNodeInfo{.Model = request.ItemCreator->GetModelContainer(),
                                                     .Project = request.ItemCreator->GetProject(),
                                                     .Parent = request.Parent,
                                                     .Ident = request.FileName,
                                                     .ImageIndex = piSourceCode});
        As<IBuildToolGetter>(node)->SetBuildTool(this);
        return node;
    }
    bool CanHandle(std::string_view fileName) override { return HasExtension(fileName, ".rc"); }
    TStrings DefaultFor() override { return {".rc"}; }
    std::string GetContainerId() override { return "RC"; }
};

// Kept so that unregistration can hand back the very objects that were registered.
Ref<IContainerCreator> ItemCreator, RcCreator;

}  // namespace

// The entry

TResourceItemFileEntry::TResourceItemFileEntry(std::string_view fileName, std::string_view containerId,
                                               ICustomProject* project)
    : TCustomFileEntry(fileName, containerId.empty() ? ResourceItemContainerId : containerId, project),
      FResourceType(ResourceInfos().PreferredType(fileName)) {
    // The type is made known even if no other entry uses it, so that it appears in the list of the
    // Object Inspector.
    ResourceInfos().AddType(FResourceType);
    // Named with its class because a virtual call in a constructor goes no further than the class
    // under construction.
    TResourceItemFileEntry::InitializeBuildAction();
}

// Copies the stored identifier as it is, so a blank one stays blank and the clone would later make
// its own. CopyOf is for a copy that must share it.
Ref<TCustomFileEntry> TResourceItemFileEntry::Clone() const {
    auto clone = New<TResourceItemFileEntry>(FileName(), ContainerId, Project());
    clone->Assign(*this);
    clone->FResourceId = FResourceId;
    clone->FResourceType = FResourceType;
    return clone;
}

Ref<TResourceItemFileEntry> TResourceItemFileEntry::CopyOf(TResourceItemFileEntry& source) {
    // Called for its effect: it settles a blank identifier in the source first, so that source and
    // copy carry the same one.
    source.GetResourceId();
    return As<TResourceItemFileEntry>(source.Clone());
}

// Not a plain getter: a blank identifier is generated, stored and then returned, so later calls
// give the same text. Use StoredResourceId to look without making one.
std::string TResourceItemFileEntry::GetResourceId() {
    if (FResourceId.empty()) {
        // The type must be settled first, because it decides the form of the name: a bare number
        // for a font, a stem and a number for the rest.
        if (FResourceType.empty())
            FResourceType = ResourceInfos().PreferredType(FileName());
        TResourceItemFileEntry* self[] = {this};
        MakeUniqueResourceNames(self, Project());
    }
    return FResourceId;
}

// Throws for an identifier that does not suit the type. Blank passes, since it means that one is
// still to be made. A font needs a number, so "Font_1" fails there, while for another type it is
// accepted.
void TResourceItemFileEntry::CheckValidResourceName(std::string_view type, std::string_view id) {
    if (id.empty())
        return;
    if (type == FontResourceType && !IsNonNegativeInteger(id))
        throw Exception(FontIdMessage);
    for (size_t offset = 0; offset < id.size();) {
        // Goes by decoded characters rather than bytes, so letters outside ASCII count as letters.
        // Malformed UTF-8 is refused, which also means that the offset moves on only by the length
        // of a valid character.
        const TDecodedChar decoded = DecodeUtf8(id, offset);
        if (!decoded.Valid || !IsIdentifierChar(decoded.Code))
            throw Exception(Format(InvalidIdMessage, id));
        offset += decoded.Length;
    }
}

void TResourceItemFileEntry::SetResourceId(std::string_view id) {
    CheckValidResourceName(FResourceType, id);
    FResourceId = id;
}

// Checks the present identifier against the new type. An entry called "Bitmap_1" cannot become a
// font this way; SetResource changes type and identifier together.
void TResourceItemFileEntry::SetResourceType(std::string_view type) {
    if (type == FResourceType)
        return;
    if (type == FontResourceType && !IsNonNegativeInteger(GetResourceId()))
        throw Exception(FontIdMessage);
    FResourceType = type;
    ResourceInfos().AddType(type);
}

// The new pair is checked as a whole before either field is assigned, so a refusal leaves the
// entry as it was.
void TResourceItemFileEntry::SetResource(std::string_view type, std::string_view id) {
    CheckValidResourceName(type, id);
    FResourceType = type;
    FResourceId = id;
    ResourceInfos().AddType(type);
}

void TResourceItemFileEntry::WriteMSB(IMSProjectFile& projectFile, std::string_view projectFileName) {
    // The base class writes the item first; the metadata calls below name no item and so rely on
    // it being there.
    TCustomFileEntry::WriteMSB(projectFile, projectFileName);
    // Only a file that is linked as a resource: one that is excluded from the build keeps its item as it was.
    if (!SameText(BuildAction, ResourceItemBuildAction))
        return;
    if (FResourceType.empty())
        FResourceType = ResourceInfos().PreferredType(FileName());
    projectFile.WriteMetadata("ResourceType", FResourceType);
    // Saving settles a blank identifier, so the number that was made is the one found when the
    // project is next read.
    projectFile.WriteMetadata("ResourceId", GetResourceId());
}

// Missing metadata leaves both fields blank, replacing the type that the constructor chose.
// GetResourceId and WriteMSB fill them in later. The values are taken without the checks that
// SetResource makes.
void TResourceItemFileEntry::ReadMSB(std::string_view projectFileName) {
    TCustomFileEntry::ReadMSB(projectFileName);
    FResourceType = Metadata.GetMetadata("ResourceType").value_or("");
    FResourceId = Metadata.GetMetadata("ResourceId").value_or("");
    if (!FResourceType.empty())
        ResourceInfos().AddType(FResourceType);
}

Ref<TCustomFileEntryWrapper> TResourceItemFileEntry::CreateObjectInspectorWrapper() {
    return New<TResourceItemFileEntryWrapper>(*this);
}

// Its face in the Object Inspector

std::vector<TFileEntryProperty> TResourceItemFileEntryWrapper::Properties() {
    // The functions below capture this wrapper, so the returned properties must not be used after
    // it is gone. Each one looks the entry up anew and gives blank text if there is none.
    auto properties = TCustomFileEntryWrapper::Properties();
    properties.push_back({"ResourceType", "Resource Type",
                          [this] {
                              auto* entry = GetResourceItemFileEntry();
                              return entry ? entry->ResourceType() : "";
                          },
                          [this](std::string_view type) { SetResourceType(type); },
                          [] {
                              // Sorts a copy. The table keeps its own order, by which Save numbers
                              // the types.
                              TStrings types = ResourceInfos().GetAllTypes();
                              std::ranges::sort(types, TLessText());
                              return types;
                          }});
    properties.push_back({"ResourceId", "Resource Identifier",
                          [this] {
                              auto* entry = GetResourceItemFileEntry();
                              return entry ? entry->GetResourceId() : "";
                          },
                          [this](std::string_view id) { SetResourceId(id); }});
    return properties;
}

// Null when the wrapped entry is gone or of another kind; the callers here check for it.
TResourceItemFileEntry* TResourceItemFileEntryWrapper::GetResourceItemFileEntry() {
    return dynamic_cast<TResourceItemFileEntry*>(GetFileEntry());
}

void TResourceItemFileEntryWrapper::SetResourceType(std::string_view type) {
    auto* entry = GetResourceItemFileEntry();
    if (!entry || type == entry->ResourceType())
        return;
    // May throw for a font, in which case the project is not marked as modified.
    entry->SetResourceType(type);
    MarkProjectModified();
}

void TResourceItemFileEntryWrapper::SetResourceId(std::string_view id) {
    auto* entry = GetResourceItemFileEntry();
    // Reading the present identifier also generates it if it was blank. Because case is ignored,
    // retyping "logo" as "LOGO" counts as no change.
    if (!entry || SameText(id, entry->GetResourceId()))
        return;
    // The entry's own identifier is in that set too, but the test above has already let it go.
    // Blank text is never in the set, so clearing the field is accepted and the next read makes a
    // new identifier.
    if (ResourceIdsOf(entry->Project()).contains(std::string(id)))
        throw Exception(UniqueIdMessage);
    entry->SetResourceId(id);
    MarkProjectModified();
}

void TResourceItemFileEntryWrapper::MarkProjectModified() {
    if (auto* entry = GetFileEntry(); entry && entry->Project())
        entry->Project()->Modified();
}

// The known extensions and types

TResourceInfos::TResourceInfos() {
    static constexpr struct {
        const char *Extension, *NameFmt, *Type;
    } Standard[] = {
        {".ico", "Icon", "ICON"},          {".bmp", "Bitmap", "BITMAP"},    {".cur", "Cursor", "CURSOR"},
        {".gif", "GifImage", "RCDATA"},    {".jpg", "JpgImage", "RCDATA"},  {".jpeg", "JpgImage", "RCDATA"},
        {".jpe", "JpgImage", "RCDATA"},    {".jfif", "JpgImage", "RCDATA"}, {".png", "PngImage", "RCDATA"},
        {".fnt", "Font", FontResourceType}, {".fon", "Font", FontResourceType}, {".ttf", "Font", FontResourceType},
    };
    // Saved types come first, under keys numbered from ResType0 upwards, and the first missing or
    // empty one ends the list. The built-in types follow and are skipped where already present, so
    // saved types keep their numbers.
    if (HasAppIniFile())
        for (int index = 0;; ++index) {
            const std::string type = AppIniFile().ReadString(SettingsSection, Format("%s%d", TypeKey, index), "");
            if (type.empty())
                break;
            AddType(type);
        }
    for (const auto& [extension, nameFmt, type] : Standard)
        AddStandardType(extension, nameFmt, type);
}

// Writes the built-in types along with the others, in the unbroken numbering that the constructor
// expects.
void TResourceInfos::Save() const {
    if (!HasAppIniFile())
        return;
    for (size_t index = 0; index < FTypes.size(); ++index)
        AppIniFile().WriteString(SettingsSection, Format("%s%d", TypeKey, int(index)), FTypes[index]);
}

// Blank text is ignored and so is a type that differs only in case, so the first spelling stays.
void TResourceInfos::AddType(std::string_view type) {
    if (!type.empty() && IndexText(type, FTypes) < 0)
        FTypes.emplace_back(type);
}

// The first registration of an extension stands: a second one changes neither its name stem nor
// its type, and its type is not added either.
void TResourceInfos::AddStandardType(std::string_view extension, std::string_view nameFmt,
                                     std::string_view preferredType) {
    if (FInfos.try_emplace(std::string(extension), TResourceInfo{std::string(nameFmt), std::string(preferredType)})
            .second)
        AddType(preferredType);
}

// Gives the masks as one sorted text, starting "*.bmp;*.cur", so that the result does not depend
// on the order in which the map is walked.
std::string TResourceInfos::AllExtensions() const {
    TStrings patterns;
    for (const auto& [extension, info] : FInfos)
        patterns.push_back("*" + extension);
    std::ranges::sort(patterns);
    return Join(patterns, ";");
}

// The stem of a generated identifier. An extension that is not in the table gives "Resource", so
// such a file would be called "Resource_1".
std::string TResourceInfos::DefaultNameFmt(std::string_view fileName) const {
    const auto found = FInfos.find(ExtractFileExt(fileName));
    return found == FInfos.end() || found->second.NameFmt.empty() ? DefaultNameFormat : found->second.NameFmt;
}

// RCDATA is the fallback for an extension that is not in the table, so a file of any kind gets a
// type.
std::string TResourceInfos::PreferredType(std::string_view fileName) const {
    const auto found = FInfos.find(ExtractFileExt(fileName));
    return found == FInfos.end() ? DefaultType : found->second.PreferredType;
}

TResourceInfos& ResourceInfos() {
    if (!Infos)
        Infos = std::make_unique<TResourceInfos>();
    return *Infos;
}

std::string ResourcesFilter() {
    const std::string all = ResourceInfos().AllExtensions();
    return Format("Resources (%s)|%s", all, all);
}

// Identifiers

void MakeUniqueResourceNames(std::span<TResourceItemFileEntry* const> entries, TTextSet& taken) {
    int counter = 1;
    for (TResourceItemFileEntry* entry : entries) {
        // A font gets the bare number, which SetResourceId would otherwise refuse.
        const std::string format = entry->ResourceType() == FontResourceType
                                       ? "%d"
                                       : ResourceInfos().DefaultNameFmt(entry->FileName()) + "_%d";
        std::string id = Format(format, counter);
        while (taken.contains(id))
            id = Format(format, ++counter);
        entry->SetResourceId(id);
        taken.insert(std::move(id));
    }
}

// Without a project the set is empty, and a generated name is then unique only among the entries
// named with it.
TTextSet ResourceIdsOf(ICustomProject* project) {
    TTextSet ids;
    if (project)
        for (const auto& entry : project->GetProjectFileEntries())
            // The stored ones only: reading another's would make one for it, and for this one, itself.
            if (const auto item = Supports<TResourceItemFileEntry>(entry); item && !item->StoredResourceId().empty())
                ids.insert(item->StoredResourceId());
    return ids;
}

// Collects the taken identifiers anew on each call. To name several groups before they join the
// project, keep one set and pass it to the other overload, or the groups may get the same names.
void MakeUniqueResourceNames(std::span<TResourceItemFileEntry* const> entries, ICustomProject* project) {
    TTextSet taken = ResourceIdsOf(project);
    MakeUniqueResourceNames(entries, taken);
}

// Registration

void RegisterResourceItemContainer() {
    ItemCreator = New<TResourceItemContainerCreator>();
    RcCreator = New<TRcCreator>();
    ContainerManager().RegisterItemContainerCreator(ItemCreator);
    ContainerManager().RegisterItemContainerCreator(RcCreator);
}

// The creators go first, because they call ResourceInfos, which would build the table again after
// it was dropped. Either may be empty, so calling this without a registration does nothing to the
// manager.
void UnregisterResourceItemContainer() {
    for (Ref<IContainerCreator>* creator : {&RcCreator, &ItemCreator})
        if (*creator)
            ContainerManager().UnregisterItemContainerCreator(std::exchange(*creator, nullptr));
    if (Infos)
        std::exchange(Infos, nullptr)->Save();
}

}  // namespace pellam
