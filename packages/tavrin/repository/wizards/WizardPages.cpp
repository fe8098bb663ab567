/*
 * Implements the built-in wizard pages and the creators that make them. Each page collects its
 * settings in plain fields, builds its frame on the first call of Page() and returns that same
 * frame for as long as it exists. The controls belong to the wizard's window and are watched
 * through QPointer, so they read as null once it is gone. The options, choice, component and
 * package pages then answer from their fields; the WSDL page gives empty texts for its controls.
 * Two helper functions near the end supply the names that the edits offer for completion.
 */
#include "tavrin/repository/wizards/WizardPages.h"

#include <QAction>
#include <QButtonGroup>
#include <QCompleter>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollArea>

#include "base/Paths.h"
#include "base/Text.h"
#include "plugin-api/ModuleServices.h"
#include "plugin-api/PackageServices.h"
#include "plugin-api/Projects.h"
#include "plugin-api/Services.h"
#include "ui/Components.h"
#include "ui/Connect.h"
#include "ui/Dialogs.h"
#include "ui/Layout.h"
#include "ui/QtText.h"

namespace tavrin {

namespace {

// Null when the page has no wizard yet; a frame made then has no parent and nobody in this code
// deletes it for the page.
QWidget* OwnerOf(IWizardPage& page) {
    const Ref<IWizard> wizard = page.GetWizard();
    return wizard ? wizard->Owner() : nullptr;
}

/// A frame of a page, made inside the wizard's page host.
QWidget* NewFrame(IWizardPage& page, std::string_view name) {
    auto* frame = new QWidget(OwnerOf(page));
    frame->setObjectName(ToQt(name));
    return frame;
}

/// Offers the names as the user types, whatever their case.
void OfferNames(QLineEdit& edit, const TStrings& names) {
    QStringList list;
    for (const std::string& name : names)
        list.push_back(ToQt(name));
    // The edit is the completer's parent, so the two are destroyed together.
    auto* completer = new QCompleter(list, &edit);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setObjectName(edit.objectName() + "Names");
    edit.setCompleter(completer);
}

// Drops empty names and those that SameText finds already listed. The spelling that came first
// stays, so the order in which callers add their sources decides which one is shown.
void AddOnce(TStrings& names, std::string name) {
    if (!name.empty() && std::ranges::none_of(names, [&](const std::string& known) { return SameText(known, name); }))
        names.push_back(std::move(name));
}

// Options

class TOptionsWizardPage : public TWizardPage, public IOptionsPage {
public:
    void AddOption(int id, std::string_view description, bool checked, TWizardProcedureCallback callback) override {
        // The default goes in twice: once as the state in which the box is built, once as the
        // running tick that Checked reports while there is no box.
        FItems.push_back({true, id, std::string(description), checked, checked, std::move(callback)});
        ++FOptionsCount;
    }
    void AddGroup(std::string_view description) override {
        FItems.push_back({false, 0, std::string(description)});
        ++FGroupCount;
    }
    int OptionsCount() override { return FOptionsCount; }
    int GroupCount() override { return FGroupCount; }
    // The first option with the identifier answers, so a second one under the same number could
    // not be reached. Group entries carry the number 0 but are skipped, which keeps 0 usable for
    // an option.
    TOptionChecked Checked(int id) override {
        for (const TItem& item : FItems)
            if (item.IsOption && item.ID == id) {
                // Before the page is built its box would show the default; after its window went, the last tick.
                const bool checked = item.CheckBox ? item.CheckBox->isChecked() : item.Ticked;
                return checked ? TOptionChecked::Checked : TOptionChecked::Unchecked;
            }
        return TOptionChecked::NoOption;
    }
    /// The callback stays with its option, for the plug-in to ask for; ticking a box calls nothing.
    TWizardProcedureCallback GetOptionCallback(int id) {
        for (const TItem& item : FItems)
            if (item.IsOption && item.ID == id)
                return item.Callback;
        return {};
    }
    bool Loading() const { return FLoading; }

