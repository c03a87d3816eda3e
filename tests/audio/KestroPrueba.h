#pragma once

#include <QString>

#include <memory>

class TZConnection;

// A stand-in for a playout computer on the test server: its database (the tables this program
// reads and writes) and its audio share, a folder mapped through the INI file's RECURSOS section
// as "\\<host>\Audio", or mounted under the INI file's RAIZ as <RAIZ>/<host>/<montadaComo>.
struct TKestroPrueba
{
    // `bd` is an empty scratch database of the test server; `conTexto` adds the column Texto.
    void Crear(const QString& bd, bool conTexto = true, const QString& montadaComo = {});
    // First column of the first row (invalid when no row).
    QVariant Valor(const QString& sql) const;
    void Sql(const QString& sql) const;

    QString bd;
    QString host;
    QString compartida; // the share's folder, ending with "/"
    QString local;      // a folder beside it for local files, ending with "/"
    std::unique_ptr<TZConnection> conexion;
};
