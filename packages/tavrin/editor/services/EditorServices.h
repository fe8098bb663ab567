#pragma once

/// The object behind IOTAEditorServices, INTAEditorServices and IOTAEditorViewServices.
namespace tavrin {

void InitEditorServices();
void DoneEditorServices();

}  // namespace tavrin
