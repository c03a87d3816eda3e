// Generating one day's guide file from the broadcaster database.

#include "ZELGuia.h"

#include "BaseVariables.h"
#include "FileCopy.h"
#include "KestroUtils.h"
#include "TsmDBUtils.h"
#include "TsmNetshare.h"
#include "TsmStrings.h"
#include "tsmContextoTrabajo.h"
#include "tsmExcepciones.h"
#include "tsmFechas.h"
#include "tsmUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace {

// An absent or NULL field gives empty text. The Char* settings pass recortar false so that their
// leading and trailing blanks survive.
QString Texto(TTSMZQuery& q, const QString& campo, bool recortar = true)
{
    const TField f = q.FindField(campo);
    if (!f.Existe() || f.IsNull())
        return {};
    return recortar ? f.AsString().trimmed() : f.AsString();
}

// Only the integer 1 is true; an absent field, NULL, 0 or any other number is false.
bool Booleano(TTSMZQuery& q, const QString& campo)
{
    const TField f = q.FindField(campo);
    return f.Existe() && !f.IsNull() && f.AsInteger() == 1;
}

// A folder of the settings as a local path ending with "/"; empty when not set or unusable.
QString CarpetaLocal(const QString& ruta)
{
    try {
        return ConvertirUNCARutaLocal(ruta);
    } catch (const EInOutError&) {
        return {};
    }
}

// A plain file name: no folder part, not "." or "..".
bool EsNombreDeArchivoSimple(const QString& nombre)
{
    // Guards the expanded file name before it is joined to the folders: "a/b", "..", or blanks
    // alone are refused.
    return !nombre.trimmed().isEmpty() && !nombre.contains(u'/') && !nombre.contains(u'\\') &&
           nombre != QLatin1String(".") && nombre != QLatin1String("..") &&
           EsNombreConfinado(nombre);
}

double RealONinguno(const TField& f)
{
    // NULL becomes -1, the "none" marker that TValoresLineaGuia and TRenglonGuia use.
    return f.IsNull() ? -1 : f.AsFloat();
}

} // namespace

TGuiaDiaria::TGuiaDiaria(TContexto contexto)
    : m_ctx(std::move(contexto))
{
    // Without a separate activity connection, activity is logged on the broadcaster connection.
    if (!m_ctx.Trabajo.conexionActividad)
        m_ctx.Trabajo.conexionActividad = m_ctx.Conexion;
}

void TGuiaDiaria::CargarConfiguracion()
{
    TConfiguracionGuia c;
    auto q = AbrirQry(m_ctx.Conexion, QStringLiteral("SELECT * FROM configuracion LIMIT 1"));
    if (!q->IsEmpty()) {
        TTSMZQuery& r = *q;
        c.RutaGuia = CarpetaLocal(Texto(r, QStringLiteral("RutaGuia")));
        c.RutaGuiaRespaldo = CarpetaLocal(Texto(r, QStringLiteral("RutaGuiaRespaldo")));
        c.NombreArchivo = Texto(r, QStringLiteral("NombreArchivo"));
        c.Extension = Texto(r, QStringLiteral("Extension"));
        // Prepares the stored format, for example "AAAAMMDD" becomes "yyyymmdd".
        c.FormatoFecha = Texto(r, QStringLiteral("FormatoFecha")).toLower().replace(u'a', u'y');
        // For example, "HH:MM" becomes "hh:nn".
        c.FormatoHora = Texto(r, QStringLiteral("FormatoHora")).toLower().replace(u'm', u'n');
        c.JSON = Booleano(r, QStringLiteral("JSON"));
        c.EscaparXML = Booleano(r, QStringLiteral("EscaparXML"));
        c.CharPrincipioGuia = Texto(r, QStringLiteral("CharPrincipioGuia"), false);
        c.CharFinalGuia = Texto(r, QStringLiteral("CharFinalGuia"), false);
        c.CharAntesHora = Texto(r, QStringLiteral("CharAntesHora"), false);
        c.CharDespuesHora = Texto(r, QStringLiteral("CharDespuesHora"), false);
        c.CharClave = Texto(r, QStringLiteral("CharClave"), false);
        c.CharComerciales = Texto(r, QStringLiteral("CharComerciales"), false);
        c.IncluirTextos = Booleano(r, QStringLiteral("IncluirTextos"));
        c.FormatoEntradas = Texto(r, QStringLiteral("FormatoEntradas"));
        c.FormatoSalidas = Texto(r, QStringLiteral("FormatoSalidas"));
        c.LigarEntradasYSalidas = Booleano(r, QStringLiteral("LigarEntradasYSalidas"));
        c.CodificarUTF8 = Booleano(r, QStringLiteral("CodificarUTF8"));
        // Reads 7 × 24 switches per prefix. Each column name is the prefix, the short day name and
        // the two-digit hour; hour 7 adds "07".
        for (int d = 0; d < 7; ++d)
            for (int h = 0; h < 24; ++h) {
                const QString sufijo =
                    NombreCortoDelDia(d) + QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0'));
                c.Entrada[d][h] = Booleano(r, QStringLiteral("Entrada") + sufijo);
                c.Salida[d][h] = Booleano(r, QStringLiteral("Salida") + sufijo);
            }
    }
    // With no row, the defaults are kept: empty folders and names, which Generar then rejects.
    m_conf = c;
}

