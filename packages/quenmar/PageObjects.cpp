#include "quenmar/PageObjects.h"

#include "base/Format.h"
#include "base/Text.h"
#include "quenmar/SiteEdit.h"
#include "quenmar/WebClasses.h"

namespace quenmar {
namespace {

std::string Member(std::string_view name, std::string_view json) { return JsonString(name) + ":" + std::string(json); }

std::string Value(const Ref<IDesignComponent>& item, std::string_view property) {
    const auto& properties = item->GetProperties();
    const bool has = properties.empty() || std::ranges::any_of(properties, [&](const TPropertyDescription& each) {
        return SameText(each.Name, property);
    });
    return has ? item->GetPropValue(property) : std::string();
}

std::string ItemObject(const Ref<IDesignComponent>& item, std::string_view nameProperty) {
    const std::string name = Value(item, nameProperty), label = Value(item, "DisplayLabel");
    return "{" + Join(TStrings{Member("Name", JsonString(item->GetName())),
                               Member(nameProperty, JsonString(name)),
                               Member("DisplayLabel", JsonString(label)),
                               Member("DisplayText", JsonString(label.empty() ? name : label)),
                               Member("Value", JsonString(Value(item, "DefaultValue")))},
                      ",") +
           "}";
}

}  // namespace

std::string JsonString(std::string_view text) {
    std::string json = "\"";
    for (const char c : text) {
        switch (c) {
        case '"': json += "\\\""; break;
        case '\\': json += "\\\\"; break;
        case '\n': json += "\\n"; break;
        case '\r': json += "\\r"; break;
        case '\t': json += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20)
                json += Format("\\u%.4x", static_cast<unsigned char>(c));
            else
                json += c;
        }
    }
    return json + "\"";
}

TScriptObjects ScriptObjectsOf(const Ref<IDesigner>& designer) {
    TScriptObjects objects;
    if (!designer)
        return objects;
    for (const auto& adapter : designer->GetComponents()) {
        if (adapter->IsRoot() || !ClassInheritsFrom(adapter->GetClassName(), "TCustomAdapter"))
            continue;
        TStrings members{Member("Name", JsonString(adapter->GetName()))};
        TStrings fields, actions;
        for (const auto& field : AdapterItems(designer, adapter, TWebItemKind::Fields)) {
            const std::string object = ItemObject(field, "FieldName");
            fields.push_back(object);
            const std::string name = Value(field, "FieldName");
            if (IsValidIdent(name) && IndexText(name, {"Name", "Fields", "Actions"}) < 0)
                members.push_back(Member(name, object));
        }
        for (const auto& action : AdapterItems(designer, adapter, TWebItemKind::Actions))
            actions.push_back(ItemObject(action, "ActionName"));
        members.push_back(Member("Fields", "[" + Join(fields, ",") + "]"));
        members.push_back(Member("Actions", "[" + Join(actions, ",") + "]"));
        objects.emplace_back(adapter->GetName(), "{" + Join(members, ",") + "}");
    }
    return objects;
}

}  // namespace quenmar
