#include "BaseVariables.h"
#include "EditaProgramacionFrm.h"
#include "FraHistoria.h"
#include "GeneradorAudio.h"
#include "ImportarGuiaComercialFrm.h"
#include "ListaCancionesFrm.h"
#include "ListaComandosFrm.h"
#include "ListaDatos.h"
#include "MainZEL.h"
#include "PastelReloj.h"
#include "PruebasEdicionDia.h"
#include "RealMix2Frm.h"
#include "SelectoresDia.h"
#include "TGrid.h"
#include "TGuardaGlobal.h"
#include "TModeloGrid.h"
#include "TsmDXPlayer.h"
#include "TsmMotorAudio.h"
#include "TsmProgressFrm.h"
#include "UbicacionVentana.h"
#include "ViewDatasetFrm.h"
#include "ZELGuia.h"
#include "ZELUtils.h"
#include "ZelTestEnv.h"
#include "ZelVentanasEstacion.h"
#include "tsmAccesoDesarrollador.h"
#include "tsmDebugUtils.h"
#include "tsmPlatform.h"
#include "tsmRegistro.h"
#include "tsmUtils.h"
#include "tsmUtilsProgress.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyleOptionGroupBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QtMath>

#include <algorithm>

namespace {

TfrmEditaProgramacion* EditorAbierto()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TfrmEditaProgramacion*>(w); f && f->isVisible())
            return f;
    return nullptr;
}

class EditaProgramacionTest : public DiaProgramadoTest<ZelEstacionVentanasTest>
{
protected:
    void SetUp() override
    {
        DiaProgramadoTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        anteriores = SelectoresEdicionDia();
    }
    void TearDown() override
    {
        SelectoresEdicionDia() = anteriores;
        VentanasSubsistemas().EditarDia = nullptr;
        DiaProgramadoTest::TearDown();
    }

    // The guide of the day as text: key lines under an hour line.
    QString ExportarGuia()
    {
        const QString carpeta = CarpetaPruebas() + "/" + NombreBD() + "/Guias";
        QDir().mkpath(carpeta);
        const QString host = "CABINA" + NombreBD().right(6).toUpper();
        QFile ini(ObtenerArchivoINI());
        EXPECT_TRUE(ini.open(QIODevice::Append));
        ini.write("\n[RECURSOS]\n\\\\" + host.toUtf8() + "\\Guias=" + carpeta.toUtf8() + "\n");
        ini.close();
        Sql("UPDATE configuracion SET RutaGuia = '\\\\\\\\" + host +
            "\\\\Guias\\\\', RutaGuiaRespaldo = '', NombreArchivo = 'PRB_%FECHA%', Extension = "
            "'ks1', EscaparXML = 0, CodificarUTF8 = 0, FormatoHora = 'HH:nn', "
            "CharPrincipioGuia = '', CharAntesHora = ';%HORA%', CharClave = '%EVENTO%', "
            "CharComerciales = '%EVENTO%', CharDespuesHora = '', CharFinalGuia = ''");
        TGuiaDiaria::TContexto c;
        c.Conexion = Coneccion();
        c.Siglas = "PRB";
        c.Trabajo.progreso = nullptr;
        c.Trabajo.registrarActividad = [](const QString&, const QString&, qint64) {};
        TGuiaDiaria guia(c);
        guia.Generar(0, kDia);
        QFile f(guia.NombreArchivo(kDia));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << guia.NombreArchivo(kDia).toStdString();
        return QString::fromLatin1(f.readAll());
    }

    std::unique_ptr<TfrmEditaProgramacion> Editor()
    {
        std::unique_ptr<TfrmEditaProgramacion> f(TFrmBase::Crear<TfrmEditaProgramacion>(nullptr));
        f->EditarFecha(kDia);
        MostrarVentana(f.get());
        return f;
    }
    // The editor with the panes of a row shown.
    std::unique_ptr<TfrmEditaProgramacion> EditorEn(const QString& clave)
    {
        auto f = Editor();
        f->Lista()->Localizar(int(Id(clave)));
        f->ActualizarDetalles();
        return f;
    }
    // Closes the editor, answering Yes to the cancel question.
    void CerrarCancelando(TfrmEditaProgramacion* f)
    {
        Guion().respuestas = {mrYes};
        f->close();
    }
    // Runs an action of the editor whose chooser opens modally; `accion` answers it.
    static void ConElegido(TfrmEditaProgramacion* f, const char* accion,
                           const std::function<void(QWidget*)>& elegir)
    {
        ConModal(
            [&] {
                f->findChild<QAction*>(QLatin1String(accion))->trigger();
                return 0;
            },
            elegir, 20000);
    }
    // The group row of an hour and a column's text in it.
    static QString TextoDeGrupo(TfrmEditaProgramacion* f, int grupo, const QString& campo)
    {
        TGrid* g = f->Lista()->Grid();
        return g->Modelo()->index(grupo, g->ColumnaDeCampo(campo)).data().toString();
    }

    TSelectoresEdicionDia anteriores;
};

// From the scheduling window's hook: the day opened, a song changed, a commercial log merged,
// accepted; the guide written again carries both.
TEST_F(EditaProgramacionTest, CambiarCancionMezclarCortesAceptarYExportarLaGuia)
{
    QTemporaryDir d;
    const QString ks2 = d.filePath("cortes.ks2");
    {
        QFile f(ks2);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(";10:05\nSPOT1,00:00:30\nSPOT2\n;11:01\nSPOT3\n");
    }
    VentanasSubsistemas().EditarDia = [](QWidget* padre, const QDate& fecha) {
        return TfrmEditaProgramacion::Editar(padre, fecha);
    };
    SelectoresEdicionDia().cancion = [this](QWidget*, const TFilaDia* f, const QDate& dia) {
        EXPECT_EQ(dia, kDia);
        EXPECT_TRUE(f && f->Titulo == "Luna");
        return cancion["Nube"];
    };
    SelectoresEdicionDia().guiaComercial = [ks2](QWidget*, TOpcionesGuiaComercial& o) {
        o.Archivo = ks2;
        return true;
    };
    QStringList visto;
    QTimer::singleShot(0, [&] {
        TfrmEditaProgramacion* f = EditorAbierto();
        if (!f) {
            ADD_FAILURE() << "sin editor";
            return;
        }
        visto << f->windowTitle() << QString::number(f->Lista()->NumeroDeFilas());
        CapturarSiSePide(f, "1-dia-abierto");
        f->Lista()->Localizar(int(Id("Luna")));
        f->findChild<QAction*>("actCambiarCancion")->trigger();
        visto << f->Lista()->Texto("Titulo") + " " + f->Lista()->Texto("AlAire");
        CapturarSiSePide(f, "2-cancion-cambiada");
        f->findChild<QAction*>("actImportarGuiaComercial")->trigger();
        visto << QString::number(f->Lista()->NumeroDeFilas());
        CapturarSiSePide(f, "3-cortes-mezclados");
        f->findChild<QAction*>("actAceptar")->trigger();
    });
    ASSERT_TRUE(VentanasSubsistemas().EditarDia(nullptr, kDia));
    EXPECT_EQ(visto, QStringList({"PRB - Editando la programación del dia: 09/03/2026", "6",
                                  "Nube 10:03:00", "10"}));
    EXPECT_EQ(Dia(),
              QStringList({"10/100 Sol 10:00:00", "10/200 Nube 10:03:00",
                           "10/300 ;CORTE DE LAS 10:05 10:06:10 L1", "10/400 SPOT1 10:06:10 L1",
                           "10/500 SPOT2 10:06:40 L1", "10/600 Mar 10:07:10",
                           "11/100 ;CORTE DE LAS 11:01 11:00:00 L2", "11/200 SPOT3 11:00:00 L2",
                           "11/300 Rio 11:00:30", "11/400 Roca 11:03:00"}));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ProcesosBloqueados").toInt(), 0);
    const QString guia = ExportarGuia();
    EXPECT_TRUE(guia.contains("Nube")) << guia.toStdString();
    EXPECT_FALSE(guia.contains("Luna")) << guia.toStdString();
    EXPECT_TRUE(guia.contains("SPOT3")) << guia.toStdString();
    const QString carpeta = qEnvironmentVariable("ZEL_CAPTURAS");
    if (!carpeta.isEmpty()) {
        QFile f(carpeta + "/4-guia.txt");
        if (f.open(QIODevice::WriteOnly))
            f.write(guia.toUtf8());
    }
}

