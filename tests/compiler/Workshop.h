/*
 * Gives each test a temporary folder, a compiler and the callbacks through which the tools reach
 * files and report back. Write puts files on disk, but a text in Unsaved under the same full path
 * hides the disk file from the ReadFile callback. Messages and progress land in Messages and
 * Compiled, which Compile empties before each run, while Reads goes on growing.
 */
#pragma once

#include <gmock/gmock.h>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Process.h"
#include "compiler/Ormic.h"
#include "compiler/Pirrel.h"
#include "pellam/source-model/project/SourceOutlineReader.h"

namespace ormic {

/// A host for the tools, with a folder whose name is hard on them.
class Workshop : public testing::Test {
protected:
    Workshop() {
        // The callbacks capture this fixture, so each new test has to hand over its own.
        RcInitialize(Callbacks);
        pellam::InitSourceOutlineReader();
    }

    std::string Path(std::string_view name) const { return ExpandFileName(name, Folder); }
    void Write(std::string_view name, std::string_view bytes) const {
        // Folders in the name, as in "art/a b.png", are made first, so tests need not prepare
        // them.
        ForceDirectories(ExtractFileDir(Path(name)));
        WriteFile(Path(name), bytes);
    }
    std::optional<TCompResult> Compile(std::string_view name, std::string_view options = "-gw2 -FUunits") {
        Messages.clear();
        Compiled.clear();
        return Compiler.Compile(options, Path(name), true);
    }
    /// What the program prints, or else why there is none.
    std::string CompileAndRun(std::string_view name, std::string_view options = "-gw2 -FUunits") {
        const auto result = Compile(name, options);
        // Trim also takes off the blank that a program leaves after its last number.
        return result ? Trim(RunProcess({{result->ExeFileName}}).Output) : Join(Messages, "\n");
    }

    TTempDirectory Temporary;
    // Built from Temporary, which therefore has to be declared before it.
    const std::string Folder = Temporary / "Größe's (1) dir";
    std::map<std::string, std::string> Unsaved;
    /// As "kind file(line,column) text", with the file relative to the folder.
    TStrings Messages;
    // Bare file names: a file compiled twice counts once, and so do files of the same name in
    // different folders.
    std::set<std::string> Compiled;
    bool Stop = false;

    /// Each file that the tools read, as often as they read it.
    TStrings Reads;

    TCallbacks Callbacks{.ReadFile = [this](const std::string& name) -> std::optional<std::string> {
                             // Noted before the lookup, so a name that is not found is listed too.
                             Reads.push_back(name);
                             if (Unsaved.contains(name))
                                 return Unsaved[name];
                             return FileExists(name) ? std::optional(ReadFile(name)) : std::nullopt;
                         },
                         .WriteFile = WriteFile,
                         .Msg =
                             [this](const TMessage& message) {
                                 // The kind is an index into the letters, so their order must
                                 // follow the enumeration: 2 gives E, as in "E bad.rc(2,0) File
                                 // not found: 'gone.bin'". A file outside Folder keeps its full
                                 // path.
                                 Messages.push_back(Format("%s %s(%d,%d) %s", "HWEF"[int(message.Kind)],
                                                           ReplaceStr(message.FileName, Folder + "/", ""), message.Line,
                                                           message.Column, message.Text));
                             },
                         .Progress =
                             [this](const TProgress& progress) {
                                 if (progress.Kind == TProgressKind::Compiling && !progress.FileName.empty())
                                     Compiled.insert(ExtractFileName(progress.FileName));
                                 return Stop;
                             },
                         .ImplicitPackageBuild = [](const std::string&) { return true; },
                         .Stamp = [this](const std::string& name) -> std::optional<TFileStamp> {
                             // The stamp on disk would describe the saved file, not the unsaved
                             // text that ReadFile gives.
                             if (Unsaved.contains(name))
                                 return std::nullopt;
                             return DiskStamp(name);
                         }};
    TOrmic Compiler{Callbacks};
};

}  // namespace ormic
