#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/DateTime.h"
#include "base/Text.h"
#include "plugin-api/FileHistory.h"
#include "plugin-api/Modules.h"
#include "plugin-api/NotifierSlot.h"
#include "plugin-api/SourceEditor.h"

/// The versions of a file that lie on the local disk: the saved file and the copies that saving keeps in the
/// backup folder beside it.
namespace tavrin {

/// The editor of the file in its open document; empty when it is not open, or with `onlyModified` not modified.
Ref<IOTAEditorContent> OpenEditorContent(const std::string& fileName, bool onlyModified,
                                         Ref<IOTAModule>* module = nullptr);

/// Two times within this whole number of seconds stand for one version.
inline constexpr int VersionToleranceSeconds = 2;
bool SameVersionTime(TTimeStamp a, TTimeStamp b);

/// The file, then its backup copies, oldest first.
TStrings VersionFiles(std::string_view fileName);
/// Of the versions of the file, the one whose time is closest to `age` and within the tolerance; empty for none.
std::string VersionAt(std::string_view fileName, TTimeStamp age);

/// The times that one label recorded, by file. Paths compare exactly.
class TFileNameAgeBucketList {
public:
    /// Replaces the time of a file that it holds.
    void Add(const std::string& fileName, TTimeStamp age) { FAges[fileName] = age; }
    /// NoTime when it does not hold the file.
    TTimeStamp FindAge(const std::string& fileName) const;
    void Remove(const std::string& fileName) { FAges.erase(fileName); }
    const std::unordered_map<std::string, TTimeStamp>& Items() const { return FAges; }

private:
    std::unordered_map<std::string, TTimeStamp> FAges;
};

/// Labels by name, names ignoring case.
using TLocalFileLabels = TTextMap<TFileNameAgeBucketList>;

/// The history of one file: the file, then its copies, oldest first.
class TLocalFileHistory : public IOTAFileHistory {
public:
    TLocalFileHistory(std::string_view fileName, const TLocalFileLabels& labels);

    int GetCount() override { return static_cast<int>(FFiles.size()); }
    std::string GetIdent(int index) override;
    TOTAHistoryStyle GetEntryKind(int index) override;
    std::string GetAuthor(int index) override;
    std::string GetComment(int index) override;
    /// When the version was last written; now for one that is gone.
    TTimeStamp GetDate(int index) override;
    /// "Local file" or "Local backup", then the labels that lie on the version.
    TStrings GetLabels(int index) override;
    int LabelCount(int index) { return static_cast<int>(GetLabels(index).size()); }
    /// Empty for a version that is gone.
    std::string GetContent(int index) override;
    const std::string& FileName(int index) const { return At(index).FileName; }

private:
    struct TLocalFileHistoryItem {
        std::string FileName;
        TTimeStamp FileTime = NoTime;
        std::string Comment, Author;
        TStrings Labels;
    };
    TLocalFileHistoryItem& At(int index);
    const TLocalFileHistoryItem& At(int index) const;

    std::vector<TLocalFileHistoryItem> FFiles;
};

/// Registers with the file history manager, keeps temporary labels, and spares labelled copies when old copies are
/// deleted.
class TLocalFileHistoryProvider : public IOTAFileHistoryProvider,
                                  public ILocalFileLabelProvider,
                                  public IOTAFileHistoryNotifier {
public:
    std::string GetIdent() override { return "Quorvel.LocalFileHistoryProvider"; }
    std::string GetName() override { return "Local file backup history provider"; }
    Ref<IOTAFileHistory> GetFileHistory(std::string_view fileName) override;

    void AddTemporaryLabel(std::string_view labelName, const TStrings& files) override;
    void RevertTemporaryLabel(std::string_view labelName) override;

    void Destroyed() override;

    /// Deletes the first copy that no label names, and only that one.
    void DeleteOldBackupFile(const std::string& fileName, const TStrings& backupFiles) const;

    void Register();

private:
    TNotifierSlot<IOTAFileHistoryManager> FNotifier;
    int FProviderIndex = -1;
    TLocalFileLabels FLocalFileLabels;
};

void InitLocalFileHistory();
void DoneLocalFileHistory();

}  // namespace tavrin
