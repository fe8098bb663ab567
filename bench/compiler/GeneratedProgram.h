#pragma once

#include "base/Format.h"

/// The sources of a program of 200 units (or so many) that form a binary tree, each with 40 routines.
namespace generated {

inline constexpr int UnitCount = 200, RoutinesInUnit = 40;
inline constexpr char MainSource[] = "Many.spr";

/// What a different `edit` changes is the bodies, not the interface.
inline std::string UnitSource(int unit, int edit) {
    std::string headings, bodies;
    for (int routine = 1; routine <= RoutinesInUnit; ++routine) {
        const std::string heading = Format("function F%d_%d(N: Integer): string;\n", unit, routine);
        headings += heading;
        bodies += heading + Format(
                                "var I: Integer;\nbegin\n  Result := '';\n  for I := %d to N do\n"
                                "    Result := Result + IntToStr(I * %d);\nend;\n",
                                edit, routine);
    }
    return Format("unit Unit%d;\ninterface\nuses SysUtils%s;\n%simplementation\n%send.\n", unit,
                  unit > 1 ? Format(", Unit%d", unit / 2) : "", headings, bodies);
}

inline std::string UnitFileName(int unit) {
    return Format("Unit%d.pas", unit);
}

inline std::string ProgramSource(int units = UnitCount) {
    TStrings uses;
    for (int unit = 1; unit <= units; ++unit)
        uses.push_back(Format("Unit%d in 'Unit%0:d.pas'", unit));
    return Format("program Many;\nuses %s;\nbegin\n  Writeln(F1_1(3));\nend.\n", Join(uses, ",\n"));
}

}  // namespace generated
