#pragma once

#include <span>
#include <string_view>

/// Which section of fpc's guides covers the subject of a window of the IDE, by the window's help context. A window
/// that no section covers is not listed: its help is the reference's contents.
namespace tavrin {

struct TContextSection {
    int Context;
    /// Relative to the reference, with the section's anchor: "user/user.html#sec41".
    std::string_view Page;
};

std::span<const TContextSection> ContextSections();
/// The page of the section for the help context, or empty when none covers it.
std::string_view SectionOfHelpContext(int context);

}  // namespace tavrin
