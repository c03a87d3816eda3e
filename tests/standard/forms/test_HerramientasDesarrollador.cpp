/*
 * Tests the developer tools against a sample window: the warning-guarded menu TFrmDebug, the SQL
 * console TFrmQryBrowser and the dataset viewer TFrmViewDataset. SetUp fills a table musica with
 * four rows in the test database and five rows in a second database. The window's own connection
 * conOtra points at that second database, so row counts show which database a statement ran on.
 * AbrirMenu opens the menu through ShowDebugForm inside ConModal and hands the dialog to a
 * callback. Guion supplies scripted answers, passwords and file choices and records every message.
 * The last tests check where the menu and console are centred and which widget parents them.
 */
#include "BaseVariables.h"
#include "BtnPanelFrm.h"
#include "DebugFrm.h"
#include "FrmActualizaciones.h"
#include "QryBrowserFrm.h"
#include "TGrid.h"
#include "TsmDBUtils.h"
#include "ViewDatasetFrm.h"
#include "ZelPruebasVentanas.h"
#include "ZelTestEnv.h"
#include "tsmAccesoDesarrollador.h"
#include "tsmDebugUtils.h"
#include "tsmRegistro.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {
// A window to inspect: a grid whose layout is stored, a query on the program's connection, an
// in-memory dataset inside a panel and a connection of its own to another database.
class TfrmInspeccionada : public TFrmBtnPanel
{
    Q_OBJECT
public:
    // Builds the objects the tools look up by name. A grid grdLista and a panel pnlDatos holding
    // the dataset mdNotas sit under pnlMain. The query qryLista and the connection conOtra belong
    // to the window itself. The viewer lists mdNotas as "pnlMain.pnlDatos.mdNotas" and qryLista by
    // its bare name.
    explicit TfrmInspeccionada(QWidget* owner = nullptr)
        : TFrmBtnPanel(owner)
    {
        setObjectName(QStringLiteral("frmInspeccionada"));
        setWindowTitle(QStringLiteral("Ventana de prueba"));
        grid = new TGrid(pnlMain());
        grid->setObjectName(QStringLiteral("grdLista"));
        auto* panel = new QWidget(pnlMain());
        panel->setObjectName(QStringLiteral("pnlDatos"));
        notas = new TMemDataset(panel);
        notas->SetName(QStringLiteral("mdNotas"));
        notas->Tag = TEnlaceConeccion::TomarSinAbrir; // left closed by the base
        lista = new TTSMZQuery(nullptr, this);
        lista->SetName(QStringLiteral("qryLista"));
        lista->Tag = TEnlaceConeccion::TomarSinAbrir; // connected, not opened by the base
        // Left unconnected here; SetUp points it at the second database and connects it.
        otra = new TZConnection(this);
        otra->setObjectName(QStringLiteral("conOtra"));
        // Stacks the grid above the panel in the main panel.
        auto* capa = new QVBoxLayout(pnlMain());
        capa->addWidget(grid);
        capa->addWidget(panel);
    }
    TGrid* grid;
    TMemDataset* notas;
    TTSMZQuery* lista;
    TZConnection* otra;
};

class HerramientasDesarrolladorTest : public ZelVentanasTest
{
protected:
    void SetUp() override
    {
        ZelVentanasTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Four rows here against five in the second database, so a count of 5 proves the second
        // connection was used.
        Sql("CREATE TABLE musica (ID INT PRIMARY KEY, Titulo VARCHAR(40))");
        Sql("INSERT INTO musica VALUES (1, 'a'), (2, 'b'), (3, 'c'), (4, 'd')");
        // CrearOtraBD returns the database name used as the %1 prefix in the statements below.
        otraBD = CrearOtraBD(QStringLiteral("otra"));
        Sql(QStringLiteral("CREATE TABLE %1.musica (ID INT PRIMARY KEY, Titulo VARCHAR(40))")
                .arg(otraBD));
        Sql(QStringLiteral("INSERT INTO %1.musica VALUES (1, 'a'), (2, 'b'), (3, 'c'), (4, 'd'), "
                           "(5, 'e')")
                .arg(otraBD));
        // Installed before the window is created.
        InstalarMenuDesarrollador();
        forma.reset(TFrmBase::Crear<TfrmInspeccionada>());
        // Prepares conOtra for the second database and connects it, so the console can offer and
        // use it.
        PrepararConeccionPrueba(*forma->otra, otraBD);
        forma->otra->Connect();
    }
    void TearDown() override
    {
        // Frees the window before the hooks are cleared and the base teardown runs.
        forma.reset();
        // Clears the ShowDebugForm hook and the update gate, so later tests see neither.
        EstablecerMostrarDebugForm(nullptr);
        EstablecerCompuertaDesarrolladorActualizaciones({});
        ZelVentanasTest::TearDown();
    }
    // Opens the menu for the window; `accion` runs on it.
    int AbrirMenu(const std::function<void(TFrmDebug*)>& accion)
    {
        // ConModal runs the first lambda, which opens the modal menu, and passes the modal widget
        // to the second. It returns the first lambda's value, here the menu's result such as mrOk
        // or mrCancel. The ASSERT only ends the callback, so the callback is never called with a
        // null menu.
        return ConModal([&] { return ShowDebugForm(forma.get()); },
                        [&](QWidget* w) {
                            auto* menu = qobject_cast<TFrmDebug*>(w);
                            ASSERT_NE(menu, nullptr);
                            accion(menu);
                        });
    }
    // Name of the second database, used in SQL prefixes and expected texts.
    QString otraBD;
    std::unique_ptr<TfrmInspeccionada> forma;
};
} // namespace

