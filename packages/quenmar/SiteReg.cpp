#include "quenmar/SiteReg.h"

#include <algorithm>
#include <memory>

#include "plugin-api/DesignEditors.h"
#include "plugin-api/Experts.h"
#include "plugin-api/Personalities.h"
#include "quenmar/InetFileTypeReg.h"
#include "quenmar/ProdTemplateReg.h"
#include "quenmar/SiteEdit.h"
#include "quenmar/SiteEditors.h"
#include "quenmar/SiteWizards.h"
#include "quenmar/WProdReg.h"
#include "quenmar/WSvcReg.h"

namespace quenmar {
namespace {

constexpr char TemplatesNameSpace[] = "Quorvel.SiteReg";
constexpr char OtherPersonality[] = "Mardolin.Personality";

const TStrings ServiceClasses{"TPageDispatcher",  "TAdapterDispatcher",   "TLocateFileService",
                              "TSessionsService", "TEndUserAdapter",      "TEndUserSessionAdapter",
                              "TApplicationAdapter", "TWebDispatcher",    "TWebUserList"};

const std::vector<TStrings> ComponentGroups{
    {"TAdapterPrevPageAction", "TAdapterNextPageAction", "TAdapterGotoPageAction"},
    {"TDataSetAdapterDeleteRowAction", "TDataSetAdapterEditRowAction", "TDataSetAdapterBrowseRowAction",
     "TDataSetAdapterNextRowAction", "TDataSetAdapterPrevRowAction", "TDataSetAdapterFirstRowAction",
     "TDataSetAdapterLastRowAction", "TDataSetAdapterNewRowAction", "TDataSetAdapterCancelRowAction",
     "TDataSetAdapterApplyRowAction", "TDataSetAdapterRefreshRowAction", "TDataSetAdapterRowAction"},
    {"TAdapterField", "TAdapterMultiValueField", "TAdapterImageField", "TAdapterFileField", "TAdapterMemoField",
     "TAdapterBooleanField"},
    {"TDataSetAdapterField", "TDataSetAdapterImageField", "TDataSetAdapterMemoField"},
    {"TAdapterAction"},
    {"TAdapterForm"},
    {"TAdapterGrid", "TAdapterDisplayColumn", "TAdapterEditColumn"},
    {"TAdapterFieldGroup", "TAdapterDisplayField"},
    {"TAdapterCommandGroup", "TAdapterActionButton"},
    {"TAdapterCommandColumn"},
    {"TAdapterErrorList"},
    {"TLoginFormAdapterLoginAction", "TAdapterUserNameField", "TAdapterPasswordField", "TAdapterNextPageField"},
    {"TEndUserAdapterLoginFormAction", "TEndUserAdapterLogoutAction", "TAdapterEndUserLoggedInField",
     "TAdapterEndUserDisplayNameField", "TAdapterApplicationTitleField"},
    {"TValuesListNameField", "TValuesListValueField"}};

std::unique_ptr<TStandardProducerTemplates> StandardTemplates;

}  // namespace

// SiteWiz

void InitSiteWiz() { InitProducerRegistry(); }

void DoneSiteWiz() {
    UnRegisterProducerTemplates(TemplatesNameSpace);
    StandardTemplates.reset();
    DoneProducerRegistry();
}

void RegisterSiteWiz() {
    for (const char* personality : {sSarvikPersonality, OtherPersonality}) {
        RegisterPackageWizard(New<TWebAppWizard>(personality));
        RegisterPackageWizard(New<TWebPageModuleWizard>(personality));
        RegisterPackageWizard(New<TWebDataModuleWizard>(personality));
    }
    if (!StandardTemplates)
        StandardTemplates = std::make_unique<TStandardProducerTemplates>();
    RegisterProducerTemplates(TemplatesNameSpace, StandardTemplates.get());
}

// SiteReg

void InitSiteReg() {}

void DoneSiteReg() {
    UnregisterWebComponentGroups();
    UnRegisterWebAppServices(ServiceClasses);
    DoneServiceRegistry();
    DoneInetFileTypes();
}

void RegisterSiteReg() {
    for (const char* name : {"TCustomAdapter", "TWebAppComponents", "TBaseRequestHandler", "TLocateFileService",
                             "TSessionsService", "TWebUserList", "TXSLPageProducer"})
        GroupDescendentsWith(name, "TControl");
    // The palette itself comes from the design library, whose registration unit puts the same classes on the
    // "Pagewell" page (see PagewellReg.pas).
    RegisterWebAppServices(ServiceClasses);
    RegisterSiteEditors();
    RegisterWebComponentGroups(ComponentGroups);

    const TStrings jscript = {"JScript"};
    RegisterModulePageProducers({"TPageProducer"}, "", nullptr, "HTML");
    RegisterModulePageProducers({"TAdapterPageProducer"}, "", &jscript, "HTML");
    RegisterModulePageProducers({"TDataSetPageProducer"}, "", nullptr, "HTML");
    RegisterModulePageProducers({"TQuillonPageProducer"}, "", nullptr, "HTML");
    RegisterModulePageProducers({"TXSLPageProducer"}, "", &NoScriptEngines(), "XSL", GetXSLTemplateFileExt);

    for (const char* module : {"TWebPageModule", "TWebAppDataModule", "TWebAppPageModule", "TWebDataModule"})
        RegisterCustomModule(module, sDataModuleCustomModule);
    RegisterSiteSprigs();

    RegisterInetFileType("HTML", {".html", ".htm"});
    RegisterInetFileType("XML", {".xml", ".xsd"});
    RegisterInetFileType("XSL", {".xsl"});
}

}  // namespace quenmar
