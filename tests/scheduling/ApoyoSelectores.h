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

// A playout catalogue in a database of its own (`bd`): its Audio table with four rows, K2 in two
// versions and K3 with quotes in its title and tab.
inline QStringList SentenciasCatalogoKestro(const QString& bd)
{
    return {QStringLiteral("CREATE TABLE %1.Audio (ID int auto_increment primary key, Clave "
                           "varchar(30), Interprete varchar(200), Titulo varchar(200), Duracion "
                           "double, TabKestro varchar(20), Archivo varchar(255))")
                .arg(bd),
            QStringLiteral("INSERT INTO %1.Audio (Clave, Interprete, Titulo, Duracion, TabKestro, "
                           "Archivo) VALUES ('K2', 'Ana', 'Luna', 200, 'MUSICA', 'k2.mp3'), "
                           "('K2', 'Ana', 'Luna', 201, 'MUSICA', 'k2b.mp3'), ('K1', 'Beto', 'Sol', "
                           "95.5, 'SPOTS', 'k1.mp3'), ('K3', 'Eva', 'O''Mar', 30, 'ID''S', "
                           "'k3.mp3')")
                .arg(bd)};
}

// The broadcaster's playout settings pointing at that catalogue on `servidor`, showing `tabs`
// (null: every tab).
inline QStringList SentenciasConfigKestro(const QString& servidor, const QString& bd,
                                          const QString& tabs = {})
{
    return {QStringLiteral("DELETE FROM configzelkestro"),
            QStringLiteral("INSERT INTO configzelkestro (ENVIARCOMPUTADORA, ENVIARDB, TABSKESTRO) "
                           "VALUES (%1, %2, %3)")
                .arg(TextoSQL(servidor), TextoSQL(bd),
                     tabs.isNull() ? QStringLiteral("NULL") : TextoSQL(tabs))};
}
