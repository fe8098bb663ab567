#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "base/EnvironmentVariables.h"
#include "base/Files.h"
#include "base/Format.h"
#include "debug-kernel/GdbLink.h"

namespace vorn {

/// gdb run, for as long as this lives, through a script that keeps each command line sent to it: the debug kernel
/// starts every gdb after this is made through it.
struct TCountedGdb {
    TCountedGdb() {
        WriteFile(Script, Format("#!/bin/sh\ntee -a '%s' | exec '%s' \"$@\"\n", Sent, GdbProgram()));
        chmod(Script.c_str(), 0755);
        SetEnvironmentVariable("LINTERA_GDB", Script);
    }
    ~TCountedGdb() { DeleteEnvironmentVariable("LINTERA_GDB"); }

    /// The commands sent to every gdb so far.
    size_t CommandsSent() const {
        const std::string text = FileExists(Sent) ? ReadFile(Sent) : std::string();
        return static_cast<size_t>(std::ranges::count(text, '\n'));
    }

    TTempDirectory Folder;
    const std::string Sent = Folder / "sent";
    const std::string Script = Folder / "gdb.sh";
};

}  // namespace vorn
