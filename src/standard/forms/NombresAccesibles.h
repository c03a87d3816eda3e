#pragma once

// Accessible names from labels: a screen reader announces a control by its accessible name, and
// Qt gives a combo box or a grid none of its own (a combo announces its value). A label's buddy
// takes the label's text (without the '&' of its accelerator) when it has no name of its own;
// so does the control that takes the focus for it (its focus proxy or, for a container such as
// a grid, its first focusable child). A name given this way follows the label's text.
//
// One rule for every accessible name of the program: it ends in no colon. The reader says the
// control's role and value after the name itself, so "Fecha de inicio" is read where the label
// shows "Fecha de inicio:". Names given by a window from a text of its own (a prompt, a caption)
// go through NombreAccesible.

class QLabel;
class QString;
class QWidget;

// The text as an accessible name: without spaces around and without a final colon.
QString NombreAccesible(const QString& texto);
// The label's text as a name: without accelerator marks ("&&" stays one '&'), spaces around and
// a final colon.
QString NombreDeEtiqueta(const QString& texto);

// Names the label's buddy, as above.
void NombrarPorEtiqueta(QLabel* etiqueta);
// A group box or a button (a check box captioned "Fade:") is read by its title or text as it
// stands: one that ends in a colon is named by it without the colon (NombreDeEtiqueta).
void NombrarPorTexto(QWidget* control);
// Every label with a buddy, group box and button within `raiz`.
void NombrarPorEtiquetas(QWidget* raiz);

// Every window of the program names its controls that way: the labels, group boxes and buttons
// of a window (a dialog, also when hosted) as it is shown, and each of them as it is shown. Called
// at start; windows of the foundation call it too (it runs once).
void InstalarNombresAccesibles();