TEST_F(HerramientasDesarrolladorTest, MenuConSusBotonesYAdvertenciaFueraDeModoDebug)
{
    // Outside debug mode: the developer code first (the window's chord), then the warning.
    GuardarCodigoDesarrollador(QStringLiteral("clave-dev"));
    // The scripted password answers the developer-code prompt that comes before the warning.
    Guion().contrasenas = {QStringLiteral("clave-dev")};
    // Cancel on the warning: the menu is not shown, and the warning is the only message.
    Guion().respuestas = {mrCancel};
    forma->MostrarMenuDesarrollador(); // Cancel on the warning: no menu
    ASSERT_EQ(Guion().mensajes.size(), 1u);
    EXPECT_EQ(Guion().mensajes[0].texto, TFrmDebug::TextoAdvertencia());
    EXPECT_EQ(Guion().mensajes[0].tipo, TTipoMensaje::Error);
    EXPECT_EQ(Guion().mensajes[0].botones, mbOKCancel);
    // The warning text holds the phrase three times and names the CANCELAR button in quotes.
    EXPECT_EQ(TFrmDebug::TextoAdvertencia().count(QStringLiteral("P E L I G R O")), 3);
    EXPECT_TRUE(TFrmDebug::TextoAdvertencia().contains(QStringLiteral("\"CANCELAR\"")));

    // OK on the warning: the menu, whose item switches debug mode on and closes it.
    Guion().respuestas = {mrOk};
    const int r = AbrirMenu([](TFrmDebug* menu) {
        EXPECT_EQ(menu->windowTitle(), QStringLiteral("P E L I G R O - - - P E L I G R O"));
        // Expected object names and captions of the menu's buttons, checked one by one.
        const struct
        {
            const char* nombre;
            const char* texto;
        } botones[] = {
            {"btnQueryBrowser", "Query Browser"},
            {"BtnResetIniGrid", "Resetear Ini de propiedades de grid"},
            {"btnToogleDebug", "Activar modo debug"},
            {"btnViewDataset", "Ver dataset de la forma"},
            {"btnUDPIDQuery", "Computadoras con programas de Tezmo activos"},
            {"btnCancelar", "Cerrar"},
        };
        for (const auto& b : botones)
            EXPECT_EQ(Control<QPushButton>(menu, b.nombre)->text(), QString::fromUtf8(b.texto));
        // The debug switch turns the mode on and closes the menu with mrOk, which AbrirMenu
        // returns.
        Clic(menu, QStringLiteral("btnToogleDebug"));
    });
    EXPECT_EQ(r, int(mrOk));
    EXPECT_TRUE(IsDebugMode());

    // In debug mode the menu opens at once, without warning; Esc or "Cerrar" closes it.
    Guion().mensajes.clear();
    const int r2 = AbrirMenu([](TFrmDebug* menu) {
        EXPECT_EQ(Control<QPushButton>(menu, "btnToogleDebug")->text(),
                  QStringLiteral("Desactivar modo debug"));
        Clic(menu, QStringLiteral("btnCancelar"));
    });
    EXPECT_EQ(r2, int(mrCancel));
    // Escape closes with the same mrCancel as the Cerrar button.
    const int r3 = AbrirMenu([](TFrmDebug* menu) { QTest::keyClick(menu, Qt::Key_Escape); });
    EXPECT_EQ(r3, int(mrCancel));
    EXPECT_TRUE(Guion().mensajes.empty());
}

