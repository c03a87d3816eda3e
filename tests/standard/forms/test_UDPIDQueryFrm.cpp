/*
 * Tests the dialog that sends a UDP identification query and lists the answers that come back.
 * Each test runs against a local TTsmUDPIDAnswer, so the query loops back through 127.0.0.1. SetUp
 * starts that answerer on a pair of free ports, makes it treat its own address as foreign, and
 * points the query's destination and ports at localhost. TearDown puts back the broadcast
 * destination and the default ports. The tests cover listing and choosing an answer, the static
 * Consultar entry closed by a timer, and the failure when the answer port is already taken.
 */
#include "../PuertosPrueba.h"
#include "TGrid.h"
#include "UDPIDAnswer.h"
#include "UDPIDQuery.h"
#include "UDPIDQueryFrm.h"
#include "ZelPruebasVentanas.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

// Queries go to 127.0.0.1 only.

namespace {
class FrmUDPIDQueryTest : public ZelVentanasSinBDTest
{
protected:
    void SetUp() override
    {
        ZelVentanasSinBDTest::SetUp();
        // Two consecutive ports are reserved. The answerer listens on base, and the dialog
        // receives answers on base + 1, as the window title check in the first test shows.
        base = PuertosLibres(2);
        ASSERT_GT(base, 0);
        answer = std::make_unique<TTsmUDPIDAnswer>(base);
        ASSERT_TRUE(answer->Activo());
        // Answer the query of this same program on this computer, as another computer would.
        answer->EstablecerEsDireccionPropia([](const QHostAddress&) { return false; });
        SiglasUDPID = QStringLiteral("XEW");
        EstablecerDestinoConsultaUDPID(QHostAddress(QHostAddress::LocalHost));
        // Ties the query to the test's two ports instead of the program defaults. TearDown calls
        // the same function with no argument to restore them.
        EstablecerPuertosConsultaUDPID({base, base, base + 1, base + 1});
    }
    void TearDown() override
    {
        // The answerer is destroyed before the global settings are restored and
        // FinalizarUDPIDAnswer runs, so this test's answerer is gone before the next test starts.
        answer.reset();
        EstablecerPuertosConsultaUDPID();
        EstablecerDestinoConsultaUDPID(QHostAddress(QHostAddress::Broadcast));
        FinalizarUDPIDAnswer();
        ZelVentanasSinBDTest::TearDown();
    }
    // Stays -1 until SetUp finds free ports; the ASSERT_GT guards against PuertosLibres failing.
    int base = -1;
    std::unique_ptr<TTsmUDPIDAnswer> answer;
};
} // namespace

