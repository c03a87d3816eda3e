#pragma once

#include "tsmContextoTrabajo.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class TIntegerList;

// The name of an audio engine error number ("BASS_ERROR_FILEOPEN"); empty for an unknown one.
QString NombreErrorBASS(int codigo);

// ---- External tools ------------------------------------------------------------------------

// The progress a tool announces in one chunk of its output: the number in the two characters
// before the first "%", when it is above `actual`; otherwise `actual`.
int ProgresoDeSalida(const QByteArray& trozo, int actual);

// Runs the program with the arguments (never through a shell), standard output and error merged
// into `salida`, and shows "Nivelando volumen ..." in a progress level of the context with the
// percentage the tool announces while the windows stay responsive. Returns the exit code, or -1
// when the tool crashed. Raises Exception("Could not execute command line!") when it cannot be
// started.
int EjecutarLineaDeComandos(const QString& programa, const QStringList& argumentos, QString& salida,
                            const TContextoTrabajo& contexto = {});

// ---- Embedded tags -------------------------------------------------------------------------

struct TAudioTag
{
    QString Album;
    QString Titulo;
    QString Interprete;
    QString Genero;
    QString Comentario;
    QString Anio;
    bool Existe = false;
    QString Comentario2;
};

// The text trimmed and cut at its first NUL character.
QString LimpiarTextoDeTag(const QString& texto);
// Reads the tag of the file by its extension (.MP3, .MP4/.AAC/.M4A, .OGG, .WMA, .FLA/.FLAC). An
// MP3 without an ID3v2 tag gets the record read written back, whether or not it had an ID3v1
// tag: an ID3v1 tag becomes ID3v2 with the same texts, and ID3v1 and APE tags go (through a copy
// that replaces the file only when complete). A file without tag gets its name as performer.
void LeerTagsDeAudio(const QString& archivo, TAudioTag& tag);
// Writes the tag on a copy and replaces the file with it only when TagLib saved it. False when
// the file has no tag kind, cannot be read or cannot be replaced (the file is then untouched).
bool GuardarTagsDeAudio(const QString& archivo, const TAudioTag& tag);

// Replaces the file with the bytes through the safe writer (complete or not at all) and keeps
// the file's permissions. Raises EInOutError when it cannot.
void ReemplazarArchivoDeAudio(const QString& archivo, const QByteArray& datos);

// ---- Loudness normalisation ----------------------------------------------------------------

// The normaliser of the file's extension ("mp3gain", "normalize-audio" for WAV, "aacgain");
// empty for others.
QString NormalizadorDeArchivo(const QString& archivo);
// Where the tool is: the program's folder first, then PATH; empty when it is nowhere.
QString UbicarHerramienta(const QString& nombre);

// Normalises the file in place: the tool works on a private copy and the file is replaced only
// when the tool ended well (exit status 0 and no "ERROR: " in its output). False for a file type
// without normaliser. Raises Exception with the reason when the file is missing or read-only,
// the tool is missing or fails (its output), or anything else goes wrong ("Error no
// identificado Classname: ...").
bool NormalizarAudio(const QString& archivo);
// The same; a failure gives false and, when dialogs are given, is shown through them.
bool NormalizarAudio(const QString& archivo, TDialogos* dialogos);
bool NormalizarConMP3Gain(const QString& archivo, QString& salida);
// WAV files, with normalize-audio (its default loudness target).
bool NormalizarConWaveGain(const QString& archivo, QString& salida);
bool NormalizarConAACGain(const QString& archivo, QString& salida);

// ---- Durations and cue points of many files ------------------------------------------------

struct TAnalisisAudio
{
    QString Archivo;
    bool Ok = false;
    double Duracion = 0; // seconds
    double Cue = 0;      // seconds of quiet tail, as FindCue
    QString Error;       // Spanish, when not Ok
};

// Duration and cue of one file in one decoding pass; a stop request ends it with "Cancelado"
// (it is asked between blocks, from any thread). With `onda`, the same pass also gives the
// waveform (ObtenerMuestras' values; empty when it cannot be taken in full); it is read again
// only when the length the container announces sizes its blocks otherwise than the true one.
TAnalisisAudio AnalizarAudio(const QString& archivo, int umbral,
                             const TCancelacion& cancelacion = {}, TIntegerList* onda = nullptr);

// Every file in turn (several at once on the computer's cores), one result per file in their
// order. A file that fails keeps its reason in its result, the reason is noted in the context
// (AnotarError) and the run goes on. A progress level of the context, "Calculando duraciones y
// puntos de cue ...", counts the files done and names the last one; a stop request of the context
// (or its progress' "Cancelar") ends the run and raises EAbort.
QList<TAnalisisAudio> AnalizarAudiosEnLote(const QStringList& archivos, int umbral,
                                           const TContextoTrabajo& contexto = {});

// The same and, when dialogs are given, the failures gathered in the context shown together
// through them at the end.
QList<TAnalisisAudio> CalcularDuracionesYCues(const QStringList& archivos, int umbral,
                                              TDialogos* dialogos,
                                              const TContextoTrabajo& contexto = {});
