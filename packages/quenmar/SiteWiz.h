#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "plugin-api/Creators.h"
#include "plugin-api/ModuleServices.h"
#include "quenmar/SiteSources.h"
#include "quenmar/WProdReg.h"
#include "quenmar/WSvcReg.h"

/// The creators of Pagewell page modules and data modules, and the text they generate: the module's form file, its
/// unit (for C++ also its header) and a page's template file.
namespace quenmar {

enum class TWebModuleCreateMode { crOnDemand, crAlways };
enum class TWebModuleCacheMode { caCache, caDestroy };
enum class TWebPageAccess { wpPublished = 1, wpLoginRequired = 2 };
inline constexpr int DefaultPageAccess = static_cast<int>(TWebPageAccess::wpPublished);

/// The components of a new module: properties of the module, then its objects, each with their own list.
class TFormComponentsList {
public:
    struct TProperty {
        std::string Name, Value;
    };
    struct TObject {
        std::string Name, ClassName;
        std::unique_ptr<TFormComponentsList> Nested;
    };

    void AddProperty(std::string name, std::string value) { FProperties.push_back({std::move(name), std::move(value)}); }
    void AddObject(std::string name, std::string className, std::unique_ptr<TFormComponentsList> nested = {}) {
        FObjects.push_back({std::move(name), std::move(className), std::move(nested)});
    }
    size_t PropertyCount() const { return FProperties.size(); }
    size_t ObjectCount() const { return FObjects.size(); }
    const TProperty& GetPropertyItem(size_t i) const { return FProperties.at(i); }
    const TObject& GetObjectItem(size_t i) const { return FObjects.at(i); }

private:
    std::vector<TProperty> FProperties;
    std::vector<TObject> FObjects;
};

/// A quoted Pascal string literal: apostrophes are doubled.
std::string PascalLiteral(std::string_view text);
/// The inside of a C++ string literal: backslashes and double quotes are escaped.
std::string CppLiteralText(std::string_view text);
/// The form text of a module and its components.
std::string WebModuleFormText(std::string_view formIdent, const TFormComponentsList& list);
/// The fields of the module's class, one per top-level object.
std::string WebModuleFieldsText(const TFormComponentsList& list, bool pascal);
/// The page info argument of a page module's factory.
std::string PageInfoText(int access, bool pascal, std::string_view templateExt, std::string_view title);

/// The names that the module services give a new module; the page name, when given, replaces the form name.
TOTANewModuleNames NewWebModuleNames(std::string_view personality);

struct TWebModuleOptions {
    std::string Personality;
    TWebModuleCreateMode CreateMode = TWebModuleCreateMode::crOnDemand;
    TWebModuleCacheMode CacheMode = TWebModuleCacheMode::caCache;
    int Access = DefaultPageAccess;
    TOTANewModuleNames Names;
};

struct TWebPageOptions {
    TModulePageProducerInfo Producer;
    std::string PageName, PageTitle, ScriptEngine;
    /// The template's starting text.
    std::string TemplateText;
    /// Without its dot; empty for no template file.
    std::string TemplateFileExt;
};

class TBaseWebModuleCreator : public virtual IOTAModuleCreator {
public:
    std::string GetCreatorType() override { return "Form"; }
    bool GetExisting() override { return false; }
    std::string GetFileSystem() override { return {}; }
    Ref<IOTAModule> GetOwner() override;
    bool GetUnnamed() override { return true; }
    std::string GetAncestorName() override { return FAncestorName.empty() ? "WebModule" : FAncestorName; }
    std::string GetImplFileName() override { return FOptions.Names.FileName; }
    std::string GetIntfFileName() override { return {}; }
    std::string GetFormName() override { return FOptions.Names.ClassName; }
    bool GetMainForm() override { return false; }
    bool GetShowForm() override { return true; }
    bool GetShowSource() override { return true; }
    Ref<IOTAFile> NewFormFile(std::string_view form, std::string_view ancestor) override;
    Ref<IOTAFile> NewImplSource(std::string_view unit, std::string_view form, std::string_view ancestor) override;
    Ref<IOTAFile> NewIntfSource(std::string_view unit, std::string_view form, std::string_view ancestor) override;

    const TFormComponentsList& ComponentsList();

protected:
    TBaseWebModuleCreator(TWebModuleOptions options, std::string ancestor, std::string usesUnits,
                          TSiteSourceIndex factorySection);
    virtual void PopulateComponentsList(TFormComponentsList&) {}
    virtual bool HasFormFile() const { return true; }
    virtual std::string FactoryText(std::string_view form) const;
    std::string TemplateFileText() const;
    bool Pascal() const { return IsPascal(FOptions.Personality); }

    TWebModuleOptions FOptions;
    std::string FAncestorName, FUsesUnits;
    TSiteSourceIndex FFactorySection;
    std::string FCreatesTemplateExt;
    TSiteSources FSources;

private:
    std::unique_ptr<TFormComponentsList> FComponents;
};

class TBaseWebPageModuleCreator : public TBaseWebModuleCreator, public IOTAAdditionalFilesModuleCreator {
public:
    int GetAdditionalFilesCount() override { return FPage.TemplateFileExt.empty() ? 0 : 1; }
    std::string GetAdditionalFileName(int) override { return {}; }
    std::string GetAdditionalFileExt(int) override { return "." + FPage.TemplateFileExt; }
    Ref<IOTAFile> NewAdditionalFileSource(int, std::string_view, std::string_view, std::string_view) override;

protected:
    TBaseWebPageModuleCreator(TWebModuleOptions options, TWebPageOptions page, std::string ancestor,
                              std::string usesUnits, TSiteSourceIndex factorySection);
    void PopulateComponentsList(TFormComponentsList& list) override;
    std::string FactoryText(std::string_view form) const override;

    TWebPageOptions FPage;
};

class TWebPageModuleCreator : public TBaseWebPageModuleCreator {
public:
    TWebPageModuleCreator(TWebModuleOptions options, TWebPageOptions page);
};

class TWebAppPageModuleCreator : public TBaseWebPageModuleCreator {
public:
    TWebAppPageModuleCreator(TWebModuleOptions options, TWebPageOptions page,
                             TWebAppServiceClasses services = MaskedServices(DefaultServiceClasses(),
                                                                             DefaultServiceSelection));

protected:
    void PopulateComponentsList(TFormComponentsList& list) override;

private:
    TWebAppServiceClasses FServices;
};

class TWebDataModuleCreator : public TBaseWebModuleCreator {
public:
    explicit TWebDataModuleCreator(TWebModuleOptions options);

protected:
    /// The IDE builds the default form.
    bool HasFormFile() const override { return false; }
};

class TWebAppDataModuleCreator : public TBaseWebModuleCreator {
public:
    TWebAppDataModuleCreator(TWebModuleOptions options,
                             TWebAppServiceClasses services = MaskedServices(DefaultServiceClasses(),
                                                                             DefaultServiceSelection));

protected:
    void PopulateComponentsList(TFormComponentsList& list) override;

private:
    TWebAppServiceClasses FServices;
};

/// Creates a web application's main program, which serves the modules that the project adds to its uses clause.
class TWebAppProjectCreator : public IOTAProjectCreator {
public:
    std::string GetCreatorType() override { return {}; }
    std::string GetProjectPersonality() override { return FPersonality; }
    void SetPersonality(std::string personality) { FPersonality = std::move(personality); }
    Ref<IOTAFile> NewProjectSource(std::string_view projectName) override;

private:
    std::string FPersonality;
    TSiteSources FSources;
};

}  // namespace quenmar
