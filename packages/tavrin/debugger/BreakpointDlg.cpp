/*
 * Shows one modal dialog for source, address and data breakpoints and turns what the user entered
 * back into breakpoint data. The three Show functions at the end build a TBreakpointDialog, run
 * it, and read its result and fields only when it was accepted. The constructor fills the boxes
 * from the given properties, and OK passes through the checks in ValidContents before the dialog
 * may close. An address is checked through a callback that may answer at once or later, so closing
 * can be put off until the answer arrives. Accepted entries go into the history lists of the
 * environment options, which fill the boxes next time.
 */
#include "tavrin/debugger/BreakpointDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "base/Text.h"
#include "plugin-api/DebugManager.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/services/ui/Verify.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "ui/Layout.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

// Fills the frames box when the breakpoint has no positive frame count, so that choosing a partial
// stack starts from a usable number.
constexpr int DefaultFrames = 5;

THistoryManager& History() {
    return EnvironmentOptions().HistoryLists;
}

/// A combo box that offers what was typed into it before.
QComboBox* HistoryBox(std::string_view name, std::string_view list, std::string_view text = {}) {
    // The list name stays with the box as a property, so that RecordHistory can write the text
    // back to the list it came from. Several boxes may share one list, as the three group boxes
    // do.
    QComboBox* box = EditableComboBox(name, History().GetHistoryList(list), text);
    box->setProperty("HistoryList", ToQt(list));
    return box;
}

std::string TextOf(const QComboBox* box) {
    return FromQt(box->currentText());
}

// Surrounding blanks are ignored and text that is not a number gives 0: " 12 " becomes 12, "abc"
// becomes 0. Where 0 is not acceptable, ValidContents has to refuse the text first.
int IntegerOf(const QComboBox* box) {
    return StrToIntDef(Trim(TextOf(box)), 0);
}

/// The threads of every process, by name or else by number.
TStrings ThreadNames() {
    TStrings names;
    for (const auto& process : DebuggerManagerServices->GetProcesses())
        for (const auto& thread : process->GetThreads()) {
            const std::string name = thread->GetThreadName();
            names.push_back(name.empty() ? std::to_string(thread->GetOSThreadID()) : name);
        }
    return names;
}

/// A combo box whose list is made anew each time it drops down.
class TThreadBox : public QComboBox {
public:
    TThreadBox() {
        setEditable(true);
    }
    void showPopup() override {
        // Clearing and refilling an editable combo box changes its edit text, so what the user
        // typed is saved first and put back before the list opens.
        const QString text = currentText();
        clear();
        for (const std::string& name : ThreadNames())
            addItem(ToQt(name));
        setEditText(text);
        QComboBox::showPopup();
    }
};

/// What the dialog's key is: a file and line, a code address, or the memory of a data breakpoint.
enum class TBreakpointKind { Source, Address, Data };

// The kind is fixed at construction, and the pointers follow from it: FAddress exists for address
// and data breakpoints, FLength for data breakpoints only. The other methods test these pointers
// for null, so a new key field needs the same care.
class TBreakpointDialog : public TDialog {
public:
    /// With `validAddress` the breakpoint is at a code address; with `length` it watches memory; else it is at a file
    /// and line.
    TBreakpointDialog(const TBreakpointData& data, TBreakpointDialogMode mode,
                      const TAddressValidator* validAddress = nullptr, std::optional<uint32_t> length = {});

    std::string AddressText() const { return FAddress ? TextOf(FAddress) : std::string(); }
    // Without a length box the answer is 1.
    uint32_t Length() const { return FLength ? static_cast<uint32_t>(IntegerOf(FLength)) : 1; }

