/*
 * Builds the options page for code insight and ties its controls to the environment options, one
 * source file type at a time. Choosing a type in the combo box sets the key index of the option
 * set, and the page then shows the values of that type and hides the controls that the type lacks.
 * The base class handles the list of types, the key index and the closing of the page, while the
 * derived class creates, lays out and enables the controls. The derived constructor has to fill
 * the list last, because doing so already selects a type and touches the controls. The two free
 * functions on names and visibility depend on the same display names.
 */
#include "tavrin/insight/options/CodeInsightOptions.h"

#include <QLabel>
#include <QSlider>
#include <algorithm>

#include "base/Text.h"
#include "controls/PropControls.h"
#include "controls/PropSets.h"
#include "controls/PropertySheets.h"
#include "plugin-api/CodeInsight.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "ui/Components.h"
#include "ui/Connect.h"
#include "ui/Layout.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

// GetCodeMgrName cuts this off a manager's option set name to get the name that the user sees.
constexpr std::string_view ManagerPrefix = "Quorvel.EditOptions.";
constexpr std::string_view StyleSheetName = "StyleSheet";
constexpr char PageClassName[] = "TCodeInsightOptionsPg";

/// The controls that some source file types lack, and who lacks them.
struct TVisibilityRule {
    std::string_view Control;
    // PascalOnly decides alone: when it is set, the other three flags are not looked at.
    bool HiddenForC, HiddenForHtml, HiddenForStyleSheet, PascalOnly;
};

// A control without a row here shows for every type. The names have to equal the object names of
// the controls, since the page finds them by that name. As an example, cbEnableErrorInsight is
// hidden for C/C++ and for style sheets but shows for HTML and Pascal.
constexpr TVisibilityRule VisibilityRules[] = {
    {"cbEnableErrorInsight", true, false, true, false},
    {"cbCodeCompleteAutoParens", false, true, true, false},
    {"cbCodeParameters", false, true, true, false},
    {"cbEvalHints", false, true, true, false},
    {"cbDeclInfo", false, true, true, false},
    {"chkbxEnableAutoCompletion", false, true, true, false},
    {"cmbbxBlockWrapStyle", false, true, true, false},
    {"cbCodeCompleteAutoInvoke", false, false, false, true},
    {"cbCodeCompleteHistory", false, false, false, true},
    {"cbCodeCompleteShowReservedWords", false, false, false, true},
    {"cbToolTipHelpInsight", true, true, true, false},
};

using K = TControlKind;
// Check looks up the caption of a check box here by its name, so a new check box needs a row as
// well as a member. A label's last entry names the control that it belongs to; the delay's label
// has no name of its own and is fetched through that control.
constexpr TDescribedControl CodeInsightControls[] = {
    {K::Label, "Label1", "&Source file type:", "", "CodeInsightManagerCombo"},
    {K::CheckBox, "pcbColors", "Use editor &font"},
    {K::Group, "gbAutomaticFeatures", " Automatic features "},
    {K::CheckBox, "cbCodeCompletion", "&Code completion", "gbAutomaticFeatures"},
    {K::CheckBox, "cbCodeCompleteAutoInvoke", "Auto in&voke", "gbAutomaticFeatures"},
    {K::CheckBox, "cbCodeCompleteAutoParens", "&Auto parenthesis", "gbAutomaticFeatures"},
    {K::CheckBox, "cbCodeCompleteHistory", "Histo&ry", "gbAutomaticFeatures"},
    {K::CheckBox, "cbCodeCompleteShowReservedWords", "Show reserved &words", "gbAutomaticFeatures"},
    {K::CheckBox, "cbCodeParameters", "Code para&meters", "gbAutomaticFeatures"},
    {K::CheckBox, "cbEvalHints", "Tooltip e&xpression evaluation", "gbAutomaticFeatures"},
    {K::CheckBox, "cbDeclInfo", "Tooltip symb&ol insight", "gbAutomaticFeatures"},
    {K::CheckBox, "cbToolTipHelpInsight", "Tooltip &help insight", "gbAutomaticFeatures"},
    {K::CheckBox, "chkbxEnableAutoCompletion", "&Block completion", "gbAutomaticFeatures"},
    {K::CheckBox, "cbEnableErrorInsight", "&Error insight", "gbAutomaticFeatures"},
    {K::CheckBox, "chkbxEnableAutoTemplates", "Code &template completion", "gbAutomaticFeatures"},
    {K::CheckBox, "chkbxAutoTemplates", "A&uto complete", "gbAutomaticFeatures"},
    {K::CheckBox, "chkbxTemplateHints", "Hi&nts", "gbAutomaticFeatures"},
    {K::Label, "", "&Delay:", "gbAutomaticFeatures", "DelayAmount"},
    // The marks under the delay's slider.
    {K::Label, "lblNone", "None", "gbAutomaticFeatures"},
    {K::Label, "lblLow", "Low", "gbAutomaticFeatures"},
    {K::Label, "lblMedium", "Medium", "gbAutomaticFeatures"},
    {K::Label, "lblHigh", "High", "gbAutomaticFeatures"},
};
constexpr TPageDescription CodeInsightPage{PageClassName, "Code Insight", "Editor Options", 2080, CodeInsightControls};

