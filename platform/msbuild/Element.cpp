/*
 * Builds a tree of TElement from the events of a SAX parser and gives access to its attributes.
 * Each element records the place where it started, so that Fail can report a problem there long
 * after parsing. Errors of syntax and errors of meaning both leave as EProjectError.
 */
#include "msbuild/Element.h"

#include "base/Format.h"
#include "base/xml/SaxReader.h"

namespace msbuild {
namespace {

class TElementReader : TSAXReader {
public:
    explicit TElementReader(std::string_view fileName) : FFileName(fileName) {}

    TElement Read(std::string_view text) {
        try {
            Parse(text);
        } catch (const EParseException& error) {
            // The parser knows the line and column but not the file, so the name is added here.
            throw EProjectError({FFileName, error.Line, error.Column}, error.Message());
        }
        // Moves the root out of FOpen, so a reader is good for one Read.
        return std::move(FOpen.front().Children.front());
    }

private:
    void StartElement(const TXmlName& name) override {
        FOpen.push_back({.Name = std::string(name.Local), .Location = {FFileName, Line(), Column()}});
    }
    void ReadAttribute(const TXmlName& name, std::string_view value) override {
        FOpen.back().Attributes.push_back({std::string(name.Local), std::string(value)});
    }
    // Appends, since text can arrive in pieces: "<A>x<B/>y</A>" gives A the text "xy".
    void Characters(std::string_view text) override { FOpen.back().Text += text; }
    void EndElement(const TXmlName&) override {
        TElement element = std::move(FOpen.back());
        FOpen.pop_back();
        // The parent is now at the back. For the root that is the document's entry, which keeps
        // FOpen from running empty.
        FOpen.back().Children.push_back(std::move(element));
    }

    std::string FFileName;
    /// The first stands for the document.
    std::vector<TElement> FOpen{1};
};

}  // namespace

EProjectError::EProjectError(TLocation location, std::string_view reason)
    : Exception(Format("%s(%d,%d): %s", location.File, location.Line, location.Column, reason)),
      Location(std::move(location)),
      Reason(reason) {}

const std::string& TElement::operator[](std::string_view attribute) const {
    // Lets a missing attribute be answered by reference, too.
    static const std::string none;
    auto found = std::ranges::find(Attributes, attribute, &TAttribute::Name);
    return found == Attributes.end() ? none : found->Value;
}

const std::string& TElement::Required(std::string_view attribute) const {
    const std::string& value = (*this)[attribute];
    // An attribute that is present but empty counts as missing.
    if (value.empty())
        Fail(Format("The element <%s> needs the attribute \"%s\".", Name, attribute));
    return value;
}

void TElement::Fail(std::string_view reason) const {
    throw EProjectError(Location, reason);
}

void TElement::FailAsUnexpected() const {
    Fail(Format("The element <%s> does not belong here.", Name));
}

std::shared_ptr<const TElement> ParseProject(std::string_view text, std::string_view fileName) {
    auto root = std::make_shared<const TElement>(TElementReader(fileName).Read(text));
    if (root->Name != "Project")
        root->FailAsUnexpected();
    return root;
}

}  // namespace msbuild