// The window's actions as the user meets them: each one's name, caption and shortcut in the order
// they are made, the grid's pop-up menu, the bottom strip, and which are offered on a song's row
// and on a command's row.
TEST_F(EditaProgramacionTest, AccionesMenuYTiraDeBotones)
{
    auto f = Editor();
    QStringList acciones;
    for (QAction* a : f->actions())
        if (!a->objectName().isEmpty())
            acciones << a->objectName() + "|" + a->text() + "|" +
                            a->shortcut().toString(QKeySequence::PortableText) +
                            (a->isCheckable() ? (a->isChecked() ? "|marcada" : "|sin marcar") : "");
    EXPECT_EQ(acciones,
              QStringList({"actAceptar|Aceptar|",
                           "actCancelar|Cancelar|",
                           "actCambiarCancion|Cambiar canción|C",
                           "actInsertarCancion|Insertar canción|I",
                           "actInsertarComandoPersonalizado|Insertar comando personalizado|T",
                           "actInsertarKestro|Insertar audio de Kestro|",
                           "actInsertarComando|Insertar comando de Kestro|",
                           "actIntercambiar|Intercambiar canción (K)|K",
                           "actQuitar|Quitar|Del",
                           "actCopyRecord|Copiar evento actual|Ctrl+C",
                           "actCutRecord|Cortar evento actual|Ctrl+X",
                           "actPasteRecord|Pegar evento copiado|Ctrl+V",
                           "actLigarBloque|Ligar bloque|",
                           "actDesligarBloque|Desligar bloque|",
                           "actIrAPisadorHuerfano|Ir a siguiente pisador huérfano|",
                           "actEditarMezcla|Editar mezcla con audios siguientes|",
                           "actImportarGuiaComercial|Importar guia comercial|",
                           "actEliminarComerciales|Eliminar comerciales de la programación|",
                           "actReemplazarCortes|Reemplazar cortes por comando|",
                           "actReproducir|Reproducir|",
                           "actActualizarHistoria|Actualizar historia|H",
                           "actDesplegarDetalles|Desplegar detalles|D",
                           "actColorCategoria|Color en categorias||marcada",
                           "actColorCodigoSonoro|Color en códigos sonoros||marcada",
                           "actColorEvento|Color en eventos||marcada",
                           "actExpandir|Expandir todo|Num++",
                           "actContraer|Contraer todo|Num+-",
                           "actAjustarColumnas|Ajustar  ancho de columnas|",
                           "actRestaurarColumnas|Restaurar columnas|"}));
    QStringList menu;
    for (QAction* a : f->Lista()->Menu()->actions())
        menu << a->objectName();
    EXPECT_EQ(menu.join(' '),
              "actCambiarCancion actInsertarCancion actInsertarComandoPersonalizado "
              "actInsertarKestro actInsertarComando actIntercambiar actQuitar actCopyRecord "
              "actCutRecord actPasteRecord actLigarBloque actDesligarBloque actIrAPisadorHuerfano "
              "actEditarMezcla actImportarGuiaComercial actEliminarComerciales actReemplazarCortes "
              "actReproducir actActualizarHistoria actDesplegarDetalles actColorCategoria "
              "actColorCodigoSonoro actColorEvento actExpandir actContraer actAjustarColumnas "
              "actRestaurarColumnas");
    EXPECT_EQ(TiraDeLaVentana(f.get()), QStringList({"|", "|", "btnAceptar", "btnCancelar"}));
    // The actions a row refuses stay in place, disabled.
    const auto desactivadas = [&](const QString& clave) {
        f->Lista()->Localizar(int(Id(clave)));
        f->Lista()->ActualizarAcciones();
        QStringList r;
        for (QAction* a : f->actions())
            if (!a->objectName().isEmpty() && (!a->isEnabled() || !a->isVisible()))
                r << a->objectName() + (a->isVisible() ? "" : " oculta");
        return r;
    };
    EXPECT_EQ(desactivadas("Sol"), QStringList({"actLigarBloque", "actDesligarBloque"}));
    EXPECT_EQ(desactivadas("@COMERCIALES"),
              QStringList({"actCambiarCancion", "actLigarBloque", "actDesligarBloque",
                           "actReproducir", "actDesplegarDetalles"}));
    CerrarCancelando(f.get());
}

// Cancelling from the window asks, restores the day and frees its lock.
TEST_F(EditaProgramacionTest, CancelarDesdeLaVentanaDevuelveElDia)
{
    std::unique_ptr<TfrmEditaProgramacion> f(TFrmBase::Crear<TfrmEditaProgramacion>(nullptr));
    f->EditarFecha(kDia);
    f->show();
    f->Lista()->Localizar(int(Id("Rio")));
    Guion().respuestas = {mrYes, mrYes};
    f->findChild<QAction*>("actQuitar")->trigger();
    EXPECT_EQ(f->Lista()->NumeroDeFilas(), 5);
    f->findChild<QAction*>("actCancelar")->trigger();
    EXPECT_EQ(Instantanea(), antes);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ProcesosBloqueados").toInt(), 0);
}

// The program's choosers from the editor: a song changed through the song list, a command and
// a text inserted, a transition opened and accepted.
TEST_F(EditaProgramacionTest, ElegidosConLasVentanasDelPrograma)
{
    TMotorAudio::Instancia().EstablecerModoManual(true);
    QTemporaryDir d;
    for (const char* titulo : {"Rio", "Roca"}) {
        const QString ruta = d.filePath(QString::fromLatin1(titulo) + ".wav");
        ASSERT_TRUE(GenerarAudio(ruta, Tono(9, 1), 1));
        Sql(QStringLiteral("INSERT INTO audioarchivos (ID_Audio, Archivo, Duracion, Cue, Wave) "
                           "VALUES (%1, '%2', 10, 1, '10,20000,10')")
                .arg(cancion[titulo])
                .arg(ruta));
    }
    Sql("INSERT INTO textos (texto, Duracion) VALUES ('Bienvenida', 12.5)");
    InstalarSelectoresEdicionDia();
    auto f = Editor();

    f->Lista()->Localizar(int(Id("Luna")));
    ConElegido(f.get(), "actCambiarCancion", [&](QWidget* w) {
        auto* lista = qobject_cast<TfrmListaCanciones*>(w);
        ASSERT_NE(lista, nullptr);
        EXPECT_EQ(lista->windowTitle(), "Seleccione la canción");
        lista->cmbFiltro()->setCurrentIndex(0);
        emit lista->cmbFiltro()->activated(0);
        ASSERT_TRUE(lista->Lista()->Localizar(cancion["Nube"]));
        EXPECT_EQ(FilasMostradas(lista->Lista()->Grid()->Vista(), {"Título", "Intérprete"}),
                  (QStringList{"Sol|Alma", "Luna|Bruno", "Mar|Coro", "Rio|Delta", "Roca|Eco",
                               "Nube|Alma"}));
        CapturarSiSePide(w, "5-elegir-cancion");
        Clic(w, "btnAceptar");
    });
    f->Lista()->Localizar(int(Id("Mar")));
    ConElegido(f.get(), "actInsertarComando", [](QWidget* w) {
        auto* comandos = qobject_cast<TfrmListaComandos*>(w);
        ASSERT_NE(comandos, nullptr);
        EXPECT_EQ(comandos->windowTitle(), "Insertar comando");
        comandos->cboComando()->setEditText("@STOP");
        Clic(w, "btnAceptar");
    });
    f->Lista()->Localizar(int(Id("Mar")));
    ConElegido(f.get(), "actInsertarComandoPersonalizado", [](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "Insertar comando personalizado");
        Clic(w, "btnAceptar");
    });
    f->Lista()->Localizar(int(Id("Rio")));
    ConElegido(f.get(), "actEditarMezcla", [](QWidget* w) {
        auto* mezcla = qobject_cast<TfrmRealMix2*>(w);
        ASSERT_NE(mezcla, nullptr);
        Clic(mezcla->Elemento(1)->chkPisador());
        CapturarSiSePide(w, "6-mezcla");
        Clic(w, "btnAceptar");
    });
    CapturarSiSePide(f.get(), "7-editor-con-elegidos");
    EXPECT_EQ(Dia(), QStringList({"10/100 Sol 10:00:00", "10/200 Nube 10:03:00",
                                  "10/300 @COMERCIALES 10:06:10", "10/400 @STOP 10:06:10",
                                  "10/500 Bienvenida 10:06:10", "10/600 Mar 10:06:22",
                                  "11/100 Rio 11:00:00 L1", "11/200 Roca 11:00:00 L1"}));
    EXPECT_EQ(Valor("SELECT CONCAT(Ligado, '|', EsPisador) FROM programaciones WHERE Clave = "
                    "'Roca'")
                  .toString(),
              "1|1");
    EXPECT_EQ(Valor("SELECT CONCAT(tabla, '|', TextoComando, '|', Duracion) FROM programaciones "
                    "WHERE Clave = 'Bienvenida'")
                  .toString()
                  .left(32),
              "Textos|INSERCION MANUAL|00:00:12");
    CerrarCancelando(f.get());
    EsperarHilosDeAnalisis(10000);
    TMotorAudio::Instancia().Finalizar();
    TMotorAudio::Instancia().EstablecerModoManual(false);
}

