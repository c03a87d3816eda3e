/*
 * Links the broadcaster's songs to audio files in two ways. AsignarAudiosDeKestro matches the
 * playout computer's catalogue to songs by key, then rewrites their file rows and duration.
 * CambiarRutaDeAudios walks a folder and repoints existing file rows whose file name matches a
 * file it finds. Both record per-item problems in the TContextoTrabajo, raise EAbort when it is
 * cancelled, and skip paths the AudioArchivos.Archivo column cannot store. TFlujoAsignarAudios
 * holds the playout connection that Conectar opens, runs either operation, and then shows the
 * errors and a closing message.
 */
#include "AsignarAudios.h"

#include "CabinaKestro.h"
#include "EstructuraBDZel.h"
#include "KestroUtils.h"
#include "TsmDBUtils.h"
#include "TsmNetshare.h"
#include "TsmStrings.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

QString SQLCatalogoKestroArchivos()
{
    return QStringLiteral("SELECT Clave, Interprete, Titulo, Archivo, duracion FROM audio ORDER "
                          "BY CLAVE");
}

// Columns are read by position, so they must stay in the order SQLCatalogoKestroArchivos selects
// them.
QList<TArchivoKestro> LeerArchivosKestro(TZConnection* kestro)
{
    QList<TArchivoKestro> r;
    auto q = AbrirQry(kestro, SQLCatalogoKestroArchivos());
    for (; !q->Eof(); q->Next()) {
        TArchivoKestro a;
        a.Clave = q->Fields(0).AsString();
        a.Interprete = q->Fields(1).AsString();
        a.Titulo = q->Fields(2).AsString();
        a.Archivo = q->Fields(3).AsString();
        a.Duracion = q->Fields(4).AsFloat();
        r << a;
    }
    return r;
}

QString RazonRutaDeAudioNoGuardable(const QString& archivo)
{
    // Characters are checked before length, and only the first reason found is returned; empty
    // means the path can be stored.
    if (const QString fuera = CaracteresNoGuardables(archivo); !fuera.isEmpty())
        return QStringLiteral("La ruta del archivo \"%1\" tiene caracteres que la base de datos no "
                              "puede guardar (%2).")
            .arg(archivo, fuera);
    return RazonRutaDeAudioLarga(archivo);
}

QString RazonRutaDeAudioLarga(const QString& archivo)
{
    // With a column length of 255, for instance, a 300-character path gives "tiene 300 caracteres;
    // ... hasta 255".
    const int largo = LargoDeColumnaZel(QStringLiteral("AudioArchivos"), QStringLiteral("Archivo"));
    if (archivo.size() <= largo)
        return {};
    return QStringLiteral("La ruta del archivo \"%1\" tiene %2 caracteres; la base de datos "
                          "guarda hasta %3.")
        .arg(archivo)
        .arg(archivo.size())
        .arg(largo);
}

