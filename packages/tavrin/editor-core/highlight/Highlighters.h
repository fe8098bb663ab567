/*
 * Declares a highlighter for each supported language on top of TGenericHighlighter, and one that
 * leaves text plain. Scan takes the class a line starts with, paints the line through a
 * TLineScanner and answers the class the next line starts with, so a change in one line can alter
 * the lines after it. ScanFrom, where a class overrides it, goes on from a point inside a line and
 * can note further points on the way. Languages with reserved words keep a TReservedWords, built
 * from a list in ReservedWordLists.h with the language's case rule, for as long as the highlighter
 * lives.
 */
#pragma once

#include "tavrin/editor-core/highlight/GenericHighlighter.h"
#include "tavrin/editor-core/highlight/ReservedWordLists.h"

/// The built-in highlighters.
namespace tavrin {

class TNoHighlighter : public TGenericHighlighter {
public:
    TNoHighlighter() : TGenericHighlighter("None", "None") {}

private:
    // Answers 0 whatever the start class was, so nothing carries over from line to line. An empty
    // line is fine: the token is then empty and Paint fills nothing.
    uint8_t Scan(uint8_t, TLineScanner& line) override {
        line.TakeRest();
        line.Paint(scPlainText);
        return 0;
    }
};

class TPascalHighlighter : public TGenericHighlighter {
public:
    TPascalHighlighter() : TGenericHighlighter("Pascal", "Sarvik") {}

private:
    uint8_t Scan(uint8_t startClass, TLineScanner& line) override;
    std::optional<TScanPoint> ScanFrom(TScanPoint from, size_t until, size_t spacing, std::vector<TScanPoint>& points,
                                       TLineScanner& line) override;
    // Case is ignored, so "Begin" and "BEGIN" both match the entry "begin". Words reserved only in
    // some places, such as "read" or "contains", are left to the scanner.
    TReservedWords FWords{PascalWords, TReservedWords::TCase::Ignored};
};

/// The highlighters of the C family, one scanner for all: a dialect differs from the others in a few rules of its
/// literals and in its reserved words.
class TCFamilyHighlighter : public TGenericHighlighter {
public:
    enum class TDialect { Cpp, IDL, CSharp };

protected:
    // Protected, so that a highlighter of this family is made through a subclass, which pairs the
    // dialect with its names and word list. The words are matched with their case, in all dialects
    // alike.
    TCFamilyHighlighter(TDialect dialect, std::string_view language, std::string_view name, std::string_view words)
        : TGenericHighlighter(language, name), FDialect(dialect), FWords{words, TReservedWords::TCase::Significant} {}

private:
    uint8_t Scan(uint8_t startClass, TLineScanner& line) override;
    std::optional<TScanPoint> ScanFrom(TScanPoint from, size_t until, size_t spacing, std::vector<TScanPoint>& points,
                                       TLineScanner& line) override;
    // Fixed at construction, as the word list beside it belongs to the same dialect.
    const TDialect FDialect;
    TReservedWords FWords;
};

class TCppHighlighter : public TCFamilyHighlighter {
public:
    TCppHighlighter() : TCFamilyHighlighter(TDialect::Cpp, "Cpp", "C/C++", CppWords) {}
};

class TIDLHighlighter : public TCFamilyHighlighter {
public:
    TIDLHighlighter() : TCFamilyHighlighter(TDialect::IDL, "IDL", "IDL", IDLWords) {}
};

class TCSharpHighlighter : public TCFamilyHighlighter {
public:
    TCSharpHighlighter() : TCFamilyHighlighter(TDialect::CSharp, "C#", "C#", CSharpWords) {}
};

class TSQLHighlighter : public TGenericHighlighter {
public:
    TSQLHighlighter() : TGenericHighlighter("SQL", "SQL") {}

private:
    uint8_t Scan(uint8_t startClass, TLineScanner& line) override;
    std::optional<TScanPoint> ScanFrom(TScanPoint from, size_t until, size_t spacing, std::vector<TScanPoint>& points,
                                       TLineScanner& line) override;
    // The list is in capitals, but case is ignored, so "select" matches "SELECT".
    TReservedWords FWords{SQLWords, TReservedWords::TCase::Ignored};
};

class TJavaScriptHighlighter : public TGenericHighlighter {
public:
    TJavaScriptHighlighter() : TGenericHighlighter("JavaScript", "Java Script") {}

private:
    uint8_t Scan(uint8_t startClass, TLineScanner& line) override;
    std::optional<TScanPoint> ScanFrom(TScanPoint from, size_t until, size_t spacing, std::vector<TScanPoint>& points,
                                       TLineScanner& line) override;
    TReservedWords FWords{JavaScriptWords, TReservedWords::TCase::Significant};
};

class TPHPHighlighter : public TGenericHighlighter {
public:
    TPHPHighlighter() : TGenericHighlighter("PHP", "PHP") {}

private:
    uint8_t Scan(uint8_t startClass, TLineScanner& line) override;
    std::optional<TScanPoint> ScanFrom(TScanPoint from, size_t until, size_t spacing, std::vector<TScanPoint>& points,
                                       TLineScanner& line) override;
    TReservedWords FWords{PHPWords, TReservedWords::TCase::Significant};
};

class TIniHighlighter : public TGenericHighlighter {
public:
    TIniHighlighter() : TGenericHighlighter("INI", "INI File") {}

private:
    // Needs no word list: colours follow from brackets, "=" and ";" alone. The start class is not
    // used, as nothing in an ini file stays open past its line.
    uint8_t Scan(uint8_t startClass, TLineScanner& line) override;
};

class TCSSHighlighter : public TGenericHighlighter {
public:
    TCSSHighlighter() : TGenericHighlighter("StyleSheet", "Style Sheet") {}

private:
    uint8_t Scan(uint8_t startClass, TLineScanner& line) override;
    std::optional<TScanPoint> ScanFrom(TScanPoint from, size_t until, size_t spacing, std::vector<TScanPoint>& points,
                                       TLineScanner& line) override;
    // Holds property names rather than keywords. The scanner looks a word up here only while it is
    // not inside a value.
    TReservedWords FProperties{StyleSheetWords, TReservedWords::TCase::Ignored};
};

/// Colours the contents of a STYLE element as a style sheet.
class THTMLHighlighter : public TGenericHighlighter {
public:
    THTMLHighlighter() : TGenericHighlighter("HTML", "HTML") {}

private:
    uint8_t Scan(uint8_t startClass, TLineScanner& line) override;
    std::optional<TScanPoint> ScanFrom(TScanPoint from, size_t until, size_t spacing, std::vector<TScanPoint>& points,
                                       TLineScanner& line) override;
    // The same list as in TCSSHighlighter, lent to the style sheet scanner while it works inside a
    // STYLE element.
    TReservedWords FStyleProperties{StyleSheetWords, TReservedWords::TCase::Ignored};
};

}  // namespace tavrin
