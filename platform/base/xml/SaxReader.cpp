/*
 * Runs expat over a document held in memory and turns its C callbacks into calls of a reader's
 * virtual methods. Parse creates the parser and puts it in FParser, where Line and Column look,
 * then a session feeds it the bytes. The session gathers text until the next markup and holds
 * namespace declarations back until their element has been reported. An exception from a handler
 * is stored, stops the parser and is thrown again once expat has returned.
 */
#include "base/xml/SaxReader.h"

#include <expat.h>

#include "base/Encodings.h"
#include "base/Format.h"
#include "base/Scope.h"
#include "base/Text.h"
#include "base/Utf8.h"

inline namespace tessel {
namespace {

using TParser = std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)>;

/// Stands between namespace, local name and prefix in the names that the parser reports.
constexpr char NameSeparator = '\x01';
// XML_Parse takes its length as an int, so longer input goes in pieces of at most 268,435,456
// bytes.
constexpr size_t ChunkSize = 1 << 28;

// Expat joins the parts as namespace, local name, prefix, leaving out the prefix for a default
// namespace and giving the bare name outside one. In "urn:a", "b", "p" the separators stand at 5
// and 7, so Local is the one character from 6. The parts are views of the parser's string, to be
// used within the callback.
TXmlName SplitName(std::string_view name) {
    size_t first = name.find(NameSeparator);
    if (first == name.npos)
        return {.Local = name};
    size_t second = name.find(NameSeparator, first + 1);
    return {.Namespace = name.substr(0, first),
            .Prefix = second == name.npos ? "" : name.substr(second + 1),
            .Local = name.substr(first + 1, second - first - 1)};
}

/// Teaches the parser the single-byte character sets that the system knows.
int DescribeEncoding(void*, const char* name, XML_Encoding* encoding) {
    for (int byte = 0; byte < 256; ++byte) {
        try {
            std::string text = Transcode(std::string(1, static_cast<char>(byte)), name, "UTF-8");
            encoding->map[byte] = text.empty() ? -1 : static_cast<int>(DecodeUtf8(text, 0).Code);
        } catch (const std::exception&) {
            // Expat treats a byte mapped to -1 as malformed.
            encoding->map[byte] = -1;
        }
    }
    return XML_STATUS_OK;
}

constexpr bool IsXmlChar(char32_t c) {
    return c >= ' ' ? c != 0xFFFE && c != 0xFFFF : c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

/// One run of the parser. It keeps exceptions from crossing the parser's C code.
class TSAXReader::TSession {
public:
    TSession(TSAXReader& reader, XML_Parser parser) : FReader(reader), FParser(parser) {
        XML_SetUserData(parser, this);
        XML_SetReturnNSTriplet(parser, true);
        XML_SetUnknownEncodingHandler(parser, DescribeEncoding, nullptr);
        // Without a handler expat would skip an external entity silently; the error status makes
        // the parse fail instead.
        XML_SetExternalEntityRefHandler(parser, [](auto...) -> int { return XML_STATUS_ERROR; });
        XML_SetStartNamespaceDeclHandler(parser, Handler<&TSession::Namespace>);
        XML_SetElementHandler(parser, Handler<&TSession::Start>, Handler<&TSession::End>);
        XML_SetCharacterDataHandler(parser, Handler<&TSession::Text>);
        XML_SetCdataSectionHandler(parser, Handler<&TSession::FlushText>, Handler<&TSession::EndCData>);
        XML_SetCommentHandler(parser, Handler<&TSession::Comment>);
    }

    void Run(std::string_view bytes) {
        // The body runs once even for empty input, so that expat learns that the document has
        // ended and reports the missing root.
        do {
            std::string_view chunk = bytes.substr(0, ChunkSize);
            bytes.remove_prefix(chunk.size());
            XML_Status status = XML_Parse(FParser, chunk.data(), static_cast<int>(chunk.size()), bytes.empty());
            // Comes before the status: a stopped parser reports an error too, which would hide the
            // handler's own exception.
            if (FFailure)
                std::rethrow_exception(FFailure);
            if (status != XML_STATUS_OK)
                Fail(XML_GetErrorCode(FParser), XML_ErrorString(XML_GetErrorCode(FParser)));
        } while (!bytes.empty());
    }

private:
    template <auto Method, class... TArgs>
    static void Handler(void* data, TArgs... args) {
        auto& session = *static_cast<TSession*>(data);
        // Expat may still make some calls after XML_StopParser; they must not reach the reader or
        // replace the first exception.
        if (session.FFailure)
            return;
        try {
            (session.*Method)(args...);
        } catch (...) {
            session.FFailure = std::current_exception();
            XML_StopParser(session.FParser, false);
        }
    }

    [[noreturn]] void Fail(int code, std::string reason) const {
        reason[0] = AsciiUpper(reason[0]);
        int line = FReader.Line(), column = FReader.Column();
        throw EParseException(Format("Fatal error %d. %s. Line %d, column %d.", code, reason, line, column), line,
                              column);
    }

    void Namespace(const char* prefix, const char* uri) {
        FNamespaces.emplace_back(prefix ? prefix : "", uri ? uri : "");
    }

    void Start(const char* name, const char** attributes) {
        // An element at depth 200 passes; one at 201 fails before the reader hears of it.
        if (++FDepth > MaxDepth)
            Fail(XML_ERROR_ABORTED, "elements are nested too deeply");
        FlushText();
        FReader.StartElement(SplitName(name));
        // Expat reports declarations ahead of their element. The exchange leaves the list empty
        // for the next one.
        for (const auto& [prefix, uri] : std::exchange(FNamespaces, {}))
            FReader.DeclareNamespace(prefix, uri);
        for (; *attributes; attributes += 2)
            FReader.ReadAttribute(SplitName(attributes[0]), attributes[1]);
    }

    void End(const char* name) {
        --FDepth;
        FlushText();
        FReader.EndElement(SplitName(name));
    }

    // Expat may split one run of text over several calls, at a line end for instance.
    void Text(const char* text, int length) { FText.append(text, length); }

    void FlushText() {
        if (!FText.empty())
            FReader.Characters(FText);
        FText.clear();
    }

    // Passes on an empty section too, unlike FlushText, which ran at the section's start so that
    // FText now holds the section alone.
    void EndCData() {
        FReader.CData(FText);
        FText.clear();
    }

    void Comment(const char* text) {
        FlushText();
        FReader.Comment(text);
    }

    TSAXReader& FReader;
    XML_Parser FParser;
    std::vector<std::pair<std::string, std::string>> FNamespaces;
    std::string FText;
    int FDepth = 0;
    std::exception_ptr FFailure;
};

std::string TXmlName::Qualified() const {
    return Prefix.empty() ? std::string(Local) : Concat({Prefix, ":", Local});
}

void TSAXReader::Parse(std::string_view bytes) {
    TParser parser(XML_ParserCreateNS(nullptr, NameSeparator), XML_ParserFree);
    if (!parser)
        throw std::bad_alloc();
    TScopedValue current(FParser, parser.get());
    TSession(*this, FParser).Run(bytes);
}

int TSAXReader::Line() const {
    return static_cast<int>(XML_GetCurrentLineNumber(FParser));
}

int TSAXReader::Column() const {
    // Expat counts columns from 0, but lines from 1.
    return static_cast<int>(XML_GetCurrentColumnNumber(FParser)) + 1;
}

std::string ValidXmlText(std::string_view text) {
    // ASCII that XML allows goes over as it stands, a run at a time: decoding each letter of a project file's
    // attribute of megabytes took most of the time of reading it.
    const auto plain = [](unsigned char c) { return (c >= ' ' && c < 0x80) || c == '\t' || c == '\n' || c == '\r'; };
    std::string result;
    result.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const size_t start = at;
        while (at < text.size() && plain(text[at]))
            ++at;
        result.append(text.substr(start, at - start));
        if (at == text.size())
            break;
        // Reached for a byte that is not plain: in "a\x01b" the control character becomes U+FFFD
        // between two copied runs.
        TDecodedChar c = DecodeUtf8(text, at);
        AppendUtf8(result, c.Valid && IsXmlChar(c.Code) ? c.Code : ReplacementChar);
        at += c.Length;
    }
    return result;
}

// The first test also keeps out blanks, "<", ">" and "/", so the name cannot add markup of its own
// to the element built below. That parser ignores namespaces, so a prefix needs no declaration.
bool IsValidXmlName(std::string_view name) {
    auto mayStart = [](char c) { return IsAsciiLetter(c) || c == '_' || (c & 0x80); };
    auto mayFollow = [&](char c) { return mayStart(c) || IsDigit(c) || c == '.' || c == '-' || c == ':'; };
    if (name.empty() || !mayStart(name[0]) || !std::ranges::all_of(name, mayFollow))
        return false;
    if (IsAscii(name))
        return true;

    // Which other letters count is for the parser to say: it has to read them again.
    TParser parser(XML_ParserCreate("UTF-8"), XML_ParserFree);
    std::string element = Concat({"<", name, "/>"});
    return XML_Parse(parser.get(), element.data(), static_cast<int>(element.size()), true) == XML_STATUS_OK;
}

}  // namespace tessel
