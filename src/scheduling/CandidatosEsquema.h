#pragma once
// The songs a schema row can take, read in the candidate query's order, and the separation
// checks a candidate must pass against the rows of the day.

#include "FilasTrabajo.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class TZConnection;

// A song the candidate query offers, with what its placement writes.
struct TCandidato
{
    qint64 fila; // row of the candidate table
    int cancion;
    QString clave, titulo;
    double duracion;
    QVariant ritmo, lastUsed, cue, fade, volumen;
    qint64 edad;
    double pisada;
    int archivos;
};

// Reads a candidate query a page at a time, in the query's order: the first acceptable
// candidate is usually near the top. Copies of a candidate (one per sound code, artist and
// category of the joined tables) are walked once.
class TLectorCandidatos
{
public:
    // The first page is short: most rows take one of the first candidates.
    static constexpr int kPrimeraPagina = 20;
    static constexpr int kPagina = 100;

    // `sql` without LIMIT; the pages add it.
    TLectorCandidatos(TZConnection* coneccion, const QString& sql);
    // Candidates given one at a time in order by `siguiente` (none: the last was given).
    explicit TLectorCandidatos(std::function<std::optional<TCandidato>()> siguiente);

    // The candidate at `indice` (from 0), reading pages as needed; nullptr past the last.
    const TCandidato* Candidato(int indice);

private:
    void LeerPagina();

    TZConnection* m_coneccion = nullptr;
    QString m_sql;
    std::function<std::optional<TCandidato>()> m_siguiente;
    QList<TCandidato> m_lista;
    QSet<qint64> m_vistos;
    qint64 m_leidas = 0;
    bool m_fin = false;
};

// Titles compare as the database's collation does: without case, accents or trailing blanks.
QString ClaveDeTitulo(const QString& titulo);

// The titles of the day's rows around a row's air time: every row but the row itself whose air
// time lies within `separacion` of `alAire` (from midnight on). Titles do not change while a
// row's candidates are walked.
class TTitulosCercanos
{
public:
    struct TTitulo
    {
        int hora, posicion;
        qint64 alAire;
    };

    TTitulosCercanos(const QVector<TFilasTrabajo::TFila>& filas, qint64 idFila, qint64 alAire,
                     qint64 separacion);
    // The first row by hour, position and ID with the title; nullptr when none.
    const TTitulo* Buscar(const QString& titulo) const;

private:
    QHash<QString, TTitulo> m_titulos;
};

// Why a candidate was turned down: what of it (`que`: "IDArtista: 7", "Titulo: ...") is on air at
// `otro` (seconds from midnight) in that hour and position, and how far from the row's `alAire`.
QString MotivoDeRechazo(int cancion, const QString& que, int hora, int posicion, qint64 otro,
                        qint64 alAire);

// The first song row by hour and position whose air time lies in [desde, hasta] and whose song
// holds `artista` for separation (`tieneArtista(cancion, artista)`); nullptr when none.
template <class TieneArtista>
const TFilasTrabajo::TFila* FilaConArtistaCerca(const QVector<TFilasTrabajo::TFila>& filas,
                                                int artista, qint64 desde, qint64 hasta,
                                                TieneArtista&& tieneArtista)
{
    for (const TFilasTrabajo::TFila& f : filas) {
        if (!f.audio || !f.idEvento || *f.idEvento <= 0 || !f.alAire || *f.alAire < desde ||
            *f.alAire > hasta)
            continue;
        if (tieneArtista(int(*f.idEvento), artista))
            return &f;
    }
    return nullptr;
}
