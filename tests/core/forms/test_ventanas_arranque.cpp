#include "BaseVariables.h"
#include "BtnPanelFrm.h"
#include "CatalogGridFrm.h"
#include "CoolPanel.h"
#include "DebugFrm.h"
#include "EstacionFrm.h"
#include "EstructuraBDZel.h"
#include "FrmActualizaciones.h"
#include "GraficoProgramacionesFrm.h"
#include "InicioFrm.h"
#include "InicioZEL.h"
#include "LoginFrm.h"
#include "MainFrm.h"
#include "MainZEL.h"
#include "ReporteGridFrm.h"
#include "TGrid.h"
#include "TGuardaGlobal.h"
#include "TrabajoVentana.h"
#include "TsmDBUtils.h"
#include "TsmProgressFrm.h"
#include "UDPIDAnswer.h"
#include "UsuariosFrm.h"
#include "ViewDatasetFrm.h"
#include "ZelTestEnv.h"
#include "ZelTestEstacion.h"
#include "ZelVentanasEstacion.h"
#include "ZelVersion.h"
#include "tsmDebugUtils.h"
#include "tsmDialogos.h"
#include "tsmMD5.h"
#include "tsmPlatform.h"
#include "tsmRegistro.h"
#include "tsmUtils.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeView>
#include <QWindow>

#include <memory>

namespace {

// A hosted window whose button runs long work (`trabajo`, inside the work's run) and that may
// refuse to close.
class TVentanaConTrabajo : public TFrmBtnPanel
{
public:
    explicit TVentanaConTrabajo(QWidget* owner)
        : TFrmBtnPanel(owner)
    {
        setObjectName(QStringLiteral("FrmConTrabajo"));
        auto* boton = new QPushButton(QStringLiteral("Trabajar"), pnlMain());
        boton->setObjectName(QStringLiteral("btnTrabajar"));
        connect(boton, &QPushButton::clicked, this, [this] {
            TTrabajoVentana({pnlMain()}).Ejecutar([this](const TContextoTrabajo&) {
                trabajo();
                // The run goes on with its window.
                setWindowTitle(QStringLiteral("Terminado"));
            });
        });
    }
    std::function<void()> trabajo;
    bool rehusar = false;
    int pedidosDeCierre = 0; // closing asked of it (a window may ask its user each time)

protected:
    void closeEvent(QCloseEvent* evento) override
    {
        ++pedidosDeCierre;
        if (rehusar) {
            evento->ignore();
            return;
        }
        TFrmBtnPanel::closeEvent(evento);
    }
};

class ArranqueVentanasTest : public ZelEstacionVentanasTest
{
protected:
    void SetUp() override
    {
        ZelEstacionVentanasTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        CrearModuloConCatalogo();
    }

    // A second broadcaster "YOTR" on another scratch database.
    void OtraEstacion(const QString& bd)
    {
        ::EjecutarSQL(dm->dbEstaciones(),
                      QStringLiteral("INSERT INTO Estaciones (Siglas, Nombre, Computadora, BD, "
                                     "LastBackup) VALUES ('YOTR', 'Otra', '%1', '%2', NOW())")
                          .arg(ServidorPrueba().host, bd));
    }

    // The existing broadcaster entered in the main window, with "YOTR" ready to be entered on
    // the database `bdOtra` (its structure in place, no automatic backup).
    void PrincipalConOtraEstacionLista()
    {
        EstacionExistente();
        bdOtra = CrearOtraBD(QStringLiteral("b2"));
        ASSERT_NO_FATAL_FAILURE(CopiarPlantillaEstacion(bdOtra));
        TRegistro(LlaveRegistroEstacion("YOTR") + QStringLiteral("\\RESPALDOAUTOMATICO"))
            .Escribir(QStringLiteral("AUTO"), false);
        OtraEstacion(bdOtra);
        ASSERT_NO_FATAL_FAILURE(IniciarPrincipal());
        main->show();
    }
    QString bdOtra;
};

} // namespace

QString TituloEsperado(const QString& siglas, const QString& usuario)
{
    return QStringLiteral(ZEL_APP_TITLE) + QStringLiteral(" v") + ObtenerVersion() +
           QStringLiteral(" - ") + siglas + u'@' + ServidorPrueba().host + QStringLiteral(" (") +
           usuario + u')';
}

// A new user on an empty server: adds a broadcaster, enters it, logs in with the default account
// and reaches the main window; the wrong password is refused first.
TEST_F(ArranqueVentanasTest, DeServidorVacioALaVentanaPrincipal)
{
    // A lock of the default account (ID 1) left by an earlier run on another computer.
    Sql("INSERT INTO ProcesosBloqueados (ID_Usuario, IP, Proceso, Extra) VALUES "
        "('1', '10.9.9.9', 'PROGRAMACION', '2026-01-01')");
    QStringList respaldados;
    RespaldosInicio().Respaldar = [&](TDialogos&, const QString&, const QString& b,
                                      const QString& a, const TContextoTrabajo&) {
        respaldados << b + u'|' + a;
        return true;
    };
    const QString carpeta = CarpetaPruebas() + QStringLiteral("/resp");
    // Older-format backups in the folder: the one of 20 days ago goes, today's stays.
    QDir(carpeta).removeRecursively();
    QDir().mkpath(carpeta);
    const QString viejo = carpeta + u'/' + QDate::currentDate().addDays(-20).toString("yyyyMMdd") +
                          QStringLiteral("_XPRB.q3b");
    const QString nuevo =
        carpeta + u'/' + QDate::currentDate().toString("yyyyMMdd") + QStringLiteral("_XPRB.qbk");
    for (const QString& a : {viejo, nuevo}) {
        QFile f(a);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    main = std::make_unique<TfrmMain>(*dm);
    bool iniciado = false;
    ConModales([&] { iniciado = main->Iniciar(); },
               {
                   {"TFrmInicio",
                    [this](QWidget* w) {
                        // "Entrar" with an empty catalogue only says so.
                        Clic(w, QStringLiteral("btnAceptar"));
                        EXPECT_TRUE(w->isVisible());
                        ASSERT_EQ(Guion().mensajes.size(), 1u);
                        EXPECT_TRUE(Guion().mensajes[0].texto.contains("No hay estaciones"));
                        Guion().mensajes.clear();
                        Clic(w, QStringLiteral("btnAgregarEstacion"));
                    }},
                   {"TFrmEstacion",
                    [&](QWidget* w) {
                        Escribir(w, QStringLiteral("edSiglas"), QStringLiteral("xprb"));
                        Escribir(w, QStringLiteral("edNombre"), QStringLiteral("Radio Prueba"));
                        Escribir(w, QStringLiteral("edComputadora"), ServidorPrueba().host);
                        Escribir(w, QStringLiteral("edBD"), NombreBD());
                        Escribir(w, QStringLiteral("edDirectory"), carpeta);
                        Clic(w, QStringLiteral("btnAceptar"));
                    }},
                   {"TFrmInicio",
                    [](QWidget* w) {
                        auto* inicio = qobject_cast<TFrmInicio*>(w);
                        ASSERT_EQ(inicio->NumeroDeFilas(), 1);
                        EXPECT_EQ(inicio->Siglas(), "xprb");
                        EXPECT_EQ(SiglasUDPID, "xprb");
                        Entrar(w);
                    }},
                   {"TfrmLogin",
                    [this](QWidget* w) {
                        // Nothing is prefilled.
                        EXPECT_TRUE(Control<QLineEdit>(w, "edUsuario")->text().isEmpty());
                        EXPECT_TRUE(Control<QLineEdit>(w, "edClave")->text().isEmpty());
                        // The weekly warning for a broadcaster never backed up came first.
                        ASSERT_EQ(Guion().mensajes.size(), 1u);
                        EXPECT_EQ(Guion().mensajes[0].texto, AvisoRespaldoSemanal());
                        Guion().mensajes.clear();
                        Login("qorvu", "equivocada")(w);
                        EXPECT_TRUE(w->isVisible());
                        ASSERT_FALSE(Guion().mensajes.empty());
                        EXPECT_EQ(Guion().mensajes.back().texto,
                                  "El usuario o la contraseña no son correctos");
                        Login("qorvu", "qorvu")(w);
                    }},
               });
    ASSERT_TRUE(iniciado);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM " + BDCatalogo() +
                    ".Estaciones WHERE Siglas = 'xprb' "
                    "AND BD = '" +
                    NombreBD() + "'")
                  .toInt(),
              1);
    // The automatic backup of the broadcaster entered.
    ASSERT_EQ(respaldados.size(), 1);
    EXPECT_EQ(respaldados[0], NombreBD() + u'|' + carpeta + QStringLiteral("/xprb_") +
                                  QDate::currentDate().toString("yyyyMMdd") +
                                  QStringLiteral(".q3b"));
    EXPECT_FALSE(QFile::exists(viejo));
    EXPECT_TRUE(QFile::exists(nuevo));
    EXPECT_EQ(main->windowTitle(), TituloEsperado("xprb", "Administrador de ZEL"));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ProcesosBloqueados").toInt(), 0);
    EXPECT_TRUE(dm->TienePermiso("pProgramacion"));
    // One broadcaster: no "Cambiar estación".
    EXPECT_FALSE(main->Accion("actCambiarEstacion")->isVisible());
    // The menu bar holds the menus of the program.
    QStringList menus;
    for (QAction* a : main->menuBar()->actions())
        if (a->isVisible())
            menus << a->text();
    EXPECT_EQ(menus,
              QStringList({"&Archivo", "&Catálogos", "&Políticas de programación", "Programar",
                           "&Reportes", "C&onfiguración", "&Usuarios", "A&yuda"}));
}

TEST_F(ArranqueVentanasTest, CerrarElInicioOElLoginTermina)
{
    main = std::make_unique<TfrmMain>(*dm);
    bool iniciado = true;
    ConModales([&] { iniciado = main->Iniciar(); }, {{"TFrmInicio", Cancelar}});
    EXPECT_FALSE(iniciado);
    EXPECT_TRUE(main->Terminado());

    EstacionExistente();
    main = std::make_unique<TfrmMain>(*dm);
    iniciado = true;
    ConModales([&] { iniciado = main->Iniciar(); },
               {{"TFrmInicio", Entrar}, {"TfrmLogin", Cancelar}});
    EXPECT_FALSE(iniciado);
}

