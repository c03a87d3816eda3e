/*
 * Runs the program's main window: a central panel where subsystem windows are hosted, a menu bar
 * built from the AccionesMain table, and a TFlujoMain that does the work behind each command.
 * Every table action goes through EjecutarAccion, which hands the flow its entry, the busy state
 * and the handler registered in m_ejecutar. The window is also the TVentanasArranque given to
 * EjecutarArranque; its ElegirEstacion and IniciarSesion show the start and login dialogs. Closing
 * it goes back to choosing a station, and the close is accepted only when that new start fails.
 */
#include "MainFrm.h"

#include "AtajosIncrustada.h"
#include "BaseVariables.h"
#include "CambiarPassDlg.h"
#include "CatalogGridFrm.h"
#include "EditorFecha.h"
#include "EstacionFrm.h"
#include "FrmActualizaciones.h"
#include "InicioFrm.h"
#include "InicioZEL.h"
#include "InputTimeFrm.h"
#include "LoginFrm.h"
#include "MainZEL.h"
#include "MensajesFrm.h"
#include "MenuConTeclado.h"
#include "MostrarCatalogo.h"
#include "NombresAccesibles.h"
#include "PanelPrincipal.h"
#include "ReportesZELVentanas.h"
#include "TamanoDeLetra.h"
#include "TrabajoVentana.h"
#include "TsmDBUtils.h"
#include "UDPIDAnswer.h"
#include "UsuariosFrm.h"
#include "ZELUtils.h"
#include "ZelVersion.h"
#include "tsmDebugUtils.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"
#include "tsmMD5.h"
#include "tsmRegistro.h"
#include "tsmUtils.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QVBoxLayout>

#include <memory>

// CrearMenu looks actions up by name in m_acciones, so CrearAcciones must run before it. The data
// module is given this window only after its menus exist.
TfrmMain::TfrmMain(TdmZEL& dm, QWidget* parent)
    : QMainWindow(parent)
    , m_dm(dm)
{
    // The windows it hosts type dates, name their controls after their labels and open pop-up
    // menus from the keyboard.
    InstalarTecladoFechas();
    InstalarNombresAccesibles();
    InstalarMenuConTeclado();
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral(ZEL_APP_TITLE));
    resize(1024, 700);
    // White, with the program's emblem in its lower right corner while nothing is hosted.
    m_panel2 = new TPanelPrincipal(this);
    m_panel2->setObjectName(QStringLiteral("Panel2"));
    auto* capa = new QVBoxLayout(m_panel2);
    capa->setContentsMargins(0, 0, 0, 0);
    setCentralWidget(m_panel2);
    m_flujo = std::make_unique<TFlujoMain>(Dialogos(), m_dm);
    // A hosted window's own accelerators win over the menu bar's while it has the focus.
    new TAtajosIncrustada(m_panel2);
    CrearAcciones();
    ConectarAcciones();
    CrearMenu();
    m_dm.EstablecerVentanas(this);
}

TfrmMain::~TfrmMain()
{
    // The floating messages go first, then any hosted window is closed. Last, the data module's
    // reference to this window is cleared.
    m_mensajes.reset();
    CerrarVentana();
    m_dm.EstablecerVentanas(nullptr);
}

void TfrmMain::CrearAcciones()
{
    // One QAction per table entry, named after it and tagged with its category as a dynamic
    // property. Each trigger goes through EjecutarAccion by name. Because the actions are added to
    // the window, their shortcuts work even for actions that are placed in no menu.
    for (const TAccionMain& a : AccionesMain()) {
        auto* accion = new QAction(a.Caption, this);
        accion->setObjectName(a.Nombre);
        accion->setProperty("Category", a.Categoria);
        Conectar(accion, &QAction::triggered, this,
                 [this, nombre = a.Nombre] { EjecutarAccion(nombre); });
        addAction(accion);
        m_acciones.insert(a.Nombre, accion);
    }
}

