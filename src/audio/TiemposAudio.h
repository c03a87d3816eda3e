#pragma once

// Durations, cue points and waveforms of many files written back to their table, and the files
// normalised: the work of the find-times window.

#include "tsmContextoTrabajo.h"

#include <QList>
#include <QString>

class TDialogos;
class TZConnection;
struct TMedicionTiempos;

struct TOpcionesTiempos
{
    bool Duracion = false;
    bool Cue = true;
    bool Onda = true;
    bool Normalizar = false;

    bool Alguna() const { return Duracion || Cue || Onda || Normalizar; }
};

// One row to process: the key it belongs to, the value of the key column and where the file is.
struct TFilaTiempos
{
    QString Clave;
    QString Archivo;
    QString ArchivoUbicacion;
};

class TProcesoTiempos
{
public:
    TZConnection* Conexion = nullptr;
    QString Tabla;
    QString ColumnaClave = QStringLiteral("Archivo");
    QString ColumnaDuracion = QStringLiteral("Duracion");
    QString ColumnaCue = QStringLiteral("Cue");
    QString ColumnaOnda = QStringLiteral("Wave");
    // Run after a duration is stored, with the row's key quoted in place of its "%s".
    QString SQLDuracion;
    int UmbralCue = 4000;

    // Each row in order under a progress level of the context (the files are analysed several
    // at once, the rows written one by one). A missing file, a waveform that
    // cannot be taken in full (the row is then left untouched) and a failed normalisation each
    // add an error to the context and the run goes on. Raises EAbort when stopped, Exception
    // "No se ha seleccionado que se está buscando." without options. Returns the rows written.
    int Procesar(const QList<TFilaTiempos>& filas, const TOpcionesTiempos& opciones,
                 const TContextoTrabajo& contexto) const;

    // The duration format with the key in place of "%s" (quoted through TextoSQL).
    QString SQLDuracionDe(const QString& clave) const;

private:
    bool Escribir(const TFilaTiempos& fila, const TMedicionTiempos& m,
                  const TOpcionesTiempos& opciones, const TContextoTrabajo& contexto) const;
};

// The program's list of song files (Clave, Interprete, Titulo, Categoria, Archivo,
// ArchivoUbicacion, Cue, Duracion; the files first), on table "audioarchivos", and the update of a
// song's duration from its files run after each one.
QString SQLArchivosDeCanciones();
QString SQLDuracionDeCanciones();

// The find-times window's work: the options checked, the chosen rows processed and what went
// wrong shown at the end.
class TFlujoTiempos
{
public:
    explicit TFlujoTiempos(TDialogos& dialogos);

    TProcesoTiempos proceso;

    // False after saying "No se ha seleccionado que se está buscando." when no option is ticked.
    bool OpcionesValidas(const TOpcionesTiempos& opciones) const;
    // The rows processed (TProcesoTiempos::Procesar); a stop ends the run quietly and any other
    // failure that ends it joins the errors gathered in the context. Returns the rows written.
    int Procesar(const QList<TFilaTiempos>& filas, const TOpcionesTiempos& opciones,
                 const TContextoTrabajo& contexto) const;
    // The errors gathered, under "Se produjeron los siguientes errores:".
    void MostrarErrores(const TContextoTrabajo& contexto) const;

private:
    TDialogos& m_dialogos;
};
