/*
 * Shows which forms an application creates at start and which are merely available, and lets the
 * user move them by button, double-click, drag or choice of main form. Each of these ends in
 * Create or DoNotCreate, which change FLists and then redraw the widgets from it, so the widgets
 * hold no state of their own. Load takes the lists from the project, and Store hands back the
 * auto-create list if it has changed.
 */
#include <QDropEvent>

#include "pellam/personality/options/ProjOptsManager.h"
#include "pellam/personality/options/pages/FormLists.h"
#include "pellam/personality/options/pages/OptionPages.h"
#include "tavrin/projects/project/ProjectIntf.h"

namespace pellam {
namespace {

/// Tells of the forms that are dropped on it, and leaves the moving to its owner.
class TFormListBox : public QListWidget {
public:
    TFormListBox() {
        setSelectionMode(ExtendedSelection);
        setDragDropMode(DragDrop);
    }

    /// In the list's order.
    TStrings Selected() const {
        TStrings names;
        for (int row = 0; row < count(); ++row)
            if (item(row)->isSelected())
                names.push_back(FromQt(item(row)->text()));
        return names;
    }

    // Carries the names selected in the list the drag came from, and the row they should be put
    // at.
    TEvent<const TStrings&, size_t> Dropped;

private:
    void dropEvent(QDropEvent* event) override {
        // Null when the drag started in some other kind of widget or another program; such a drop
        // is ignored below.
        const auto* source = dynamic_cast<TFormListBox*>(event->source());
        const QModelIndex under = indexAt(event->position().toPoint());
        // Dropping below row 2 gives 3, on it or above it gives 2, and in the empty space gives
        // the number of rows.
        const int row = under.isValid() ? under.row() + (dropIndicatorPosition() == BelowItem) : count();
        // So that Qt itself neither inserts nor removes an item.
        event->setDropAction(Qt::IgnoreAction);
        // The base class handler is not called, so the end of the dragging state and the repaint
        // that clears the drop indicator have to be done here.
        setState(NoState);
        viewport()->update();
        if (source)
            Guarded([&] { Dropped.Send(source->Selected(), row); });
    }
};

using K = TControlKind;
// The last text of each entry is the name of the control that the label belongs to. FieldLabel
// looks labels up by it, and the fields at the end of the page class use the same names.
constexpr TDescribedControl FormsControls[] = {
    {K::Label, "", "&Main form:", "", "cbMainForm"},
    {K::Label, "", "&Auto-create forms:", "", "AutoCreateForms"},
    {K::Label, "", "Available &forms:", "", "AvailableForms"},
};
constexpr TPageDescription FormsPage{"TApplicationFormsPage", "Forms", {}, 1780, FormsControls};

class TApplicationFormsPage : public TProjectPage {
public:
    TApplicationFormsPage() : TProjectPage(FormsPage) {
        const TPageDescription& d = FormsPage;
        // Buttons and double-clicks point at no row and pass SIZE_MAX; drops pass the row they
        // hit.
        const auto addSelected = [this] { Create(FAvailable->Selected(), SIZE_MAX); };
        const auto removeSelected = [this] { DoNotCreate(FAutoCreate->Selected(), SIZE_MAX); };
        const Column buttons{Stretch(),
                             Button("AddSelected", "<", addSelected),
                             Button("RemoveSelected", ">", removeSelected),
                             Button("AddAll", "<<", [this] { Create(FLists.Available(), SIZE_MAX); }),
                             Button("RemoveAll", ">>", [this] { DoNotCreate(FLists.AutoCreate(), SIZE_MAX); }),
                             Stretch()};
        SetBody(Column{Form{{FieldLabel(d, "cbMainForm"), FMainForm}},
                       Stretch(Row{Stretch(Column{FieldLabel(d, "AutoCreateForms"), FAutoCreate}), buttons,
                                   Stretch(Column{FieldLabel(d, "AvailableForms"), FAvailable})})});
        Connect(FAvailable, &QListWidget::itemDoubleClicked, this, addSelected);
        Connect(FAutoCreate, &QListWidget::itemDoubleClicked, this, removeSelected);
        FAutoCreate->Dropped.Add(this, &TApplicationFormsPage::Create);
        FAvailable->Dropped.Add(this, &TApplicationFormsPage::DoNotCreate);
        // ShowLists sets the combo box itself, which can bring control back here. The comparison
        // with the current main form ends that circle.
        OnChange({FMainForm}, [this] {
            if (const std::string chosen = Text(FMainForm); !chosen.empty() && chosen != FLists.MainForm())
                Create({chosen}, 0);
        });
    }

private:
    void Load(TProjOptsManager& manager, const TProjectOptionsMessage&) override {
        const auto project = Supports<IApplicationProject>(manager.Project());
        // A disabled page returns before touching the lists. If none were loaded earlier, FLists
        // and FOriginal are still equal, and Store does not ask the project for an interface it
        // may lack.
        setEnabled(project && HasDesignedForms(*project));
        if (!isEnabled())
            return;
        FLists = TFormLists::Of(*project);
        FOriginal = FLists.AutoCreate();
        // Filling the combo box would otherwise look like a choice of main form. The blocker lasts
        // through ShowLists.
        const QSignalBlocker quiet(FMainForm);
        SetItems(FMainForm, FLists.MainCandidates());
        ShowLists();
    }

    void Store(TProjOptsManager& manager, const TProjectOptionsMessage&) override {
        // Order counts: turning "A", "B" into "B", "A" is a change too.
        if (FLists.AutoCreate() != FOriginal)
            As<IApplicationProject>(manager.Project())->SetCreateFormList(FLists.AutoCreate());
    }

    void Create(const TStrings& names, size_t position) {
        FLists.Create(names, position);
        ShowLists();
    }

    void DoNotCreate(const TStrings& names, size_t position) {
        FLists.DoNotCreate(names, position);
        ShowLists();
    }

    void ShowLists() {
        SetItems(FAutoCreate, FLists.AutoCreate());
        SetItems(FAvailable, FLists.Available());
        // The combo box is filled only in Load, so the index fits only while MainCandidates keeps
        // its order. With no main form found, the index is negative and nothing is selected.
        FMainForm->setCurrentIndex(IndexText(FLists.MainForm(), FLists.MainCandidates()));
    }

    QComboBox* FMainForm = ComboBox("cbMainForm");
    TFormListBox* FAutoCreate = Named<TFormListBox>("AutoCreateForms");
    TFormListBox* FAvailable = Named<TFormListBox>("AvailableForms");
    TFormLists FLists;
    TStrings FOriginal;
};

}  // namespace

TPropertySheet* NewApplicationFormsPage() {
    return new TApplicationFormsPage;
}

void RegisterApplicationFormsPage() {
    // ClassName must stay the text that PageClassName gives for TProjPage::Forms, or that name no
    // longer leads to this page.
    RegisterPageDescription(FormsPage);
    RegisterPropertySheetClass(FormsPage.ClassName, NewApplicationFormsPage);
}

}  // namespace pellam
