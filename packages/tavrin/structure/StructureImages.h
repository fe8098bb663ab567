#pragma once

#include "ui/Images.h"

namespace tavrin {

/// The images that every structure window has from the start, at these indexes of its node images; contexts add their
/// own after them.
enum class TStructureImage {
    Structure,
    Folder,
    FolderOpen,
    Unit,
    Class,
    Record,
    Method,
    Field,
    Property,
    Constant,
    Variable,
    Type,
    Error,
    BaseToDerived,
    DerivedToBase,
};

inline int ImageIndex(TStructureImage image) {
    return static_cast<int>(image);
}

/// The node images in the order above.
TImageList StructureNodeImages();

}  // namespace tavrin
