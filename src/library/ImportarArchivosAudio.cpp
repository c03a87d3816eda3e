/*
 * Turns a folder of audio files into songs. ArchivosDeAudio lists the importable files in path
 * order, and ImportarArchivosPorNombre walks them with a running key number. For each file,
 * DatosDelNombre cuts the base name after the chosen pattern, LeerArchivoAudio and AnalizarAudio
 * add the embedded tag and the times, and ImportarArchivo fills a TtsmTAG2 record that
 * TImportacionCanciones::ImportarTag stores. With sending, the same record then goes to the main
 * computer on one connection opened before the walk. Names that are not UTF-8 are found separately
 * by NombresNoValidos, which reads the folders as raw bytes.
 */
#include "ImportarArchivosAudio.h"

#include "BaseVariables.h"
#include "ConfigKestro.h"
#include "ImportarCanciones.h"
#include "KestroUtils.h"
#include "TsmDBUtils.h"
#include "TsmNetshare.h"
#include "TsmStrings.h"
#include "tsmAudioUtils.h"
#include "tsmContextoTrabajo.h"
#include "tsmDebugUtils.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"
#include "tsmUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>

#include <audioproperties.h>
#include <fileref.h>
#include <tag.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include <dirent.h>
#include <sys/stat.h>

const QStringList& NombresFormatoArchivo()
{
    static const QStringList n{
        QStringLiteral("Interprete Título"),
        QStringLiteral("Título Interprete"),
        QStringLiteral("Solo título"),
        QStringLiteral("Obtener datos de id3 TAG"),
        QStringLiteral("Clave Título Interprete"),
        QStringLiteral("Clave Interprete Título"),
        QStringLiteral("Solo clave y obtener intérprete y título de TAG de audio"),
        QStringLiteral("Solo clave"),
    };
    return n;
}

bool FormatoConClaveDeArchivo(int formato)
{
    // True for the enum's last four values (4 to 7), the patterns whose name starts with the key;
    // the first four take the generated key instead.
    return formato >= fnaClaveTituloInterprete && formato <= fnaSoloClave;
}

// With separators {"-", "--"} and "A--B", both match at 1 and the later "--" cuts, giving {"A",
// "B"}; listed as {"--", "-"}, the result is {"A", "-B"}. With {"-", " - "} and "A - B", " - " is
// found first, at 1, so both parts come out without blanks.
QPair<QString, QString> SepararEnPrimerSeparador(const QStringList& separadores,
                                                 const QString& texto)
{
    qsizetype posicion = -1;
    qsizetype largo = 0;
    for (const QString& s : separadores) {
        // An empty separator would be found at position 0 and would cut before the whole text.
        if (s.isEmpty())
            continue;
        const qsizetype p = texto.indexOf(s);
        if (p < 0)
            continue;
        // The earliest wins; at the same position the one listed later.
        if (posicion < 0 || p <= posicion) {
            posicion = p;
            largo = s.size();
        }
    }
    if (posicion < 0)
        return {texto.trimmed(), {}};
    return {texto.left(posicion).trimmed(), texto.mid(posicion + largo).trimmed()};
}

// Empty and blank entries are dropped: "-, ,_" gives {"-", "_"}. A comma itself can never be a
// separator, since it is what splits the field.
QStringList SeparadoresDeTexto(const QString& texto)
{
    QStringList r;
    for (const QString& s : texto.split(u','))
        if (!s.trimmed().isEmpty())
            r << s.trimmed();
    return r;
}

// With `carpeta` "/m" and file "/m/Rock/Live/a.mp3", the relative folder is "Rock/Live" and the
// result "Rock". Any relative path starting with a dot, such as "../x" for a file outside, gives
// empty.
QString PrimerSubcarpeta(const QString& carpeta, const QString& archivo)
{
    const QString relativa = QDir(carpeta).relativeFilePath(QFileInfo(archivo).absolutePath());
    if (relativa.isEmpty() || relativa == QLatin1String(".") || relativa.startsWith(u'.'))
        return {};
    return relativa.section(u'/', 0, 0);
}

