/*
 * Edits a formula's event rows. It links runs of consecutive rows into blocks that share a
 * positive `ligado` number, toggles talk-over, and moves, duplicates and deletes rows. It also
 * decides what a drop does and derives the clock and proportional views. Block numbers are only
 * compared for equality: a new block takes one more than the highest in use, and 0 or less means
 * unlinked. Moves and drops treat a block as a unit, through FilasDelBloque and
 * InsercionPermitida.
 */
#include "OperacionesFormula.h"

#include <algorithm>
#include <cmath>

namespace {

bool EsTabla(const QString& tabla, const char* nombre)
{
    return tabla.compare(QLatin1String(nombre), Qt::CaseInsensitive) == 0;
}

bool Valida(const TEventosFormula& eventos, int fila)
{
    return fila >= 0 && fila < eventos.size();
}

// Whole seconds of a duration in days (a hair added so that 30 s stored as days stays 30).
int Segundos(double dias)
{
    // Negative durations count as 0. Example: 30 s stored as 30/86400 days can multiply back to
    // 29.99999…, and the 1e-6 keeps floor at 30.
    return int(std::floor(std::max(dias, 0.0) * 86400.0 + 1e-6));
}

QList<int> Ordenadas(QList<int> filas)
{
    // Example: {4, 2, 4} becomes {2, 4}.
    std::sort(filas.begin(), filas.end());
    filas.erase(std::unique(filas.begin(), filas.end()), filas.end());
    return filas;
}

} // namespace

int MaximoLigado(const TEventosFormula& eventos)
{
    int maximo = 0;
    for (const TEventoEditor& e : eventos)
        maximo = std::max(maximo, e.ligado);
    return maximo;
}

bool PuedeLigar(const TEventosFormula& eventos, QList<int> filas)
{
    // Rows are deduplicated first, so {3, 3, 4} counts as two rows.
    filas = Ordenadas(filas);
    if (filas.size() < 2 || !Valida(eventos, filas.first()) || !Valida(eventos, filas.last()))
        return false;
    // The rows must be contiguous: {3, 5} fails, while {3, 4, 5} passes when none of them is
    // already linked.
    if (filas.last() - filas.first() + 1 != filas.size())
        return false;
    return std::none_of(filas.begin(), filas.end(), [&](int f) { return eventos[f].ligado > 0; });
}

void LigarBloque(TEventosFormula& eventos, QList<int> filas)
{
    if (!PuedeLigar(eventos, filas))
        return;
    // One above the highest number in use, so it never equals an existing block.
    const int bloque = MaximoLigado(eventos) + 1;
    for (int f : filas)
        eventos[f].ligado = bloque;
}

bool PuedeDesligar(const TEventosFormula& eventos, const QList<int>& filas)
{
    return filas.size() == 1 && Valida(eventos, filas.first()) && eventos[filas.first()].ligado > 0;
}

void DesligarBloque(TEventosFormula& eventos, int fila)
{
    if (!Valida(eventos, fila) || eventos[fila].ligado <= 0)
        return;
    // Every row with this number is cleared, wherever it sits in the list.
    const int bloque = eventos[fila].ligado;
    for (TEventoEditor& e : eventos)
        if (e.ligado == bloque)
            e.ligado = 0;
}

QList<int> FilasDelBloque(const TEventosFormula& eventos, int fila)
{
    if (!Valida(eventos, fila))
        return {};
    // An unlinked row is a block of its own; the rows come back in list order.
    if (eventos[fila].ligado <= 0)
        return {fila};
    QList<int> r;
    for (int i = 0; i < eventos.size(); ++i)
        if (eventos[i].ligado == eventos[fila].ligado)
            r << i;
    return r;
}

bool PisadorPermitido(const TEventosFormula& eventos, int fila)
{
    if (!Valida(eventos, fila))
        return false;
    const TEventoEditor& e = eventos[fila];
    // Types 0 and 3 are always allowed; type 2 only for "@TEMPERATURA" or events beginning with
    // "@HORA".
    if (e.tipo == 0 || e.tipo == 3)
        return true;
    return e.tipo == 2 && (e.evento == QLatin1String("@TEMPERATURA") ||
                           e.evento.startsWith(QLatin1String("@HORA")));
}

