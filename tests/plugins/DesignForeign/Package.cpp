#include "base/Packages.h"

constexpr TUnit Units[] = {{.Name = "ForeignReg"}};

// Built by another product's compiler.
LINTERA_PACKAGE(Units, "Description=Foreign\nFlags=DesigntimeOnly\nContains=ForeignReg\n")
