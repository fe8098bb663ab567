#include <QComboBox>
#include <QSpinBox>

#include "base/Streams.h"
#include "controls/ColorBox.h"
#include "controls/PropertySheets.h"
#include "controls/TabSet.h"
#include "tavrin/editor-core/highlight/HighlightMgr.h"
#include "tavrin/editor-core/kernel/EdElisions.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor-core/kernel/EdTransfer.h"
#include "tavrin/editor-core/options/EditorFonts.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/editor/options/EditorPages.h"
#include "ui/Components.h"
#include "ui/Connect.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

/// The line flags of the marks in a sample.
constexpr std::pair<int TOTAPreviewLines::*, uint16_t> MarkFlags[] = {
    {&TOTAPreviewLines::InvalidBreakpoint, 0x0A},
    {&TOTAPreviewLines::CurrentInstruction, 0x01},
    {&TOTAPreviewLines::ValidBreakpoint, 0x22},
    {&TOTAPreviewLines::DisabledBreakpoint, 0x04},
    {&TOTAPreviewLines::Error, 0x10},
};

/// The list shows some elements under a longer name than the one they are stored under.
std::string_view ShownName(const TColorElement& element) {
    constexpr std::pair<TAttributeIndex, std::string_view> Longer[] = {
        {aiTags, "HTML/XML Tags"},
        {aiAttributeNames, "HTML/XML Attrib Names"},
        {aiAttributeValues, "HTML/XML Attrib Values"},
        {aiScripts, "HTML/XML Scripts"},
        {aiBraceHighlight, "Brace highlight"},
        {aiPreprocessor, "Preprocessor/Compiler Directive"},
    };
    const auto found =
        std::ranges::find(Longer, element.Attribute, &std::pair<TAttributeIndex, std::string_view>::first);
    return found == std::end(Longer) ? std::string_view(element.Name) : found->second;
}

/// The colour of a line that has those flags, which its highest mark gives: an invalid breakpoint is also a breakpoint.
int LineAttribute(int lineFlags) {
    constexpr std::pair<int, TAttributeIndex> ByFlag[] = {
        {0x10, aiErrorLine},    {0x08, aiInvalidBreak},   {0x04, aiDisabledBreak},
        {0x02, aiEnabledBreak}, {0x01, aiExecutionPoint},
    };
    for (const auto& [flag, attribute] : ByFlag)
        if (lineFlags & flag)
            return attribute;
    return 0;
}

void FillWithSample(TEkView& view, const Ref<IOTAHighlighter>& highlighter) {
    const auto preview = As<IOTAHighlighterPreview>(highlighter);
    ClearAllElisions(view);
    TMemoryStream text(preview->GetSampleText());
    ReadFromStream(view, text);
    SetSyntaxHilighter(view,
                       As<THighlightManager>(QuorvelIDEServices)->GetSyntaxLangFromID(highlighter->GetIDString()));

    const TOTAPreviewLines marked = preview->GetMarkedLines();
    for (const auto& [line, flags] : MarkFlags)
        if (marked.*line > 0)
            SetLineFlag(view, marked.*line, flags);
    if (const auto folds = Supports<IOTAElisionPreview>(preview))
        for (const auto& [block, folded] :
             {std::pair(folds->GetElidableBlock(), false), {folds->GetElidedBlock(), true}})
            AddElisionBlock(view, {block.StartCol, block.StartLine}, {block.EndCol, block.EndLine},
                            {0, block.Description}, folded);
    const TOTAPreviewBlock block = preview->GetBlock();
    HomeCursor(view);
    SetMarkedRange(view, {false, {block.StartCol - 1, block.StartLine}, {block.EndCol - 1, block.EndLine}});
    UnHideBlock(view);
}

