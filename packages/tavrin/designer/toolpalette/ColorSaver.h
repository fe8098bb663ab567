#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/IniFile.h"
#include "plugin-api/PaletteAPI.h"

namespace tavrin {

/// The colours of one category of a palette view, stored under the category's name.
struct TColorSavingItem {
    std::string CategoryName;
    TColor BaseColor = clNone;
    TColor GradientColor = clNone;
    TColor TextColor = clWindowText;

    /// The stored form: the object's properties in the binary form of a stored form, in hexadecimal.
    std::string Stored() const;
    /// False, and the item unchanged, when the text is no stored item.
    bool Load(const std::string& stored);
};

/// The colours that a palette view gave its categories, each new category taking the next colour set of the current
/// colour scheme. The scheme and the next set's index are kept in the settings at once; the categories' colours
/// only by SaveOptions, and only by a saver made to save them.
class TColorSaver {
public:
    TColorSaver(TCustomIniFile& iniFile, bool saveChanges = false);

    void LoadOptions();
    void SaveOptions();
    /// Takes the scheme stored last from the palette services: the first registered when the stored one is gone,
    /// none when none was stored.
    void LoadColorScheme();
    Ref<IOTAPaletteColorScheme> GetColorScheme();
    /// Null for none: categories then take the palette options' colours.
    void SetColorScheme(const Ref<IOTAPaletteColorScheme>& scheme);
    /// Gives the category the scheme's next colour set; null without a scheme.
    TColorSavingItem* NextColor(const std::string& categoryName);
    TColorSavingItem& AddColor(const std::string& name, TColor base, TColor gradient, TColor text);
    /// Names compare exactly.
    TColorSavingItem* FindColorFromName(const std::string& name);
    int GetCount() const { return static_cast<int>(FColors.size()); }
    TColorSavingItem& GetColor(int index) { return *FColors.at(index); }
    void Clear() { FColors.clear(); }

private:
    std::vector<std::unique_ptr<TColorSavingItem>> FColors;
    Ref<IOTAPaletteColorScheme> FColorScheme;
    int FSchemeIndex = 0;
    TCustomIniFile& FIniFile;
    bool FSaveChanges;
};

/// The Tool Palette's section of the settings, which keeps the scheme too.
inline constexpr char ToolFormSection[] = "ToolForm";
inline constexpr char CategoryColorsSection[] = "ToolForm\\Category Colors";
inline constexpr char LastColorSchemeValue[] = "Last Color Scheme";
inline constexpr char LastSchemeIndexValue[] = "Last Scheme Index";

}  // namespace tavrin
