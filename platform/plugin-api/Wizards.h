#pragma once

#include <string>

#include "base/FlagSet.h"
#include "plugin-api/Notifier.h"

class QIcon;

inline namespace dravel {

struct IOTAGalleryCategory;
struct IOTAProject;

enum class TWizardStateFlag { Enabled, Checked };
using TWizardState = TFlagSet<TWizardStateFlag>;

/// Something that a plug-in offers to run.
struct IOTAWizard : virtual IOTANotifier {
    /// Unique among all wizards, ignoring case.
    virtual std::string GetIDString() = 0;
    virtual std::string GetName() = 0;
    virtual TWizardState GetState() { return TWizardStateFlag::Enabled; }
    virtual void Execute() = 0;
};

/// A wizard that the IDE runs from an item of its Help menu.
struct IOTAMenuWizard : virtual IOTAWizard {
    virtual std::string GetMenuText() = 0;
};

/// A wizard of the New Items gallery. To be listed it must also be a form wizard or a project wizard.
struct IOTARepositoryWizard : virtual IOTAWizard {
    virtual std::string GetAuthor() = 0;
    virtual std::string GetComment() = 0;
    /// The name of its category, unless it has a category of the gallery.
    virtual std::string GetPage() = 0;
    /// Null for the application's icon.
    virtual const QIcon* GetGlyph() { return nullptr; }
};

struct IOTARepositoryWizard60 : virtual IOTARepositoryWizard {
    virtual std::string GetDesigner() = 0;
};

struct IOTARepositoryWizard80 : virtual IOTARepositoryWizard60 {
    virtual Ref<IOTAGalleryCategory> GetGalleryCategory() = 0;
    virtual std::string GetPersonality() = 0;
};

struct IOTAFormWizard : virtual IOTARepositoryWizard {};
struct IOTAProjectWizard : virtual IOTARepositoryWizard {};

/// These two decide for themselves when they can be chosen. The project is the active one, if there is one.
struct IOTAFormWizard100 : virtual IOTAFormWizard {
    virtual bool IsVisible(const Ref<IOTAProject>& project) = 0;
};

struct IOTAProjectWizard100 : virtual IOTAProjectWizard {
    virtual bool IsVisible(const Ref<IOTAProject>& project) = 0;
};

}  // namespace dravel
