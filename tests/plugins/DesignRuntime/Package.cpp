#include "base/Packages.h"

constexpr TUnit Units[] = {{.Name = "RuntimeReg"}};

// A package of this product for run time only.
LINTERA_PACKAGE(Units, "Description=Run time only\nFlags=RuntimeOnly|ppSarvik4\nContains=RuntimeReg\n")