TDatosArchivoAudio LeerArchivoAudio(const QString& archivo)
{
    TDatosArchivoAudio d;
    // TagLib gets the path in the local 8-bit encoding that QFile uses for the file system.
    const QByteArray ruta = QFile::encodeName(archivo);
    // FileRef only reads; nothing here saves the file.
    const TagLib::FileRef f(ruta.constData(), true, TagLib::AudioProperties::Average);
    // An unreadable or unknown file returns the defaults, with `valido` false.
    if (f.isNull())
        return d;
    if (const TagLib::Tag* t = f.tag()) {
        d.interprete = LimpiarTextoDeTag(QString::fromStdWString(t->artist().toWString()));
        d.titulo = LimpiarTextoDeTag(QString::fromStdWString(t->title().toWString()));
    }
    if (const TagLib::AudioProperties* p = f.audioProperties())
        d.duracion = p->lengthInMilliseconds() / 1000.0;
    // A file with a tag but no length counts as not valid, which makes ImportarArchivo analyse the
    // audio for its duration.
    d.valido = d.duracion > 0;
    return d;
}

QStringList ArchivosDeAudio(const QString& carpeta, bool recursivo)
{
    QStringList archivos;
    const QString local = RutaLocalOVacia(carpeta);
    // A folder that RutaLocalOVacia cannot place gives no files.
    if (local.isEmpty())
        return archivos;
    // Linked sub-folders are walked too.
    BuscarArchivos(
        local, kExtensionesAudioImportables, recursivo,
        [&](const QString& ruta) { archivos << ruta; }, {}, QStringLiteral("*.*"), {}, true);
    // Sorted so that the generated keys follow the order of the paths.
    std::sort(archivos.begin(), archivos.end());
    return archivos;
}

namespace {
// ArchivosConNombreNoValido below one folder; `vistas` holds the real paths of the folders walked
// so far, so a linked folder that leads back is walked once.
void NombresNoValidos(const QString& carpeta, bool recursivo, QSet<QByteArray>& vistas,
                      QStringList& r)
{
    {
        // realpath allocates its result with malloc, hence std::free. When realpath fails, the
        // folder is still walked but not remembered in `vistas`.
        std::unique_ptr<char, void (*)(void*)> real(
            ::realpath(QFile::encodeName(carpeta).constData(), nullptr), std::free);
        if (real) {
            const QByteArray clave(real.get());
            if (vistas.contains(clave))
                return;
            vistas.insert(clave);
        }
    }
    // opendir and readdir give the names as raw bytes, which is how names that are not UTF-8 can
    // be seen at all.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(QFile::encodeName(carpeta).constData()),
                                            ::closedir);
    if (!dir)
        return;
    const QString base = carpeta.endsWith(u'/') ? carpeta : carpeta + u'/';
    QStringList subcarpetas;
    while (const dirent* e = ::readdir(dir.get())) {
        const QByteArray nombre(e->d_name);
        if (nombre == "." || nombre == "..")
            continue;
        // A new stateless decoder for each name, so an error in one name does not carry into the
        // next and hasError speaks for this name alone.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString texto = utf8(nombre);
        const QByteArray ruta = QFile::encodeName(base) + nombre;
        struct stat st
        {
        };
        // stat follows links, so a link to a folder counts as a folder and is descended into;
        // `vistas` keeps a looping link from being walked twice.
        const bool esCarpeta = ::stat(ruta.constData(), &st) == 0 && S_ISDIR(st.st_mode);
        // Files with valid names are left to ArchivosDeAudio; of the valid names, only folders are
        // kept, for walking.
        if (!utf8.hasError()) {
            if (esCarpeta && recursivo)
                subcarpetas << base + texto;
            continue;
        }
        // Shown with the bytes that are not UTF-8 replaced; a folder stands for its files.
        const QString ext = u'.' + QFileInfo(texto).suffix();
        // A folder with a bad name is listed, not walked. Extensions are compared on the decoded
        // text.
        if ((esCarpeta && recursivo) ||
            (!esCarpeta && EstaEnLista(ext, QStringLiteral(";"), kExtensionesAudioImportables)))
            r << base + texto;
    }
    // Closes this folder before going down, so open directory handles do not pile up with depth.
    dir.reset();
    // `recursivo` is true here, since `subcarpetas` is filled only when sub-folders are walked.
    for (const QString& s : subcarpetas)
        NombresNoValidos(s, true, vistas, r);
}
} // namespace