/// The base of the code-insight pages: the choice of the source file type, whose values all bound controls then show.
/// The code-insight option set keeps one row of values for each type; OK saves them all.
class TCodeInsightOptions : public TPropertySheet {
public:
    // The key index is remembered here, before filling the combo box can change it, so that
    // closing the page can put it back.
    explicit TCodeInsightOptions(const TPageDescription& description)
        : TPropertySheet(description), Label1(Label(description, "Label1")), FOldKeyIndex(Options().KeyIndex()) {
        // The activated signal comes only from a choice by the user. A change of the index made in
        // code does not send it, which is why PropertySheetCreate calls the handler itself.
        Connect(CodeInsightManagerCombo, &QComboBox::activated, this, [this] { CodeInsightManagerComboSelect(); });
        On<TCloseMessage>([this](TCloseMessage& message) { CodeInsightOptionsBroadcast(message.Accepted); });
    }

protected:
    static TRegistryPropSet& Options() { return EnvironmentOptions().CodeInsight; }

    /// Lists the source file types; the derived page calls it once it is laid out.
    void PropertySheetCreate() {
        FOptionsSaved = false;
        // Without managers the page edits the values that every source file type shares.
        TStrings managers;
        if (const Ref<IOTACodeInsightServices> services = Service<IOTACodeInsightServices>())
            for (int index = 0; index < services->GetCodeInsightManagerCount(); ++index)
                if (const Ref<IOTACodeInsightManager> manager = services->GetCodeInsightManager(index))
                    managers.push_back(manager->GetOptionSetName());
        // An item's position in the combo box is later used as the key index, so the list has to
        // keep the order of the managers; sorting it would pair types with the values of others.
        for (const auto& identifier : managers)
            if (const std::string name = GetCodeMgrName(identifier); !name.empty())
                CodeInsightManagerCombo->addItem(ToQt(name));
        // With no type to choose, the key index stays as it was and the handler does not run, so
        // no control is hidden.
        if (managers.empty())
            return;
        CodeInsightManagerCombo->setCurrentIndex(Options().KeyIndex());
        // An index that fits no item, such as -1, leaves the combo box without a selection; the
        // first type is taken then.
        if (CodeInsightManagerCombo->currentIndex() < 0)
            CodeInsightManagerCombo->setCurrentIndex(0);
        // A virtual call from a constructor reaches only the classes built so far. It gets to the
        // derived page's version because that page calls this method from its own constructor,
        // when its controls exist.
        CodeInsightManagerComboSelect();
    }

    virtual void CodeInsightManagerComboSelect() { Options().SetKeyIndex(CodeInsightManagerCombo->currentIndex()); }

    std::string SelectedTypeName() const { return FromQt(CodeInsightManagerCombo->currentText()); }

    QLabel* Label1;
    QComboBox* CodeInsightManagerCombo = ComboBox("CodeInsightManagerCombo");

private:
    void CodeInsightOptionsBroadcast(bool accepted) {
        // Once the values are saved, a further close message does nothing. A cancelled close does
        // not set the flag, so a later message is still handled.
        if (FOptionsSaved)
            return;
        if (accepted) {
            FOptionsSaved = true;
            // The save must not run with the index of the type last chosen on the page, so the
            // index is changed before it. The order of these two calls matters.
            Options().SetKeyIndex(-1);
            Options().SavePropValues();
        }
        // Runs after OK and after Cancel alike, so the type picked on the page does not remain the
        // current one for the rest of the program. On Cancel this is all that happens here.
        Options().SetKeyIndex(FOldKeyIndex);
    }

    bool FOptionsSaved = false;
    int FOldKeyIndex;
};

// The name serves twice: as the key to the caption and as the object name under which the
// visibility rules find the box. No parent is given here.
QCheckBox* Check(std::string_view name, TBooleanPropField& field) {
    return new TPropCheckBox(name, CodeInsightPage.CaptionOf(name), field);
}

