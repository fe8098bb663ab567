/*
 * Edits the items of an action bar as form text held by its action manager. TCollectionItems cuts
 * a collection into the raw text of its items and joins them again, while TBarItems finds the
 * bar's collection and changes it. Nothing is cached: each change reads the current text, edits
 * the list and writes the whole collection back once, then marks the form modified. TInspectedItem
 * puts a property view over one item and goes through the same path, so properties it does not
 * know stay in the text.
 */
#include "caddow/ActnBandItems.h"

#include <algorithm>
#include <functional>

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
    // The check looks at a trimmed view, but the whole text is parsed, because Parse cuts items
    // out of that same text by their spans.
    if (!TrimView(text).starts_with('<'))
        throw EConvertError("A collection starts with <");
    return ReadFormValue(text);
}

}  // namespace

// Works on spans instead of rebuilding items from parsed values, which keeps nested collections
// and unknown properties as written. The text "<\n  item\n    Action = FileOpen1\n  end>" gives
// one item, "\n    Action = FileOpen1": the leading line break stays, the trailing white space
// goes.
TCollectionItems TCollectionItems::Parse(std::string_view text) {
    TCollectionItems result;
    for (const TFormItem& item : ReadCollection(text).CollectionItems) {
        // Between its "item" and its "end", as written.
        constexpr size_t itemWord = std::string_view("item").size(), endWord = std::string_view("end").size();
        std::string_view body = item.Span.Of(text);
        body = body.substr(itemWord, body.size() - itemWord - endWord);
        // Text() writes its own line break and indent before "end". Without this trim, white space
        // would grow with each read and write.
        while (!body.empty() && (body.back() == ' ' || body.back() == '\n' || body.back() == '\r'))
            body.remove_suffix(1);
        result.Items.emplace_back(body);
    }
    return result;
}

// The inverse of Parse for text in this layout. An item's text has to be empty or begin with a
// line break, since it follows the word "item" directly. No items give "<>".
std::string TCollectionItems::Text() const {
    std::string text = "<";
    for (const auto& item : Items)
        text += "\n  item" + item + "\n  end";
    return text + ">";
}

// Wraps the item in a collection of its own so that the form parser can read it. Only the item's
// direct properties are searched, so an Action inside its nested Items is not found.
std::string TCollectionItems::ValueOf(std::string_view item, std::string_view name) {
    const std::string text = Concat({"<item", item, "\nend>"});
    const TFormValue items = ReadFormValue(text);
    const TFormProperty* found = nullptr;
    for (const TFormProperty& property : items.CollectionItems.front().Properties)
        if (SameText(property.Name, name))
            found = &property;
    if (!found)
        return {};
    // A string comes back decoded, without its quotes; any other kind comes back as the characters
    // written, so False stays "False" and a nested collection keeps its brackets.
    if (found->Value.Kind == TFormValueKind::String)
        return found->Value.Text;
    return std::string(found->Value.Span.Of(text));
}

// Goes line by line and copies what it does not change. The angle brackets counted in depth tell
// the item's own properties from those of nested items: after "Items = <" the depth is 1, and an
// "Action = " line there is left alone.
std::string TCollectionItems::WithValue(std::string_view item, std::string_view name, std::string_view value) {
    std::string result;
    // An empty value counts as already set, so a matching line is dropped and nothing is added at
    // the end.
    bool set = value.empty();
    int depth = 0;
    size_t line = 0;
    std::string indent = "    ";
    while (line < item.size()) {
        size_t end = item.find('\n', line);
        end = end == std::string_view::npos ? item.size() : end + 1;
        const std::string_view whole = item.substr(line, end - line);
        const std::string_view text = TrimView(whole);
        const size_t equals = text.find(" = ");
        if (depth == 0 && equals != std::string_view::npos) {
            // Remembers the indent of the latest property at this level, so that an added line
            // lines up with its neighbours. Four spaces serve an item that has no property yet.
            indent = std::string(whole.substr(0, whole.find_first_not_of(' ')));
            if (SameText(text.substr(0, equals), name)) {
                if (!set)
                    result += indent + std::string(name) + " = " + std::string(value) + "\n";
                set = true;
                line = end;
                continue;
            }
        }
        for (char c : text)
            depth += c == '<' ? 1 : c == '>' ? -1 : 0;
        result += whole;
        line = end;
    }
    // Reached when the item lacks the property. "\n    Action = FileOpen1" with Caption set to
    // 'Open' becomes "\n    Action = FileOpen1\n    Caption = 'Open'".
    if (!set) {
        const std::string added = indent + std::string(name) + " = " + std::string(value);
        // Before the indent of the item's "end" where the text keeps it, else after its last line.
        const size_t last = result.find_last_of('\n');
        const std::string tail = last == std::string::npos ? result : result.substr(last + 1);
        if (last != std::string::npos && Trim(tail).empty())
            result = result.substr(0, last + 1) + added + "\n" + tail;
        else
            result += "\n" + added;
    }
    return result;
}

// Finds the manager by the bar's ActionManager property, then the first ActionBars entry that
// names the bar. For the second entry the path becomes "ActionBars[1].Items". The path goes by
// position and is not looked up again, so do not keep an instance across a change in the order of
// the manager's bars.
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

