/*
 * Builds a searchable index of an installed reference and answers keyword, completion and path
 * queries from it. Read walks the package folders: a manual gives one topic for each section
 * marked in its table of contents, and other packages give one for each unit and each page titled
 * after its file. The topics are sorted, then IndexKeywords maps lower-case keywords to positions
 * in that list, so the list must not change afterwards without indexing again. Cached avoids the
 * walk by loading a text file, which it accepts only if format, folder and stamp of folder times
 * all match.
 */
#include "tavrin/workbench/help/HelpIndex.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <system_error>

#include "base/Files.h"
#include "base/Paths.h"
#include "base/Text.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;

// The first field of a cache file. Deserialize rejects a file with any other text here, so
// changing it makes existing caches be built again; do so when the layout or the choice of topics
// changes.
constexpr std::string_view CacheHeader = "help index 2";
// Serves two purposes: it is the page opened when no topic is given, and its presence marks a
// folder as an installed reference.
constexpr std::string_view ContentsPage = "fpctoc.html";
/// A page's title lies in its head, well inside this.
constexpr size_t HeadLength = 2048;

std::string DecodeEntities(std::string text) {
    static constexpr std::pair<std::string_view, char> entities[] = {
        {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}, {"&amp;", '&'}};
    // The ampersand comes last so that text is decoded only once: "&amp;lt;" becomes "&lt;" and
    // not "<". Moving on by one after each replacement skips the character just put in.
    for (const auto& [entity, character] : entities)
        for (size_t at = 0; (at = text.find(entity, at)) != std::string::npos; ++at)
            text.replace(at, entity.size(), 1, character);
    // A title is kept on one line of the cache.
    std::ranges::replace_if(text, [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
    return text;
}

/// A manual's headings set names in another font: "<span ...>$A</span> or ...".
std::string WithoutTags(std::string_view text) {
    // Has to run before DecodeEntities; otherwise a "<" that belongs to the title's text would be
    // taken for the start of a tag.
    std::string plain;
    for (size_t at = 0; at < text.size();) {
        const size_t open = text.find('<', at);
        // With no further tag, open is npos and the length reaches past the end, so the whole rest
        // is copied.
        plain += text.substr(at, open - at);
        if (open == std::string_view::npos)
            break;
        const size_t close = text.find('>', open);
        // A tag that is never closed swallows the rest of the text.
        at = close == std::string_view::npos ? text.size() : close + 1;
    }
    return plain;
}

/// The directives that a section of the programmer's guide is about: those named before the colon of
/// "$I or $INCLUDE : Include file", or "$A1, $A2,$A4 and $A8"; none for a title that does not begin with one.
std::vector<std::string> DirectivesOf(std::string_view title) {
    // The names keep the case of the title. IndexKeywords passes a lower-case title, so "$i or
    // $include : include file" gives "$i" and "$include".
    std::vector<std::string> names;
    if (!title.starts_with('$'))
        return names;
    // Without a colon, find answers npos and the whole title is searched.
    const std::string_view head = title.substr(0, title.find(':'));
    const auto isNamePart = [](char c) { return IsAsciiLetter(c) || IsDigit(c) || c == '_'; };
    for (size_t at = head.find('$'); at != std::string_view::npos; at = head.find('$', at + 1)) {
        size_t end = at + 1;
        while (end < head.size() && isNamePart(head[end]))
            ++end;
        // A "$" with no letter, digit or underscore after it is not a name and is skipped.
        if (end > at + 1)
            names.emplace_back(head.substr(at, end - at));
    }
    return names;
}

/// The sections of the language reference whose titles name none of the reserved words that they are about.
constexpr std::pair<std::string_view, std::string_view> ReservedWordSections[] = {
    {"compound statements", "begin end"},
    {"goto statements", "goto"},
    {"assembler statements", "asm"},
    {"labels", "label"},
    {"constants", "const resourcestring"},
    {"types", "type"},
    {"variables", "var"},
    {"thread variables", "threadvar"},
    {"record types", "record packed"},
    {"objects", "object"},
    {"classes", "class"},
    {"class properties", "property"},
    {"interfaces", "interface"},
    {"generics", "generic specialize"},
    {"procedure declaration", "procedure"},
    {"function declaration", "function"},
    {"programs", "program"},
    {"units", "unit interface implementation initialization finalization"},
    {"unit dependencies", "uses"},
};

/// The reserved words that a section of the language reference is about, as F1 on "begin" or "downto" asks for
/// them: those of "The If..then..else statement", "The For..to/downto..do statement" or "The try...except
/// statement", and those of the sections above; none for any other title.
std::vector<std::string> ReservedWordsOf(std::string_view title) {
    // Expects the title in lower case, as the table above and the prefix and suffix below are. The
    // table is tried first, and a match there ends the search.
    std::vector<std::string> words;
    for (const auto& [section, named] : ReservedWordSections)
        if (title == section)
            return Split(named, " ");
    constexpr std::string_view prefix = "the ", suffix = " statement";
    // The test on the length also keeps the subtraction below from wrapping. "the statement" has
    // 13 characters and matches both prefix and suffix by sharing one space, but 13 is not more
    // than 4 + 10, so it gives no words.
    if (!title.starts_with(prefix) || !title.ends_with(suffix) || title.size() <= prefix.size() + suffix.size())
        return words;
    const std::string_view named = title.substr(prefix.size(), title.size() - prefix.size() - suffix.size());
    // Takes a run of letters, then skips dots and slashes. "for..to/downto..do" gives for, to,
    // downto and do.
    for (size_t at = 0; at < named.size();) {
        size_t end = at;
        while (end < named.size() && IsAsciiLetter(named[end]))
            ++end;
        // Reached on any other character, such as the space in a title of several words. The words
        // gathered so far are dropped as well, so that an ordinary phrase does not become a list
        // of keywords.
        if (end == at)
            return {};  // not a list of words joined by dots and slashes
        words.emplace_back(named.substr(at, end - at));
        at = end;
        while (at < named.size() && (named[at] == '.' || named[at] == '/'))
            ++at;
    }
    return words;
}

// Reads only the start of the page, since this runs for every candidate page of the reference. A
// page that cannot be opened, or has no complete title within that part, gives an empty string.
std::string TitleOf(const fs::path& page) {
    std::ifstream file(page, std::ios::binary);
    std::string head(HeadLength, '\0');
    file.read(head.data(), static_cast<std::streamsize>(head.size()));
    // Cuts the buffer to what was really read, so a short page leaves no zero bytes at the end to
    // be searched.
    head.resize(static_cast<size_t>(file.gcount()));
    const size_t open = head.find("<title>");
    // Passes npos on when there is no opening tag, so the single test below covers both tags. The
    // 7 further down is the length of "<title>".
    const size_t close = open == std::string::npos ? open : head.find("</title>", open);
    if (close == std::string::npos)
        return {};
    return DecodeEntities(Trim(head.substr(open + 7, close - open - 7)));
}

/// Continuation pages ("tstringlist-2.html") and the unit's lists ("index-5.html") name no identifier of their own.
bool IsContinuation(std::string_view stem) {
    // True only when digits alone follow the last dash: "tstringlist-2" is a continuation, while
    // "a-b" and "a-" are not.
    const size_t dash = stem.rfind('-');
    return dash != std::string_view::npos && dash + 1 < stem.size() &&
           std::all_of(stem.begin() + static_cast<ptrdiff_t>(dash) + 1, stem.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

/// The names that the contents give the manuals, by their folders.
std::string ManualName(std::string_view folder) {
    static constexpr std::pair<std::string_view, std::string_view> names[] = {
        {"ref", "Language reference"}, {"prog", "Programmer's guide"}, {"user", "User's guide"}};
    for (const auto& [name, title] : names)
        if (folder == name)
            return std::string(title);
    // A manual that is not in the table is shown under its folder's name.
    return std::string(folder);
}

/// A manual is one page whose chapters and sections its table of contents marks: <!--TOC section id="sec9" Title-->.
void ReadManual(const fs::path& page, const std::string& folder, const std::function<void(THelpTopic)>& add) {
    // Each mark yields one topic. In the folder ref, the mark shown above gives the title "Title"
    // and the page "ref/ref.html#sec9".
    const std::string text = ReadDocumentFile(page.string());
    constexpr std::string_view mark = "<!--TOC ";
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
        const size_t end = text.find("-->", at);
        const size_t id = text.find("id=\"", at);
        // An id found beyond the end of this comment belongs to a later mark, so this one is
        // skipped and not given the wrong anchor.
        if (end == std::string::npos || id == std::string::npos || id > end)
            continue;
        const size_t idEnd = text.find('"', id + 4);
        if (idEnd == std::string::npos || idEnd > end)
            continue;
        const std::string title = DecodeEntities(Trim(WithoutTags(text.substr(idEnd + 1, end - idEnd - 1))));
        if (!title.empty())
            add({.Title = title,
                 .Unit = {},
                 .Package = folder,
                 .Page = folder + "/" + page.filename().string() + "#" + text.substr(id + 4, idEnd - id - 4)});
    }
}

// Keeps empty fields, which the cache needs: a manual's section has no unit, and its line holds
// two tabs in a row. An empty line gives one empty field.
std::vector<std::string> Fields(std::string_view line) {
    std::vector<std::string> fields;
    for (size_t start = 0;;) {
        const size_t tab = line.find('\t', start);
        fields.emplace_back(line.substr(start, tab - start));
        if (tab == std::string_view::npos)
            return fields;
        start = tab + 1;
    }
}

}  // namespace

// An empty Unit marks a section of a manual. "Labels" in ref reads "Labels (Language reference)",
// and "TStringList" of the unit classes in rtl reads "TStringList (classes, rtl)".
std::string THelpTopic::Caption() const {
    return Unit.empty() ? Title + " (" + ManualName(Package) + ")" : Title + " (" + Unit + ", " + Package + ")";
}

// Joins the modification times of the reference's folder and of each package folder below it. This
// is far cheaper than opening the pages, and a difference from the cached stamp makes Cached read
// everything again.
std::string THelpIndex::StampOf(const std::string& docsFolder) {
    std::error_code error;
    std::string stamp;
    auto addTime = [&](const fs::path& path) {
        const auto time = fs::last_write_time(path, error);
        // A time that cannot be read becomes "-", so the stamp keeps one entry for each folder.
        stamp += error ? "-" : std::to_string(time.time_since_epoch().count());
        stamp += ' ';
    };
    addTime(docsFolder);
    std::vector<fs::path> packages;
    for (const auto& entry : fs::directory_iterator(docsFolder, error))
        if (entry.is_directory(error))
            packages.push_back(entry.path());
    // The order in which a directory is listed is unspecified. Without sorting, the same folders
    // could give different stamps and the cache would be rebuilt for nothing.
    std::ranges::sort(packages);
    for (const auto& package : packages)
        addTime(package);
    return stamp;
}

// An empty stopped function means that the reading cannot be interrupted. After a stop the index
// is still sorted and usable but incomplete, so callers have to ask stopped themselves, as Cached
// does.
THelpIndex THelpIndex::Read(const std::string& docsFolder, const TStopped& stopped) {
    THelpIndex index;
    index.FFolder = docsFolder;
    // Taken before the walk, so that a folder changed during it no longer matches the stamp and
    // the cache is made again next time.
    index.FStamp = StampOf(docsFolder);
    std::error_code error;
    for (const auto& package : fs::directory_iterator(docsFolder, error)) {
        if (!package.is_directory(error))
            continue;
        const std::string packageName = package.path().filename().string();
        // A package folder that holds a page of its own name, such as ref/ref.html, is a manual.
        // It is read section by section and not searched for units.
        if (const fs::path manual = package.path() / (packageName + ".html"); fs::exists(manual, error)) {
            ReadManual(manual, packageName, [&](THelpTopic topic) { index.Add(std::move(topic)); });
            continue;
        }
        for (const auto& unit : fs::directory_iterator(package.path(), error)) {
            if (stopped && stopped())
                break;
            if (!unit.is_directory(error) || !fs::exists(unit.path() / "index.html", error))
                continue;
            const std::string unitName = unit.path().filename().string();
            const std::string folder = packageName + "/" + unitName + "/";
            // The unit's own page has the same Title and Unit, by which IndexKeywords recognises
            // it.
            index.Add({.Title = unitName, .Unit = unitName, .Package = packageName, .Page = folder + "index.html"});
            for (const auto& page : fs::directory_iterator(unit.path(), error)) {
                const fs::path& path = page.path();
                const std::string stem = path.stem().string();
                if (path.extension() != ".html" || stem.starts_with("index") || IsContinuation(stem))
                    continue;
                std::string title = TitleOf(path);
                // A title that is not the page's own name belongs to a page of another kind.
                if (LowerCase(title) != stem)
                    continue;
                index.Add({.Title = std::move(title),
                           .Unit = unitName,
                           .Package = packageName,
                           .Page = folder + path.filename().string()});
            }
        }
    }
    // Has to come before IndexKeywords, which stores positions in this list. It also makes the
    // order of results independent of how the file system lists the folders.
    std::ranges::sort(index.FTopics, [](const THelpTopic& a, const THelpTopic& b) {
        return std::tie(a.Package, a.Unit, a.Page) < std::tie(b.Package, b.Unit, b.Page);
    });
    index.IndexKeywords();
    return index;
}

// Answers a valid index even when the cache can be neither read nor written; the cost is then a
// full read on the next call.
THelpIndex THelpIndex::Cached(const std::string& docsFolder, const std::string& cacheFile, const TStopped& stopped) {
    THelpIndex index;
    // Deserialize compares the folder in the cache with this field, so it has to be set first.
    index.FFolder = docsFolder;
    const std::string stamp = StampOf(docsFolder);
    try {
        if (FileExists(cacheFile) && index.Deserialize(ReadFile(cacheFile), stamp))
            return index;
    } catch (const std::exception&) {
        // An unreadable cache is made again.
    }
    index = Read(docsFolder, stopped);
    // A stopped read may be incomplete. Saved, it would carry a valid stamp and be taken for the
    // whole reference from then on.
    if (stopped && stopped())
        return index;
    try {
        ForceDirectories(ExtractFileDir(cacheFile));
        WriteFile(cacheFile, index.Serialize());
    } catch (const std::exception&) {
        // Read again next time.
    }
    return index;
}

// Does not touch the keywords; IndexKeywords has to run once all topics are in.
void THelpIndex::Add(THelpTopic topic) {
    FTopics.push_back(std::move(topic));
}

// Rebuilds the map from the topics. Its values are positions in FTopics, so any change to that
// list calls for another run. One keyword may lead to several topics, such as an identifier that
// occurs in more than one unit.
void THelpIndex::IndexKeywords() {
    FKeywords.clear();
    FKeywords.reserve(FTopics.size());  // About one keyword a topic: rehashing on the way held two tables.
    for (size_t i = 0; i < FTopics.size(); ++i) {
        const THelpTopic& topic = FTopics[i];
        const std::string title = LowerCase(topic.Title);
        FKeywords[title].push_back(i);
        if (topic.Unit.empty()) {
            // A manual's section is also found written as one word: "compilermessages".
            if (std::string joined = ReplaceStr(title, " ", ""); joined != title)
                FKeywords[joined].push_back(i);
            // A directive's section by the directive, as F1 on "{$ALIGN 8}" asks for "$ALIGN".
            for (const std::string& directive : DirectivesOf(title))
                FKeywords[directive].push_back(i);
            // Other manuals may have sections with the same titles, but only the language
            // reference answers for reserved words.
            if (topic.Package == "ref")
                for (const std::string& word : ReservedWordsOf(title))
                    FKeywords[word].push_back(i);
        } else if (title != LowerCase(topic.Unit)) {
            // Lets an identifier be found with its unit, as "classes.tstringlist". The unit's own
            // page is left out, since it would only give "classes.classes".
            FKeywords[LowerCase(topic.Unit + "." + topic.Title)].push_back(i);
        }
    }
}

// Matches whole keywords, ignoring case and surrounding blanks; an unknown one gives an empty
// list. The pointers lead into FTopics and hold only while the index exists and its topics stay as
// they are.
std::vector<const THelpTopic*> THelpIndex::Find(std::string_view keyword) const {
    std::vector<const THelpTopic*> found;
    if (const auto at = FKeywords.find(LowerCase(Trim(keyword))); at != FKeywords.end())
        for (const size_t i : at->second)
            found.push_back(&FTopics[i]);
    return found;
}

// Gathers different titles in the order of the topics until the limit is reached, and only then
// sorts them. A short limit therefore gives the first matches by package and unit, not the first
// in the alphabet. An empty prefix matches every title.
std::vector<std::string> THelpIndex::Complete(std::string_view prefix, size_t limit) const {
    const std::string key = LowerCase(Trim(prefix));
    std::vector<std::string> found;
    for (const THelpTopic& topic : FTopics)
        if (LowerCase(topic.Title).starts_with(key) && std::ranges::find(found, topic.Title) == found.end()) {
            found.push_back(topic.Title);
            if (found.size() >= limit)
                break;
        }
    std::ranges::sort(found, [](const std::string& a, const std::string& b) { return LowerCase(a) < LowerCase(b); });
    return found;
}

// Page is relative to the reference and may carry an anchor; an empty one leads to the contents.
std::string THelpIndex::PathOf(std::string_view page) const {
    return page.empty() ? HelpContentsPath(FFolder) : JoinPath(FFolder, page);
}

std::string HelpContentsPath(const std::string& docsFolder) {
    return JoinPath(docsFolder, ContentsPage);
}

// Writes a header line and then one line of four fields for each topic, with tabs between fields.
// This relies on DecodeEntities having replaced tabs and line breaks in the titles.
std::string THelpIndex::Serialize() const {
    std::string text = std::string(CacheHeader) + "\t" + FFolder + "\t" + FStamp + "\n";
    for (const THelpTopic& topic : FTopics)
        text += topic.Title + "\t" + topic.Unit + "\t" + topic.Package + "\t" + topic.Page + "\n";
    return text;
}

// Accepts the cache as a whole or not at all. The topics are gathered in a local list, so a false
// answer leaves the index as it was.
bool THelpIndex::Deserialize(std::string_view text, const std::string& stamp) {
    std::vector<THelpTopic> topics;
    // The reference has some 12,000 topics: grown one at a time, the list held half as much again while it moved.
    topics.reserve(size_t(std::ranges::count(text, '\n')));
    bool first = true;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        // A last line without a line break is still read; start then lies past the end, which
        // finishes the loop.
        if (end == std::string_view::npos)
            end = text.size();
        const auto fields = Fields(text.substr(start, end - start));
        start = end + 1;
        if (first) {
            if (fields.size() != 3 || fields[0] != CacheHeader || fields[1] != FFolder || fields[2] != stamp)
                return false;
            first = false;
        } else if (fields.size() == 4) {
            topics.push_back({.Title = fields[0], .Unit = fields[1], .Package = fields[2], .Page = fields[3]});
        } else {
            return false;
        }
    }
    // Still true only for an empty text, which has no header to check.
    if (first)
        return false;
    FTopics = std::move(topics);
    FStamp = stamp;
    // Keywords are not stored in the cache, so they are derived again from the loaded topics.
    IndexKeywords();
    return true;
}

// Answers an empty string when the folder does not exist or no version in it has a contents page.
std::string InstalledHelpFolder() {
    const fs::path root = "/usr/share/doc/fp-docs";
    std::error_code error;
    std::vector<fs::path> versions;
    for (const auto& entry : fs::directory_iterator(root, error))
        if (fs::exists(entry.path() / ContentsPage, error))
            versions.push_back(entry.path());
    if (versions.empty())
        return {};
    // Paths are compared as text, so of the folders 3.0.4 and 3.2.2 the second is chosen.
    return std::ranges::max(versions).string();
}

}  // namespace tavrin
