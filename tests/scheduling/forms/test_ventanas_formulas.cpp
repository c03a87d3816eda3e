#include "ApoyoSelectores.h"
#include "CatalogoKestroFrm.h"
#include "DefinicionReglaFrm.h"
#include "EdicionFormula.h"
#include "FormulaFrm.h"
#include "FormulasFrm.h"
#include "ListaCancionesFrm.h"
#include "ListaDatos.h"
#include "MainFrm.h"
#include "MainZEL.h"
#include "PanelSelectoresFormula.h"
#include "PastelReloj.h"
#include "ReglaFrm.h"
#include "ReglasFrm.h"
#include "SeleccionarMesDiaFrm.h"
#include "SeleccionarRangoFechasFrm.h"
#include "SeleccionarValorDlgFrm.h"
#include "SelectoresFormula.h"
#include "TGrid.h"
#include "TGuardaGlobal.h"
#include "TimeDialogFrm.h"
#include "TsmDBUtils.h"
#include "TsmProgressFrm.h"
#include "UbicacionVentana.h"
#include "ViewDatasetFrm.h"
#include "ZelTestEnv.h"
#include "ZelVentanasEstacion.h"
#include "tsmAccesoDesarrollador.h"
#include "tsmDebugUtils.h"
#include "tsmUtilsProgress.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDrag>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableWidget>
#include <QTest>
#include <QTimeEdit>
#include <QTreeWidget>

#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Rule sets and formulas on a scratch broadcaster: Pop and Rock with songs, a performer, a text.
class VentanasFormulasTest : public ZelEstacionAbiertaVentanasTest
{
protected:
    void Preparar() override
    {
        TFrmItem::NombresParecidos() = [](auto&&...) { return false; };
        pop = Categoria("Pop");
        rock = Categoria("Rock");
        for (int i = 0; i < 3; ++i)
            Cancion(QStringLiteral("Pop %1").arg(i), {pop}, 200);
        for (int i = 0; i < 2; ++i)
            Cancion(QStringLiteral("Rock %1").arg(i), {rock}, 300);
        Sql("UPDATE Audio SET Genero = 'Femenino' WHERE Titulo IN ('Pop 0', 'Rock 0')");
        Sql(QStringLiteral("UPDATE Categorias SET ColorCategoria = 255 WHERE ID = %1").arg(pop));
        luna = Artista("Luna");
        AsignarArtista(int(Valor("SELECT ID FROM Audio WHERE Titulo = 'Rock 1'").toInt()), luna);
        Sql("INSERT INTO textos (ID, texto, Duracion) VALUES (5, 'Saludo', 30)");
    }
    void TearDown() override
    {
        SelectoresFormula() = {};
        ZelEstacionVentanasTest::TearDown();
    }
    // Put back after the test, whatever a test or Preparar put in.
    const TGuardaGlobal<TRevisarNombresParecidos> parecidos{TFrmItem::NombresParecidos()};

    QStringList Eventos(int formula)
    {
        return FilasSQL(
            QStringLiteral("SELECT pos, evento, tabla, qryEvento, id_categoria, "
                           "Separacion, Duracion, Interpretes, Titulo, EsPisador, Ligado "
                           "FROM Eventos_Formula WHERE id_formula = %1 ORDER BY pos")
                .arg(formula));
    }
    static void Focar(QTableWidget* t, int fila) { t->setCurrentCell(fila, 0); }
    int pop = 0, rock = 0, luna = 0;
};

TEST_F(VentanasFormulasTest, PoliticasAbrenSusVentanasDesdeElMenuPrincipal)
{
    TfrmMain principal(*dm);
    const TGuardaGlobal acciones(VentanasSubsistemas().Acciones);
    VentanasSubsistemas().Acciones.insert("actReglas", &MostrarReglas);
    VentanasSubsistemas().Acciones.insert("actFormulas", &MostrarFormulas);
    for (auto [accion, clase] :
         {std::pair{"actReglas", "TfrmReglas"}, std::pair{"actFormulas", "TfrmFormulas"}}) {
        EXPECT_TRUE(principal.EjecutarAccion(accion)) << accion;
        ASSERT_NE(TFrmBase::FormaIncrustada(), nullptr);
        EXPECT_STREQ(TFrmBase::FormaIncrustada()->metaObject()->className(), clase);
    }
    EXPECT_TRUE(Guion().mensajes.empty());
}

TEST_F(VentanasFormulasTest, ReglaConLineasEditadaEnLaVentanaYLeidaDeLaBase)
{
    auto* ventana = Hospedar<TfrmReglas>();
    ConModales([ventana] { ventana->actAgregarExecute(); },
               {{"TFrmRegla",
                 [](QWidget* w) {
                     EXPECT_EQ(w->windowTitle(), "Nueva regla");
                     Escribir(w, "edDescripcion", "Rotacion estricta");
                     Clic(w, "btnNuevaDefinicion");
                 }},
                {"TfrmDefinicionRegla",
                 [](QWidget* w) {
                     auto* tipo = Control<QComboBox>(w, "cboTipo");
                     EXPECT_EQ(tipo->count(), 5);
                     tipo->setCurrentIndex(0);
                     emit tipo->activated(0);
                     EXPECT_TRUE(Control<QWidget>(w, "pnlSeparacion")->isVisibleTo(w));
                     EXPECT_FALSE(Control<QWidget>(w, "pnlNoX")->isVisibleTo(w));
                     Control<QTimeEdit>(w, "edParametro3")->setTime(QTime(1, 30));
                     Control<QCheckBox>(w, "chkQuebrantable")->setChecked(true);
                     Clic(w, "btnAceptar");
                 }},
                {"TFrmRegla", [](QWidget* w) { Clic(w, "btnNuevaDefinicion"); }},
                {"TfrmDefinicionRegla",
                 [](QWidget* w) {
                     auto* tipo = Control<QComboBox>(w, "cboTipo");
                     // The title separation is taken: types 2 to 5 remain.
                     EXPECT_EQ(tipo->count(), 4);
                     tipo->setCurrentIndex(3);
                     emit tipo->activated(3);
                     EXPECT_TRUE(Control<QWidget>(w, "pnlNoXAyer")->isVisibleTo(w));
                     auto* campo = Control<QComboBox>(w, "cboCampoParametro1Ayer");
                     campo->setCurrentIndex(campo->findData("Genero"));
                     emit campo->activated(campo->currentIndex());
                     Control<QSpinBox>(w, "seParametro1")->setValue(2);
                     EXPECT_EQ(Control<QLabel>(w, "lblNoProgramarAyerHoras")->text(),
                               "Desde 2 horas antes hasta 2 horas despues (5 horas en total)");
                     Clic(w, "btnAceptar");
                 }},
                {"TFrmRegla", [](QWidget* w) {
                     auto* lista = Control<QTreeWidget>(w, "tvDefiniciones");
                     EXPECT_EQ(lista->topLevelItemCount(), 2);
                     EXPECT_EQ(lista->topLevelItem(0)->text(0), "Quebrantables");
                     Clic(w, "btnAceptar");
                 }}});
    const int id = Valor("SELECT ID FROM reglas WHERE descripcion = 'Rotación estricta'").toInt();
    ASSERT_GT(id, 0);
    EXPECT_EQ(
        FilasSQL(QStringLiteral("SELECT tipo, CampoParametro1, Parametro1, Parametro3, "
                                "quebrantable FROM definicion_reglas WHERE id_regla = %1 ORDER "
                                "BY tipo")
                     .arg(id)),
        (QStringList{"1|||01:30:00|1", "5|Genero|2|00:00:00|0"}));
    // The list shows the rule and, below, its two lines.
    ASSERT_TRUE(ventana->Reglas()->Localizar(id));
    EXPECT_EQ(ventana->DefinicionesVisibles(), 2);
    EXPECT_EQ(FilasMostradas(ventana->Definiciones()->Grid()->Vista()),
              (QStringList{"No programar los mismos géneros que ayer a la misma hora +/- 2 horas "
                           "(5 horas)|",
                           "Separación de título: 01:30:00|"}));
    CapturarSiSePide(ventana, "reglas-con-lineas");

    // Editing a line keeps its type and writes it as a new row.
    const int viejo = Valor(QStringLiteral("SELECT ID FROM definicion_reglas WHERE id_regla = %1 "
                                           "AND tipo = 1")
                                .arg(id))
                          .toInt();
    ConModales([ventana] { ventana->actEditarExecute(); },
               {{"TFrmRegla",
                 [](QWidget* w) {
                     auto* f = static_cast<TFrmRegla*>(w);
                     for (int i = 0; i < f->Reglas().Lineas().size(); ++i)
                         if (f->Reglas().Lineas()[i].tipo == 1)
                             f->SeleccionarLinea(i);
                     Clic(w, "btnEditarDefinicion");
                 }},
                {"TfrmDefinicionRegla",
                 [](QWidget* w) {
                     EXPECT_FALSE(Control<QComboBox>(w, "cboTipo")->isEnabled());
                     EXPECT_EQ(Control<QTimeEdit>(w, "edParametro3")->time(), QTime(1, 30));
                     Control<QTimeEdit>(w, "edParametro3")->setTime(QTime(2, 0));
                     Clic(w, "btnAceptar");
                 }},
                {"TFrmRegla", [](QWidget* w) { Clic(w, "btnAceptar"); }}});
    EXPECT_EQ(
        FilasSQL(QStringLiteral("SELECT Parametro3 FROM definicion_reglas WHERE id_regla = %1 "
                                "AND tipo = 1")
                     .arg(id)),
        QStringList{"02:00:00"});
    EXPECT_EQ(
        Valor(QStringLiteral("SELECT COUNT(*) FROM definicion_reglas WHERE ID = %1").arg(viejo))
            .toInt(),
        0);

    // Deleting a rule used by a formula leaves the formula without one.
    Sql(QStringLiteral("INSERT INTO Formulas (nombre, id_regla) VALUES ('Con regla', %1)").arg(id));
    Guion().respuestas.push_back(mrYes);
    ventana->actBorrarExecute();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM definicion_reglas").toInt(), 0);
    EXPECT_EQ(FilasSQL("SELECT IFNULL(id_regla, 'NULL') FROM Formulas"), QStringList{"NULL"});
}