// Answers a copy whose path leads one level down, so every method then works on the nested items.
// Bar() and IsMenuBar() still speak of the bar itself.
TBarItems TBarItems::Below(int index) const {
    if (index < 0 || index >= Count())
        throw EInvalidOperation(Format("%s has no item %d", FBar->GetName(), index));
    TBarItems items = *this;
    items.FPath = Format("%s[%d].Items", FPath, index);
    return items;
}

// False too when the class registry is missing or does not know the bar's class.
bool TBarItems::IsMenuBar() const {
    const auto classes = Designers() ? Designers()->GetClasses() : nullptr;
    const auto* described = classes ? classes->FindClass(FBar->GetClassName()) : nullptr;
    return described && described->InheritsFrom("TCustomActionMenuBar");
}

TCollectionItems TBarItems::Read() const {
    return TCollectionItems::Parse(FManager->GetPropValue(FPath));
}

// Replaces the collection as a whole. Callers make all their edits on the list first and call this
// once, so that one operation is one change of the form.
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

// An item without a caption of its own is listed by its action's name, and one with neither gives
// an empty entry, so positions here match item indexes.
TStrings TBarItems::Captions() const {
    TStrings captions;
    for (const auto& item : Read().Items) {
        std::string caption = TCollectionItems::ValueOf(item, "Caption");
        captions.push_back(caption.empty() ? TCollectionItems::ValueOf(item, "Action") : caption);
    }
    return captions;
}

// Throws for a bad index, unlike Move, Delete and Take, which leave the form untouched. The value
// must already be in form syntax, quotes included; an empty one removes the property.
void TBarItems::SetValue(int index, std::string_view name, std::string_view value) {
    auto items = Read();
    if (index < 0 || index >= static_cast<int>(items.Items.size()))
        throw EInvalidOperation(Format("%s has no item %d", FBar->GetName(), index));
    items.Items[index] = TCollectionItems::WithValue(items.Items[index], name, value);
    Write(items);
}

namespace {

// Holds a path and an index, not the item's text, so each read shows the form's present state.
// After items are moved or deleted, the same index may stand for another item.
class TInspectedItem : public IPersistentObject {
public:
    TInspectedItem(const TBarItems& items, int index, std::function<void()> changed)
        : FItems(items), FIndex(index), FChanged(std::move(changed)),
          FNamePath(items.Manager()->GetName() + "." + items.ItemsPath() + "[" + std::to_string(index) + "]") {}

    std::string GetClassName() override { return "TActionClientItem"; }
    std::string GetNamePath() override { return FNamePath; }
    const std::vector<TPropertyDescription>& GetProperties() override {
        static const std::vector<TPropertyDescription> properties{
            {.Name = "Action", .Kind = TPropertyKind::String, .TypeName = "TContainedAction"},
            {.Name = "Caption", .Kind = TPropertyKind::String, .TypeName = "string"},
            {.Name = "ShowCaption", .Kind = TPropertyKind::Boolean, .TypeName = "Boolean", .Names = {"False", "True"},
             .Default = "True"},
            {.Name = "Visible", .Kind = TPropertyKind::Boolean, .TypeName = "Boolean", .Names = {"False", "True"},
             .Default = "True"}};
        return properties;
    }
    // A property missing from the text shows its default: an item without a Visible line reads as
    // "True". Action and Caption have no default and read as empty.
    std::string GetPropValue(std::string_view path) override {
        const auto& item = Item();
        const std::string value = TCollectionItems::ValueOf(item, Described(path).Name);
        return value.empty() && Described(path).Default ? *Described(path).Default : value;
    }
    void SetPropValue(std::string_view path, std::string_view value) override {
        const auto& property = Described(path);
        const std::string text = Trim(value);
        std::string stored;
        if (property.Kind == TPropertyKind::Boolean) {
            if (!SameText(text, "True") && !SameText(text, "False"))
                throw EConvertError(Format("'%s' is not a valid boolean value", text));
            // The default is not written.
            stored = SameText(text, "True") ? "" : "False";
        } else if (SameText(property.Name, "Action")) {
            if (!text.empty()) {
                const auto action = FItems.Manager()->GetDesigner()->FindComponent(text);
                if (!action)
                    throw EConvertError(Format("'%s' names no action of the form", text));
                // Stores the component's own spelling of its name, not the typed one. An empty
                // text leaves stored empty, which removes the action from the item.
                stored = action->GetName();
            }
        } else {
            // Takes the value untrimmed, so spaces around a caption are kept, and quotes it as a
            // string of the form file.
            stored = value.empty() ? "" : QuotedStr(value);
        }
        // The callback runs after the write, so it can read the new value; it does not run when a
        // check or the write throws.
        FItems.SetValue(FIndex, property.Name, stored);
        if (FChanged)
            FChanged();
    }

private:
    const TPropertyDescription& Described(std::string_view path) {
        for (const auto& property : GetProperties())
            if (SameText(property.Name, path))
                return property;
        throw Exception(Format("%s has no property %s", FNamePath, path));
    }
    // Parses the collection anew for each call. The item may have been deleted while the inspector
    // still shows it, which the upper bound catches; the index given at construction must not be
    // negative.
    std::string Item() const {
        const auto items = TCollectionItems::Parse(FItems.Manager()->GetPropValue(FItems.ItemsPath())).Items;
        if (FIndex >= static_cast<int>(items.size()))
            throw EInvalidOperation(Format("%s is gone", FNamePath));
        return items[FIndex];
    }

