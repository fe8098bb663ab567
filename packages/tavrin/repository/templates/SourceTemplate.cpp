/*
 * Stores the buffers of an open source module as files in the gallery directory, and makes new,
 * unsaved modules from such files. The files of one module share a stem, by which Selected
 * collects them again. FBuffers holds their names with the main file first; it is what goes into
 * the XML and comes back from it.
 */
#include "tavrin/repository/templates/SourceTemplate.h"

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Streams.h"
#include "base/WritesAside.h"
#include "base/xml/XmlDocument.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/projects/documents/ModuleOperations.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/source/SourceModule.h"
#include "tavrin/repository/store/RepositoryPaths.h"
#include "tavrin/repository/templates/BaseTemplateFrm.h"
#include "tavrin/repository/templates/ProjectTemplate.h"
#include "tavrin/services/AppStrs.h"
#include "ui/Images.h"

namespace tavrin {
namespace {

constexpr char BufferNodeName[] = "Buffer";

/// The files of a stored module differ only in their extensions, so no other entry may have the stem.
std::string UnusedStem(const std::string& directory, const std::string& wanted) {
    // If the directory holds Unit.pas and Unit1.txt, the wanted stem "Unit" becomes "Unit2".
    TTextSet used;
    for (const auto& file : ListDirectory(directory))
        used.insert(ExtractFileStem(file.Name));
    std::string stem = wanted;
    for (int number = 1; used.contains(stem); ++number)
        stem = wanted + std::to_string(number);
    return stem;
}

}  // namespace

void MakeNewModule(TDocModule& module, const std::string& fileName, const Ref<ICustomProject>& project) {
    // The rename comes first, so the module joins the project under its final name. Without a
    // project it stands alone.
    module.DoRename(fileName);
    module.IsUnnamed = true;
    if (project)
        As<IBaseModule>(&module)->AddToProject(project);
    module.SetIsModified(true);
    module.IsDiscardable = true;
}

void TSourceTemplate::Selected(TBrowseOption) {
    const std::string stored = LocalizedFile(FileName);
    if (!FileExists(stored))
        throw Exception(Format("File %s not found", FileName));

    // The module is read from a copy, as the stored file itself may be open for editing. The copy goes with its
    // folder, so it need not reach the disk.
    const TTempDirectory folder;
    // Picks up the companions as well: for Unit.pas, a Unit.dfm beside it is copied too.
    for (const auto& file : ListDirectory(ExtractFileDir(stored)))
        if (!file.IsDirectory && ExtractFileStem(file.Name) == ExtractFileStem(stored))
            TFileStream(folder / file.Name, TFileStream::TMode::Create)
                .Write(ReadFile(ExtractFilePath(stored) + file.Name));
    TDocModule* module = NewModule<TSourceModule>(folder / ExtractFileName(stored), "", true);

    // The new module belongs beside the active project, or in the default directory when there is
    // none. A stored .pas file thus gives a name like New1.pas there.
    const auto project = MainProjectGroup().GetActiveProject();
    const std::string directory = project ? ExtractFilePath(project->GetFileName()) : StartupDir;
    MakeNewModule(*module, MakeUniqueModuleName({.Template = directory + "New%d" + ExtractFileExt(stored)}).FileName,
                  project);
    module->ShowEditor(true);
}

TSourceRepositoryItem::TSourceRepositoryItem(const TSourceModule& module, const TGalleryItem& info)
    : TBaseRespositoryItem({}) {
    const std::string directory = LocalizedDirectory(GalleryDir()).value_or(GalleryDir());
    ForceDirectories(directory);
    const auto buffers = module.GetSourceBuffers();
    // A module without buffers throws at this point, before any file is written, so
    // FBuffers.front() below always has an element.
    const std::string stem = UnusedStem(directory, ExtractFileStem(buffers.at(0)->FileName()));
    for (TEditBuffer* buffer : buffers) {
        const std::string name = stem + ExtractFileExt(buffer->FileName());
        // Names differ only by extension here, so of two buffers with the same extension just the
        // first is stored.
        if (IndexText(name, FBuffers) >= 0)
            continue;
        WriteFileAside(JoinPath(directory, name), buffer->GetText());
        FBuffers.push_back(name);
    }

    FLoadedItem = std::make_unique<TSourceTemplate>();
    FLoadedItem->Assign(info);
    // Set after Assign, so that the values from info do not replace them.
    FLoadedItem->IDString = FIDString = FBuffers.front();
    FLoadedItem->FileName = JoinPath(directory, FIDString);
}

void TSourceRepositoryItem::LoadData(IGalTemplateLib& lib, const Ref<IXMLNode>& node) {
    FLoadedItem = std::make_unique<TSourceTemplate>();
    FBuffers = ChildTexts(node, BufferNodeName);
    LoadBasicData(lib, node);
    // Without any buffers, FileName stays as the basic data left it.
    if (!FBuffers.empty())
        FLoadedItem->FileName = lib.ResolvePath(FBuffers.front());
}

void TSourceRepositoryItem::SaveData(IGalTemplateLib& lib, const Ref<IXMLNode>& node) {
    node->Clear();
    SaveBasicData(lib, node);
    for (const auto& name : FBuffers)
        node->AddTextChild(BufferNodeName, name);
}

std::unique_ptr<TGalleryItem> TSourceRepositoryItem::CreateGalleryItem() {
    auto item = std::make_unique<TSourceTemplate>();
    // The caller gets a copy, so its changes do not reach the stored template.
    item->Assign(*FLoadedItem);
    return item;
}

bool TSourceRepositoryItem::Edit() {
    return EditRepositoryItem(FLoadedItem.get());
}

void TSourceRepositoryItem::LoadDefaultIcon() {
    // The main file's extension decides, so FBuffers must be filled before this runs; an empty
    // list gives the text file icon.
    const bool isUnit = !FBuffers.empty() && HasExtension(FBuffers.front(), UnitSourceExt());
    FLoadedItem->Icon.Image = ThemeIcon(isUnit ? "new-unit" : "new-text-file");
}

}  // namespace tavrin
