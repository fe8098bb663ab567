#include "tavrin/editor/templates/TemplateService.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <optional>

#include "base/Paths.h"
#include "base/Scope.h"
#include "base/Text.h"
#include "base/Threads.h"
#include "plugin-api/CodeTemplates.h"
#include "plugin-api/EditView.h"
#include "plugin-api/NotifierSlot.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor-core/kernel/EdTrackr.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/editor/syncedit/SyncEditManager.h"
#include "tavrin/editor/templates/CodeTemplates.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEServices.h"
#include "ui/Connect.h"
#include "ui/Forms.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

struct TEngineSlot {
    Ref<IOTACodeTemplateScriptEngine> Engine;
};
std::vector<TEngineSlot> Engines;

bool IsWordChar(char c) {
    return IsAsciiLetter(c) || IsDigit(c) || c == '_';
}

std::string LanguageOf(const TCustomEditControl& control) {
    return control.CurEditView() ? TemplateLanguageOf(control.CurEditView()->GetFileName()) : "";
}

/// The word that ends at the caret, and where it starts.
struct TWordAtCaret {
    std::string Word;
    TCharPos Start, End;
};

TWordAtCaret WordBeforeCaret(const TCustomEditControl& control) {
    const TEkView& view = *control.EkView();
    const int line = control.PageState().CaretY();
    const std::string text = GetLineText(view, line);
    const int end = std::min<int>(control.PageState().CharXIndex(), static_cast<int>(text.size()));
    int start = end;
    while (start > 0 && IsWordChar(text[start - 1]))
        --start;
    return {text.substr(start, end - start), {start, line}, {end, line}};
}

/// Where an offset of a text that begins at `start` lies, counting "\n" as a line end.
TCharPos PosInText(std::string_view text, size_t offset, TCharPos start) {
    TCharPos pos = start;
    for (size_t at = 0; at < offset; ++at)
        if (text[at] == '\n')
            pos = {0, pos.LineNum + 1};
        else
            ++pos.Index;
    return pos;
}

Ref<IOTACodeTemplateScriptEngine> EngineFor(std::string_view language) {
    for (const TEngineSlot& slot : Engines)
        if (slot.Engine && SameText(slot.Engine->GetLanguage(), language))
            return slot.Engine;
    return nullptr;
}

// The faces that script engines see.

class TPointFace : public IOTACodeTemplatePoint {
public:
    explicit TPointFace(TTemplatePoint point) : FPoint(std::move(point)) {}
    std::string GetName() override { return FPoint.Name; }
    std::string GetDefault() override { return FPoint.Default; }
    std::string GetHint() override { return FPoint.Hint; }
    bool GetEditable() override { return FPoint.Editable; }

private:
    TTemplatePoint FPoint;
};

class TTemplateFace : public IOTACodeTemplate {
public:
    explicit TTemplateFace(const TCodeTemplate& t) : FTemplate(t) {}
    std::string GetName() override { return FTemplate.Name; }
    std::string GetDescription() override { return FTemplate.Description; }
    char GetDelimiter() override { return FTemplate.Delimiter; }
    int GetPointCount() override { return static_cast<int>(FTemplate.Points.size()); }
    Ref<IOTACodeTemplatePoint> GetPoint(int index) override { return New<TPointFace>(FTemplate.Points.at(index)); }

private:
    TCodeTemplate FTemplate;
};

/// The place that a script works on, as its engine sees it; none when the script names none.
Ref<IOTACodeTemplatePoint> PointOf(const TCodeTemplate& t, const TTemplateScript& script) {
    const TTemplatePoint* point = script.Point.empty() ? nullptr : t.FindPoint(script.Point);
    return point ? New<TPointFace>(*point) : nullptr;
}

/// One place of a template being filled in. While the user fills it in, the sync run keeps its offsets and text up
/// to date; scripts may change them too.
class TTemplateSyncPoint : public IOTASyncEditPoint {
public:
    TTemplateSyncPoint(std::string name, std::string text, bool editable, std::string hint)
        : FName(std::move(name)), FText(std::move(text)), FHint(std::move(hint)), FEditable(editable) {}