    TGuid PageID() override { return pageid::Options; }
    void Show() override { FLoading = false; }
    bool Close() override {
        FLoading = true;
        return true;
    }
    // Builds the boxes and headings in the order in which they were added, inside a scroll area
    // that moves only vertically.
    QWidget* Page() override {
        if (FPage)
            return FPage;
        auto* list = new QWidget;
        auto* column = new QVBoxLayout(list);
        bool headingSeen = false;
        for (size_t i = 0; i < FItems.size(); ++i) {
            TItem& item = FItems[i];
            if (item.IsOption) {
                item.CheckBox = CheckBox(Concat({"Option", std::to_string(item.ID)}), item.Description,
                                         item.CheckedByDefault);
                // The lambda keeps the index, not a reference to the item: a later AddOption may
                // make the vector grow and move its items, while the index still finds the right
                // one.
                Connect(item.CheckBox.data(), &QCheckBox::toggled, item.CheckBox.data(),
                        [this, i](bool ticked) { FItems[i].Ticked = ticked; });
                column->addWidget(item.CheckBox);
                // Only options that follow a heading get the left margin; those added before the
                // first group do not.
                if (headingSeen)
                    column->itemAt(column->count() - 1)->widget()->setContentsMargins(5, 0, 0, 0);
            } else {
                headingSeen = true;
                column->addWidget(Label("", item.Description));
            }
        }
        column->addStretch();
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The scroll area takes ownership of the list here, and the frame's layout in turn takes
        // the scroll area, which is why neither is given a parent when it is made.
        scroll->setWidget(list);
        FPage = NewFrame(*this, "OptionsFrame");
        SetLayout(FPage, scroll, TMargins::None);
        return FPage;
    }

private:
    struct TItem {
        bool IsOption;
        int ID;
        std::string Description;
        bool CheckedByDefault = false;
        bool Ticked = false;
        TWizardProcedureCallback Callback;
        // The boxes go with the wizard's window; the page may be asked after that.
        QPointer<QCheckBox> CheckBox;
    };
    QPointer<QWidget> FPage;
    std::vector<TItem> FItems;
    bool FLoading = true;
    int FOptionsCount = 0, FGroupCount = 0;
};

// Choice

class TChoiceWizardPage : public TWizardPage, public IChoicePage {
public:
    void AddChoice(int id, std::string_view description, TWizardProcedureCallback callback) override {
        FChoices.push_back({id, std::string(description), std::move(callback)});
    }
    // Of several choices added as selected, the last one wins, because each overwrites FSelected.
    // The value -1 stands for no selection, so it must not be used as a choice's identifier.
    void AddChoice(int id, std::string_view description, bool selected) override {
        FChoices.push_back({id, std::string(description)});
        if (selected)
            FSelected = id;
    }
    int ChoiceCount() override { return static_cast<int>(FChoices.size()); }
    // Three cases. With buttons on screen the ticked one counts, and -1 is returned if none is.
    // Without buttons the remembered choice counts. If nothing was remembered, the first choice
    // does: for choices 4 and 7, neither added as selected, the result is 4, the same one that
    // Page() will tick. An empty list gives -1.
    int Selection() override {
        bool shown = false;
        for (const TChoice& choice : FChoices)
            if (choice.RadioButton) {
                shown = true;
                if (choice.RadioButton->isChecked())
                    return FSelected = choice.ID;
            }
        if (shown)
            return -1;
        // Before the page is built, the choice that it will tick; after its window went, the last one ticked.
        return FSelected != -1 ? FSelected : FChoices.empty() ? -1 : FChoices.front().ID;
    }
    TWizardProcedureCallback GetChoiceCallback(int id) {
        for (const TChoice& choice : FChoices)
            if (choice.ID == id)
                return choice.Callback;
        return {};
    }