namespace {
// Actions that only open their later subsystem's window.
const QStringList& AccionesQueSoloAbren()
{
    static const QStringList nombres = {
        QStringLiteral("actImportar"),
        QStringLiteral("actExportarTz2"),
        QStringLiteral("actAsignarAudios"),
        QStringLiteral("actCategorias"),
        QStringLiteral("actCanciones"),
        QStringLiteral("actInterpretes"),
        QStringLiteral("actDisqueras"),
        QStringLiteral("actCodigosSonoros"),
        QStringLiteral("actComandosPersonalizados"),
        QStringLiteral("actReglas"),
        QStringLiteral("actFormulas"),
        QStringLiteral("actAsignacion"),
        QStringLiteral("actConfigAutomatizacion"),
        QStringLiteral("actTiempos"),
    };
    return nombres;
}
} // namespace

QStringList TfrmMain::AccionesDeSubsistemas()
{
    // The open-only list plus the five actions whose handlers do more than open a window.
    return AccionesQueSoloAbren() +
           QStringList{QStringLiteral("actKestro"), QStringLiteral("actCatalogoKestro"),
                       QStringLiteral("actAutoProg"), QStringLiteral("mnuEncontrarTiempos"),
                       QStringLiteral("actEdicionMasiva")};
}

// Fills the name-to-handler map that EjecutarAccion reads. A table action with no entry here gets
// a default-constructed handler from value(), which is passed to the flow as is.
void TfrmMain::ConectarAcciones()
{
    // Windows of later subsystems open through the table the program fills; until then a plain
    // notice.
    for (const QString& accion : AccionesQueSoloAbren())
        m_ejecutar.insert(accion, [this, accion] { m_flujo->AbrirSubsistema(accion, m_panel2); });
    // The booth catalogue is offered once a playout computer or a package folder is set.
    m_ejecutar.insert(QStringLiteral("actKestro"), [this] {
        m_flujo->AbrirSubsistema(QStringLiteral("actKestro"), m_panel2);
        // Visibility is rechecked right after the Kestro window opens.
        m_acciones.value(QStringLiteral("actCatalogoKestro"))
            ->setVisible(CatalogoKestroDisponible());
    });
    m_ejecutar.insert(QStringLiteral("actCatalogoKestro"),
                      [this] { m_flujo->AbrirCatalogoKestro(m_panel2); });
    m_ejecutar.insert(QStringLiteral("actSalir"), [this] { close(); });
    m_ejecutar.insert(QStringLiteral("actBuscarActualizaciones"),
                      [this] { RevisarActualizaciones(true); });
    m_ejecutar.insert(QStringLiteral("actAutoProg"), [this] { m_flujo->Programar(m_panel2); });
    m_ejecutar.insert(QStringLiteral("actReportemasprogramadas"),
                      [this] { CrearGraficoProgramaciones(m_panel2); });
    m_ejecutar.insert(QStringLiteral("actReporteListadoFormulas"),
                      [this] { CrearReporteFormulas(m_panel2); });
    m_ejecutar.insert(QStringLiteral("actReporteAsignacion"),
                      [this] { CrearReporteAsignacion(m_panel2); });
    m_ejecutar.insert(QStringLiteral("actReporteProgramadasPorCancion"),
                      [this] { CrearReporteTocadasPorCancion(m_panel2); });
    m_ejecutar.insert(QStringLiteral("actReporteProgramadasPorArtista"),
                      [this] { CrearReporteProgramadasPorArtista(m_panel2); });
    m_ejecutar.insert(QStringLiteral("actReporteProgramadasPorDisquera"),
                      [this] { CrearReporteProgramadasPorDisquera(m_panel2); });
    m_ejecutar.insert(QStringLiteral("actReporteGeneralCategorias"),
                      [this] { CrearReporteGeneralDeCategorias(m_panel2); });
    m_ejecutar.insert(QStringLiteral("actReporteCatalogoGeneral"),
                      [this] { CrearReporteCatalogoGeneral(m_panel2); });
    m_ejecutar.insert(
        QStringLiteral("actReporteRepeticionDeCancionesPorCategoriaProgramada"),
        [this] { CrearReporteRepeticionDeCancionesPorCategoriaProgramada(m_panel2); });
    m_ejecutar.insert(QStringLiteral("actBorrarProgramaciones"),
                      [this] { m_flujo->CambiarDiasMantenerProgramacion(); });
    m_ejecutar.insert(QStringLiteral("actTiempoSeparacionArtista"), [this] {
        // The flow gets a callback that asks for the time in the PedirTiempo dialog owned by this
        // window. The callback returns false when that dialog is cancelled.
        m_flujo->CambiarTiempoSeparacionArtista([this](QTime& tiempo) {
            return PedirTiempo(tiempo, QStringLiteral("Separación de artistas por defecto"), this);
        });
    });
    m_ejecutar.insert(QStringLiteral("actDesbloquearprocesos"),
                      [this] { m_flujo->DesbloquearProcesos(); });
    m_ejecutar.insert(QStringLiteral("actRutaRespaldo"),
                      [this] { m_flujo->CambiarRutaRespaldo(); });
    m_ejecutar.insert(QStringLiteral("actEstacionesCatalogo"), [this] {
        // The stations catalogue opens in the hosted panel over the data module's stations
        // connection, the same one the start window uses by default.
        MostrarCatalogo<TFrmCatalogGrid>(&TipoItem<TFrmEstacion>(), m_panel2, m_dm.dbEstaciones());
    });
    m_ejecutar.insert(QStringLiteral("actUsuarios"), [this] { MostrarVentana<TFrmUsuarios>(); });
    m_ejecutar.insert(QStringLiteral("actPass"), [this] {
        // The dialog is deleted when the lambda ends. The new password reaches the flow only when
        // Ejecutar returns true.
        std::unique_ptr<TDlgCambiarPass> dlg(TFrmBase::Crear<TDlgCambiarPass>(this));
        if (dlg->Ejecutar())
            m_flujo->CambiarContrasena(dlg->NuevaContrasena());
    });
    m_ejecutar.insert(QStringLiteral("actCambiarEstacion"), [this] { CambiarEstacion(); });
}

