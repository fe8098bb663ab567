/*
 * Edits form text by cutting and splicing the original characters: the parser gives objects with
 * spans into the text, and changes are made at those offsets, so the wording of whatever is not
 * edited stays. ExtractObjects cuts blocks out, PrepareObjects fits them to a form, and
 * InsertObjects splices them into a container; between these steps the blocks stand at the left
 * margin. Separately, a list keeps forms prepared ahead under their file names until they are
 * taken. That list has no lock, so its two functions must not run at the same time.
 */
#include "form-designer/FormText.h"

#include <algorithm>
#include <cctype>

#include "base/Errors.h"
#include "base/Format.h"
#include "base/forms/FormStreams.h"
#include "base/forms/FormTree.h"

namespace designer {
namespace {

using namespace tessel::forms;

/// How far in the line that holds it the byte at offset stands.
size_t IndentAt(std::string_view text, size_t offset) {
    // With "a\n  object" and offset 4, the last line break before it is at 1, which gives 4 - 1 -
    // 1 = 2.
    const size_t lineEnd = text.substr(0, offset).rfind('\n');
    return lineEnd == std::string_view::npos ? offset : offset - lineEnd - 1;
}

/// The lines of the text with CR LF, each moved left by up to dedent blanks and then right by indent; blank lines go.
std::string Reindented(std::string_view text, size_t dedent, size_t indent) {
    std::string result;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        // For a last line without a line break this steps one past the size, which ends the loop.
        start = end + 1;
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        const size_t blanks = line.find_first_not_of(' ');
        if (blanks == std::string_view::npos)
            continue;
        // A line gives up no more blanks than it has: a dedent of 4 takes just 2 from a line
        // indented by 2, so its words are never cut.
        result.append(indent, ' ').append(line.substr(std::min(dedent, blanks))).append("\r\n");
    }
    return result;
}

/// A block of the text as it stands, at the left margin.
std::string BlockText(std::string_view text, const TFormObject& object) {
    // The span starts after the indent of its first line, so that line has no blanks to lose,
    // while the later lines lose the indent that the object had.
    return Reindented(object.Span.Of(text), IndentAt(text, object.Span.Start), 0);
}

bool Taken(const TStrings& names, std::string_view name) {
    return std::ranges::any_of(names, [&](const auto& taken) { return SameText(taken, name); });
}

/// The text with each span replaced; the spans do not overlap.
std::string Replaced(std::string_view text, std::vector<std::pair<TFormSpan, std::string>> edits) {
    // Sorted, the edits can be applied in one pass that copies the text between them. An overlap
    // would put a start before `at`, and the unsigned length would wrap round.
    std::ranges::sort(edits, {}, [](const auto& edit) { return edit.first.Start; });
    std::string result;
    size_t at = 0;
    for (const auto& [span, replacement] : edits) {
        result.append(text.substr(at, span.Start - at)).append(replacement);
        at = span.End;
    }
    return result.append(text.substr(at));
}

}  // namespace

std::string BinaryStream(std::string_view stream) {
    return FormStreamToBinary(stream);
}

namespace {

std::vector<std::pair<std::string, TPreparedForm>> Prepared;

}  // namespace

void PrepareForm(std::string fileName, TPreparedForm form) {
    // A form prepared again for the same file name replaces the earlier one, so there is at most
    // one entry for a name.
    std::erase_if(Prepared, [&](const auto& kept) { return kept.first == fileName; });
    Prepared.emplace_back(std::move(fileName), std::move(form));
}

std::optional<TPreparedForm> TakePreparedForm(std::string_view fileName) {
    const auto found = std::ranges::find(Prepared, fileName, &std::pair<std::string, TPreparedForm>::first);
    if (found == Prepared.end())
        return std::nullopt;
    // The form is moved out first, as erasing destroys the entry and makes `found` invalid.
    TPreparedForm form = std::move(found->second);
    Prepared.erase(found);
    return form;
}

bool IsFormText(std::string_view text) {
    // A look at the first 256 characters turns away other text before the costlier full parse.
    if (TestStreamFormat(text.substr(0, 256)) == TStreamOriginalFormat::Unknown)
        return false;
    try {
        ReadFormObjects(text);
        return true;
    } catch (const EFormError&) {
        return false;
    }
}

std::string ExtractObjects(std::string_view formText, const TStrings& names) {
    std::string text;
    // A named object is copied whole and not searched further, so a named object inside it is not
    // written twice. The search begins with the root's children, so the root itself is not
    // extracted.
    const std::function<void(const TFormObject&)> collect = [&](const TFormObject& object) {
        for (const TFormObject& child : object.Children)
            if (Taken(names, child.Name))
                text += BlockText(formText, child);
            else
                collect(child);
    };
    collect(ReadFormText(formText));
    return text;
}

