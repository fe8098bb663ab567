/*
 * Connects the package to the IDE: the Init functions set up the registries and the request
 * handler, the Register functions add wizards, services, component groups, page producers and file
 * types, and the Done functions run at the end. The state shared between these steps is the
 * standard templates object and the number of the request registration. While the handler is
 * registered, ServeWebUserList answers user list requests by marking the matching designer as
 * modified.
 */
#include "quenmar/SiteReg.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "base/Errors.h"
#include "base/Format.h"
#include "base/Text.h"
#include "design-runtime/DesignRequests.h"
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

// The key for both registering and unregistering the templates; the two calls must use the same
// one.
constexpr char TemplatesNameSpace[] = "Quorvel.SiteReg";
constexpr char OtherPersonality[] = "Mardolin.Personality";

// RegisterSiteReg and DoneSiteReg both pass this list, so a class added here is registered and
// taken back alike.
const TStrings ServiceClasses{"TPageDispatcher",  "TAdapterDispatcher",   "TLocateFileService",
                              "TSessionsService", "TEndUserAdapter",      "TEndUserSessionAdapter",
                              "TApplicationAdapter", "TWebDispatcher",    "TWebUserList"};

// Each inner list is one group, and a class may form a group alone, as TAdapterAction does.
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

// Owned here, while the registration gets only the raw pointer; the object must therefore live
// until its templates are unregistered.
std::unique_ptr<TStandardProducerTemplates> StandardTemplates;

}  // namespace

// SiteWiz

void InitSiteWiz() { InitProducerRegistry(); }

void DoneSiteWiz() {
    // The order matters: the registration goes first, while its pointer is still valid, then the
    // object, and the registry last.
    UnRegisterProducerTemplates(TemplatesNameSpace);
    StandardTemplates.reset();
    DoneProducerRegistry();
}

void RegisterSiteWiz() {
    // Each wizard is made once per personality, so two personalities and three wizards give six
    // registrations.
    for (const char* personality : {sSarvikPersonality, OtherPersonality}) {
        RegisterPackageWizard(New<TWebAppWizard>(personality));
        RegisterPackageWizard(New<TWebPageModuleWizard>(personality));
        RegisterPackageWizard(New<TWebDataModuleWizard>(personality));
    }
    // A repeated call keeps the object it has, so a pointer registered earlier stays valid.
    if (!StandardTemplates)
        StandardTemplates = std::make_unique<TStandardProducerTemplates>();
    RegisterProducerTemplates(TemplatesNameSpace, StandardTemplates.get());
}

// SiteReg

namespace {

/// A user list tells, on the main thread, that the hash of a password typed for one of its users has come, by its
/// reference ("WebModule1.WebUserList") alone. Only the designer in front shows the items of its root, in the
/// collection editor and the Object Inspector: it shows the hash in place of what stood for it. Another root's
/// items show the hash when they are shown again.
std::string ServeWebUserList(std::string_view operation, const TStrings& args) {
    // "PasswordHashed" is the one operation served, in upper or lower case; another name is an
    // error of the caller and throws.
    if (!SameText(operation, "PasswordHashed"))
        throw EInvalidOperation(Format("User lists ask nothing called %s of the designer", operation));
    const std::string_view reference = args.empty() ? std::string_view() : std::string_view(args.front());
    // Takes the part before the first dot: "WebModule1.WebUserList" gives "WebModule1". Without a
    // dot the whole reference is the name, and without arguments the name is empty.
    const std::string_view rootName = reference.substr(0, reference.find('.'));
    if (const auto designer = ActiveDesigner()) {
        // When no designer is active or its root has another name, nothing changes and the caller
        // still gets the same empty answer.
        if (const auto root = designer->GetRootComponent(); root && SameText(root->GetName(), rootName))
            designer->Modified();
    }
    return {};
}

// Holds the number that ServeDesignRequests returned, which is needed to stop serving; 0 stands
// for no registration.
int& ServedRequests() {
    static int number = 0;
    return number;
}

}  // namespace

void InitSiteReg() { ServedRequests() = design::ServeDesignRequests("WebUserList", ServeWebUserList); }

void DoneSiteReg() {
    // The exchange leaves 0 behind, so a second call does not hand in a number that was already
    // given back.
    design::StopServingDesignRequests(std::exchange(ServedRequests(), 0));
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

    // TAdapterPageProducer alone is registered with this one-engine list. The others pass a null
    // pointer, except TXSLPageProducer, which passes the list from NoScriptEngines.
    const TStrings jscript = {"JScript"};
    // The five producers registered from here on are those of PageProducerClasses in the header; a
    // change to one place needs the same change in the other.
    RegisterModulePageProducers({"TPageProducer"}, "", nullptr, "HTML");
    RegisterModulePageProducers({"TAdapterPageProducer"}, "", &jscript, "HTML");
    RegisterModulePageProducers({"TDataSetPageProducer"}, "", nullptr, "HTML");
    RegisterModulePageProducers({"TQuillonPageProducer"}, "", nullptr, "HTML");
    // The only producer with a function for its template's file extension; the others leave that
    // argument out.
    RegisterModulePageProducers({"TXSLPageProducer"}, "", &NoScriptEngines(), "XSL", GetXSLTemplateFileExt);

    for (const char* module : {"TWebPageModule", "TWebAppDataModule", "TWebAppPageModule", "TWebDataModule"})
        RegisterCustomModule(module, sDataModuleCustomModule);
    RegisterSiteSprigs();

    // The type names "HTML" and "XSL" are the ones given to the page producers above, so they must
    // be spelled alike in both places.
    RegisterInetFileType("HTML", {".html", ".htm"});
    RegisterInetFileType("XML", {".xml", ".xsd"});
    RegisterInetFileType("XSL", {".xsl"});
}

}  // namespace quenmar