void TfrmMain::CrearMenu()
{
    auto* barra = menuBar();
    // Menu items are the same QAction objects as in m_acciones, so hiding or checking an action
    // changes it wherever it appears.
    const auto agregar = [this](QMenu* menu, const char* accion) {
        menu->addAction(m_acciones.value(QString::fromLatin1(accion)));
    };
    QMenu* archivo = barra->addMenu(QStringLiteral("&Archivo"));
    archivo->setObjectName(QStringLiteral("mnuArchivo"));
    agregar(archivo, "actImportar");
    agregar(archivo, "actExportarTz2");
    agregar(archivo, "actAsignarAudios");
    // The find-times window over every song file, modal; not gated, even while busy.
    const auto encontrarTiempos = [this] {
        SinFalla([this] { m_flujo->EncontrarTiempos(m_panel2); });
    };
    auto* tiempos = archivo->addAction(QStringLiteral("Encontrar tiempos"));
    tiempos->setObjectName(QStringLiteral("mnuEncontrarTiempos"));
    Conectar(tiempos, &QAction::triggered, this, encontrarTiempos);
    agregar(archivo, "actCambiarEstacion");
    archivo->addSeparator();
    agregar(archivo, "actSalir");

    QMenu* catalogos = barra->addMenu(QStringLiteral("&Catálogos"));
    catalogos->setObjectName(QStringLiteral("mnuCatalogos"));
    for (const char* a : {"actCategorias", "actCanciones", "actInterpretes", "actDisqueras",
                          "actCodigosSonoros", "actComandosPersonalizados", "actCatalogoKestro"})
        agregar(catalogos, a);

    QMenu* politicas = barra->addMenu(QStringLiteral("&Políticas de programación"));
    politicas->setObjectName(QStringLiteral("mnuPoliticas"));
    for (const char* a : {"actReglas", "actFormulas", "actAsignacion"})
        agregar(politicas, a);

    // Automatic programming is an item on the menu bar itself, not inside a menu.
    barra->addAction(m_acciones.value(QStringLiteral("actAutoProg")));

    QMenu* reportes = barra->addMenu(QStringLiteral("&Reportes"));
    reportes->setObjectName(QStringLiteral("mnuReportes"));
    // Takes every table action in the Reportes category, in table order, so a new report appears
    // here with just a table entry and a handler.
    for (const TAccionMain& a : AccionesMain())
        if (a.Categoria == QLatin1String("Reportes"))
            reportes->addAction(m_acciones.value(a.Nombre));

    QMenu* config = barra->addMenu(QStringLiteral("C&onfiguración"));
    config->setObjectName(QStringLiteral("mnuConfiguracion"));
    for (const char* a : {"actConfigAutomatizacion", "actBorrarProgramaciones", "actKestro",
                          "actTiempoSeparacionArtista", "actDesbloquearprocesos",
                          "actEstacionesCatalogo", "actRutaRespaldo"})
        agregar(config, a);
    auto* tiemposAudio = config->addAction(QStringLiteral("Encontrar tiempos de audio"));
    tiemposAudio->setObjectName(QStringLiteral("mnuEncontrarTiemposDeAudio"));
    // The hosted find-times window with its own defaults (actTiempos, which has no item of its
    // own).
    connect(tiemposAudio, &QAction::triggered, m_acciones.value(QStringLiteral("actTiempos")),
            &QAction::trigger);
    m_mnuNormalizar = config->addAction(QStringLiteral("Normalizar audios"));
    m_mnuNormalizar->setObjectName(QStringLiteral("mnuNormalizarAudios"));
    m_mnuNormalizar->setCheckable(true);
    // The check mark is set to what the flow returns, not to the clicked state, so the flow
    // decides the final state.
    Conectar(m_mnuNormalizar, &QAction::triggered, this, [this] {
        m_mnuNormalizar->setChecked(m_flujo->CambiarNormalizarAudios(m_mnuNormalizar->isChecked()));
    });

    QMenu* usuarios = barra->addMenu(QStringLiteral("&Usuarios"));
    usuarios->setObjectName(QStringLiteral("mnuUsuarios"));
    agregar(usuarios, "actUsuarios");
    agregar(usuarios, "actPass");

    QMenu* ayuda = barra->addMenu(QStringLiteral("A&yuda"));
    ayuda->setObjectName(QStringLiteral("mnuAyuda"));
    agregar(ayuda, "actBuscarActualizaciones");

    m_mnuDebug = barra->addMenu(QStringLiteral("Debug"));
    m_mnuDebug->setObjectName(QStringLiteral("mnuDebug"));
    auto* recalcular = m_mnuDebug->addAction(QStringLiteral("Recalcular programaciones por audio"));
    recalcular->setObjectName(QStringLiteral("mnuRecalcularProgramacionesPorAudio"));
    // Long work: the progress window with "Cancelar", the program busy meanwhile. Like every
    // action, refused while other work runs.
    Conectar(recalcular, &QAction::triggered, this, [this] {
        if (Ocupado())
            return;
        TTrabajoVentana({m_panel2}).Ejecutar([this](const TContextoTrabajo& c) {
            m_flujo->RecalcularProgramacionesPorAudio(c);
        });
    });
    auto* masiva = m_mnuDebug->addAction(QStringLiteral("Edicion Masiva"));
    masiva->setObjectName(QStringLiteral("actEdicionMasiva"));
    Conectar(masiva, &QAction::triggered, this, [this] {
        if (Ocupado())
            return;
        SinFalla(
            [this] { m_flujo->AbrirSubsistema(QStringLiteral("actEdicionMasiva"), m_panel2); });
    });
    // Set here from the mode known at construction; Iniciar sets it again after start-up.
    m_mnuDebug->menuAction()->setVisible(IsDebugMode());
}

