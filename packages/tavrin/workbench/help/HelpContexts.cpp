#include "tavrin/workbench/help/HelpContexts.h"

#include <algorithm>

namespace tavrin {
namespace {

// The anchors are those of the guides' own headings in fp-docs 3.2.2; a test reads each against the installed files.
constexpr std::string_view CommandLineOptions = "user/user.html#sec41", DirectoryOptions = "user/user.html#sec44",
                           OutputOptions = "user/user.html#sec45", CompilerMessages = "user/user.html#sec180",
                           Debugging = "user/user.html#sec170", DebugInformation = "user/user.html#sec171",
                           Linking = "prog/prog.html#sec185";

constexpr TContextSection Sections[] = {
    // The pages of the compiler's options in Project Options (their help keywords in data/options).
    {1710, CommandLineOptions},  // Compiling
    {1715, CompilerMessages},    // Hints and Warnings
    {1720, Linking},             // Linking
    {1725, OutputOptions},       // Output - C/C++
    {1730, DirectoryOptions},    // the compiler's own page: directories and conditional defines
    {1381, CompilerMessages},    // the Messages window
    // The debugger: its options, and its pages in Project Options and in Run > Parameters.
    {2085, Debugging},
    {2090, Debugging},
    {8003, Debugging},
    {8103, Debugging},
    {8006, DebugInformation},
    {8106, DebugInformation},
};

}  // namespace

std::span<const TContextSection> ContextSections() {
    return Sections;
}

std::string_view SectionOfHelpContext(int context) {
    const auto found = std::ranges::find(Sections, context, &TContextSection::Context);
    return found == std::end(Sections) ? std::string_view{} : found->Page;
}

}  // namespace tavrin
