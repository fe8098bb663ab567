// Which classes the Pascal units of a package group declare, as the cache asks for each class that no library
// describes.
#include "pellam/packages/designpackages/DeclaredClasses.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

#include "base/DateTime.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/Text.h"

namespace pellam {

namespace {

// A compiled unit is gone over byte by byte: these test ASCII alone, inline, where the C library's tests would be
// called for each byte and ask the locale.
constexpr bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

constexpr bool IsAsciiLower(char c) {
    return c >= 'a' && c <= 'z';
}

constexpr char AsciiLowerChar(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool IsIdentChar(char c) {
    return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_';
}

bool IsIdentifier(std::string_view name) {
    return !name.empty() && std::ranges::all_of(name, IsIdentChar);
}

bool IsBlank(char c) {
    return std::isspace(static_cast<unsigned char>(c));
}

/// Bytes in lower case, the letters of ASCII only: a compiled unit is no text.
std::string AsciiLower(std::string bytes) {
    for (char& c : bytes)
        c = AsciiLowerChar(c);
    return bytes;
}

/// Whether what follows a name at `next` makes it a class's declaration: blanks, "=", blanks and the word "class".
bool ClassFollows(std::string_view source, size_t next) {
    const auto skipBlanks = [&] {
        while (next < source.size() && IsBlank(source[next]))
            ++next;
    };
    skipBlanks();
    if (next >= source.size() || source[next] != '=')
        return false;
    ++next;
    skipBlanks();
    return source.substr(next, 5) == "class" && (next + 5 >= source.size() || !IsIdentChar(source[next + 5]));
}

/// Whether a name spelt so in a compiled unit is one that the unit declares rather than one it refers to.
bool SpeltAsDeclared(std::string_view spelt) {
    return std::ranges::any_of(spelt, IsAsciiLower) || std::ranges::none_of(spelt, IsAsciiLetter);
}

/// Whether the lower-case source declares the lower-case name, which need not be an identifier.
bool SourceDeclares(std::string_view source, std::string_view name) {
    for (size_t at = source.find(name); at != std::string_view::npos; at = source.find(name, at + 1))
        if ((at == 0 || !IsIdentChar(source[at - 1])) && ClassFollows(source, at + name.size()))
            return true;
    return false;
}

/// Whether the compiled unit declares the lower-case name, which need not be an identifier; `lower` is the unit in
/// lower case.
bool CompiledDeclares(std::string_view compiled, std::string_view lower, std::string_view name) {
    if (name.empty() || name.size() > 255)
        return false;
    for (size_t at = lower.find(name); at != std::string_view::npos; at = lower.find(name, at + 1))
        if (at > 0 && static_cast<unsigned char>(compiled[at - 1]) == name.size() &&
            SpeltAsDeclared(compiled.substr(at, name.size())))
            return true;
    return false;
}

std::shared_ptr<const TUnitDeclarations> SourceDeclarations(std::string lowerSource) {
    auto unit = std::make_shared<TUnitDeclarations>();
    const std::string_view source = lowerSource;
    for (size_t at = 0; at < source.size();) {
        if (!IsIdentChar(source[at])) {
            ++at;
            continue;
        }
        size_t end = at;
        while (end < source.size() && IsIdentChar(source[end]))
            ++end;
        if (ClassFollows(source, end))
            unit->Names.emplace(source.substr(at, end - at));
        at = end;
    }
    unit->Lower = std::move(lowerSource);
    return unit;
}

std::shared_ptr<const TUnitDeclarations> CompiledDeclarations(std::string compiled) {
    auto unit = std::make_shared<TUnitDeclarations>();
    unit->Compiled = true;
    std::string lower = AsciiLower(compiled);
    const std::string_view bytes = compiled, lowered = lower;
    // Where the run of identifier characters that holds a place ends; it only moves on.
    size_t runEnd = 0;
    for (size_t at = 0; at + 1 < bytes.size(); ++at) {
        const size_t length = static_cast<unsigned char>(bytes[at]);
        if (length == 0 || at + 1 + length > bytes.size())
            continue;
        if (runEnd <= at + 1)
            for (runEnd = at + 1; runEnd < lowered.size() && IsIdentChar(lowered[runEnd]);)
                ++runEnd;
        if (runEnd - (at + 1) >= length && SpeltAsDeclared(bytes.substr(at + 1, length)))
            unit->Names.emplace(lowered.substr(at + 1, length));
    }
    unit->Text = std::move(compiled);
    unit->Lower = std::move(lower);
    return unit;
}

/// What the files gone over declared, by path, with the time each file had then: every design package's load asks
/// again for the folders of its group, which are mostly those of the loads before it.
class TFileDeclarations {
public:
    std::shared_ptr<const TUnitDeclarations> Of(const std::string& path, bool compiled) {
        const TTimeStamp age = FileAge(path);
        {
            std::lock_guard lock(FLock);
            if (const auto found = FFiles.find(path); found != FFiles.end() && age != NoTime &&
                                                       found->second.Age == age &&
                                                       found->second.Unit->Compiled == compiled)
                return found->second.Unit;
        }
        auto unit = compiled ? CompiledDeclarations(ReadFile(path)) : SourceDeclarations(LowerCase(ReadFile(path)));
        std::lock_guard lock(FLock);
        if (age != NoTime)
            FFiles[path] = {age, unit};
        return unit;
    }

private:
    struct TEntry {
        TTimeStamp Age = NoTime;
        std::shared_ptr<const TUnitDeclarations> Unit;
    };
    std::mutex FLock;
    std::map<std::string, TEntry, std::less<>> FFiles;
};

TFileDeclarations& FileDeclarations() {
    static TFileDeclarations files;
    return files;
}

}  // namespace

void ReadDeclarationsAhead(const std::vector<std::string>& folders) {
    for (const std::string& folder : folders)
        for (const auto& file : ListDirectory(folder)) {
            const std::string extension = ExtractFileExt(file.Name);
            if (!file.IsRegular || IndexText(extension, {".pas", ".pp", ".ppu"}) < 0)
                continue;
            try {
                FileDeclarations().Of(JoinPath(folder, file.Name), SameText(extension, ".ppu"));
            } catch (const std::exception&) {
            }
        }
}

void TDeclaredClasses::AddFile(const std::string& path, bool compiled) {
    Add(FileDeclarations().Of(path, compiled));
}

void TDeclaredClasses::AddSource(std::string lowerSource) {
    Add(SourceDeclarations(std::move(lowerSource)));
}

void TDeclaredClasses::AddCompiled(std::string compiled) {
    Add(CompiledDeclarations(std::move(compiled)));
}

void TDeclaredClasses::Add(std::shared_ptr<const TUnitDeclarations> unit) {
    // Its names stay in the unit, which is kept for the loads after: a load asks for a few classes, and copying
    // every unit's names into one set would cost more than looking in each.
    FUnits.push_back(std::move(unit));
}

bool TDeclaredClasses::Declares(std::string_view className) const {
    const std::string name = AsciiLower(std::string(className));
    if (IsIdentifier(name))
        return std::ranges::any_of(FUnits, [&](const auto& unit) { return unit->Names.contains(name); });
    return std::ranges::any_of(FUnits, [&](const auto& unit) {
        return unit->Compiled ? CompiledDeclares(unit->Text, unit->Lower, name) : SourceDeclares(unit->Lower, name);
    });
}

void TDeclaredClasses::Clear() {
    FUnits.clear();
}

}  // namespace pellam