TEST_F(HerramientasDesarrolladorTest, SinUsuarioOSinCompuertaNoHayMenu)
{
    SetDebugMode(true);
    // With no current user, even debug mode gives no menu: the result is mrCancel.
    UsuarioActual.clear();
    EXPECT_EQ(ShowDebugForm(forma.get()), int(mrCancel));
    // A window outside the base family passes the gate here: no debug mode, no code.
    UsuarioActual = QStringLiteral("Usuario de pruebas");
    SetDebugMode(false);
    QWidget suelta;
    EXPECT_EQ(ShowDebugForm(&suelta), int(mrCancel));
    EXPECT_TRUE(Guion().mensajes.empty());
}

TEST_F(HerramientasDesarrolladorTest, ResetearIniDeGridRestableceLaVentana)
{
    SetDebugMode(true);
    // Shown first so the grid layout exists when it is reset from the menu.
    Mostrar(forma.get());
    // The chord returns nothing, so the first lambda returns 0, and that is what ConModal gives
    // back.
    const int r = ConModal(
        [&] {
            forma->MostrarMenuDesarrollador();
            return 0;
        },
        [](QWidget* menu) { Clic(menu, QStringLiteral("BtnResetIniGrid")); });
    EXPECT_EQ(r, 0);
    EXPECT_TRUE(forma->VistasRestablecidas());
}

TEST_F(HerramientasDesarrolladorTest, CodigoDeDesarrolladorDesdeElMenu)
{
    SetDebugMode(true);
    AbrirMenu([&](TFrmDebug* menu) {
        // Two matching entries save the new code and report it. Two different entries produce an
        // Error message and leave the saved code as it was, which the check below confirms.
        Guion().contrasenas = {QStringLiteral("nuevo-codigo"), QStringLiteral("nuevo-codigo")};
        Clic(menu, QStringLiteral("btnCodigoDesarrollador"));
        Guion().contrasenas = {QStringLiteral("otro"), QStringLiteral("distinto")};
        Clic(menu, QStringLiteral("btnCodigoDesarrollador"));
        Clic(menu, QStringLiteral("btnCancelar"));
    });
    EXPECT_TRUE(VerificarCodigoDesarrollador(QStringLiteral("nuevo-codigo"),
                                             CodigoDesarrolladorGuardado()));
    ASSERT_EQ(Guion().mensajes.size(), 2u);
    EXPECT_EQ(Guion().mensajes[0].texto, QStringLiteral("Código de desarrollador guardado."));
    EXPECT_EQ(Guion().mensajes[1].tipo, TTipoMensaje::Error);
}

