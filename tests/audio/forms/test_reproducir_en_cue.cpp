/*
 * Drives the cue-audition dialog through its fixture, which owns the window (ventana) and records
 * the messages it shows in Guion. Each test writes generated tone files with Archivo, turns them
 * into list rows with Fila, loads them with CargarArchivos, and then checks how the waveform
 * computation, the player's file and closing the window interact. A row without a stored waveform
 * starts a computation whose result reaches the window only through its event loop, and the window
 * will not close while that is pending. A row with a stored waveform is used directly, and a file
 * that cannot be reached leaves the player without a file.
 */
#include "PruebaVentanaAudio.h"
#include "ReproducirEnCueFrm.h"
#include "TsmAudioProgress.h"
#include "TsmDXPlayer.h"
#include "ZelPruebasVentanas.h"

#include <QImage>
#include <QListWidget>

#include <gtest/gtest.h>

namespace {

class ReproducirEnCue : public PruebaVentanaAudio<TfrmReproducirEnCue>
{
protected:
    // Writes a tone of segundos with a tail of cola through Generar and returns the path it gives
    // back, so each test gets a real file of a known length.
    QString Archivo(const QString& nombre, double segundos, double cola = 0.2)
    {
        return Generar(nombre, Tono(segundos, cola), 1);
    }
    // ConOnda is set only when a waveform text is given, so an empty onda makes the window compute
    // the waveform itself, and a text such as "5,9,7" is used as the stored samples.
    static TArchivoDeClave Fila(const QString& archivo, const QString& onda = {})
    {
        TArchivoDeClave a;
        a.Archivo = archivo;
        a.Titulo = QStringLiteral("Luna");
        a.Artista = QStringLiteral("Ana");
        a.ConOnda = !onda.isEmpty();
        a.Wave = onda;
        return a;
    }
};

TEST_F(ReproducirEnCue, NoSeCierraMientrasSeCalculaLaOnda)
{
    // The result reaches the window through its event loop: nothing arrives before it runs.
    ventana->CargarArchivos({Fila(Archivo(QStringLiteral("a.wav"), 1.0))});
    ventana->show();
    // Loading a row without a stored waveform starts the computation even before the window is
    // shown.
    ASSERT_TRUE(ventana->Audicion().HayOndaPendiente());
    // Cancelling while the waveform is pending must leave the window open and show exactly one
    // message, not close it with the work still running.
    ventana->done(mrCancel);
    EXPECT_TRUE(ventana->isVisible());
    ASSERT_EQ(Guion().mensajes.size(), 1u);
    EXPECT_EQ(Guion().mensajes[0].texto,
              QStringLiteral("No se puede cerrar la ventana hasta que termine de calcularse la "
                             "onda del auido."));
    // Waits up to 10000 ms for the background result to arrive; only after that may the close
    // button end the dialog with mrCancel.
    ASSERT_TRUE(EsperarHasta([&] { return !ventana->Audicion().HayOndaPendiente(); }, 10000));
    EXPECT_GT(ventana->Progreso()->WaveSamples().Count(), 0);
    Clic(ventana.get(), QStringLiteral("btnCerrar"));
    EXPECT_FALSE(ventana->isVisible());
    EXPECT_EQ(ventana->result(), int(mrCancel));
}

TEST_F(ReproducirEnCue, SeCierraDespuesDeUnaOndaFallida)
{
    // Too short for a waveform: the computation ends without samples.
    ventana->CargarArchivos({Fila(Archivo(QStringLiteral("corto.wav"), 0.01, 0))});
    ASSERT_TRUE(ventana->Audicion().HayOndaPendiente());
    MostrarVentana(ventana.get());
    ASSERT_TRUE(EsperarHasta([&] { return !ventana->Audicion().HayOndaPendiente(); }, 10000));
    // A 0.01 s tone with no tail gives no samples, yet the computation still ends, so closing
    // works and no message is shown.
    EXPECT_EQ(ventana->Progreso()->WaveSamples().Count(), 0);
    Clic(ventana.get(), QStringLiteral("btnCerrar"));
    EXPECT_FALSE(ventana->isVisible());
    EXPECT_TRUE(Guion().mensajes.empty());
}

TEST_F(ReproducirEnCue, LaOndaDeUnArchivoDejadoNoLlega)
{
    // The first file's waveform is being computed when the user moves to the second one, whose
    // waveform is stored.
    ventana->CargarArchivos({Fila(Archivo(QStringLiteral("a.wav"), 2.0)),
                             Fila(Archivo(QStringLiteral("b.wav"), 1.0), QStringLiteral("5,9,7"))});
    MostrarVentana(ventana.get());
    CapturarSiSePide(ventana.get(), "reproducir_en_cue");
    // Moving to the second row drops the first row's pending computation; the player switches to
    // b.wav at once.
    ventana->grdArchivos()->setCurrentRow(1);
    EXPECT_FALSE(ventana->Audicion().HayOndaPendiente());
    EXPECT_TRUE(ventana->CuePlayer()->FileName().endsWith(QStringLiteral("b.wav")));
    // Waits for the analysis threads and then drains queued events, so a late result for a.wav
    // would have been delivered before the samples are compared with b.wav's stored 5, 9, 7.
    ASSERT_TRUE(EsperarHilosDeAnalisis(10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(ventana->Progreso()->WaveSamples().Valores(), (QList<int>{5, 9, 7}));
    EXPECT_EQ(ventana->height(), 300);
    Clic(ventana.get(), QStringLiteral("btnCerrar"));
    EXPECT_FALSE(ventana->isVisible());
}

// A stored name that leaves its share cannot be played: the window says why, keeps its list and
// goes on with what it plays; first on loading, then on moving back to that row.
TEST_F(ReproducirEnCue, UnNombreQueSaleDeSuRecursoLoDiceYLaVentanaSigue)
{
    // A share name whose ".." segments climb above the share's root; loading it as the current row
    // is refused with an error message.
    const QString fuera = QStringLiteral("\\\\KESTRO1\\Audio\\..\\..\\fuera.wav");
    const QString bueno = Archivo(QStringLiteral("b.wav"), 1.0);
    ventana->CargarArchivos(
        {Fila(fuera, QStringLiteral("1,2")), Fila(bueno, QStringLiteral("5,9,7"))});
    ASSERT_EQ(Guion().mensajes.size(), 1u);
    EXPECT_EQ(Guion().mensajes[0].tipo, TTipoMensaje::Error);
    EXPECT_TRUE(Guion().mensajes[0].texto.contains(QStringLiteral("sale de su recurso compartido")))
        << Guion().mensajes[0].texto.toStdString();
    EXPECT_EQ(ventana->grdArchivos()->count(), 2);
    // The refused first row leaves the player without a file, while both rows stay listed.
    EXPECT_TRUE(ventana->CuePlayer()->FileName().isEmpty());
    MostrarVentana(ventana.get());
    CapturarSiSePide(ventana.get(), "reproducir_en_cue_nombre_fuera_del_recurso");
    ventana->grdArchivos()->setCurrentRow(1);
    EXPECT_TRUE(ventana->CuePlayer()->FileName().endsWith(QStringLiteral("b.wav")));
    // Going back to the refused row repeats the same message and keeps b.wav loaded instead of
    // clearing the player.
    ventana->grdArchivos()->setCurrentRow(0);
    ASSERT_EQ(Guion().mensajes.size(), 2u);
    EXPECT_EQ(Guion().mensajes[1].texto, Guion().mensajes[0].texto);
    EXPECT_TRUE(ventana->CuePlayer()->FileName().endsWith(QStringLiteral("b.wav")));
    EXPECT_TRUE(ventana->isVisible());
    Clic(ventana.get(), QStringLiteral("btnCerrar"));
    EXPECT_FALSE(ventana->isVisible());
}

TEST_F(ReproducirEnCue, ClaveSinArchivos)
{
    ventana->CargarArchivos({});
    // With no rows the progress bar shows the notice in its performer field and leaves the title
    // empty.
    EXPECT_EQ(ventana->Progreso()->Performer(), QStringLiteral("No se encontraron archivos"));
    EXPECT_TRUE(ventana->Progreso()->Title().isEmpty());
    EXPECT_EQ(ventana->grdArchivos()->count(), 0);
    // The bar says it: text over its background.
    MostrarVentana(ventana.get());
    CapturarSiSePide(ventana.get(), "reproducir_en_cue_sin_archivos");
    {
        TTsmAudioProgress* barra = ventana->Progreso();
        // Counts pixels inside the bar's filled area, 3 pixels in from each edge, whose colour
        // differs from the bar's own colour; more than 20 means the notice was painted over it.
        const int texto = ContarPixeles(
            barra->grab().toImage(), [barra](const QColor& p) { return p != barra->Color(); },
            QRect(3, 3, barra->ProgressWidth() - 6, barra->height() - 6));
        EXPECT_GT(texto, 20);
    }
    ventana->hide();
    // A file that is not there is not played.
    ventana->CargarArchivos({Fila(Ruta(QStringLiteral("no.wav")))});
    // A path that does not exist is listed but not loaded into the player.
    EXPECT_TRUE(ventana->CuePlayer()->FileName().isEmpty());
    EXPECT_EQ(ventana->height(), 180);
}

} // namespace
