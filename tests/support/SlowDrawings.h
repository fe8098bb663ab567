#pragma once

#include <string>

#include "base/Files.h"
#include "base/Format.h"

namespace fake {

/// Drawings TDrawn0.svg, TDrawn1.svg and on, as many as asked, made in the folder: large and of text, so that each
/// takes a while to decode and needs the application's fonts for it.
inline void WriteSlowDrawings(const std::string& folder, int count) {
    ForceDirectories(folder);
    std::string drawing = R"(<svg xmlns="http://www.w3.org/2000/svg" width="1500" height="1500">)";
    for (int line = 0; line < 60; ++line)
        drawing +=
            Format(R"(<text x="10" y="%d" font-size="24">A drawing of the palette, line %d</text>)", 25 * line, line);
    drawing += "</svg>";
    for (int made = 0; made < count; ++made)
        WriteFile(Format("%s/TDrawn%d.svg", folder, made), drawing);
}

}  // namespace fake