    void AddOffset(TOTACharPos offset) override { FOffsets.push_back(offset); }
    void RemoveOffset(int index) override { FOffsets.erase(FOffsets.begin() + Checked(index)); }
    int GetCount() override { return static_cast<int>(FOffsets.size()); }
    bool GetEditable() override { return FEditable; }
    std::string GetHint() override { return FHint; }
    std::string GetName() override { return FName; }
    TOTACharPos GetOffset(int index) override { return FOffsets[Checked(index)]; }
    std::string GetText() override { return FText; }
    void SetEditable(bool value) override { FEditable = value; }
    void SetHint(std::string_view value) override { FHint = value; }
    void SetName(std::string_view value) override { FName = value; }
    void SetOffset(int index, TOTACharPos value) override { FOffsets[Checked(index)] = value; }
    void SetText(std::string_view value) override { FText = value; }
    bool GetMultiLine() override { return FMultiLine; }
    void SetMultiLine(bool value) override { FMultiLine = value; }

private:
    size_t Checked(int index) const {
        if (index < 0 || index >= static_cast<int>(FOffsets.size()))
            throw Exception("The place \"" + FName + "\" has no occurrence " + std::to_string(index));
        return static_cast<size_t>(index);
    }

    std::string FName, FText, FHint;
    std::vector<TOTACharPos> FOffsets;
    bool FEditable, FMultiLine = false;
};

class TTemplateSyncPoints : public IOTASyncEditPoints {
public:
    int AddPoint(const Ref<IOTASyncEditPoint>& point) override {
        FPoints.push_back(point);
        return static_cast<int>(FPoints.size() - 1);
    }
    void RemovePoint(const Ref<IOTASyncEditPoint>& point) override { std::erase(FPoints, point); }
    Ref<IOTASyncEditPoint> GetPoints(int index) override {
        return index >= 0 && index < GetCount() ? FPoints[index] : nullptr;
    }
    int GetCount() override { return static_cast<int>(FPoints.size()); }

private:
    std::vector<Ref<IOTASyncEditPoint>> FPoints;
};

class TTemplateController;
Ref<TTemplateController> Active;

/// One template being filled in. The editor's sync run links its places, moves between them on Tab and follows the
/// text; the controller runs the template's scripts when the run is accepted and puts the caret where the template
/// says.
class TTemplateController : public IOTASyncEditNotifier {
public:
    /// The edit engine keeps the exit where it belongs, whatever is typed before it.
    TTemplateController(TCustomEditControl& control, TCodeTemplate t, Ref<IOTASyncEditPoints> points, TCharPos exit)
        : FControl(&control), FTemplate(std::move(t)), FPoints(std::move(points)), FExit(control.EkView()) {
        FExit.AddPos(exit, nullptr);
    }

    TCustomEditControl* Control() const { return FControl.Get(); }
    const Ref<IOTASyncEditPoints>& Points() const { return FPoints; }

    void OnSyncEdit(const Ref<IOTASyncEditPoints>& points, TOTASyncEditPointEventType event) override {
        if (points != FPoints || event == TOTASyncEditPointEventType::Started)
            return;
        // The run reports its end while it is still taking itself apart.
        Post(this, [this, accepted = event == TOTASyncEditPointEventType::Accepted] { Leave(accepted); });
    }
    void OnPoint(const Ref<IOTASyncEditPoint>&, const Ref<IOTASyncEditPoints>&, TOTASyncEditPointEventType) override {}

    /// On acceptance runs the scripts and puts the caret where the template says; cancelled, it leaves the caret
    /// where it is unless it is still inside the template.
    void Leave(bool accepted) {
        if (std::exchange(FLeft, true))
            return;
        const Ref<TTemplateController> self = this;
        if (Active == this)
            Active = nullptr;
        FNotifier.Remove();
        TCustomEditControl* control = FControl.Get();
        if (!control || !control->EkView())
            return;
        if (accepted)
            RunScripts();
        TEkView& view = *control->EkView();
        const TCharPos exit = FExit.GetPosition(0);
        // An exit whose line was deleted leaves the caret where it is.
        if (exit.LineNum > 0 && (accepted || InsideTemplate(EdPosToCharPos(view, view.Cursor)))) {
            HideBlock(view);
            GotoCharPos(view, exit);
        }
        control->Refresh();
    }

