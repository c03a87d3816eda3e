#include "BtnPanelFrm.h"
#include "ListaDatos.h"
#include "TColumnDefinition.h"
#include "TGrid.h"
#include "TsmDBUtils.h"
#include "TsmStrings.h"
#include "ZelPruebasVentanas.h"
#include "tsmExcepciones.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QStringList>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A window with two list shells: the categories (master) and the songs of the current category
// (detail).
class TFrmMaestroDetalle : public TFrmBtnPanel
{
public:
    explicit TFrmMaestroDetalle(QWidget* owner = nullptr)
        : TFrmBtnPanel(owner)
    {
        setObjectName(QStringLiteral("FrmMaestroDetalle"));
        auto* capa = new QVBoxLayout(pnlMain());
        maestro = new TListaDatos(pnlMain(), QStringLiteral("grdCategorias"),
                                  QStringLiteral("tvCategorias"), QStringLiteral("qryCategorias"),
                                  QStringLiteral("SELECT ID, Nombre FROM Categorias ORDER BY ID"));
        maestro->Grid()->SetColumnas({NuevaColumna(
            QStringLiteral("Nombre"), QStringLiteral("Nombre"), TTipoColumna::Texto, 200)});
        detalle = new TListaDatos(pnlMain(), QStringLiteral("grdCanciones"),
                                  QStringLiteral("tvCanciones"), QStringLiteral("qryCanciones"),
                                  SQLDetalle(-1));
        detalle->Grid()->SetColumnas({NuevaColumna(
            QStringLiteral("Titulo"), QStringLiteral("Título"), TTipoColumna::Texto, 200)});
        capa->addWidget(maestro);
        capa->addWidget(detalle);
        connect(maestro, &TListaDatos::FilaCambiada, this, [this] { SeguirAlMaestro(); });
    }

    void Abrir()
    {
        maestro->Refrescar();
        SeguirAlMaestro();
    }

    QStringList Titulos() const
    {
        QStringList r;
        TTSMZQuery* q = detalle->Consulta();
        if (!q->Active())
            return r;
        for (q->First(); !q->Eof(); q->Next())
            r << q->FieldByName(QStringLiteral("Titulo")).AsString();
        return r;
    }

    // The detail's actions and their buttons, as the song list has them: "Agregar" always,
    // "Editar" and "Borrar" with a row, "Enviar" only while `enviar` is on.
    void AgregarBotones(const bool& enviar)
    {
        const auto conFila = [this] { return detalle->NumeroDeFilas() > 0; };
        const auto accion = [this](const char* nombre, std::function<bool()> permitida = {},
                                   std::function<bool()> ofrecida = {}) {
            QAction* a = detalle->AgregarAccion(
                this, QString::fromLatin1(nombre), QString::fromLatin1(nombre), [] {},
                std::move(permitida), std::move(ofrecida));
            CapaBotones()->addWidget(detalle->Boton(
                pnlBotones(), QStringLiteral("btn") + QString::fromLatin1(nombre), a));
            return a;
        };
        accion("Agregar");
        accion("Editar", conFila);
        accion("Borrar", conFila);
        accion("Enviar", conFila, [&enviar] { return enviar; });
        CapaBotones()->addStretch();
    }

    TListaDatos* maestro;
    TListaDatos* detalle;

private:
    static QString SQLDetalle(int categoria)
    {
        return QStringLiteral("SELECT ID, Titulo FROM Canciones WHERE Categoria = %1 ORDER BY ID")
            .arg(TextoSQL(QString::number(categoria)));
    }
    void SeguirAlMaestro()
    {
        detalle->Consulta()->SetSQL(SQLDetalle(maestro->IDActual()));
        detalle->Refrescar();
    }
};

