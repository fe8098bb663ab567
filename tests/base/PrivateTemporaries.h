#pragma once

#include <string>

#include "base/Environment.h"
#include "base/Files.h"
#include "base/Paths.h"

/// Temporary folders are made in this one while it lives, and where they were made before once it has gone, even
/// when a check ends the test early.
class TPrivateTemporaries {
public:
    TPrivateTemporaries() : FEarlier(GetEnvironmentVariable("TMPDIR")) {
        ForceDirectories(Path);
        SetEnvironmentVariable("TMPDIR", Path);
    }
    TPrivateTemporaries(const TPrivateTemporaries&) = delete;
    TPrivateTemporaries& operator=(const TPrivateTemporaries&) = delete;
    ~TPrivateTemporaries() {
        if (FEarlier.empty())
            DeleteEnvironmentVariable("TMPDIR");
        else
            SetEnvironmentVariable("TMPDIR", FEarlier);
    }

    const TTempDirectory Outer;
    const std::string Path = Outer / "tmp";

private:
    std::string FEarlier;
};