    TBreakpointData Data() const;
    TBreakpointDialogResult Result() const {
        // When modifying, keeping the existing breakpoint means that the entries describe a
        // further one, hence Add. In the other modes FKeepExisting is hidden and has no say;
        // Locked gives Change.
        if (FMode == TBreakpointDialogMode::Modify)
            return FKeepExisting->isChecked() ? TBreakpointDialogResult::Add : TBreakpointDialogResult::Change;
        return FMode == TBreakpointDialogMode::Add ? TBreakpointDialogResult::Add : TBreakpointDialogResult::Change;
    }

private:
    // Only OK is subject to the checks. Cancel gets through with invalid entries, and also while
    // an address is still being checked.
    bool CloseQuery(TModalResult result) override { return result != Ok || ValidContents(); }
    bool ValidContents();
    /// Whether the address typed is the one last found valid; if not it is checked, and the dialog closes once
    /// the answer says that it is.
    bool ValidAddress();
    void RecordHistory();
    void SetActionsShown(bool shown);
    void EnableControls();

    TBreakpointDialogMode FMode;
    TBreakpointKind FKind;
    // Not owned, and null unless the breakpoint is at a code address. The validator must outlive
    // the dialog, which holds because ShowAddressBreakpointDialog keeps its reference while the
    // dialog runs.
    const TAddressValidator* FValidAddress;
    QComboBox* FAddress = nullptr;
    QComboBox* FLength = nullptr;
    // Created for every kind, even where FFileName and FLine are not shown, so Data() can read
    // them all without null tests.
    QComboBox *FFileName, *FLine, *FCondition, *FPassCount, *FGroup, *FLogMessage, *FEvalExpression, *FEnableGroup,
        *FDisableGroup, *FFrames;
    QComboBox* FThread = new TThreadBox;
    // FActions is set only later, in the constructor body. The lambda may name it here because it
    // reads the member when the button is clicked.
    QPushButton* FAdvanced = Button("AdvancedButton", "&Advanced >>", [this] { SetActionsShown(!FActions->isVisible()); });
    QCheckBox* FBreak = CheckBox("cbBreak", "&Break");
    QCheckBox* FIgnoreExceptions = CheckBox("cbIgnoreExceptions", "&Ignore subsequent exceptions");
    QCheckBox* FHandleExceptions = CheckBox("cbHandleExceptions", "Handle subsequent e&xceptions");
    QCheckBox* FLogResult = CheckBox("cbLogResult", "Log &result");
    QCheckBox* FLogCallStack = CheckBox("cbLogCallStack", "Log call s&tack");
    QRadioButton* FEntireStack = RadioButton("rbEntireStack", "&Entire stack", true);
    QRadioButton* FPartialStack = RadioButton("rbPartialStack", "Partial stac&k");
    QCheckBox* FKeepExisting = CheckBox("CBKeepExistingBP", "&Keep existing Breakpoint");
    QGroupBox* FActions;
    /// The address text last found valid, and whether one is being checked.
    std::optional<std::string> FValidText;
    bool FChecking = false;
};

namespace {

std::string_view DialogCaption(TBreakpointDialogMode mode, TBreakpointKind kind) {
    const bool adding = mode == TBreakpointDialogMode::Add;
    switch (kind) {
        case TBreakpointKind::Address: return adding ? "Add Address Breakpoint" : "Address Breakpoint Properties";
        case TBreakpointKind::Data: return adding ? "Add Data Breakpoint" : "Data Breakpoint Properties";
        case TBreakpointKind::Source: break;
    }
    return adding ? "Add Source Breakpoint" : "Source Breakpoint Properties";
}

/// A data breakpoint has the help of the address breakpoints, whose dialog it extends by a length.
int DialogHelpContext(TBreakpointDialogMode mode, TBreakpointKind kind) {
    if (kind != TBreakpointKind::Source)
        return mode == TBreakpointDialogMode::Add ? 5610 : mode == TBreakpointDialogMode::Modify ? 5615 : 5611;
    return mode == TBreakpointDialogMode::Add ? 1560 : mode == TBreakpointDialogMode::Modify ? 1565 : 1561;
}

// Every mode but Modify shares the Add name, so a Locked dialog is called "AddBP", "AddAdrBP" or
// "AddDataBP".
std::string_view DialogName(TBreakpointDialogMode mode, TBreakpointKind kind) {
    const bool modify = mode == TBreakpointDialogMode::Modify;
    switch (kind) {
        case TBreakpointKind::Address: return modify ? "ModifyAdrBP" : "AddAdrBP";
        case TBreakpointKind::Data: return modify ? "ModifyDataBP" : "AddDataBP";
        case TBreakpointKind::Source: break;
    }
    return modify ? "ModifyBP" : "AddBP";
}

}  // namespace

