#include <iostream>

#include "base/Files.h"
#include "base/Paths.h"
#include "tavrin/tools/CommandMapCompiler.h"
#include "tavrin/tools/KeyMapCompiler.h"

using namespace tavrin::tools;

namespace {

void CompileFolder(const std::string& sources, const std::string& images) {
    auto load = [&](const std::string& fileName) { return ReadFile(JoinPath(sources, fileName)); };
    ForceDirectories(images);
    const TCompiledCommandMap commands = CompileCommandMap(load("Commands.ini"));
    WriteFile(JoinPath(images, "COMMANDMAP"), commands.Image);
    for (const TFileInfo& file : ListDirectory(sources, "*.keys"))
        WriteFile(JoinPath(images, ChangeFileExt(file.Name, "")),
                  CompileKeyMap(ParseKeyMap(file.Name, load), commands.Names));
}

}  // namespace

int main(int count, char** arguments) {
    if (count != 3) {
        std::cerr << "Usage: compile-keymaps <source folder> <image folder>\n";
        return EXIT_FAILURE;
    }
    return Guarded([&] { CompileFolder(arguments[1], arguments[2]); }) ? EXIT_SUCCESS : EXIT_FAILURE;
}
