/*
 * Spells unit names, hands symbol naming to ormic, and keeps a load count that starts at zero and
 * only grows.
 */
#include "pellam/packages/designpackages/ProfiledPackage.h"

#include <cctype>

#include "compiler/DesignLibrary.h"

namespace pellam {
namespace {

int LoadCount = 0;

}  // namespace

std::string CapitalizedUnitName(std::string_view unitName) {
    std::string name = LowerCase(unitName);
    // An empty name has no first letter to raise; "VENDOR.Grids" gives "Vendor.grids". The
    // unsigned cast keeps toupper defined for bytes above 127.
    if (!name.empty())
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return name;
}

std::string RegistrationSymbol(std::string_view unitName) {
    return ormic::RegistrationSymbol(unitName);
}

int PackageLoadCount() {
    return LoadCount;
}

void IncrementPackageLoadCount() {
    ++LoadCount;
}

}  // namespace pellam