// A length decides first, then a validator; what counts is that the length is present, so a length
// of 0 still makes a data breakpoint. The base class is initialized before FKind, which is why its
// arguments work out the kind again instead of reading the member.
TBreakpointDialog::TBreakpointDialog(const TBreakpointData& data, TBreakpointDialogMode mode,
                                     const TAddressValidator* validAddress, std::optional<uint32_t> length)
    : TDialog(DialogCaption(mode, length         ? TBreakpointKind::Data
                                  : validAddress ? TBreakpointKind::Address
                                                 : TBreakpointKind::Source),
              DialogHelpContext(mode, length || validAddress ? TBreakpointKind::Address : TBreakpointKind::Source)),
      FMode(mode),
      FKind(length         ? TBreakpointKind::Data
            : validAddress ? TBreakpointKind::Address
                           : TBreakpointKind::Source),
      FValidAddress(validAddress) {
    SetComponentName(this, DialogName(mode, FKind));
    const TOTABreakpointProperties& p = data.Properties;
    // For address and data breakpoints data.FileName carries the address and data.Line is 0. The
    // address box below is filled from the same field.
    FFileName = HistoryBox("edFileName", "hlBPFileName", data.FileName);
    FLine = HistoryBox("edLineNo", "hlBPLineNumber", std::to_string(data.Line));
    // The two dialogs grew apart and name their common entries differently.
    const bool address = FKind != TBreakpointKind::Source;
    FCondition = HistoryBox(address ? "ConditionEdit" : "edCondition", "hlBPCondition", p.Expression);
    FThread->setObjectName(address ? "ThreadEdit" : "edThread");
    FThread->setEditText(ToQt(p.ThreadCondition));
    FPassCount = HistoryBox(address ? "PassEdit" : "edPassCount", "hlBPPassCount", std::to_string(p.PassCount));
    FGroup = HistoryBox(address ? "edGroupName" : "edGroupname", "hlBPGroup", p.GroupName);
    FLogMessage = HistoryBox("edLogMessage", "hlBPLogMessage", p.LogMessage);
    FEvalExpression = HistoryBox("edEvalExpression", "hlBPEvalExpression", p.EvalExpression);
    FEnableGroup = HistoryBox("edEnableGroup", "hlBPGroup", p.EnableGroup);
    FDisableGroup = HistoryBox("edDisableGroup", "hlBPGroup", p.DisableGroup);
    // A count of 12 shows 12 and checks both FLogCallStack and FPartialStack. A count of 0 shows 5
    // with both unchecked. A negative count also shows 5, but checks FLogCallStack alone.
    FFrames = HistoryBox("edNumberOfFrames", "hlBPStackFramesToLog",
                         std::to_string(p.StackFramesToLog > 0 ? p.StackFramesToLog : DefaultFrames));
    FBreak->setChecked(p.DoBreak);
    FIgnoreExceptions->setChecked(p.DoIgnoreExceptions);
    FHandleExceptions->setChecked(p.DoHandleExceptions);
    FLogResult->setChecked(p.LogResult);
    FLogCallStack->setChecked(p.StackFramesToLog != 0);
    FPartialStack->setChecked(p.StackFramesToLog > 0);
    FKeepExisting->setVisible(mode == TBreakpointDialogMode::Modify);

    FActions = Group(" Actions: ", Column{Row{FBreak, FIgnoreExceptions, FHandleExceptions},
                                          Form{{"Log &message:", FLogMessage},
                                               {"E&val expression:", FEvalExpression},
                                               {"", FLogResult},
                                               {"E&nable group:", FEnableGroup},
                                               {"&Disable group:", FDisableGroup}},
                                          FLogCallStack,
                                          Indent(Row{FEntireStack, FPartialStack, Stretch()}),
                                          Indent(Form{{"Number &of frames:", FFrames}})});
    if (length)
        FLength = HistoryBox("LengthEdit", "hlBPLength", std::to_string(*length));
    if (address) {
        FAddress = HistoryBox("AddressEdit", "hlBPAddress", data.FileName);
        // These two are in no layout here, so nothing else would give them a parent. The dialog
        // becomes their owner and they stay hidden, readable by Data().
        for (QComboBox* unused : {FFileName, FLine}) {
            unused->setParent(this);
            unused->hide();
        }
    }
    const TLayoutItem key = FLength   ? TLayoutItem(Form{{"Addre&ss:", FAddress}, {"&Length:", FLength}})
                            : address ? TLayoutItem(Form{{"Addre&ss:", FAddress}})
                                      : TLayoutItem(Form{{"&Filename:", FFileName}, {"&Line number:", FLine}});
    SetBody(Column{key,
                   Form{{"&Condition:", FCondition},
                        {"T&hread:", FThread},
                        {"&Pass count:", FPassCount},
                        {"&Group:", FGroup}},
                   Row{FKeepExisting, Stretch(), FAdvanced}, FActions, Stretch(), Buttons(Ok | Cancel | Help)});
    setMinimumWidth(480);
    // The dialog is held at the size its layout asks for, so it grows and shrinks as the actions
    // group is shown and hidden.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // The key of a locked breakpoint cannot be edited. ValidContents relies on the disabled state
    // to skip the checks of the address and the length.
    if (mode == TBreakpointDialogMode::Locked) {
        FFileName->setEnabled(false);
        FLine->setEnabled(false);
        for (QComboBox* key : {FAddress, FLength})
            if (key)
                key->setEnabled(false);
        FCondition->setFocus();
    }
    OnChange({FEvalExpression, FLogCallStack, FEntireStack, FPartialStack}, [this] { EnableControls(); });
    // The two exception boxes exclude each other: checking one disables the other until it is
    // unchecked again.
    OnChange({FIgnoreExceptions}, [this] { FHandleExceptions->setEnabled(!FIgnoreExceptions->isChecked()); });
    OnChange({FHandleExceptions}, [this] { FIgnoreExceptions->setEnabled(!FHandleExceptions->isChecked()); });
    // The handlers above answer to later changes, while the boxes were already filled before they
    // were connected. The starting state is therefore set by hand here and in the calls that
    // follow.
    FHandleExceptions->setEnabled(!FIgnoreExceptions->isChecked());
    FIgnoreExceptions->setEnabled(!FHandleExceptions->isChecked());
    EnableControls();
    SetActionsShown(ShowsActionsAtFirst(p));
    OnAccept([this] { RecordHistory(); });
}

