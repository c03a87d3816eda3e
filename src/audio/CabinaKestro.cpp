/*
 * Reads the playout computer's catalogue over a connection set to read only, and deletes keys
 * there through a separate connection opened for writing only after the user confirms.
 * TCatalogoCabina connects in its constructor and raises when no connection results, so every
 * catalogue object holds a live connection that its query methods use directly. BorrarClaves wraps
 * Borrar so that any exception becomes an error in the context and a false return;
 * MostrarErroresDeBorrado later shows what was gathered. TFlujoClaveRemota borrows a catalogue
 * pointer it does not own, takes the share folder and a key, and turns the key's filtered file
 * names into paths inside that folder.
 */
#include "CabinaKestro.h"

#include "BaseVariables.h"
#include "KestroUtils.h"
#include "TsmDBUtils.h"
#include "TsmNetshare.h"
#include "TsmStrings.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"

#include <QFileInfo>

bool EsNombreArchivoKestro(const QString& nombre)
{
    // EsNombreConfinado is checked first, then any name that could leave the share folder is
    // refused: either separator, a drive colon, or a dot entry. For example "..\x.mp3" fails on
    // the backslash and "c:x.mp3" on the colon.
    return EsNombreConfinado(nombre) && !nombre.contains(u'/') && !nombre.contains(u'\\') &&
           !nombre.contains(u':') && nombre != QStringLiteral(".") &&
           nombre != QStringLiteral("..");
}

std::unique_ptr<TZConnection> ConectarKestroLectura(const QString& host, const QString& baseDatos,
                                                    QString* falla)
{
    auto conexion = NuevaConeccion(host, baseDatos, UsuarioBD(), PasswordBD(), 5, false, falla);
    // The session is switched to read only before the connection is handed out, so the catalogue
    // code cannot write through it; a null result skips this and is returned as the failure.
    if (conexion)
        EjecutarSQL(conexion.get(), QStringLiteral("SET SESSION TRANSACTION READ ONLY"));
    return conexion;
}

TCatalogoCabina::TCatalogoCabina(const QString& computadora, const QString& baseDatos)
    : m_computadora(computadora.trimmed())
    , m_baseDatos(baseDatos)
{
    QString falla;
    try {
        if (!m_computadora.isEmpty())
            m_conexion = ConectarKestroLectura(m_computadora, m_baseDatos, &falla);
    } catch (const std::exception& e) {
        m_conexion.reset();
        falla = ClaseDeExcepcion(e) + QStringLiteral(": ") + MensajeDeExcepcion(e);
    }
    // An empty computer name never attempts a connection and leaves `falla` empty, so the message
    // ends right after the computer name.
    if (!m_conexion)
        throw EDatabaseError(QStringLiteral("No fue posible conectarse a: ") + m_computadora +
                             (falla.isEmpty() ? QString() : QStringLiteral("\r\n") + falla));
}

TCatalogoCabina::~TCatalogoCabina() = default;

std::unique_ptr<TCatalogoCabina> TCatalogoCabina::Abrir(const QString& computadora,
                                                        const QString& baseDatos)
{
    return std::make_unique<TCatalogoCabina>(computadora, baseDatos);
}

QStringList TCatalogoCabina::Tabs() const
{
    QStringList tabs;
    auto q = AbrirQry(m_conexion.get(),
                      QStringLiteral("SELECT DISTINCT TabKestro FROM Audio ORDER BY TabKestro"));
    for (; !q->Eof(); q->Next())
        tabs << q->Fields(0).AsString();
    // "Todas" is appended after the sorted tabs, so the tab listing every key always comes last.
    tabs << kTodasLasTabs;
    return tabs;
}

QString TCatalogoCabina::TabInicial(const QStringList& tabs)
{
    if (tabs.contains(QStringLiteral("MUSICA")))
        return QStringLiteral("MUSICA");
    // On an empty list value(0) yields an empty string rather than failing.
    return tabs.value(0);
}

