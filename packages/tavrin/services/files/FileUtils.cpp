#include "tavrin/services/files/FileUtils.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Streams.h"
#include "base/WritesAside.h"
#include "plugin-api/Exceptions.h"
#include "tavrin/services/utils/StringUtils.h"
#include "ui/Dialogs.h"

namespace tavrin {
namespace {

constexpr size_t BinaryProbeSize = 2048;

bool IsRealDirectory(const TFileInfo& entry) {
    return entry.IsDirectory && !entry.IsLink;
}

TReplaceAnswer AskUserToReplace(const std::string& fileName) {
    switch (MessageDlg(Format("Replace existing %s?", fileName), TMsgDlgType::Confirmation, Yes | No | Cancel)) {
        case No: return TReplaceAnswer::Skip;
        case Cancel: return TReplaceAnswer::Cancel;
        default: return TReplaceAnswer::Replace;
    }
}

class TTreeCopier {
public:
    TTreeCopier(std::string_view destination, std::string_view mask, const TReplaceQuestion& ask)
        : FMask(mask), FAsk(ask), FBarred{RealPath(ExpandFileName(ExcludeTrailingPathDelimiter(destination)))} {}

    bool CopyLevel(std::string_view source, std::string_view destination) {
        const std::vector<TFileInfo> entries = ListDirectory(source);
        ForceDirectories(destination);
        for (const TFileInfo& entry : entries)
            if (entry.IsRegular && MatchesMask(entry.Name, FMask) &&
                !CopyOne(JoinPath(source, entry.Name), JoinPath(destination, entry.Name)))
                return false;

        FBarred.push_back(RealPath(ExpandFileName(ExcludeTrailingPathDelimiter(source))));
        for (const TFileInfo& entry : entries) {
            if (!entry.IsDirectory || entry.Name.starts_with('.'))
                continue;
            const std::string folder = JoinPath(source, entry.Name), copy = JoinPath(destination, entry.Name);
            // A link may lead anywhere, even to "/": the copy gets the link, never what it leads to.
            if (entry.IsLink)
                CopyLink(folder, copy);
            else if (!IsBarred(folder) && !CopyLevel(folder, copy))
                return false;
        }
        FBarred.pop_back();
        return true;
    }

private:
    /// Leaves whatever already stands at the destination.
    static void CopyLink(const std::string& source, const std::string& destination) {
        std::error_code error;
        const std::filesystem::path target = std::filesystem::read_symlink(source, error);
        std::error_code absent;
        if (!error && !std::filesystem::exists(std::filesystem::symlink_status(destination, absent)))
            std::filesystem::create_directory_symlink(target, destination, error);
        if (error)
            throw EOSError(Format("Cannot copy the link %s", source), error.value());
    }

    bool CopyOne(const std::string& source, const std::string& destination) const {
        const TReplaceAnswer answer = FAsk && FileExists(destination) ? FAsk(destination) : TReplaceAnswer::Replace;
        if (answer == TReplaceAnswer::Replace)
            UIFileCopyAside(source, destination);
        return answer != TReplaceAnswer::Cancel;
    }

    bool IsBarred(const std::string& folder) const {
        return std::ranges::count(FBarred, RealPath(ExpandFileName(folder))) > 0;
    }