    TGuid PageID() override { return pageid::Choice; }
    void Show() override { FLoading = false; }
    bool Close() override {
        FLoading = true;
        return true;
    }
    QWidget* Page() override {
        if (FPage)
            return FPage;
        // While this is set, Clicked does nothing, so making the buttons can neither mark the page
        // as modified nor enable Next.
        FBuilding = true;
        auto* panel = new QWidget;
        panel->setObjectName("BottomPanel");
        auto* column = new QVBoxLayout(panel);
        for (size_t i = 0; i < FChoices.size(); ++i) {
            TChoice& choice = FChoices[i];
            // Once the first button has been ticked for want of a selection, FSelected holds its
            // identifier, and no later button in the loop can match the -1 case.
            const bool ticked = choice.ID == FSelected || (FSelected == -1 && i == 0);
            if (ticked)
                FSelected = choice.ID;
            choice.RadioButton = RadioButton(Concat({"Choice", std::to_string(choice.ID)}), choice.Description, ticked);
            column->addWidget(choice.RadioButton);
            Connect(choice.RadioButton.data(), &QRadioButton::clicked, choice.RadioButton.data(), [this] { Clicked(); });
            // Toggled also follows changes made by code, and it fires for the button that loses
            // its tick as well; only the one switched on may write FSelected. The identifier is
            // copied into the lambda, so it does not depend on where the choice lies in the
            // vector.
            Connect(choice.RadioButton.data(), &QRadioButton::toggled, choice.RadioButton.data(),
                    [this, id = choice.ID](bool on) {
                        if (on)
                            FSelected = id;
                    });
        }
        column->addStretch();
        FPage = NewFrame(*this, "ChoiceFrame");
        SetLayout(FPage, panel, TMargins::None);
        FBuilding = false;
        return FPage;
    }

private:
    struct TChoice {
        int ID;
        std::string Description;
        TWizardProcedureCallback Callback;
        QPointer<QRadioButton> RadioButton;
    };

    // Runs on a click, also on one that hits the button already ticked. The page is marked and
    // Next enabled in any case, but the plug-in's callback is called only between Show and Close,
    // while FLoading is false.
    void Clicked() {
        if (FBuilding)
            return;
        SetModified(true);
        if (const Ref<IWizard> wizard = GetWizard())
            wizard->SetNext(true);
        if (FLoading)
            return;
        if (const TWizardProcedureCallback callback = GetChoiceCallback(Selection()))
            callback(this);
    }

    QPointer<QWidget> FPage;
    std::vector<TChoice> FChoices;
    int FSelected = -1;
    bool FLoading = true, FBuilding = false;
};

// New component and new package

/// Swallows the characters that may not be typed into the edit.
class TKeyFilter : public QObject {
public:
    TKeyFilter(QObject* parent, std::string_view rejected) : QObject(parent), FRejected(rejected) {}
    // Returning true keeps the key from the edit. Only a key press that yields exactly one ASCII
    // character is tested: "*" is swallowed in both edits, "/" only in the class name, and a
    // letter or an arrow key passes. The limit of 128 makes the cast to char lossless.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const QString text = static_cast<QKeyEvent*>(event)->text();
        return text.size() == 1 && text[0].unicode() < 128 &&
               FRejected.find(static_cast<char>(text[0].unicode())) != std::string::npos;
    }

private:
    std::string FRejected;
};

constexpr char ClassNameRejects[] = "[]\\/:*?<>|$%#@&'\"(),.~!`^";
/// "/" parts the folders of the unit's path: only the wildcards and the shell's redirections are refused.
constexpr char FileNameRejects[] = "*?<>|";

class TNewComponentWizardPage : public TWizardPage, public INewComponentPage {
public:
    // Before the page is built the name waits in the list that fills the combo box; afterwards it
    // goes straight into the box.
    void AddPalettePage(std::string_view name) override {
        if (FPageNames)
            FPageNames->addItem(ToQt(name));
        else
            FPalettePages.emplace_back(name);
    }
    // This flag, DirectoryBased and EnableCheckBox are read only while Page() builds the frame, so
    // they must be set before its first call; later calls leave the controls as they are.
    void SingleComponent(bool value) override { FSingleComponent = value; }
    void DirectoryBased(bool value) override { FDirectoryBased = value; }
    void SetBrowseCallback(TWizardEvent callback) override { FBrowseCallback = std::move(callback); }
    void SetClassNamesCallback(TWizardEvent callback) override { FClassNamesCallback = std::move(callback); }
    // The value is the palette page written when the user clears the box, the default page the one
    // written when the user ticks it. An empty caption keeps the built-in text.
    void EnableCheckBox(std::string_view caption, std::string_view value, std::string_view defaultPage) override {
        FCaption = caption;
        FValue = value;
        FDefault = defaultPage;
        FEnableCheckBox = true;
    }
    std::string GetComponentName() override { return FNewClassName ? FromQt(FNewClassName->text()) : FComponentName; }
    void SetComponentName(std::string_view name) override { Store(FNewClassName, FComponentName, name); }
    std::string GetPalettePage() override { return FPageNames ? FromQt(FPageNames->currentText()) : FPalettePage; }
    void SetPalettePage(std::string_view page) override {
        if (FPageNames)
            FPageNames->setCurrentText(ToQt(page));
        else
            FPalettePage = page;
    }
    std::string GetUnitFileName() override { return FEditFileName ? FromQt(FEditFileName->text()) : FUnitFileName; }
    void SetUnitFileName(std::string_view fileName) override { Store(FEditFileName, FUnitFileName, fileName); }
    std::string GetSearchPath() override { return FEditSearchPath ? FromQt(FEditSearchPath->text()) : FSearchPath; }
    void SetSearchPath(std::string_view path) override { Store(FEditSearchPath, FSearchPath, path); }