bool TCatalogoCabina::TieneTexto() const
{
    // The column is looked up in information_schema for the connection's current database, so
    // SQLCatalogo is asked for Texto only where the column exists.
    return ExisteFilaSQL(m_conexion.get(),
                         QStringLiteral("SELECT 1 FROM information_schema.COLUMNS WHERE "
                                        "TABLE_SCHEMA = ") +
                             TextoSQL(m_conexion->Database()) +
                             QStringLiteral(" AND TABLE_NAME = 'audio' AND COLUMN_NAME = 'texto'"));
}

QString TCatalogoCabina::SQLCatalogo(const QString& tab, bool conTexto) const
{
    // Without the column, Texto is selected as NULL and EsTexto as 0, so the result has the same
    // columns either way. With it, EsTexto is 1 when any row of the key has non-empty text (MAX
    // over the group). DurString rounds the seconds: 185.6 becomes 186, shown as "00:03:06".
    const QString texto = conTexto ? QStringLiteral("Texto") : QStringLiteral("NULL");
    QString sql =
        QStringLiteral(
            "SELECT Clave, Interprete, Titulo, COUNT(*) AS Versiones, Duracion, Wave, ") +
        texto + QStringLiteral(" AS Texto, TabKestro AS Categoria, ") +
        (conTexto ? QStringLiteral("MAX(IFNULL(Texto, '') <> '')") : QStringLiteral("0")) +
        QStringLiteral(" AS EsTexto, TIME_FORMAT(SEC_TO_TIME(ROUND(Duracion)), '%T') AS "
                       "DurString FROM audio");
    if (tab != kTodasLasTabs)
        sql += QStringLiteral(" WHERE TabKestro = ") + TextoSQL(tab);
    // GROUP BY Clave gives one row per key, with COUNT(*) counting that key's rows as Versiones.
    return sql + QStringLiteral(" GROUP BY Clave ORDER BY Clave");
}

QStringList TCatalogoCabina::ArchivosDeClave(const QString& clave) const
{
    QStringList archivos;
    auto q = AbrirQry(m_conexion.get(), QStringLiteral("SELECT Archivo FROM Audio WHERE Clave = ") +
                                            TextoSQL(clave) + QStringLiteral(" ORDER BY Archivo"));
    for (; !q->Eof(); q->Next()) {
        const QString archivo = q->Fields(0).AsString();
        // Rows whose Archivo is not a plain file name are dropped without notice, so Ruta only
        // ever joins plain names to the share folder.
        if (EsNombreArchivoKestro(archivo))
            archivos << archivo;
    }
    return archivos;
}

QString TCatalogoCabina::OndaDeArchivo(const QString& archivo) const
{
    // The waveform is found by file name alone, regardless of the key.
    return ObtenerValorSQL(m_conexion.get(),
                           QStringLiteral("SELECT Wave FROM Audio WHERE Archivo = ") +
                               TextoSQL(archivo))
        .toString();
}

QString TCatalogoCabina::CarpetaAudio() const
{
    return RutaCompartidaKestro(m_computadora, kCarpetaAudioKestro);
}

bool TCatalogoCabina::BorrarClaves(const QStringList& claves, TDialogos& dialogos,
                                   const TContextoTrabajo& contexto, quint16 puerto) const
{
    try {
        // Any exception Borrar lets out becomes a single context error and a false return, the
        // same result as the user answering No.
        return Borrar(claves, dialogos, contexto, puerto);
    } catch (const std::exception& e) {
        contexto.AnotarError(MensajeDeExcepcion(e));
        return false;
    }
}

void TCatalogoCabina::MostrarErroresDeBorrado(TDialogos& dialogos, const TContextoTrabajo& contexto)
{
    const QStringList errores = contexto.Errores();
    // All recorded errors go into one message box, a line each; no box appears when nothing was
    // recorded.
    if (!errores.isEmpty())
        dialogos.Mensaje(errores.join(QStringLiteral("\r\n")), TTipoMensaje::Error, mbOK);
}

