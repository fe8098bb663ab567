#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

/// The options of a new page: its producer, template and script engine, its name and title, who may see it and
/// whether a template file is made. It knows no registries: four callbacks give it default page names, the templates
/// and engines of the chosen producer, and the template's text.
namespace quenmar {

struct TModulePageProducerInfo;
class TAbstractProducerTemplate;

/// A combo box entry: its text and the object it stands for (none for "(none)").
struct TListItem {
    std::string Text;
    const void* Object = nullptr;
};
using TListItems = std::vector<TListItem>;

/// Throws "%s is not a valid identifier" unless the name is an identifier other than the class name (any case).
void ValidatePageName(std::string_view name, std::string_view className);

class TNewPageFrame : public QWidget {
public:
    using TPageNameProc = std::function<std::string(std::string_view className)>;
    using TListProc = std::function<void(TListItems& items, int& defaultIndex)>;
    using TExtractProc = std::function<bool()>;

    explicit TNewPageFrame(QWidget* parent = nullptr);

    TPageNameProc OnPageNameOfClassName;
    TListProc OnListTemplates, OnListEngines;
    TExtractProc OnExtractTemplate;
    /// Throws when the page name, valid as an identifier, cannot be taken where the page goes.
    std::function<void(std::string_view pageName)> OnValidatePageName;
    /// After each change of what the frame enables: a dialog enables its OK button from OKEnabled.
    std::function<void()> OnUpdate;

    /// Keeps the focus on the page name, selected, when it is refused.
    virtual void ValidateFields();
    /// Validates and extracts the template; shows what fails and answers false.
    bool DoOK();

    void SetProducers(TListItems producers);
    void ClassNameChange();
    void RefreshEnginesList();
    void RefreshTemplatesList();
    void RefreshTemplateExtensionName();
    /// Works out what is enabled and checked from what is chosen.
    void EnableActionUpdate();

    std::string PageName() const;
    void SetPageName(std::string_view name);
    std::string PageTitle() const;
    void SetPageTitle(std::string_view title);
    /// Empty for "(none)".
    std::string ScriptEngine() const;
    void SetScriptEngine(std::string_view engine);
    int Access() const;
    void SetAccess(int access);
    const TModulePageProducerInfo* SelectedProducerInfo() const;
    void SetSelectedProducerInfo(const TModulePageProducerInfo* info);
    std::string ProducerClassName() const;
    void SetProducerClassName(std::string_view name);
    const TAbstractProducerTemplate* SelectedTemplate() const;
    void SetSelectedTemplate(const TAbstractProducerTemplate* selected);
    std::string SelectedTemplateName() const;
    void SetSelectedTemplateName(std::string_view name);
    bool NewTemplateFile() const;
    void SetNewTemplateFile(bool create);
    bool IsDefaultPageName() const { return FAutoPageName && !FPageNameEdited; }
    bool IsDefaultPageTitle() const { return FAutoTitle && !FTitleEdited; }
    std::string TemplateFileExt() const;
    std::string TemplateFileType() const;
    bool OKEnabled() const { return FOKEnabled; }

    bool AutoPageName() const { return FAutoPageName; }
    void SetAutoPageName(bool on) { FAutoPageName = on; }
    bool AutoTitle() const { return FAutoTitle; }
    void SetAutoTitle(bool on) { FAutoTitle = on; }
    bool PageNameEdited() const { return FPageNameEdited; }
    void SetPageNameEdited(bool edited) { FPageNameEdited = edited; }
    bool TitleEdited() const { return FTitleEdited; }
    void SetTitleEdited(bool edited) { FTitleEdited = edited; }

    QLineEdit* PageNameEdit() const { return FPageName; }

    /// Replaces the entries unless they are the same ones; keeps the chosen entry where it can.
    static void RefreshList(QComboBox& combo, const TListItems& items, int defaultIndex);

private:
    void PageNameChange();

    QComboBox *FProducerType, *FScriptEngine, *FTemplates;
    QLabel* FScriptEngineLabel;
    QGroupBox* FTemplateFile;
    QCheckBox *FNewTemplateFile, *FPublished, *FLoginRequired;
    QLineEdit *FPageName, *FTitle;
    bool FOKEnabled = false, FAutoPageName = true, FAutoTitle = true, FPageNameEdited = false, FTitleEdited = false;
    bool FUpdating = false;
};

}  // namespace quenmar
