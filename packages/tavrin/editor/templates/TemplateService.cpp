#include "tavrin/editor/templates/TemplateService.h"

#include <QKeyEvent>
#include <QMenu>
#include <QToolTip>
#include <optional>

#include "base/Paths.h"
#include "base/Scope.h"
#include "base/Text.h"
#include "base/Threads.h"
#include "plugin-api/CodeTemplates.h"
#include "plugin-api/EditView.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/control/EditorControl.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor/templates/CodeTemplates.h"
#include "tavrin/editor/templates/TemplateSession.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/workbench/options/EnvironmentOptions.h"
#include "ui/Connect.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

std::optional<TCodeTemplateLibrary> Library;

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
    const int line = control.CaretY();
    const std::string text = GetLineText(view, line);
    const int end = std::min<int>(control.CharXIndex(), static_cast<int>(text.size()));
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
    Ref<IOTACodeTemplatePoint> GetPoint(int index) override {
        return New<TPointFace>(FTemplate.Points.at(index));
    }

private:
    TCodeTemplate FTemplate;
};

class TTemplateController;
Ref<TTemplateController> Active;

/// One template being filled in: it sees the control's keys first and follows its buffer.
class TTemplateController : public IEditorHook {
public:
    TTemplateController(TCustomEditControl& control, TCodeTemplate t, TTemplateSession session)
        : FControl(&control),
          FBuffer(control.CurEditView()->GetEditBuffer()),
          FTemplate(std::move(t)),
          FSession(std::move(session)) {
        FBuffer->EvTextChange.Add(this, [this](const TTextChange& change) { Follow(change); });
        control.HookControls.Add(this);
    }

    void Detach() {
        if (FBuffer)
            FBuffer->EvTextChange.Remove(this);
        if (FControl)
            FControl->HookControls.Remove(this);
    }

    TCustomEditControl* Control() const { return FControl.Get(); }
    TTemplateSession& Session() { return FSession; }

    /// What scripts may change of a place beyond its occurrences.
    struct TAttributes {
        bool Editable = true;
        std::string Hint;
        bool MultiLine = false;
    };
    TAttributes& Attributes(int point) {
        while (FAttributes.size() < FSession.Points().size()) {
            const TTemplatePoint* defined = FTemplate.FindPoint(FSession.Points()[FAttributes.size()].Name);
            FAttributes.push_back(defined ? TAttributes{defined->Editable, defined->Hint} : TAttributes{});
        }
        return FAttributes.at(point);
    }

    /// Puts the text into every occurrence of the place, as the session's own edit.
    void SetPointText(int point, std::string_view text) {
        TCustomEditControl* control = FControl.Get();
        if (!control || !control->EkView())
            return;
        const TFinally own([&] { FSession.SetMirroring(false); });
        FSession.SetMirroring(true);
        for (size_t i = 0; i < FSession.Points().at(point).Occurrences.size(); ++i) {
            const TSessionOccurrence o = FSession.Points()[point].Occurrences[i];
            EkEval(*control->EkView(), {TReplaceRangeArgs{{o.Start, o.End}, text}});
        }
        control->Refresh();
    }
    const TCodeTemplate& Template() const { return FTemplate; }

    std::string TextOf(const TSessionOccurrence& o) const {
        const TTextStore& text = FControl->EkView()->Editor->Text();
        return text.Bytes(text.OffsetOf(o.Start), text.OffsetOf(o.End));
    }

    void SelectCurrent() {
        TCustomEditControl* control = FControl.Get();
        if (!control || FSession.Points().empty())
            return;
        TEkView& view = *control->EkView();
        const TSessionPoint& point = FSession.Points()[FSession.Current()];
        const TSessionOccurrence& o = point.Occurrences.front();
        GotoCharPos(view, o.End);
        if (o.Start != o.End)
            SetBlockDescription(view, {TBlockType::NonInclusive, {false, o.Start, o.End}});
        else
            HideBlock(view);
        control->Refresh();
        if (const std::string& hint = Attributes(FSession.Current()).Hint; !hint.empty())
            QToolTip::showText(control->mapToGlobal(control->CaretRect().bottomLeft()), ToQt(hint), control);
    }

    /// To the next or previous place that the user may edit, and selects it.
    void Move(bool forward) {
        for (size_t tries = 0; tries < FSession.Points().size(); ++tries) {
            forward ? FSession.MoveNext() : FSession.MovePrevious();
            if (Attributes(FSession.Current()).Editable)
                break;
        }
        SelectCurrent();
    }