class ListaDatosTest : public ZelVentanasTest
{
protected:
    void SetUp() override
    {
        ZelVentanasTest::SetUp();
        Sql("CREATE TABLE Categorias (ID int NOT NULL PRIMARY KEY, Nombre varchar(40))");
        Sql("CREATE TABLE Canciones (ID int NOT NULL PRIMARY KEY, Categoria int NOT NULL, "
            "Titulo varchar(40))");
        QStringList categorias;
        QStringList canciones;
        for (int id = 1; id <= 200; ++id) {
            categorias << QStringLiteral("(%1, 'Categoría %1')").arg(id);
            // Category n holds n % 3 songs: 1 -> 1, 2 -> 2, 3 -> none.
            for (int i = 1; i <= id % 3; ++i)
                canciones << QStringLiteral("(%1, %2, 'C%2-%3')").arg(id * 10 + i).arg(id).arg(i);
        }
        Sql("INSERT INTO Categorias VALUES " + categorias.join(','));
        Sql("INSERT INTO Canciones VALUES " + canciones.join(','));
        ventana = CrearVentana<TFrmMaestroDetalle>();
        ventana->resize(500, 400);
        ventana->Abrir();
        Mostrar(ventana.get());
    }
    void TearDown() override
    {
        ventana.reset();
        ZelVentanasTest::TearDown();
    }
    std::unique_ptr<TFrmMaestroDetalle> ventana;
};

} // namespace

// The detail shows the songs of the master's current row, wherever the row is moved from.
TEST_F(ListaDatosTest, ElDetalleSigueALaFilaDelMaestro)
{
    TListaDatos* maestro = ventana->maestro;
    EXPECT_EQ(maestro->NumeroDeFilas(), 200);
    EXPECT_EQ(maestro->IDActual(), 1);
    EXPECT_EQ(ventana->Titulos(), QStringList{"C1-1"});

    struct TCaso
    {
        int categoria;
        QStringList titulos;
    };
    const TCaso casos[] = {
        {2, {"C2-1", "C2-2"}}, {3, {}}, {100, {"C100-1"}}, {200, {"C200-1", "C200-2"}}};
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.categoria);
        ASSERT_TRUE(maestro->Localizar(c.categoria));
        EXPECT_EQ(maestro->IDActual(), c.categoria);
        EXPECT_EQ(ventana->Titulos(), c.titulos);
        EXPECT_EQ(ventana->detalle->NumeroDeFilas(), c.titulos.size());
    }

    // From the keyboard, as the user moves.
    maestro->Grid()->Vista()->setFocus();
    QTest::keyClick(maestro->Grid()->Vista(), Qt::Key_Up);
    EXPECT_EQ(maestro->IDActual(), 199);
    EXPECT_EQ(ventana->Titulos(), (QStringList{"C199-1"}));
    EXPECT_EQ(ventana->detalle->Texto(QStringLiteral("Titulo")), QStringLiteral("C199-1"));

    // The detail's own rows move without touching the master.
    ASSERT_TRUE(maestro->Localizar(5));
    ASSERT_TRUE(ventana->detalle->Localizar(52));
    EXPECT_EQ(ventana->detalle->Texto(QStringLiteral("Titulo")), QStringLiteral("C5-2"));
    EXPECT_EQ(maestro->IDActual(), 5);
    EXPECT_FALSE(ventana->detalle->Localizar(11)); // another category's song
    EXPECT_EQ(ventana->detalle->IDActual(), 52);
}

