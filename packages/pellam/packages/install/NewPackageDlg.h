#pragma once

#include <string>
#include <string_view>

#include "base/Interfaces.h"

namespace tavrin {
struct ICustomProject;
}  // namespace tavrin

/// Making a new package: the personality's way of creating the package file, and the "New Package" dialog.
namespace pellam {

/// A personality trait: creates a package project of this file name and opens it.
struct ICreatePackageTrait : virtual IInterface {
    virtual void CreatePackage(std::string_view fileName) = 0;
};

/// Has the trait create the package of this file name, and answers its project, named and modified, with the
/// description given unless that is empty; null when no project of that package is open then.
Ref<tavrin::ICustomProject> CreatePackageProject(ICreatePackageTrait& trait, const std::string& fileName,
                                                 std::string_view description);

/// Registers the Pascal personality's trait and the page of the "New Package" dialog.
void InitNewPackageDlg();
void DoneNewPackageDlg();

}  // namespace pellam
