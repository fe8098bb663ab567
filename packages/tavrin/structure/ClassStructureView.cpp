#include "tavrin/structure/ClassStructureView.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QMenuBar>
#include <QPointer>
#include <QSplitter>
#include <optional>

#include "base/Errors.h"
#include "base/Scope.h"
#include "controls/VirtualTree.h"
#include "plugin-api/DeskUtil.h"
#include "plugin-api/Services.h"
#include "tavrin/projects/project/ProjectEvents.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/structure/StructureImages.h"
#include "ui/Application.h"
#include "ui/Components.h"
#include "ui/Connect.h"
#include "ui/Menus.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

constexpr int MemberRole = Qt::UserRole;

/// An item's member, kept in its data.
struct TClassMemberData {
    Ref<IOTAStructureNode> Node;
};

}  // namespace
}  // namespace tavrin

Q_DECLARE_METATYPE(tavrin::TClassMemberData)

namespace tavrin {

// The service

TClassStructureViewServices::TClassStructureViewServices(std::function<TClassStructureViewForm*()> getForm)
    : FGetForm(std::move(getForm)), FNodeImages(StructureNodeImages()) {
    const auto events = Service<IProjectEvents>();
    if (!events)
        return;
    events->EvProjectModuleAdded.Add(&FProjectListener, [this](TBaseProject*, TCustomFileEntry&) { ProjectChanged(); });
    events->EvProjectModuleRemoved.Add(&FProjectListener,
                                       [this](TBaseProject*, const std::string&) { ProjectChanged(); });
    events->EvProjectModuleRenamed.Add(&FProjectListener,
                                       [this](TBaseProject*, const TModuleRename&) { ProjectChanged(); });
}

TClassStructureViewServices::~TClassStructureViewServices() = default;

TStructureViewForm* TClassStructureViewServices::GetStructureForm() {
    return FGetForm();
}

void TClassStructureViewServices::NotifyStructureChanged() {
    ForEachNotifier<IOTAClassStructureNotifier>(
        [this](auto& notifier) { notifier.StructureChanged(FCurrentContext); });
}

void TClassStructureViewServices::ProjectChanged() {
    if (!FCurrentContext)
        return NotifyStructureChanged();
    SetStructureContext(nullptr);
}

void TClassStructureViewServices::NodeSelected(const Ref<IOTAStructureNode>& node) {
    if (const auto classNode = Supports<IOTAClassStructureNode>(node)) {
        auto update = Updating(*this);
        if (TClassStructureViewForm* form = FGetForm()) {
            FLastSelDetailItem = nullptr;
            form->SetMembers(classNode);
        }
    }
    if (!FCurrentContext)
        return;
    FCurrentContext->ContextNodeSelected(node);
    ForEachNotifier<IOTAClassStructureNotifier>([&](auto& notifier) { notifier.NodeSelected(node); });
}

void TClassStructureViewServices::DefaultNodeAction(const Ref<IOTAStructureNode>& node, unsigned keyState) {
    if (FCurrentContext)
        TBaseStructureViewServices::DefaultNodeAction(node, keyState);
}

void TClassStructureViewServices::DetailNodeEdited(const Ref<IOTAStructureNode>& node) {
    ForEachNotifier<IOTAClassStructureNotifier>([&](auto& notifier) { notifier.DetailNodeEdited(node); });
}

void TClassStructureViewServices::DetailNodeFocused(const Ref<IOTAStructureNode>& node) {
    ForEachNotifier<IOTAClassStructureNotifier>([&](auto& notifier) { notifier.DetailNodeFocused(node); });
}

void TClassStructureViewServices::DetailNodeSelected(const Ref<IOTAStructureNode>& node) {
    ForEachNotifier<IOTAClassStructureNotifier>([&](auto& notifier) { notifier.DetailNodeSelected(node); });
}

void TClassStructureViewServices::DefaultDetailNodeAction(const Ref<IOTAStructureNode>& node) {
    ForEachNotifier<IOTAClassStructureNotifier>([&](auto& notifier) { notifier.DefaultDetailNodeAction(node); });
}

Ref<IOTAStructureNode> TClassStructureViewServices::GetFirstSelectedDetail() {
    TClassStructureViewForm* form = FGetForm();
    const QList<QListWidgetItem*> selected = form ? form->DetailView().selectedItems() : QList<QListWidgetItem*>();
    FLastSelDetailItem = selected.empty() ? nullptr : selected.front();
    return TClassStructureViewForm::MemberOf(FLastSelDetailItem);
}

Ref<IOTAStructureNode> TClassStructureViewServices::GetNextSelectedDetail() {
    TClassStructureViewForm* form = FGetForm();
    if (!form || !FLastSelDetailItem)
        return nullptr;
    QListWidget& list = form->DetailView();
    for (int row = list.row(FLastSelDetailItem) + 1; row > 0 && row < list.count(); ++row)
        if (list.item(row)->isSelected()) {
            FLastSelDetailItem = list.item(row);
            return TClassStructureViewForm::MemberOf(FLastSelDetailItem);
        }
    FLastSelDetailItem = nullptr;
    return nullptr;
}

int TClassStructureViewServices::GetSelectedDetailCount() {
    TClassStructureViewForm* form = FGetForm();
    return form ? static_cast<int>(form->DetailView().selectedItems().size()) : 0;
}

int TClassStructureViewServices::AddIconImage(const QIcon& icon, TOTAClassViewImages list) {
    TClassStructureViewForm* form = FGetForm();
    const auto add = [&](TImageList& kept, TImageList TClassStructureViewForm::*shown) {
        if (form)
            (form->*shown).Add(icon);
        return kept.Add(icon);
    };
    switch (list) {
        case TOTAClassViewImages::NodeImages: return add(FNodeImages, &TClassStructureViewForm::NodeImages);
        case TOTAClassViewImages::StateImages: return add(FStateImages, &TClassStructureViewForm::StateImages);
        case TOTAClassViewImages::DetailImages: return add(FDetailImages, &TClassStructureViewForm::DetailImages);
        case TOTAClassViewImages::DetailStateImages:
            return add(FDetailStateImages, &TClassStructureViewForm::DetailStateImages);
    }
    return -1;
}

void TClassStructureViewServices::TakeImages(TClassStructureViewForm& form) const {
    form.NodeImages = FNodeImages;
    form.StateImages = FStateImages;
    form.DetailImages = FDetailImages;
    form.DetailStateImages = FDetailStateImages;
}

// The window

TClassStructureViewForm::TClassStructureViewForm(TClassStructureViewServices* service)
    : TStructureViewForm(ClassStructureViewSection, "Class Structure", "Class Structure", "View Class Structure"),
      FDetailView(Named<QListWidget>("DetailView")),
      FService(service) {
    if (TClassStructureViewServices* kept = Service())
        kept->TakeImages(*this);
    FDetailView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FDetailView->setIconSize(QSize(16, 16));
    BodySplitter().addWidget(FDetailView);
    BodySplitter().setStretchFactor(0, 1);
    BodySplitter().setStretchFactor(1, 1);
    Connect(FDetailView, &QListWidget::itemSelectionChanged, this, [this] {
        Guarded([this] {
            TClassStructureViewServices* service = Service();
            for (int row = 0; service && row < FDetailView->count(); ++row)
                if (FDetailView->item(row)->isSelected() != FDetailView->item(row)->data(Qt::UserRole + 1).toBool()) {
                    FDetailView->item(row)->setData(Qt::UserRole + 1, FDetailView->item(row)->isSelected());
                    if (const auto member = MemberOf(FDetailView->item(row)))
                        service->DetailNodeSelected(member);
                }
        });
    });
    Connect(FDetailView, &QListWidget::itemDoubleClicked, this,
            [this] { Guarded([this] { DefaultDetailNodeAction(); }); });
    // Not through the list's activation, which comes with the double click as well, and with a single click where
    // the desktop opens items so: Enter opens the member, as a double click does.
    FDetailView->installEventFilter(this);
    Application().FocusChanged.Add(this, [this](QWidget* focused) {
        if (focused != FDetailView)
            return;
        const auto selected = FDetailView->selectedItems();
        if (TClassStructureViewServices* service = Service(); service && !selected.empty())
            if (const auto member = MemberOf(selected.front()))
                service->DetailNodeFocused(member);
    });
}

bool TClassStructureViewForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched != FDetailView || event->type() != QEvent::KeyPress)
        return TStructureViewForm::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    Guarded([this] { DefaultDetailNodeAction(); });
    return true;
}