TEST_F(HerramientasDesarrolladorTest, ConsolaMuestraYUsaLaConeccionElegida)
{
    // The console is built over the window. Its combo lists ConeccionGlobal first and the window's
    // conOtra second, with index 0 as the default.
    TFrmQryBrowser consola(nullptr, forma.get());
    Mostrar(&consola);
    auto* cbo = Control<QComboBox>(&consola, "cboConnection");
    ASSERT_EQ(cbo->count(), 2);
    EXPECT_EQ(cbo->currentIndex(), 0);
    EXPECT_EQ(Control<QLabel>(&consola, "lblBD")->text(), QStringLiteral("BD: ") + NombreBD());
    // Choosing conOtra updates the server and database labels and the window title.
    cbo->setCurrentIndex(1);
    EXPECT_EQ(cbo->currentText(), QStringLiteral("conOtra"));
    EXPECT_EQ(Control<QLabel>(&consola, "lblServer")->text(),
              QStringLiteral("Servidor: ") + ServidorPrueba().host);
    EXPECT_EQ(Control<QLabel>(&consola, "lblBD")->text(), QStringLiteral("BD: ") + otraBD);
    EXPECT_EQ(consola.windowTitle(), CaptionConsola(ServidorPrueba().host, otraBD));

    // A SELECT with F9 in the memo.
    auto* memo = Control<QPlainTextEdit>(&consola, "memQry");
    auto* registros = Control<QLabel>(&consola, "lblRegistrosAfectados");
    // The leading space is deliberate. F9 is sent only after the memo has focus. Five rows found
    // proves the query ran on the second database.
    memo->setPlainText(QStringLiteral(" select * from musica"));
    memo->setFocus();
    ASSERT_TRUE(EsperarHasta([&] { return memo->hasFocus(); }));
    QTest::keyClick(memo, Qt::Key_F9);
    EXPECT_EQ(registros->text(), QStringLiteral("5 registros encontrados."));
    EXPECT_EQ(consola.Grid()->Modelo()->rowCount(), 5);
    // Column types come from the result: the INT ID reports Integer and the VARCHAR title reports
    // String.
    EXPECT_EQ(consola.TipoDeColumna(0), QStringLiteral("Integer"));
    EXPECT_EQ(consola.TipoDeColumna(1), QStringLiteral("String"));
    EXPECT_TRUE(Guion().mensajes.empty());

    // An UPDATE of three rows, confirmed, on the chosen connection.
    Guion().respuestas = {mrYes};
    memo->setPlainText(QStringLiteral("UPDATE musica SET Titulo = 'z' WHERE ID IN (1, 2, 3)"));
    Clic(&consola, QStringLiteral("btnEjecutar"));
    EXPECT_EQ(registros->text(), QStringLiteral("3 registros afectados."));
    ASSERT_EQ(Guion().mensajes.size(), 2u);
    EXPECT_EQ(Guion().mensajes[0].texto, TextoConfirmacionSentencia(ServidorPrueba().host, otraBD));
    EXPECT_EQ(Guion().mensajes[1].texto,
              QStringLiteral("Query ejecutado, se afectaron 3 registros."));
    // Three rows changed in the second database and none in the main one: the chosen connection
    // was used.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM %1.musica WHERE Titulo = 'z'").arg(otraBD))
                  .toInt(),
              3);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM musica WHERE Titulo = 'z'").toInt(), 0);

    // An invalid statement: the server's error, no count.
    Guion().mensajes.clear();
    Guion().respuestas = {mrYes};
    memo->setPlainText(QStringLiteral("UPDATE musica SET Nada = 1"));
    Clic(&consola, QStringLiteral("btnEjecutar"));
    EXPECT_EQ(registros->text(), QString());
    ASSERT_EQ(Guion().mensajes.size(), 2u);
    EXPECT_EQ(Guion().mensajes[1].tipo, TTipoMensaje::Error);
    EXPECT_TRUE(Guion().mensajes[1].texto.startsWith(
        QStringLiteral("Error en la ejecucion del Query:\r\n\r\n")));
    EXPECT_TRUE(Guion().mensajes[1].texto.contains(QStringLiteral("Nada")));
}

TEST_F(HerramientasDesarrolladorTest, ConsolaSoloLecturaNavegadorYArchivos)
{
    TFrmQryBrowser consola(nullptr, forma.get());
    Mostrar(&consola);
    auto* chk = Control<QCheckBox>(&consola, "chkReadOnly");
    auto* navegador = Control(&consola, "dbnNavegador");
    // Read Only starts checked: the grid is read-only and the navigator hidden. Unchecking it
    // reverses both.
    EXPECT_TRUE(chk->isChecked());
    EXPECT_TRUE(consola.Grid()->SoloLectura());
    EXPECT_FALSE(navegador->isVisible());
    chk->setChecked(false);
    EXPECT_FALSE(consola.Grid()->SoloLectura());
    EXPECT_TRUE(navegador->isVisible());
    EXPECT_EQ(consola.Grid()->Vista()->selectionBehavior(), QAbstractItemView::SelectItems);

    // The navigator moves the grid's row; deleting asks, naming the server and database.
    consola.AsignarSQL(QStringLiteral("SELECT * FROM musica ORDER BY ID"));
    consola.Ejecutar();
    // btnUltimo goes to source row 3, the fourth row (ID 4). btnAnterior then goes to ID 3, the
    // row that btnBorrar deletes, leaving 1, 2 and 4.
    Clic(&consola, QStringLiteral("btnUltimo"));
    EXPECT_EQ(consola.Grid()->FilaFuenteActual(), 3);
    Clic(&consola, QStringLiteral("btnAnterior"));
    EXPECT_EQ(consola.Consola().Query()->FieldByName("ID").AsInteger(), 3);
    Guion().respuestas = {mrYes};
    Clic(&consola, QStringLiteral("btnBorrar"));
    ASSERT_EQ(Guion().mensajes.size(), 1u);
    EXPECT_EQ(Guion().mensajes[0].texto,
              TextoConfirmacionBorrado(ServidorPrueba().host, NombreBD()));
    EXPECT_EQ(Valor("SELECT GROUP_CONCAT(ID ORDER BY ID) FROM musica").toString(),
              QStringLiteral("1,2,4"));
    EXPECT_EQ(Control<QLabel>(&consola, "lblRegistrosAfectados")->text(),
              QStringLiteral("3 registros encontrados."));

    // "Guardar" and "Cargar" through the file choices.
    const QString archivo = QDir(CarpetaPruebas()).filePath(QStringLiteral("consulta"));
    // Guion answers the file dialog. Action 1 saves to the chosen name with ".sql" added, and
    // action 0 loads that file back into the memo.
    Guion().archivos = {archivo};
    consola.MenuSQL()->actions()[1]->trigger();
    EXPECT_TRUE(QFile::exists(archivo + QStringLiteral(".sql")));
    consola.AsignarSQL({});
    Guion().archivos = {archivo + QStringLiteral(".sql")};
    consola.MenuSQL()->actions()[0]->trigger();
    EXPECT_EQ(Control<QPlainTextEdit>(&consola, "memQry")->toPlainText(),
              QStringLiteral("SELECT * FROM musica ORDER BY ID"));
    // Removes the saved file so later runs start without it.
    QFile::remove(archivo + QStringLiteral(".sql"));
}

