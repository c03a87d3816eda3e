#pragma once

#include "EdicionFormula.h"
#include "ZELUtils.h"

#include <QList>
#include <QString>

// What the formula editor does to its event rows, without the window: linked blocks, talk-overs,
// moving, duplicating and removing rows, what a drop on the event list means, the clock and the
// proportional view. Row indexes are positions in the list.
using TEventosFormula = QList<TEventoEditor>;

// The highest block number in use (0 for none).
int MaximoLigado(const TEventosFormula& eventos);
// Two or more rows, one contiguous run, none of them linked.
bool PuedeLigar(const TEventosFormula& eventos, QList<int> filas);
// The rows under a new block number.
void LigarBloque(TEventosFormula& eventos, QList<int> filas);
// Exactly one row, and it is linked.
bool PuedeDesligar(const TEventosFormula& eventos, const QList<int>& filas);
// Every row of the row's block leaves it.
void DesligarBloque(TEventosFormula& eventos, int fila);
// The rows of the row's block in list order (the row alone when it is not linked).
QList<int> FilasDelBloque(const TEventosFormula& eventos, int fila);

// Songs, talk-overs, "@TEMPERATURA" and "@HORA..." commands may be talk-overs.
bool PisadorPermitido(const TEventosFormula& eventos, int fila);
// Switches the row's talk-over: on, the row is linked with the row above it (unless it is the
// first row or already linked); off, its type comes back from its table and its block is undone.
void AlternarPisador(TEventosFormula& eventos, int fila);

// Moves the row (its whole block when linked) to `destino`, the row it was dropped on (the list's
// size: to the end); returns the first and last rows of the moved run.
std::pair<int, int> MoverFilas(TEventosFormula& eventos, int origen, int destino);
// Appends a copy of the row outside any block; returns the new row.
int DuplicarRenglon(TEventosFormula& eventos, int fila);
// Removes the rows (any order, repeats ignored).
void EliminarRenglones(TEventosFormula& eventos, QList<int> filas);

// ---- Drops on the event list
// The operator of a combining drop: Ctrl gives AND, Shift OR, Alt AND NOT (the keypad's minus
// cannot be read while dragging, so AND NOT is Alt). A modifier and the combined event combine
// alike.
enum class TAccionSoltar { Ninguna, Insertar, Agregar, Combinar, Mover };
struct TSoltar
{
    TAccionSoltar accion = TAccionSoltar::Ninguna;
    int fila = -1; // insert before / combine with / move onto
    TOperadorCombinado operador = TOperadorCombinado::Y;
    bool operator==(const TSoltar&) const = default;
};
struct TTeclasSoltar
{
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
};
// Whether an event may go in before the row (-1: past the rows): not inside a linked block, only
// before its first row.
bool InsercionPermitida(const TEventosFormula& eventos, int fila);
// Whether the event list accepts a drag of that kind over the row (-1: past the rows).
// `arrastrada` is the row a local drag started on; `combinados` the rows of the combined list.
bool SoltarPermitido(const TEventosFormula& eventos, const QString& tipo, int fila, int arrastrada,
                     int combinados);
// What a drop does.
TSoltar DecidirSoltar(const TEventosFormula& eventos, const QString& tipo, int fila,
                      TTeclasSoltar teclas, int arrastrada, int combinados);

// ---- Views
// The hour clock: one segment per row (the event text, whole seconds, its colour or white).
TReloj RelojDeEventos(const TEventosFormula& eventos);

struct TFilaProporcional
{
    QString descripcion;
    int cantidad = 0;
    double duracion = 0; // days
    quint32 color = clBlanco;
};
// The rows grouped by category (or event text), largest total duration first; when every row is
// white the groups take the palette's colours in turn.
QList<TFilaProporcional> VistaProporcional(const TEventosFormula& eventos);
// The colour of a block mark (by block number).
quint32 ColorDeBloque(int ligado);
