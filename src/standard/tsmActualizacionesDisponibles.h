#pragma once

// What the updates window decides: the programs it checks, the files it offers today, the
// announcement of a newer main version and the installation with its messages.

#include "tsmActualizaciones.h"

#include <QDate>
#include <QList>
#include <QString>

class TDialogos;
class TZConnection;

// One row of the window's grid.
struct TFilaActualizacion
{
    QString Archivo;
    QString VersionArchivo;
    QDateTime FechaActualizacion;
    QString VersionLocal;
    QDateTime FechaLocal;
    QString Notas;
};

class TActualizacionesDisponibles
{
public:
    // Its announcements, notices and errors go through `dialogos`.
    explicit TActualizacionesDisponibles(TDialogos& dialogos)
        : m_dialogos(dialogos)
    {}

    void SetConeccion(TZConnection* coneccion) { m_coneccion = coneccion; }
    TZConnection* Coneccion() const { return m_coneccion; }

    // Remembers the program and lists its required files (empty program: this one; -1: its
    // major version).
    void AgregarPrograma(const QString& programa, int version, const TInstalarArchivo& alInstalar);
    const TArchivosActualizacion& Archivos() const { return m_archivos; }

    // Announces, once per version, a newer main version that cannot be installed from here.
    // Returns true when it was announced now.
    bool AvisarVersionMayor();
    // The listed files that may be installed on that date, by file name.
    QList<TFilaActualizacion> Filas(const QDate& fecha) const;
    // The announcement, then the rows of today; with none and decirSiNoHay, "No hay
    // actualizaciones disponibles.". Returns the rows (the window shows itself when any).
    QList<TFilaActualizacion> BuscarActualizaciones(bool decirSiNoHay);

    struct TResultado
    {
        QString Errores;
        bool Reiniciar = false; // the program's own file was replaced
    };
    // Installs the remembered programs' files, logs the activity, shows the errors and the
    // restart notice.
    TResultado Actualizar(const QList<TFilaActualizacion>& listados);

private:
    TDialogos& m_dialogos;
    TZConnection* m_coneccion = nullptr;
    TProgramasVersiones m_programas;
    TArchivosActualizacion m_archivos;
    TValoresTokens m_tokens;
};
