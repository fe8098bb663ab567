/*
 * Works out which open modules are tied to one form, in both directions: Dependents scans
 * ModuleList for forms that point here, while Dependencies starts from this form's own ancestor
 * and linked names. MayRemove builds on Dependents, whose empty answer lets the module go without
 * a question.
 */
#include "pellam/packages/modules/FormLinks.h"

#include <algorithm>

#include "base/Format.h"
#include "base/Text.h"
#include "tavrin/projects/documents/DocModule.h"
#include "ui/Dialogs.h"

namespace pellam {
namespace {

void AddOnce(std::vector<TDocModule*>& modules, TDocModule* module) {
    if (std::ranges::find(modules, module) == modules.end())
        modules.push_back(module);
}

}  // namespace

std::vector<TDocModule*> TFormLinks::Dependents() const {
    std::vector<TDocModule*> dependents;
    if (!FForm.Root)
        return dependents;
    const std::string name = FForm.Root->GetName();
    for (TDocModule* module : ModuleList()) {
        if (module == FModule)
            continue;
        // An inherited form depends on its ancestor as much as one whose components point here.
        const TLinkedForm other = FFormOf(module);
        // The ancestor counts for a dormant form too; only an awake one is asked for its links,
        // which go by root name.
        if (other.Root && (other.Ancestor == FModule || (!other.Root->GetIsDormant() && other.Root->IsLinkedTo(name))))
            AddOnce(dependents, module);
    }
    return dependents;
}

std::vector<TDocModule*> TFormLinks::Dependencies() const {
    std::vector<TDocModule*> dependencies;
    if (!FForm.Root)
        return dependencies;
    if (FForm.Ancestor)
        dependencies.push_back(FForm.Ancestor);
    if (FForm.Root->GetIsDormant())
        return dependencies;
    // A name with no open form module is passed over, as is a link to the form itself. An ancestor
    // that is also linked to stays once, in first place.
    for (const std::string& name : FForm.Root->GetLinkedRoots())
        if (TDocModule* module = FindFormModule(name); module && module != FModule)
            AddOnce(dependencies, module);
    return dependencies;
}

bool TFormLinks::MayRemove() const {
    const std::vector<TDocModule*> dependents = Dependents();
    if (dependents.empty())
        return true;
    const std::string unitName = FTitleOf(FModule);
    // One descendant is enough to refuse, before any question is asked or any link deleted.
    for (TDocModule* module : dependents)
        if (FFormOf(module).Ancestor == FModule) {
            MessageDlg(Format("Module '%s' has descendent forms and cannot be removed from the project.", unitName),
                       TMsgDlgType::Error, Ok);
            return false;
        }
    TStrings names;
    for (TDocModule* module : dependents)
        names.push_back(FTitleOf(module));
    // %1:s takes the argument at index 1 again, counted from zero: with Unit2 linking to Unit1,
    // the links to delete are those to Unit1.
    const std::string question =
        dependents.size() == 1
            ? Format("Module %s links to module %s. Delete links to %1:s before removing it from the project?",
                     names.front(), unitName)
            : Format("Modules %s link to module %s. Delete links to %1:s before removing it from the project?",
                     Join(names, ", "), unitName);
    switch (MessageDlg(question, TMsgDlgType::Information, TButtons{Yes, No, Cancel})) {
        case Yes: {
            // The other forms' links point here: those are the ones to go.
            const std::string formName = FForm.Root->GetName();
            for (TDocModule* module : dependents)
                if (const Ref<IRoot> root = FFormOf(module).Root)
                    root->RemoveLinksTo(formName);
            return true;
        }
        // The module goes and the links stay as they are.
        case No: return true;
        default: return false;
    }
}

}  // namespace pellam
