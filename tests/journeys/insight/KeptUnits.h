#pragma once

#include <filesystem>
#include <future>
#include <initializer_list>
#include <string>
#include <system_error>

#include "base/Environment.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "compiler/ppu/PpuUnitSource.h"

/// The compiler's units that a journey's programs name, read once and kept beside the test program, as an earlier
/// session of the user's would have kept them: a first read of Generics.Collections takes a checked build tens of
/// seconds under load, and no journey here is about it.
struct KeptUnits {
    static std::string Folder() { return JoinPath(ExtractFileDir(ExecutablePath()), "journeys-compiled-units"); }
    /// Reads the units that are not kept yet, off the main thread, where a unit is read before it is answered.
    static void Read(std::initializer_list<const char*> units) {
        ormic::ppu::TPpuSourceOptions options;
        options.CacheFolder = Folder();
        ormic::ppu::TPpuUnitSource source(std::move(options));
        std::async(std::launch::async, [&] {
            for (const char* unit : units)
                source.Find(unit, {});
        }).get();
    }
    /// Copies the kept units into the session's own home, where it keeps what it reads.
    static void CopyHome() {
        const std::string kept = JoinPath(CacheDirectory(), "Olvanta/compiled-units");
        ForceDirectories(kept);
        std::error_code error;
        for (const auto& file : std::filesystem::directory_iterator(Folder(), error))
            // What another test program is writing at the same moment is left to it.
            if (file.path().extension() != ".part")
                std::filesystem::copy_file(file.path(), JoinPath(kept, file.path().filename().string()), error);
    }
};