// The rule form's "Nueva ...", "Editar ..." and a double click on a line open the line's dialog,
// which reads the roles as fields: when they cannot be read (their table gone) the failure is
// shown and the form stays as it was, its lines and the current one.
TEST_F(VentanasFormulasTest, LineasDeReglaSinRolesLoDicenYLaReglaQuedaComoEstaba)
{
    Sql("INSERT INTO reglas (ID, descripcion) VALUES (7, 'Sin repetir')");
    Sql("INSERT INTO definicion_reglas (id_regla, tipo, Parametro3, texto) VALUES (7, 1, "
        "'01:00:00', 'Separación')");
    auto* ventana = Hospedar<TfrmReglas>();
    ASSERT_TRUE(ventana->Reglas()->Localizar(7));
    ConModales(
        [ventana] { ventana->actEditarExecute(); },
        {{"TFrmRegla", [this](QWidget* w) {
              auto* f = static_cast<TFrmRegla*>(w);
              auto* lista = Control<QTreeWidget>(w, "tvDefiniciones");
              f->SeleccionarLinea(0);
              ASSERT_NE(lista->currentItem(), nullptr);
              const QString linea = lista->currentItem()->text(0);
              Sql("RENAME TABLE RolesArtistas TO RolesArtistas_fuera");
              auto devolver =
                  qScopeGuard([this] { Sql("RENAME TABLE RolesArtistas_fuera TO RolesArtistas"); });
              const std::vector<std::pair<const char*, std::function<void()>>> pasos = {
                  {"Nueva ...", [w] { Clic(w, "btnNuevaDefinicion"); }},
                  {"Editar ...", [w] { Clic(w, "btnEditarDefinicion"); }},
                  {"doble clic",
                   [lista] {
                       const QPoint linea = lista->visualItemRect(lista->currentItem()).center();
                       QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, linea);
                       DobleClic(lista->viewport(), linea);
                   }},
              };
              for (const auto& [nombre, paso] : pasos) {
                  SCOPED_TRACE(nombre);
                  Guion().mensajes.clear();
                  paso();
                  ASSERT_EQ(Guion().mensajes.size(), 1u);
                  EXPECT_EQ(Guion().mensajes[0].tipo, TTipoMensaje::Error);
                  EXPECT_TRUE(
                      Guion().mensajes[0].texto.contains("RolesArtistas", Qt::CaseInsensitive))
                      << Guion().mensajes[0].texto.toStdString();
                  EXPECT_TRUE(w->isVisible());
                  EXPECT_EQ(f->Reglas().Lineas().size(), 1);
                  ASSERT_NE(lista->currentItem(), nullptr);
                  EXPECT_EQ(lista->currentItem()->text(0), linea);
              }
              Clic(w, "btnCancelar");
          }}});
    EXPECT_EQ(FilasSQL("SELECT tipo, Parametro3 FROM definicion_reglas WHERE id_regla = 7"),
              QStringList{"1|01:00:00"});
}

// Deleting a rule set from its list is logged like every catalogue delete, with the rule's
// description; answering No deletes and logs nothing.
TEST_F(VentanasFormulasTest, BorrarReglaQuedaEnLaActividad)
{
    Sql("INSERT INTO reglas (ID, descripcion) VALUES (7, 'Sin repetir')");
    Sql("INSERT INTO definicion_reglas (id_regla, tipo, Parametro3, texto) VALUES (7, 1, "
        "'01:00:00', 'Separación')");
    auto* ventana = Hospedar<TfrmReglas>();
    ASSERT_TRUE(ventana->Reglas()->Localizar(7));
    const QStringList antes = Actividad();
    Guion().respuestas.push_back(mrNo);
    ventana->actBorrarExecute();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM reglas").toInt(), 1);
    EXPECT_EQ(Actividad(), antes);
    Guion().respuestas.push_back(mrYes);
    ventana->actBorrarExecute();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM reglas").toInt(), 0);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM definicion_reglas").toInt(), 0);
    EXPECT_EQ(Actividad().mid(antes.size()), QStringList{"Borrar TFrmRegla ID: 7 (Sin repetir)"});
    EXPECT_EQ(Valor("SELECT Objeto FROM ActivityLog ORDER BY ID DESC LIMIT 1").toString(),
              "Reglas");
}

// The selector lists other than the categories are read when their tab is first shown (or the
// list is first asked for); each artist of a role once, by name.
TEST_F(VentanasFormulasTest, SelectoresSeLeenAlMostrarSuPestana)
{
    const int sol = Artista("Sol");
    const int ana = Artista("Ana");
    const QList<int> canciones = [&] {
        QList<int> r;
        for (const QString& id : FilasSQL("SELECT ID FROM Audio ORDER BY ID"))
            r << id.toInt();
        return r;
    }();
    AsignarArtista(canciones[0], sol);
    AsignarArtista(canciones[1], sol);
    AsignarArtista(canciones[2], ana, 2);
    AsignarArtista(canciones[3], ana, 2);
    Sql(QStringLiteral("UPDATE Audio SET Idioma = 'Inglés' WHERE ID <> %1").arg(canciones[0]));
    Sql(QStringLiteral("UPDATE Audio SET Idioma = 'Español' WHERE ID = %1").arg(canciones[0]));

    std::unique_ptr<TfrmFormula> f(TFrmBase::Crear<TfrmFormula>(nullptr, dm->dbZEL()));
    f->AsignarModo(TModoFormula::Nueva);
    Mostrar(f.get());
    auto* pestanas = Control<QTabWidget>(f.get(), "cxGrid");
    EXPECT_EQ(f->Selector("CATEGORIA")->rowCount(), 2);
    const auto filas = [](QTableWidget* t) {
        QStringList r;
        for (int i = 0; i < t->rowCount(); ++i) {
            QStringList celdas;
            for (int c = 0; c < t->columnCount(); ++c)
                celdas << (t->item(i, c) ? t->item(i, c)->text() : QString());
            r << celdas.join(QLatin1Char('|'));
        }
        return r;
    };
    // Not read while hidden.
    auto* idiomas = Control<QTableWidget>(f.get(), "tvIdiomas");
    auto* autores = Control<QTableWidget>(f.get(), "tvRol2");
    EXPECT_EQ(idiomas->rowCount(), 0);
    EXPECT_EQ(autores->rowCount(), 0);
    EXPECT_EQ(pestanas->tabText(pestanas->indexOf(autores)), "Autores");
    // Shown: read.
    pestanas->setCurrentWidget(idiomas);
    EXPECT_EQ(filas(idiomas), (QStringList{"Español|1", "Inglés|4"}));
    pestanas->setCurrentWidget(autores);
    EXPECT_EQ(filas(autores), QStringList{"Ana"});
    EXPECT_EQ(autores->item(0, 0)->data(Qt::UserRole).toInt(), ana);
    // Asked for: read.
    EXPECT_EQ(filas(f->Selector("tvInterpretes")), (QStringList{"Luna", "Sol"}));
    EXPECT_EQ(filas(f->Selector("TEXTO")), QStringList{"Saludo|30"});
    // A row of a list read on show becomes an event.
    Focar(autores, 0);
    f->AgregarDesdeSelector("ARTISTA");
    ASSERT_EQ(f->Edicion().eventos.size(), 1);
    EXPECT_EQ(f->Edicion().eventos[0].qryEvento,
              QStringLiteral("(ai.ID_RolArtista = 2 AND ai.ID_Artista = %1)").arg(ana));
    EXPECT_EQ(f->Edicion().eventos[0].canciones, 2);
}

