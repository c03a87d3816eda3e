#include "tsmContextoTrabajo.h"

#include "TDialogosGuion.h"
#include "TGuardaGlobal.h"
#include "ZelTestDb.h"
#include "tsmUtils.h"
#include "tsmUtilsProgress.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

#include <thread>

namespace {

QStringList Barras()
{
    QStringList r;
    if (TControlProgress* p = ProgressActual())
        for (const TControlProgress::TBarra& b : p->Barras())
            r << QStringLiteral("%1 %2/%3").arg(b.Texto).arg(b.Posicion).arg(b.Maximo);
    return r;
}

} // namespace

// A default-built context shows its progress in the program's progress window; it asks nothing
// and shows no message of its own (work that must ask takes the dialogs apart).
TEST(ContextoTrabajo, PorOmisionUsaLaVentanaDeProgreso)
{
    TDialogosGuion dialogos;
    const TContextoTrabajo c;
    {
        const TNivelTrabajo uno(c, 10, "Uno");
        const TNivelTrabajo dos(c, 4, "Dos", "Copiando ...");
        dos.Avanzar(3);
        uno.Asignar("Uno bis", 7, 20);
        EXPECT_EQ(Barras(), QStringList({"Uno bis 7/20", "Dos 3/4"}));
        EXPECT_EQ(ProgressActual()->Caption(), "Copiando ...");
        EXPECT_TRUE(ProgressActual()->CancelarVisible());
    }
    EXPECT_EQ(ProgressActual(), nullptr); // every level closed on leaving
    EXPECT_TRUE(dialogos.mensajes.empty());

    const int n = c.Aleatorio(5);
    EXPECT_GE(n, 0);
    EXPECT_LT(n, 5);
    EXPECT_LE(qAbs(c.Ahora().secsTo(QDateTime::currentDateTime())), 60);
}

// Tests script a context: answers, clock, random source, activity and progress in memory.
TEST(ContextoTrabajo, GuionDeRespuestasRelojYProgresoEnMemoria)
{
    TContextoTrabajo c;
    QStringList vistos;
    c.progreso = ProgresoEnMemoria([&](const TEstadoNivelTrabajo& e) {
        vistos << QStringLiteral("%1:%2 %3/%4")
                      .arg(e.nivel)
                      .arg(e.texto)
                      .arg(e.posicion)
                      .arg(e.maximo);
    });
    QStringList actividad;
    c.registrarActividad = [&](const QString& a, const QString& o, qint64 id) {
        actividad << QStringLiteral("%1|%2|%3").arg(a, o).arg(id);
    };
    const QDateTime fijo(QDate(2026, 3, 7), QTime(9, 0));
    c.reloj = [&] { return fijo; };
    c.aleatorio = [](int n) { return n - 1; };

    EXPECT_EQ(c.Ahora(), fijo);
    EXPECT_EQ(c.Aleatorio(9), 8);
    c.RegistrarActividad("Programar", "Programaciones", 4);
    EXPECT_EQ(actividad, QStringList({"Programar|Programaciones|4"}));

    const int nivel = c.AbrirNivel(3, "Paso");
    EXPECT_EQ(nivel, 0);
    c.AvanzarNivel(nivel);
    c.AvanzarNivel(nivel, 5, "Paso final"); // kept within the maximum
    const int interno = c.AbrirNivel(2, "Interno");
    c.PosicionNivel(interno, 1);
    c.CerrarNivel(nivel); // closes the inner level too
    c.TextoNivel(interno, "cerrado");
    c.AsignarNivel(c.AbrirNivel(0, {}), "Otra", 2, 4);
    EXPECT_EQ(vistos,
              QStringList({"0:Paso 1/3", "0:Paso final 3/3", "1:Interno 1/2", "0:Otra 2/4"}));
    EXPECT_EQ(ProgressActual(), nullptr); // nothing reached the window

    // Without progress nothing is shown and no level opens.
    c.progreso = nullptr;
    EXPECT_EQ(c.AbrirNivel(5, "x"), -1);
    c.AvanzarNivel(-1);
}

