/*
 * Presents a saved file and its backup copies as one history, and lets labels mark versions by
 * nothing but a recorded time. A label keeps one time per file; VersionAt turns that time back
 * into a path by comparing it with the ages of the files on disk. Listing labels, reverting to one
 * and sparing labelled copies therefore all rest on the tolerance in SameVersionTime. The labels
 * live in the provider, which exists between InitLocalFileHistory and DoneLocalFileHistory, and
 * the trimmer beside it passes requests to delete old copies on to it.
 */
#include "tavrin/workbench/history/LocalFileHistory.h"

#include <sys/stat.h>

#include <filesystem>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Streams.h"
#include "base/Threads.h"
#include "base/WritesAside.h"
#include "plugin-api/Modules.h"
#include "plugin-api/Services.h"
#include "plugin-api/SourceEditor.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/files/BackupFiles.h"
#include "tavrin/services/files/EditorStream.h"
#include "tavrin/services/files/FileUtils.h"
#include "tavrin/services/files/ReadAhead.h"
#include "tavrin/services/files/VirtFile.h"

namespace tavrin {
namespace {

// Only the trailing tilde counts. An empty name is no backup, which RevertTemporaryLabel relies on
// when VersionAt finds nothing.
bool IsBackup(std::string_view fileName) {
    return fileName.ends_with('~');
}

TTimeStamp Distance(TTimeStamp a, TTimeStamp b) {
    return a > b ? a - b : b - a;
}

/// Copies the version back over the file without waiting for the disk. Once its bytes are there, or the file is back
/// as it was because they could not get there (which is shown), an editor opened on the file meanwhile reads what
/// the disk holds.
///
/// A large version is read and written on the thread that writes aside as well, behind the writes handed over before:
/// the file stands as it was until the copy replaces it whole, and meanwhile a reader that asks what it will hold is
/// told the version.
void CopyBack(const std::string& version, const std::string& fileName) {
    // The size is compared only once stat has succeeded; a version that it cannot examine goes the
    // way of a small one.
    struct stat status{};
    if (stat(version.c_str(), &status) != 0 || status.st_size < LargeSourceSize) {
        UIFileCopyAside(version, fileName);
    } else {
        CopyFileWhollyAside(version, fileName);
    }
    // Queued behind the copy, so the refresh cannot come before it. The document is looked up only
    // when the posted call runs, since it may have been opened or closed in the meantime; the name
    // is captured by value because the caller's string may be gone by then.
    RunAside([fileName] {
        Post(nullptr, [fileName] {
            if (TDocModule* document = FindDocModule(fileName))
                if (const auto module = Supports<IOTAModule>(document))
                    module->Refresh(false);
        });
    });
}

}  // namespace

Ref<IOTAEditorContent> OpenEditorContent(const std::string& fileName, bool onlyModified, Ref<IOTAModule>* module) {
    TDocModule* document = FindDocModule(fileName);
    if (!document || (onlyModified && !document->GetModified()))
        return nullptr;
    const auto found = Supports<IOTAModule>(document);
    if (!found)
        return nullptr;
    // Set before the editors are searched, so a caller can receive the module and still get null
    // back.
    if (module)
        *module = found;
    // A module can hold several files, so the editor is picked by its exact file name.
    for (int index = 0; index < found->GetModuleFileCount(); ++index)
        if (auto editor = found->GetModuleFileEditor(index); editor && editor->GetFileName() == fileName)
            return Supports<IOTAEditorContent>(editor);
    return nullptr;
}

// The division drops the fraction before the comparison: times 2.9 seconds apart give 2 and match,
// while times 3 seconds apart do not.
bool SameVersionTime(TTimeStamp a, TTimeStamp b) {
    return Distance(a, b) / NanosecondsPerSecond <= VersionToleranceSeconds;
}

// The file itself is entry 0 whether or not it exists; callers that need it on disk check for
// themselves.
TStrings VersionFiles(std::string_view fileName) {
    TStrings files{std::string(fileName)};
    for (std::string& backup :
         GetBackupFiles(Concat({ExtractFilePath(fileName), BackupDirectory, "/", ExtractFileName(fileName)})))
        files.push_back(std::move(backup));
    return files;
}

// For an age of 100 s, a file written at 101.5 s and a copy at 99 s are both within the tolerance,
// and the copy wins with a distance of 1 s. On a tie the earlier entry stays, so the saved file
// goes before a copy of the same time.
std::string VersionAt(std::string_view fileName, TTimeStamp age) {
    std::string closest;
    TTimeStamp best = 0;
    for (std::string& version : VersionFiles(fileName)) {
        const TTimeStamp time = FileAge(version);
        if (time == NoTime || !SameVersionTime(time, age))
            continue;
        if (closest.empty() || Distance(time, age) < best) {
            best = Distance(time, age);
            closest = std::move(version);
        }
    }
    return closest;
}

TTimeStamp TFileNameAgeBucketList::FindAge(const std::string& fileName) const {
    const auto found = FAges.find(fileName);
    return found == FAges.end() ? NoTime : found->second;
}

TLocalFileHistory::TLocalFileHistory(std::string_view fileName, const TLocalFileLabels& labels) {
    for (std::string& version : VersionFiles(fileName))
        FFiles.push_back({.FileName = std::move(version)});
    for (const auto& [name, table] : labels) {
        const TTimeStamp age = table.FindAge(std::string(fileName));
        if (age == NoTime)
            continue;
        // Each label lands on one version at most, even when several lie within the tolerance. A
        // label whose version is gone is not listed.
        const std::string version = VersionAt(fileName, age);
        for (TLocalFileHistoryItem& item : FFiles)
            if (item.FileName == version)
                item.Labels.push_back(name);
    }
}

TLocalFileHistory::TLocalFileHistoryItem& TLocalFileHistory::At(int index) {
    // Shares the bounds check of the const overload. Casting const away is sound because this
    // object is not const here.
    return const_cast<TLocalFileHistoryItem&>(std::as_const(*this).At(index));
}

const TLocalFileHistory::TLocalFileHistoryItem& TLocalFileHistory::At(int index) const {
    if (index < 0 || index >= static_cast<int>(FFiles.size()))
        throw EListError(Format("List index out of bounds (%d)", index));
    return FFiles[index];
}

std::string TLocalFileHistory::GetIdent(int index) {
    const std::string& fileName = At(index).FileName;
    return IsBackup(fileName) ? GetBackupIdent(fileName) : "File";
}

TOTAHistoryStyle TLocalFileHistory::GetEntryKind(int index) {
    return IsBackup(At(index).FileName) ? TOTAHistoryStyle::LocalFile : TOTAHistoryStyle::File;
}

std::string TLocalFileHistory::GetAuthor(int index) {
    TLocalFileHistoryItem& item = At(index);
    // The owner is looked up on first request and kept; an empty answer is not remembered and is
    // asked for again.
    if (item.Author.empty())
        item.Author = GetFileOwner(item.FileName);
    return item.Author;
}

std::string TLocalFileHistory::GetComment(int index) {
    TLocalFileHistoryItem& item = At(index);
    if (item.Comment.empty())
        item.Comment = IsBackup(item.FileName) ? "Local backup file" : "Local saved file";
    return item.Comment;
}

TTimeStamp TLocalFileHistory::GetDate(int index) {
    TLocalFileHistoryItem& item = At(index);
    if (item.FileTime == NoTime) {
        item.FileTime = FileAge(item.FileName);
        // The substitute time is stored as well, so a version that is gone keeps one date through
        // repeated calls.
        if (item.FileTime == NoTime)
            item.FileTime = Now();
    }
    return item.FileTime;
}

TStrings TLocalFileHistory::GetLabels(int index) {
    const TLocalFileHistoryItem& item = At(index);
    // The kind always comes first, so LabelCount is at least 1 even for a version without labels.
    TStrings labels{IsBackup(item.FileName) ? "Local backup" : "Local file"};
    labels.insert(labels.end(), item.Labels.begin(), item.Labels.end());
    return labels;
}

std::string TLocalFileHistory::GetContent(int index) {
    const std::string& fileName = At(index).FileName;
    return FileExists(fileName) ? ReadFile(fileName) : std::string();
}

Ref<IOTAFileHistory> TLocalFileHistoryProvider::GetFileHistory(std::string_view fileName) {
    // Without the saved file there is no history, even if backup copies remain. The label names
    // are copied into the history when it is built, so labels added later show only in a new one.
    if (!FileExists(fileName))
        return nullptr;
    return New<TLocalFileHistory>(fileName, FLocalFileLabels);
}

void TLocalFileHistoryProvider::AddTemporaryLabel(std::string_view labelName, const TStrings& files) {
    // Using a name again adds to the same table: files given now get new times, and the others
    // keep theirs.
    TFileNameAgeBucketList& table = FLocalFileLabels[std::string(labelName)];
    for (const std::string& fileName : files) {
        TTimeStamp age = NoTime;
        if (const auto content = OpenEditorContent(fileName, true)) {
            // A modified buffer is written first, so that the label names a version on disk.
            const Ref<TStream> text = content->GetContent();
            TDefaultFileSystem fileSystem;
            age = content->GetContentAge();
            TTimeStamp diskAge = FileAge(fileName);
            WriteEditorStream(fileName, fileSystem, age, diskAge, [&](TStream& output) {
                text->Seek(0);
                output.CopyFrom(*text);
            });
            content->ResetDiskAge();
        }
        // Reached with NoTime by files that are closed or unmodified, whose version is already the
        // one on disk. A file that has no time there either gets no entry.
        if (age == NoTime)
            age = FileAge(fileName);
        if (age != NoTime)
            table.Add(fileName, age);
    }
}

void TLocalFileHistoryProvider::RevertTemporaryLabel(std::string_view labelName) {
    const auto label = FLocalFileLabels.find(std::string(labelName));
    if (label == FLocalFileLabels.end())
        return;
    for (const auto& [fileName, age] : label->second.Items()) {
        // An open file takes the version into its editor, and that version may be the saved file
        // itself when only the buffer has moved on. A closed file is copied over only from a
        // backup: if the closest version is the file itself, it already holds what the label
        // names.
        if (FindDocModule(fileName)) {
            const auto content = OpenEditorContent(fileName, false);
            const std::string version = content ? VersionAt(fileName, age) : "";
            if (!version.empty()) {
                TFileStream stream(version);
                content->SetContent(stream);
            }
        } else if (FileExists(fileName)) {
            // A file that cannot be put back is shown, and the others still are.
            if (const std::string version = VersionAt(fileName, age); IsBackup(version))
                Guarded([&] { CopyBack(version, fileName); });
        }
    }
}

// The order of `backupFiles` decides which copy goes first. If labels spare them all, nothing is
// deleted.
void TLocalFileHistoryProvider::DeleteOldBackupFile(const std::string& fileName, const TStrings& backupFiles) const {
    for (const std::string& backup : backupFiles) {
        const TTimeStamp time = FileAge(backup);
        // Every copy within the tolerance of a label is spared, not just the closest one that
        // VersionAt would choose.
        const bool spared = std::ranges::any_of(FLocalFileLabels, [&](const auto& label) {
            const TTimeStamp age = label.second.FindAge(fileName);
            return age != NoTime && time != NoTime && SameVersionTime(time, age);
        });
        if (spared)
            continue;
        // A failed removal is ignored and still ends the call, so no younger copy is deleted in
        // its place.
        std::error_code ignored;
        std::filesystem::remove(backup, ignored);
        return;
    }
}

void TLocalFileHistoryProvider::Register() {
    const auto manager = Service<IOTAFileHistoryManager>();
    if (!manager)
        return;
    FProviderIndex = manager->RegisterHistoryProvider(this);
    FNotifier.Add(manager, this);
}

void TLocalFileHistoryProvider::Destroyed() {
    FNotifier.Remove();
    // Taking the index out first lets a second call find -1 and skip unregistering. It is also -1
    // if Register found no manager.
    const int provider = std::exchange(FProviderIndex, -1);
    const auto manager = Service<IOTAFileHistoryManager>();
    if (manager && provider > -1)
        manager->UnregisterHistoryProvider(provider);
}

namespace {

Ref<TLocalFileHistoryProvider> Provider;

/// The provider labels copies; a labelled one is kept however full the history is.
class TBackupHistoryTrimmer : public IBackupHistoryTrimmer {
public:
    void DeleteOldBackupFile(const std::string& fileName, const TStrings& backupFiles) override {
        if (Provider)
            Provider->DeleteOldBackupFile(fileName, backupFiles);
    }
};

TOTAExtensionSlot TrimmerSlot;

}  // namespace

void InitLocalFileHistory() {
    Provider = New<TLocalFileHistoryProvider>();
    Provider->Register();
    TrimmerSlot.Add(New<TBackupHistoryTrimmer>());
}

void DoneLocalFileHistory() {
    // The trimmer goes first, so that no request to delete copies reaches a provider that is
    // shutting down. The exchange clears the global before Destroyed runs, while the local
    // reference keeps the object alive until it is done.
    TrimmerSlot.Remove();
    if (auto provider = std::exchange(Provider, nullptr))
        provider->Destroyed();
}

}  // namespace tavrin
