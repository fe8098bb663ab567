#pragma once

#include <string>
#include <string_view>

#include "base/Interfaces.h"
#include "base/Text.h"

inline namespace dravel {

enum class TOTAPackageProducer { Unknown, Sarvik, Tosk };
enum class TOTAPackageConsumer { Unknown, Sarvik, Tosk, Both };

/// The package that stands at one index of the list. When none does, every answer is empty.
struct IOTAPackageInfo : virtual IInterface {
    virtual std::string GetDescription() = 0;
    virtual std::string GetFileName() = 0;
    virtual std::string GetName() = 0;
    virtual std::string GetSymbolFileName() = 0;
    virtual TStrings GetContainsList() = 0;
    virtual TStrings GetRequiresList() = 0;
    virtual TStrings GetImplicitList() = 0;
    virtual TStrings GetRequiredByList() = 0;
    virtual bool GetRuntimeOnly() = 0;
    virtual bool GetDesigntimeOnly() = 0;
    virtual bool GetNeverBuild() = 0;
    virtual bool GetIDEPackage() = 0;
    virtual TOTAPackageProducer GetProducer() = 0;
    virtual TOTAPackageConsumer GetConsumer() = 0;
    virtual bool GetLoaded() = 0;
    /// Unloading a package first unloads all that require it.
    virtual void SetLoaded(bool value) = 0;
};

/// The packages that the IDE knows, and the components that they registered.
struct IOTAPackageServices : virtual IInterface {
    virtual int GetPackageCount() = 0;
    virtual std::string GetPackageName(int index) = 0;
    virtual Ref<IOTAPackageInfo> GetPackage(int index) = 0;
    virtual int GetComponentCount(int packageIndex) = 0;
    virtual std::string GetComponentName(int packageIndex, int componentIndex) = 0;
    /// False also when no personality can install packages.
    virtual bool InstallPackage(std::string_view packageName) = 0;
    virtual bool UninstallPackage(std::string_view packageName) = 0;
};

}  // namespace dravel
