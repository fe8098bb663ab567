#pragma once

namespace tavrin {

/// Lets the user add, remove and look into template libraries. Answers whether they confirmed the list.
bool GalTemplateLibsDialog();

}  // namespace tavrin