bool TfrmMain::Iniciar()
{
    // The first choice of station allows editing in the start window. Any failure, whether in
    // start-up or in the first menu read, sets m_terminado so closeEvent accepts the close.
    m_edicionInicio = true;
    // A failure of the menus' first reading ends the start as any other of its steps.
    if (!EjecutarArranque(m_dm, *this, Dialogos()) || !SinFalla([this] { ActualizarMenus(); })) {
        m_terminado = true;
        return false;
    }
    m_mnuDebug->menuAction()->setVisible(IsDebugMode());
    return true;
}

bool TfrmMain::ElegirEstacion(QString& host, QString& bd, QString& siglas)
{
    // The start window is owned by this window only once it is visible; on the first start it has
    // no owner.
    std::unique_ptr<TFrmInicio> inicio(
        TFrmBase::Crear<TFrmInicio>(isVisible() ? this : nullptr, nullptr, m_edicionInicio));
    const int resultado = inicio->exec();
    if (resultado == mrAbort)
        m_terminado = true; // a restore ended: the program closes, as its warning said
    if (resultado != mrOk)
        return false;
    // On mrOk the three fields are copied out, and the host is kept for IniciarSesion.
    host = inicio->Computadora();
    bd = inicio->BD();
    siglas = inicio->Siglas();
    m_host = host;
    return true;
}