// Refrescar reads the rows again and leaves the current row and the scroll where they were; the
// detail follows the master's new data.
TEST_F(ListaDatosTest, RefrescarConservaLaFilaYElDesplazamiento)
{
    TListaDatos* maestro = ventana->maestro;
    ASSERT_TRUE(maestro->Localizar(150));
    QScrollBar* barra = maestro->Grid()->Vista()->verticalScrollBar();
    // Scrolled away from both the top and the current row's own position.
    barra->setValue(barra->value() - 3);
    const int desplazamiento = barra->value();
    ASSERT_GT(desplazamiento, 0);
    ASSERT_LT(desplazamiento, barra->maximum());

    Sql("UPDATE Categorias SET Nombre = 'Cambiada' WHERE ID = 150");
    Sql("INSERT INTO Canciones VALUES (1503, 150, 'Nueva')");
    Sql("DELETE FROM Categorias WHERE ID = 10");
    maestro->Refrescar();
    EXPECT_EQ(maestro->NumeroDeFilas(), 199);
    EXPECT_EQ(maestro->IDActual(), 150);
    EXPECT_EQ(maestro->Texto(QStringLiteral("Nombre")), QStringLiteral("Cambiada"));
    EXPECT_EQ(barra->value(), desplazamiento);
    EXPECT_EQ(ventana->Titulos(), QStringList{"Nueva"});

    // The detail keeps its own current row and scroll too.
    ASSERT_TRUE(ventana->detalle->Localizar(1503));
    Sql("UPDATE Canciones SET Titulo = 'Otra' WHERE ID = 1503");
    ventana->detalle->Refrescar();
    EXPECT_EQ(ventana->detalle->IDActual(), 1503);
    EXPECT_EQ(ventana->detalle->Texto(QStringLiteral("Titulo")), QStringLiteral("Otra"));
    EXPECT_EQ(maestro->IDActual(), 150);

    // A current row that is gone: the first row becomes current, and the detail follows it.
    Sql("DELETE FROM Categorias WHERE ID = 150");
    maestro->Refrescar();
    EXPECT_EQ(maestro->NumeroDeFilas(), 198);
    EXPECT_EQ(maestro->IDActual(), 1);
    EXPECT_EQ(ventana->Titulos(), QStringList{"C1-1"});
}

// A list whose rows have no ID (one row per key of another product's table) opens and reads
// again on its first row; it locates no row and has no current ID.
TEST_F(ListaDatosTest, UnaListaSinIDAbreEnSuPrimeraFila)
{
    TListaDatos lista(ventana->pnlMain(), QStringLiteral("grdNombres"), QStringLiteral("tvNombres"),
                      QStringLiteral("qryNombres"),
                      QStringLiteral("SELECT Nombre FROM Categorias WHERE ID <= 3 ORDER BY ID"));
    lista.Consulta()->SetConnection(ventana->ObtenerConeccion());
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        lista.Refrescar();
        EXPECT_EQ(lista.NumeroDeFilas(), 3);
        EXPECT_EQ(lista.Texto(QStringLiteral("Nombre")), QStringLiteral("Categoría 1"));
        EXPECT_FALSE(lista.Localizar(2));
        EXPECT_EQ(lista.IDActual(), -1);
    }
}

// A list whose rows have no ID (another database's catalogue, a list of files) refreshes all the
// same: it keeps its scroll, finds no row by ID and makes the cursor's row current.
TEST_F(ListaDatosTest, UnaListaSinIDSeRefrescaIgual)
{
    TListaDatos lista(nullptr, QStringLiteral("grdNombres"), QStringLiteral("tvNombres"),
                      QStringLiteral("qryNombres"),
                      QStringLiteral("SELECT Nombre FROM Categorias ORDER BY ID"));
    lista.Consulta()->SetConnection(Coneccion());
    lista.Grid()->SetColumnas({NuevaColumna(QStringLiteral("Nombre"), QStringLiteral("Nombre"),
                                            TTipoColumna::Texto, 200)});
    lista.resize(300, 200);
    lista.show();
    lista.Refrescar();
    ASSERT_EQ(lista.NumeroDeFilas(), 200);
    ASSERT_TRUE(lista.Grid()->SeleccionarFilaFuente(120));
    QScrollBar* barra = lista.Grid()->Vista()->verticalScrollBar();
    const int desplazamiento = barra->value();
    ASSERT_GT(desplazamiento, 0);
    EXPECT_EQ(lista.IDActual(), -1);
    EXPECT_FALSE(lista.Localizar(120));
    Sql("DELETE FROM Categorias WHERE ID = 200");
    lista.Refrescar();
    EXPECT_EQ(lista.NumeroDeFilas(), 199);
    EXPECT_EQ(barra->value(), desplazamiento);
    EXPECT_TRUE(lista.FilaActual());
}

