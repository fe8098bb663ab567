/*
 * Compares, qualifies, splits and checks file names, and reads the "description|masks" filter
 * strings of file dialogs. Most functions work on the text of the name alone, while a few look at
 * the disk or, for project extensions, ask the registered personalities. Compound extensions are
 * kept in one table for the process, which the register functions change and the extension
 * functions consult before they fall back to the ordinary extension.
 */
#include "tavrin/services/files/FileNames.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Utf8.h"
#include "plugin-api/Exceptions.h"
#include "plugin-api/Personalities.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/PersonalityTraits.h"

namespace tavrin {
namespace {

constexpr size_t MaxFileNameLength = 260;

TStrings CompoundExtensions;

/// The length of the compound extension that ends the name, or 0.
size_t CompoundExtLength(std::string_view fileName) {
    // The name must be longer than the extension, so a file called just like a compound extension
    // does not count as having it. The first registered match wins, even if a longer one follows.
    for (const std::string& extension : CompoundExtensions)
        if (extension.size() < fileName.size() && EndsText(fileName, extension))
            return extension.size();
    return 0;
}

std::string QualifyList(std::string_view baseFileName, TStrings paths) {
    // Empty entries go first, because qualifying one would turn it into the base file's own
    // directory.
    std::erase(paths, "");
    for (std::string& path : paths)
        path = QualifyPath(baseFileName, path);
    return Join(paths, ";");
}

// An index outside the fields gives an empty string, so callers need not check how many there are.
std::string Field(std::string_view text, std::string_view delimiter, int index) {
    const TStrings fields = Split(text, delimiter);
    return index >= 0 && index < std::ssize(fields) ? fields[index] : std::string();
}

// "*.txt" gives ".txt", while "*.*" and a mask that does not begin with "*." give nothing.
std::string ExtensionOfMask(std::string_view mask) {
    return mask.size() >= 3 && mask.starts_with("*.") && mask[2] != '*' ? std::string(mask.substr(1)) : std::string();
}

TStrings ProjectFileExtensions(IOTAPersonalityServices& services, std::string_view personality) {
    TStrings extensions;
    if (auto trait = services.FindTrait<IExtensionsTrait>(personality))
        extensions = {trait->ProjectExt(), trait->PackageExt(), trait->PackageExtPlatform()};
    if (auto legacy = services.FindTrait<ILegacyExtensionsTrait>(personality))
        for (const TStrings& list : {legacy->LegacyProjectExts(), legacy->LegacyPackageExts()})
            extensions.insert(extensions.end(), list.begin(), list.end());
    return extensions;
}

}  // namespace

bool SameExt(std::string_view a, std::string_view b) {
    return SameText(a, b);
}

bool SameFile(std::string_view a, std::string_view b) {
    return SameFileName(ExpandFileName(a), ExpandFileName(b));
}

// Only a trailing delimiter is evened out, so "/a/b" equals "/a/b/". Unlike SameFile, this does
// not expand the paths first.
bool SamePath(std::string_view a, std::string_view b) {
    return SameFileName(IncludeTrailingPathDelimiter(a), IncludeTrailingPathDelimiter(b));
}

// The base is a file, so its last part is dropped: a directory passed as the base needs its
// trailing delimiter. An absolute path ignores the base.
std::string QualifyPath(std::string_view baseFileName, std::string_view path) {
    return ExpandFileName(IsAbsolutePath(path) ? path : Concat({ExtractFilePath(baseFileName), path}));
}

std::string QualifyAllPaths(std::string_view baseFileName, std::string_view paths) {
    return QualifyList(baseFileName, Split(paths, ";"));
}

std::string ExpandRelativeFileNames(std::string_view baseFileName, std::string_view fileNames) {
    return QualifyList(baseFileName, SplitList(fileNames));
}

TFileNameParts SplitFilename(std::string_view fileName) {
    return {ExtractFilePath(fileName), ExtractFileStem(fileName), ExtractFileExt(fileName)};
}

// The trailing delimiter has to go first, or "/a/b/" would give itself and not "/a/".
std::string ExtractParentDirectory(std::string_view directory) {
    return ExtractFilePath(ExcludeTrailingPathDelimiter(directory));
}

// Corrects the last part only; the directory stays spelled as the caller gave it.
std::string CorrectFileNameCase(std::string_view fileName) {
    return ExtractFilePath(fileName) + ExtractFileName(FindPathIgnoringCase(fileName));
}

// From the file "/a/b/x" to "/a/b/y" the way is "./y", and to "/a/c/y" it is "../c/y". Unless both
// paths are absolute, `to` comes back unchanged.
std::string PathRelativePathTo(std::string_view from, std::string_view to, bool fromIsDirectory, bool toIsDirectory) {
    if (!IsAbsolutePath(from) || !IsAbsolutePath(to))
        return std::string(to);
    const std::string start = fromIsDirectory ? IncludeTrailingPathDelimiter(from) : ExtractFilePath(from);
    std::string way = ExtractRelativePath(start, toIsDirectory ? IncludeTrailingPathDelimiter(to) : to);
    if (!way.starts_with("../") && !way.starts_with("./") && way != ".." && way != ".")
        way.insert(0, "./");
    return ExcludeTrailingPathDelimiter(way);
}

// Pairs count from 1: in "Text|*.txt|All|*.*", index 1 reads field 1, "*.txt", and index 2 reads
// field 3, "*.*". Index 0 or less gives the first field, which is the whole string if it has no
// "|".
std::string ExtractExtList(std::string_view filter, int index) {
    return Field(filter, "|", std::max(2 * index - 1, 0));
}

// Unlike the pairs of ExtractExtList, masks count from 0: index 1 of "*.a;*.b" gives ".b".
std::string ExtractExtension(std::string_view masks, int index) {
    return ExtensionOfMask(Field(masks, ";", index));
}

// Tries the masks in their order and answers the first file that exists. A mask without a plain
// extension tries the bare name. If none exists, the name gets the first mask's extension.
std::string FileSearchExt(std::string_view name, std::string_view masks) {
    for (const std::string& mask : SplitList(masks))
        if (std::string candidate = Concat({name, ExtensionOfMask(mask)}); FileExists(candidate))
            return candidate;
    return Concat({name, ExtractExtension(masks, 0)});
}

// Answers the pair's number from 1, as ExtractExtList takes it, or 0 if none fits. The first fit
// wins, so an "*.*" entry hides those behind it, and a last description without masks is passed
// over.
int FindFilterIndex(std::string_view filter, std::string_view extension) {
    const TStrings fields = Split(filter, "|");
    for (int pair = 1; 2 * pair <= std::ssize(fields); ++pair) {
        const std::string& masks = fields[2 * pair - 1];
        if (masks == "*.*" || IndexText(Concat({"*", extension}), SplitList(masks)) >= 0)
            return pair;
    }
    return 0;
}

void RegisterCompoundExtensions(std::initializer_list<std::string_view> extensions) {
    for (std::string_view extension : extensions)
        CompoundExtensions.emplace_back(extension);
}

// Takes out one entry for each extension named. Registering does not look for duplicates, so an
// extension registered twice stays known until it is unregistered twice.
void UnregisterCompoundExtensions(std::initializer_list<std::string_view> extensions) {
    for (std::string_view extension : extensions)
        if (const int index = IndexText(extension, CompoundExtensions); index >= 0)
            CompoundExtensions.erase(CompoundExtensions.begin() + index);
}

std::string ExtractCompoundFileExt(std::string_view fileName) {
    const size_t length = CompoundExtLength(fileName);
    return length ? std::string(fileName.substr(fileName.size() - length)) : ExtractFileExt(fileName);
}

std::string ChangeCompoundFileExt(std::string_view fileName, std::string_view extension) {
    fileName.remove_suffix(CompoundExtLength(fileName));
    return ChangeFileExt(fileName, extension);
}

bool IsProjectGroupFileExt(std::string_view extension) {
    return IndexText(extension, {".groupproj", ".orvogroup", WorkspaceExt}) >= 0;
}

bool IsProjectFileExt(std::string_view extension) {
    const auto services = PersonalityServices();
    // An empty extension is refused at once, since it would otherwise match a personality that
    // leaves one of its extensions empty.
    if (extension.empty() || !services)
        return false;
    return std::ranges::any_of(services->GetPersonalities(), [&](const std::string& personality) {
        return services->PersonalityExists(personality) &&
               IndexText(extension, ProjectFileExtensions(*services, personality)) >= 0;
    });
}

// The length is counted in characters, not bytes, so 260 characters pass whatever their UTF-8
// size. Path delimiters are not refused, so a whole path may be checked.
bool IsValidFileName(std::string_view name) {
    if (name.empty() || CharCount(name) > MaxFileNameLength)
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        // The cast matters where char is signed: the bytes of a non-ASCII character would be
        // negative there and be taken for control characters.
        const bool isControl = static_cast<unsigned char>(name[i]) < ' ';
        // A colon is allowed as the second byte only: "C:x" passes, "ab:x" does not.
        const bool followsDrive = name[i] == ':' && i == 1;
        if (isControl || (ContainsStr("\"*:<>?|", name.substr(i, 1)) && !followsDrive))
            return false;
    }
    return true;
}

// An empty name passes here, although IsValidFileName refuses it.
void CheckValidFileName(std::string_view name) {
    if (!name.empty() && !IsValidFileName(name))
        throw ENonAIRException(Format("Invalid file name - %s", name));
}

// Only the file name part of `prefix` is used. The file is created empty and left in place, so its
// name stays taken, and removing it is up to the caller.
std::string GetTemporaryFile(std::string_view prefix) {
    constexpr std::string_view Extension = ".tmp";
    std::string name = Concat({fnTempDir(), ExtractFileName(prefix), "XXXXXX", Extension});
    // Replaces the six X in `name` itself. The suffix length, 4 for ".tmp", tells it where they
    // end.
    const int handle = mkstemps(name.data(), Extension.size());
    if (handle < 0)
        throw EOSError("Cannot create a temporary file", errno);
    close(handle);
    return name;
}

std::string GetDefaultProjectCreatorDir() {
    return JoinPath(fnBaseDocumentsDir(false), "Projects");
}

}  // namespace tavrin
