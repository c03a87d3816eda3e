#pragma once

// Points this system's song files (AudioArchivos) at the playout computer's share, or at a folder
// where the files now lie.

#include "tsmContextoTrabajo.h"

#include <QList>
#include <QString>

#include <memory>

class TDialogos;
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

// Why a song's file path cannot be stored whole (empty when it can): longer than
// AudioArchivos.Archivo holds, or with characters the table would store as "?". So stored, the
// song would name a file that does not exist.
QString RazonRutaDeAudioNoGuardable(const QString& archivo);
// Its length part alone: why a song's file path is longer than AudioArchivos.Archivo holds.
QString RazonRutaDeAudioLarga(const QString& archivo);

// Each song whose key is in `archivos` gets those files, named in the computer's share
// "\\computer\audio\" (the Windows name every computer finds), as its only AudioArchivos rows,
// and the largest of their durations. Songs whose key is missing keep their files and duration.
// A file name that is not a plain name, or a path that cannot be stored whole
// (RazonRutaDeAudioNoGuardable), is left out with an error in the context; a song left with no
// usable file keeps what it had and is not counted. Returns the songs changed.
int AsignarAudiosDeKestro(TZConnection* zel, const QList<TArchivoKestro>& archivos,
                          const QString& computadora, const TContextoTrabajo& contexto);

// The audio extensions looked for ("*.mp3" ...).
QStringList ExtensionesDeAudioAsignables();
// Every AudioArchivos row naming a file of the folder by its exact file name (after "\" or "/",
// or the whole value) takes the file's full path under the folder's Windows name
// (RutaParaGuardar): the share's path as typed, or the share the folder lies in; else the local
// path. A folder typed as "\\HOST\share\..." is reached through the share table, its share
// matched without regard to case. A path that cannot be stored whole is written nowhere and not
// counted; when some row would take it, its reason goes to the context. Raises EInOutError "No se
// encuentra el directorio seleccionado." when the folder does not exist. Returns the rows
// changed.
int CambiarRutaDeAudios(TZConnection* zel, const QString& carpeta, bool subcarpetas,
                        const TContextoTrabajo& contexto);

// The file assignment window's work: the playout computer's catalogue reached for reading, its
// files assigned to the songs, and the change of folder; each run ends telling the user.
class TFlujoAsignarAudios
{
public:
    TFlujoAsignarAudios(TDialogos& dialogos, TZConnection* zel);
    ~TFlujoAsignarAudios();

    // Connects for reading to the computer's playout database, the connection before dropped
    // first. Raises EDatabaseError "No fue posible conectarse a: " + the computer when it cannot
    // (or none is given).
    void Conectar(const QString& computadora, const QString& baseDatos);
    // The connection (nullptr while there is none) and its computer.
    TZConnection* ConexionKestro() const { return m_kestro.get(); }
    const QString& Computadora() const { return m_computadora; }
    // "Asignar audios de Kestro" (AsignarAudiosDeKestro over the computer's catalogue): the errors
    // gathered shown under "Se produjeron los siguientes errores:", then "Los archivos fueron
    // asignados.". Nothing while not connected.
    void AsignarDeKestro(const TContextoTrabajo& contexto) const;
    // "Asignar" of "Cambiar ruta" (CambiarRutaDeAudios): the errors gathered shown under "Se
    // produjeron los siguientes errores:", then "Terminado, se cambiaron N audios.".
    void CambiarRuta(const QString& carpeta, bool subcarpetas,
                     const TContextoTrabajo& contexto) const;

private:
    TZConnection* m_zel;
    TDialogos& m_dialogos;
    std::unique_ptr<TZConnection> m_kestro;
    QString m_computadora;
};
