#pragma once

#include "tavrin/editor-core/highlight/GenericHighlighter.h"
#include "tavrin/editor-core/highlight/ReservedWordLists.h"

/// The built-in highlighters.
namespace tavrin {

class TNoHighlighter : public TGenericHighlighter {
public:
    TNoHighlighter() : TGenericHighlighter("None", "None") {}

private:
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
    TReservedWords FWords{PascalWords, TReservedWords::TCase::Ignored};
};

class TCppHighlighter : public TGenericHighlighter {
public:
    TCppHighlighter() : TGenericHighlighter("Cpp", "C/C++") {}

private:
    uint8_t Scan(uint8_t startClass, TLineScanner& line) override;
    std::optional<TScanPoint> ScanFrom(TScanPoint from, size_t until, size_t spacing, std::vector<TScanPoint>& points,
                                       TLineScanner& line) override;
    TReservedWords FWords{CppWords, TReservedWords::TCase::Significant};
};

class TIDLHighlighter : public TGenericHighlighter {
public:
    TIDLHighlighter() : TGenericHighlighter("IDL", "IDL") {}

private:
    uint8_t Scan(uint8_t startClass, TLineScanner& line) override;
    std::optional<TScanPoint> ScanFrom(TScanPoint from, size_t until, size_t spacing, std::vector<TScanPoint>& points,
                                       TLineScanner& line) override;
    TReservedWords FWords{IDLWords, TReservedWords::TCase::Significant};
};

class TCSharpHighlighter : public TGenericHighlighter {
public:
    TCSharpHighlighter() : TGenericHighlighter("C#", "C#") {}

private:
    uint8_t Scan(uint8_t startClass, TLineScanner& line) override;
    std::optional<TScanPoint> ScanFrom(TScanPoint from, size_t until, size_t spacing, std::vector<TScanPoint>& points,
                                       TLineScanner& line) override;
    TReservedWords FWords{CSharpWords, TReservedWords::TCase::Significant};
};

class TSQLHighlighter : public TGenericHighlighter {
public:
    TSQLHighlighter() : TGenericHighlighter("SQL", "SQL") {}

private:
    uint8_t Scan(uint8_t startClass, TLineScanner& line) override;
    std::optional<TScanPoint> ScanFrom(TScanPoint from, size_t until, size_t spacing, std::vector<TScanPoint>& points,
                                       TLineScanner& line) override;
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
    uint8_t Scan(uint8_t startClass, TLineScanner& line) override;
};

class TCSSHighlighter : public TGenericHighlighter {
public:
    TCSSHighlighter() : TGenericHighlighter("StyleSheet", "Style Sheet") {}

private:
    uint8_t Scan(uint8_t startClass, TLineScanner& line) override;
    std::optional<TScanPoint> ScanFrom(TScanPoint from, size_t until, size_t spacing, std::vector<TScanPoint>& points,
                                       TLineScanner& line) override;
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
    TReservedWords FStyleProperties{StyleSheetWords, TReservedWords::TCase::Ignored};
};

}  // namespace tavrin
