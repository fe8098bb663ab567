/*
 * Runs the wizards that create a web application, a page module or a data module. Each shows a
 * form, turns its answers into module options and passes a creator to the module services. The
 * module wizards do this in one call and need an active project. The application wizard is spread
 * over callbacks: CustomizeForm builds the frame, ValidateForm copies its state into FAnswers, and
 * AfterCreateModule works from those answers alone, because the form no longer exists by then.
 * Stored defaults are read into the frames on top of their initial values.
 */
#include "quenmar/SiteWizards.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QTimer>
#include <algorithm>

#include "base/Format.h"
#include "base/Paths.h"
#include "base/Settings.h"
#include "plugin-api/DesignIntf.h"
#include "plugin-api/GeneralServices.h"
#include "plugin-api/ModuleServices.h"
#include "plugin-api/Services.h"
#include "quenmar/NwPageFrame.h"
#include "quenmar/NwSiteSrv.h"
#include "quenmar/NwWebPageMod.h"
#include "quenmar/SiteWizHelper.h"
#include "quenmar/WSvcReg.h"

namespace quenmar {
namespace {

constexpr unsigned DefaultWizardOptions = woNoCrossplatformCB | woDBXTerminateThreads;
// Entry i names the settings section of service type i, whose selection bit is 1 << i. The order
// must match that of the service classes, or stored choices would be applied to a different
// service.
constexpr const char* ServiceKeys[ServiceTypeCount] = {"ApplicationAdapter", "EndUserAdapter",    "PageDispatcher",
                                                       "AdapterDispatcher",  "DispatchActions",   "LocateFileService",
                                                       "Sessions",           "UserList"};

std::string WizardKey() {
    const auto services = Service<IOTAServices>();
    return JoinKey(services ? services->GetBaseRegistryKey() : std::string(), WizardSettingsKey);
}

// For callers that cannot go on without the service: it throws, so the result is never null. The
// naming code asks for the service directly instead and falls back to a suggested name.
Ref<IOTAModuleServices> ModuleServices() {
    const auto modules = Service<IOTAModuleServices>();
    if (!modules)
        throw Exception("The IDE's module services are not available");
    return modules;
}

TWebPageOptions PageOptionsOf(TNewPageHelper& helper, TNewPageFrame& frame, std::string pageName) {
    TWebPageOptions page;
    if (const auto* producer = frame.SelectedProducerInfo())
        page.Producer = *producer;
    page.PageName = std::move(pageName);
    // An equal title is left out, so PageTitle stays empty unless it says something other than the
    // page name. The comparison uses page.PageName because the parameter has already been moved
    // from.
    if (frame.PageTitle() != page.PageName)
        page.PageTitle = frame.PageTitle();
    page.ScriptEngine = frame.ScriptEngine();
    page.TemplateText = helper.TemplateText();
    // Without a new template file the extension stays empty, which makes the page creator report
    // no additional files.
    if (frame.NewTemplateFile())
        page.TemplateFileExt = frame.TemplateFileExt();
    return page;
}

/// Selects the producer of that display name, when it is in the list.
void SelectProducerNamed(TNewPageFrame& frame, const std::string& name) {
    for (const auto& item : TNewPageHelper::ListProducers())
        if (SameText(item.Text, name))
            frame.SetSelectedProducerInfo(static_cast<const TModulePageProducerInfo*>(item.Object));
}

// Accepts a null module, so the result of FindModule can be passed straight in. Editors that are
// not form editors, or have no root component, are passed over; null means that no form root was
// found.
Ref<IDesignComponent> OpenFormRoot(const Ref<IOTAModule>& module) {
    for (int i = 0; module && i < module->GetModuleFileCount(); ++i)
        if (const auto editor = Supports<IOTAFormEditor>(module->GetModuleFileEditor(i)))
            if (auto root = editor->GetRootComponent())
                return root;
    return nullptr;
}

}  // namespace

Ref<IOTAProject> ActiveWebProject() {
    const auto modules = ModuleServices();
    for (int i = 0; i < modules->GetModuleCount(); ++i)
        if (const auto group = Supports<IOTAProjectGroup>(modules->GetModule(i))) {
            if (auto project = group->GetActiveProject())
                return project;
            // Only the first project group counts: if it has no active project, the search ends
            // here and the exception below is thrown.
            break;
        }
    throw EWebWizardException("There is currently no active project.");
}

void ValidateNewPageName(std::string_view pageName, const TStrings& moduleNames) {
    if (std::ranges::any_of(moduleNames, [&](const std::string& name) { return SameText(name, pageName); }))
        throw EWebWizardException(Format("The project already has a module named %s", std::string(pageName)));
}

TStrings ProjectModuleNames(IOTAProject& project) {
    // The project's own name comes first, so a page cannot take the name of the program either.
    // For a project Shop with a form HomePage in Unit1.pas the list is Shop, Unit1, HomePage.
    TStrings names{ExtractFileStem(project.GetFileName())};
    const auto modules = ModuleServices();
    for (int i = 0; i < project.GetModuleCount(); ++i) {
        const auto info = project.GetModule(i);
        if (!info)
            continue;
        // The page's form would be named like the unit, which one program cannot hold; a unit that the source names
        // without its file, as one of a library, goes by its name.
        const TOTAModuleType kind = info->GetModuleType();
        // Modules of other kinds add no unit name, but their form name, if they have one, is still
        // collected below.
        if (kind == TOTAModuleType::Form || kind == TOTAModuleType::DataModule || kind == TOTAModuleType::Unit)
            if (std::string unit = info->GetFileName().empty() ? info->GetName() : ExtractFileStem(info->GetFileName());
                !unit.empty())
                names.push_back(std::move(unit));
        std::string name = info->GetFormName();
        // A module made since the project's source was last read is known by its open form only.
        if (name.empty())
            if (const auto root = OpenFormRoot(modules->FindModule(info->GetFileName())))
                name = root->GetName();
        if (!name.empty())
            names.push_back(std::move(name));
    }
    return names;
}

// Defaults

void ReadPageModuleDefaults(TNewPageFrame& frame, QComboBox& creation, QComboBox& caching) {
    const TRegistryIniFile settings(WizardKey());
    // Every setting falls back to the frame's current value, so a missing key changes nothing. The
    // producer is selected first because the lists of templates and engines are made for the
    // selected producer.
    SelectProducerNamed(frame, settings.ReadString("", "DefaultModuleProducerName", frame.ProducerClassName()));
    frame.SetSelectedTemplateName(settings.ReadString("", "DefaultModuleTemplateName", frame.SelectedTemplateName()));
    frame.SetScriptEngine(settings.ReadString("", "DefaultModuleScriptEngine", frame.ScriptEngine()));
    const int access = frame.Access();
    const bool login = settings.ReadBool("", "DefaultModuleLoginRequired", access & 2);
    const bool published = settings.ReadBool("", "DefaultModulePublished", access & 1);
    // Bit 1 means published and bit 2 login required, each stored under its own key. With a
    // current access of 1, a stored login of true and no published key, the result is 1 | 2 = 3.
    frame.SetAccess((published ? 1 : 0) | (login ? 2 : 0));
    frame.SetNewTemplateFile(settings.ReadBool("", "DefaultModuleNewTemplateFile", frame.NewTemplateFile()));
    creation.setCurrentIndex(settings.ReadInteger("", "DefaultModuleCreateMode", creation.currentIndex()));
    caching.setCurrentIndex(settings.ReadInteger("", "DefaultModuleCacheMode", caching.currentIndex()));
}

// Uses the same keys as ReadPageModuleDefaults; the two must change together. The creation and
// caching modes are stored as combo box positions, so reordering those entries would change the
// meaning of stored values.
void WritePageModuleDefaults(TNewPageFrame& frame, QComboBox& creation, QComboBox& caching) {
    TRegistryIniFile settings(WizardKey());
    settings.WriteString("", "DefaultModuleProducerName", frame.ProducerClassName());
    settings.WriteString("", "DefaultModuleTemplateName", frame.SelectedTemplateName());
    settings.WriteString("", "DefaultModuleScriptEngine", frame.ScriptEngine());
    settings.WriteBool("", "DefaultModuleLoginRequired", frame.Access() & 2);
    settings.WriteBool("", "DefaultModulePublished", frame.Access() & 1);
    settings.WriteBool("", "DefaultModuleNewTemplateFile", frame.NewTemplateFile());
    settings.WriteInteger("", "DefaultModuleCreateMode", creation.currentIndex());
    settings.WriteInteger("", "DefaultModuleCacheMode", caching.currentIndex());
}

// The application wizard

void TWebAppWizard::Execute() {
    auto extension = New<TWebWizardExt>(FPersonality);
    extension->SetOptions(DefaultWizardOptions);
    ExecuteWebWizardExt(extension, FPersonality);
}

TWebWizardExt::TWebWizardExt(std::string personality) : FPersonality(std::move(personality)) {}

TWebWizardExt::~TWebWizardExt() = default;

void TWebWizardExt::CustomizeForm(IWebWizardForm& form) {
    FFrame = new TNewSiteOptionsFrame(FPersonality);
    form.AddFrame(FFrame);
    FFrame->Initialize();
    FFrame->SetPageNameCallback([this](std::string_view className) { return PageNameOfClassName(className); });
    // The default classes and selection must be set before ReadDefaults, which takes them as the
    // fallback for each service without a stored setting.
    FFrame->SetServiceClasses(DefaultServiceClasses());
    FFrame->SetSelectedServices(DefaultServiceSelection);
    ReadDefaults();
}

void TWebWizardExt::ReadDefaults() {
    const TRegistryIniFile settings(WizardKey());
    auto& frame = FFrame->PageForm().PageFrame();
    SelectProducerNamed(frame, settings.ReadString("", "DefaultAppProducerName", frame.ProducerClassName()));
    frame.SetSelectedTemplateName(settings.ReadString("", "DefaultAppTemplateName", frame.SelectedTemplateName()));
    frame.SetScriptEngine(settings.ReadString("", "DefaultAppScriptEngine", frame.ScriptEngine()));
    // An empty stored name, or one equal to the current name, is ignored, and automatic naming is
    // then left as it was. A different name switches it off, so that it is not replaced by a
    // generated one. The title below is treated alike.
    if (const auto name = settings.ReadString("", "DefaultAppPageName"); !name.empty() && name != FFrame->PageName()) {
        FFrame->SetPageName(name);
        frame.SetAutoPageName(false);
    }
    if (const auto title = settings.ReadString("", "DefaultAppPageTitle"); !title.empty() && title != frame.PageTitle()) {
        frame.SetPageTitle(title);
        frame.SetAutoTitle(false);
    }
    const int access = frame.Access();
    const bool login = settings.ReadBool("", "DefaultAppLoginRequired", access & 2);
    const bool published = settings.ReadBool("", "DefaultAppPublished", access & 1);
    frame.SetAccess((published ? 1 : 0) | (login ? 2 : 0));
    frame.SetNewTemplateFile(settings.ReadBool("", "DefaultAppNewTemplateFile", frame.NewTemplateFile()));
    FFrame->SetCacheIndex(settings.ReadInteger("", "DefaultAppCacheMode", FFrame->CacheIndex()));
    // Any other text, including a missing setting, leaves the frame's module type as it is.
    const std::string type = settings.ReadString("", "DefaultAppModuleType");
    if (SameText(type, "PageModule"))
        FFrame->SetModuleType(TWebAppModuleType::mtPageModule);
    else if (SameText(type, "DataModule"))
        FFrame->SetModuleType(TWebAppModuleType::mtDataModule);

    TWebAppServiceClasses classes = FFrame->ServiceClasses();
    unsigned selection = FFrame->SelectedServices();
    for (int type = 0; type < ServiceTypeCount; ++type) {
        const std::string section = ServiceKeys[type];
        const std::string wanted = settings.ReadString(section, "DefaultServiceClass", classes[type]);
        // A stored class is accepted only if it is registered, and then in the registered
        // spelling, since the comparison ignores case. Otherwise the class already in the frame
        // stays.
        EnumRegisteredWebAppServices([&](const std::string& className) {
            if (SameText(className, wanted))
                classes[type] = className;
        });
        const bool checked = settings.ReadBool(section, "Checked", selection & (1u << type));
        // Sets or clears this service's bit alone. For type 2 the bit is 4: a selection of 7
        // becomes 3 when the service is stored as unchecked.
        selection = checked ? selection | (1u << type) : selection & ~(1u << type);
    }
    FFrame->SetServiceClasses(classes);
    FFrame->SetSelectedServices(selection);
}

void TWebWizardExt::ValidateForm() {
    if (!FFrame)
        return;
    // The answers are taken only once Validate has returned, so an exception from it leaves the
    // earlier FAnswers untouched.
    FFrame->Validate();
    TakeAnswers();
}

void TWebWizardExt::TakeAnswers() {
    // The whole structure is replaced, so for a module type without a page the access, page
    // options and ProposedPageName return to their defaults instead of keeping values from an
    // earlier validation.
    FAnswers = {.ModuleType = FFrame->ModuleType(),
                .CacheMode = FFrame->CacheMode(),
                .Services = MaskedServices(FFrame->ServiceClasses(), FFrame->SelectedServices())};
    if (TNewSiteOptionsFrame::HasPage(FAnswers.ModuleType)) {
        auto& frame = FFrame->PageForm().PageFrame();
        // The page's title follows the name typed in the wizard, unless the user gave it one of its own.
        frame.SetPageName(FFrame->PageName());
        FAnswers.Access = frame.Access();
        FAnswers.Page = PageOptionsOf(FFrame->PageHelper(), frame, FFrame->PageName());
        // Remembers that the user kept the proposed name, which lets AfterCreateModule ask for a
        // fresh one; a name that was typed in is kept as it is.
        FAnswers.ProposedPageName = FFrame->PageName() == FFrame->DefaultPageName();
    }
}

std::string TWebWizardExt::PageNameOfClassName(std::string_view) const {
    const auto modules = Service<IOTAModuleServices>();
    // The name does not depend on the module's class.
    const std::string suggested = "WebAppModule";
    if (!modules)
        return suggested;
    return modules->GetNewModuleAndClassName("Unit", IsPascal(FPersonality) ? ".pas" : ".cpp", suggested).ClassName;
}

void TWebWizardExt::AfterCreateModule(TWebProjectType, const std::string&) {
    // The form has gone: what it asked is in the answers.
    FFrame = nullptr;
    // The proposed name dates from before the project was made, so the module services are asked
    // again for one that suits the present state. The class name passed here has no effect on the
    // result.
    if (FAnswers.ProposedPageName && TNewSiteOptionsFrame::HasPage(FAnswers.ModuleType))
        FAnswers.Page.PageName = PageNameOfClassName(TNewSiteOptionsFrame::ModuleClassName(FAnswers.ModuleType));
    // CreateMode is not asked by this wizard and keeps its default, crOnDemand. Access is filled
    // in only for page modules.
    TWebModuleOptions options{.Personality = FPersonality, .CacheMode = FAnswers.CacheMode,
                              .Names = NewWebModuleNames(FPersonality)};
    Ref<IOTACreator> creator;
    if (FAnswers.ModuleType == TWebAppModuleType::mtDataModule) {
        creator = New<TWebAppDataModuleCreator>(options, FAnswers.Services);
    } else {
        options.Access = FAnswers.Access;
        creator = New<TWebAppPageModuleCreator>(options, FAnswers.Page, FAnswers.Services);
    }
    // The project has just been made, its window shown: the module, its form and its editor follow in a turn of
    // their own, so that the OK holds the window for neither half long. What the wizard asked is in the creator.
    // On a timer rather than posted, so that the input and the timers that came meanwhile are served between them.
    QTimer::singleShot(1, QCoreApplication::instance(), [creator = std::move(creator)] {
        Guarded([&] { ModuleServices()->CreateModule(creator); });
    });
}

// The module wizards

std::string TWebModuleWizard::GetDesigner() {
    const auto services = Service<IOTAServices>();
    return services ? services->GetActiveDesignerType() : std::string();
}

void TWebModuleWizard::Execute() {
    // Called only for its exception: without an active project the wizard stops before any form is
    // shown.
    ActiveWebProject();
    ImplExecute();
}

void TWebPageModuleWizard::ImplExecute() {
    TNewWebPageForm form;
    // The helper's constructor fills in the producers and selects the first one, so it must run
    // before the stored defaults are read on top of that.
    TNewPageHelper helper(form.PageFrame(), FPersonality);
    const auto options = form.ModuleOptions();
    ReadPageModuleDefaults(form.PageFrame(), *options.Instantiation, *options.Caching);
    // The project's module names are collected anew at each validation, so modules added while the
    // form is open are taken into account.
    form.PageFrame().OnValidatePageName = [](std::string_view name) {
        ValidateNewPageName(name, ProjectModuleNames(*ActiveWebProject()));
    };
    if (!form.Execute())
        return;
    auto& frame = form.PageFrame();
    TWebModuleOptions module{.Personality = FPersonality,
                             .CreateMode = options.CreateMode(),
                             .CacheMode = options.CacheMode(),
                             .Access = frame.Access(),
                             .Names = NewWebModuleNames(FPersonality)};
    // The template text is whatever the helper's last extraction left. Defaults are stored after
    // this call, so an exception from creating the module leaves the earlier ones in place.
    ModuleServices()->CreateModule(New<TWebPageModuleCreator>(module, PageOptionsOf(helper, frame, frame.PageName())));
    if (form.DefaultBox()->isChecked())
        WritePageModuleDefaults(frame, *options.Instantiation, *options.Caching);
}

void TWebDataModuleWizard::ImplExecute() {
    TNewWebDataModForm form;
    if (!form.Execute())
        return;
    const auto options = form.ModuleOptions();
    // The names are requested only after the form has been accepted. Access is not asked for a
    // data module and keeps DefaultPageAccess.
    ModuleServices()->CreateModule(New<TWebDataModuleCreator>(TWebModuleOptions{.Personality = FPersonality,
                                                                                  .CreateMode = options.CreateMode(),
                                                                                  .CacheMode = options.CacheMode(),
                                                                                  .Names = NewWebModuleNames(FPersonality)}));
}

}  // namespace quenmar
