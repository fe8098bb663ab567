/*
 * Translates the version information to and from the binary version resource in a project's
 * resource file. That resource is a tree of blocks, each with a header, a key, a value and
 * children, aligned to 4 bytes. Reading wraps views of the bytes in TBlock, so the bytes must
 * outlive the blocks, and parses what it needs before it assigns a field. Writing builds the tree
 * from the leaves up with MakeBlock, since a block's header holds the length of what is inside it.
 */
#include <limits>

#include "base/Errors.h"
#include "tavrin/services/resources/Locales.h"
#include "tavrin/services/resources/ResFormat.h"
#include "tavrin/services/resources/ResUtils.h"
#include "tavrin/services/resources/VerInf.h"

namespace tavrin {
namespace {

constexpr uint16_t VersionResName = 1;
constexpr std::string_view RootKey = "VS_VERSION_INFO", StringsKey = "StringFileInfo";
constexpr uint32_t FixedInfoSignature = 0xFEEF04BD;
constexpr uint32_t ApplicationType = 1, LibraryType = 2;

// Used in both directions. DLL is missing because the resource keeps it as the file type, not as a
// flag.
constexpr std::pair<TModuleAttrib, uint32_t> FileFlags[] = {
    {TModuleAttrib::Debug, 0x01},
    {TModuleAttrib::PreRelease, 0x02},
    {TModuleAttrib::PrivateBuild, 0x08},
    {TModuleAttrib::SpecialBuild, 0x20},
};

/// Two 32-bit words, each with its low half first.
struct TStoredVersion {
    uint16_t Minor, Major, Build, Release;
};

// Thirteen 32-bit words, 52 bytes without gaps, copied to and from the resource as they are.
struct TFixedFileInfo {
    uint32_t Signature = FixedInfoSignature;
    uint32_t StructureVersion = 0x00010000;
    TStoredVersion FileVersion{}, ProductVersion{};
    uint32_t FlagsMask = 0x3F;
    uint32_t Flags = 0;
    uint32_t OperatingSystem = 4;  // 32-bit Windows
    uint32_t FileType = ApplicationType;
    uint32_t FileSubtype = 0, DateHigh = 0, DateLow = 0;
};

enum class TValueKind : uint16_t { Binary, Text };

struct TBlockHeader {
    // Counts header, key, value and children with the padding between them, but not the padding
    // behind the block.
    uint16_t Length;
    /// In characters for a text, else in bytes.
    uint16_t ValueLength;
    TValueKind Kind;
};

[[noreturn]] void ThrowInvalid() {
    throw Exception("Invalid version info in project resource file");
}

/// The bytes of a UTF-16 text, up to its terminator or else the end.
std::string_view UpToTerminator(std::string_view bytes) {
    size_t length = 0;
    // Past the end the fallback of 0 acts as a terminator, and an odd last byte is left out.
    while (ValueAt<uint16_t>(bytes, length).value_or(0) != 0)
        length += 2;
    return bytes.substr(0, length);
}

std::string_view FromAligned(std::string_view bytes, size_t offset) {
    // An offset beyond the end gives an empty view, where substr alone would throw. Offsets count
    // from the start of the view, so a block's view has to start where the block does.
    return bytes.substr(std::min(AlignTo4(offset), bytes.size()));
}

/// One node of the resource's tree. It always lies within the bytes that it was read from.
class TBlock {
public:
    explicit TBlock(std::string_view bytes) {
        const auto header = ValueAt<TBlockHeader>(bytes, 0);
        // The lower bound also keeps Children going forward: a length of 0 would make it read the
        // same block for ever.
        if (!header || header->Length < sizeof(TBlockHeader) || header->Length > bytes.size())
            ThrowInvalid();
        FHeader = *header;
        // Cut to its own length, so that neither value nor children reach into the next block.
        bytes = bytes.substr(0, FHeader.Length);
        FKey = UpToTerminator(bytes.substr(sizeof(TBlockHeader)));
        // The value starts aligned behind the key's terminator: for "VS_VERSION_INFO" at 6 + 30 +
        // 2 = 38, rounded up to 40.
        FBody = FromAligned(bytes, sizeof(TBlockHeader) + FKey.size() + sizeof(char16_t));
    }

