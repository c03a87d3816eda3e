/*
 * Drives the schedule list window's work: the list and print queries, the formatting of their
 * cells, and the scheduling, editing, deletion, automation and broadcast-verification actions on
 * one connection and data module. Long actions run inside TAccionEnCurso, which sets m_accion so
 * Cancelar knows whether to ask before stopping. It also clears the context's cancellation so each
 * run starts fresh. Work on a given date runs under the "PROGRAMACION" process lock keyed by the
 * date, held by a TBloqueoProceso for the rest of the call. The window's switches live under a
 * registry key. Verification reads the day's report table from another database and writes airing
 * times and totals back here.
 */
#include "AutoProgZEL.h"

#include "BaseVariables.h"
#include "EstructuraBDZel.h"
#include "ProgramadorAutomatico.h"
#include "TModeloGrid.h"
#include "TsmDBUtils.h"
#include "TsmStrings.h"
#include "ZELGuia.h"
#include "ZELUtils.h"
#include "ZELdm.h"
#include "tsmDebugUtils.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"
#include "tsmRegistro.h"
#include "tsmUtils.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace {

// Lock process name; AnioMesDia of the date is the lock's key, so each date locks on its own.
const QString kProceso = QStringLiteral("PROGRAMACION");
const QString kObjeto = QStringLiteral("Programaciones");

