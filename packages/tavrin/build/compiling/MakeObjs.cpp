#include "tavrin/build/compiling/MakeObjs.h"

#include <algorithm>

#include "base/Paths.h"
#include "plugin-api/Services.h"
#include "tavrin/build/compiling/ComInOut.h"

namespace tavrin {
namespace {

bool Exists(std::string_view fileName) {
    return BCFILENAMEDATE(fileName) != NoTime;
}

bool IsNewer(std::string_view a, std::string_view b) {
    return BCFILENAMEDATE(a) > BCFILENAMEDATE(b);
}

}  // namespace


TProjUnit::TProjUnit(std::string_view sourceName, std::string_view outName, std::string_view extension)
    : FExtension(extension) {
    Update(sourceName, outName);
}

void TProjUnit::Update(std::string_view sourceName, std::string_view outName) {
    SourceName = sourceName;
    if (outName.empty())
        ObjName = ChangeFileExt(SourceName, FExtension);
    else if (IsPathDelimiter(outName.back()))
        ObjName = JoinPath(outName, ChangeFileExt(ExtractFileName(SourceName), FExtension));
    else
        ObjName = outName;
}

bool TProjUnit::NeedToCompile() {
    return ForceRebuild || ObjName.empty() || IsNewer(SourceName, ObjName);
}

bool TRcProjUnit::NeedToCompile() {
    return TProjUnit::NeedToCompile() || !Exists(ObjName);
}

std::string TPasProjUnit::HppName() const {
    return ChangeFileExt(SourceName, ".hpp");
}

bool TPasProjUnit::NeedToCompile() {
    return TProjUnit::NeedToCompile() || IsNewer(SourceName, HppName());
}

bool TCppProjUnit::NeedToCompile() {
    if (!Exists(ObjName))
        return true;
    if (!Exists(SourceName))
        return false;
    if (TProjUnit::NeedToCompile())
        return true;
    if (FHdrFiles.empty()) {
        const auto dependencies = Service<IObjectDependencies>();
        if (!dependencies || !dependencies->PostDependencies(*this))
            return true;
    }
    return std::ranges::any_of(FHdrFiles, [](const auto& file) { return BCFILENAMEDATE(file.first) != file.second; });
}

void TCppProjUnit::AddHdrFile(std::string_view fileName, TTimeStamp age) {
    if (age > 0)
        FHdrFiles[std::string(fileName)] = age;
}

}  // namespace tavrin
