#include "form-designer/FormDesigner.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "base/Text.h"
#include "base/forms/FormStreams.h"
#include "base/forms/FormTree.h"
#include "form-designer/DesignNotify.h"
#include "form-designer/FormText.h"
#include "ui/Clipboard.h"

namespace designer {
namespace {

/// A control pasted where its container does not show it, as one copied from a wider container, moves in as far as
/// it takes to be seen whole, but not beyond the container's top left corner.
void KeepShown(TDesignedComponent& control) {
    if (!control.IsControl() || control.IsRoot())
        return;
    const int width = control.ParentClientExtent(true), height = control.ParentClientExtent(false);
    if (width <= 0 || height <= 0)
        return;
    TRect bounds = control.Bounds();
    const int left = std::max(0, std::min(bounds.Left, width - bounds.Width));
    const int top = std::max(0, std::min(bounds.Top, height - bounds.Height));
    if (left == bounds.Left && top == bounds.Top)
        return;
    bounds.Left = left;
    bounds.Top = top;
    control.SetBounds(bounds);
}

bool HoldsInherited(const forms::TFormObject& object) {
    return object.Kind == forms::TFormObjectKind::Inherited || std::ranges::any_of(object.Children, HoldsInherited);
}

}  // namespace

bool TDesignerClipboard::TakesMenuItems(TDesignedComponent& holder, std::string_view blocks) const {
    auto classes = FDesigner.Classes();
    const auto inherits = [&](std::string_view className, std::string_view base) {
        const auto* described = classes->FindClass(className);
        return described && described->InheritsFrom(base);
    };
    if (!inherits(holder.FClassName, "TMenu") && !inherits(holder.FClassName, "TMenuItem"))
        return false;
    const auto objects = forms::ReadFormObjects(blocks);
    return !objects.empty() && std::ranges::all_of(objects, [&](const forms::TFormObject& object) {
        return inherits(object.ClassName, "TMenuItem");
    });
}

bool TDesignerClipboard::CanPaste() const {
    if (!FDesigner.FDesign)
        return false;
    if (ClipboardOffers(FormComponentsFormat))
        return true;
    if (!ClipboardOffersText())
        return false;
    // Our own text is read at once; whether another program's holds components is seen only when the user pastes it,
    // as asking its owner would hold the window.
    if (const unsigned generation = ClipboardGeneration(); !FLocalTextIsForm || FLocalTextIsForm->first != generation) {
        const auto text = ClipboardLocalText();
        FLocalTextIsForm = {generation, !text || IsFormText(*text)};
    }
    return FLocalTextIsForm->second;
}

bool TDesignerClipboard::Copy() {
    const std::string text = SelectionText();
    if (text.empty())
        return false;
    SetClipboardText(text, {{std::string(FormComponentsFormat), text}});
    return true;
}

TStrings TDesignerClipboard::SelectedNames() const {
    TStrings names;
    for (const auto* selected : FDesigner.FSelection.Components())
        names.push_back(selected->FName);
    return names;
}

bool TDesignerClipboard::Paste(std::function<void(bool pasted)> done) {
    // The paste finishes once, however it ends: pasted, overtaken, or failed before its error goes on.
    auto finish = [done = std::make_shared<std::function<void(bool)>>(std::move(done))](bool pasted) {
        if (auto once = std::exchange(*done, {}))
            once(pasted);
    };
    if (!CanPaste()) {
        finish(false);
        return false;
    }
    const bool components = ClipboardOffers(FormComponentsFormat);
    const unsigned paste = ++FPastes;
    // Our own contents come at once, and the answer tells whether they held components.
    auto answer = std::make_shared<std::optional<bool>>();
    // A designer that closes before the answer comes takes none of it, but the paste still finishes.
    ReadClipboard(components ? FormComponentsFormat : "", nullptr,
                  [this, alive = TWeak<const TObject>(&FPosts), components, paste, answer, finish,
                   selected = SelectedNames()](TClipboardRead read, std::string text) {
                      if (!alive) {
                          finish(false);
                          return;
                      }
                      if (paste != FPastes || !FDesigner.FDesign || SelectedNames() != selected) {
                          *answer = false;
                          finish(false);
                          return;
                      }
                      *answer = false;
                      if (read == TClipboardRead::NoAnswer) {
                          finish(false);
                          throw EConvertError("The program that holds the clipboard did not answer");
                      }
                      if (read != TClipboardRead::Read) {
                          finish(false);
                          return;
                      }
                      // Another program's text is seen only now: one that holds no components leaves the form as
                      // it is, and says so.
                      if (!components && !IsFormText(text)) {
                          finish(false);
                          throw EConvertError("The clipboard holds no components");
                      }
                      try {
                          PasteText(text);
                      } catch (...) {
                          finish(false);
                          throw;
                      }
                      *answer = true;
                      finish(true);
                  });
    return answer->value_or(true);
}

std::string TDesignerClipboard::SelectionText(const std::string* stream) {
    FDesigner.CheckOpen();
    TStrings names;
    for (const auto* selected : FDesigner.FSelection.Components())
        if (!selected->FIsRoot)
            names.push_back(selected->FName);
    if (names.empty())
        return {};
    const std::string text = ExtractObjects(ObjectBinaryToText(stream ? *stream : FDesigner.FDesign->Save()), names);
    // The form's text holds a component of the ancestor form only as what this form changed of it: a copy takes it
    // whole, the ancestor's values with those changes over them, as a component of its own wherever it goes.
    std::string whole;
    size_t at = 0;
    for (const auto& object : forms::ReadFormObjects(text)) {
        if (!HoldsInherited(object))
            continue;
        const auto* component = FDesigner.Find(object.Name);
        if (!component)
            continue;
        whole.append(text, at, object.Span.Start - at);
        whole += TrimRight(ObjectsBinaryToText(FDesigner.FDesign->Library().WholeComponent(component->FHandle)));
        at = object.Span.End;
    }
    whole.append(text, at);
    return whole;
}

bool TDesignerClipboard::Cut() {
    FDesigner.CheckOpen();
    // Nothing but the root selected: there is nothing to cut, nor a form to write.
    if (std::ranges::all_of(FDesigner.FSelection.Components(), [](const auto* selected) { return selected->FIsRoot; }))
        return false;
    auto& changes = FDesigner.FChanges;
    const bool first = !changes.Changing();
    changes.Begin();
    try {
        // The clipboard takes the selection from the form as the change found it, written once for both.
        const std::string text = SelectionText(changes.StreamBefore());
        if (text.empty()) {
            if (first)
                changes.Failed();
            return false;
        }
        SetClipboardText(text, {{std::string(FormComponentsFormat), text}});
        FDesigner.FEdits.DeleteSelection();
        if (first && changes.Changing())
            changes.End();
    } catch (...) {
        if (first && changes.Changing())
            changes.Failed();
        throw;
    }
    return true;
}

TDesignSelection TDesignerClipboard::PasteText(std::string_view text, const Ref<IDesignComponent>& parent) {
    FDesigner.CheckOpen();
    auto& components = FDesigner.FComponents;
    TStrings taken;
    for (const auto& component : components)
        taken.push_back(component->FName);
    auto module = FDesigner.FModule.Lock();
    TPastedObjects pasted =
        PrepareObjects(text, taken, [&](std::string_view method) { return module && module->MethodExists(method); });
    if (pasted.Names.empty())
        throw EConvertError("The clipboard holds no components");
    TDesignedComponent* target = components.front().Get();
    TDesignedComponent* chosen = parent ? &FDesigner.Own(parent) : nullptr;
    if (!parent)
        if (const auto selected = FDesigner.FSelection.Components(); selected.size() == 1)
            chosen = selected.front();
    if (chosen && (chosen->IsContainer() || TakesMenuItems(*chosen, pasted.Text)))
        target = chosen;
    // A control selected that holds no others takes the paste beside it, into its own container, the one it lies in.
    else if (!parent && chosen && !chosen->FIsRoot && chosen->IsControl())
        if (const auto container = chosen->GetParentComponent())
            if (auto& own = FDesigner.Own(container); own.IsContainer())
                target = &own;
    // A placed frame's controls are the frame's, which the form's text holds only as what it changed of them, and it
    // writes nothing that is put into the frame: what is pasted on the frame or among its controls goes beside the
    // frame, into the container that holds it.
    while (!target->FIsRoot && (target->FName.find('.') != std::string::npos || !target->FBaseClass.empty()))
        target = &FDesigner.Own(target->GetParentComponent());
    auto& changes = FDesigner.FChanges;
    const bool first = !changes.Changing();
    changes.Begin();
    const auto referrers = FDesigner.FLinks.Referrers();
    try {
        // The form as the change found it, written once for both.
        const std::string* before = changes.StreamBefore();
        const std::string whole = InsertObjects(ObjectBinaryToText(before ? *before : FDesigner.FDesign->Save()),
                                                target->FIsRoot ? "" : target->FName, pasted.Text);
        FDesigner.Runtime().Reload(*FDesigner.FDesign, FDesigner.FAncestorStreams, ObjectTextToBinary(whole));
    } catch (...) {
        if (first)
            changes.Failed();
        throw;
    }
    FDesigner.Refresh();
    for (const auto& name : pasted.TopNames)
        if (auto* component = FDesigner.Find(name)) {
            KeepShown(*component);
            // A main menu cut and pasted back is the form's menu again.
            FDesigner.FCreation.TakeAsFormMenu(component->FClassName, component->FName);
        }
    TDesignSelection selection;
    for (const auto& name : pasted.Names)
        if (auto* component = FDesigner.Find(name)) {
            if (module)
                module->RenameComponent("", name, component->FClassName);
            Ref<IDesignComponent> item(component);
            Notify([&](IDesignNotification& n) { n.ItemInserted(FDesigner.GetDesigner(), item); });
            if (std::ranges::find(pasted.TopNames, name) != pasted.TopNames.end())
                selection.push_back(item);
        }
    changes.End();
    FDesigner.FLinks.ReferrersChanged(referrers);
    FDesigner.SetSelection(selection);
    return selection;
}

Ref<IDesignComponent> TDesignerClipboard::PasteStream(std::string_view stream, const Ref<IDesignComponent>& parent) {
    const std::string binary = BinaryStream(stream);
    const TDesignSelection pasted = PasteText(ObjectsBinaryToText(binary), parent);
    return pasted.empty() ? nullptr : pasted.front();
}

std::string TDesignerClipboard::CopySelectionStream() {
    // One signature, then each outermost component of the selection as the stream holds it.
    const std::string text = SelectionText();
    std::string stream;
    if (TrimView(text).empty())
        return stream;  // the root alone, or nothing
    for (const auto& object : forms::ReadFormObjects(text)) {
        const std::string binary = ObjectTextToBinary(object.Span.Of(text));
        stream += stream.empty() ? binary : binary.substr(4);
    }
    return stream;
}

}  // namespace designer
