#pragma once

// The song list without windows: its statement, deleting songs, adding categories and sound codes
// to many songs, the tag record of a file, the playout packages and sending songs to the playout
// computers. Every statement runs on the connection given.

#include "KestroUtils.h"
#include "SeleccionItems.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TContextoTrabajo;
class TDialogos;
class TZConnection;

// The song list: one row per song with its categories, role columns (`columnasRoles` from
// AgregarColumnasDeRoles with role 1, aliases ai and i; `camposRoles` their field names, the
// performer first), sound codes and files, ordered by key and title. The whole list groups every
// link row once per song in one derived table (the role columns' InterpreteAMostrar is NULL there
// and the song's own displayed performer takes precedence outside it). With `primeras` > 0 only
// that many first songs are listed (the first screen while the rest is read), each link table
// grouped in a derived table the server fills for those songs only. Without `camposRoles` the
// role columns are taken as constant expressions.
QString SQLListaCanciones(const QString& columnasRoles, const QStringList& camposRoles = {},
                          int primeras = 0);

// IDs as a comma list.
QString ListaDeIDs(const QList<int>& ids);

// Deletes the songs with their categories, sound codes, artists, files and package links;
// packages left empty go too. Each deleted song is written to the activity log with its key.
void BorrarCanciones(TZConnection* coneccion, const QList<int>& canciones);

// Links every song to every item it lacks; returns the rows added.
int AgregarCategoriasACanciones(TZConnection* coneccion, const QList<int>& canciones,
                                const QList<int>& categorias);
int AgregarCodigosSonorosACanciones(TZConnection* coneccion, const QList<int>& canciones,
                                    const QList<int>& codigos);

// The tag record of one file row of AudioArchivos.
TtsmTAG2 LlenarTag(TZConnection* coneccion, int idArchivo);

// How packages and sends are made; filled from the playout link's settings by the caller.
struct TOpcionesEnvio
{
    QString CarpetaPaquetes; // empty: no packages
    QString Computadora;     // empty: no send
    QString BaseDatos = kBaseDatosKestro;
    QString Carpeta = kCarpetaAudioKestro;
    QString Respaldo; // the backup computer; empty: none
    QString RespaldoBaseDatos = kBaseDatosKestro;
    QString RespaldoCarpeta = kCarpetaAudioKestro;
    int Version = 12;
    int Puerto = 6001;
    // The catalogue-refresh notice (host, port); empty: none.
    std::function<void(const QString& host, int puerto)> Refrescar;
};
// The settings of the playout link (ConfiguracionKestro) as options.
TOpcionesEnvio OpcionesEnvioConfiguradas();

// One 7z package per file of every song whose files all exist, named after the audio file (a name
// already used in the run gets a number), holding the audio file and its tag file. A file stored
// as "\\HOST\share\..." is found through the share table. Problems are gathered as errors of
// the context. Returns the packages written.
QStringList EmpaquetarAudios(TZConnection* coneccion, const QList<int>& canciones,
                             const QString& carpeta, const TContextoTrabajo& contexto);

// Sends the songs' files to the playout computers (the first file actually sent replaces the
// key's old files), then the refresh notices. A file lying in the main computer's share already
// only gets its tag file and row there ("Clave <key>: Error al guardar los datos en <host>" when
// they cannot be saved) and counts as the key's first file; a replacement never deletes a file of
// the song being sent. Files stored as "\\HOST\share\..." are found through the share table.
// Cancel at the overwrite question gives that file's error line and the send goes on. Problems
// are gathered as errors of the context. Returns the files sent.
int EnviarAudiosAKestro(TDialogos& dialogos, TZConnection* coneccion, const QList<int>& canciones,
                        const TOpcionesEnvio& opciones, const TContextoTrabajo& contexto);

// "Envia&r": packages when a package folder is set (a missing folder is an error), then the
// send for the supported playout versions; the errors are shown at the end (caption
// TFlujoCanciones::kCaptionErroresEnvio). Questions and messages go through `dialogos`.
void EnviarCanciones(TDialogos& dialogos, TZConnection* coneccion, const QList<int>& canciones,
                     const TOpcionesEnvio& opciones, const TContextoTrabajo& contexto);
extern const QString kEncabezadoErroresEnvio;

// The song list window's work: its questions, deleting, adding categories and sound codes to
// many songs, sending.
class TFlujoCanciones
{
public:
    TFlujoCanciones(TDialogos& dialogos, TZConnection* coneccion);

    // Before editing several songs at once: true when the user goes on.
    bool EditarVarias(int canciones);
    // Asks, then deletes the songs; true when deleted.
    bool Borrar(const QList<int>& canciones);
    // The picker's requests for the categories and the sound codes to add (several at once).
    static TPeticionSeleccion PeticionCategorias();
    static TPeticionSeleccion PeticionCodigosSonoros();
    // The songs to the playout computers as the playout settings say, its catalogue refreshed
    // through the data module.
    void Enviar(const QList<int>& canciones, const TContextoTrabajo& contexto);
    // The caption of the gathered errors of a send.
    static const QString kCaptionErroresEnvio;

private:
    TDialogos& m_dialogos;
    TZConnection* m_coneccion;
};