// A typed quote cannot change the login's statement.
TEST_F(ArranqueVentanasTest, LoginConComillasNoEntra)
{
    EstacionExistente();
    main = std::make_unique<TfrmMain>(*dm);
    bool iniciado = true;
    ConModales([&] { iniciado = main->Iniciar(); },
               {{"TFrmInicio", Entrar},
                {"TfrmLogin", [this](QWidget* w) {
                     for (const char* login : {"\\' OR 1=1 #", "' OR '1'='1", "qorvu' #"}) {
                         Login(QString::fromLatin1(login), QStringLiteral("x"))(w);
                         EXPECT_TRUE(w->isVisible()) << login;
                         EXPECT_FALSE(dm->HayUsuarioActual()) << login;
                     }
                     Cancelar(w);
                 }}});
    EXPECT_FALSE(iniciado);
}

TEST_F(ArranqueVentanasTest, SinPermisoDeProgramacionNoSeProgramaYOcupadoCalla)
{
    EstacionExistente();
    // The default account appears at the first connection; the user below has catalogues only.
    ASSERT_TRUE(RevisarEstructuraBDZel(Dialogos(), ServidorPrueba().host, NombreBD(), false));
    Sql("INSERT INTO UsuariosZEL (Nombre, Login, Password, pUsuarios, pCatalogos) VALUES "
        "('Ana', 'ana', '" +
        CalcularMD5("secreta") + "', 0, 1)");
    Sql("INSERT INTO UsuariosZEL (Nombre, Login, Password, pUsuarios) VALUES ('Jefe', 'jefe', "
        "'x', 1)");
    ASSERT_NO_FATAL_FAILURE(IniciarPrincipal("ana", "secreta"));
    EXPECT_EQ(main->windowTitle(), TituloEsperado("XPRB", "Ana"));
    // Without pNormalizar the check mark does not move.
    auto* normalizar = main->findChild<QAction*>("mnuNormalizarAudios");
    ASSERT_NE(normalizar, nullptr);
    const bool antes = normalizar->isChecked();
    Guion().mensajes.clear();
    normalizar->trigger();
    EXPECT_EQ(normalizar->isChecked(), antes);
    ASSERT_EQ(Guion().mensajes.size(), 1u);
    EXPECT_EQ(Guion().mensajes[0].texto, "El usuario actual no tiene permiso de cambiar la "
                                         "configuración de normalización.");
    Guion().mensajes.clear();
    Sql("INSERT INTO programaciones (Fecha, Hora) VALUES ('2000-01-01', 0)");
    EXPECT_FALSE(main->EjecutarAccion("actAutoProg"));
    ASSERT_EQ(Guion().mensajes.size(), 1u);
    EXPECT_EQ(Guion().mensajes[0].texto, "No tiene permiso para realizar esa operación");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM programaciones").toInt(), 1); // no purge either
    EXPECT_FALSE(main->EjecutarAccion("actReporteCatalogoGeneral"));
    EXPECT_FALSE(main->EjecutarAccion("actUsuarios"));
    EXPECT_EQ(TFrmBase::FormaIncrustada(), nullptr);
    Guion().mensajes.clear();
    EXPECT_TRUE(main->EjecutarAccion("actCanciones"));
    ASSERT_EQ(Guion().mensajes.size(), 1u);
    EXPECT_EQ(Guion().mensajes[0].texto, "Disponible próximamente");
    // While a scheduling run goes on every action is swallowed without a word; "Encontrar
    // tiempos", which no gate guards, still opens its window.
    Guion().mensajes.clear();
    const TGuardaGlobal ventanas(VentanasSubsistemas());
    int tiempos = 0;
    VentanasSubsistemas().Acciones.insert("mnuEncontrarTiempos", [&](QWidget*) { ++tiempos; });
    main->SetOcupado(true);
    EXPECT_FALSE(main->EjecutarAccion("actCanciones"));
    EXPECT_FALSE(main->EjecutarAccion("actAutoProg"));
    main->findChild<QAction*>("mnuEncontrarTiempos")->trigger();
    EXPECT_EQ(tiempos, 1);
    EXPECT_TRUE(main->Ocupado());
    EXPECT_TRUE(Guion().mensajes.empty());
    main->ActualizarMenus();
    EXPECT_FALSE(main->Ocupado());
    // Any long work of the program keeps the menu quiet too, the developer menu's items included.
    Sql("INSERT INTO programaciones (Fecha, Hora, Tabla, ID_Cancion, EsVestidura) "
        "VALUES ('2000-01-01', 1, 'audio', 7, 0)");
    int masiva = 0;
    VentanasSubsistemas().Acciones.insert("actEdicionMasiva", [&](QWidget*) { ++masiva; });
    const auto porAudio = [this] {
        return Valor("SELECT COUNT(*) FROM ProgramacionesPorAudio").toInt();
    };
    const auto debug = [this](const char* nombre) {
        auto* accion = main->findChild<QAction*>(nombre);
        ASSERT_NE(accion, nullptr) << nombre;
        accion->trigger();
    };
    {
        TGuardaTrabajoEnCurso trabajo;
        EXPECT_TRUE(main->Ocupado());
        EXPECT_FALSE(main->EjecutarAccion("actCanciones"));
        debug("mnuRecalcularProgramacionesPorAudio");
        debug("actEdicionMasiva");
        EXPECT_EQ(porAudio(), 0);
        EXPECT_EQ(masiva, 0);
        EXPECT_TRUE(Guion().mensajes.empty());
    }
    EXPECT_FALSE(main->Ocupado());
    debug("mnuRecalcularProgramacionesPorAudio");
    debug("actEdicionMasiva");
    EXPECT_EQ(porAudio(), 1);
    EXPECT_EQ(masiva, 1);
}

// The "Reportes" menu hosts each report and the chart in the main window, one at a time.
TEST_F(ArranqueVentanasTest, ReportesYGraficaSeAlojanEnLaVentanaPrincipal)
{
    EstacionExistente();
    ASSERT_NO_FATAL_FAILURE(IniciarPrincipal());
    main->show();
    ASSERT_TRUE(main->EjecutarAccion("actReporteListadoFormulas"));
    auto* reporte = qobject_cast<TFrmReporteGridZEL*>(TFrmBase::FormaIncrustada());
    ASSERT_NE(reporte, nullptr);
    EXPECT_EQ(reporte->Titulo(), "Listado de fórmulas");
    EXPECT_EQ(reporte->parentWidget(), main->Panel2());
    ASSERT_TRUE(main->EjecutarAccion("actReportemasprogramadas"));
    EXPECT_NE(qobject_cast<TfrmGraficoProgramaciones*>(TFrmBase::FormaIncrustada()), nullptr);
    EXPECT_TRUE(Guion().mensajes.empty());
    main->hide();
}

// The main window's white panel shows the program's emblem in its lower right corner; a hosted
// window covers the whole panel and the emblem is not painted under it; closing it brings the
// emblem back.
TEST_F(ArranqueVentanasTest, ElPanelBlancoMuestraElEmblemaSoloSinVentanaAlojada)
{
    EstacionExistente();
    ASSERT_NO_FATAL_FAILURE(IniciarPrincipal());
    main->resize(1366, 768);
    main->show();
    QWidget* panel = main->Panel2();
    const auto naranja = [](const QColor& c) {
        return c.red() > 200 && c.green() > 100 && c.green() < 180 && c.blue() < 90;
    };
    const QRect esquina(panel->width() - 24 - 300, panel->height() - 24 - 110, 300, 110);
    QImage imagen = panel->grab().toImage();
    EXPECT_GT(ContarPixeles(imagen, naranja, esquina), 100);
    QPainter(&imagen).fillRect(esquina, Qt::white);
    EXPECT_EQ(ContarPixeles(imagen,
                            [](const QColor& c) {
                                return c.red() < 250 || c.green() < 250 || c.blue() < 250;
                            }),
              0);
    CapturarSiSePide(main.get(), "principal-emblema");

    ASSERT_TRUE(main->EjecutarAccion("actUsuarios"));
    QWidget* alojada = TFrmBase::FormaIncrustada();
    ASSERT_NE(alojada, nullptr);
    EXPECT_TRUE(EsperarHasta([&] { return alojada->geometry() == panel->rect(); }));
    EXPECT_EQ(ContarPixeles(panel->grab().toImage(), naranja), 0);
    CapturarSiSePide(main.get(), "principal-con-usuarios");
    ASSERT_TRUE(main->CerrarVentana());
    EXPECT_GT(ContarPixeles(panel->grab().toImage(), naranja, esquina), 100);
    main->hide();
}

