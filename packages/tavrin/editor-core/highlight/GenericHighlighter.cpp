/*
 * Connects the engine's calls with the scan that each language supplies. Each call wraps the line
 * in a TLineScanner, with codes to paint or without, and hands it to Scan or ScanFrom. Apart from
 * that, it answers requests for a preview from a fixed table of samples.
 */
#include "tavrin/editor-core/highlight/GenericHighlighter.h"

#include "base/Resources.h"

namespace tavrin {
namespace {

// Elidable and Elided are set together or not at all: QueryDelegates tests only Elided, while
// TFoldingPreview dereferences both.
struct TSample {
    std::string_view Language;
    std::string_view Resource;
    TOTAPreviewLines Lines;
    TOTAPreviewBlock Block;
    std::optional<TOTAPreviewBlock> Elidable, Elided;
};

// The numbers are positions in the sample texts, so they have to change along with the lines of
// those resources.
std::vector<TSample> Samples() {
    return {
        {"Pascal",
         "pascal.txt",
         {9, 10, 12, 13, 14},
         {8, 24, 8, 29},
         {{2, 47, 25, 1}},
         {{22, 2, 24, 14, "Region Test"}}},
        {"Cpp", "cpp.txt", {19, 22, 24, 25, 26}, {18, 25, 18, 30}, {{2, 53, 33, 1}}, {{30, 0, 32, 18, "Folded Block"}}},
        {"C#", "csharp.txt", {9, 10, 12, 13, 14}, {8, 25, 8, 30}, {{2, 23, 20, 1}}, {{17, 2, 19, 13, "Region Test"}}},
        {"HTML", "html.txt", {}, {7, 7, 7, 12}},
    };
}

class TPreview : public IOTAHighlighterPreview {
public:
    TPreview(std::string_view name, TSample sample) : FName(name), FSample(std::move(sample)) {}

    std::string GetDisplayName() override { return FName; }
    std::string GetSampleText() override {
        return AdjustLineBreaks(LoadResource(Concat({"highlighter-samples/", FSample.Resource})), CRLF);
    }
    std::string GetSampleSearchText() override { return "Match"; }
    TOTAPreviewLines GetMarkedLines() override { return FSample.Lines; }
    TOTAPreviewBlock GetBlock() override { return FSample.Block; }

protected:
    std::string FName;
    TSample FSample;
};

class TFoldingPreview : public TPreview, public IOTAElisionPreview {
public:
    using TPreview::TPreview;

    TOTAPreviewBlock GetElidableBlock() override { return *FSample.Elidable; }
    TOTAPreviewBlock GetElidedBlock() override { return *FSample.Elided; }
};

}  // namespace

uint8_t TReservedWords::CodeOf(const TLineScanner& line) {
    // When only the line class is wanted the colour of a word does not matter, so the lookup is
    // skipped and the table is not built for it.
    if (!line.Painting())
        return scIdentifier;
    if (!FTable) {
        const TStrings words = SplitList(FWords, ' ');
        FTable.emplace(std::vector<std::string_view>(words.begin(), words.end()), FCase == TCase::Significant);
    }
    return FTable->Contains(line.Token()) ? scReservedWord : scIdentifier;
}

void TGenericHighlighter::Tokenize(uint8_t startClass, std::string_view line, std::span<uint8_t> codes) {
    // The line is cut to the length of the codes, so there is a code for each character scanned.
    TLineScanner scanner(line.substr(0, codes.size()), codes);
    Scan(startClass, scanner);
}

uint8_t TGenericHighlighter::TokenizeLineClass(uint8_t startClass, std::string_view line) {
    // Without codes the same scan runs just for its result.
    TLineScanner scanner(line);
    return Scan(startClass, scanner);
}

std::optional<TScanPoint> TGenericHighlighter::ScanOn(std::string_view line, TScanPoint from, size_t until,
                                                      size_t spacing, std::span<uint8_t> codes,
                                                      std::vector<TScanPoint>& points) {
    TLineScanner scanner(line, codes);
    return ScanFrom(from, until, spacing, points, scanner);
}

// The first sample of the language decides; HTML has no folding blocks and gets the plain preview.
// False means that there is no sample or that the query did not take the object.
bool TGenericHighlighter::QueryDelegates(TInterfaceQuery& query) {
    for (const TSample& sample : Samples())
        if (sample.Language == FLanguage)
            return sample.Elided ? query.Ask(New<TFoldingPreview>(FName, sample))
                                 : query.Ask(New<TPreview>(FName, sample));
    return false;
}

}  // namespace tavrin
