/*
 * Routes the questions of IFormReadQuestions to the dialogs of this package. InitFormReadQuestions
 * registers a TFormReadQuestions and DoneFormReadQuestions replaces it with null; the object keeps
 * no state and passes its arguments straight on.
 */
#include "pellam/packages/dialogs/FormReadQuestions.h"

#include "pellam/packages/dialogs/FIRecov.h"
#include "pellam/packages/dialogs/FormRead.h"
#include "pellam/packages/dialogs/LinkRedr.h"

namespace pellam {
namespace {

class TFormReadQuestions : public IFormReadQuestions {
public:
    TReadErrorAnswer FormReadError(std::string_view message, std::string_view formName) override {
        // The pellam qualifier selects the free function. Without it the name would find this
        // method, which would call itself without end.
        return pellam::FormReadError(message, formName);
    }

    std::optional<std::string> RedirectLinks(const Ref<IDesigner>& designer, std::string_view missingRootName,
                                             const TStrings& referencedNames) override {
        return pellam::RedirectLinks(designer, missingRootName, referencedNames);
    }

    TRecovery FormInheritenceRecovery(std::string_view formName, std::string_view ancestorName,
                                      std::string& componentName, const TStrings& candidates,
                                      bool noCreate) override {
        // componentName travels on by reference, so a new name typed in the dialog reaches the
        // caller.
        return pellam::FormInheritenceRecovery(formName, ancestorName, componentName, candidates, noCreate);
    }
};

}  // namespace

void InitFormReadQuestions() {
    SetFormReadQuestions(New<TFormReadQuestions>());
}

void DoneFormReadQuestions() {
    SetFormReadQuestions(nullptr);
}

}  // namespace pellam
