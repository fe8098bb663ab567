/*
 * Finds to-do items in source files, reads whole sets of files on worker threads, and filters,
 * orders and toggles the items found. A scan loads the file once, hands the bytes to the handler
 * registered for it, and parses each comment the handler reports into an item with its position
 * and line. TToDoReads runs such scans in the background and delivers only the result of the
 * latest start. Positions are byte offsets, so after one item is toggled the later items of that
 * file must be shifted to stay true.
 */
#include "tavrin/insight/todo/ToDoItems.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <list>

#include "base/Encodings.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/Threads.h"
#include "tavrin/build/compiling/ComInOut.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/insight/todo/IDEToDoIntf.h"
#include "tavrin/services/parser/ParserThread.h"

namespace tavrin {
namespace {

/// The size of the text a scan would read: the editor's, when the file is open in one.
int64_t TextSize(const std::string& fileName) {
    if (const auto status = LockEditBuffer(fileName).Status())
        return status->Size;
    // A file that cannot be found counts as 0 and so passes the size limit; ScanFileToDos then
    // gives up when it fails to open it.
    const auto info = GetFileInfo(fileName);
    return info ? info->Size : 0;
}

struct TDelimiters {
    std::string_view Opener, Closer;
};

/// A line comment has no closer: it ends with its line.
constexpr TDelimiters CommentForms[] = {{"{", "}"}, {"(*", "*)"}, {"/*", "*/"}, {"//", {}}};

/// Where the content of the comment ends, before its closer or line break.
size_t ContentEnd(std::string_view comment, const TDelimiters& form) {
    if (form.Closer.empty())
        return std::min(comment.find_first_of(CRLF), comment.size());
    return comment.ends_with(form.Closer) && comment.size() >= form.Opener.size() + form.Closer.size()
               ? comment.size() - form.Closer.size()
               : comment.size();
}

size_t SkipBlanks(std::string_view text, size_t at) {
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    return at;
}

bool IsWordChar(char c) {
    // The cast is needed because isalnum is undefined for negative char values, which bytes above
    // 127 can be.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

/// The words between the keyword and the colon: a priority, "-o" and an owner, "-c" and a category. An owner or a
/// category runs on to the next option, so that it may hold blanks ("-cConsole Main"). False for any other word,
/// which makes the colon part of the text.
bool ReadHeader(std::string_view header, TToDoItem& item) {
    std::string* value = nullptr;  // the option whose value the words after it extend
    size_t valueStart = 0;
    size_t at = SkipBlanks(header, 0);
    // Until an option has come, each word must be a number in full: "2" sets the priority, "2nd"
    // ends the reading with false. A number too large for an int is accepted but leaves the
    // priority unchanged.
    while (at < header.size()) {
        size_t end = at;
        while (end < header.size() && !IsBlank(header[end]))
            ++end;
        const std::string_view word = header.substr(at, end - at);
        // A bare "-o" is too short to be an option: it extends the value before it, or fails as a
        // number if there is none.
        const char option = word.size() > 2 && word[0] == '-' ? static_cast<char>(std::tolower(word[1])) : 0;
        if (option == 'o' || option == 'c') {
            value = option == 'o' ? &item.Owner : &item.Category;
            // Remembering where the value starts lets a later word extend it with the blanks
            // between kept as written: "-cConsole Main" yields "Console", then "Console Main".
            valueStart = at + 2;
            *value = word.substr(2);
        } else if (value)
            *value = header.substr(valueStart, end - valueStart);
        else if (std::from_chars(word.data(), word.data() + word.size(), item.Priority).ptr !=
                 word.data() + word.size())
            return false;
        at = SkipBlanks(header, end);
    }
    return true;
}

int LineOf(std::string_view text, int position) {
    // Clamping keeps an offset outside the text from running past its ends; lines count from 1.
    const auto end = text.begin() + std::clamp(position, 0, static_cast<int>(text.size()));
    return static_cast<int>(std::count(text.begin(), end, '\n')) + 1;
}

}  // namespace

std::optional<TToDoItem> ParseToDoComment(std::string_view comment, int position) {
    const auto form = std::ranges::find_if(CommentForms, [&](const TDelimiters& f) { return comment.starts_with(f.Opener); });
    if (form == std::end(CommentForms))
        return std::nullopt;
    const size_t contentEnd = ContentEnd(comment, *form);
    const std::string_view content = comment.substr(0, contentEnd);
    const size_t keyword = SkipBlanks(content, form->Opener.size());
    const std::string_view word = content.substr(keyword, 4);
    if (!SameText(word, "TODO") && !SameText(word, "DONE"))
        return std::nullopt;
    const size_t afterKeyword = keyword + 4;
    if (afterKeyword < content.size() && IsWordChar(content[afterKeyword]))
        return std::nullopt;

    TToDoItem item{.Done = SameText(word, "DONE")};
    size_t textStart = afterKeyword;
    if (const size_t colon = content.find(':', afterKeyword); colon != std::string_view::npos) {
        TToDoItem header;
        if (ReadHeader(content.substr(afterKeyword, colon - afterKeyword), header)) {
            item.Priority = header.Priority;
            item.Owner = std::move(header.Owner);
            item.Category = std::move(header.Category);
            textStart = colon + 1;
        }
    }
    textStart = SkipBlanks(content, textStart);
    size_t textEnd = content.size();
    while (textEnd > textStart && IsBlank(content[textEnd - 1]))
        --textEnd;
    item.Text = content.substr(textStart, textEnd - textStart);
    // The body runs from the keyword to the end of the text, so replacing it leaves the comment's
    // opener, closer and trailing blanks alone.
    item.BodyStart = position + static_cast<int>(keyword);
    item.BodyEnd = position + static_cast<int>(std::max(textEnd, textStart));
    item.Body = content.substr(keyword, std::max(textEnd, textStart) - keyword);
    return item;
}

std::vector<TToDoItem> ReadFileToDos(const std::string& fileName) {
    const TCFileHandlerClass handlerClass = GetCFileHandler(fileName);
    return handlerClass ? ScanFileToDos(fileName, handlerClass) : std::vector<TToDoItem>{};
}

// The handler class must not be null; ReadFileToDos checks that before it calls.
std::vector<TToDoItem> ScanFileToDos(const std::string& fileName, TCFileHandlerClass handlerClass) {
    // A source too large for the parser thread is left out here too, as it is there.
    if (TextSize(fileName) > MaxBackgroundParseSize)
        return {};
    // Read once, for the scan and for the lines alike, where the scan read the file a second time.
    const Ref<TStream> stream = BFILEOPENWITHBOM(fileName);
    if (!stream)
        return {};
    std::string bytes;
    try {
        bytes = stream->ReadToEnd();
    } catch (const std::exception&) {
        return {};
    }
    // Lines are counted in the text after the byte-order mark, and the handler's offsets are taken
    // as positions in it.
    const std::string_view text = std::string_view(bytes).substr(
        DetectPreamble(bytes) == TEncoding::Utf8 ? Preamble(TEncoding::Utf8).size() : 0);

    std::vector<TToDoItem> items;
    const Ref<TCFileHandler> handler = handlerClass(fileName);
    // The adapter gets a copy of the bytes: moving them would leave the view in text dangling
    // while the callback below still counts lines in it.
    handler->SetSource(New<TIStreamToISourceAdapter>(fileName, bytes));
    handler->ParseItems(
        [&](std::string_view comment, int offset) {
            if (auto item = ParseToDoComment(comment, offset)) {
                item->FileName = fileName;
                item->Line = LineOf(text, offset);
                items.push_back(std::move(*item));
            }
        });
    return items;
}

namespace {

/// The threads of the reads; each that has ended goes as the next read starts.
std::list<TWorkerThread>& Readers() {
    static std::list<TWorkerThread> readers;
    return readers;
}

}  // namespace

void TToDoReads::Start(TToDoFiles files, std::function<void(std::vector<TToDoItem>)> arrived) {
    // Earlier reads are only asked to stop, so starting a new one does not wait for them.
    for (TWorkerThread& reader : Readers())
        reader.Terminate();
    Readers().remove_if([](const TWorkerThread& reader) { return reader.Finished(); });
    const unsigned read = ++*FStarted;
    Readers().emplace_back("to-do list", [files = std::move(files), started = std::weak_ptr(FStarted), read,
                                          arrived = std::move(arrived)](TWorkerThread& reader) {
        std::vector<TToDoItem> items;
        for (const auto& [file, handler] : files) {
            // Looked at between files only: a scan under way runs to its end, and a read stopped
            // during its last file still posts its result.
            if (reader.Terminated())
                return;
            for (auto& item : ScanFileToDos(file, handler))
                items.push_back(std::move(item));
        }
        Post(nullptr, [started, read, arrived, items = std::move(items)]() mutable {
            // Drops a result that has been overtaken: if read 1 posts after read 2 has started,
            // the count is 2 and does not match. The weak pointer covers the case that the counter
            // itself is gone by then.
            if (const auto count = started.lock(); count && *count == read)
                arrived(std::move(items));
        });
    });
}

bool TToDoReads::Running() {
    return std::ranges::any_of(Readers(), [](const TWorkerThread& reader) { return !reader.Finished(); });
}

void TToDoReads::Finish() {
    // All are asked to stop before the first is destroyed, so they wind down side by side.
    for (TWorkerThread& reader : Readers())
        reader.Terminate();
    Readers().clear();
}

bool TToDoFilter::Passes(const TToDoItem& item) const {
    return (ShowDone || !item.Done) && (Owner.empty() || SameText(Owner, item.Owner)) &&
           (Category.empty() || SameText(Category, item.Category));
}

namespace {

// Names that differ only in case count as one, in the spelling met first: "Ann" and "ann" give
// "Ann".
TStrings Distinct(const std::vector<TToDoItem>& items, std::string TToDoItem::*field) {
    TStrings names;
    for (const auto& item : items)
        if (const std::string& name = item.*field; !name.empty() && IndexText(name, names) < 0)
            names.push_back(name);
    std::ranges::sort(names, TLessText{});
    return names;
}

}  // namespace

TStrings DistinctOwners(const std::vector<TToDoItem>& items) {
    return Distinct(items, &TToDoItem::Owner);
}

TStrings DistinctCategories(const std::vector<TToDoItem>& items) {
    return Distinct(items, &TToDoItem::Category);
}

// Open items come before done ones and higher priorities before lower, so 0, no priority, follows
// 1. Equal items are less in neither direction, as a sort requires.
bool ToDoLess(const TToDoItem& first, const TToDoItem& second, TToDoSortOrder order) {
    using enum TToDoSortOrder;
    switch (order) {
        case tdsAlpha: return CompareText(first.Text, second.Text) < 0;
        case tdsChecked:
        case tdsKind: return !first.Done && second.Done;
        case tdsPriority: return first.Priority > second.Priority;
        case tdsModule: return CompareText(ExtractFileName(first.FileName), ExtractFileName(second.FileName)) < 0;
        case tdsOwner: return CompareText(first.Owner, second.Owner) < 0;
        case tdsCategory: return CompareText(first.Category, second.Category) < 0;
    }
    return false;
}

std::string ToggledBody(const TToDoItem& item) {
    return FormatItem(item.Text, item.Owner, item.Category, item.Priority, !item.Done);
}

void ToggledInSource(std::vector<TToDoItem>& items, size_t index) {
    TToDoItem& toggled = items.at(index);
    std::string body = ToggledBody(toggled);
    const int moved = static_cast<int>(body.size()) - (toggled.BodyEnd - toggled.BodyStart);
    const int addedLines = static_cast<int>(std::ranges::count(body, '\n') - std::ranges::count(toggled.Body, '\n'));
    for (TToDoItem& item : items)
        if (&item != &toggled && item.FileName == toggled.FileName && item.BodyStart >= toggled.BodyEnd) {
            item.BodyStart += moved;
            item.BodyEnd += moved;
            item.Line += addedLines;
        }
    // Changed only after the loop, which compares against the old end, and after ToggledBody,
    // which negates the old state.
    toggled.Done = !toggled.Done;
    toggled.BodyEnd = toggled.BodyStart + static_cast<int>(body.size());
    toggled.Body = std::move(body);
}

}  // namespace tavrin
