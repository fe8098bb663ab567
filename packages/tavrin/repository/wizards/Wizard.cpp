/*
 * Drives a wizard whose pages form a graph of nodes, and keeps the registry of page creators and
 * callbacks. AddPage builds the graph; GoNext, GoBack and GoFinish ask the page and the plug-in's
 * wizard for leave, move FCurrent and announce the change. The button flags describe the current
 * page and are saved on its node, so that Back can bring them back. Show runs the whole course,
 * from making the form to Cleanup, which drops the graph and the plug-in's wizard. InitWizards
 * publishes the registry, and DoneWizards withdraws it.
 */
#include "tavrin/repository/wizards/Wizard.h"

#include <QApplication>
#include <QLayout>

#include "plugin-api/Personalities.h"
#include "plugin-api/Services.h"
#include "tavrin/repository/wizards/WizardForm.h"
#include "tavrin/repository/wizards/WizardPages.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/IDEServices.h"
#include "ui/Dialogs.h"
#include "base/Errors.h"
#include "base/Text.h"
#include "ui/Images.h"

namespace tavrin {

namespace {

// Counting from zero, four single-choice pages in a row are passed over; the fifth stays on screen
// with a message.
constexpr int MaxSkippedPages = 5;
constexpr char AssistanceSection[] = "Globals";
constexpr char AssistanceMode[] = "AssistanceMode";

// The test for null keeps a search for no page from matching a node that has not been given its
// page yet.
bool SamePage(const Ref<IWizardPage>& a, const Ref<IWizardPage>& b) {
    return a && a.Get() == b.Get();
}

bool Matches(const Ref<IWizardPageNode>& node, const TGuid& pageID, std::string_view name) {
    return node->PageID() == pageID && node->Name() == name;
}

/// The graph below the node, each node once however many parents name it.
void Release(const Ref<IWizardPageNode>& node) {
    if (const Ref<IWizardPage> page = node->GetWizardPage())
        page->SetWizard(nullptr);
    // Comes after the page has let go of the wizard, since it clears the node's page. The children
    // stay, so the walk below can go on; a node reached again through another parent has no page
    // left to notify.
    node->Cleanup();
    for (int i = 0; i < node->Count(); ++i)
        Release(node->GetItem(i));
}

}  // namespace

void TWizardPageNode::Cleanup() {
    FWizardPage = nullptr;
    FParent = nullptr;
}

// Looks at the start node, then at each child, going down a child's whole branch before its next
// sibling when recursive. With A over B and C, and D under B, the order is A, B, D, C. Without
// recursion D is not seen. The search ends only because AddPage keeps the graph free of cycles.
Ref<IWizardPageNode> FindNode(const Ref<IWizardPageNode>& start, const Ref<IWizardPage>& page, bool recursive) {
    if (!start)
        return nullptr;
    if (SamePage(start->GetWizardPage(), page))
        return start;
    for (int i = 0; i < start->Count(); ++i) {
        const Ref<IWizardPageNode> child = start->GetItem(i);
        if (SamePage(child->GetWizardPage(), page))
            return child;
        if (recursive)
            if (Ref<IWizardPageNode> found = FindNode(child, page, true))
                return found;
    }
    return nullptr;
}

// Finds nodes by identity, which also works before GoNext has attached a page to them. Both ID and
// name must match, so one kind of page can stand in the graph under several names.
Ref<IWizardPageNode> FindNode(const Ref<IWizardPageNode>& start, const TGuid& pageID, std::string_view name,
                              bool recursive) {
    if (!start)
        return nullptr;
    if (Matches(start, pageID, name))
        return start;
    for (int i = 0; i < start->Count(); ++i) {
        const Ref<IWizardPageNode> child = start->GetItem(i);
        if (Matches(child, pageID, name))
            return child;
        if (recursive)
            if (Ref<IWizardPageNode> found = FindNode(child, pageID, name, true))
                return found;
    }
    return nullptr;
}

// The wizard

TWizard::TWizard(Ref<IMrWizard> mrWizard) : FMrWizard(std::move(mrWizard)) {
    // Pages without an image of their own show the wizard's.
    FLogo = ThemeIcon("tools-wizard").pixmap(128);
}

TWizard::~TWizard() = default;

QWidget* TWizard::Owner() {
    return FWizardForm ? FWizardForm->Panel1 : nullptr;
}

QWidget* TWizard::GetForm() {
    return FWizardForm.get();
}

// Starts a new graph with this page as root, dropping any earlier one, and allows no Back from it.
// It has to come before the other AddPage, which does nothing when it cannot find the parent.
void TWizard::AddPage(const TGuid& pageID, std::string_view name, TWizardFunctionCallback callback) {
    FRoot = New<TWizardPageNode>(pageID, std::string(name), false, std::move(callback));
}

void TWizard::AddPage(const TGuid& parentID, std::string_view parentName, const TGuid& pageID,
                      std::string_view name, TWizardFunctionCallback callback, bool allowBack) {
    Ref<IWizardPageNode> node = FindNode(FRoot, pageID, name, true);
    const Ref<IWizardPageNode> parent = FindNode(FRoot, parentID, parentName, true);
    if (!parent)
        return;
    // A node under itself would send the searches round for ever.
    if (node && (node.Get() == parent.Get() || FindNode(node, parentID, parentName, true)))
        throw EInvalidOperation(Concat({"A wizard page cannot follow itself: ", name}));
    // A node with the same ID and name is shared: adding C under A and then under B gives one node
    // with two parents. The callback and allowBack of the second call are then ignored.
    if (!node)
        node = New<TWizardPageNode>(pageID, std::string(name), allowBack, std::move(callback));
    parent->Add(node);
}

void TWizard::SetButton(TButtonSlot slot, bool& flag, bool enabled) {
    // The flag keeps what was asked for, even without a form or where Back is barred below.
    // DoButtons can thus apply it later: SetBack(true) on a node that forbids Back leaves the flag
    // true and the button disabled.
    flag = enabled;
    if (!FWizardForm)
        return;
    // A page that the wizard reached by passing over one with a single choice has nothing to go back to, whatever its
    // owner or its own list ask for.
    if (slot == TButtonSlot::Back && FCurrent && !FCurrent->GetAllowBack())
        enabled = false;
    // The slot's value is the index, so this order must match that of TButtonSlot.
    QPushButton* buttons[] = {FWizardForm->BackButton, FWizardForm->NextButton, FWizardForm->FinishButton,
                              FWizardForm->CancelButton};
    QPushButton* button = buttons[static_cast<int>(slot)];
    if (button->isEnabled() != enabled)
        button->setEnabled(enabled);
}

void TWizard::SetBack(bool enabled) {
    SetButton(TButtonSlot::Back, FBackEnabled, enabled);
}
void TWizard::SetNext(bool enabled) {
    SetButton(TButtonSlot::Next, FNextEnabled, enabled);
}
void TWizard::SetFinish(bool enabled) {
    SetButton(TButtonSlot::Finish, FFinishEnabled, enabled);
}
void TWizard::SetCancel(bool enabled) {
    SetButton(TButtonSlot::Cancel, FCancelEnabled, enabled);
}

void TWizard::SetInfo(std::string_view info) {
    FInfo = info;
    if (FWizardForm)
        FWizardForm->PageInfo->setText(QString::fromStdString(FInfo));
}

void TWizard::SetPageCount(int count) {
    if (!FWizardOptions.Has(TWizardOption::PageNumbers))
        return;
    FWizardPageCount = count;
    ShowPageNumbers();
}

void TWizard::SetPageIndex(int index) {
    if (!FWizardOptions.Has(TWizardOption::PageNumbers))
        return;
    FWizardPageIndex = index;
    ShowPageNumbers();
}

// Index and count arrive separately, and the label waits for both: index 2 alone shows nothing,
// and with count 5 it reads "2 of 5". A value below 1 leaves the label as it was.
void TWizard::ShowPageNumbers() {
    if (!FWizardForm || !FWizardOptions.Has(TWizardOption::PageNumbers) || FWizardPageIndex < 1 ||
        FWizardPageCount < 1)
        return;
    FWizardForm->PageCountLabel->setText(QString("%1 of %2").arg(FWizardPageIndex).arg(FWizardPageCount));
    FWizardForm->PageCountLabel->show();
}

void TWizard::ApplyDisplayOptions() {
    ShowPageNumbers();
    if (!FWizardOptions.Has(TWizardOption::ShowInfo))
        FWizardForm->SetInfoMode(TInfoState::None);
    else
        FWizardForm->SetInfoMode(AppIniFile().ReadBool(AssistanceSection, AssistanceMode, true)
                                     ? TInfoState::Expanded
                                     : TInfoState::Collapsed);
}

void TWizard::SetCursor(Qt::CursorShape cursor) {
    if (FWizardForm)
        FWizardForm->setCursor(cursor);
}

void TWizard::WaitCursor(bool wait) {
    if (!FWizardForm)
        return;
    const Qt::CursorShape cursor = wait ? Qt::WaitCursor : Qt::ArrowCursor;
    FWizardForm->setCursor(cursor);
    // A widget with a cursor of its own does not take its parent's, so the description and the
    // page are set as well.
    FWizardForm->PageDescription->setCursor(cursor);
    if (const Ref<IWizardPage> page = GetCurrentPage())
        if (QWidget* control = page->Page())
            control->setCursor(cursor);
}

Ref<IWizardPage> TWizard::GetCurrentPage() {
    return FCurrent ? FCurrent->GetWizardPage() : nullptr;
}

// The page is asked first, and the plug-in's wizard only if the page agrees. Whichever does not
// support the events interface raises no objection.
bool TWizard::MayLeave(const Ref<IWizardPage>& page, TPageTransition transition) {
    bool allowed = true;
    if (const auto events = Supports<IWizardPageEvents>(page))
        events->PageLeaving(transition, allowed);
    if (allowed)
        if (const auto events = Supports<IMrWizardEvents>(FMrWizard))
            events->PageLeaving(page, transition, allowed);
    return allowed;
}

// The old page hears of the move before the new one, and the wizard's PageChanged comes last. The
// old page is null on the first move, the new one on finish.
void TWizard::Announce(const Ref<IWizardPage>& oldPage, const Ref<IWizardPage>& newPage,
                       TPageTransition transition) {
    const auto wizardEvents = Supports<IMrWizardEvents>(FMrWizard);
    if (const auto events = Supports<IWizardPageEvents>(oldPage))
        events->PageLeft(transition);
    if (oldPage && wizardEvents)
        wizardEvents->PageLeft(oldPage, transition);
    if (const auto events = Supports<IWizardPageEvents>(newPage))
        events->PageEntered(transition);
    if (wizardEvents)
        wizardEvents->PageChanged(oldPage, newPage, transition);
}

void TWizard::Display(const Ref<IWizardPage>& page) {
    if (FWizardForm) {
        FWizardForm->PageTitle->setText(QString::fromStdString(page->GetTitle()));
        FWizardForm->PageDescription->setText(QString::fromStdString(page->GetDescription()));
        FWizardForm->PageInfo->setText(QString::fromStdString(page->GetInfo()));
    }
    if (QWidget* control = page->Page()) {
        if (FWizardForm && control->parentWidget() != FWizardForm->Panel1)
            control->setParent(FWizardForm->Panel1);
        if (FWizardForm && FWizardForm->Panel1->layout()->indexOf(control) < 0)
            FWizardForm->Panel1->layout()->addWidget(control);
        // Needed after setParent, which hides a widget.
        control->show();
    }
    if (FWizardForm) {
        const QPixmap* image = page->GetImage();
        FWizardForm->Image1->setPixmap(image ? *image : FLogo);
    }
    page->Show();
}

// Runs again after each move because whether Back may be enabled depends on the node that is now
// current.
void TWizard::DoButtons() {
    SetBack(FBackEnabled);
    SetNext(FNextEnabled);
    SetFinish(FFinishEnabled);
    SetCancel(FCancelEnabled);
    if (FWizardForm && FWizardForm->isVisible() && FNextEnabled)
        FWizardForm->NextButton->setFocus();
}

void TWizard::SaveButtons() {
    if (!FCurrent)
        return;
    TWizardButtonState state;
    state.Set(TWizardButtons::Back, FBackEnabled);
    state.Set(TWizardButtons::Next, FNextEnabled);
    state.Set(TWizardButtons::Finish, FFinishEnabled);
    state.Set(TWizardButtons::Cancel, FCancelEnabled);
    FCurrent->SetState(state);
}

// The current node's callback chooses the next page, or FirstPage does before any page is current.
// No page means no move and false, with the buttons refreshed. A page that refuses to leave or to
// close also stops the move, and FCurrent stays where it was.
bool TWizard::GoNext() {
    bool result = false;
    Ref<IWizardPage> next;
    SaveButtons();
    if (FCurrent) {
        // A node without children has nowhere to go, so its callback is left for GoFinish to ask.
        if (FCurrent->GetCallback() && FCurrent->Count() > 0)
            next = FCurrent->GetCallback()(FCurrent->GetWizardPage());
    } else if (FMrWizard) {
        next = FMrWizard->FirstPage();
    }
    if (next) {
        next->SetWizard(this);
        if (const Ref<IWizardPage> current = GetCurrentPage()) {
            if (!MayLeave(current, TPageTransition::Next) || !current->Close())
                return false;
            if (QWidget* control = current->Page())
                control->hide();
            current->SetModified(false);
            // When the move leads to the page this one came from, no link is set. After A to B,
            // going on to A would otherwise make each the other's previous page, and Back would
            // never get out.
            if (!SamePage(current->GetPreviousPage(), next))
                next->SetPreviousPage(current);
        }
        const Ref<IWizardPageNode> old = FCurrent;
        // The first search starts at the root, while old stays null so that Announce reports no
        // page being left.
        if (!FCurrent)
            FCurrent = FRoot;
        // The current node and its children come first; after them the whole graph is searched for
        // this very page object, then for its ID and name. A callback may therefore jump to a page
        // that is not a declared child.
        Ref<IWizardPageNode> node = FindNode(FCurrent, next->PageID(), next->GetName(), false);
        if (!node)
            node = FindNode(FRoot, next, true);
        if (!node)
            node = FindNode(FRoot, next->PageID(), next->GetName(), true);
        if (node) {
            node->SetParent(FCurrent);
            node->SetWizardPage(next);
            FCurrent = node;
            // The running number keeps object names apart when a page is visited again: "Options"
            // on the third move becomes "Options3".
            ++FPageCount;
            if (QWidget* control = next->Page())
                control->setObjectName(QString::fromStdString(node->Name()) + QString::number(FPageCount));
            Display(next);
            Announce(old ? old->GetWizardPage() : nullptr, next, TPageTransition::Next);
        }
        // A page outside the graph is left hidden: the move took place, but no node follows it.
        result = true;
    }
    DoButtons();
    SaveButtons();
    // A choice page with fewer than two choices asks nothing of the user, so the wizard moves on
    // by itself. The nested call may pass over more pages; when it returns, FCurrent is the page
    // finally reached, and that one loses Back, which would only lead to a skipped page.
    if (next && Supports<IChoicePage>(GetCurrentPage()) && Supports<IChoicePage>(GetCurrentPage())->ChoiceCount() < 2) {
        if (++FNextCount >= MaxSkippedPages) {
            ShowMessage("Skipping too many pages");
        } else {
            result = GoNext();
            if (result && FCurrent) {
                FCurrent->SetAllowBack(false);
                FBackEnabled = false;
                DoButtons();
                SaveButtons();
            }
        }
        FNextCount = 0;
    }
    return result;
}

// Goes to the page recorded as previous, wherever its node is, or to the node's parent when none
// is recorded. The page may refuse through MayLeave; unlike in GoNext, the result of Close does
// not stop the move.
bool TWizard::GoBack() {
    SaveButtons();
    if (!FCurrent || !FCurrent->GetAllowBack()) {
        DoButtons();
        SaveButtons();
        return false;
    }
    const Ref<IWizardPage> current = GetCurrentPage();
    if (current) {
        if (!MayLeave(current, TPageTransition::Back))
            return false;
        current->Close();
        if (QWidget* control = current->Page())
            control->hide();
    }
    const Ref<IWizardPage> previous = current ? current->GetPreviousPage() : nullptr;
    Ref<IWizardPageNode> target = previous ? FindNode(FRoot, previous, true) : FCurrent->GetParent();
    if (!target) {
        DoButtons();
        SaveButtons();
        return false;
    }
    FCurrent = target;
    const Ref<IWizardPage> page = FCurrent->GetWizardPage();
    if (page)
        Display(page);
    // Read after Display, so the saved state overrides whatever the page's Show did to the flags.
    // Announce follows, which lets a PageEntered handler still change them before DoButtons
    // applies them.
    const TWizardButtonState state = FCurrent->GetState();
    FBackEnabled = state.Has(TWizardButtons::Back);
    FNextEnabled = state.Has(TWizardButtons::Next);
    FFinishEnabled = state.Has(TWizardButtons::Finish);
    FCancelEnabled = state.Has(TWizardButtons::Cancel);
    Announce(current, page, TPageTransition::Back);
    DoButtons();
    SaveButtons();
    return true;
}

// Finishing needs a callback that returns no page; a returned page means there is more to come,
// and the answer is false. The form is not closed here.
bool TWizard::GoFinish() {
    const Ref<IWizardPage> current = GetCurrentPage();
    if (current && !MayLeave(current, TPageTransition::Finish))
        return false;
    if (!FCurrent || !FCurrent->GetCallback() || FCurrent->GetCallback()(current))
        return false;
    Announce(current, nullptr, TPageTransition::Finish);
    return true;
}

void TWizard::CreateForm() {
    if (FWizardForm)
        return;
    FWizardForm = std::make_unique<TWizardForm>();
    FWizardForm->SetWizard(this);
    if (FMrWizard)
        FWizardForm->SetCaption(FMrWizard->Caption());
    ApplyDisplayOptions();
}

void TWizard::Show() {
    // The plug-in may let go of the wizard while it runs.
    const Ref<IWizard> self = this;
    try {
        CreateForm();
        if (!FWizardForm->isVisible()) {
            // Comes before the test of FRoot, so the plug-in can add its pages in Start. If there
            // is still no root, no dialog is shown.
            FMrWizard->Start();
            if (FRoot) {
                GoNext();
                const TModalResult result = FWizardForm->ShowModal();
                if (result == Ok) {
                    const auto personalities = Service<IOTAPersonalityServices>();
                    const std::string personality = FMrWizard->GetPersonality();
                    std::string previous;
                    // Finish runs under the personality the wizard asks for, and the former one is
                    // put back whether Finish returns or throws. An empty previous means there is
                    // nothing to restore.
                    if (personalities && !personality.empty()) {
                        previous = personalities->GetCurrentPersonality();
                        personalities->SetCurrentPersonality(personality);
                    }
                    try {
                        FMrWizard->Finish();
                    } catch (...) {
                        if (!previous.empty())
                            personalities->SetCurrentPersonality(previous);
                        throw;
                    }
                    if (!previous.empty())
                        personalities->SetCurrentPersonality(previous);
                } else if (result == TModalResult::Cancel) {
                    FMrWizard->Cancel();
                }
            }
            // Has to happen before Cleanup destroys the form. Mode None is not stored, so a wizard
            // without the info panel leaves the user's choice alone.
            if (FWizardForm->GetInfoMode() != TInfoState::None)
                AppIniFile().WriteBool(AssistanceSection, AssistanceMode,
                                       FWizardForm->GetInfoMode() == TInfoState::Expanded);
        }
    } catch (...) {
        Cleanup();
        throw;
    }
    Cleanup();
}

void TWizard::Cleanup() {
    // The form goes first: with it go the pages' frames, and any thread that still fills one.
    if (FWizardForm) {
        FWizardForm->SetWizard(nullptr);
        FWizardForm.reset();
    }
    // The pages let go of the wizard before the graph is dropped; the reference held in Show keeps
    // this object alive meanwhile.
    if (FRoot)
        Release(FRoot);
    FCurrent = nullptr;
    FRoot = nullptr;
    FMrWizard = nullptr;
}

// The service

Ref<IWizard> TWizardCreator::CreateWizard(const Ref<IMrWizard>& mrWizard) {
    Ref<TWizard> wizard = New<TWizard>(mrWizard);
    if (mrWizard)
        mrWizard->SetWizard(wizard);
    return wizard;
}

// The first creator for an ID wins and later ones are ignored, so registering the same set again
// adds nothing.
void TWizardCreator::RegisterWizardPageCreator(const Ref<IWizardPageCreator>& creator) {
    if (!creator)
        return;
    const TGuid id = creator->PageID();
    for (const auto& registered : FPageCreators)
        if (registered->PageID() == id)
            return;
    FPageCreators.push_back(creator);
}

Ref<IWizardPage> TWizardCreator::CreatePage(const TGuid& pageID) {
    for (const auto& creator : FPageCreators)
        if (creator->PageID() == pageID)
            return creator->CreatePage();
    return nullptr;
}

void TWizardCreator::RegisterWizardCallback(const Ref<IWizardCallback>& callback) {
    FCallbacks.push_back(callback);
}

// Null entries are accepted on registration and passed over here; with equal IDs the earliest one
// is found.
Ref<IWizardCallback> TWizardCreator::FindWizardCallback(const TGuid& id) {
    for (const auto& callback : FCallbacks)
        if (callback && callback->CallbackID() == id)
            return callback;
    return nullptr;
}

void TWizardCreator::ReleaseReferences() {
    FPageCreators.clear();
    FCallbacks.clear();
}

namespace {

Ref<TWizardCreator> Creator;
TOTAExtensionSlot ExtensionSlot;
TEventBase::THandlerId Created, Destroyed;

void RegisterBuiltInPages() {
    for (const auto& creator : {OptionsWizardCreator(), ChoiceWizardCreator(), ItemsWizardCreator(),
                                NewComponentWizardCreator(), NewPackageWizardCreator(), WSDLLocationWizardCreator(),
                                FeaturesWizardCreator()})
        Creator->RegisterWizardPageCreator(creator);
}

}  // namespace

// The registry exists before the handlers that use it are added. The built-in pages wait for the
// main form, and its destruction empties the registry while the object itself lives on until
// DoneWizards.
void InitWizards() {
    Creator = New<TWizardCreator>();
    QuorvelWizards = Creator;
    ExtensionSlot.Add(Creator);
    Created = MainFormCreated().Add(nullptr, RegisterBuiltInPages);
    Destroyed = MainFormDestroyed().Add(nullptr, [] { Creator->ReleaseReferences(); });
}

// The handlers go first, since both of them use Creator.
void DoneWizards() {
    MainFormCreated().Remove(Created);
    MainFormDestroyed().Remove(Destroyed);
    ExtensionSlot.Remove();
    QuorvelWizards = nullptr;
    Creator = nullptr;
}

}  // namespace tavrin