    TGuid PageID() override { return pageid::NewComponent; }
    // Each control starts from its field, and only then are the connections made that write later
    // changes back. From that point on a setter goes through the control, and the field follows by
    // way of the control's signal.
    QWidget* Page() override {
        if (FPage)
            return FPage;
        FPage = NewFrame(*this, "NewComponentFrame");
        FNewClassName = Edit("NewClassName", FComponentName);
        // The filter is a child of the edit that it watches and is destroyed with it.
        FNewClassName->installEventFilter(new TKeyFilter(FNewClassName, ClassNameRejects));
        // The callback is tested at the time of the click, not now, so a plug-in may set or
        // replace it after the page has been built.
        auto* classNamesButton = Button("ClassNamesButton", "...", [this] {
            if (FClassNamesCallback)
                FClassNamesCallback(this);
        });
        FPageNames = EditableComboBox("PageNames", FPalettePages, FPalettePage.empty() ? "Samples" : FPalettePage);
        FEditFileName = Edit("EditFileName", FUnitFileName);
        OfferNames(*FEditFileName, ProjectUnitFiles());
        FEditFileName->installEventFilter(new TKeyFilter(FEditFileName, FileNameRejects));
        auto* browseButton = Button("BrowseButton", "...", [this] {
            if (FBrowseCallback)
                FBrowseCallback(this);
        });
        FEditSearchPath = Edit("EditSearchPath", FSearchPath);
        auto* wrappers = CheckBox("GenerateWrappersCheckBox", "&Generate Component Wrappers");
        wrappers->hide();
        QLabel* classLabel = Label("Label1", "&Class Name:");
        QLabel* unitLabel = Label("Label5", "&Unit name:");
        if (FSingleComponent) {
            classNamesButton->hide();
            classNamesButton->setEnabled(false);
        } else {
            // The names come from the plug-in's list of classes.
            FNewClassName->setReadOnly(true);
            FNewClassName->setEnabled(false);
            classLabel->setText("&Class Name(s):");
        }
        if (FDirectoryBased)
            unitLabel->setText("&Unit Dir Name:");
        if (FEnableCheckBox) {
            wrappers->show();
            wrappers->setChecked(FPalettePage == FDefault);
            if (!FCaption.empty())
                wrappers->setText(ToQt(FCaption));
            // The box and the combo box drive each other without a loop: clicked comes from the
            // user only, so the setChecked in the second handler does not lead back here. With
            // value "A" and default "B", clearing the box writes "A", and typing "C" into the
            // combo box ticks it again.
            Connect(wrappers, &QCheckBox::clicked, wrappers, [this](bool checked) {
                FPageNames->setCurrentText(ToQt(checked ? FDefault : FValue));
            });
            Connect(FPageNames, &QComboBox::currentTextChanged, wrappers, [this, wrappers](const QString& text) {
                wrappers->setChecked(FromQt(text) != FValue);
            });
        }
        Keep(FNewClassName, FComponentName);
        Keep(FEditFileName, FUnitFileName);
        Keep(FEditSearchPath, FSearchPath);
        // Takes over what the combo box really shows. If no palette page was set, the field would
        // otherwise stay empty while the box says "Samples", and the getter's answer would change
        // when the window goes.
        FPalettePage = FromQt(FPageNames->currentText());
        Connect(FPageNames.data(), &QComboBox::currentTextChanged, FPageNames.data(),
                [this](const QString& text) { FPalettePage = FromQt(text); });
        SetLayout(FPage, Column{Form{{classLabel, Row{Stretch(FNewClassName.data()), classNamesButton}},
                                     {"&Palette Page:", FPageNames.data()},
                                     {unitLabel, Row{Stretch(FEditFileName.data()), browseButton}},
                                     {"&Search path:", FEditSearchPath.data()},
                                     {TLayoutItem(), wrappers}},
                                Stretch()});
        // These two labels are made by hand and sit beside a row of controls, so the edit that
        // their Alt shortcut should focus has to be named.
        classLabel->setBuddy(FNewClassName);
        unitLabel->setBuddy(FEditFileName);
        return FPage;
    }

private:
    // The lambda holds a reference to a field of the page, so the page has to outlive the edit or
    // at least its last change of text.
    static void Keep(QLineEdit* edit, std::string& field) {
        Connect(edit, &QLineEdit::textChanged, edit, [&field](const QString& text) { field = FromQt(text); });
    }
    // With an edit present the field is not written here: setText raises textChanged, and the
    // connection made by Keep copies the text into the field.
    static void Store(QLineEdit* edit, std::string& field, std::string_view value) {
        if (edit)
            edit->setText(ToQt(value));
        else
            field = value;
    }