    /// Links the places of the text from start to after and selects the first.
    void Start(TCharPos start, TCharPos after) {
        TCustomEditControl* control = FControl.Get();
        const Ref<ISyncEditServices> sync = SyncEditManager();
        if (!control || !control->EkView() || !control->CurEditView() || !sync || Active != this)
            return Leave(false);
        TEkView& view = *control->EkView();
        FNotifier.Add(sync, this);
        SetBlockDescription(view, {TBlockType::NonInclusive, {false, start, after}});
        sync->SyncEditBlock(control->CurEditView()->GetOTAEditView(), FPoints);
        if (sync->GetMode() != TOTASyncMode::Points || sync->GetPoints() != FPoints) {
            HideBlock(view);
            Leave(false);
        }
    }

    /// Ends the run, and lets go of the template at once.
    void Cancel() {
        if (const Ref<ISyncEditServices> sync = SyncEditManager(); sync && sync->GetPoints() == FPoints)
            sync->CancelSyncEdit();
        Leave(false);
    }

private:
    void RunScripts() {
        const Ref<IOTACodeTemplate> face = New<TTemplateFace>(FTemplate);
        for (const TTemplateScript& script : FTemplate.Scripts)
            if (script.OnLeave)
                if (const auto engine = EngineFor(script.Language)) {
                    bool accepted = true;
                    engine->Execute(face, PointOf(FTemplate, script), FPoints, script.Text, accepted);
                }
    }

    bool InsideTemplate(TCharPos caret) const {
        for (int i = 0; i < FPoints->GetCount(); ++i)
            if (const Ref<IOTASyncEditPoint> point = FPoints->GetPoints(i))
                for (int o = 0; o < point->GetCount(); ++o) {
                    const TOTACharPos at = point->GetOffset(o);
                    if (at.Line == caret.LineNum && caret.Index >= at.CharIndex &&
                        caret.Index <= at.CharIndex + static_cast<int>(point->GetText().size()))
                        return true;
                }
        return false;
    }

    TWeak<TCustomEditControl> FControl;
    TCodeTemplate FTemplate;
    Ref<IOTASyncEditPoints> FPoints;
    TEdTracker FExit;
    TNotifierSlot<ISyncEditServices> FNotifier;
    bool FLeft = false;
};

/// Runs the scripts that belong to the expansion; answers whether they let the template be expanded.
bool AcceptedByScripts(const TCodeTemplate& t) {
    bool accepted = true;
    const Ref<IOTACodeTemplate> face = New<TTemplateFace>(t);
    for (const TTemplateScript& script : t.Scripts)
        if (script.OnEnter)
            if (const auto engine = EngineFor(script.Language))
                engine->Execute(face, PointOf(t, script), nullptr, script.Text, accepted);
    return accepted;
}

void ShowTemplateList(TCustomEditControl& control, const TCodeTemplateLibrary& templates, bool expandSole = true);

/// Ctrl+J's list. What the user types while it shows goes on the line, and the list shows again for the longer (or,
/// after Backspace, shorter) word: it narrows to the templates that the word begins, and goes when none is left.
class TTemplateList : public QMenu {
public:
    explicit TTemplateList(TCustomEditControl& control) : QMenu(&control), FControl(control) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const QString text = event->text();
        const bool word = text.size() == 1 && text.front().unicode() < 0x80 &&
                          IsWordChar(static_cast<char>(text.front().unicode())) &&
                          !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (!word && event->key() != Qt::Key_Backspace) {
            QMenu::keyPressEvent(event);
            return;
        }
        close();
        QKeyEvent typed(QEvent::KeyPress, event->key(), event->modifiers(), text);
        QCoreApplication::sendEvent(&FControl, &typed);
        // The word that is left may fit one template alone: the user still takes it with Enter, as from the list.
        if (const auto library = Service<ICodeTemplateLibrary>())
            ShowTemplateList(FControl, library->Templates(), false);
    }

private:
    TCustomEditControl& FControl;
};

