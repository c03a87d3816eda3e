#pragma once

// Small builders of the library's windows around their lists: titles and captions, accessible
// names, dragging rows between grids, the songs' commands, and how song grids sort and scroll.

#include "RuedaFila.h"
#include "TModeloGrid.h"

#include <QList>
#include <QString>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QMimeData;
class QObject;
class QWidget;
class TGrid;
class TListaDatos;

// A caption as a screen reader says it: without its accelerator "&", a final ":" or "...".
QString TextoAccesible(const QString& caption);
// The control's accessible name from the caption (TextoAccesible).
void Nombrar(QWidget* control, const QString& caption);
// A label's buddy named after the label.
void NombrarDesdeEtiqueta(QLabel* etiqueta);
// A label (Etiqueta: named `nombre`, when given) with its editor as buddy; the editor is named
// after it.
QLabel* EtiquetaNombrada(QWidget* padre, const QString& texto, QWidget* buddy,
                         const QString& nombre = {});
// Every label's buddy in the window that has no name yet (editors an item form adds with their
// labels: a check box there has no text of its own).
void NombrarDesdeEtiquetas(QWidget* ventana);

// The source rows of the grid's selection, in order (none selected: none, whichever row has the
// focus).
QList<int> FilasSeleccionadas(TGrid* grid);
// The detail list on a new statement, at its first row.
void AbrirDetalle(TListaDatos* lista, const QString& sql);
// A bold title label.
QLabel* Titulo(QWidget* padre, const QString& nombre, const QString& texto);
// The caption over a grid.
QLabel* Nivel(QWidget* padre, const QString& nombre, const QString& texto);
// The side holding the list gets at least the width of the list's columns sized to what they
// show (up to `maximo`), so that nothing of them is cut off.
void AnchoSegunContenido(QWidget* lado, TGrid* grid, int maximo = 640);
// A header click sorts a song grid by the clicked column (descending when it already led
// ascending), then by the artist column (the clicked one when it is a role column, else the
// performer) and the title, each ascending. `roles` gives the role names.
void OrdenarComoCanciones(TGrid* grid, std::function<QStringList()> roles);
// That sort for one click on `columna`, given the grid's sort keys before it.
void OrdenarColumnaDeCanciones(TGrid* grid, int columna,
                               const QList<std::pair<int, Qt::SortOrder>>& previo,
                               const QStringList& roles);
// The sort keys of that click, given the keys before it and the grid's columns.
QList<std::pair<int, Qt::SortOrder>>
OrdenDeCanciones(const QList<TColumnDefinition>& columnas, int columna,
                 const QList<std::pair<int, Qt::SortOrder>>& previo, const QStringList& roles);

// Dragging the selected rows of a grid onto a row of another grid of the same window: a drag
// starts when the mouse moves with the left button down after a press on a row of `origen`
// while some row is selected (`alIniciar` runs first). Each drag carries a mark of its own
// (kFormatoArrastre), which its grid keeps until its next drag. `destino` takes only a drag that
// carries the mark of one of `origenes` (never one from another window or another running copy of
// the program), over a row for which `acepta` holds; a drop there runs `soltar` with that source
// row. `llenar` (when given) adds the dragged rows' own formats to the drag's data.
void HabilitarArrastre(TGrid* origen, const std::function<void()>& alIniciar,
                       const std::function<void(QMimeData&)>& llenar = {});
void HabilitarSoltar(TGrid* destino, const QList<TGrid*>& origenes,
                     const std::function<bool(int filaFuente)>& acepta,
                     const std::function<void(int filaFuente)>& soltar);
// The data of a drag that starts on `origen`: a new mark, kept by the grid, and what `llenar`
// adds.
QMimeData* DatosDeArrastre(TGrid* origen, const std::function<void(QMimeData&)>& llenar);
// Each time the window is shown, `control` takes the focus unless a control of the window has it
// already: a hosted window's own accelerators (Alt+letter) then win over the host's menu bar.
void FocoAlMostrar(QWidget* ventana, QWidget* control);
// Runs `f` once, right after the first time `w` is painted.
void AlPrimerPintado(QWidget* w, std::function<void()> f);
// A command of a menu run by `f` (in the context of `contexto`).
QAction* ComandoDeMenu(QMenu* menu, const QString& texto, QObject* contexto,
                       const std::function<void()>& f);
// The songs' commands "Reproducir", "Mostrar" and "Editar" (through the data module) on the song
// that `cancion` gives (-1: none); `alEditar` runs after a saved edit.
void AgregarComandosDeCancion(QMenu* menu, QObject* contexto, const std::function<int()>& cancion,
                              const std::function<void()>& alEditar);