int AsignarAudiosDeKestro(TZConnection* zel, const QList<TArchivoKestro>& archivos,
                          const QString& computadora, const TContextoTrabajo& contexto)
{
    // Keys are upper-cased, so "ab12" and "AB12" meet, and one key can hold several files. The map
    // points into `archivos`, which outlives it within this call.
    QHash<QString, QList<const TArchivoKestro*>> porClave;
    for (const TArchivoKestro& a : archivos)
        porClave[a.Clave.toUpper()] << &a;
    // The share's Windows name, which every computer finds (this one through its share table).
    const QString carpeta =
        QStringLiteral("\\\\") + computadora.trimmed() + QStringLiteral("\\audio\\");
    auto q = AbrirQry(zel, QStringLiteral("SELECT ID, Clave, Duracion FROM audio"));
    // Progress is sized by the number of songs and advanced once per song, before the cancellation
    // check.
    TNivelTrabajo nivel(contexto, q->RecordCount(),
                        QStringLiteral("Asignando archivos de audio ..."));
    int cambiadas = 0;
    for (; !q->Eof(); q->Next()) {
        nivel.Avanzar();
        if (contexto.Cancelado())
            throw EAbort(QStringLiteral("Cancelado"));
        // Songs whose key has no catalogue entry are left untouched.
        const auto encontrado = porClave.constFind(q->Fields(1).AsString().toUpper());
        if (encontrado == porClave.constEnd())
            continue;
        const QString id = QString::number(q->Fields(0).AsInt64());
        // A song another computer deleted during the run gets no file rows.
        if (!ExisteFilaSQL(zel, QStringLiteral("SELECT ID FROM audio WHERE ID = ") + id))
            continue;
        QStringList nuevos;
        double maxima = 0;
        for (const TArchivoKestro* a : *encontrado) {
            // A bad name is recorded and skipped, and the key's other files are still processed.
            if (!EsNombreArchivoKestro(a->Archivo)) {
                contexto.AnotarError(QStringLiteral("Clave: ") + a->Clave +
                                     QStringLiteral(": el nombre de archivo ") +
                                     (u'\'' + a->Archivo + u'\'') +
                                     QStringLiteral(" no es un nombre de archivo válido."));
                continue;
            }
            // A path the column cannot hold whole would name a file that does not exist.
            const QString archivo = carpeta + a->Archivo;
            if (const QString razon = RazonRutaDeAudioNoGuardable(archivo); !razon.isEmpty()) {
                contexto.AnotarError(QStringLiteral("Clave: ") + a->Clave + QStringLiteral(": ") +
                                     razon);
                continue;
            }
            // New rows first, then the old ones go: a failure never leaves a song without files.
            nuevos << QString::number(EjecutarSQL(
                zel, QStringLiteral("INSERT INTO AudioArchivos (ID_Audio, Archivo, Duracion) "
                                    "VALUES(") +
                         id + QStringLiteral(", ") + TextoSQL(archivo) + QStringLiteral(", ") +
                         QString::number(a->Duracion, 'g', 15) + u')'));
            // The song's duration becomes its longest inserted file; files of 180.5 and 200 give
            // 200.
            maxima = std::max(maxima, a->Duracion);
        }
        // When every file of the key was rejected, the song keeps its old rows and duration and is
        // not counted.
        if (nuevos.isEmpty())
            continue;
        // Every older row of the song goes, including rows written by earlier runs for the same
        // key.
        EjecutarSQL(zel, QStringLiteral("DELETE FROM AudioArchivos WHERE ID_Audio = ") + id +
                             QStringLiteral(" AND ID NOT IN (") + nuevos.join(u',') + u')');
        EjecutarSQL(zel, QStringLiteral("UPDATE audio SET Duracion = ") +
                             QString::number(maxima, 'g', 15) + QStringLiteral(" WHERE ID = ") +
                             id);
        // The count is of songs changed, not of files.
        ++cambiadas;
    }
    return cambiadas;
}

QStringList ExtensionesDeAudioAsignables()
{
    QStringList r;
    for (const char* e : {"mp2", "mp3", "ogg", "wma", "fla", "flac", "mp4", "aac", "m4a", "wav"})
        r << QStringLiteral("*.") + QString::fromLatin1(e);
    return r;
}

namespace {
// The folder as typed, found as Windows finds it (a "\\HOST\share\..." one through the share
// table, each part in any letter case). Empty when it names no place.
QString CarpetaLocal(const QString& escrita)
{
    const QString local = RutaLocalOVacia(escrita);
    // cleanPath drops redundant separators and a trailing one, and an empty result is passed on as
    // it is.
    return local.isEmpty() ? local : QDir::cleanPath(local);
}
} // namespace

