/*
 * Puts a synthetic caption row into the property list of a single selected touch keyboard and
 * gives it one child row per key. The filter asks the keyboard for its key names and hands them to
 * the parent row, which builds the children when it is expanded. The rows keep no captions of
 * their own: reads and writes both go to the shared keyboard object as text queries through
 * GetPropValue, so the keyboard is the only holder of the state.
 */
#include "tamsel/KeyboardProps.h"

namespace tamsel {

// The names come back as one text with a name per line. Blank lines are dropped, so a keyboard
// that answers with an empty text gives an empty list, which the filter takes as "add no row".
TStrings KeyboardKeyNames(IPersistentObject& keyboard) {
    TStrings names;
    for (auto& line : SplitLines(keyboard.GetPropValue("?KeyNames")))
        if (!line.empty())
            names.push_back(std::move(line));
    return names;
}

// Leaves the list untouched unless exactly one non-null design component is selected, it names at
// least one key, and a fitting layout row is found.
void TTouchKeyboardPropertyFilter::FilterProperties(const TPersistentList& selection, TIPropertyArray& properties) {
    // The size is tested first because front() on an empty selection is undefined.
    if (selection.size() != 1 || !selection.front() || !Supports<IDesignComponent>(selection.front()))
        return;
    const auto& keyboard = selection.front();
    auto names = KeyboardKeyNames(*keyboard);
    if (names.empty())
        return;
    for (auto it = properties.begin(); it != properties.end(); ++it) {
        const auto typed = Supports<IPropertyTypeName>(*it);
        // The type name identifies the layout row, and the name comparison accepts it only if it
        // sorts after "KeyCaptions". A row called "Layout" passes, since "L" comes after "K", so
        // inserting in front of it keeps an alphabetical list in order.
        if (*it && (*it)->GetName() > "KeyCaptions" && typed && SameText(typed->GetPropTypeName(), "TKeyboardLayout")) {
            // The insertion can invalidate the iterator and the names have been moved away, so the
            // loop must not go on after this; the return below ends it.
            properties.insert(it, New<TKeyboardKeyCaptionProperty>(GetDesigner(), keyboard, std::move(names)));
            return;
        }
    }
}

// Builds new child rows on each call from the names taken when the filter ran. Each child shares
// the keyboard, so a caption set through one row object is seen by another for the same key.
TIPropertyArray TKeyboardKeyCaptionProperty::GetProperties() {
    TIPropertyArray rows;
    for (const auto& name : FPropertyNames)
        rows.push_back(New<TKeyboardProperty>(GetDesigner(), FKeyboard, name));
    return rows;
}

// For a key named "Return" the query is "?Caption Return".
std::string TKeyboardProperty::GetValue() { return FKeyboard->GetPropValue("?Caption " + FPropertyName); }

// The write is also a GetPropValue query, whose answer is dropped. For the key "Return" and the
// value "Go" it sends "?SetCaption Return=Go"; an empty value sends "?SetCaption Return=", with
// nothing after the equals sign.
void TKeyboardProperty::SetValue(std::string_view value) {
    FKeyboard->GetPropValue("?SetCaption " + FPropertyName + "=" + std::string(value));
    // Called after the query, so that whoever reacts to the change reads the new caption.
    Modified();
}

}  // namespace tamsel
