#pragma once

#include "quenmar/SiteWiz.h"
#include "ui/Forms.h"

class QCheckBox;
class QComboBox;

/// The dialogs of the page module and data module wizards, and the page options of the application wizard.
namespace quenmar {

class TNewPageFrame;

/// A creation and a cache combo, as both module dialogs have them.
struct TModuleOptionsControls {
    QComboBox* Instantiation;
    QComboBox* Caching;

    TWebModuleCreateMode CreateMode() const;
    TWebModuleCacheMode CacheMode() const;
};

/// Index 1 is the second mode; every other index, -1 included, the first.
TWebModuleCreateMode CreateModeOfIndex(int index);
TWebModuleCacheMode CacheModeOfIndex(int index);

/// "New Pagewell Page Module".
class TNewWebPageForm : public TDialog {
public:
    TNewWebPageForm();
    TNewPageFrame& PageFrame() const { return *FFrame; }
    TModuleOptionsControls ModuleOptions() const { return FOptions; }
    QCheckBox* DefaultBox() const { return FDefault; }

protected:
    bool CloseQuery(TModalResult result) override;

private:
    TNewPageFrame* FFrame;
    TModuleOptionsControls FOptions;
    QCheckBox* FDefault;
};

/// "New Pagewell Data Module".
class TNewWebDataModForm : public TDialog {
public:
    TNewWebDataModForm();
    TModuleOptionsControls ModuleOptions() const { return FOptions; }

private:
    TModuleOptionsControls FOptions;
};

/// "Application Module Page Options": the page of the application module.
class TNewWebAppPageForm : public TDialog {
public:
    TNewWebAppPageForm();
    TNewPageFrame& PageFrame() const { return *FFrame; }

protected:
    bool CloseQuery(TModalResult result) override;

private:
    TNewPageFrame* FFrame;
};

}  // namespace quenmar
