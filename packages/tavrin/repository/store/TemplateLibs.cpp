/*
 * Loads XML libraries of repository items into memory, and writes the IDE's own one back. The base
 * class reads the heading, then the creators' data, then the items, through the node managers of
 * the file's dialect; the subclasses supply the file, the dialect and the form of the identifiers.
 * The IDE's own repository holds additions in the item list and removals in a delete list, and a
 * save merges both into the file as it then is on disk.
 */
#include "tavrin/repository/store/TemplateLibs.h"

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "base/Streams.h"
#include "base/WritesAside.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/repository/store/RepositoryPaths.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/files/BackupFiles.h"
#include "tavrin/services/files/RootMacros.h"

namespace tavrin {
namespace {

void CheckWritable(const std::string& fileName) {
    if (FileIsReadOnly(fileName))
        throw ERepositoryError(Format("'%s' is a read-only file", fileName));
}

/// The backup is a copy, so that there is no moment without a repository.
/// The file and its backup are saved together, and reach the disk aside: a crash leaves both old or both new.
void SaveWithBackup(IXMLDocument& document, const std::string& fileName) {
    CheckWritable(fileName);
    std::vector<std::string> files{fileName};
    if (EnvironmentOptions().CreateBackup.Value() && FileExists(fileName)) {
        files.push_back(MakeBackupFileName(fileName, false));
        // Checked before the group starts, so a read-only backup stops the save while both files
        // are still untouched.
        CheckWritable(files.back());
    }
    TSaveTogether group(ExtractFilePath(fileName));
    group.Expect(files);
    // The copy must come before SaveToFile, or the backup would hold the new contents.
    if (files.size() > 1)
        CopyFile(fileName, files.back(), TOverwrite::Yes);
    document.SaveToFile(fileName);
    if (!group.WaitsForTheDisk())
        return group.Done();
    DoneAside(group, [](std::exception_ptr error) {
        if (error)
            std::rethrow_exception(error);
    });
}

}  // namespace

// TGalTemplateLib

void TGalTemplateLib::LoadRepository() {
    // Taken before the file is read: if the file changes in between, the older age is kept and the
    // next load reads again. A missing file is remembered as NoTime, so further loads return early
    // while it stays missing.
    const TTimeStamp age = FileAge(GetRepositoryFileName());
    if (FLoaded && age == FFileAge)
        return;

    // This call is virtual. For the IDE's own repository it also drops pending removals, so a
    // reload discards unsaved changes as a whole. It clears FLoaded too, which stays false if a
    // step below throws.
    ReleaseReferences();
    FHeading = {};
    TFinally dropPartialList([&] { FItems.clear(); });
    if (age != NoTime) {
        const auto root = RootOf(*OpenDocument());
        // Needed before the items are added, because an add-on library builds their identifiers
        // from the heading.
        FHeading = root.GetHeading();
        for (const auto& [id, node] : root.Creators())
            if (const auto creator = FCreators->Find(id))
                creator->LoadCreatorData(node);
        for (const auto& item : root.Items())
            AddRepositoryItemFromNode(item);
    }
    dropPartialList.Dismiss();
    FFileAge = age;
    FLoaded = true;
}

// An entry is passed over without an error when its creator is not registered, its identifier is
// empty, its personality is not installed or the creator answers no item.
void TGalTemplateLib::AddRepositoryItemFromNode(const TGalRepositoryItemNodeManager& stored) {
    const auto creator = FCreators->Find(stored.GetItemCreatorId());
    if (!creator || stored.GetItemId().empty() || !PersonalityExists(stored.GetItemPersonality()))
        return;
    if (const auto item = creator->CreateRepositoryItem(QualifyIDString(stored.GetItemId()))) {
        item->LoadData(*this, stored.GetNode());
        FItems.push_back(item);
    }
}

void TGalTemplateLib::ReleaseReferences() {
    FItems.clear();
    FLoaded = false;
}

// The first folder in which the path exists wins: for an add-on its own folder, then the user's
// templates, then the shipped ones. "Forms/a.txt" in a library in "/libs/" is tried as
// "/libs/Forms/a.txt" first. When none has it, the answer is the path in the first folder, so the
// result need not exist. Asking for GalleryDir may itself set off the first copying of the
// templates.
std::string TGalTemplateLib::ResolvePath(std::string_view storedPath) const {
    TStrings folders{GalleryDir(), fnTemplateDir()};
    if (IsAddOn())
        folders.insert(folders.begin(), GetPath());
    for (const auto& folder : folders)
        if (std::string path = FindPathIgnoringCase(ExpandFileName(storedPath, folder)); GetFileInfo(path))
            return path;
    return ExpandFileName(storedPath, folders.front());
}

Ref<IXMLDocument> TGalTemplateLib::OpenDocument() const {
    const std::string fileName = GetRepositoryFileName();
    Ref<IXMLDocument> document;
    try {
        document = LoadXMLDocument(fileName);
    } catch (const Exception& error) {
        throw ERepositoryError(Format("Invalid template library file (%0:s): %1:s", fileName, error.Message()));
    }
    // FindRoot only looks. RootOf would add the missing root, and a foreign document would pass
    // for an empty library.
    if (!document->FindRoot(GetNodeManagers().GetRootNodeName()))
        throw ERepositoryError(Format("Invalid template library file (%s)", fileName));
    return document;
}

// Adds the root if there is none, which SaveRepository needs for a new document.
TGalRepositoryNodeManager TGalTemplateLib::RootOf(IXMLDocument& document) const {
    const auto& managers = GetNodeManagers();
    return managers.CreateRepositoryNodeManager(document.FindOrAddRoot(managers.GetRootNodeName()));
}

// TOrvoObjectRepository

std::string TOrvoObjectRepository::GetRepositoryFileName() const {
    // Looked up once and kept, so a folder configured later has no effect on this object.
    if (FRepositoryFileName.empty())
        FRepositoryFileName = ObjectRepositoryFileName();
    return FRepositoryFileName;
}

bool TOrvoObjectRepository::LockRepository() {
    ForceDirectories(ExtractFileDir(GetRepositoryFileName()));
    return FLock.Acquire(ChangeFileExt(GetRepositoryFileName(), ".drl"));
}

// Calling LoadRepository every time would reread a file that changed on disk and lose the changes
// held in memory.
void TOrvoObjectRepository::EnsureLoaded() {
    if (!GetLoaded())
        LoadRepository();
}

void TOrvoObjectRepository::AddItem(Ref<IRepositoryItem> item) {
    EnsureLoaded();
    // Off the delete list, the identifier keeps its node in the file, and the save writes into
    // that node. No check is made for a loaded item with the same identifier, so a caller that
    // replaces one calls RemoveItem first.
    FDeleteList.erase(item->GetIDString());
    FItems.push_back(std::move(item));
}

void TOrvoObjectRepository::RemoveItem(const std::string& id) {
    EnsureLoaded();
    // Noted even when no loaded item has the identifier, so that an entry that was passed over on
    // loading is removed from the file as well.
    FDeleteList.insert(id);
    if (const auto found = std::ranges::find(FItems, id, [](const auto& item) { return item->GetIDString(); });
        found != FItems.end())
        FItems.erase(found);
}

void TOrvoObjectRepository::SaveRepository() {
    EnsureLoaded();
    const std::string fileName = GetRepositoryFileName();
    const auto document = FileExists(fileName) ? OpenDocument() : NewXMLDocument();
    const auto root = RootOf(*document);
    root.SetHeading(FHeading);
    root.CreateLists();

    for (const auto& creator : FCreators->All()) {
        const auto node = root.FindOrCreateCreator(creator->GetIDString());
        // Emptied first, so that nothing the creator has since dropped stays in the file.
        node->Clear();
        creator->SaveCreatorData(node);
    }
    for (const auto& id : FDeleteList)
        root.RemoveItem(id);
    for (const auto& item : FItems) {
        const auto stored = root.FindOrCreateItem(item->GetIDString());
        // The next load finds the creator by this identifier; without it the entry would be passed
        // over.
        stored.SetItemCreatorId(item->GetCreatorIDString());
        item->SaveData(*this, stored.GetNode());
    }

    SaveWithBackup(*document, fileName);
    // Reached only if the save did not throw; otherwise the removals remain for another try.
    FDeleteList.clear();
}

void TOrvoObjectRepository::ReleaseReferences() {
    TGalTemplateLib::ReleaseReferences();
    // Left behind, these would take entries out of the file at the next save, although the change
    // they belonged to was given up.
    FDeleteList.clear();
}

// TAddOnGalTemplateLib

TAddOnGalTemplateLib::TAddOnGalTemplateLib(std::string_view fileName, Ref<TRepositoryCreators> creators)
    : TGalTemplateLib(std::move(creators)), FFileName(FindPathIgnoringCase(ExpandRootFileName(fileName))) {}

// Leaves the items and the loaded state alone. A missing file gives a blank heading, not an error.
void TAddOnGalTemplateLib::LoadRepositoryHeading() {
    FHeading = FileExists(FFileName) ? RootOf(*OpenDocument()).GetHeading() : TGalTemplateLibHeading{};
}

void TAddOnGalTemplateLib::ValidateRepository() {
    if (!FileExists(FFileName))
        throw ERepositoryError(Format("Template library file (%s) does not exist", FFileName));
    LoadRepositoryHeading();
    if (FHeading.IDString.empty())
        throw ERepositoryError(Format("Invalid template library file (%s): id attribute is not specified.", FFileName));
}

// The extension picks the dialect: "a.orvotemplatelib" is read as a template library, "a.xml" like
// the IDE's own repository.
const TGalRepositoryNodeManagers& TAddOnGalTemplateLib::GetNodeManagers() const {
    return HasExtension(FFileName, TemplateLibExt) ? TemplateLibNodeManagers : OrvoRepositoryNodeManagers;
}

std::string TAddOnGalTemplateLib::GetPath() const {
    return ExtractFilePath(FFileName);
}

// Item "Form1" of library "My.Lib" becomes "Form1:My.Lib", which keeps equal identifiers in
// different libraries apart.
std::string TAddOnGalTemplateLib::QualifyIDString(const std::string& id) const {
    return id + ":" + FHeading.IDString;
}

}  // namespace tavrin