// Errors gathered during the run are shown together at its end, once, in the text viewer of the
// dialogs given (caption "Ver errores..." or the caller's, the heading as its prompt).
TEST(ContextoTrabajo, ErroresReunidosSeMuestranJuntosAlFinal)
{
    TDialogosGuion programa;
    TDialogosGuion dialogos(TDialogosGuion::Propio);
    TContextoTrabajo c;
    c.MostrarErrores(dialogos, "Nada");
    EXPECT_TRUE(dialogos.textosMostrados.isEmpty());

    const TContextoTrabajo copia = c; // a copy adds to the same run
    c.AnotarError("El archivo \"a.mp3\" no existe.");
    copia.AnotarError("El archivo \"b.mp3\" no existe.");
    EXPECT_EQ(c.Errores().size(), 2);
    c.MostrarErrores(dialogos, "Hubo errores");
    EXPECT_EQ(dialogos.textosMostrados,
              QStringList({"Ver errores...|Hubo errores|El archivo \"a.mp3\" no existe.\r\nEl "
                           "archivo \"b.mp3\" no existe."}));
    EXPECT_TRUE(copia.Errores().isEmpty());
    c.MostrarErrores(dialogos);
    EXPECT_EQ(dialogos.textosMostrados.size(), 1);

    c.AnotarError("uno");
    c.AnotarError("dos");
    c.MostrarErrores(dialogos, "Ocurrieron errores", "Errores al enviar audios");
    ASSERT_EQ(dialogos.textosMostrados.size(), 2);
    EXPECT_EQ(dialogos.textosMostrados.back(),
              "Errores al enviar audios|Ocurrieron errores|uno\r\ndos");
    EXPECT_TRUE(programa.textosMostrados.isEmpty()); // only the dialogs given
}

// The token is shared by every copy and can be set from another thread; the progress window's
// "Cancelar" counts as a request and stays one after the window's flag is cleared.
TEST(ContextoTrabajo, CancelarPorTokenOPorLaVentana)
{
    const TContextoTrabajo c;
    const TContextoTrabajo copia = c;
    EXPECT_FALSE(c.Cancelado());
    std::thread([&] { copia.cancelacion.Cancelar(); }).join();
    EXPECT_TRUE(c.Cancelado());
    c.cancelacion.Reiniciar();
    EXPECT_FALSE(copia.Cancelado());

    {
        const TNivelTrabajo nivel(c, 10, "Copiando");
        EXPECT_FALSE(c.Cancelado());
        ProgressActual()->Cancelar();
        EXPECT_TRUE(c.Cancelado());
        const TNivelTrabajo otro(c, 1, "Otro"); // a new level clears the window's flag
        EXPECT_FALSE(ProgressCancelado());
        EXPECT_TRUE(copia.Cancelado());
    }

    // Progress in memory passes the window's "Cancelar" on when it forwards to the window.
    TContextoTrabajo memoria;
    memoria.progreso = ProgresoEnMemoria({}, ProgresoEnVentana());
    const TNivelTrabajo nivel(memoria, 10, "Memoria");
    ASSERT_NE(ProgressActual(), nullptr);
    EXPECT_EQ(Barras(), QStringList({"Memoria 0/10"}));
    ProgressActual()->Cancelar();
    EXPECT_TRUE(memoria.Cancelado());
}

// The busy flag is raised while any work runs; the notice hears only the first start and the last
// end.
TEST(ContextoTrabajo, TrabajoEnCursoAnidado)
{
    QList<bool> avisos;
    const TGuardaGlobal<std::function<void(bool)>> aviso(&EstablecerAvisoTrabajoEnCurso,
                                                         [&](bool enCurso) { avisos << enCurso; });
    EXPECT_FALSE(TrabajoEnCurso());
    {
        const TGuardaTrabajoEnCurso uno;
        EXPECT_TRUE(TrabajoEnCurso());
        {
            const TGuardaTrabajoEnCurso dos;
            EXPECT_TRUE(TrabajoEnCurso());
        }
        EXPECT_TRUE(TrabajoEnCurso());
    }
    EXPECT_FALSE(TrabajoEnCurso());
    EXPECT_EQ(avisos, QList<bool>({true, false}));
}

// Between steps the work lets the main thread's pending messages run, even without progress;
// on another thread it does nothing.
TEST(ContextoTrabajo, AtenderDejaCorrerLosMensajesPendientes)
{
    TContextoTrabajo contexto;
    contexto.progreso = nullptr;
    int corridos = 0;
    QObject receptor;
    const auto pendiente = [&] {
        QMetaObject::invokeMethod(
            &receptor, [&] { ++corridos; }, Qt::QueuedConnection);
    };
    pendiente();
    std::thread([&] { contexto.Atender(); }).join();
    EXPECT_EQ(corridos, 0);
    contexto.Atender();
    EXPECT_EQ(corridos, 1);
}

namespace {
class ContextoTrabajoBD : public ZelDbTest
{
};
} // namespace

// Without a callback of its own, activity goes to the activity log of the context's connection
// under the identity's user name.
TEST_F(ContextoTrabajoBD, ActividadVaAlRegistroDeLaConexion)
{
    TContextoTrabajo c;
    c.identidad = {3, "Carla", "10.0.0.3"};
    c.conexionActividad = Coneccion();
    c.RegistrarActividad("Respaldar", "Base de datos", 12);
    QSqlQuery q(Db());
    ASSERT_TRUE(q.exec("SELECT Accion, Usuario, Objeto, IDObjeto FROM ActivityLog"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "Respaldar");
    EXPECT_EQ(q.value(1).toString(), "Carla");
    EXPECT_EQ(q.value(2).toString(), "Base de datos");
    EXPECT_EQ(q.value(3).toInt(), 12);
    EXPECT_FALSE(q.next());
}
