#pragma once

#include <string_view>

#include "base/Interfaces.h"

/// Making a new package: the personality's way of creating the package file, and the "New Package" dialog.
namespace pellam {

/// A personality trait: creates a package project of this file name and opens it.
struct ICreatePackageTrait : virtual IInterface {
    virtual void CreatePackage(std::string_view fileName) = 0;
};

/// Registers the Pascal personality's trait and the page of the "New Package" dialog.
void InitNewPackageDlg();
void DoneNewPackageDlg();

}  // namespace pellam
