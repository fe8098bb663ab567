#pragma once

#include "controls/PropSets.h"

inline namespace kiriv {
class THistoryManager;
class TPropertySheetControl;
}  // namespace kiriv

namespace tavrin {

class TBaseOptionsForm;

/// Options and pages that another part of the IDE adds to the environment options. Declare its sets with keys relative
/// to the IDE's, and register the class with EnvironmentOptions.
class TAddInOptions : public TPropModule {
public:
    virtual void LoadOptions() { LoadComponents(); }
    virtual void SaveOptions() { SaveComponents(); }
    virtual bool GetIsModified() const = 0;
    virtual void SendModified() {}
    /// The registered classes of its pages, in their order. The search reads them without making them.
    virtual TStrings PageClasses() const { return {}; }
    /// Adds its pages to the environment options dialog: those of PageClasses that the dialog lacks. A module that
    /// makes its pages another way, as for plug-ins, names no classes and does it here.
    virtual void CustomizeDialog(TPropertySheetControl& pages, TBaseOptionsForm& dialog);
};

/// A module that announces and saves its changes when the dialog is accepted.
class TAddInOptionsEx : public TAddInOptions {
public:
    void LoadOptions() override;
    void SaveOptions() override;
    bool GetIsModified() const override { return FModified; }
    void SendModified() override;

    /// Add it to OnFieldChange of a set, or to OnChange of the fields that count.
    void OptionChanged() { FModified = true; }
    THistoryManager& GetHistoryManager() const;

    TEvent<> EvModified;

private:
    bool FModified = false;
};

}  // namespace tavrin
