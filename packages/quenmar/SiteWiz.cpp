/*
 * Writes the form, source and template texts of new web modules and of the program by filling
 * skeleton sections. A creator's constructor settles names, units and access; the New... methods
 * then each build one file's text from these options. Form and class fields both come from
 * ComponentsList, which is built once through the virtual PopulateComponentsList, so they name the
 * same components. Skeletons are filled by position, so the order of the Format arguments is part
 * of the agreement with the skeleton files.
 */
#include "quenmar/SiteWiz.h"

#include <algorithm>

#include "base/Errors.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "plugin-api/Creators.h"
#include "plugin-api/Projects.h"
#include "plugin-api/Services.h"

namespace quenmar {
namespace {

// Runs parallel to TWebAppServiceClasses: the class at a given index is assigned to the property
// at that index, so both must keep one order.
constexpr std::string_view ServicePropertyNames[ServiceTypeCount] = {
    "ApplicationAdapter", "EndUserAdapter",    "PageDispatcher", "AdapterDispatcher",
    "DispatchActions",    "LocateFileService", "Sessions",       "UserListService"};
// Objects stand in one column, 48 from the left, at Top 8, 56, 104 and so on.
constexpr int TopStart = 8, LeftValue = 48, RowHeight = 48;
constexpr int MinimumWidth = 215, MinimumHeight = 150, HeightBase = 56;

// Drops the leading "T", so "TWebUserList" gives "WebUserList". The name must not be empty, as
// substr(1) would then throw; AddServices skips empty ones.
std::string DisplayName(std::string_view className) { return std::string(className.substr(1)); }

std::string PropertiesText(const TFormComponentsList& list) {
    std::string text;
    for (size_t i = 0; i < list.PropertyCount(); ++i)
        text += Format("  %0:s = %1:s\r\n", list.GetPropertyItem(i).Name, list.GetPropertyItem(i).Value);
    // The text brings its own leading line break, so it can follow another property directly, and
    // an empty list adds nothing at all.
    return text.empty() ? text : "\r\n" + text;
}

// Values and nested text are appended, never formatted: a value may hold "%".
std::string ObjectsText(const TFormComponentsList& list, int& top) {
    std::string text;
    for (size_t i = 0; i < list.ObjectCount(); ++i) {
        const auto& object = list.GetObjectItem(i);
        text += Format("  object %0:s: %1:s\r\n    Left = %2:d\r\n    Top = %3:d\r\n", object.Name, object.ClassName,
                       LeftValue, top);
        if (object.Nested) {
            text += PropertiesText(*object.Nested);
            // The nested objects share the counter, which moves on for their owner only
            // afterwards. An owner at 8 with one nested object puts that one at 8 too, and the
            // next object at 104.
            text += ObjectsText(*object.Nested, top);
        }
        text += "  end\r\n";
        top += RowHeight;
    }
    return text.empty() ? text : "\r\n" + text;
}

// Each mode other than crAlways is written as crOnDemand; CacheModeText likewise falls back to
// "caCache".
std::string CreateModeText(TWebModuleCreateMode mode) {
    return mode == TWebModuleCreateMode::crAlways ? "crAlways" : "crOnDemand";
}

std::string CacheModeText(TWebModuleCacheMode mode) {
    return mode == TWebModuleCacheMode::caDestroy ? "caDestroy" : "caCache";
}

// Wires the services in three places: the module's AppServices names the WebAppComponents object,
// that object's properties name the service components, and the components follow as objects of
// the module. All names come from DisplayName, which keeps reference and object the same. An empty
// class name means that the service is left out.
void AddServices(TFormComponentsList& list, const TWebAppServiceClasses& services) {
    list.AddProperty("AppServices", "WebAppComponents");
    auto nested = std::make_unique<TFormComponentsList>();
    for (int type = 0; type < ServiceTypeCount; ++type)
        if (!services[type].empty())
            nested->AddProperty(std::string(ServicePropertyNames[type]), DisplayName(services[type]));
    list.AddObject("WebAppComponents", "TWebAppComponents", std::move(nested));
    for (const auto& service : services)
        if (!service.empty())
            list.AddObject(DisplayName(service), service);
}

}  // namespace

// A quote inside a Pascal string is written twice: "It's" becomes 'It''s'. Empty text gives the
// empty literal ''.
std::string PascalLiteral(std::string_view text) { return "'" + ReplaceStr(text, "'", "''") + "'"; }

// Backslashes come first; in the other order, the one put before a quote would be doubled as well.
// The enclosing quotes are left to the place where the text goes.
std::string CppLiteralText(std::string_view text) { return ReplaceStr(ReplaceStr(text, "\\", "\\\\"), "\"", "\\\""); }

std::string WebModuleFormText(std::string_view formIdent, const TFormComponentsList& list) {
    int top = TopStart;
    const std::string objects = ObjectsText(list, top);
    // Only top-level objects count. Three give 48 * 3 + 56 = 200; one gives 104, which is raised
    // to 150.
    const int height = std::max(MinimumHeight, RowHeight * static_cast<int>(list.ObjectCount()) + HeightBase);
    // The placeholders are numbered because the objects, argument 3, stand last in the text, after
    // height and width.
    return Format("object %0:s: %1:s\r\n    OldCreateOrder = False%2:s\r\n    Left = 254\r\n    Top = 107\r\n"
                  "    Height = %4:d\r\n    Width = %5:d%3:s\r\nend",
                  formIdent, "T" + std::string(formIdent), PropertiesText(list), objects, height, MinimumWidth);
}

// Lists the top-level objects only; those nested in another object get no field. Each entry starts
// with its line break, so an empty list leaves no blank line.
std::string WebModuleFieldsText(const TFormComponentsList& list, bool pascal) {
    std::string text;
    for (size_t i = 0; i < list.ObjectCount(); ++i) {
        const auto& object = list.GetObjectItem(i);
        text += pascal ? Format("\r\n    %0:s: %1:s;", object.Name, object.ClassName)
                       : Format("\r\n\t%0:s *%1:s;", object.ClassName, object.Name);
    }
    return text;
}

std::string PageInfoText(int access, bool pascal, std::string_view templateExt, std::string_view title) {
    const bool published = access & static_cast<int>(TWebPageAccess::wpPublished);
    const bool login = access & static_cast<int>(TWebPageAccess::wpLoginRequired);
    // In C++ a flag that is not set stays in the source as a comment. Without wpPublished both are
    // commented out, even if a login is required. Extension and title are not used here, as
    // FactoryText passes them on their own.
    if (!pascal) {
        if (!published)
            return "/* << wpPublished << wpLoginRequired */";
        return login ? "<< wpPublished << wpLoginRequired" : "<< wpPublished /* << wpLoginRequired */";
    }
    std::string text;
    bool written = false;
    for (const auto& [name, set] : {std::pair{"wpPublished", published}, std::pair{"wpLoginRequired", login}}) {
        // The comma belongs to the item, so it lands inside the braces when the flag is off. With
        // only wpPublished set, the list reads "[wpPublished {, wpLoginRequired}]", which is valid
        // Pascal.
        const std::string item = (written ? ", " : "") + std::string(name);
        if (set) {
            text += item;
            written = true;
        } else {
            if (!text.empty())
                text += " ";
            text += "{" + item + "}";
        }
    }
    text = "[" + text + "]";
    // The extension's place is always filled, with '' if there is none. A title needs one more
    // empty argument before it, so "html" and "Home" add ", '.html', '', 'Home'"; without a title
    // both are left out.
    text += templateExt.empty() ? ", ''" : ", " + PascalLiteral("." + std::string(templateExt));
    if (!title.empty())
        text += ", '', " + PascalLiteral(title);
    return text;
}

TOTANewModuleNames NewWebModuleNames(std::string_view personality) {
    const auto modules = Service<IOTAModuleServices>();
    // Without the services no unique name can be had, so this throws, whereas GetOwner answers the
    // same lack with an empty reference.
    if (!modules)
        throw Exception("The IDE's module services are not available");
    return modules->GetNewModuleAndClassName("Unit", IsPascal(personality) ? ".pas" : ".cpp");
}

// The base creator

TBaseWebModuleCreator::TBaseWebModuleCreator(TWebModuleOptions options, std::string ancestor, std::string usesUnits,
                                             TSiteSourceIndex factorySection)
    : FOptions(std::move(options)),
      FAncestorName(std::move(ancestor)),
      FUsesUnits(std::move(usesUnits)),
      FFactorySection(factorySection) {}

Ref<IOTAModule> TBaseWebModuleCreator::GetOwner() {
    const auto modules = Service<IOTAModuleServices>();
    return modules ? Ref<IOTAModule>(modules->GetActiveProject()) : Ref<IOTAModule>{};
}

const TFormComponentsList& TBaseWebModuleCreator::ComponentsList() {
    // Built at first use and not in the constructor, where the virtual call would not reach the
    // override of a derived creator. Options changed after that no longer affect the list.
    if (!FComponents) {
        FComponents = std::make_unique<TFormComponentsList>();
        PopulateComponentsList(*FComponents);
    }
    return *FComponents;
}

Ref<IOTAFile> TBaseWebModuleCreator::NewFormFile(std::string_view form, std::string_view) {
    // A creator without a form file returns an empty reference, and the component list is then not
    // needed for it.
    if (!HasFormFile())
        return {};
    return New<TSourceFile>(WebModuleFormText(form, ComponentsList()));
}

std::string TBaseWebModuleCreator::TemplateFileText() const {
    // FCreatesTemplateExt is set by page modules that have a template extension. For "html" the
    // Pascal text is " {*.html}", and the C++ one is a USEADDITIONALFILES line.
    if (FCreatesTemplateExt.empty())
        return {};
    return Pascal() ? Format(" {*.%s}", FCreatesTemplateExt)
                    : Format("\r\nUSEADDITIONALFILES(\"*.%s\");", CppLiteralText(FCreatesTemplateExt));
}

std::string TBaseWebModuleCreator::FactoryText(std::string_view form) const {
    const std::string section = FSources.ModuleSection(FFactorySection, FOptions.Personality);
    // The three empty arguments stand where a page module passes its page access, template
    // extension and title.
    return Format(section, form, CreateModeText(FOptions.CreateMode), CacheModeText(FOptions.CacheMode), "", "", "");
}

Ref<IOTAFile> TBaseWebModuleCreator::NewImplSource(std::string_view unit, std::string_view form,
                                                   std::string_view ancestor) {
    const std::string section = FSources.ModuleSection(TSiteSourceIndex::stWebModuleSource, FOptions.Personality);
    // The factory text is already filled in and goes in as an argument, not as part of the format,
    // so a "%" in a page title is not taken for a placeholder.
    return New<TSourceFile>(Format(section, unit, form, ancestor, FUsesUnits, FactoryText(form),
                                   WebModuleFieldsText(ComponentsList(), Pascal()), TemplateFileText()));
}

Ref<IOTAFile> TBaseWebModuleCreator::NewIntfSource(std::string_view unit, std::string_view form,
                                                   std::string_view ancestor) {
    // A Pascal unit holds its interface in the same file, so there is no second source to write.
    if (Pascal())
        return {};
    const std::string section = FSources.ModuleSection(TSiteSourceIndex::stWebModuleIntf, FOptions.Personality);
    return New<TSourceFile>(
        Format(section, unit, form, ancestor, FUsesUnits, WebModuleFieldsText(ComponentsList(), false)));
}

// Page modules

TBaseWebPageModuleCreator::TBaseWebPageModuleCreator(TWebModuleOptions options, TWebPageOptions page,
                                                     std::string ancestor, std::string usesUnits,
                                                     TSiteSourceIndex factorySection)
    : TBaseWebModuleCreator(std::move(options), std::move(ancestor), std::move(usesUnits), factorySection),
      FPage(std::move(page)) {
    // A page name takes precedence over the class name in the options. The change goes to
    // FOptions, since the options parameter has been moved from by now.
    if (!FPage.PageName.empty())
        FOptions.Names.ClassName = FPage.PageName;
    FCreatesTemplateExt = FPage.TemplateFileExt;
}

void TBaseWebPageModuleCreator::PopulateComponentsList(TFormComponentsList& list) {
    const std::string producer = FPage.Producer.ProducerName();
    // The property refers to the producer by the name under which the object is added below, so
    // both use the same string.
    list.AddProperty("PageProducer", producer);
    auto nested = std::make_unique<TFormComponentsList>();
    // The engine is written only when there is a choice: a producer with exactly one engine gets
    // no property. The value is quoted the Pascal way for both languages, as form text uses that
    // form.
    if (!FPage.ScriptEngine.empty() && FPage.Producer.ScriptEngines.size() != 1)
        nested->AddProperty("ScriptEngine", PascalLiteral(FPage.ScriptEngine));
    list.AddObject(producer, FPage.Producer.ComponentClass, std::move(nested));
}

std::string TBaseWebPageModuleCreator::FactoryText(std::string_view form) const {
    const std::string section = FSources.ModuleSection(FFactorySection, FOptions.Personality);
    const std::string info = PageInfoText(FOptions.Access, Pascal(), FPage.TemplateFileExt, FPage.PageTitle);
    // In Pascal the extension and title are already part of the page info. In C++ they are
    // separate arguments, escaped here and without quotes of their own; the extension gets its dot
    // only if there is one.
    if (Pascal())
        return Format(section, form, CreateModeText(FOptions.CreateMode), CacheModeText(FOptions.CacheMode), info);
    return Format(section, form, CreateModeText(FOptions.CreateMode), CacheModeText(FOptions.CacheMode), info,
                  FPage.TemplateFileExt.empty() ? std::string() : "." + CppLiteralText(FPage.TemplateFileExt),
                  CppLiteralText(FPage.PageTitle));
}

Ref<IOTAFile> TBaseWebPageModuleCreator::NewAdditionalFileSource(int, std::string_view, std::string_view,
                                                                 std::string_view) {
    // The template text is used as it stands and not run through Format, so each "%" in it
    // survives. Index and names make no difference to it.
    return New<TSourceFile>(FPage.TemplateText);
}

TWebPageModuleCreator::TWebPageModuleCreator(TWebModuleOptions options, TWebPageOptions page)
    : TBaseWebPageModuleCreator(std::move(options), std::move(page), "WebPageModule", "",
                                TSiteSourceIndex::stWebPageModuleFactory) {
    // Set in the body because Pascal() depends on the personality, which the base class holds only
    // once it is constructed.
    FUsesUnits = Pascal() ? ", HTTPProd" : "#include <HTTPProd.hpp>";
}

TWebAppPageModuleCreator::TWebAppPageModuleCreator(TWebModuleOptions options, TWebPageOptions page,
                                                   TWebAppServiceClasses services)
    : TBaseWebPageModuleCreator(std::move(options), std::move(page), "WebAppPageModule", "",
                                TSiteSourceIndex::stWebAppPageModuleFactory),
      FServices(std::move(services)) {
    FUsesUnits = Pascal() ? ", HTTPProd, ReqMulti" : "#include <HTTPProd.hpp>\r\n#include <ReqMulti.hpp>";
    // Overrides the create mode in the given options: an application module is always written as
    // crAlways.
    FOptions.CreateMode = TWebModuleCreateMode::crAlways;
}

void TWebAppPageModuleCreator::PopulateComponentsList(TFormComponentsList& list) {
    // The page producer is added first, so it stands at the top of the form, with the services
    // below it.
    TBaseWebPageModuleCreator::PopulateComponentsList(list);
    AddServices(list, FServices);
}

// Data modules

TWebDataModuleCreator::TWebDataModuleCreator(TWebModuleOptions options)
    : TBaseWebModuleCreator(std::move(options), "WebDataModule", "", TSiteSourceIndex::stWebDataModuleFactory) {
    // Clears whatever access flags the options carried, as a data module has no page to publish.
    FOptions.Access = 0;
}

TWebAppDataModuleCreator::TWebAppDataModuleCreator(TWebModuleOptions options, TWebAppServiceClasses services)
    : TBaseWebModuleCreator(std::move(options), "WebAppDataModule", "", TSiteSourceIndex::stWebAppDataModuleFactory),
      FServices(std::move(services)) {
    FUsesUnits = Pascal() ? ", ReqMulti" : "#include <ReqMulti.hpp>";
    // The create mode and access of the given options are replaced here, so a caller's choice of
    // either has no effect.
    FOptions.CreateMode = TWebModuleCreateMode::crAlways;
    FOptions.Access = 0;
}

// There is no page producer here, so the module holds only WebAppComponents and its services.
void TWebAppDataModuleCreator::PopulateComponentsList(TFormComponentsList& list) { AddServices(list, FServices); }

// The program

Ref<IOTAFile> TWebAppProjectCreator::NewProjectSource(std::string_view projectName) {
    // Takes the flags of this creator's own FSources, so conditional lines are chosen as for its
    // other sections. A missing file or section throws before any source file is made.
    const std::string section =
        GetSourceFromTemplate(JoinPath(SkeletonFolder(), "InetSources.pas"), "Program", FSources.Flags());
    return New<TSourceFile>(Format(section, projectName));
}

}  // namespace quenmar
