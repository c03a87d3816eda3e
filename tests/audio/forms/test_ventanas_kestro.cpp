#include "../../standard/PuertosPrueba.h"
#include "AsignarAudiosFrm.h"
#include "CabinaFrm.h"
#include "CabinaKestro.h"
#include "ConfigKestroFrm.h"
#include "GeneradorAudio.h"
#include "KestroVentanasPrueba.h"
#include "MainFrm.h"
#include "MainZEL.h"
#include "TGrid.h"
#include "TKestroFalso.h"
#include "TModeloGrid.h"
#include "TiemposFrm.h"
#include "TsmAudioProgress.h"
#include "TsmDBUtils.h"
#include "TsmDXPlayer.h"
#include "TsmNetshare.h"
#include "TsmStrings.h"
#include "UDPIDAnswer.h"
#include "UDPIDQuery.h"
#include "UDPIDQueryFrm.h"
#include "VentanasAudio.h"
#include "ViewDatasetFrm.h"
#include "ZELUtils.h"
#include "ZelTestArchivos.h"
#include "ZelTestEnv.h"
#include "ZelVentanasEstacion.h"
#include "tsmContextoTrabajo.h"
#include "tsmDebugUtils.h"
#include "tsmPlatform.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QNetworkDatagram>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSet>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <optional>

namespace {

// The playout link's windows on a scratch broadcaster and a stand-in playout computer. With
// ZEL_CAPTURAS set (a folder) each window's picture is written there (CapturarSiSePide).
class VentanasKestroTest : public ZelKestroVentanasTest
{
protected:
    // The base teardown runs first; the subsystems' window table is restored only when Principal
    // saved it, so tests that never open the main window leave it alone.
    void TearDown() override
    {
        ZelKestroVentanasTest::TearDown();
        if (m_ventanasAntes)
            VentanasSubsistemas() = *m_ventanasAntes;
    }

    // The main window, shown, with the playout link's actions (the table of the subsystems'
    // windows is put back at the end).
    TfrmMain& Principal(const QSize& tamano)
    {
        // Saved before InstalarVentanasAudio changes the table, so TearDown can return it to what
        // it held before this test.
        m_ventanasAntes = VentanasSubsistemas();
        InstalarVentanasAudio();
        main = std::make_unique<TfrmMain>(*dm);
        main->resize(tamano);
        main->show();
        return *main;
    }

    void FilaKestro(const QString& clave, const QString& tab, const QString& archivo,
                    const QString& interprete, const QString& titulo, double duracion)
    {
        kestro.Sql("INSERT INTO audio (Clave, Interprete, Titulo, TabKestro, Archivo, Duracion) "
                   "VALUES (" +
                   TextoSQL(clave) + ", " + TextoSQL(interprete) + ", " + TextoSQL(titulo) + ", " +
                   TextoSQL(tab) + ", " + TextoSQL(archivo) + ", " + QString::number(duracion) +
                   ")");
    }

