/*
 * Finds references in a text and replaces them, one kind per pass. Substitute does the scanning
 * for every pass, relies on ReferenceLength for the end of a reference, and asks a callback for
 * the replacement. Expand chains the passes for metadata, properties and items, each working on
 * the result of the one before, while ExpandList splits the text before the item pass so that
 * items can keep their metadata. An expander merely refers to its state, element, batch and item,
 * all of which must outlive it.
 */
#include "msbuild/Expander.h"

#include "base/Format.h"
#include "base/Paths.h"

namespace msbuild {
namespace {

using TReplacement = std::optional<std::string>;

/// The name that starts the text, taken off it with the blanks around it.
std::string_view TakeName(std::string_view& text) {
    text = TrimView(text);
    size_t length = 0;
    for (; length < text.size(); ++length) {
        char c = text[length];
        // Digits and "-" may follow but not start a name. The "-" of "->" ends it: "My-Type->'x'"
        // gives "My-Type". Bytes above 127 count as letters, which admits UTF-8 names.
        bool follows = IsDigit(c) || (c == '-' && !text.substr(length).starts_with("->"));
        if (!IsAsciiLetter(c) && c != '_' && !(c & 0x80) && !(length > 0 && follows))
            break;
    }
    std::string_view name = text.substr(0, length);
    text = TrimView(text.substr(length));
    return name;
}

/// Takes a mark and the quoted text after it, if both are there.
std::optional<std::string_view> TakeQuotedAfter(std::string_view mark, std::string_view& text) {
    // On failure the text is left untouched, so that the caller can see what remains. From
    // "->'%(Filename).o', ' '" it takes "%(Filename).o" and leaves ", ' '".
    if (!text.starts_with(mark))
        return std::nullopt;
    std::string_view rest = TrimView(text.substr(mark.size()));
    size_t end = rest.find('\'', 1);
    if (!rest.starts_with('\'') || end == rest.npos)
        return std::nullopt;
    text = TrimView(rest.substr(end + 1));
    return rest.substr(1, end - 1);
}

std::string_view Inside(std::string_view reference) {
    // Needs a whole reference as measured by ReferenceLength: "$(A)" has 4 characters, so 1 is
    // taken from position 2.
    return reference.substr(2, reference.size() - 3);
}

std::optional<TMetadataReference> ParseMetadataReference(std::string_view inside) {
    TMetadataReference reference{.Name = std::string(TakeName(inside))};
    if (inside.starts_with('.')) {
        inside.remove_prefix(1);
        // The name read first turns out to be the type, and the one after the point becomes the
        // name.
        reference.Type = std::exchange(reference.Name, TakeName(inside));
    }
    return inside.empty() && !reference.Name.empty() ? std::optional(reference) : std::nullopt;
}

/// Replaces the references that start with the sign, given what stands in their brackets. Those for which there is
/// no replacement stay. The metadata inside an item reference belongs to its transform, and is passed over.
std::string Substitute(std::string_view text, char sign, const std::function<TReplacement(std::string_view)>& replace) {
    std::string result;
    while (!text.empty()) {
        size_t length = text[0] == sign || (sign == '%' && text[0] == '@') ? ReferenceLength(text) : 0;
        TReplacement value;
        // Without a replacement just the sign is copied, and the scan goes on inside the brackets:
        // "$(ls $(Dir))" keeps the shell command but still gets its Dir. A replacement is not
        // scanned again in the same pass.
        if (length > 0 && text[0] == sign && !(value = replace(Inside(text.substr(0, length)))))
            length = 0;
        length = std::max<size_t>(length, 1);
        result += value ? std::string_view(*value) : text.substr(0, length);
        text.remove_prefix(length);
    }
    return result;
}

/// Cuts at each ";" that is not inside an item reference.
std::vector<std::string_view> SplitEntries(std::string_view text) {
    std::vector<std::string_view> entries;
    // Runs one step past the end to close the last entry, so an empty text gives one empty entry.
    // "a;@(B->'x;y');c" gives three.
    for (size_t start = 0, at = 0; at <= text.size(); ++at) {
        if (at == text.size() || text[at] == ';') {
            entries.push_back(TrimView(text.substr(start, at - start)));
            start = at + 1;
        } else if (size_t length = text[at] == '@' ? ReferenceLength(text.substr(at)) : 0) {
            at += length - 1;
        }
    }
    return entries;
}

/// The properties that tell a file about itself.
TReplacement ThisFileProperty(std::string_view name, std::string_view file) {
    if (SameText(name, "MSBuildThisFile"))
        return ExtractFileName(file);
    if (SameText(name, "MSBuildThisFileName"))
        return ExtractFileStem(file);
    if (SameText(name, "MSBuildThisFileDirectory"))
        return ExtractFilePath(file);
    if (SameText(name, "MSBuildThisFileFullPath"))
        return std::string(file);
    return std::nullopt;
}

}  // namespace

size_t ReferenceLength(std::string_view text) {
    if (!text.starts_with("$(") && !text.starts_with("@(") && !text.starts_with("%("))
        return 0;
    int depth = 0;
    bool quoted = false;
    // Starts at the opening bracket, which makes the depth 1. Brackets in quotes do not count:
    // "@(A->'%(X)')" is measured as 12. An unclosed reference gives 0 and is treated as plain
    // text.
    for (size_t at = 1; at < text.size(); ++at) {
        if (text[at] == '\'')
            quoted = !quoted;
        else if (!quoted && text[at] == '(')
            ++depth;
        else if (!quoted && text[at] == ')' && --depth == 0)
            return at + 1;
    }
    return 0;
}

void TReferences::Collect(std::string_view text) {
    // Substitute serves as a mere walker here, and its result is dropped. Answering "" instead of
    // nothing makes it step over the whole reference.
    Substitute(text, '@', [&](std::string_view inside) {
        ItemTypes.emplace_back(TakeName(inside));
        return "";
    });
    Substitute(text, '%', [&](std::string_view inside) {
        if (auto reference = ParseMetadataReference(inside); reference && !std::ranges::count(Metadata, *reference))
            Metadata.push_back(*reference);
        return "";
    });
}

struct TExpander::TItemReference {
    std::string_view Type;
    std::optional<std::string_view> Transform, Separator;
};

TExpander TExpander::For(const TItem& item) const {
    TExpander expander = *this;
    expander.FItem = &item;
    return expander;
}

const TItems& TExpander::ItemsOf(std::string_view type) const {
    static const TItems none;
    // A type that the batch lists hides the project's list, even when the batch's list is empty.
    const auto& lists = FBatch && FBatch->Items.contains(type) ? FBatch->Items : FState.Items;
    auto found = lists.find(type);
    return found == lists.end() ? none : found->second;
}

std::optional<std::string> TExpander::PropertyValue(std::string_view inside) const {
    std::string_view rest = inside, name = TakeName(rest);
    // Recognizes "$([Type]::Method())" and "$(Name.Method())". These are refused, since leaving
    // them as text would pass on a wrong value silently.
    if (name.empty() ? rest.starts_with("[") && ContainsStr(rest, "]::") : rest.starts_with('.') && rest.ends_with(')'))
        FElement.Fail(Format("Property functions are not supported: \"$(%s)\".", inside));
    if (name.empty() || !rest.empty())
        return std::nullopt;  // Such as a shell's "$(ls -l)".
    // Asked before the property table, so no property can replace these names. The file is the one
    // that holds the element, which may be an import.
    if (auto value = ThisFileProperty(name, FElement.Location.File))
        return Escape(*value);
    auto found = FState.Properties.find(name);
    // An undefined property is replaced by nothing, unlike text that is no property reference,
    // which stays.
    return found == FState.Properties.end() ? "" : found->second;
}

std::string TExpander::ExpandProperties(std::string_view text) const {
    return Substitute(text, '$', [&](std::string_view inside) { return PropertyValue(inside); });
}

std::string TExpander::ExpandMetadata(std::string_view text) const {
    return Substitute(text, '%', [&](std::string_view inside) -> TReplacement {
        // The batch's value comes first and must match in type as well as name. The item is asked
        // by name alone, and what it lacks becomes empty. With neither, the reference stays in the
        // text.
        auto reference = ParseMetadataReference(inside);
        if (reference && FBatch)
            for (const auto& [known, value] : FBatch->Metadata)
                if (SameText(known.Type, reference->Type) && SameText(known.Name, reference->Name))
                    return value;
        if (reference && FItem)
            return GetMetadata(*FItem, reference->Name, FState.Directory);
        return std::nullopt;
    });
}

std::optional<TExpander::TItemReference> TExpander::ParseItemReference(std::string_view inside) const {
    std::string_view rest = inside;
    // Relies on braces evaluating from left to right: each call takes its part off the rest before
    // the next one looks at it. The results are views into the given text.
    TItemReference reference{TakeName(rest), TakeQuotedAfter("->", rest), TakeQuotedAfter(",", rest)};
    // An arrow is left over when no quoted transform follows it, as in "@(A->Count())".
    if (rest.starts_with("->"))
        FElement.Fail(Format("Item functions are not supported: \"@(%s)\".", inside));
    return rest.empty() && !reference.Type.empty() ? std::optional(reference) : std::nullopt;
}

TItems TExpander::Select(const TItemReference& reference) const {
    TItems items = ItemsOf(reference.Type);
    if (reference.Transform) {
        // A new expander without the batch, so that "%(...)" in a transform means each item's own
        // metadata and not the batch's value.
        for (TItem& item : items)
            item.Include = TExpander(FState, FElement).For(item).ExpandMetadata(*reference.Transform);
        std::erase_if(items, [](const TItem& item) { return item.Include.empty(); });
    }
    return items;
}

std::string TExpander::ExpandItems(std::string_view text) const {
    return Substitute(text, '@', [&](std::string_view inside) -> TReplacement {
        auto reference = ParseItemReference(inside);
        if (!reference)
            return std::nullopt;
        // For a.c and b.c, "@(S->'%(Filename).o', ' ')" gives "a.o b.o".
        TStrings names;
        for (TItem& item : Select(*reference))
            names.push_back(std::move(item.Include));
        return Join(names, reference->Separator.value_or(";"));
    });
}

std::string TExpander::Expand(std::string_view text) const {
    // Properties come before items because a property's value may contain "@(...)", which
    // ReadProperty leaves in place, and because a type can be given as "@($(Type))".
    return ExpandItems(ExpandProperties(ExpandMetadata(text)));
}

TItems TExpander::ExpandList(std::string_view text) const {
    std::string list = ExpandProperties(ExpandMetadata(text));
    TItems items;
    for (std::string_view entry : SplitEntries(list)) {
        // Just an entry that is one item reference without a separator passes on items with their
        // metadata. In any other, such as "lib@(A).o", the items become text, which is split
        // again.
        bool whole = entry.starts_with('@') && ReferenceLength(entry) == entry.size();
        if (auto reference = whole ? ParseItemReference(Inside(entry)) : std::nullopt;
            reference && !reference->Separator)
            std::ranges::move(Select(*reference), std::back_inserter(items));
        else
            for (std::string& name : SplitList(ExpandItems(entry)))
                items.push_back({std::move(name)});
    }
    for (TItem& item : items)
        item.Include = NativePath(item.Include);
    return items;
}

TStrings TExpander::ExpandNames(std::string_view text) const {
    // Splits before unescaping, so an escaped ";" stays part of its name.
    TStrings names = SplitList(Expand(text));
    for (std::string& name : names)
        name = Unescape(name);
    return names;
}

}  // namespace msbuild