// Without "Read Only" the console and the viewer add and delete rows too: Insert and Ctrl+Delete
// in the grid (or the navigator's buttons, named for screen readers), each asked first, through
// the query to its table; a row the query cannot write is said and nothing is kept. With "Read
// Only" the keys do nothing and the navigator is hidden.
TEST_F(HerramientasDesarrolladorTest, ConsolaYVisorAgreganYBorranRegistros)
{
    // AUTO_INCREMENT plus a default title means an inserted blank row becomes "nextID:nuevo".
    Sql("CREATE TABLE discos (ID INT AUTO_INCREMENT PRIMARY KEY, Titulo VARCHAR(40) DEFAULT "
        "'nuevo')");
    Sql("INSERT INTO discos (ID, Titulo) VALUES (1, 'a'), (2, 'b')");
    // Renders the table as "ID:Titulo" pairs in ID order, for example "1:a,2:b".
    const auto discos = [this] {
        return Valor("SELECT GROUP_CONCAT(CONCAT(ID, ':', Titulo) ORDER BY ID) FROM discos")
            .toString();
    };
    // Focuses the view and waits for focus, so the key reaches the grid.
    const auto pulsar = [](QTreeView* vista, QKeyCombination tecla) {
        vista->setFocus();
        EXPECT_TRUE(EsperarHasta([&] { return vista->hasFocus(); }));
        QTest::keyClick(vista, tecla.key(), tecla.keyboardModifiers());
    };

    TFrmQryBrowser consola(nullptr, forma.get());
    Mostrar(&consola);
    consola.AsignarSQL(QStringLiteral("SELECT * FROM discos ORDER BY ID"));
    consola.Ejecutar();
    QTreeView* vista = consola.Grid()->Vista();
    // While Read Only is on, Insert and Ctrl+Delete change nothing and ask nothing.
    pulsar(vista, Qt::Key_Insert);
    pulsar(vista, Qt::CTRL | Qt::Key_Delete);
    EXPECT_TRUE(Guion().mensajes.empty());
    EXPECT_EQ(discos(), QStringLiteral("1:a,2:b"));
    Control<QCheckBox>(&consola, "chkReadOnly")->setChecked(false);
    for (const char* boton : {"btnAgregar", "btnBorrar"}) {
        auto* b = Control<QToolButton>(&consola, boton);
        EXPECT_TRUE(b->isVisible()) << boton;
        EXPECT_TRUE(b->isEnabled()) << boton;
    }
    EXPECT_EQ(Control<QToolButton>(&consola, "btnAgregar")->accessibleName(), "Agregar registro");
    EXPECT_EQ(Control<QToolButton>(&consola, "btnBorrar")->accessibleName(), "Borrar registro");
    Guion().respuestas = {mrYes};
    pulsar(vista, Qt::Key_Insert);
    ASSERT_EQ(Guion().mensajes.size(), 1u);
    EXPECT_EQ(Guion().mensajes[0].texto,
              TextoConfirmacionAgregado(ServidorPrueba().host, NombreBD()));
    // The new row is ID 3 with the default title. The count becomes 3, and the current source row
    // is 2, the third row.
    EXPECT_EQ(discos(), QStringLiteral("1:a,2:b,3:nuevo"));
    EXPECT_EQ(Control<QLabel>(&consola, "lblRegistrosAfectados")->text(),
              QStringLiteral("3 registros encontrados."));
    EXPECT_EQ(consola.Grid()->FilaFuenteActual(), 2) << "the new row is the current one";
    CapturarSiSePide(&consola, "consola-registro-agregado");
    Guion().mensajes.clear();
    Guion().respuestas = {mrYes};
    // Ctrl+Delete deletes the current row, the new ID 3, after the same kind of confirmation.
    pulsar(vista, Qt::CTRL | Qt::Key_Delete);
    ASSERT_EQ(Guion().mensajes.size(), 1u);
    EXPECT_EQ(Guion().mensajes[0].texto,
              TextoConfirmacionBorrado(ServidorPrueba().host, NombreBD()));
    EXPECT_EQ(discos(), QStringLiteral("1:a,2:b"));
    consola.close();

    // The viewer, on the window's own query.
    Guion().mensajes.clear();
    // The viewer works on the window's own query; index 1 of cboDebug is qryLista.
    forma->lista->SetSQL(QStringLiteral("SELECT ID, Titulo FROM discos ORDER BY ID"));
    forma->lista->Open();
    TFrmViewDataset visor(nullptr, forma.get());
    Mostrar(&visor);
    Control<QComboBox>(&visor, "cboDebug")->setCurrentIndex(1);
    ASSERT_EQ(visor.DatasetMostrado(), forma->lista);
    QWidget* navegador = Control(&visor, "dbnNavegador");
    EXPECT_FALSE(navegador->isVisible());
    vista = visor.Grid()->Vista();
    pulsar(vista, Qt::Key_Insert);
    EXPECT_TRUE(Guion().mensajes.empty());
    Control<QCheckBox>(&visor, "chkReadOnly")->setChecked(false);
    EXPECT_TRUE(navegador->isVisible());
    CapturarSiSePide(&visor, "visor-sin-solo-lectura");
    Guion().respuestas = {mrYes};
    pulsar(vista, Qt::Key_Insert);
    ASSERT_EQ(Guion().mensajes.size(), 1u);
    EXPECT_EQ(Guion().mensajes[0].texto,
              TextoConfirmacionAgregado(ServidorPrueba().host, NombreBD()));
    // The new row is 4, not 3, because AUTO_INCREMENT does not reuse the deleted 3. The window's
    // query now holds three rows and stands on the new one.
    EXPECT_EQ(discos(), QStringLiteral("1:a,2:b,4:nuevo"));
    EXPECT_EQ(forma->lista->RecordCount(), 3);
    EXPECT_EQ(forma->lista->FieldByName("ID").AsInteger(), 4);
    Guion().mensajes.clear();
    Guion().respuestas = {mrYes};
    // Deletes the current row, ID 4, which leaves the query with two rows.
    Clic(&visor, QStringLiteral("btnBorrar"));
    ASSERT_EQ(Guion().mensajes.size(), 1u);
    EXPECT_EQ(discos(), QStringLiteral("1:a,2:b"));
    EXPECT_EQ(forma->lista->RecordCount(), 2);

    // A result that is no table's: the failure is said, the rows stay as they were.
    forma->lista->Close();
    forma->lista->SetSQL(QStringLiteral("SELECT 1 AS Uno"));
    forma->lista->Open();
    // Reloads the viewer on index 1 after the query was reopened with the new SQL.
    visor.MostrarDataset(1);
    Guion().mensajes.clear();
    Guion().respuestas = {mrYes};
    pulsar(vista, Qt::Key_Insert);
    ASSERT_EQ(Guion().mensajes.size(), 2u);
    EXPECT_EQ(Guion().mensajes[1].tipo, TTipoMensaje::Error);
    EXPECT_TRUE(Guion().mensajes[1].texto.contains("no tiene una tabla que se pueda actualizar"))
        << Guion().mensajes[1].texto.toStdString();
    EXPECT_EQ(forma->lista->RecordCount(), 1);
    EXPECT_EQ(forma->lista->State(), TDataSetState::dsBrowse);
    visor.close();
}

