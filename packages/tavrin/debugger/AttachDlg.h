#pragma once

#include <optional>

#include "plugin-api/DebuggerAbilities.h"

/// Attach to Process: the running programs that a debugger lists, and the one that the user picks.
namespace tavrin {

struct TAttachRow {
    std::string ImageName;
    int Pid = 0;
    /// With its trailing "/".
    std::string Path;
    /// Neither the IDE itself, nor a process that the debugger already debugs, nor one that it says it cannot.
    bool Attachable = true;
};

enum class TAttachColumn { ImageName, Pid, Path };

/// The rows of what the debugger lists, without the nameless ones.
std::vector<TAttachRow> AttachRows(IOTADebuggerAttachToProcess& debugger, std::string_view host,
                                   std::string_view profile, bool showSystemProcesses);
/// Names ignore case, identifiers compare as numbers. Stable.
void SortAttachRows(std::vector<TAttachRow>& rows, TAttachColumn column, bool descending);

/// The registered debuggers that can attach, in their order, and the one to offer first: the one used last, else the
/// active one, else the first.
struct TAttachDebuggers {
    std::vector<Ref<IOTADebugger>> Debuggers;
    int Selected = -1;
};
TAttachDebuggers AttachDebuggers(std::string_view lastUsed);

/// Puts the hosts of the platform's remote profiles that the list lacks on top of it, the last profile's first.
/// Without a package that offers remote profiles, the list stays as it is.
void AddProfileHosts(TStrings& hosts, std::string_view platform);

struct TAttachChoice {
    int ProcessId = 0;
    std::string ExeName;
    std::string RemoteHost;
    Ref<IOTADebuggerAttachToProcess> Debugger;
    bool PauseAfterAttach = false;
};

/// Nothing when cancelled, or when no process that can be attached to was chosen.
std::optional<TAttachChoice> GetAttachToProcessInfo();

}  // namespace tavrin
