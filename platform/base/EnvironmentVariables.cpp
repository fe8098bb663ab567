/*
 * Keeps a table of environment variables apart from the process's own, as an immutable list that
 * readers share and writers replace. A reader takes a pointer to the current list and searches it
 * without a lock; a change copies the list, edits the copy and swaps it in. The free functions
 * work on one table for the whole process, and only the last two also write to the process's own
 * environment.
 */
#include "base/EnvironmentVariables.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "base/Errors.h"
#include "base/Format.h"

inline namespace tessel {
namespace {

// An entry without "=" comes back whole, because find gives npos; the constructor tells such
// entries by a name as long as the entry.
std::string_view NameOfEntry(std::string_view entry) {
    return entry.substr(0, entry.find('='));
}

void CheckName(std::string_view name) {
    if (name.empty() || name.find('=') != std::string_view::npos)
        throw EOSError(Format("Cannot set the environment variable \"%s\"", name), EINVAL);
}

TStrings ProcessEnvironment() {
    TStrings entries;
    for (char** entry = environ; *entry; ++entry)
        entries.emplace_back(*entry);
    return entries;
}

/// Never destroyed: a thread that outlives main may still ask it, or start a child, as the process ends.
TEnvironmentTable& Table() {
    static TEnvironmentTable& table = *new TEnvironmentTable(ProcessEnvironment());
    return table;
}

/// The table is read as the library loads, before main: no thread runs yet that could change the list under it.
[[gnu::constructor]] void ReadTableAtLoad() {
    Table();
}

/// The process's own environment, changed where nothing else reads it.
void SetInProcess(std::string_view name, std::optional<std::string_view> value) {
    const std::string key(name);
    const int result = value ? setenv(key.c_str(), std::string(*value).c_str(), 1) : unsetenv(key.c_str());
    if (result != 0)
        throw EOSError(Format("Cannot set the environment variable \"%s\"", name), errno);
}

}  // namespace

TEnvironmentTable::TEnvironmentTable(TStrings block) {
    // The first of a name holds, as getenv finds it; an entry without "=" names nothing.
    TStrings entries;
    // "A=1", "A=2", "B" and "=x" leave only "A=1". Each kept entry thus has a name and an "=",
    // which Find and ApplyEnvironmentVariablesToProcess rely on when they skip one character past
    // the name.
    for (std::string& entry : block)
        if (const std::string_view name = NameOfEntry(entry);
            name.size() < entry.size() && !name.empty() &&
            std::ranges::find(entries, name, NameOfEntry) == entries.end())
            entries.push_back(std::move(entry));
    FEntries = std::make_shared<const TStrings>(std::move(entries));
}

std::shared_ptr<const TStrings> TEnvironmentTable::Entries() const {
    const std::lock_guard lock(FMutex);
    return FEntries;
}

void TEnvironmentTable::Change(const std::function<void(TStrings&)>& change) {
    // Held from copy to swap: two writers that copied the same list would otherwise lose one of
    // the changes. `change` must not set or delete in this table, as the mutex is not recursive.
    const std::lock_guard changing(FChanging);
    auto entries = std::make_shared<TStrings>(*Entries());
    change(*entries);
    std::shared_ptr<const TStrings> replaced = std::move(entries);
    {
        const std::lock_guard lock(FMutex);
        // The old list ends up in `replaced`, which outlives this block, so that freeing it never
        // happens under FMutex.
        FEntries.swap(replaced);
    }
}

std::optional<std::string> TEnvironmentTable::Find(std::string_view name) const {
    // This pointer keeps the list alive while it is searched, even if a writer replaces it
    // meanwhile.
    const auto entries = Entries();
    const auto entry = std::ranges::find(*entries, name, NameOfEntry);
    if (entry == entries->end())
        return std::nullopt;
    // For "PATH=/bin" the value starts at 4 + 1. A variable set to nothing gives an empty string,
    // not nullopt.
    return entry->substr(name.size() + 1);
}

void TEnvironmentTable::Set(std::string_view name, std::string_view value) {
    CheckName(name);
    std::string entry = Concat({name, "=", value});
    Change([&](TStrings& entries) {
        if (const auto found = std::ranges::find(entries, name, NameOfEntry); found != entries.end())
            *found = std::move(entry);
        else
            entries.push_back(std::move(entry));
    });
}

void TEnvironmentTable::Delete(std::string_view name) {
    Change([&](TStrings& entries) {
        if (const auto found = std::ranges::find(entries, name, NameOfEntry); found != entries.end())
            entries.erase(found);
    });
}

TStrings TEnvironmentTable::Block() const {
    return *Entries();
}

std::optional<std::string> FindEnvironmentVariable(std::string_view name) {
    return Table().Find(name);
}

std::string GetEnvironmentVariable(std::string_view name) {
    return FindEnvironmentVariable(name).value_or("");
}

void SetEnvironmentVariable(std::string_view name, std::string_view value) {
    Table().Set(name, value);
}

void DeleteEnvironmentVariable(std::string_view name) {
    Table().Delete(name);
}

TStrings EnvironmentBlock() {
    return Table().Block();
}

void SetProcessEnvironmentVariable(std::string_view name, std::optional<std::string_view> value) {
    if (value) {
        Table().Set(name, *value);
    } else {
        // Delete takes any name, but unsetenv refuses an empty one or one with "="; checking first
        // keeps the table unchanged then.
        CheckName(name);
        Table().Delete(name);
    }
    SetInProcess(name, value);
}

void ApplyEnvironmentVariablesToProcess() {
    const TStrings wanted = EnvironmentBlock();
    // The loop runs over a copy, since unsetenv moves the entries of `environ` while variables are
    // removed.
    for (const std::string& entry : ProcessEnvironment())
        if (const std::string_view name = NameOfEntry(entry);
            !name.empty() && std::ranges::find(wanted, name, NameOfEntry) == wanted.end())
            SetInProcess(name, std::nullopt);
    for (const std::string& entry : wanted) {
        const std::string_view name = NameOfEntry(entry);
        SetInProcess(name, std::string_view(entry).substr(name.size() + 1));
    }
}

}  // namespace tessel