// Only the visibility changes. Entries in a hidden group keep their values and are still part of
// what Data() returns.
void TBreakpointDialog::SetActionsShown(bool shown) {
    FActions->setVisible(shown);
    FAdvanced->setText(shown ? "&Advanced <<" : "&Advanced >>");
    if (shown)
        EnableControls();
}

// The frames box depends on two choices: the call stack must be logged, and only partly. The
// result can be logged only when there is an expression to evaluate.
void TBreakpointDialog::EnableControls() {
    FLogResult->setEnabled(!TextOf(FEvalExpression).empty());
    const bool logStack = FLogCallStack->isChecked();
    FEntireStack->setEnabled(logStack);
    FPartialStack->setEnabled(logStack);
    FFrames->setEnabled(logStack && FPartialStack->isChecked());
}

// Runs from CloseQuery on OK and returns true only if the dialog may close now. The checks that
// need just the text come first and the address comes last, so the validator is not asked while
// another entry is still wrong.
bool TBreakpointDialog::ValidContents() {
    // One address check at a time: until its answer arrives, another OK is refused without
    // starting a second.
    if (FChecking)
        return false;
    if (FKind == TBreakpointKind::Data) {
        // What the text names is read once the dialog has closed, so that nothing waits for the program here.
        if (FAddress->isEnabled() && Trim(TextOf(FAddress)).empty()) {
            ShowError("Invalid address");
            FAddress->setFocus();
            return false;
        }
        // The trimmed text is written back, so the check and the later reading see the same number
        // without blanks.
        FLength->setEditText(ToQt(Trim(TextOf(FLength))));
        if (FLength->isEnabled() && !VerifyIntInEdit(FLength, 1, INT32_MAX, "&Length:", TVerifyMsg::IntGTZero))
            return false;
    } else if (!FValidAddress && Trim(TextOf(FFileName)).empty()) {
        // Only a source breakpoint gets here: an address breakpoint has a validator, and a data
        // breakpoint took the branch above.
        ShowError("Invalid filename");
        FFileName->setFocus();
        return false;
    }
    // A pass count of 0 is accepted below, unlike the line number, the length and the frame count,
    // which start at 1.
    FPassCount->setEditText(ToQt(Trim(TextOf(FPassCount))));
    if (FKind == TBreakpointKind::Source &&
        !VerifyIntInEdit(FLine, 1, INT32_MAX, "&Line number:", TVerifyMsg::IntGTZero))
        return false;
    if (!VerifyIntInEdit(FPassCount, 0, INT32_MAX, "&Pass count:", TVerifyMsg::IntRange))
        return false;
    // The frame count matters only for a partial stack. Otherwise a leftover such as "abc" in that
    // box does not keep the dialog open.
    if (FLogCallStack->isChecked() && FPartialStack->isChecked() &&
        !VerifyIntInEdit(FFrames, 1, INT32_MAX, "Number &of frames:", TVerifyMsg::IntGTZero))
        return false;
    // The order of these tests matters: FAddress is null for source breakpoints, and the missing
    // validator ends the expression before it is used.
    return !FValidAddress || !FAddress->isEnabled() || ValidAddress();
}

