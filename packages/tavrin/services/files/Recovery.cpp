#include "tavrin/services/files/Recovery.h"

#include <unistd.h>

#include <algorithm>

#include "base/Environment.h"
#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Streams.h"

namespace tavrin {
namespace {

/// Each copy "<time>-<pid>-<n>-<name>" has a note "<copy>.origin" that holds the original's full name. The note is
/// written last, so a copy without one was cut short and is not offered.
constexpr std::string_view NoteExtension = ".origin";

std::string NoteOf(std::string_view copy) {
    return Concat({copy, NoteExtension});
}

}  // namespace

std::string RecoveryDirectory() {
    return JoinPath(DataDirectory(), "Olvanta/recovery");
}

TRecoveryCopy WriteRecoveryCopy(std::string_view original, std::string_view text) {
    static int written = 0;
    const std::string folder = RecoveryDirectory();
    ForceDirectories(folder);
    TRecoveryCopy copy{.Original = std::string(original), .Written = Now()};
    copy.Copy = JoinPath(folder, Format("%d-%d-%d-%s", copy.Written / NanosecondsPerSecond, getpid(), ++written,
                                        ExtractFileName(original)));
    // Edits may hold what others should not read.
    for (const auto& [name, bytes] : {std::pair{copy.Copy, text}, {NoteOf(copy.Copy), original}}) {
        TSafeFileStream file(name, TSafeFileStream::TAccess::OwnerOnly);
        file.Write(bytes);
        file.Commit();
    }
    return copy;
}

std::vector<TRecoveryCopy> RecoveryCopies() {
    std::vector<TRecoveryCopy> copies;
    const std::string folder = RecoveryDirectory();
    for (const TFileInfo& note : ListDirectory(folder, Concat({"*", NoteExtension}))) {
        const std::string copy = JoinPath(folder, note.Name.substr(0, note.Name.size() - NoteExtension.size()));
        try {
            if (note.IsRegular && FileExists(copy))
                copies.push_back({ReadFile(JoinPath(folder, note.Name)), copy, FileAge(copy)});
        } catch (const EOSError&) {
            // Unreadable: not offered, and left for the user to look at.
        }
    }
    std::ranges::stable_sort(copies, {}, &TRecoveryCopy::Written);
    return copies;
}

void DiscardRecoveryCopy(const TRecoveryCopy& copy) {
    if (!DeleteFile(copy.Copy))
        throw EOSError(Format("Cannot delete the recovery copy \"%s\"", copy.Copy), errno);
    DeleteFile(NoteOf(copy.Copy));
}

}  // namespace tavrin
