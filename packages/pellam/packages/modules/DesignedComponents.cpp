#include "pellam/packages/modules/DesignedComponents.h"

#include "base/Text.h"

namespace pellam {
namespace {

bool VisitEvents(
    const std::vector<TPropertyDescription>& properties, std::string_view prefix, IPersistentObject& object,
    const std::function<bool(IPersistentObject&, const TPropertyDescription&, const std::string&)>& visit) {
    for (const TPropertyDescription& property : properties) {
        const std::string path = prefix.empty() ? property.Name : Concat({prefix, ".", property.Name});
        if (property.Kind == TPropertyKind::Method && !visit(object, property, path))
            return false;
        if (property.Kind == TPropertyKind::Class && !VisitEvents(property.Properties, path, object, visit))
            return false;
    }
    return true;
}

}  // namespace

std::vector<ICompInfo::TEventBinding> TDesignedCompInfo::GetEvents() {
    std::vector<TEventBinding> events;
    if (FComponent)
        ForEachEvent(*FComponent, [&](IPersistentObject& object, const TPropertyDescription&, const std::string& path) {
            events.push_back({path, object.GetPropValue(path)});
            return true;
        });
    return events;
}

void ApplyRootProperties(IPersistentObject& root, std::string_view formText) {
    const TStrings lines = SplitLines(formText);
    for (size_t index = 1; index < lines.size(); ++index) {
        const std::string& line = lines[index];
        // The root's own properties are indented by two; its objects and its end close the list.
        if (line.size() < 3 || line.compare(0, 2, "  ") != 0 || line[2] == ' ')
            break;
        const size_t equals = line.find(" = ");
        if (equals == std::string::npos)
            break;
        const std::string_view name = TrimView(std::string_view(line).substr(2, equals - 2));
        const std::string_view value = TrimView(std::string_view(line).substr(equals + 3));
        // Left and Top go too: the designer shows the form at its corner, but the program opens its window there.
        if (value.empty() || value.back() == '+' ||
            value.front() == '(' || value.front() == '<' || value.front() == '{' || value.front() == '#')
            continue;
        if (value.front() != '\'') {
            root.SetPropValue(name, value);
        } else if (value.size() >= 2 && value.back() == '\'' && value.find('#') == std::string_view::npos) {
            // A plain string: its quotes go, and each doubled one inside stands for one.
            root.SetPropValue(name, ReplaceStr(value.substr(1, value.size() - 2), "''", "'"));
        }
    }
}

bool ForEachEvent(
    IPersistentObject& object,
    const std::function<bool(IPersistentObject&, const TPropertyDescription&, const std::string&)>& visit) {
    return VisitEvents(object.GetProperties(), "", object, visit);
}

}  // namespace pellam
