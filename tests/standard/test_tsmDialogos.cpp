/*
 * Checks what happens when no window implementation is set. Each button set gets a fixed answer
 * that changes nothing, and Confirmar answers false while writing the question and the answer code
 * to the day log. The LOGS folder is deleted at the end so that other tests start without this
 * line.
 */
#include "ZelTestArchivos.h"
#include "tsmDebugUtils.h"
#include "tsmDialogos.h"
#include "tsmPlatform.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

// Without a window implementation nobody can answer: a question gets the answer that changes
// nothing, and what was asked is written to the day log.
TEST(DialogosSinVentanas, RespondenLoQueNoCambiaNadaYLoAnotan)
{
    // Passing nullptr removes any window implementation, which is the state under test.
    EstablecerDialogos(nullptr);
    struct Caso
    {
        TBotonesMensaje botones;
        int esperado;
    };
    const Caso casos[] = {
        {mbYesNo, mrNo},
        {mbYesNoCancel, mrCancel},
        {mbOKCancel, mrCancel},
        {mbOK, mrOk},
        {mbAbort | mbRetry | mbIgnore, mrAbort},
        {mbRetry | mbCancel, mrCancel},
        {mbYes | mbYesToAll | mbNo | mbNoToAll, mrNo},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(
            Dialogos().Mensaje(QStringLiteral("¿Pregunta?"), TTipoMensaje::Confirmacion, c.botones),
            c.esperado)
            << c.botones;

    const QString pregunta = QStringLiteral("El día 02/03/2026 ya está programado, ¿Desea "
                                            "reprogramarlo? (sin ventanas)");
    EXPECT_FALSE(Confirmar(pregunta));
    const QStringList lineas = LineasDelLog(pregunta);
    // Exactly one log line matches the question, so asking it once wrote it once.
    ASSERT_EQ(lineas.size(), 1);
    EXPECT_TRUE(lineas[0].contains(QStringLiteral("respuesta sin ventanas: %1").arg(mrNo)))
        << lineas[0].toStdString();
    QDir(RutaEnCarpetaPrograma(QStringLiteral("LOGS"))).removeRecursively();
}
