#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TZConnection;

// Who runs the scheduling: the user (ID and name) and this computer.
struct TIdentidadProgramacion {
    int idUsuario = 0;
    QString nombreUsuario;
    QString ip;
    QString mac;
};

// The database services the scheduling engine still keeps for itself on its session: the
// per-category candidate tables and their rotation bookkeeping, process locks, unscheduling
// and category shuffling.
class TServiciosProgramacion
{
public:
    TServiciosProgramacion(TZConnection* sesion, TIdentidadProgramacion identidad,
                           bool depuracion);
    ~TServiciosProgramacion();

    // The candidate table of a category (0 or less: all) at a date and hour; reused while its
    // name does not change.
    QString TablaAudioDisponibleCategoria(int categoria, int hora, bool agrupar, const QDate& fecha);
    // Drops the remembered candidate table (after a shuffle its order is stale).
    void OlvidarTablaAudioDisponible();
    void ActualizarLastUsedDeAudioyAudiosDisponibles(qint64 idFila, int categoria, bool agrupar,
                                                     int hora, const QDate& fecha, qint64 edad,
                                                     const QDateTime& lastUsed);
    bool AgruparInterpretes(int categoria);

    // Process locks.
    bool ProcesoBloqueado(const QString& proceso, const QString& extra, QString* usuario,
                          QString* ip);
    void BloquearProceso(const QString& proceso, const QString& extra);
    void DesbloquearProceso(const QString& proceso, const QString& extra);

    // Unschedules a date, or it and every later date when the user says so. Refuses (false,
    // with the message in `error`) when another user or computer holds the lock of one of
    // those dates; then nothing changes.
    bool DesprogramarFecha(const QDate& fecha, const std::function<bool(const QString&)>& preguntar,
                           const std::function<void(const QString&, const QString&, int)>& actividad,
                           QString* error);

    // Gives every song, package and (for a category that rotates by artist) artist of the
    // category a new random order. `aleatorio(n)` draws uniformly below n.
    void BarajarCategoria(int categoria, const std::function<int(int)>& aleatorio);

    static QString NombreCortoDelDia(const QDate& fecha);

private:
    QString ListaColumnasAudio(bool sinRotacion);
    QString CrearTablaCandidatos(const QString& nombre);
    void AgregarAudioDeArtistaDisponible(const QString& tabla, int artista, const QString& momento,
                                         const QString& bandera, int categoria);
    void AgregarAudioDePaqueteDisponible(const QString& tabla, int paquete, const QString& momento,
                                         const QString& bandera);
    void AgregarAudioDeGrupoDisponible(const QString& tabla, const QString& rotacion, int tipo,
                                       const QString& grupo, const QString& uniones,
                                       const QString& condicion, const QString& momento,
                                       const QString& bandera);
    void BorrarTablaCandidatos(const QString& nombre);
    QString Temporal() const;

    TZConnection* m_sesion;
    TIdentidadProgramacion m_id;
    bool m_depuracion;
    QStringList m_columnasAudio;
    QString m_ultimaTabla;
    bool m_tablaArchivos = false;
    QHash<QString, bool> m_restringidos; // "categoria|bandera|momento" -> restricted
    QHash<int, bool> m_agrupar;
};
