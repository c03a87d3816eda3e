/*
 * Holds the start screen's logic: the broadcaster list in a catalogue database, each broadcaster's
 * backup settings in the registry, and the flows for entering, backing up and restoring. Free
 * functions compute names, paths, dates, colours and validation with no window of their own.
 * TFlujoInicio joins them through the TDialogos it is given, so every question and message goes
 * through that object. Its backups and restores go through the replaceable function pair returned
 * by RespaldosInicio. AlAbrir saves and clears the global registry sub-key, and AlCerrar puts it
 * back.
 */
#include "InicioZEL.h"

#include "BaseVariables.h"
#include "RevisaDBMySQL.h"
#include "TsmDBUtils.h"
#include "TsmDBUtilsRespaldo.h"
#include "TsmNetshare.h"
#include "TsmStrings.h"
#include "UDPIDAnswer.h"
#include "ZELUtils.h"
#include "ZELdm.h"
#include "tsmDebugUtils.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"
#include "tsmMD5.h"
#include "tsmPlatform.h"
#include "tsmRegistro.h"
#include "tsmUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <tuple>
#include <utility>

QString SQLEstaciones()
{
    return QStringLiteral("SELECT * FROM ESTACIONES ORDER BY SIGLAS");
}

TEstadoRespaldo EstadoDeRespaldo(const QDateTime& ultimo, const QDate& hoy)
{
    // No recorded backup counts as the worst state.
    if (!ultimo.isValid())
        return TEstadoRespaldo::Rojo;
    // Counts calendar days and ignores the time of day. A backup yesterday gives 1, so Verde; 2
    // gives Amarillo; 3 or more gives Rojo. A date after hoy gives a negative count, which is also
    // Verde.
    const qint64 dias = ultimo.date().daysTo(hoy);
    if (dias <= 1)
        return TEstadoRespaldo::Verde;
    return dias == 2 ? TEstadoRespaldo::Amarillo : TEstadoRespaldo::Rojo;
}

QString TextoDeRespaldo(const QDateTime& ultimo)
{
    if (!ultimo.isValid())
        return QStringLiteral("N/A");
    // A time of exactly midnight is shown as a date only. ImportarEstacionesIni stores imported
    // dates that way through startOfDay.
    return ultimo.toString(ultimo.time() == QTime(0, 0) ? QStringLiteral("dd/MM/yyyy")
                                                        : QStringLiteral("dd/MM/yyyy hh:mm"));
}

TColor ColorDeRespaldo(TEstadoRespaldo estado)
{
    switch (estado) {
    case TEstadoRespaldo::Verde:
        return 0x008000;
    case TEstadoRespaldo::Amarillo:
        return 46260;
    default:
        return 0x0000FF;
    }
}

bool CambiaColorDeRespaldar(TColor actual, TColor nuevo)
{
    // Only the low bytes of the two colours are compared. Going from 0x008000 (low byte 0) to
    // 0x0000FF (low byte 255) returns true, and the reverse returns false.
    return (nuevo & 0xFF) > (actual & 0xFF);
}

bool RequiereAvisoSemanal(const QDateTime& ultimo, const QDateTime& ahora)
{
    // In debug mode the weekly warning is never given.
    if (IsDebugMode())
        return false;
    // The comparison is to the instant: the warning comes once now is past exactly seven days
    // after the last backup, or when no backup is recorded.
    return !ultimo.isValid() || ahora > ultimo.addDays(7);
}

QString AvisoRespaldoSemanal()
{
    return QStringLiteral("Hace más de una semana que no realiza un respaldo.\r\nPor favor realice "
                          "un respaldolo más pronto posible.");
}

QString LlaveRegistroEstacion(const QString& siglas)
{
    // The siglas are upper-cased, so "abc" and "ABC" read and write the same registry key.
    return QStringLiteral("TEZMO\\") + ObtenerNombreDelProducto() + u'\\' + siglas.toUpper();
}

QString RutaRespaldoPorOmision(const QString& siglas)
{
    return QDir::homePath() + QStringLiteral("/Respaldos ZEL/") + siglas;
}