TEST_F(HerramientasDesarrolladorTest, VisorDeDatasetsDeLaVentana)
{
    forma->lista->SetSQL(QStringLiteral("SELECT ID, Titulo FROM musica ORDER BY ID"));
    forma->lista->Open();
    TFrmViewDataset visor(nullptr, forma.get());
    Mostrar(&visor);
    // The title adds the inspected window's title after a fixed prefix.
    EXPECT_EQ(visor.windowTitle(), QStringLiteral("Ver dataset de la forma: Ventana de prueba"));
    auto* cbo = Control<QComboBox>(&visor, "cboDebug");
    QStringList nombres;
    for (int i = 0; i < cbo->count(); ++i)
        nombres << cbo->itemText(i);
    EXPECT_EQ(nombres, (QStringList{"pnlMain.pnlDatos.mdNotas", "qryLista"}));

    // A closed dataset says so.
    cbo->setCurrentIndex(0);
    ASSERT_EQ(Guion().mensajes.size(), 1u);
    EXPECT_EQ(Guion().mensajes[0].texto, QStringLiteral("El dataset no está abierto"));

    cbo->setCurrentIndex(1);
    EXPECT_EQ(visor.DatasetMostrado(), forma->lista);
    EXPECT_EQ(Control<QPlainTextEdit>(&visor, "memSQL")->toPlainText(), forma->lista->SQL());
    EXPECT_EQ(Control<QLabel>(&visor, "lblBD")->text(), QStringLiteral("BD: ") + NombreBD());
    EXPECT_TRUE(Control<QCheckBox>(&visor, "chkActive")->isChecked());
    // chkActive cannot be changed while Read Only is on.
    EXPECT_FALSE(Control<QCheckBox>(&visor, "chkActive")->isEnabled()); // Read Only
    EXPECT_EQ(visor.Grid()->Modelo()->rowCount(), 4);

    // The filter, then an invalid one.
    Control<QCheckBox>(&visor, "chkReadOnly")->setChecked(false);
    // "ID > 2" keeps IDs 3 and 4, so both the dataset and the grid show 2 rows.
    visor.AsignarFiltro(QStringLiteral("ID > 2"));
    Clic(&visor, QStringLiteral("chkFiltered"));
    EXPECT_TRUE(forma->lista->Filtered());
    EXPECT_EQ(forma->lista->RecordCount(), 2);
    EXPECT_EQ(visor.Grid()->Modelo()->rowCount(), 2);
    // An invalid filter is reported in lblErrorFiltro. The dataset's filter is switched off and
    // the checkbox cleared.
    visor.AsignarFiltro(QStringLiteral("Nada = 1"));
    EXPECT_EQ(Control<QLabel>(&visor, "lblErrorFiltro")->text(),
              QStringLiteral("EDatabaseError: Filtro inválido: no existe el campo \"Nada\""));
    EXPECT_FALSE(forma->lista->Filtered());
    EXPECT_FALSE(Control<QCheckBox>(&visor, "chkFiltered")->isChecked());
    visor.AsignarFiltro(QStringLiteral("ID = 1"));
    Clic(&visor, QStringLiteral("chkFiltered"));
    EXPECT_EQ(forma->lista->RecordCount(), 1);

    // Leaving it gives it back its own filter state.
    cbo->setCurrentIndex(0);
    // The query started unfiltered with four rows, so the viewer's "ID = 1" is undone when another
    // dataset is chosen.
    EXPECT_FALSE(forma->lista->Filtered());
    EXPECT_FALSE(bool(forma->lista->Filter()));
    EXPECT_EQ(forma->lista->RecordCount(), 4);
}