QString DiaMesAnio(const QDate& d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

QString AnioMesDia(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// Where the window's switches are kept.
QString LlaveAutomatizar()
{
    return ClaveRegistroConfiguracion() + QStringLiteral("\\AUTOMATIZAR");
}

// The stamps of the list: empty when NULL.
QString Estampa(const QString& campo)
{
    // For "FechaModificacion" this gives "MAX(p.FechaModificacion) AS FechaModificacion". MAX
    // skips NULLs, so a date whose rows are all NULL shows NULL.
    return QStringLiteral("MAX(p.%1) AS %1").arg(campo);
}

} // namespace

TOpcionesAutoProg TFlujoAutoProg::LeerOpciones() const
{
    TRegistro registro(LlaveAutomatizar());
    // The key check can only be on when HayCabina() is true. The defaults are off for page
    // separation and on for the key check.
    return {registro.LeerBooleano(QStringLiteral("ImprimirHoraPorHoja"), false),
            HayCabina() && registro.LeerBooleano(QStringLiteral("RevisarClavesEnCabina"), true)};
}

void TFlujoAutoProg::GuardarOpciones(const TOpcionesAutoProg& opciones) const
{
    TRegistro registro(LlaveAutomatizar());
    // Writes both switches unconditionally, including a key check that LeerOpciones would force
    // off without a cabin.
    registro.Escribir(QStringLiteral("ImprimirHoraPorHoja"), opciones.separarPaginas);
    registro.Escribir(QStringLiteral("RevisarClavesEnCabina"), opciones.verificarClaves);
}

TFlujoAutoProg::TFlujoAutoProg(TDialogos& dialogos, TZConnection* coneccion, TdmZEL& dm,
                               TContextoTrabajo contexto)
    : baseDeReportes(&NombreBDReportesKestro)
    , m_dm(dm)
    , m_con(coneccion)
    , m_dialogos(dialogos)
    , m_ctx(std::move(contexto))
{}

class TFlujoAutoProg::TAccionEnCurso
{
public:
    // std::exchange installs the new action and keeps the one it replaces, which the destructor
    // puts back when the action ends.
    TAccionEnCurso(TFlujoAutoProg& flujo, TAccionAutoProg accion)
        : m_flujo(flujo)
        , m_previa(std::exchange(flujo.m_accion, accion))
    {
        // A stop asked of an earlier action never reaches this one.
        m_flujo.m_ctx.cancelacion.Reiniciar();
    }
    ~TAccionEnCurso() { m_flujo.m_accion = m_previa; }
    TAccionEnCurso(const TAccionEnCurso&) = delete;
    TAccionEnCurso& operator=(const TAccionEnCurso&) = delete;

private:
    TFlujoAutoProg& m_flujo;
    TAccionAutoProg m_previa;
};

QString TFlujoAutoProg::SQLListaDeProgramaciones(const QDate& desde)
{
    // One row per date strictly after desde, newest first, with TO_DAYS(Fecha) as a unique integer
    // ID. The LEFT JOIN leaves the verified columns NULL and Verificada 0 for unverified dates.
    // The percentages divide by totals that are NULL or zero when nothing was counted, and in
    // MySQL such a division yields NULL.
    return QStringLiteral(
               "SELECT TO_DAYS(p.Fecha) AS ID, p.Fecha, COUNT(*) as Eventos, "
               "ELT( WEEKDAY(p.Fecha)+1, \"Lun\",\"Mar\",\"Mie\",\"Jue\",\"Vie\",\"Sab\",\"Dom\") "
               "as Dia, COUNT(IF(p.clave = '',1,NULL)) AS NoProg, "
               "IF(COUNT(IF(p.clave = '',1,NULL)) > 0, 'Con eventos no programados', "
               "'Programación completa') AS IconoNoProg, "
               "SUM(p.PisadorHuerfano) AS PisadoresHuerfanos, "
               "IF(pv.fecha is null,0,1) AS Verificada, pv.Transmitido, pv.NoTransmitido, "
               "pv.CancionesTransmitidas, pv.CancionesNoTransmitidas, pv.VestidurasTransmitidas, "
               "pv.VestidurasNoTransmitidas, ROUND(pv.TiempoPausa * 86400) AS TiempoPausa, "
               "ROUND((pv.Transmitido * 100 / (pv.transmitido + pv.NoTransmitido)),2) as "
               "Porcentaje, "
               "ROUND((pv.CancionesTransmitidas * 100 / (pv.CancionesTransmitidas + "
               "pv.CancionesNoTransmitidas)),2) as CancionesPorcentaje, "
               "ROUND((pv.VestidurasTransmitidas * 100 / (pv.VestidurasTransmitidas + "
               "pv.VestidurasNoTransmitidas)),2) as VestidurasPorcentaje, ") +
           Estampa(QStringLiteral("FechaModificacion")) + QStringLiteral(", ") +
           Estampa(QStringLiteral("FechaAutomatizacion")) + QStringLiteral(", ") +
           Estampa(QStringLiteral("FechaProgramacion")) +
           QStringLiteral(" FROM programaciones p LEFT JOIN ProgramacionesVerificadas pv ON "
                          "pv.fecha = p.Fecha WHERE p.fecha > ") +
           FechaSQL(desde) + QStringLiteral(" GROUP BY Fecha ORDER BY Fecha DESC");
}

QString TFlujoAutoProg::TextoDeEstampa(const QVariant& valor)
{
    // A value that does not convert to a valid date-time shows as an empty cell.
    const QDateTime d = FechaHoraDeValorGrid(valor);
    return d.isValid() ? d.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")) : QString();
}

QString TFlujoAutoProg::TextoDePorcentaje(const QVariant& valor)
{
    bool ok = false;
    // A NULL value leaves ok false, so it returns an empty string, as a non-numeric value does.
    const double v = valor.isNull() ? 0.0 : valor.toDouble(&ok);
    if (!ok)
        return QString();
    // Rounded to two decimals, then trailing zeros and the point are stripped: 12.50 gives "12.5"
    // and 100.00 gives "100". A tiny negative that rounds to "-0.00" ends as "-0", which is shown
    // as "0".
    QString t = QString::number(std::round(v * 100.0) / 100.0, 'f', 2);
    while (t.endsWith(u'0'))
        t.chop(1);
    if (t.endsWith(u'.'))
        t.chop(1);
    return t == QLatin1String("-0") ? QStringLiteral("0") : t;
}

QString TFlujoAutoProg::SQLImpresion(const QDate& fecha)
{
    // Rows of one date in hour and then position order. The audio LEFT JOIN gives NULL performer
    // and intro to rows that are not songs.
    return QStringLiteral("SELECT p.Fecha, p.Hora, p.Clave, p.Titulo, a.InterpreteAMostrar AS "
                          "Interprete, p.Autor, p.Duracion as DuracionTime, a.Intro FROM "
                          "programaciones p LEFT JOIN audio a ON a.ID = p.id_cancion WHERE FECHA "
                          "= ") +
           FechaSQL(fecha) + QStringLiteral(" ORDER BY hora,posicion");
}

QList<TRenglonImpreso> TFlujoAutoProg::RenglonesDeImpresion(TZConnection* coneccion,
                                                            const QDate& fecha)
{
    QList<TRenglonImpreso> renglones;
    auto q = AbrirQry(coneccion, SQLImpresion(fecha));
    for (; !q->Eof(); q->Next()) {
        TRenglonImpreso r;
        r.Hora = q->FieldByName(QStringLiteral("Hora")).AsInteger();
        r.Clave = q->FieldByName(QStringLiteral("Clave")).AsString();
        r.Titulo = q->FieldByName(QStringLiteral("Titulo")).AsString();
        r.Interprete = q->FieldByName(QStringLiteral("Interprete")).AsString();
        r.Autor = q->FieldByName(QStringLiteral("Autor")).AsString();
        const QVariant d = q->FieldByName(QStringLiteral("DuracionTime")).AsVariant();
        // A NULL duration is kept as -1; otherwise the time text becomes seconds.
        r.Duracion = d.isNull() ? -1 : SegundosDeTiempoSQL(d.toString());
        r.Intro = q->FieldByName(QStringLiteral("Intro")).AsString();
        renglones << r;
    }
    return renglones;
}

int TFlujoAutoProg::Programar(const QDate& inicio, const QDate& fin)
{
    // In debug mode the engine times its steps; the report follows the run.
    ResetDebugTimers();
    int guardadas = 0;
    {
        const TAccionEnCurso accion(*this, TAccionAutoProg::Programar);
        const TTemporizadorDepuracion temporizador(
            QStringLiteral("TfrmAutoProg.actProgramarExecute"));
        const TGuardaCursorEspera cursor;
        TProgramadorAutomatico motor(m_dialogos, m_con, m_dm, m_ctx, IsDebugMode());
        // The engine calls the window's callback when it unschedules rows; the return value is the
        // engine's count of saved days.
        motor.alDesprogramar = alCambiarLista;
        guardadas = motor.Programar2(inicio, fin);
    }
    if (IsDebugMode())
        m_dialogos.MostrarTexto(QStringLiteral("Debug timers"), QStringLiteral("Debug timers:"),
                                QStringLiteral("Se calcularon los siguientes tiempos:\r\n") +
                                    DebugTimersReport(),
                                false);
    return guardadas;
}

bool TFlujoAutoProg::Cancelar()
{
    // Returns false only when nothing runs or the user declines. Otherwise the context's
    // cancellation is signalled for the running action to see.
    switch (m_accion) {
    case TAccionAutoProg::Ninguna:
        return false;
    case TAccionAutoProg::Programar:
        if (m_dialogos.Mensaje(
                QStringLiteral("¿Está seguro que desea cancelar el proceso de programación?"),
                TTipoMensaje::Confirmacion, mbYesNo) != mrYes)
            return false;
        break;
    case TAccionAutoProg::Automatizar:
    case TAccionAutoProg::VerificarTransmision:
        // These stop between days, where nothing is left half done: no question.
        break;
    }
    m_ctx.cancelacion.Cancelar();
    return true;
}

bool TFlujoAutoProg::OtroTieneBloqueo(const QDate& fecha, QString& usuario, QString& ip)
{
    // On true, usuario and ip name the holder of the date's lock.
    return m_dm.ProcesoBloqueado(m_ctx.identidad, kProceso, usuario, AnioMesDia(fecha), ip, m_con);
}

bool TFlujoAutoProg::Editar(const QDate& fecha, const std::function<bool(const QDate&)>& editar)
{
    QString usuario, ip;
    // The lock is taken before anything else; on failure the message names the user and IP that
    // hold it.
    if (!m_dm.IntentarBloquearProceso(m_ctx.identidad, kProceso, AnioMesDia(fecha), usuario, ip,
                                      m_con)) {
        m_dialogos.Mensaje(QStringLiteral("No es posible editar la programación de la fecha ") +
                               DiaMesAnio(fecha) +
                               QStringLiteral(" porque está siendo programada por el usuario ") +
                               usuario + QStringLiteral(" desde ") + ip,
                           TTipoMensaje::Error, mbOK);
        return false;
    }
    // YaTomado hands the lock just taken to this object for the rest of the call, so every return
    // below happens with the lock held by it.
    TBloqueoProceso bloqueo(m_dm, m_ctx.identidad, kProceso, AnioMesDia(fecha), m_con,
                            TBloqueoProceso::YaTomado);
    // A missing editor returns false after locking, without logging.
    if (!editar)
        return false;
    m_ctx.RegistrarActividad(QStringLiteral("Editar programación fecha: ") + AnioMesDia(fecha),
                             kObjeto, -1);
    // Counts are recalculated only when the editor reports a change; the call returns true either
    // way.
    if (editar(fecha))
        m_dm.RecalcularProgramacionesPorAudio(m_con, fecha);
    return true;
}

bool TFlujoAutoProg::Borrar(const QList<QDate>& dias)
{
    // An empty list, or any answer other than Yes, returns false before any lock is tried.
    if (dias.isEmpty() ||
        m_dialogos.Mensaje(QStringLiteral("¿Está seguro que desea borrar las\r\nprogramaciones "
                                          "seleccionadas?"),
                           TTipoMensaje::Confirmacion, mbYesNo) != mrYes)
        return false;
    QStringList rechazados;
    for (const QDate& dia : dias) {
        // A day being scheduled or edited elsewhere keeps its rows; this one is deleted under
        // the day's lock, so no run starts on it meanwhile.
        QString usuario, ip;
        // Each day is locked on its own; a refused day is noted and skipped, and the rest are
        // still deleted.
        if (!m_dm.IntentarBloquearProceso(m_ctx.identidad, kProceso, AnioMesDia(dia), usuario, ip,
                                          m_con)) {
            rechazados << QStringLiteral("No es posible borrar la programación de la fecha ") +
                              DiaMesAnio(dia) +
                              QStringLiteral(" porque está siendo programada por el usuario ") +
                              usuario + QStringLiteral(" desde ") + ip;
            continue;
        }
        TBloqueoProceso bloqueo(m_dm, m_ctx.identidad, kProceso, AnioMesDia(dia), m_con,
                                TBloqueoProceso::YaTomado);
        m_dm.BorrarProgramacion(m_con, dia);
        m_ctx.Atender();
    }
    // All refusals are shown together in one message, and the call still returns true.
    if (!rechazados.isEmpty())
        m_dialogos.Mensaje(rechazados.join(QStringLiteral("\r\n")), TTipoMensaje::Error, mbOK);
    return true;
}

bool TFlujoAutoProg::Automatizar(const QList<TDiaProgramado>& dias, bool verificarClaves)
{
    // The action is set before the empty check, so Cancelar sees Automatizar even for this early
    // return.
    const TAccionEnCurso accion(*this, TAccionAutoProg::Automatizar);
    if (dias.isEmpty()) {
        m_dialogos.Mensaje(
            QStringLiteral("No se ha seleccionado ninguna programación para ser automatizada."),
            TTipoMensaje::Error, mbOK);
        return false;
    }
    TGuiaDiaria::TContexto c;
    c.Conexion = m_con;
    c.Siglas = siglas;
    c.ComputadoraKestro = computadoraKestro;
    c.Trabajo = m_ctx;
    // A day's guide is written whole: "Cancelar" takes effect before the next day.
    c.Trabajo.cancelacion = TCancelacion();
    TGuiaDiaria guia(c);
    guia.CargarConfiguracion();

    std::optional<TNivelTrabajo> nivel;
    // A progress level is opened only for more than one day; a single day runs without one.
    if (dias.size() > 1)
        nivel.emplace(m_ctx, int(dias.size()), QStringLiteral("Automatizando la programación ..."));
    // The earliest and latest dates bound one query that checks the whole selection for pisadores.
    QDate primero = dias.first().Fecha, ultimo = primero;
    for (const TDiaProgramado& d : dias) {
        primero = std::min(primero, d.Fecha);
        ultimo = std::max(ultimo, d.Fecha);
    }
    int opciones = 0;
    // Only guide formats other than XM1 are asked about. Cancel aborts, Yes drops all pisadores,
    // and No keeps opciones at 0.
    if (!guia.Configuracion().EsXM1() &&
        ExisteFilaSQL(m_con,
                      QStringLiteral("SELECT ID FROM Programaciones WHERE EsPisador = 1 AND Fecha "
                                     "BETWEEN %1 AND %2 LIMIT 1")
                          .arg(FechaSQL(primero), FechaSQL(ultimo)))) {
        const int r = m_dialogos.Mensaje(
            QStringLiteral("El formato de guia que está utilizando no soporta el uso de "
                           "pisadores.\r\n¿Desea ignorar los pisadores al momento de automatizar?"),
            TTipoMensaje::Advertencia, mbYesNoCancel);
        if (r == mrCancel)
            return false;
        if (r == mrYes)
            opciones = ogSinPisadores;
    }
    // Skipped when all pisadores are already dropped. Yes replaces opciones with the orphan-only
    // flag rather than adding to it.
    if (opciones != ogSinPisadores &&
        std::any_of(dias.cbegin(), dias.cend(),
                    [](const TDiaProgramado& d) { return d.PisadoresHuerfanos > 0; })) {
        const int r = m_dialogos.Mensaje(
            QStringLiteral("Las programaciones que está automatizando contienen pisadores "
                           "huérfanos.\r\n¿Desea ignorar estos pisadores al momento de "
                           "automatizar?"),
            TTipoMensaje::Advertencia, mbYesNoCancel);
        if (r == mrCancel)
            return false;
        if (r == mrYes)
            opciones = ogSinPisadoresHuerfanos;
    }

    bool ok = true;
    QString faltantes;
    QDate ultimoDia;
    // After a failed day, ok stays false: later days are neither generated nor checked. Each later
    // day still advances the progress and shows its own failure message.
    for (const TDiaProgramado& d : dias) {
        if (m_ctx.Cancelado())
            break;
        // The last day the loop reached is used in the activity line; a run cancelled before any
        // day leaves it invalid and logs nothing.
        ultimoDia = d.Fecha;
        if (ok) {
            try {
                guia.Generar(opciones, d.Fecha);
            } catch (const ESinProgramacion& e) {
                m_dialogos.Mensaje(e.Message(), TTipoMensaje::Informacion, mbOK);
                ok = false;
            } catch (const EGuiaNoGenerada& e) {
                m_dialogos.Mensaje(e.Message(), TTipoMensaje::Error, mbOK);
                ok = false;
            }
        }
        // Keys are checked only when asked for and a cabin computer is named. Missing keys from
        // all days are joined with commas into one list.
        if (ok && verificarClaves && !computadoraKestro.isEmpty()) {
            const TNivelTrabajo revision(m_ctx, 0, QStringLiteral("Revisando claves en cabina.."));
            QString lista;
            VerificarClavesEnCabina(computadoraKestro, lista, d.Fecha, m_con, baseDatosKestro,
                                    m_ctx);
            if (!lista.isEmpty())
                faltantes = AgregarConSeparador(faltantes, lista, QStringLiteral(","));
        }
        if (nivel)
            nivel->Avanzar();
        m_ctx.Atender();
        if (!ok)
            m_dialogos.Mensaje(QStringLiteral("La guia del dia ") + DiaMesAnio(d.Fecha) +
                                   QStringLiteral(" no pudo ser generada."),
                               TTipoMensaje::Error, mbOK);
    }
    // The days' progress closes before the closing message, not under it.
    nivel.reset();
    // A failed generation returns false without the activity line or the closing messages.
    if (!ok)
        return false;
    // Stopped by the user: what was written is recorded and the keys found missing so far are
    // shown, but nothing claims the whole selection was automated.
    const bool cancelado = m_ctx.Cancelado();
    if (ultimoDia.isValid())
        m_ctx.RegistrarActividad(QStringLiteral("Automatizar guia: ") + AnioMesDia(ultimoDia),
                                 kObjeto, -1);
    // The missing keys are shown as every list of errors is, noted in the activity log.
    if (!faltantes.isEmpty())
        NotificarErrores(
            m_dialogos, faltantes, {}, QStringLiteral("Claves no encontradas"),
            cancelado ? QStringLiteral("La automatización se canceló. En los días automatizados, "
                                       "las siguientes claves no fueron encontradas en cabina:")
                      : QStringLiteral("La automatización se realizó con exito, pero las "
                                       "siguientes claves no fueron encontrads en cabina:"));
    else if (!cancelado)
        m_dialogos.Mensaje(QStringLiteral("La automatización se completó exitosamente."),
                           TTipoMensaje::Informacion, mbOK);
    return !cancelado;
}

bool TFlujoAutoProg::VerificarTransmision(const QList<QDate>& dias)
{
    // Days from today on are warned about and skipped. A connection failure on any day ends the
    // run with false, its message already shown.
    const TAccionEnCurso accion(*this, TAccionAutoProg::VerificarTransmision);
    const TNivelTrabajo nivel(m_ctx, int(dias.size()), QStringLiteral("Verificando fechas"));
    QStringList errores;
    // Today comes from the context's clock, so a day is verifiable only once it is entirely in the
    // past.
    const QDate hoy = m_ctx.Ahora().date();
    for (const QDate& dia : dias) {
        if (m_ctx.Cancelado())
            break;
        if (dia >= hoy) {
            m_dialogos.Mensaje(QStringLiteral("La guía del día ") + DiaMesAnio(dia) +
                                   QStringLiteral(" no se puede verificar, solo se \r\npermite "
                                                  "verificar guias que a se han transmitido en su "
                                                  "totalidad."),
                               TTipoMensaje::Advertencia, mbOK);
        } else if (!VerificarDia(dia, errores)) {
            return false;
        }
        nivel.Avanzar();
    }
    if (!errores.isEmpty())
        NotificarErrores(m_dialogos, ListaDeErroresATexto(errores), {},
                         QStringLiteral("Ver errores..."),
                         QStringLiteral("Se produjeron los siguientes errores:"));
    else if (!m_ctx.Cancelado())
        m_dialogos.Mensaje(QStringLiteral("Verificación terminada."), TTipoMensaje::Informacion,
                           mbOK);
    return true;
}

bool TFlujoAutoProg::VerificarDia(const QDate& dia, QStringList& errores)
{
    // The report database name is produced from the day by the callable set in the constructor.
    const QString bd = baseDeReportes(dia);
    // The database's name comes from a setting and the day: only a plain identifier is used.
    std::unique_ptr<TZConnection> reportes;
    // A name that is not a plain identifier leaves reportes empty and falls into the
    // connection-failure message.
    if (EsIdentificadorSQLValido(bd))
        reportes = NuevaConeccion(computadoraKestro, bd, UsuarioBD(), PasswordBD(), 2, false);
    if (!reportes) {
        m_dialogos.Mensaje(QStringLiteral("No fué posible conectarse a la base de datos ") + bd +
                               QStringLiteral(" enla computadora ") + computadoraKestro +
                               QStringLiteral("."),
                           TTipoMensaje::Error, mbOK);
        return false;
    }
    const QString tabla = NombreTablaReportesKestro(dia);
    // A missing report table is recorded as an error and true is returned, so the run moves on to
    // the next day.
    if (!ExisteTabla(reportes.get(), bd, tabla)) {
        errores << FormatearMensaje(QStringLiteral("No existe la tabla de reportes de la fecha ") +
                                    DiaMesAnio(dia));
        return true;
    }
    // Database and table are back-quoted, since both come from names built at run time.
    const QString origen = QStringLiteral("`%1`.`%2`").arg(bd, tabla);
    const QString fecha = FechaSQL(dia);

    // When each GUID of the report aired.
    QHash<QString, QDateTime> aire;
    {
        // Maps each contract to the start time it aired. QHash::insert replaces, so for a repeated
        // contract the last row read wins.
        auto q = AbrirQry(reportes.get(),
                          QStringLiteral("SELECT Fecha, FechaFin, Contrato FROM ") + origen +
                              QStringLiteral(" WHERE (tipo = 1) and (tipoaudio IN (1,3)) and "
                                             "(Contrato is not null) and (Contrato <> '')"));
        for (; !q->Eof(); q->Next())
            aire.insert(q->FieldByName(QStringLiteral("Contrato")).AsString(),
                        q->FieldByName(QStringLiteral("Fecha")).AsDateTime());
    }
    // Rows that had something to air: a row the engine left unfilled has no key.
    const QString conAire =
        QStringLiteral(" p.fecha = %1 AND p.tabla = 'audio' AND NOT p.GUID IS NULL AND p.GUID <> "
                       "'' AND NOT p.Clave IS NULL AND p.Clave <> ''")
            .arg(fecha);
    {
        const TNivelTrabajo avance(m_ctx, 0,
                                   QStringLiteral("Verificando fecha ") + DiaMesAnio(dia));
        auto q = AbrirQry(m_con, QStringLiteral("SELECT p.ID, p.GUID FROM programaciones p WHERE") +
                                     conAire);
        // Only rows whose GUID is in the report get a broadcast time; rows without a match keep
        // the value they had.
        for (; !q->Eof(); q->Next()) {
            const auto it = aire.constFind(q->FieldByName(QStringLiteral("GUID")).AsString());
            if (it == aire.cend())
                continue;
            EjecutarSQL(m_con,
                        QStringLiteral("UPDATE programaciones SET FechaHoraTransmitido = ") +
                            FechaHoraSQL(*it) + QStringLiteral(" WHERE ID = ") +
                            QString::number(q->FieldByName(QStringLiteral("ID")).AsInteger()));
        }
    }
    // The totals cover the same rows as the update above. A row without a category has a NULL
    // EsVestidura, so it counts in the overall totals but in neither the song nor the imaging
    // columns.
    auto cifras = AbrirQry(
        m_con,
        QStringLiteral(
            "SELECT COUNT(IF(p.FechaHoraTransmitido IS NULL,NULL,1)) AS Transmitido, "
            "COUNT(IF(p.FechaHoraTransmitido IS NULL,1,NULL)) AS NoTransmitido, "
            "COUNT(IF(c.EsVestidura = 1 AND NOT p.FechaHoraTransmitido IS NULL,1,NULL)) AS VT, "
            "COUNT(IF(c.EsVestidura = 1 AND p.FechaHoraTransmitido IS NULL,1,NULL)) AS VNT, "
            "COUNT(IF(c.EsVestidura = 0 AND NOT p.FechaHoraTransmitido IS NULL,1,NULL)) AS CT, "
            "COUNT(IF(c.EsVestidura = 0 AND p.FechaHoraTransmitido IS NULL,1,NULL)) AS CNT "
            "FROM programaciones p LEFT JOIN Categorias c ON c.ID = p.ID_Categoria WHERE") +
            conAire);
    const auto n = [&](const char* campo) {
        return QString::number(cifras->FieldByName(QLatin1String(campo)).AsInteger());
    };
    // With no pause rows the default 0 is used.
    const qint64 pausa =
        ObtenerValorSQL(
            reportes.get(),
            QStringLiteral("SELECT SUM(duracion) AS TiempoPausado FROM ") + origen +
                QStringLiteral(" WHERE tipo = 2 AND clave = 'PAUSA' AND DATE(fecha) = ") + fecha +
                QStringLiteral(" GROUP BY tipo"),
            QStringLiteral("TiempoPausado"), 0)
            .toLongLong();
    // Seconds become a fraction of a day, as the list query multiplies by 86400 to get them back:
    // 4320 s is stored as 0.05. Seventeen significant digits keep the value whole.
    const QString tiempo = QString::number(double(pausa) / 86400.0, 'g', 17);
    // The date's totals row is inserted the first time the day is verified and overwritten on
    // later runs.
    if (!ExisteFilaSQL(
            m_con,
            QStringLiteral("SELECT fecha FROM ProgramacionesVerificadas WHERE fecha = ") + fecha))
        EjecutarSQL(m_con, QStringLiteral("INSERT INTO ProgramacionesVerificadas (Fecha, "
                                          "Transmitido, NoTransmitido, CancionesTransmitidas, "
                                          "CancionesNoTransmitidas, VestidurasTransmitidas, "
                                          "VestidurasNoTransmitidas, TiempoPausa) VALUES (") +
                               QStringList{fecha, n("Transmitido"), n("NoTransmitido"), n("CT"),
                                           n("CNT"), n("VT"), n("VNT"), tiempo}
                                   .join(u',') +
                               u')');
    else
        EjecutarSQL(
            m_con,
            QStringLiteral("UPDATE ProgramacionesVerificadas SET Transmitido = %1, NoTransmitido "
                           "= %2, CancionesTransmitidas = %3, CancionesNoTransmitidas = %4, "
                           "VestidurasTransmitidas = %5, VestidurasNoTransmitidas = %6, "
                           "TiempoPausa = %7 WHERE fecha = %8")
                .arg(n("Transmitido"), n("NoTransmitido"), n("CT"), n("CNT"), n("VT"), n("VNT"),
                     tiempo, fecha));
    return true;
}
