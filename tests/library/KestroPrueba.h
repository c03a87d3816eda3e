#pragma once

#include <QString>

#include <memory>

class TZConnection;

// A stand-in playout computer for the song tests: its database (the tables this program reads and
// writes) and its audio share, mapped through the INI file's RECURSOS section.
struct TKestroPrueba
{
    // `bd` is an empty scratch database; the folders go below the tests' folder.
    explicit TKestroPrueba(const QString& bd);
    ~TKestroPrueba();

    QString bd, host, compartida, local, paquetes;
    std::unique_ptr<TZConnection> conexion;
};
