#include "base/Packages.h"
#include "plugin-api/DesignEditors.h"
#include "quenmar/Addwfld.h"
#include "quenmar/DsgnCntxt.h"
#include "quenmar/SiteReg.h"

namespace quenmar {
namespace {

void RegisterDesignLibraryUnits() {
    // The components live in the design library: its registration unit puts them on the palette.
    RegisterDesignUnits("lib/pagewell", {"PagewellReg"}, true);
}

/// Initialized from top to bottom, finalized from bottom to top; the loader calls Register from the last unit of
/// the package information to the first.
constexpr TUnit Units[] = {
    {.Name = "SiteWiz", .Init = InitSiteWiz, .Done = DoneSiteWiz, .Register = RegisterSiteWiz},
    {.Name = "DsgnCntxt", .Init = InitDesignContext, .Done = DoneDesignContext},
    {.Name = "SiteEdit", .Init = InstallWebEditorDialogs, .Done = RemoveWebEditorDialogs},
    {.Name = "SiteReg", .Init = InitSiteReg, .Done = DoneSiteReg, .Register = [] {
         RegisterSiteReg();
         RegisterDesignLibraryUnits();
     }},
    {.Name = "ActiveScriptCat"},
};

}  // namespace
}  // namespace quenmar

// A design-time package of this product.
LINTERA_PACKAGE(quenmar::Units,
                "Description=Lintera Pagewell web design package\nFlags=DesigntimeOnly|ppSarvik4\n"
                "Contains=SiteReg\nContains=SiteWiz\n")