// The selector panel on its own: its tabs, the rows read through the editor's flow, the focused
// row handed over as data, and what it asks of the editor through its signals (a row's event, a
// command's parameter) and the kind a press starts to drag.
TEST_F(VentanasFormulasTest, PanelDeSelectoresPorSiSolo)
{
    TFlujoFormula flujo(Guion(), dm->dbZEL());
    TPanelSelectoresFormula panel(nullptr);
    panel.Llenar(flujo);
    panel.resize(400, 360);
    panel.show();
    EXPECT_EQ(panel.objectName(), "cxGrid");
    QStringList pestanas;
    for (int i = 0; i < panel.count(); ++i)
        pestanas << panel.tabText(i);
    EXPECT_EQ(pestanas, (QStringList{"Categorias", "Interpretes", "Disqueras", "Generos", "Ritmos",
                                     "Animos", "Idiomas", "Ranking", "Otros", "Comandos",
                                     "C. Personales", "Códigos Sonoros"}));
    QStringList pedidos;
    int parametros = 0;
    QObject::connect(&panel, &TPanelSelectoresFormula::AgregarPedido,
                     [&](const QString& tipo) { pedidos << tipo; });
    QObject::connect(&panel, &TPanelSelectoresFormula::ParametroPedido, [&] { ++parametros; });

    QTableWidget* categorias = panel.Selector("CATEGORIA");
    ASSERT_EQ(categorias->rowCount(), 2);
    Focar(categorias, 1);
    QTest::keyClick(categorias, Qt::Key_Return);
    QTableWidget* otros = panel.Selector("OTROS");
    Focar(otros, 1);
    QTest::keyClick(otros, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(pedidos, (QStringList{"CATEGORIA", "=INTERPRETEANTERIOR"}));
    const TRenglonSelectorFormula r = panel.RenglonActual("CATEGORIA");
    EXPECT_TRUE(r.hay);
    EXPECT_EQ(r.textos.value(0), categorias->item(1, 0)->text());
    EXPECT_EQ(r.id, categorias->item(1, 0)->data(Qt::UserRole).toInt());
    EXPECT_EQ(r.textos.size(), 3);
    EXPECT_FALSE(panel.RenglonActual("DISQUERA").hay);

    panel.setCurrentWidget(panel.Selector("COMANDO"));
    QTableWidget* comandos = panel.Selector("COMANDO");
    Focar(comandos, 0);
    QTest::mouseClick(comandos->viewport(), Qt::LeftButton, {},
                      comandos->visualItemRect(comandos->item(0, 1)).center());
    // Asked once the time of a double click has passed.
    EXPECT_EQ(parametros, 0);
    EXPECT_TRUE(EsperarHasta([&] { return parametros == 1; }));
    panel.AsignarParametroDeComando("12");
    QString comando, tipo, parametro;
    ASSERT_TRUE(panel.ComandoActual(comando, tipo, parametro));
    EXPECT_EQ(comando, comandos->item(0, 0)->text());
    EXPECT_EQ(parametro, "12");

    panel.setCurrentWidget(otros);
    QTest::mousePress(otros->viewport(), Qt::LeftButton, {},
                      otros->visualItemRect(otros->item(2, 0)).center());
    EXPECT_EQ(panel.TipoArrastrado(), "=TEXTO");
    QTest::mouseRelease(otros->viewport(), Qt::LeftButton, {},
                        otros->visualItemRect(otros->item(2, 0)).center());
    panel.OlvidarArrastre();
    EXPECT_TRUE(panel.TipoArrastrado().isEmpty());
    EXPECT_TRUE(Guion().mensajes.empty());
}

// The operator of a rhythm, mood or ranking row is chosen from the fixed list, not typed.
TEST_F(VentanasFormulasTest, ElOperadorSeEligeDeLaLista)
{
    TFlujoFormula flujo(Guion(), dm->dbZEL());
    TPanelSelectoresFormula panel(nullptr);
    panel.Llenar(flujo);
    panel.resize(400, 360);
    panel.show();
    const struct
    {
        const char* tipo;
        const char* operador;
    } casos[] = {{"RITMO", ">="}, {"ANIMO", "<>"}, {"RANKING", "<"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tipo);
        QTableWidget* t = panel.Selector(c.tipo);
        panel.setCurrentWidget(t);
        Focar(t, 2);
        t->editItem(t->item(2, 0));
        auto* combo = t->findChild<QComboBox*>("cboOperador");
        ASSERT_NE(combo, nullptr);
        EXPECT_FALSE(combo->isEditable());
        QStringList opciones;
        for (int i = 0; i < combo->count(); ++i)
            opciones << combo->itemText(i);
        EXPECT_EQ(opciones, (QStringList{"=", ">", "<", ">=", "<=", "<>"}));
        EXPECT_EQ(combo->currentText(), "=");
        combo->setCurrentText(QString::fromLatin1(c.operador));
        QTest::keyClick(combo, Qt::Key_Return);
        // The view takes the choice once the editor closes.
        EXPECT_TRUE(
            EsperarHasta([&] { return t->item(2, 0)->text() == QString::fromLatin1(c.operador); }));
        const TModificador m = flujo.Modificador(c.tipo, panel.RenglonActual(c.tipo));
        EXPECT_EQ(m.operador, QString::fromLatin1(c.operador));
        EXPECT_EQ(m.valor, "3");
    }
    EXPECT_TRUE(Guion().mensajes.empty());
}

// A click anywhere on a command row, not only on its "Parámetro" cell, asks the command's
// parameter by its kind (once the time of a double click has passed) and the row keeps the answer
// (empty when cancelled; nothing is asked of a command without one). Return on the row still adds
// its event with the parameter held.
TEST_F(VentanasFormulasTest, ClicEnCualquierCeldaDeUnComandoPideSuParametro)
{
    std::unique_ptr<TfrmFormula> f(TFrmBase::Crear<TfrmFormula>(nullptr, dm->dbZEL()));
    f->AsignarModo(TModoFormula::Nueva);
    Mostrar(f.get());
    QTableWidget* comandos = f->Selector("COMANDO");
    auto* pestanas = f->findChild<TPanelSelectoresFormula*>("cxGrid");
    ASSERT_NE(pestanas, nullptr);
    pestanas->setCurrentWidget(comandos);
    const auto fila = [&](const char* comando) {
        return comandos->findItems(QLatin1String(comando), Qt::MatchExactly).first()->row();
    };
    // The question comes once the time of a double click has passed.
    const auto clic = [&](const char* comando, int columna) {
        QTest::mouseClick(
            comandos->viewport(), Qt::LeftButton, {},
            comandos->visualItemRect(comandos->item(fila(comando), columna)).center());
        EXPECT_TRUE(EsperarHasta([&] { return !pestanas->ParametroPendiente(); }));
    };
    const struct
    {
        const char* comando;
        int columna;
        std::deque<QString> textos; // typed answers
        const char* parametro;      // the row's after the click
        size_t sinUsar;             // answers not asked for
    } casos[] = {
        {"@PAUSA", 0, {"30"}, "30", 0},
        {"@REPRODUCIRURL", 0, {"http://radio/en-vivo"}, "http://radio/en-vivo", 0},
        {"@REPRODUCIRURL", 1, {}, "", 0}, // cancelled
        {"@STOP", 0, {"5"}, "", 1},       // no parameter to ask
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.comando) + " " + std::to_string(c.columna));
        Guion().textos = c.textos;
        clic(c.comando, c.columna);
        EXPECT_EQ(comandos->currentRow(), fila(c.comando));
        EXPECT_EQ(comandos->item(fila(c.comando), 1)->text(), c.parametro);
        EXPECT_EQ(Guion().textos.size(), c.sinUsar);
    }
    Guion().textos.clear();
    // A parameter of fixed values through the value window, from the command's cell.
    ConModal(
        [&] {
            clic("@SINCRONIZARHORA", 0);
            return 0;
        },
        [](QWidget* d) {
            EXPECT_STREQ(d->metaObject()->className(), "TfrmSeleccionarValorDlg");
            auto* valores = Control<QComboBox>(d, "cboValor");
            valores->setCurrentIndex(valores->findText("Activar"));
            Clic(d, "btnAceptar");
        });
    EXPECT_EQ(comandos->item(fila("@SINCRONIZARHORA"), 1)->text(), "1");

    // Return on the row adds the event with the parameter it holds, asking nothing.
    comandos->setFocus();
    comandos->setCurrentCell(fila("@PAUSA"), 0);
    QTest::keyClick(comandos, Qt::Key_Return);
    ASSERT_EQ(f->Edicion().eventos.size(), 1);
    EXPECT_EQ(f->Edicion().eventos[0].qryEvento, "@PAUSA,30");
    EXPECT_TRUE(Guion().mensajes.empty());
}

// A double click on a command row adds it, asking its missing parameter once; the click that
// began the double click asks nothing. A single click asks the parameter once the time of a
// double click has passed, F2 at once. A command dropped on the combined list or on the global
// field asks nothing and adds nothing.
TEST_F(VentanasFormulasTest, DobleClicEnUnComandoLoAgregaYUnClicPideSuParametro)
{
    std::unique_ptr<TfrmFormula> f(TFrmBase::Crear<TfrmFormula>(nullptr, dm->dbZEL()));
    f->AsignarModo(TModoFormula::Nueva);
    Mostrar(f.get());
    auto* panel = f->findChild<TPanelSelectoresFormula*>("cxGrid");
    ASSERT_NE(panel, nullptr);
    QTableWidget* comandos = f->Selector("COMANDO");
    panel->setCurrentWidget(comandos);
    const int pausa = comandos->findItems("@PAUSA", Qt::MatchExactly).first()->row();
    const QPoint enPausa = comandos->visualItemRect(comandos->item(pausa, 0)).center();
    Guion().textos = {"30", "99"};
    // A double click as the window system gives it: press and release, then the second press
    // (the double click) and its release.
    QTest::mouseClick(comandos->viewport(), Qt::LeftButton, {}, enPausa);
    QTest::mouseDClick(comandos->viewport(), Qt::LeftButton, {}, enPausa);
    QTest::mouseRelease(comandos->viewport(), Qt::LeftButton, {}, enPausa);
    ASSERT_EQ(f->Edicion().eventos.size(), 1);
    EXPECT_EQ(f->Edicion().eventos[0].qryEvento, "@PAUSA,30");
    ASSERT_TRUE(EsperarHasta([&] { return !panel->ParametroPendiente(); }));
    EXPECT_EQ(Guion().textos, std::deque<QString>{"99"});
    EXPECT_EQ(comandos->item(pausa, 1)->text(), "");

    // A single click: nothing asked until the time of a double click has passed.
    Guion().textos = {"45"};
    QTest::mouseClick(comandos->viewport(), Qt::LeftButton, {}, enPausa);
    EXPECT_EQ(Guion().textos.size(), 1u);
    EXPECT_TRUE(panel->ParametroPendiente());
    ASSERT_TRUE(EsperarHasta([&] { return Guion().textos.empty(); }));
    EXPECT_EQ(comandos->item(pausa, 1)->text(), "45");
    // F2 asks at once.
    Guion().textos = {"50"};
    comandos->setFocus();
    QTest::keyClick(comandos, Qt::Key_F2);
    EXPECT_TRUE(Guion().textos.empty());
    EXPECT_EQ(comandos->item(pausa, 1)->text(), "50");

    // Dropped on the combined list or the global field, a command without its parameter asks
    // nothing.
    comandos->item(pausa, 1)->setText(QString());
    Guion().textos = {"60"};
    f->SoltarEnCombinado("COMANDO");
    f->SoltarEnGlobal("COMANDO");
    EXPECT_EQ(Guion().textos.size(), 1u);
    EXPECT_EQ(f->dbgCombinado()->count(), 0);
    EXPECT_TRUE(f->Edicion().global.qryGlobal.isEmpty());
    EXPECT_EQ(f->Edicion().eventos.size(), 1);
    Guion().textos.clear();
    EXPECT_TRUE(Guion().mensajes.empty());
    Clic(f.get(), "btnCancelar");
}

