#pragma once

#include <string>
#include <vector>

#include "plugin-api/DesignEditors.h"
#include "tests/support/DesignFakes.h"

/// A design package's registration as a test makes it: the package loader's side, which names the package that
/// registers and keeps what it was told, and the classes its components have. Everything the package registered goes
/// when the fixture ends, as when the package unloads.
namespace fake {

struct TRegistrationHost : IDesignRegistrationHost {
    std::string Package = "TestEditors.qpl";
    std::vector<TDesignRegistration> Told;
    std::vector<std::pair<std::string, TStrings>> Components;
    int UnitChanges = 0;

    std::string RegisteringPackage() override { return Package; }
    void RegisterComponents(std::string_view page, const TStrings& classNames) override {
        Components.emplace_back(page, classNames);
    }
    void RegisterNoIcon(const TStrings& classNames) override { Components.emplace_back("", classNames); }
    void Registered(const TDesignRegistration& registration) override { Told.push_back(registration); }
    void DesignUnitsChanged() override { ++UnitChanges; }
};

/// Installs the host and a design library of the classes; the classes can be added to before the first look-up.
struct TDesignPackageFixture {
    TDesignPackageFixture() {
        Designers->Classes = Classes;
        InstallDesigners(Designers);
        InstallDesignRegistrationHost(Host);
    }
    ~TDesignPackageFixture() {
        UnregisterDesignPackage(Host->Package);
        InstallDesignRegistrationHost(nullptr);
        InstallDesigners(nullptr);
    }

    Ref<TClasses> Classes = New<TClasses>();
    Ref<TDesigners> Designers = New<TDesigners>();
    Ref<TRegistrationHost> Host = New<TRegistrationHost>();
};

}  // namespace fake