// Walks the dialog through one full round trip: its controls and defaults, the columns shown, the
// chosen answer under each radio button, column reuse, copying a cell and refreshing.
TEST_F(FrmUDPIDQueryTest, ListaLasRespuestasYDevuelveLaElegida)
{
    const auto forma = CrearVentana<TFrmUDPIDQuery>();
    TFrmUDPIDQuery& ventana = *forma;
    EXPECT_FALSE(ventana.PermitirConfiguracionDeVistas());
    auto* rbIP = ventana.findChild<QRadioButton*>("rbIP");
    auto* rbComputadora = ventana.findChild<QRadioButton*>("rbComputadora");
    auto* grid = ventana.findChild<TGrid*>("dbtvResponses");
    ASSERT_TRUE(rbIP && rbComputadora && grid);
    QTreeView* vista = grid->Vista();
    EXPECT_TRUE(rbComputadora->isChecked());
    EXPECT_TRUE(ventana.findChild<QPushButton*>("btnAceptar"));
    EXPECT_TRUE(ventana.findChild<QPushButton*>("btnCancelar"));

    // The program list is shown in the title exactly as passed, while the answer reports its
    // program as "ZEL".
    ventana.AsignarProgramas(QStringLiteral("kestro;zel"));
    ASSERT_TRUE(ventana.AbrirPuerto());
    EXPECT_EQ(ventana.windowTitle(), QStringLiteral("Seleccionar computadora de kestro;zel ... "
                                                    "(puerto %1)")
                                         .arg(base + 1));
    ventana.show();
    ventana.EnviarConsulta();
    // Waits up to 5 s for the single answer from the local answerer; the dialog receives it
    // asynchronously.
    ASSERT_TRUE(QTest::qWaitFor([&] { return vista->model()->rowCount() == 1; }, 5000));

    QStringList visibles;
    for (int i = 0; i < vista->model()->columnCount(); ++i)
        if (!vista->isColumnHidden(i))
            visibles << vista->model()->headerData(i, Qt::Horizontal).toString();
    EXPECT_EQ(visibles, (QStringList{"Programa", "Version", "Siglas", "Computadora", "IP"}));
    // Every cell's hint is its value.
    EXPECT_EQ(vista->model()->index(0, 2).data(Qt::ToolTipRole).toString(), QStringLiteral("XEW"));

    // Respuesta reads the current row. With rbComputadora checked, Seleccion is the computer name
    // and PorNombre is true; checking rbIP switches Seleccion to the IP.
    TUDPQueryResponse r = ventana.Respuesta();
    EXPECT_EQ(r.Programa, QStringLiteral("ZEL"));
    EXPECT_EQ(r.Siglas, QStringLiteral("XEW"));
    EXPECT_EQ(r.Puerto, base);
    EXPECT_EQ(r.Seleccion, r.Computadora);
    EXPECT_TRUE(r.PorNombre);
    rbIP->setChecked(true);
    EXPECT_EQ(ventana.Respuesta().Seleccion, r.IP);

    // UsarColumna relabels the IP radio button with another column's name and hides the computer
    // button, so Seleccion takes that column's value, here the "XEW" initials.
    ventana.UsarColumna(QStringLiteral("Siglas"));
    EXPECT_EQ(rbIP->text(), QStringLiteral("Siglas"));
    EXPECT_TRUE(rbComputadora->isHidden());
    EXPECT_EQ(ventana.Respuesta().Seleccion, QStringLiteral("XEW"));

    // "Copiar celda seleccionada" puts the focused cell on the clipboard.
    vista->setCurrentIndex(vista->model()->index(0, 2));
    ventana.findChild<QAction*>("actCopiarCelda")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("XEW"));

    // "Refrescar" empties the list and asks again.
    ventana.EnviarConsulta();
    // A single row after refreshing shows the old answer was cleared rather than kept alongside
    // the new one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return vista->model()->rowCount() == 1; }, 5000));
}

// Consultar shows the dialog modally and blocks. A 10 ms timer therefore polls for the active
// modal window, waits until it lists an answer, then stops and deletes itself and clicks OK. The
// last argument names the BD column, so Seleccion equals r.BD.
TEST_F(FrmUDPIDQueryTest, ConsultarDevuelveLaRespuestaAlAceptar)
{
    auto* temporizador = new QTimer;
    QObject::connect(temporizador, &QTimer::timeout, [temporizador] {
        auto* ventana = qobject_cast<TFrmUDPIDQuery*>(QApplication::activeModalWidget());
        // The timer keeps firing until both the modal window and at least one answer exist;
        // clicking earlier would return an empty choice.
        if (!ventana || ventana->Vista()->model()->rowCount() == 0)
            return;
        temporizador->stop();
        temporizador->deleteLater();
        ventana->findChild<QPushButton*>("btnAceptar")->click();
    });
    temporizador->start(10);
    TUDPQueryResponse r;
    ASSERT_TRUE(
        TFrmUDPIDQuery::Consultar(nullptr, QStringLiteral("ZEL"), false, r, QStringLiteral("BD")));
    EXPECT_EQ(r.Puerto, base);
    EXPECT_EQ(r.Programa, QStringLiteral("ZEL"));
    EXPECT_EQ(r.Seleccion, r.BD);
}

TEST_F(FrmUDPIDQueryTest, SinPuertoParaRespuestasAvisaYNoDevuelveNada)
{
    // Holding base + 1 keeps the dialog from opening its answer port, so Consultar fails before
    // any query is sent.
    QUdpSocket ocupado;
    ASSERT_TRUE(ocupado.bind(QHostAddress::AnyIPv4, quint16(base + 1)));
    TUDPQueryResponse r;
    // The previous value proves that a failed Consultar resets the whole response: IP is cleared
    // and Puerto is -1.
    r.IP = QStringLiteral("previo");
    EXPECT_FALSE(TFrmUDPIDQuery::Consultar(nullptr, {}, true, r));
    ASSERT_EQ(Guion().mensajes.size(), 1u);
    EXPECT_EQ(Guion().mensajes[0].texto,
              QStringLiteral("No fué posible abrir un puerto para obtener las respuestas."));
    EXPECT_EQ(r.IP, QString());
    EXPECT_EQ(r.Puerto, -1);
}