    // The controls go with the wizard's window; the fields keep what they last held.
    QPointer<QWidget> FPage;
    QPointer<QLineEdit> FNewClassName, FEditFileName, FEditSearchPath;
    QPointer<QComboBox> FPageNames;
    std::string FPalettePage, FComponentName, FUnitFileName, FSearchPath;
    TStrings FPalettePages;
    bool FSingleComponent = true, FDirectoryBased = false, FEnableCheckBox = false;
    TWizardEvent FBrowseCallback, FClassNamesCallback;
    std::string FCaption, FValue, FDefault;
};

class TNewPackageWizardPage : public TWizardPage, public INewPackagePage {
public:
    std::string GetPackageName() override { return FName ? FromQt(FName->text()) : FPackageName; }
    // Writes the field and the edit both. The connection made in Page() listens to textEdited,
    // which setText does not raise, so the field would miss a name set by code.
    void SetPackageName(std::string_view name) override {
        FPackageName = name;
        if (FName)
            FName->setText(ToQt(name));
    }
    std::string GetPackageDescription() override {
        return FDescriptionEdit ? FromQt(FDescriptionEdit->text()) : FDescription;
    }
    void SetPackageDescription(std::string_view description) override {
        FDescription = description;
        if (FDescriptionEdit)
            FDescriptionEdit->setText(ToQt(description));
    }
    void SetBrowseCallback(TWizardEvent callback) override { FBrowseCallback = std::move(callback); }
    void SetOnChangeCallback(TWizardEvent callback) override { FOnChange = std::move(callback); }

