#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/Environment.h"
#include "base/Files.h"
#include "base/Scope.h"
#include "base/Settings.h"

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
