#pragma once

#include <functional>

#include "pellam/Pellam.h"
#include "tavrin/projects/documents/NodeIntf.h"

namespace pellam {

/// How a package that is being opened is to be treated: `GetInfo` opens it only to read its description, and shows
/// it nowhere.
enum class TPackageCreateMode { Default, GetInfo };

/// `Default` until it is set.
extern TPackageCreateMode PackageCreateMode;
/// Answers the mode that it replaces.
TPackageCreateMode SetPackageCreateMode(TPackageCreateMode mode);

/// Makes the node of a package project. A personality that wants a node of its own replaces it; by default it makes
/// a TStdPackageProjectContainer.
using TPackageProjectContainerFactory =
    std::function<Ref<ICustomProjectContainer>(const Ref<IModelContainer>& model, const std::string& projectName)>;
extern TPackageProjectContainerFactory StdPackageProjectContainerClass;

}  // namespace pellam