// A screen reader announces every grid, list, combo box, editor and button of the start, login,
// main, users and reports windows by a name (its label's, or the button's text) that ends in no
// colon.
TEST_F(ArranqueVentanasTest, ControlesDelNucleoConNombreAccesible)
{
    EstacionExistente();
    main = std::make_unique<TfrmMain>(*dm);
    bool iniciado = false;
    const auto sinNombre = [](QWidget* w) {
        CapturarSiSePide(w, QStringLiteral("nombres-") +
                                QString::fromLatin1(w->metaObject()->className()));
        const QStringList sin = ControlesSinNombreAccesible(w);
        EXPECT_TRUE(sin.isEmpty())
            << w->metaObject()->className() << ": " << sin.join(QStringLiteral(", ")).toStdString();
        const QStringList dosPuntos = NombresConDosPuntos(w);
        EXPECT_TRUE(dosPuntos.isEmpty()) << w->metaObject()->className() << ": "
                                         << dosPuntos.join(QStringLiteral(", ")).toStdString();
    };
    ConModales([&] { iniciado = main->Iniciar(); }, {{"TFrmInicio",
                                                      [&](QWidget* w) {
                                                          sinNombre(w);
                                                          Entrar(w);
                                                      }},
                                                     {"TfrmLogin", [&](QWidget* w) {
                                                          sinNombre(w);
                                                          Login("qorvu", "qorvu")(w);
                                                      }}});
    ASSERT_TRUE(iniciado);
    main->show();
    sinNombre(main.get());
    ASSERT_TRUE(main->EjecutarAccion("actUsuarios"));
    auto* usuarios = qobject_cast<TFrmUsuarios*>(TFrmBase::FormaIncrustada());
    ASSERT_NE(usuarios, nullptr);
    sinNombre(usuarios);
    ASSERT_TRUE(usuarios->Localizar(dm->IDUsuarioActual()));
    ConModales([&] { usuarios->actEditarExecute(); }, {{"TFrmUsuario", [&](QWidget* w) {
                                                            sinNombre(w);
                                                            Cancelar(w);
                                                        }}});
    ConModales([&] { main->EjecutarAccion("actPass"); }, {{"TDlgCambiarPass", [&](QWidget* w) {
                                                               sinNombre(w);
                                                               Cancelar(w);
                                                           }}});
    for (const char* reporte :
         {"actReporteCatalogoGeneral", "actReporteListadoFormulas", "actReportemasprogramadas"}) {
        ASSERT_TRUE(main->EjecutarAccion(reporte));
        sinNombre(TFrmBase::FormaIncrustada());
    }
    ConModales([&] { main->EjecutarAccion("actReporteProgramadasPorArtista"); },
               {{"TfrmReportesFechas", [&](QWidget* w) {
                     sinNombre(w);
                     Cancelar(w);
                 }}});
    // The foundation's catalogue list and item form, and its time dialog.
    ASSERT_TRUE(main->EjecutarAccion("actEstacionesCatalogo"));
    sinNombre(TFrmBase::FormaIncrustada());
    int editado = 1;
    ConModales([&] { TFrmEstacion::EditItem(editado); }, {{"TFrmEstacion", [&](QWidget* w) {
                                                               sinNombre(w);
                                                               Cancelar(w);
                                                           }}});
    ConModales([&] { main->EjecutarAccion("actTiempoSeparacionArtista"); },
               {{"TFrmInputTime", [&](QWidget* w) {
                     sinNombre(w);
                     Cancelar(w);
                 }}});
    sinNombre(main.get());
    main->hide();
}

TEST_F(ArranqueVentanasTest, CambiarEstacionCierraLaVentanaAlojada)
{
    ASSERT_NO_FATAL_FAILURE(PrincipalConOtraEstacionLista());
    EXPECT_TRUE(main->Accion("actCambiarEstacion")->isVisible());
    ASSERT_TRUE(main->EjecutarAccion("actUsuarios"));
    QPointer<TFrmBase> alojada = TFrmBase::FormaIncrustada();
    ASSERT_NE(alojada, nullptr);
    EXPECT_EQ(alojada->parentWidget(), main->Panel2());
    // The same class is reused.
    ASSERT_TRUE(main->EjecutarAccion("actUsuarios"));
    EXPECT_EQ(TFrmBase::FormaIncrustada(), alojada.data());

    ConModales([&] { main->EjecutarAccion("actCambiarEstacion"); },
               {{"TFrmInicio",
                 [](QWidget* w) {
                     EXPECT_FALSE(Control<QPushButton>(w, "btnAgregarEstacion")->isVisible());
                     auto* inicio = qobject_cast<TFrmInicio*>(w);
                     ASSERT_EQ(inicio->NumeroDeFilas(), 2);
                     EXPECT_EQ(SiglasUDPID, "XPRB,YOTR");
                     ASSERT_TRUE(inicio->dbtvEstaciones()->SeleccionarFilaFuente(1));
                     EXPECT_EQ(inicio->Siglas(), "YOTR");
                     Entrar(w);
                 }},
                {"TfrmLogin", Login("qorvu", "qorvu")}});
    EXPECT_TRUE(alojada.isNull());
    EXPECT_EQ(TFrmBase::FormaIncrustada(), nullptr);
    EXPECT_EQ(EstacionActual, "YOTR");
    EXPECT_EQ(dm->dbZEL()->Database(), bdOtra);
    EXPECT_EQ(main->windowTitle(), TituloEsperado("YOTR", "Administrador de ZEL"));
    main->hide();
    // The start window preselects the broadcaster entered last.
    std::unique_ptr<TFrmInicio> inicio(TFrmBase::Crear<TFrmInicio>(nullptr, dm->dbEstaciones()));
    Mostrar(inicio.get());
    EXPECT_EQ(inicio->Siglas(), "YOTR");
    inicio->hide();
}