void AlternarPisador(TEventosFormula& eventos, int fila)
{
    if (!PisadorPermitido(eventos, fila))
        return;
    TEventoEditor& e = eventos[fila];
    // Turning talk-over off restores the type from the table: audio gives 0, comandos 2 and textos
    // 1, and any other table keeps 3. The whole block is then unlinked.
    if (e.esPisador == 1) {
        e.esPisador = 0;
        if (EsTabla(e.tabla, "audio"))
            e.tipo = 0;
        else if (EsTabla(e.tabla, "comandos"))
            e.tipo = 2;
        else if (EsTabla(e.tabla, "textos"))
            e.tipo = 1;
        DesligarBloque(eventos, fila);
        return;
    }
    e.esPisador = 1;
    e.tipo = 3;
    // A talk-over plays over the end of the event before it.
    if (e.ligado == 0 && fila > 0) {
        const int bloque = MaximoLigado(eventos) + 1;
        eventos[fila].ligado = bloque;
        eventos[fila - 1].ligado = bloque;
    }
}

std::pair<int, int> MoverFilas(TEventosFormula& eventos, int origen, int destino)
{
    // Example: with six rows, a block at rows 1–2 and destino 5, the four remaining rows shift
    // destino to 3. The block lands at 3–4, just before the old row 5, and {3, 4} is returned. Bad
    // input returns {-1, -1}.
    const QList<int> moviles = FilasDelBloque(eventos, origen);
    if (moviles.isEmpty() || destino < 0 || destino > eventos.size())
        return {-1, -1};
    TEventosFormula movidas;
    for (int f : moviles)
        movidas << eventos[f];
    // Removed from the back, so the indexes still to remove stay valid.
    for (auto it = moviles.crbegin(); it != moviles.crend(); ++it)
        eventos.removeAt(*it);
    if (origen < destino)
        destino -= int(moviles.size());
    destino = std::clamp(destino, 0, int(eventos.size()));
    for (int i = 0; i < movidas.size(); ++i)
        eventos.insert(destino + i, movidas[i]);
    return {destino, destino + int(movidas.size()) - 1};
}

int DuplicarRenglon(TEventosFormula& eventos, int fila)
{
    if (!Valida(eventos, fila))
        return -1;
    TEventoEditor copia = eventos[fila];
    // The copy goes to the end unlinked, so it never joins the source block.
    copia.ligado = 0;
    eventos << copia;
    return int(eventos.size()) - 1;
}

void EliminarRenglones(TEventosFormula& eventos, QList<int> filas)
{
    filas = Ordenadas(filas);
    // Deleted from the highest index down, and out-of-range rows are skipped. Rows left behind in
    // a partly deleted block keep their number.
    for (auto it = filas.crbegin(); it != filas.crend(); ++it)
        if (Valida(eventos, *it))
            eventos.removeAt(*it);
}

bool InsercionPermitida(const TEventosFormula& eventos, int fila)
{
    // An out-of-range row (the end of the list) always accepts an insert; inside a block, only its
    // first row does.
    return !Valida(eventos, fila) || FilasDelBloque(eventos, fila).first() == fila;
}

bool SoltarPermitido(const TEventosFormula& eventos, const QString& tipo, int fila, int arrastrada,
                     int combinados)
{
    if (tipo.isEmpty() || tipo == QLatin1String("NINGUNO"))
        return false;
    if (tipo == QLatin1String("COMBINADO") && combinados == 0)
        return false;
    // Only a block's first row takes a drop.
    if (!InsercionPermitida(eventos, fila))
        return false;
    if (Valida(eventos, fila) && tipo == QLatin1String("LOCAL") && fila == arrastrada)
        return false;
    return true;
}