    // The remote-key player on the stand-in's song A0001 ("Luz Marina", "Amanecer en la sierra").
    std::unique_ptr<TFrmReproducirClaveRemota> ReproductorRemoto(TCatalogoCabina& cabina)
    {
        // Created but not shown; the tests show it when they want playback to start.
        auto f = CrearVentana<TFrmReproducirClaveRemota>();
        f->AsignarConexion(&cabina);
        f->AsignarCarpeta(cabina.CarpetaAudio());
        f->AsignarInterprete("Luz Marina");
        f->AsignarTitulo("Amanecer en la sierra");
        f->AsignarClave("A0001");
        return f;
    }

private:
    // Empty until Principal runs; then it holds the subsystems' window table as it was before the
    // install.
    std::optional<TVentanasSubsistemas> m_ventanasAntes;
};

// Returns the items' texts in list order: only the checked ones when soloMarcadas is true, all of
// them otherwise.
QStringList Marcadas(QListWidget* lista, bool soloMarcadas)
{
    QStringList r;
    for (int i = 0; i < lista->count(); ++i)
        if (!soloMarcadas || lista->item(i)->checkState() == Qt::Checked)
            r << lista->item(i)->text();
    return r;
}

TEST_F(VentanasKestroTest, AjustesAceptarSinRefrescarConservaLasPestanas)
{
    // Seeds every field the dialog loads, including the tabs, so the test can check that accepting
    // without refreshing writes them back unchanged.
    Sql("UPDATE ConfigZELKestro SET ENVIARCOMPUTADORA = 'CABINA', ENVIARRESPALDO = 'RESPALDO', "
        "ENVIARPUERTO = 6100, VERSIONKESTRO = 11, ENVIARCARPETA7ZIP = '/srv/paquetes', "
        "TABSKESTRO = 'MUSICA,NOTICIAS'");
    auto f = CrearVentana<TfrmConfigKestro>();
    EtiquetasConBuddy(f.get());
    EXPECT_EQ(Control<QLineEdit>(f.get(), "edEstacionEnviar")->text(), "CABINA");
    EXPECT_EQ(Control<QLineEdit>(f.get(), "edRespaldoEnviar")->text(), "RESPALDO");
    EXPECT_EQ(Control<QSpinBox>(f.get(), "edEstacionPuerto")->value(), 6100);
    EXPECT_EQ(Control<QComboBox>(f.get(), "seVersionKestro")->currentText(), "11");
    auto* tabs = Control<QListWidget>(f.get(), "chkTabs");
    // The stored tabs are listed ticked without connecting.
    EXPECT_EQ(Marcadas(tabs, true), QStringList({"MUSICA", "NOTICIAS"}));
    Mostrar(f.get());
    CapturarSiSePide(f.get(), "config_kestro.png");
    // The backup computer is cleared and must be saved as an empty string, while the tabs stay as
    // stored because they were never refreshed.
    Escribir(f.get(), "edRespaldoEnviar", "");
    Clic(f.get(), "btnAceptar");
    EXPECT_EQ(f->result(), mrOk);
    EXPECT_EQ(Valor("SELECT TABSKESTRO FROM ConfigZELKestro").toString(), "MUSICA,NOTICIAS");
    EXPECT_EQ(Valor("SELECT ENVIARRESPALDO FROM ConfigZELKestro").toString(), "");
    // Accepting also updates the in-memory configuration, not only the table.
    EXPECT_EQ(ConfiguracionKestro().EnviarComputadora, "CABINA");
    EXPECT_EQ(ConfiguracionKestro().EnviarPuerto, 6100);
    EXPECT_EQ(ConfiguracionKestro().EnviarCarpeta7Zip, "/srv/paquetes");
}

// Each field takes what its column holds: typing stops at the column's length, and a folder
// chosen that the field cannot hold whole is refused with the field's name and its limit, the
// field left as it was (so nothing is kept whole for this run and read back cut).
TEST_F(VentanasKestroTest, AjustesNoTomanMasDeLoQueGuardaCadaColumna)
{
    Sql("UPDATE ConfigZELKestro SET ENVIARCARPETA7ZIP = '/srv/paquetes'");
    auto f = CrearVentana<TfrmConfigKestro>();
    Mostrar(f.get());
    // Each editor's maxLength matches its column: 50 for the two computers and 100 for the
    // packages' folder.
    for (auto [editor, largo] :
         {std::pair{"edEstacionEnviar", 50}, std::pair{"edRespaldoEnviar", 50},
          std::pair{"edEnviarCarpeta7zip", 100}})
        EXPECT_EQ(Control<QLineEdit>(f.get(), editor)->maxLength(), largo) << editor;
    auto* principal = Control<QLineEdit>(f.get(), "edEstacionEnviar");
    principal->clear();
    principal->setFocus();
    // Typing 60 characters into the 50-character field keeps only the first 50.
    QTest::keyClicks(principal, QString(60, u'c'));
    EXPECT_EQ(principal->text(), QString(50, u'c'));
    // The scripted chooser returns "/" plus 100 characters, 101 in all, one over the field's
    // limit, so it is refused and the field keeps "/srv/paquetes".
    Guion().archivos.push_back("/" + QString(100, u'p'));
    Clic(f.get(), "btnCarpeta7zip");
    EXPECT_EQ(Control<QLineEdit>(f.get(), "edEnviarCarpeta7zip")->text(), "/srv/paquetes");
    EXPECT_EQ(Guion().TextosDeMensajes(),
              QStringList({"El campo \"Carpeta\" admite hasta 100 caracteres y el texto tiene "
                           "101. No se cambió."}));
    Clic(f.get(), "btnAceptar");
    EXPECT_EQ(f->result(), mrOk);
    // The saved row shows both outcomes at once: the typed computer cut at 50 and the folder
    // unchanged.
    EXPECT_EQ(Valor("SELECT CONCAT(ENVIARCOMPUTADORA, '|', ENVIARCARPETA7ZIP) FROM "
                    "ConfigZELKestro")
                  .toString(),
              QString(50, u'c') + "|/srv/paquetes");
}

// The packages' folder is read by every computer: one chosen where a share is mounted here is kept
// under the share's Windows name, and the chooser opens where a share typed lies here.
TEST_F(VentanasKestroTest, CarpetaDePaquetesElegidaConElNombreDelRecurso)
{
    const QString paquetes = CarpetaPruebas() + "/cabina_paquetes";
    // Creates the local folder behind the share together with a subfolder to pick from the
    // chooser.
    QDir().mkpath(paquetes + "/2026");
    {
        // Appends a RECURSOS entry that maps the share's Windows name to the local folder, which
        // lets the window translate in both directions.
        QFile ini(ObtenerArchivoINI());
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write(("\n[RECURSOS]\n\\\\CABINA\\Paquetes=" + paquetes + "\n").toUtf8());
    }
    // After C++ and SQL escaping the column holds \\CABINA\Paquetes, the share itself.
    Sql("UPDATE ConfigZELKestro SET ENVIARCARPETA7ZIP = '\\\\\\\\CABINA\\\\Paquetes'");
    auto f = CrearVentana<TfrmConfigKestro>();
    Mostrar(f.get());
    // The chooser is scripted to return the local subfolder; the field must show it under the
    // share's name, and the chooser must have been opened at the local folder the typed share maps
    // to.
    Guion().archivos.push_back(paquetes + "/2026");
    Clic(f.get(), "btnCarpeta7zip");
    auto* carpeta = Control<QLineEdit>(f.get(), "edEnviarCarpeta7zip");
    EXPECT_EQ(carpeta->text(), "\\\\CABINA\\Paquetes\\2026");
    EXPECT_EQ(Guion().carpetasPedidas, QStringList{"Carpeta|" + paquetes + "|"});
    Clic(f.get(), "btnAceptar");
    EXPECT_EQ(f->result(), mrOk);
    EXPECT_EQ(Valor("SELECT ENVIARCARPETA7ZIP FROM ConfigZELKestro").toString(),
              "\\\\CABINA\\Paquetes\\2026");
}

// The version box offers every version the program speaks. A stored version shows as it is and,
// untouched, is saved as it was: one the program does not speak, or none (NULL), too.
TEST_F(VentanasKestroTest, AjustesConservanLaVersionQueNoSeToca)
{
    // Versions the box offers; a stored version outside this list is added in order, so 99 appears
    // between 14 and 2025.
    const QStringList habladas{"10", "11", "12", "13", "14", "2025"};
    // Each case: the text written to VERSIONKESTRO in SQL, what the box shows, and the items it
    // must offer; NULL shows 12 yet is saved back as NULL because the box is not touched.
    const struct
    {
        const char* guardada;
        const char* mostrada;
        QStringList ofrecidas;
    } casos[] = {{"2025", "2025", habladas},
                 {"10", "10", habladas},
                 {"NULL", "12", habladas},
                 {"99", "99", {"10", "11", "12", "13", "14", "99", "2025"}}};
    for (const auto& c : casos) {
        // ENVIARPUERTO is set to NULL in every case; the spin box shows 6001 for it, yet accepting
        // saves NULL again.
        Sql(QStringLiteral("UPDATE ConfigZELKestro SET VERSIONKESTRO = %1, ENVIARPUERTO = NULL")
                .arg(QLatin1String(c.guardada)));
        auto f = CrearVentana<TfrmConfigKestro>();
        auto* version = Control<QComboBox>(f.get(), "seVersionKestro");
        QStringList ofrecidas;
        for (int i = 0; i < version->count(); ++i)
            ofrecidas << version->itemText(i);
        EXPECT_EQ(ofrecidas, c.ofrecidas) << c.guardada;
        EXPECT_EQ(version->currentText(), c.mostrada) << c.guardada;
        EXPECT_EQ(Control<QSpinBox>(f.get(), "edEstacionPuerto")->value(), 6001);
        Mostrar(f.get());
        Escribir(f.get(), "edEstacionEnviar", "CABINA");
        Clic(f.get(), "btnAceptar");
        EXPECT_EQ(f->result(), mrOk);
        // IFNULL turns NULL into the text "NULL", so each case expects its stored text, then NULL,
        // then CABINA, joined by "|".
        EXPECT_EQ(Valor("SELECT CONCAT_WS('|', IFNULL(VERSIONKESTRO, 'NULL'), IFNULL(ENVIARPUERTO, "
                        "'NULL'), ENVIARCOMPUTADORA) FROM ConfigZELKestro")
                      .toString(),
                  QStringLiteral("%1|NULL|CABINA").arg(QLatin1String(c.guardada)));
    }
    // The last case leaves 99 in the in-memory configuration as well.
    EXPECT_EQ(ConfiguracionKestro().VersionKestro, 99);

    // Chosen from the keyboard: the box's label takes the focus to it.
    Sql("UPDATE ConfigZELKestro SET VERSIONKESTRO = 12, ENVIARPUERTO = 6001");
    auto f = CrearVentana<TfrmConfigKestro>();
    Mostrar(f.get());
    auto* version = Control<QComboBox>(f.get(), "seVersionKestro");
    // Alt+V goes through the label to the version box, and End then picks its last item, 2025.
    QTest::keyClick(f.get(), Qt::Key_V, Qt::AltModifier);
    ASSERT_TRUE(EsperarHasta([&] { return version->hasFocus(); }));
    QTest::keyClick(version, Qt::Key_End);
    EXPECT_EQ(version->currentText(), "2025");
    CapturarSiSePide(f.get(), "config_kestro_version.png");
    Clic(f.get(), "btnAceptar");
    EXPECT_EQ(Valor("SELECT VERSIONKESTRO FROM ConfigZELKestro").toInt(), 2025);
    EXPECT_EQ(ConfiguracionKestro().VersionKestro, 2025);
}

TEST_F(VentanasKestroTest, AjustesRefrescarSinConexionDejaLaListaVacia)
{
    Sql("UPDATE ConfigZELKestro SET TABSKESTRO = 'MUSICA'");
    auto f = CrearVentana<TfrmConfigKestro>();
    Mostrar(f.get());
    // A computer is typed and the database name points at one that does not exist, so refreshing
    // the tabs cannot connect.
    Escribir(f.get(), "edEstacionEnviar", "127.0.0.1");
    ConfiguracionKestro().EnviarDB = "no_existe";
    Clic(f.get(), "btnRefrescarTabs");
    ASSERT_EQ(Guion().mensajes.size(), 1u);
    EXPECT_EQ(Guion().mensajes[0].texto, "No fué posible conectarse a la estación.");
    // After the failed connection the list is emptied rather than left with the stored tab.
    EXPECT_EQ(Control<QListWidget>(f.get(), "chkTabs")->count(), 0);
}

// A playout computer on the network as the identification query sees it: it answers every query
// on its port with the datagrams given, in order, to the port the query names.
class TKestroEnRed
{
public:
    // Binds the port alone on every IPv4 address; Activo reports whether binding worked, so a test
    // can stop before waiting on a socket that never receives.
    TKestroEnRed(int puerto, QList<QByteArray> respuestas)
        : m_respuestas(std::move(respuestas))
    {
        m_activo = m_socket.bind(QHostAddress::AnyIPv4, quint16(puerto),
                                 QAbstractSocket::DontShareAddress);
        // Each readyRead drains every pending datagram.
        QObject::connect(&m_socket, &QUdpSocket::readyRead, [this] { Responder(); });
    }
    bool Activo() const { return m_activo; }
    const QStringList& Consultas() const { return m_consultas; }

private:
    // Records each query as Latin-1 text, reads its PUERTO field, and sends every configured
    // answer in list order to the sender's address at that port; a query without a positive port
    // is recorded but gets no answer.
    void Responder()
    {
        while (m_socket.hasPendingDatagrams()) {
            // Reads at most 4096 bytes of each datagram.
            const QNetworkDatagram d = m_socket.receiveDatagram(4096);
            const QString texto = QString::fromLatin1(d.data());
            m_consultas << texto;
            const int puerto = PuertoUDPID(SepararMensajeUDPID(texto), QStringLiteral("PUERTO"));
            if (puerto <= 0)
                continue;
            for (const QByteArray& r : m_respuestas)
                m_socket.writeDatagram(r, d.senderAddress(), quint16(puerto));
        }
    }
    QUdpSocket m_socket;
    QList<QByteArray> m_respuestas;
    QStringList m_consultas;
    bool m_activo = false;
};

// "Buscar" beside each computer asks the network for the playout product and puts the chosen
// answer in the field: the computer's name by default, its address when "IP" is chosen. Answers
// that are malformed or come from other programs are not listed.
TEST_F(VentanasKestroTest, AjustesBuscarComputadoraEnLaRed)
{
    // Queries go to localhost on ports built from base instead of broadcast; TRestaurar puts the
    // defaults back when the test ends, even after an ASSERT returns early.
    const int base = PuertosLibres(2);
    ASSERT_GT(base, 0);
    EstablecerDestinoConsultaUDPID(QHostAddress(QHostAddress::LocalHost));
    EstablecerPuertosConsultaUDPID({base, base, base + 1, base + 1});
    struct TRestaurar
    {
        ~TRestaurar()
        {
            EstablecerPuertosConsultaUDPID();
            EstablecerDestinoConsultaUDPID(QHostAddress(QHostAddress::Broadcast));
        }
    } restaurar;
    const QByteArray buena =
        "TSMIDRESPONSE|IP=192.168.50.7|COMPUTADORA=CABINA-1|PUERTO=" + QByteArray::number(base) +
        "|PROGRAMA=KESTRO|VERSION=12";
    // The other answers are malformed, lack the program, are queries rather than responses, or
    // name another program, and none may be listed; the first is built with an explicit length of
    // 32 so the bytes after its zero byte are kept.
    TKestroEnRed red(base, {QByteArray("\xff\xfe\x00TSMIDRESPONSE|PROGRAMA=KESTRO", 32),
                            "TSMIDRESPONSE", "TSMIDRESPONSE|COMPUTADORA=SIN-PROGRAMA|IP=10.0.0.9",
                            "TSMIDQUERY|PROGRAMA=KESTRO|PUERTO=1",
                            "TSMIDRESPONSE|IP=10.0.0.8|COMPUTADORA=OTRA|PROGRAMA=ZEL", buena});
    ASSERT_TRUE(red.Activo());

    auto f = CrearVentana<TfrmConfigKestro>();
    Mostrar(f.get());
    // Waits for the good answer (sent last, so every other datagram has been read by then).
    const auto elegir = [&](bool porIP) {
        // Returns the handler ConModales runs on the query dialog; porIP is captured by value
        // because the outer call has returned by the time the handler runs.
        return [&, porIP](QWidget* w) {
            auto* consulta = static_cast<TFrmUDPIDQuery*>(w);
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return consulta->Vista()->model()->rowCount() > 0; }, 5000));
            // A short pause after the first row lets any later datagram arrive, so a second listed
            // answer would fail the count check.
            QTest::qWait(50);
            EXPECT_EQ(consulta->Vista()->model()->rowCount(), 1);
            EXPECT_EQ(consulta->Respuesta().Programa, "KESTRO");
            EXPECT_EQ(consulta->Respuesta().Puerto, base);
            if (porIP)
                Control<QRadioButton>(w, "rbIP")->setChecked(true);
            else
                CapturarSiSePide(w, "buscar_kestro.png");
            Clic(w, "btnAceptar");
        };
    };
    // The first search keeps the default and takes the computer's name; the second picks the IP
    // option and takes the address.
    ConModales([&] { Clic(f.get(), "btnBuscarEnviar"); }, {{"TFrmUDPIDQuery", elegir(false)}});
    EXPECT_EQ(Control<QLineEdit>(f.get(), "edEstacionEnviar")->text(), "CABINA-1");
    ConModales([&] { Clic(f.get(), "btnBuscarRespaldo"); }, {{"TFrmUDPIDQuery", elegir(true)}});
    EXPECT_EQ(Control<QLineEdit>(f.get(), "edRespaldoEnviar")->text(), "192.168.50.7");
    // One query per search that was accepted, each starting with TSMIDQUERY|PROG=.
    ASSERT_EQ(red.Consultas().size(), 2);
    EXPECT_TRUE(red.Consultas()[0].startsWith("TSMIDQUERY|PROG="))
        << red.Consultas()[0].toStdString();

    // Cancelling the search leaves the field as it was.
    ConModales([&] { Clic(f.get(), "btnBuscarEnviar"); },
               {{"TFrmUDPIDQuery", [](QWidget* w) { Clic(w, "btnCancelar"); }}});
    EXPECT_EQ(Control<QLineEdit>(f.get(), "edEstacionEnviar")->text(), "CABINA-1");
}

