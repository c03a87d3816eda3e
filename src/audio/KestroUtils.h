#pragma once

#include "tsmContextoTrabajo.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <algorithm>

class TZConnection;

// Everything the tag file (".tz2") and the playout database row carry for one audio file.
// An invalid date means "no validity" (-1).
struct TtsmTAG2
{
    QString Archivo;
    QString Clave;
    QString TabKestro;
    QString Interprete;
    QString Titulo;
    QString Autor;
    QString Director;
    QString Categoria;
    QString Ritmo;
    QString Animo;
    QString Album;
    QString Disquera;
    qint16 Year = 0;
    QString BPM;
    QString Info;
    double Duracion = 0;
    double Intro = 0;
    double Cue = 0;
    quint8 TipoAudio = 0;
    QDateTime VigenciaInicio;
    QDateTime VigenciaFin;
    QString Texto;
    QString Wave;
    QString Idioma;
    QString Genero;
    qint32 Ranking = 0;
    QString CategoriasZEL;
    double PuntoPisadaDefault = 0;
    qint32 PisadaVolAudioPrincipalDefault = 0;
    double FadeTimeMS = 0;

    bool operator==(const TtsmTAG2&) const = default;
};

// Writes the tag file. `destino` is a folder (the file takes the name of `Archivo` with ".tz2")
// or the full path of a ".tz2" file. False when the folder does not exist or the write failed.
bool GuardaTsmTag2(const TtsmTAG2& tag, const QString& destino);
// Reads the tag file beside `archivo` (its name with ".tz2"). Leaves `tag` untouched when
// `archivo` does not exist; missing keys and values that do not convert take their defaults.
void LeeTsmTag2(const QString& archivo, TtsmTAG2& tag);
// The tag file that LeeTsmTag2 reads for `archivo`: its name with ".tz2" found without regard to
// case (the name as written wins when it is there); empty when there is none.
QString ArchivoTz2Existente(const QString& archivo);
// The bytes of a tag file (Windows-1252, CR LF), as GuardaTsmTag2 writes them.
QByteArray TextoTsmTag2(const TtsmTAG2& tag);

// ---- The playout computers -------------------------------------------------------------------

// Results of EnviarArchivoAKestro.
enum TResultadoEnvioKestro : int {
    reFallo = 0,           // failed or cancelled
    reNoExisteArchivo = 1, // the local file does not exist
    reOmitido = 2,         // the user answered No or No to all
    reEnviado = 3,
};

// Answer memory of the overwrite question, kept by the caller across one send (starts at 0).
enum TRespuestaSobreescribir : quint8 {
    rsNinguna = 0,
    rsSi = 1,
    rsSiATodo = 2,
    rsNo = 3,
    rsNoATodo = 4,
    rsCancelar = 7,
};

// Kinds of ManejoArchivosKestro rows.
enum TTipoManejoArchivo : int {
    tmaCrea = 0,
    tmaBorra = 1,
    tmaBorraPorReemplazo = 2,
    tmaModificarDatos = 3,
};
QString TextoTipoManejoArchivo(int tipo);

// The playout database's name when the settings give none.
inline const QString kBaseDatosKestro = QStringLiteral("Kestro");
// The playout computer's audio share. Its folder is found without regard to case (see
// CarpetaDeRecurso), so this one spelling serves every caller.
inline const QString kCarpetaAudioKestro = QStringLiteral("Audio");

// "\\host\carpeta\" through the share table: the local folder of a playout computer's share,
// ending with "/".
QString RutaCompartidaKestro(const QString& host, const QString& carpeta);

// One file (or text-only tag) sent to a playout computer: what goes where, and what came of it.
struct TEnvioKestro
{
    QString Archivo; // the local audio file; empty for a text-only tag
    QString Host;
    TtsmTAG2 Tag;
    // The playout database (not owned); nullptr connects to BaseDatos on Host.
    TZConnection* Conexion = nullptr;
    bool EscribirVigencia = true;
    QString Carpeta = kCarpetaAudioKestro;
    QString BaseDatos = kBaseDatosKestro;
    // Replaces the key's rows and files, asking first (through Respuesta).
    bool BorrarArchivos = false;
    // Files of the share (plain names) that a replacement keeps, with their rows: those of the
    // song being sent that lie there already.
    QStringList Conservar;
    // Answer memory of the overwrite question; keep the same value across the files of a batch.
    quint8 Respuesta = rsNinguna;
    // Filled by the send: the file's name on the computer.
    QString NuevoNombreArchivo;
};

// Sends the file and its row; the overwrite question goes through `dialogos`. The context gives
// the user the file operations are reported under (its identity's user name), the copy's
// progress (none without progress) and its cancel token; a failure is noted in it as
// "Clave <key>: Error al enviar a <host> - <reason>" (an overwrite question answered Cancel, or
// closed, is such a failure; No and No to all skip the file quietly). Returns a
// TResultadoEnvioKestro.
int EnviarArchivoAKestro(TDialogos& dialogos, TEnvioKestro& envio,
                         const TContextoTrabajo& contexto = {});
