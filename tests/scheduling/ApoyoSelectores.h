#pragma once

// Schedule rows for the history and chooser tests.

#include "TsmStrings.h"
#include "ZelDmPrueba.h"

#include <QDate>
#include <QString>

inline QString FilaProgramacion(const QDate& fecha, int hora, int posicion, int cancion,
                                const QString& clave, const QString& titulo,
                                const QString& tabla = QStringLiteral("audio"))
{
    return QStringLiteral("INSERT INTO Programaciones (Fecha, Hora, Posicion, ID_Cancion, Clave, "
                          "Titulo, Tabla, EsVestidura, AlAire) VALUES ('%1', %2, %3, %4, %5, "
                          "%6, %7, 0, '%8')")
        .arg(fecha.toString(Qt::ISODate))
        .arg(hora)
        .arg(posicion)
        .arg(cancion)
        .arg(TextoSQL(clave), TextoSQL(titulo), TextoSQL(tabla),
             QStringLiteral("%1:%2:00")
                 .arg(hora, 2, 10, QLatin1Char('0'))
                 .arg(posicion / 100, 2, 10, QLatin1Char('0')));
}