TEST_F(VentanasKestroTest, CatalogoEnCabinaYBorrarUnaFila)
{
    // Two files share the key A0001; its single row shows 2 where the single-file rows show 1.
    FilaKestro("A0001", "MUSICA", "a0001.mp3", "Luz Marina", "Amanecer en la sierra", 215);
    FilaKestro("A0001", "MUSICA", "a0001_radio.mp3", "Luz Marina", "Amanecer en la sierra", 190);
    FilaKestro("A0002", "MUSICA", "a0002.mp3", "Los Turpiales", "Camino real", 187.4);
    FilaKestro("A0003", "MUSICA", "a0003.mp3", "Orquesta del Puerto", "Noche de cumbia", 242);
    // The COMERCIALES row adds a tab of its own and stays out of the MUSICA list.
    FilaKestro("C0001", "COMERCIALES", "c0001.mp3", "Ferretería Sol", "Oferta de verano", 30);
    // A text item without a file; it is listed under MUSICA with 1 in its last column.
    kestro.Sql("INSERT INTO audio (Clave, Titulo, TabKestro, Texto) VALUES ('T0001', 'Aviso', "
               "'MUSICA', 'Texto del aviso')");
    auto* f = Hospedar<TfrmCabina>();
    f->Conectar();
    EXPECT_EQ(f->windowTitle(), "Catálogo en cabina (" + kestro.host + ")");
    EXPECT_EQ(f->Tabs()->currentText(), "MUSICA");
    EXPECT_EQ(f->Tabs()->count(), 3);
    EXPECT_EQ(f->NumeroDeFilas(), 4);
    EtiquetasConBuddy(f);
    Anfitrion(QSize(900, 500));
    EXPECT_EQ(FilasMostradas(f->Grid()->Vista()),
              (QStringList{"A0001|Luz Marina|Amanecer en la sierra|2|00:03:35|0",
                           "A0002|Los Turpiales|Camino real|1|00:03:07|0",
                           "A0003|Orquesta del Puerto|Noche de cumbia|1|00:04:02|0",
                           "T0001||Aviso|1||1"}));
    CapturarSiSePide(Anfitrion(), "catalogo_cabina.png");
    // The text item shows an icon in the "Texto" column, the songs nothing.
    {
        QTreeView* vista = f->Grid()->Vista();
        // Counts distinct colours inside a cell, one pixel in from its edges: a plain cell has
        // one, a cell with an icon more than two.
        const int col = f->Grid()->ColumnaDeCampo("EsTexto");
        const QImage imagen = vista->viewport()->grab().toImage();
        const auto colores = [&](int fila) {
            const QRect r = vista->visualRect(vista->model()->index(fila, col));
            QSet<QRgb> c;
            for (int y = r.top() + 1; y < r.bottom(); ++y)
                for (int x = r.left() + 1; x < r.right(); ++x)
                    c.insert(imagen.pixel(x, y));
            return c.size();
        };
        ASSERT_EQ(vista->model()->index(3, 0).data().toString(), "T0001");
        EXPECT_GT(colores(3), 2);
        EXPECT_EQ(colores(2), 1);
    }

    // A text item shows its text read-only, with "&Cerrar" only.
    ASSERT_TRUE(f->Grid()->SeleccionarFilaFuente(3));
    EXPECT_EQ(f->ClavesSeleccionadas(), QStringList({"T0001"}));
    ConModales([&] { f->findChild<QAction*>("actMostrarTexto")->trigger(); },
               {{"TfrmMostrarTexto", [&](QWidget* w) {
                     EXPECT_EQ(w->windowTitle(), "Mostrar texto ...");
                     auto* texto = Control<QPlainTextEdit>(w, "memTexto");
                     EXPECT_EQ(texto->toPlainText(), "Texto del aviso");
                     EXPECT_TRUE(texto->isReadOnly());
                     EXPECT_FALSE(Control<QPushButton>(w, "btnAceptar")->isVisible());
                     EXPECT_EQ(Control<QPushButton>(w, "btnCancelar")->text(), "&Cerrar");
                     CapturarSiSePide(w, "mostrar_texto.png");
                     Clic(w, "btnCancelar");
                 }}});

    ASSERT_TRUE(f->Grid()->SeleccionarFilaFuente(1));
    EXPECT_EQ(f->ClavesSeleccionadas(), QStringList({"A0002"}));
    // TKestroFalso listens for the refresh command; pointing EnviarPuerto at it lets the test read
    // what the deletion sends: REFRESCA_CATALOGO, then CLOSE.
    TKestroFalso refresco("201");
    ConfiguracionKestro().EnviarPuerto = refresco.Puerto();
    // The confirmation question is answered Yes.
    Guion().respuestas = {mrYes};
    f->actBorrarExecute();
    EXPECT_EQ(kestro.Valor("SELECT COUNT(*) FROM audio WHERE Clave = 'A0002'").toInt(), 0);
    EXPECT_EQ(f->NumeroDeFilas(), 3);
    EXPECT_EQ(kestro.Valor("SELECT COUNT(*) FROM ManejoArchivosKestro").toInt(), 1);
    EXPECT_EQ(refresco.Lineas(), QList<QByteArray>({"REFRESCA_CATALOGO", "CLOSE"}));
    EXPECT_TRUE(Actividad().contains("Borrar clave de estación: A0002"))
        << Actividad().join('\n').toStdString();

    // Reloading with every tab lists 4 rows: the three MUSICA rows left plus the COMERCIALES one.
    f->Tabs()->setCurrentText(kTodasLasTabs);
    f->CargarCatalogo();
    EXPECT_EQ(f->NumeroDeFilas(), 4);
}

