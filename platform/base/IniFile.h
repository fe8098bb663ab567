#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Object.h"
#include "base/OrderedTextMap.h"
#include "base/Text.h"

inline namespace tessel {

/// Named values in sections, wherever they are kept. Names ignore case and keep the order in which they were added.
class TCustomIniFile : public virtual TObject {
public:
    virtual std::optional<std::string> Find(std::string_view section, std::string_view name) const = 0;
    virtual void WriteString(std::string_view section, std::string_view name, std::string_view value) = 0;
    virtual void DeleteKey(std::string_view section, std::string_view name) = 0;
    virtual void EraseSection(std::string_view section) = 0;
    virtual TStrings ReadSections() const = 0;
    /// The names in a section.
    virtual TStrings ReadSection(std::string_view section) const = 0;
    virtual bool SectionExists(std::string_view section) const;
    /// Stores the changes; throws when that fails.
    virtual void UpdateFile() {}
    /// Stores the changes without waiting for the disk, where the file can; a failure is shown on the main thread.
    /// What this process reads meanwhile already holds them.
    virtual void UpdateFileAside() { UpdateFile(); }

    virtual void WriteInteger(std::string_view section, std::string_view name, int64_t value);
    /// As 1 or 0.
    void WriteBool(std::string_view section, std::string_view name, bool value);

    bool ValueExists(std::string_view section, std::string_view name) const { return Find(section, name).has_value(); }
    std::string ReadString(std::string_view section, std::string_view name, std::string_view fallback = {}) const;
    int ReadInteger(std::string_view section, std::string_view name, int fallback = 0) const;
    bool ReadBool(std::string_view section, std::string_view name, bool fallback = false) const;
    /// The names and values in a section.
    virtual std::vector<std::pair<std::string, std::string>> ReadSectionValues(std::string_view section) const;
};

/// An ini file held in memory. Nothing reaches the disk before UpdateFile.
class TMemIniFile : public TCustomIniFile {
public:
    TMemIniFile() = default;
    /// A file that does not exist reads as empty.
    explicit TMemIniFile(std::string_view fileName);

    std::optional<std::string> Find(std::string_view section, std::string_view name) const override;
    /// Line breaks, which the format cannot hold, become blanks.
    void WriteString(std::string_view section, std::string_view name, std::string_view value) override;
    void DeleteKey(std::string_view section, std::string_view name) override;
    void EraseSection(std::string_view section) override;
    TStrings ReadSections() const override;
    TStrings ReadSection(std::string_view section) const override;
    bool SectionExists(std::string_view section) const override { return FSections.Find(section); }
    void UpdateFile() override;

    const std::string& FileName() const { return FFileName; }
    void Rename(std::string_view fileName) { FFileName = fileName; }

    std::string Text() const;
    void SetText(std::string_view text);

private:
    std::string FFileName;
    TOrderedTextMap<TOrderedTextMap<std::string>> FSections;
};

}  // namespace tessel
