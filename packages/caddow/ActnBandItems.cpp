#include "caddow/ActnBandItems.h"

#include <algorithm>

#include "base/Errors.h"
#include "base/Format.h"
#include "base/Text.h"
#include "base/forms/FormTree.h"
#include "caddow/ActnManModel.h"

namespace caddow {
namespace {

using namespace tessel::forms;

/// Throws for a text that is no collection.
TFormValue ReadCollection(std::string_view text) {
    if (!TrimView(text).starts_with('<'))
        throw EConvertError("A collection starts with <");
    return ReadFormValue(text);
}

}  // namespace

TCollectionItems TCollectionItems::Parse(std::string_view text) {
    TCollectionItems result;
    for (const TFormItem& item : ReadCollection(text).CollectionItems) {
        // Between its "item" and its "end", as written.
        constexpr size_t itemWord = std::string_view("item").size(), endWord = std::string_view("end").size();
        std::string_view body = item.Span.Of(text);
        body = body.substr(itemWord, body.size() - itemWord - endWord);
        while (!body.empty() && (body.back() == ' ' || body.back() == '\n' || body.back() == '\r'))
            body.remove_suffix(1);
        result.Items.emplace_back(body);
    }
    return result;
}

std::string TCollectionItems::Text() const {
    std::string text = "<";
    for (const auto& item : Items)
        text += "\n  item" + item + "\n  end";
    return text + ">";
}

std::string TCollectionItems::ValueOf(std::string_view item, std::string_view name) {
    const std::string text = Concat({"<item", item, "\nend>"});
    const TFormValue items = ReadFormValue(text);
    const TFormProperty* found = nullptr;
    for (const TFormProperty& property : items.CollectionItems.front().Properties)
        if (SameText(property.Name, name))
            found = &property;
    if (!found)
        return {};
    if (found->Value.Kind == TFormValueKind::String)
        return found->Value.Text;
    return std::string(found->Value.Span.Of(text));
}

TBarItems::TBarItems(Ref<IDesigner> designer, Ref<IDesignComponent> bar)
    : FDesigner(std::move(designer)), FBar(std::move(bar)) {
    const std::string managerName = FBar->GetPropValue("ActionManager");
    FManager = managerName.empty() ? nullptr : FDesigner->FindComponent(managerName);
    if (!FManager)
        throw EInvalidOperation(Format("%s belongs to no action manager", FBar->GetName()));
    const int count = CollectionCount(FManager->GetPropValue("ActionBars"));
    for (int i = 0; i < count && FPath.empty(); ++i)
        if (SameText(FManager->GetPropValue(Format("ActionBars[%d].ActionBar", i)), FBar->GetName()))
            FPath = Format("ActionBars[%d].Items", i);
    if (FPath.empty())
        throw EInvalidOperation(Format("%s is not among the bars of %s", FBar->GetName(), FManager->GetName()));
}

bool TBarItems::IsMenuBar() const {
    const auto classes = Designers() ? Designers()->GetClasses() : nullptr;
    const auto* described = classes ? classes->FindClass(FBar->GetClassName()) : nullptr;
    return described && described->InheritsFrom("TCustomActionMenuBar");
}

TCollectionItems TBarItems::Read() const {
    return TCollectionItems::Parse(FManager->GetPropValue(FPath));
}

void TBarItems::Write(const TCollectionItems& items) {
    FManager->SetPropValue(FPath, items.Text());
    FDesigner->Modified();
}

int TBarItems::Count() const {
    return static_cast<int>(Read().Items.size());
}

std::string TBarItems::ActionOf(int index) const {
    const auto items = Read();
    if (index < 0 || index >= static_cast<int>(items.Items.size()))
        return {};
    return TCollectionItems::ValueOf(items.Items[index], "Action");
}

TStrings TBarItems::Captions() const {
    TStrings captions;
    for (const auto& item : Read().Items) {
        std::string caption = TCollectionItems::ValueOf(item, "Caption");
        captions.push_back(caption.empty() ? TCollectionItems::ValueOf(item, "Action") : caption);
    }
    return captions;
}

void TBarItems::Move(int from, int to) {
    auto items = Read();
    const int count = static_cast<int>(items.Items.size());
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return;
    std::string moved = std::move(items.Items[from]);
    items.Items.erase(items.Items.begin() + from);
    items.Items.insert(items.Items.begin() + to, std::move(moved));
    Write(items);
}

void TBarItems::Insert(int index) {
    auto items = Read();
    index = std::clamp(index, 0, static_cast<int>(items.Items.size()));
    items.Items.insert(items.Items.begin() + index, std::string());
    Write(items);
}

void TBarItems::Add(std::string_view actionName) {
    if (!IsValidIdent(actionName, true))
        throw EConvertError(Format("'%s' names no action", actionName));
    auto items = Read();
    items.Items.push_back("\n    Action = " + std::string(actionName));
    Write(items);
}

void TBarItems::Delete(int index) {
    auto items = Read();
    if (index < 0 || index >= static_cast<int>(items.Items.size()))
        return;
    items.Items.erase(items.Items.begin() + index);
    Write(items);
}

}  // namespace caddow