TEST_F(HerramientasDesarrolladorTest, ElMenuAbreLaConsolaYElVisorDeLaVentana)
{
    SetDebugMode(true);
    // The console, modal, offering the window's own connection after ConeccionGlobal.
    QStringList ofrecidas;
    AbrirMenu([&](TFrmDebug* menu) {
        ConModal(
            [&] {
                Clic(menu, QStringLiteral("btnQueryBrowser"));
                return 0;
            },
            [&](QWidget* consola) {
                auto* cbo = Control<QComboBox>(consola, "cboConnection");
                for (int i = 0; i < cbo->count(); ++i)
                    ofrecidas << cbo->itemText(i);
                consola->close();
            });
        Clic(menu, QStringLiteral("btnCancelar"));
    });
    ASSERT_EQ(ofrecidas.size(), 2);
    EXPECT_EQ(ofrecidas[1], QStringLiteral("conOtra"));

    // The viewer, free-standing, freed when closed.
    QPointer<TFrmViewDataset> visor;
    AbrirMenu([&](TFrmDebug* menu) {
        Clic(menu, QStringLiteral("btnViewDataset"));
        Clic(menu, QStringLiteral("btnCancelar"));
    });
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* v = qobject_cast<TFrmViewDataset*>(w); v && v->isVisible())
            visor = v;
    ASSERT_TRUE(visor);
    EXPECT_FALSE(visor->isModal());
    EXPECT_EQ(visor->Datasets().size(), 2);
    visor->close();
    // QPointer turns null once the closed viewer is deleted, which shows that closing frees it.
    EXPECT_TRUE(EsperarHasta([&] { return visor.isNull(); }));
}