    void Start() {
        if (Attributes(FSession.Current()).Editable)
            SelectCurrent();
        else
            Move(true);
    }

    /// Runs the scripts, then puts the caret where the template says and lets go.
    void Leave(bool runScripts) {
        const Ref<TTemplateController> self = this;
        if (runScripts)
            RunScripts(false);
        if (TCustomEditControl* control = FControl.Get(); control && control->EkView()) {
            Mirror();
            TEkView& view = *control->EkView();
            HideBlock(view);
            GotoCharPos(view, FSession.ExitPos());
            control->Refresh();
        }
        QToolTip::hideText();
        if (Active == this)
            Active = nullptr;
        Detach();
    }

    void RunScripts(bool entering) {
        const Ref<IOTACodeTemplate> face = New<TTemplateFace>(FTemplate);
        for (const TTemplateScript& script : FTemplate.Scripts)
            if (script.OnLeave && !entering)
                if (const auto engine = EngineFor(script.Language)) {
                    bool accepted = true;
                    engine->Execute(face, nullptr, SyncPoints(), script.Text, accepted);
                }
    }

    Ref<IOTASyncEditPoints> SyncPoints();

    bool ClaimsKey(const QKeyEvent& event) override { return IsSessionKey(event); }

    THookResult KeyDown(const QKeyEvent& event) override {
        if (!IsSessionKey(event))
            return THookResult::Pass;
        Mirror();
        switch (event.key()) {
            case Qt::Key_Tab:
                Move(!(event.modifiers() & Qt::ShiftModifier));
                break;
            case Qt::Key_Backtab: Move(false); break;
            default: Leave(true);
        }
        return THookResult::Swallow;
    }

    void CancelMode(bool /*focusLost*/) override { Post(this, [this] { Leave(false); }); }

    void Mirror() {
        const std::optional<TTemplateSession::TEdited> edited = FSession.TakeEdited();
        TCustomEditControl* control = FControl.Get();
        if (!edited || !control || !control->EkView())
            return;
        TEkView& view = *control->EkView();
        const std::string text = TextOf(FSession.Points()[edited->Point].Occurrences[edited->Occurrence]);
        const TFinally own([&] { FSession.SetMirroring(false); });
        FSession.SetMirroring(true);
        const size_t count = FSession.Points()[edited->Point].Occurrences.size();
        for (size_t i = 0; i < count; ++i) {
            const TSessionOccurrence o = FSession.Points()[edited->Point].Occurrences[i];
            if (static_cast<int>(i) != edited->Occurrence && TextOf(o) != text)
                EkEval(view, {TReplaceRangeArgs{{o.Start, o.End}, text}});
        }
        control->Refresh();
    }

private:
    static bool IsSessionKey(const QKeyEvent& event) {
        const auto modifiers = event.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
        if (modifiers != Qt::NoModifier)
            return false;
        switch (event.key()) {
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Escape: return true;
            default: return false;
        }
    }

    void Follow(const TTextChange& change) {
        if (!FSession.Follow(change)) {
            Post(this, [this] { Leave(false); });
            return;
        }
        if (!FMirrorPosted) {
            FMirrorPosted = true;
            Post(this, [this] {
                FMirrorPosted = false;
                Mirror();
            });
        }
    }

    TWeak<TCustomEditControl> FControl;
    TWeak<TEditBuffer> FBuffer;
    TCodeTemplate FTemplate;
    TTemplateSession FSession;
    std::vector<TAttributes> FAttributes;
    bool FMirrorPosted = false;
};

/// A place of the template being filled in, as scripts see it.
class TSyncPointFace : public IOTASyncEditPoint {
public:
    TSyncPointFace(TTemplateController& owner, int index) : FOwner(&owner), FIndex(index) {}

