#pragma once

class QApplication;
class QLineEdit;
class QPlainTextEdit;
class QTextEdit;

/// Pasting into a text box without holding the window while another program's clipboard is read.
inline namespace tessel {

/// Pastes the clipboard's text, or the primary selection's, into the box at its caret, as one step that Undo takes
/// back. Our own text goes in at once; another program's comes later, and a box that was typed in, moved in, left or
/// hidden meanwhile takes none of it.
void PasteIntoTextBox(QLineEdit& box, bool primary = false);
void PasteIntoTextBox(QPlainTextEdit& box, bool primary = false);
void PasteIntoTextBox(QTextEdit& box, bool primary = false);

/// Makes the paste key, the middle button's paste and the local menu of every text box of the application, single- or
/// multi-line, or of the editable combo box that holds one, paste as PasteIntoTextBox does, and the paste key and the
/// local menu of every spin box, whose menu steps its value too. A read-only box keeps its own keys, and a multi-line
/// one its own menu; a drop of text is no paste and stays the box's own.
void PasteTextBoxesAside(QApplication& application);

}  // namespace tessel
