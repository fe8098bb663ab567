#pragma once

#include "tavrin/projects/code/Scanner.h"

namespace tavrin {

/// The tokens of a make file. A name may be a path, and ignores case. A comment is one token.
class TMakefileScanner : public TScanner {
public:
    TToken NextToken() override;
    bool TokenIdentIs(std::string_view ident) const override { return TokenIdentEq(ident); }

protected:
    void ScannerStarted() override { NextToken(); }

private:
    TToken ScanToken();
    void ScanString(char quote);
};

}  // namespace tavrin