// Returns true only when the answer is known to be yes. False means either that the address was
// refused or that the answer is still pending, in which case the callback finishes the job.
bool TBreakpointDialog::ValidAddress() {
    const std::string text = Trim(TextOf(FAddress));
    if (FValidText == text)
        return true;
    // An answer that comes at once decides here; one that comes later closes the dialog, or keeps it open.
    struct TCheck {
        // True while the validator call is still running. It tells the callback whether this
        // method is there to deal with the answer. The state is shared because a late callback
        // runs after this method has returned.
        bool Asking = true;
        std::optional<bool> Valid;
    };
    const auto check = std::make_shared<TCheck>();
    // Uses the dialog directly, so the callback may call it only after finding the dialog still
    // alive.
    const auto refused = [this] {
        ShowError("Invalid address");
        FAddress->setFocus();
    };
    // Set before the call, since the callback may run inside it.
    FChecking = true;
    (*FValidAddress)(text, [self = TWeak<TBreakpointDialog>(this), check, text, refused](bool valid) {
        // An answer during the call is only stored. The code after the call evaluates it, and the
        // dialog then closes through the ordinary return value.
        if (check->Asking) {
            check->Valid = valid;
            return;
        }
        // Cancel stays available during the check, so the dialog may be gone by the time the
        // answer comes. The weak reference is then empty and the answer is dropped.
        TBreakpointDialog* dialog = self.Get();
        if (!dialog)
            return;
        dialog->FChecking = false;
        if (QPushButton* ok = dialog->StandardButton(TModalResult::Ok))
            ok->setEnabled(true);
        if (!valid)
            return refused();
        // Stored before closing, so that another look at the same text returns true at once
        // instead of asking again.
        dialog->FValidText = text;
        dialog->EndModal(TModalResult::Ok);
    });
    // From here on an answer counts as late, and the callback must act on it itself.
    check->Asking = false;
    if (!check->Valid) {
        // OK waits for the debugger's answer; Cancel does not.
        if (QPushButton* ok = StandardButton(TModalResult::Ok))
            ok->setEnabled(false);
        return false;
    }
    // The answer came during the call, so nothing is pending and the OK button was never disabled.
    FChecking = false;
    if (!*check->Valid) {
        refused();
        return false;
    }
    FValidText = text;
    return true;
}