// While long work runs from the hosted window (its steps still on the stack), the main window's
// close button and Alt+F4 are refused as the menu is: the hosted window lives on, no start
// window comes and the work ends with its window.
TEST_F(ArranqueVentanasTest, CerrarDuranteUnTrabajoSeRechaza)
{
    EstacionExistente();
    ASSERT_NO_FATAL_FAILURE(IniciarPrincipal());
    main->show();
    Guion().mensajes.clear();
    QPointer<TVentanaConTrabajo> alojada =
        TFrmBase::MostrarIncrustada<TVentanaConTrabajo>(main->Panel2());
    ASSERT_TRUE(alojada);
    struct Caso
    {
        const char* nombre;
        std::function<void()> cerrar;
    };
    const Caso casos[] = {
        {"botón de cerrar", [&] { main->close(); }},
        {"Alt+F4 (el sistema de ventanas pide cerrar)", [&] { main->windowHandle()->close(); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        bool ocupado = false;
        alojada->setWindowTitle(QString());
        alojada->trabajo = [&] {
            ocupado = main->Ocupado();
            c.cerrar();
            EXPECT_FALSE(alojada.isNull());
        };
        ConModales([&] { Clic(alojada, QStringLiteral("btnTrabajar")); }, {});
        EXPECT_TRUE(ocupado);
        ASSERT_FALSE(alojada.isNull());
        EXPECT_EQ(alojada->windowTitle(), "Terminado");
        EXPECT_EQ(TFrmBase::FormaIncrustada(), alojada.data());
        EXPECT_TRUE(main->isVisible());
        EXPECT_FALSE(main->Terminado());
    }
    EXPECT_TRUE(Guion().mensajes.empty());
}

// A failure of the main window's steps after the login (the playout-link settings cannot be
// read) is shown like every failure of the start, and the start ends; nothing escapes it.
TEST_F(ArranqueVentanasTest, UnaFallaDespuesDelLoginSeDiceYTermina)
{
    EstacionExistente();
    main = std::make_unique<TfrmMain>(*dm);
    bool iniciado = true;
    const auto devolver = qScopeGuard([this] {
        if (Valor("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = "
                  "DATABASE() AND table_name = 'configzelkestro_fuera'")
                .toInt() == 1)
            Sql("RENAME TABLE ConfigZELKestro_fuera TO ConfigZELKestro");
    });
    ConModales(
        [&] { EXPECT_NO_THROW(iniciado = main->Iniciar()); },
        {{"TFrmInicio", Entrar}, {"TfrmLogin", [&](QWidget* w) {
                                      Sql("RENAME TABLE ConfigZELKestro TO ConfigZELKestro_fuera");
                                      Login("qorvu", "qorvu")(w);
                                  }}});
    EXPECT_FALSE(iniciado);
    EXPECT_TRUE(main->Terminado());
    ASSERT_EQ(Guion().mensajes.size(), 1u);
    EXPECT_EQ(Guion().mensajes[0].tipo, TTipoMensaje::Error);
    EXPECT_TRUE(Guion().mensajes[0].texto.contains("configzelkestro", Qt::CaseInsensitive))
        << Guion().mensajes[0].texto.toStdString();
}

// Coming back from the main window, a catalogue of broadcasters that cannot be read is told once
// and the start window opens over an empty list; closing it ends the program.
TEST_F(ArranqueVentanasTest, ListaDeInicioQueNoSeLeeAlVolverSeDiceUnaVez)
{
    EstacionExistente();
    ASSERT_NO_FATAL_FAILURE(IniciarPrincipal());
    main->show();
    Guion().mensajes.clear();
    ::EjecutarSQL(dm->dbEstaciones(), "RENAME TABLE Estaciones TO Estaciones_fuera");
    const auto devolver = qScopeGuard([this] {
        ::EjecutarSQL(dm->dbEstaciones(), "RENAME TABLE Estaciones_fuera TO Estaciones");
    });
    int filas = -1;
    ConModales([&] { main->close(); }, {{"TFrmInicio", [&](QWidget* w) {
                                             filas = qobject_cast<TFrmInicio*>(w)->NumeroDeFilas();
                                             Cancelar(w);
                                         }}});
    EXPECT_EQ(filas, 0);
    ASSERT_EQ(Guion().mensajes.size(), 1u);
    EXPECT_EQ(Guion().mensajes[0].tipo, TTipoMensaje::Error);
    EXPECT_TRUE(Guion().mensajes[0].texto.contains("estaciones", Qt::CaseInsensitive))
        << Guion().mensajes[0].texto.toStdString();
    EXPECT_TRUE(main->Terminado());
}

// A catalogue that cannot be read as the start window is made, and answers when it is shown: the
// window then reads what it skipped, the initials of the identification answers and the older
// list file, without a second message.
TEST_F(ArranqueVentanasTest, ListaDeInicioLeidaAlMostrarseLeeLoQueFalto)
{
    EstacionExistente();
    SiglasUDPID.clear();
    {
        QFile ini(QDir(ObtenerCarpetaPrograma()).filePath(QStringLiteral("Estaciones.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[XOTR]\r\nNOMBRE=Otra\r\n");
    }
    ::EjecutarSQL(dm->dbEstaciones(), "RENAME TABLE Estaciones TO Estaciones_fuera");
    bool fuera = true;
    const auto devolver = qScopeGuard([&] {
        if (fuera)
            ::EjecutarSQL(dm->dbEstaciones(), "RENAME TABLE Estaciones_fuera TO Estaciones");
        SiglasUDPID.clear();
    });
    std::unique_ptr<TFrmInicio> inicio(TFrmBase::Crear<TFrmInicio>(nullptr, dm->dbEstaciones()));
    ASSERT_EQ(Guion().mensajes.size(), 1u);
    EXPECT_EQ(Guion().mensajes[0].tipo, TTipoMensaje::Error);
    ::EjecutarSQL(dm->dbEstaciones(), "RENAME TABLE Estaciones_fuera TO Estaciones");
    fuera = false;

    Mostrar(inicio.get());
    EXPECT_EQ(inicio->NumeroDeFilas(), 2);
    EXPECT_EQ(SiglasUDPID, "XOTR,XPRB");
    EXPECT_EQ(Guion().mensajes.size(), 1u);
    inicio->hide();
}

// A hosted window that refuses to close is never freed: closing the main window, another window
// of the menu, a report and "Cambiar estación" all leave it where it is, and the broadcaster open.
// Each asks it to close once.
TEST_F(ArranqueVentanasTest, LaVentanaAlojadaQueNoCierraQueda)
{
    ASSERT_NO_FATAL_FAILURE(PrincipalConOtraEstacionLista());
    Guion().mensajes.clear();
    QPointer<TVentanaConTrabajo> alojada =
        TFrmBase::MostrarIncrustada<TVentanaConTrabajo>(main->Panel2());
    ASSERT_TRUE(alojada);
    alojada->rehusar = true;
    const auto sigue = [&] {
        ASSERT_FALSE(alojada.isNull());
        EXPECT_EQ(alojada->pedidosDeCierre, 1);
        alojada->pedidosDeCierre = 0;
        EXPECT_EQ(TFrmBase::FormaIncrustada(), alojada.data());
        EXPECT_TRUE(alojada->isVisible());
        EXPECT_EQ(EstacionActual, "XPRB");
        EXPECT_TRUE(main->isVisible());
        EXPECT_FALSE(main->Terminado());
    };
    ConModales([&] { EXPECT_FALSE(main->close()); }, {});
    sigue();
    EXPECT_TRUE(main->EjecutarAccion("actUsuarios"));
    sigue();
    EXPECT_TRUE(main->EjecutarAccion("actReporteListadoFormulas"));
    sigue();
    ConModales([&] { main->EjecutarAccion("actCambiarEstacion"); },
               {{"TFrmInicio", [](QWidget* w) {
                     auto* inicio = qobject_cast<TFrmInicio*>(w);
                     ASSERT_TRUE(inicio->dbtvEstaciones()->SeleccionarFilaFuente(1));
                     ASSERT_EQ(inicio->Siglas(), "YOTR");
                     Entrar(w);
                 }}});
    sigue();
    EXPECT_EQ(dm->dbZEL()->Database(), NombreBD());
    EXPECT_TRUE(Guion().mensajes.empty());
    // Once it lets go, closing returns to the start window as ever.
    alojada->rehusar = false;
    ConModales([&] { main->close(); }, {{"TFrmInicio", Cancelar}});
    EXPECT_TRUE(alojada.isNull());
    EXPECT_TRUE(main->Terminado());
}

TEST_F(ArranqueVentanasTest, EditarSuPropioLoginConservaSusDerechos)
{
    EstacionExistente();
    ASSERT_NO_FATAL_FAILURE(IniciarPrincipal());
    ASSERT_TRUE(main->EjecutarAccion("actUsuarios"));
    auto* lista = qobject_cast<TFrmUsuarios*>(TFrmBase::FormaIncrustada());
    ASSERT_NE(lista, nullptr);
    ASSERT_TRUE(lista->Localizar(dm->IDUsuarioActual()));
    ConModales([&] { lista->actEditarExecute(); },
               {{"TFrmUsuario", [](QWidget* w) {
                     EXPECT_EQ(w->windowTitle(), "Editando usuario ...");
                     Escribir(w, QStringLiteral("dbeLogin"), QStringLiteral("admin"));
                     Escribir(w, QStringLiteral("edPass1"), QStringLiteral("nueva"));
                     Escribir(w, QStringLiteral("edPass2"), QStringLiteral("nueva"));
                     Clic(w, QStringLiteral("btnAceptar"));
                 }}});
    EXPECT_EQ(Valor("SELECT Password FROM UsuariosZEL WHERE Login = 'admin'").toString(),
              CalcularMD5("nueva"));
    EXPECT_TRUE(dm->TienePermiso("pUsuarios"));
    EXPECT_TRUE(main->EjecutarAccion("actUsuarios"));
    // Deleting oneself is refused.
    lista = qobject_cast<TFrmUsuarios*>(TFrmBase::FormaIncrustada());
    ASSERT_TRUE(lista->Localizar(dm->IDUsuarioActual()));
    Guion().mensajes.clear();
    lista->actBorrarExecute();
    ASSERT_EQ(Guion().mensajes.size(), 1u);
    EXPECT_TRUE(Guion().mensajes[0].texto.startsWith("No se puede borrar al usuario"));
    // A new user without ticks has no permission.
    ConModales([&] { lista->actAgregarExecute(); },
               {{"TFrmUsuario", [this](QWidget* w) {
                     EXPECT_EQ(w->windowTitle(), "Añadiendo usuario ...");
                     Escribir(w, QStringLiteral("dbeNombre"), QStringLiteral("Beto"));
                     // A login longer than its column is refused with the dialog left open.
                     Escribir(w, QStringLiteral("dbeLogin"),
                              QStringLiteral("beto_con_login_largo!"));
                     Escribir(w, QStringLiteral("edPass1"), QStringLiteral("b"));
                     Escribir(w, QStringLiteral("edPass2"), QStringLiteral("b"));
                     Clic(w, QStringLiteral("btnAceptar"));
                     EXPECT_TRUE(w->isVisible());
                     ASSERT_FALSE(Guion().mensajes.empty());
                     EXPECT_EQ(Guion().mensajes.back().texto,
                               "El login no puede tener más de 20 caracteres (tiene 21)");
                     Escribir(w, QStringLiteral("dbeLogin"), QStringLiteral("beto"));
                     Clic(w, QStringLiteral("btnAceptar"));
                 }}});
    EXPECT_EQ(Valor("SELECT pUsuarios + pCatalogos + pProgramacion + pReportes FROM UsuariosZEL "
                    "WHERE Login = 'beto'")
                  .toInt(),
              0);
    EXPECT_EQ(lista->NumeroDeUsuarios(), 2);
    // Changing one's password through the main window.
    ConModales([&] { main->EjecutarAccion("actPass"); },
               {{"TDlgCambiarPass", [](QWidget* w) {
                     Escribir(w, QStringLiteral("edPass1"), QStringLiteral("otra"));
                     Escribir(w, QStringLiteral("edPass2"), QStringLiteral("otra"));
                     Clic(w, QStringLiteral("btnAceptar"));
                 }}});
    EXPECT_EQ(Valor("SELECT Password FROM UsuariosZEL WHERE Login = 'admin'").toString(),
              CalcularMD5("otra"));
    EXPECT_TRUE(dm->TienePermiso("pUsuarios"));
}

// A restore needs a user of that broadcaster who may handle backups; the program then ends.
TEST_F(ArranqueVentanasTest, RestaurarPideUnUsuarioConPermisoDeRespaldos)
{
    EstacionExistente();
    // The default account (every permission) exists after the first connection.
    dm->AbrirEstacion(Dialogos(), ServidorPrueba().host, NombreBD(), "XPRB");
    Sql("INSERT INTO UsuariosZEL (Nombre, Login, Password, pRespaldos) VALUES ('Ana', 'ana', '" +
        CalcularMD5("a") + "', 0)");
    const QString archivo = CarpetaPruebas() + QStringLiteral("/resp.qb7");
    {
        QFile f(archivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    QStringList restaurados;
    RespaldosInicio().Restaurar = [&](TDialogos&, const QString&, const QString& b,
                                      const QString& a, const TContextoTrabajo& contexto) {
        const TNivelTrabajo nivel(contexto, 2, QStringLiteral("Restaurando archivos"));
        nivel.Avanzar();
        restaurados << b + u'|' + a;
        return true;
    };
    std::unique_ptr<TFrmInicio> inicio(TFrmBase::Crear<TFrmInicio>(nullptr, dm->dbEstaciones()));
    int resultado = mrNone;
    // Ana lacks the permission: refused.
    Guion().respuestas = {mrYes};
    Guion().archivos = {archivo};
    Guion().textos = {"ana"};
    Guion().contrasenas = {"a"};
    ConModales([&] { resultado = inicio->exec(); }, {{"TFrmInicio", [&](QWidget* w) {
                                                          Clic(w, QStringLiteral("btnRestaurar"));
                                                          EXPECT_TRUE(restaurados.isEmpty());
                                                          EXPECT_TRUE(w->isVisible());
                                                          Guion().respuestas = {mrYes};
                                                          Guion().archivos = {archivo};
                                                          Guion().textos = {"qorvu"};
                                                          Guion().contrasenas = {"qorvu"};
                                                          Clic(w, QStringLiteral("btnRestaurar"));
                                                      }}});
    EXPECT_EQ(restaurados, QStringList{NombreBD() + u'|' + archivo});
    EXPECT_EQ(resultado, int(mrAbort));
    bool rechazado = false, restaurado = false;
    for (const auto& m : Guion().mensajes) {
        rechazado = rechazado || m.texto.contains("permiso de realizar respaldos");
        restaurado = restaurado || m.texto == "El respaldo fué restaurado.";
    }
    EXPECT_TRUE(rechazado);
    EXPECT_TRUE(restaurado);
}

TEST_F(ArranqueVentanasTest, EstacionValidaYPideContrasenaAlMoverLaBase)
{
    const int id = EstacionExistente();
    // Editing only the name asks nothing.
    std::unique_ptr<TFrmInicio> inicio(TFrmBase::Crear<TFrmInicio>(nullptr, dm->dbEstaciones()));
    ASSERT_TRUE(inicio->Localizar(id));
    ConModales([&] { inicio->EditarEstacion(); },
               {{"TFrmEstacion", [](QWidget* w) {
                     EXPECT_EQ(Control<QLineEdit>(w, "edBD")->text().isEmpty(), false);
                     Escribir(w, QStringLiteral("edNombre"), QStringLiteral("Nuevo nombre"));
                     // The broadcaster's notes are offered and kept in its row too.
                     auto* paginas = Control<QTabWidget>(w, "PageControl");
                     EXPECT_TRUE(
                         paginas->isTabVisible(paginas->indexOf(Control<QWidget>(w, "tsExtra"))));
                     Control<QPlainTextEdit>(w, "memExtra")->setPlainText("Cabina 2");
                     EtiquetasConBuddy(w);
                     CapturarSiSePide(w, "estacion");
                     Clic(w, QStringLiteral("btnAceptar"));
                 }}});
    EXPECT_EQ(
        ::ObtenerValorSQL(dm->dbEstaciones(), "SELECT Nombre FROM Estaciones", "Nombre").toString(),
        "Nuevo nombre");
    EXPECT_EQ(
        ::ObtenerValorSQL(dm->dbEstaciones(), "SELECT Extra FROM Estaciones", "Extra").toString(),
        "Cabina 2");
    // Moving the database needs the edit password: a wrong one keeps the dialog open.
    Guion().contrasenas = {"mala"};
    ConModales([&] { inicio->EditarEstacion(); },
               {{"TFrmEstacion", [this](QWidget* w) {
                     Escribir(w, QStringLiteral("edBD"), QStringLiteral("ZEL_OTRA"));
                     Clic(w, QStringLiteral("btnAceptar"));
                     EXPECT_TRUE(w->isVisible());
                     EXPECT_TRUE(Guion().mensajes.back().texto.contains(
                         "La contraseña de edición es incorrecta"));
                     Cancelar(w);
                 }}});
    // A new one: empty fields listed; BD follows the Siglas.
    Guion().mensajes.clear();
    ConModales([&] { inicio->AgregarEstacion(); },
               {{"TFrmEstacion", [this](QWidget* w) {
                     EXPECT_EQ(Control<QLineEdit>(w, "edComputadora")->text(), "localhost");
                     Clic(w, QStringLiteral("btnAceptar"));
                     ASSERT_FALSE(Guion().mensajes.empty());
                     EXPECT_TRUE(Guion().mensajes.back().texto.contains(
                         "No se han definido las siglas de la estación"));
                     Escribir(w, QStringLiteral("edSiglas"), QStringLiteral("xhfm"));
                     Control<QLineEdit>(w, "edNombre")->setFocus();
                     EXPECT_EQ(Control<QLineEdit>(w, "edBD")->text(), "ZEL_XHFM");
                     Cancelar(w);
                 }}});
    EXPECT_EQ(inicio->NumeroDeFilas(), 1);
}

// The switches RESPALDAR and NORESPALDAR act on entering only: the broadcaster form shows the
// stored automatic backup and saves it back as it was when only the name changes.
TEST_F(ArranqueVentanasTest, LosInterruptoresDeRespaldoNoSeGuardanEnLaEstacion)
{
    const int id = EstacionExistente();
    const QString carpeta = CarpetaPruebas() + QStringLiteral("/auto");
    std::unique_ptr<TFrmInicio> inicio(TFrmBase::Crear<TFrmInicio>(nullptr, dm->dbEstaciones()));
    ASSERT_TRUE(inicio->Localizar(id));
    for (const char* interruptor : {"RESPALDAR", "NORESPALDAR"}) {
        for (const bool guardado : {true, false}) {
            const std::string caso =
                std::string(interruptor) + (guardado ? " con AUTO" : " sin AUTO");
            GuardarRespaldoAutomatico(QStringLiteral("XPRB"), carpeta, guardado);
            EstablecerParametros({QString::fromLatin1(interruptor)});
            ConModales(
                [&] { inicio->EditarEstacion(); },
                {{"TFrmEstacion", [&](QWidget* w) {
                      EXPECT_EQ(Control<QCheckBox>(w, "chkRespaldoAuto")->isChecked(), guardado)
                          << caso;
                      Escribir(w, QStringLiteral("edNombre"),
                               QString::fromStdString("Nombre " + caso));
                      Clic(w, QStringLiteral("btnAceptar"));
                  }}});
            RestablecerParametros();
            EXPECT_EQ(
                ::ObtenerValorSQL(dm->dbEstaciones(), "SELECT Nombre FROM Estaciones", "Nombre")
                    .toString()
                    .toStdString(),
                "Nombre " + caso);
            const TRespaldoAutomatico leido = LeerRespaldoAutomatico(QStringLiteral("XPRB"));
            EXPECT_EQ(leido.Activo, guardado) << caso;
            EXPECT_EQ(leido.Ruta, carpeta) << caso;
        }
    }
}

// The main window's own settings: days kept, artist separation, unlocking, debug menu, font size,
// and closing back to the start window.
TEST_F(ArranqueVentanasTest, AjustesYCierreDeLaVentanaPrincipal)
{
    EstacionExistente();
    ASSERT_NO_FATAL_FAILURE(IniciarPrincipal());
    EXPECT_FALSE(main->findChild<QMenu*>("mnuDebug")->menuAction()->isVisible());

    // Days kept: a non-integer changes nothing.
    dm->DiasMantenerProgramacion = 60;
    Guion().textos = {"diez"};
    ASSERT_TRUE(main->EjecutarAccion("actBorrarProgramaciones"));
    EXPECT_EQ(dm->DiasMantenerProgramacion, 60);
    EXPECT_EQ(Guion().mensajes.back().texto, "El valor tiene que ser un número entero.");
    Guion().textos = {"15"};
    ASSERT_TRUE(main->EjecutarAccion("actBorrarProgramaciones"));
    EXPECT_EQ(dm->DiasMantenerProgramacion, 15);
    // The purge before scheduling keeps those days (once the scheduling window opens).
    {
        const TGuardaGlobal ventanas(VentanasSubsistemas());
        VentanasSubsistemas().Acciones.insert("actAutoProg", [](QWidget*) {});
        Sql("INSERT INTO programaciones (Fecha, Hora) VALUES (CURDATE() - INTERVAL 16 DAY, 0), "
            "(CURDATE() - INTERVAL 15 DAY, 0)");
        Guion().mensajes.clear();
        ASSERT_TRUE(main->EjecutarAccion("actAutoProg"));
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM programaciones").toInt(), 1);
    }

    // The global artist separation through the time dialog.
    ConModales([&] { main->EjecutarAccion("actTiempoSeparacionArtista"); },
               {{"TFrmInputTime", [](QWidget* w) {
                     EXPECT_EQ(w->windowTitle(), "Separación de artistas por defecto");
                     Control<QTimeEdit>(w, "edTiempo")->setTime(QTime(1, 30, 0));
                     Clic(w, QStringLiteral("btnAceptar"));
                 }}});
    EXPECT_EQ(Valor("SELECT TIME_TO_SEC(TiempoSeparacionArtista) FROM configuracion").toInt(),
              5400);

    // Unlocking every process.
    Sql("INSERT INTO ProcesosBloqueados (ID_Usuario, IP, Proceso, Extra) VALUES "
        "('7', '10.9.9.9', 'PROGRAMACION', '2026-01-01')");
    ASSERT_TRUE(main->EjecutarAccion("actDesbloquearprocesos"));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ProcesosBloqueados").toInt(), 0);

    // Ctrl + keypad "-" shrinks the letters, with no lower bound; keypad "0" resets them.
    dm->TamanoDeLetra = 1;
    QTest::keyClick(main.get(), Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(dm->TamanoDeLetra, 0);
    QTest::keyClick(main.get(), Qt::Key_0, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(dm->TamanoDeLetra, 10);

    // Closing returns to the start window; closing that ends the program.
    main->show();
    ConModales([&] { main->close(); }, {{"TFrmInicio", Cancelar}});
    EXPECT_TRUE(main->Terminado());
    EXPECT_FALSE(main->isVisible());
    EXPECT_TRUE(SubLlaveRegistro.isEmpty());
}

// The program left open overnight: the server dropped both the broadcaster's and the
// catalogue's connections. Closing the main window goes back to the start window, which lists
// the broadcasters, and entering again works; nothing fails on the way.
TEST_F(ArranqueVentanasTest, CerrarTrasPerderLasConexionesVuelveAlInicio)
{
    EstacionExistente();
    ASSERT_NO_FATAL_FAILURE(IniciarPrincipal());
    main->show();
    for (const TCorteSesion corte : {TCorteSesion::TiempoDeEspera, TCorteSesion::Kill}) {
        CortarSesionPrueba(*dm->dbZEL(), corte);
        CortarSesionPrueba(*dm->dbEstaciones(), corte);
        Guion().mensajes.clear();
        int filas = -1;
        ConModales([&] { main->close(); }, {{"TFrmInicio",
                                             [&](QWidget* w) {
                                                 filas =
                                                     qobject_cast<TFrmInicio*>(w)->NumeroDeFilas();
                                                 Entrar(w);
                                             }},
                                            {"TfrmLogin", Login("qorvu", "qorvu")}});
        ASSERT_FALSE(main->Terminado());
        EXPECT_EQ(filas, 1);
        EXPECT_TRUE(Guion().mensajes.empty())
            << Guion().TextosDeMensajes().join('\n').toStdString();
        EXPECT_TRUE(main->isVisible());
    }
}

// When the server cannot be reached again, closing still reaches the start window, which says
// so in Spanish over an empty list; nothing escapes.
TEST_F(ArranqueVentanasTest, CerrarSinServidorLoDiceYVuelveAlInicio)
{
    EstacionExistente();
    ASSERT_NO_FATAL_FAILURE(IniciarPrincipal());
    main->show();
    CortarSesionPrueba(*dm->dbZEL());
    CortarSesionPrueba(*dm->dbEstaciones());
    // Nothing listens on port 1 of the loopback.
    dm->dbZEL()->SetPort(1);
    dm->dbEstaciones()->SetPort(1);
    Guion().mensajes.clear();
    int filas = -1;
    ConModales([&] { main->close(); }, {{"TFrmInicio", [&](QWidget* w) {
                                             filas = qobject_cast<TFrmInicio*>(w)->NumeroDeFilas();
                                             Cancelar(w);
                                         }}});
    EXPECT_TRUE(main->Terminado());
    EXPECT_EQ(filas, 0);
    const QStringList mensajes = Guion().TextosDeMensajes();
    ASSERT_EQ(mensajes.size(), 1) << mensajes.join('\n').toStdString();
    EXPECT_TRUE(mensajes[0].startsWith("Se perdió la conexión con el servidor MySQL de \"" +
                                       ServidorPrueba().host +
                                       "\" y no fue posible restablecerla: "))
        << mensajes[0].toStdString();
    dm->dbZEL()->SetPort(ServidorPrueba().puerto);
    dm->dbEstaciones()->SetPort(ServidorPrueba().puerto);
}

// A restore from "Cambiar estación" ends the program too.
TEST_F(ArranqueVentanasTest, RestaurarDesdeCambiarEstacionCierraElPrograma)
{
    EstacionExistente();
    const QString otra = CrearOtraBD(QStringLiteral("b2"));
    OtraEstacion(otra);
    ASSERT_NO_FATAL_FAILURE(IniciarPrincipal());
    main->show();
    const QString archivo = CarpetaPruebas() + QStringLiteral("/otra.qb7");
    {
        QFile f(archivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    int restauraciones = 0;
    RespaldosInicio().Restaurar = [&](TDialogos&, const QString&, const QString&, const QString&,
                                      const TContextoTrabajo&) {
        ++restauraciones;
        return true;
    };
    Guion().respuestas = {mrYes};
    Guion().archivos = {archivo};
    Guion().textos = {"qorvu"};
    Guion().contrasenas = {"qorvu"};
    ConModales([&] { main->EjecutarAccion("actCambiarEstacion"); },
               {{"TFrmInicio", [](QWidget* w) { Clic(w, QStringLiteral("btnRestaurar")); }}});
    EXPECT_EQ(restauraciones, 1);
    EXPECT_TRUE(main->Terminado());
    EXPECT_FALSE(main->isVisible());
}

// In debug mode the login prefills nothing, and the main window offers its debug menu.
TEST_F(ArranqueVentanasTest, ModoDebugNoLlenaElLogin)
{
    EstacionExistente();
    SetDebugMode(true);
    main = std::make_unique<TfrmMain>(*dm);
    bool iniciado = false;
    ConModales([&] { iniciado = main->Iniciar(); },
               {{"TFrmInicio", Entrar},
                {"TfrmLogin", [](QWidget* w) {
                     EXPECT_TRUE(Control<QLineEdit>(w, "edUsuario")->text().isEmpty());
                     EXPECT_TRUE(Control<QLineEdit>(w, "edClave")->text().isEmpty());
                     Login("qorvu", "qorvu")(w);
                 }}});
    ASSERT_TRUE(iniciado);
    EXPECT_TRUE(main->findChild<QMenu*>("mnuDebug")->menuAction()->isVisible());
    SetDebugMode(false);
}

// A manual backup into a folder that does not exist yet: the folder is made on Yes, the backup
// runs and the broadcaster's last backup becomes now; a failed backup says so and changes nothing.
TEST_F(ArranqueVentanasTest, RespaldoManual)
{
    const int id = EstacionExistente();
    ::EjecutarSQL(dm->dbEstaciones(),
                  QStringLiteral("UPDATE Estaciones SET LastBackup = NULL WHERE ID = %1").arg(id));
    QStringList respaldados;
    bool exito = true;
    RespaldosInicio().Respaldar = [&](TDialogos&, const QString&, const QString& b,
                                      const QString& a, const TContextoTrabajo&) {
        respaldados << b + u'|' + a;
        return exito;
    };
    const QString carpeta = CarpetaPruebas() + QStringLiteral("/manual/nueva");
    QDir(CarpetaPruebas() + QStringLiteral("/manual")).removeRecursively();
    std::unique_ptr<TFrmInicio> inicio(TFrmBase::Crear<TFrmInicio>(nullptr, dm->dbEstaciones()));
    Mostrar(inicio.get());
    ASSERT_TRUE(inicio->Localizar(id));
    Guion().archivos = {carpeta + QStringLiteral("/r.qb7")};
    Guion().respuestas = {mrYes};
    Clic(inicio.get(), QStringLiteral("btnRespaldar"));
    EXPECT_TRUE(QDir(carpeta).exists());
    EXPECT_EQ(respaldados,
              QStringList{NombreBD() + QStringLiteral("|") + carpeta + QStringLiteral("/r.qb7")});
    EXPECT_EQ(Guion().mensajes.back().texto, "El respaldo fué realizado exitosamente.");
    EXPECT_EQ(Valor("SELECT DATE(LastBackup) = CURDATE() FROM " + BDCatalogo() +
                    ".Estaciones WHERE ID = " + QString::number(id))
                  .toInt(),
              1);

    exito = false;
    ::EjecutarSQL(dm->dbEstaciones(),
                  QStringLiteral("UPDATE Estaciones SET LastBackup = NULL WHERE ID = %1").arg(id));
    Guion().archivos = {carpeta + QStringLiteral("/r2.qb7")};
    Clic(inicio.get(), QStringLiteral("btnRespaldar"));
    EXPECT_EQ(Guion().mensajes.back().texto,
              "Ocurrio un problema el realizar el respaldo, intente de nuevo.");
    EXPECT_TRUE(Valor("SELECT LastBackup FROM " + BDCatalogo() +
                      ".Estaciones WHERE ID = " + QString::number(id))
                    .isNull());
    inicio->hide();
}

// The broadcasters' catalogue from the main window: the list on the catalogue database hosted in
// Panel2, editing through the broadcaster form, deleting refused.
TEST_F(ArranqueVentanasTest, CatalogoDeEstaciones)
{
    const int id = EstacionExistente();
    ASSERT_NO_FATAL_FAILURE(IniciarPrincipal());
    main->show();
    ASSERT_TRUE(main->EjecutarAccion("actEstacionesCatalogo"));
    auto* lista = qobject_cast<TFrmCatalogGrid*>(TFrmBase::FormaIncrustada());
    ASSERT_NE(lista, nullptr);
    EXPECT_EQ(lista->parentWidget(), main->Panel2());
    EXPECT_EQ(lista->ObtenerConeccion(), dm->dbEstaciones());
    int editado = id;
    ConModales([&] { TFrmEstacion::EditItem(editado); },
               {{"TFrmEstacion", [](QWidget* w) {
                     EXPECT_EQ(Control<QLineEdit>(w, "edSiglas")->text(), "XPRB");
                     Escribir(w, QStringLiteral("edNombre"), QStringLiteral("Desde el menu"));
                     Clic(w, QStringLiteral("btnAceptar"));
                 }}});
    EXPECT_EQ(
        ::ObtenerValorSQL(dm->dbEstaciones(), "SELECT Nombre FROM Estaciones", "Nombre").toString(),
        "Desde el menu");
    QStringList razones;
    EXPECT_FALSE(
        TFrmItem::DeleteItem<TFrmEstacion>(id, &razones, false, false, dm->dbEstaciones()));
    EXPECT_EQ(::ObtenerEnteroSQL(dm->dbEstaciones(), "SELECT COUNT(*) AS c FROM Estaciones", "c"),
              1);
    main->hide();
}

// While the hosted user list has the focus, Alt+A presses its "Agregar" and Alt+C its "Cerrar"
// (not the menu bar's "Archivo" and "Catálogos"); the user dialog offers the backups' permission,
// which a restore asks for.
TEST_F(ArranqueVentanasTest, AtajosDeLaVentanaAlojadaYPermisoDeRespaldos)
{
    EstacionExistente();
    IniciarPrincipal();
    ASSERT_FALSE(HasFatalFailure());
    Mostrar(main.get());
    ASSERT_TRUE(main->EjecutarAccion("actUsuarios"));
    QPointer<TFrmBase> lista = TFrmBase::FormaIncrustada();
    ASSERT_NE(lista, nullptr);
    QWidget* vista = Control<TGrid>(lista, "cxGrid1")->Vista();
    vista->setFocus();
    ASSERT_TRUE(EsperarHasta([&] { return vista->hasFocus(); }));
    ConModales([&] { QTest::keyClick(vista, Qt::Key_A, Qt::AltModifier); },
               {{"TFrmUsuario", [](QWidget* w) {
                     Escribir(w, QStringLiteral("dbeNombre"), QStringLiteral("Beto"));
                     Escribir(w, QStringLiteral("dbeLogin"), QStringLiteral("beto"));
                     Escribir(w, QStringLiteral("edPass1"), QStringLiteral("b"));
                     Escribir(w, QStringLiteral("edPass2"), QStringLiteral("b"));
                     Control<QCheckBox>(w, "chkpRespaldos")->setChecked(true);
                     Clic(w, QStringLiteral("btnAceptar"));
                 }}});
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(Valor("SELECT pRespaldos FROM UsuariosZEL WHERE Login = 'beto'").toInt(), 1);
    EXPECT_TRUE(UsuarioPuedeRestaurar(ServidorPrueba().host, NombreBD(), "beto", "b"));

    main->activateWindow();
    vista->setFocus();
    ASSERT_TRUE(EsperarHasta([&] {
        main->activateWindow();
        vista->setFocus();
        return vista->hasFocus();
    }));
    QTest::keyClick(vista, Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(EsperarHasta([&] { return lista.isNull() || !lista->isVisible(); }));
    // Without a hosted window the menu bar keeps its letters.
    main->hide();
}

// "Programar" deletes nothing while its window does not exist; the days kept are stored when set,
// so leaving the broadcaster and entering again keeps them.
TEST_F(ArranqueVentanasTest, ProgramarSinVentanaNoBorraYLosDiasSeGuardanAlMomento)
{
    EstacionExistente();
    IniciarPrincipal();
    ASSERT_FALSE(HasFatalFailure());
    dm->DiasMantenerProgramacion = 15;
    Sql("INSERT INTO programaciones (Fecha, Hora) VALUES (CURDATE() - INTERVAL 16 DAY, 0)");
    Guion().mensajes.clear();
    ASSERT_TRUE(main->EjecutarAccion("actAutoProg"));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM programaciones").toInt(), 1);
    ASSERT_EQ(Guion().mensajes.size(), 1u);
    EXPECT_EQ(Guion().mensajes[0].texto, "Disponible próximamente");

    Guion().textos = {"20"};
    ASSERT_TRUE(main->EjecutarAccion("actBorrarProgramaciones"));
    main->show();
    ConModales([&] { main->close(); },
               {{"TFrmInicio", Entrar}, {"TfrmLogin", Login("qorvu", "qorvu")}});
    EXPECT_FALSE(main->Terminado());
    EXPECT_EQ(dm->DiasMantenerProgramacion, 20);
    main->hide();
}

// Entering a broadcaster whose database does not exist yet makes no automatic backup; a failed
// automatic backup is not shown. Entering goes on in both cases.
TEST_F(ArranqueVentanasTest, RespaldoAutomaticoSoloDeUnaBaseQueExisteYSinMensajes)
{
    const int id = EstacionExistente();
    const QString carpeta = CarpetaPruebas() + QStringLiteral("/auto");
    GuardarRespaldoAutomatico(QStringLiteral("XPRB"), carpeta, true);
    QStringList respaldados;
    RespaldosInicio().Respaldar = [&](TDialogos& dialogos, const QString&, const QString& b,
                                      const QString&, const TContextoTrabajo&) {
        respaldados << b;
        dialogos.Mensaje(QStringLiteral("mysqldump: Got error: 1049: Unknown database"),
                         TTipoMensaje::Error, mbOK);
        return false;
    };
    const QString nueva = NombreBD() + QStringLiteral("_nueva");
    for (const QString& bd : {nueva, NombreBD()}) {
        ::EjecutarSQL(dm->dbEstaciones(), QStringLiteral("UPDATE Estaciones SET BD = '%1' WHERE "
                                                         "ID = %2")
                                              .arg(bd)
                                              .arg(id));
        respaldados.clear();
        Guion().mensajes.clear();
        std::unique_ptr<TFrmInicio> inicio(
            TFrmBase::Crear<TFrmInicio>(nullptr, dm->dbEstaciones()));
        int resultado = mrNone;
        ConModales([&] { resultado = inicio->exec(); }, {{"TFrmInicio", Entrar}});
        EXPECT_EQ(resultado, int(mrOk)) << bd.toStdString();
        EXPECT_EQ(respaldados, bd == nueva ? QStringList() : QStringList{bd});
        EXPECT_TRUE(Guion().mensajes.empty()) << bd.toStdString();
    }
}

// A broadcaster whose server does not answer: one Spanish message naming host and port, and the
// program ends.
TEST_F(ArranqueVentanasTest, ServidorQueNoContestaDaUnSoloMensaje)
{
    EstacionExistente();
    {
        // Nothing listens on port 1 of the loopback.
        QSettings ini(ObtenerArchivoINI(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("DB/PORT"), 1);
        ini.sync();
    }
    main = std::make_unique<TfrmMain>(*dm);
    bool iniciado = true;
    ConModales([&] { iniciado = main->Iniciar(); }, {{"TFrmInicio", Entrar}});
    EXPECT_FALSE(iniciado);
    ASSERT_EQ(Guion().mensajes.size(), 1u);
    EXPECT_EQ(Guion().mensajes[0].texto, MensajeServidorSinRespuesta(ServidorPrueba().host, 1));
    EXPECT_TRUE(Guion().mensajes[0].texto.contains(ServidorPrueba().host + QStringLiteral(":1.")));
}

// The restore started from the start window shows its progress in the window's gauge, through
// the work context the restore runs in.
TEST_F(ArranqueVentanasTest, LaRestauracionMuestraSuAvance)
{
    EstacionExistente();
    dm->AbrirEstacion(Dialogos(), ServidorPrueba().host, NombreBD(), "XPRB");
    const QString archivo = CarpetaPruebas() + QStringLiteral("/avance.qb7");
    {
        QFile f(archivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    std::unique_ptr<TFrmInicio> inicio(TFrmBase::Crear<TFrmInicio>(nullptr, dm->dbEstaciones()));
    auto* barra = Control<QProgressBar>(inicio.get(), "gProgress");
    bool visible = false;
    int posicion = -1, maximo = -1;
    RespaldosInicio().Restaurar = [&](TDialogos&, const QString&, const QString&, const QString&,
                                      const TContextoTrabajo& contexto) {
        const TNivelTrabajo nivel(contexto, 4, QStringLiteral("Restaurando archivos"));
        nivel.Posicion(3);
        visible = barra->isVisible();
        posicion = barra->value();
        maximo = barra->maximum();
        return true;
    };
    Guion().respuestas = {mrYes};
    Guion().archivos = {archivo};
    Guion().textos = {"qorvu"};
    Guion().contrasenas = {"qorvu"};
    int resultado = mrNone;
    ConModales([&] { resultado = inicio->exec(); },
               {{"TFrmInicio", [](QWidget* w) { Clic(w, QStringLiteral("btnRestaurar")); }}});
    EXPECT_EQ(resultado, int(mrAbort));
    EXPECT_TRUE(visible);
    EXPECT_EQ(posicion, 3);
    EXPECT_EQ(maximo, 4);
    EXPECT_FALSE(barra->isVisible());
}

namespace {
// Ctrl + a keypad key on the main window (the font size keys).
void TeclaDeLetra(QWidget* main, Qt::Key tecla)
{
    QTest::keyClick(main, tecla, Qt::ControlModifier | Qt::KeypadModifier);
}

// "Cambiar estación" entering the broadcaster at that row of the start window.
std::function<void(QWidget*)> ElegirFila(int fila)
{
    return [fila](QWidget* w) {
        ASSERT_TRUE(qobject_cast<TFrmInicio*>(w)->dbtvEstaciones()->SeleccionarFilaFuente(fila));
        Clic(w, QStringLiteral("btnAceptar"));
    };
}
} // namespace

// The font size chosen with Ctrl and the keypad and the reports' option are the broadcaster's:
// closing the main window and entering again, or ending the program and starting it again,
// finds them as they were left, kept under the broadcaster's own key.
TEST_F(ArranqueVentanasTest, LosAjustesDeLaEstacionVuelvenAlEntrarDeNuevo)
{
    EstacionExistente();
    ASSERT_NO_FATAL_FAILURE(IniciarPrincipal());
    main->show();
    TeclaDeLetra(main.get(), Qt::Key_Plus);
    dm->SepararCategorias = false;
    EXPECT_EQ(QApplication::font().pointSize(), 11);

    // Closing returns to the start window (its own letters at 10); entering again keeps them.
    ConModales([&] { main->close(); }, {{"TFrmInicio",
                                         [](QWidget* w) {
                                             EXPECT_EQ(QApplication::font().pointSize(), 10);
                                             Entrar(w);
                                         }},
                                        {"TfrmLogin", Login("qorvu", "qorvu")}});
    ASSERT_FALSE(main->Terminado());
    EXPECT_EQ(dm->TamanoDeLetra, 11);
    EXPECT_FALSE(dm->SepararCategorias);
    EXPECT_EQ(QApplication::font().pointSize(), 11);

    // Ending the program, then starting it again.
    TeclaDeLetra(main.get(), Qt::Key_Plus);
    ConModales([&] { main->close(); }, {{"TFrmInicio", Cancelar}});
    ASSERT_TRUE(main->Terminado());
    main.reset();
    dm.reset();
    dm = std::make_unique<TdmZEL>();
    dm->DataModuleCreate(Dialogos());
    ASSERT_NO_FATAL_FAILURE(IniciarPrincipal());
    EXPECT_EQ(dm->TamanoDeLetra, 12);
    EXPECT_FALSE(dm->SepararCategorias);
    EXPECT_EQ(QApplication::font().pointSize(), 12);
    const QString estacion = LlaveRegistroEstacion("XPRB") + "\\CONFIGURACION";
    EXPECT_EQ(TRegistro(estacion + "\\CONFVISUAL").LeerEntero("FONTSIZE"), 12);
    EXPECT_FALSE(TRegistro(estacion + "\\Reportes").LeerBooleano("SepararCategorias", true));
    EXPECT_FALSE(TRegistro("TEZMO\\" + ObtenerNombreDelProducto() + "\\CONFIGURACION\\CONFVISUAL")
                     .ExisteValor("FONTSIZE"));
    TeclaDeLetra(main.get(), Qt::Key_0);
}

// "Cambiar estación" leaves each broadcaster's settings under its own key: the hosted window's
// grid layout and the font size of the one left come back when it is entered again, and a choice
// cancelled leaves the open broadcaster's key and letters in use.
TEST_F(ArranqueVentanasTest, CambiarEstacionGuardaLosAjustesDeCadaEstacion)
{
    ASSERT_NO_FATAL_FAILURE(PrincipalConOtraEstacionLista());
    TeclaDeLetra(main.get(), Qt::Key_Plus);
    TeclaDeLetra(main.get(), Qt::Key_Plus);
    ASSERT_TRUE(main->EjecutarAccion("actUsuarios"));
    ASSERT_NE(TFrmBase::FormaIncrustada(), nullptr);

    ConModales([&] { main->EjecutarAccion("actCambiarEstacion"); }, {{"TFrmInicio", Cancelar}});
    EXPECT_EQ(SubLlaveRegistro, "XPRB");
    EXPECT_EQ(QApplication::font().pointSize(), 12);
    EXPECT_NE(TFrmBase::FormaIncrustada(), nullptr);

    ConModales([&] { main->EjecutarAccion("actCambiarEstacion"); },
               {{"TFrmInicio", ElegirFila(1)}, {"TfrmLogin", Login("qorvu", "qorvu")}});
    ASSERT_EQ(EstacionActual, "YOTR");
    EXPECT_EQ(dm->TamanoDeLetra, 10);
    // The hosted window closed with XPRB's key in use.
    EXPECT_TRUE(
        TRegistro(LlaveRegistroEstacion("XPRB") + "\\CONFVISUAL\\TFrmUsuarios").ExisteLlave());
    EXPECT_FALSE(TRegistro("TEZMO\\" + ObtenerNombreDelProducto() + "\\CONFVISUAL\\TFrmUsuarios")
                     .ExisteLlave());
    TeclaDeLetra(main.get(), Qt::Key_Minus);

    ConModales([&] { main->EjecutarAccion("actCambiarEstacion"); },
               {{"TFrmInicio", ElegirFila(0)}, {"TfrmLogin", Login("qorvu", "qorvu")}});
    ASSERT_EQ(EstacionActual, "XPRB");
    EXPECT_EQ(dm->TamanoDeLetra, 12);
    EXPECT_EQ(QApplication::font().pointSize(), 12);
    EXPECT_EQ(TRegistro(LlaveRegistroEstacion("YOTR") + "\\CONFIGURACION\\CONFVISUAL")
                  .LeerEntero("FONTSIZE"),
              9);
    TeclaDeLetra(main.get(), Qt::Key_0);
    main->hide();
}

// The developer menu's dataset viewer lists the data module's datasets under "dmZEL.": the
// current user's row and the broadcaster's settings row, on dbZEL.
TEST_F(ArranqueVentanasTest, VisorDeDatasetsConLosDelModuloDeDatos)
{
    EstacionExistente();
    SetDebugMode(true);
    ASSERT_NO_FATAL_FAILURE(IniciarPrincipal());
    const TGuardaGlobal<TMostrarDebugForm> menu(&EstablecerMostrarDebugForm);
    const TGuardaGlobal<TCompuertaDesarrollador> compuerta(
        &EstablecerCompuertaDesarrolladorActualizaciones);
    InstalarMenuDesarrollador();
    ConModal([&] { return ShowDebugForm(main.get()); },
             [](QWidget* w) {
                 Clic(w, QStringLiteral("btnViewDataset"));
                 Clic(w, QStringLiteral("btnCancelar"));
             });
    QPointer<TFrmViewDataset> visor;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* v = qobject_cast<TFrmViewDataset*>(w); v && v->isVisible())
            visor = v;
    ASSERT_TRUE(visor);
    auto* cbo = Control<QComboBox>(visor, "cboDebug");
    QStringList nombres;
    for (int i = 0; i < cbo->count(); ++i)
        nombres << cbo->itemText(i);
    EXPECT_EQ(nombres, (QStringList{"dmZEL.qryUsuarioActual", "dmZEL.tblConfiguracion"}));

    cbo->setCurrentIndex(0);
    ASSERT_NE(visor->DatasetMostrado(), nullptr);
    EXPECT_EQ(visor->DatasetMostrado()->FieldByName("Login").AsString(), "qorvu");
    EXPECT_EQ(visor->Grid()->Modelo()->rowCount(), 1);
    EXPECT_EQ(Control<QLabel>(visor, "lblConnection")->text(), "Conección: dbZEL");
    EXPECT_EQ(Control<QLabel>(visor, "lblBD")->text(), "BD: " + NombreBD());
    cbo->setCurrentIndex(1);
    EXPECT_EQ(visor->Grid()->Modelo()->rowCount(), 1);
    EXPECT_TRUE(visor->DatasetMostrado()->FindField("NormalizarAudios").Existe());
    EXPECT_TRUE(Guion().mensajes.empty());
    visor->close();
    EXPECT_TRUE(EsperarHasta([&] { return visor.isNull(); }));
    SetDebugMode(false);
}

// "Recalcular programaciones por audio" (debug menu) shows its progress level with "Cancelar" in
// the progress window while the program is busy; "Cancelar" stops it before the next date.
TEST_F(ArranqueVentanasTest, RecalcularProgramacionesPorAudioMuestraSuAvance)
{
    EstacionExistente();
    SetDebugMode(true);
    ASSERT_NO_FATAL_FAILURE(IniciarPrincipal());
    main->resize(1024, 700);
    main->show();
    const int dias = 20;
    QStringList filas;
    for (int i = 0; i < dias; ++i)
        filas << QStringLiteral("('2026-03-01' + INTERVAL %1 DAY, 7, 'audio', 0)").arg(i);
    Sql("INSERT INTO programaciones (fecha, id_cancion, tabla, EsVestidura) VALUES " +
        filas.join(", "));
    const TGuardaGlobal<TFabricaVistaProgress> fabrica(&EstablecerFabricaVistaProgress);
    InstalarVentanaProgress();
    bool visto = false;
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        TControlProgress* p = ProgressActual();
        if (visto || !p || !p->CancelarVisible())
            return;
        for (const TControlProgress::TBarra& b : p->Barras())
            if (b.Texto == "Recalculando programaciones por audio .." && b.Maximo == dias &&
                b.Posicion >= 1) {
                visto = true;
                EXPECT_TRUE(main->Ocupado());
                auto* v = dynamic_cast<TTsmfrmProgress*>(&p->Vista());
                ASSERT_NE(v, nullptr);
                EXPECT_TRUE(v->isVisible());
                CapturarSiSePide(v, QStringLiteral("recalcular-programaciones-por-audio"));
                Clic(Control<QPushButton>(v, QStringLiteral("btnCancelar")));
                return;
            }
    });
    vigia.start(0);
    QAction* recalcular = nullptr;
    for (QAction* a : main->findChild<QMenu*>("mnuDebug")->actions())
        if (a->text() == "Recalcular programaciones por audio")
            recalcular = a;
    ASSERT_NE(recalcular, nullptr);
    recalcular->trigger();
    vigia.stop();
    EXPECT_TRUE(visto);
    EXPECT_EQ(ProgressActual(), nullptr);
    EXPECT_FALSE(main->Ocupado());
    const int hechas = Valor("SELECT COUNT(DISTINCT Fecha) FROM ProgramacionesPorAudio").toInt();
    EXPECT_GE(hechas, 1);
    EXPECT_LT(hechas, dias);
    EXPECT_TRUE(Guion().mensajes.empty());
    main->hide();
    SetDebugMode(false);
}

// The font size reaches every window, not only the menus: a hosted list with its grid and its
// bold buttons, and an item form made later, all two points below the menus' size.
TEST_F(ArranqueVentanasTest, LaLetraLlegaALasVentanasYSusListas)
{
    const int id = EstacionExistente();
    TRegistro(LlaveRegistroEstacion("XPRB") + "\\CONFIGURACION\\CONFVISUAL")
        .Escribir("FONTSIZE", 14);
    ASSERT_NO_FATAL_FAILURE(IniciarPrincipal());
    main->resize(1366, 740);
    main->show();
    ASSERT_TRUE(main->EjecutarAccion("actUsuarios"));
    auto* usuarios = qobject_cast<TFrmUsuarios*>(TFrmBase::FormaIncrustada());
    ASSERT_NE(usuarios, nullptr);
    TGrid* grid = usuarios->findChild<TGrid*>();
    ASSERT_NE(grid, nullptr);
    auto* agregar = usuarios->findChild<QPushButton*>("btnAgregar");
    ASSERT_NE(agregar, nullptr);
    const auto tamanos = [&] {
        return QStringLiteral("%1 %2 %3 %4")
            .arg(usuarios->font().pointSize())
            .arg(agregar->font().pointSize())
            .arg(grid->Vista()->font().pointSize())
            .arg(grid->Vista()->header()->font().pointSize());
    };
    EXPECT_EQ(tamanos(), "12 12 12 12");
    EXPECT_EQ(QApplication::font().pointSize(), 14);
    CapturarSiSePide(main.get(), "principal-letra-14");

    TeclaDeLetra(main.get(), Qt::Key_Minus);
    EXPECT_EQ(tamanos(), "11 11 11 11");
    EXPECT_TRUE(agregar->font().bold());
    int editado = id;
    ConModales([&] { TFrmEstacion::EditItem(editado); },
               {{"TFrmEstacion", [](QWidget* w) {
                     EXPECT_EQ(w->font().pointSize(), 11);
                     EXPECT_EQ(Control<QLineEdit>(w, "edSiglas")->font().pointSize(), 11);
                     CapturarSiSePide(w, "estacion-letra-13");
                     Clic(w, QStringLiteral("btnCancelar"));
                 }}});

    TeclaDeLetra(main.get(), Qt::Key_0);
    EXPECT_EQ(tamanos(), "8 8 8 8");
    CapturarSiSePide(main.get(), "principal-letra-10");
    main->hide();
}

namespace {
// What a cell delegate shows (its own text, colours and letters), asked as the view asks it.
struct TAccesoDelegado : QStyledItemDelegate
{
    using QStyledItemDelegate::initStyleOption;
};
} // namespace

// The start window's list: backups of today and of 2 days ago in their colours, a date without a
// time, not bold; "Respaldar" takes yellow or red but never green; the list can't be grouped.
TEST_F(ArranqueVentanasTest, ListaDeInicioColoresDeRespaldoYSinGrupos)
{
    const int hoy = EstacionExistente();
    const auto colorDeRespaldar = [&] {
        std::unique_ptr<TFrmInicio> inicio(
            TFrmBase::Crear<TFrmInicio>(nullptr, dm->dbEstaciones()));
        Mostrar(inicio.get());
        const QColor color =
            inicio->findChild<QPushButton*>("btnRespaldar")->palette().color(QPalette::ButtonText);
        const QColor normal = QPushButton().palette().color(QPalette::ButtonText);
        inicio->hide();
        return color == normal ? QStringLiteral("normal") : color.name();
    };
    EXPECT_EQ(colorDeRespaldar(), "normal");

    ::EjecutarSQL(dm->dbEstaciones(),
                  QStringLiteral("INSERT INTO Estaciones (Siglas, Nombre, Computadora, BD, "
                                 "LastBackup) VALUES ('YAMA', 'Amarilla', 'localhost', 'zel_y', "
                                 "CURDATE() - INTERVAL 2 DAY)"));
    EXPECT_EQ(colorDeRespaldar(), ColorQt(46260).name());

    std::unique_ptr<TFrmInicio> inicio(TFrmBase::Crear<TFrmInicio>(nullptr, dm->dbEstaciones()));
    Mostrar(inicio.get());
    CapturarSiSePide(inicio.get(), "inicio-respaldos");
    TGrid* grid = inicio->dbtvEstaciones();
    EXPECT_FALSE(grid->PermitirAgrupar());
    grid->AgruparColumna("Siglas");
    EXPECT_FALSE(grid->Agrupado());
    const int columna = grid->ColumnaDeCampo("LastBackup");
    auto* delegado =
        qobject_cast<QStyledItemDelegate*>(grid->Vista()->itemDelegateForColumn(columna));
    ASSERT_NE(delegado, nullptr);
    QStringList celdas;
    for (int fila = 0; fila < grid->Modelo()->rowCount(); ++fila) {
        QStyleOptionViewItem opcion;
        opcion.initFrom(grid->Vista());
        (delegado->*(&TAccesoDelegado::initStyleOption))(&opcion,
                                                         grid->Modelo()->index(fila, columna));
        celdas << opcion.text + u' ' + opcion.palette.color(QPalette::Text).name() +
                      (opcion.font.bold() ? QStringLiteral(" negrita") : QString());
    }
    EXPECT_EQ(celdas, (QStringList{QDate::currentDate().toString("dd/MM/yyyy") + " " +
                                       ColorQt(0x008000).name(),
                                   QDate::currentDate().addDays(-2).toString("dd/MM/yyyy") + " " +
                                       ColorQt(46260).name()}));
    EXPECT_TRUE(inicio->Localizar(hoy));
    inicio->hide();
}
