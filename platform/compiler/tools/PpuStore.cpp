// ppustore: reads a compiled unit ahead of any request for the IDE, in a process of its own, and keeps its
// declarations in the IDE's cache folder, with those of the units that it refers to. The dump and the model read from
// it, megabytes for a unit such as SysUtils, so never take the IDE's memory; its request reads the kept form instead.
//
//   ppustore --cache FOLDER [--dumper PROGRAM] [--time-limit MS] [--sources FOLDER] [--unit-folder FOLDER]...
//            [--search FOLDER]... [--] UNIT
//
// The unit folders are the compiler's, as the IDE knows them; none given is none. Exits with 0 once the unit is kept,
// 1 when it is not, with the reason on standard error.
#include <cstdio>
#include <thread>

#include "base/Errors.h"
#include "base/Format.h"
#include "base/Text.h"
#include "compiler/ppu/PpuUnitSource.h"

namespace {

using namespace ormic;

struct TRequest {
    ppu::TPpuSourceOptions Options;
    std::vector<std::string> SearchPath;
    std::string UnitName;
};

TRequest ParseArguments(const TStrings& arguments) {
    TRequest request;
    request.Options.CompilerUnitPath = TStrings{};
    request.Options.CompilerSources = std::string();
    // Nobody waits for this reading: one dump at a time, as when the IDE reads ahead itself.
    request.Options.Helpers = 0;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const auto value = [&]() -> const std::string& {
            if (i + 1 >= arguments.size())
                throw EConvertError(Format("%s needs a value", argument));
            return arguments[++i];
        };
        if (argument == "--cache")
            request.Options.CacheFolder = value();
        else if (argument == "--dumper")
            request.Options.Dumper = value();
        else if (argument == "--time-limit") {
            const std::optional<int64_t> limit = TryStrToInt64(value());
            if (!limit || *limit <= 0)
                throw EConvertError(Format("The time limit \"%s\" is no number of milliseconds", arguments[i]));
            request.Options.TimeLimit = TMilliseconds(*limit);
        }
        else if (argument == "--sources")
            request.Options.CompilerSources = value();
        else if (argument == "--unit-folder")
            request.Options.CompilerUnitPath->push_back(value());
        else if (argument == "--search")
            request.SearchPath.push_back(value());
        else if (argument == "--" && i + 2 == arguments.size())
            request.UnitName = arguments[++i];
        else if (!argument.starts_with("--") && i + 1 == arguments.size())
            request.UnitName = argument;
        else
            throw EConvertError(Format("Unknown argument \"%s\"", argument));
    }
    if (request.UnitName.empty() || request.Options.CacheFolder.empty())
        throw EConvertError("Usage: ppustore --cache FOLDER [--dumper PROGRAM] [--time-limit MS] [--sources FOLDER] "
                            "[--unit-folder FOLDER]... [--search FOLDER]... UNIT");
    return request;
}

int Run(const TStrings& arguments) {
    TRequest request = ParseArguments(arguments);
    ppu::TPpuUnitSource source(request.Options);
    bool kept = false;
    // The source never waits on the main thread; this program has nothing else to do meanwhile.
    std::thread([&] { kept = source.KeepAhead(request.UnitName, request.SearchPath); }).join();
    if (kept)
        return 0;
    std::fputs(Format("Error: The unit %s could not be read whole\n", request.UnitName).c_str(), stderr);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(TStrings(argv + 1, argv + argc));
    } catch (const std::exception& error) {
        std::fputs(Format("Error: %s\n", error.what()).c_str(), stderr);
        return 1;
    }
}