TSoltar DecidirSoltar(const TEventosFormula& eventos, const QString& tipo, int fila,
                      TTeclasSoltar teclas, int arrastrada, int combinados)
{
    // A row out of range is treated as -1, a drop past the last row.
    if (!Valida(eventos, fila))
        fila = -1;
    if (!SoltarPermitido(eventos, tipo, fila, arrastrada, combinados))
        return {};
    if (tipo == QLatin1String("LOCAL")) {
        if (!Valida(eventos, arrastrada))
            return {};
        // A local drag moves to the target row, or to the list's size (the end) when dropped past
        // the rows.
        return {TAccionSoltar::Mover, fila < 0 ? int(eventos.size()) : fila};
    }
    // Ctrl takes priority over Shift, and Shift over Alt. Combining needs a target row, so a
    // combining drop past the rows does nothing.
    const bool combinar = teclas.ctrl || teclas.shift || teclas.alt;
    if (combinar) {
        if (fila < 0)
            return {};
        const TOperadorCombinado op = teclas.ctrl    ? TOperadorCombinado::Y
                                      : teclas.shift ? TOperadorCombinado::O
                                                     : TOperadorCombinado::YNo;
        return {TAccionSoltar::Combinar, fila, op};
    }
    if (fila < 0)
        return {TAccionSoltar::Agregar, -1};
    return {TAccionSoltar::Insertar, fila};
}

TReloj RelojDeEventos(const TEventosFormula& eventos)
{
    TReloj reloj;
    for (const TEventoEditor& e : eventos)
        reloj.append(
            {e.evento, Segundos(e.duracion), e.color < 0 ? clBlanco : quint32(e.color), false});
    return reloj;
}

QList<TFilaProporcional> VistaProporcional(const TEventosFormula& eventos)
{
    static const quint32 paleta[] = {15079755, 3978315,  16769305, 4416472,  16089649, 9510580,
                                     4379892,  15741670, 12578629, 16432852, 4626832,  14466815,
                                     10117924, 16775880, 8388608,  11206595, 8421376,  16767153,
                                     117,      11119017, 16777215, 0};
    QList<TFilaProporcional> filas;
    bool todasBlancas = true;
    for (const TEventoEditor& e : eventos) {
        // Rows are grouped by category when they have one, otherwise by event name, ignoring case.
        // Each group keeps the colour of its first row.
        const QString clave = e.idCategoria > 0 ? e.categoria : e.evento;
        const quint32 color = e.color < 0 ? clBlanco : quint32(e.color);
        todasBlancas = todasBlancas && color == clBlanco;
        auto it = std::find_if(filas.begin(), filas.end(), [&](const TFilaProporcional& f) {
            return f.descripcion.compare(clave, Qt::CaseInsensitive) == 0;
        });
        if (it != filas.end()) {
            ++it->cantidad;
            it->duracion += e.duracion;
        } else {
            filas.append({clave, 1, e.duracion, color});
        }
    }
    // Groups are ordered by whole seconds, longest first, then by count; the sort is stable, so
    // full ties keep their first-seen order.
    std::stable_sort(filas.begin(), filas.end(),
                     [](const TFilaProporcional& a, const TFilaProporcional& b) {
                         const int sa = Segundos(a.duracion), sb = Segundos(b.duracion);
                         if (sa != sb)
                             return sa > sb;
                         return a.cantidad > b.cantidad;
                     });
    // Only when every row is white do the groups get palette colours by rank, cycling when there
    // are more groups than entries.
    if (todasBlancas)
        for (int i = 0; i < filas.size(); ++i)
            filas[i].color = paleta[i % std::size(paleta)];
    return filas;
}

quint32 ColorDeBloque(int ligado)
{
    static const quint32 colores[] = {10637150, 4325790, 4419060, 9167102,  10804651,
                                      14387250, 5193429, 6401789, 10024422, 10863206};
    // The absolute value taken modulo 10 picks the colour, so blocks 3 and 13 share a colour.
    return colores[std::abs(ligado) % 10];
}