void ShowTemplateList(TCustomEditControl& control, const TCodeTemplateLibrary& templates, bool expandSole) {
    if (!control.CanEdit() || IsFillingCodeTemplate(control))
        return;
    const std::string word = WordBeforeCaret(control).Word;
    std::vector<const TCodeTemplate*> fitting = templates.ForLanguage(LanguageOf(control));
    std::erase_if(fitting, [&](const TCodeTemplate* t) { return !StartsText(t->Name, word); });
    if (fitting.empty())
        return;
    if (fitting.size() == 1 && expandSole) {
        ExpandCodeTemplate(control, *fitting.front());
        return;
    }
    auto* menu = new TTemplateList(control);
    menu->setObjectName("CodeTemplateList");
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const TCodeTemplate* t : fitting) {
        QAction* action = menu->addAction(ToQt(t->Description.empty() ? t->Name : t->Name + "\t" + t->Description));
        action->setObjectName(ToQt(t->Name));
        // The templates may have been read anew while the menu was open: the chosen one is found by its name.
        Connect(action, &QAction::triggered, &control, [&control, name = t->Name, language = LanguageOf(control)] {
            const auto library = Service<ICodeTemplateLibrary>();
            if (const TCodeTemplate* chosen = library ? library->Templates().Find(name, language) : nullptr)
                ExpandCodeTemplate(control, *chosen);
        });
    }
    // Where the list has no room below the caret's line it goes above it, never over it: Qt would only push it up.
    const QRect caret = control.Geometry().CaretRect();
    menu->popup(BesideLine({control.viewport()->mapToGlobal(caret.topLeft()), caret.size()}, menu->sizeHint()));
    // The first that fits is chosen already, so that Enter takes it.
    menu->setActiveAction(menu->actions().front());
}

/// The templates are read only once a Tab after a word asks for one, so that no other key waits for them.
bool ExpandOnKey(TCustomEditControl& control, char32_t key, ICodeTemplateLibrary& library) {
    if (key != '\t' || !EnvironmentOptions().CodeInsightCodeTemplates.Value() || IsFillingCodeTemplate(control) ||
        !control.CanEdit())
        return false;
    const std::string word = WordBeforeCaret(control).Word;
    if (word.empty())
        return false;
    const TCodeTemplate* t = library.Templates().Find(word, LanguageOf(control));
    return t && t->ExpandsOnTab && ExpandCodeTemplate(control, *t);
}

TCustomEditControl* ControlOf(IOTAEditView& view) {
    TEditView* editView = TEditView::Of(Ref<IInterface>(&view));
    return editView ? dynamic_cast<TCustomEditControl*>(editView->Editor.Get()) : nullptr;
}

class TCodeTemplateServices : public IOTACodeTemplateServices, public ICodeTemplateKeys, public ICodeTemplateLibrary {
public:
    bool ExpandOnKey(TCustomEditControl& control, char32_t key) override {
        return tavrin::ExpandOnKey(control, key, *this);
    }
    void ShowTemplates(TCustomEditControl& control) override { ShowTemplateList(control, Templates()); }
    bool Filling() override { return Active != nullptr; }

    const TCodeTemplateLibrary& Templates() override {
        if (!FLibrary) {
            FLibrary.emplace();
            FLibrary->Load({JoinPath(fnRootDir(), "share/code-templates"), JoinPath(fnAppDataDir(), "code-templates")});
        }
        return *FLibrary;
    }
    void Reload() override { FLibrary.reset(); }

    int RegisterScriptEngine(Ref<IOTACodeTemplateScriptEngine> engine) override {
        for (size_t i = 0; i < Engines.size(); ++i)
            if (Engines[i].Engine && SameText(Engines[i].Engine->GetLanguage(), engine->GetLanguage())) {
                Engines[i].Engine = std::move(engine);
                return static_cast<int>(i);
            }
        Engines.push_back({std::move(engine)});
        return static_cast<int>(Engines.size() - 1);
    }
    void UnregisterScriptEngine(int index) override {
        if (index >= 0 && index < static_cast<int>(Engines.size()))
            Engines[index].Engine = nullptr;
    }
    std::vector<Ref<IOTACodeTemplateScriptEngine>> GetScriptEngines() override {
        std::vector<Ref<IOTACodeTemplateScriptEngine>> engines;
        for (const TEngineSlot& slot : Engines)
            if (slot.Engine)
                engines.push_back(slot.Engine);
        return engines;
    }
    std::vector<std::string> GetTemplateNames(IOTAEditView& view) override {
        std::vector<std::string> names;
        if (TCustomEditControl* control = ControlOf(view))
            for (const TCodeTemplate* t : Templates().ForLanguage(LanguageOf(*control)))
                names.push_back(t->Name);
        return names;
    }
    std::vector<Ref<IOTACodeTemplate>> GetTemplates(IOTAEditView& view) override {
        std::vector<Ref<IOTACodeTemplate>> templates;
        if (TCustomEditControl* control = ControlOf(view))
            for (const TCodeTemplate* t : Templates().ForLanguage(LanguageOf(*control)))
                templates.push_back(New<TTemplateFace>(*t));
        return templates;
    }
    bool InsertTemplate(IOTAEditView& view, std::string_view name) override {
        TCustomEditControl* control = ControlOf(view);
        const TCodeTemplate* t = control ? Templates().Find(name, LanguageOf(*control)) : nullptr;
        return t && ExpandCodeTemplate(*control, *t);
    }

private:
    std::optional<TCodeTemplateLibrary> FLibrary;
};

