/*
 * The main window's decisions without windows: the table of menu actions with their categories and
 * captions, the permission each category needs, the window title, the guides that must be in the
 * playout room before closing, and the purge of old programmings. TFlujoMain ties these to the
 * data module and the dialogs. Ejecutar checks the action against the busy state and the user's
 * permissions before running it, and shows any exception as a message. AbrirSubsistema looks the
 * window up in the shared VentanasSubsistemas registry. DespuesDeAbrirEstacion fills the
 * process-wide user and UDPID values and loads the Kestro settings before it returns the title.
 */
#include "MainZEL.h"

#include "BaseVariables.h"
#include "InicioZEL.h"
#include "TsmDBUtils.h"
#include "TsmNetshare.h"
#include "UDPIDAnswer.h"
#include "UsuariosZEL.h"
#include "ZELUtils.h"
#include "ZELdm.h"
#include "ZelVersion.h"
#include "tsmDebugUtils.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"
#include "tsmMD5.h"
#include "tsmRegistro.h"
#include "tsmUtils.h"

#include <QFileInfo>

#include <QHash>

namespace {
// Builds an action from UTF-8 literals so that the accented captions keep their letters; the order
// is name, category, caption.
TAccionMain A(const char* nombre, const char* categoria, const char* caption)
{
    return {QString::fromUtf8(nombre), QString::fromUtf8(categoria), QString::fromUtf8(caption)};
}
} // namespace

// The table is built on the first call and lives until the program ends, so the pointers
// BuscarAccionMain returns stay valid. Its categories "Archivo", "Usuarios", "Ayuda" and
// "Estaciones" have no entry in PermisoDeAccion.
const std::vector<TAccionMain>& AccionesMain()
{
    static const std::vector<TAccionMain> acciones = {
        A("actImportar", "Importar", "Importar"),
        A("actExportarTz2", "Archivo", "Exportar tz2"),
        A("actAsignarAudios", "Importar", "Asignar audios"),
        A("actSalir", "Archivo", "Salir"),
        A("actCategorias", "Catalogos", "Categorías"),
        A("actCanciones", "Catalogos", "Canciones"),
        A("actInterpretes", "Catalogos", "Artistas"),
        A("actDisqueras", "Catalogos", "Disqueras"),
        A("actCodigosSonoros", "Catalogos", "Códigos sonoros"),
        A("actComandosPersonalizados", "Catalogos", "Comandos personalizados"),
        A("actCatalogoKestro", "Catalogos", "Catálogo de Kestro"),
        A("actReglas", "Politicas", "Reglas"),
        A("actFormulas", "Politicas", "Formulas"),
        A("actAsignacion", "Politicas", "Asignación"),
        A("actAutoProg", "Programacion", "Programar"),
        A("actReportemasprogramadas", "Reportes", "Canciones más programadas (Gráfico)"),
        A("actReporteListadoFormulas", "Reportes", "Listado de fórmulas"),
        A("actReporteAsignacion", "Reportes", "Asignación de fórmulas"),
        A("actReporteProgramadasPorCancion", "Reportes", "Programadas por canción"),
        A("actReporteProgramadasPorArtista", "Reportes", "Programadas por artista"),
        A("actReporteProgramadasPorDisquera", "Reportes", "Programadas por disquera"),
        A("actReporteGeneralCategorias", "Reportes", "Reporte general de categorías"),
        A("actReporteCatalogoGeneral", "Reportes", "Catálogo general"),
        A("actReporteRepeticionDeCancionesPorCategoriaProgramada", "Reportes",
          "Repeticion de canciones por día/categoría"),
        A("actConfigAutomatizacion", "Configuracion", "Automatización"),
        A("actBorrarProgramaciones", "Configuracion", "Borrar programaciones viejas"),
        A("actKestro", "Configuracion", "&Kestro"),
        A("actTiempoSeparacionArtista", "Configuracion", "Tiempo de separación de artista global"),
        A("actDesbloquearprocesos", "Configuracion", "Desbloquear todos los procesos"),
        A("actEstacionesCatalogo", "Configuracion", "Estaciones"),
        A("actRutaRespaldo", "Configuracion", "Ruta de respaldos automàticos"),
        A("actUsuarios", "Usuarios", "Administrar usuarios"),
        A("actPass", "Usuarios", "Cambiar contraseña"),
        A("actTiempos", "Importar", "Encontrar tiempos"),
        A("actBuscarActualizaciones", "Ayuda", "Buscar actualizaciones"),
        A("actCambiarEstacion", "Estaciones", "Cambiar estación"),
    };
    return acciones;
}