class TCodeInsightOptionsPg : public TCodeInsightOptions {
public:
    // The controls already exist when this body starts, because the initializers of the members
    // below run first, after the base constructor.
    TCodeInsightOptionsPg() : TCodeInsightOptions(CodeInsightPage) {
        const TPageDescription& d = CodeInsightPage;
        setMinimumSize(440, 320);
        pcbColors->setToolTip("Use the same font face and font size as your current editor settings");
        // Four steps for the four marks below the slider, from 1 at "None" to 4 at "High". The
        // range has to be set before valueChanged is connected: it moves the slider from its
        // initial 0 to 1, and a connected handler would store that 1 as the delay.
        DelayAmount->setRange(1, 4);
        DelayAmount->setPageStep(1);
        DelayAmount->setTickPosition(QSlider::TicksBelow);
        const Column left{cbCodeCompletion,
                          Indent(Column{cbCodeCompleteAutoInvoke, cbCodeCompleteAutoParens, cbCodeCompleteHistory,
                                        cbCodeCompleteShowReservedWords}),
                          cbCodeParameters,
                          cbEvalHints,
                          cbDeclInfo,
                          cbToolTipHelpInsight,
                          Stretch()};
        const Column right{chkbxEnableAutoCompletion,
                           Indent(cmbbxBlockWrapStyle),
                           cbEnableErrorInsight,
                           chkbxEnableAutoTemplates,
                           Indent(Column{chkbxAutoTemplates, chkbxTemplateHints}),
                           Stretch()};
        const Column delay{DelayAmount, Row{Label(d, "lblNone"), Stretch(), Label(d, "lblLow"), Stretch(),
                                            Label(d, "lblMedium"), Stretch(), Label(d, "lblHigh")}};
        SetBody(Column{
            Row{Label1, Stretch(CodeInsightManagerCombo), pcbColors},
            Group(d, "gbAutomaticFeatures", Column{Row{left, right}, Form{{FieldLabel(d, "DelayAmount"), delay}}}),
            Stretch()});

        Connect(DelayAmount, &QSlider::valueChanged, this, [this] { DelayAmountChange(); });
        Connect(cbCodeCompletion, &QCheckBox::toggled, this, [this] { cbCodeCompletionClick(); });
        Connect(chkbxEnableAutoCompletion, &QCheckBox::toggled, this, [this] { chkbxEnableAutoCompletionClick(); });
        Connect(chkbxEnableAutoTemplates, &QCheckBox::toggled, this, [this] { chkbxEnableAutoTemplatesClick(); });

        // The handler is connected by now, so if the slider moves, the value it takes is stored
        // again. A stored value outside 1 to 4 is clamped by the slider: 9 would become 4.
        DelayAmount->setValue(EnvironmentOptions().CodeCompleteDelay.Value());
        // The toggled signal comes only when a box changes, so the three handlers are called once
        // by hand to give the dependent controls their first state.
        cbCodeCompletionClick();
        chkbxEnableAutoTemplatesClick();
        chkbxEnableAutoCompletionClick();
        // Has to stay last: it can select a type, and the handler for that looks for controls that
        // must already be placed on the page.
        PropertySheetCreate();
    }

private:
    // The slider is a plain QSlider and not a bound control, so its value is carried by hand in
    // both directions: to the option here, and back to the slider in the constructor and on a
    // change of type.
    void DelayAmountChange() { EnvironmentOptions().CodeCompleteDelay.Set(DelayAmount->value()); }

    /// Unchecking a feature keeps the values of its sub-options.
    void cbCodeCompletionClick() {
        for (QWidget* option : {cbCodeCompleteAutoParens, cbCodeCompleteAutoInvoke, cbCodeCompleteHistory,
                                cbCodeCompleteShowReservedWords})
            option->setEnabled(cbCodeCompletion->isChecked());
    }
    void chkbxEnableAutoCompletionClick() { cmbbxBlockWrapStyle->setEnabled(chkbxEnableAutoCompletion->isChecked()); }
    void chkbxEnableAutoTemplatesClick() {
        for (QWidget* option : {chkbxAutoTemplates, chkbxTemplateHints})
            option->setEnabled(chkbxEnableAutoTemplates->isChecked());
    }

