#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>

#include "base/Files.h"
#include "base/Format.h"
#include "pellam/source-model/managers/UnitManager.h"
#include "tests/support/TextModule.h"

namespace pellam {
namespace {

namespace fs = std::filesystem;

/// The sources of the Free Pascal compiler and its libraries, where they are installed. Their IDE is left out: it
/// stands on a text-mode library of its own that nothing else uses.
fs::path CorpusRoot() {
    const char* root = std::getenv("PASCAL_CORPUS");
    return root ? fs::path(root) : fs::path("/usr/share/fpcsrc/3.2.2");
}

std::vector<fs::path> CorpusUnits(const fs::path& root) {
    std::vector<fs::path> units;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        if (it->is_directory() && it->path() == root / "packages" / "ide")
            it.disable_recursion_pending();
        const std::string extension = it->path().extension();
        if (it->is_regular_file() && (SameText(extension, ".pp") || SameText(extension, ".pas")))
            units.push_back(it->path());
    }
    std::ranges::sort(units);
    return units;
}

/// The units of the corpus that fpc compiles on its own (fpc -s, each in its folder), so that any error the parser
/// reports in them is false.
const TStrings& CompiledUnits() {
    static const TStrings units = [] {
        const fs::path list = fs::path(LINTERA_SOURCE_DIR) / "tests/pellam/source-model/data/compiled-units.txt";
        TStrings names;
        for (const std::string& line : Split(ReadFile(list.string()), "\n"))
            if (!TrimView(line).empty() && !line.starts_with('#'))
                names.emplace_back(TrimView(line));
        return names;
    }();
    return units;
}

struct TCorpusResult {
    int Units = 0, WithoutStructure = 0;
    /// Relative path and first error.
    std::vector<std::pair<std::string, std::string>> Refused;
};

TCorpusResult ParseCorpus(const fs::path& root) {
    TCorpusResult result;
    for (const fs::path& path : CorpusUnits(root)) {
        ++result.Units;
        auto module = New<TTextModule>(ReadFile(path.string()), path.string());
        auto manager = New<TUnitManager>(module);
        manager->CheckParsed();
        if (!manager->UnitSymbol())
            ++result.WithoutStructure;
        if (manager->HasError())
            result.Refused.emplace_back(fs::relative(path, root).string(),
                                        Format("%d: %s", manager->ErrorPos(), manager->ErrorMessage()));
        else if (const auto& errors = manager->SyntaxErrors(); !errors.empty())
            result.Refused.emplace_back(fs::relative(path, root).string(),
                                        Format("%d: %s", errors.front().Start, errors.front().Message));
    }
    return result;
}

TEST(Corpus, EveryUnitHasAStructureAndCompiledOnesNoError) {
    const fs::path root = CorpusRoot();
    if (!fs::is_directory(root))
        GTEST_SKIP() << "No Pascal sources at " << root;
    const TCorpusResult result = ParseCorpus(root);
    EXPECT_EQ(result.WithoutStructure, 0);

    const TStrings& compiled = CompiledUnits();
    for (const auto& [unit, error] : result.Refused) {
        EXPECT_THAT(compiled, testing::Not(testing::Contains(unit))) << unit << ": " << error;
        if (std::getenv("CORPUS_VERBOSE"))
            std::cout << unit << "  " << error << "\n";
    }
    std::cout << Format("%d units, %d refused\n", result.Units, static_cast<int>(result.Refused.size()));
}

}  // namespace
}  // namespace pellam
