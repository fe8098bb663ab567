#include "tavrin/workbench/desktop/DesktopFile.h"

#include <optional>

#include "base/Encodings.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Streams.h"
#include "base/WritesAside.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/services/files/BackupFiles.h"

namespace tavrin {

std::unique_ptr<TMemIniFile> ReadDesktopFile(std::string_view fileName) {
    constexpr int64_t MaxSize = 4 << 20;
    auto desktop = std::make_unique<TMemIniFile>();
    // A save that is still on its way to the disk holds what the file is about to be.
    if (const auto pending = PendingWrite(fileName)) {
        desktop->SetText(DecodeText(*pending));
        return desktop;
    }
    if (const auto info = GetFileInfo(fileName); !info || !info->IsRegular)
        return desktop;
    try {
        desktop->SetText(DecodeText(ReadDocumentFile(fileName, MaxSize)));
    } catch (const Exception& error) {
        // Its next save would hold only what this session knows, and what the file has besides would be lost.
        Guarded([&] {
            throw Exception(Format("The desktop file \"%s\" cannot be read: %s\nIt was kept as \"%s\".", fileName,
                                   error.what(), SetFileAside(fileName)));
        });
    }
    return desktop;
}

bool DesktopFileExists(std::string_view fileName) {
    return PendingWrite(fileName) || FileExists(fileName);
}

namespace {

/// The copy of the old file that the options ask for, made just before the new one takes its place.
std::function<void()> Backup(std::string_view fileName) {
    if (!EnvironmentOptions().CreateBackup.Value())
        return {};
    return [target = std::string(fileName), copy = MakeBackupFileName(fileName, false)] {
        if (const auto old = GetFileInfo(target); old && old->IsRegular) {
            DeleteFile(copy);
            CopyFile(target, copy);
        }
    };
}

}  // namespace

// Both are saved through a TSafeFileStream: a link to the file stays a link, and the file keeps its mode bits.

void WriteDesktopFile(std::string_view fileName, const TMemIniFile& desktop,
                      const std::function<void(const std::string&)>& written, std::function<void()> onDisk) {
    // Saved alone, as a group of its own: the new file takes its name at once, the old one is kept until the new
    // bytes are on the disk, and put back if they cannot get there. Within a group of this thread it is saved with
    // that group, whose owner answers for it.
    std::optional<TSaveTogether> alone;
    if (!TSaveTogether::Current()) {
        alone.emplace(ExtractFilePath(fileName));
        const std::string planned[] = {std::string(fileName)};
        alone->Expect(planned);
    }
    // The bytes are written here, as those who are shown the file read it and may add to it before it takes its
    // place.
    TSafeFileStream file(fileName);
    file.Write(desktop.Text());
    if (written)
        written(file.TemporaryName());
    if (const auto backup = Backup(fileName))
        backup();
    file.Commit();
    if (!alone || !alone->WaitsForTheDisk()) {
        if (alone)
            alone->Done();
        if (onDisk)
            onDisk();
        return;
    }
    DoneAside(*alone, [onDisk = std::move(onDisk)](std::exception_ptr error) {
        if (error)
            std::rethrow_exception(error);
        if (onDisk)
            onDisk();
    });
}

void WriteLayoutFile(std::string_view fileName, const TMemIniFile& layout) {
    TSafeFileStream::CheckSavable(fileName);
    WriteFileWhollyAside(fileName, layout.Text(), TSafeFileStream::TAccess::Usual, Backup(fileName));
}

std::vector<int> NumberedKeys(const TCustomIniFile& desktop, std::string_view section, std::string_view prefix,
                              std::string_view countKey) {
    const int count = desktop.ReadInteger(section, countKey);
    std::set<int> numbers;
    for (const auto& key : desktop.ReadSection(section))
        if (StartsText(key, prefix))
            if (const int number = StrToIntDef(key.substr(prefix.size()), -1); number >= 0 && number < count)
                numbers.insert(number);
    return {numbers.begin(), numbers.end()};
}

}  // namespace tavrin
