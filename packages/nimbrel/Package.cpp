#include "base/Packages.h"
#include "nimbrel/DeployAuthenticationFrame.h"
#include "nimbrel/DeploySelectRegionForm.h"
#include "nimbrel/DeployStorage.h"
#include "nimbrel/DeployToCloudMenu.h"

namespace nimbrel {
namespace {

/// Initialized from top to bottom, finalized from bottom to top.
constexpr TUnit Units[] = {
    {"DeployStorage", InitDeployStorage, DoneDeployStorage},
    {"DeploySelectRegionForm", nullptr, DoneRegionCache},
    {"DeployAuthenticationFrame", nullptr, DoneRememberedEndpoint},
    {"DeployToCloudMenu", nullptr, DoneDeployToCloudMenu, nullptr, RegisterDeployToCloudMenu},
};

}  // namespace
}  // namespace nimbrel

// A design-time package: designtime only, produced by the compiler of this product.
LINTERA_PACKAGE(nimbrel::Units,
                "Description=Lintera deploy to the cloud\nFlags=DesigntimeOnly|ppSarvik4\nContains=DeployToCloudMenu\n")