// "&Borrar" deletes the selected keys only: with the focus on a key the user deselected nothing is
// asked and nothing deleted on the playout computer; with one key selected only that one goes,
// whichever key has the focus.
TEST_F(VentanasKestroTest, BorrarEnCabinaSoloLasClavesSeleccionadas)
{
    FilaKestro("A0001", "MUSICA", "a0001.mp3", "Luz Marina", "Amanecer en la sierra", 215);
    FilaKestro("A0002", "MUSICA", "a0002.mp3", "Los Turpiales", "Camino real", 187.4);
    FilaKestro("A0003", "MUSICA", "a0003.mp3", "Orquesta del Puerto", "Noche de cumbia", 242);
    auto* f = Hospedar<TfrmCabina>();
    f->Conectar();
    ASSERT_EQ(f->NumeroDeFilas(), 3);
    TKestroFalso refresco("201");
    ConfiguracionKestro().EnviarPuerto = refresco.Puerto();
    QTreeView* vista = f->Grid()->Vista();
    const auto claves = [this] {
        return kestro.Valor("SELECT GROUP_CONCAT(Clave ORDER BY Clave) FROM audio").toString();
    };

    // The focus on A0002, which the user deselected (Ctrl+Space).
    ASSERT_TRUE(f->Grid()->SeleccionarFilaFuente(1));
    // Ctrl+Space toggles the current row off while it stays current, so the focus and the
    // selection differ.
    QTest::keyClick(vista, Qt::Key_Space, Qt::ControlModifier);
    ASSERT_EQ(f->Grid()->FilaFuenteActual(), 1);
    ASSERT_TRUE(vista->selectionModel()->selectedRows().isEmpty());
    // A Yes is queued, but with nothing selected no question is asked and it stays unused.
    Guion().respuestas = {mrYes};
    Clic(f, "btnBorrar");
    EXPECT_TRUE(Guion().mensajes.empty());
    EXPECT_EQ(claves(), "A0001,A0002,A0003");
    EXPECT_FALSE(Actividad().join('\n').contains("Borrar clave de estación"));

    // A0003 selected, the focus moved to A0001 without selecting it.
    vista->selectionModel()->select(vista->model()->index(2, 0),
                                    QItemSelectionModel::ClearAndSelect |
                                        QItemSelectionModel::Rows);
    // NoUpdate moves the current index to A0001 without touching the selection, so only A0003
    // stays selected.
    vista->selectionModel()->setCurrentIndex(vista->model()->index(0, 0),
                                             QItemSelectionModel::NoUpdate);
    ASSERT_EQ(f->ClavesSeleccionadas(), QStringList({"A0003"}));
    // The Yes queued above was never used, so it answers this deletion's question.
    Clic(f, "btnBorrar");
    EXPECT_EQ(claves(), "A0001,A0002");
    EXPECT_TRUE(Actividad().contains("Borrar clave de estación: A0003"))
        << Actividad().join('\n').toStdString();
}