    std::string_view FMask;
    const TReplaceQuestion& FAsk;
    /// The destination and the folders being copied: entering one of them, as through a link, would never end.
    TStrings FBarred;
};

}  // namespace

void UIFileCopy(std::string_view source, std::string_view destination, bool keepDate) {
    try {
        CopyFile(source, destination, TOverwrite::Yes);
    } catch (const EOSError& error) {
        if (error.ErrorCode() == ENOSPC || error.ErrorCode() == EDQUOT)
            throw ENonAIRException(Format("Disk full writing %s.", destination));
        throw;
    }
    if (!keepDate)
        FileSetAge(destination, Now());
}

void UIFileCopyAside(std::string_view source, std::string_view destination) {
    struct stat status{};
    const bool replaces = lstat(std::string(destination).c_str(), &status) == 0;
    const std::string bytes = ReadFile(source);
    try {
        if (replaces) {
            WriteFileAside(destination, bytes);
        } else {
            WriteNewFileAside(destination, bytes, TSafeFileStream::TAccess::OwnerOnly);
            if (stat(std::string(source).c_str(), &status) == 0)
                chmod(std::string(destination).c_str(), (status.st_mode & ACCESSPERMS) | S_IWUSR);
        }
    } catch (const EOSError& error) {
        if (error.ErrorCode() == ENOSPC || error.ErrorCode() == EDQUOT)
            throw ENonAIRException(Format("Disk full writing %s.", destination));
        throw;
    }
    FileSetAge(destination, FileAge(source));
}

std::string RenameRefusal(std::string_view oldName, std::string_view newName, int error) {
    const std::string reason = error == EEXIST || error == ENOTEMPTY ? Format("'%s' already exists", newName)
                                                                     : std::generic_category().message(error);
    return Format("Unable to rename '%s' to '%s': %s.", oldName, newName, reason);
}

void CheckedRenameFile(std::string_view oldName, std::string_view newName) {
    try {
        RenameFile(oldName, newName);
    } catch (const EOSError& error) {
        throw ENonAIRException(RenameRefusal(oldName, newName, error.ErrorCode()));
    }
}

bool TreeCopy(std::string_view source, std::string_view destination, std::string_view mask, bool prompt) {
    return TreeCopyAsking(source, destination, mask, prompt ? AskUserToReplace : nullptr);
}

bool TreeCopy(std::string_view source, std::string_view destination, bool prompt) {
    return TreeCopy(source, destination, "*.*", prompt);
}

bool TreeCopyAsking(std::string_view source, std::string_view destination, std::string_view mask,
                    const TReplaceQuestion& ask) {
    return TTreeCopier(destination, mask, ask).CopyLevel(source, destination);
}

void TreeDel(std::string_view directory) {
    const std::string path = NativePath(ExcludeTrailingPathDelimiter(directory));
    const auto info = GetFileInfo(path);
    if (info && info->IsLink && DeleteFile(path))
        return;
    if (info && IsRealDirectory(*info)) {
        for (const TFileInfo& entry : ListDirectory(path)) {
            if (!IsRealDirectory(entry))
                DeleteFile(JoinPath(path, entry.Name));
            else if (!entry.Name.starts_with('.'))
                TreeDel(JoinPath(path, entry.Name));
        }
    }
    if (rmdir(path.c_str()) != 0) {
        const int error = errno;
        throw EOSError(Format("Cannot remove the directory \"%s\"", path), error);
    }
}

void ScanFiles(std::string_view directory, bool parentsFirst, const TFileEvent& report) {
    if (parentsFirst)
        report(std::string(directory), true);
    for (const TFileInfo& entry : ListDirectory(directory)) {
        const std::string path = JoinPath(directory, entry.Name);
        if (IsRealDirectory(entry))
            ScanFiles(path, parentsFirst, report);
        else
            report(path, false);
    }
    if (!parentsFirst)
        report(std::string(directory), true);
}

std::string GetFileOwner(std::string_view fileName) {
    struct stat status;
    if (stat(NativePath(fileName).c_str(), &status) != 0) {
        const int error = errno;
        throw EOSError(Format("Cannot find the owner of \"%s\"", fileName), error);
    }
    const passwd* account = getpwuid(status.st_uid);
    return account ? account->pw_name : std::to_string(status.st_uid);
}

bool IsBinaryFile(std::string_view fileName) {
    try {
        char buffer[BinaryProbeSize];
        const std::string_view start(buffer, TFileStream(fileName).Read(buffer, sizeof buffer));
        return start.find('\0') != std::string_view::npos && !IsUnicodeText(start);
    } catch (const Exception&) {
        return false;
    }
}

bool IsExecutableFile(std::string_view fileName) {
    const auto info = GetFileInfo(fileName);
    return info && info->IsRegular && access(NativePath(fileName).c_str(), X_OK) == 0;
}

}  // namespace tavrin
