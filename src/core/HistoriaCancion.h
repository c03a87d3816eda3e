#pragma once

// A song's plays over a range of days: one row per scheduled date, one column per hour. In each
// hour, 2 when the song itself was scheduled, 1 when a song sharing one of its separating artists
// was, 0 otherwise; with the counts and the matching rows' texts.

#include <QDate>
#include <QString>

class TZConnection;

class THistoriaCancion
{
public:
    explicit THistoriaCancion(TZConnection* coneccion = nullptr)
        : m_coneccion(coneccion)
    {}
    void AsignarConeccion(TZConnection* coneccion) { m_coneccion = coneccion; }

    // A known song over `dias` days up to `ultima`.
    void MostrarCancion(int idCancion, int dias, const QDate& ultima);
    // The last date the song is scheduled; `hoy` when it is scheduled on none.
    QDate UltimaFechaProgramada(int idCancion, const QDate& hoy) const;
    // The song of the row scheduled at that date, hour and position (its key when it has no
    // song ID, as playout commands and catalogue audio).
    void MostrarDeProgramacion(int hora, int posicion, int dias, const QDate& ultima);

    int IDCancion() const { return m_idCancion; }
    const QString& Clave() const { return m_clave; }
    QDate PrimeraFecha() const { return m_ultima.addDays(-(m_dias - 1)); }
    const QDate& UltimaFecha() const { return m_ultima; }
    int Dias() const { return m_dias; }

    // The comma list of the song's separating artists ("-1" when none or unknown).
    QString IDsInterpretes() const;
    // The history query (reads the separating artists).
    QString SQL() const;

    // The hint map of the grid: each T column shows its hour's C text.
    static QString MapaDePistas();
    // "00" .. "23".
    static QString Hora(int hora);

private:
    QString CondicionMismaCancion() const;

    TZConnection* m_coneccion;
    int m_idCancion = -1;
    QString m_clave;
    QDate m_ultima;
    int m_dias = 0;
};
