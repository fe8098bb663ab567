/*
 * Copies a stored project into a directory that the user chooses and opens the copy, and loads and
 * saves the repository entries behind such projects. Selected drives the first part: CopyProject
 * copies either the listed folders and files or a whole tree, and a posted call later looks for
 * the project in the target and opens it. The repository item keeps its template in FLoadedItem,
 * which is null after loading when the personality is not registered. Callers get copies of that
 * template, so what they change does not reach the stored one.
 */
#include "tavrin/repository/templates/ProjectTemplate.h"

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Threads.h"
#include "base/WritesAside.h"
#include "plugin-api/Personalities.h"
#include "tavrin/projects/documents/OpenHandlers.h"
#include "tavrin/repository/XMLUtils.h"
#include "tavrin/repository/store/NodeManagers.h"
#include "tavrin/repository/templates/BaseTemplateFrm.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/files/FileNames.h"
#include "tavrin/services/files/FileUtils.h"
#include "tavrin/services/files/RootMacros.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/Images.h"

namespace tavrin {
namespace {

using TProjectNodes = TGalRepositoryProjectNodeManager;

constexpr char DefaultProjectExt[] = ".orvoproj";
constexpr char UnderItselfMessage[] = "Cannot copy a Repository Project to a directory underneath itself";

bool MayWrite(const std::string& path, const std::string& target) {
    // Real paths are compared, so a link that leads out of the target counts as outside. With the
    // target /work/app, the entry "../shared/a.txt" becomes /work/shared/a.txt and brings up the
    // question.
    return IsInDirectory(RealPath(path), RealPath(target)) ||
           Confirm(Format("%s is outside the directory that you chose. %s it?", path,
                          FileExists(path) ? "Replace" : "Create"));
}

/// Answers false when the work fails and the user gives up.
bool TryOrAsk(std::string_view failure, const std::string& source, const std::function<void()>& work) {
    try {
        work();
        return true;
    } catch (const Exception&) {
        // Yes answers true, so the caller goes on with its next entry as if this one had worked.
        // No answers false, which ends the caller's all_of loop.
        return MessageDlg(Format(failure, source) + "\nContinue?", TMsgDlgType::Error, Yes | No) == Yes;
    }
}

void AddList(IXMLNode& node, std::string_view listName, std::string_view itemName, const std::set<std::string>& items) {
    // An empty list leaves no element at all, which loading reads back as an empty list.
    if (items.empty())
        return;
    const auto list = node.AddChild(listName);
    for (const auto& item : items)
        list->AddTextChild(itemName, item);
}

}  // namespace

// TProjectTemplate

void TProjectTemplate::Assign(const TGalleryItem& source) {
    TGalleryTemplate::Assign(source);
    // A source of another kind has no project details, so those of this item then stay as they
    // were.
    if (const auto* project = dynamic_cast<const TProjectTemplate*>(&source))
        TProjectTemplateInfo::operator=(*project);
}

TTimeStamp TProjectTemplate::GetFileDate() const {
    return FileAge(ProjectName.empty() ? FileName + DefaultProjectExt : SourceOf(ProjectName));
}

void TProjectTemplate::Selected(TBrowseOption) {
    const auto target = SelectDirectory();
    if (!target)
        return;
    {
        // The block ends the wait cursor before the rest is scheduled. An exception from the
        // copying leaves here, so nothing is opened then.
        const TWaitCursor waiting;
        CopyProject(*target);
    }
    // The copies reach the disk aside; the project opens once they are there, from a copy of this item, which the
    // gallery may have reloaded by then.
    auto copy = std::make_shared<TProjectTemplate>();
    copy->Assign(*this);
    // Both lambdas hold their data by value, so the posted call needs neither this item nor the
    // local variables.
    RunAside([copy, target = *target] { Post(nullptr, [copy, target] { copy->OpenCopiedProject(target); }); });
}

std::optional<std::string> TProjectTemplate::SelectDirectory() {
    return tessel::SelectDirectory("Select Directory", StartupDir);
}

void TProjectTemplate::CopyProject(const std::string& target) {
    // The file list alone decides: an entry with folders but no files still has its whole
    // directory copied.
    if (FileList.empty())
        return CopyProjectDirectory(target);
    // Only the source directory itself is refused here. A folder below it is a possible target,
    // since the lists are fixed beforehand and cannot pick up files that the copying adds.
    if (SamePath(RealPath(target), RealPath(SourceOf("."))))
        throw Exception(UnderItselfMessage);
    if (CreateFolderList(target))
        CopyFileList(target);
}

void TProjectTemplate::CopyProjectDirectory(const std::string& target) const {
    // FileName is taken as the directory only when FilesPath is empty. Otherwise FilesPath leads
    // to the source, counted from the directory of FileName.
    const std::string source = FilesPath.empty() && DirectoryExists(FileName) ? FileName : SourceOf(".");
    // A target inside the source would make the tree copy meet its own output.
    if (IsInDirectory(RealPath(target), RealPath(source)))
        throw Exception(UnderItselfMessage);
    TreeCopy(source, target, true);
}

std::string TProjectTemplate::SourceOf(const std::string& entry) const {
    // The last step finds an entry whose stored spelling differs from the disk only in case, which
    // matters on case-sensitive file systems.
    return FindPathIgnoringCase(ExpandRelativePath(JoinPath(FilesPath, entry), FileName));
}

/// What has no folder in common with the project stays where it is.
std::string TProjectTemplate::DestinationOf(const std::string& entry, const std::string& target) const {
    // FilesPath plays no part in the destination: with FilesPath "files", the entry "a.txt" is
    // read from files/a.txt but lands directly in the target. An entry such as "../b.txt" lands
    // beside the target, which is why callers go through MayWrite.
    return ExpandFileName(IsAbsolutePath(entry) ? MakeRelativeDir(FileName, entry) : entry, target);
}

bool TProjectTemplate::CreateFolderList(const std::string& target) const {
    return std::ranges::all_of(FolderList, [&](const std::string& entry) {
        const std::string source = SourceOf(entry), dest = DestinationOf(entry, target);
        return TryOrAsk("Could not create directory: %s", source, [&] {
            // A missing source, an existing destination and a refused question all skip the folder
            // without an error, so the loop goes on.
            if (DirectoryExists(source) && !DirectoryExists(dest) && MayWrite(dest, target))
                ForceDirectories(dest);
        });
    });
}

bool TProjectTemplate::CopyFileList(const std::string& target) {
    return std::ranges::all_of(FileList, [&](const std::string& entry) {
        const std::string source = SourceOf(entry), dest = DestinationOf(entry, target);
        // A missing absolute file is passed over silently, while a missing relative one still goes
        // on to CopyFile.
        if (IsAbsolutePath(entry) && !FileExists(source))
            return true;
        return TryOrAsk("Could not copy file: %s", source, [&] {
            // The two paths are equal for an absolute entry that stays where it is. Comparing them
            // first keeps the file from being copied onto itself, and spares the question.
            if (RealPath(dest) != RealPath(source) && MayWrite(dest, target))
                CopyFile(source, dest);
        });
    });
}

void TProjectTemplate::CopyFile(const std::string& source, const std::string& dest) {
    // The file's folder need not be in FolderList, so it is made here.
    ForceDirectories(ExtractFileDir(dest));
    UIFileCopyAside(source, dest);
}

std::string TProjectTemplate::FindCopiedProject(const std::string& target) const {
    // Only the last part of ProjectName counts: "src/App.orvoproj" is looked for as App.orvoproj
    // directly in the target.
    const std::string expected =
        JoinPath(target, ExtractFileName(ProjectName.empty() ? FileName + DefaultProjectExt : ProjectName));
    if (std::string found = FindPathIgnoringCase(expected); FileExists(found))
        return found;
    // Otherwise the first project file in the order of the listing is taken, at the top level
    // only.
    for (const auto& file : ListDirectory(target))
        if (!file.IsDirectory &&
            (HasExtension(file.Name, DefaultProjectExt) || IsProjectFileExt(ExtractFileExt(file.Name))))
            return JoinPath(target, file.Name);
    throw Exception(Format("Project file '%s' not found", expected));
}

void TProjectTemplate::OpenCopiedProject(const std::string& target) {
    const std::string project = FindCopiedProject(target);
    // The desktop would open the files of the original.
    DeleteFile(ChangeFileExt(project, ".dsk"));
    // Without a module there is nothing to initialize, and the method ends quietly.
    if (TDocModule* module = CallDefaultOpenProc(project, true))
        InitializeProjectModule(*module);
}

// TProjectRepositoryItem

TProjectRepositoryItem::TProjectRepositoryItem(const TProjectTemplate& source) : TBaseRespositoryItem(source.FileName) {
    // The template is copied, so the caller keeps its own. The copy then takes this entry's
    // identifier, so that the two agree.
    FLoadedItem = std::make_unique<TProjectTemplate>(source);
    FLoadedItem->IDString = FIDString;
}

std::unique_ptr<TProjectTemplate> TProjectRepositoryItem::CreateProjectTemplate() const {
    return std::make_unique<TProjectTemplate>();
}

std::unique_ptr<TGalleryItem> TProjectRepositoryItem::CreateGalleryItem() {
    if (!FLoadedItem)
        return nullptr;
    // CreateProjectTemplate is virtual, so a derived entry hands out its own kind of template
    // here.
    auto item = CreateProjectTemplate();
    item->Assign(*FLoadedItem);
    return item;
}

bool TProjectRepositoryItem::Edit() {
    return EditRepositoryItem(FLoadedItem.get());
}

void TProjectRepositoryItem::LoadDefaultIcon() {
    FLoadedItem->Icon.Image = ThemeIcon("new-project");
}

void TProjectRepositoryItem::LoadData(IGalTemplateLib& lib, const Ref<IXMLNode>& node) {
    FLoadedItem = CreateProjectTemplate();
    LoadBasicData(lib, node);
    // SourceOf counts its paths from FileName, so a relative one is resolved against the library
    // first.
    if (!IsAbsolutePath(FLoadedItem->FileName))
        FLoadedItem->FileName = lib.ResolvePath(FLoadedItem->FileName);
    LoadProjectTemplate(lib, node);
    // Without its template the entry gives no gallery item, and SaveData leaves its node alone.
    if (!PersonalityServices()->IsRegistered(FLoadedItem->GetPersonality()))
        FLoadedItem.reset();
}

void TProjectRepositoryItem::LoadProjectTemplate(IGalTemplateLib& lib, const Ref<IXMLNode>& node) {
    const auto stored = lib.GetNodeManagers().CreateProjectNodeManager(node);
    TProjectTemplate& project = ProjectTemplate();
    project.ProjectName = Trim(stored.GetProjectName());
    project.DefaultProjectName = stored.GetDefaultProjectName();
    project.FilesPath = Trim(stored.GetFilesPath());
    // The set sorts the names and drops repeated ones, so the order in the XML is not kept.
    for (auto& file : ChildTexts(node->FindChild(TProjectNodes::FilesNodeName), TProjectNodes::FileNodeName))
        project.FileList.insert(std::move(file));
    // Each text element counts as a folder, whatever its tag. Saving writes them all under
    // FolderNodeName.
    if (const auto folders = node->FindChild(TProjectNodes::FoldersNodeName))
        for (const auto& folder : folders->ChildNodes())
            if (folder->IsTextElement())
                project.FolderList.insert(folder->Text());
}

void TProjectRepositoryItem::SaveData(IGalTemplateLib& lib, const Ref<IXMLNode>& node) {
    // This has to come before Clear: the node of an entry whose personality is not registered
    // would otherwise lose its data on saving.
    if (!FLoadedItem)
        return;
    node->Clear();
    SaveBasicData(lib, node);
    SaveProjectTemplate(lib, node);
}

void TProjectRepositoryItem::SaveProjectTemplate(IGalTemplateLib& lib, const Ref<IXMLNode>& node) {
    const auto stored = lib.GetNodeManagers().CreateProjectNodeManager(node);
    const TProjectTemplate& project = ProjectTemplate();
    // The project name is written even when empty, unlike the two optional values below.
    stored.SetProjectName(project.ProjectName);
    if (!project.DefaultProjectName.empty())
        stored.SetDefaultProjectName(project.DefaultProjectName);
    if (!project.FilesPath.empty())
        stored.SetFilesPath(project.FilesPath);
    AddList(*node, TProjectNodes::FilesNodeName, TProjectNodes::FileNodeName, project.FileList);
    AddList(*node, TProjectNodes::FoldersNodeName, TProjectNodes::FolderNodeName, project.FolderList);
}

TStrings ChildTexts(const Ref<IXMLNode>& node, std::string_view name) {
    TStrings texts;
    // Elements that hold other elements are left out. Document order and repeated texts are kept.
    for (const auto& child : GetElementsByTagName(node, name))
        if (child->IsTextElement())
            texts.push_back(child->Text());
    return texts;
}

}  // namespace tavrin
