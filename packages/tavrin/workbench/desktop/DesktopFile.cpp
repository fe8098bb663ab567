#include "tavrin/workbench/desktop/DesktopFile.h"

#include "base/Encodings.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Streams.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/services/files/BackupFiles.h"

namespace tavrin {

std::unique_ptr<TMemIniFile> ReadDesktopFile(std::string_view fileName) {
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

void WriteDesktopFile(std::string_view fileName, const TMemIniFile& desktop,
                      const std::function<void(const std::string&)>& written) {
    // The one save routine: a link to the file stays a link, and the file keeps its mode bits.
    TSafeFileStream file(fileName);
    file.Write(desktop.Text());
    if (written)
        written(file.TemporaryName());
    if (const auto old = GetFileInfo(fileName); old && old->IsRegular && EnvironmentOptions().CreateBackup.Value()) {
        const std::string backup = MakeBackupFileName(fileName, false);
        DeleteFile(backup);
        CopyFile(fileName, backup);
    }
    file.Commit();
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
