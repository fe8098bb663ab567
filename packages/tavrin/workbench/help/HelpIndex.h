#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

/// The keywords of fpc's reference in HTML: each page of a unit's reference is named after the unit and the
/// identifier, and its title gives the identifier's own spelling. Reading it takes a while, so it is read once, off
/// the main thread, and kept on disk until the reference changes.
namespace tavrin {

/// One page of the reference.
struct THelpTopic {
    /// As the page names it: "IntToStr", "TStringList.Add"; a unit's overview has the unit's name.
    std::string Title;
    /// The unit and the package ("sysutils", "rtl") whose reference holds it.
    std::string Unit, Package;
    /// Relative to the reference's folder, with "/".
    std::string Page;

    /// What the user reads when choosing among several: "IntToStr (sysutils, rtl)".
    std::string Caption() const;
    bool operator==(const THelpTopic&) const = default;
};

class THelpIndex {
public:
    /// Answers true when the reading is to end early, with what was read so far.
    using TStopped = std::function<bool()>;

    /// Reads every unit's pages under the folder. Missing folders give an empty index.
    static THelpIndex Read(const std::string& docsFolder, const TStopped& stopped = {});
    /// The one kept in the cache file when it was made from this folder as it is now; else read anew and kept there.
    /// A cache that cannot be written, or a reading stopped early, is only not kept.
    static THelpIndex Cached(const std::string& docsFolder, const std::string& cacheFile, const TStopped& stopped = {});

    const std::string& Folder() const { return FFolder; }
    const std::vector<THelpTopic>& Topics() const { return FTopics; }
    bool Empty() const { return FTopics.empty(); }

    /// The pages for an identifier ("IntToStr"), a member ("TStringList.Add") or the same after a unit
    /// ("SysUtils.IntToStr"), ignoring case; in the order of units.
    std::vector<const THelpTopic*> Find(std::string_view keyword) const;
    /// The keywords that start with the text, ignoring case, each once, at most `limit`.
    std::vector<std::string> Complete(std::string_view prefix, size_t limit) const;
    /// The full path of a page, or of the reference's table of contents for an empty one.
    std::string PathOf(std::string_view page) const;

    /// For the cache: one line a topic, after a line with the folder and its time.
    std::string Serialize() const;
    /// Null-free text made by Serialize; false when it is not one, or made from another folder or time.
    bool Deserialize(std::string_view text, const std::string& stamp);
    /// What says whether the folder changed since an index was made from it.
    static std::string StampOf(const std::string& docsFolder);

private:
    void Add(THelpTopic topic);
    void IndexKeywords();

    std::string FFolder, FStamp;
    std::vector<THelpTopic> FTopics;
    /// Lower-cased keyword to the topics it names.
    std::unordered_map<std::string, std::vector<size_t>> FKeywords;
};

/// The full path of the reference's table of contents in that folder.
std::string HelpContentsPath(const std::string& docsFolder);

/// The reference that fp-docs installs, the newest version first; empty when none is installed.
std::string InstalledHelpFolder();

}  // namespace tavrin