// In debug mode a double click on the booth's button panel opens the dataset viewer on the
// window (its catalogue listed); outside debug mode nothing opens.
TEST_F(VentanasKestroTest, CabinaMuestraSusDatasetsEnModoDepuracion)
{
    FilaKestro("A0001", "MUSICA", "a0001.mp3", "Luz Marina", "Amanecer en la sierra", 215);
    auto* f = Hospedar<TfrmCabina>();
    f->Conectar();
    Anfitrion(QSize(900, 500));
    // Debug mode is global; the scope guard restores it even when an assertion ends the test
    // early.
    const bool depuracion = IsDebugMode();
    const auto restaurar = qScopeGuard([depuracion] { SetDebugMode(depuracion); });
    // Lists only the dataset viewers that are visible top-level windows.
    const auto visores = [] {
        QList<TFrmViewDataset*> r;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* v = qobject_cast<TFrmViewDataset*>(w); v && v->isVisible())
                r << v;
        return r;
    };
    // A point 20 pixels down the middle of the button panel.
    const QPoint panel(f->pnlBotones()->width() / 2, 20);
    SetDebugMode(false);
    DobleClic(f->pnlBotones(), panel);
    // Events are processed so that a viewer opened late would still be counted.
    QApplication::processEvents();
    EXPECT_TRUE(visores().isEmpty());

    SetDebugMode(true);
    DobleClic(f->pnlBotones(), panel);
    const QList<TFrmViewDataset*> abiertos = visores();
    ASSERT_EQ(abiertos.size(), 1);
    // The QPointer becomes null once the closed viewer is deleted, which the last wait checks.
    QPointer<TFrmViewDataset> visor = abiertos[0];
    QStringList nombres;
    for (const TDatasetDebug& d : visor->Datasets())
        nombres << d.Nombre;
    EXPECT_TRUE(nombres.join(u'|').contains("qryCatalogo")) << nombres.join(u'|').toStdString();
    CapturarSiSePide(visor, "cabina_visor_datasets.png");
    visor->close();
    EXPECT_TRUE(EsperarHasta([&] { return visor.isNull(); }));
}

