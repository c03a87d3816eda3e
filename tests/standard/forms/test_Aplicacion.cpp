/*
 * Checks that an exception escaping a Qt slot, or thrown from the event loop, reaches the
 * application's guard. The failure is written to the day's log, shown as an error through the
 * scripted dialogs and passed to the notice hook, and the window keeps working. A TGuardaGlobal
 * installs the test's notice hook and puts the previous one back when it goes out of scope.
 */
#include "Aplicacion.h"
#include "TDialogosGuion.h"
#include "TGuardaGlobal.h"
#include "ZelPruebasVentanas.h"
#include "tsmDebugUtils.h"
#include "tsmExcepciones.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {
// Reads the whole of today's log. When the file cannot be opened it returns an empty string, so a
// missing log simply fails the contains check.
QString DiaDeLog()
{
    QFile f(RutaLogDelDia(QDateTime::currentDateTime()));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
} // namespace

// A failure no handler caught reaches the application's guard: it is logged and shown, the
// notice is told, and the program and its window go on as they were (the next click works).
TEST(Aplicacion, FallaSinManejarSeMuestraYElProgramaSigue)
{
    // The guard belongs to TAplicacion, so the running application must be one.
    ASSERT_NE(qobject_cast<TAplicacion*>(QCoreApplication::instance()), nullptr);
    // guion records every message box the guard raises, with its text and type, in place of
    // showing it.
    TDialogosGuion guion;
    QStringList avisos;
    const TGuardaGlobal<TAvisoFallaSinManejar> aviso(
        &EstablecerAvisoFallaSinManejar, [&](const QString& clase, const QString& mensaje) {
            avisos << clase + QStringLiteral(": ") + mensaje;
        });

    QWidget ventana;
    auto* texto = new QLineEdit(QStringLiteral("lo escrito"), &ventana);
    auto* falla = new QPushButton(QStringLiteral("Falla"), &ventana);
    auto* bien = new QPushButton(QStringLiteral("Bien"), &ventana);
    auto* capa = new QVBoxLayout(&ventana);
    capa->addWidget(texto);
    capa->addWidget(falla);
    capa->addWidget(bien);
    int fallas = 0;
    // The slot counts its call before throwing, so fallas shows it ran even though it never
    // returns normally.
    QObject::connect(falla, &QPushButton::clicked, [&] {
        ++fallas;
        throw EDatabaseError(QStringLiteral("Lost connection to server during query"));
    });
    int buenos = 0;
    QObject::connect(bien, &QPushButton::clicked, [&] { ++buenos; });
    ventana.show();
    ASSERT_TRUE(EsperarHasta([&] { return ventana.isVisible(); }));

    Clic(falla);
    EXPECT_EQ(fallas, 1);
    // Exactly one message, carrying the exception's own text, is raised as an error.
    EXPECT_EQ(guion.TextosDeMensajes(),
              QStringList{QStringLiteral("Lost connection to server during query")});
    EXPECT_EQ(guion.mensajes.back().tipo, TTipoMensaje::Error);
    EXPECT_EQ(avisos, QStringList{QStringLiteral(
                          "EDatabaseError: Lost connection to server during query")});
    EXPECT_TRUE(DiaDeLog().contains(QStringLiteral(
        "Falla sin manejar: EDatabaseError: Lost connection to server during query")));
    // The window and the text typed into it survive the failure, and the other button still
    // answers.
    EXPECT_TRUE(ventana.isVisible());
    EXPECT_EQ(texto->text(), QStringLiteral("lo escrito"));
    Clic(bien);
    EXPECT_EQ(buenos, 1);

    // Anything else thrown, from the event loop itself.
    QTimer temporizador;
    temporizador.setSingleShot(true);
    // An int is not an exception class. The guard reports it under a generic class name and
    // message, as the next checks expect.
    QObject::connect(&temporizador, &QTimer::timeout, [] { throw 42; });
    temporizador.start(0);
    // The timer fires inside the event loop, so the test waits until the second notice has
    // arrived.
    EXPECT_TRUE(EsperarHasta([&] { return avisos.size() == 2; }));
    EXPECT_EQ(avisos.value(1), QStringLiteral("Exception: Se produjo un error inesperado."));
    EXPECT_EQ(guion.TextosDeMensajes().value(1), QStringLiteral("Se produjo un error inesperado."));
    EXPECT_TRUE(ventana.isVisible());
}
