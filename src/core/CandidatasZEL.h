#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>

class TZConnection;

// The scheduling engine's candidate tables: one per (category, grouping) kept on each session
// and brought to the date and hour asked for and to the picks made since, instead of being
// built again. Every call takes the session it works on; nullptr means the default session
// given at construction. Tables are temporary tables of their session (ordinary tables in
// debug mode); a session that ends takes its tables with it and is forgotten here.
class TCacheCandidatas
{
public:
    explicit TCacheCandidatas(TZConnection* predeterminada);
    ~TCacheCandidatas();
    TCacheCandidatas(const TCacheCandidatas&) = delete;
    TCacheCandidatas& operator=(const TCacheCandidatas&) = delete;

    // The candidate table of a category (0 or less: all songs) at a date and hour, built or
    // brought up to date; returns its name. Candidate tables carry the index IDXRotacion
    // (lastused, edad, ID), the engine's order.
    QString Tabla(TZConnection* coneccion, int categoria, int hora, bool agrupar,
                  const QDate& fecha);
    // Whether some song of the category (of the library, for 0 or less) is not schedulable at
    // that date and hour.
    bool HayRestringidos(TZConnection* coneccion, int categoria, const QDate& fecha, int hora);
    // Adds the artist's (package's) least recently used schedulable song as one row of `tabla`.
    // Empty `select` and `columnas` are filled with the song columns the row takes.
    void AgregarArtista(TZConnection* coneccion, const QString& tabla, int artista, QString& select,
                        QString& columnas, const QDateTime& momento, const QString& campoBandera,
                        int categoria);
    void AgregarPaquete(TZConnection* coneccion, const QString& tabla, int paquete, QString& select,
                        QString& columnas, const QDateTime& momento, const QString& campoBandera);
    // Bookkeeping after the engine picked candidate row `idFila` of the table handed out last:
    // the song's (and its package's or artist's) new rotation, in memory; the library and the
    // table take it at once unless the rotation is deferred on the session.
    void AnotarEleccion(TZConnection* coneccion, int idFila, int categoria, bool agrupar, int hora,
                        const QDate& fecha, qint64 edad, const QDateTime& lastUsed);

    // While deferred (a scheduling run on the session), picks change the rotation in memory
    // only: the candidate tables take it when handed out, the library at GuardarRotacion. What
    // is not written yet goes with Olvidar.
    void DiferirRotacion(TZConnection* coneccion, bool diferir);
    // Writes the rotation changed by picks and not yet in the library (a few statements per
    // table, noted by a scheduling run like every change of rotation).
    void GuardarRotacion(TZConnection* coneccion);

    // The candidate table handed out last on a session (empty when none).
    QString Ultima(TZConnection* coneccion) const;
    // Drops a session's candidate tables and forgets them.
    void Olvidar(TZConnection* coneccion);
    // Every candidate table becomes stale (rotation or library changed outside the bookkeeping).
    void Invalidar();
    // Drops the candidate tables of every session still connected and forgets them all.
    void OlvidarTodas();

private:
    struct TSesion;
    TSesion& Datos(TZConnection* s);
    TZConnection* Sesion(TZConnection* coneccion) const;
    bool AgrupaPorArtista(TZConnection* s, int categoria);
    QString CrearTabla(TZConnection* s, const QString& nombre);
    void PrepararArchivos(TZConnection* s);
    void InsertarUnoPorGrupo(TZConnection* s, const QString& tabla, int tipo,
                             const QString& condicion, const QDateTime& momento,
                             const QString& bandera);
    // The library's songs, categories, packages, artists and rotation, read once per session
    // (the rotation again after Invalidar).
    void LeerBiblioteca(TZConnection* s);
    // Brings the live table `clave` to the rows it should hold at its moment: only rows that
    // differ are written.
    void Sincronizar(TZConnection* s, const QString& clave);
    void LeerRestringibles(TZConnection* s);
    QString NombreTabla(TZConnection* s, int categoria, int hora, bool agrupar, const QDate& fecha,
                        bool& agrupa);

    TZConnection* m_predeterminada;
    QHash<TZConnection*, std::shared_ptr<TSesion>> m_sesiones;
    QSet<TZConnection*> m_diferidas;
    quint64 m_generacion = 1;
};

// Candidate-table definition helpers.
QString QuitarComillasDeIdentificador(const QString& texto);
QString QuitarCamposDeDefinicion(const QString& definicion, const QString& nombres);
