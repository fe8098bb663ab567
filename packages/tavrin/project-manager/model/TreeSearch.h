#pragma once

#include <chrono>

#include "controls/GraphModel.h"
#include "ui/Keys.h"

/// Typing to find a location of a graph model, whether or not a control has made a row for it.
namespace tavrin {

struct ISearchable : virtual IInterface {
    virtual std::string GetString() = 0;
};

/// A location without it lets the search in.
struct ISubSearchCheck : virtual IInterface {
    virtual bool SearchSubNodes() = 0;
};

/// What the search needs of the control.
struct ISearchedTree : virtual IInterface {
    /// Nothing without a model.
    virtual Ref<IGraphLocation> GetRootLocation() = 0;
    virtual Ref<IGraphLocation> GetSubFocus() = 0;
    virtual void SetSubFocus(const Ref<IGraphLocation>& location) = 0;
};

class TTreeControlSearch {
public:
    using TClock = std::chrono::steady_clock;

    explicit TTreeControlSearch(ISearchedTree& tree) : FTree(tree) {}
    virtual ~TTreeControlSearch() = default;

    /// Letters, digits and periods extend the text, Backspace shortens it, and Space finds the next match. Any other
    /// key, or a pause of a second, ends the search.
    void HandleKeyPress(TKey key, TClock::time_point now = TClock::now());
    void Next() { HandleKeyPress(vkSpace); }
    void Clear() { FSearchString.clear(); }
    /// What has been typed so far.
    const std::string& SearchString() const { return FSearchString; }
    /// Whether the key takes part in the search rather than ending it.
    static bool IsSearchKey(TKey key);

    /// The first match in tree order from `start` on, or with `next` after it, going round once.
    Ref<IGraphLocation> FindNode(std::string_view text, const Ref<IGraphLocation>& start, bool next,
                                 const Ref<IGraphLocation>& root);

protected:
    /// By default, whether its ISearchable text starts so.
    virtual bool Matches(const Ref<IGraphLocation>& location, std::string_view text);

private:
    /// Answers whether the key is one of the search's.
    bool EditSearchString(TKey key);

    ISearchedTree& FTree;
    std::string FSearchString, FLastSearchString;
    TClock::time_point FLastKeyTime;
};

}  // namespace tavrin
