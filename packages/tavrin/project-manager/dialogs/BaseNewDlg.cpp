#include "tavrin/project-manager/dialogs/BaseNewDlg.h"

#include <QApplication>
#include <QCompleter>
#include <QFileSystemModel>
#include <QRegularExpressionValidator>

#include "base/Files.h"
#include "base/Paths.h"
#include "plugin-api/Exceptions.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"

namespace tavrin {

namespace {

constexpr char NameHint[] =
    "Type the name that you want to use for this application.  Use the same naming conventions that you would for "
    "naming a directory.";
constexpr char LocationHint[] =
    "Location where the files for this project should be placed.  Location must be a valid directory path name, if it "
    "does not exist it will be created.";
constexpr char BrowseHint[] = "Location where the files for this project should be placed.";

QValidator* Matching(const char* pattern, QObject* owner) {
    return new QRegularExpressionValidator(QRegularExpression(pattern), owner);
}

/// Completes the names of folders, and drops down the subfolders of the one that it holds.
class TFolderComboBox : public QComboBox {
public:
    explicit TFolderComboBox(std::string_view name) {
        SetComponentName(this, name);
        setEditable(true);
        setInsertPolicy(NoInsert);
        setMaxVisibleItems(8);
        setSizeAdjustPolicy(AdjustToMinimumContentsLengthWithIcon);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setValidator(Matching("[^*?<>|]*", this));

        auto* folders = new QFileSystemModel(this);
        folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
        folders->setRootPath({});
        lineEdit()->setCompleter(new QCompleter(folders, this));
    }

    void showPopup() override {
        const std::string location = Text(this);
        TStrings folders{location};
        if (IsAbsolutePath(location))
            for (const auto& entry : ListDirectory(location))
                if (entry.IsDirectory)
                    folders.push_back(JoinPath(location, entry.Name));
        SetItems(this, folders);
        setCurrentIndex(0);
        QComboBox::showPopup();
    }
};

class TBaseNewDialog : public TDialog {
public:
    TBaseNewDialog(TNewProjectPlace& place, int helpContext);

private:
    QWidget* MessagePanel();
    void UpdateHint();
    void Browse();
    void Validate();

    TNewProjectPlace& FPlace;
    QLabel* FTitle = Label("TitleLabel", "Application Name");
    QLabel* FMessage = Note("MessageLabel", NameHint);
    QLineEdit* FName = Edit("AppNameEdit", FPlace.Name);
    TFolderComboBox* FLocation = new TFolderComboBox("LocationEdit");
    QPushButton* FBrowse = Button("BrowseBtn", "...", [this] { Browse(); });
};

TBaseNewDialog::TBaseNewDialog(TNewProjectPlace& place, int helpContext)
    : TDialog("New Application", helpContext), FPlace(place) {
    const Form fields{{"&Name:", FName}, {"&Location:", Row{Stretch(FLocation), FBrowse}}};
    SetBody(Tight(Column{MessagePanel(), HorizontalLine(),
                         Panel(Column{fields, Stretch(), Buttons(Ok | Cancel | Help)}, TMargins::Usual)}),
            TMargins::None);
    setMinimumWidth(520);
    FBrowse->setFixedWidth(FBrowse->sizeHint().height() + 8);
    FName->setValidator(Matching(R"([^\\/:*?<>|]*)", this));
    FName->selectAll();
    FName->setFocus();

    OnChange({FName}, [this] {
        FPlace.Rename(Text(FName));
        SetText(FLocation, FPlace.Location);
    });
    OnChange({FLocation}, [this] {
        FPlace.Location = Text(FLocation);
        const bool cut = fontMetrics().horizontalAdvance(FLocation->currentText()) > FLocation->lineEdit()->width();
        FLocation->setToolTip(cut ? FLocation->currentText() : QString());
    });
    SetText(FLocation, std::string(place.Location));
    Connect(qApp, &QApplication::focusChanged, this, [this] { UpdateHint(); });
    OnAccept([this] { Validate(); });
}

QWidget* TBaseNewDialog::MessagePanel() {
    QFont bold = FTitle->font();
    bold.setBold(true);
    FTitle->setFont(bold);
    FMessage->setAlignment(Qt::AlignTop);
    FMessage->setMinimumHeight(3 * FMessage->fontMetrics().lineSpacing());
    QWidget* panel = Panel(Column{FTitle, FMessage}, TMargins::Usual);
    panel->setBackgroundRole(QPalette::Base);
    panel->setAutoFillBackground(true);
    return panel;
}

void TBaseNewDialog::UpdateHint() {
    if (!FName->hasFocus() && !FLocation->hasFocus() && !FBrowse->hasFocus())
        return;
    SetText(FTitle, FName->hasFocus() ? "Application Name" : "Application Directory");
    SetText(FMessage, FName->hasFocus() ? NameHint : FBrowse->hasFocus() ? BrowseHint : LocationHint);
}

void TBaseNewDialog::Browse() {
    std::string start = ExcludeTrailingPathDelimiter(FPlace.Directory());
    while (start.size() > 1 && !DirectoryExists(start))
        start = ExtractFileDir(start);
    if (const auto chosen = SelectDirectory("Select project location:", start))
        SetText(FLocation, *chosen);
}

void TBaseNewDialog::Validate() {
    auto require = [](QWidget* field, std::string_view message) {
        if (!Trim(Text(field)).empty())
            return;
        field->setFocus();
        throw ENonAIRException(message);
    };
    require(FName, "Application name cannot be blank");
    require(FLocation, "Application location cannot be blank");
    FPlace.Prepare();
}

}  // namespace

bool ExecNewAppDlg(TNewProjectPlace& place, int helpContext) {
    return TBaseNewDialog(place, helpContext).Execute();
}

std::string PromptForNewProjectFileName(std::string_view projectName, std::string_view folderName) {
    TNewProjectPlace place = TNewProjectPlace::Propose(projectName, folderName);
    if (!ExecNewAppDlg(place, 13101))
        throw EAbort();
    return place.FileName();
}

}  // namespace tavrin