// Runs only when the dialog is accepted. FThread is left out because its list comes from the
// running threads and not from a history.
void TBreakpointDialog::RecordHistory() {
    if (FLength)
        History().UpdateHistoryList("hlBPLength", TextOf(FLength));
    if (FAddress)
        History().UpdateHistoryList("hlBPAddress", TextOf(FAddress));
    else
        for (const QComboBox* box : {FFileName, FLine})
            History().UpdateHistoryList(FromQt(box->property("HistoryList").toString()), TextOf(box));
    // FGroup, FEnableGroup and FDisableGroup all write to "hlBPGroup", so a group name typed into
    // one of them is offered in the others too.
    for (const QComboBox* box : {FCondition, FPassCount, FGroup, FLogMessage, FEvalExpression,
                                 FEnableGroup, FDisableGroup, FFrames})
        History().UpdateHistoryList(FromQt(box->property("HistoryList").toString()), TextOf(box));
}

// The frame count folds three controls into one number: 0 when no stack is logged, AllStackFrames
// for the entire stack, else the number typed. For address and data breakpoints the callers take
// only the Properties, as the file name and line come from the hidden boxes.
TBreakpointData TBreakpointDialog::Data() const {
    int frames = 0;
    if (FLogCallStack->isChecked())
        frames = FEntireStack->isChecked() ? TOTABreakpointProperties::AllStackFrames : IntegerOf(FFrames);
    return {.FileName = TextOf(FFileName),
            .Line = IntegerOf(FLine),
            .Properties = {.Expression = TextOf(FCondition),
                           .ThreadCondition = TextOf(FThread),
                           .PassCount = IntegerOf(FPassCount),
                           .StackFramesToLog = frames,
                           .GroupName = TextOf(FGroup),
                           .DoBreak = FBreak->isChecked(),
                           .LogMessage = TextOf(FLogMessage),
                           .EvalExpression = TextOf(FEvalExpression),
                           .LogResult = FLogResult->isChecked(),
                           .EnableGroup = TextOf(FEnableGroup),
                           .DisableGroup = TextOf(FDisableGroup),
                           .DoHandleExceptions = FHandleExceptions->isChecked(),
                           .DoIgnoreExceptions = FIgnoreExceptions->isChecked()}};
}

}  // namespace

// True as soon as one action differs from a plain breakpoint that just stops the program; not
// breaking counts as such a difference. LogResult alone does not, since it means something only
// with an expression.
bool ShowsActionsAtFirst(const TOTABreakpointProperties& p) {
    return !p.LogMessage.empty() || !p.EvalExpression.empty() || !p.EnableGroup.empty() || !p.DisableGroup.empty() ||
           p.StackFramesToLog != 0 || p.DoIgnoreExceptions || p.DoHandleExceptions || !p.DoBreak;
}

std::optional<TBreakpointDialogAnswer> ShowBreakpointDialog(const TBreakpointData& data, TBreakpointDialogMode mode) {
    TBreakpointDialog dialog(data, mode);
    if (!dialog.Execute())
        return std::nullopt;
    return TBreakpointDialogAnswer{dialog.Result(), dialog.Data()};
}

std::optional<TAddressBreakpointAnswer> ShowAddressBreakpointDialog(const TAddressBreakpointData& data,
                                                                    TBreakpointDialogMode mode,
                                                                    const TAddressValidator& validAddress) {
    // The address travels in the FileName field, and the validator's presence is what makes this
    // an address breakpoint.
    TBreakpointDialog dialog({data.Address, 0, data.Properties}, mode, &validAddress);
    if (!dialog.Execute())
        return std::nullopt;
    return TAddressBreakpointAnswer{dialog.Result(), {dialog.AddressText(), dialog.Data().Properties}};
}

std::optional<TDataBreakpointAnswer> ShowDataBreakpointDialog(const TDataBreakpointData& data,
                                                              TBreakpointDialogMode mode) {
    // Without a validator the address is only required not to be blank. The length, whatever its
    // value, makes this a data breakpoint.
    TBreakpointDialog dialog({data.Address, 0, data.Properties}, mode, nullptr, data.Length);
    if (!dialog.Execute())
        return std::nullopt;
    return TDataBreakpointAnswer{dialog.Result(),
                                 {Trim(dialog.AddressText()), dialog.Length(), dialog.Data().Properties}};
}

}  // namespace tavrin
