#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/IniFile.h"
#include "base/Text.h"

inline namespace tessel {

struct TSettingValue {
    enum class TKind { String, Integer, Binary };

    static TSettingValue String(std::string_view text) { return {TKind::String, std::string(text)}; }
    static TSettingValue Integer(int64_t number) { return {TKind::Integer, std::to_string(number)}; }
    static TSettingValue Binary(std::string_view bytes) { return {TKind::Binary, std::string(bytes)}; }
    bool operator==(const TSettingValue&) const = default;

    TKind Kind = TKind::String;
    /// An integer is held as its decimal digits.
    std::string Data;
};

/// A tree of keys with typed values, kept in one text file. Safe on any thread.
///
/// A key is a path with "\" between its names. A value's name may hold any character, and the empty name is the key's
/// default value. Names ignore case and keep the order in which they were added. The file reads:
///
///     ; a comment
///     [Software\Vendor\Product]
///     ""="the default value"
///     "Text"="with \\, \", \r, \n and \xHH escaped"
///     "Number"=42
///     "Bytes"=hex:00FF
class TSettingsStore {
public:
    /// Starts empty. Without a file name it lives in memory only.
    explicit TSettingsStore(std::string fileName = {});
    ~TSettingsStore();

    const std::string& FileName() const;

    /// Reads the file, if there is one. A damaged file is set aside and its readable lines are kept; the exception
    /// that says so leaves the store usable.
    void Load();
    /// Reads and parses the file on a worker for the next Load, which takes what it read where the file is still the
    /// one it read, and reads the file itself where the worker is not done or the file has changed since.
    void ReadAhead();
    /// Applies this store's changes to what the file holds now, so that two running IDEs keep each other's. The file
    /// is read again only where another process has written it since this store last read or wrote it, and written
    /// only where the changes change what it holds.
    /// When it throws, the changes stay pending. The store stays free for reading and changing while the file is
    /// written: what changes meanwhile is left for the next flush.
    void Flush();
    /// Flushes on a thread of its own, so that the caller does not wait for the disk, and then calls `done` through
    /// `receiver` on the main thread with what Flush threw, if anything. Asked while a flush aside runs, it follows
    /// that, one flush for all asked meanwhile. Answers whether it began now rather than after the running one.
    bool FlushAside(const TObject* receiver, std::function<void(std::exception_ptr)> done);
    /// As FlushAside, for a caller that goes on at once: what fails is shown on the main thread, once for a flush
    /// that several asked for, and not again while the flushes go on failing.
    void FlushAside();
    /// Shows what a flush threw, unless a failure of this store has been shown since its last flush that succeeded.
    void ShowFailure(std::exception_ptr error);
    /// Counts the failure that the flushes are failing with as shown, for one that its caller has told of itself.
    void FailureShown();
    /// Whether a flush aside has been asked for and not ended yet: until then, only this store holds what it wrote.
    bool FlushingAside() const;
    bool HasPendingChanges() const;
    /// Called on the flushing thread when a flush takes in what another process wrote to the file: once the tree
    /// made from the file has this store's pending changes on top, and before the changes made meanwhile join it.
    /// The store is free for reading and changing then. Set before the first flush.
    void SetOnMerging(std::function<void()> merging);

    /// Replaces the contents. Answers the number of the first line that could not be read, or 0.
    int SetText(std::string_view text);
    std::string Text() const;

    bool KeyExists(std::string_view key) const;
    void CreateKey(std::string_view key);
    /// With all below it.
    void DeleteKey(std::string_view key);
    TStrings SubKeyNames(std::string_view key) const;

    std::optional<TSettingValue> Find(std::string_view key, std::string_view name) const;
    /// The values of those names in one key, in their order, found with one look-up of the key: for reading a row of
    /// values. Null when the key does not exist.
    std::optional<std::vector<std::optional<TSettingValue>>> FindEach(std::string_view key,
                                                                      std::span<const std::string_view> names) const;
    /// Creates the key if need be.
    void Write(std::string_view key, std::string_view name, TSettingValue value);
    void DeleteValue(std::string_view key, std::string_view name);
    TStrings ValueNames(std::string_view key) const;
    /// The names and values of the key in their order, found with one look-up of the key.
    std::vector<std::pair<std::string, TSettingValue>> Values(std::string_view key) const;

private:
    void FlushChanges();

    struct TState;
    std::unique_ptr<TState> FState;
};

/// The settings of this user, and the defaults that came with the installation. The user's are empty until start-up
/// loads them; the defaults are all files of share/settings, read on first use.
TSettingsStore& UserSettings();
TSettingsStore& MachineSettings();
std::string UserSettingsFileName();

/// "a\b", whatever separators the two have at their ends.
std::string JoinKey(std::string_view key, std::string_view subKey);

/// The part of a store below one key, as an ini file: a section is a subkey, and the empty section the key itself.
class TRegistryIniFile : public TCustomIniFile {
public:
    explicit TRegistryIniFile(std::string_view baseKey, TSettingsStore& store = UserSettings())
        : FStore(store), FBaseKey(baseKey) {}

    std::optional<std::string> Find(std::string_view section, std::string_view name) const override;
    void WriteString(std::string_view section, std::string_view name, std::string_view value) override;
    void WriteInteger(std::string_view section, std::string_view name, int64_t value) override;
    void DeleteKey(std::string_view section, std::string_view name) override;
    void EraseSection(std::string_view section) override;
    TStrings ReadSections() const override { return ReadSubSections({}); }
    TStrings ReadSection(std::string_view section) const override;
    std::vector<std::pair<std::string, std::string>> ReadSectionValues(std::string_view section) const override;
    bool SectionExists(std::string_view section) const override;
    void UpdateFile() override { FStore.Flush(); }
    void UpdateFileAside() override;

    TStrings ReadSubSections(std::string_view section) const;
    const std::string& BaseKey() const { return FBaseKey; }
    TSettingsStore& Store() const { return FStore; }

private:
    TSettingsStore& FStore;
    std::string FBaseKey;
};

}  // namespace tessel
