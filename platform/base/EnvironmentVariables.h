#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/Text.h"

/// The IDE's environment variables: the process's, as they were when the program started, with what the IDE set
/// and deleted since laid over them. Safe on any thread. The process's own environment is left as it started: Qt,
/// fontconfig and the C library read it on their own threads without any lock, and a change under them can free
/// the text they read. The programs that the IDE starts are given this table (`EnvironmentBlock`).
inline namespace tessel {

/// Variables as "NAME=value", each name once. Names keep their case; a new one comes after those there were.
class TEnvironmentTable {
public:
    explicit TEnvironmentTable(TStrings block);

    std::optional<std::string> Find(std::string_view name) const;
    /// Throws EOSError for a name that is empty or holds "=".
    void Set(std::string_view name, std::string_view value);
    void Delete(std::string_view name);
    TStrings Block() const;

private:
    std::shared_ptr<const TStrings> Entries() const;
    /// Gives the table the entries that `change` makes of a copy of those it has.
    void Change(const std::function<void(TStrings&)>& change);

    /// Held only to take or replace the entries: a reader copies or searches them after it lets go, so that a
    /// writer never waits behind readers that copy the whole table, as every start of a child does.
    mutable std::mutex FMutex;
    /// One change at a time, from its copy to its replacement.
    std::mutex FChanging;
    std::shared_ptr<const TStrings> FEntries;
};

/// The IDE's table, read from the process's environment as the program starts, before main.
std::optional<std::string> FindEnvironmentVariable(std::string_view name);
std::string GetEnvironmentVariable(std::string_view name);
void SetEnvironmentVariable(std::string_view name, std::string_view value);
void DeleteEnvironmentVariable(std::string_view name);
/// All of them, as "NAME=value": what a child is started with.
TStrings EnvironmentBlock();

/// Gives a variable a value, or none, in the table and in the process's own environment too, for a reader beneath
/// us such as Qt's choice of platform. Only where no other thread runs: at the start of main, or in a child just
/// forked.
void SetProcessEnvironmentVariable(std::string_view name, std::optional<std::string_view> value);
/// Makes the process's own environment the table's, in a child just forked before it starts any thread.
void ApplyEnvironmentVariablesToProcess();

}  // namespace tessel