    TGuid PageID() override { return pageid::NewPackage; }
    QWidget* Page() override {
        if (FPage)
            return FPage;
        FPage = NewFrame(*this, "NewPackageFrame");
        FName = Edit("EditPackageName");
        OfferNames(*FName, KnownPackageNames());
        FDescriptionEdit = Edit("EditDescription");
        FBrowse = Button("BrowsePackageName", "...", [this] {
            if (FBrowseCallback)
                FBrowseCallback(this);
        });
        SetLayout(FPage, Column{Form{{"&Package name:", Row{Stretch(FName.data()), FBrowse.data()}},
                                     {"&Description:", FDescriptionEdit.data()}},
                                Stretch()});
        // textEdited reports the user's typing only. Filling the edits in Show therefore neither
        // marks the page as modified nor calls the plug-in. The field is stored before FOnChange
        // runs, so a callback that asks for the name gets the new one.
        Connect(FName.data(), &QLineEdit::textEdited, FPage.data(), [this] {
            FPackageName = FromQt(FName->text());
            SetModified(true);
            if (FOnChange)
                FOnChange(this);
        });
        Connect(FDescriptionEdit.data(), &QLineEdit::textEdited, FPage.data(), [this] {
            FDescription = FromQt(FDescriptionEdit->text());
            SetModified(true);
        });
        return FPage;
    }
    /// Every time the page comes back, it shows what was stored.
    void Show() override {
        // Makes sure that the controls exist, since the lines below use them without a test.
        Page();
        FDescriptionEdit->setText(ToQt(FDescription));
        FName->setText(ToQt(FPackageName));
        // The callback may have been set after the frame was built, so the button's visibility is
        // decided anew at each showing.
        FBrowse->setVisible(static_cast<bool>(FBrowseCallback));
    }

private:
    QPointer<QWidget> FPage;
    QPointer<QLineEdit> FName, FDescriptionEdit;
    QPointer<QPushButton> FBrowse;
    std::string FPackageName, FDescription;
    TWizardEvent FBrowseCallback, FOnChange;
};

// WSDL location

class TWSDLImporterWizardLocationPage : public TWizardPage, public IWSDLImporterWizardLocationPage {
public:
    std::string GetWSDLLocation() override { return FSource ? FromQt(FSource->currentText()) : std::string(); }
    std::string GetAuthenticationUserName() override { return FUserName ? FromQt(FUserName->text()) : std::string(); }
    std::string GetAuthenticationPassword() override { return FPassword ? FromQt(FPassword->text()) : std::string(); }
    std::string GetAuthenticationProxy() override { return FProxy ? FromQt(FProxy->text()) : std::string(); }
    void SetLastWSDLSourceDir(std::string_view dir) override { FLastSourceDir = dir; }
    std::string GetLastWSDLSourceDir() override { return FLastSourceDir; }
    // Appends to what is already there. The combo box is filled from this list when it is built,
    // so the history has to be set before the first call of Page().
    void SetWSDLFileHistory(const std::vector<std::string>& history) override {
        FHistory.insert(FHistory.end(), history.begin(), history.end());
    }
    // Asking for the history also changes the combo box: the current text moves to the top. The
    // comparison ignores case, so with "a.wsdl" and "b.wsdl" listed and "B.wsdl" typed, the second
    // entry is removed and the result is "B.wsdl", "a.wsdl". An empty text leaves the list as it
    // is; without the control, the history is returned as it was set.
    std::vector<std::string> GetWSDLFileHistory() override {
        if (!FSource)
            return FHistory;
        // A copy is needed, because removing the current item below can change what the combo box
        // shows.
        const QString text = FSource->currentText();
        if (!text.isEmpty()) {
            if (const int found = FSource->findText(text, Qt::MatchFixedString); found >= 0)
                FSource->removeItem(found);
            FSource->insertItem(0, text);
            FSource->setCurrentIndex(0);
        }
        std::vector<std::string> result;
        for (int i = 0; i < FSource->count(); ++i)
            result.push_back(FromQt(FSource->itemText(i)));
        return result;
    }

    TGuid PageID() override { return pageid::WSDLLocation; }
    QWidget* Page() override {
        if (FPage)
            return FPage;
        FPage = NewFrame(*this, "WSDLImporterWizardLocationFrame");
        FSource = EditableComboBox("WSDLSource", FHistory, FHistory.empty() ? "" : FHistory.front());
        auto* select = Button("SelectWSDLButton", "...", [this] { OpenSource(); });
        // The page imports from files and addresses only: there is no registry of services to search.
        auto* uddi = Button("UDDIBrow", "Search &UDDI...");
        uddi->setEnabled(false);
        uddi->hide();
        auto* open = Named<QAction>("OpenSource", "...", FPage);
        open->setShortcut(QKeySequence("Ctrl+O"));
        // Limits Ctrl+O to times when the focus is within this page. For that the action must also
        // be added to the frame; being its child is not enough.
        open->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        FPage->addAction(open);
        Connect(open, &QAction::triggered, FPage.data(), [this] { OpenSource(); });
        FUserName = Edit("UserName");
        FPassword = Edit("Password");
        FPassword->setEchoMode(QLineEdit::Password);
        FProxy = Edit("ProxyName");
        QGroupBox* source = Group(" WSDL Source ", Column{Label("SourceLabel", "&Location of WSDL File or URL:"),
                                                         Row{Stretch(FSource.data()), select}, Row{Stretch(), uddi}});
        source->setObjectName("SchemaSourceBox");
        QGroupBox* authentication =
            Group(" Authentication ", Form{{"&User Name:", FUserName.data()}, {"&Password:", FPassword.data()}, {"Pro&xy:", FProxy.data()}});
        authentication->setObjectName("GroupBox1");
        SetLayout(FPage, Column{source, authentication, Stretch()});
        return FPage;
    }

private:
    // Serves both the button and the shortcut. Cancelling the dialog leaves the location and the
    // remembered folder untouched; a chosen file sets both, and the next dialog starts in that
    // folder.
    void OpenSource() {
        TFileDialog dialog{
            .Title = "Open",
            .Filter = "WSDL Files (*.wsdl, *.xml)|*.wsdl;*.xml|XML Files (*.xml)|*.xml|All files (*.*)|*.*",
            .InitialDir = FLastSourceDir,
            .DefaultExt = ".wsdl"};
        const std::optional<std::string> name = dialog.Open();
        if (!name)
            return;
        FSource->setCurrentText(ToQt(*name));
        SetLastWSDLSourceDir(IncludeTrailingPathDelimiter(ExtractFilePath(*name)));
    }

