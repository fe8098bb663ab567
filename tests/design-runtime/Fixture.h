#pragma once

#include <QWidget>
#include <gmock/gmock.h>

#include "base/Files.h"
#include "base/Paths.h"
#include "compiler/DesignLibrary.h"
#include "design-runtime/DesignRuntime.h"
#include "tests/support/Gui.h"
#include "tests/support/StandardPackage.h"

namespace design {

/// A design package of one unit whose component fails on purpose: Boom 1 writes through nil, Boom 2 divides by
/// zero. Every other value is kept.
inline constexpr char FaultyUnit[] = R"(unit Faulty;
interface
uses Classes, Controls, StdCtrls;
type
  TFaulty = class(TButton)
  private
    FBoom: Integer;
    procedure SetBoom(Value: Integer);
  published
    property Boom: Integer read FBoom write SetBoom default 0;
  end;
procedure Register;
implementation
procedure TFaulty.SetBoom(Value: Integer);
begin
  if Value = 1 then
    PInteger(nil)^ := 1;
  if Value = 2 then
    Value := 10 div (Value - 2);
  FBoom := Value;
end;
procedure Register;
begin
  RegisterComponents('Samples', [TFaulty]);
end;
end.
)";

/// A design library built of the bridge, Tessel and the faulty package, and a runtime that uses it. The host is
/// the widget the designer would show forms in.
class DesignLibraryTest : public testing::Test {
protected:
    void SetUp() override {
        ForceDirectories(Packages);
        WriteFile(JoinPath(Packages, "Faulty.pas"), FaultyUnit);
        Runtime.Use(Builder.Build(Units));
        Host.resize(800, 600);
    }

    /// Builds the library of the standard package and this package of one unit alone, in place of the faulty one.
    void UseOnly(const std::string& name, std::string_view unit) {
        ForceDirectories(Packages);
        Host.resize(800, 600);
        WriteFile(JoinPath(Packages, name + ".pas"), unit);
        Runtime.Use(Builder.Build(std::vector<ormic::TDesignUnit>{
            StandardPackageUnit(), {.Name = name, .Directory = Packages, .Package = name + ".qpl"}}));
    }

    const bool Started = (NeedApplication(), true);
    TTempDirectory Temporary;
    const std::string Packages = Temporary / "packages";
    const std::vector<ormic::TDesignUnit> Units{StandardPackageUnit(), {.Name = "Faulty", .Directory = Packages}};
    ormic::TDesignLibraryBuilder Builder{Temporary / "design"};
    TDesignRuntime Runtime{Temporary / "cache"};
    QWidget Host;
};

}  // namespace design
