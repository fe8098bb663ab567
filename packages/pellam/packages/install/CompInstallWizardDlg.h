#pragma once

#include <string>

#include "base/Settings.h"
#include "base/Text.h"
#include "pellam/packages/install/CompInstallTools.h"
#include "ui/Forms.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace pellam {

/// The first page: the unit files, and whether they go into a new or an existing package.
class TInstallUnitsFrame : public TFrame {
public:
    TInstallUnitsFrame();

    /// The files chosen by browsing; a list made by browsing wins over what was typed since.
    const TStrings& GetUnits() const { return FUnits; }
    QLineEdit* UnitFileNamesEdit;
    QRadioButton* ExistingPackageRadio;
    QRadioButton* NewPackageRadio;

    virtual void LoadValues(TCustomIniFile& settings);
    virtual void SaveValues(TCustomIniFile& settings);

private:
    void UnitsBrowseButtonClick();

    TStrings FUnits;
    std::string FUnitDirectory, FLastFileName;
};

/// What the two package pages share: the package, its description and the library path, shown for information.
class TInstallBasePage : public TFrame {
public:
    TInstallBasePage();

    virtual void SetPackageName(std::string_view name) = 0;
    virtual std::string GetPackageName() const = 0;
    virtual void LoadValues(TCustomIniFile& settings);
    virtual void SaveValues(TCustomIniFile& settings);

    std::string GetDescription() const;
    /// The library path of the environment. Throws without the IDE's services.
    static std::string GetSearchPath();

    /// Runs on every change that may enable Finish.
    std::function<void()> OnUpdateWizard;

protected:
    void BrowseButtonClick();
    void FindPackageDescription();
    void UpdateWizard() {
        if (OnUpdateWizard)
            OnUpdateWizard();
    }
    /// The body of a page: its package name field above the common ones.
    void Layout(QWidget* nameField, TLayoutItem extra);

    QLineEdit* SearchPathEdit;
    QLineEdit* DescriptionEdit;
    QPushButton* BrowseButton;
    std::string FDescription, FSearchPath;
    std::string FPackageDirectory, FLastPackageFile;
};

class TInstallNewPackageFrame : public TInstallBasePage {
public:
    TInstallNewPackageFrame();

    void SetPackageName(std::string_view name) override;
    std::string GetPackageName() const override;
    void LoadValues(TCustomIniFile& settings) override;
    TPackagePersonality Personality() const { return FPersonality; }

    QLineEdit* NameEdit;

private:
    QRadioButton* SarvikPackageRadio;
    QRadioButton* VelmorePackageRadio;
    TPackagePersonality FPersonality = TPackagePersonality::ppSarvik;
};

class TInstallExistingPackageFrame : public TInstallBasePage {
public:
    TInstallExistingPackageFrame();

    void SetPackageName(std::string_view name) override;
    std::string GetPackageName() const override;
    void LoadValues(TCustomIniFile& settings) override;
    void SaveValues(TCustomIniFile& settings) override;

    QComboBox* NameCombo;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AddDefaultPackage();
};

/// "Install Tessel Component": the units on the first page, then a new or an existing package.
class TInstallWizardDialog : public TDialog {
public:
    TInstallWizardDialog();

    /// Shows the dialog; the settings are read before and kept after, whatever the answer. True after Finish.
    bool Execute();

    bool ExistingPackage() const { return FExistingPackage; }
    const TStrings& Units() const { return FUnits; }
    const std::string& PackageName() const { return FPackageName; }
    const std::string& Description() const { return FDescription; }
    TPackagePersonality Personality() const { return FPersonality; }
    TInstallBasePage* InstallPage() const { return FInstallPage; }

    /// The settings key below the IDE's own.
    static std::string SettingsKey();

    TInstallUnitsFrame* StartFrame;
    TInstallNewPackageFrame* NewPackageFrame;
    TInstallExistingPackageFrame* ExistingPackageFrame;

private:
    int ActivePage() const;
    void SetActivePage(int index);
    void UpdateWizard();
    bool CanFinish() const;
    void Finish();
    void SetProperties();
    TInstallBasePage* PackagePage() const;

    QStackedWidget* PropertySheets;
    QLabel* CaptionLabel;
    QLabel* ExplanationLabel;
    QLabel* WizardImage;
    QPushButton* BackButton;
    QPushButton* NextButton;
    QPushButton* FinishButton;

    bool FExistingPackage = false;
    bool FMyResult = false;
    TStrings FUnits;
    std::string FPackageName, FDescription;
    TInstallBasePage* FInstallPage = nullptr;
    TPackagePersonality FPersonality = TPackagePersonality::ppSarvik;
};

}  // namespace pellam
