#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "quenmar/SiteWiz.h"
#include "ui/Forms.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

/// What the application wizard adds to its form: whether the application module is a page or a data module, its
/// page, its cache mode, and the service components it holds.
namespace quenmar {

class TNewPageHelper;
class TNewWebAppPageForm;

enum class TWebAppModuleType { mtPageModule, mtDataModule };

/// "Web App Components": one check box and class list for each service type.
class TNewWebAppServices : public TDialog {
public:
    TNewWebAppServices();
    unsigned SelectedServices() const;
    void SetSelectedServices(unsigned selection);
    TWebAppServiceClasses ServiceClasses() const;
    void SetServiceClasses(const TWebAppServiceClasses& classes);

private:
    std::array<QCheckBox*, ServiceTypeCount> FChecks;
    std::array<QComboBox*, ServiceTypeCount> FClasses;
};

class TNewSiteOptionsFrame : public QWidget {
public:
    explicit TNewSiteOptionsFrame(std::string personality);
    ~TNewSiteOptionsFrame() override;

    void Initialize();
    TWebAppModuleType ModuleType() const;
    void SetModuleType(TWebAppModuleType type);
    static bool HasPage(TWebAppModuleType type) { return type != TWebAppModuleType::mtDataModule; }
    /// "WebAppPageModule" or "WebAppDataModule".
    static std::string ModuleClassName(TWebAppModuleType type);

    std::function<std::string(std::string_view className)> OnPageNameOfClassName;
    void SetPageNameCallback(std::function<std::string(std::string_view)> callback);
    void ClassNameChange();

    std::string PageName() const;
    void SetPageName(std::string_view name);
    bool PageNameEdited() const { return FPageNameEdited; }
    /// The name that the wizard proposes for the module's page, reckoned among the modules open now.
    std::string DefaultPageName() const;
    TWebModuleCacheMode CacheMode() const;
    void SetCacheIndex(int index);
    int CacheIndex() const;

    unsigned SelectedServices() const { return FSelectedServices; }
    void SetSelectedServices(unsigned selection) { FSelectedServices = selection; }
    const TWebAppServiceClasses& ServiceClasses() const { return FServiceClasses; }
    void SetServiceClasses(TWebAppServiceClasses classes) { FServiceClasses = std::move(classes); }

    TNewWebAppPageForm& PageForm() const { return *FPageForm; }
    TNewPageHelper& PageHelper() const { return *FPageHelper; }

    /// Throws, with the focus on the page name, when the page name is refused; extracts the template.
    void Validate();
    void ShowPageOptions();
    void ShowServices();

private:
    void UpdateEnabled();

    std::string FPersonality;
    unsigned FSelectedServices = DefaultServiceSelection;
    TWebAppServiceClasses FServiceClasses;
    std::unique_ptr<TNewWebAppPageForm> FPageForm;
    std::unique_ptr<TNewPageHelper> FPageHelper;
    QRadioButton *FPageModule, *FDataModule;
    QPushButton *FServices, *FPageOptions;
    QLabel* FPageNameLabel;
    QLineEdit* FPageName;
    QComboBox* FCaching;
    bool FPageNameEdited = false;
};

}  // namespace quenmar