QString TGuiaDiaria::NombreArchivo(const QDate& fecha) const
{
    // Generar checks these same fields before calling, so it never gets the empty result.
    if (m_conf.RutaGuia.isEmpty() || m_conf.NombreArchivo.isEmpty() || m_conf.Extension.isEmpty())
        return {};
    // The name template is expanded with empty event values and a throwaway accumulator; only the
    // date and siglas can vary it.
    qint64 acumulada = 0;
    TValoresLineaGuia v;
    return m_conf.RutaGuia +
           ExpandirLineaGuia(m_conf, m_conf.NombreArchivo, cgNombreArchivo, m_ctx.Siglas, v,
                             acumulada, fecha) +
           u'.' + m_conf.Extension;
}

void TGuiaDiaria::Generar(int opciones, const QDate& fecha)
{
    CargarConfiguracion();

    if (m_conf.RutaGuia.isEmpty() || !QFileInfo(m_conf.RutaGuia).isDir())
        throw EGuiaNoGenerada(
            QStringLiteral("No existe el directorio en el que se guardan las guias."));
    if (m_conf.NombreArchivo.isEmpty() || m_conf.Extension.isEmpty())
        throw EGuiaNoGenerada(
            QStringLiteral("No se ha configurado correctamente la generación de guias."));
    const QString archivo = NombreArchivo(fecha);
    // The name is what follows the folder. For example, "C:/guias/" plus "ABC.ks1" gives
    // "ABC.ks1".
    const QString nombre = archivo.mid(m_conf.RutaGuia.size());
    // A template that expands to a path or to ".." is refused before anything is read or written.
    if (!EsNombreDeArchivoSimple(nombre))
        throw EGuiaNoGenerada(
            QStringLiteral("No se ha configurado correctamente la generación de guias.") +
            QStringLiteral(" El nombre \"%1\" no es un nombre de archivo válido.").arg(nombre));
    if (!m_conf.RutaGuiaRespaldo.isEmpty() && !QFileInfo(m_conf.RutaGuiaRespaldo).isDir())
        throw EGuiaNoGenerada(
            QStringLiteral("No existe el directorio de respaldo en el que se guardan las guias."));

    // The day's highest Ligado is passed to LineasGuia as maxLigado.
    const int maxLigado = ObtenerEnteroSQL(
        m_ctx.Conexion,
        QStringLiteral("SELECT MAX(Ligado) as MaxLigado FROM programaciones p WHERE p.fecha = ") +
            FechaSQL(fecha),
        QStringLiteral("MaxLigado"), 0);

    QString sql =
        QStringLiteral(
            "SELECT p.tabla, p.hora, p.posicion, p.clave, p.EsVestidura, p.guid, p.duracion, "
            "p.titulo, p.INTERPRETES as Interprete, p.Ligado, p.PuntoPisada, p.EsPisador, p.Cue, "
            "p.FadeOnCue, p.FadeTimeMS, p.PisadaVolAudioPrincipal, a.Automatizacion\n"
            "FROM programaciones p\n"
            "LEFT JOIN Audio a ON a.ID = p.ID_Cancion AND p.tabla = 'audio'\n"
            "WHERE p.fecha = ") +
        FechaSQL(fecha) + u'\n';
    // The flags only add WHERE conditions and can combine; opciones 3 adds both.
    if (opciones & ogSinPisadoresHuerfanos)
        sql += QStringLiteral("      AND p.PisadorHuerfano = 0\n");
    if (opciones & ogSinPisadores)
        sql += QStringLiteral("      AND p.EsPisador = 0\n");
    // Hour, then position, is the order in which the lines are written.
    sql += QStringLiteral("ORDER BY p.hora, p.posicion");

    std::vector<TRenglonGuia> renglones;
    {
        // The block ends the query's lifetime before the guide is built.
        auto q = AbrirQry(m_ctx.Conexion, sql);
        for (q->First(); !q->Eof(); q->Next()) {
            TRenglonGuia r;
            r.Tabla = q->FieldByName(QStringLiteral("tabla")).AsString();
            r.Hora = q->FieldByName(QStringLiteral("hora")).AsInteger();
            r.Posicion = q->FieldByName(QStringLiteral("posicion")).AsInteger();
            r.Clave = q->FieldByName(QStringLiteral("clave")).AsString();
            r.EsVestidura = q->FieldByName(QStringLiteral("EsVestidura")).AsInteger() == 1;
            r.GUID = q->FieldByName(QStringLiteral("guid")).AsString();
            const TField d = q->FieldByName(QStringLiteral("duracion"));
            // A NULL duration stays empty, meaning unknown, rather than "0".
            if (!d.IsNull())
                r.Duracion = QString::number(d.AsSegundos());
            r.Titulo = q->FieldByName(QStringLiteral("titulo")).AsString();
            r.Interprete = q->FieldByName(QStringLiteral("Interprete")).AsString();
            r.Ligado = q->FieldByName(QStringLiteral("Ligado")).AsInteger();
            r.PuntoPisada = RealONinguno(q->FieldByName(QStringLiteral("PuntoPisada")));
            r.EsPisador = q->FieldByName(QStringLiteral("EsPisador")).AsInteger() == 1;
            r.Cue = RealONinguno(q->FieldByName(QStringLiteral("Cue")));
            const TField fade = q->FieldByName(QStringLiteral("FadeOnCue"));
            // A NULL FadeOnCue counts as on, the same as the struct default; only a stored 0 turns
            // it off.
            r.FadeOnCue = fade.IsNull() || fade.AsInteger() != 0;
            r.FadeTimeMS = RealONinguno(q->FieldByName(QStringLiteral("FadeTimeMS")));
            const TField vol = q->FieldByName(QStringLiteral("PisadaVolAudioPrincipal"));
            // A NULL volume becomes 100, the "none" value.
            r.PisadaVolAudioPrincipal = vol.IsNull() ? 100 : vol.AsInteger();
            r.Automatizacion = q->FieldByName(QStringLiteral("Automatizacion")).AsString();
            renglones.push_back(r);
        }
    }
    const QString fechaTexto = fecha.toString(QStringLiteral("dd/MM/yyyy"));
    // A day without rows throws before any activity, file or stamp is made. ESinProgramacion is a
    // kind of EGuiaNoGenerada, so callers can catch either.
    if (renglones.empty())
        throw ESinProgramacion(QStringLiteral("No hay programación en ") + m_ctx.Siglas +
                               QStringLiteral(" para la fecha ") + fechaTexto + u'.');
    const TContextoTrabajo& trabajo = m_ctx.Trabajo;
    const TGuardaTrabajoEnCurso ocupado;
    // The last argument counts days from the base date in the code, so the day after it gives 1.
    trabajo.RegistrarActividad(QStringLiteral("Automatizar programaciòn del ") + fechaTexto,
                               QStringLiteral("Programaciones"), QDate(1899, 12, 30).daysTo(fecha));

    QByteArray bytes;
    {
        // The progress level is sized to the row count, and LineasGuia advances it once per row.
        // The level closes with the block, before any file is copied.
        const TNivelTrabajo progreso(
            trabajo, int(renglones.size()),
            QStringLiteral("Automatizando ") + fechaTexto + QStringLiteral("..."), {}, false);
        // comandosKestro is true only when a booth computer name other than blanks is configured.
        bytes =
            BytesGuia(m_conf, LineasGuia(m_conf, renglones, fecha, m_ctx.Siglas, maxLigado,
                                         !m_ctx.ComputadoraKestro.trimmed().isEmpty(), &progreso));
    }

    // The temporary name ends with the final guide name; Qt replaces XXXXXX to keep concurrent
    // runs apart.
    QTemporaryFile temporal(ObtenerCarpetaTemporal() + QStringLiteral("guia_XXXXXX_") + nombre);
    // A failed open, a short write or a failed flush aborts before the guide folders are touched.
    if (!temporal.open() || temporal.write(bytes) != bytes.size() || !temporal.flush())
        throw EGuiaNoGenerada(QStringLiteral("No fue posible escribir la guia temporal \"%1\": %2")
                                  .arg(temporal.fileName(), temporal.errorString()));
    // Closing makes the full contents visible to the copier. QTemporaryFile still deletes the file
    // when `temporal` goes out of scope.
    temporal.close();

    // The day's guide there in another letter case is the one replaced, as Windows would: the
    // playout computer never finds two.
    QStringList destinos{EntradaSinDistinguirMayusculas(m_conf.RutaGuia, nombre)};
    if (!m_conf.RutaGuiaRespaldo.isEmpty())
        destinos << EntradaSinDistinguirMayusculas(m_conf.RutaGuiaRespaldo, nombre);
    // The guide folder is copied first, then the backup. A failure on the backup throws after the
    // main copy is already in place, and the day is not stamped.
    for (const QString& destino : destinos) {
        TtsmFileCopy copia;
        copia.SetShowProgress(false);
        copia.SetContexto(&trabajo);
        copia.SetFileSource(temporal.fileName());
        copia.SetFileDestination(destino);
        try {
            // Any std::exception from the copy is rethrown as EGuiaNoGenerada, with its class and
            // message and the destination in native separators.
            copia.Execute();
        } catch (const std::exception& e) {
            throw EGuiaNoGenerada(
                QStringLiteral("No fue posible copiar la guia a \"%1\". (%2)")
                    .arg(QDir::toNativeSeparators(destino),
                         ClaseDeExcepcion(e) + QStringLiteral(": ") + MensajeDeExcepcion(e)));
        }
    }

    // The stamp is set only after every copy succeeded, and on every row of the date, including
    // rows that the options left out of the guide.
    EjecutarSQL(
        m_ctx.Conexion,
        QStringLiteral("UPDATE Programaciones SET FechaAutomatizacion = NOW() WHERE Fecha = ") +
            FechaSQL(fecha));
}

