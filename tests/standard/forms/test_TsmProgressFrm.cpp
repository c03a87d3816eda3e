/*
 * Tests for the progress window that the progress utility functions drive: adding levels, giving
 * the first levels a bar and a label, stepping and retitling them, widening the window for long
 * text and cancelling. Each test adds levels through AgregarProgress and then reads the window's
 * bars, labels and size through Ventana. The fixture installs the window before each test.
 * Afterwards it closes whatever progress is still open and clears the view factory, so no window
 * carries into the next test.
 */
#include "TsmProgressFrm.h"
#include "ZelPruebasVentanas.h"
#include "tsmUtilsProgress.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include <gtest/gtest.h>

namespace {
// Yields null when no progress is active or when its view is not a TTsmfrmProgress.
TTsmfrmProgress* Ventana()
{
    return ProgressActual() ? dynamic_cast<TTsmfrmProgress*>(&ProgressActual()->Vista()) : nullptr;
}

class TsmProgressFrmTest : public ::testing::Test
{
protected:
    void SetUp() override { InstalarVentanaProgress(); }
    void TearDown() override
    {
        // Removing level 0 closes the whole progress, as the first test checks at its end.
        if (ProgressActual())
            QuitarProgress(0);
        EstablecerFabricaVistaProgress(nullptr);
    }
};
} // namespace

TEST_F(TsmProgressFrmTest, UnaBarraPorNivelHastaElMaximo)
{
    // With 3 passed here, the fourth level gets a number but no bar.
    const int n0 = AgregarProgress(10, QStringLiteral("Programando días"), 3);
    TTsmfrmProgress* v = Ventana();
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->isVisible());
    EXPECT_EQ(v->windowTitle(), QStringLiteral("Por favor espere ..."));
    const int n1 = AgregarProgress(5, QStringLiteral("Horas"));
    const int n2 = AgregarProgress(4, QStringLiteral("Eventos"));
    const int n3 = AgregarProgress(7, QStringLiteral("Sin barra"));
    EXPECT_EQ((std::vector<int>{n0, n1, n2, n3}), (std::vector<int>{0, 1, 2, 3}));
    ASSERT_EQ(v->Barras().size(), 3);
    for (int i = 0; i < 3; ++i) {
        // Each level takes 40 pixels: for i = 2 the bar top is 103 and the label top is 88.
        EXPECT_EQ(v->Barras()[i]->geometry().top(), 23 + 40 * i);
        EXPECT_EQ(v->Barras()[i]->geometry().left(), 16);
        EXPECT_EQ(v->Barras()[i]->height(), 16);
        // This leaves a 16-pixel margin on each side.
        EXPECT_EQ(v->Barras()[i]->width(), v->width() - 32);
        EXPECT_EQ(v->Etiquetas()[i]->geometry().top(), 8 + 40 * i);
    }
    EXPECT_GE(v->height(), 40 * 3 + 24);

    IncrementarProgress(n1, 2, QStringLiteral("Hora 02"));
    IncrementarProgress(n3, 1, QStringLiteral("no se ve")); // no bar: ignored
    EXPECT_EQ(v->Barras()[1]->value(), 2);
    EXPECT_EQ(v->Etiquetas()[1]->text(), QStringLiteral("Hora 02"));
    AsignarProgresoDeProgress(n0, 9);
    CambiarMaximoDeProgress(n2, 40);
    AsignarCaptionDeProgress(n2, QStringLiteral("Evento 1 de 40"));
    EXPECT_EQ(v->Barras()[0]->value(), 9);
    EXPECT_EQ(v->Barras()[2]->maximum(), 40);
    EXPECT_EQ(v->Etiquetas()[2]->text(), QStringLiteral("Evento 1 de 40"));

    QuitarProgress(n3);
    EXPECT_EQ(v->Barras().size(), 3); // level 3 had no bar
    // Removing level 1 also drops level 2, so the next level added reuses number 1.
    QuitarProgress(1);
    EXPECT_EQ(v->Barras().size(), 1);
    EXPECT_EQ(AgregarProgress(3, QStringLiteral("Otra vez")), 1);
    EXPECT_EQ(v->Barras().size(), 2);
    QuitarProgress(0);
    EXPECT_EQ(ProgressActual(), nullptr);
}

TEST_F(TsmProgressFrmTest, UnTextoLargoEnsanchaLaVentanaSinPasarDeLaPantalla)
{
    AgregarProgress(1, QStringLiteral("Corto"));
    TTsmfrmProgress* v = Ventana();
    ASSERT_NE(v, nullptr);
    const int ancho = v->width();
    EXPECT_EQ(ancho, 271);
    AgregarProgress(1, QString(60, QLatin1Char('M')));
    const int etiqueta = v->Etiquetas()[1]->width();
    const int pantalla = v->screen()->availableGeometry().width();
    // The width is the label width plus 32, capped at the available screen width.
    EXPECT_EQ(v->width(), std::min(etiqueta + 32, pantalla));
    EXPECT_GT(v->width(), ancho);
    const int ancho2 = v->width();
    AgregarProgress(1, QStringLiteral("x"));
    EXPECT_EQ(v->width(), ancho2); // never narrower
    AgregarProgress(1, QString(2000, QLatin1Char('M')), 5);
    EXPECT_LE(v->width(), pantalla);
}

TEST_F(TsmProgressFrmTest, CancelarLoLeeLaOperacionHastaElSiguienteNivel)
{
    const int nivel = AgregarProgress(100, QStringLiteral("Copiando"), 3,
                                      QStringLiteral("Copiando archivos"), true);
    TTsmfrmProgress* v = Ventana();
    ASSERT_NE(v, nullptr);
    auto* boton = Control<QPushButton>(v, QStringLiteral("btnCancelar"));
    EXPECT_TRUE(boton->isVisible());
    EXPECT_EQ(boton->text(), QStringLiteral("Cancelar"));
    EXPECT_GE(boton->y(), 40 + 24);
    EXPECT_GE(v->height(), 40 + 24 + boton->height() + 16);

    // An operation that checks between steps stops at its next check after the click.
    int pasos = 0;
    // The flag is read before each step, and the click comes after the fifth increment, so the
    // loop runs exactly five steps.
    for (int i = 0; i < 100 && !ProgressCancelado(); ++i) {
        IncrementarProgress(nivel);
        ++pasos;
        if (i == 4)
            Clic(boton);
    }
    EXPECT_EQ(pasos, 5);
    EXPECT_TRUE(ProgressCancelado());
    EXPECT_FALSE(boton->isEnabled());
    // Adding a level resets the cancel flag but leaves the button shown.
    AgregarProgress(1, QStringLiteral("Siguiente"));
    EXPECT_FALSE(ProgressCancelado()); // cleared by every new level
    EXPECT_TRUE(boton->isVisible());   // stays once shown
}