using K = TControlKind;
constexpr TDescribedControl ColorControls[] = {
    {K::Label, "", "Color &scheme:", "", "ColorSpeedSetting"},
    {K::Label, "", "&Element:", "", "ElementList"},
    {K::Group, "gbTextAttributes", "Text attributes"},
    {K::CheckBox, "Bold", "&Bold", "gbTextAttributes"},
    {K::CheckBox, "Italic", "&Italic", "gbTextAttributes"},
    {K::CheckBox, "Underline", "&Underline", "gbTextAttributes"},
    {K::Group, "gbUseDefaults", "Use defaults for"},
    {K::CheckBox, "DefaultFore", "&Foreground", "gbUseDefaults"},
    {K::CheckBox, "DefaultBack", "Back&ground", "gbUseDefaults"},
    {K::Label, "", "F&oreground color:", "", "clrbxForeground"},
    {K::Label, "", "B&ackground color:", "", "clrbxBackground"},
};
constexpr TPageDescription ColorPage{"TEditorColor", "Color", EditorOptionsArea, 1950, ColorControls};

/// Edits a copy of the colours, which a sample editor shows.
class TEditorColor : public TPropertySheet {
public:
    TEditorColor() : TPropertySheet(ColorPage) {
        const TPageDescription& d = ColorPage;
        for (const TColorElement& element : ColorElements())
            FElements->addItem(ToQt(ShownName(element)));
        SetBody(Column{Form{{FieldLabel(d, "ColorSpeedSetting"), FScheme}, {FieldLabel(d, "ElementList"), FElements}},
                       Row{Group(d, "gbTextAttributes", Column{FStyles[0], FStyles[1], FStyles[2]}),
                           Group(d, "gbUseDefaults", Column{FSides[0].UseDefault, FSides[1].UseDefault, Stretch()}),
                           Stretch(Column{FieldLabel(d, "clrbxForeground"), FSides[0].Choose,
                                          FieldLabel(d, "clrbxBackground"), FSides[1].Choose})},
                       Stretch(Tight(Column{FPreviews, Stretch(FSample)}))});
        SetUpSample();
        ShowElement();

        OnChange({FElements}, [this] { ShowElement(); });
        OnChange({FScheme}, [this] {
            FColors = GetColorSpeedSettingRecord(static_cast<TColorSpeedSetting>(FScheme->currentIndex()));
            Changed();
        });
        for (int style = 0; style < std::ssize(FStyles); ++style)
            Connect(FStyles[style], &QCheckBox::clicked, this, [this, style](bool on) {
                Attribute().Modifier.Set(static_cast<TFontStyle>(style), on);
                Changed();
            });
        for (const TSide& side : FSides) {
            side.Choose->OnChange = [this, &side](TColor color) { ChooseColor(side, color); };
            Connect(side.UseDefault, &QCheckBox::clicked, this, [this, &side](bool on) {
                Attribute().*side.IsDefault = on;
                Changed();
            });
        }
        OnShow.Add([this] { FollowDisplayPage(); });
        OnAccept([this] { Save(); });
    }

    ~TEditorColor() override { delete FSample; }  // It points at the view, the font and the colours.

private:
    /// The foreground or the background.
    struct TSide {
        TColor TSyntaxAttribute::* Color;
        bool TSyntaxAttribute::* IsDefault;
        QCheckBox* UseDefault;
        TColorBox* Choose;
    };

    const TColorElement& Element() const { return ColorElements()[FElements->currentIndex()]; }
    TSyntaxAttribute& Attribute() { return FColors[Element().Attribute]; }

    void SetUpSample() {
        FSample->ViewOptions().SetColors(FColors);
        FSample->ViewOptions().SetFonts(FFont.FontRecord());
        FSample->SetEditView(FView.get());
        FSample->SetReadOnly(true);
        FSample->setFocusPolicy(Qt::ClickFocus);
        FSample->setMinimumHeight(10 * fontMetrics().height());
        FSample->OnClick.Add(this, [this] {
            const auto [element, lineFlags] = FSample->PageState().AttributeAtCursor(false, true, true);
            FElements->setCurrentIndex(std::max(AttributeToElement(std::max(element, LineAttribute(lineFlags))), 0));
        });

        const auto highlighters = As<THighlightManager>(QuorvelIDEServices);
        for (int index = 0; index < highlighters->GetHighlighterCount(); ++index) {
            const auto highlighter = highlighters->GetHighlighter(index);
            if (const auto preview = Supports<IOTAHighlighterPreview>(highlighter)) {
                FPreviews->AddTab(preview->GetDisplayName());
                FHighlighters.push_back(highlighter);
            }
        }
        Connect(FPreviews, &QTabBar::currentChanged, this, &TEditorColor::ShowSample);
        ShowSample(0);
    }