QStringList ArchivosConNombreNoValido(const QString& carpeta, bool recursivo)
{
    QStringList r;
    // A fresh set for each call, so one walk sees each real folder once.
    QSet<QByteArray> vistas;
    const QString local = RutaLocalOVacia(carpeta);
    if (!local.isEmpty())
        NombresNoValidos(local, recursivo, vistas, r);
    std::sort(r.begin(), r.end());
    return r;
}

namespace {

struct TNombreDeArchivo
{
    QString clave, interprete, titulo;
};

// Example with pattern fnaClaveTituloInterprete, separators {"-"} and the name "0123 - Amor -
// Juan": the first cut gives key "0123" and rest "Amor - Juan", and the second gives title "Amor"
// and performer "Juan". With fnaInterpreteTitulo, "Juan - Amor - Live" gives performer "Juan" and
// title "Amor - Live", since only the first separator cuts.
TNombreDeArchivo DatosDelNombre(const TOpcionesImportacionArchivos& o, const QString& nombre,
                                const QString& claveGenerada)
{
    TNombreDeArchivo r;
    QString resto = nombre;
    if (FormatoConClaveDeArchivo(o.formato))
        std::tie(r.clave, resto) = SepararEnPrimerSeparador(o.separadores, nombre);
    else
        r.clave = claveGenerada;
    const auto [primero, segundo] = SepararEnPrimerSeparador(o.separadores, resto);
    switch (o.formato) {
    case fnaInterpreteTitulo:
    case fnaClaveInterpreteTitulo:
        r.interprete = primero;
        r.titulo = segundo;
        break;
    case fnaTituloInterprete:
    case fnaClaveTituloInterprete:
        r.interprete = segundo;
        r.titulo = primero;
        break;
    case fnaSoloTitulo:
        r.interprete = o.interprete.trimmed();
        r.titulo = resto.trimmed();
        break;
    // The tag patterns and fnaSoloClave get their performer and title later, in ImportarArchivo.
    default:
        break;
    }
    // Under a two-part pattern, a name without a separator, such as "Amor", fills only the
    // performer; that text then becomes the title.
    if (r.titulo.isEmpty() && !r.interprete.isEmpty())
        std::swap(r.titulo, r.interprete);
    return r;
}

// One file: its song through ImportarTag, its tag record left in `tag`; raises with the reason
// when it cannot be read.
int ImportarArchivo(TImportacionCanciones& importacion, const TOpcionesImportacionArchivos& o,
                    const QString& archivo, const QString& claveGenerada, TtsmTAG2& tag)
{
    const QFileInfo info(archivo);
    // completeBaseName drops only the last suffix: "a.b.mp3" gives "a.b".
    TNombreDeArchivo n = DatosDelNombre(o, info.completeBaseName(), claveGenerada);

    const TDatosArchivoAudio audio = LeerArchivoAudio(archivo);
    double duracion = audio.duracion;
    double cue = 0;
    // The audio is analysed when the cue is wanted or the tag gave no length. Its duration then
    // replaces the tag's, and a failed analysis stops this file with the analyser's reason.
    if (o.encontrarCue || !audio.valido) {
        const TAnalisisAudio a = AnalizarAudio(archivo, 4000);
        if (!a.Ok)
            throw Exception(a.Error.isEmpty() ? QStringLiteral("No es un archivo de audio válido.")
                                              : a.Error);
        duracion = a.Duracion;
        if (o.encontrarCue)
            cue = a.Cue;
    }
    // Under the tag patterns the tag's fields override the name's, but an empty tag field keeps
    // what the name gave.
    if (o.formato == fnaTagDeAudio || o.formato == fnaClaveYTagDeAudio) {
        if (!audio.interprete.isEmpty())
            n.interprete = audio.interprete;
        if (!audio.titulo.isEmpty())
            n.titulo = audio.titulo;
    }
    // Under any pattern, what is still empty is taken from the tag, which may leave it empty.
    if (o.tagSiVacios) {
        if (n.interprete.isEmpty())
            n.interprete = audio.interprete;
        if (n.titulo.isEmpty())
            n.titulo = audio.titulo;
    }
    // Without the tag fallback, "Solo clave" names the song by its key: performer and title are
    // both the key.
    if (o.formato == fnaSoloClave && !o.tagSiVacios)
        n.interprete = n.titulo = n.clave;

    QString categoria = o.categoria;
    if (o.categoriaDeSubcarpeta)
        if (const QString sub = PrimerSubcarpeta(o.carpeta, archivo); !sub.isEmpty())
            categoria = sub;

    // The record is cleared so that nothing the caller left in it reaches the song.
    tag = {};
    tag.Archivo = info.fileName();
    // The prefix goes before the key: prefix "MX" and key "00012" give "MX00012".
    tag.Clave = o.prefijo + n.clave;
    tag.Interprete = n.interprete;
    tag.Titulo = n.titulo;
    tag.Duracion = duracion;
    tag.Cue = cue;
    // Bounded to 0..3 before the narrowing cast, so an option of 7 stores 3.
    tag.TipoAudio = quint8(qBound(0, o.tipoAudio, 3));
    tag.TabKestro = MayusculasAZ(o.tabKestro);
    tag.Categoria = categoria;
    tag.CategoriasZEL = categoria;
    if (tag.Clave.trimmed().isEmpty())
        throw Exception(QStringLiteral("El nombre del archivo no da una clave."));

    // For a key that already exists, ImportarTag only adds this file to that song and returns its
    // ID.
    const int id = importacion.ImportarTag(tag, info.absoluteFilePath());
    // The tag file is written after the song is stored. If writing it fails, the song stays and
    // the file is reported as failed.
    if (o.generarTz2 && !GuardaTsmTag2(tag, info.absolutePath()))
        throw Exception(QStringLiteral("No fue posible escribir su archivo .tz2."));
    return id;
}

} // namespace

