#pragma once

#include <string>
#include <string_view>

#include "base/Text.h"
#include "pellam/Pellam.h"

namespace tavrin {
struct IApplicationProject;
struct IProject;
}  // namespace tavrin

namespace pellam {

/// Whether its source uses one of the form libraries.
bool HasDesignedForms(IProject& project);

/// A program's forms: those that it creates at start-up, in order, and the others. Each is in one of the two.
class TFormLists {
public:
    TFormLists() = default;
    TFormLists(TStrings autoCreate, const TStrings& all, TStrings mainCandidates);
    static TFormLists Of(IApplicationProject& project);

    const TStrings& AutoCreate() const { return FAutoCreate; }
    const TStrings& Available() const { return FAvailable; }
    /// The plain forms; a data module, for one, cannot be the main form.
    const TStrings& MainCandidates() const { return FMainCandidates; }
    /// The first candidate that is created, or none.
    std::string MainForm() const;

    /// Puts the forms before the one that is at the position now, or at the end.
    void Create(const TStrings& names, size_t position = SIZE_MAX) { MoveTo(FAutoCreate, names, position); }
    void DoNotCreate(const TStrings& names, size_t position = SIZE_MAX) { MoveTo(FAvailable, names, position); }

private:
    void MoveTo(TStrings& target, TStrings names, size_t position);

    TStrings FAutoCreate, FAvailable, FMainCandidates;
};

}  // namespace pellam