    std::string GetName() override { return Point().Name; }
    std::string GetText() override { return Owner().TextOf(Point().Occurrences.front()); }
    void SetText(std::string_view value) override { Owner().SetPointText(FIndex, value); }
    int GetCount() override { return static_cast<int>(Point().Occurrences.size()); }
    TOTACharPos GetOffset(int index) override {
        const TCharPos pos = Point().Occurrences.at(index).Start;
        return {pos.LineNum, pos.Index};
    }
    void SetOffset(int index, TOTACharPos value) override {
        Owner().Session().MoveOccurrence(FIndex, index, {value.CharIndex, value.Line});
    }
    void AddOffset(TOTACharPos offset) override {
        const TCharPos start{offset.CharIndex, offset.Line};
        const TSessionOccurrence& first = Point().Occurrences.front();
        const int length = first.End.LineNum == first.Start.LineNum ? first.End.Index - first.Start.Index : 0;
        Owner().Session().AddOccurrence(FIndex, {start, {start.Index + length, start.LineNum}});
    }
    void RemoveOffset(int index) override { Owner().Session().RemoveOccurrence(FIndex, index); }
    void SetName(std::string_view value) override { Owner().Session().Rename(FIndex, std::string(value)); }
    bool GetEditable() override { return Owner().Attributes(FIndex).Editable; }
    void SetEditable(bool value) override { Owner().Attributes(FIndex).Editable = value; }
    std::string GetHint() override { return Owner().Attributes(FIndex).Hint; }
    void SetHint(std::string_view value) override { Owner().Attributes(FIndex).Hint = value; }
    bool GetMultiLine() override { return Owner().Attributes(FIndex).MultiLine; }
    void SetMultiLine(bool value) override { Owner().Attributes(FIndex).MultiLine = value; }

private:
    TTemplateController& Owner() const {
        if (!FOwner)
            throw Exception("The template is no longer being filled in");
        return *FOwner;
    }
    const TSessionPoint& Point() const { return Owner().Session().Points().at(FIndex); }

    TWeak<TTemplateController> FOwner;
    int FIndex;
};

class TSyncPointsFace : public IOTASyncEditPoints {
public:
    explicit TSyncPointsFace(TTemplateController& owner) : FOwner(&owner) {}
    int GetCount() override { return FOwner ? static_cast<int>(FOwner->Session().Points().size()) : 0; }
    Ref<IOTASyncEditPoint> GetPoints(int index) override {
        if (index < 0 || index >= GetCount())
            return nullptr;
        return New<TSyncPointFace>(*FOwner, index);
    }
    int AddPoint(const Ref<IOTASyncEditPoint>&) override {
        throw Exception("The places of a template are those of its file");
    }
    void RemovePoint(const Ref<IOTASyncEditPoint>&) override {
        throw Exception("The places of a template are those of its file");
    }

private:
    TWeak<TTemplateController> FOwner;
};

Ref<IOTASyncEditPoints> TTemplateController::SyncPoints() {
    return New<TSyncPointsFace>(*this);
}

/// Runs the scripts that belong to the expansion; answers whether they let the template be expanded.
bool AcceptedByScripts(const TCodeTemplate& t) {
    bool accepted = true;
    const Ref<IOTACodeTemplate> face = New<TTemplateFace>(t);
    for (const TTemplateScript& script : t.Scripts)
        if (script.OnEnter)
            if (const auto engine = EngineFor(script.Language))
                engine->Execute(face, nullptr, nullptr, script.Text, accepted);
    return accepted;
}

void ShowTemplateList(TCustomEditControl& control) {
    if (!control.CanEdit() || IsFillingCodeTemplate(control))
        return;
    const std::string word = WordBeforeCaret(control).Word;
    std::vector<const TCodeTemplate*> fitting = CodeTemplates().ForLanguage(LanguageOf(control));
    std::erase_if(fitting, [&](const TCodeTemplate* t) { return !StartsText(t->Name, word); });
    if (fitting.empty())
        return;
    if (fitting.size() == 1) {
        ExpandCodeTemplate(control, *fitting.front());
        return;
    }
    auto* menu = new QMenu(&control);
    menu->setObjectName("CodeTemplateList");
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const TCodeTemplate* t : fitting) {
        QAction* action = menu->addAction(ToQt(t->Description.empty() ? t->Name : t->Name + "\t" + t->Description));
        action->setObjectName(ToQt(t->Name));
        Connect(action, &QAction::triggered, &control, [&control, name = t->Name, language = LanguageOf(control)] {
            if (const TCodeTemplate* chosen = CodeTemplates().Find(name, language))
                ExpandCodeTemplate(control, *chosen);
        });
    }
    menu->popup(control.mapToGlobal(control.CaretRect().bottomLeft()));
}

bool ExpandOnKey(TCustomEditControl& control, char32_t key) {
    if (key != '\t' || !EnvironmentOptions().CodeInsightCodeTemplates.Value() || IsFillingCodeTemplate(control) ||
        !control.CanEdit())
        return false;
    const std::string word = WordBeforeCaret(control).Word;
    if (word.empty())
        return false;
    const TCodeTemplate* t = CodeTemplates().Find(word, LanguageOf(control));
    return t && t->ExpandsOnTab && ExpandCodeTemplate(control, *t);
}