bool TCatalogoCabina::Borrar(const QStringList& claves, TDialogos& dialogos,
                             const TContextoTrabajo& contexto, quint16 puerto) const
{
    // An empty selection returns false before the user is asked anything.
    if (claves.isEmpty())
        return false;
    if (dialogos.Mensaje(QStringLiteral("Esta operación borrará los archivos seleccionados de la "
                                        "estación.\r\n¿Está seguro que desea borrarlos?"),
                         TTipoMensaje::Confirmacion, mbYes | mbNo) != mrYes)
        return false;
    {
        // The block bounds the progress level and the write connection, so both end before the
        // refresh notice is sent.
        TNivelTrabajo nivel(contexto, int(claves.size()), QStringLiteral("Borrando archivos ..."));
        // A separate connection is needed because the catalogue's own session is read only.
        auto escritura = NuevaConeccion(m_computadora, m_baseDatos, UsuarioBD(), PasswordBD(), 5);
        if (!escritura) {
            // A failed connection is only recorded: the refresh below still runs and true is
            // returned.
            contexto.AnotarError(QStringLiteral("No fue posible conectarse a: ") + m_computadora);
        } else {
            for (const QString& clave : claves) {
                // Each key has its own try, so a failing key is recorded under its name and the
                // remaining keys are still deleted; progress advances either way.
                try {
                    contexto.RegistrarActividad(QStringLiteral("Borrar clave de estación: ") +
                                                    clave,
                                                QStringLiteral("Estaciones"));
                    BorraClaveRemota(clave, escritura.get(), contexto.identidad.nombreUsuario,
                                     tmaBorra);
                } catch (const std::exception& e) {
                    contexto.AnotarError(clave + QStringLiteral(": ") + MensajeDeExcepcion(e));
                }
                nivel.Avanzar(1, clave);
            }
            // Pending file deletions in the audio folder are processed once, after every key.
            BorraArchivosPorBorrarEnEstacion(escritura.get(), kCarpetaAudioKestro);
        }
    }
    try {
        // The deletion has already happened, so a failed refresh is only recorded and true is
        // still returned.
        RefrescaCatalogoKestro(m_computadora, puerto);
    } catch (const std::exception& e) {
        contexto.AnotarError(QStringLiteral("No fue posible refrescar el catalogo de ") +
                             m_computadora + QStringLiteral(":\r\n") + MensajeDeExcepcion(e));
    }
    return true;
}

// ---- The audition of one key

TFlujoClaveRemota::TFlujoClaveRemota(TDialogos& dialogos, std::function<void()> detener)
    : TFlujoReproduccion(dialogos, std::move(detener))
{}

void TFlujoClaveRemota::AsignarCarpeta(const QString& carpeta)
{
    m_carpeta = carpeta;
    // An empty folder stays empty; "C:\Audio" becomes "C:\Audio/", while a folder already ending
    // in either separator is left unchanged.
    if (!m_carpeta.isEmpty() && !m_carpeta.endsWith(u'/') && !m_carpeta.endsWith(u'\\'))
        m_carpeta += u'/';
}

std::optional<QStringList> TFlujoClaveRemota::Archivos() const
{
    // Nothing to list (no catalogue or no key) is told apart from a key with no usable files,
    // which yields an empty list.
    if (!m_catalogo || m_clave.isEmpty())
        return std::nullopt;
    return m_catalogo->ArchivosDeClave(m_clave);
}

QString TFlujoClaveRemota::Ruta(const QString& archivo) const
{
    return UnirRutaConfinada(m_carpeta, archivo);
}

bool TFlujoClaveRemota::Presente(const QString& ruta) const
{
    // Only a regular file counts; a directory by that name is reported as missing.
    if (QFileInfo(ruta).isFile())
        return true;
    DialogosDados().Mensaje(QStringLiteral("No se encuentra el archivo: \r\n\r\n") + ruta,
                            TTipoMensaje::Error, mbOK);
    return false;
}

QString TFlujoClaveRemota::Onda(const QString& archivo) const
{
    // Without a catalogue there is no stored waveform, so the empty string is returned.
    return m_catalogo ? m_catalogo->OndaDeArchivo(archivo) : QString();
}