TEST_F(VentanasKestroTest, ReproducirClaveRemota)
{
    // Two files under A0001 on the share; both are listed and the player loads the first one.
    FilaKestro("A0001", "MUSICA", "a0001.wav", "Luz Marina", "Amanecer en la sierra", 2);
    FilaKestro("A0001", "MUSICA", "a0001_radio.wav", "Luz Marina", "Amanecer en la sierra", 2);
    ASSERT_TRUE(GenerarAudio(kestro.compartida + "a0001.wav", Tono(2.0, 0.5)));
    ASSERT_TRUE(GenerarAudio(kestro.compartida + "a0001_radio.wav", Tono(1.5, 0.5)));
    TCatalogoCabina cabina(kestro.host, kestro.bd);
    auto f = ReproductorRemoto(cabina);
    EXPECT_EQ(Marcadas(f->Archivos(), false), QStringList({"a0001.wav", "a0001_radio.wav"}));
    EXPECT_EQ(f->Player()->FileName(), kestro.compartida + "a0001.wav");
    EXPECT_EQ(f->height(), 380);
    EXPECT_EQ(f->Progreso()->LevelsWidth(), 20);
    Mostrar(f.get());
    // Without a stored waveform the player computes it.
    EXPECT_TRUE(EsperarHasta([&] { return f->Progreso()->WaveSamples().Count() > 0; }, 10000));
    CapturarSiSePide(f.get(), "reproducir_clave_remota.png");
    Clic(f.get(), "btnCancelar");
    // Cancelling stops playback.
    EXPECT_FALSE(f->Player()->IsPlaying());
}

// The remote player's buttons show the player's state as the cue audition's do: play lit while it
// plays, pause lit while it is paused, both dark once it stops (by "Detener" or at the file's end).
TEST_F(VentanasKestroTest, ReproducirClaveRemotaMuestraElEstadoEnSusBotones)
{
    FilaKestro("A0001", "MUSICA", "a0001.wav", "Luz Marina", "Amanecer en la sierra", 1);
    // A short tone, so playing it through ends within the wait further down.
    ASSERT_TRUE(GenerarAudio(kestro.compartida + "a0001.wav", Tono(0.6, 0.2)));
    TCatalogoCabina cabina(kestro.host, kestro.bd);
    auto f = ReproductorRemoto(cabina);
    auto* play = Control<QPushButton>(f.get(), "btnPlay");
    auto* pausa = Control<QPushButton>(f.get(), "btnPause");
    auto* stop = Control<QPushButton>(f.get(), "btnStop");
    EXPECT_EQ(play->accessibleName(), "Reproducir");
    EXPECT_EQ(pausa->accessibleName(), "Pausa");
    EXPECT_EQ(stop->accessibleName(), "Detener");
    // Encodes the two buttons' checked states as text: "P-" while playing, "-||" while paused,
    // "--" when stopped.
    const auto estado = [&] {
        return QLatin1String(play->isChecked() ? "P" : "-") +
               QLatin1String(pausa->isChecked() ? "||" : "-");
    };
    EXPECT_EQ(estado(), "--");
    Mostrar(f.get());
    // Shown, it plays.
    ASSERT_TRUE(f->Player()->IsPlaying());
    EXPECT_EQ(estado(), "P-");
    CapturarSiSePide(f.get(), "reproducir_clave_remota_tocando.png");
    Clic(f.get(), "btnPause");
    EXPECT_TRUE(f->Player()->IsPaused());
    EXPECT_EQ(estado(), "-||");
    Clic(f.get(), "btnPause");
    EXPECT_TRUE(f->Player()->IsPlaying());
    EXPECT_EQ(estado(), "P-");
    Clic(f.get(), "btnStop");
    EXPECT_FALSE(f->Player()->IsPlaying());
    EXPECT_EQ(estado(), "--");
    // Pause on a stopped player changes nothing.
    Clic(f.get(), "btnPause");
    EXPECT_EQ(estado(), "--");
    Clic(f.get(), "btnPlay");
    EXPECT_EQ(estado(), "P-");
    // Played to its end: both dark.
    EXPECT_TRUE(EsperarHasta([&] { return !f->Player()->IsPlaying(); }, 10000));
    EXPECT_TRUE(EsperarHasta([&] { return estado() == "--"; }));
    Clic(f.get(), "btnCancelar");
}

TEST_F(VentanasKestroTest, AsignarAudiosCambiarRuta)
{
    // The new folder holds rock.mp3 only, so K1's old path is changed while K2's punkrock.mp3
    // keeps its old one.
    const QString carpeta = CarpetaPruebas() + "/nuevos";
    QDir().mkpath(carpeta);
    EscribirArchivo(carpeta + "/rock.mp3", "x");
    Sql("INSERT INTO audio (ID, Clave, Titulo) VALUES (1, 'K1', 'Uno'), (2, 'K2', 'Dos')");
    Sql("INSERT INTO audioarchivos (ID_Audio, Archivo) VALUES (1, 'C:\\\\Viejo\\\\rock.mp3'), "
        "(2, 'C:\\\\Viejo\\\\punkrock.mp3')");
    FilaKestro("K1", "MUSICA", "k1.mp3", "Luz Marina", "Amanecer en la sierra", 215);
    FilaKestro("K2", "MUSICA", "k2.mp3", "Los Turpiales", "Camino real", 187);
    auto* f = Hospedar<TfrmAsignarAudios>();
    EtiquetasConBuddy(f);
    EXPECT_EQ(f->edEstacion()->text(), kestro.host);
    Clic(f, "btnConectar");
    EXPECT_EQ(f->NumeroDeFilas(), 2);
    Anfitrion(QSize(900, 500));
    EXPECT_EQ(FilasMostradas(f->Grid()->Vista()),
              (QStringList{"K1|Luz Marina|Amanecer en la sierra|k1.mp3",
                           "K2|Los Turpiales|Camino real|k2.mp3"}));
    CapturarSiSePide(Anfitrion(), "asignar_audios.png");

    Control<QTabWidget>(f, "pcPaginas")->setCurrentIndex(1);
    Escribir(f, "edRuta", carpeta);
    Guion().respuestas.clear();
    Clic(f, "btnAsignarRuta");
    ASSERT_FALSE(Guion().mensajes.empty());
    EXPECT_EQ(Guion().mensajes.back().texto, "Terminado, se cambiaron 1 audios.");
    EXPECT_EQ(Valor("SELECT Archivo FROM audioarchivos WHERE ID_Audio = 1").toString(),
              carpeta + "/rock.mp3");
    EXPECT_EQ(Valor("SELECT Archivo FROM audioarchivos WHERE ID_Audio = 2").toString(),
              "C:\\Viejo\\punkrock.mp3");

    // The playout computer's share typed as "\\HOST\SHARE", in a case of its own: stored as
    // typed, which every computer finds, and found here.
    EscribirArchivo(kestro.compartida + "punkrock.mp3", "x");
    // The host in upper case and the share in mixed case are stored exactly as typed, while
    // RutaLocalDeArchivo still resolves them to the local shared folder.
    Escribir(f, "edRuta", "\\\\" + kestro.host.toUpper() + "\\aUDIO");
    Clic(f, "btnAsignarRuta");
    EXPECT_EQ(Guion().mensajes.back().texto, "Terminado, se cambiaron 1 audios.");
    const QString punk = Valor("SELECT Archivo FROM audioarchivos WHERE ID_Audio = 2").toString();
    EXPECT_EQ(punk, "\\\\" + kestro.host.toUpper() + "\\aUDIO\\punkrock.mp3");
    EXPECT_EQ(QFileInfo(RutaLocalDeArchivo(punk)), QFileInfo(kestro.compartida + "punkrock.mp3"));

    Control<QTabWidget>(f, "pcPaginas")->setCurrentIndex(0);
    Clic(f, "btnAsignarKestro");
    EXPECT_EQ(Guion().mensajes.back().texto, "Los archivos fueron asignados.");
    EXPECT_EQ(Valor("SELECT Archivo FROM audioarchivos WHERE ID_Audio = 2").toString(),
              "\\\\" + kestro.host + "\\audio\\k2.mp3");
    EXPECT_DOUBLE_EQ(Valor("SELECT Duracion FROM audio WHERE ID = 2").toDouble(), 187);
}