// An action that cannot run on an empty list stays where it is, disabled: the buttons of the strip
// keep their places when the first row comes or the last one goes, so a click meant for
// "Agregar" never lands on "Borrar". Only an action the window does not offer is hidden.
// An action that fails (the database refuses it) shows why; the failure does not leave the event.
TEST_F(ListaDatosTest, UnaAccionQueFallaSeMuestra)
{
    QAction* a = ventana->maestro->AgregarAccion(
        ventana.get(), QStringLiteral("actFalla"), QStringLiteral("Falla"),
        [] { throw EDatabaseError(QStringLiteral("Table 'x' doesn't exist")); });
    Guion().mensajes.clear();
    a->trigger();
    ASSERT_EQ(Guion().mensajes.size(), 1u);
    EXPECT_EQ(Guion().mensajes[0].tipo, TTipoMensaje::Error);
    EXPECT_TRUE(Guion().mensajes[0].texto.contains("Table 'x' doesn't exist"))
        << Guion().mensajes[0].texto.toStdString();
    EXPECT_TRUE(ventana->isVisible());
}

TEST_F(ListaDatosTest, LasAccionesRechazadasSeDesactivanSinMoverLosBotones)
{
    bool enviar = false;
    ventana->AgregarBotones(enviar);
    TListaDatos* detalle = ventana->detalle;
    const auto boton = [this](const char* nombre) {
        return Control<QPushButton>(ventana.get(), QStringLiteral("btn") + QLatin1String(nombre));
    };
    struct TEstado
    {
        QPoint agregar, borrar;
    };
    const auto estado = [&] {
        QApplication::processEvents();
        return TEstado{boton("Agregar")->pos(), boton("Borrar")->pos()};
    };
    ASSERT_TRUE(ventana->maestro->Localizar(3)); // no songs
    ASSERT_EQ(detalle->NumeroDeFilas(), 0);
    detalle->ActualizarAcciones();
    const TEstado vacia = estado();
    for (const char* nombre : {"Agregar", "Editar", "Borrar"})
        EXPECT_TRUE(boton(nombre)->isVisible()) << nombre;
    EXPECT_TRUE(boton("Agregar")->isEnabled());
    EXPECT_FALSE(boton("Editar")->isEnabled());
    EXPECT_FALSE(boton("Borrar")->isEnabled());
    EXPECT_FALSE(boton("Enviar")->isVisible());

    ASSERT_TRUE(ventana->maestro->Localizar(2)); // two songs
    detalle->ActualizarAcciones();
    const TEstado conFilas = estado();
    EXPECT_TRUE(boton("Editar")->isEnabled());
    EXPECT_TRUE(boton("Borrar")->isEnabled());
    EXPECT_EQ(conFilas.agregar, vacia.agregar);
    EXPECT_EQ(conFilas.borrar, vacia.borrar);
    EXPECT_FALSE(boton("Enviar")->isVisible());
    EXPECT_FALSE(boton("Enviar")->isEnabled());

    // Offered, it shows, and runs only with a row.
    enviar = true;
    detalle->ActualizarAcciones();
    EXPECT_TRUE(boton("Enviar")->isVisible());
    EXPECT_TRUE(boton("Enviar")->isEnabled());
    ASSERT_TRUE(ventana->maestro->Localizar(3));
    detalle->ActualizarAcciones();
    EXPECT_TRUE(boton("Enviar")->isVisible());
    EXPECT_FALSE(boton("Enviar")->isEnabled());
}

