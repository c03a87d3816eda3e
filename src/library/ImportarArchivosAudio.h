#pragma once

// Songs from a folder of audio files: key, performer and title from each file's name after a
// pattern, or from the file's embedded tag (read only; the file is never written). Each file
// becomes a song through TImportacionCanciones::ImportarTag; a file that fails, or whose name is
// not valid UTF-8, is noted as "<archivo>: <motivo>" in the work context and the run goes on.

#include "CancionesZEL.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class TContextoTrabajo;
class TDialogos;
class TImportacionCanciones;
class TZConnection;

// How a file's name gives key, performer and title. The first four generate the key.
enum TFormatoNombreArchivo : int {
    fnaInterpreteTitulo = 0,
    fnaTituloInterprete,
    fnaSoloTitulo,
    fnaTagDeAudio,
    fnaClaveTituloInterprete,
    fnaClaveInterpreteTitulo,
    fnaClaveYTagDeAudio,
    fnaSoloClave,
};

// The patterns' captions, in the order of TFormatoNombreArchivo.
const QStringList& NombresFormatoArchivo();
bool FormatoConClaveDeArchivo(int formato);

// The extensions of the audio files walked.
inline const QString kExtensionesAudioImportables =
    QStringLiteral(".mp3;.wma;.ogg;.wav;.mp2;.flac;.fla;.m4a");

// The text before and after the separator found first; among separators found at the same
// position the one listed last decides the cut. Both parts trimmed; without any separator the
// whole text and an empty rest.
QPair<QString, QString> SepararEnPrimerSeparador(const QStringList& separadores,
                                                 const QString& texto);
// "a, b" -> {"a", "b"}: the separators written in the page's field.
QStringList SeparadoresDeTexto(const QString& texto);

// The name of the first sub-folder between `carpeta` and the file; empty for a file directly in
// `carpeta` (or outside it).
QString PrimerSubcarpeta(const QString& carpeta, const QString& archivo);

// What an audio file's embedded tag and its stream say, read without writing the file.
struct TDatosArchivoAudio
{
    QString interprete;
    QString titulo;
    double duracion = 0;
    bool valido = false;
};
TDatosArchivoAudio LeerArchivoAudio(const QString& archivo);

struct TOpcionesImportacionArchivos
{
    QString carpeta;
    bool recursivo = false;
    int formato = fnaInterpreteTitulo;
    QStringList separadores{QStringLiteral("-")};
    QString prefijo;
    QString claveInicial = QStringLiteral("1");
    int digitos = 5;
    QString categoria;
    bool categoriaDeSubcarpeta = false;
    // The performer of "Solo título".
    QString interprete;
    int tipoAudio = 1;
    QString tabKestro = QStringLiteral("MUSICA");
    bool encontrarCue = false;
    bool generarTz2 = false;
    bool tagSiVacios = true;
    // With sending and a main computer (envio.Computadora, its database and share folder): each
    // file imported is sent to it, added to its key's files there (none replaced or deleted); a
    // file its share holds already (the file itself, or the same bytes under that name for the
    // key) only gets its row and tag file written.
    TOpcionesEnvio envio;
    bool enviar = false;
};

struct TResultadoImportacionArchivos
{
    int archivos = 0;
    // The songs made or given a file, in the order of the files.
    QList<int> canciones;
    // What "Clave inicial" becomes for the next run.
    QString claveInicial;
};

// The audio files of the folder (as typed: found as Windows finds it, through the share table
// and in any letter case), sorted by path.
QStringList ArchivosDeAudio(const QString& carpeta, bool recursivo);
// The audio files (and, when walking sub-folders, the sub-folders) whose names are not valid
// UTF-8, which ArchivosDeAudio cannot give: their paths with the bytes that are not UTF-8 shown as
// U+FFFD, sorted.
QStringList ArchivosConNombreNoValido(const QString& carpeta, bool recursivo);

// Every audio file of the folder becomes a song (or a further file of an existing key). With
// sending, a main computer that is not set or a playout database that does not answer is said at
// once (through `dialogos`) and nothing is imported; otherwise each file is sent on that connection
// right after it is imported, under the context's user name, a failed send noted in the context.
TResultadoImportacionArchivos ImportarArchivosPorNombre(TDialogos& dialogos,
                                                        TImportacionCanciones& importacion,
                                                        const TOpcionesImportacionArchivos& o);