TEST_F(VentanasKestroTest, EncontrarTiemposConUnArchivoDanado)
{
    const QString carpeta = CarpetaPruebas() + "/tiempos/";
    QDir().mkpath(carpeta);
    const char* nombres[] = {"a0001.wav", "a0002.mp3", "a0003.wav"};
    // The second file is damaged; the others are tones of 1 s and 3 s with 0.5 s tails, so song
    // 3's duration should come out near 3.5 s.
    for (int i = 0; i < 3; ++i) {
        const QString ruta = carpeta + nombres[i];
        if (i == 1)
            ASSERT_TRUE(GenerarArchivoDanado(ruta));
        else
            ASSERT_TRUE(GenerarAudio(ruta, Tono(1.0 + i, 0.5), 1));
        Sql(QString("INSERT INTO audio (ID, Clave, Titulo, Duracion) VALUES (%1, 'A000%1', "
                    "'Canción %1', 0)")
                .arg(i + 1));
        Sql(QString("INSERT INTO audioarchivos (ID_Audio, Archivo, Wave) VALUES (%1, %2, NULL)")
                .arg(i + 1)
                .arg(TextoSQL(ruta)));
    }
    auto* f = Hospedar<TfrmTiempos>();
    // Points the window at the song files through the duration query, the table and the file
    // query, then the connection, after which it lists 3 rows.
    f->AsignarSQLDuracion(SQLDuracionDeCanciones());
    f->AsignarTabla("audioarchivos");
    f->AsignarSQL(SQLArchivosDeCanciones());
    f->AsignarConexion(Coneccion());
    EXPECT_EQ(f->NumeroDeFilas(), 3);
    Control<QCheckBox>(f, "chkDuracion")->setChecked(true);
    TContextoTrabajo contexto;
    // No progress reporter is given, so Procesar runs without one.
    contexto.progreso = nullptr;
    Guion().textosMostrados.clear();
    // Nothing selected: nothing is processed.
    f->Procesar(contexto);
    EXPECT_TRUE(Guion().textosMostrados.empty());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM audioarchivos WHERE Wave IS NOT NULL").toInt(), 0);
    EXPECT_EQ(Valor("SELECT SUM(Duracion) FROM audio").toDouble(), 0);
    // With every row selected the damaged file's error is gathered instead of ending the run, so
    // files 1 and 3 are still processed.
    f->Grid()->Vista()->selectAll();
    f->Procesar(contexto);
    // The gathered errors in the text viewer: the heading, then a line each.
    ASSERT_EQ(Guion().textosMostrados.size(), 1);
    const QString visto = Guion().textosMostrados.front();
    EXPECT_TRUE(visto.startsWith("Ver errores...|")) << visto.toStdString();
    // The viewer receives "title|heading|lines" with the lines joined by CRLF; the heading and
    // each line become one list.
    const QStringList mostrados =
        QStringList{visto.section(u'|', 1, 1)} + visto.section(u'|', 2).split("\r\n");
    ASSERT_EQ(mostrados.size(), 2) << mostrados.join('\n').toStdString();
    EXPECT_EQ(mostrados[0], "Se produjeron los siguientes errores:");
    EXPECT_TRUE(mostrados[1].startsWith("Clave: A0002: "));
    EXPECT_NEAR(Valor("SELECT Duracion FROM audio WHERE ID = 3").toDouble(), 3.5, 0.02);
    EXPECT_EQ(Valor("SELECT Wave IS NULL FROM audioarchivos WHERE ID_Audio = 2").toInt(), 1);
    // The first file got a stored waveform longer than 2000 bytes, while the damaged one keeps
    // NULL.
    EXPECT_EQ(Valor("SELECT LENGTH(Wave) > 2000 FROM audioarchivos WHERE ID_Audio = 1").toInt(), 1);
    Anfitrion(QSize(900, 500));
    // The songs processed; the damaged file keeps no cue nor duration.
    EXPECT_EQ(FilasMostradas(f->Grid()->Vista(), {"Clave", "Título", "Cue"}),
              (QStringList{"A0001|Canción 1|0.50", "A0002|Canción 2|", "A0003|Canción 3|0.50"}));
    CapturarSiSePide(Anfitrion(), "encontrar_tiempos.png");

    // Only the selected rows: the third again, without its waveform.
    Sql("UPDATE audioarchivos SET Wave = NULL");
    // Selects only source row 2, the third song.
    ASSERT_TRUE(f->Grid()->SeleccionarFilaFuente(2));
    f->Procesar(contexto);
    EXPECT_EQ(
        Valor("SELECT GROUP_CONCAT(ID_Audio) FROM audioarchivos WHERE Wave IS NOT NULL").toString(),
        "3");

    // Without options nothing runs.
    for (const char* c : {"chkDuracion", "chkCue", "chkOnda", "chkNormalizar"})
        Control<QCheckBox>(f, c)->setChecked(false);
    // With every option off Procesar only warns.
    f->Procesar(contexto);
    EXPECT_EQ(Guion().mensajes.back().texto, "No se ha seleccionado que se está buscando.");
}

