#pragma once

#include <string>
#include <string_view>

#include "base/Errors.h"

struct XML_ParserStruct;

inline namespace tessel {

/// The text is not well-formed XML. The message says why, and at which line and column.
struct EParseException : Exception {
    EParseException(std::string_view message, int line, int column) : Exception(message), Line(line), Column(column) {}

    int Line, Column;
};

struct TXmlName {
    std::string_view Namespace, Prefix, Local;

    std::string Qualified() const;
};

/// Reads XML from front to back and calls a descendant for what it meets. Readers share nothing, so any thread may
/// have one. Line ends arrive as LF. External entities are refused: a document never reaches another file.
class TSAXReader {
public:
    /// Deeper documents are refused, so that whoever walks a tree may recurse.
    static constexpr int MaxDepth = 200;

    virtual ~TSAXReader() = default;

protected:
    /// Takes the bytes of a file, in the encoding that their byte-order mark or declaration names, else in UTF-8.
    /// Throws EParseException, or what a handler threw.
    void Parse(std::string_view bytes);

    /// Where the thing being reported starts, counted from 1. For handlers only.
    int Line() const;
    int Column() const;

    virtual void StartElement(const TXmlName&) {}
    /// These two follow the StartElement that they belong to. The default namespace has no prefix.
    virtual void DeclareNamespace(std::string_view /*prefix*/, std::string_view /*uri*/) {}
    virtual void ReadAttribute(const TXmlName&, std::string_view /*value*/) {}
    virtual void EndElement(const TXmlName&) {}
    /// All the text between two pieces of markup at once.
    virtual void Characters(std::string_view) {}
    virtual void CData(std::string_view text) { Characters(text); }
    virtual void Comment(std::string_view) {}

private:
    class TSession;
    XML_ParserStruct* FParser = nullptr;
};

/// The text with U+FFFD for all that no XML file can hold: most control characters, and bytes that are not UTF-8.
std::string ValidXmlText(std::string_view text);
/// Whether it can name an element or an attribute.
bool IsValidXmlName(std::string_view name);

}  // namespace tessel