namespace {
QString SinSeparadorFinal(QString ruta)
{
    // Trailing separators of either kind are dropped, but a lone "/" or "\" is kept because the
    // size must stay above 1.
    while (ruta.size() > 1 && (ruta.endsWith(u'/') || ruta.endsWith(u'\\')))
        ruta.chop(1);
    return ruta;
}

// The dialogs of work whose failures go to the day log only: a message is written after
// `origen`; a question gets the button that changes nothing.
class TDialogosAlRegistro : public TDialogosSinVentanas
{
public:
    explicit TDialogosAlRegistro(const QString& origen)
        : m_origen(origen)
    {}
    int Mensaje(const QString& texto, TTipoMensaje, TBotonesMensaje botones,
                const QString&) override
    {
        WriteLog(m_origen + texto);
        return BotonQueNoCambiaNada(botones);
    }

private:
    QString m_origen;
};
} // namespace

TRespaldoAutomatico LeerRespaldoAutomatico(const QString& siglas)
{
    const TRegistro r(LlaveRegistroEstacion(siglas) + QStringLiteral("\\RESPALDOAUTOMATICO"));
    TRespaldoAutomatico a;
    // Without a stored path, the station's default folder under home is used. Trailing separators
    // are cut so later joins add exactly one.
    a.Ruta = SinSeparadorFinal(r.LeerTexto(QStringLiteral("RUTA"), RutaRespaldoPorOmision(siglas)));
    // Automatic backup counts as on unless the registry says otherwise.
    a.Activo = r.LeerBooleano(QStringLiteral("AUTO"), true);
    return a;
}

bool RespaldarAlEntrar(const TRespaldoAutomatico& respaldo)
{
    // NORESPALDAR overrides both the setting and RESPALDAR. RESPALDAR forces a backup when the
    // setting is off.
    if (ExisteParametro(QStringLiteral("NORESPALDAR")))
        return false;
    return respaldo.Activo || ExisteParametro(QStringLiteral("RESPALDAR"));
}

void GuardarRespaldoAutomatico(const QString& siglas, const QString& ruta, bool activo)
{
    TRegistro r(LlaveRegistroEstacion(siglas) + QStringLiteral("\\RESPALDOAUTOMATICO"));
    r.Escribir(QStringLiteral("RUTA"), ruta);
    r.Escribir(QStringLiteral("AUTO"), activo);
}

QString ArchivoRespaldoAutomatico(const QString& ruta, const QString& siglas, const QDate& hoy)
{
    // For ruta "C:\R\" and siglas "ABC" the result is "C:\R/ABC_" plus eight date digits plus
    // ".q3b". A second backup on the same day therefore gets the same name.
    return SinSeparadorFinal(ruta) + u'/' + siglas + u'_' +
           hoy.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".q3b");
}

QString NombreRespaldoManual(const QString& bd, const QDate& hoy)
{
    return QStringLiteral("ZEL v") + ObtenerVersion() + QStringLiteral(" - ") + bd + u'-' +
           hoy.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".qb7");
}

bool EsArchivoDeRespaldo(const QString& archivo)
{
    // Only the extension is checked, in any letter case.
    const QString ext = QFileInfo(archivo).suffix().toUpper();
    return ext == QLatin1String("Q3B") || ext == QLatin1String("QB7");
}

namespace {
QDate FechaDeTexto(const QString& ocho)
{
    // Anything but exactly eight digits is rejected. QDate still returns an invalid date for
    // impossible values such as month 13.
    static const QRegularExpression digitos(QStringLiteral("^\\d{8}$"));
    if (!digitos.match(ocho).hasMatch())
        return {};
    return QDate(ocho.left(4).toInt(), ocho.mid(4, 2).toInt(), ocho.mid(6, 2).toInt());
}
} // namespace

bool DebeBorrarRespaldoViejo(const QString& archivo, const QDate& hoy)
{
    // Two name forms are tried: the date as the first eight characters, or the date after the last
    // underscore, as in "ABC_yyyyMMdd". A file whose name gives no valid date is never marked for
    // deletion.
    const QString base = QFileInfo(archivo).completeBaseName();
    QDate fecha = FechaDeTexto(base.left(8));
    if (!fecha.isValid()) {
        const int guion = base.lastIndexOf(u'_');
        if (guion >= 0)
            fecha = FechaDeTexto(base.mid(guion + 1));
    }
    // The comparison is strict: a file dated hoy minus 15 days is kept, and one dated hoy minus 16
    // is deleted.
    return fecha.isValid() && fecha < hoy.addDays(-15);
}