// Archivo -> "Encontrar tiempos" opens the find-times window modally over every song file; a
// processed file's duration reaches its song through the window's duration update.
TEST_F(VentanasKestroTest, ArchivoEncontrarTiemposAbreLaVentanaModal)
{
    const QString carpeta = CarpetaPruebas() + "/tiempos/";
    QDir().mkpath(carpeta);
    ASSERT_TRUE(GenerarAudio(carpeta + "a0001.wav", Tono(2.0, 0.5), 1));
    // Song 2 has an empty file name; it is still listed, after the song that has a file.
    Sql("INSERT INTO audio (ID, Clave, Titulo, Duracion) VALUES (1, 'A0001', 'Amanecer', 0), "
        "(2, 'A0002', 'Sin archivo', 0)");
    Sql("INSERT INTO audioarchivos (ID_Audio, Archivo) VALUES (1, " +
        TextoSQL(carpeta + "a0001.wav") + "), (2, '')");
    TfrmMain& principal = Principal(QSize(1366, 768));
    auto* accion = principal.findChild<QAction*>(QStringLiteral("mnuEncontrarTiempos"));
    ASSERT_NE(accion, nullptr);
    bool visto = false;
    // ConModales runs the handler while the modal window is open; visto proves the handler ran at
    // all.
    ConModales([&] { accion->trigger(); },
               {{"TfrmTiempos", [&](QWidget* w) {
                     visto = true;
                     auto* f = static_cast<TfrmTiempos*>(w);
                     EXPECT_TRUE(f->isModal());
                     // Files first, then the songs without one.
                     ASSERT_EQ(f->NumeroDeFilas(), 2);
                     EXPECT_EQ(f->Grid()->Vista()->model()->index(0, 0).data().toString(), "A0001");
                     Control<QCheckBox>(w, "chkDuracion")->setChecked(true);
                     f->Grid()->SeleccionarFilaFuente(0);
                     CapturarSiSePide(w, "encontrar_tiempos_modal.png");
                     TContextoTrabajo contexto;
                     contexto.progreso = nullptr;
                     f->Procesar(contexto);
                     Clic(w, "btnCancelar");
                 }}});
    EXPECT_TRUE(visto);
    // A 2.0 s tone with a 0.5 s tail: the song's duration becomes about 2.5 once the window is
    // closed.
    EXPECT_NEAR(Valor("SELECT Duracion FROM audio WHERE ID = 1").toDouble(), 2.5, 0.02);
    EXPECT_TRUE(Guion().mensajes.empty());
}

// The main window's playout-link actions open the four windows: the booth catalogue, the file
// assignment and find-times hosted in its panel, the settings modally (its saved computer shows
// the booth catalogue's action).
TEST_F(VentanasKestroTest, AccionesDeLaVentanaPrincipalAbrenLasVentanas)
{
    FilaKestro("A0001", "MUSICA", "a0001.mp3", "Luz Marina", "Amanecer en la sierra", 215);
    FilaKestro("A0002", "MUSICA", "a0002.mp3", "Los Turpiales", "Camino real", 187);
    Sql("INSERT INTO audio (ID, Clave, Titulo) VALUES (1, 'K1', 'Uno')");
    // K1's file does not exist, yet the find-times window still lists it.
    Sql("INSERT INTO audioarchivos (ID_Audio, Archivo) VALUES (1, '/no/existe/k1.mp3')");
    TfrmMain& principal = Principal(QSize(1200, 800));
    const auto accion = [&](const char* nombre) {
        auto* a = principal.findChild<QAction*>(QString::fromLatin1(nombre));
        EXPECT_NE(a, nullptr) << nombre;
        return a;
    };

    accion("actCatalogoKestro")->trigger();
    // FormaIncrustada returns the window hosted in the main window's panel; each action replaces
    // it with its own.
    auto* cabina = qobject_cast<TfrmCabina*>(TFrmBase::FormaIncrustada());
    ASSERT_NE(cabina, nullptr);
    EXPECT_EQ(cabina->windowTitle(), "Catálogo en cabina (" + kestro.host + ")");
    EXPECT_EQ(cabina->NumeroDeFilas(), 2);
    EXPECT_EQ(FilasMostradas(cabina->Grid()->Vista()),
              (QStringList{"A0001|Luz Marina|Amanecer en la sierra|1|00:03:35|0",
                           "A0002|Los Turpiales|Camino real|1|00:03:07|0"}));
    CapturarSiSePide(&principal, "principal_catalogo_cabina.png");

    accion("actAsignarAudios")->trigger();
    auto* asignar = qobject_cast<TfrmAsignarAudios*>(TFrmBase::FormaIncrustada());
    ASSERT_NE(asignar, nullptr);
    EXPECT_EQ(asignar->edEstacion()->text(), kestro.host);

    accion("actTiempos")->trigger();
    auto* tiempos = qobject_cast<TfrmTiempos*>(TFrmBase::FormaIncrustada());
    ASSERT_NE(tiempos, nullptr);
    EXPECT_EQ(tiempos->NumeroDeFilas(), 1);
    // A song without a performer shows "Sin interprete" and empty values for its file columns.
    EXPECT_EQ(FilasMostradas(tiempos->Grid()->Vista()), QStringList{"K1|Sin interprete|Uno||"});
    CapturarSiSePide(&principal, "principal_encontrar_tiempos.png");
    // Configuración -> "Encontrar tiempos de audio" hosts the same window.
    accion("actAsignarAudios")->trigger();
    accion("mnuEncontrarTiemposDeAudio")->trigger();
    EXPECT_NE(qobject_cast<TfrmTiempos*>(TFrmBase::FormaIncrustada()), nullptr);
    EXPECT_TRUE(Guion().mensajes.empty());

    // Both settings are cleared; saving a computer in the dialog must then make the booth
    // catalogue's action visible.
    Sql("UPDATE ConfigZELKestro SET ENVIARCOMPUTADORA = '', ENVIARCARPETA7ZIP = ''");
    ConModales([&] { accion("actKestro")->trigger(); },
               {{"TfrmConfigKestro", [](QWidget* w) {
                     EXPECT_EQ(Control<QLineEdit>(w, "edEstacionEnviar")->text(), "");
                     Escribir(w, "edEstacionEnviar", "CABINA-9");
                     Clic(w, "btnAceptar");
                 }}});
    EXPECT_EQ(Valor("SELECT ENVIARCOMPUTADORA FROM ConfigZELKestro").toString(), "CABINA-9");
    EXPECT_EQ(ConfiguracionKestro().EnviarComputadora, "CABINA-9");
    EXPECT_TRUE(accion("actCatalogoKestro")->isVisible());
}

} // namespace
