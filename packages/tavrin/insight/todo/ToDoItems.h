#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Text.h"
#include "tavrin/insight/todo/IDEToDoIntf.h"

/// The to-do items of sources: comments that read "TODO 2 -oOwner -cCategory : text", or "DONE ..." once done, in any
/// of the comment forms of the language. The priority, the owner and the category may each be left out.
namespace tavrin {

struct TToDoItem {
    bool Done = false;
    /// 0 for none.
    int Priority = 0;
    std::string Owner, Category, Text;

    std::string FileName;
    /// 1-based.
    int Line = 0;
    /// The bytes of the file, from the word TODO or DONE to the end of the text, that FormatItem writes anew.
    int BodyStart = 0, BodyEnd = 0;
    /// Those bytes, as they were read.
    std::string Body;
};

/// The item that one comment holds, with its delimiters as they stand in the source at `position`; nothing when the
/// comment is no to-do item.
std::optional<TToDoItem> ParseToDoComment(std::string_view comment, int position);

/// The items of one file, read by the handler that the language registered for it; none without a handler, or when
/// the file cannot be read. An open file is read as the editor holds it. For the main thread.
std::vector<TToDoItem> ReadFileToDos(const std::string& fileName);
/// The same with the handler found already: safe on any thread. The file is read once, an open one from its buffer.
std::vector<TToDoItem> ScanFileToDos(const std::string& fileName, TCFileHandlerClass handlerClass);

/// Files with the handlers that read them.
using TToDoFiles = std::vector<std::pair<std::string, TCFileHandlerClass>>;

/// Reads the to-do items of files on a thread of its own and hands them to the main thread. A read that a later one
/// overtakes is told to stop and its items are dropped, as are those that come after this object has ended; nobody
/// waits for a read but the to-do list's end.
class TToDoReads {
public:
    /// Calls `arrived` with the items of all the files, in their order, on the main thread.
    void Start(TToDoFiles files, std::function<void(std::vector<TToDoItem>)> arrived);
    /// Whether a read still runs, of any object.
    static bool Running();
    /// Stops every read and waits for it to end.
    static void Finish();

private:
    /// Counts the reads begun; let go with the object.
    std::shared_ptr<unsigned> FStarted = std::make_shared<unsigned>(0);
};

/// The list as it shows: which items pass the filters, and in what order.
struct TToDoFilter {
    bool ShowDone = true;
    /// Empty lets every owner or category pass; matched without regard to case.
    std::string Owner, Category;

    bool Passes(const TToDoItem& item) const;
};

/// Owners or categories of the items, each once whatever its case, sorted.
TStrings DistinctOwners(const std::vector<TToDoItem>& items);
TStrings DistinctCategories(const std::vector<TToDoItem>& items);

/// Whether the first item goes before the second in that order. Ties keep the order of reading: for a stable sort.
/// By priority the highest comes first, and by state what is still to do; the kind is the word, TODO before DONE.
bool ToDoLess(const TToDoItem& first, const TToDoItem& second, TToDoSortOrder order);

/// The source text that marks the item done or not done, in place of its body.
std::string ToggledBody(const TToDoItem& item);
/// The items as they stand once the one at the index was marked in its source with ToggledBody: it, done or not, with
/// its new body, and those after it in its file where that body moved them.
void ToggledInSource(std::vector<TToDoItem>& items, size_t index);

}  // namespace tavrin