TOTAExtensionSlot ServicesSlot;

}  // namespace

bool IsFillingCodeTemplate(const TCustomEditControl& control) {
    return Active && Active->Control() == &control;
}

bool ExpandCodeTemplate(TCustomEditControl& control, const TCodeTemplate& t) {
    if (!control.CanEdit() || !control.CurEditView() || !control.CurEditView()->GetEditBuffer())
        return false;
    if (Active)
        Active->Cancel();
    if (!AcceptedByScripts(t))
        return false;
    TEkView& view = *control.EkView();
    const TWordAtCaret word = WordBeforeCaret(control);
    const bool replacesWord = !word.Word.empty() && StartsText(t.Name, word.Word);
    const std::string line = GetLineText(view, word.End.LineNum);
    // A caret beyond the end of the line, as after Enter on an indented line, stands in blanks that are not there
    // yet: the template goes where the caret is.
    const int beyond = replacesWord ? 0 : std::max(control.PageState().CharXIndex() - static_cast<int>(line.size()), 0);
    const std::string padding(beyond, ' ');
    const TCharPos start = replacesWord ? word.Start : TCharPos{word.End.Index + beyond, word.End.LineNum};
    const std::string before = line.substr(0, word.End.Index) + padding;
    const std::string indent = before.substr(0, std::min(before.find_first_not_of(" \t"), before.size()));
    const TExpansion expansion = ExpandTemplate(t, indent, "\n");

    const TEdPos asked = view.Cursor;
    StartPlayback(view);
    {
        const TFinally stop([&] { StopPlayback(view); });
        EkEval(view, {TReplaceRangeArgs{{replacesWord ? word.Start : word.End, word.End},
                                        padding + view.Editor->WithOwnLineBreaks(expansion.Text)}});
        // Undo leaves the caret where the template was asked for, after its word, not before the text it took back.
        const TWeak<TEditView> page(control.CurEditView());
        AddClientUndoProc(view, ugGroupWithAny, [page, asked](TEkExecuteOp op) {
            if (op == EKExecuteOpUndo && page)
                page->EkView.Cursor = asked;
        });
    }
    const std::optional<size_t> endOffset = expansion.End;
    const TCharPos after = PosInText(expansion.Text, expansion.Text.size(), start);
    const TCharPos exit = endOffset ? PosInText(expansion.Text, *endOffset, start) : after;
    const Ref<ISyncEditServices> sync = SyncEditManager();
    if (expansion.Points.empty() || !sync) {
        GotoCharPos(view, exit);
        control.Refresh();
        return true;
    }
    const auto points = New<TTemplateSyncPoints>();
    for (const TExpandedPoint& p : expansion.Points) {
        const TTemplatePoint* defined = t.FindPoint(p.Name);
        const auto& [from, to] = p.Ranges.front();
        const auto point = New<TTemplateSyncPoint>(p.Name, expansion.Text.substr(from, to - from),
                                                   !defined || defined->Editable, defined ? defined->Hint : "");
        for (const auto& range : p.Ranges) {
            const TCharPos at = PosInText(expansion.Text, range.first, start);
            point->AddOffset({at.LineNum, at.Index});
        }
        points->AddPoint(point);
    }
    GotoCharPos(view, exit);
    control.Refresh();
    Active = New<TTemplateController>(control, t, points, exit);
    // The run starts once the key that expanded the template is done with, so that the key does not act on the
    // place that the run selects.
    Post(Active.Get(), [controller = Active.Get(), start, after] { controller->Start(start, after); });
    return true;
}

void InitCodeTemplates() {
    ServicesSlot.Add(New<TCodeTemplateServices>());
}

void DoneCodeTemplates() {
    if (Active)
        Active->Cancel();
    ServicesSlot.Remove();
    Engines.clear();
}

}  // namespace tavrin
