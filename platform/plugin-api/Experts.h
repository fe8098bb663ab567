#pragma once

#include <string>

#include "base/Object.h"
#include "plugin-api/Services.h"
#include "plugin-api/Wizards.h"

/// What an expert library exports, and the experts of the old kind that it may register besides wizards.
inline namespace dravel {

/// Where an old-style expert shows: Standard ones get an item of the Help menu.
enum class TExpertStyle { Standard, Form, Project, AddIn };

/// The version that the IDE accepts.
inline constexpr int ExpertInterfaceVersion = 3;

/// An expert of the old kind. The IDE releases it when its library is unloaded.
class TIExpert {
public:
    virtual ~TIExpert() = default;
    virtual int GetVersion() { return ExpertInterfaceVersion; }
    virtual std::string GetName() = 0;
    virtual TExpertStyle GetStyle() = 0;
    virtual TWizardState GetState() { return TWizardStateFlag::Enabled; }
    virtual std::string GetIDString() = 0;
    virtual std::string GetMenuText() { return {}; }
    virtual void Execute() = 0;
};

/// Given to a library's entry point: registers one of its wizards, answering whether the IDE took it.
using TWizardRegisterProc = bool (*)(const Ref<IOTAWizard>& wizard);
/// A library's entry point may store one, which the IDE calls when it unloads the library.
using TWizardTerminateProc = void (*)();

/// Every expert library exports this function, as `extern "C"`: it registers the library's wizards and answers
/// whether it succeeded.
inline constexpr const char* WizardEntryPoint = "INITWIZARD0001";
using TWizardInitProc = bool (*)(IQuorvelIDEServices* services, TWizardRegisterProc registerProc,
                                 TWizardTerminateProc* terminate);

}  // namespace dravel

inline namespace dravel {

/// Set by the IDE at start-up. A package calls RegisterPackageWizard, or this one for an old-style expert, whose
/// object the IDE then owns. An expert library's entry point calls it too: the expert goes with the library.
extern bool (*LibraryWizardProc)(const Ref<IOTAWizard>& wizard);
extern bool (*LibraryExpertProc)(TIExpert* expert);

/// For a package's Register routine: the wizard goes again when the package is unloaded. Throws what the IDE refuses.
void RegisterPackageWizard(const Ref<IOTAWizard>& wizard);

/// Adds and removes wizards at any time, as the services object: `Service<IOTAWizardServices>()`.
struct IOTAWizardServices : virtual IInterface {
    /// The wizard's index, or -1 when another wizard of its ID string came first.
    virtual int AddWizard(const Ref<IOTAWizard>& wizard) = 0;
    virtual void RemoveWizard(int index) = 0;
};

}  // namespace dravel
