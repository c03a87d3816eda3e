#pragma once

#include <QList>
#include <QString>

#include <functional>

class TZConnection;

// How many songs of the library a formula's song event can choose from, and their average
// duration: the songs of the event's category (none: every category) that meet the event's own
// condition, each song once.

// What one event asks.
struct TConsultaConteo
{
    int categoria = 0; // 0 or less: any category
    QString condicion; // the event's condition, as stored; empty: none
    bool operator==(const TConsultaConteo&) const = default;
};

struct TConteoEvento
{
    bool contado = false; // false: not reached (the count was stopped)
    int canciones = 0;
    double segundos = 0; // average duration; 0 when no song matched
};

// A condition that reaches past the connection's database (TsmCondicionSQL.h) raises
// ECondicionNoPermitida before any statement runs.

// One event with one statement of its own.
TConteoEvento ContarCancionesDeEvento(TZConnection* coneccion, const TConsultaConteo& consulta);

// Many events with a few statements (one per set of link tables the conditions name), each
// distinct query counted once; the same numbers as counting each one alone. Results in the order
// of `consultas`. `avance` is told how many queries are done after each statement and returns
// false to stop (the rest then comes back not counted). A failing statement raises the database's
// error.
QList<TConteoEvento> ContarCancionesDeEventos(TZConnection* coneccion,
                                              const QList<TConsultaConteo>& consultas,
                                              const std::function<bool(int hechas)>& avance = {});

// The same numbers on a few connections of their own (the server, database and account of
// `coneccion`), several statements at once, one per category with a condition. `avance` is told
// as above, in the order of the statements. While it waits, `seguir` is asked now and then; false
// stops at once: the running statements are stopped on the server (KILL QUERY from `coneccion`)
// and what they would have given comes back not counted. Without a connection of its own, a
// statement runs on `coneccion`. A failing statement raises its error.
QList<TConteoEvento> ContarCancionesDeEventosEnHilos(TZConnection* coneccion,
                                                     const QList<TConsultaConteo>& consultas,
                                                     const std::function<bool(int hechas)>& avance,
                                                     const std::function<bool()>& seguir);
