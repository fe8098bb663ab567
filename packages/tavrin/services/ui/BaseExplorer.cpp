#include "tavrin/services/ui/BaseExplorer.h"

#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QTreeView>

#include "base/Environment.h"
#include "plugin-api/DeskUtil.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/IDEServices.h"
#include "ui/Components.h"
#include "ui/Layout.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

class TBaseExplorerMenuContext : public IOTAMenuContext {
public:
    TBaseExplorerMenuContext(std::string ident, std::string verb) : FIdent(std::move(ident)), FVerb(std::move(verb)) {}
    std::string GetIdent() override { return FIdent; }
    std::string GetVerb() override { return FVerb; }

private:
    std::string FIdent, FVerb;
};

/// Holds the window without owning it.
class TBaseExplorerWrapper : public IOTAExplorer {
public:
    explicit TBaseExplorerWrapper(TBaseExplorerForm* explorer) : FExplorer(explorer) {}

    std::string GetCaption() override { return FExplorer ? FromQt(FExplorer->windowTitle()) : ""; }
    void SetCaption(std::string_view caption) override {
        if (FExplorer)
            FExplorer->setWindowTitle(ToQt(caption));
    }
    void Show() override {
        if (FExplorer)
            ShowDockableForm(*FExplorer);
    }

private:
    QPointer<TBaseExplorerForm> FExplorer;
};

std::vector<QPointer<TBaseExplorerForm>> Explorers;
TOTAExtensionSlot ExtensionSlot;
std::optional<TObject> Listener;

void EndExplorers() {
    for (auto& explorer : std::exchange(Explorers, {}))
        delete explorer.data();
}

class TExplorerServices : public IOTAExplorerServices {
public:
    Ref<IOTAExplorer> CreateExplorer(std::string_view caption, std::string_view identifier,
                                     Ref<IOTAExplorerMenuItemCreatorNotifier> menuItems) override {
        auto* explorer = new TBaseExplorerForm(caption, identifier, std::move(menuItems));
        std::erase(Explorers, nullptr);
        Explorers.emplace_back(explorer);
        return New<TBaseExplorerWrapper>(explorer);
    }
};

}  // namespace

TBaseExplorerForm::TBaseExplorerForm(std::string_view caption, std::string_view identifier,
                                     Ref<IOTAExplorerMenuItemCreatorNotifier> menuItems)
    : TDockableForm(identifier, caption),
      FPathBox(EditableComboBox("VECombobox", {})),
      FTree(Named<QTreeView>("VETreeview")),
      FModel(new QFileSystemModel(this)),
      FContextMenu(new TMenu("ExplorerMenu", {}, this)),
      FExplorerMenuItem(std::move(menuItems)) {
    FModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
    FModel->setRootPath(QDir::rootPath());
    FTree->setModel(FModel);
    for (int column = 1; column < FModel->columnCount(); ++column)
        FTree->hideColumn(column);
    FTree->header()->hide();
    FTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FTree->setContextMenuPolicy(Qt::CustomContextMenu);
    FPathBox->setMinimumWidth(300);
    Connect(FTree, &QWidget::customContextMenuRequested, this, [this](QPoint position) {
        FillContextMenu();
        if (!FContextMenu->isEmpty())
            FContextMenu->Popup(FTree->viewport()->mapToGlobal(position));
    });
    Connect(FTree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        FPathBox->setEditText(QDir::toNativeSeparators(FModel->filePath(current)));
    });
    // Folders are read in the background: the selected one comes into sight once its parent is read.
    Connect(FModel, &QFileSystemModel::directoryLoaded, this, [this] { FTree->scrollTo(FTree->currentIndex()); });
    Connect(FPathBox->lineEdit(), &QLineEdit::returnPressed, this, [this] { SelectPath(Text(FPathBox)); });
    SetBody(Column{FPathBox, Stretch(FTree)}, TMargins::None);
    SelectPath(HomeDirectory());
}

TBaseExplorerForm::~TBaseExplorerForm() {
    FExplorerMenuItem = nullptr;
    Expire();
}

TStrings TBaseExplorerForm::SelectedPaths() const {
    TStrings paths;
    for (const QModelIndex& index : FTree->selectionModel()->selectedRows())
        paths.push_back(FromQt(FModel->filePath(index)));
    return paths;
}

void TBaseExplorerForm::SelectPath(std::string_view path, bool add) {
    const QModelIndex index = FModel->index(ToQt(path));
    if (!index.isValid() || !FModel->isDir(index))
        return;
    FTree->selectionModel()->setCurrentIndex(
        index, (add ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect) | QItemSelectionModel::Rows);
    FTree->scrollTo(index);
}

TMenu& TBaseExplorerForm::ContextMenu() {
    FillContextMenu();
    return *FContextMenu;
}

void TBaseExplorerForm::FillContextMenu() {
    FContextMenu->Clear();
    if (!FExplorerMenuItem)
        return;
    const TStrings paths = SelectedPaths();
    std::vector<Ref<IInterface>> supplied;
    FExplorerMenuItem->AddMenu(paths, supplied);
    // Each command goes to the top, so the last one given stands first.
    for (const auto& entry : supplied) {
        const auto item = Supports<IOTAExplorerMenuItem>(entry);
        if (!item)
            continue;
        TAction* action = FContextMenu->Add({.Caption = item->GetCaption(),
                                             .Execute =
                                                 [item, paths] {
                                                     TOTAMenuContexts contexts;
                                                     for (const std::string& path : paths)
                                                         contexts.push_back(New<TBaseExplorerMenuContext>(path, ""));
                                                     item->Execute(contexts);
                                                 },
                                             .Enabled = [item] { return item->GetEnabled(); },
                                             .Checked = [item] { return item->GetChecked(); }});
        FContextMenu->removeAction(action);
        FContextMenu->insertAction(FContextMenu->actions().value(0), action);
    }
}

void InitBaseExplorer() {
    ExtensionSlot.Add(New<TExplorerServices>());
    Listener.emplace();
    MainFormDestroyed().Add(&*Listener, EndExplorers);
}

void DoneBaseExplorer() {
    Listener.reset();
    EndExplorers();
    ExtensionSlot.Remove();
}

}  // namespace tavrin