    void ShowSample(int index) {
        FSample->SetReadOnly(false);
        FillWithSample(FView->EkView, FHighlighters.at(index));
        FSample->SetReadOnly(true);
        FSample->RefreshAll();
    }

    void ShowElement() {
        for (int style = 0; style < std::ssize(FStyles); ++style) {
            FStyles[style]->setEnabled(!Element().ColorOnly);
            FStyles[style]->setChecked(!Element().ColorOnly &&
                                       Attribute().Modifier.Has(static_cast<TFontStyle>(style)));
        }
        for (const TSide& side : FSides) {
            const bool isDefault = Attribute().*side.IsDefault;
            side.Choose->SetColor(isDefault ? clDefault : Attribute().*side.Color);
            side.UseDefault->setChecked(isDefault);
        }
    }

    /// The default item sets the default flag and keeps the explicit colour for when the flag is cleared.
    void ChooseColor(const TSide& side, TColor color) {
        Attribute().*side.IsDefault = color == clDefault;
        if (color != clDefault)
            Attribute().*side.Color = color;
        Changed();
    }

    void Changed() {
        FFont.SetNewFont();
        FSample->ViewOptions().SetFonts(FFont.FontRecord());
        FSample->ViewOptions().SetColors(FColors);
        FSample->RefreshAll();
        ShowElement();
    }

    /// The sample is in the font that the dialog's Display page shows, which is applied only with the dialog.
    void FollowDisplayPage() {
        const auto* name = FindComponent<QComboBox>(window(), "FontName");
        const auto* size = FindComponent<QSpinBox>(window(), "FontSize");
        if (name && size && FFont.SetFontNameAndSize(FromQt(name->currentText()), size->value())) {
            FSample->ViewOptions().SetFonts(FFont.FontRecord());
            FSample->RefreshAll();
        }
    }

    void Save() {
        if (FColors == FOptions.GetEdColors())
            return;
        FOptions.SetColorAttributes(FColors);
        FOptions.ColorSpeedSetting.SetValue(FScheme->currentIndex());
        FOptions.EditorAttributes.SavePropValues();
    }

    TEnvironmentOptions& FOptions = EnvironmentOptions();
    TSyntaxAttributes FColors = FOptions.GetEdColors();
    TEditorFont FFont{FColors, FOptions.EditorFont.Value(), FOptions.FontSize.Value()};
    Owned<TEditView> FView = NewOwned<TEditView>(nullptr, nullptr);
    std::vector<Ref<IOTAHighlighter>> FHighlighters;

    QComboBox* FScheme =
        ComboBox("ColorSpeedSetting", {"Defaults", "Classic", "Twilight", "Ocean", "Visual Studio (TM)"},
                 FOptions.ColorSpeedSetting.Value());
    QComboBox* FElements = ComboBox("ElementList");
    /// In the order of TFontStyle.
    QCheckBox* FStyles[3] = {CheckBox(ColorPage, "Bold"), CheckBox(ColorPage, "Italic"),
                             CheckBox(ColorPage, "Underline")};
    const TSide FSides[2] = {
        {&TSyntaxAttribute::ForegroundColor, &TSyntaxAttribute::DefaultFG, CheckBox(ColorPage, "DefaultFore"),
         new TColorBox("clrbxForeground", {.DefaultColor = clWindowText})},
        {&TSyntaxAttribute::BackgroundColor, &TSyntaxAttribute::DefaultBG, CheckBox(ColorPage, "DefaultBack"),
         new TColorBox("clrbxBackground", {.DefaultColor = clWindow})},
    };
    TTabSet* FPreviews = new TTabSet("tbsetPreviews");
    TCustomEditControl* FSample = Named<TCustomEditControl>("ColorSample");
};

}  // namespace

void RegisterEditorColorPage() {
    RegisterPropertySheetClass<TEditorColor>(ColorPage);
}

}  // namespace tavrin
