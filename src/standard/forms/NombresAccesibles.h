#pragma once

// Accessible names from labels: a screen reader announces a control by its accessible name, and
// Qt gives a combo box or a grid none of its own (a combo announces its value). A label's buddy
// takes the label's text (without the '&' of its accelerator) when it has no name of its own;
// so does the control that takes the focus for it (its focus proxy or, for a container such as
// a grid, its first focusable child). A name given this way follows the label's text.

class QLabel;
class QString;
class QWidget;

// The label's text as a name: without accelerator marks ("&&" stays one '&') and spaces around.
QString NombreDeEtiqueta(const QString& texto);

// Names the label's buddy, as above.
void NombrarPorEtiqueta(QLabel* etiqueta);
// Every label with a buddy within `raiz`.
void NombrarPorEtiquetas(QWidget* raiz);

// Every window of the program names its controls that way: the labels of a window (a dialog,
// also when hosted) as it is shown, and each label as it is shown. Called at start; windows of
// the foundation call it too (it runs once).
void InstalarNombresAccesibles();