    void CodeInsightManagerComboSelect() override {
        // The base version goes first because it switches the key index; the options read below
        // should be those of the newly chosen type.
        TCodeInsightOptions::CodeInsightManagerComboSelect();
        const std::string type = SelectedTypeName();
        for (const auto& rule : VisibilityRules)
            if (auto* control = findChild<QWidget*>(ToQt(rule.Control)))
                control->setVisible(CodeInsightControlVisible(rule.Control, type));
        auto& o = EnvironmentOptions();
        DelayAmount->setValue(o.CodeCompleteDelay.Value());
        cmbbxBlockWrapStyle->setCurrentIndex(o.CodeInsightBlockWrapStyle.Value());
        // Reads the option itself and not the check box, so the result does not depend on whether
        // the box has already followed the change of type.
        for (QWidget* option : {chkbxAutoTemplates, chkbxTemplateHints})
            option->setEnabled(o.CodeInsightCodeTemplates.Value());
    }

    TEnvironmentOptions& O() const { return EnvironmentOptions(); }

    QCheckBox* cbCodeCompletion = Check("cbCodeCompletion", O().CodeCompletion);
    QCheckBox* cbCodeCompleteAutoInvoke = Check("cbCodeCompleteAutoInvoke", O().CodeInsightAutoInvoke);
    QCheckBox* cbCodeCompleteAutoParens = Check("cbCodeCompleteAutoParens", O().CodeCompleteAutoParens);
    QCheckBox* cbCodeCompleteHistory = Check("cbCodeCompleteHistory", O().CodeInsightHistory);
    QCheckBox* cbCodeCompleteShowReservedWords =
        Check("cbCodeCompleteShowReservedWords", O().CodeInsightShowReservedWords);
    QCheckBox* cbCodeParameters = Check("cbCodeParameters", O().CodeParameters);
    QCheckBox* cbEvalHints = Check("cbEvalHints", O().ToolTipWatches);
    QCheckBox* cbDeclInfo = Check("cbDeclInfo", O().DeclarationInformation);
    QCheckBox* cbToolTipHelpInsight = Check("cbToolTipHelpInsight", O().CodeInsightHelpInsight);
    QCheckBox* chkbxEnableAutoCompletion = Check("chkbxEnableAutoCompletion", O().CodeInsightAutoBlockCompletion);
    TPropComboBox* cmbbxBlockWrapStyle = new TPropComboBox("cmbbxBlockWrapStyle", &O().CodeInsightBlockWrapStyle);
    QCheckBox* cbEnableErrorInsight = Check("cbEnableErrorInsight", O().EditorOptionsErrorInsight);
    QCheckBox* chkbxEnableAutoTemplates = Check("chkbxEnableAutoTemplates", O().CodeInsightCodeTemplates);
    QCheckBox* chkbxAutoTemplates = Check("chkbxAutoTemplates", O().CodeInsightAutoCompleteTemplates);
    QCheckBox* chkbxTemplateHints = Check("chkbxTemplateHints", O().CodeInsightSyncEditHints);
    QCheckBox* pcbColors = Check("pcbColors", O().CodeInsightUseEditorFontPropField);
    QSlider* DelayAmount = Named<QSlider>("DelayAmount", Qt::Horizontal);
};

}  // namespace

// The result is both the text in the combo box and the name that CodeInsightControlVisible
// compares, so the two must change together. The prefix followed by "C" gives "C/C++", the prefix
// followed by "Pascal" gives "Pascal", and an identifier without the prefix is kept, apart from
// the same renaming of "C".
std::string GetCodeMgrName(std::string_view identifier) {
    if (identifier.starts_with(ManagerPrefix))
        identifier.remove_prefix(ManagerPrefix.size());
    if (SameText(identifier, "C"))
        return "C/C++";
    return std::string(identifier);
}

// Display names are compared exactly, with case. For "HTML", cbEvalHints is hidden by its flag,
// and cbCodeCompleteHistory is hidden because it is for Pascal only, although its HTML flag is
// false. A type that no flag covers loses just the controls meant for Pascal.
bool CodeInsightControlVisible(std::string_view control, std::string_view displayName) {
    const auto rule = std::ranges::find(VisibilityRules, control, &TVisibilityRule::Control);
    if (rule == std::end(VisibilityRules))
        return true;
    if (rule->PascalOnly)
        return displayName == "Pascal";
    return !(rule->HiddenForC && displayName == "C/C++") && !(rule->HiddenForHtml && displayName == "HTML") &&
           !(rule->HiddenForStyleSheet && displayName == StyleSheetName);
}

void RegisterCodeInsightOptionsPage() {
    RegisterPropertySheetClass<TCodeInsightOptionsPg>(CodeInsightPage);
}

// Removes the page by the same class name that its description carries, so both have to use the
// one constant.
void UnregisterCodeInsightOptionsPage() {
    UnregisterPropertySheetClass(PageClassName);
}

}  // namespace tavrin
