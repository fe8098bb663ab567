#include "base/Packages.h"
#include "fennick/LinkvaultProxyWriter.h"
#include "fennick/SqlProxy.h"
#include "fennick/SqlReg.h"

namespace fennick {
namespace {

/// Initialized from top to bottom, finalized from bottom to top.
constexpr TUnit Units[] = {
    {.Name = "LinkvaultProxyDesigner", .Init = InitProxyStorage, .Done = DoneProxyStorage},
    {.Name = "LinkvaultProxyWriter", .Init = InitProxyWriter, .Done = DoneProxyWriter},
    {.Name = "SqlReg", .Register = Register},
};

}  // namespace
}  // namespace fennick

// A design-time package: designtime only, produced by the compiler of this product.
LINTERA_PACKAGE(fennick::Units,
                "Description=Lintera Datavell SQL-driver design package\nFlags=DesigntimeOnly|ppSarvik4\n"
                "Contains=LinkvaultProxyDesigner\nContains=LinkvaultProxyWriter\nContains=SqlReg\n")