// The insertion chooser is made once per editor and kept: the second insertion finds it as the
// first left it (same window, same focused song); changing a song uses a chooser of its own.
// The kept chooser goes with the editor.
TEST_F(EditaProgramacionTest, ElegidorDeInsercionSeConserva)
{
    InstalarSelectoresEdicionDia();
    auto f = Editor();
    QPointer<TfrmListaCanciones> guardado;
    f->Lista()->Localizar(int(Id("Mar")));
    ConElegido(f.get(), "actInsertarCancion", [&](QWidget* w) {
        guardado = qobject_cast<TfrmListaCanciones*>(w);
        ASSERT_FALSE(guardado.isNull());
        EXPECT_EQ(w->windowTitle(), "Insertar canción");
        EXPECT_FALSE(guardado->cmbFiltro()->isVisible());
        ASSERT_TRUE(guardado->Lista()->Localizar(cancion["Nube"]));
        Clic(w, "btnAceptar");
    });
    ASSERT_FALSE(guardado.isNull());
    f->Lista()->Localizar(int(Id("Luna")));
    ConElegido(f.get(), "actCambiarCancion", [&](QWidget* w) {
        EXPECT_NE(w, guardado.data());
        EXPECT_EQ(w->windowTitle(), "Seleccione la canción");
        Clic(w, "btnCancelar");
    });
    f->Lista()->Localizar(int(Id("Rio")));
    ConElegido(f.get(), "actInsertarCancion", [&](QWidget* w) {
        EXPECT_EQ(w, guardado.data());
        auto* lista = qobject_cast<TfrmListaCanciones*>(w);
        ASSERT_NE(lista, nullptr);
        EXPECT_EQ(lista->Lista()->IDActual(), cancion["Nube"]);
        EXPECT_EQ(FilasMostradas(lista->Lista()->Grid()->Vista(), {"Título", "Intérprete"}),
                  (QStringList{"Sol|Alma", "Luna|Bruno", "Mar|Coro", "Rio|Delta", "Roca|Eco",
                               "Nube|Alma"}));
        CapturarSiSePide(w, "12-insercion-conservada");
        ASSERT_TRUE(lista->Lista()->Localizar(cancion["Roca"]));
        Clic(w, "btnAceptar");
    });
    EXPECT_EQ(Dia(), QStringList({"10/100 Sol 10:00:00", "10/200 Luna 10:03:00",
                                  "10/300 @COMERCIALES 10:07:00", "10/400 Nube 10:07:00",
                                  "10/500 Mar 10:10:10", "11/100 Roca 11:00:00",
                                  "11/200 Rio 11:03:30", "11/300 Roca 11:06:00"}));
    CerrarCancelando(f.get());
    EXPECT_FALSE(guardado.isNull());
    f.reset();
    EXPECT_TRUE(guardado.isNull());
}

// The panes follow the focused row: its history, the jump labels (a click jumps), the hour's
// clock; each hour's group row carries its footer.
TEST_F(EditaProgramacionTest, PanelesSiguenALaFilaYSaltan)
{
    Fila(11, 3, "Nube");
    Sql("INSERT INTO programaciones (fecha, hora, posicion, tabla, Clave, Titulo, Duracion) "
        "VALUES ('2026-03-09', 11, 4, 'audio', '', '', '00:03:00')");
    auto f = EditorEn("Sol");
    const auto texto = [&](const char* nombre) { return f->Salto(nombre)->text(); };
    EXPECT_EQ(texto("lblTituloAntes"), "No hay");
    EXPECT_EQ(texto("lblTituloDespues"), "No hay");
    EXPECT_EQ(texto("lblArtistaAntes"), "No hay");
    EXPECT_EQ(texto("lblArtistaDespues"), "01:06:00");
    EXPECT_EQ(texto("lblNoProgramadoAntes"), "No hay");
    EXPECT_EQ(texto("lblNoProgramadoDespues"), "01:09:10");
    EXPECT_EQ(f->Historia()->Historia().IDCancion(), cancion["Sol"]);
    ASSERT_FALSE(f->pieReloj()->Pastel().isEmpty());
    EXPECT_EQ(f->pieReloj()->Pastel().first().Caption, "Sol - Sol");

    // A click on the label jumps to the row; history and clock follow it.
    QTest::mouseClick(f->Salto("lblArtistaDespues"), Qt::LeftButton);
    EXPECT_EQ(f->Foco(), Id("Nube"));
    EXPECT_EQ(f->Historia()->Historia().IDCancion(), cancion["Nube"]);
    EXPECT_EQ(texto("lblArtistaAntes"), "01:06:00");
    EXPECT_EQ(f->pieReloj()->Pastel().first().Caption, "Rio - Rio");
    CapturarSiSePide(f.get(), "8-paneles-de-la-fila");

    // A double click on an hour of the day's history jumps to the song there sharing the artist.
    TGrid* h = f->Historia()->dbtvHistoria();
    const QModelIndex t10 = h->Vista()->model()->index(0, h->ColumnaDeCampo("T10"));
    ASSERT_GT(t10.data(RolesGrid::Valor).toInt(), 0);
    emit h->Vista()->doubleClicked(t10);
    EXPECT_EQ(f->Foco(), Id("Sol"));

    // A command row: no history, the song labels do not apply.
    f->Lista()->Localizar(int(Id("@COMERCIALES")));
    ASSERT_TRUE(EsperarHasta([&] { return texto("lblTituloAntes") == "No aplica"; }));
    EXPECT_EQ(f->Historia()->qryHistoria()->Active() &&
                  f->Historia()->qryHistoria()->RecordCount() > 0,
              false);

    // The footers: 10:00 holds 620 s, 11:00 holds 150 + 210 + 190 + 180 s.
    EXPECT_EQ(TextoDeGrupo(f.get(), 0, "DuracionAlAire"), "00:10:20 -> Faltante   00:49:40");
    EXPECT_EQ(TextoDeGrupo(f.get(), 1, "DuracionAlAire"), "00:12:10 -> Faltante   00:47:50");
    CerrarCancelando(f.get());
}

// The history pane folds by its title's box: folded it gives its room to the grid and the
// history is not asked for (neither by moving nor by H); unfolded it takes its room back and
// shows the focused row's history at once. A reload keeps it folded.
TEST_F(EditaProgramacionTest, HistoriaPlegableNoSeConsultaPlegada)
{
    auto f = EditorEn("Sol");
    TPanelHistoria* panel = f->pnlHistoria();
    ASSERT_FALSE(panel->Plegado());
    EXPECT_EQ(panel->title(), "Historia");
    EXPECT_EQ(f->Historia()->Historia().IDCancion(), cancion["Sol"]);
    const int altoPanel = panel->height();
    const int altoLista = f->Lista()->height();
    const auto clicEnCasilla = [&] {
        QStyleOptionGroupBox o;
        o.initFrom(panel);
        o.subControls = QStyle::SC_GroupBoxCheckBox | QStyle::SC_GroupBoxLabel;
        o.text = panel->title();
        o.lineWidth = 1;
        o.features = QStyleOptionFrame::None;
        const QRect casilla = panel->style()->subControlRect(QStyle::CC_GroupBox, &o,
                                                             QStyle::SC_GroupBoxCheckBox, panel);
        QTest::mouseClick(panel, Qt::LeftButton, {}, casilla.center());
        QApplication::processEvents();
    };
    clicEnCasilla();
    ASSERT_TRUE(panel->Plegado());
    EXPECT_FALSE(f->Historia()->isVisible());
    EXPECT_LT(panel->height(), altoPanel / 2);
    EXPECT_GT(f->Lista()->height(), altoLista);
    EXPECT_FALSE(f->Historia()->qryHistoria()->Active());

    f->Lista()->Localizar(int(Id("Luna")));
    f->ActualizarDetalles();
    QTest::keyClick(f->Lista()->Grid()->Vista(), Qt::Key_H);
    EXPECT_FALSE(f->Historia()->qryHistoria()->Active());
    EXPECT_EQ(f->Historia()->Historia().IDCancion(), cancion["Sol"]);
    // The other panes still follow the row.
    EXPECT_EQ(f->Salto("lblTituloAntes")->text(), "No hay");

    clicEnCasilla();
    ASSERT_FALSE(panel->Plegado());
    EXPECT_TRUE(f->Historia()->isVisible());
    EXPECT_EQ(panel->height(), altoPanel);
    EXPECT_EQ(f->Lista()->height(), altoLista);
    EXPECT_TRUE(f->Historia()->qryHistoria()->Active());
    EXPECT_EQ(f->Historia()->Historia().IDCancion(), cancion["Luna"]);

    // Folded again, an edit's reload leaves it folded and asks nothing.
    panel->Plegar(true);
    f->RecargarProgramacion(Id("Mar"));
    EXPECT_TRUE(panel->Plegado());
    EXPECT_FALSE(f->Historia()->qryHistoria()->Active());
    CapturarSiSePide(f.get(), "9-historia-plegada");
    CerrarCancelando(f.get());
}

