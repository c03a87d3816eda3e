#pragma once

// Small builders of the library's windows: a read-only grid over a query with its columns, the
// row the grid shows on the query's cursor, and a titled panel.

#include "TModeloGrid.h"

#include <QList>
#include <QString>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QObject;
class QWidget;
class TGrid;
class TTSMZQuery;

// A read-only grid (object name = the view's name) over the query, with the columns given.
TGrid* GridDeLista(QWidget* padre, const QString& vista, TTSMZQuery* qry,
                   const QList<TColumnDefinition>& columnas);
// Puts the query's cursor on the grid's current row; false when there is none.
bool CursorEnFilaActual(TGrid* grid, TTSMZQuery* qry);
// The integer of a column on the grid's current row (-1 without one).
int EnteroDeFilaActual(TGrid* grid, TTSMZQuery* qry, const QString& campo);
// The source rows of the grid's selection, in order.
QList<int> FilasSeleccionadas(TGrid* grid);
// Reopens the query (same statement) and puts the grid back on the row with that ID when listed.
void ReabrirEn(TGrid* grid, TTSMZQuery* qry, const QString& campo, int id);
// A bold title label.
QLabel* Titulo(QWidget* padre, const QString& nombre, const QString& texto);

// Dragging the selected rows of a grid onto a row of another grid: a drag starts when the mouse
// moves with the left button down after a press on a row of `origen`; `destino` accepts it over
// a row for which `acepta` holds, and a drop there runs `soltar` with that source row.
void HabilitarArrastre(TGrid* origen, const std::function<void()>& alIniciar);
void HabilitarSoltar(TGrid* destino, const std::function<bool(int filaFuente)>& acepta,
                     const std::function<void(int filaFuente)>& soltar);
// A command of a menu run by `f` (in the context of `contexto`).
QAction* ComandoDeMenu(QMenu* menu, const QString& texto, QObject* contexto,
                       const std::function<void()>& f);
// The songs' commands "Reproducir", "Mostrar" and "Editar" (through the data module) on the song
// that `cancion` gives (-1: none); `alEditar` runs after a saved edit.
void AgregarComandosDeCancion(QMenu* menu, QObject* contexto, const std::function<int()>& cancion,
                              const std::function<void()>& alEditar);
// The menu pops up over the grid's rows (after `antes`, when given).
void MenuEnGrid(TGrid* grid, QMenu* menu, const std::function<void()>& antes = {});