// A row the list's filter hides is no row. The focused row hidden, the row under the cursor or
// else the first one shown becomes current, and whatever acts on the current row (an action, a
// double click or Enter, the detail) acts on the one shown; every row hidden, the list has no
// current row and its actions on a row are disabled. A refresh that hides the current row moves
// to the first one shown; a hidden row cannot be located.
TEST_F(ListaDatosTest, UnaFilaQueElFiltroOcultaNoEsLaFilaActual)
{
    TListaDatos* maestro = ventana->maestro;
    TTSMZQuery* q = maestro->Consulta();
    QList<int> editadas;
    QAction* editar = maestro->AgregarAccion(
        ventana.get(), QStringLiteral("actEditar"), QStringLiteral("Editar"),
        [&] { editadas << maestro->IDActual(); }, [maestro] { return maestro->FilaActual(); });
    QObject::connect(maestro, &TListaDatos::Activada, editar, &QAction::trigger);
    int cambios = 0;
    QObject::connect(maestro, &TListaDatos::FilaCambiada, [&] { ++cambios; });
    const auto filtrar = [&](std::function<bool(int id, const QString& nombre)> pasa) {
        if (!pasa) {
            maestro->Grid()->SetFiltro({});
            return;
        }
        maestro->Grid()->SetFiltro([q, pasa](int fila) {
            return pasa(q->ValorEnFila(fila, q->FieldIndex(QStringLiteral("ID"))).toInt(),
                        q->ValorEnFila(fila, q->FieldIndex(QStringLiteral("Nombre"))).toString());
        });
    };
    const auto idEnfocado = [&]() -> int {
        const int fila = maestro->Grid()->FilaFuenteActual();
        return fila < 0 ? -1 : q->ValorEnFila(fila, q->FieldIndex(QStringLiteral("ID"))).toInt();
    };
    const auto mostrada = [](int id, const QString& nombre) {
        return id % 10 == 0 && nombre != QStringLiteral("Oculta");
    };
    ASSERT_TRUE(maestro->Localizar(5));
    maestro->Grid()->Vista()->setFocus();

    struct TPaso
    {
        const char* filtro;
        std::function<bool(int, const QString&)> pasa;
        int actual; // -1: none
        int filas;
        QStringList titulos;
    };
    const TPaso pasos[] = {
        {"1 a 10: the focused row stays",
         [](int id, const QString&) { return id <= 10; },
         5,
         10,
         {"C5-1", "C5-2"}},
        {"tens: the focused row hidden, the first shown", mostrada, 10, 20, {"C10-1"}},
        {"none: no current row", [](int, const QString&) { return false; }, -1, 0, {}},
        {"none again", [](int, const QString&) { return false; }, -1, 0, {}},
        {"no filter: the row under the cursor", {}, 10, 200, {"C10-1"}},
        {"tens again", mostrada, 10, 20, {"C10-1"}},
    };
    for (const TPaso& p : pasos) {
        SCOPED_TRACE(p.filtro);
        const int antes = cambios;
        const int anterior = maestro->IDActual();
        filtrar(p.pasa);
        EXPECT_EQ(maestro->NumeroDeFilas(), p.filas);
        EXPECT_EQ(maestro->FilaActual(), p.actual != -1);
        EXPECT_EQ(maestro->IDActual(), p.actual);
        EXPECT_EQ(idEnfocado(), p.actual);
        EXPECT_EQ(maestro->Texto(QStringLiteral("Nombre")),
                  p.actual == -1 ? QString() : QStringLiteral("Categoría %1").arg(p.actual));
        EXPECT_EQ(maestro->Valor(QStringLiteral("ID")).isValid(), p.actual != -1);
        EXPECT_EQ(editar->isEnabled(), p.actual != -1);
        // The detail follows the row shown (told whenever the current row changed).
        EXPECT_EQ(cambios > antes, p.actual != anterior);
        EXPECT_EQ(ventana->Titulos(), p.titulos);
        // Enter acts on the row shown, or on none.
        editadas.clear();
        QTest::keyClick(maestro->Grid()->Vista(), Qt::Key_Return);
        EXPECT_EQ(editadas, p.actual == -1 ? QList<int>{} : QList<int>{p.actual});
    }

    // A row the filter hides is not located; the current row stays.
    EXPECT_FALSE(maestro->Localizar(5));
    EXPECT_EQ(maestro->IDActual(), 10);
    EXPECT_EQ(idEnfocado(), 10);
    ASSERT_TRUE(maestro->Localizar(30));
    EXPECT_EQ(idEnfocado(), 30);

    // Read again with the current row now hidden: the first one shown.
    Sql("UPDATE Categorias SET Nombre = 'Oculta' WHERE ID IN (10, 30)");
    maestro->Refrescar();
    EXPECT_EQ(maestro->NumeroDeFilas(), 18);
    EXPECT_EQ(maestro->IDActual(), 20);
    EXPECT_EQ(idEnfocado(), 20);
    EXPECT_TRUE(editar->isEnabled());
}
