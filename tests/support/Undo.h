#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/Environment.h"
#include "base/Errors.h"
#include "base/Files.h"
#include "base/Scope.h"
#include "base/Settings.h"
#include "base/Streams.h"
#include "base/Threads.h"
#include "base/WritesAside.h"

/// What a test changes in the process, undone when its scope ends, so that the next test of the program finds the
/// process as it was. For a registry, `const TFinally done([] { DoneRegistry(); });` undoes what the test registered.

/// Gives an environment variable a value, or none, until the scope ends.
class [[nodiscard]] TScopedEnvironmentVariable {
public:
    TScopedEnvironmentVariable(std::string name, std::optional<std::string_view> value)
        : FName(std::move(name)), FSaved(FindEnvironmentVariable(FName)) {
        Set(value);
    }
    TScopedEnvironmentVariable(const TScopedEnvironmentVariable&) = delete;
    ~TScopedEnvironmentVariable() { Set(FSaved); }

    void Set(std::optional<std::string_view> value) const {
        if (value)
            SetEnvironmentVariable(FName, *value);
        else
            DeleteEnvironmentVariable(FName);
    }

private:
    std::string FName;
    std::optional<std::string> FSaved;
};

/// Gives a variable a value, or none, in the process's own environment as well as the IDE's table, until the scope
/// ends: for what reads the process's own, such as a design library's code.
class [[nodiscard]] TScopedProcessEnvironmentVariable {
public:
    TScopedProcessEnvironmentVariable(std::string name, std::optional<std::string_view> value)
        : FName(std::move(name)), FSaved(FindEnvironmentVariable(FName)) {
        SetProcessEnvironmentVariable(FName, value);
    }
    TScopedProcessEnvironmentVariable(const TScopedProcessEnvironmentVariable&) = delete;
    ~TScopedProcessEnvironmentVariable() { SetProcessEnvironmentVariable(FName, FSaved); }

private:
    std::string FName;
    std::optional<std::string> FSaved;
};

/// Gives the user's settings back as they were when the scope began: what one test stores, the next does not read.
class [[nodiscard]] TScopedUserSettings {
public:
    TScopedUserSettings() : FSaved(UserSettings().Text()) {}
    TScopedUserSettings(const TScopedUserSettings&) = delete;
    ~TScopedUserSettings() { UserSettings().SetText(FSaved); }

private:
    std::string FSaved;
};

/// A home of the test's own: the user's configuration, data and documents start empty, and go with the test.
class [[nodiscard]] THomeOfItsOwn {
public:
    const std::string& Path() const { return FHome.Path(); }

private:
    TTempDirectory FHome;
    TScopedEnvironmentVariable FVariable{"HOME", FHome.Path()};
};

/// Gives the process other arguments until the scope ends.
class [[nodiscard]] TScopedCommandLine {
public:
    explicit TScopedCommandLine(TStrings arguments) : FSaved(CommandLine()) { SetCommandLine(std::move(arguments)); }
    TScopedCommandLine(const TScopedCommandLine&) = delete;
    ~TScopedCommandLine() { SetCommandLine(std::move(FSaved)); }

private:
    TStrings FSaved;
};

/// Shows what is reported on the main thread to `reporter` until the scope ends, and then to the reporter before.
/// What the test left on its way to the disk, and the calls it posted, end first: a failure they report is the
/// test's, and does not come later to another test's reporter, or to this one once the test's variables are gone.
class [[nodiscard]] TScopedErrorReporter {
public:
    explicit TScopedErrorReporter(TErrorReporter reporter) : FPrevious(SetErrorReporter(std::move(reporter))) {}
    TScopedErrorReporter(const TScopedErrorReporter&) = delete;
    ~TScopedErrorReporter() {
        FinishWritesAside();
        ProcessPostedCalls();
        SetErrorReporter(std::move(FPrevious));
    }

private:
    TErrorReporter FPrevious;
};

/// A temporary folder that goes only once what was written aside into it has ended, for a test that saves there
/// through the IDE's own writers: a failure of those writes is the test's, and none comes later to another test from
/// a folder that has gone.
class [[nodiscard]] TTempDirectoryForWrites : public TTempDirectory {
public:
    TTempDirectoryForWrites() = default;
    TTempDirectoryForWrites(const TTempDirectoryForWrites&) = delete;
    ~TTempDirectoryForWrites() {
        FinishWritesAside();
        ProcessPostedCalls();
    }
};

/// Keeps the thread that writes aside busy until Release or the end of the scope, so that what is handed to it
/// meanwhile waits behind it: for a test of what a save does while the one before is still on its way. Its own write,
/// of `bytes` to `file`, stands once it is released.
class [[nodiscard]] THeldWritesAside {
public:
    explicit THeldWritesAside(const std::string& file, std::string_view bytes = "busy") { Hold(file, bytes); }
    THeldWritesAside(const THeldWritesAside&) = delete;
    ~THeldWritesAside() { Release(); }

    /// Holds it again, releasing the hold before.
    void Hold(const std::string& file, std::string_view bytes = "busy") {
        Release();
        auto stream = std::make_unique<TSafeFileStream>(file);
        stream->Write(bytes);
        // The thread may still be inside the wait when the hold has gone: the signal lives as long as either.
        FHeld = std::make_shared<TSignal>();
        CommitAside(std::move(stream), std::string(bytes), [held = FHeld] { held->Wait(); });
    }
    void Release() const {
        if (FHeld)
            FHeld->Set();
    }

private:
    std::shared_ptr<TSignal> FHeld;
};