TStrings WrittenProperties(std::string_view formText, std::string_view name) {
    const TFormObject root = ReadFormText(formText);
    const TFormObject* object = SameText(root.Name, name) ? &root : root.FindObject(name);
    TStrings written;
    if (object)
        for (const TFormProperty& property : object->Properties)
            written.push_back(property.Name);
    return written;
}

TPastedObjects PrepareObjects(std::string_view text, const TStrings& takenNames,
                              const std::function<bool(std::string_view method)>& methodExists) {
    if (TestStreamFormat(text.substr(0, 256)) == TStreamOriginalFormat::Unknown)
        throw EConvertError("The text holds no components");
    const std::vector<TFormObject> objects = ReadFormObjects(text);
    TPastedObjects pasted;
    // This grows with each name given out, so the pasted objects also stay apart from one another.
    TStrings taken = takenNames;
    std::vector<std::pair<TFormSpan, std::string>> edits;
    const std::function<void(const TFormObject&, bool)> prepare = [&](const TFormObject& object, bool top) {
        std::string name = object.Name;
        // The digits at the end are dropped and counting starts at 1: with Button1 and Button2
        // taken, a pasted Button1 becomes Button3. A free name stays as it is.
        if (Taken(taken, name)) {
            std::string base = name;
            while (!base.empty() && std::isdigit(static_cast<unsigned char>(base.back())))
                base.pop_back();
            for (int number = 1; Taken(taken, name); ++number)
                name = base + std::to_string(number);
        }
        taken.push_back(name);
        pasted.Names.push_back(name);
        if (top)
            pasted.TopNames.push_back(name);
        // The header is rewritten even when the name stays, since its first word may still have to
        // change.
        edits.emplace_back(object.Header, Concat({"object ", name, name.empty() ? "" : ": ", object.ClassName}));
        for (const TFormProperty& property : object.Properties) {
            // An event whose handler the form's unit lacks would not read.
            if (StartsText(property.Name, "On") && property.Value.Kind == TFormValueKind::Ident &&
                !methodExists(property.Value.Text))
                edits.emplace_back(property.Span, "");
            // A pasted control goes last in its new container's tab order, where its old place would push the
            // controls already there down; what it holds keeps its own order.
            if (top && SameText(property.Name, "TabOrder"))
                edits.emplace_back(property.Span, "");
        }
        for (const TFormObject& child : object.Children)
            prepare(child, false);
    };
    // The largest value, so that the first object's indent replaces it. The smallest indent of the
    // outermost objects is what the whole text later moves left by.
    size_t topIndent = std::string::npos;
    for (const TFormObject& object : objects) {
        topIndent = std::min(topIndent, IndentAt(text, object.Span.Start));
        prepare(object, true);
    }
    const TFormSpan all{objects.front().Span.Start, objects.back().Span.End};
    std::string edited(all.Of(text));
    // The spans count from the start of `text`, but `edited` begins at `all.Start`: when that is
    // 10, a header at 14 to 30 moves to 4 to 20.
    for (auto& [span, replacement] : edits)
        span = {span.Start - all.Start, span.End - all.Start};
    // The cut left out the indent before the first object, so it is put back for the first line to
    // be moved left like the others. A removed property leaves a blank line, which Reindented
    // drops.
    pasted.Text =
        Reindented(std::string(IndentAt(text, all.Start), ' ') + Replaced(edited, std::move(edits)), topIndent, 0);
    return pasted;
}

std::string InsertObjects(std::string_view formText, std::string_view container, std::string_view blocks) {
    const TFormObject root = ReadFormText(formText);
    const TFormObject* target = container.empty() ? &root : root.FindObject(container);
    if (!target)
        throw EConvertError(Format("The form has no component %s", container));
    // Before the target's "end", on a line of their own.
    const size_t end = target->Span.End - std::string_view("end").size();
    const size_t lineEnd = formText.substr(0, end).rfind('\n');
    const size_t lineStart = lineEnd == std::string_view::npos ? 0 : lineEnd + 1;
    const bool endAlone =
        formText.substr(lineStart, end - lineStart).find_first_not_of(" \t") == std::string_view::npos;
    // The blocks keep their own inner indents and move right to two blanks past the target: under
    // a target indented by 2, each line gains 4.
    const std::string inserted = Reindented(blocks, 0, IndentAt(formText, target->Span.Start) + 2);
    // Splicing at the start of the line leaves the blanks before "end" in place.
    if (endAlone)
        return Concat({formText.substr(0, lineStart), inserted, formText.substr(lineStart)});
    // Here "end" shares its line with other text, so the line is broken first, and "end" then gets
    // the target's indent on a line of its own.
    return Concat({formText.substr(0, end), "\r\n", inserted, std::string(IndentAt(formText, target->Span.Start), ' '),
                   formText.substr(end)});
}

}  // namespace designer
