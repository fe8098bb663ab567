#pragma once

#include <array>
#include <string>
#include <string_view>

namespace pellam::semantics {

/// A class declared forward, used as a field's type and then declared in full; on its own lines, in a type section.
inline constexpr std::string_view ForwardDeclaredEngine = R"(type
  TEngine = class;
  TCar = class
    Engine: TEngine;
  end;
  TEngine = class(TObject)
  public
    procedure Start;
    Speed: Integer;
  end;
)";

/// Statements that reach that class through a cast, an as cast and the field: each after one of the texts below.
inline constexpr std::string_view EngineReachedThreeWays = "  TEngine(Instance).Start;\n"
                                                           "  (Instance as TEngine).Start;\n"
                                                           "  Car.Engine.Start;\n";
inline constexpr std::array<std::string_view, 3> BeforeTheEnginesMembers = {"TEngine(Instance).",
                                                                            "(Instance as TEngine).", "Car.Engine."};

}  // namespace pellam::semantics
