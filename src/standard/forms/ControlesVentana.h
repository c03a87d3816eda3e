#pragma once

// Small builders shared by the program's windows: buttons that show an action, labels with their
// editor as buddy, numeric editors held to what their column holds.

#include <QString>

class QAction;
class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QWidget;
class TDialogos;
struct TRangoNumerico;

// A button of the bottom strip showing the action (text, icon, enabled) and triggering it.
QPushButton* BotonDeAccion(QWidget* padre, const QString& nombre, QAction* accion, int ancho = 81);
// An action of the window with its object name and caption.
QAction* NuevaAccion(QWidget* ventana, const QString& nombre, const QString& caption);
// A label with `texto` whose buddy is `editor` (its accelerator reaches the editor), named
// `nombre` when one is given.
QLabel* Etiqueta(QWidget* padre, const QString& texto, QWidget* editor, const QString& nombre = {});
// A line editor with its label (buddy) in the next row of a two-column grid.
QLineEdit* EditorConEtiqueta(QGridLayout* capa, const QString& nombre, const QString& etiqueta,
                             bool password = false);
// A numeric editor of a column takes only what the column holds (RangoDeColumnaZel): its range
// is narrowed to the column's, so a larger number is never typed and cut to the column's maximum
// by the server. A range of its own that is narrower stays. Returns the editor.
QSpinBox* LimitarAColumna(QSpinBox* editor, const TRangoNumerico& columna);
QDoubleSpinBox* LimitarAColumna(QDoubleSpinBox* editor, const TRangoNumerico& columna);
// A text editor of a column (LargoDeColumnaZel) stops at the column's length, so a longer text is
// never typed and cut by the server; an editable list's text too. A shorter limit of its own
// stays. Returns the editor.
QLineEdit* LimitarAColumna(QLineEdit* editor, int largo);
QComboBox* LimitarAColumna(QComboBox* editor, int largo);
// A memo of a TEXT or BLOB column stops at the bytes the column holds (the text in UTF-8): what
// is typed or pasted past them is left out, as a line editor leaves out what passes its length.
// Returns the editor.
QPlainTextEdit* LimitarAColumna(QPlainTextEdit* editor, int bytes);
// The field's name for messages: its label's text without the accelerator and the final colon,
// else its accessible name.
QString NombreDeCampo(const QWidget* editor);
// A text that arrives whole (a folder chosen, a computer found, a placeholder inserted) replaces
// the editor's when the editor holds it whole; otherwise the editor stays as it was and the
// dialogs tell the field's name and its limit. False when refused.
bool PonerTextoElegido(QLineEdit* editor, const QString& texto, TDialogos& dialogos);
bool PonerTextoElegido(QPlainTextEdit* editor, const QString& texto, TDialogos& dialogos);