// The menu and the console open in the middle of the screen, not over the window they inspect.
TEST_F(HerramientasDesarrolladorTest, MenuYConsolaCentradosEnLaPantalla)
{
    SetDebugMode(true);
    // The window is placed in the screen's top-left corner, so a dialog centred on the window
    // would fail the screen-centre check.
    forma->setGeometry(0, 0, 300, 200);
    Mostrar(forma.get());
    forma->move(0, 0);
    // Centred to within the window frame's few pixels (known only once it is shown).
    const auto enElCentro = [](QWidget* w) {
        const QRect pantalla = w->screen()->availableGeometry();
        const QPoint diferencia = w->frameGeometry().center() - pantalla.center();
        // Allows a Manhattan distance of up to 12 pixels between the frame's centre and the centre
        // of the screen's available area.
        return diferencia.manhattanLength() <= 12;
    };
    bool consolaVista = false;
    AbrirMenu([&](TFrmDebug* menu) {
        // The menu is parented to the window but still centred on the screen; the console is
        // parented to the menu.
        EXPECT_EQ(menu->parentWidget(), forma.get());
        EXPECT_TRUE(enElCentro(menu))
            << menu->frameGeometry().x() << "," << menu->frameGeometry().y();
        ConModal(
            [&] {
                Clic(menu, QStringLiteral("btnQueryBrowser"));
                return 0;
            },
            [&](QWidget* consola) {
                consolaVista = true;
                EXPECT_EQ(consola->parentWidget(), menu);
                EXPECT_TRUE(enElCentro(consola))
                    << consola->frameGeometry().x() << "," << consola->frameGeometry().y();
                consola->close();
            });
        Clic(menu, QStringLiteral("btnCancelar"));
    });
    EXPECT_TRUE(consolaVista);
}

// The console opens over the menu that opens it, whichever window the system still has active: on
// a busy computer the inspected window may stay the active one a while after the menu shows.
TEST_F(HerramientasDesarrolladorTest, LaConsolaSeAbreSobreElMenuQueLaAbre)
{
    SetDebugMode(true);
    Mostrar(forma.get());
    QWidget* menuAbierto = nullptr;
    QWidget* padre = nullptr;
    AbrirMenu([&](TFrmDebug* menu) {
        menuAbierto = menu;
        // The inspected window is made the active one before the console opens, yet the console
        // must still take the menu as its parent.
        QApplication::setActiveWindow(forma.get());
        ASSERT_EQ(QApplication::activeWindow(), forma.get());
        ConModal(
            [&] {
                Clic(menu, QStringLiteral("btnQueryBrowser"));
                return 0;
            },
            [&](QWidget* consola) {
                EXPECT_NE(qobject_cast<TFrmQryBrowser*>(consola), nullptr);
                padre = consola->parentWidget();
                consola->close();
            });
        Clic(menu, QStringLiteral("btnCancelar"));
    });
    ASSERT_NE(menuAbierto, nullptr);
    EXPECT_EQ(padre, menuAbierto);
}

// The menu of a hosted window (the main window's working area) opens over the window that hosts
// it, whichever window is the active one.
TEST_F(HerramientasDesarrolladorTest, ElMenuDeUnaVentanaIncrustadaSeAbreSobreSuAnfitrion)
{
    SetDebugMode(true);
    // A plain host widget; MostrarIncrustada embeds a second sample window inside it, and that
    // embedded window is not a top-level window.
    QWidget anfitrion;
    anfitrion.resize(500, 400);
    Mostrar(&anfitrion);
    QPointer<TfrmInspeccionada> incrustada =
        TFrmBase::MostrarIncrustada<TfrmInspeccionada>(&anfitrion);
    ASSERT_TRUE(incrustada);
    ASSERT_FALSE(incrustada->isWindow());
    // Showing forma afterwards makes it the active window, so the menu's parent cannot simply be
    // the active one.
    Mostrar(forma.get());
    ASSERT_EQ(QApplication::activeWindow(), forma.get());
    QWidget* padre = nullptr;
    ConModal(
        [&] {
            incrustada->MostrarMenuDesarrollador();
            return 0;
        },
        [&](QWidget* menu) {
            padre = menu->parentWidget();
            Clic(menu, QStringLiteral("btnCancelar"));
        });
    EXPECT_EQ(padre, &anfitrion);
    // Closes the embedded window before the host widget goes out of scope.
    TFrmBase::CerrarIncrustada();
}

#include "test_HerramientasDesarrollador.moc"
