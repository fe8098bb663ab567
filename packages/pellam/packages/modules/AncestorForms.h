#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/Text.h"
#include "pellam/Pellam.h"

namespace tavrin {
class TDocModule;
}

namespace pellam {

/// The class of the root object of a form file, binary or text, and whether the root inherits from another form's;
/// empty when the file cannot say.
struct TStoredRoot {
    std::string ClassName;
    bool Inherited = false;
};

/// The start of a form file, enough for its root's header; empty when it cannot be read.
std::string FormFileStart(const std::string& fileName);

/// "Form1" for "TForm1"; a name without the leading letter stays as it is.
std::string WithoutClassPrefix(std::string_view className);

/// What the start of the form file says of its root; only the start is read.
TStoredRoot StoredRoot(const std::string& fileName);

/// Finds the modules of the forms that a unit's form is built on: the ancestor form and the frames it places. A
/// form that neither the project nor the open modules have is looked for among the units that the unit uses, where
/// the compiler finds them, and opened beside the project without joining it, as the program is built with it from
/// where it lies.
class TAncestorForms {
public:
    /// unitFile is the unit's source, empty when the module has none; usedUnits answers the units that its interface
    /// uses, in their order, and is empty when nothing can read them.
    TAncestorForms(std::string unitFile, std::function<TStrings()> usedUnits)
        : FUnitFile(std::move(unitFile)), FUsedUnits(std::move(usedUnits)) {}

    /// The module of the ancestor form of that class, opened if need be; null when there is none. formFile is the
    /// unit's form file: only a form stored as inherited has its ancestor looked for among the used units (a form of
    /// a library class, TForm, says so by not being stored as inherited).
    TDocModule* FindAncestor(std::string_view ancestorClassName, const std::string& formFile) const;
    /// Opens the units of the frames that the stored form places and that are neither open nor the project's.
    void OpenFrames(const std::string& formFile) const;

private:
    /// The unit that the unit uses whose form is of that class, opened; null when there is none.
    TDocModule* OpenUsedFormUnit(std::string_view className) const;

    std::string FUnitFile;
    std::function<TStrings()> FUsedUnits;
};

}  // namespace pellam
