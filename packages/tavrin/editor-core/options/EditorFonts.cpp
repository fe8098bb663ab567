/*
 * Builds the fonts that the editor draws with and the character cell into which they fit.
 * TEditorFont resolves a wanted name to an installed fixed-pitch family, hands it with the size
 * and the colour table to CreateFonts, and sends EvChange once the new record is in place. It
 * holds the colour table by reference, so a change there shows at the next SetNewFont.
 */
#include "tavrin/editor-core/options/EditorFonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <cmath>

#include "tavrin/editor-core/options/EditorTypes.h"
#include "tavrin/editor-core/options/EnvironmentSettings.h"
#include "ui/FontConfiguration.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

constexpr int MinFontSize = 5;

QFont WithStyles(const QFont& plain, TFontStyles styles) {
    QFont font = plain;
    font.setBold(styles.Has(TFontStyle::Bold));
    font.setItalic(styles.Has(TFontStyle::Italic));
    font.setUnderline(styles.Has(TFontStyle::Underline));
    return font;
}

/// The plain font in those styles where its face there is of fixed pitch too. Loads that face.
QFont Styled(const QFont& plain, TFontStyles styles) {
    const QFont font = WithStyles(plain, styles);
    const QFontMetricsF metrics(font);
    return qFuzzyCompare(metrics.horizontalAdvance('i'), metrics.horizontalAdvance('W')) ? font : plain;
}

/// Whether the table has text in that weight and slant, and if asked any underlined text.
bool UsesStyle(const TSyntaxAttributes& attributes, TFontStyles styles) {
    // Weight and slant are sought apart from the underline: bold underlined counts as used when
    // one attribute is bold and another is underlined, even if none is both.
    const auto anyHas = [&](TFontStyles wanted) {
        return std::ranges::any_of(attributes, [&](const auto& each) { return each.Modifier.HasAll(wanted); });
    };
    return anyHas(styles - TFontStyle::Underline) && anyHas(styles & TFontStyle::Underline);
}

bool IsFixedPitchFont(const QString& family) {
    return QFontDatabase::hasFamily(family) && QFontDatabase::isFixedPitch(family);
}

bool IsInstalledFixedPitchFont(const QString& family) {
    return IsInstalledFontFamily(FromQt(family)) && QFontDatabase::isFixedPitch(family);
}

/// The face asked for when it is installed, else the desktop's fixed font, else the default one.
std::string InstalledFontFor(std::string_view name) {
    if (const QString family = ToQt(name); IsInstalledFixedPitchFont(family))
        return FromQt(family);
    // QFontInfo gives the family that Qt really matched, which can differ from the one that was
    // asked for.
    if (const QString family = QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family();
        IsFixedPitchFont(family))
        return FromQt(family);
    if (IsInstalledFixedPitchFont(DefaultEditorFontName))
        return DefaultEditorFontName;
    if (const QString family = QFontInfo(QFont("monospace")).family(); IsFixedPitchFont(family))
        return FromQt(family);
    // Reached when the named candidates have failed, as the list costs a look at every family.
    if (FixedPitchFonts().empty())
        throw EEditorFontError("No fixed pitch fonts available for editor");
    return FixedPitchFonts().front();
}

}  // namespace

TEdFontRecord CreateFonts(const TSyntaxAttributes& attributes, std::string_view fontName, int size,
                          const QPaintDevice* device) {
    QFont plain(ToQt(fontName), size);
    plain.setStyleHint(QFont::Monospace);
    plain.setKerning(false);
    // Makes the advance of a character a whole number of pixels.
    plain.setHintingPreference(QFont::PreferFullHinting);
    // The copy takes the device's resolution, so the same point size is measured in that device's
    // pixels.
    if (device)
        plain = QFont(plain, device);

    TEdFontRecord record;
    // The cell grows to the largest measured face: a plain advance of 8 and a bold one of 9 give
    // cells 9 wide for both.
    for (size_t style = 0; style < record.StyleCount; ++style) {
        const auto styles = TFontStyles::FromBits(style);
        // The plain style is always measured: it is the cell's least.
        if (style != 0 && !UsesStyle(attributes, styles)) {
            record.Fonts[style] = WithStyles(plain, styles);
            continue;
        }
        record.Fonts[style] = Styled(plain, styles);
        const QFontMetricsF metrics(record.Fonts[style]);
        // A font with negative leading has a line spacing below its height, so the larger counts:
        // 15.2 and 14.8 give 16.
        const int height = static_cast<int>(std::ceil(std::max(metrics.height(), metrics.lineSpacing())));
        record.AttrCharWidth = std::max(record.AttrCharWidth, qRound(metrics.horizontalAdvance('M')));
        record.AttrCharHeight = std::max(record.AttrCharHeight, height);
        record.Ascent = std::max(record.Ascent, qRound(metrics.ascent()));
    }
    return record;
}

const TStrings& FixedPitchFonts() {
    // Gathered once for the run, so a font installed later is not listed until the next start.
    static const TStrings fonts = [] {
        TTextSet names;
        for (const QString& family : QFontDatabase::families())
            if (QFontDatabase::isFixedPitch(family) && !QFontDatabase::isPrivateFamily(family))
                names.insert(FromQt(family));
        return TStrings(names.begin(), names.end());
    }();
    return fonts;
}

// A size below 5 is raised to 5 here, whereas SetFontNameAndSize refuses it together with the
// name.
TEditorFont::TEditorFont(const TSyntaxAttributes& colors, std::string_view name, int size)
    : FEdColors(colors), FName(InstalledFontFor(name)), FSize(std::max(size, MinFontSize)) {
    SetNewFont();
}

bool TEditorFont::SetFontNameAndSize(std::string_view name, int size) {
    // Resolved before the comparison, so a missing font that falls back to the current one counts
    // as no change. If this throws, name and size are still the old ones.
    std::string installed = InstalledFontFor(name);
    if (size < MinFontSize || (installed == FName && size == FSize))
        return false;
    FName = std::move(installed);
    FSize = size;
    SetNewFont();
    return true;
}

void TEditorFont::SetNewFont() {
    FFontRecord = CreateFonts(FEdColors, FName, FSize);
    EvChange.Send();
}

}  // namespace tavrin