TCustomEditControl* ControlOf(IOTAEditView& view) {
    TEditView* editView = TEditView::Of(Ref<IInterface>(&view));
    return editView ? dynamic_cast<TCustomEditControl*>(editView->Editor.Get()) : nullptr;
}

class TCodeTemplateServices : public IOTACodeTemplateServices {
public:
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
            for (const TCodeTemplate* t : CodeTemplates().ForLanguage(LanguageOf(*control)))
                names.push_back(t->Name);
        return names;
    }
    std::vector<Ref<IOTACodeTemplate>> GetTemplates(IOTAEditView& view) override {
        std::vector<Ref<IOTACodeTemplate>> templates;
        if (TCustomEditControl* control = ControlOf(view))
            for (const TCodeTemplate* t : CodeTemplates().ForLanguage(LanguageOf(*control)))
                templates.push_back(New<TTemplateFace>(*t));
        return templates;
    }
    bool InsertTemplate(IOTAEditView& view, std::string_view name) override {
        TCustomEditControl* control = ControlOf(view);
        const TCodeTemplate* t = control ? CodeTemplates().Find(name, LanguageOf(*control)) : nullptr;
        return t && ExpandCodeTemplate(*control, *t);
    }
};

int ServicesIndex = -1;

}  // namespace

const TCodeTemplateLibrary& CodeTemplates() {
    if (!Library) {
        Library.emplace();
        Library->Load({JoinPath(fnRootDir(), "share/code-templates"), JoinPath(fnAppDataDir(), "code-templates")});
    }
    return *Library;
}

void ReloadCodeTemplates() {
    Library.reset();
}

bool IsFillingCodeTemplate(const TCustomEditControl& control) {
    return Active && Active->Control() == &control;
}

bool ExpandCodeTemplate(TCustomEditControl& control, const TCodeTemplate& t) {
    if (!control.CanEdit() || !control.CurEditView() || !control.CurEditView()->GetEditBuffer())
        return false;
    if (Active)
        Active->Leave(true);
    if (!AcceptedByScripts(t))
        return false;
    TEkView& view = *control.EkView();
    const TWordAtCaret word = WordBeforeCaret(control);
    const bool replacesWord = !word.Word.empty() && StartsText(t.Name, word.Word);
    const TCharPos start = replacesWord ? word.Start : word.End;
    const std::string line = GetLineText(view, start.LineNum);
    const std::string indent = line.substr(0, std::min(line.find_first_not_of(" \t"), line.size()));
    const TExpansion expansion = ExpandTemplate(t, indent, "\n");

    StartPlayback(view);
    {
        const TFinally stop([&] { StopPlayback(view); });
        EkEval(view, {TReplaceRangeArgs{{start, word.End}, view.Editor->WithOwnLineBreaks(expansion.Text)}});
    }
    std::vector<TSessionPoint> points;
    for (const TExpandedPoint& p : expansion.Points) {
        TSessionPoint point{.Name = p.Name};
        for (const auto& [from, to] : p.Ranges)
            point.Occurrences.push_back({PosInText(expansion.Text, from, start), PosInText(expansion.Text, to, start)});
        points.push_back(std::move(point));
    }
    std::optional<TCharPos> exit;
    if (expansion.End)
        exit = PosInText(expansion.Text, *expansion.End, start);
    TTemplateSession session(std::move(points), exit);
    if (session.Points().empty()) {
        GotoCharPos(view, exit.value_or(PosInText(expansion.Text, expansion.Text.size(), start)));
        control.Refresh();
        return true;
    }
    Active = New<TTemplateController>(control, t, std::move(session));
    Active->Start();
    return true;
}

void InitCodeTemplates() {
    ServicesIndex = AddOTAExtension(New<TCodeTemplateServices>());
    InvokeCodeTemplate = ShowTemplateList;
    ExpandCodeTemplateOnKey = ExpandOnKey;
}

void DoneCodeTemplates() {
    if (Active)
        Active->Leave(false);
    ExpandCodeTemplateOnKey = {};
    InvokeCodeTemplate = {};
    RemoveOTAExtension(ServicesIndex);
    Engines.clear();
    Library.reset();
}

}  // namespace tavrin
