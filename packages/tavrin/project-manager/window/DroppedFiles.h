#pragma once

#include "tavrin/projects/documents/NodeIntf.h"

/// What becomes of files that are dropped or pasted on a node of the project manager.
namespace tavrin {

/// The node, which may be none, takes them itself if it can. In a project, each after a question: a group is opened,
/// projects join the group, and failing projects the other files, and those in folders, join the project.
void DropFilesOn(const Ref<IInterface>& node, const TStrings& files);

/// If the text names a file, activates the node's project and adds the file to it.
void PasteFileOn(const Ref<IInterface>& node, const std::string& text);

}  // namespace tavrin
