/*
 * Runs the new page options as a chain: the chosen producer suggests a page name, the name
 * suggests a title, and producer and engine decide which templates are listed. Changes by the user
 * arrive through signals, while code that fills or selects in the producer and engine lists blocks
 * those signals and calls the refresh methods itself. EnableActionUpdate then derives what is
 * enabled and checked, and tells the owner through OnUpdate. The combo boxes store bare pointers
 * to objects the frame does not own, so these must outlive their entries.
 */
#include "quenmar/NwPageFrame.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <algorithm>

#include "base/Errors.h"
#include "base/Format.h"
#include "quenmar/ProdTemplateReg.h"
#include "quenmar/SiteWiz.h"
#include "ui/Connect.h"
#include "ui/Layout.h"
#include "ui/QtText.h"

namespace quenmar {
namespace {

constexpr int MaxPageNameLength = 63;
constexpr int PublishedFlag = static_cast<int>(TWebPageAccess::wpPublished);
constexpr int LoginRequiredFlag = static_cast<int>(TWebPageAccess::wpLoginRequired);

// The pointer travels through the item data as an integer; an entry without an object, such as
// "(none)", comes back as null.
const void* ObjectAt(const QComboBox& combo, int index) {
    return reinterpret_cast<const void*>(combo.itemData(index).value<quintptr>());
}

const void* SelectedObject(const QComboBox& combo) {
    return combo.currentIndex() < 0 ? nullptr : ObjectAt(combo, combo.currentIndex());
}

int IndexOfObject(const QComboBox& combo, const void* object) {
    for (int i = 0; i < combo.count(); ++i)
        if (ObjectAt(combo, i) == object)
            return i;
    return -1;
}

int IndexOfText(const QComboBox& combo, std::string_view text) {
    // MatchFixedString by itself ignores case, so the second flag is needed for an exact match.
    return combo.findText(ToQt(text), Qt::MatchFixedString | Qt::MatchCaseSensitive);
}

void Fill(QComboBox& combo, const TListItems& items) {
    // Clearing and adding entries moves the current index, which would otherwise run the change
    // handlers on a half-filled list.
    const QSignalBlocker quiet(combo);
    combo.clear();
    for (const auto& item : items)
        combo.addItem(ToQt(item.Text), QVariant::fromValue(reinterpret_cast<quintptr>(item.Object)));
}

}  // namespace

// A name equal to the class name is refused in any case: for a class TPage, "tpage" fails as well.
void ValidatePageName(std::string_view name, std::string_view className) {
    if (IsValidIdent(name) && !SameText(name, className))
        return;
    throw Exception(Format("%s is not a valid identifier", name.empty() ? std::string("A blank name") : std::string(name)));
}

TNewPageFrame::TNewPageFrame(QWidget* parent) : QWidget(parent) {
    setObjectName("NewPageFrame");
    FProducerType = ComboBox("cbProducerType");
    FScriptEngine = ComboBox("cbScriptEngine");
    FScriptEngineLabel = Label("lblScriptEngine", "Script &Engine:");
    FScriptEngineLabel->setBuddy(FScriptEngine);
    FNewTemplateFile = CheckBox("cbNewTemplateFile", "New &File:", true);
    FTemplates = ComboBox("cbTemplates");
    FPageName = Edit("edPageName");
    FPageName->setMaxLength(MaxPageNameLength);
    FTitle = Edit("edTitle");
    FPublished = CheckBox("cbPublished", "&Published:", true);
    FLoginRequired = CheckBox("cbLoginRequired", "&Login Required:");
    FTemplateFile = Group(" HTML ", Form{{FNewTemplateFile, FTemplates}});
    FTemplateFile->setObjectName("gbTemplateFile");
    auto* type = Group(" Producer ", Form{{"&Type:", FProducerType}, {FScriptEngineLabel, FScriptEngine}});
    type->setObjectName("gpType");
    auto* page = Group(" Page ", Form{{"&Name:", FPageName}, {"T&itle:", FTitle}, {FPublished}, {FLoginRequired}});
    page->setObjectName("gpPage");
    SetLayout(this, Column{type, FTemplateFile, page}, TMargins::None);

    // Lists that the frame fills say nothing while it fills them (RefreshList, SetProducers).
    Connect(FProducerType, &QComboBox::currentIndexChanged, this, [this] { ClassNameChange(); });
    Connect(FScriptEngine, &QComboBox::currentIndexChanged, this, [this] { RefreshTemplatesList(); });
    // textEdited comes from typing and not from setText, so names set by code do not count as
    // edited.
    Connect(FPageName, &QLineEdit::textEdited, this, [this] { FPageNameEdited = true; });
    Connect(FTitle, &QLineEdit::textEdited, this, [this] { FTitleEdited = true; });
    Connect(FPageName, &QLineEdit::textChanged, this, [this] { PageNameChange(); });
    for (QCheckBox* box : {FPublished, FLoginRequired, FNewTemplateFile})
        Connect(box, &QCheckBox::toggled, this, [this] { EnableActionUpdate(); });
}

void TNewPageFrame::ValidateFields() {
    try {
        ValidatePageName(PageName(), FromQt(FProducerType->currentText()));
        if (OnValidatePageName)
            OnValidatePageName(PageName());
    } catch (...) {
        // The field is focused and selected before the exception goes on, so the user can retype
        // the name at once.
        FPageName->setFocus();
        FPageName->selectAll();
        throw;
    }
}

bool TNewPageFrame::DoOK() {
    // Stays false when validation or extraction throws, because the assignment below is then not
    // reached.
    bool result = false;
    Guarded([&] {
        ValidateFields();
        result = OnExtractTemplate ? OnExtractTemplate() : true;
    });
    return result;
}

void TNewPageFrame::SetProducers(TListItems producers) {
    std::ranges::stable_sort(producers, [](const TListItem& a, const TListItem& b) {
        return CompareText(a.Text, b.Text) < 0;
    });
    Fill(*FProducerType, producers);
    // Qt selects the first entry added to an empty combo box; this takes the selection back
    // without a signal, so no producer is chosen until the user or a setter chooses one.
    const QSignalBlocker quiet(*FProducerType);
    FProducerType->setCurrentIndex(-1);
}

// Brings all that depends on the producer up to date. A name the user has typed is kept unless it
// is empty; otherwise the callback's suggestion replaces it, and through PageNameChange the title
// may follow.
void TNewPageFrame::ClassNameChange() {
    if (PageName().empty() || IsDefaultPageName()) {
        const std::string producer = FromQt(FProducerType->currentText());
        SetPageName(OnPageNameOfClassName ? OnPageNameOfClassName(producer) : producer);
    }
    // Engines go before templates: RefreshList changes the engine silently, so the template list
    // must be asked for afterwards to match the new engine.
    RefreshEnginesList();
    RefreshTemplatesList();
    RefreshTemplateExtensionName();
    EnableActionUpdate();
}

void TNewPageFrame::RefreshEnginesList() {
    TListItems items;
    int index = -1;
    if (OnListEngines)
        OnListEngines(items, index);
    RefreshList(*FScriptEngine, items, index);
    // With a single entry there is nothing to choose, so the box is disabled while its label stays
    // enabled.
    FScriptEngine->setEnabled(FScriptEngine->count() > 1);
    FScriptEngineLabel->setEnabled(!items.empty());
}

void TNewPageFrame::RefreshTemplatesList() {
    TListItems items;
    int index = -1;
    if (OnListTemplates)
        OnListTemplates(items, index);
    RefreshList(*FTemplates, items, index);
}

void TNewPageFrame::RefreshTemplateExtensionName() {
    // Without a producer the caption keeps its last text. An extension "xml" gives the caption "
    // XML ".
    if (SelectedProducerInfo())
        FTemplateFile->setTitle(ToQt(" " + UpperCase(TemplateFileExt()) + " "));
}

void TNewPageFrame::RefreshList(QComboBox& combo, const TListItems& items, int defaultIndex) {
    // Sameness goes by count and objects; texts and order are not compared. Returning here leaves
    // the user's choice untouched.
    if (static_cast<int>(items.size()) == combo.count() &&
        std::ranges::all_of(items, [&](const TListItem& item) { return IndexOfObject(combo, item.Object) >= 0; }))
        return;
    const bool hadSelection = combo.currentIndex() >= 0;
    const void* object = SelectedObject(combo);
    const std::string text = FromQt(combo.currentText());
    Fill(combo, items);
    int found = -1;
    // The new choice is sought in steps: the same object, the same text, the caller's default, the
    // first entry with an object, and at last entry 0. With B chosen, going from "(none)", A, B to
    // "(none)", B, C keeps B, now at index 1. With nothing chosen and a default of -1, "(none)", A
    // selects A.
    if (hadSelection && object)
        found = IndexOfObject(combo, object);
    if (found < 0 && hadSelection)
        found = IndexOfText(combo, text);
    if (found < 0 && defaultIndex >= 0 && defaultIndex < combo.count()) {
        const auto& item = items[defaultIndex];
        found = item.Object ? IndexOfObject(combo, item.Object) : IndexOfText(combo, item.Text);
    }
    if (found < 0)
        for (int i = 0; i < combo.count() && found < 0; ++i)
            if (ObjectAt(combo, i))
                found = i;
    if (combo.count() > 0) {
        const QSignalBlocker quiet(combo);
        combo.setCurrentIndex(found < 0 ? 0 : found);
    }
}

void TNewPageFrame::EnableActionUpdate() {
    // The setChecked calls below emit toggled, which leads back here; FUpdating stops that
    // recursion. While the producer list is dropped down nothing is worked out.
    if (FUpdating || FProducerType->view()->isVisible())
        return;
    FUpdating = true;
    const auto* producer = SelectedProducerInfo();
    FOKEnabled = producer != nullptr;
    FLoginRequired->setEnabled(FPublished->isChecked());
    // Login makes sense here only for a published page, so unpublishing also drops the login flag
    // from Access.
    if (!FPublished->isChecked())
        FLoginRequired->setChecked(false);
    // Without a producer the box only waits: the producer chosen next decides.
    const bool canCreateFile = producer && producer->TemplateFileType != " ";
    FNewTemplateFile->setEnabled(canCreateFile);
    if (producer && !canCreateFile)
        FNewTemplateFile->setChecked(false);
    FTemplates->setEnabled(FNewTemplateFile->isChecked());
    // If the list has no blank template, SetSelectedTemplateName leaves the choice as it was.
    if (!FNewTemplateFile->isChecked())
        SetSelectedTemplateName(sBlankTemplateName);
    FUpdating = false;
    // Called after FUpdating is released, so that OnUpdate may change the frame and have the state
    // worked out again.
    if (OnUpdate)
        OnUpdate();
}

// The title follows the name as it is typed or set, until the user edits the title; a title
// emptied by hand starts to follow again.
void TNewPageFrame::PageNameChange() {
    if (PageTitle().empty() || IsDefaultPageTitle())
        FTitle->setText(FPageName->text());
}

std::string TNewPageFrame::PageName() const { return FromQt(FPageName->text()); }
void TNewPageFrame::SetPageName(std::string_view name) { FPageName->setText(ToQt(name)); }
std::string TNewPageFrame::PageTitle() const { return FromQt(FTitle->text()); }
void TNewPageFrame::SetPageTitle(std::string_view title) { FTitle->setText(ToQt(title)); }

std::string TNewPageFrame::ScriptEngine() const {
    return SelectedObject(*FScriptEngine) ? FromQt(FScriptEngine->currentText()) : std::string();
}

void TNewPageFrame::SetScriptEngine(std::string_view engine) {
    {
        // The signal is blocked so that the templates are refreshed once, below, even when the
        // index does not change. An unknown engine leaves nothing selected.
        const QSignalBlocker quiet(*FScriptEngine);
        FScriptEngine->setCurrentIndex(engine.empty() ? IndexOfObject(*FScriptEngine, nullptr)
                                                      : IndexOfText(*FScriptEngine, engine));
    }
    RefreshTemplatesList();
}

int TNewPageFrame::Access() const {
    return (FPublished->isChecked() ? PublishedFlag : 0) | (FLoginRequired->isChecked() ? LoginRequiredFlag : 0);
}

void TNewPageFrame::SetAccess(int access) {
    FPublished->setChecked(access & PublishedFlag);
    FLoginRequired->setChecked(access & LoginRequiredFlag);
    // Needed when neither box changed and so no signal came. A login flag without the published
    // flag ends up cleared.
    EnableActionUpdate();
}

const TModulePageProducerInfo* TNewPageFrame::SelectedProducerInfo() const {
    return static_cast<const TModulePageProducerInfo*>(SelectedObject(*FProducerType));
}

// A null or unlisted producer clears the choice. ClassNameChange runs once in either case, also
// when the same producer is set again.
void TNewPageFrame::SetSelectedProducerInfo(const TModulePageProducerInfo* info) {
    {
        const QSignalBlocker quiet(*FProducerType);
        FProducerType->setCurrentIndex(info ? IndexOfObject(*FProducerType, info) : -1);
    }
    ClassNameChange();
}

std::string TNewPageFrame::ProducerClassName() const { return FromQt(FProducerType->currentText()); }

void TNewPageFrame::SetProducerClassName(std::string_view name) {
    // Unlike SetSelectedProducerInfo, an unknown name leaves the present producer and the fields
    // that depend on it alone.
    if (const int index = IndexOfText(*FProducerType, name); index >= 0) {
        {
            const QSignalBlocker quiet(*FProducerType);
            FProducerType->setCurrentIndex(index);
        }
        ClassNameChange();
    }
}

const TAbstractProducerTemplate* TNewPageFrame::SelectedTemplate() const {
    return static_cast<const TAbstractProducerTemplate*>(SelectedObject(*FTemplates));
}

void TNewPageFrame::SetSelectedTemplate(const TAbstractProducerTemplate* selected) {
    FTemplates->setCurrentIndex(selected ? IndexOfObject(*FTemplates, selected) : -1);
}

std::string TNewPageFrame::SelectedTemplateName() const { return FromQt(FTemplates->currentText()); }

void TNewPageFrame::SetSelectedTemplateName(std::string_view name) {
    if (const int index = IndexOfText(*FTemplates, name); index >= 0)
        FTemplates->setCurrentIndex(index);
}

bool TNewPageFrame::NewTemplateFile() const { return FNewTemplateFile->isChecked(); }
void TNewPageFrame::SetNewTemplateFile(bool create) { FNewTemplateFile->setChecked(create); }

std::string TNewPageFrame::TemplateFileExt() const {
    const auto* producer = SelectedProducerInfo();
    return producer ? producer->TemplateFileExtension() : std::string();
}

std::string TNewPageFrame::TemplateFileType() const {
    const auto* producer = SelectedProducerInfo();
    return producer ? producer->TemplateFileType : std::string();
}

}  // namespace quenmar
