/*
 * Builds typed reading and writing of named values on a few storage methods, and supplies a
 * storage that keeps the sections in nested ordered maps. TMemIniFile parses its file once, when
 * constructed; reads and changes then work on the maps alone, until UpdateFile renders them with
 * Text and writes the whole file anew.
 */
#include "base/IniFile.h"

#include "base/Encodings.h"
#include "base/Files.h"
#include "base/StringList.h"

inline namespace tessel {

// A section without names counts as missing here, while the override in TMemIniFile also finds an
// empty one.
bool TCustomIniFile::SectionExists(std::string_view section) const {
    return !ReadSection(section).empty();
}

void TCustomIniFile::WriteInteger(std::string_view section, std::string_view name, int64_t value) {
    WriteString(section, name, std::to_string(value));
}

void TCustomIniFile::WriteBool(std::string_view section, std::string_view name, bool value) {
    WriteInteger(section, name, value);
}

std::string TCustomIniFile::ReadString(std::string_view section, std::string_view name,
                                       std::string_view fallback) const {
    // The fallback stands in for a missing name only: a value that is present but empty is
    // returned as it is.
    return Find(section, name).value_or(std::string(fallback));
}

int TCustomIniFile::ReadInteger(std::string_view section, std::string_view name, int fallback) const {
    return StrToIntDef(ReadString(section, name), fallback);
}

bool TCustomIniFile::ReadBool(std::string_view section, std::string_view name, bool fallback) const {
    return TryStrToBool(ReadString(section, name)).value_or(fallback);
}

std::vector<std::pair<std::string, std::string>> TCustomIniFile::ReadSectionValues(std::string_view section) const {
    std::vector<std::pair<std::string, std::string>> values;
    for (const auto& name : ReadSection(section))
        values.emplace_back(name, ReadString(section, name));
    return values;
}

TMemIniFile::TMemIniFile(std::string_view fileName) : FFileName(fileName) {
    if (FileExists(fileName))
        SetText(DecodeText(ReadDocumentFile(fileName)));
}

std::optional<std::string> TMemIniFile::Find(std::string_view section, std::string_view name) const {
    const auto* values = FSections.Find(section);
    const auto* value = values ? values->Find(name) : nullptr;
    return value ? std::optional(*value) : std::nullopt;
}

void TMemIniFile::WriteString(std::string_view section, std::string_view name, std::string_view value) {
    // Text gives each value one line, so a break left in a value would make SetText read its rest
    // as a line of its own, perhaps even as a section header. Indexing adds the section and the
    // name where they are new.
    FSections[AdjustLineBreaks(section, " ")][AdjustLineBreaks(name, " ")] = AdjustLineBreaks(value, " ");
}

void TMemIniFile::DeleteKey(std::string_view section, std::string_view name) {
    // Looks the section up rather than indexing it, so that deleting from an unknown section does
    // not create it.
    if (auto* values = FSections.Find(section))
        values->Erase(name);
}

void TMemIniFile::EraseSection(std::string_view section) {
    FSections.Erase(section);
}

TStrings TMemIniFile::ReadSections() const {
    return FSections.Names();
}

TStrings TMemIniFile::ReadSection(std::string_view section) const {
    const auto* values = FSections.Find(section);
    return values ? values->Names() : TStrings{};
}

void TMemIniFile::UpdateFile() {
    WriteFile(FFileName, Text());
}

std::string TMemIniFile::Text() const {
    std::string text;
    for (const auto& section : ReadSections()) {
        text += Concat({"[", section, "]", CRLF});
        for (const auto& [name, value] : ReadSectionValues(section))
            text += Concat({name, "=", value, CRLF});
        text += CRLF;
    }
    return text;
}

void TMemIniFile::SetText(std::string_view text) {
    FSections = {};
    // The section that the lines being read belong to; none before the first header, and lines up
    // to there are dropped. It is set anew by each indexing of FSections, so it is not used after
    // a later insertion.
    TOrderedTextMap<std::string>* section = nullptr;
    for (const auto& whole : SplitLines(text)) {
        const std::string_view line = TrimView(whole);
        // Passing both tests takes at least two characters, so the length less 2 cannot wrap.
        if (line.starts_with('[') && line.ends_with(']'))
            section = &FSections[TrimView(line.substr(1, line.size() - 2))];
        else if (section && !line.starts_with(';') && ContainsStr(line, "="))
            (*section)[TrimView(NameOf(line))] = TrimView(ValueOf(line));
    }
}

}  // namespace tessel