// A linear search that ignores letter case and returns the first match; "ACTSALIR" finds actSalir.
const TAccionMain* BuscarAccionMain(const QString& nombre)
{
    for (const TAccionMain& a : AccionesMain())
        if (a.Nombre.compare(nombre, Qt::CaseInsensitive) == 0)
            return &a;
    return nullptr;
}

// The category is matched in upper case, so "Politicas" needs pPoliticas. Outside those six
// categories only actUsuarios needs a permission (pUsuarios). An empty result means no permission
// is needed: actPass, in "Usuarios", is always allowed.
QString PermisoDeAccion(const QString& accion, const QString& categoria)
{
    static const QHash<QString, QString> porCategoria = {
        {QStringLiteral("CATALOGOS"), QStringLiteral("pCatalogos")},
        {QStringLiteral("POLITICAS"), QStringLiteral("pPoliticas")},
        {QStringLiteral("PROGRAMACION"), QStringLiteral("pProgramacion")},
        {QStringLiteral("IMPORTAR"), QStringLiteral("pImportar")},
        {QStringLiteral("CONFIGURACION"), QStringLiteral("pConfiguracion")},
        {QStringLiteral("REPORTES"), QStringLiteral("pReportes")},
    };
    const auto i = porCategoria.constFind(categoria.toUpper());
    if (i != porCategoria.constEnd())
        return i.value();
    if (accion.compare(QStringLiteral("actUsuarios"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("pUsuarios");
    return {};
}

TResultadoPermiso RevisarPermisoDeAccion(const QString& accion, const QString& categoria,
                                         bool ocupado,
                                         const std::function<bool(const QString&)>& tienePermiso)
{
    // Busy wins: the permission callback is not even called, so no user lookup happens while
    // another process runs.
    if (ocupado)
        return TResultadoPermiso::Ocupado;
    const QString permiso = PermisoDeAccion(accion, categoria);
    // An empty permission skips the callback entirely.
    if (!permiso.isEmpty() && !tienePermiso(permiso))
        return TResultadoPermiso::SinPermiso;
    return TResultadoPermiso::Permitido;
}

QString MensajeSinPermiso()
{
    return QStringLiteral("No tiene permiso para realizar esa operación");
}

QString TituloVentanaPrincipal(const QString& titulo, const QString& version, const QString& siglas,
                               const QString& host, const QString& usuario)
{
    return titulo + QStringLiteral(" v") + version + QStringLiteral(" - ") + siglas +
           QStringLiteral("@") + host + QStringLiteral(" (") + usuario + QStringLiteral(")");
}

// Tomorrow always; on a Friday, also Sunday and Monday, so the weekend's guides are checked before
// leaving. The list is Saturday, Sunday and Monday.
QList<QDate> DiasDeRevisionDeGuias(const QDate& hoy)
{
    QList<QDate> dias{hoy.addDays(1)};
    if (hoy.dayOfWeek() == Qt::Friday) {
        dias << hoy.addDays(2) << hoy.addDays(3);
    }
    return dias;
}

QString PreguntaGuiaFaltante(const QString& archivo)
{
    return QStringLiteral("No existe el archivo ") + archivo +
           QStringLiteral(" en cabina.\r\n¿Aún asi desea cerrar la estación?");
}

// A day with no guide name counts as present, so the user is not asked.
bool ExisteGuiaEnCabina(const QDate& fecha, const std::function<QString(const QDate&)>& nombreGuia,
                        const std::function<bool(const QString&)>& existe,
                        const std::function<bool(const QString&)>& confirmar)
{
    const QString nombre = nombreGuia(fecha);
    if (nombre.isEmpty() || existe(nombre))
        return true;
    // The question shows only the file name: backslashes become slashes and the text after the
    // last slash is kept, so "a\b\guia.txt" gives "guia.txt". A name with no slash stays whole,
    // because lastIndexOf returns -1.
    QString corto = nombre;
    corto.replace(u'\\', u'/');
    corto = corto.mid(corto.lastIndexOf(u'/') + 1);
    return confirmar(PreguntaGuiaFaltante(corto));
}

bool RevisarGuiasAlCerrar(const QDate& hoy, const std::function<QString(const QDate&)>& nombreGuia,
                          const std::function<bool(const QString&)>& existe,
                          const std::function<bool(const QString&)>& confirmar)
{
    // Stops at the first missing guide the user refuses to close over; the later days are not
    // asked.
    for (const QDate& dia : DiasDeRevisionDeGuias(hoy))
        if (!ExisteGuiaEnCabina(dia, nombreGuia, existe, confirmar))
            return false;
    return true;
}

// Zero or fewer days keeps everything, which matches the prompt's "0 = No borrar". With 30 days,
// rows dated strictly before today minus 30 go and the cutoff day itself stays. The result is the
// number of rows deleted.
qint64 PurgarProgramacionesViejas(TZConnection* coneccion, int dias, const QDate& hoy)
{
    if (dias <= 0)
        return 0;
    TTSMZQuery q(coneccion);
    q.SetSQL(QStringLiteral("DELETE FROM programaciones WHERE fecha < ?"));
    q.ExecSQL({hoy.addDays(-dias)});
    return q.RowsAffected();
}

// Only checks that the text is a whole number, so negative values are accepted; the purge then
// treats them like 0. `dias` is left untouched when the text is rejected.
bool LeerDiasMantenerProgramacion(const QString& texto, int& dias, QStringList& razones)
{
    bool ok = false;
    const int valor = texto.trimmed().toInt(&ok);
    if (!ok) {
        razones << QStringLiteral("El valor tiene que ser un número entero.");
        return false;
    }
    dias = valor;
    return true;
}

// Trims after loading so that a computer name made only of spaces counts as empty in
// CatalogoKestroDisponible.
void CargarConfiguracionKestroMain(TZConnection* coneccion)
{
    CargarConfiguracionKestro(coneccion);
    TConfiguracionKestro& c = ConfiguracionKestro();
    c.EnviarComputadora = c.EnviarComputadora.trimmed();
    c.EnviarRespaldo = c.EnviarRespaldo.trimmed();
}

// The Kestro catalogue is offered when either a computer to send to or a 7-Zip folder is set.
bool CatalogoKestroDisponible()
{
    const TConfiguracionKestro& c = ConfiguracionKestro();
    return !c.EnviarComputadora.isEmpty() || !c.EnviarCarpeta7Zip.isEmpty();
}

int NumeroDeEstaciones(TZConnection* dbEstaciones)
{
    return ObtenerEnteroSQL(dbEstaciones,
                            QStringLiteral("SELECT COUNT(*) AS Cuenta FROM Estaciones"),
                            QStringLiteral("Cuenta"), 0);
}

// One registry shared by every TFlujoMain. A missing entry in Acciones makes AbrirSubsistema
// answer "Disponible próximamente", and a missing GuiaDelDia leaves no guide to check.
TVentanasSubsistemas& VentanasSubsistemas()
{
    static TVentanasSubsistemas v;
    return v;
}

TFlujoMain::TFlujoMain(TDialogos& dialogos, TdmZEL& dm)
    : m_dm(dm)
    , m_dialogos(dialogos)
{}

bool TFlujoMain::Ejecutar(const TAccionMain& accion, bool ocupado,
                          const std::function<void()>& ejecutar)
{
    // Starts as SinPermiso, so the action cannot run if the check throws before assigning.
    TResultadoPermiso r = TResultadoPermiso::SinPermiso;
    try {
        r = RevisarPermisoDeAccion(accion.Nombre, accion.Categoria, ocupado,
                                   [this](const QString& p) { return m_dm.TienePermiso(p); });
    } catch (const std::exception& e) {
        // No user row to ask (it could not be read): the action does not run.
        m_dialogos.Mensaje(MensajeDeExcepcion(e), TTipoMensaje::Error, mbOK);
        return false;
    }
    // Ocupado returns false without a message; only a missing permission warns.
    if (r == TResultadoPermiso::SinPermiso)
        m_dialogos.Mensaje(MensajeSinPermiso(), TTipoMensaje::Advertencia, mbOK);
    if (r != TResultadoPermiso::Permitido)
        return false;
    try {
        if (ejecutar)
            ejecutar();
    } catch (const std::exception& e) {
        m_dialogos.Mensaje(MensajeDeExcepcion(e), TTipoMensaje::Error, mbOK);
    }
    // True means the action was allowed to start. It is returned even when `ejecutar` threw and
    // its message was shown.
    return true;
}

void TFlujoMain::Proximamente()
{
    m_dialogos.Mensaje(QStringLiteral("Disponible próximamente"), TTipoMensaje::Informacion, mbOK);
}

bool TFlujoMain::AbrirSubsistema(const QString& accion, QWidget* anfitrion,
                                 const std::function<void()>& antes)
{
    // `antes` runs only when the window exists, so Programar purges nothing when its window is not
    // registered.
    const auto abrir = VentanasSubsistemas().Acciones.value(accion);
    if (!abrir) {
        Proximamente();
        return false;
    }
    if (antes)
        antes();
    abrir(anfitrion);
    return true;
}

void TFlujoMain::AbrirCatalogoKestro(QWidget* anfitrion)
{
    // Checked here directly rather than through Ejecutar; without pCabina nothing is shown.
    if (m_dm.TienePermiso(QStringLiteral("pCabina")))
        AbrirSubsistema(QStringLiteral("actCatalogoKestro"), anfitrion);
}

void TFlujoMain::EncontrarTiempos(QWidget* anfitrion)
{
    // Looks up the key "mnuEncontrarTiempos", not the table's actTiempos, so the registry must
    // hold that exact key.
    AbrirSubsistema(QStringLiteral("mnuEncontrarTiempos"), anfitrion);
}

TEstadoMenusMain TFlujoMain::EstadoDeMenus() const
{
    TEstadoMenusMain e;
    // The setting is read only with a connected database, because the query needs its
    // configuracion table.
    if (m_dm.dbZEL()->Connected() && !m_dm.dbZEL()->Database().isEmpty())
        e.NormalizarAudios = NormalizarAudios();
    e.Estaciones = ::NumeroDeEstaciones(m_dm.dbEstaciones());
    // Switching broadcaster is offered only when there are at least two.
    e.CambiarEstacion = e.Estaciones > 1;
    e.CatalogoKestro = CatalogoKestroDisponible();
    return e;
}

QString TFlujoMain::DespuesDeAbrirEstacion(const QString& host, const QString& siglas)
{
    // The current user's name is read once and used for both the globals and the title. BDUDPID
    // becomes host:database, for example "srv:zel". For title "ZEL", version "1.2", siglas "ABC",
    // host "srv" and user "admin", the result is "ZEL v1.2 - ABC@srv (admin)".
    const QString usuario = m_dm.NombreUsuarioActual();
    UsuarioActual = usuario;
    BDUDPID = host + u':' + m_dm.dbZEL()->Database();
    UsuarioUDPID = UsuarioActual;
    CargarConfiguracionKestroMain(m_dm.dbZEL());
    return TituloVentanaPrincipal(QStringLiteral(ZEL_APP_TITLE), ObtenerVersion(), siglas, host,
                                  usuario);
}

bool TFlujoMain::AlTerminar()
{
    // The broadcaster sub-key is cleared on every end; the result is true except in debug mode.
    SubLlaveRegistro.clear();
    return !IsDebugMode();
}

// Plus and minus step the size by one and 0 resets it to 10; no limit is applied here. Any other
// key gives nullopt, meaning no change.
std::optional<int> TamanoDeLetraConTecla(int actual, int tecla)
{
    switch (tecla) {
    case Qt::Key_Plus:
        return actual + 1;
    case Qt::Key_Minus:
        return actual - 1;
    case Qt::Key_0:
        return 10;
    default:
        return std::nullopt;
    }
}

bool TFlujoMain::NormalizarAudios() const
{
    TZConnection* c = m_dm.dbZEL();
    if (!c->Connected() || c->Database().isEmpty())
        return false;
    // Only a stored 1 counts as on; any other value counts as off.
    return ObtenerEnteroSQL(c, QStringLiteral("SELECT NormalizarAudios FROM configuracion LIMIT 1"),
                            QStringLiteral("NormalizarAudios"), 0) == 1;
}

// Returns the state the check box must show: the new one when it was stored, and the previous one
// (`!marcado`) when the user lacks PNORMALIZAR or the update fails.
bool TFlujoMain::CambiarNormalizarAudios(bool marcado)
{
    try {
        if (!m_dm.TienePermiso(QStringLiteral("PNORMALIZAR"))) {
            m_dialogos.Mensaje(QStringLiteral("El usuario actual no tiene permiso de cambiar la "
                                              "configuración de normalización."),
                               TTipoMensaje::Error, mbOK);
            return !marcado;
        }
        m_dm.EjecutarSQL(QStringLiteral("UPDATE configuracion SET NormalizarAudios = ") +
                         QString::number(marcado ? 1 : 0));
    } catch (const std::exception& e) {
        m_dialogos.Mensaje(MensajeDeExcepcion(e), TTipoMensaje::Error, mbOK);
        return !marcado;
    }
    return marcado;
}

void TFlujoMain::Programar(QWidget* anfitrion)
{
    // The purge uses the days re-read from the database just before the window opens.
    AbrirSubsistema(QStringLiteral("actAutoProg"), anfitrion, [this] {
        // As stored now: another computer may have changed it since it was read here.
        PurgarProgramacionesViejas(m_dm.dbZEL(), m_dm.ReleerDiasMantenerProgramacion(),
                                   QDate::currentDate());
    });
}

void TFlujoMain::CambiarDiasMantenerProgramacion()
{
    // The prompt starts with the value stored now.
    QString texto = QString::number(m_dm.ReleerDiasMantenerProgramacion());
    if (!m_dialogos.PedirTexto(QStringLiteral("Borrado de programaciones ..."),
                               QStringLiteral("Borrar programaciones que tengan más de X dias (0 "
                                              "= No borrar)"),
                               texto))
        return;
    int dias = 0;
    QStringList razones;
    if (!LeerDiasMantenerProgramacion(texto, dias, razones)) {
        m_dialogos.Mensaje(razones.join(u'\n'), TTipoMensaje::Error, mbOK);
        return;
    }
    // Stored at once: leaving the broadcaster before the program ends keeps it too.
    m_dm.GuardarDiasMantenerProgramacion(dias);
}

void TFlujoMain::CambiarTiempoSeparacionArtista(const std::function<bool(QTime&)>& pedir)
{
    auto q = ::AbrirQry(m_dm.dbZEL(), QStringLiteral("SELECT ID, TiempoSeparacionArtista FROM "
                                                     "Configuracion LIMIT 1"));
    // No configuration row: nothing is asked and nothing is written.
    if (q->Eof())
        return;
    const qint64 segundos = q->FieldByName(QStringLiteral("TiempoSeparacionArtista")).AsSegundos();
    // Reduced modulo a day so that it fits a QTime: 90000 seconds becomes 3600, shown as 01:00:00.
    QTime tiempo = QTime(0, 0).addSecs(int(segundos % 86400));
    // A false answer from `pedir` cancels without writing.
    if (!pedir(tiempo))
        return;
    q->Edit();
    q->FieldByName(QStringLiteral("TiempoSeparacionArtista"))
        .SetValue(tiempo.toString(QStringLiteral("HH:mm:ss")));
    q->Post();
}

void TFlujoMain::DesbloquearProcesos()
{
    if (!m_dm.TienePermiso(QStringLiteral("pDesbloquearProcesos"))) {
        m_dialogos.Mensaje(
            QStringLiteral("El usuario actual no tiene permiso para desbloquear los procesos."),
            TTipoMensaje::Error, mbOK);
        return;
    }
    // Clears every lock at once, not only the current user's.
    m_dm.EjecutarSQL(QStringLiteral("TRUNCATE TABLE procesosbloqueados"));
}

void TFlujoMain::CambiarRutaRespaldo()
{
    // The default folder is that of the current broadcaster (EstacionActual) when RUTA is not
    // stored.
    TRegistro r(ObtenerLlaveRegistro() + QStringLiteral("\\RESPALDOAUTOMATICO"));
    const QString actual =
        r.LeerTexto(QStringLiteral("RUTA"), RutaRespaldoPorOmision(EstacionActual));
    const QString carpeta = m_dialogos.ElegirCarpeta(
        QStringLiteral("Seleccione la ruta para almacenar respaldos automáticos:"), actual,
        QStringLiteral("Ruta actual:"));
    // An empty answer is taken as a cancelled dialog, and the stored path is kept.
    if (carpeta.isEmpty())
        return;
    r.Escribir(QStringLiteral("RUTA"), carpeta);
    // Flushes the write to the registry at once.
    r.Sincronizar();
}

void TFlujoMain::CambiarContrasena(const QString& nueva)
{
    // The current user's row must still exist before its password is changed.
    RevisarQueExisteFila(m_dm.dbZEL(), QStringLiteral("UsuariosZEL"), QStringLiteral("ID"),
                         m_dm.IDUsuarioActual(), MensajeUsuarioBorrado());
    TTSMZQuery q(m_dm.dbZEL());
    q.SetSQL(QStringLiteral("UPDATE UsuariosZEL SET Password = ? WHERE ID = ?"));
    // Only the MD5 of the new password is stored. The user is then re-read so that the data
    // module's copy matches the row.
    q.ExecSQL({CalcularMD5(nueva), m_dm.IDUsuarioActual()});
    m_dm.ReleerUsuarioActual();
}

int TFlujoMain::RecalcularProgramacionesPorAudio(const TContextoTrabajo& contexto)
{
    auto q = ::AbrirQry(m_dm.dbZEL(),
                        QStringLiteral("SELECT DISTINCT Fecha FROM Programaciones ORDER BY Fecha"));
    // Progress is sized by the number of distinct dates. Cancelling is checked before each date,
    // so the count returned can be lower than the total.
    const TNivelTrabajo nivel(contexto, q->RecordCount(),
                              QStringLiteral("Recalculando programaciones por audio .."));
    int hechas = 0;
    for (q->First(); !q->Eof() && !contexto.Cancelado(); q->Next()) {
        m_dm.RecalcularProgramacionesPorAudio(m_dm.dbZEL(),
                                              q->FieldByName(QStringLiteral("Fecha")).AsDate());
        nivel.Avanzar();
        ++hechas;
    }
    return hechas;
}

bool TFlujoMain::ConfirmarCierreSinGuia(const QString& pregunta)
{
    // Only a Yes answer allows closing.
    return m_dialogos.Mensaje(pregunta, TTipoMensaje::Advertencia, mbYesNo) == mrYes;
}

QString TFlujoMain::GuiaDelDia(const QDate& fecha) const
{
    const auto& guia = VentanasSubsistemas().GuiaDelDia;
    // With no guide function registered the name is empty, and an empty name counts as present.
    return guia ? guia(fecha) : QString();
}

namespace {
// A guide file as the playout computer finds it: its name in any letter case.
bool ExisteArchivoDeGuia(const QString& archivo)
{
    const QFileInfo info(archivo);
    bool hallado = false;
    // The file name is searched in its folder ignoring letter case. It must be found and be a
    // regular file: a folder with that name does not count.
    const QString ruta =
        EntradaSinDistinguirMayusculas(info.absolutePath(), info.fileName(), false, &hallado);
    return hallado && QFileInfo(ruta).isFile();
}
} // namespace

bool TFlujoMain::ExisteGuiaEnCabina(const QDate& fecha)
{
    return ::ExisteGuiaEnCabina(
        fecha, [this](const QDate& d) { return GuiaDelDia(d); }, ExisteArchivoDeGuia,
        [this](const QString& pregunta) { return ConfirmarCierreSinGuia(pregunta); });
}

bool TFlujoMain::RevisarGuiasAlCerrar(const QDate& hoy)
{
    // Debug mode closes without looking for guides.
    if (IsDebugMode())
        return true;
    try {
        return ::RevisarGuiasAlCerrar(
            hoy, [this](const QDate& d) { return GuiaDelDia(d); }, ExisteArchivoDeGuia,
            [this](const QString& pregunta) { return ConfirmarCierreSinGuia(pregunta); });
    } catch (const std::exception& e) {
        // The guides cannot be looked for (the database is gone): the user decides.
        LogSilentExcept(QStringLiteral("TFlujoMain.RevisarGuiasAlCerrar"), e);
        // The failure goes only to the log; the user is asked whether to leave anyway, and that
        // answer is the result.
        return ConfirmarCierreSinGuia(
            QStringLiteral("No fué posible revisar las guías en cabina:\r\n") +
            MensajeDeExcepcion(e) + QStringLiteral("\r\n\r\n¿Desea salir de todas formas?"));
    }
}