// H shows the history of any row with a performer, a vestidura too (moving onto a vestidura
// leaves its history closed); a playout audio with its performer shows its own; a row without a
// performer shows none. Refreshing the panes shows the busy cursor.
TEST_F(EditaProgramacionTest, HistoriaConHEnCualquierFilaConInterprete)
{
    Sql("UPDATE programaciones SET EsVestidura = 1 WHERE Titulo = 'Mar'");
    Sql("INSERT INTO programaciones (fecha, hora, posicion, tabla, Clave, Titulo, Interpretes, "
        "Duracion, ID_Cancion, ID_EventoFormula) VALUES ('2026-03-09', 11, 3, 'KESTRO', 'K1', "
        "'Cuña', 'Voz', '00:00:30', -2, -2)");
    auto f = EditorEn("Mar");
    QTreeView* vista = f->Lista()->Grid()->Vista();
    const auto activa = [&] { return f->Historia()->qryHistoria()->Active(); };
    EXPECT_FALSE(activa());
    QTest::keyClick(vista, Qt::Key_H);
    EXPECT_TRUE(activa());
    EXPECT_EQ(f->Historia()->Historia().IDCancion(), cancion["Mar"]);
    CapturarSiSePide(f.get(), QStringLiteral("historia_de_vestidura_con_h"));

    f->Lista()->Localizar(int(Id("K1")));
    f->ActualizarDetalles();
    EXPECT_TRUE(activa());
    EXPECT_EQ(f->Historia()->Historia().Clave(), "K1");

    f->Lista()->Localizar(int(Id("@COMERCIALES")));
    f->ActualizarDetalles();
    QTest::keyClick(vista, Qt::Key_H);
    EXPECT_FALSE(activa());

    // The busy cursor while the panes are refreshed, the history folded.
    struct TCursorContado : TCursorEspera
    {
        int puestos = 0;
        void Poner() override { ++puestos; }
        void Restaurar() override {}
    } cursor;
    const TGuardaGlobal<TCursorEspera*> cursorEspera(&EstablecerCursorEspera, &cursor);
    f->pnlHistoria()->Plegar(true);
    f->Lista()->Localizar(int(Id("Sol")));
    cursor.puestos = 0;
    f->ActualizarDetalles();
    EXPECT_EQ(cursor.puestos, 1);
    EXPECT_EQ(ContadorCursorEspera(), 0);
    CerrarCancelando(f.get());
}

// Opening the day and reading it again run with the busy cursor: it is on while the day's rows
// are read, and off afterwards.
TEST_F(EditaProgramacionTest, AbrirYRecargarElDiaConElCursorOcupado)
{
    std::unique_ptr<TfrmEditaProgramacion> f(TFrmBase::Crear<TfrmEditaProgramacion>(nullptr));
    QList<int> cursor; // the busy cursor's nesting each time the grid's rows are read
    QObject::connect(f->Lista()->Consulta(), &TDataSet::Abierto,
                     [&] { cursor << ContadorCursorEspera(); });
    f->EditarFecha(kDia);
    ASSERT_FALSE(cursor.isEmpty());
    EXPECT_GT(cursor.first(), 0) << "al abrir el día";
    EXPECT_EQ(ContadorCursorEspera(), 0);
    MostrarVentana(f.get());
    cursor.clear();
    f->RecargarProgramacion(Id("Rio"));
    ASSERT_FALSE(cursor.isEmpty());
    EXPECT_GT(cursor.first(), 0) << "al recargar el día";
    EXPECT_EQ(ContadorCursorEspera(), 0);
    EXPECT_EQ(f->Foco(), Id("Rio"));
    CerrarCancelando(f.get());
}

// The panes that follow the focused row cannot be read (the table is gone): the failure is shown
// and the editor stays as it was.
TEST_F(EditaProgramacionTest, PanelesQueNoSePuedenLeerSeDicenYElEditorSigue)
{
    auto f = EditorEn("Sol");
    Sql("RENAME TABLE programaciones TO programaciones_fuera");
    auto devolver =
        qScopeGuard([this] { Sql("RENAME TABLE programaciones_fuera TO programaciones"); });
    Guion().mensajes.clear();
    auto* temporizador = f->findChild<QTimer*>(QStringLiteral("tmrHistoria"));
    ASSERT_NE(temporizador, nullptr);
    temporizador->start(0);
    ASSERT_TRUE(EsperarHasta([this] { return !Guion().mensajes.empty(); }));
    EXPECT_EQ(Guion().mensajes[0].tipo, TTipoMensaje::Error);
    EXPECT_TRUE(f->isVisible());
    Sql("RENAME TABLE programaciones_fuera TO programaciones");
    devolver.dismiss();
    CerrarCancelando(f.get());
}

// A jump that cannot be read (the table gone) is shown and the editor goes on: the label that jumps
// to a row, the double click on an hour of the history (the focused row stays).
TEST_F(EditaProgramacionTest, SaltosQueNoSePuedenLeerSeDicenYElEditorSigue)
{
    Fila(11, 3, "Nube");
    auto f = EditorEn("Sol");
    TGrid* h = f->Historia()->dbtvHistoria();
    const QModelIndex t10 = h->Vista()->model()->index(0, h->ColumnaDeCampo("T10"));
    ASSERT_GT(t10.data(RolesGrid::Valor).toInt(), 0);
    ASSERT_NE(f->Salto("lblArtistaDespues")->property("salto").toLongLong(), 0);
    struct Caso
    {
        const char* tabla;
        std::function<void()> saltar;
        bool quedaEnLaFila;
    };
    const Caso casos[] = {
        {"AudioArtistas", [&] { emit h->Vista()->doubleClicked(t10); }, true},
        {"programaciones",
         [&] { QTest::mouseClick(f->Salto("lblArtistaDespues"), Qt::LeftButton); }, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tabla);
        const QString tabla = QString::fromLatin1(c.tabla);
        Sql("RENAME TABLE " + tabla + " TO " + tabla + "_fuera");
        auto devolver = qScopeGuard([&] { Sql("RENAME TABLE " + tabla + "_fuera TO " + tabla); });
        Guion().mensajes.clear();
        c.saltar();
        ASSERT_EQ(Guion().mensajes.size(), 1u);
        EXPECT_EQ(Guion().mensajes[0].tipo, TTipoMensaje::Error);
        EXPECT_TRUE(f->isVisible());
        if (c.quedaEnLaFila) {
            EXPECT_EQ(f->Foco(), Id("Sol"));
        }
    }
    CerrarCancelando(f.get());
}

// An edit whose statement and reload both fail (the table is gone) is shown; once the table is
// back the panes follow the focused row again.
TEST_F(EditaProgramacionTest, TrasUnaRecargaFallidaLosPanelesSiguenALaFila)
{
    auto f = EditorEn("Sol");
    auto* temporizador = f->findChild<QTimer*>(QStringLiteral("tmrHistoria"));
    ASSERT_NE(temporizador, nullptr);
    Sql("RENAME TABLE programaciones TO programaciones_fuera");
    auto devolver =
        qScopeGuard([this] { Sql("RENAME TABLE programaciones_fuera TO programaciones"); });
    Guion().mensajes.clear();
    Guion().respuestas = {mrYes};
    f->findChild<QAction*>("actQuitar")->trigger();
    EXPECT_FALSE(Guion().mensajes.empty());
    EXPECT_TRUE(f->isVisible());
    Sql("RENAME TABLE programaciones_fuera TO programaciones");
    devolver.dismiss();
    temporizador->stop();
    f->Lista()->Localizar(int(Id("Rio")));
    EXPECT_TRUE(temporizador->isActive());
    CerrarCancelando(f.get());
}

