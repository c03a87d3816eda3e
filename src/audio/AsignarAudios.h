#pragma once

// Points this system's song files (AudioArchivos) at the playout computer's share, or at a folder
// where the files now lie.

#include "tsmContextoTrabajo.h"

#include <QList>
#include <QString>

class TZConnection;

// One file of the playout catalogue.
struct TArchivoKestro
{
    QString Clave;
    QString Interprete;
    QString Titulo;
    QString Archivo;
    double Duracion = 0;
};

// "SELECT Clave, Interprete, Titulo, Archivo, duracion FROM audio ORDER BY CLAVE".
QString SQLCatalogoKestroArchivos();
QList<TArchivoKestro> LeerArchivosKestro(TZConnection* kestro);

// Each song whose key is in `archivos` gets those files, in the local folder of the computer's
// share "audio", as its only AudioArchivos rows, and the largest of their durations. Songs whose
// key is missing keep their files and duration. A file name that is not a plain name is left out
// with an error in the context; a song left with no usable file keeps what it had. Returns the
// songs changed.
int AsignarAudiosDeKestro(TZConnection* zel, const QList<TArchivoKestro>& archivos,
                          const QString& computadora, const TContextoTrabajo& contexto);

// The audio extensions looked for ("*.mp3" ...).
QStringList ExtensionesDeAudioAsignables();
// Every AudioArchivos row naming a file of the folder by its exact file name (after "\" or "/",
// or the whole value) takes the file's full path. Raises EInOutError "No se encuentra el
// directorio seleccionado." when the folder does not exist. Returns the rows changed.
int CambiarRutaDeAudios(TZConnection* zel, const QString& carpeta, bool subcarpetas,
                        const TContextoTrabajo& contexto);
