/*
 * Keeps the colours of a palette view's categories and the place reached in the current colour
 * scheme. LoadOptions reads both from the settings, NextColor hands the scheme's sets out in turn
 * to new categories, and SaveOptions writes the items back. Each item is stored as the text of a
 * form object, turned to binary and then to hexadecimal; Load takes the same steps backwards.
 * NextColor does not load a scheme itself, so LoadOptions, LoadColorScheme, GetColorScheme or
 * SetColorScheme has to come first.
 */
#include "tavrin/designer/toolpalette/ColorSaver.h"

#include <sstream>

#include "base/Text.h"
#include "base/forms/FormStreams.h"
#include "tavrin/designer/palette/PalMgr.h"

namespace tavrin {
namespace {

// Only written, not checked: Load looks at the property lines alone.
constexpr char ItemClass[] = "TColorSavingItem";

/// A string of a stored form's text: quoted, with quotes doubled and control characters as numbers.
std::string Quoted(const std::string& text) {
    // The text it's becomes 'it''s', and a tab between a and b gives 'a'#9'b'. The bytes are taken
    // as unsigned, so those above 127 are not mistaken for control characters.
    std::string quoted;
    bool open = false;
    for (unsigned char c : text) {
        if (c < ' ') {
            if (open)
                quoted += '\'';
            open = false;
            quoted += '#' + std::to_string(c);
            continue;
        }
        if (!open)
            quoted += '\'';
        open = true;
        quoted += c;
        if (c == '\'')
            quoted += '\'';
    }
    // Closes a run that is still open, or writes a bare pair of quotes for an empty text. A text
    // that ends in a control character needs neither.
    if (open || quoted.empty())
        quoted += quoted.empty() ? "''" : "'";
    return quoted;
}

// The reverse of Quoted: quoted runs and # numbers may follow each other in any order. Null for a
// run with no closing quote, for a character outside quotes, and for a # without one to three
// digits.
std::optional<std::string> Unquoted(std::string_view text) {
    std::string result;
    size_t at = 0;
    while (at < text.size()) {
        if (text[at] == '\'') {
            for (++at;; ++at) {
                if (at >= text.size())
                    return std::nullopt;
                if (text[at] == '\'') {
                    // Two quotes in a row stand for one in the text; a single one ends the run.
                    if (at + 1 < text.size() && text[at + 1] == '\'') {
                        result += '\'';
                        ++at;
                        continue;
                    }
                    ++at;
                    break;
                }
                result += text[at];
            }
        } else if (text[at] == '#') {
            size_t end = ++at;
            while (end < text.size() && IsDigit(text[end]))
                ++end;
            if (end == at || end - at > 3)
                return std::nullopt;
            result += static_cast<char>(std::stoi(std::string(text.substr(at, end - at))));
            at = end;
        } else {
            return std::nullopt;
        }
    }
    return result;
}

}  // namespace

// One category's colours

std::string TColorSavingItem::Stored() const {
    // Colours are written as signed 32-bit numbers, so one with the top bit set comes out
    // negative: 0xFF000005 is stored as -16777211.
    const auto number = [](TColor color) { return std::to_string(static_cast<int32_t>(color)); };
    const std::string text = std::string("object ") + ItemClass + "\r\n  CategoryName = " + Quoted(CategoryName) +
                             "\r\n  BaseColor = " + number(BaseColor) + "\r\n  GradientColor = " +
                             number(GradientColor) + "\r\n  TextColor = " + number(TextColor) + "\r\nend\r\n";
    return BytesToHex(ObjectTextToBinary(text));
}

bool TColorSavingItem::Load(const std::string& stored) {
    const auto bytes = HexToBytes(stored);
    if (!bytes)
        return false;
    std::string text;
    try {
        text = ObjectBinaryToText(*bytes);
    } catch (const EFormError&) {
        return false;
    }
    // The properties are read into a copy that replaces the item only at the end, so a bad value
    // half way leaves the item as it was. A property that the text lacks keeps the value that the
    // item had.
    TColorSavingItem loaded = *this;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const std::string trimmed = Trim(line);
        // The first " = " divides the line, so a category called a = b still reads whole. Lines
        // without one, such as the object's first and last, are passed over.
        const auto equals = trimmed.find(" = ");
        if (equals == std::string::npos)
            continue;
        const std::string name = trimmed.substr(0, equals);
        const std::string value = trimmed.substr(equals + 3);
        if (SameText(name, "CategoryName")) {
            auto unquoted = Unquoted(value);
            if (!unquoted)
                return false;
            loaded.CategoryName = *unquoted;
            continue;
        }
        TColor* color = SameText(name, "BaseColor")       ? &loaded.BaseColor
                        : SameText(name, "GradientColor") ? &loaded.GradientColor
                        : SameText(name, "TextColor")     ? &loaded.TextColor
                                                          : nullptr;
        if (!color)
            continue;
        const auto number = TryStrToInt(value);
        if (!number)
            return false;
        *color = static_cast<TColor>(*number);
    }
    *this = std::move(loaded);
    return true;
}

