#include "AsignacionFrm.h"
#include "AutoProgFrm.h"
#include "ConfiguracionFrm.h"
#include "ImportarGuiaComercialFrm.h"
#include "ListaDatos.h"
#include "MainZEL.h"
#include "PastelReloj.h"
#include "ReporteProgramacion.h"
#include "TGrid.h"
#include "TGuardaGlobal.h"
#include "TModeloGrid.h"
#include "TsmDBUtils.h"
#include "TsmStrings.h"
#include "ZELUtils.h"
#include "ZelTestEnv.h"
#include "ZelVentanasEstacion.h"
#include "tsmContextoTrabajo.h"
#include "tsmUtilsProgress.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QWindow>

#include <QScopeGuard>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <tuple>

namespace {

// A broadcaster with a small library, one formula of one hour assigned to every hour of the
// week, and guides into a folder of the test.
class VentanasProgramacionTest : public ZelEstacionAbiertaVentanasTest
{
protected:
    void Preparar() override
    {
        const int pop = Categoria("Pop");
        const int rock = Categoria("Rock");
        for (int i = 1; i <= 40; ++i)
            Cancion(QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0')), {pop}, 200);
        for (int i = 1; i <= 40; ++i)
            Cancion(QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0')), {rock}, 240);
        Sql("INSERT INTO Formulas (ID, nombre) VALUES (1, 'Hora musical')");
        Sql(QStringLiteral("INSERT INTO Eventos_Formula (id_formula, id_categoria, qryEvento, "
                           "evento, tabla, pos, Duracion) VALUES (1, %1, '', 'Pop', 'audio', 1, "
                           "'00:03:20'), (1, %2, '', 'Rock', 'audio', 2, '00:04:00'), (1, %1, '', "
                           "'Pop', 'audio', 3, '00:03:20')")
                .arg(pop)
                .arg(rock));
        Sql("DELETE FROM Asignacion");
        QStringList filas;
        for (int d = 0; d < 7; ++d)
            for (int h = 0; h < 24; ++h)
                filas << QStringLiteral("(%1,%2,1,0,'Hora musical',1)").arg(d).arg(h);
        Sql("INSERT INTO Asignacion (Dia, Hora, ID_Formula, Tipo, NombreFormula, Prioridad) "
            "VALUES " +
            filas.join(','));
        guias = CarpetaPruebas() + "/" + NombreBD() + "/Guias/";
        QDir().mkpath(guias);
        Sql("DELETE FROM configuracion");
        Sql("INSERT INTO configuracion (ID, RutaGuia, NombreArchivo, Extension, FormatoFecha, "
            "CharClave) VALUES (1, " +
            TextoSQL(guias) + ", '%SIGLAS%_%FECHA%', 'ks1', 'AAAAMMDD', '%EVENTO%%COMA_GUID%')");
        VentanasSubsistemas().EditarDia = nullptr;
    }

    void TearDown() override
    {
        VentanasSubsistemas().EditarDia = nullptr;
        EstablecerAvisoTrabajoEnCurso({});
        ZelEstacionVentanasTest::TearDown();
    }

    QStringList Mensajes() { return Guion().TextosDeMensajes(); }

    // Days of two rows each, written directly, from `desde` on.
    void DiasGuardados(const QDate& desde, int dias)
    {
        for (int i = 0; i < dias; ++i) {
            const QString f = FechaSQL(desde.addDays(i));
            Sql("INSERT INTO programaciones (fecha, hora, posicion, tabla, Clave, Titulo, "
                "Duracion) VALUES (" +
                f + ", 10, 100, 'audio', 'P001', 'Uno', '00:03:20'), (" + f +
                ", 10, 200, 'audio', 'P002', 'Dos', '00:03:20')");
        }
    }

    // Clicks `boton` of the window and samples the state panel while the action runs: the texts
    // it shows (each change once) while it is in sight with its "Cancelar" and the commands are
    // disabled. The first time its text starts with `cancelarEn`, "Cancelar" is clicked. Nothing
    // may show the progress window meanwhile.
    QStringList CorrerEnPanel(TfrmAutoProg* w, const char* boton, const QString& cancelarEn = {},
                              bool* cancelado = nullptr)
    {
        QStringList vistos;
        bool hecho = false;
        int ventanas = 0;
        QTimer muestreo;
        muestreo.setInterval(0);
        QObject::connect(&muestreo, &QTimer::timeout, [&] {
            if (!w->EnCurso())
                return;
            if (ProgressActual())
                ++ventanas;
            if (!Control<QWidget>(w, "pnlEstado")->isVisibleTo(w) ||
                !Control<QPushButton>(w, "btnCancelar")->isVisibleTo(w) ||
                Control<QWidget>(w, "pnlComandos")->isEnabled())
                return;
            const QString texto = Control<QLabel>(w, "lblProgramando1")->text();
            if (vistos.isEmpty() || vistos.last() != texto)
                vistos << texto;
            if (!hecho && !cancelarEn.isEmpty() && texto.startsWith(cancelarEn)) {
                hecho = true;
                CapturarSiSePide(w->window(), "programacion_cancelar_" + QString(boton).mid(3) +
                                                  "_" + cancelarEn.section(' ', 0, 0).remove(':'));
                Clic(w, "btnCancelar");
            }
        });
        muestreo.start();
        Clic(w, boton);
        muestreo.stop();
        EXPECT_EQ(ventanas, 0) << "la ventana de progreso se mostró";
        EXPECT_FALSE(w->EnCurso());
        EXPECT_FALSE(Control<QWidget>(w, "pnlEstado")->isVisible());
        EXPECT_TRUE(Control<QWidget>(w, "pnlComandos")->isEnabled());
        if (cancelado)
            *cancelado = hecho;
        return vistos;
    }

    bool ExisteGuia(const QDate& d)
    {
        return QFile::exists(guias + "PRB_" + d.toString("yyyyMMdd") + ".ks1");
    }

    // The lines the guide of a day must hold: key and GUID of every filled row in order.
    QStringList LineasEsperadas(const QDate& d)
    {
        QStringList r;
        QSqlQuery q(Db());
        q.exec("SELECT Clave, GUID FROM programaciones WHERE fecha = " + FechaSQL(d) +
               " AND Clave <> '' ORDER BY hora, posicion");
        while (q.next())
            r << q.value(0).toString() + "," + q.value(1).toString();
        return r;
    }

    QString guias;
    // The tests point the playout link at the test server.
    const TGuardaGlobal<TConfiguracionKestro> kestro{ConfiguracionKestro()};
};

TEST_F(VentanasProgramacionTest, ProgramarListarYAutomatizarTresDias)
{
    QList<bool> ocupado;
    EstablecerAvisoTrabajoEnCurso([&](bool enCurso) { ocupado << enCurso; });
    auto* w = Hospedar<TfrmAutoProg>();
    const QDate inicio = QDate::currentDate().addDays(1);
    // Without the day editor, Editar is shown disabled.
    EXPECT_FALSE(w->findChild<QAction*>("actEditar")->isEnabled());
    EXPECT_TRUE(Control<QPushButton>(w, "btnEditar")->isVisible());
    Control<QDateEdit>(w, "edFechaInicio")->setDate(inicio);
    Control<QDateEdit>(w, "edFechaFin")->setDate(inicio.addDays(2));
    Clic(w, "btnPrograma");
    EXPECT_EQ(ocupado, QList<bool>({true, false})) << "el aviso de trabajo en curso";
    EXPECT_FALSE(w->Programando());
    EXPECT_FALSE(Control<QWidget>(w, "pnlEstado")->isVisible());
    ASSERT_EQ(w->Lista()->NumeroDeFilas(), 3) << Mensajes().join('\n').toStdString();
    EXPECT_EQ(w->Lista()->Valor("Fecha").toDate(), inicio.addDays(2)) << "el más reciente primero";
    EXPECT_EQ(w->Lista()->Valor("Eventos").toInt(), 72);
    EXPECT_EQ(w->Lista()->Valor("NoProg").toInt(), 0);

    // The wheel moves the current day one row per notch.
    QTreeView* vista = w->Lista()->Grid()->Vista();
    vista->setCurrentIndex(vista->model()->index(0, 0));
    GirarRueda(vista, -120);
    EXPECT_EQ(vista->currentIndex().row(), 1);
    EXPECT_EQ(w->Lista()->Valor("Fecha").toDate(), inicio.addDays(1));
    GirarRueda(vista, -360);
    EXPECT_EQ(vista->currentIndex().row(), 2);
    GirarRueda(vista, 120);
    EXPECT_EQ(vista->currentIndex().row(), 1);

    // Rescheduling asks; "No" keeps the day.
    Guion().respuestas = {mrNo};
    Control<QDateEdit>(w, "edFechaFin")->setDate(inicio);
    Clic(w, "btnPrograma");
    EXPECT_TRUE(Mensajes().join('\n').contains("ya está programado, ¿Desea reprogramarlo?"));
    EXPECT_EQ(w->Lista()->NumeroDeFilas(), 3);

    // "Automatizar" over the three selected days writes their guides, line by line the rows.
    w->Lista()->Grid()->Vista()->selectAll();
    ASSERT_EQ(w->DiasSeleccionados().size(), 3);
    Guion().mensajes.clear();
    Clic(w, "btnAutomatiza");
    EXPECT_EQ(Mensajes(), QStringList({"La automatización se completó exitosamente."}));
    for (int i = 0; i < 3; ++i) {
        const QDate d = inicio.addDays(i);
        QFile f(guias + "PRB_" + d.toString("yyyyMMdd") + ".ks1");
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        const QStringList lineas =
            QString::fromLatin1(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
        EXPECT_EQ(lineas, LineasEsperadas(d));
        EXPECT_EQ(lineas.size(), 72);
    }
    EXPECT_FALSE(w->Lista()->Valor("FechaAutomatizacion").isNull());

    // With the day editor the action is offered; it runs under the day's lock.
    QDate editado;
    VentanasSubsistemas().EditarDia = [&](QWidget*, const QDate& d) {
        editado = d;
        return false;
    };
    w->ActualizarListaDeProgramaciones();
    EXPECT_TRUE(w->findChild<QAction*>("actEditar")->isEnabled());
    Clic(w, "btnEditar");
    EXPECT_EQ(editado, w->Lista()->Valor("Fecha").toDate());

    // The printed day, both layouts, as PDF.
    for (bool separado : {false, true}) {
        TReporteProgramacion r("PRB", inicio, separado);
        r.Cargar(Coneccion());
        EXPECT_EQ(r.Renglones().size(), 72);
        const QString pdf = guias + r.Nombre() + ".pdf";
        r.ImprimirPDF(pdf);
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.read(5) == "%PDF-");
    }

    // Deleting the selected days.
    w->Lista()->Grid()->Vista()->selectAll();
    Guion().respuestas = {mrYes};
    Clic(w, "btnBorrar");
    EXPECT_EQ(w->Lista()->NumeroDeFilas(), 0);
}

// A run shows one progress display: the window's state panel with its "Cancelar", never the
// progress window over it.
TEST_F(VentanasProgramacionTest, ProgramarMuestraUnSoloProgreso)
{
    auto* w = Hospedar<TfrmAutoProg>();
    const QDate inicio = QDate::currentDate().addDays(1);
    Control<QDateEdit>(w, "edFechaInicio")->setDate(inicio);
    Control<QDateEdit>(w, "edFechaFin")->setDate(inicio.addDays(1));
    QStringList vistos;
    int ventanas = 0;
    bool capturada = false;
    QTimer muestreo;
    muestreo.setInterval(0);
    QObject::connect(&muestreo, &QTimer::timeout, [&] {
        if (!w->Programando())
            return;
        if (ProgressActual())
            ++ventanas;
        if (Control<QWidget>(w, "pnlEstado")->isVisibleTo(w) &&
            Control<QPushButton>(w, "btnCancelar")->isVisibleTo(w)) {
            vistos << Control<QLabel>(w, "lblProgramando1")->text();
            if (!capturada && vistos.last().startsWith("Programando: ")) {
                CapturarSiSePide(w->window(), "programacion_durante_la_corrida");
                capturada = true;
            }
        }
    });
    muestreo.start();
    Clic(w, "btnPrograma");
    muestreo.stop();
    EXPECT_EQ(ventanas, 0) << "la ventana de progreso se mostró durante la programación";
    EXPECT_TRUE(std::any_of(vistos.cbegin(), vistos.cend(), [](const QString& t) {
        return t.startsWith("Programando: ");
    })) << vistos.join(" | ").toStdString();
    EXPECT_EQ(w->Lista()->NumeroDeFilas(), 2) << Mensajes().join('\n').toStdString();
    EXPECT_FALSE(Control<QWidget>(w, "pnlEstado")->isVisible());
}

// "Cancelar" of a run stops that run only: automating two scheduled days afterwards writes both
// guides.
TEST_F(VentanasProgramacionTest, CancelarUnaCorridaNoDetieneLaAutomatizacion)
{
    auto* w = Hospedar<TfrmAutoProg>();
    const QDate inicio = QDate::currentDate().addDays(1);
    Control<QDateEdit>(w, "edFechaInicio")->setDate(inicio);
    Control<QDateEdit>(w, "edFechaFin")->setDate(inicio.addDays(2));
    Guion().respuestas = {mrYes};
    bool cancelado = false;
    const QStringList vistos = CorrerEnPanel(
        w, "btnPrograma", "Programando: " + inicio.addDays(2).toString("dd/MM/yyyy"), &cancelado);
    ASSERT_TRUE(cancelado) << vistos.join(" | ").toStdString();
    EXPECT_EQ(Mensajes(),
              QStringList({"¿Está seguro que desea cancelar el proceso de programación?"}));
    ASSERT_EQ(w->Lista()->NumeroDeFilas(), 2) << "el tercer día se canceló";

    w->Lista()->Grid()->Vista()->selectAll();
    Guion().mensajes.clear();
    CorrerEnPanel(w, "btnAutomatiza");
    EXPECT_EQ(Mensajes(), QStringList({"La automatización se completó exitosamente."}));
    for (int i = 0; i < 2; ++i) {
        const QDate d = inicio.addDays(i);
        QFile f(guias + "PRB_" + d.toString("yyyyMMdd") + ".ks1");
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        EXPECT_EQ(QString::fromLatin1(f.readAll()).split("\r\n", Qt::SkipEmptyParts),
                  LineasEsperadas(d));
    }
}

// "Automatizar" shows its days in the state panel; "Cancelar" (no question) lets the day in hand
// finish and writes no further guide.
TEST_F(VentanasProgramacionTest, AutomatizarMuestraSuAvanceYSeCancela)
{
    const QDate inicio = QDate::currentDate().addDays(1);
    DiasGuardados(inicio, 3);
    auto* w = Hospedar<TfrmAutoProg>();
    w->Lista()->Grid()->Vista()->selectAll();
    ASSERT_EQ(w->DiasSeleccionados().size(), 3);
    // The newest day first, as the list shows them.
    const QString segundo = inicio.addDays(1).toString("dd/MM/yyyy");
    bool cancelado = false;
    const QStringList vistos =
        CorrerEnPanel(w, "btnAutomatiza", "Automatizando " + segundo, &cancelado);
    ASSERT_TRUE(cancelado) << vistos.join(" | ").toStdString();
    EXPECT_TRUE(
        vistos.contains("Automatizando " + inicio.addDays(2).toString("dd/MM/yyyy") + "..."))
        << vistos.join(" | ").toStdString();
    EXPECT_TRUE(ExisteGuia(inicio.addDays(2)));
    EXPECT_TRUE(ExisteGuia(inicio.addDays(1)));
    EXPECT_FALSE(ExisteGuia(inicio));
    EXPECT_EQ(Mensajes(), QStringList());
    EXPECT_EQ(Valor("SELECT COUNT(DISTINCT fecha) FROM programaciones WHERE NOT "
                    "FechaAutomatizacion IS NULL")
                  .toInt(),
              2);
}

// The wheel moves the focused day only while the top panel is shown: during a run (the panel
// hidden) it leaves the day alone; afterwards it moves it again.
TEST_F(VentanasProgramacionTest, LaRuedaNoMueveElDiaDuranteUnaCorrida)
{
    const QDate inicio = QDate::currentDate().addDays(1);
    DiasGuardados(inicio, 3);
    auto* w = Hospedar<TfrmAutoProg>();
    QTreeView* vista = w->Lista()->Grid()->Vista();
    vista->selectAll();
    vista->selectionModel()->setCurrentIndex(vista->model()->index(0, 0),
                                             QItemSelectionModel::NoUpdate);
    QList<int> filas; // the focused row before and after a notch, with the top panel hidden
    QTimer muestreo;
    muestreo.setInterval(0);
    QObject::connect(&muestreo, &QTimer::timeout, [&] {
        if (!w->EnCurso() || !filas.isEmpty())
            return;
        EXPECT_FALSE(Control<QWidget>(w, "pnlMain")->isVisibleTo(w));
        filas << vista->currentIndex().row();
        GirarRueda(vista, -120);
        filas << vista->currentIndex().row();
    });
    muestreo.start();
    Clic(w, "btnAutomatiza");
    muestreo.stop();
    EXPECT_EQ(filas, QList<int>({0, 0}));
    EXPECT_TRUE(Control<QWidget>(w, "pnlMain")->isVisibleTo(w));
    vista->selectionModel()->setCurrentIndex(vista->model()->index(0, 0),
                                             QItemSelectionModel::NoUpdate);
    GirarRueda(vista, -120);
    EXPECT_EQ(vista->currentIndex().row(), 1);
}

// The booth key check shows in the state panel; "Cancelar" ends it and the automation stops
// before the next day.
TEST_F(VentanasProgramacionTest, RevisionDeClavesMuestraSuAvanceYSeCancela)
{
    const QString kestro = CrearOtraBD("kestro");
    Sql("CREATE TABLE `" + kestro +
        "`.Audio (ID int auto_increment PRIMARY KEY, Clave varchar(30), Archivo varchar(255), "
        "Texto text)");
    Sql("INSERT INTO `" + kestro + "`.Audio (Clave, Archivo, Texto) VALUES ('P001', '', 'uno')");
    ConfiguracionKestro().EnviarComputadora = ServidorPrueba().host;
    const QDate inicio = QDate::currentDate().addDays(1);
    DiasGuardados(inicio, 2);
    auto* w = Hospedar<TfrmAutoProg>();
    ASSERT_TRUE(Control<QCheckBox>(w, "chkVerificarClavesEnCabina")->isChecked());
    w->Flujo().baseDatosKestro = kestro;
    w->Lista()->Grid()->Vista()->selectAll();
    bool cancelado = false;
    const QStringList vistos =
        CorrerEnPanel(w, "btnAutomatiza", "Verificando claves en cabina...", &cancelado);
    ASSERT_TRUE(cancelado) << vistos.join(" | ").toStdString();
    EXPECT_TRUE(vistos.contains("Revisando claves en cabina.."))
        << vistos.join(" | ").toStdString();
    EXPECT_TRUE(ExisteGuia(inicio.addDays(1)));
    EXPECT_FALSE(ExisteGuia(inicio));
    // Stopped before its first key: none found missing, nothing claimed.
    EXPECT_EQ(Mensajes(), QStringList());
    EXPECT_TRUE(Guion().textosMostrados.isEmpty())
        << Guion().textosMostrados.join('\n').toStdString();
}

// "Verifica transmisión" shows its days in the state panel; "Cancelar" lets the day in hand
// finish and checks no further day.
TEST_F(VentanasProgramacionTest, VerificaTransmisionMuestraSuAvanceYSeCancela)
{
    const QDate ayer = QDate::currentDate().addDays(-1), anteayer = ayer.addDays(-1);
    DiasGuardados(anteayer, 2);
    const QString reportes = CrearOtraBD("rep");
    for (const QDate& d : {anteayer, ayer})
        Sql("CREATE TABLE IF NOT EXISTS `" + reportes + "`.R" + d.toString("MM") +
            " (ID int auto_increment PRIMARY KEY, Fecha datetime, FechaFin datetime, Contrato "
            "varchar(50), tipo int, tipoaudio int, clave varchar(30), duracion int)");
    auto* w = Hospedar<TfrmAutoProg>();
    w->Flujo().computadoraKestro = ServidorPrueba().host;
    w->Flujo().baseDeReportes = [reportes](const QDate&) { return reportes; };
    w->Lista()->Grid()->Vista()->selectAll();
    ASSERT_EQ(w->DiasSeleccionados().size(), 2);
    bool cancelado = false;
    const QStringList vistos =
        CorrerEnPanel(w, "btnVerificaTransmision",
                      "Verificando fecha " + ayer.toString("dd/MM/yyyy"), &cancelado);
    ASSERT_TRUE(cancelado) << vistos.join(" | ").toStdString();
    EXPECT_EQ(Valor("SELECT GROUP_CONCAT(fecha) FROM ProgramacionesVerificadas").toString(),
              ayer.toString("yyyy-MM-dd"));
    EXPECT_EQ(Mensajes(), QStringList());
}

// A check whose report database can't be reached ends there and leaves the list as it was; a
// check that ran refreshes it.
TEST_F(VentanasProgramacionTest, VerificaTransmisionSinConexionNoRefrescaLaLista)
{
    const QDate ayer = QDate::currentDate().addDays(-1);
    DiasGuardados(ayer, 1);
    auto* w = Hospedar<TfrmAutoProg>();
    ASSERT_EQ(w->Lista()->NumeroDeFilas(), 1);
    w->Flujo().computadoraKestro = ServidorPrueba().host;
    w->Flujo().baseDeReportes = [](const QDate&) { return QStringLiteral("sin`base"); };
    // A day scheduled meanwhile by another computer.
    DiasGuardados(ayer.addDays(-2), 1);
    w->Lista()->Grid()->Vista()->selectAll();
    Clic(w, "btnVerificaTransmision");
    EXPECT_EQ(Mensajes(), QStringList{"No fué posible conectarse a la base de datos sin`base enla "
                                      "computadora " +
                                      ServidorPrueba().host + "."});
    EXPECT_EQ(w->Lista()->NumeroDeFilas(), 1);

    const QString reportes = CrearOtraBD("rep");
    w->Flujo().baseDeReportes = [reportes](const QDate&) { return reportes; };
    Guion().mensajes.clear();
    w->Lista()->Grid()->Vista()->selectAll();
    Clic(w, "btnVerificaTransmision");
    EXPECT_EQ(Guion().textosMostrados.size(), 1) << "la tabla de reportes que falta";
    EXPECT_EQ(w->Lista()->NumeroDeFilas(), 2);
}

// A day the run schedules again leaves the list as soon as it was unscheduled, not only when the
// run ends.
TEST_F(VentanasProgramacionTest, ReprogramarQuitaElDiaDeLaListaEnSeguida)
{
    const QDate inicio = QDate::currentDate().addDays(1);
    DiasGuardados(inicio, 2);
    auto* w = Hospedar<TfrmAutoProg>();
    ASSERT_EQ(w->Lista()->NumeroDeFilas(), 2);
    QList<int> durante;
    const auto anotar = [&] {
        if (w->EnCurso())
            durante << w->Lista()->Consulta()->RecordCount();
    };
    QObject::connect(w->Lista()->Consulta(), &TDataSet::Abierto, w, anotar);
    QObject::connect(w->Lista()->Consulta(), &TDataSet::Refrescado, w, anotar);
    Control<QDateEdit>(w, "edFechaInicio")->setDate(inicio);
    Control<QDateEdit>(w, "edFechaFin")->setDate(inicio.addDays(1));
    // Reschedule the first day alone; keep the second.
    Guion().respuestas = {mrYes, mrNo, mrNo};
    Clic(w, "btnPrograma");
    EXPECT_TRUE(Guion().respuestas.empty()) << Mensajes().join('\n').toStdString();
    ASSERT_FALSE(durante.isEmpty());
    for (const int filas : durante)
        EXPECT_EQ(filas, 1);
    ASSERT_EQ(w->Lista()->NumeroDeFilas(), 2);
    EXPECT_EQ(
        Valor("SELECT COUNT(*) FROM programaciones WHERE fecha = " + FechaSQL(inicio)).toInt(), 72);
}

// The list of days offers the paused time of a verified day (stored as a fraction of a day) and a
// state icon per day: red when events were left unfilled, green when the day is complete.
TEST_F(VentanasProgramacionTest, ListaConPausadoEIconoDeNoProgramados)
{
    const QDate completo = QDate::currentDate().addDays(2), incompleto = completo.addDays(1);
    for (const QDate& d : {completo, incompleto})
        Sql("INSERT INTO programaciones (fecha, hora, posicion, tabla, Clave, Titulo) VALUES (" +
            FechaSQL(d) + ", 10, 100, 'audio', 'P001', 'Uno'), (" + FechaSQL(d) +
            ", 10, 200, 'audio', " + (d == incompleto ? "''" : "'P002'") + ", 'Dos')");
    Sql("INSERT INTO ProgramacionesVerificadas (fecha, Transmitido, NoTransmitido, TiempoPausa) "
        "VALUES (" +
        FechaSQL(completo) + ", 2, 0, 750 / 86400)");
    auto* w = Hospedar<TfrmAutoProg>();
    TGrid* grid = w->Lista()->Grid();
    ASSERT_EQ(w->Lista()->NumeroDeFilas(), 2);
    const QList<TColumnDefinition> columnas = grid->Columnas();
    const int pausa = grid->ColumnaDeCampo("TiempoPausa");
    ASSERT_GE(pausa, 0) << "columna Pausado";
    EXPECT_EQ(columnas[pausa].Caption, "Pausado");
    EXPECT_FALSE(columnas[pausa].Visible) << "oculta de inicio, en el selector de columnas";
    const int icono = grid->ColumnaDeCampo("IconoNoProg");
    ASSERT_EQ(icono, 0) << "columna de icono al principio";
    QTreeView* vista = grid->Vista();
    vista->clearSelection();
    vista->setCurrentIndex({});
    QCoreApplication::processEvents();
    const QImage imagen = vista->viewport()->grab().toImage();
    for (int fila = 0; fila < 2; ++fila) {
        const QModelIndex i = vista->model()->index(fila, icono);
        TDataSet* ds = w->Lista()->Consulta();
        const QDate dia =
            ds->ValorEnFila(grid->Modelo()->FilaFuente(i), ds->FieldIndex(QStringLiteral("Fecha")))
                .toDate();
        SCOPED_TRACE(dia.toString("yyyy-MM-dd").toStdString());
        if (dia == completo) {
            EXPECT_EQ(vista->model()->index(fila, pausa).data().toString(), "00:12:30");
        }
        // The tile's colour somewhere in the cell.
        const QRect r = vista->visualRect(i).intersected(imagen.rect());
        int rojos = 0, verdes = 0;
        for (int x = r.left(); x <= r.right(); ++x)
            for (int y = r.top(); y <= r.bottom(); ++y) {
                const QColor c = imagen.pixelColor(x, y);
                rojos += c.red() > 150 && c.green() < 80 && c.blue() < 80;
                verdes += c.green() > 100 && c.red() < 80 && c.blue() < 80;
            }
        EXPECT_GT(dia == incompleto ? rojos : verdes, 20) << rojos << "/" << verdes;
        EXPECT_EQ(dia == incompleto ? verdes : rojos, 0);
        // A screen reader reads the day's state in words, not the count of unfilled events.
        const QString estado = dia == incompleto ? QStringLiteral("Con eventos no programados")
                                                 : QStringLiteral("Programación completa");
        EXPECT_EQ(i.data().toString(), estado);
        QAccessibleInterface* tabla = QAccessible::queryAccessibleInterface(vista);
        ASSERT_NE(tabla, nullptr);
        ASSERT_NE(tabla->tableInterface(), nullptr);
        QAccessibleInterface* celda = tabla->tableInterface()->cellAt(fila, icono);
        ASSERT_NE(celda, nullptr);
        EXPECT_EQ(celda->text(QAccessible::Name), estado);
    }
    vista->setColumnHidden(pausa, false);
    CapturarSiSePide(w->window(), "programaciones_con_pausado");
}

// The stamps of a day read yyyy/mm/dd HH:nn:ss and the share aired up to two decimals without
// trailing zeros; a day never verified or automated shows them empty.
TEST_F(VentanasProgramacionTest, ListaConEstampasYPorcentajeTransmitido)
{
    const QDate verificado = QDate::currentDate().addDays(2), otro = verificado.addDays(1);
    for (const QDate& d : {verificado, otro})
        Sql("INSERT INTO programaciones (fecha, hora, posicion, tabla, Clave, Titulo, "
            "FechaProgramacion, FechaModificacion, FechaAutomatizacion) VALUES (" +
            FechaSQL(d) + ", 10, 100, 'audio', 'P001', 'Uno', '2026-03-05 07:08:09', " +
            "'2026-03-06 18:30:00', " +
            (d == verificado ? QStringLiteral("'2026-03-07 09:00:05'") : QStringLiteral("NULL")) +
            ")");
    Sql("INSERT INTO ProgramacionesVerificadas (fecha, Transmitido, NoTransmitido) VALUES (" +
        FechaSQL(verificado) + ", 2, 1)");
    auto* w = Hospedar<TfrmAutoProg>();
    TGrid* grid = w->Lista()->Grid();
    ASSERT_EQ(w->Lista()->NumeroDeFilas(), 2);
    QAbstractItemModel* m = grid->Vista()->model();
    const auto texto = [&](int fila, const char* campo) {
        return m->index(fila, grid->ColumnaDeCampo(campo)).data().toString();
    };
    // The newest day (not verified) first.
    EXPECT_EQ(texto(0, "FechaProgramacion"), "2026/03/05 07:08:09");
    EXPECT_EQ(texto(0, "FechaModificacion"), "2026/03/06 18:30:00");
    EXPECT_EQ(texto(0, "FechaAutomatizacion"), "");
    EXPECT_EQ(texto(0, "Porcentaje"), "");
    EXPECT_EQ(texto(1, "FechaAutomatizacion"), "2026/03/07 09:00:05");
    EXPECT_EQ(texto(1, "Porcentaje"), "66.67");
    Sql("UPDATE ProgramacionesVerificadas SET Transmitido = 3, NoTransmitido = 1");
    w->ActualizarListaDeProgramaciones();
    EXPECT_EQ(texto(1, "Porcentaje"), "75");

    // "Verificada" is a check box, ticked for the verified day: its cell shows more than the
    // row's background, and more on the verified day.
    QTreeView* vista = grid->Vista();
    vista->clearSelection();
    vista->setCurrentIndex({});
    QCoreApplication::processEvents();
    const QImage imagen = vista->viewport()->grab().toImage();
    const auto trazos = [&](int fila) {
        const QRect r = vista->visualRect(m->index(fila, grid->ColumnaDeCampo("Verificada")))
                            .intersected(imagen.rect());
        const QColor fondo = imagen.pixelColor(r.topLeft());
        return ContarPixeles(
            imagen, [&](const QColor& p) { return p != fondo; }, r);
    };
    EXPECT_GT(trazos(0), 10) << "casilla sin marcar";
    EXPECT_GT(trazos(1), trazos(0)) << "casilla marcada";
    CapturarSiSePide(w->window(), "programaciones_estampas_y_porcentaje");
}

// "Borrar" deletes the selected days only: with the focus on a day that is not selected nothing
// is asked and nothing deleted; with one day selected only that one goes, whatever day has the
// focus.
TEST_F(VentanasProgramacionTest, BorrarSoloLosDiasSeleccionados)
{
    const QDate inicio = QDate::currentDate().addDays(1);
    DiasGuardados(inicio, 3);
    auto* w = Hospedar<TfrmAutoProg>();
    ASSERT_EQ(w->Lista()->NumeroDeFilas(), 3);
    QTreeView* vista = w->Lista()->Grid()->Vista();
    QItemSelectionModel* seleccion = vista->selectionModel();
    const auto dias = [&] {
        return Valor("SELECT GROUP_CONCAT(DISTINCT fecha ORDER BY fecha) FROM programaciones")
            .toString();
    };
    const QString todos =
        QStringList{inicio.toString("yyyy-MM-dd"), inicio.addDays(1).toString("yyyy-MM-dd"),
                    inicio.addDays(2).toString("yyyy-MM-dd")}
            .join(',');

    // The focus on the newest day, nothing selected.
    seleccion->clearSelection();
    seleccion->setCurrentIndex(vista->model()->index(0, 1), QItemSelectionModel::NoUpdate);
    ASSERT_TRUE(w->DiasSeleccionados().isEmpty());
    Guion().respuestas = {mrYes};
    Clic(w, "btnBorrar");
    EXPECT_EQ(Mensajes(), QStringList());
    EXPECT_EQ(dias(), todos);
    EXPECT_EQ(w->Lista()->NumeroDeFilas(), 3);

    // The oldest day selected, the focus moved to the newest without selecting it.
    seleccion->select(vista->model()->index(2, 1),
                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    seleccion->setCurrentIndex(vista->model()->index(0, 1), QItemSelectionModel::NoUpdate);
    ASSERT_EQ(w->DiasSeleccionados().size(), 1);
    Clic(w, "btnBorrar");
    EXPECT_EQ(Mensajes(),
              QStringList({"¿Está seguro que desea borrar las\r\nprogramaciones seleccionadas?"}));
    EXPECT_EQ(dias(), QStringList({inicio.addDays(1).toString("yyyy-MM-dd"),
                                   inicio.addDays(2).toString("yyyy-MM-dd")})
                          .join(','));
    EXPECT_EQ(w->Lista()->NumeroDeFilas(), 2);
}

TEST_F(VentanasProgramacionTest, ConfiguracionDeGuias)
{
    std::unique_ptr<TFrmConfiguracion> w(TFrmBase::Crear<TFrmConfiguracion>());
    Mostrar(w.get());
    // Each folder field is followed by its browse button, named after the folder it picks; the
    // folder chosen fills the field.
    for (auto [campo, boton, nombre, carpeta] :
         {std::tuple{"dbeDir", "btnDir", "Elegir la carpeta de las guías", "/srv/guias"},
          std::tuple{"dbeDirRespaldo", "btnDirRespaldo",
                     "Elegir la carpeta de las guías de respaldo", "/srv/respaldo"}}) {
        auto* b = Control<QToolButton>(w.get(), boton);
        EXPECT_EQ(b->accessibleName(), QString::fromUtf8(nombre));
        EXPECT_EQ(Control<QLineEdit>(w.get(), campo)->nextInFocusChain(), b);
        Guion().archivos.push_back(carpeta);
        Clic(b);
        EXPECT_EQ(Control<QLineEdit>(w.get(), campo)->text(), carpeta);
    }
    EXPECT_EQ(ControlesSinNombreAccesible(w.get()), QStringList());
    auto* antesHora = Control<QPlainTextEdit>(w.get(), "DBMemoAntesHora");
    antesHora->setFocus();
    QTest::keyClicks(antesHora, ";%HORA%%GUID%");
    EXPECT_EQ(antesHora->toPlainText(), ";%HORA%");
    EXPECT_EQ(Mensajes(), QStringList({"El comando %GUID% no es válido en esta sección y será "
                                       "quitado de la\r\nmisma."}));

    // The XML preset, then "&Cancelar": nothing stored.
    auto* presets = Control<QComboBox>(w.get(), "cmbConfiguracion");
    presets->setCurrentIndex(1);
    emit presets->activated(1);
    EXPECT_EQ(Control<QPlainTextEdit>(w.get(), "DBMemoClave")->toPlainText(),
              "%XML_EVENTO_KESTRO%");
    Clic(w.get(), "btnCancelar");
    EXPECT_EQ(Valor("SELECT Extension FROM configuracion").toString(), "ks1");

    // A file name with a placeholder it cannot hold is refused; a good one is stored.
    w.reset(TFrmBase::Crear<TFrmConfiguracion>());
    Mostrar(w.get());
    presets = Control<QComboBox>(w.get(), "cmbConfiguracion");
    emit presets->activated(1);
    Escribir(w.get(), "dbTextArchivo", "%SIGLAS%_%HORA%");
    Guion().mensajes.clear();
    Clic(w.get(), "btnAceptar");
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(Mensajes().join('\n').contains("El comando %HORA% no es válido"))
        << Mensajes().join('\n').toStdString();
    Escribir(w.get(), "dbTextArchivo", "%SIGLAS%_%FECHA%");
    Escribir(w.get(), "dbeExtension", ".xm1");
    Control<QTabWidget>(w.get(), "pcConfiguracion")->setCurrentIndex(1);
    Clic(w.get(), "btnEntradaLun");
    Clic(w.get(), "btnAceptar");
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(Valor("SELECT Extension FROM configuracion").toString(), "xm1");
    EXPECT_EQ(Valor("SELECT CharPrincipioGuia FROM configuracion").toString(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<GUIAPRINCIPAL FECHA=\"%FECHA%\">");
    EXPECT_EQ(Valor("SELECT EntradaLun00 + EntradaLun23 + EntradaMar00 FROM configuracion").toInt(),
              2);
}

// Each field takes what its column holds: typing stops at its length, a template at its bytes,
// and a folder chosen that the field cannot hold whole is refused with the field's name and its
// limit, the field left as it was.
TEST_F(VentanasProgramacionTest, ConfiguracionDeGuiasNoTomaMasDeLoQueGuardaCadaColumna)
{
    std::unique_ptr<TFrmConfiguracion> w(TFrmBase::Crear<TFrmConfiguracion>());
    Mostrar(w.get());
    for (auto [editor, largo] : {std::pair{"dbeDir", 255}, std::pair{"dbeDirRespaldo", 255},
                                 std::pair{"dbTextArchivo", 255}, std::pair{"dbeExtension", 16},
                                 std::pair{"dbeFormatoFecha", 16}, std::pair{"dbeFormatoHora", 16},
                                 std::pair{"dbedEntradas", 20}, std::pair{"dbedSalidas", 20}})
        EXPECT_EQ(Control<QLineEdit>(w.get(), editor)->maxLength(), largo) << editor;
    Control<QTabWidget>(w.get(), "pcConfiguracion")->setCurrentIndex(1);
    auto* entradas = Control<QLineEdit>(w.get(), "dbedEntradas");
    entradas->clear();
    entradas->setFocus();
    QTest::keyClicks(entradas, "%CLAVE%_PRESENTACION2");
    EXPECT_EQ(entradas->text(), "%CLAVE%_PRESENTACION");
    Control<QTabWidget>(w.get(), "pcConfiguracion")->setCurrentIndex(0);

    auto* clave = Control<QPlainTextEdit>(w.get(), "DBMemoClave");
    clave->setPlainText(QString(65534, u'x'));
    clave->moveCursor(QTextCursor::End);
    clave->setFocus();
    QTest::sendKeyEvent(QTest::Click, clave, Qt::Key_Ntilde, QStringLiteral("ñ"), Qt::NoModifier);
    QTest::keyClicks(clave, "y");
    EXPECT_EQ(clave->toPlainText().toUtf8().size(), 65535);
    EXPECT_TRUE(clave->toPlainText().endsWith(u'y'));

    const QString larga = "/" + QString(299, u'g');
    Guion().archivos.push_back(larga);
    Clic(w.get(), "btnDir");
    EXPECT_EQ(Control<QLineEdit>(w.get(), "dbeDir")->text(), Valor("SELECT RutaGuia FROM "
                                                                   "configuracion")
                                                                 .toString());
    EXPECT_EQ(Mensajes(), QStringList({"El campo \"Ruta donde se graban las guías\" admite hasta "
                                       "255 caracteres y el texto tiene 300. No se cambió."}));
    CapturarSiSePide(w.get(), "configuracion_guias_limites.png");
    Clic(w.get(), "btnCancelar");
}

// On an empty settings table the window shows a new row's values; "&Cancelar" leaves the table
// empty, "&Aceptar" adds the row.
TEST_F(VentanasProgramacionTest, ConfiguracionDeGuiasSinFila)
{
    Sql("DELETE FROM configuracion");
    std::unique_ptr<TFrmConfiguracion> w(TFrmBase::Crear<TFrmConfiguracion>());
    Mostrar(w.get());
    Escribir(w.get(), "dbeExtension", "xm1");
    Clic(w.get(), "btnCancelar");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM configuracion").toInt(), 0);

    w.reset(TFrmBase::Crear<TFrmConfiguracion>());
    Mostrar(w.get());
    Escribir(w.get(), "dbeExtension", "xm1");
    Clic(w.get(), "btnAceptar");
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(Valor("SELECT CONCAT(COUNT(*), '|', MAX(Extension)) FROM configuracion").toString(),
              "1|xm1");
    EXPECT_TRUE(Mensajes().isEmpty()) << Mensajes().join('\n').toStdString();
}

// The template editors give their lines back with bare line ends: a template the user did not
// touch is not written over what another computer stored while the window was open; one the user
// edited is stored with CR LF.
TEST_F(VentanasProgramacionTest, ConfiguracionDeGuiasNoReescribeLasPlantillasQueNoSeTocaron)
{
    Sql("UPDATE configuracion SET CharPrincipioGuia = 'uno\\r\\ndos', CharFinalGuia = "
        "'fin\\r\\nguia'");
    std::unique_ptr<TFrmConfiguracion> w(TFrmBase::Crear<TFrmConfiguracion>());
    Mostrar(w.get());
    // Another computer.
    Sql("UPDATE configuracion SET CharPrincipioGuia = 'otro\\r\\ninicio'");
    auto* final = Control<QPlainTextEdit>(w.get(), "DBMemoDespuesGuia");
    final->moveCursor(QTextCursor::End);
    final->setFocus();
    QTest::keyClicks(final, "!");
    Clic(w.get(), "btnAceptar");
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(Valor("SELECT CONCAT_WS('|', REPLACE(CharPrincipioGuia, '\\r\\n', '~'), "
                    "REPLACE(CharFinalGuia, '\\r\\n', '~')) FROM configuracion")
                  .toString(),
              "otro~inicio|fin~guia!");
    EXPECT_TRUE(Mensajes().isEmpty()) << Mensajes().join('\n').toStdString();
}

// A change the database refuses (its table gone) is shown and the window stays as it was: the
// double-click that clears an hour, a change of weekday.
TEST_F(VentanasProgramacionTest, AsignacionQueNoSePuedeGuardarSeDice)
{
    auto* w = Hospedar<TfrmAsignacion>();
    ASSERT_EQ(w->Asignaciones()->NumeroDeFilas(), 24);
    Sql("RENAME TABLE Asignacion TO Asignacion_fuera");
    auto devolver = qScopeGuard([this] { Sql("RENAME TABLE Asignacion_fuera TO Asignacion"); });
    Guion().mensajes.clear();
    emit w->Asignaciones()->Activada();
    ASSERT_EQ(Guion().mensajes.size(), 1u);
    EXPECT_EQ(Guion().mensajes[0].tipo, TTipoMensaje::Error);
    Guion().mensajes.clear();
    Control<QTabBar>(w, "cxgAsignacion")->setCurrentIndex(1);
    EXPECT_EQ(Guion().mensajes.size(), 1u);
    EXPECT_TRUE(w->isVisible());
}

TEST_F(VentanasProgramacionTest, AsignacionDeFormulas)
{
    auto* w = Hospedar<TfrmAsignacion>();
    Sql("INSERT INTO Formulas (ID, nombre) VALUES (2, 'Noche')");
    w->Formulas()->Refrescar();
    ASSERT_EQ(w->Asignaciones()->NumeroDeFilas(), 24);
    EXPECT_EQ(Control<QLabel>(w, "lvlAsignacion")->text(), "Lunes");
    // The clock of the current hour: three events (11:40) and the rest of the hour.
    EXPECT_EQ(w->Reloj()->Pastel().size(), 4);

    ASSERT_TRUE(w->Formulas()->Localizar(2));
    EXPECT_TRUE(w->Soltar(*w->DatosDeArrastre(true), 5));
    EXPECT_EQ(Valor("SELECT NombreFormula FROM Asignacion WHERE Dia = 0 AND Hora = 5").toString(),
              "Noche");
    EXPECT_TRUE(
        Actividad().contains("Asignar formula Noche a asignación  semanal (Lunes) Hora: 5"));

    // A new annual date through its dialog.
    Control<QTabWidget>(w, "pcTipo")->setCurrentIndex(1);
    EXPECT_EQ(Control<QLabel>(w, "lvlAsignacion")->text(), "No seleccionada");
    ConModal(
        [&] {
            w->btnAgregarAnualClick();
            return 0;
        },
        [](QWidget* d) {
            EXPECT_STREQ(d->metaObject()->className(), "TFrmSeleccionarMesDia");
            Control<QComboBox>(d, "edMes")->setCurrentIndex(4);
            Control<QComboBox>(d, "edDia")->setCurrentIndex(17);
            Clic(d, "btnAceptar");
        });
    EXPECT_EQ(Control<QListWidget>(w, "lstAnual")->currentItem()->text(), "Mayo 18");
    EXPECT_EQ(w->Asignaciones()->NumeroDeFilas(), 24);

    // A special date, today at the earliest, through the date dialog.
    Control<QTabWidget>(w, "pcTipo")->setCurrentIndex(2);
    const QDate especial = QDate::currentDate().addDays(10);
    ConModal(
        [&] {
            w->btnAgregarEspecialClick();
            return 0;
        },
        [&](QWidget* d) {
            EXPECT_STREQ(d->metaObject()->className(), "TFrmSeleccionarRangoFechas");
            EXPECT_EQ(d->windowTitle(), "Seleccionar fecha:");
            auto* fecha = Control<QDateEdit>(d, "edfechaInicio");
            EXPECT_EQ(fecha->minimumDate(), QDate::currentDate());
            fecha->setDate(especial);
            Clic(d, "btnAceptar");
        });
    EXPECT_EQ(
        Valor("SELECT COUNT(*) FROM AsignacionesEspeciales WHERE Fecha = " + FechaSQL(especial))
            .toInt(),
        24);
    EXPECT_EQ(w->Asignaciones()->NumeroDeFilas(), 24);

    // "Editar formula" opens the formula editor on the formula chosen in the list; the list shows
    // the new name.
    ASSERT_TRUE(w->Formulas()->Localizar(1));
    ConModal(
        [&] {
            w->findChild<QAction*>("actEditarFormula")->trigger();
            return 0;
        },
        [](QWidget* f) {
            EXPECT_STREQ(f->metaObject()->className(), "TfrmFormula");
            EXPECT_EQ(f->windowTitle(), "Editando formula...");
            EXPECT_EQ(Control<QLineEdit>(f, "edNombre")->text(), "Hora musical");
            Escribir(f, "edNombre", "Hora larga");
            Clic(f, "btnAceptar");
        });
    EXPECT_EQ(Valor("SELECT nombre FROM Formulas WHERE ID = 1").toString(), "Hora larga");
    EXPECT_EQ(w->Formulas()->IDActual(), 1);
    EXPECT_EQ(w->Formulas()->Texto("Nombre"), "Hora larga");

    // Copy Monday onto Tuesday and Friday.
    Control<QTabWidget>(w, "pcTipo")->setCurrentIndex(0);
    ConModal(
        [&] {
            w->btnCopiarDiaClick();
            return 0;
        },
        [](QWidget* d) {
            auto* dias = Control<QListWidget>(d, "lstSemanal");
            EXPECT_FALSE(dias->item(0)->flags() & Qt::ItemIsEnabled);
            dias->item(1)->setCheckState(Qt::Checked);
            dias->item(4)->setCheckState(Qt::Checked);
            Clic(d, "btnAceptar");
        });
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM Asignacion WHERE ID_Formula = 2 AND Hora = 5").toInt(),
              3);
}

// A priority past what its column holds (0 to 255) cannot be typed: what the editor shows after
// "300" is what the hour keeps, not the column's maximum in its place.
TEST_F(VentanasProgramacionTest, AsignacionPrioridadNoPasaDeLoQueGuardaSuColumna)
{
    auto* w = Hospedar<TfrmAsignacion>();
    ASSERT_EQ(w->Asignaciones()->NumeroDeFilas(), 24);
    auto* prioridad = Control<QSpinBox>(w, "edPrioridad");
    EXPECT_EQ(prioridad->minimum(), 0);
    EXPECT_EQ(prioridad->maximum(), 255);
    ASSERT_TRUE(w->Asignaciones()->Grid()->SeleccionarFilaFuente(3));
    prioridad->setFocus();
    prioridad->selectAll();
    QTest::keyClicks(prioridad, "300");
    QTest::keyClick(prioridad, Qt::Key_Return);
    EXPECT_LE(prioridad->value(), 255);
    EXPECT_EQ(Valor("SELECT Prioridad FROM Asignacion WHERE Dia = 0 AND Hora = 3").toInt(),
              prioridad->value());
}

// The average spot length becomes each spot's time in the day: the dialog takes no more than a
// time column holds (838:59:59).
TEST_F(VentanasProgramacionTest, DuracionDeSpotsNoPasaDeLoQueGuardaSuColumna)
{
    std::unique_ptr<TFrmImportarGuiaComercial> d(
        TFrmBase::Crear<TFrmImportarGuiaComercial>(nullptr));
    QSpinBox* duracion = d->seDuracionPromedioSegundos();
    EXPECT_EQ(duracion->minimum(), 0);
    EXPECT_EQ(duracion->maximum(), 838 * 3600 + 59 * 60 + 59);
}

// A drag carries the formula it started on and the window's own mark: the formula dragged is
// assigned whatever row the list shows at the drop, and a drag of another copy of the program
// (another mark) is refused while it moves and when dropped, changing nothing.
TEST_F(VentanasProgramacionTest, AsignacionSoloTomaSusPropiosArrastres)
{
    auto* w = Hospedar<TfrmAsignacion>();
    Sql("INSERT INTO Formulas (ID, nombre) VALUES (2, 'Noche'), (3, 'Tarde')");
    w->Formulas()->Refrescar();
    ASSERT_EQ(w->Asignaciones()->NumeroDeFilas(), 24);
    const auto formulaDeHora = [this](int hora) {
        return Valor(QStringLiteral("SELECT IFNULL(ID_Formula, 0) FROM Asignacion WHERE Dia = 0 "
                                    "AND Hora = %1")
                         .arg(hora))
            .toInt();
    };
    const int antes = formulaDeHora(7);

    // Dragged on "Noche"; the list moved to "Tarde" before the drop.
    ASSERT_TRUE(w->Formulas()->Localizar(2));
    const std::unique_ptr<QMimeData> propio = w->DatosDeArrastre(true);
    ASSERT_TRUE(w->Formulas()->Localizar(3));
    EXPECT_TRUE(w->Soltar(*propio, 5));
    EXPECT_EQ(formulaDeHora(5), 2);
    EXPECT_EQ(Valor("SELECT NombreFormula FROM Asignacion WHERE Dia = 0 AND Hora = 5").toString(),
              "Noche");

    // The same drag as another copy of the program sends it: its own mark, formula 3.
    QMimeData ajeno;
    for (const QString& formato : propio->formats())
        ajeno.setData(formato, propio->data(formato));
    ajeno.setData("application/x-zel-asignacion-marca", "otra-copia");
    ajeno.setData("application/x-zel-formula", "3");
    ajeno.setText("Tarde");
    EXPECT_FALSE(w->EsArrastrePropio(ajeno));
    EXPECT_FALSE(w->Soltar(ajeno, 7));
    // Through the grid as a drag arrives (enter, move, drop) over hour 7: whether it was taken.
    QWidget* vista = w->Asignaciones()->Grid()->Vista()->viewport();
    const QPoint sobreHora =
        w->Asignaciones()
            ->Grid()
            ->Vista()
            ->visualRect(w->Asignaciones()->Grid()->Modelo()->IndiceDeFilaFuente(7))
            .center();
    const auto arrastrar = [&](const QMimeData& datos) {
        QDragEnterEvent entrar(sobreHora, Qt::CopyAction, &datos, Qt::LeftButton, {});
        QCoreApplication::sendEvent(vista, &entrar);
        QDragMoveEvent mover(sobreHora, Qt::CopyAction, &datos, Qt::LeftButton, {});
        QCoreApplication::sendEvent(vista, &mover);
        if (!entrar.isAccepted() || !mover.isAccepted())
            return false;
        QDropEvent soltar(QPointF(sobreHora), Qt::CopyAction, &datos, Qt::LeftButton, {});
        QCoreApplication::sendEvent(vista, &soltar);
        return soltar.isAccepted();
    };
    EXPECT_FALSE(arrastrar(ajeno));
    EXPECT_EQ(formulaDeHora(7), antes);
    EXPECT_TRUE(Guion().mensajes.empty());
    EXPECT_TRUE(arrastrar(*propio));
    EXPECT_EQ(formulaDeHora(7), 2);
}

namespace {

// Pixels of exactly that colour in the part `r` of the widget as drawn.
int PixelesDeColor(QWidget* w, const QColor& color, QRect r = {})
{
    return ContarPixeles(
        w->grab().toImage(), [&](const QColor& p) { return p.rgb() == color.rgb(); }, r);
}

} // namespace

// The page shown is painted 12639424 (blue-green-red), the page left white; the active tab of
// the hours is drawn 16311249 and that of the formulas 12639424, both with black text, the other
// tabs as the program draws tabs; the date lists take the grids' row font (11 pixels, plain).
TEST_F(VentanasProgramacionTest, AsignacionColoresDePaginasYPestanas)
{
    Sql("INSERT INTO AsignacionesAnuales (Mes, Dia, Hora) VALUES (5, 18, 0), (12, 24, 0), (12, "
        "31, 0)");
    auto* w = Hospedar<TfrmAsignacion>();
    const QColor pagina(192, 220, 192), horas(209, 227, 248), formulas(192, 220, 192);
    auto* tipo = Control<QTabWidget>(w, "pcTipo");
    auto* dias = Control<QTabBar>(w, "cxgAsignacion");
    QCoreApplication::processEvents();

    // The weekdays: the active one only.
    EXPECT_GT(PixelesDeColor(dias, horas, dias->tabRect(dias->currentIndex())), 200);
    EXPECT_EQ(PixelesDeColor(dias, horas, dias->tabRect(3)), 0);
    dias->setCurrentIndex(3);
    QCoreApplication::processEvents();
    EXPECT_GT(PixelesDeColor(dias, horas, dias->tabRect(3)), 200);
    EXPECT_EQ(PixelesDeColor(dias, horas, dias->tabRect(0)), 0);
    // The caption of the set shown, as the active tab of its grid.
    auto* conjunto = Control<QLabel>(w, "lvlAsignacion");
    EXPECT_GT(PixelesDeColor(conjunto, horas), 200);
    EXPECT_EQ(conjunto->palette().color(conjunto->foregroundRole()), QColor(Qt::black));

    // The formulas: "Fórmulas" active, "Comandos" not.
    QTabBar* fuentes = Control<QTabWidget>(w, "cxgFormulas")->tabBar();
    EXPECT_GT(PixelesDeColor(fuentes, formulas, fuentes->tabRect(0)), 200);
    EXPECT_EQ(PixelesDeColor(fuentes, formulas, fuentes->tabRect(1)), 0);

    // The pages: the one entered in its colour, the one left white.
    EXPECT_GT(PixelesDeColor(tipo->widget(0), pagina), 1000);
    tipo->setCurrentIndex(1);
    QCoreApplication::processEvents();
    EXPECT_GT(PixelesDeColor(tipo->widget(1), pagina), 1000);
    EXPECT_EQ(tipo->widget(0)->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(tipo->widget(1)->palette().color(QPalette::Window), pagina);
    CapturarSiSePide(w->window(), "asignacion_pagina_anual");

    for (const char* lista : {"lstAnual", "lstFechas"}) {
        SCOPED_TRACE(lista);
        const QFont f = Control<QListWidget>(w, lista)->font();
        EXPECT_EQ(f.pixelSize(), 11);
        EXPECT_FALSE(f.bold());
        EXPECT_FALSE(f.italic());
    }
}

// On every weekday's tab, a formula dropped on an hour is logged with the weekday as the tab and
// the set's caption show it; the copy dialog lists the weekdays the same way.
TEST_F(VentanasProgramacionTest, AsignacionSemanalNombraElDiaComoSuPestana)
{
    auto* w = Hospedar<TfrmAsignacion>();
    Sql("INSERT INTO Formulas (ID, nombre) VALUES (2, 'Noche')");
    w->Formulas()->Refrescar();
    auto* dias = Control<QTabBar>(w, "cxgAsignacion");
    ASSERT_EQ(dias->count(), 7);
    QStringList pestanas;
    for (int d = 0; d < dias->count(); ++d) {
        dias->setCurrentIndex(d);
        const QString pestana = dias->tabText(d);
        pestanas << pestana;
        EXPECT_EQ(Control<QLabel>(w, "lvlAsignacion")->text(), pestana);
        ASSERT_TRUE(w->Formulas()->Localizar(2));
        EXPECT_TRUE(w->Soltar(*w->DatosDeArrastre(true), 5));
        EXPECT_EQ(Valor(QStringLiteral("SELECT ID_Formula FROM Asignacion WHERE Dia = %1 AND "
                                       "Hora = 5")
                            .arg(d))
                      .toInt(),
                  2);
        EXPECT_EQ(Actividad().last(),
                  "Asignar formula Noche a asignación  semanal (" + pestana + ") Hora: 5");
    }
    EXPECT_EQ(pestanas, (QStringList{"Lunes", "Martes", "Miercoles", "Jueves", "Viernes", "Sabado",
                                     "Domingo"}));
    dias->setCurrentIndex(0);
    ConModal(
        [&] {
            w->btnCopiarDiaClick();
            return 0;
        },
        [&](QWidget* d) {
            auto* lista = Control<QListWidget>(d, "lstSemanal");
            QStringList textos;
            for (int i = 0; i < lista->count(); ++i)
                textos << lista->item(i)->text();
            EXPECT_EQ(textos, pestanas);
            Clic(d, "btnCancelar");
        });
}

// The hours of a set read "00 Hrs." to "23 Hrs." on every page; the formula list's menu
// ("Editar formula", "Asignar formula a todo el día") opens with the Menu key and with
// Shift+F10, and what it offers works from there.
TEST_F(VentanasProgramacionTest, AsignacionHorasConMascaraYMenuDeTeclado)
{
    auto* w = Hospedar<TfrmAsignacion>();
    Sql("INSERT INTO Formulas (ID, nombre) VALUES (2, 'Noche')");
    w->Formulas()->Refrescar();
    const auto horas = [w] {
        TGrid* g = w->Asignaciones()->Grid();
        const QAbstractItemModel* m = g->Vista()->model();
        const int columna = g->ColumnasVisiblesEnOrden().value(0);
        QStringList r{m->headerData(columna, Qt::Horizontal).toString()};
        for (int fila : {0, 5, 23})
            r << m->index(fila, columna).data().toString();
        return r;
    };
    const QStringList esperadas{"Hora", "00 Hrs.", "05 Hrs.", "23 Hrs."};
    EXPECT_EQ(horas(), esperadas);
    Control<QTabWidget>(w, "pcTipo")->setCurrentIndex(2);
    QStringList filas;
    for (int h = 0; h < 24; ++h)
        filas << QStringLiteral("('2030-01-02', %1)").arg(h);
    Sql("INSERT INTO AsignacionesEspeciales (Fecha, Hora) VALUES " + filas.join(','));
    w->CargarAsignacionesEspeciales();
    w->MostrarAsignaciones();
    EXPECT_EQ(horas(), esperadas);
    Control<QTabWidget>(w, "pcTipo")->setCurrentIndex(0);

    QTreeView* formulas = w->Formulas()->Grid()->Vista();
    ASSERT_TRUE(w->Formulas()->Localizar(2));
    formulas->setFocus();
    // What the menu opened by a key offers; the entry named, when given, is chosen.
    const auto menuConTecla = [&](int tecla, Qt::KeyboardModifiers mods, const QString& elegir) {
        QStringList visto;
        QTimer vigia;
        QObject::connect(&vigia, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            vigia.stop();
            QAction* elegida = nullptr;
            for (QAction* a : menu->actions())
                if (a->isVisible() && !a->isSeparator()) {
                    visto << a->text();
                    if (a->text() == elegir)
                        elegida = a;
                }
            if (elegida)
                menu->setActiveAction(elegida);
            QTest::keyClick(menu, elegida ? Qt::Key_Return : Qt::Key_Escape);
        });
        vigia.start(5);
        QTest::keyClick(formulas, Qt::Key(tecla), mods);
        vigia.stop();
        return visto;
    };
    const QStringList ofrecidas{"Editar formula", "Asignar formula a todo el día"};
    EXPECT_EQ(menuConTecla(Qt::Key_Menu, Qt::NoModifier, {}), ofrecidas);
    EXPECT_EQ(menuConTecla(Qt::Key_F10, Qt::ShiftModifier, "Asignar formula a todo el día"),
              ofrecidas);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM Asignacion WHERE Dia = 0 AND ID_Formula = 2").toInt(),
              24);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// The formula list's menu as the platform asks for it: Shift+F10 and the Menu key through the
// window, as a keyboard's keys come, and the keyboard menu request that X sends for the Menu key.
// Each opens the list's menu at the current row, named for a screen reader after the list, with
// the reader on its first entry.
TEST_F(VentanasProgramacionTest, AsignacionMenuDeFormulasComoLoPideLaPlataforma)
{
    auto* w = Hospedar<TfrmAsignacion>();
    MostrarVentana(w->window());
    Sql("INSERT INTO Formulas (ID, nombre) VALUES (2, 'Noche')");
    w->Formulas()->Refrescar();
    QTreeView* formulas = w->Formulas()->Grid()->Vista();
    ASSERT_TRUE(w->Formulas()->Localizar(2));
    formulas->setFocus();
    ASSERT_TRUE(EsperarHasta([formulas] { return QApplication::focusWidget() == formulas; }));
    QWindow* ventana = w->window()->windowHandle();
    ASSERT_NE(ventana, nullptr);
    const struct
    {
        const char* como;
        std::function<void()> pedir;
    } casos[] = {
        {"Shift+F10", [ventana] { QTest::keyClick(ventana, Qt::Key_F10, Qt::ShiftModifier); }},
        {"tecla Menú", [ventana] { QTest::keyClick(ventana, Qt::Key_Menu); }},
        {"pedido de X",
         [ventana] {
             // X's request for the Menu key: at the pointer, which the window passes on to the
             // focused control.
             QContextMenuEvent pedido(QContextMenuEvent::Keyboard, QPoint(1, 1),
                                      ventana->mapToGlobal(QPoint(1, 1)));
             QCoreApplication::sendEvent(ventana, &pedido);
         }},
    };
    for (const auto& caso : casos) {
        // At the row: its height (the menu may be moved sideways to stay on the screen).
        const QPoint fila = formulas->viewport()->mapToGlobal(
            formulas->visualRect(formulas->currentIndex()).center());
        const TMenuVisto menu = MenuAbiertoPor(caso.pedir);
        EXPECT_EQ(menu.objeto, "cxgListaFormulasMenu") << caso.como;
        EXPECT_EQ(menu.nombre, "Fórmulas") << caso.como;
        EXPECT_EQ(menu.rol, QAccessible::PopupMenu) << caso.como;
        EXPECT_EQ(menu.posicion.y(), fila.y()) << caso.como;
        EXPECT_EQ(menu.activa, "Editar formula") << caso.como;
        EXPECT_EQ(menu.entradas, QStringList({"Editar formula", "Asignar formula a todo el día"}))
            << caso.como;
    }
    EXPECT_EQ(QApplication::focusWidget(), formulas);
}

} // namespace