// The grid's layout is stored at close and comes back, still grouped by hour in the day's order;
// "Ajustar  ancho de columnas" fits the columns to their texts; "Restaurar columnas" (after its
// question) erases the stored layout, stores nothing at close and leaves through the cancel
// question, which gives the day back.
TEST_F(EditaProgramacionTest, ColumnasGuardadasAjustadasYRestauradas)
{
    const auto llave = [](TfrmEditaProgramacion* f) {
        QString nombre;
        f->ObtenerNombreDeVista(f->Lista()->Grid(), f->Lista()->Grid(), nombre);
        EXPECT_TRUE(nombre.endsWith("dbtvProgramacion")) << nombre.toStdString();
        return ObtenerLlaveConfVisualDe("TfrmEditaProgramacion") + "\\" + nombre;
    };
    const auto ancho = [](TfrmEditaProgramacion* f, const char* campo) {
        TGrid* g = f->Lista()->Grid();
        return g->Vista()->header()->sectionSize(g->ColumnaDeCampo(campo));
    };
    // Two hour groups, the rows of each in position order.
    const auto agrupadoEnOrden = [](TfrmEditaProgramacion* f) {
        const QAbstractItemModel* m = f->Lista()->Grid()->Vista()->model();
        const int clave = f->Lista()->Grid()->ColumnaDeCampo("Clave");
        QStringList r;
        for (int g = 0; g < m->rowCount(); ++g) {
            QStringList claves;
            const QModelIndex grupo = m->index(g, 0);
            for (int i = 0; i < m->rowCount(grupo); ++i)
                claves << m->index(i, clave, grupo).data().toString();
            r << claves.join(' ');
        }
        return r;
    };
    const QStringList kGrupos = {"Sol Luna @COMERCIALES Mar", "Rio Roca"};
    // Without a stored layout the columns open fitted to the day (the design gives 170).
    const auto ajustado = [&](TfrmEditaProgramacion* f) {
        EXPECT_TRUE(EsperarHasta([&] { return ancho(f, "Titulo") != 170; }));
        return ancho(f, "Titulo");
    };
    int alAbrir = 0;
    {
        auto f = Editor();
        EXPECT_EQ(agrupadoEnOrden(f.get()), kGrupos);
        alAbrir = ajustado(f.get());
        EXPECT_GE(
            alAbrir,
            QFontMetrics(f->Lista()->Grid()->Vista()->font()).horizontalAdvance("@COMERCIALES"));
        TGrid* g = f->Lista()->Grid();
        // A header click does not sort the day: it stays in air order.
        QHeaderView* encabezado = g->Vista()->header();
        const int titulo = g->ColumnaDeCampo("Titulo");
        QTest::mouseClick(
            encabezado->viewport(), Qt::LeftButton, {},
            QPoint(encabezado->sectionViewportPosition(titulo) + 20, encabezado->height() / 2));
        EXPECT_EQ(agrupadoEnOrden(f.get()), kGrupos);
        g->Vista()->header()->resizeSection(g->ColumnaDeCampo("Titulo"), 333);
        g->Vista()->header()->moveSection(
            g->Vista()->header()->visualIndex(g->ColumnaDeCampo("Interprete")), 2);
        CerrarCancelando(f.get());
        EXPECT_TRUE(TRegistro(llave(f.get())).ExisteLlave());
    }
    {
        auto f = Editor();
        TGrid* g = f->Lista()->Grid();
        EXPECT_EQ(ancho(f.get(), "Titulo"), 333);
        EXPECT_EQ(g->Vista()->header()->visualIndex(g->ColumnaDeCampo("Interprete")), 2);
        EXPECT_EQ(agrupadoEnOrden(f.get()), kGrupos);

        QAction* ajustar = f->findChild<QAction*>("actAjustarColumnas");
        ASSERT_NE(ajustar, nullptr);
        EXPECT_EQ(ajustar->text(), "Ajustar  ancho de columnas");
        ajustar->trigger();
        CapturarSiSePide(f.get(), "10-columnas-ajustadas");
        if (!qEnvironmentVariableIsEmpty("ZEL_CAPTURAS")) {
            f->Lista()->Menu()->popup(f->mapToGlobal(QPoint(400, 200)));
            CapturarSiSePide(f->Lista()->Menu(), "10-menu-de-la-lista");
            f->Lista()->Menu()->hide();
        }
        const QFontMetrics fm(g->Vista()->font());
        EXPECT_LT(ancho(f.get(), "Titulo"), 333);
        EXPECT_GE(ancho(f.get(), "Titulo"), fm.horizontalAdvance("@COMERCIALES"));
        EXPECT_GE(ancho(f.get(), "Clave"), fm.horizontalAdvance("@COMERCIALES"));

        // Answered No, nothing happens.
        QAction* restaurar = f->findChild<QAction*>("actRestaurarColumnas");
        ASSERT_NE(restaurar, nullptr);
        EXPECT_EQ(restaurar->text(), "Restaurar columnas");
        Guion().mensajes.clear();
        Guion().respuestas = {mrNo};
        restaurar->trigger();
        EXPECT_TRUE(f->isVisible());
        EXPECT_TRUE(TRegistro(llave(f.get())).ExisteLlave());
        ASSERT_EQ(Guion().mensajes.size(), 1u);
        EXPECT_EQ(Guion().mensajes[0].texto, "Esta operación cancelará los cambios realizados.\r\n"
                                             "¿está seguro de querer realizarla?");
        EXPECT_EQ(Guion().mensajes[0].tipo, TTipoMensaje::Advertencia);

        // Yes, then No to the cancel question: the window stays, the layout is the designed one.
        f->Lista()->Localizar(int(Id("Rio")));
        Guion().respuestas = {mrYes};
        f->findChild<QAction*>("actQuitar")->trigger();
        Guion().respuestas = {mrYes, mrNo};
        restaurar->trigger();
        EXPECT_TRUE(f->isVisible());
        EXPECT_FALSE(TRegistro(llave(f.get())).ExisteLlave());
        EXPECT_EQ(ancho(f.get(), "Titulo"), 170);
        EXPECT_EQ(agrupadoEnOrden(f.get()), QStringList({"Sol Luna @COMERCIALES Mar", "Roca"}));

        // Yes again, and Yes to the cancel question: the day comes back, nothing is stored.
        g->Vista()->header()->resizeSection(g->ColumnaDeCampo("Titulo"), 250);
        Guion().respuestas = {mrYes, mrYes};
        restaurar->trigger();
        EXPECT_FALSE(f->isVisible());
        EXPECT_EQ(f->result(), mrCancel);
        EXPECT_EQ(Instantanea(), antes);
        EXPECT_FALSE(TRegistro(llave(f.get())).ExisteLlave());
        EXPECT_TRUE(Guion().respuestas.empty());
    }
    GuardarUbicacionVentana({}); // the designed size again
    auto f = Editor();
    EXPECT_EQ(ajustado(f.get()), alAbrir);
    EXPECT_EQ(agrupadoEnOrden(f.get()), kGrupos);
    CerrarCancelando(f.get());
}

