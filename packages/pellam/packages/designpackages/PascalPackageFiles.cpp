#include "pellam/packages/designpackages/PascalPackageFiles.h"

#include <map>
#include <mutex>

#include "base/DateTime.h"
#include "base/Encodings.h"
#include "base/Environment.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Packages.h"
#include "base/Paths.h"
#include "base/StringList.h"
#include "base/Text.h"
#include "base/WritesAside.h"
#include "compiler/SourceSet.h"
#include "plugin-api/Personalities.h"
#include "plugin-api/Platforms.h"
#include "tavrin/build/compiling/ComInOut.h"
#include "tavrin/projects/code/CompilerEnvOptions.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/services/files/RootMacros.h"
#include "tavrin/services/packages/PakMgr.h"

namespace pellam {
namespace {

bool IsWordChar(char c) {
    return IsAsciiLetter(c) || IsDigit(c) || c == '_';
}

bool IsSpaceChar(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

/// Whether the word, given in lower case, stands at `at` in any case as a whole word.
bool WordAt(std::string_view text, size_t at, std::string_view word) {
    if (text.size() - at < word.size() || (at > 0 && IsWordChar(text[at - 1])))
        return false;
    for (size_t index = 0; index < word.size(); ++index)
        if (AsciiLower(text[at + index]) != word[index])
            return false;
    return at + word.size() == text.size() || !IsWordChar(text[at + word.size()]);
}

size_t SkipSpaces(std::string_view text, size_t at) {
    while (at < text.size() && IsSpaceChar(text[at]))
        ++at;
    return at;
}

/// Whether the unit's interface declares a Register procedure: `procedure Register;` before the word
/// `implementation`, in any case, as they stand in the text.
bool DeclaresRegister(std::string_view source) {
    constexpr std::string_view Implementation = "implementation", Procedure = "procedure", Register = "register";
    for (size_t at = 0; at < source.size(); ++at) {
        const char first = AsciiLower(source[at]);
        if (first == Implementation[0] && WordAt(source, at, Implementation))
            return false;
        if (first != Procedure[0] || !WordAt(source, at, Procedure))
            continue;
        const size_t name = SkipSpaces(source, at + Procedure.size());
        if (name == at + Procedure.size() || !WordAt(source, name, Register))
            continue;
        if (const size_t end = SkipSpaces(source, name + Register.size()); end < source.size() && source[end] == ';')
            return true;
    }
    return false;
}

/// Beside the library, else where the Pascal compiler writes the symbol files of packages.
std::string FindSymbolFile(std::string_view library, const std::string& name) {
    TStrings folders{ExtractFileDir(library)};
    if (const auto options = tavrin::GetCompilerEnvOptions(sSarvikPersonality)) {
        const tavrin::TNameValueHash values{{"Platform", cLinux64Platform}};
        const std::string folderList =
            options->GetValue(tavrin::TCompilerEnvOption::PackageImportDir, cLinux64Platform);
        for (auto& folder : SplitList(tavrin::ExpandRootMacro(folderList, &values)))
            folders.push_back(std::move(folder));
    }
    for (const auto& folder : folders)
        if (const std::string path = JoinPath(folder, name); !folder.empty() && FileExists(path))
            return path;
    return {};
}

std::string_view WithoutUtf8Preamble(std::string_view bytes) {
    const std::string_view preamble = Preamble(TEncoding::Utf8);
    return bytes.starts_with(preamble) ? bytes.substr(preamble.size()) : bytes;
}

/// The folder from which the design library compiles the unit: its own, unless the editor holds a text of it that
/// is not saved. The package was built from that text, so the library is too, from a copy in a private folder.
/// `text` receives the text as the package's build saw it.
std::string FolderAsEdited(const std::string& source, std::string& text) {
    text = ReadFile(source);
    // What the IDE does not hold, an open reads from the disk again, as it was just read.
    if (!tavrin::HeldByIde(source))
        return ExtractFileDir(source);
    const auto edited = tavrin::BFILEOPENWITHBOM(source);
    if (!edited)
        return ExtractFileDir(source);
    std::string onDisk = std::exchange(text, edited->ReadToEnd());
    if (WithoutUtf8Preamble(text) == WithoutUtf8Preamble(onDisk))
        return ExtractFileDir(source);
    const std::string folder =
        JoinPath(JoinPath(CacheDirectory(), "Olvanta/design-sources"), LowerCase(ExtractFileStem(source)));
    const std::string copy = JoinPath(folder, ExtractFileName(source));
    if (!FileExists(copy) || ReadFile(copy) != text) {
        ForceDirectories(folder);
        // The library's compile reads it by its name at once; a crash meanwhile costs only a copy made again.
        WriteFileAside(copy, text);
    }
    return folder;
}

/// The mark of a unit that a package holds without naming it.
constexpr uint32_t ImplicitUnitFlag = 0x10;

}  // namespace

bool IsPascalPackage(std::string_view fileName) {
    // Asked of every known package as packages load and as the design library's units are gathered, and told from
    // the names that a library exports, which run to megabytes in one written in C++: kept for each file while it
    // keeps its time and size.
    struct TKind {
        TTimeStamp Age = NoTime;
        int64_t Size = 0;
        bool Pascal = false;
    };
    static std::mutex lock;
    static std::map<std::string, TKind, std::less<>> kinds;
    const auto info = GetFileInfo(fileName);
    const bool keep = info && info->Modified != NoTime;
    if (keep) {
        const std::lock_guard held(lock);
        if (const auto found = kinds.find(fileName);
            found != kinds.end() && found->second.Age == info->Modified && found->second.Size == info->Size)
            return found->second.Pascal;
    }
    const bool pascal = !HasPackageTable(fileName);
    if (keep) {
        const std::lock_guard held(lock);
        kinds.insert_or_assign(std::string(fileName), TKind{info->Modified, info->Size, pascal});
    }
    return pascal;
}

std::vector<ormic::TDesignUnit> PascalPackageUnits(std::string_view fileName) {
    const TPackageInformation information = ReadPackageInformation(fileName);
    const std::string stem = information.SymbolFileName.empty() ? ExtractFileStem(fileName)
                                                                : information.SymbolFileName;
    const std::string symbolFile = FindSymbolFile(fileName, stem + ormic::PackageSymbolExtension);
    if (symbolFile.empty())
        throw EPackageError(Format("Package %s can't be installed because its symbol file %s%s was not found; build "
                                   "it again",
                                   ExtractFileName(fileName), stem, ormic::PackageSymbolExtension));
    TStringList sources;
    sources.SetText(ReadFile(symbolFile));
    std::vector<ormic::TDesignUnit> units;
    for (const auto& contained : information.Contains) {
        std::string source = sources.Value(contained.Name);
        // A package that is installed with the IDE names its sources relative to its symbol file.
        if (!source.empty() && !IsAbsolutePath(source))
            source = ExpandFileName(source, ExtractFileDir(symbolFile));
        if (source.empty() || !FileExists(source))
            throw EPackageError(Format("Package %s can't be installed because the source of its unit %s was not found",
                                       ExtractFileName(fileName), contained.Name));
        // Only the units that the package names register; one it pulls in is there for them.
        const bool implicit = contained.Flags & ImplicitUnitFlag;
        std::string text;
        std::string folder = FolderAsEdited(source, text);
        units.push_back(
            {contained.Name, std::move(folder), !implicit && DeclaresRegister(text), ExtractFileName(fileName)});
    }
    return units;
}

}  // namespace pellam