    std::string Key() const { return Decode(FKey, TEncoding::Utf16LE); }
    // Meant for binary values, whose length is in bytes.
    std::string_view Value() const { return FBody.substr(0, FHeader.ValueLength); }
    std::string TextValue() const {
        // A length of 1 is a terminator alone. An empty value must not be read, since the body
        // would then begin with whatever follows it.
        return FHeader.ValueLength < 2 ? std::string() : Decode(UpToTerminator(FBody), TEncoding::Utf16LE);
    }

    std::vector<TBlock> Children() const {
        std::vector<TBlock> children;
        // Fewer bytes than a header at the end count as padding, while a malformed child throws.
        for (auto rest = FromAligned(FBody, FHeader.ValueLength); rest.size() >= sizeof(TBlockHeader);
             rest = FromAligned(rest, children.back().FHeader.Length))
            children.emplace_back(rest);
        return children;
    }

private:
    TBlockHeader FHeader;
    std::string_view FKey, FBody;
};

std::string MakeBlock(std::string_view key, TValueKind kind, std::string_view value, const TStrings& children = {}) {
    // Zeros hold the place of the header until the total size is known.
    std::string bytes = std::string(sizeof(TBlockHeader), '\0') + WideString(key);
    bytes.resize(AlignTo4(bytes.size()));
    bytes += value;
    for (const std::string& child : children) {
        // Padding goes in front of a child and not behind the last, so the length ends at the last
        // byte in use. "Translation" with its 4 bytes gives 6 + 24 = 30, padded to 32, and 36 in
        // total.
        bytes.resize(AlignTo4(bytes.size()));
        bytes += child;
    }
    // The length field has 16 bits.
    if (bytes.size() > std::numeric_limits<uint16_t>::max())
        throw Exception("Version info resource capacity (64k) exceeded");
    const size_t valueLength = kind == TValueKind::Text ? value.size() / sizeof(char16_t) : value.size();
    const TBlockHeader header{static_cast<uint16_t>(bytes.size()), static_cast<uint16_t>(valueLength), kind};
    return bytes.replace(0, sizeof header, BytesOf(header));
}

struct TStringTable {
    uint16_t Locale, CodePage;
    std::vector<TBlock> Strings;
};

std::optional<TStringTable> FindStringTable(const TBlock& root) {
    for (const TBlock& child : root.Children()) {
        if (!SameText(child.Key(), StringsKey))
            continue;
        for (const TBlock& table : child.Children()) {
            // The key is eight hex digits, locale before code page: "040904E4" gives 0x0409 and
            // 0x04E4, which is 1252. A key that is no number becomes 0.
            const auto key = static_cast<uint32_t>(StrToIntDef('$' + table.Key(), 0));
            // The first table with a known language is taken and later ones are ignored.
            if (IsLanguageLocale(key >> 16))
                return TStringTable{static_cast<uint16_t>(key >> 16), static_cast<uint16_t>(key), table.Children()};
        }
    }
    return std::nullopt;
}

TResEntry* FindVersionEntry(const TResFile* file) {
    return file ? file->Find(VersionResType, VersionResName) : nullptr;
}

}  // namespace

void TVersionInfo::ReadVerInfoBuf(std::string_view bytes) {
    const TBlock root(bytes);
    const auto fixed = ValueAt<TFixedFileInfo>(root.Value(), 0);
    if (!SameText(root.Key(), RootKey) || !fixed || fixed->Signature != FixedInfoSignature)
        ThrowInvalid();
    // Parsed before the first assignment, because a malformed string block throws here.
    const auto table = FindStringTable(root);

    FMajorVersion = fixed->FileVersion.Major;
    FMinorVersion = fixed->FileVersion.Minor;
    FRelease = fixed->FileVersion.Release;
    FBuild = fixed->FileVersion.Build;
    // A flag counts only if the mask declares it valid.
    for (const auto& [attrib, flag] : FileFlags)
        ModuleAttribs.Set(attrib, fixed->Flags & fixed->FlagsMask & flag);
    ModuleAttribs.Set(TModuleAttrib::DLL, fixed->FileType & LibraryType);

    // Without a table, the numbers and attributes are taken and locale and keys stay as they are.
    if (!table)
        return;
    FLocale = table->Locale;
    FCodePage = table->CodePage;
    for (const TBlock& string : table->Strings) {
        const std::string name = string.Key(), value = string.TextValue();
        // The strings are merged into the keys, and those the resource lacks stay. An empty value
        // never overwrites: a required key keeps what it has, and another is added empty if it is
        // absent.
        if (!value.empty())
            Keys.SetValue(name, value);
        else if (!IsRequiredVersionField(name) && Keys.IndexOfName(name) < 0)
            Keys.Add(name + '=');
    }
}

std::string TVersionInfo::ResourceBytes() const {
    using enum TValueKind;
    // The resource has 16 bits for each version number and for the locale.
    const auto low = [](uint32_t number) { return static_cast<uint16_t>(number); };

    TFixedFileInfo fixed;
    fixed.FileVersion = fixed.ProductVersion = {low(FMinorVersion), low(FMajorVersion), low(FBuild), low(FRelease)};
    for (const auto& [attrib, flag] : FileFlags)
        fixed.Flags |= ModuleAttribs.Has(attrib) ? flag : 0;
    if (ModuleAttribs.Has(TModuleAttrib::DLL))
        fixed.FileType = LibraryType;

    TStrings strings;
    // A line without "=" counts as a name in full; one that starts with "=" has no name and is
    // left out.
    for (const std::string& line : Keys)
        if (const std::string name = line.substr(0, line.find('=')); !name.empty())
            strings.push_back(MakeBlock(name, Text, WideString(ValueOf(line))));
    const std::string table = MakeBlock(IntToHex(low(FLocale), 4) + IntToHex(FCodePage, 4), Text, {}, strings);
    // Repeats the locale and code page of the table's key as two binary numbers.
    const std::string translation = MakeBlock("Translation", Binary, BytesOf(low(FLocale)) + BytesOf(FCodePage));
    return MakeBlock(RootKey, Binary, BytesOf(fixed),
                     {MakeBlock(StringsKey, Text, {}, {table}), MakeBlock("VarFileInfo", Text, {}, {translation})});
}

bool TVersionInfo::ResHasVerInfo(const TResFile* file) {
    return FindVersionEntry(file);
}

void TVersionInfo::LoadFromExistingProject(const TResFile* file) {
    // Set here because the Clear in ReadVerInfo leaves the two switches alone. Without a file it
    // becomes false and the rest stays unchanged.
    IncludeVersionInfo = ResHasVerInfo(file);
    ReadVerInfo(file);
}

void TVersionInfo::ReadVerInfo(const TResFile* file) {
    if (!file)
        return;
    // A file without version information therefore gives the defaults, and so does a malformed
    // resource, which then throws.
    Clear(true, false, false);
    if (const TResEntry* entry = FindVersionEntry(file))
        ReadVerInfoBuf(entry->Data());
}

void TVersionInfo::WriteVerInfo(TResFile* file) const {
    if (!file)
        return;
    if (TResEntry* existing = FindVersionEntry(file)) {
        // Keeps the entry's place, flags and language, and SetData tells the file. The bytes are
        // built first, so exceeding the capacity leaves the entry as it was.
        existing->SetData(ResourceBytes());
        return;
    }
    auto entry = std::make_unique<TResEntry>(VersionResType, VersionResName, ResourceBytes());
    // A new entry starts with the user's locale, which may differ from the project's.
    entry->LanguageId = static_cast<uint16_t>(FLocale);
    file->Add(std::move(entry));
}

void TVersionInfo::RemoveVerInfo(TResFile* file) {
    // The returned entry is dropped and so destroyed. Without a file or an entry nothing happens.
    if (const TResEntry* entry = FindVersionEntry(file))
        file->Remove(*entry);
}

}  // namespace tavrin