    TBarItems FItems;
    int FIndex;
    std::function<void()> FChanged;
    std::string FNamePath;
};

}  // namespace

Ref<IPersistentObject> InspectedItem(const TBarItems& items, int index, std::function<void()> changed) {
    return New<TInspectedItem>(items, index, std::move(changed));
}

// The count goes down only at visible items, because the test for hidden ones comes first. With A,
// hidden B and C, shown 1 drops to 0 at A, skips B and answers 2 at C. A negative shown matches
// nothing.
int TBarItems::ShownItem(int shown) const {
    const auto items = Read().Items;
    for (int index = 0; index < static_cast<int>(items.size()); ++index)
        if (!SameText(TCollectionItems::ValueOf(items[index], "Visible"), "False") && shown-- == 0)
            return index;
    return -1;
}

// The reverse of ShownItem: with A, hidden B and C, index 2 gives 1. An index out of range answers
// -1 as well.
int TBarItems::ShownOf(int index) const {
    const auto items = Read().Items;
    if (index < 0 || index >= static_cast<int>(items.size()) ||
        SameText(TCollectionItems::ValueOf(items[index], "Visible"), "False"))
        return -1;
    int shown = 0;
    for (int before = 0; before < index; ++before)
        if (!SameText(TCollectionItems::ValueOf(items[before], "Visible"), "False"))
            ++shown;
    return shown;
}

// The target is the item's index after the move, not a gap between items: moving 0 to 2 in A, B, C
// gives B, C, A. A bad index or a move to the same place returns before Write, so the form is not
// marked modified.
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

// The new item's text is empty, which Text() writes as a bare "item" and "end". An index outside
// the list is clamped to its nearest end.
void TBarItems::Insert(int index) {
    auto items = Read();
    index = std::clamp(index, 0, static_cast<int>(items.Items.size()));
    items.Items.insert(items.Items.begin() + index, std::string());
    Write(items);
}

void TBarItems::Add(std::string_view actionName) {
    InsertActions(Count(), {std::string(actionName)});
}

// All names are checked before anything is read or written, so a bad one leaves the bar unchanged.
// The check matters because names go into the form text without quotes.
void TBarItems::InsertActions(int index, const TStrings& actionNames) {
    for (const auto& name : actionNames)
        if (!IsValidIdent(name, true))
            throw EConvertError(Format("'%s' names no action", name));
    auto items = Read();
    index = std::clamp(index, 0, static_cast<int>(items.Items.size()));
    // Advancing the index keeps the given order: X and Y put at 1 in A, B give A, X, Y, B. The
    // position is taken from begin() each time, as an insert can invalidate iterators.
    for (const auto& name : actionNames)
        items.Items.insert(items.Items.begin() + index++, "\n    Action = " + name);
    Write(items);
}

// Builds the nested collection as text inside the new item's own text. The caption is free text
// and is quoted, while the action names are checked and written bare. With no names the item gets
// an empty "Items = <>".
void TBarItems::InsertMenu(int index, std::string_view caption, const TStrings& actionNames) {
    for (const auto& name : actionNames)
        if (!IsValidIdent(name, true))
            throw EConvertError(Format("'%s' names no action", name));
    // As the form file writes an item's own items, one level further in.
    std::string menu = "\n    Items = <";
    for (const auto& name : actionNames)
        menu += "\n      item\n        Action = " + name + "\n      end";
    menu += ">";
    auto items = Read();
    index = std::clamp(index, 0, static_cast<int>(items.Items.size()));
    items.Items.insert(items.Items.begin() + index, "\n    Caption = " + QuotedStr(caption) + menu);
    Write(items);
}

void TBarItems::Delete(int index) {
    auto items = Read();
    if (index < 0 || index >= static_cast<int>(items.Items.size()))
        return;
    items.Items.erase(items.Items.begin() + index);
    Write(items);
}

// Removes the item from the form at once, so the caller holds the only copy of its text until
// InsertItem puts it somewhere.
std::string TBarItems::Take(int index) {
    auto items = Read();
    if (index < 0 || index >= static_cast<int>(items.Items.size()))
        return {};
    std::string taken = std::move(items.Items[index]);
    items.Items.erase(items.Items.begin() + index);
    Write(items);
    return taken;
}

// Stores the text without checking it. It must be in the form that Take answers, since it lands
// between "item" and "end" as it is.
void TBarItems::InsertItem(int index, std::string text) {
    auto items = Read();
    index = std::clamp(index, 0, static_cast<int>(items.Items.size()));
    items.Items.insert(items.Items.begin() + index, std::move(text));
    Write(items);
}

}  // namespace caddow
