#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "base/Files.h"

// What the tests of saving share: a unit and its form to save as one pair, and a child that dies on its way.

/// A unit and its form with their old texts, in a folder of their own, where the desktop file is written too.
struct TUnitWithForm {
    TUnitWithForm() { WriteOld(); }
    void WriteOld() const {
        WriteFile(Unit, "old unit");
        WriteFile(Form, "old form");
    }
    const TTempDirectory Folder;
    const std::string Unit = Folder / "Unit1.pas", Form = Folder / "Unit1.sfm", Desktop = Folder / "Unit1.dsk";
};

/// Runs `step` in a child made by a fork, which then ends as if killed, whatever it left on its way; answers whether
/// the child got through it.
inline bool KilledAfter(const std::function<bool()>& step) {
    const pid_t child = fork();
    if (child == 0) {
        alarm(10);
        _exit(step() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
