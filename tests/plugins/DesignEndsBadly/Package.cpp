#include <cstdlib>

#include "base/Packages.h"
#include "pellam/packages/designpackages/DesignPackages.h"
#include "tests/plugins/DescribedControl.h"

// A design package that registers as any other, and whose process then ends with a signal as it goes.
constexpr TUnit Units[] = {{.Name = "EndsBadlyReg", .Register = [] {
                                pellam::RegisterComponents("Samples", {DescribedControl("TEndsBadly", "EndsBadlyReg")});
                                std::atexit([] { std::abort(); });
                            }}};

LINTERA_PACKAGE(Units, "Description=Ends badly\nFlags=DesigntimeOnly|ppSarvik4\nContains=EndsBadlyReg\n")