// "Cancelar" in the progress window, pressed while a count statement runs on the server, stops
// that statement: the editor opens at once with the rows not reached as loaded, and nothing is
// left running.
TEST_F(VentanasFormulasTest, CancelarEnElAvanceDetieneLaSentenciaDelConteo)
{
    Sql(QStringLiteral("INSERT INTO Formulas (ID, nombre) VALUES (40, 'Lenta')"));
    Sql(QStringLiteral("INSERT INTO Eventos_Formula (id_formula, pos, evento, tabla, qryEvento, "
                       "id_categoria, Separacion, Duracion) VALUES (40, 0, 'Pop', 'audio', '', "
                       "%1, 1, '00:03:00'), (40, 1, 'Lenta', 'audio', 'SLEEP(3) = 0 AND "
                       "\"conteo_lento\" <> \"\"', NULL, 1, '00:03:00')")
            .arg(pop));
    TZConnection* c = dm->dbZEL();
    const auto corriendo = [&](TZConnection* en) {
        return ObtenerEnteroSQL(
            en, QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID <> "
                               "CONNECTION_ID() AND DB = '%1' AND INFO LIKE '%conteo_lento%'")
                    .arg(c->Database()));
    };
    const TGuardaGlobal<TFabricaVistaProgress> fabrica(&EstablecerFabricaVistaProgress);
    InstalarVentanaProgress();
    std::atomic_bool fin{false}, pulsado{false};
    std::thread vigia([&] {
        // Once the statement runs, "Cancelar" is pressed on the window's own thread.
        auto otra = NuevaConeccion(c->HostName(), c->Database(), c->User(), c->Password());
        while (otra && !fin) {
            if (corriendo(otra.get()) > 0) {
                QMetaObject::invokeMethod(
                    qApp,
                    [&] {
                        auto* v = dynamic_cast<TTsmfrmProgress*>(&ProgressActual()->Vista());
                        Clic(Control<QPushButton>(v, QStringLiteral("btnCancelar")));
                        pulsado = true;
                    },
                    Qt::QueuedConnection);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    std::unique_ptr<TfrmFormula> f(TFrmBase::Crear<TfrmFormula>(nullptr, c));
    f->AsignarIDFormula(40);
    f->AsignarModo(TModoFormula::Editar);
    fin = true;
    vigia.join();
    EXPECT_TRUE(pulsado);
    EXPECT_EQ(corriendo(c), 0);
    ASSERT_EQ(f->Edicion().eventos.size(), 2);
    EXPECT_FALSE(f->Edicion().eventos[1].contado);
    EXPECT_EQ(ProgressActual(), nullptr); // the level is closed
}

// Return (or Enter) on a selector's row adds its event as a double click does, and the dialog
// stays open; the event list's menu opens with the Menu key and Shift+F10.
TEST_F(VentanasFormulasTest, IntroAgregaElEventoYElMenuAbreConTeclado)
{
    std::unique_ptr<TfrmFormula> f(TFrmBase::Crear<TfrmFormula>(nullptr, dm->dbZEL()));
    f->AsignarModo(TModoFormula::Nueva);
    Mostrar(f.get());
    QTableWidget* categorias = f->Selector("CATEGORIA");
    categorias->setFocus();
    Focar(categorias, 1);
    const QString segunda = categorias->item(1, 0)->text();
    QTest::keyClick(categorias, Qt::Key_Return);
    EXPECT_TRUE(f->isVisible());
    Focar(categorias, 0);
    QTest::keyClick(categorias, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(f->isVisible());
    ASSERT_EQ(f->tvEventos()->rowCount(), 2);
    EXPECT_EQ(f->Edicion().eventos[0].categoria, segunda);
    EXPECT_EQ(f->Edicion().eventos[1].categoria, categorias->item(0, 0)->text());

    auto* menu = f->findChild<QMenu*>("mnuFormula");
    ASSERT_NE(menu, nullptr);
    f->tvEventos()->setFocus();
    f->tvEventos()->setCurrentCell(0, 1);
    for (auto [tecla, mods] : {std::pair{Qt::Key_Menu, Qt::KeyboardModifiers(Qt::NoModifier)},
                               std::pair{Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
        QTest::keyClick(f->tvEventos(), tecla, mods);
        EXPECT_TRUE(menu->isVisible()) << tecla;
        menu->hide();
    }
    Clic(f.get(), "btnCancelar");
}

TEST_F(VentanasFormulasTest, FormulaConstruidaEnElEditorSeGuardaComoEscritaAMano)
{
    std::unique_ptr<TfrmFormula> f(TFrmBase::Crear<TfrmFormula>(nullptr, dm->dbZEL()));
    f->AsignarModo(TModoFormula::Nueva);
    EXPECT_EQ(f->windowTitle(), "Añadiendo formula...");
    Mostrar(f.get());
    auto* categorias = f->Selector("CATEGORIA");
    ASSERT_EQ(categorias->rowCount(), 2);
    // Pop by double-click, Rock dropped before it.
    Focar(categorias, 0);
    const QPoint enPop = categorias->visualItemRect(categorias->item(0, 0)).center();
    QTest::mouseClick(categorias->viewport(), Qt::LeftButton, {}, enPop);
    DobleClic(categorias->viewport(), enPop);
    ASSERT_EQ(f->Edicion().eventos.size(), 1);
    Focar(categorias, 1);
    f->Soltar("CATEGORIA", 0);
    // A genre Ctrl-dropped onto Rock joins its condition.
    Focar(f->Selector("GENERO"),
          f->Selector("GENERO")->findItems("Femenino", Qt::MatchExactly).first()->row());
    f->Soltar("GENERO", 0, {true});
    // A combined event: Pop OR the performer.
    Focar(categorias, 0);
    f->SoltarEnCombinado("CATEGORIA");
    Focar(f->Selector("tvInterpretes"), 0);
    f->SoltarEnCombinado("ARTISTA");
    EXPECT_EQ(f->dbgCombinado()->count(), 2);
    Control<QRadioButton>(f.get(), "rbOR")->setChecked(true);
    f->Soltar("COMBINADO", -1);
    EXPECT_EQ(f->dbgCombinado()->count(), 0);
    // A text and a pause of 30 seconds.
    Focar(f->Selector("TEXTO"), 0);
    f->AgregarDesdeSelector("TEXTO");
    auto* comandos = f->Selector("COMANDO");
    Focar(comandos, comandos->findItems("@PAUSA", Qt::MatchExactly).first()->row());
    Guion().textos.push_back("30");
    f->AgregarDesdeSelector("COMANDO");
    ASSERT_EQ(f->Edicion().eventos.size(), 5);
    // A combination does not recount its row: Rock's count stays until the next recount.
    EXPECT_EQ(f->tvEventos()->item(0, 3)->text(), "2");
    // The last two rows linked and unlinked; the combined event a talk-over over Pop.
    f->SeleccionarFilas(3, 4);
    ASSERT_TRUE(f->Accion("actLigarBloque")->isEnabled());
    f->Accion("actLigarBloque")->trigger();
    EXPECT_EQ(f->Edicion().eventos[4].ligado, 1);
    f->SeleccionarFilas(3, 3);
    f->Accion("actDesligarBloque")->trigger();
    f->SeleccionarFilas(3, 3);
    EXPECT_FALSE(f->Accion("actPisador")->isEnabled()); // a text cannot be a talk-over
    f->SeleccionarFilas(2, 2);
    f->Accion("actPisador")->trigger();
    EXPECT_EQ(f->Edicion().eventos[2].ligado, 1);
    EXPECT_EQ(f->Edicion().eventos[1].ligado, 1);
    // A global modifier and a rule.
    Focar(f->Selector("GENERO"), 0);
    f->SoltarEnGlobal("GENERO");
    // Every row recounted: Rock AND Femenino 1, Pop 3, Pop OR Luna 4 (the OR inside its
    // parentheses).
    EXPECT_EQ(f->tvEventos()->item(0, 3)->text(), "1");
    EXPECT_EQ(f->tvEventos()->item(1, 3)->text(), "3");
    EXPECT_EQ(f->tvEventos()->item(2, 3)->text(), "4");
    Sql("INSERT INTO reglas (ID, descripcion) VALUES (9, 'R')");
    // The clock shows the hour's five segments and the rest.
    EXPECT_EQ(f->pieReloj()->Pastel().size(), 6);
    Escribir(f.get(), "edNombre", "Hora A");
    Clic(f.get(), "btnAceptar");
    EXPECT_FALSE(f->isVisible());
    const int id = f->Edicion().Id();
    ASSERT_GT(id, 0);

    // The same formula written by hand.
    Sql(QStringLiteral(
        "INSERT INTO Formulas (ID, nombre, QryGlobal, EventoGlobal) VALUES (900, 'A mano', "
        "'Genero = ''Ambos''', 'Genero = Ambos')"));
    Sql(QStringLiteral(
            "INSERT INTO Eventos_Formula (id_formula, pos, evento, tabla, qryEvento, id_categoria, "
            "Separacion, Duracion, Interpretes, Titulo, EsPisador, Ligado) VALUES "
            "(900, 0, 'Genero = Femenino', 'audio', 'a.Genero = ''Femenino''', %2, 1, '00:05:00', "
            "'', '', 0, 0),"
            "(900, 1, '', 'audio', '', %1, 1, '00:03:20', '', '', 0, 1),"
            "(900, 2, '(Categoría = Pop) O (Intérprete = Luna)', 'audio', '(ac.ID_Categoria =%1) "
            "OR (ai.ID_RolArtista = 1 AND ai.ID_Artista = %3)', NULL, 1, '00:03:45', '', '', 1, 1),"
            "(900, 3, 'Saludo', 'textos', 't.id = 5', NULL, 1, '00:00:30', '', '', 0, 0),"
            "(900, 4, '@PAUSA,30', 'comandos', '@PAUSA,30', NULL, 1, '00:00:30', '', '', 0, 0)")
            .arg(pop)
            .arg(rock)
            .arg(luna));
    EXPECT_EQ(Eventos(id), Eventos(900));
    EXPECT_EQ(
        FilasSQL(QStringLiteral("SELECT QryGlobal, EventoGlobal, IFNULL(id_regla,'NULL') FROM "
                                "Formulas WHERE ID IN (%1, 900) ORDER BY ID")
                     .arg(id)),
        (QStringList{"Genero = 'Ambos'|Genero = Ambos|NULL",
                     "Genero = 'Ambos'|Genero = Ambos|NULL"}));
    EXPECT_TRUE(Actividad().last().contains("Nueva formula Hora A"));

    // Loaded back in the editor, every column is as saved; saving again changes nothing.
    std::unique_ptr<TfrmFormula> g(TFrmBase::Crear<TfrmFormula>(nullptr, dm->dbZEL()));
    g->AsignarIDFormula(id);
    g->AsignarModo(TModoFormula::Editar);
    EXPECT_EQ(g->windowTitle(), "Editando formula...");
    EXPECT_EQ(Control<QLineEdit>(g.get(), "edGlobal")->text(), "Genero = Ambos");
    EXPECT_EQ(g->tvEventos()->rowCount(), 5);
    EXPECT_EQ(g->tvEventos()->item(2, 0)->text(), "P");
    Mostrar(g.get());
    Clic(g.get(), "btnAceptar");
    EXPECT_EQ(Eventos(id), Eventos(900));
    EXPECT_TRUE(Guion().mensajes.empty());
}

// A drag started on a row of a linked block shows the whole block selected while it lasts (the
// focused row stays the dragged one); an unlinked row is dragged alone.
TEST_F(VentanasFormulasTest, ArrastrarUnBloqueLoMuestraSeleccionado)
{
    std::unique_ptr<TfrmFormula> f(TFrmBase::Crear<TfrmFormula>(nullptr, dm->dbZEL()));
    f->AsignarModo(TModoFormula::Nueva);
    Mostrar(f.get());
    auto* categorias = f->Selector("CATEGORIA");
    for (int i = 0; i < 4; ++i) {
        Focar(categorias, i % 2);
        f->AgregarDesdeSelector("CATEGORIA");
    }
    f->SeleccionarFilas(1, 2);
    f->Accion("actLigarBloque")->trigger();
    ASSERT_EQ(f->Edicion().eventos[2].ligado, 1);
    QTableWidget* lista = f->tvEventos();
    const struct
    {
        int arrastrada;
        QList<int> seleccion;
    } casos[] = {{2, {1, 2}}, {1, {1, 2}}, {3, {3}}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.arrastrada);
        f->SeleccionarFilas(0, 0);
        // Press on the row and move: the list's drag starts (the offscreen platform gives it up
        // at once; a real one would hold the mouse until the drop) with the selection it shows.
        const QPoint p = lista->visualItemRect(lista->item(c.arrastrada, 2)).center();
        QMouseEvent presion(QEvent::MouseButtonPress, p, lista->viewport()->mapToGlobal(p),
                            Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(lista->viewport(), &presion);
        const qsizetype arrastres = f->findChildren<QDrag*>().size();
        for (int paso : {2, QApplication::startDragDistance() + 5}) {
            const QPoint q = p + QPoint(paso, 0);
            QMouseEvent mover(QEvent::MouseMove, q, lista->viewport()->mapToGlobal(q), Qt::NoButton,
                              Qt::LeftButton, {});
            QApplication::sendEvent(lista->viewport(), &mover);
        }
        ASSERT_EQ(f->findChildren<QDrag*>().size(), arrastres + 1) << "no drag started";
        QList<int> seleccion = f->FilasSeleccionadas();
        std::sort(seleccion.begin(), seleccion.end());
        EXPECT_EQ(seleccion, c.seleccion);
        EXPECT_EQ(lista->currentRow(), c.arrastrada);
    }
    // Given up, the drags moved nothing.
    ASSERT_EQ(f->Edicion().eventos.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(f->Edicion().eventos[i].categoria, categorias->item(i % 2, 0)->text()) << i;
    EXPECT_EQ(f->Edicion().eventos[1].ligado, 1);
    Clic(f.get(), "btnCancelar");
}

// The name takes no more than its column holds; a global modifier longer than the formula keeps
// is refused with the reason, and the field, the stored modifier and the combined list stay as
// they were.
TEST_F(VentanasFormulasTest, LoQueNoCabeSeLimitaOSeRechaza)
{
    for (int i = 0; i < 7; ++i)
        Sql(QStringLiteral("INSERT INTO Categorias (Descripcion) VALUES ('%1')")
                .arg(QString(25, QChar(u'a' + i))));
    std::unique_ptr<TfrmFormula> f(TFrmBase::Crear<TfrmFormula>(nullptr, dm->dbZEL()));
    f->AsignarModo(TModoFormula::Nueva);
    Mostrar(f.get());
    auto* nombre = Control<QLineEdit>(f.get(), "edNombre");
    EXPECT_EQ(nombre->maxLength(), 50);
    Escribir(nombre, QString(60, 'n'));
    EXPECT_EQ(nombre->text(), QString(50, 'n'));

    Focar(f->Selector("GENERO"), 0);
    f->SoltarEnGlobal("GENERO");
    const TModificadorGlobal antes = f->Edicion().global;
    ASSERT_FALSE(antes.qryGlobal.isEmpty());
    QTableWidget* categorias = f->Selector("CATEGORIA");
    for (int i = 0; i < 7; ++i) {
        Focar(categorias,
              categorias->findItems(QString(25, QChar(u'a' + i)), Qt::MatchExactly).first()->row());
        f->SoltarEnCombinado("CATEGORIA");
    }
    ASSERT_EQ(f->dbgCombinado()->count(), 7);
    Control<QRadioButton>(f.get(), "rbOR")->setChecked(true);
    Guion().mensajes.clear();
    f->SoltarEnGlobal("COMBINADO");
    ASSERT_EQ(Guion().mensajes.size(), 1u);
    EXPECT_EQ(Guion().mensajes[0].texto, "El modificador global tiene 291 caracteres y en la "
                                         "fórmula caben 255. No se cambió el modificador global.");
    EXPECT_EQ(f->Edicion().global.qryGlobal, antes.qryGlobal);
    EXPECT_EQ(f->Edicion().global.eventoGlobal, antes.eventoGlobal);
    EXPECT_EQ(Control<QLineEdit>(f.get(), "edGlobal")->text(), antes.eventoGlobal);
    EXPECT_EQ(f->dbgCombinado()->count(), 7);
    Clic(f.get(), "btnCancelar");
}

// A failing count in a handler is shown and leaves the window as it was: Backspace in the global
// field (the modifier goes, the rows keep what they showed), and an event added whose songs
// cannot be counted (it is not added, the list and the events stay in step, so Delete removes the
// row it is on).
TEST_F(VentanasFormulasTest, UnConteoQueFallaSeMuestraYLaVentanaQuedaComoEstaba)
{
    Sql("INSERT INTO Formulas (ID, nombre, QryGlobal, EventoGlobal) VALUES (41, 'Mala', "
        "'Genero = ''Femenino''', 'Genero = Femenino')");
    Sql("INSERT INTO Eventos_Formula (id_formula, pos, evento, tabla, qryEvento, Separacion, "
        "Duracion) VALUES (41, 0, 'Mala', 'audio', 'a.NoExiste = 1', 1, '00:03:00')");
    std::unique_ptr<TfrmFormula> f(TFrmBase::Crear<TfrmFormula>(nullptr, dm->dbZEL()));
    f->AsignarIDFormula(41);
    f->AsignarModo(TModoFormula::Editar);
    Mostrar(f.get());
    auto* global = Control<QLineEdit>(f.get(), "edGlobal");
    EXPECT_EQ(global->text(), "Genero = Femenino");
    Guion().mensajes.clear();
    global->setFocus();
    QTest::keyClick(global, Qt::Key_Backspace);
    ASSERT_EQ(Guion().mensajes.size(), 1u);
    EXPECT_TRUE(Guion().mensajes[0].texto.startsWith(
        "Hubo errores al calcular el cálculo de la duración\n"))
        << Guion().mensajes[0].texto.toStdString();
    EXPECT_EQ(global->text(), "");
    EXPECT_TRUE(f->Edicion().global.qryGlobal.isEmpty());
    EXPECT_EQ(f->tvEventos()->rowCount(), 1);
    EXPECT_TRUE(f->isVisible());
    Clic(f.get(), "btnCancelar");

    std::unique_ptr<TfrmFormula> g(TFrmBase::Crear<TfrmFormula>(nullptr, dm->dbZEL()));
    g->AsignarModo(TModoFormula::Nueva);
    Mostrar(g.get());
    Focar(g->Selector("CATEGORIA"), 0);
    g->AgregarDesdeSelector("CATEGORIA");
    Focar(g->Selector("CATEGORIA"), 1);
    g->AgregarDesdeSelector("CATEGORIA");
    Guion().mensajes.clear();
    Sql("RENAME TABLE Audio TO AudioFuera");
    Focar(g->Selector("GENERO"), 0);
    g->Soltar("GENERO", 1);
    Sql("RENAME TABLE AudioFuera TO Audio");
    ASSERT_EQ(Guion().mensajes.size(), 1u);
    EXPECT_EQ(Guion().mensajes[0].tipo, TTipoMensaje::Error);
    ASSERT_EQ(g->Edicion().eventos.size(), 2);
    ASSERT_EQ(g->tvEventos()->rowCount(), 2);
    const QString segunda = g->Edicion().eventos[1].categoria;
    EXPECT_EQ(g->tvEventos()->item(1, 1)->text(), segunda);
    g->tvEventos()->setFocus();
    g->tvEventos()->setCurrentCell(0, 1);
    QTest::keyClick(g->tvEventos(), Qt::Key_Delete);
    ASSERT_EQ(g->Edicion().eventos.size(), 1);
    EXPECT_EQ(g->Edicion().eventos[0].categoria, segunda);
    EXPECT_EQ(g->tvEventos()->rowCount(), 1);
    Clic(g.get(), "btnCancelar");
}

// Rows of every kind: "Duplicar renglón al final" and "Eliminar renglón" work on any focused row
// (a text cannot be a talk-over, but is duplicated and removed); "Canciones" shows each row's
// count (1 for a text or a command, 0 for the same artist as before); the combined event dropped
// with Ctrl or Shift joins the row's condition and empties its list.
TEST_F(VentanasFormulasTest, RenglonesDeCadaTipoYEventoCombinadoSobreUnRenglon)
{
    std::unique_ptr<TfrmFormula> f(TFrmBase::Crear<TfrmFormula>(nullptr, dm->dbZEL()));
    f->AsignarModo(TModoFormula::Nueva);
    Mostrar(f.get());
    Focar(f->Selector("CATEGORIA"), 0);
    f->AgregarDesdeSelector("CATEGORIA");
    Focar(f->Selector("TEXTO"), 0);
    f->AgregarDesdeSelector("TEXTO");
    Focar(f->Selector("OTROS"), 1);
    f->AgregarDesdeSelector("=INTERPRETEANTERIOR");
    auto* comandos = f->Selector("COMANDO");
    Focar(comandos, comandos->findItems("@STOP", Qt::MatchExactly).first()->row());
    f->AgregarDesdeSelector("COMANDO");
    ASSERT_EQ(f->tvEventos()->rowCount(), 4);
    QStringList canciones;
    for (int r = 0; r < 4; ++r)
        canciones << f->tvEventos()->item(r, 3)->text();
    EXPECT_EQ(canciones, (QStringList{"3", "1", "0", "1"}));

    f->SeleccionarFilas(1, 1);
    EXPECT_FALSE(f->Accion("actPisador")->isEnabled());
    ASSERT_TRUE(f->Accion("actDuplicarRenglon")->isEnabled());
    ASSERT_TRUE(f->Accion("actEliminarRenglon")->isEnabled());
    f->Accion("actDuplicarRenglon")->trigger();
    ASSERT_EQ(f->Edicion().eventos.size(), 5);
    EXPECT_EQ(f->Edicion().eventos[4].evento, "Saludo");
    f->SeleccionarFilas(1, 1);
    f->Accion("actEliminarRenglon")->trigger();
    ASSERT_EQ(f->Edicion().eventos.size(), 4);
    EXPECT_EQ(f->Edicion().eventos[1].tabla, "=InterpreteAnterior");

    // The combined event onto a row: Ctrl joins by AND, Shift by OR.
    const auto combinado = [&] {
        Focar(f->Selector("GENERO"),
              f->Selector("GENERO")->findItems("Femenino", Qt::MatchExactly).first()->row());
        f->SoltarEnCombinado("GENERO");
        Focar(f->Selector("tvInterpretes"), 0);
        f->SoltarEnCombinado("ARTISTA");
        ASSERT_EQ(f->dbgCombinado()->count(), 2);
    };
    ASSERT_NO_FATAL_FAILURE(combinado());
    f->Soltar("COMBINADO", 0, {true});
    EXPECT_EQ(f->Edicion().eventos[0].qryEvento,
              QStringLiteral("(Genero = 'Femenino') AND (ai.ID_RolArtista = 1 AND ai.ID_Artista "
                             "= %1)")
                  .arg(luna));
    EXPECT_EQ(f->Edicion().eventos[0].evento, "(Genero = Femenino) Y (Intérprete = Luna)");
    EXPECT_EQ(f->dbgCombinado()->count(), 0);
    EXPECT_EQ(f->Edicion().eventos.size(), 4);
    ASSERT_NO_FATAL_FAILURE(combinado());
    f->Soltar("COMBINADO", 0, {false, true});
    EXPECT_EQ(f->Edicion().eventos[0].evento,
              "((Genero = Femenino) Y (Intérprete = Luna)) O ((Genero = Femenino) Y (Intérprete "
              "= Luna))");
    EXPECT_EQ(f->dbgCombinado()->count(), 0);
    EXPECT_EQ(f->tvEventos()->item(0, 2)->text(), f->Edicion().eventos[0].evento);
    EXPECT_TRUE(Guion().mensajes.empty());
    CapturarSiSePide(f.get(), QStringLiteral("formula_renglones_de_cada_tipo"));
    Clic(f.get(), "btnCancelar");
}

// A formula that cannot be read is not offered for editing: saving that window would store a
// formula without its events, or a new one.
TEST_F(VentanasFormulasTest, UnaFormulaQueNoSePuedeLeerNoSeAbre)
{
    QTimer guardia;
    guardia.setSingleShot(true);
    QObject::connect(&guardia, &QTimer::timeout, [] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            ADD_FAILURE() << "the editor opened";
            w->close();
        }
    });
    guardia.start(3000);
    EXPECT_FALSE(TfrmFormula::Editar(nullptr, 999999, dm->dbZEL()));
    ASSERT_EQ(Guion().mensajes.size(), 1u);
    EXPECT_TRUE(Guion().mensajes[0].texto.contains("La fórmula ya no existe."))
        << Guion().mensajes[0].texto.toStdString();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM Formulas").toInt(), 0);
}

TEST_F(VentanasFormulasTest, EditorSinNombreNoGuardaPeroGuardaCorteYUbicacion)
{
    const int corte = dm->DuracionComerciales;
    std::unique_ptr<TfrmFormula> f(TFrmBase::Crear<TfrmFormula>(nullptr, dm->dbZEL()));
    f->AsignarModo(TModoFormula::Nueva);
    Mostrar(f.get());
    f->setGeometry(40, 50, 760, 500);
    Clic(f.get(), "btnAceptar");
    EXPECT_TRUE(f->isVisible()); // without a name nothing is saved: the user is asked for it
    ASSERT_EQ(Guion().mensajes.size(), 1u);
    EXPECT_EQ(Guion().mensajes[0].texto, "Escriba el nombre de la fórmula.");
    EXPECT_EQ(Guion().mensajes[0].tipo, TTipoMensaje::Error);
    EXPECT_TRUE(Control<QLineEdit>(f.get(), "edNombre")->hasFocus());
    Control<QSpinBox>(f.get(), "edDuracionCorte")->setValue(corte + 15);
    Clic(f.get(), "btnCancelar");
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM Formulas").toInt(), 0);
    EXPECT_EQ(Valor("SELECT DURACIONCOMERCIALES FROM ConfigZELKestro").toInt(), corte + 15);
    const TUbicacionVentana u = LeerUbicacionVentana();
    EXPECT_EQ(u.geometria.size(), QSize(760, 500));
    EXPECT_FALSE(u.maximizada);
    // The next editor opens where the last one was.
    std::unique_ptr<TfrmFormula> g(TFrmBase::Crear<TfrmFormula>(nullptr, dm->dbZEL()));
    g->AsignarModo(TModoFormula::Nueva);
    Mostrar(g.get());
    EXPECT_EQ(g->size(), QSize(760, 500));
    Clic(g.get(), "btnCancelar");
}

TEST_F(VentanasFormulasTest, InsertarCancionPorElSelectorInstalado)
{
    const int cancion = Valor("SELECT ID FROM Audio WHERE Titulo = 'Rock 1'").toInt();
    Sql(QStringLiteral("UPDATE Audio SET InterpreteAMostrar = 'Luna' WHERE ID = %1").arg(cancion));
    QString pedido;
    SelectoresFormula().ElegirCancion = [&](QWidget*, const QString& caption) {
        pedido = caption;
        return cancion;
    };
    std::unique_ptr<TfrmFormula> f(TFrmBase::Crear<TfrmFormula>(nullptr, dm->dbZEL()));
    f->AsignarModo(TModoFormula::Nueva);
    Focar(f->Selector("CATEGORIA"), 0);
    f->AgregarDesdeSelector("CATEGORIA");
    f->AgregarDesdeSelector("CATEGORIA");
    f->SeleccionarFilas(0, 1);
    f->Accion("actInsertarCancion")->trigger();
    ASSERT_FALSE(Guion().mensajes.empty());
    EXPECT_EQ(Guion().mensajes.back().texto,
              "Esta operación no puede realizarse con varios eventos seleccionados");
    f->SeleccionarFilas(1, 1);
    f->Accion("actInsertarCancion")->trigger();
    EXPECT_EQ(pedido, "Insertar canción");
    ASSERT_EQ(f->Edicion().eventos.size(), 3);
    EXPECT_EQ(f->Edicion().eventos[1].evento, "Luna - Rock 1");
    EXPECT_EQ(f->Edicion().eventos[1].qryEvento, QStringLiteral("a.ID = %1").arg(cancion));
    EXPECT_EQ(f->tvEventos()->item(1, 4)->text(), "00:05:00");
}

// "Insertar canción" and "Insertar de Kestro" go before the focused row as a drop there does:
// offered before a linked block's first row, not inside the block.
TEST_F(VentanasFormulasTest, InsertarNoEntraEnUnBloqueLigado)
{
    const int cancion = Valor("SELECT ID FROM Audio WHERE Titulo = 'Rock 1'").toInt();
    int pedidas = 0;
    SelectoresFormula().ElegirCancion = [&](QWidget*, const QString&) {
        ++pedidas;
        return cancion;
    };
    SelectoresFormula().ElegirKestro = [&](QWidget*, const QString&) {
        ++pedidas;
        return std::optional<TItemKestroElegido>();
    };
    std::unique_ptr<TfrmFormula> f(TFrmBase::Crear<TfrmFormula>(nullptr, dm->dbZEL()));
    f->AsignarModo(TModoFormula::Nueva);
    Mostrar(f.get());
    Focar(f->Selector("CATEGORIA"), 0);
    for (int i = 0; i < 3; ++i)
        f->AgregarDesdeSelector("CATEGORIA");
    f->SeleccionarFilas(1, 2);
    f->Accion("actLigarBloque")->trigger();
    ASSERT_EQ(f->Edicion().eventos[2].ligado, f->Edicion().eventos[1].ligado);
    const struct
    {
        int fila;
        bool ofrecida;
    } casos[] = {{0, true}, {1, true}, {2, false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.fila);
        f->SeleccionarFilas(c.fila, c.fila);
        EXPECT_EQ(f->Accion("actInsertarCancion")->isEnabled(), c.ofrecida);
        EXPECT_EQ(f->Accion("actInsertarKestro")->isEnabled(), c.ofrecida);
    }
    // Inside the block nothing is asked and nothing goes in.
    f->Accion("actInsertarCancion")->trigger();
    f->Accion("actInsertarKestro")->trigger();
    EXPECT_EQ(pedidas, 0);
    EXPECT_EQ(f->Edicion().eventos.size(), 3);
    f->SeleccionarFilas(1, 1);
    f->Accion("actInsertarCancion")->trigger();
    EXPECT_EQ(pedidas, 1);
    ASSERT_EQ(f->Edicion().eventos.size(), 4);
    EXPECT_EQ(f->Edicion().eventos[1].qryEvento, QStringLiteral("a.ID = %1").arg(cancion));
    EXPECT_EQ(f->Edicion().eventos[1].ligado, 0);
    EXPECT_EQ(f->Edicion().eventos[2].ligado, f->Edicion().eventos[3].ligado);
    EXPECT_TRUE(Guion().mensajes.empty());
    Clic(f.get(), "btnCancelar");
}

// The proportional view lists each kind of event with its count and duration; their sums stand in
// a footer under the rows, the headers stay as they are.
TEST_F(VentanasFormulasTest, VistaProporcionalConSumasAlPie)
{
    std::unique_ptr<TfrmFormula> f(TFrmBase::Crear<TfrmFormula>(nullptr, dm->dbZEL()));
    f->AsignarModo(TModoFormula::Nueva);
    Mostrar(f.get());
    auto* categorias = f->Selector("CATEGORIA");
    for (const int fila : {0, 0, 1}) {
        Focar(categorias, fila);
        f->AgregarDesdeSelector("CATEGORIA");
    }
    f->pcFormula()->setCurrentIndex(1);
    auto* tabla = f->findChild<QTableWidget*>("dbtvProporcional");
    ASSERT_NE(tabla, nullptr);
    QStringList encabezados;
    for (int c = 0; c < tabla->columnCount(); ++c)
        encabezados << tabla->horizontalHeaderItem(c)->text();
    EXPECT_EQ(encabezados, QStringList({"Evento", "#", "Duración"}));
    EXPECT_EQ(tabla->rowCount(), 2);
    auto* pie = f->findChild<QLabel*>("lblPieProporcional");
    ASSERT_NE(pie, nullptr);
    EXPECT_TRUE(pie->isVisible());
    // The same total as the event list's footer.
    const QString eventos = f->findChild<QLabel*>("lblPieEventos")->text();
    EXPECT_TRUE(eventos.startsWith("Número de eventos = 3")) << eventos.toStdString();
    EXPECT_EQ(pie->text(), "# = 3      Duración total: " + eventos.section(": ", 1));
    CapturarSiSePide(f.get(), "formula_proporcional_pie");
    Clic(f.get(), "btnCancelar");
}

// The program's choosers: a song picked in the song list and an item picked in the playout
// catalogue become events of the formula and are saved as such; a cancelled chooser adds nothing.
TEST_F(VentanasFormulasTest, InsertarCancionYDeKestroConLosSelectoresDelPrograma)
{
    const QString kestro = CrearOtraBD(QStringLiteral("kestro"));
    for (const QString& sql :
         SentenciasCatalogoKestro(kestro) + SentenciasConfigKestro(ServidorPrueba().host, kestro))
        Sql(sql);
    const int cancion = Valor("SELECT ID FROM Audio WHERE Titulo = 'Rock 1'").toInt();
    Sql(QStringLiteral("UPDATE Audio SET InterpreteAMostrar = 'Luna' WHERE ID = %1").arg(cancion));
    SelectoresFormula() = SelectoresFormulaDeVentanas();
    std::unique_ptr<TfrmFormula> f(TFrmBase::Crear<TfrmFormula>(nullptr, dm->dbZEL()));
    f->AsignarModo(TModoFormula::Nueva);
    Mostrar(f.get());
    EXPECT_TRUE(f->Accion("actInsertarCancion")->isEnabled());
    EXPECT_TRUE(f->Accion("actInsertarKestro")->isEnabled());
    const auto insertar = [&](const char* accion) {
        return [&f, accion] { f->Accion(accion)->trigger(); };
    };
    ConModales(insertar("actInsertarCancion"),
               {{"TfrmListaCanciones", [&](QWidget* w) {
                     EXPECT_EQ(w->windowTitle(), "Insertar canción");
                     auto* lista = qobject_cast<TfrmListaCanciones*>(w);
                     ASSERT_TRUE(lista->Lista()->Localizar(cancion));
                     Clic(w, "btnAceptar");
                 }}});
    f->SeleccionarFilas(0, 0);
    ConModales(insertar("actInsertarKestro"),
               {{"TfrmCatalogoKestro", [](QWidget* w) {
                     EXPECT_EQ(w->windowTitle(), "Insertar audio de Kestro.");
                     auto* catalogo = qobject_cast<TfrmCatalogoKestro*>(w);
                     ASSERT_TRUE(catalogo->qryKestro()->Locate("Clave", "K3"));
                     catalogo->Grid()->SeleccionarFilaDelCursor();
                     Clic(w, "btnAceptar");
                 }}});
    ConModales(insertar("actInsertarKestro"), {{"TfrmCatalogoKestro", &Cancelar}});
    ConModales(insertar("actInsertarCancion"), {{"TfrmListaCanciones", &Cancelar}});
    EXPECT_EQ(f->tvEventos()->rowCount(), 2);
    Escribir(f.get(), "edNombre", "Con selectores");
    Clic(f.get(), "btnAceptar");
    EXPECT_FALSE(f->isVisible());
    const int id = Valor("SELECT ID FROM Formulas WHERE nombre = 'Con selectores'").toInt();
    EXPECT_EQ(Eventos(id),
              QStringList({"0|Eva - O'Mar|KESTRO|K3|NULL|1|00:00:30|Eva|O'Mar|0|0",
                           QStringLiteral("1|Luna - Rock 1|AUDIO|a.ID = %1|NULL|1|00:05:00|||0|0")
                               .arg(cancion)}));
    EXPECT_TRUE(Guion().mensajes.empty());
}

// The developer corner of the editor's button strip opens the developer menu on the editor: in
// debug mode at once, otherwise after the developer code. Its dataset viewer shows what the editor
// holds in memory as it is at that moment.
TEST_F(VentanasFormulasTest, EsquinaDeDesarrolladorMuestraLoQueElEditorTiene)
{
    std::unique_ptr<TfrmFormula> f(TFrmBase::Crear<TfrmFormula>(nullptr, dm->dbZEL()));
    f->AsignarModo(TModoFormula::Nueva);
    Mostrar(f.get());
    Focar(f->Selector("CATEGORIA"), 0);
    f->AgregarDesdeSelector("CATEGORIA");
    f->AgregarDesdeSelector("CATEGORIA");
    Focar(f->Selector("GENERO"), 1);
    f->SoltarEnCombinado("GENERO");
    int llamadas = 0;
    QObject* ventana = nullptr;
    QMap<QString, QStringList> vistos; // dataset -> its rows, first columns joined by "|"
    const TGuardaGlobal<TMostrarDebugForm> menuDesarrollador(
        &EstablecerMostrarDebugForm, [&](QObject* v) {
            ++llamadas;
            ventana = v;
            TFrmViewDataset visor(nullptr, v);
            for (const TDatasetDebug& d : visor.Datasets()) {
                if (!d.Nombre.startsWith("mem"))
                    continue;
                QStringList filas;
                for (d.Dataset->First(); !d.Dataset->Eof(); d.Dataset->Next())
                    filas << d.Dataset->Fields(0).AsString() + '|' +
                                 d.Dataset->Fields(1).AsString() + '|' +
                                 d.Dataset->Fields(2).AsString();
                vistos[d.Nombre] = filas;
            }
            return 0;
        });
    const QPoint esquina(3, 3);
    SetDebugMode(true);
    DobleClic(f->pnlBotones(), QPoint(11, 3));
    EXPECT_EQ(llamadas, 0);
    DobleClic(f->pnlBotones(), esquina);
    EXPECT_EQ(llamadas, 1);
    EXPECT_EQ(ventana, f.get());
    const QString fila = "0|" + QString::number(pop) + "|Pop";
    EXPECT_EQ(vistos.value("memEventos"), QStringList({fila, fila}));
    EXPECT_EQ(vistos.value("memCombinados").size(), 1);
    EXPECT_EQ(vistos.value("memProporcional"), QStringList({"Pop|2|255"}));
    // What the viewer shows follows the editor.
    f->SeleccionarFilas(1, 1);
    f->EliminarRenglones();
    DobleClic(f->pnlBotones(), esquina);
    EXPECT_EQ(llamadas, 2);
    EXPECT_EQ(vistos.value("memEventos").size(), 1);
    // Outside debug mode only the developer code opens it.
    SetDebugMode(false);
    GuardarCodigoDesarrollador(QStringLiteral("clave-dev"));
    Guion().contrasenas.push_back(QStringLiteral("otra"));
    DobleClic(f->pnlBotones(), esquina);
    EXPECT_EQ(llamadas, 2);
    Guion().contrasenas.push_back(QStringLiteral("clave-dev"));
    DobleClic(f->pnlBotones(), esquina);
    EXPECT_EQ(llamadas, 3);
    EXPECT_TRUE(Guion().contrasenas.empty());
    EXPECT_TRUE(Guion().mensajes.empty());
}

TEST_F(VentanasFormulasTest, ListaDuplicaYBorraFormulas)
{
    Sql(QStringLiteral("INSERT INTO Formulas (ID, nombre) VALUES (1, 'Mañana'), (2, 'Tarde')"));
    Sql(QStringLiteral("INSERT INTO Eventos_Formula (id_formula, pos, evento, tabla, qryEvento, "
                       "id_categoria, Separacion, Duracion, Titulo, EsPisador, Ligado) VALUES "
                       "(1, 0, 'x', 'audio', '', NULL, 1, '00:03:00', 't', 1, 2)"));
    Sql("UPDATE asignacion SET id_formula = 1, NombreFormula = 'Mañana' WHERE Dia = 0 AND Hora "
        "= 5");
    Sql("INSERT INTO AsignacionesEspeciales (Fecha, Hora, id_formula) VALUES ('2024-02-14', 8, 1)");
    auto* ventana = Hospedar<TfrmFormulas>();
    EXPECT_EQ(ventana->Lista()->NumeroDeFilas(), 2);
    ASSERT_TRUE(ventana->Lista()->Localizar(1));
    EXPECT_EQ(ventana->Lista()->Valor("asignadaAHora").toInt(), 1);
    // A name taken (case ignored) is refused; a new one copies every event column.
    Guion().textos.push_back("TARDE");
    ventana->actDuplicarExecute();
    EXPECT_EQ(Guion().mensajes.back().texto, "Ya existe una fórmula con ese nombre.");
    Guion().textos.push_back("Noche");
    ventana->actDuplicarExecute();
    const int copia = Valor("SELECT ID FROM Formulas WHERE nombre = 'Noche'").toInt();
    ASSERT_GT(copia, 0);
    EXPECT_EQ(Eventos(copia), Eventos(1));
    EXPECT_EQ(ventana->Lista()->IDActual(), copia);
    EXPECT_EQ(FilasMostradas(ventana->Lista()->Grid()->Vista()),
              (QStringList{"Mañana||", "Noche||", "Tarde||"}));
    CapturarSiSePide(ventana, "formulas-con-copia");
    // Deleting the used formula warns and clears every assignment that points at it.
    ASSERT_TRUE(ventana->Lista()->Localizar(1));
    Guion().respuestas.push_back(mrYes);
    ventana->actBorrarExecute();
    EXPECT_EQ(Guion().mensajes.back().tipo, TTipoMensaje::Advertencia);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM asignacion WHERE id_formula = 1").toInt(), 0);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM AsignacionesEspeciales WHERE id_formula = 1").toInt(), 0);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM Eventos_Formula WHERE id_formula = 1").toInt(), 0);
    EXPECT_EQ(ventana->Lista()->NumeroDeFilas(), 2);
}

TEST_F(VentanasFormulasTest, DialogosDeFechaHoraYValor)
{
    int mes = 0, dia = 0;
    EXPECT_TRUE(ConModal([&] { return int(TFrmSeleccionarMesDia::Seleccionar(mes, dia)); },
                         [](QWidget* w) {
                             auto* m = Control<QComboBox>(w, "edMes");
                             m->setCurrentIndex(1);
                             EXPECT_EQ(Control<QComboBox>(w, "edDia")->count(), 28);
                             Clic(w, "btnAceptar"); // no day: refused
                             Control<QComboBox>(w, "edDia")->setCurrentIndex(27);
                             Clic(w, "btnAceptar");
                         }));
    EXPECT_EQ(mes, 2);
    EXPECT_EQ(dia, 28);
    EXPECT_EQ(Guion().mensajes.size(), 1u);

    QString valor = "Nada";
    EXPECT_TRUE(ConModal(
        [&] {
            return int(TfrmSeleccionarValorDlg::Seleccionar("Parámetro", "Valor:", valor,
                                                            "Desactivar, Activar"));
        },
        [](QWidget* w) {
            auto* c = Control<QComboBox>(w, "cboValor");
            EXPECT_EQ(c->itemText(0), "Activar");
            EXPECT_EQ(c->currentIndex(), -1);
            c->setCurrentIndex(1);
            Clic(w, "btnAceptar");
        }));
    EXPECT_EQ(valor, "Desactivar");

    QTime hora(10, 0);
    EXPECT_TRUE(ConModal([&] { return int(TfrmTimeDialog::PedirHora("H", "Hora:", hora)); },
                         [](QWidget* w) {
                             Control<QTimeEdit>(w, "edTime")->setTime(QTime(14, 30));
                             Clic(w, "btnAceptar");
                         }));
    EXPECT_EQ(hora, QTime(14, 30));

    std::unique_ptr<TFrmSeleccionarRangoFechas> r(TFrmBase::Crear<TFrmSeleccionarRangoFechas>());
    r->AsignarModoRango(true);
    EXPECT_EQ(r->windowTitle(), "Seleccionar rango de fechas:");
    Control<QDateEdit>(r.get(), "edfechaInicio")->setDate(QDate(2026, 3, 10));
    EXPECT_EQ(r->FechaFin(), QDate(2026, 3, 10)); // the start is copied into the end
    Control<QDateEdit>(r.get(), "edFechaFin")->setDate(QDate(2026, 3, 9));
    // A range that ends before it starts is refused; one date is taken.
    Mostrar(r.get());
    Guion().mensajes.clear();
    Clic(r.get(), "btnAceptar");
    EXPECT_TRUE(r->isVisible());
    ASSERT_EQ(Guion().mensajes.size(), 1u);
    EXPECT_TRUE(Guion().mensajes[0].texto.contains(
        "La fecha de inicio no puede ser mayor a la fecha de fin"));
    r->AsignarModoRango(false);
    EXPECT_EQ(r->windowTitle(), "Seleccionar fecha:");
    Clic(r.get(), "btnAceptar");
    EXPECT_FALSE(r->isVisible());
    EXPECT_EQ(r->result(), int(mrOk));
}

} // namespace