bool TfrmMain::IniciarSesion(TdmZEL& dm)
{
    // The login has no owner. After success, the station is finished opening with the host kept by
    // ElegirEstacion and EstacionActual as its initials.
    std::unique_ptr<TfrmLogin> login(TFrmBase::Crear<TfrmLogin>(nullptr, dm));
    if (login->exec() != mrOk)
        return false;
    DespuesDeAbrirEstacion(m_host, EstacionActual);
    return true;
}

void TfrmMain::DespuesDeAbrirEstacion(const QString& host, const QString& siglas)
{
    ActualizarMenus();
    // The window title comes from the flow's step; the menus are read on both sides of it.
    setWindowTitle(m_flujo->DespuesDeAbrirEstacion(host, siglas));
    ActualizarMenus();
}

void TfrmMain::ActualizarMenus()
{
    // Clears the busy flag, then applies the flow's menu state. The normalisation check mark is
    // left as it is when the flow gives no value.
    m_ocupado = false;
    const TEstadoMenusMain e = m_flujo->EstadoDeMenus();
    if (e.NormalizarAudios)
        m_mnuNormalizar->setChecked(*e.NormalizarAudios);
    m_numeroDeEstaciones = e.Estaciones;
    m_acciones.value(QStringLiteral("actCambiarEstacion"))->setVisible(e.CambiarEstacion);
    m_acciones.value(QStringLiteral("actCatalogoKestro"))->setVisible(e.CatalogoKestro);
}

void TfrmMain::AsignarTamanoDeLetra(int puntos)
{
    // The menus and every window with its grids.
    AsignarTamanoDeLetraPrograma(puntos);
}

void TfrmMain::MostrarMensajeFlotante(const QString& texto)
{
    // Created on first use and then reused; CerrarMensajeFlotante only hides it, and the
    // destructor deletes it.
    if (!m_mensajes)
        m_mensajes = std::make_unique<TfrmMensajes>();
    m_mensajes->MostrarMensaje(texto);
}

int TfrmMain::EditarCancion(int id)
{
    const auto& editar = VentanasSubsistemas().EditarCancion;
    // Returns 0 when no subsystem has registered a song editor.
    return editar ? editar(id) : 0;
}

void TfrmMain::MostrarCancion(int id)
{
    if (const auto& mostrar = VentanasSubsistemas().MostrarCancion)
        mostrar(id);
}

void TfrmMain::CerrarMensajeFlotante()
{
    if (m_mensajes)
        m_mensajes->hide();
}

// Called with false while the program ends, and with true from the menu.
void TfrmMain::RevisarActualizaciones(bool interactivo)
{
    TFrmActualizaciones ventana(this);
    ventana.SetConeccion(m_dm.dbZEL());
    ventana.AgregarPrograma(QString(), -1);
    ventana.AgregarPrograma(QStringLiteral("tezmo"), 0);
    ventana.BuscarActualizaciones(interactivo);
}

bool TfrmMain::EjecutarAccion(const QString& nombre)
{
    // An unknown name returns false without running anything. Otherwise the flow's answer is
    // returned.
    const TAccionMain* a = BuscarAccionMain(nombre);
    if (!a)
        return false;
    return m_flujo->Ejecutar(*a, Ocupado(), m_ejecutar.value(a->Nombre));
}

bool TfrmMain::CerrarVentana()
{
    return TFrmBase::CerrarIncrustada();
}

