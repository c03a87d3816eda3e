#pragma once

// Pop-up menus from the keyboard. Shift+F10 and the Menu key ask the focused control for its
// pop-up menu as a right click does, whatever the platform sends for them: X sends a keyboard
// menu request ahead of the Menu key and nothing for Shift+F10; a key typed by a test reaches the
// control as a key. Each becomes one keyboard menu request to the control. A list gets it at its
// current row (brought into view), in the coordinates a right click gives (its viewport's); any
// other control where the platform puts it (at the caret of an editor).
//
// A menu opened for a keyboard request is announced to screen readers: it carries a name (the
// control's, when the menu has none of its own) and opens with its first entry active.

class QAbstractItemView;
class QPoint;

// Where a list's menu opens from the keyboard: the middle of the current row's visible part, in
// the viewport's coordinates (the top left corner of the viewport without a current row).
QPoint PuntoDeMenuEnLista(QAbstractItemView* vista);

// Every control of the program gets its menu that way. Called at start; windows of the foundation
// call it too (it runs once).
void InstalarMenuConTeclado();