TClassStructureViewServices* TClassStructureViewForm::Service() const {
    return FService ? FService : dravel::Service<TClassStructureViewServices>().Get();
}

TBaseStructureViewServices* TClassStructureViewForm::GetBaseViewService() {
    return Service();
}

Ref<IOTAStructureNode> TClassStructureViewForm::MemberOf(const QListWidgetItem* item) {
    return item ? item->data(MemberRole).value<TClassMemberData>().Node : nullptr;
}

void TClassStructureViewForm::SetMembers(const Ref<IOTAClassStructureNode>& node) {
    const QSignalBlocker quiet(FDetailView);
    FDetailView->clear();
    for (int index = 0, count = node->GetMemberCount(); index < count; ++index) {
        const auto member = node->GetMember(index);
        if (!member)
            continue;
        auto* item = new QListWidgetItem(ToQt(member->GetCaption()), FDetailView);
        item->setData(MemberRole, QVariant::fromValue(TClassMemberData{member}));
        item->setIcon(NodeImages.Icon(member->GetImageIndex()));
    }
}

void TClassStructureViewForm::DefaultDetailNodeAction() {
    const auto selected = FDetailView->selectedItems();
    if (TClassStructureViewServices* service = Service(); service && !selected.empty())
        if (const auto member = MemberOf(selected.front()))
            service->DefaultDetailNodeAction(member);
}