// The colours of the categories

TColorSaver::TColorSaver(TCustomIniFile& iniFile, bool saveChanges) : FIniFile(iniFile), FSaveChanges(saveChanges) {}

void TColorSaver::LoadOptions() {
    FColorScheme = nullptr;
    // Frees the items, so pointers and references got from this saver before are no longer valid.
    Clear();
    for (const auto& name : FIniFile.ReadSection(CategoryColorsSection)) {
        // The entry's name and the default colours only fill in for properties that the stored
        // object lacks; a stored CategoryName takes over from the entry's name.
        auto item = std::make_unique<TColorSavingItem>(TColorSavingItem{name, clNone, clNone, clWindowText});
        // A value that cannot be read is skipped, and goes with the next save.
        if (item->Load(FIniFile.ReadString(CategoryColorsSection, name)) && !item->CategoryName.empty())
            FColors.push_back(std::move(item));
    }
    LoadColorScheme();
}

void TColorSaver::SaveOptions() {
    if (!FSaveChanges)
        return;
    // The section is emptied first, or categories that are no longer among the items would stay in
    // the settings.
    FIniFile.EraseSection(CategoryColorsSection);
    for (const auto& item : FColors)
        FIniFile.WriteString(CategoryColorsSection, item->CategoryName, item->Stored());
    FIniFile.WriteString(ToolFormSection, LastColorSchemeValue, FColorScheme ? FColorScheme->GetIDString() : "");
}

void TColorSaver::LoadColorScheme() {
    std::vector<Ref<IOTAPaletteColorScheme>> schemes;
    if (PaletteServices)
        schemes = PaletteServices->GetColorSchemes();
    const std::string id = FIniFile.ReadString(ToolFormSection, LastColorSchemeValue);
    FColorScheme = nullptr;
    FSchemeIndex = 0;
    if (id.empty() || schemes.empty())
        return;
    // The first registered of that id; the first registered of all when none has it.
    FColorScheme = schemes.front();
    for (const auto& scheme : schemes)
        if (scheme->GetIDString() == id) {
            FColorScheme = scheme;
            break;
        }
    // The stored index may come from a scheme with more sets: 7 is out of range for a scheme of 5,
    // and the count starts again at 0.
    FSchemeIndex = FIniFile.ReadInteger(ToolFormSection, LastSchemeIndexValue, 0);
    if (FSchemeIndex < 0 || FSchemeIndex >= FColorScheme->GetCount())
        FSchemeIndex = 0;
}

Ref<IOTAPaletteColorScheme> TColorSaver::GetColorScheme() {
    // Tried again on each call while there is no scheme, so one that is registered after the
    // options were loaded is still found.
    if (!FColorScheme)
        LoadColorScheme();
    return FColorScheme;
}

void TColorSaver::SetColorScheme(const Ref<IOTAPaletteColorScheme>& scheme) {
    // Written before the load, because LoadColorScheme finds the scheme by the id in the settings.
    // Categories that already have colours keep them.
    FIniFile.WriteString(ToolFormSection, LastColorSchemeValue, scheme ? scheme->GetIDString() : "");
    LoadColorScheme();
    // Two schemes may share an id: the one chosen is the one kept while the IDE runs.
    if (scheme && FColorScheme)
        FColorScheme = scheme;
}

// Makes a new item without looking for one of the same name; that look-up, through
// FindColorFromName, belongs before the call.
TColorSavingItem* TColorSaver::NextColor(const std::string& categoryName) {
    if (!FColorScheme || FColorScheme->GetCount() <= 0)
        return nullptr;
    const TOTAPaletteColorItem color = FColorScheme->GetColor(FSchemeIndex);
    TColorSavingItem& item = AddColor(categoryName, color.StartColor, color.EndColor, color.TextColor);
    // With 3 sets, the call that uses index 2 puts it back to 0. The new index is stored at once,
    // so the next load goes on from there even without SaveOptions.
    if (++FSchemeIndex >= FColorScheme->GetCount())
        FSchemeIndex = 0;
    FIniFile.WriteInteger(ToolFormSection, LastSchemeIndexValue, FSchemeIndex);
    return &item;
}

TColorSavingItem& TColorSaver::AddColor(const std::string& name, TColor base, TColor gradient, TColor text) {
    // Each item has its own allocation, so the reference stays good when the vector grows, until
    // Clear or LoadOptions.
    FColors.push_back(std::make_unique<TColorSavingItem>(TColorSavingItem{name, base, gradient, text}));
    return *FColors.back();
}

TColorSavingItem* TColorSaver::FindColorFromName(const std::string& name) {
    // Answers the first match in the order of adding; the saver still owns the item.
    for (const auto& item : FColors)
        if (item->CategoryName == name)
            return item.get();
    return nullptr;
}

}  // namespace tavrin
