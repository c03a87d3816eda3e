/*
 * Builds three schedule rows, each backed by a generated WAV file, and edits them as one
 * transition in the mix editor with the audio engine in manual mode. It then saves each edited
 * event and reads back the stored cue, talk-over and fade columns in schedule order.
 */
#include "ApoyoSelectores.h"
#include "GeneradorAudio.h"
#include "RealMix2Frm.h"
#include "TransicionProgramacion.h"
#include "TsmDBUtils.h"
#include "TsmDXPlayer.h"
#include "TsmMotorAudio.h"
#include "ZelVentanasEstacion.h"

#include <QCheckBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class TransicionProgramacionTest : public ZelEstacionVentanasTest
{
protected:
    void SetUp() override
    {
        ZelEstacionVentanasTest::SetUp();
        // When the base setup skipped or failed, the folder and engine steps are not run.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(m_carpeta.isValid());
        // Manual mode is set before Abrir and undone in TearDown.
        TMotorAudio::Instancia().EstablecerModoManual(true);
        Abrir();
    }
    void TearDown() override
    {
        // Analysis threads are waited on before the engine is finished, and the engine is finished
        // before manual mode is turned off; the base teardown runs last.
        EsperarHilosDeAnalisis(10000);
        TMotorAudio::Instancia().Finalizar();
        TMotorAudio::Instancia().EstablecerModoManual(false);
        ZelEstacionVentanasTest::TearDown();
    }
    // A schedule row of a song with a file of `segundos`; its event as the day editor gives it.
    TEvento Fila(int posicion, const QString& titulo, double segundos)
    {
        const QString ruta = m_carpeta.filePath(titulo + QStringLiteral(".wav"));
        EXPECT_TRUE(GenerarAudio(ruta, Tono(segundos - 1, 1), 1));
        const int cancion = Cancion(titulo);
        Sql(FilaProgramacion(dia, 10, posicion, cancion, titulo, titulo));
        TEvento e;
        // The row's ID is read as MAX(ID) right after its insert, so rows must be created one at a
        // time.
        e.ID = Valor(QStringLiteral("SELECT MAX(ID) FROM programaciones")).toInt();
        e.Tipo = 1;
        e.Clave = titulo;
        e.Titulo = titulo;
        e.Archivo = ruta;
        e.Cue = 1;
        e.PuntoPisada = -1;
        e.FadeTimeMS = 500;
        e.Wave = QStringLiteral("10,20000,10");
        return e;
    }
    const QDate dia{2026, 4, 2};
    QTemporaryDir m_carpeta;
};

TEST_F(TransicionProgramacionTest, TresEventosEditadosSeGuardanEnLaProgramacion)
{
    TEvento e1 = Fila(100, QStringLiteral("Luna"), 12);
    TEvento e2 = Fila(200, QStringLiteral("Voz"), 4);
    TEvento e3 = Fila(300, QStringLiteral("Sol"), 10);
    std::unique_ptr<TfrmRealMix2> editor(TFrmBase::Crear<TfrmRealMix2>(nullptr));
    // The first row's saved FadeTimeMS is still expected to be its own 500, not this default of
    // 1000.
    editor->AsignarFadeMSPorOmision(1000);
    // ConModal yields 1 only when Editar reports the edit accepted.
    const int r = ConModal([&] { return editor->Editar(e1, e2, e3, -1) ? 1 : 0; },
                           [&](QWidget* w) {
                               // Element 1 is the second event, Voz, the row that is later
                               // expected to be the talk-over.
                               Clic(editor->Elemento(1)->chkPisador());
                               Clic(w, QStringLiteral("btnAceptar"));
                           });
    ASSERT_EQ(r, 1);
    // Rows are read back by Posicion, so 100, 200 and 300 map to e1, e2 and e3.
    for (const TEvento& e : {e1, e2, e3})
        GuardarEventoDeMezcla(dm->dbZEL(), e);
    auto q = AbrirQry(dm->dbZEL(), QStringLiteral("SELECT Posicion, Cue, PuntoPisada, EsPisador, "
                                                  "FadeOnCue, FadeTimeMS, "
                                                  "PisadaVolAudioPrincipal FROM programaciones "
                                                  "ORDER BY Posicion"));
    ASSERT_EQ(q->RecordCount(), 3);
    // The first: its talk-over point at half of where it stops sounding (12 - 1 + 0.5).
    EXPECT_DOUBLE_EQ(q->FieldByName("Cue").AsFloat(), 1);
    EXPECT_DOUBLE_EQ(q->FieldByName("PuntoPisada").AsFloat(), 5.75);
    EXPECT_EQ(q->FieldByName("EsPisador").AsInteger(), 0);
    EXPECT_EQ(q->FieldByName("FadeTimeMS").AsInteger(), 500);
    EXPECT_EQ(q->FieldByName("PisadaVolAudioPrincipal").AsInteger(), 100);
    q->Next();
    // The second row is stored as the talk-over and with FadeOnCue set.
    EXPECT_EQ(q->FieldByName("EsPisador").AsInteger(), 1);
    EXPECT_EQ(q->FieldByName("FadeOnCue").AsInteger(), 1);
    q->Next();
    // The third row is not a talk-over and keeps cue 1.
    EXPECT_EQ(q->FieldByName("EsPisador").AsInteger(), 0);
    EXPECT_DOUBLE_EQ(q->FieldByName("Cue").AsFloat(), 1);
}

} // namespace
