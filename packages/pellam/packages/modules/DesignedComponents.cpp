/*
 * Moves properties between designed objects and the code that works with the unit. Events are
 * found by walking an object's property descriptions recursively, and GetEvents collects them with
 * their handler names for the form updater. In the other direction, ApplyRootProperties parses a
 * form text and sets the simple values of its root object on a live root.
 */
#include "pellam/packages/modules/DesignedComponents.h"

#include "base/Text.h"
#include "base/forms/FormTree.h"

namespace pellam {
namespace {

bool VisitEvents(
    const std::vector<TPropertyDescription>& properties, std::string_view prefix, IPersistentObject& object,
    const std::function<bool(IPersistentObject&, const TPropertyDescription&, const std::string&)>& visit) {
    for (const TPropertyDescription& property : properties) {
        // At the top level the path is the bare name, as OnClick; an event OnChange inside a part
        // named Pen becomes Pen.OnChange.
        const std::string path = prefix.empty() ? property.Name : Concat({prefix, ".", property.Name});
        if (property.Kind == TPropertyKind::Method && !visit(object, property, path))
            return false;
        // The nested walk keeps the same object and only lengthens the path, so visitors read and
        // set the value through the outer object. A false answer from within ends the outer loops
        // as well.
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
            // An event with no handler is listed too, with whatever value the object answers for
            // it.
            events.push_back({path, object.GetPropValue(path)});
            return true;
        });
    return events;
}

void ApplyRootProperties(IPersistentObject& root, std::string_view formText) {
    using forms::TFormValueKind;
    if (TrimView(formText).empty())
        return;
    // Only the root's own property list is walked, in the order of the text.
    for (const forms::TFormProperty& property : forms::ReadFormText(formText).Properties) {
        // Left and Top go too: the designer shows the form at its corner, but the program opens its window there.
        switch (const forms::TFormValue& value = property.Value; value.Kind) {
        // A string is set from its parsed Text; the kinds under default are passed as they are
        // spelled in the form text, so Width = 320 sets the characters 320.
        case TFormValueKind::String: root.SetPropValue(property.Name, value.Text); break;
        case TFormValueKind::List:
        case TFormValueKind::Binary:
        case TFormValueKind::Collection:
        case TFormValueKind::Null: break;
        default: root.SetPropValue(property.Name, value.Span.Of(formText));
        }
    }
}

bool ForEachEvent(
    IPersistentObject& object,
    const std::function<bool(IPersistentObject&, const TPropertyDescription&, const std::string&)>& visit) {
    return VisitEvents(object.GetProperties(), "", object, visit);
}

}  // namespace pellam