TResultadoImportacionArchivos ImportarArchivosPorNombre(TDialogos& dialogos,
                                                        TImportacionCanciones& importacion,
                                                        const TOpcionesImportacionArchivos& dadas)
{
    // The folder as Windows finds it: a share's path through the share table, any letter case.
    TOpcionesImportacionArchivos o = dadas;
    // `o` is a copy, so the folder can be replaced by its local path while the caller's options
    // stay as typed.
    o.carpeta = RutaLocalOVacia(dadas.carpeta);
    const TContextoTrabajo& contexto = importacion.Contexto();
    TResultadoImportacionArchivos r;
    // The number part of "Clave inicial": "00012" gives 12, and text that is no number gives 0.
    int numero = int(o.claveInicial.trimmed().toDouble());
    // The keys of a later run go on from the next generated one.
    auto claveSiguiente = [&] {
        // For the two patterns that take the key from the name, nothing is generated, so the next
        // run's "Clave inicial" is empty. Otherwise it is the next number, unpadded: starting at
        // "10" with 3 files gives "13".
        return o.formato == fnaClaveTituloInterprete || o.formato == fnaClaveInterpreteTitulo
                   ? QString()
                   : QString::number(numero);
    };
    // The playout database must answer before any file is taken; the run sends on that
    // connection.
    std::unique_ptr<TZConnection> kestro;
    // Both refusals still return the next key, which is the starting one, since no file was taken.
    if (o.enviar && o.envio.Computadora.trimmed().isEmpty()) {
        // Nothing could be sent: the run does not start, as when the computer does not answer.
        dialogos.Mensaje(kSinComputadoraKestro, TTipoMensaje::Error, mbOK);
        r.claveInicial = claveSiguiente();
        return r;
    }
    if (o.enviar) {
        kestro = NuevaConeccion(o.envio.Computadora, o.envio.BaseDatos, UsuarioBD(), PasswordBD(),
                                2, false);
        if (!kestro) {
            dialogos.Mensaje(
                QStringLiteral("No fuè posible conectarse a la base de datos de kestro en ") +
                    o.envio.Computadora,
                TTipoMensaje::Error, mbOK);
            r.claveInicial = claveSiguiente();
            return r;
        }
    }
    // Each file goes to the main computer as another file of its key: nothing there is replaced
    // or deleted, so no question is asked. One answer memory serves the whole run. A file the
    // share holds already (the file itself, or the same bytes under its name for its key) only
    // gets its row and tag file there.
    TEnvioKestro envio;
    envio.Host = o.envio.Computadora;
    // The send uses the connection opened above; `kestro` owns it for the whole run.
    envio.Conexion = kestro.get();
    envio.EscribirVigencia = false;
    envio.Carpeta = o.envio.Carpeta;
    envio.BaseDatos = o.envio.BaseDatos;
    envio.BorrarArchivos = false;
    envio.Respuesta = rsNinguna;
    const QStringList archivos = ArchivosDeAudio(o.carpeta, o.recursivo);
    // The count covers only files with valid names; the others are noted just below.
    r.archivos = int(archivos.size());
    // Names the walk cannot give (not UTF-8) are listed with the files not imported.
    for (const QString& archivo : ArchivosConNombreNoValido(o.carpeta, o.recursivo))
        contexto.AnotarError(QDir::toNativeSeparators(archivo) +
                             QStringLiteral(": El nombre no es un texto UTF-8 válido; cámbielo "
                                            "para importar el archivo."));

    // Digits are bounded to 0..18. With 5 digits the number 12 becomes "00012", and a number wider
    // than that is never cut.
    const int digitos = qBound(0, o.digitos, 18);
    importacion.ReiniciarOrden();
    // The run collects shown performers and category averages for the whole import and writes them
    // at Terminar.
    TCorridaImportacion corrida(importacion);
    {
        TNivelTrabajo nivel(contexto, r.archivos, QStringLiteral("Procesando archivos.."));
        for (const QString& archivo : archivos) {
            // On cancel the loop stops before the next file; songs already stored stay.
            if (contexto.Cancelado())
                break;
            const QString claveGenerada =
                QStringLiteral("%1").arg(numero, digitos, 10, QChar(u'0'));
            try {
                TtsmTAG2 tag;
                const int id = ImportarArchivo(importacion, o, archivo, claveGenerada, tag);
                // Several files with one key give the same ID, which is listed once.
                if (!r.canciones.contains(id))
                    r.canciones << id;
                // The connection exists only when sending, so without it the file is only
                // imported.
                if (kestro) {
                    const QString yaEnCompartida = ArchivoYaEnCompartidaKestro(
                        kestro.get(), envio.Host, envio.Carpeta, archivo, tag.Clave);
                    // A non-empty path means the share already holds the file, so only its row and
                    // tag file are written there.
                    if (!yaEnCompartida.isEmpty()) {
                        try {
                            ActualizarArchivoEnCompartida(envio.Host, yaEnCompartida, tag,
                                                          contexto.identidad.nombreUsuario,
                                                          envio.BaseDatos, kestro.get());
                        } catch (const std::exception& e) {
                            // A failure there is logged and noted for this key, and the run goes
                            // on with the next file.
                            LogSilentExcept(QStringLiteral("TfrmImportar.ImportarArchivoPorNombre"),
                                            e);
                            contexto.AnotarError(
                                QStringLiteral("Clave ") + tag.Clave +
                                QStringLiteral(": Error al guardar los datos en ") + envio.Host);
                        }
                    } else {
                        // A failed send is noted by the send itself.
                        envio.Archivo = archivo;
                        envio.Tag = tag;
                        // Cleared so that a new name from a previous file's send is not reused.
                        envio.NuevoNombreArchivo.clear();
                        EnviarArchivoAKestro(dialogos, envio, contexto);
                    }
                }
            } catch (const std::exception& e) {
                // Any failure for the file, from reading it to sending it, ends up here with the
                // file's native path.
                contexto.AnotarError(QDir::toNativeSeparators(archivo) + QStringLiteral(": ") +
                                     MensajeDeExcepcion(e));
            }
            // A song stored before a later step failed is said too.
            importacion.AnotarAvisos(QDir::toNativeSeparators(archivo) + QStringLiteral(": "));
            // The number advances for every file, failed ones included, so a failed file's key
            // number is left unused.
            ++numero;
            nivel.Avanzar(1, QFileInfo(archivo).fileName());
            contexto.Atender();
        }
    }
    // Called here so that a failure to write the collected values reaches the caller; the
    // destructor would swallow it.
    corrida.Terminar();
    // Then every song without a shown performer gets the stored function's value.
    importacion.CompletarInterpretesAMostrar();
    r.claveInicial = claveSiguiente();
    return r;
}
