/*
 * Expands a template by cutting its text at each "${" and looking up what precedes the next "}"
 * among the stored properties, which last from one Transform to the next until Reset.
 */
#include "plugin-api/ExpertFilter.h"

#include "base/Files.h"
#include "base/Text.h"

inline namespace dravel {

namespace {

class TExpertFilter : public IExpertFilter {
public:
    void SetProperty(std::string_view name, std::string_view value) override { FValues[std::string(name)] = value; }
    void Reset() override { FValues.clear(); }

    std::string Transform(std::string_view fileName) override {
        const TStrings pieces = Split(ReadFile(fileName), "${");
        std::string text = pieces.front();
        for (std::string_view piece : std::span(pieces).subspan(1)) {
            // In "${A${B}" the piece "A" has no "}", so it goes back with its "${", and B is still
            // replaced.
            const size_t close = piece.find('}');
            const auto value = close == piece.npos ? FValues.end() : FValues.find(piece.substr(0, close));
            text += value == FValues.end() ? Concat({"${", piece}) : Concat({value->second, piece.substr(close + 1)});
        }
        return text;
    }

private:
    TTextMap<std::string> FValues;
};

}  // namespace

Ref<IExpertFilter> CreateExpertFilter() {
    return New<TExpertFilter>();
}

}  // namespace dravel
