#pragma once

#include "CondicionesFormula.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

// Modifiers as the formula editor's lists hand them over, and stored rows as text, for the tests
// of formulas and rules.

inline TModificador Mod(const QString& tipo, int id = -1, const QString& nombre = {})
{
    TModificador m;
    m.tipo = tipo;
    m.id = id;
    m.nombre = nombre;
    return m;
}

inline TModificador Comando(const QString& comando, const QString& tipo, const QString& parametro)
{
    TModificador m = Mod(QStringLiteral("COMANDO"));
    m.comando = comando;
    m.tipoParametro = tipo;
    m.parametro = parametro;
    return m;
}

// Each row of the query as its columns joined by "|".
inline QStringList FilasComoTexto(const QSqlDatabase& db, const QString& sql)
{
    QStringList r;
    QSqlQuery q(db);
    q.exec(sql);
    while (q.next()) {
        QStringList c;
        for (int i = 0; i < q.record().count(); ++i)
            c << q.value(i).toString();
        r << c.join(QLatin1Char('|'));
    }
    return r;
}
