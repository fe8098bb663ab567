/*
 * Turns what is typed, stepped through or picked in a property row into the text that the objects
 * store, and that stored text back into what the row shows. Each kind refines the same few steps:
 * attributes tell the inspector how to present the row, Normalize checks and respells typed text
 * or throws, and Edit handles the double click by stepping on, opening a dialog or going to a
 * handler. Editors that bypass Normalize, such as those for set elements, fonts and events, check
 * their input themselves before they store it. Reads go through CommonText or a comparison of
 * their own, so objects that differ yield no value, and each method decides what that means for
 * it.
 */
#include "form-designer/properties/PropKinds.h"

#include <algorithm>
#include <ranges>

#include "base/Errors.h"
#include "base/Format.h"
#include "plugin-api/EventInfo.h"
#include "ui/Keys.h"

inline namespace dravel {

namespace {

// Shared by enumerations, component references and events; booleans take SortList out again.
constexpr TPropertyAttributes ListAttributes = {TPropertyAttribute::ValueList, TPropertyAttribute::SortList};

bool IsNumber(std::string_view text) { return TryStrToInt64(Trim(text)).has_value(); }

/// Splits "[a,b]" into its elements; nothing for text that is no set.
std::optional<TStrings> SetElements(std::string_view text) {
    const std::string trimmed = Trim(text);
    // The size test comes before front and back, which must not be called on empty text, and it
    // also rejects a lone bracket.
    if (trimmed.size() < 2 || trimmed.front() != '[' || trimmed.back() != ']')
        return std::nullopt;
    TStrings elements;
    for (const auto& element : Split(std::string_view(trimmed).substr(1, trimmed.size() - 2), ","))
        if (std::string name = Trim(element); !name.empty())
            elements.push_back(std::move(name));
    return elements;
}

// The inverse of SetElements for trimmed names: a and b give "[a,b]", and an empty list gives
// "[]".
std::string SetToText(const TStrings& elements) { return Concat({"[", Join(elements, ","), "]"}); }

constexpr std::string_view ColorNameList[] = {
    "clBlack", "clMaroon", "clGreen", "clOlive", "clNavy", "clPurple", "clTeal", "clGray", "clSilver", "clRed",
    "clLime", "clYellow", "clBlue", "clFuchsia", "clAqua", "clWhite", "clMoneyGreen", "clSkyBlue", "clCream",
    "clMedGray", "clLtGray", "clDkGray", "clScrollBar", "clBackground", "clActiveCaption", "clInactiveCaption",
    "clMenu", "clWindow", "clWindowFrame", "clMenuText", "clWindowText", "clCaptionText", "clActiveBorder",
    "clInactiveBorder", "clAppWorkSpace", "clHighlight", "clHighlightText", "clBtnFace", "clBtnShadow", "clGrayText",
    "clBtnText", "clInactiveCaptionText", "clBtnHighlight", "cl3DDkShadow", "cl3DLight", "clInfoText", "clInfoBk",
    "clHotLight", "clMenuBar", "clNone", "clDefault"};

}  // namespace

std::span<const std::string_view> ColorNames() { return ColorNameList; }

// Numbers and text

TPropertyAttributes TIntegerProperty::GetAttributes() {
    TPropertyAttributes attributes = TPropertyEditor::GetAttributes();
    // Only a type that declares names for its values gets a list; plain integers are typed.
    if (!PropDescription().Names.empty())
        attributes |= TPropertyAttribute::ValueList;
    return attributes;
}

// Three ways to be accepted, tried in order: a number is kept as typed apart from the blanks
// around it, a declared name takes its declared spelling, and other text passes only if the
// property currently shows a name.
std::string TIntegerProperty::Normalize(std::string_view value) {
    const std::string trimmed = Trim(value);
    if (IsNumber(trimmed))
        return trimmed;
    if (const int index = IndexText(trimmed, PropDescription().Names); index >= 0)
        return PropDescription().Names[index];
    // A type whose values have names shows a name; the library knows which ones it takes.
    const auto current = CommonText();
    // Text that is neither number nor declared name is refused when the current value is a number
    // or when the objects differ, since then nothing shows that the type takes names. If the
    // current value is a name, the text goes on unchecked and the object that stores it has the
    // last word.
    if (trimmed.empty() || !current || IsNumber(*current))
        Refuse(value, "a valid integer value");
    return trimmed;
}

// Checks the text without reformatting it, so the digits that were typed are the ones stored.
std::string TFloatProperty::Normalize(std::string_view value) {
    const std::string trimmed = Trim(value);
    if (!TryStrToFloat(trimmed))
        Refuse(value, "a valid floating point value");
    return trimmed;
}

std::optional<std::string> TCharProperty::GetEditValue() {
    auto text = CommonText();
    // Control characters and DEL cannot be seen in a row, so they show by code: a tab reads "#9".
    // Normalize takes that form back, which keeps show and store reversible. The cast to unsigned
    // keeps bytes above 127 from looking like control characters where char is signed.
    if (text && text->size() == 1 && (static_cast<unsigned char>(text->front()) < ' ' || text->front() == '\x7F'))
        return Format("#%d", static_cast<int>(text->front()));
    return text;
}

std::string TCharProperty::Normalize(std::string_view value) {
    // Clearing the row stores the character with code 0, which GetEditValue then shows as "#0".
    if (value.empty())
        return std::string(1, '\0');
    // Tested before the "#" form, so that a single "#" stands for itself.
    if (value.size() == 1)
        return std::string(value);
    // "#65" stores A. Codes outside 0 to 127 fall through to the refusal, as does longer text
    // without the "#".
    if (value.size() > 1 && value.front() == '#')
        if (const auto code = TryStrToInt(value.substr(1)); code && *code >= 0 && *code < 128)
            return std::string(1, static_cast<char>(*code));
    Refuse(value, "a single character");
}

TPropertyAttributes TStringProperty::GetAttributes() {
    TPropertyAttributes attributes = TPropertyEditor::GetAttributes();
    // Asks for the list on each call, so the drop-down appears or goes as the object's answer
    // changes.
    if (!GetValues().empty())
        attributes |= TPropertyAttribute::ValueList;
    return attributes;
}

TStrings TStringProperty::GetValues() {
    // Only the first object is asked, and its list serves the whole selection; an object without
    // the interface offers nothing.
    const auto lists = Supports<IPropertyValueList>(GetComponent());
    return lists ? lists->GetPropValues(GetPath()) : TStrings{};
}

std::string TComponentNameProperty::Normalize(std::string_view value) {
    const std::string name = Trim(value);
    if (!IsValidIdent(name))
        Refuse(value, "a valid component name");
    // A name may be typed again for the component that already bears it, for instance to change
    // its case; only a different component with that name is a conflict. Without a designer there
    // is nothing to compare with, and just the form of the name is checked.
    if (const auto& designer = GetDesigner())
        if (const auto other = designer->FindComponent(name);
            other && !(Ref<IPersistentObject>(other) == GetComponent()))
            throw Exception(Format("%s is already the Name of another component", name));
    return name;
}

// Enumerations and sets

TPropertyAttributes TEnumProperty::GetAttributes() {
    return TPropertyEditor::GetAttributes() | ListAttributes;
}

std::string TEnumProperty::Normalize(std::string_view value) {
    const TStrings names = GetValues();
    // The index leads back into the list, so what gets stored is the type's own spelling and not
    // the typed one.
    const int index = IndexText(Trim(value), names);
    if (index < 0)
        Refuse(value, "a valid value");
    return names[index];
}

void TEnumProperty::Edit() {
    StepToNextValue();
}

TPropertyAttributes TBoolProperty::GetAttributes() {
    // Taking out SortList leaves the values in the order in which GetValues gives them.
    return (TEnumProperty::GetAttributes() - TPropertyAttribute::SortList) | TPropertyAttribute::CheckBox;
}

std::string TBoolProperty::Normalize(std::string_view value) {
    const auto flag = TryStrToBool(Trim(value));
    if (!flag)
        Refuse(value, "a valid boolean value");
    // Whatever spelling the conversion accepts is stored as one of these two words, which the rest
    // of the code compares against.
    return *flag ? "True" : "False";
}

TPropertyAttributes TSetProperty::GetAttributes() {
    return TPropertyEditor::GetAttributes() | TPropertyAttribute::SubProperties;
}

std::string TSetProperty::Normalize(std::string_view value) {
    const auto elements = SetElements(value);
    if (!elements)
        Refuse(value, "a valid set");
    // Every element must be one that the type declares, and the refusal quotes the single element
    // at fault instead of the whole set.
    const TStrings& names = PropDescription().Names;
    for (const auto& element : *elements)
        if (IndexText(element, names) < 0)
            Refuse(element, "a valid element");
    // In the order of the type, as the form file writes them.
    TStrings known;
    // Walking the type's names and not the typed ones sorts the set and drops duplicates in one
    // go: with names a, b, c, the text "[c,a,c]" becomes "[a,c]".
    for (const auto& name : names)
        if (IndexText(name, *elements) >= 0)
            known.push_back(name);
    return SetToText(known);
}

TIPropertyArray TSetProperty::GetProperties() {
    TIPropertyArray elements;
    // One row for each declared element. Each row holds a reference to this editor, through which
    // it reaches the objects, the path and the designer.
    for (const auto& name : PropDescription().Names)
        elements.push_back(New<TSetElementProperty>(Ref<TSetProperty>(this), name));
    return elements;
}

TSetElementProperty::TSetElementProperty(Ref<TSetProperty> owner, std::string element)
    : FOwner(std::move(owner)), FElement(std::move(element)) {}

TPropertyAttributes TSetElementProperty::GetAttributes() {
    TPropertyAttributes attributes = {TPropertyAttribute::ValueList, TPropertyAttribute::CheckBox};
    // An element cannot be switched on its own when the set as a whole is read-only; Edit looks at
    // this attribute before it toggles.
    if (FOwner->PropDescription().ReadOnly)
        attributes |= {TPropertyAttribute::ReadOnly, TPropertyAttribute::DisplayReadOnly};
    return attributes;
}

// The index must be within the owner's objects. The set is read from the object anew, so the
// answer follows changes made through other rows; text that is no set contains nothing.
bool TSetElementProperty::Contains(size_t object) const {
    const auto elements = SetElements(FOwner->GetObjects()[object]->GetPropValue(FOwner->GetPath()));
    return elements && IndexText(FElement, *elements) >= 0;
}

std::optional<std::string> TSetElementProperty::GetEditValue() {
    const size_t count = FOwner->GetObjects().size();
    if (count == 0)
        return std::nullopt;
    // The first object sets the answer, and one that disagrees with it makes the row show no
    // value.
    const bool first = Contains(0);
    for (size_t index = 1; index < count; ++index)
        if (Contains(index) != first)
            return std::nullopt;
    return first ? "True" : "False";
}

void TSetElementProperty::SetValue(std::string_view value) {
    const auto flag = TryStrToBool(Trim(value));
    if (!flag)
        throw Exception(Format("'%s' is not a valid boolean value for %s", value, FElement));
    // Each object keeps its other elements.
    SetEach(FOwner->GetObjects(), FOwner->GetPath(), [&](const std::string& old) {
        TStrings elements = SetElements(old).value_or(TStrings{});
        // The element is taken out first in both cases, so switching on one that is already there
        // does not add it twice.
        std::erase_if(elements, [&](const std::string& element) { return SameText(element, FElement); });
        if (*flag)
            elements.push_back(FElement);
        TStrings ordered;
        for (const auto& name : FOwner->PropDescription().Names)
            if (IndexText(name, elements) >= 0)
                ordered.push_back(name);
        return SetToText(ordered);
    });
    // SetEach writes to the objects without passing through the owner's SetText, so the designer
    // has to be told here, and only after every object took the value.
    if (const auto& designer = FOwner->GetDesigner())
        designer->Modified();
}

void TSetElementProperty::Edit() {
    // Objects that differ have no common value, which is not "True", so the first double click
    // switches the element on for all of them and the next one off.
    if (!GetAttributes().Has(TPropertyAttribute::ReadOnly))
        SetValue(GetEditValue() == "True" ? "False" : "True");
}

bool TSetElementProperty::GetIsDefault() {
    const auto& fallback = FOwner->PropDescription().Default;
    // A set without a declared default is taken to be empty by default, so each of its elements
    // defaults to False; a default that is no set has the same effect.
    const auto elements = fallback ? SetElements(*fallback) : std::optional<TStrings>(TStrings{});
    const bool byDefault = elements && IndexText(FElement, *elements) >= 0;
    // Compares against the opposite of the default, so a row without a common value counts as
    // default too. With default "[a]", the row for a is marked as changed only when it reads
    // "False" for every object.
    return GetEditValue() != (byDefault ? "False" : "True");
}

// Persistent parts

TPropertyAttributes TClassProperty::GetAttributes() {
    // Starts afresh instead of from the base attributes: the row's own text is just the type name
    // in brackets, so typing over it is ruled out and changes go through the rows below it.
    TPropertyAttributes attributes = TPropertyAttribute::ReadOnly;
    if (!PropDescription().Properties.empty())
        attributes |= TPropertyAttribute::SubProperties;
    return attributes;
}

std::optional<std::string> TClassProperty::GetEditValue() { return Concat({"(", PropDescription().TypeName, ")"}); }

TIPropertyArray TClassProperty::GetProperties() {
    // The rows below work on the same objects through the longer path, not on the part as an
    // object of its own.
    return FilteredRows(GetDesigner(), GetObjects(), GetPath(), PropDescription().Properties, AllPropertyKinds);
}

namespace {

/// Whether each object holds, below path, every value that its class declares a default for. A value without one (a
/// font's size or name) is not known to differ.
bool PartsAtDefault(const TPersistentList& objects, const std::string& path,
                    const std::vector<TPropertyDescription>& properties) {
    for (const auto& property : properties) {
        const std::string at = path + "." + property.Name;
        // Nested parts are judged by their own values, with the path growing at each level, as
        // from "Font" to "Font.Style". Events are passed over even where a default is declared.
        if (property.Kind == TPropertyKind::Class) {
            if (!PartsAtDefault(objects, at, property.Properties))
                return false;
        } else if (property.Default && property.Kind != TPropertyKind::Method) {
            for (const auto& object : objects)
                if (!SameText(object->GetPropValue(at), *property.Default))
                    return false;
        }
    }
    return true;
}

bool FollowsParentByDefault(IPersistentObject& object) {
    const auto& described = object.GetProperties();
    const auto parentFont = std::ranges::find_if(
        described, [](const TPropertyDescription& property) { return SameText(property.Name, "ParentFont"); });
    // Looks at the default that the class declares, not at the current value. An object without a
    // ParentFont property, or with one that declares another default, does not count as following.
    return parentFont != described.end() && parentFont->Default && SameText(*parentFont->Default, "True");
}

}  // namespace

bool TClassProperty::HoldsDefault() {
    return PartsAtDefault(GetObjects(), GetPath(), PropDescription().Properties);
}

bool TFontProperty::HoldsDefault() {
    // A control's font is its own once it no longer follows its parent's, whichever of its values changed, size and
    // name among them.
    const auto& objects = GetObjects();
    // The shortcut through ParentFont holds only for the property at the path "Font" itself and
    // only if every object follows its parent by default. Fonts at other paths and mixed
    // selections are judged by their values, where a changed size without a declared default would
    // go unnoticed.
    if (GetPath() == "Font" && !objects.empty() &&
        std::ranges::all_of(objects, [](const auto& object) { return FollowsParentByDefault(*object); }))
        return std::ranges::all_of(
            objects, [](const auto& object) { return SameText(object->GetPropValue("ParentFont"), "True"); });
    return TClassProperty::HoldsDefault();
}

TPropertyAttributes TFontProperty::GetAttributes() {
    return TClassProperty::GetAttributes() | TPropertyAttribute::Dialog;
}

// Bypasses SetText because the font's parts are separate properties below the path; it writes them
// one by one and undoes them together on failure.
void TFontProperty::Edit() {
    const auto pick = PropertyDialogs().PickFont;
    const auto& objects = GetObjects();
    if (!pick || objects.empty())
        return;
    // The dialog starts from the first object's font, even when the others differ.
    const auto part = [&](std::string_view name) { return objects.front()->GetPropValue(GetPath() + "." + std::string(name)); };
    TPropertyDialogs::TFontChoice current{.Name = part("Name"), .Size = StrToIntDef(part("Size"), 0)};
    const TStrings style = SetElements(part("Style")).value_or(TStrings{});
    current.Bold = IndexText("fsBold", style) >= 0;
    current.Italic = IndexText("fsItalic", style) >= 0;
    current.Underline = IndexText("fsUnderline", style) >= 0;
    current.StrikeOut = IndexText("fsStrikeOut", style) >= 0;

    const auto chosen = pick(current, GetName());
    // Cancelling, or confirming the same font, writes nothing and so does not mark the form as
    // modified.
    if (!chosen || *chosen == current)
        return;
    TStrings styles;
    for (const auto& [on, name] : {std::pair{chosen->Bold, "fsBold"}, {chosen->Italic, "fsItalic"},
                                   {chosen->Underline, "fsUnderline"}, {chosen->StrikeOut, "fsStrikeOut"}})
        if (on)
            styles.push_back(name);
    std::vector<std::pair<std::string, std::string>> parts = {{"Name", chosen->Name}};
    // A size of 0 stands for one that could not be read as a number, and writing it would replace
    // what the objects hold.
    if (chosen->Size > 0)
        parts.emplace_back("Size", std::to_string(chosen->Size));
    parts.emplace_back("Style", SetToText(styles));
    // Every object takes the whole font, or each keeps the one it had.
    std::vector<std::pair<std::string, TStrings>> before;
    try {
        for (const auto& [name, value] : parts) {
            const std::string path = GetPath() + "." + name;
            TStrings old;
            for (const auto& object : objects)
                old.push_back(object->GetPropValue(path));
            SetEach(objects, path, [&](const std::string&) { return value; });
            // Recorded only after SetEach succeeded. When it throws, it has already put back its
            // own part, so this list holds just the earlier parts that still need undoing.
            before.emplace_back(path, std::move(old));
        }
    } catch (...) {
        // The parts go back in the reverse of the order they were set, each object getting its own
        // old value, and the error then travels on. Modified is not reached in that case.
        for (const auto& [path, old] : std::views::reverse(before))
            for (size_t index = 0; index < objects.size(); ++index)
                Guarded([&] { objects[index]->SetPropValue(path, old[index]); });
        throw;
    }
    // Told once for the whole font, after the last part is in place.
    Modified();
}

TPropertyAttributes TStringListProperty::GetAttributes() {
    // ReadOnly bars typing in the row, whose text is only the type name; the dialog still stores
    // through SetText.
    return TPropertyEditor::GetAttributes() | TPropertyAttribute::Dialog | TPropertyAttribute::ReadOnly;
}

std::optional<std::string> TStringListProperty::GetEditValue() { return Concat({"(", PropDescription().TypeName, ")"}); }

bool TStringListProperty::HoldsDefault() {
    const auto text = CommonText();
    // Objects with different lists have no common text and count as default here.
    return !text || text->empty();
}

void TStringListProperty::Edit() {
    const auto edit = PropertyDialogs().EditLines;
    if (!edit || GetObjects().empty())
        return;
    // Objects that differ open the dialog with no lines. Leaving it empty then changes nothing,
    // while anything entered replaces the lines of every object.
    const auto text = CommonText().value_or(std::string());
    if (const auto changed = edit(text, GetName()); changed && *changed != text)
        SetText(*changed);
}

// Like the plain list of lines, but the whole text is checked before any of it is stored, so one
// bad line leaves the property as it was.
void TValueListProperty::Edit() {
    const auto edit = PropertyDialogs().EditLines;
    if (!edit || GetObjects().empty())
        return;
    const auto text = CommonText().value_or(std::string());
    const auto changed = edit(text, GetName());
    if (!changed || *changed == text)
        return;
    int number = 0;
    for (const auto& line : SplitLines(*changed)) {
        ++number;
        const auto equals = line.find('=');
        // Blank lines pass. Others need an equals sign with a name before the first one: "Key="
        // and "Key=a=b" are accepted, "Key" and "=a" are not. The number in the message counts
        // blank lines as well, so it matches the position in the dialog.
        if (!Trim(line).empty() && (equals == std::string::npos || Trim(line.substr(0, equals)).empty()))
            throw EConvertError(Format("Line %d of %s is no Name=Value pair: %s", number, GetName(), line));
    }
    SetText(*changed);
}

// Pictures

TPropertyAttributes TPictureProperty::GetAttributes() {
    return TPropertyEditor::GetAttributes() | TPropertyAttribute::Dialog | TPropertyAttribute::ReadOnly;
}

bool TPictureProperty::HoldsDefault() {
    // Objects whose pictures read differently have no common text and are treated like an empty
    // picture.
    return CommonText().value_or("(None)") == "(None)";
}

void TPictureProperty::Edit() {
    const auto pick = PropertyDialogs().PickPicture;
    if (!pick || GetObjects().empty())
        return;
    // Here, unlike in HoldsDefault, differing objects count as having a picture, so the dialog is
    // told that there is something to clear.
    const bool hasPicture = CommonText().value_or("") != "(None)";
    if (const auto file = pick(hasPicture, GetName()))
        SetText(*file);
}

// Colours

TPropertyAttributes TColorProperty::GetAttributes() {
    return TIntegerProperty::GetAttributes() | TPropertyAttribute::ValueList | TPropertyAttribute::Dialog;
}

std::optional<std::string> TColorProperty::GetEditValue() {
    const auto text = CommonText();
    if (!text)
        return text;
    // The library writes a colour without a name as a number.
    if (const auto number = TryStrToInt64(*text); number && !text->starts_with('$'))
        return "$" + IntToHex(static_cast<uint32_t>(*number), 8);
    return text;
}

TStrings TColorProperty::GetValues() { return {ColorNames().begin(), ColorNames().end()}; }

std::string TColorProperty::Normalize(std::string_view value) {
    const std::string trimmed = Trim(value);
    // Names are tried before numbers and stored in the spelling of the list. A name outside it is
    // refused, unlike in the integer editor, which may let the library decide.
    for (const auto name : ColorNames())
        if (SameText(trimmed, name))
            return std::string(name);
    if (!IsNumber(trimmed))
        Refuse(value, "a valid colour");
    return trimmed;
}

void TColorProperty::Edit() {
    const auto pick = PropertyDialogs().PickColor;
    if (!pick || GetObjects().empty())
        return;
    // With no common value, or with text that is no colour, the dialog opens on black. Picking
    // that same starting colour again stores nothing.
    const auto text = GetEditValue().value_or("clBlack");
    const TColor current = TryStringToColor(text).value_or(clBlack);
    if (const auto chosen = pick(current, GetName()); chosen && *chosen != current)
        SetText("$" + IntToHex(*chosen, 8));
}

// Shortcuts

namespace {

constexpr std::string_view NoShortCut = "(None)";

/// The keys offered in the list: Ctrl with a letter, the function keys alone and with Ctrl, Shift or both, and the
/// editing keys.
TStrings OfferedShortCuts() {
    // The entry for no shortcut comes first, which is also where Edit lands when the current value
    // is not in the list.
    TStrings names{std::string(NoShortCut)};
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        names.push_back(ShortCutToText(ShortCut(TKey(letter), {TShift::Ctrl})));
    for (const TShiftState shift : {TShiftState{}, TShiftState{TShift::Ctrl}, TShiftState{TShift::Shift},
                                    TShiftState{TShift::Shift, TShift::Ctrl}})
        for (TKey key = vkF1; key <= vkF12; ++key)
            names.push_back(ShortCutToText(ShortCut(key, shift)));
    for (const TShiftState shift : {TShiftState{}, TShiftState{TShift::Shift}, TShiftState{TShift::Ctrl}})
        for (const TKey key : {vkInsert, vkDelete})
            names.push_back(ShortCutToText(ShortCut(key, shift)));
    names.push_back(ShortCutToText(ShortCut(vkBack, {TShift::Alt})));
    names.push_back(ShortCutToText(ShortCut(vkBack, {TShift::Shift, TShift::Alt})));
    return names;
}

}  // namespace

TPropertyAttributes TShortCutProperty::GetAttributes() {
    return TIntegerProperty::GetAttributes() | TPropertyAttribute::ValueList;
}

std::optional<std::string> TShortCutProperty::GetEditValue() {
    const auto text = CommonText();
    if (!text)
        return text;
    const auto number = TryStrToInt64(*text);
    // The range is checked before the cast to TShortCut, so that a larger number is shown as
    // stored and not cut down to some other key.
    if (!number || *number < 0 || *number > 0xFFFF)
        return text;
    if (*number == 0)
        return std::string(NoShortCut);
    // A key that has no name here shows as the number it is stored as.
    const std::string name = ShortCutToText(TShortCut(*number));
    return name.empty() ? *text : name;
}

TStrings TShortCutProperty::GetValues() {
    return OfferedShortCuts();
}

void TShortCutProperty::Edit() {
    const TStrings names = GetValues();
    const auto current = GetEditValue();
    const int index = current ? IndexText(*current, names) : -1;
    // From the last entry the remainder wraps to the first. A value that is not listed, or differs
    // among the objects, has index -1 and gives 0, the entry for no shortcut. SetValue takes the
    // name, and Normalize turns it into the number to store.
    SetValue(names[size_t(index + 1) % names.size()]);
}

std::string TShortCutProperty::Normalize(std::string_view value) {
    const std::string trimmed = Trim(value);
    // The placeholder shown for no shortcut is accepted back as input, as is an empty row; both
    // store 0.
    if (trimmed.empty() || SameText(trimmed, NoShortCut))
        return "0";
    if (IsNumber(trimmed))
        return TIntegerProperty::Normalize(trimmed);
    const TShortCut shortCut = TextToShortCut(trimmed);
    // A result of 0 means that the text named no key. The real "no shortcut" has been dealt with
    // above, so the two cannot be confused.
    if (shortCut == 0)
        Refuse(value, "a valid shortcut");
    return std::to_string(shortCut);
}

// References

TPropertyAttributes TComponentProperty::GetAttributes() {
    TPropertyAttributes attributes = TPropertyEditor::GetAttributes() | ListAttributes;
    // The row can be expanded only while the reference resolves to one common component, so this
    // answer may change whenever the value does.
    if (GReferenceExpandable && GetComponentReference())
        attributes |= TPropertyAttribute::SubProperties;
    return attributes;
}

TStrings TComponentProperty::GetValues() {
    TStrings names;
    const auto& designer = GetDesigner();
    if (!designer)
        return names;
    for (const auto& component : designer->GetComponentsOfClass(PropDescription().TypeName)) {
        // Unnamed components are left out, because a reference is stored as a name.
        if (!component || component->GetName().empty())
            continue;
        // A component of another form goes by that form's name; that form itself cannot be named.
        const auto owner = component->GetDesigner();
        // Components of this form go by their own path, those of another form by a qualified name
        // such as "Form2.Table1". The designer that owns the component decides which.
        if (!owner || owner == designer)
            names.push_back(component->GetNamePath());
        else if (!component->IsRoot())
            if (const auto root = owner->GetRootComponent())
                names.push_back(Concat({root->GetName(), ".", component->GetName()}));
    }
    return names;
}

Ref<IDesignComponent> TComponentProperty::GetComponentReference() {
    const auto name = CommonText();
    const auto& designer = GetDesigner();
    // The name is resolved on each call and not kept, so a renamed or deleted component is never
    // answered from an old lookup.
    return name && !name->empty() && designer ? designer->FindComponent(*name) : nullptr;
}

TIPropertyArray TComponentProperty::GetProperties() {
    TIPropertyArray rows;
    // What is changed there is a change of the referenced component's own form, which may be another one.
    if (const auto referenced = GetComponentReference()) {
        const auto owner = referenced->GetDesigner();
        GetComponentProperties(TPersistentList{referenced}, AllPropertyKinds, owner ? owner : GetDesigner(),
                               [&](const Ref<IProperty>& row) { rows.push_back(row); });
    }
    return rows;
}

std::string TComponentProperty::Normalize(std::string_view value) {
    const std::string name = Trim(value);
    // Empty text clears the reference. Without a designer no name can be looked up, so it is
    // stored as typed.
    if (name.empty() || !GetDesigner())
        return name;
    const TStrings fitting = GetValues();
    if (const int index = IndexText(name, fitting); index >= 0)
        return fitting[index];
    // The name is not among the fitting ones; this second lookup only picks the message, telling a
    // component of the wrong class from one that does not exist.
    if (GetDesigner()->FindComponent(name))
        throw Exception(Format("%s is no %s, so it cannot be the %s", name, PropDescription().TypeName,
                               PropDescription().Name));
    throw Exception(Format("There is no component named %s for %s", name, PropDescription().Name));
}

// Events

TPropertyAttributes TMethodProperty::GetAttributes() { return TPropertyEditor::GetAttributes() | ListAttributes; }

Ref<IEventInfo> TMethodProperty::GetEventInfo() { return EventInfoOf(PropDescription()); }

TStrings TMethodProperty::GetValues() {
    const auto& designer = GetDesigner();
    // The designer is handed the event's signature, so that it can offer the methods that suit it.
    return designer ? designer->GetMethods(GetEventInfo()) : TStrings{};
}

std::string TMethodProperty::NewMethodName() {
    const auto& designer = GetDesigner();
    const auto component = Supports<IDesignComponent>(GetComponent());
    // The designer derives the name from the first selected object and the event. An object that
    // is no component gets none, which ends in the exception below.
    std::string name = designer && component ? designer->GetMethodName(component, GetName()) : std::string();
    if (name.empty())
        throw Exception(Format("There is no name for a handler of %s", GetName()));
    return name;
}

void TMethodProperty::Edit() {
    const auto& designer = GetDesigner();
    if (!designer || GetObjects().empty())
        return;
    const auto current = CommonText();
    // An existing handler is only shown; neither the property nor the unit changes.
    if (current && !current->empty() && designer->MethodExists(*current))
        return designer->ShowMethod(*current);
    // An event that names a handler the unit has lost gets it back under that name.
    const bool named = current && IsValidIdent(*current);
    // The name that CreateMethod returns is the one stored and shown, since it need not be the one
    // asked for.
    const std::string name = designer->CreateMethod(named ? *current : NewMethodName(), GetEventInfo());
    SetText(name);
    designer->ShowMethod(name);
}

// Replaces the usual Normalize and store, because a typed name may also create or rename a method
// in the unit.
void TMethodProperty::SetValue(std::string_view value) {
    const std::string name = Trim(value);
    const auto& designer = GetDesigner();
    // Clearing the row detaches the event; nothing here removes the method itself.
    if (name.empty() || !designer)
        return SetText(name);
    if (!IsValidIdent(name))
        Refuse(value, "a valid method name");
    // The order of the cases matters: a name that already exists is attached, never renamed over.
    // Only a new name goes on to rename the current handler or, when there is no common one, to
    // create a method.
    if (designer->MethodExists(name)) {
        // Spelled as the unit spells it.
        const TStrings compatible = GetValues();
        const int index = IndexText(name, compatible);
        if (index < 0)
            throw Exception(Format("The method %s is not compatible with %s", name, GetName()));
        return SetText(compatible[index]);
    }
    const auto current = CommonText();
    // Objects with different handlers have no common value, so nothing is renamed for them and a
    // new method is created for all.
    if (current && !current->empty() && designer->MethodExists(*current)) {
        // The handler keeps its code under the new name, and every event that used it follows.
        designer->RenameMethod(*current, name);
        return SetText(name);
    }
    const std::string created = designer->CreateMethod(name, GetEventInfo());
    SetText(created);
    designer->ShowMethod(created);
}

}  // namespace dravel