int CambiarRutaDeAudios(TZConnection* zel, const QString& escrita, bool subcarpetas,
                        const TContextoTrabajo& contexto)
{
    const QString carpeta = CarpetaLocal(escrita);
    if (carpeta.isEmpty() || !QFileInfo(carpeta).isDir())
        throw EInOutError(QStringLiteral("No se encuentra el directorio seleccionado."));
    // The files are stored under the folder's Windows name, which every computer finds: the
    // share's path as typed, or the share the folder lies in; else under their local path.
    const QString guardada = RutaParaGuardar(EsRutaUNC(escrita) ? escrita : carpeta);
    const bool enRecurso = EsRutaUNC(guardada);
    QStringList archivos;
    QDirIterator it(carpeta, ExtensionesDeAudioAsignables(),
                    QDir::Files | QDir::Readable | QDir::Hidden,
                    subcarpetas ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext())
        archivos << it.next();
    // Sorting fixes the order. With subfolders, two files of one name match the same rows in turn,
    // so the later file in sorted order is the path that remains.
    archivos.sort();
    TNivelTrabajo nivel(contexto, int(archivos.size()),
                        QStringLiteral("Identificando archivos .."));
    int cambiados = 0;
    for (const QString& ruta : archivos) {
        if (contexto.Cancelado())
            throw EAbort(QStringLiteral("Cancelado"));
        const QString nombre = QFileInfo(ruta).fileName();
        // With guardada \\SRV\audio, the file rock/a.mp3 under the folder becomes
        // \\SRV\audio\rock\a.mp3. Off a share, the local path is stored with native separators.
        const QString archivo =
            enRecurso ? guardada + u'\\' + QDir(carpeta).relativeFilePath(ruta).replace(u'/', u'\\')
                      : QDir::toNativeSeparators(ruta);
        // The exact file name, alone or after a folder separator; rows already there do not
        // count.
        const QString filas = QStringLiteral(" WHERE (Archivo = ") + TextoSQL(nombre) +
                              QStringLiteral(" OR Archivo LIKE ") +
                              TextoSQL(u'%' + EscaparComodinesLike(u'\\' + nombre)) +
                              QStringLiteral(" OR Archivo LIKE ") +
                              TextoSQL(u'%' + EscaparComodinesLike(u'/' + nombre)) +
                              QStringLiteral(") AND Archivo <> ") + TextoSQL(archivo);
        // A path the column cannot hold whole is listed when some row would take it, and
        // written nowhere.
        if (const QString razon = RazonRutaDeAudioNoGuardable(archivo); !razon.isEmpty()) {
            // Matching rows keep their old path; the reason is only recorded.
            if (ExisteFilaSQL(zel, QStringLiteral("SELECT ID FROM AudioArchivos") + filas))
                contexto.AnotarError(razon);
        } else {
            // The count is of affected rows, so one file updating three rows adds three.
            cambiados +=
                int(EjecutarSQL(zel, QStringLiteral("UPDATE AudioArchivos SET Archivo = ") +
                                         TextoSQL(archivo) + filas));
        }
        nivel.Avanzar(1, nombre);
    }
    return cambiados;
}

TFlujoAsignarAudios::TFlujoAsignarAudios(TDialogos& dialogos, TZConnection* zel)
    : m_zel(zel)
    , m_dialogos(dialogos)
{}

TFlujoAsignarAudios::~TFlujoAsignarAudios() = default;

void TFlujoAsignarAudios::Conectar(const QString& computadora, const QString& baseDatos)
{
    // The old connection is dropped first, so a failed attempt leaves none. A blank name raises
    // with an empty host in the message.
    m_kestro.reset();
    m_computadora = computadora.trimmed();
    if (!m_computadora.isEmpty())
        m_kestro = ConectarKestroLectura(m_computadora, baseDatos);
    if (!m_kestro)
        throw EDatabaseError(QStringLiteral("No fue posible conectarse a: ") + m_computadora);
}

void TFlujoAsignarAudios::AsignarDeKestro(const TContextoTrabajo& contexto) const
{
    // Without a successful Conectar, nothing is assigned and no message appears.
    if (!m_kestro)
        return;
    // The number of songs changed is not shown; only the errors and the closing message are.
    AsignarAudiosDeKestro(m_zel, LeerArchivosKestro(m_kestro.get()), m_computadora, contexto);
    contexto.MostrarErrores(m_dialogos, QStringLiteral("Se produjeron los siguientes errores:"));
    m_dialogos.Mensaje(QStringLiteral("Los archivos fueron asignados."), TTipoMensaje::Informacion,
                       mbOK);
}

void TFlujoAsignarAudios::CambiarRuta(const QString& carpeta, bool subcarpetas,
                                      const TContextoTrabajo& contexto) const
{
    // A missing folder or a cancellation raises here, before any errors or message are shown.
    const int cambiados = CambiarRutaDeAudios(m_zel, carpeta, subcarpetas, contexto);
    contexto.MostrarErrores(m_dialogos, QStringLiteral("Se produjeron los siguientes errores:"));
    m_dialogos.Mensaje(QStringLiteral("Terminado, se cambiaron ") + QString::number(cambiados) +
                           QStringLiteral(" audios."),
                       TTipoMensaje::Informacion, mbOK);
}
