#include "tavrin/workbench/desktop/DesktopFile.h"

#include <optional>

#include "base/Encodings.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Streams.h"
#include "base/Threads.h"
#include "base/WritesAside.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/services/files/BackupFiles.h"

namespace tavrin {

std::unique_ptr<TMemIniFile> ReadDesktopFile(std::string_view fileName) {
    // A save that is still on its way to the disk holds what the file is about to be.
    if (const auto pending = PendingWrite(fileName)) {
        auto desktop = std::make_unique<TMemIniFile>();
        desktop->SetText(DecodeText(*pending));
        return desktop;
    }
    return ReadDesktopFileOnDisk(fileName);
}

std::unique_ptr<TMemIniFile> ReadDesktopFileOnDisk(std::string_view fileName) {
    constexpr int64_t MaxSize = 4 << 20;
    auto desktop = std::make_unique<TMemIniFile>();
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
    auto file = std::make_unique<TSafeFileStream>(fileName);
    std::string text = desktop.Text();
    const auto backup = Backup(fileName);
    // Within a group of this thread it is saved with that group, whose owner answers for it.
    if (TSaveTogether::Current()) {
        file->Write(text);
        if (written)
            written(file->TemporaryName());
        if (backup)
            backup();
        file->Commit();
        if (onDisk)
            onDisk();
        return;
    }
    // Those who are shown the file read it here and may add to it before it takes its place, so its bytes are written
    // here for them; what they added is what the file will hold, for whoever reads it back before it is there.
    const bool shown = static_cast<bool>(written);
    if (shown) {
        file->Write(text);
        written(file->TemporaryName());
        text = ReadFile(file->TemporaryName());
    }
    // Alone the bytes nobody is shown, the backup, the wait for the disk and the new file's taking the old one's place
    // all happen aside, the old file standing until the new bytes are whole on the disk; until then PendingWrite
    // reads the new text. `onDisk` is told only once the file has its place: the commit is made in the step before
    // it, so that a failure leaves it untold. The writer owns the file while it runs that step.
    TSafeFileStream* const handedOver = file.get();
    std::string bytes = shown ? std::string() : text;
    CommitAside(std::move(file), std::move(text),
                [handedOver, bytes = std::move(bytes), backup, onDisk = std::move(onDisk)] {
                    if (!bytes.empty())
                        handedOver->Write(bytes);
                    if (backup)
                        backup();
                    handedOver->Commit();
                    if (onDisk)
                        Post(nullptr, onDisk);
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
