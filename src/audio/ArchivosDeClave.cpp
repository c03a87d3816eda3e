/*
 * Reads a song key's audio files into TArchivoDeClave lists, either from this system's database or
 * over a new connection to the playout computer's, and both go through Leer. TAudicionClave keeps
 * the list together with the host it came from. A non-empty host makes Ruta map each file into
 * that computer's shared folder instead of a local path.
 */
#include "ArchivosDeClave.h"

#include "BaseVariables.h"
#include "KestroUtils.h"
#include "TsmDBUtils.h"
#include "TsmNetshare.h"
#include "TsmStrings.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"

#include <QDir>

namespace {
TArchivosDeClave Leer(TTSMZQuery& q)
{
    TArchivosDeClave r;
    // First() rewinds the query, so reading always starts at the first row.
    for (q.First(); !q.Eof(); q.Next()) {
        TArchivoDeClave a;
        a.Archivo = q.FieldByName(QStringLiteral("Archivo")).AsString();
        a.Titulo = q.FieldByName(QStringLiteral("Titulo")).AsString();
        a.Artista = q.FieldByName(QStringLiteral("Artista")).AsString();
        // ConOnda records NULL separately, because AsString alone cannot tell a NULL Wave from an
        // empty one.
        const TField onda = q.FieldByName(QStringLiteral("Wave"));
        a.ConOnda = !onda.IsNull();
        a.Wave = onda.AsString();
        r << a;
    }
    return r;
}
} // namespace

TArchivosDeClave ArchivosDeClave(TZConnection* coneccion, const QString& clave)
{
    // The LEFT JOIN on AudioArtistas yields one row per artist of the song, and DISTINCT folds a
    // file repeated across those rows back into one.
    auto q = AbrirQry(coneccion,
                      QStringLiteral("SELECT DISTINCT aa.Archivo, a.Titulo, "
                                     "IFNULL(a.InterpreteAMostrar, "
                                     "F_INTERPRETE_A_MOSTRAR_DE_AUDIO(a.ID)) as Artista, aa.Wave\n"
                                     "FROM audio a INNER JOIN audioarchivos aa ON aa.ID_Audio = "
                                     "a.ID LEFT JOIN AudioArtistas ai ON a.ID = ai.ID_Audio\n"
                                     "WHERE a.clave = %1")
                          .arg(TextoSQL(clave)));
    return Leer(*q);
}

TArchivosDeClave ArchivosDeClaveKestro(const QString& host, const QString& clave,
                                       const QString& baseDatos)
{
    TQryConConeccion q = AbrirQryEnNuevaConeccion(
        host, ValidarIdentificadorSQL(baseDatos), UsuarioBD(),
        QStringLiteral("SELECT a.Archivo, a.Titulo, a.Interprete as Artista, a.Wave FROM audio a "
                       "WHERE a.clave = %1")
            .arg(TextoSQL(clave)),
        PasswordBD());
    // An empty result object means the connection made for this query could not be opened.
    if (!q)
        throw EDatabaseError(QStringLiteral("No fue posible conectarse a: ") + host);
    return Leer(*q.Qry());
}

QString RutaArchivoKestro(const QString& host, const QString& archivo)
{
    QString nombre = archivo;
    nombre.replace(u'\\', u'/');
    // Backslashes are turned into slashes first, so "..\x.mp3" is caught as well. "sub\tema.mp3"
    // passes as "sub/tema.mp3", while "a/../b.mp3", "/x.mp3" and "" give empty.
    if (nombre.isEmpty() || QDir::isAbsolutePath(nombre) || nombre.startsWith(u'/') ||
        nombre.split(u'/').contains(QStringLiteral("..")))
        return {};
    return RutaSinDistinguirMayusculas(RutaCompartidaKestro(host, kCarpetaAudioKestro), nombre);
}

void TAudicionClave::CargarClave(TZConnection* coneccion, const QString& clave)
{
    CargarArchivos(ArchivosDeClave(coneccion, clave));
}

void TAudicionClave::CargarClaveKestro(const QString& host, const QString& clave,
                                       const QString& baseDatos)
{
    CargarArchivos(ArchivosDeClaveKestro(host, clave, baseDatos), host);
}

void TAudicionClave::CargarArchivos(const TArchivosDeClave& archivos, const QString& hostKestro)
{
    m_archivos = archivos;
    m_host = hostKestro;
    // Loading new files clears the pending flag, so a waveform of the previous key does not block
    // closing.
    m_ondaPendiente = false;
}

QString TAudicionClave::Ruta(int indice) const
{
    // An out-of-range index gives an empty path, the same answer as a file that may not be played.
    if (indice < 0 || indice >= m_archivos.size())
        return {};
    const QString& archivo = m_archivos[indice].Archivo;
    return DeKestro() ? RutaArchivoKestro(m_host, archivo) : RutaLocalDeArchivo(archivo);
}

bool TAudicionClave::PuedeCerrar(TDialogos& dialogos) const
{
    if (!m_ondaPendiente)
        return true;
    // The message is shown and closing is refused until OndaPendiente(false) is called.
    dialogos.Mensaje(
        QStringLiteral("No se puede cerrar la ventana hasta que termine de calcularse la onda del "
                       "auido."),
        TTipoMensaje::Error, mbOK);
    return false;
}