    // Nothing is read from the controls once the wizard's window went.
    QPointer<QWidget> FPage;
    QPointer<QComboBox> FSource;
    QPointer<QLineEdit> FUserName, FPassword, FProxy;
    std::string FLastSourceDir;
    TStrings FHistory;
};

}  // namespace

// Lists the file names of the active project's units, forms and data modules; other module types
// are passed over. Without the module service or an active project the list is empty, and the edit
// then merely has nothing to offer.
TStrings ProjectUnitFiles() {
    TStrings files;
    const auto modules = Service<IOTAModuleServices>();
    const Ref<IOTAProject> project = modules ? modules->GetActiveProject() : nullptr;
    if (!project)
        return files;
    for (int i = 0, count = project->GetModuleCount(); i < count; ++i) {
        const Ref<IOTAModuleInfo> module = project->GetModule(i);
        if (!module)
            continue;
        const TOTAModuleType type = module->GetModuleType();
        if (type == TOTAModuleType::Unit || type == TOTAModuleType::Form || type == TOTAModuleType::DataModule)
            AddOnce(files, module->GetFileName());
    }
    return files;
}

// The packages of the open project group come first, then those of the package service. A package
// known to both appears once, spelled as its project file is. Either source may be missing without
// affecting the other.
TStrings KnownPackageNames() {
    TStrings names;
    const auto modules = Service<IOTAModuleServices>();
    if (const Ref<IOTAProjectGroup> group = modules ? modules->GetMainProjectGroup() : nullptr)
        for (int i = 0, count = group->GetProjectCount(); i < count; ++i)
            if (const Ref<IOTAProject> project = group->GetProject(i); project && project->GetProjectType() == "Package")
                AddOnce(names, ExtractFileStem(project->GetFileName()));
    if (const auto packages = Service<IOTAPackageServices>())
        for (int i = 0, count = packages->GetPackageCount(); i < count; ++i) {
            // By the package file's own spelling, which the IDE's list of names does not keep.
            const Ref<IOTAPackageInfo> info = packages->GetPackage(i);
            // Falls back to the plain name from the service when there is no information object
            // for the package.
            AddOnce(names, ExtractFileStem(info ? info->GetFileName() : packages->GetPackageName(i)));
        }
    return names;
}

// The identifier given to the creator is the same constant that the page's own PageID returns,
// here and in the creators below. The two must stay equal, or a page asked for by one identifier
// would report another.
Ref<IWizardPageCreator> OptionsWizardCreator() {
    return New<TPageCreator<TOptionsWizardPage>>(pageid::Options);
}
Ref<IWizardPageCreator> ChoiceWizardCreator() {
    return New<TPageCreator<TChoiceWizardPage>>(pageid::Choice);
}
Ref<IWizardPageCreator> NewComponentWizardCreator() {
    return New<TPageCreator<TNewComponentWizardPage>>(pageid::NewComponent);
}
Ref<IWizardPageCreator> NewPackageWizardCreator() {
    return New<TPageCreator<TNewPackageWizardPage>>(pageid::NewPackage);
}
Ref<IWizardPageCreator> WSDLLocationWizardCreator() {
    return New<TPageCreator<TWSDLImporterWizardLocationPage>>(pageid::WSDLLocation);
}

}  // namespace tavrin
