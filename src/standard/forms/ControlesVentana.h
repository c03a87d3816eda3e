#pragma once

// Small builders shared by the program's windows: buttons that show an action, labels with their
// editor as buddy.

#include <QString>

class QAction;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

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
