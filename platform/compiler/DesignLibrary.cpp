#include "compiler/DesignLibrary.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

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
/// Beside the units of a library's folder: whoever builds in the folder holds it.
constexpr char BuildLockName[] = ".build.lock";
/// How often a build that waits for another process's build of the folder looks whether it is to stop.
constexpr std::chrono::milliseconds LockPoll{50};

/// Takes the folder's build lock without waiting: the handle that holds it, or -1 while another holds it, or where
/// the folder was pruned before the lock file's opening, or between its opening and its lock, which leaves a lock file
/// that names no folder. Throws where the lock file cannot be made.
int TakeBuildLock(const std::string& directory) {
    const std::string path = JoinPath(directory, BuildLockName);
    const int handle = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (handle < 0 && errno == ENOENT)
        return -1;
    if (handle < 0)
        throw EOSError(Format("Cannot create the design library's lock in \"%s\"", directory), errno);
    if (TEMP_FAILURE_RETRY(flock(handle, LOCK_EX | LOCK_NB)) != 0) {
        const int error = errno;
        close(handle);
        if (error == EWOULDBLOCK)
            return -1;
        throw EOSError(Format("Cannot lock the design library's folder \"%s\"", directory), error);
    }
    struct stat held{}, named{};
    if (fstat(handle, &held) != 0 || stat(path.c_str(), &named) != 0 || held.st_dev != named.st_dev ||
        held.st_ino != named.st_ino) {
        close(handle);
        return -1;
    }
    return handle;
}

/// The folder's build lock, held while it lives. The folder is the user's cache, which a second IDE of the same user,
/// or the process that learns what design packages register, may build the same library in at the same time: two fpc
/// runs writing one set of units would leave each other's units cut short. Waits for the other build, asking
/// `stopped` meanwhile; throws EAbort when that answers true. A folder that a pruning took while this waited is made
/// again.
class TBuildLock {
public:
    TBuildLock(const std::string& directory, const std::function<bool()>& stopped) {
        for (;;) {
            ForceDirectories(directory);
            if ((FHandle = TakeBuildLock(directory)) >= 0)
                return;
            if (stopped && stopped())
                throw EAbort("The design library was not built: its build was stopped");
            std::this_thread::sleep_for(LockPoll);
        }
    }
    ~TBuildLock() { close(FHandle); }
    TBuildLock(const TBuildLock&) = delete;
    TBuildLock& operator=(const TBuildLock&) = delete;

private:
    int FHandle = -1;
};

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

bool EarlierBuildMayGo(std::string_view fileName) {
    std::string_view stem = fileName;
    stem.remove_prefix(std::min(stem.size(), std::string_view("libdesign-").size()));
    if (stem.ends_with(".so"))
        stem.remove_suffix(3);
    const TStrings parts = Split(stem, "-");
    if (parts.size() != 3)
        return true;
    const int builder = StrToIntDef(parts[1], 0);
    return builder <= 0 || builder == getpid() || (kill(builder, 0) != 0 && errno == ESRCH);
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
    // The source, the units and the cleaning up below are the folder's, one build at a time.
    const TBuildLock lock(FDirectory, stopped);
    ForceDirectories(unitDirectory);
    WriteFile(source, LibrarySource(units));

    // Named by its time first, so that the newest sorts last, and by the process that built it.
    const std::string target = JoinPath(FDirectory, Format("libdesign-%x-%d-%d.so", static_cast<uint64_t>(Now()),
                                                           static_cast<int>(getpid()), Builds.fetch_add(1)));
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
    // Earlier builds go: one that is loaded stays mapped without its file, and is never opened by name again. Those of
    // another IDE that still runs stay for it; a build after it has ended takes them.
    for (const auto& file : ListDirectory(FDirectory, "libdesign-*.so"))
        if (JoinPath(FDirectory, file.Name) != target && EarlierBuildMayGo(file.Name))
            DeleteFile(JoinPath(FDirectory, file.Name));
    return target;
}

unsigned DesignLibraryBuildsBegun() {
    return Builds.load();
}

std::shared_ptr<void> TryLockDesignLibraryFolder(const std::string& directory) {
    /// Closing the handle lets the lock go.
    struct THeldLock {
        explicit THeldLock(int handle) : Handle(handle) {}
        ~THeldLock() { close(Handle); }
        THeldLock(const THeldLock&) = delete;
        THeldLock& operator=(const THeldLock&) = delete;
        int Handle;
    };
    if (!DirectoryExists(directory))
        return nullptr;
    try {
        const int handle = TakeBuildLock(directory);
        return handle >= 0 ? std::make_shared<THeldLock>(handle) : nullptr;
    } catch (const EOSError&) {
        return nullptr;
    }
}

std::string BuildDesignLibrary(const std::string& directory, std::span<const TDesignUnit> units,
                               const std::function<bool()>& stopped) {
    return TDesignLibraryBuilder(directory).Build(units, stopped);
}

}  // namespace ormic