// Over the hour's clock the caption panel names the segment under the mouse, and nothing off
// the segments; with the mouse resting there, moving to another hour's row names that hour's
// segment.
TEST_F(EditaProgramacionTest, RelojNombraElSegmentoBajoElRaton)
{
    auto f = EditorEn("Sol");
    TPastelReloj* reloj = f->pieReloj();
    // A point of the pie for each caption, walking a circle around its centre.
    const auto puntoDe = [&](const QString& caption) {
        const QPointF c = QRectF(reloj->rect()).center();
        const double r = std::min(reloj->width(), reloj->height()) / 4.0;
        for (int grado = 0; grado < 360; ++grado) {
            const double a = qDegreesToRadians(grado + 0.5);
            const QPoint p(qRound(c.x() + r * std::sin(a)), qRound(c.y() - r * std::cos(a)));
            if (reloj->CaptionEn(p) == caption)
                return p;
        }
        ADD_FAILURE() << "sin segmento " << caption.toStdString();
        return QPoint();
    };
    const auto mover = [&](const QPoint& p) {
        QMouseEvent e(QEvent::MouseMove, p, reloj->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(reloj, &e);
    };
    QLabel* caption = f->pnlRelojCaption();
    EXPECT_EQ(caption->text(), "");
    mover(puntoDe("Luna - Luna"));
    EXPECT_EQ(caption->text(), "Luna - Luna");
    CapturarSiSePide(f.get(), "11-reloj-bajo-el-raton");
    mover(puntoDe("No programado"));
    EXPECT_EQ(caption->text(), "No programado");
    mover(QPoint(1, 1)); // a corner, off the pie
    EXPECT_EQ(caption->text(), "");
    const QPoint sol = puntoDe("Sol - Sol");
    mover(sol);
    EXPECT_EQ(caption->text(), "Sol - Sol");
    // The focus moves to 11:00 while the mouse rests on the clock.
    f->Lista()->Localizar(int(Id("Rio")));
    f->ActualizarDetalles();
    EXPECT_EQ(caption->text(), reloj->CaptionEn(sol));
    EXPECT_EQ(caption->text(), "Rio - Rio");
    QEvent salir(QEvent::Leave);
    QApplication::sendEvent(reloj, &salir);
    EXPECT_EQ(caption->text(), "");
    f->Lista()->Localizar(int(Id("Sol")));
    f->ActualizarDetalles();
    EXPECT_EQ(caption->text(), "");
    CerrarCancelando(f.get());
}

// For the developer, a double click on the button panel shows the dataset viewer on the editor
// (the grid's query with the day's rows): in debug mode at once, otherwise only after the
// developer code. The panel's corner still opens the developer menu.
TEST_F(EditaProgramacionTest, DobleClicDelDesarrolladorMuestraLosDatasets)
{
    UsuarioActual = "qorvu"; // the gate opens only to a logged-in user
    auto f = Editor();
    const QPoint panel(f->pnlBotones()->width() / 2, 20);
    int visores = 0;
    QStringList filas; // the keys of the shown grid query's rows
    const auto enVisor = [&](QWidget* w) {
        auto* visor = qobject_cast<TFrmViewDataset*>(w);
        ASSERT_NE(visor, nullptr);
        ++visores;
        const QList<TDatasetDebug>& datasets = visor->Datasets();
        for (int i = 0; i < datasets.size(); ++i) {
            if (!datasets[i].Nombre.endsWith(".qryProgramacion"))
                continue;
            TDataSet* d = datasets[i].Dataset;
            for (d->First(); !d->Eof(); d->Next())
                filas << d->FieldByName("Clave").AsString();
            visor->MostrarDataset(i);
            EXPECT_EQ(visor->DatasetMostrado(), d);
        }
        CapturarSiSePide(w, "13-visor-de-datasets");
        w->close();
    };
    const auto conVisor = [&] {
        ConModal(
            [&] {
                DobleClic(f->pnlBotones(), panel);
                return 0;
            },
            enVisor);
    };
    // Refused: any viewer that shows up is counted and closed.
    const auto sinVisor = [&] {
        QTimer::singleShot(0, [&] {
            if (QWidget* w = QApplication::activeModalWidget(); qobject_cast<TFrmViewDataset*>(w)) {
                ++visores;
                w->close();
            }
        });
        DobleClic(f->pnlBotones(), panel);
        QApplication::processEvents();
    };
    sinVisor(); // neither debug mode nor a code
    EXPECT_EQ(visores, 0);

    SetDebugMode(true);
    conVisor();
    EXPECT_EQ(visores, 1);
    EXPECT_EQ(filas, QStringList({"Sol", "Luna", "@COMERCIALES", "Mar", "Rio", "Roca"}));
    // The corner opens the developer menu, not the viewer.
    int menus = 0;
    {
        const TGuardaGlobal<TMostrarDebugForm> menu(&EstablecerMostrarDebugForm, [&](QObject* v) {
            EXPECT_EQ(v, f.get());
            ++menus;
            return 0;
        });
        DobleClic(f->pnlBotones(), QPoint(3, 3));
        EXPECT_EQ(menus, 1);
        EXPECT_EQ(visores, 1);
    }

    SetDebugMode(false);
    GuardarCodigoDesarrollador("clave-dev");
    Guion().contrasenas = {"otra"};
    sinVisor();
    EXPECT_EQ(visores, 1);
    Guion().contrasenas = {"clave-dev"};
    conVisor();
    EXPECT_EQ(visores, 2);
    EXPECT_TRUE(Guion().contrasenas.empty());
    EXPECT_TRUE(Guion().mensajes.empty());
    CerrarCancelando(f.get());
    UsuarioActual.clear();
}

// An edit's reload keeps which hours are expanded and the row at the top of the grid.
TEST_F(EditaProgramacionTest, RecargaConservaHorasAbiertasYFilaDeArriba)
{
    for (int i = 1; i <= 60; ++i)
        Sql(QStringLiteral("INSERT INTO programaciones (fecha, hora, posicion, tabla, Clave, "
                           "Titulo, Duracion, ID_Cancion) VALUES ('2026-03-09', 12, %1, 'audio', "
                           "'R%1', 'R%1', '00:00:30', %2)")
                .arg(i)
                .arg(cancion["Sol"]));
    auto f = Editor();
    QTreeView* v = f->Lista()->Grid()->Vista();
    const QAbstractItemModel* m = v->model();
    ASSERT_EQ(m->rowCount(), 3);
    const auto abiertas = [&] {
        QList<bool> r;
        for (int g = 0; g < m->rowCount(); ++g)
            r << v->isExpanded(m->index(g, 0));
        return r;
    };
    const auto claveArriba = [&] {
        const QModelIndex i = v->indexAt(QPoint(1, 1));
        return i.siblingAtColumn(f->Lista()->Grid()->ColumnaDeCampo("Clave")).data().toString();
    };
    EXPECT_EQ(abiertas(), QList<bool>({true, true, true}));
    v->collapse(m->index(1, 0));
    f->Lista()->Localizar(int(Id("R30")));
    v->scrollTo(v->currentIndex().sibling(20 - 1, 0), QAbstractItemView::PositionAtTop);
    ASSERT_EQ(claveArriba(), "R20");
    Guion().respuestas = {mrYes};
    f->findChild<QAction*>("actQuitar")->trigger();
    EXPECT_EQ(f->Foco(), Id("R31"));
    EXPECT_EQ(abiertas(), QList<bool>({true, false, true}));
    EXPECT_EQ(claveArriba(), "R20");
    // The row focused after the reload is shown, in its hour opened.
    f->Lista()->Localizar(int(Id("Luna")));
    Guion().respuestas = {mrYes};
    f->findChild<QAction*>("actQuitar")->trigger();
    EXPECT_EQ(abiertas(), QList<bool>({true, false, true}));
    f->Lista()->Localizar(int(Id("Mar")));
    Guion().respuestas = {mrYes};
    f->findChild<QAction*>("actQuitar")->trigger();
    EXPECT_EQ(f->Foco(), Id("Rio"));
    EXPECT_EQ(abiertas(), QList<bool>({true, true, true}));
    CerrarCancelando(f.get());
}

// "Reproducir" hands the row's key to the audition, on songs only; a command row's song can't be
// changed.
TEST_F(EditaProgramacionTest, ReproducirLaFilaActual)
{
    QStringList oidas;
    const TGuardaGlobal escuchar(VentanasSubsistemas().EscucharClave);
    VentanasSubsistemas().EscucharClave = [&](const QString& clave) { oidas << clave; };
    auto f = Editor();
    QAction* reproducir = f->findChild<QAction*>("actReproducir");
    f->Lista()->Localizar(int(Id("Mar")));
    f->Lista()->ActualizarAcciones();
    EXPECT_TRUE(reproducir->isEnabled());
    reproducir->trigger();
    f->Lista()->Localizar(int(Id("@COMERCIALES")));
    f->Lista()->ActualizarAcciones();
    EXPECT_FALSE(reproducir->isEnabled());
    EXPECT_FALSE(f->findChild<QAction*>("actCambiarCancion")->isEnabled());
    reproducir->trigger();
    EXPECT_EQ(oidas, QStringList({"Mar"}));
    CerrarCancelando(f.get());
}

// The window comes back where it was left (shared with the formula editor), with its colouring
// switches.
TEST_F(EditaProgramacionTest, UbicacionGuardadaYRestaurada)
{
    GuardarUbicacionVentana({QRect(40, 50, 700, 500), false});
    {
        auto f = Editor();
        EXPECT_EQ(f->geometry().size(), QSize(700, 500));
        EXPECT_TRUE(f->Colores().Evento);
        f->findChild<QAction*>("actColorEvento")->trigger();
        f->resize(1000, 700);
        CerrarCancelando(f.get());
    }
    EXPECT_EQ(LeerUbicacionVentana().geometria.size(), QSize(1000, 700));
    // The colouring switches come back as they were left.
    auto f = Editor();
    EXPECT_FALSE(f->Colores().Evento);
    EXPECT_TRUE(f->Colores().Categoria);
    EXPECT_FALSE(f->findChild<QAction*>("actColorEvento")->isChecked());
    CerrarCancelando(f.get());
    // A placement kept on a larger screen, or off this one, opens whole on this screen.
    for (const QRect& guardada : {QRect(40, 50, 3000, 2000), QRect(5000, 4000, 600, 400)}) {
        GuardarUbicacionVentana({guardada, false});
        auto g = Editor();
        const QRect pantalla = g->screen()->availableGeometry();
        EXPECT_TRUE(pantalla.contains(g->geometry()))
            << g->geometry().x() << "," << g->geometry().y() << " " << g->width() << "x"
            << g->height();
        CerrarCancelando(g.get());
    }
}

// Dropping a dragged row moves it (a linked block whole); a refused target changes nothing; a
// drag from elsewhere is ignored.
TEST_F(EditaProgramacionTest, SoltarUnaFilaArrastradaLaMueve)
{
    auto f = Editor();
    QTreeView* vista = f->Lista()->Grid()->Vista();
    const auto punto = [&](const QString& clave) {
        f->Lista()->Localizar(int(Id(clave)));
        const int columna = f->Lista()->Grid()->ColumnaDeCampo("Clave");
        return vista->visualRect(vista->currentIndex().siblingAtColumn(columna)).center();
    };
    const auto soltar = [&](const QString& arrastrada, const QString& destino,
                            const QByteArray& origen) {
        QMimeData datos;
        datos.setData(TfrmEditaProgramacion::TipoArrastre(),
                      origen + ' ' + QByteArray::number(Id(arrastrada)));
        const QPoint p = punto(destino);
        QDragEnterEvent entrar(p, Qt::MoveAction, &datos, Qt::LeftButton, {});
        QApplication::sendEvent(vista->viewport(), &entrar);
        const bool aceptado = entrar.isAccepted();
        QDropEvent soltar(p, Qt::MoveAction, &datos, Qt::LeftButton, {});
        QApplication::sendEvent(vista->viewport(), &soltar);
        return aceptado;
    };
    const QByteArray esta = QByteArray::number(quintptr(f.get()));
    EXPECT_FALSE(soltar("Luna", "Luna", esta));  // onto itself
    EXPECT_FALSE(soltar("Roca", "Sol", "1234")); // another window's row
    EXPECT_EQ(Dia(), kAbierto);
    EXPECT_TRUE(soltar("Roca", "Sol", esta));
    EXPECT_EQ(Dia(), QStringList({"10/100 Roca 10:00:00", "10/200 Sol 10:03:30",
                                  "10/300 Luna 10:06:30", "10/400 @COMERCIALES 10:10:30",
                                  "10/500 Mar 10:10:30", "11/100 Rio 11:00:00"}));
    EXPECT_EQ(f->Foco(), Id("Roca"));
    CerrarCancelando(f.get());
}

// A drag started on a row of a linked block shows the whole block selected while it lasts; an
// unlinked row is dragged alone. Dropped, the moved block is selected again.
TEST_F(EditaProgramacionTest, ArrastrarUnBloqueLoMuestraSeleccionado)
{
    auto f = Editor();
    f->Sesion()->LigarBloque({Id("Sol"), Id("Luna")});
    f->RecargarProgramacion(Id("Mar"));
    QTreeView* vista = f->Lista()->Grid()->Vista();
    const auto punto = [&](const QString& clave) {
        f->Lista()->Localizar(int(Id(clave)));
        const int columna = f->Lista()->Grid()->ColumnaDeCampo("Clave");
        return vista->visualRect(vista->currentIndex().siblingAtColumn(columna)).center();
    };
    const auto seleccion = [&] {
        QList<qint64> r = f->Seleccionados();
        std::sort(r.begin(), r.end());
        return r;
    };
    const auto ids = [this](const QStringList& claves) {
        QList<qint64> r;
        for (const QString& c : claves)
            r << Id(c);
        std::sort(r.begin(), r.end());
        return r;
    };
    const struct
    {
        const char* arrastrada;
        QStringList seleccion;
    } casos[] = {
        {"Luna", {"Sol", "Luna"}},
        {"Sol", {"Sol", "Luna"}},
        {"Mar", {"Mar"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.arrastrada);
        // Press on the row and move: the window's drag starts (the offscreen platform gives it
        // up at once; a real one would hold the mouse until the drop) with the selection it shows.
        const QPoint p = punto(c.arrastrada);
        QMouseEvent presion(QEvent::MouseButtonPress, p, vista->viewport()->mapToGlobal(p),
                            Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(vista->viewport(), &presion);
        const qsizetype arrastres = f->findChildren<QDrag*>().size();
        const QPoint q = p + QPoint(QApplication::startDragDistance() + 5, 0);
        QMouseEvent mover(QEvent::MouseMove, q, vista->viewport()->mapToGlobal(q), Qt::NoButton,
                          Qt::LeftButton, {});
        QApplication::sendEvent(vista->viewport(), &mover);
        ASSERT_EQ(f->findChildren<QDrag*>().size(), arrastres + 1) << "no drag started";
        EXPECT_EQ(seleccion(), ids(c.seleccion));
    }
    // Given up, the drags moved nothing.
    EXPECT_EQ(Dia(),
              QStringList({"10/100 Sol 10:00:00 L1", "10/200 Luna 10:03:00 L1"}) + kAbierto.mid(2));

    // The block dropped on Rio moves whole and is selected again.
    QMimeData datos;
    datos.setData(TfrmEditaProgramacion::TipoArrastre(),
                  QByteArray::number(quintptr(f.get())) + ' ' + QByteArray::number(Id("Luna")));
    const QPoint destino = punto("Rio");
    f->Lista()->Localizar(int(Id("Mar")));
    QDragEnterEvent entrar(destino, Qt::MoveAction, &datos, Qt::LeftButton, {});
    QApplication::sendEvent(vista->viewport(), &entrar);
    ASSERT_TRUE(entrar.isAccepted());
    QDropEvent soltar(destino, Qt::MoveAction, &datos, Qt::LeftButton, {});
    QApplication::sendEvent(vista->viewport(), &soltar);
    EXPECT_EQ(Dia().mid(2, 3), QStringList({"11/100 Sol 11:00:00 L1", "11/200 Luna 11:03:00 L1",
                                            "11/300 Rio 11:07:00"}));
    EXPECT_EQ(f->Foco(), Id("Luna"));
    EXPECT_EQ(seleccion(), ids({"Sol", "Luna"}));
    CerrarCancelando(f.get());
}

// The grid offers, through its column chooser, the artists of every role other than the
// performer (hidden, from position 6 on) and the hidden columns Tabla, Comando, Modificadores,
// Idioma and Intro; a column chosen there shows its values.
TEST_F(EditaProgramacionTest, ColumnasDeRolesYOcultasEnElSelector)
{
    AsignarArtista(cancion["Sol"], artista["Bruno"], 2);
    Sql("UPDATE audio SET Idioma = 'Español', Intro = 12.5 WHERE Titulo = 'Sol'");
    auto f = EditorEn("Sol");
    TGrid* g = f->Lista()->Grid();
    const QList<TColumnDefinition> columnas = g->Columnas();
    ASSERT_GT(columnas.size(), 9);
    QStringList roles;
    for (int c = 5; c < 9; ++c) {
        roles << columnas[c].FieldName + "/" + columnas[c].Caption;
        EXPECT_TRUE(g->Vista()->isColumnHidden(c)) << c;
    }
    EXPECT_EQ(roles, QStringList({"Autor/Autor", "Compositor/Compositor", "Director/Director",
                                  "Solista/Solista"}));
    for (const char* campo : {"tabla", "comando", "textocomando", "Idioma", "Intro"}) {
        const int c = g->ColumnaDeCampo(campo);
        ASSERT_GE(c, 0) << campo;
        EXPECT_TRUE(g->Vista()->isColumnHidden(c)) << campo;
    }
    EXPECT_EQ(f->Lista()->Texto("Autor"), "Bruno");
    EXPECT_EQ(f->Lista()->Texto("Idioma"), "Español");

    QHeaderView* h = g->Vista()->header();
    emit h->customContextMenuRequested(QPoint(5, 5));
    QMenu* menu = g->MenuColumnas();
    QHash<QString, QAction*> ofrecidas;
    for (QAction* a : menu->actions())
        ofrecidas.insert(a->text(), a);
    for (const char* caption : {"Tabla", "Comando", "Modificadores", "Idioma", "Intro", "Autor",
                                "Compositor", "Director", "Solista"}) {
        ASSERT_TRUE(ofrecidas.contains(caption)) << caption;
        EXPECT_FALSE(ofrecidas[caption]->isChecked()) << caption;
    }
    ofrecidas["Autor"]->trigger();
    ofrecidas["Modificadores"]->trigger();
    menu->hide();
    const int autor = g->ColumnaDeCampo("Autor");
    EXPECT_FALSE(g->Vista()->isColumnHidden(autor));
    const QModelIndex actual = g->Vista()->currentIndex();
    EXPECT_EQ(actual.siblingAtColumn(autor).data().toString(), "Bruno");
    CerrarCancelando(f.get());
}

// The day's columns stand in their designed order (the hour's sum on air under the durations),
// each hour's group row names its hour with two digits, and "Quitar" is offered while the grid
// has rows; an emptied day keeps no clock.
TEST_F(EditaProgramacionTest, ColumnasEnOrdenHorasConDosDigitosYQuitarConFilas)
{
    Fila(7, 1, "Nube");
    auto f = Editor();
    TGrid* g = f->Lista()->Grid();
    QStringList visibles;
    for (int c : g->ColumnasVisiblesEnOrden())
        visibles << g->Columnas()[c].Caption;
    EXPECT_EQ(visibles,
              QStringList({"Imagen", "Clave", "Descripción", "Intérprete", "Evento", "Duración",
                           "Pie de hora", "Ritmo", "Genero", "Códigos sonoros", "Categorias",
                           "Al aire (aprox.)", "Transmitido", "Ligado"}));
    QStringList grupos;
    for (int i = 0; i < g->Modelo()->rowCount(); ++i)
        grupos << g->Modelo()->index(i, 0).data(RolesGrid::TextoGrupo).toString();
    EXPECT_EQ(grupos, QStringList({"Hora: 07 (1)", "Hora: 10 (4)", "Hora: 11 (2)"}));
    EXPECT_EQ(TextoDeGrupo(f.get(), 0, "DuracionAlAire"), "00:03:10 -> Faltante   00:56:50");

    QAction* quitar = f->findChild<QAction*>("actQuitar");
    EXPECT_TRUE(quitar->isEnabled());
    g->Vista()->selectAll();
    Guion().respuestas = {mrYes};
    quitar->trigger();
    EXPECT_EQ(f->Lista()->NumeroDeFilas(), 0);
    EXPECT_FALSE(quitar->isEnabled());
    // The clock shows nothing scheduled, not the removed rows.
    ASSERT_EQ(f->pieReloj()->Pastel().size(), 1);
    EXPECT_EQ(f->pieReloj()->Pastel().first().Caption, "No programado");
    CapturarSiSePide(f.get(), "12-dia-vacio");
    CerrarCancelando(f.get());
    EXPECT_EQ(Instantanea().size(), antes.size() + 1);
}

// Without columns of the user's own the day opens with its columns sized to their content
// within the window: a long title and a long artist whole while there is room, and every column
// (Evento too) on screen, also when the texts are longer than the window.
TEST_F(EditaProgramacionTest, ColumnasAbrenAjustadasDentroDeLaVentana)
{
    const QString titulo = QStringLiteral("Canción de una noche de verano");
    const QString artista = QStringLiteral("Orquesta Sinfónica");
    Sql("DELETE FROM programaciones WHERE Clave = '@COMERCIALES'");
    Sql("UPDATE programaciones SET Titulo = '" + titulo + "' WHERE Clave = 'Sol'");
    Sql("UPDATE artistas SET Nombre = '" + artista + "' WHERE Nombre = 'Bruno'");
    Sql("UPDATE programaciones SET TextoComando = 'Categoria = Pop' WHERE Clave = 'Mar'");
    const auto abierto = [this] {
        auto f = Editor();
        TGrid* g = f->Lista()->Grid();
        const int columna = g->ColumnaDeCampo("Titulo");
        // The fitting runs once the window has its size.
        EXPECT_TRUE(
            EsperarHasta([&] { return g->Vista()->header()->sectionSize(columna) != 170; }));
        return f;
    };
    const auto fuera = [](TfrmEditaProgramacion* f) {
        TGrid* g = f->Lista()->Grid();
        QHeaderView* h = g->Vista()->header();
        QStringList r;
        for (int c : g->ColumnasVisiblesEnOrden())
            if (h->sectionViewportPosition(c) + h->sectionSize(c) > g->Vista()->viewport()->width())
                r << g->Columnas()[c].FieldName;
        return r;
    };
    {
        auto f = abierto();
        TGrid* g = f->Lista()->Grid();
        QHeaderView* h = g->Vista()->header();
        const QFontMetrics fm(g->Vista()->font());
        EXPECT_GE(h->sectionSize(g->ColumnaDeCampo("Titulo")), fm.horizontalAdvance(titulo));
        EXPECT_GE(h->sectionSize(g->ColumnaDeCampo("Interprete")), fm.horizontalAdvance(artista));
        EXPECT_EQ(fuera(f.get()), QStringList());
        CapturarSiSePide(f.get(), "11-columnas-al-abrir");
        // Nothing stored: the next opening fits again.
        f->BorrarConfiguracionDeVistas(f.get());
        CerrarCancelando(f.get());
    }
    Sql("UPDATE programaciones SET Titulo = REPEAT('Muy largo ', 40) WHERE Clave = 'Luna'");
    GuardarUbicacionVentana({}); // the designed size again
    auto f = abierto();
    EXPECT_EQ(fuera(f.get()), QStringList());
    CerrarCancelando(f.get());
}

// Without the permission the commercial import is refused before any file is asked for.
TEST_F(EditaProgramacionTest, GuiaComercialSinPermisoNoPideArchivo)
{
    Sql("UPDATE UsuariosZEL SET pAgregarComercialesAGuia = 0");
    ASSERT_TRUE(dm->ReleerUsuarioActual());
    int pedidos = 0;
    SelectoresEdicionDia().guiaComercial = [&](QWidget*, TOpcionesGuiaComercial&) {
        ++pedidos;
        return false;
    };
    auto f = Editor();
    Guion().mensajes.clear();
    f->findChild<QAction*>("actImportarGuiaComercial")->trigger();
    EXPECT_EQ(pedidos, 0);
    ASSERT_EQ(Guion().mensajes.size(), 1u);
    EXPECT_EQ(Guion().mensajes[0].texto, "El usuario no tiene permiso para realizar esa acción.");
    EXPECT_EQ(Dia(), kAbierto);
    CerrarCancelando(f.get());
}

// A long commercial log shows its progress with "Cancelar"; pressing it stops the import and
// the day is as it was before, the old breaks included.
TEST_F(EditaProgramacionTest, GuiaComercialLargaSeCancelaDesdeElAvance)
{
    Sql("INSERT INTO programaciones (fecha, hora, posicion, tabla, Clave, Titulo, Duracion) "
        "VALUES ('2026-03-09', 11, 50, 'COMERCIALES', 'VIEJO', 'Viejo', '00:00:30')");
    QTemporaryDir d;
    const QString log = d.filePath("larga.LOG");
    {
        // Spots 40 s apart, each 30 s long: every spot is a break of its own.
        QFile a(log);
        ASSERT_TRUE(a.open(QIODevice::WriteOnly));
        for (int i = 0; i < 5000; ++i) {
            const int t = 36000 + (i * 40) % 36000;
            const QString linea = QTime(0, 0).addSecs(t).toString("HH:mm:ss") + " " +
                                  QStringLiteral("K%1").arg(i).leftJustified(15) + " " +
                                  QStringLiteral("Cuña %1").arg(i).leftJustified(34) +
                                  " 00:00:30\r\n";
            a.write(linea.toUtf8());
        }
    }
    SelectoresEdicionDia().guiaComercial = [&](QWidget*, TOpcionesGuiaComercial& o) {
        o.Archivo = log;
        o.PorReloj = true;
        o.BorrarCortes = true;
        return true;
    };
    auto f = Editor();
    const QStringList antesDeImportar = Dia();
    Guion().mensajes.clear();
    bool conCancelar = false;
    {
        const TGuardaGlobal<TFabricaVistaProgress> fabrica(&EstablecerFabricaVistaProgress);
        InstalarVentanaProgress();
        QTimer vigia;
        QObject::connect(&vigia, &QTimer::timeout, [&] {
            TControlProgress* p = ProgressActual();
            if (!p || !p->CancelarVisible())
                return;
            for (const TControlProgress::TBarra& b : p->Barras())
                if (b.Texto == "Programando cortes ..." && b.Posicion >= 3) {
                    conCancelar = true;
                    auto* v = dynamic_cast<TTsmfrmProgress*>(&p->Vista());
                    ASSERT_NE(v, nullptr);
                    Clic(Control<QPushButton>(v, QStringLiteral("btnCancelar")));
                }
        });
        vigia.start(5);
        f->findChild<QAction*>("actImportarGuiaComercial")->trigger();
        vigia.stop();
    }
    EXPECT_TRUE(conCancelar);
    EXPECT_EQ(Dia(), antesDeImportar);
    ASSERT_FALSE(Guion().mensajes.empty());
    EXPECT_EQ(Guion().mensajes.back().texto, "Se canceló la importación de la guía comercial. La "
                                             "programación del día quedó como estaba.");
    EXPECT_EQ(f->Lista()->NumeroDeFilas(), antesDeImportar.size());
    CerrarCancelando(f.get());
}

// The commercial-log dialog: the stored choices, the label box following the extension, a
// missing file refused, the choices stored on OK.
TEST_F(EditaProgramacionTest, DialogoDeGuiaComercial)
{
    QTemporaryDir d;
    const QString log = d.filePath("cortes.LOG");
    {
        QFile a(log);
        ASSERT_TRUE(a.open(QIODevice::WriteOnly));
    }
    {
        TRegistro r(ClaveRegistroConfiguracion() + "\\IMPORTARKS2");
        r.Escribir("PORRELOJ", false);
        r.Escribir("DURACIONPROMEDIOSPOTS", 45);
    }
    TOpcionesGuiaComercial o;
    ConModal([&] { return PedirOpcionesGuiaComercial(nullptr, o) ? 1 : 0; },
             [&](QWidget* w) {
                 auto* dlg = qobject_cast<TFrmImportarGuiaComercial*>(w);
                 ASSERT_NE(dlg, nullptr);
                 EXPECT_TRUE(dlg->rbPorComando()->isChecked());
                 EXPECT_FALSE(dlg->chkBorrarCortes()->isChecked());
                 EXPECT_EQ(dlg->seDuracionPromedioSegundos()->value(), 45);
                 CapturarSiSePide(w, "14-dialogo-guia-comercial");
                 Clic(w, "btnAceptar"); // no file yet
                 EXPECT_TRUE(w->isVisible());
                 dlg->AsignarArchivo(log);
                 EXPECT_FALSE(dlg->chkEtiquetaCorte()->isChecked());
                 dlg->rbPorReloj()->setChecked(true);
                 Clic(w, "btnAceptar");
             });
    ASSERT_EQ(Guion().mensajes.size(), 1u);
    EXPECT_TRUE(Guion().mensajes[0].texto.contains("No existe el archvio de la guía."));
    EXPECT_EQ(o.Archivo, log);
    EXPECT_TRUE(o.PorReloj);
    EXPECT_EQ(o.DuracionPromedio, 45);
    const TRegistro r(ClaveRegistroConfiguracion() + "\\IMPORTARKS2");
    EXPECT_TRUE(r.LeerBooleano("PORRELOJ", false));
    EXPECT_EQ(r.LeerTexto("ULTIMARUTAKS2", {}), d.path());
}

} // namespace
