#pragma once

#include <string_view>

namespace pellam::testing_modules {

/// A new unit with an empty form class, as File > New > Form writes it.
inline constexpr std::string_view UnitText = R"(unit Unit1;

interface

uses Classes, Forms;

type
  TForm1 = class(TForm)
  private
  public
  end;

var
  Form1: TForm1;

implementation

{$R *.sfm}

end.
)";

}  // namespace pellam::testing_modules
