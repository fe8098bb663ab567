/*
 * Describes the Pascal personality to the host as one table of units, each row pairing a name with
 * the functions that start and end it. The rows run from the source model through the personality
 * to the design-time packages, so a unit can count on the rows above it both while it starts and
 * while it ends. Conditionals is therefore first up and last down, and CompInstallWizard last up
 * and first down. A null start, as for PasCFileHandler and CommonPasReg, leaves a unit with only
 * its ending step. CompTemplates alone fills a further field, with IDERegisterCompTemplates.
 */
#include "base/Packages.h"
#include "pellam/packages/creators/FormTpl.h"
#include "pellam/packages/creators/ComponentExpertPage.h"
#include "pellam/packages/creators/NewComponentWizard.h"
#include "pellam/packages/creators/SarvikRepositoryItems.h"
#include "pellam/packages/designpackages/PascalPackages.h"
#include "pellam/packages/designer/DesignerStartup.h"
#include "pellam/packages/designpackages/DesignPackages.h"
#include "pellam/packages/designpackages/ProfileAside.h"
#include "pellam/packages/dialogs/FormReadQuestions.h"
#include "pellam/packages/install/BasePackageInstall.h"
#include "pellam/packages/install/CompInstallWizard.h"
#include "pellam/packages/install/ExistingPackageWizard.h"
#include "pellam/packages/install/NewPackageDlg.h"
#include "pellam/packages/modules/SarvikModule.h"
#include "pellam/packages/packagedialogs/PackageAddPages.h"
#include "pellam/packages/packagedialogs/PackageCheckListDlg.h"
#include "pellam/packages/packagelist/InstallPackages.h"
#include "pellam/packages/palette/CompPalMgr.h"
#include "pellam/packages/templates/CompTemplates.h"
#include "pellam/personality/compiler/CompiledUnits.h"
#include "pellam/personality/compiler/PasCppComInOut.h"
#include "pellam/personality/explorer/PasExplorer.h"
#include "pellam/personality/options/PasOptions.h"
#include "pellam/personality/options/ProjOptsManager.h"
#include "pellam/personality/project/ResourceItemContainer.h"
#include "pellam/personality/project/ResourceMgrDlg.h"
#include "pellam/personality/registration/CommonPasReg.h"
#include "pellam/source-model/PasMgr.h"
#include "pellam/source-model/assist/PasCFileHandler.h"
#include "pellam/source-model/project/FilesFoundAhead.h"
#include "pellam/source-model/project/PropertyDeclReader.h"
#include "pellam/source-model/project/SourceOutlineReader.h"
#include "pellam/source-model/scanner/Conditionals.h"

namespace pellam {
namespace {

/// Initialized from top to bottom, finalized from bottom to top.
constexpr TUnit Units[] = {
    // source-model
    {"Conditionals", InitConditionals, DoneConditionals},
    {"PasMgr", InitPasMgr, DonePasMgr},
    {"FilesFoundAhead", InitFilesFoundAhead, DoneFilesFoundAhead},
    {"PasCFileHandler", nullptr, UnregisterHandler},
    {"SourceOutlineReader", InitSourceOutlineReader, DoneSourceOutlineReader},
    {"PropertyDeclReader", InitPropertyDeclReader, DonePropertyDeclReader},

    // personality
    {"PasCppComInOut", InitPasCppComInOut, DonePasCppComInOut},
    {"CompiledUnits", InitCompiledUnits, DoneCompiledUnits},
    {"PasOptions", InitPasOptions, DonePasOptions},
    {"ResourceItemContainer", RegisterResourceItemContainer, UnregisterResourceItemContainer},
    {"ResourceMgrDlg", InitResourceMgrDlg, DoneResourceMgrDlg},
    {"CommonPasReg", nullptr, DoneCommonPasReg},
    {"PasExplorer", InitPasExplorer, DonePasExplorer},

    // packages
    {"SarvikModule", InitSarvikModule, DoneSarvikModule},
    {"SarvikRepositoryItems", InitSarvikRepositoryItems, DoneSarvikRepositoryItems},
    {"FormTpl", InitFormTemplateCommand, DoneFormTemplateCommand},
    {"ObjectTreeView", InitObjectTreeView, DoneObjectTreeView},
    {"DesignerPropSelection", InitDesignerPropSelection, DoneDesignerPropSelection},
    {"ComponentIDEInsight", RegisterComponentIDEInsights, UnregisterComponentIDEInsights},
    {"PropInspIDEInsight", RegisterPropInspIDEInsights, UnregisterPropInspIDEInsights},
    {"FormReadQuestions", InitFormReadQuestions, DoneFormReadQuestions},
    {"CompPalMgr", InitCompPalMgr, DoneCompPalMgr},
    {"PascalPackages", InitPascalPackages, DonePascalPackages},
    {"DesignPackages", InitDesignPackages, DoneDesignPackages},
    {"ProfileAside", InitPackageProfiler, DonePackageProfiler},
    {"CompTemplates", InitCompTemplates, DoneCompTemplates, IDERegisterCompTemplates},
    {"InstallPackages", InitInstallPackages, DoneInstallPackages},
    {"DefaultPackages", InitDefaultPackages, DoneDefaultPackages},
    {"NewComponentWizard", InitNewComponentWizard, DoneNewComponentWizard},
    {"ComponentExpertPage", InitComponentExpertPages, DoneComponentExpertPages},
    {"PackageCheckListDlg", InitPackageCheckList, DonePackageCheckList},
    {"PackageAddPages", InitPackageAddPages, DonePackageAddPages},
    {"NewPackageDlg", InitNewPackageDlg, DoneNewPackageDlg},
    {"BasePackageInstall", InitBasePackageInstall, DoneBasePackageInstall},
    {"ExistingPackageWizard", InitExistingPackageWizard, DoneExistingPackageWizard},
    {"CompInstallWizard", InitCompInstallWizard, DoneCompInstallWizard},
};

}  // namespace
}  // namespace pellam

// Units sits in an unnamed namespace and so has internal linkage: this line has to stay in the
// same source file as the table, below it, and names it through pellam because it stands outside
// that namespace. The second argument is a single string of Key=value lines, here a description
// and the required Tavrin. Each line needs its own \n, the last one included by the same
// convention. Without the first, the text would read "Lintera Pascal personalityRequires=Tavrin",
// one long description with no Requires line at all. A new key goes on a line of its own in the
// same way.
LINTERA_PACKAGE(pellam::Units, "Description=Lintera Pascal personality\nRequires=Tavrin\n")
