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

// The database services the scheduling engine still keeps for itself on its session: process
// locks under the run's identity, unscheduling with the run's question and activity callbacks.
class TServiciosProgramacion
{
public:
    TServiciosProgramacion(TZConnection* sesion, TIdentidadProgramacion identidad);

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

private:
    TZConnection* m_sesion;
    TIdentidadProgramacion m_id;
};
