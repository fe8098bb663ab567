#pragma once

#include <map>

#include "base/DateTime.h"
#include "base/Interfaces.h"

/// For a personality that builds item by item: each object tells by dates whether its item has to be compiled.
namespace tavrin {

class TProjUnit {
public:
    virtual ~TProjUnit() = default;

    /// An empty `outName` puts the output beside the source; one that ends in a delimiter names its folder.
    void Update(std::string_view sourceName, std::string_view outName);
    virtual bool NeedToCompile();

    std::string SourceName, ObjName;
    bool ForceRebuild = false;

protected:
    TProjUnit(std::string_view sourceName, std::string_view outName, std::string_view extension);

private:
    std::string FExtension;
};

class TRcProjUnit : public TProjUnit {
public:
    TRcProjUnit(std::string_view sourceName, std::string_view outName) : TProjUnit(sourceName, outName, ".res") {}
    bool NeedToCompile() override;
};

class TSasmProjUnit : public TProjUnit {
public:
    TSasmProjUnit(std::string_view sourceName, std::string_view outName) : TProjUnit(sourceName, outName, ".obj") {}
};

/// A unit from which a C++ header is made too.
class TPasProjUnit : public TProjUnit {
public:
    TPasProjUnit(std::string_view sourceName, std::string_view outName) : TProjUnit(sourceName, outName, ".obj") {}
    std::string HppName() const;
    bool NeedToCompile() override;
};

class TCppProjUnit : public TProjUnit {
public:
    TCppProjUnit(std::string_view sourceName, std::string_view outName) : TProjUnit(sourceName, outName, ".obj") {}
    bool NeedToCompile() override;
    /// With the date that it had when the object file was made. One that did not exist is left out.
    void AddHdrFile(std::string_view fileName, TTimeStamp age);
    void ClearDependencies() { FHdrFiles.clear(); }

private:
    std::map<std::string, TTimeStamp> FHdrFiles;
};

/// What a personality that compiles C++ offers, as `Service<IObjectDependencies>()`.
struct IObjectDependencies : virtual IInterface {
    /// Has its compiler name the headers of the unit's object file. False when that fails.
    virtual bool PostDependencies(TCppProjUnit& unit) = 0;
};

}  // namespace tavrin
