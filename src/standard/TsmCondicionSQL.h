#pragma once

// Stored conditions: SQL boolean expressions kept in the data (a formula's events and its global
// condition) that the program runs as written inside statements of its own. Running them is
// their job; what they may not do is reach past the connection's own database: name another
// database or a system schema, read or write the server's files, or end the statement to send
// another.

#include "tsmExcepciones.h"

#include <QString>
#include <QStringList>

class TZConnection;

// A condition that may not run; the message names the condition, where it is and why.
ZEL_EXCEPTION_CLASS(ECondicionNoPermitida, Exception)

// The schemas of the server itself, never this program's data.
const QStringList& EsquemasDelSistemaSQL();

// Why the condition may not run (empty when it may): one Spanish sentence per reason.
// `basesAjenas` are the server's databases other than the connection's own (system schemas are
// refused whether listed or not); names compare without regard to case.
QStringList RazonesCondicionSQL(const QString& condicion, const QStringList& basesAjenas);

// Checks conditions against the databases of a connection's server, read once on first use.
class TRevisorCondicionesSQL
{
public:
    explicit TRevisorCondicionesSQL(TZConnection* coneccion);

    QStringList Razones(const QString& condicion);
    // Raises ECondicionNoPermitida naming where it is (`donde`: "de la fórmula \"Rock\", evento
    // 3") when the condition may not run.
    void Revisar(const QString& condicion, const QString& donde);
    // The message of that refusal.
    static QString Mensaje(const QString& condicion, const QString& donde,
                           const QStringList& razones);

private:
    const QStringList& BasesAjenas();

    TZConnection* m_coneccion;
    bool m_leidas = false;
    QStringList m_bases;
};
