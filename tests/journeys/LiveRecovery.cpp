/*
 * Reads the recovery sets and the copies they name while the IDE may be replacing both. Lookups
 * start from LiveSets and keep nothing between calls, so a caller that polls sees the state of
 * that moment.
 */
#include "tests/journeys/LiveRecovery.h"

#include <cerrno>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/Text.h"

std::optional<std::string> ReadUnlessReplaced(const std::string& file) {
    try {
        return ReadFile(file);
    } catch (const EOSError& error) {
        // ENOENT alone means the file was replaced; another error is a real failure and goes on to
        // the caller.
        if (error.ErrorCode() != ENOENT)
            throw;
        return std::nullopt;
    }
}

std::string LiveSets() {
    const std::string folder = tavrin::RecoveryDirectory();
    std::string sets;
    for (const TFileInfo& set : ListDirectory(folder, "*.set"))
        sets += ReadUnlessReplaced(JoinPath(folder, set.Name)).value_or("");
    return sets;
}

std::vector<TLiveCopy> LiveCopies() {
    const std::string folder = tavrin::RecoveryDirectory();
    std::vector<TLiveCopy> copies;
    for (const std::string& line : SplitLines(LiveSets())) {
        const TStrings fields = Split(line, "\t");
        // Fields are kind, original and copy, parted by tabs. A project line has two fields and
        // gets an empty Copy; lines of other shapes are skipped.
        if (fields.size() == 3)
            copies.push_back({fields[0], fields[1], JoinPath(folder, fields[2])});
        else if (fields.size() == 2 && fields[0] == "project")
            copies.push_back({fields[0], fields[1], {}});
    }
    return copies;
}

bool TheNamedCopyHolds(std::string_view original, std::string_view text) {
    // False may also mean that the copy was just replaced, so a caller has to look again.
    for (const TLiveCopy& copy : LiveCopies())
        if (!copy.Copy.empty() && copy.Original == original)
            if (const auto bytes = ReadUnlessReplaced(copy.Copy); bytes && ContainsStr(*bytes, text))
                return true;
    return false;
}

std::string LiveCopy(tavrin::TRecoveryKind kind) {
    // Indexed by the enum's value, so the order must follow TRecoveryKind.
    static constexpr std::string_view kinds[] = {"text", "form", "options", "resources", "group", "debug"};
    std::string together;
    for (const TLiveCopy& copy : LiveCopies())
        if (!copy.Copy.empty() && copy.Kind == kinds[static_cast<int>(kind)]) {
            const auto bytes = ReadUnlessReplaced(copy.Copy);
            // Drops what was gathered, so a partial text is not taken for the whole.
            if (!bytes)
                return {};
            together += *bytes;
        }
    return together;
}
