#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/Files.h"
#include "base/Process.h"

/// The Pascal function a test program opens its connection with: a SQLite file named by its first argument, or,
/// where the second is "pg", the PostgreSQL server whose parameters the file named by the first holds.
inline constexpr char PascalConnect[] = R"(function Connect: TSQLConnection;
begin
  Result := TSQLConnection.Create(nil);
  if ParamStr(2) = 'pg' then
  begin
    Result.Params.LoadFromFile(ParamStr(1));
    Result.DriverName := 'PostgreSQL';
  end
  else
  begin
    Result.DriverName := 'Sqlite';
    Result.Params.Values['Database'] := ParamStr(1);
    Result.Params.Values['CreateDatabase'] := 'True';
  end;
end;
)";

/// A PostgreSQL server of the test's own: a cluster made in a temporary folder, reached on a socket in that folder
/// only, with a password made for it. The server refuses to run as root, so where the test runs as root the folder
/// is given to "nobody", who runs the server. Skipped is set, with the reason, where the server's programs are
/// missing.
class TPostgresServer {
public:
    TPostgresServer() {
        if (FindProgram("initdb").empty() || FindProgram("pg_ctl").empty()) {
            Skipped = "PostgreSQL's initdb and pg_ctl are not installed (the package postgresql)";
            return;
        }
        char pattern[] = "/tmp/pg-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            Failure = "no temporary folder";
            return;
        }
        Folder = pattern;
        Password = RandomText();
        if (Password.empty()) {
            Failure = "no random bytes for the password";
            return;
        }
        const auto passwordFile = Folder + "/password";
        std::ofstream(passwordFile) << Password << "\n";
        chmod(passwordFile.c_str(), 0600);
        if (geteuid() == 0) {
            chown(Folder.c_str(), 65534, 65534);
            chown(passwordFile.c_str(), 65534, 65534);
        }
        const auto made = Run({FindProgram("initdb"), "-D", Folder + "/data", "-U", User, "--pwfile=" + passwordFile,
                               "--auth=scram-sha-256", "-E", "UTF8", "--locale=C", "--no-sync", "--no-instructions"});
        std::filesystem::remove(passwordFile);
        if (made.ExitCode != 0) {
            Failure = "initdb failed: " + made.Output;
            return;
        }
        const auto started = Run({FindProgram("pg_ctl"), "-D", Folder + "/data", "-l", Folder + "/log", "-w", "-o",
                                  "-k " + Folder + " -c listen_addresses='' -c fsync=off", "start"});
        if (started.ExitCode != 0) {
            Failure = "the server did not start: " + started.Output;
            return;
        }
        Running = true;
    }
    ~TPostgresServer() {
        if (Running)
            Run({FindProgram("pg_ctl"), "-D", Folder + "/data", "-m", "fast", "-w", "stop"});
        if (!Folder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(Folder, ignored);
        }
    }
    TPostgresServer(const TPostgresServer&) = delete;
    TPostgresServer& operator=(const TPostgresServer&) = delete;

    /// The connection's parameters, one "Name=Value" a line.
    std::string Params() const {
        return "HostName=" + Folder + "\nDatabase=postgres\nUser_Name=" + User + "\nPassword=" + Password + "\n";
    }
    /// Writes the parameters to a file that only its owner may read, and gives that file's path.
    std::string WriteParams(const std::filesystem::path& file) const {
        WriteFile(file.string(), Params());
        chmod(file.c_str(), 0600);
        return file.string();
    }

    std::string Skipped;
    std::string Failure;
    std::string Folder;
    const std::string User = "lintera";
    std::string Password;
    bool Running = false;

private:
    /// The program of the newest server installed, else the one in PATH.
    static std::string FindProgram(const std::string& name) {
        std::string found;
        std::error_code ignored;
        for (const auto& version : std::filesystem::directory_iterator("/usr/lib/postgresql", ignored))
            if (const auto program = (version.path() / "bin" / name).string();
                access(program.c_str(), X_OK) == 0 &&
                (program.size() > found.size() || (program.size() == found.size() && program > found)))
                found = program;  // "15" is newer than "9"
        if (!found.empty())
            return found;
        const char* path = getenv("PATH");
        std::string rest = path != nullptr ? path : "/usr/bin:/bin";
        while (!rest.empty()) {
            const auto colon = rest.find(':');
            const auto folder = rest.substr(0, colon);
            rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
            if (!folder.empty() && access((folder + "/" + name).c_str(), X_OK) == 0)
                return folder + "/" + name;
        }
        return {};
    }
    static std::string RandomText() {
        unsigned char bytes[18];
        const int handle = open("/dev/urandom", O_RDONLY);
        const bool read = handle >= 0 && ::read(handle, bytes, sizeof bytes) == sizeof bytes;
        if (handle >= 0)
            close(handle);
        if (!read)
            return {};
        static constexpr char digits[] = "0123456789abcdef";
        std::string text;
        for (const auto byte : bytes) {
            text += digits[byte >> 4];
            text += digits[byte & 15];
        }
        return text;
    }
    TProcessResult Run(TStrings arguments) const {
        if (geteuid() == 0)
            arguments.insert(arguments.begin(),
                             {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"});
        return RunProcess({.Arguments = arguments, .Directory = Folder});
    }
};
