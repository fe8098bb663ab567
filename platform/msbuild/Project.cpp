#include "msbuild/Project.h"

#include "base/Paths.h"
#include "msbuild/Session.h"

namespace msbuild {

TProject::TProject(std::string_view text, std::string_view fileName)
    : FRoot(ParseProject(text, ExpandFileName(fileName))) {}

bool TProject::Build(std::string_view targets, const TProperties& globals, const TBuildHost& host) const {
    TSession session(host, FRoot);
    try {
        return session.Build(FRoot->Location.File, SplitList(targets), globals, FRoot->Location).has_value();
    } catch (const EAbort&) {
        session.Log({TMessageKind::High, "The build was cancelled."});
        return false;
    }
}

std::string TProject::Expand(std::string_view text, const TProperties& globals, const TBuildHost& host) const {
    TSession session(host, FRoot);
    return Unescape(TExpander(session.Open(FRoot->Location.File, globals).State(), *FRoot).Expand(text));
}

}  // namespace msbuild