QStringList BorrarRespaldosViejos(const QString& carpeta, const QDate& hoy)
{
    QStringList borrados;
    // With an empty path or a path that is not a folder, nothing is deleted and the list comes
    // back empty.
    if (carpeta.isEmpty() || !QFileInfo(carpeta).isDir())
        return borrados;
    // The extension list here does not name .qb7, the extension of manual backups.
    BuscarArchivos(carpeta, QStringLiteral(".qbk;.q3b"), true, [&](const QString& ruta) {
        // Only files that were actually removed are reported.
        if (DebeBorrarRespaldoViejo(ruta, hoy) && QFile::remove(ruta))
            borrados << ruta;
    });
    return borrados;
}

int ImportarEstacionesIni(TZConnection* dbEstaciones, const QString& archivo, QStringList* noCaben)
{
    // With no file nothing is imported, and noCaben is left untouched.
    if (!QFileInfo::exists(archivo))
        return 0;
    const TIniLegado ini = LeerIniLegado(archivo);
    // Siglas as written, in name order without regard to case (file order between spellings).
    QStringList secciones = ini.Secciones();
    // A section with an empty name is skipped.
    secciones.removeAll(QString());
    std::stable_sort(secciones.begin(), secciones.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    int agregadas = 0;
    QStringList omitidas;
    for (const QString& siglas : secciones) {
        // A broadcaster already listed keeps its row: Siglas are unique.
        if (ObtenerEnteroSQL(
                dbEstaciones,
                QStringLiteral("SELECT COUNT(*) AS N FROM Estaciones WHERE Siglas = ") +
                    TextoSQL(siglas),
                QStringLiteral("N")) > 0)
            continue;
        // Reads a key of the current section, with the given default.
        const auto valor = [&](const char* clave, const QString& omision = {}) {
            return ini.Valor(siglas, QString::fromLatin1(clave), omision);
        };
        const QString nombre = valor("NOMBRE");
        const QString computadora = valor("COMPUTADORA", QStringLiteral("localhost"));
        // The default uses the siglas as written, not upper-cased as in BDPorOmision.
        const QString bd = valor("BD", QStringLiteral("ZEL_") + siglas);
        // Any value not in dd/MM/yyyy form gives an invalid date, and NULL is stored for it.
        const QDate respaldo =
            QDate::fromString(valor("LASTBACKUP").trimmed(), QStringLiteral("dd/MM/yyyy"));
        // What the list's columns cannot hold whole is not cut: the broadcaster stays out.
        QStringList largos;
        // Each value is checked against its column's limit. Siglas of 25 characters give "las
        // siglas tienen 25 caracteres y caben 20".
        for (const auto& [que, texto, largo] : {std::tuple{"las siglas tienen", siglas, 20},
                                                std::tuple{"el nombre tiene", nombre, 100},
                                                std::tuple{"la computadora tiene", computadora, 50},
                                                std::tuple{"la base de datos tiene", bd, 50}})
            if (texto.size() > largo)
                largos << QStringLiteral("%1 %2 caracteres y caben %3")
                              .arg(QLatin1String(que))
                              .arg(texto.size())
                              .arg(largo);
        if (!largos.isEmpty()) {
            omitidas << siglas + QStringLiteral(": ") + largos.join(QStringLiteral(", ")) + u'.';
            continue;
        }
        TTSMZQuery q(dbEstaciones);
        q.SetSQL(QStringLiteral("INSERT INTO Estaciones (Siglas, Nombre, Computadora, BD, "
                                "LastBackup) VALUES (?, ?, ?, ?, ?)"));
        // A valid date is stored at midnight, so TextoDeRespaldo shows it without a time.
        q.ExecSQL({siglas, nombre, computadora, bd,
                   respaldo.isValid() ? QVariant(respaldo.startOfDay()) : QVariant()});
        // Broadcasters already listed were skipped and are not counted.
        ++agregadas;
    }
    // The file goes only when all it held is in the list.
    if (omitidas.isEmpty())
        QFile::remove(archivo);
    // noCaben is replaced with this run's list, so it comes back empty when everything fit.
    if (noCaben)
        *noCaben = omitidas;
    return agregadas;
}

QString ListaDeSiglas(TZConnection* dbEstaciones)
{
    // Gives the siglas sorted and without repeats, separated by commas.
    return ObtenerValorSQL(dbEstaciones,
                           QStringLiteral("SELECT GROUP_CONCAT(DISTINCT Siglas ORDER BY Siglas) as "
                                          "Siglas FROM Estaciones"),
                           QStringLiteral("Siglas"), QString())
        .toString();
}

QString BDPorOmision(const QString& siglas)
{
    // " abc " becomes "ZEL_ABC".
    return QStringLiteral("ZEL_") + siglas.trimmed().toUpper();
}

QStringList ValidarEstacion(const QString& siglas, const QString& nombre,
                            const QString& computadora, const QString& bd)
{
    QStringList errores;
    // Every check runs, so all faults are reported together. An empty list means the data is
    // valid.
    if (siglas.trimmed().isEmpty())
        errores << QStringLiteral("No se han definido las siglas de la estación");
    if (nombre.trimmed().isEmpty())
        errores << QStringLiteral("No se han definido el nombre de la estación");
    if (computadora.trimmed().isEmpty())
        errores << QStringLiteral("No se han definido el nombre de la computadora de la base de "
                                  "datos");
    if (bd.trimmed().isEmpty())
        errores << QStringLiteral("No se han definido el nombre de la base de datos");
    else if (!EsIdentificadorSQLValido(bd.trimmed()))
        errores << QStringLiteral("El nombre de la base de datos \"%1\" no es válido").arg(bd);
    return errores;
}

bool RequiereContrasenaDeEdicion(bool editando, const QString& computadoraCargada,
                                 const QString& bdCargada, const QString& computadora,
                                 const QString& bd)
{
    // The password is needed only when editing and only when the computer or the database name
    // changes. Name and siglas changes do not need it.
    return editando && (computadora != computadoraCargada || bd != bdCargada);
}

bool ContrasenaDeEdicionValida(const QString& texto)
{
    // Empty text is never accepted, whatever PasswordBD returns.
    return !texto.isEmpty() && texto == PasswordBD();
}

QString MensajeNoSePuedeBorrarEstacion()
{
    return QStringLiteral("No es posible borrar una estación desde el programa. Para borrar una "
                          "estación comuníquese con Tezmo.");
}

TRespaldosInicio& RespaldosInicio()
{
    // Built once, on first use. Because a reference is returned, callers can replace Respaldar or
    // Restaurar, and every flow below calls through it.
    static TRespaldosInicio r = [] {
        TRespaldosInicio d;
        d.Respaldar = [](TDialogos& dialogos, const QString& host, const QString& bd,
                         const QString& archivo, const TContextoTrabajo& contexto) {
            return RespaldarBD(dialogos, host, bd, archivo, {}, contexto);
        };
        d.Restaurar = [](TDialogos& dialogos, const QString& host, const QString& bd,
                         const QString& archivo, const TContextoTrabajo& contexto) {
            return RestaurarBD(dialogos, host, bd, archivo, {}, contexto);
        };
        return d;
    }();
    return r;
}

bool UsuarioPuedeRestaurar(const QString& host, const QString& bd, const QString& login,
                           const QString& password)
{
    // An empty login is refused without connecting.
    if (login.isEmpty())
        return false;
    // A failed connection counts as no permission.
    std::unique_ptr<TZConnection> c =
        NuevaConeccion(host, ValidarIdentificadorSQL(bd), UsuarioBD(), PasswordBD());
    if (!c)
        return false;
    // The password is compared through its MD5 hash. The user also needs pRespaldos equal to 1,
    // and NULL counts as 0.
    return ObtenerEnteroSQL(c.get(),
                            QStringLiteral("SELECT COUNT(*) AS Cuenta FROM UsuariosZel WHERE "
                                           "Login = ") +
                                TextoSQL(login) + QStringLiteral(" AND Password = ") +
                                TextoSQL(CalcularMD5(password)) +
                                QStringLiteral(" AND IFNULL(pRespaldos, 0) = 1"),
                            QStringLiteral("Cuenta"), 0) > 0;
}

QString SinUsuariosParaRestaurar(const QString& host, const QString& bd)
{
    // The first connection is to the server without a database, so an unreachable server (thrown)
    // can be told apart from a missing database (returned as text).
    const std::unique_ptr<TZConnection> servidor =
        NuevaConeccion(host, QString(), UsuarioBD(), PasswordBD());
    if (!servidor)
        throw EDatabaseError(MensajeServidorSinRespuesta(host, PuertoBD()));
    if (!ExisteBD(servidor.get(), bd))
        return QStringLiteral("La base de datos ") + bd + QStringLiteral(" no existe en ") + host +
               QStringLiteral(", así que no tiene usuarios con permiso de realizar respaldos.");
    try {
        const std::unique_ptr<TZConnection> c =
            NuevaConeccion(host, ValidarIdentificadorSQL(bd), UsuarioBD(), PasswordBD());
        if (!c)
            throw EDatabaseError(QStringLiteral("No fué posible conectarse a la base de datos ") +
                                 bd + QStringLiteral(" en ") + host);
        // The columns the permission is read from.
        AbrirQry(c.get(), QStringLiteral("SELECT Login, Password, pRespaldos FROM UsuariosZel "
                                         "LIMIT 0"));
        // An empty result tells Restaurar it may ask for a user.
        return {};
    } catch (const std::exception& e) {
        return QStringLiteral("No fué posible leer los usuarios de la base de datos ") + bd +
               QStringLiteral(" en ") + host + QStringLiteral(":\r\n") + MensajeDeExcepcion(e);
    }
}

QString LlaveUltimaSeleccion()
{
    return ClaveRegistroConfiguracion() + QStringLiteral("\\LASTSELECTED");
}

// ---- The start window's flows

TFlujoInicio::TFlujoInicio(TDialogos& dialogos, TZConnection* catalogo, TContextoTrabajo contexto)
    : m_dialogos(dialogos)
    , m_catalogo(catalogo)
    , m_contexto(std::move(contexto))
{}

void TFlujoInicio::AlAbrir()
{
    // The global sub-key is cleared while the start window is open. std::exchange in AlCerrar
    // resets the saved value, so a second AlCerrar changes nothing.
    m_llaveAnterior = SubLlaveRegistro;
    SubLlaveRegistro.clear();
}

void TFlujoInicio::AlCerrar()
{
    if (m_llaveAnterior)
        SubLlaveRegistro = *std::exchange(m_llaveAnterior, std::nullopt);
}

void TFlujoInicio::ActualizarListaDeSiglas()
{
    // Called after each change to the catalogue so the global list matches it.
    SiglasUDPID = ListaDeSiglas(m_catalogo);
}

bool TFlujoInicio::ImportarListaVieja(const QString& carpeta)
{
    bool importada = false;
    // The match ignores letter case, so "ESTACIONES.INI" is imported too.
    for (const QString& nombre : QDir(carpeta).entryList(QDir::Files)) {
        if (nombre.compare(QStringLiteral("estaciones.ini"), Qt::CaseInsensitive) != 0)
            continue;
        QStringList noCaben;
        ImportarEstacionesIni(m_catalogo, QDir(carpeta).filePath(nombre), &noCaben);
        if (!noCaben.isEmpty())
            m_dialogos.Mensaje(QStringLiteral("Estas estaciones de ") + nombre +
                                   QStringLiteral(" no se importaron porque sus datos no caben; "
                                                  "el archivo se conserva:\r\n\r\n") +
                                   noCaben.join(QStringLiteral("\r\n")),
                               TTipoMensaje::Advertencia, mbOK);
        // The list is refreshed even when nothing was added.
        ActualizarListaDeSiglas();
        importada = true;
    }
    return importada;
}

int TFlujoInicio::UltimaElegida() const
{
    // Gives 0 when no choice is stored.
    return TRegistro(LlaveUltimaSeleccion()).LeerEntero(QStringLiteral("ID"), 0);
}

void TFlujoInicio::Estado(const QString& texto) const
{
    // The callback is optional.
    if (alCambiarEstado)
        alCambiarEstado(texto);
}

bool TFlujoInicio::Entrar(const TFilaEstacion* fila)
{
    // A null row means the list is empty.
    if (!fila) {
        m_dialogos.Mensaje(QStringLiteral("No hay estaciones registradas. Agregue una estación "
                                          "con el botón \"Agregar estación\"."),
                           TTipoMensaje::Informacion, mbOK);
        return false;
    }
    {
        // The scope ends the registry object right after it syncs, before any dialog or backup.
        TRegistro reg(LlaveUltimaSeleccion());
        reg.Escribir(QStringLiteral("ID"), fila->ID);
        reg.Sincronizar();
    }
    // The weekly warning comes before any automatic backup.
    if (RequiereAvisoSemanal(fila->LastBackup, QDateTime::currentDateTime()))
        m_dialogos.Mensaje(AvisoRespaldoSemanal(), TTipoMensaje::Advertencia, mbOK);
    const TRespaldoAutomatico automatico = LeerRespaldoAutomatico(fila->Siglas);
    if (RespaldarAlEntrar(automatico)) {
        const QString origen = QStringLiteral("TFrmInicio.RespaldoAutomatico: ");
        // Checks that the database exists before anything is written to disk.
        if (!ExisteBDEnServidor(fila->Computadora, UsuarioBD(), PasswordBD(), fila->BD)) {
            // A new broadcaster's database is made when it is first opened.
            WriteLog(origen + QStringLiteral("la base de datos ") + fila->BD +
                     QStringLiteral(" no existe todavía en ") + fila->Computadora +
                     QStringLiteral("; no se respalda."));
        } else if (const QString carpeta = RutaLocalOVacia(automatico.Ruta); carpeta.isEmpty()) {
            // The reason logged depends on whether the stored path was blank or not.
            WriteLog(origen +
                     (automatico.Ruta.trimmed().isEmpty()
                          ? QStringLiteral("no tiene carpeta de respaldos; no se respalda.")
                          : QStringLiteral("la carpeta ") + automatico.Ruta +
                                QStringLiteral(" sale de su recurso compartido; no se "
                                               "respalda.")));
        } else {
            // The folder as typed, found as Windows finds it (a share through the share table,
            // any letter case).
            QDir().mkpath(carpeta);
            Estado(QStringLiteral("Respaldando datos..."));
            const QDate hoy = QDate::currentDate();
            // Entering goes on whatever the automatic backup gives; its failure is logged only.
            TDialogosAlRegistro alRegistro(origen);
            if (!RespaldosInicio().Respaldar(alRegistro, fila->Computadora, fila->BD,
                                             ArchivoRespaldoAutomatico(carpeta, fila->Siglas, hoy),
                                             m_contexto))
                WriteLog(origen + QStringLiteral("no fué posible respaldar ") + fila->BD +
                         QStringLiteral(" en ") + automatico.Ruta);
            // Old backups are pruned even when this backup failed.
            BorrarRespaldosViejos(carpeta, hoy);
            Estado(QString());
        }
    }
    ReiniciarVersionDB();
    return true;
}

bool TFlujoInicio::Respaldar(const TFilaEstacion& fila)
{
    // Offers the manual backup name in the home folder.
    const QString archivo = m_dialogos.ElegirArchivoGuardar(
        QStringLiteral("Guardar respaldo..."),
        QDir::home().filePath(NombreRespaldoManual(fila.BD, QDate::currentDate())),
        QStringLiteral("Archivos de respaldo ZEL (*.qb7)"));
    if (archivo.isEmpty())
        return false;
    const QString carpeta = QFileInfo(archivo).absolutePath();
    if (!QDir(carpeta).exists()) {
        if (m_dialogos.Mensaje(QStringLiteral("El directorio no existe, ¿desea crearlo?"),
                               TTipoMensaje::Confirmacion, mbYesNo) != mrYes) {
            m_dialogos.Mensaje(
                QStringLiteral("No fué posible realizar el respaldo, el directorio no existe."),
                TTipoMensaje::Error, mbOK);
            return false;
        }
        QDir().mkpath(carpeta);
    }
    bool exito = false;
    {
        // The wait cursor lasts only for the backup and ends before any message.
        TGuardaCursorEspera cursor;
        exito =
            RespaldosInicio().Respaldar(m_dialogos, fila.Computadora, fila.BD, archivo, m_contexto);
    }
    if (!exito) {
        m_dialogos.Mensaje(
            QStringLiteral("Ocurrio un problema el realizar el respaldo, intente de nuevo."),
            TTipoMensaje::Error, mbOK);
        return false;
    }
    // LastBackup is set from the server clock, and only after a successful backup.
    TTSMZQuery q(m_catalogo);
    q.SetSQL(QStringLiteral("UPDATE Estaciones SET LastBackup = NOW() WHERE ID = ?"));
    q.ExecSQL({fila.ID});
    m_dialogos.Mensaje(QStringLiteral("El respaldo fué realizado exitosamente."),
                       TTipoMensaje::Informacion, mbOK);
    return true;
}

bool TFlujoInicio::Restaurar(const TFilaEstacion& fila)
{
    // The warning comes first, and declining it ends the restore with nothing changed.
    if (m_dialogos.Mensaje(
            QStringLiteral("ATENCIÓN!\r\n\r\nAl restaurar información, se perderá toda la "
                           "información \r\nactualmente guardada en la base de datos, y al "
                           "termimar el sistema se cerrará.\r\n\r\n¿Desea continuar?"),
            TTipoMensaje::Advertencia, mbYesNo) != mrYes)
        return false;
    const QString archivo =
        m_dialogos.ElegirArchivoAbrir(QStringLiteral("Restaurar respaldo..."), QDir::homePath(),
                                      QStringLiteral("Respaldos ZEL v3 (*.q3b *.qb7)"));
    if (archivo.isEmpty())
        return false;
    if (!QFileInfo::exists(archivo)) {
        m_dialogos.Mensaje(
            QStringLiteral("No fué posible restaurar el respaldo, el archivo no existe."),
            TTipoMensaje::Error, mbOK);
        return false;
    }
    // A file with another extension ends the restore without a message.
    if (!EsArchivoDeRespaldo(archivo))
        return false;
    // Only a user of that broadcaster who may handle backups restores it; without users to ask
    // (its database is missing, or they cannot be read) the maintenance password does, and the
    // user is told why.
    const QString sinUsuarios = SinUsuariosParaRestaurar(fila.Computadora, fila.BD);
    if (!sinUsuarios.isEmpty()) {
        m_dialogos.Mensaje(sinUsuarios + QStringLiteral("\r\n\r\nPara restaurar el respaldo "
                                                        "escriba la contraseña de mantenimiento."),
                           TTipoMensaje::Advertencia, mbOK);
        QString clave;
        if (!m_dialogos.PedirContrasena(QStringLiteral("Restaurar respaldo..."),
                                        QStringLiteral("Contraseña de mantenimiento:"), clave))
            return false;
        if (!ContrasenaDeEdicionValida(clave)) {
            m_dialogos.Mensaje(QStringLiteral("La contraseña de mantenimiento es incorrecta."),
                               TTipoMensaje::Error, mbOK);
            return false;
        }
    } else {
        QString login, password;
        if (!m_dialogos.PedirTexto(QStringLiteral("Restaurar respaldo..."),
                                   QStringLiteral("Usuario de ") + fila.Siglas +
                                       QStringLiteral(" con permiso de respaldos:"),
                                   login) ||
            !m_dialogos.PedirContrasena(QStringLiteral("Restaurar respaldo..."),
                                        QStringLiteral("Contraseña:"), password))
            return false;
        if (!UsuarioPuedeRestaurar(fila.Computadora, fila.BD, login, password)) {
            m_dialogos.Mensaje(QStringLiteral("El usuario o la contraseña no son correctos, o el "
                                              "usuario no tiene permiso de realizar respaldos."),
                               TTipoMensaje::Error, mbOK);
            return false;
        }
    }
    // The progress display is shown around the restore and hidden again before the result is
    // reported.
    if (alMostrarAvance)
        alMostrarAvance(true);
    Estado(QStringLiteral("Restaurando Datos"));
    const bool exito =
        RespaldosInicio().Restaurar(m_dialogos, fila.Computadora, fila.BD, archivo, m_contexto);
    if (alMostrarAvance)
        alMostrarAvance(false);
    Estado(QString());
    if (!exito) {
        m_dialogos.Mensaje(QStringLiteral("No fué posible restaurar el respaldo."),
                           TTipoMensaje::Error, mbOK);
        return false;
    }
    m_dialogos.Mensaje(QStringLiteral("El respaldo fué restaurado."), TTipoMensaje::Informacion,
                       mbOK);
    return true;
}