// Copies the file (or, for a text-only tag, nothing) into the computer's share as `archivoRemoto`
// (a plain name) with its tag file, and reports the new file. Raises Exception with the reason;
// a copy whose tag file cannot be written is removed.
void GuardaArchivoRemoto(const QString& host, const QString& archivoLocal,
                         const QString& archivoRemoto, const QString& carpeta, TtsmTAG2 tag,
                         const TContextoTrabajo& contexto,
                         const QString& baseDatos = kBaseDatosKestro);
// The data of a file that lies in the computer's share already: its tag file is written beside
// it, then its row (on `coneccion`, or on a connection made for it); a tag file that cannot be
// written leaves the row as it was, and a row that cannot be written puts the old tag file back.
// The change is reported (tmaModificarDatos). Raises Exception with the reason.
void ActualizarArchivoEnCompartida(const QString& host, const QString& archivo, TtsmTAG2 tag,
                                   const QString& usuario,
                                   const QString& baseDatos = kBaseDatosKestro,
                                   TZConnection* coneccion = nullptr);
// Whether the file lies in the computer's share itself (not in a folder below it), the share's
// folder found as RutaCompartidaKestro finds it and the two folders compared without regard to
// case, as the computer serving the share compares them.
bool EstaEnCompartidaKestro(const QString& archivo, const QString& host,
                            const QString& carpeta = kCarpetaAudioKestro);
// The file of the share that already is `archivo` for the key: `archivo` itself when it lies in
// the share; otherwise the share's file of the same name when it holds the same bytes and the
// playout database (`coneccion`) lists that name under the key. Empty when there is none.
QString ArchivoYaEnCompartidaKestro(TZConnection* coneccion, const QString& host,
                                    const QString& carpeta, const QString& archivo,
                                    const QString& clave);
// Writes the row of a file sent (by its name; for a text-only tag, the key's row): the row that
// names it is rewritten, else one is added. The rows whose IDs are in `reemplazadas` (those a
// replacement removes once the new row is in place) are never taken for it, nor deleted here.
bool GuardaDBremota(const QString& host, const QString& archivoRemoto, const TtsmTAG2& tag,
                    bool escribirVigencia, TZConnection* coneccion,
                    const QString& baseDatos = kBaseDatosKestro,
                    const QStringList& reemplazadas = {});
// Whether the key may be replaced on the computer: asked through `dialogos` (Yes, No, Cancel and
// to all) when it is there already, the answer kept in `respuesta`.
bool ConfirmarSobreescribirClaveRemota(TDialogos& dialogos, const QString& clave,
                                       TZConnection* coneccion, quint8& respuesta);
bool ExisteClaveRemota(const QString& clave, TZConnection* coneccion);
bool BorraClaveRemota(const QString& clave, TZConnection* coneccion, const QString& usuario,
                      int tipo, const QString& carpeta = kCarpetaAudioKestro);
void ReportaManejoDeArchivos(TZConnection* coneccion, int tipo, const QString& usuario,
                             const QString& archivo, const QString& clave);
void ReportaManejoDeArchivosEnHost(const QString& host, int tipo, const QString& usuario,
                                   const QString& baseDatos, const QString& archivo,
                                   const QString& clave);
void BorraArchivosPorBorrarEnEstacion(TZConnection* coneccion, const QString& carpeta);
void BorraArchivosPorBorrarEnEstacion(const QString& host, const QString& baseDatos);

// The catalogue-refresh notice over TCP: "REFRESCA_CATALOGO", reply "201", "CLOSE". Raises
// EInOutError when it cannot connect and Exception when the peer does not answer within
// `msEspera` or answers something else than "201" (its answer is the message).
void RefrescaCatalogoKestro(const QString& host, quint16 puerto = 6001, int msEspera = 5000);
// The same notice as one UDP datagram (playout version 10); raises Exception when it cannot be
// sent.
void RefrescaCatalogoKestroUDP(const QString& host, quint16 puerto = 1002);

QString NombreArchivoConFecha(const QString& archivo);
QString QuitaPrefijoDeFecha(const QString& archivo);

// File-name pieces of the tag-file, sending and import code ("\" and "/" both separate
// folders).
namespace kestro {

// The file name without its folder.
inline QString SoloNombre(const QString& ruta)
{
    const qsizetype i = std::max(ruta.lastIndexOf(u'/'), ruta.lastIndexOf(u'\\'));
    return i < 0 ? ruta : ruta.mid(i + 1);
}

// The path with the extension of its file name replaced by ".tz2".
inline QString ConExtensionTz2(const QString& ruta)
{
    const qsizetype separador = std::max(ruta.lastIndexOf(u'/'), ruta.lastIndexOf(u'\\'));
    const qsizetype punto = ruta.lastIndexOf(u'.');
    return (punto > separador ? ruta.left(punto) : ruta) + QStringLiteral(".tz2");
}

} // namespace kestro