// Start-up

namespace {

TUnitWindow<TClassStructureViewForm> Form;
Ref<TClassStructureViewServices> Services;
TOTAExtensionSlot ExtensionSlot;
std::optional<TObject> Listener;

/// The window's own command, in the View menu before the window is made: the first use makes it.
QPointer<TAction> ViewCommand;

void CreateClassStructureView() {
    Services = New<TClassStructureViewServices>([] { return Form.Find(); });
    ExtensionSlot.Add(Services);
    QMenuBar* mainMenu = QuorvelIDE->GetMainMenu();
    ViewCommand = new TAction(mainMenu, {.Name = "ViewClassStructureCmd",
                                         .Caption = "Class Structure",
                                         .Category = "View",
                                         .Icon = "class-structure-view",
                                         .Hint = "View Class Structure",
                                         .Execute = [] { Form.Get().ViewStructureCmd->Execute(); }});
    SetMenuItemName(ViewCommand, "ViewClassStructureItem");
    constexpr std::string_view after[] = {"ViewStructureItem", "ViewToolPaletteItem", "ViewPrjMgrItem"};
    AddToViewMenu(ViewCommand, after);
}

void DestroyClassStructureView() {
    Form.Reset();
    delete ViewCommand.data();
    ExtensionSlot.Remove();
    Services = nullptr;
}

}  // namespace

TClassStructureViewForm* ClassStructureViewForm() {
    return Form.Find();
}

void InitClassStructureView() {
    RegisterDesktopFormClass(ClassStructureViewSection, ClassStructureViewSection, [] { return &Form.Get(); });
    Listener.emplace();
    MainFormCreated().Add(&*Listener, CreateClassStructureView);
    MainFormDestroyed().Add(&*Listener, DestroyClassStructureView);
}

void DoneClassStructureView() {
    Listener.reset();
    UnregisterDesktopFormClass(ClassStructureViewSection);
    DestroyClassStructureView();
}

}  // namespace tavrin
