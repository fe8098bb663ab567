#include "compiler/DesignLibrary.h"

#include <atomic>
#include <cctype>

#include "base/DateTime.h"
#include "base/Environment.h"
#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Process.h"

namespace ormic {
namespace {

constexpr char Fpc[] = "fpc";
constexpr char LibraryName[] = "TesselDesign";

std::atomic<unsigned> Builds{0};

void CheckUnitName(const TDesignUnit& unit) {
    if (!IsValidIdent(unit.Name))
        throw Exception(Format("'%s' is not a valid unit name", unit.Name));
}

/// A Pascal string literal of the text: quotes doubled, control characters as "#n".
std::string PascalString(std::string_view text) {
    std::string literal = "'";
    bool quoted = true;
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < ' ') {
            literal += quoted ? "'#" : "#";
            literal += std::to_string(static_cast<int>(c));
            quoted = false;
            continue;
        }
        if (!quoted)
            literal += '\'';
        quoted = true;
        literal += c == '\'' ? std::string("''") : std::string(1, c);
    }
    return quoted ? literal + "'" : literal;
}

}  // namespace

std::string RegistrationSymbol(std::string_view unitName) {
    std::string name = ReplaceStr(LowerCase(unitName), ".", "_");
    if (!name.empty())
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return Format("@%s@Register$qqrv", name);
}

std::string TDesignLibraryBuilder::LibrarySource(std::span<const TDesignUnit> units) {
    // Tessel's own palette pages come from the standard package's unit, like any other package's: a library
    // without that package installed has none.
    std::string uses = "DesignBridge";
    // The packages register when the IDE asks, once the library's faults reach its own handler; each unit on its
    // own, so that one that fails keeps none of the others from the palette. The units of a package register from
    // its last to its first, as a package loaded into the IDE does.
    std::string registers, package;
    size_t packageStart = 0;
    for (const auto& unit : units) {
        CheckUnitName(unit);
        uses += ", " + unit.Name;
        if (!unit.Registers)
            continue;
        if (unit.Package.empty() || !SameText(unit.Package, package))
            packageStart = registers.size();
        package = unit.Package;
        registers.insert(packageStart, Concat({"  RegisterPackage(", PascalString(unit.Package), ", ",
                                               PascalString(RegistrationSymbol(unit.Name)), ", '", unit.Name, "', @",
                                               unit.Name, ".Register);\r\n"}));
    }
    return Concat({"library ", LibraryName, ";\r\n\r\nuses\r\n  ", uses,
                   ";\r\n\r\nprocedure RegisterPackages;\r\nbegin\r\n", registers,
                   "end;\r\n\r\n{$I DesignExports.inc}\r\n\r\nbegin\r\n  DesignRegisterProc := @RegisterPackages;\r\nend.\r\n"});
}

std::string TDesignLibraryBuilder::Build(std::span<const TDesignUnit> units, const std::function<bool()>& stopped) {
    if (FindProgram(Fpc).empty())
        throw Exception("The Pascal compiler fpc is not installed");
    const std::string source = JoinPath(FDirectory, std::string(LibraryName) + ".pas");
    const std::string unitDirectory = JoinPath(FDirectory, "units");
    ForceDirectories(unitDirectory);
    WriteFile(source, LibrarySource(units));

    const std::string target = JoinPath(
        FDirectory, Format("libdesign-%x-%d.so", static_cast<uint64_t>(Now()), Builds.fetch_add(1)));
    const std::string libraries = JoinPath(InstallDirectory(), "lib");
    const std::string tessel = JoinPath(libraries, "tessel");
    // Components may start threads: without a thread manager the run-time library stops them with an error.
    TStrings arguments{Fpc, "-Sd", "-Cg", "-O1", "-l-", "-v0we", "-Facthreads,cwstring"};
    for (const auto& unit : units)
        arguments.push_back("-Fu" + unit.Directory);
    arguments.push_back("-Fu" + tessel);
    arguments.push_back("-Fi" + tessel);
    // Design packages of web components stand on Pagewell.
    arguments.push_back("-Fu" + JoinPath(libraries, "pagewell"));
    // Their data components stand on Datavell.
    arguments.push_back("-Fu" + JoinPath(libraries, "datavell"));
    arguments.push_back("-Fl" + libraries);
    arguments.push_back("-k-rpath=" + libraries);
    arguments.push_back("-FU" + unitDirectory);
    arguments.push_back("-o" + target);
    arguments.push_back(source);

    TStrings messages;
    const auto result = RunProcess({.Arguments = arguments, .Directory = FDirectory},
                                   [&](std::string_view line) { messages.emplace_back(line); }, stopped);
    if (result.Cancelled) {
        // fpc was killed while it wrote: its compiled units may be cut short, and the next build would trust them.
        DeleteTree(unitDirectory);
        DeleteFile(target);
        throw EAbort("The design library was not built: its build was stopped");
    }
    // fpc ended on its own once the stop had been asked for, before the run looked at it again: nothing will use
    // its library.
    if (stopped && stopped()) {
        DeleteFile(target);
        throw EAbort("The design library was not built: its build was stopped");
    }
    if (result.ExitCode != 0 || !FileExists(target))
        throw Exception(Format("The design library could not be built:\n%s", Join(messages, "\n")));
    // Earlier builds go: one that is loaded stays mapped without its file, and is never opened by name again.
    for (const auto& file : ListDirectory(FDirectory, "libdesign-*.so"))
        if (JoinPath(FDirectory, file.Name) != target)
            DeleteFile(JoinPath(FDirectory, file.Name));
    return target;
}

std::string BuildDesignLibrary(const std::string& directory, std::span<const TDesignUnit> units,
                               const std::function<bool()>& stopped) {
    return TDesignLibraryBuilder(directory).Build(units, stopped);
}

}  // namespace ormic
