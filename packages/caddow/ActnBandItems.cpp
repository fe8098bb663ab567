#include "caddow/ActnBandItems.h"

#include <algorithm>

#include "base/Errors.h"
#include "base/Format.h"
#include "base/Text.h"
#include "caddow/ActnManModel.h"

namespace caddow {
namespace {

bool IsWordAt(std::string_view text, size_t at, std::string_view word) {
    if (text.substr(at, word.size()) != word)
        return false;
    const bool before = at == 0 || text[at - 1] <= ' ' || text[at - 1] == '<';
    const size_t after = at + word.size();
    return before && (after >= text.size() || text[after] <= ' ' || text[after] == '>');
}

}  // namespace

TCollectionItems TCollectionItems::Parse(std::string_view text) {
    size_t at = text.find_first_not_of(" \t\r\n");
    if (at == std::string_view::npos || text[at] != '<')
        throw EConvertError("A collection starts with <");
    TCollectionItems result;
    int depth = 0;
    size_t bodyStart = std::string_view::npos;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '\'') {
            at = text.find('\'', at + 1);
            if (at == std::string_view::npos)
                throw EConvertError("A string is not closed");
            continue;
        }
        if (c == '<') {
            ++depth;
        } else if (c == '>') {
            if (--depth == 0) {
                if (bodyStart != std::string_view::npos)
                    throw EConvertError("An item of the collection ends with end");
                return result;
            }
        } else if (depth == 1 && bodyStart == std::string_view::npos && IsWordAt(text, at, "item")) {
            bodyStart = at + 4;
            at += 3;
        } else if (depth == 1 && bodyStart != std::string_view::npos && IsWordAt(text, at, "end")) {
            std::string body(text.substr(bodyStart, at - bodyStart));
            while (!body.empty() && (body.back() == ' ' || body.back() == '\n' || body.back() == '\r'))
                body.pop_back();
            result.Items.push_back(std::move(body));
            bodyStart = std::string_view::npos;
            at += 2;
        }
    }
    throw EConvertError("A collection ends with >");
}

std::string TCollectionItems::Text() const {
    std::string text = "<";
    for (const auto& item : Items)
        text += "\n  item" + item + "\n  end";
    return text + ">";
}

std::string TCollectionItems::ValueOf(std::string_view item, std::string_view name) {
    // Only the item's own lines count, not those of its nested collections.
    int depth = 0;
    size_t line = 0;
    while (line < item.size()) {
        size_t end = item.find('\n', line);
        if (end == std::string_view::npos)
            end = item.size();
        const std::string_view text = TrimView(item.substr(line, end - line));
        if (depth == 0) {
            const size_t equals = text.find(" = ");
            if (equals != std::string_view::npos && SameText(text.substr(0, equals), name)) {
                std::string value(text.substr(equals + 3));
                if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'')
                    value = ReplaceStr(value.substr(1, value.size() - 2), "''", "'");
                return value;
            }
        }
        for (char c : text)
            depth += c == '<' ? 1 : c == '>' ? -1 : 0;
        line = end + 1;
    }
    return {};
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