bool TfrmMain::ExisteGuiaEnCabina(const QDate& fecha)
{
    return m_flujo->ExisteGuiaEnCabina(fecha);
}

bool TfrmMain::RevisarGuiasEnCabina(const QDate& hoy)
{
    return m_flujo->RevisarGuiasAlCerrar(hoy);
}

void TfrmMain::CambiarEstacion()
{
    // The hosted window closes before the connection moves to the other broadcaster.
    m_edicionInicio = false;
    QString host, bd, siglas;
    if (!ElegirEstacion(host, bd, siglas)) {
        // A finished restore set m_terminado: the hosted window is closed and the window closes,
        // which closeEvent accepts at once.
        if (m_terminado) {
            CerrarVentana();
            close();
        }
        return;
    }
    // A hosted window that refuses to close keeps this broadcaster open.
    if (!CerrarVentana())
        return;
    // Gives EjecutarArranque the station already chosen, without showing the start window a second
    // time. The login still goes through this window.
    struct TElegida : TVentanasArranque
    {
        TfrmMain& m;
        QString h, b, s;
        TElegida(TfrmMain& main, QString host, QString bd, QString siglas)
            : m(main)
            , h(std::move(host))
            , b(std::move(bd))
            , s(std::move(siglas))
        {}
        bool ElegirEstacion(QString& host, QString& bd, QString& siglas) override
        {
            host = h;
            bd = b;
            siglas = s;
            return true;
        }
        bool IniciarSesion(TdmZEL& dm) override { return m.IniciarSesion(dm); }
    } elegida(*this, host, bd, siglas);
    // A failed start sets both flags, so the close below passes straight through closeEvent.
    if (!EjecutarArranque(m_dm, elegida, Dialogos())) {
        m_terminado = true;
        m_cerrando = true;
        close();
    }
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    // A program already ended, or a failed switch, is closed without any checks.
    if (m_cerrando || m_terminado) {
        event->accept();
        return;
    }
    // While a run works in the hosted window (its steps still on the stack), closing is refused
    // as every menu action is.
    if (Ocupado() || !RevisarGuiasEnCabina(QDate::currentDate())) {
        event->ignore();
        return;
    }
    // A hosted window that refuses to close keeps the broadcaster open; one that fails while
    // closing is let go, its failure shown.
    SinFalla([this] { CerrarVentana(); });
    if (TFrmBase::FormaIncrustada()) {
        event->ignore();
        return;
    }
    // The window hides and the start sequence runs again. When another station opens, the window
    // comes back and the close is ignored.
    hide();
    m_edicionInicio = true;
    if (EjecutarArranque(m_dm, *this, Dialogos())) {
        show();
        SinFalla([this] { ActualizarMenus(); });
        event->ignore();
        return;
    }
    // Only a failed start ends the program. The update check then runs without interaction if the
    // flow asks for it.
    m_terminado = true;
    if (m_flujo->AlTerminar())
        SinFalla([this] { RevisarActualizaciones(false); });
    event->accept();
}

void TfrmMain::keyReleaseEvent(QKeyEvent* event)
{
    const auto chord = Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier;
    // Ctrl+Shift+Alt+D on release opens the debug form. Only these three modifier bits are tested,
    // so other held modifiers do not stop it.
    if (event->key() == Qt::Key_D && (event->modifiers() & chord) == chord) {
        ShowDebugForm(this);
        return;
    }
    QMainWindow::keyReleaseEvent(event);
}

void TfrmMain::keyPressEvent(QKeyEvent* event)
{
    // Only Ctrl with the keypad modifier, and nothing else, counts. The key is mapped to a new
    // size from the current one; keys that give no size go to the base class.
    if (event->modifiers() == (Qt::ControlModifier | Qt::KeypadModifier)) {
        const std::optional<int> tamano = TamanoDeLetraConTecla(m_dm.TamanoDeLetra, event->key());
        if (!tamano)
            return QMainWindow::keyPressEvent(event);
        m_dm.AsignarTamanoDeLetra(*tamano);
        return;
    }
    QMainWindow::keyPressEvent(event);
}
