#pragma once

#include <functional>
#include <string>
#include <vector>

#include "pellam/Pellam.h"
#include "plugin-api/DesignIntf.h"

namespace tavrin {
class TDocModule;
}

namespace pellam {

/// What the links between forms need of an open module's form: its root, null without a form, and the module of the
/// form it inherits from, null without one.
struct TLinkedForm {
    Ref<IRoot> Root;
    TDocModule* Ancestor = nullptr;
};

/// The links between a unit's form and the other open forms. Its dependents are the forms that inherit from it or
/// whose components point into it; its dependencies are the form it inherits from and the forms it points into. A
/// dormant form has no components, so it points nowhere until it wakes. Made for one question from the forms as they
/// are then; it keeps nothing.
class TFormLinks {
public:
    using TFormOf = std::function<TLinkedForm(TDocModule*)>;
    using TTitleOf = std::function<std::string(TDocModule*)>;

    /// module is the unit's own and form its form; formOf answers for any open module, titleOf names a module to the
    /// user.
    TFormLinks(TDocModule* module, TLinkedForm form, TFormOf formOf, TTitleOf titleOf)
        : FModule(module), FForm(std::move(form)), FFormOf(std::move(formOf)), FTitleOf(std::move(titleOf)) {}

    /// The open modules whose forms depend on this one, each once; empty without a form.
    std::vector<TDocModule*> Dependents() const;
    /// The open modules whose forms this one depends on, its ancestor first, each once; empty without a form.
    std::vector<TDocModule*> Dependencies() const;
    /// Asks the user before the module leaves its project while other forms link to it, and deletes their links at
    /// the user's word. False when the module must stay: a form inherits from it, or the user cancelled.
    bool MayRemove() const;

private:
    TDocModule* FModule;
    TLinkedForm FForm;
    TFormOf FFormOf;
    TTitleOf FTitleOf;
};

}  // namespace pellam
