#pragma once

#include <any>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Text.h"

inline namespace tessel {

/// Comma text: items that hold a blank, the quote or the delimiter stand in quotes.
struct TDelimitedFormat {
    char Delimiter = ',';
    char Quote = '"';
    /// When set, blanks are ordinary characters; otherwise they separate items too.
    bool Strict = false;
};

TStrings ParseDelimitedText(std::string_view text, TDelimitedFormat format = {});
std::string ToDelimitedText(std::span<const std::string> items, TDelimitedFormat format = {});

/// The two halves of "name=value". A line without "=" has neither.
std::string_view NameOf(std::string_view line);
std::string_view ValueOf(std::string_view line);

enum class TDuplicates { Ignore, Accept, Error };

/// Strings that can be kept sorted, read as name=value pairs and carry an object each. Where none of that is needed,
/// use TStrings. Case is ignored unless asked for, and a bad index throws EListError.
class TStringList {
public:
    TStringList() = default;
    TStringList(TStrings items);

    int Count() const { return static_cast<int>(FItems.size()); }
    bool Empty() const { return FItems.empty(); }
    const TStrings& Items() const { return FItems; }
    const std::string& operator[](int index) const;
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

    /// Answers the index of the new item, or of the equal one in a sorted list that ignores duplicates.
    int Add(std::string text, std::any object = {});
    void AddStrings(std::span<const std::string> items);
    void Insert(int index, std::string text, std::any object = {});
    void Put(int index, std::string text);
    void Delete(int index);
    void Move(int from, int to);
    void Clear();

    int IndexOf(std::string_view text) const;
    bool Contains(std::string_view text) const { return IndexOf(text) >= 0; }

    std::any& Object(int index);
    /// The item's object if it is a T, else an empty T.
    template <class T>
    T ObjectAs(int index) const {
        const T* object = std::any_cast<T>(&FObjects[Checked(index)]);
        return object ? *object : T{};
    }

    int IndexOfName(std::string_view name) const;
    std::string Name(int index) const { return std::string(NameOf((*this)[index])); }
    std::string ValueAt(int index) const { return std::string(ValueOf((*this)[index])); }
    std::string Value(std::string_view name) const;
    /// An empty value deletes the pair.
    void SetValue(std::string_view name, std::string_view value);

    void SetCaseSensitive(bool on);
    void SetSorted(bool on, TDuplicates duplicates = TDuplicates::Ignore);
    void Sort();

    /// Every item followed by CR LF.
    std::string Text() const;
    void SetText(std::string_view text);
    std::string CommaText(TDelimitedFormat format = {}) const { return ToDelimitedText(FItems, format); }
    void SetCommaText(std::string_view text, TDelimitedFormat format = {});

private:
    size_t Checked(int index) const;
    int Compare(std::string_view a, std::string_view b) const;
    int LowerBound(std::string_view text) const;
    void RequireUnsorted() const;

    TStrings FItems;
    std::vector<std::any> FObjects;
    bool FCaseSensitive = false;
    bool FSorted = false;
    TDuplicates FDuplicates = TDuplicates::Ignore;
};

}  // namespace tessel