// ---- Keys of the day in the booth's catalogue ------------------------------------------------

bool ExisteClaveEnCabina(const QString& clave, TZConnection* coneccion,
                         const QString& computadoraKestro)
{
    // Only the first row with this key is checked.
    auto q = AbrirQry(coneccion,
                      QStringLiteral("SELECT Clave, Archivo, Texto FROM Audio WHERE Clave = ") +
                          TextoSQL(clave) + QStringLiteral(" LIMIT 1"));
    if (q->IsEmpty())
        return false;
    // A row with Texto counts as present without needing any audio file.
    if (!q->FieldByName(QStringLiteral("Texto")).IsNull())
        return true;
    const QString archivo = q->FieldByName(QStringLiteral("Archivo")).AsString();
    // A file name that would leave the audio folder counts as missing.
    if (!EsNombreConfinado(archivo))
        return false;
    try {
        // The file is looked for in the booth computer's shared audio folder. A share that cannot
        // be resolved makes the key count as missing, not as an error.
        const QString carpeta = RutaCompartidaKestro(computadoraKestro, kCarpetaAudioKestro);
        return QFileInfo(UnirRutaConfinada(carpeta, archivo)).isFile();
    } catch (const EInOutError&) {
        return false;
    }
}

void VerificarClavesEnCabina(const QString& host, QString& lista, const QDate& fecha,
                             TZConnection* coneccionZel, const QString& baseDatosKestro,
                             const TContextoTrabajo& contexto)
{
    // Cleared first, so a result from an earlier call never remains.
    lista.clear();
    auto kestro = NuevaConeccion(host, baseDatosKestro, UsuarioBD(), PasswordBD(), 2, false);
    // On a failed connection the message takes the place of the list and no key is checked.
    if (!kestro) {
        lista = QStringLiteral("No fuè posible conectarse a la bases de datos de kestro en cabina");
        return;
    }
    // The day's keys, each up to its first blank, trimmed and without a leading "*", told apart
    // and ordered as the table's collation does (keys that differ only in letter case are one).
    QStringList claves;
    {
        // Without a ZEL connection, the global connection is used. For example, "*ABC12 promo"
        // yields "ABC12". Empty keys and keys starting with "@", "<" or ";" are skipped.
        auto q = AbrirQry(
            coneccionZel ? coneccionZel : ConeccionGlobal,
            QStringLiteral(
                "SELECT DISTINCT y.Clave FROM (SELECT IF(LEFT(x.k,1) = '*', SUBSTRING(x.k,2), "
                "x.k) AS Clave FROM (SELECT REGEXP_REPLACE(SUBSTRING_INDEX(Clave, ' ', 1), "
                "'^[[:space:]]+|[[:space:]]+$', '') AS k FROM programaciones WHERE DATE(fecha) "
                "= ") +
                FechaSQL(fecha) +
                QStringLiteral(") x) y WHERE y.Clave <> '' AND NOT LEFT(y.Clave,1) IN "
                               "('@','<',';') ORDER BY y.Clave"));
        for (q->First(); !q->Eof(); q->Next())
            claves << q->FieldByName(QStringLiteral("Clave")).AsString();
    }
    const TNivelTrabajo progreso(contexto, int(claves.size()),
                                 QStringLiteral("Verificando claves en cabina..."));
    for (const QString& clave : claves) {
        // Cancelling stops the loop; the keys found missing so far stay in the list.
        if (contexto.Cancelado())
            break;
        if (!ExisteClaveEnCabina(clave, kestro.get(), host))
            lista = AgregarConSeparador(lista, clave, QStringLiteral(","));
        progreso.Avanzar();
    }
}
