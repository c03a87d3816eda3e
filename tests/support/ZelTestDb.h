#pragma once

#include "ZelTestImpresion.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>

class TZConnection;

// A scratch database on the test server for each test: created empty in SetUp, dropped in
// TearDown. Tests run in parallel processes, so names carry the process ID and a counter.
class ZelDbTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The scratch database's name (lower case).
    const QString& NombreBD() const { return m_nombreBD; }
    // A plain Qt connection to the scratch database, with the program's session settings.
    QSqlDatabase Db() const;
    // Runs a statement on Db(); fails the test on error.
    void Sql(const QString& sql);
    // First column of the first row of a query on Db() (invalid when no row).
    QVariant Valor(const QString& sql);
    // Every row of a query on Db(), its columns joined by "|" (NULL as "NULL").
    QStringList FilasSQL(const QString& sql);

    // The actions of the activity log of the scratch database, in their order.
    QStringList Actividad();

    // Another scratch database dropped with this one (for catalogue/playout stand-ins).
    QString CrearOtraBD(const QString& sufijo);

    // The program's own connection (TZConnection) to the scratch database, connected on first
    // use and freed in TearDown.
    TZConnection* Coneccion();

private:
    QString m_nombreBD;
    QString m_conexion;
    QStringList m_otras;
    std::shared_ptr<TZConnection> m_coneccion;
};

// Drops a database of the test server, removing files the server left in its folder.
void BorrarBDPrueba(const QString& nombre);

// Points the program's connection at database `bd` of the test server (not connected yet).
void PrepararConeccionPrueba(TZConnection& coneccion, const QString& bd);
// Another program connection to database `bd` of the test server, connected: what another copy
// of the program would have.
std::unique_ptr<TZConnection> OtraConeccionPrueba(const QString& bd);

// How the server drops a program connection's session.
enum class TCorteSesion {
    Kill,          // KILL <its connection ID> from another session
    TiempoDeEspera // its idle time-out (wait_timeout) runs out
};
// The server ends the connection's session; returns once the server has let it go. The
// connection itself is not told (it still looks open, as after a night of idleness).
void CortarSesionPrueba(TZConnection& coneccion, TCorteSesion corte = TCorteSesion::Kill);
// The server's ID of the connection's session.
qint64 IdDeSesionPrueba(TZConnection& coneccion);
// Whether the server still runs the session with that ID.
bool SesionVivaPrueba(qint64 id);

// Opens a Qt connection with the program's session settings; `bd` may be empty.
QSqlDatabase AbrirConexionPrueba(const QString& nombreConexion, const QString& bd);
