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

TProperties ParseProperties(std::string_view list) {
    TStrings pieces(1);
    bool quoted = false;
    for (char c : list) {
        if (c == '"')
            quoted = !quoted;
        else if (c == ';' && !quoted)
            pieces.emplace_back();
        else
            pieces.back() += c;
    }

    TProperties properties;
    std::string* last = nullptr;
    for (std::string_view piece : pieces) {
        if (size_t equals = piece.find('='); equals != piece.npos)
            last = &(properties[Trim(piece.substr(0, equals))] = Trim(piece.substr(equals + 1)));
        else if (last && !TrimView(piece).empty())
            *last += ";" + Trim(piece);
    }
    return properties;
}

}  // namespace msbuild
