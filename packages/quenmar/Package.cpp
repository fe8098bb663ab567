#include "base/Packages.h"
#include "quenmar/SiteSources.h"

namespace quenmar {
namespace {

/// Initialized from top to bottom, finalized from bottom to top.
constexpr TUnit Units[] = {
    {"SiteWiz", InitSiteSources, DoneSiteSources},
};

}  // namespace
}  // namespace quenmar

LINTERA_PACKAGE(quenmar::Units, "Description=Lintera Pagewell web design package\n")
