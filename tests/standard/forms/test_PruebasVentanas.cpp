// The window test kit itself: the buddy check, the capture helper and the cleanup every GUI test
// program runs before each test.
#include "ZelPruebasVentanas.h"
#include "ZelTestEnv.h"
#include "tsmDebugUtils.h"
#include "tsmUtilsProgress.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <memory>

namespace {
// A window with one label of each kind: a mnemonic with its editor, a mnemonic without one
// ("lblSuelta"), and a plain caption.
QWidget* gVentanaEtiquetas = nullptr;

void RevisarVentanaEtiquetas()
{
    EtiquetasConBuddy(gVentanaEtiquetas);
}
} // namespace

// Each label with a mnemonic but no editor is a failure naming it; the others pass.
TEST(PruebasVentanas, EtiquetasSinControlAsociadoFallan)
{
    QWidget ventana;
    auto* capa = new QGridLayout(&ventana);
    auto* nombre = new QLineEdit(&ventana);
    auto* lblNombre = new QLabel(QStringLiteral("&Nombre:"), &ventana);
    lblNombre->setObjectName(QStringLiteral("lblNombre"));
    lblNombre->setBuddy(nombre);
    auto* titulo = new QLabel(QStringLiteral("Canciones"), &ventana);
    titulo->setObjectName(QStringLiteral("lblTitulo"));
    capa->addWidget(lblNombre, 0, 0);
    capa->addWidget(nombre, 0, 1);
    capa->addWidget(titulo, 1, 0);
    gVentanaEtiquetas = &ventana;
    RevisarVentanaEtiquetas();

    auto* suelta = new QLabel(QStringLiteral("&Clave:"), &ventana);
    suelta->setObjectName(QStringLiteral("lblSuelta"));
    EXPECT_NONFATAL_FAILURE(RevisarVentanaEtiquetas(), "lblSuelta");
    gVentanaEtiquetas = nullptr;
}

// With ZEL_CAPTURAS set, a picture goes to that folder, named with or without ".png".
TEST(PruebasVentanas, CapturaConYSinExtension)
{
    QTemporaryDir carpeta;
    ASSERT_TRUE(carpeta.isValid());
    qputenv("ZEL_CAPTURAS", carpeta.path().toUtf8());
    QWidget ventana;
    ventana.resize(120, 80);
    CapturarSiSePide(&ventana, QStringLiteral("uno"));
    CapturarSiSePide(&ventana, QStringLiteral("dos.png"));
    qunsetenv("ZEL_CAPTURAS");
    EXPECT_EQ(QDir(carpeta.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{"dos.png", "uno.png"}));
}

// What a test leaves (a window shown, the progress window, debug mode) is gone before the next
// test of a GUI test program starts, whatever its fixture.
TEST(PruebasVentanas, LaSiguientePruebaEmpiezaLimpia)
{
    auto dejada = std::make_unique<QWidget>();
    dejada->resize(200, 100);
    MostrarVentana(dejada.get());
    AgregarProgress(10, QStringLiteral("Copiando"));
    SetDebugMode(true);
    ASSERT_NE(ProgressActual(), nullptr);

    ReiniciarEstadoDePrueba(); // as before each test

    EXPECT_FALSE(dejada->isVisible());
    EXPECT_EQ(ProgressActual(), nullptr);
    EXPECT_FALSE(IsDebugMode());
}

// ConModal and ConModales wait for the modal window the action opens, not for the one already
// active when they start (the window whose step runs them, which a busy computer may keep active a
// while before the new one shows). The action here lets the kit look at the windows many times
// before it opens its own, as such a computer would.
TEST(PruebasVentanas, LaVentanaModalEsperadaEsLaQueAbreLaAccion)
{
    using TAccion = std::function<void(QWidget*)>;
    const struct
    {
        const char* kit;
        std::function<void(const std::function<void()>&, const TAccion&)> esperar;
    } casos[] = {
        {"ConModal",
         [](const std::function<void()>& abrir, const TAccion& accion) {
             ConModal(
                 [&] {
                     abrir();
                     return 0;
                 },
                 accion, 3000);
         }},
        {"ConModales",
         [](const std::function<void()>& abrir, const TAccion& accion) {
             ConModales(abrir, {{QStringLiteral("QInputDialog"), accion}}, 3000);
         }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.kit);
        QDialog exterior;
        exterior.setObjectName(QStringLiteral("dlgExterior"));
        QInputDialog interior;
        interior.setObjectName(QStringLiteral("dlgInterior"));
        QStringList atendidas;
        const auto abrir = [&] {
            // The kit looks every few milliseconds: by the end of this wait it has seen the
            // outer window a score of times (or taken it, which ends the wait).
            EsperarHasta([&] { return !atendidas.isEmpty(); }, 100);
            interior.exec();
        };
        const TAccion accion = [&](QWidget* w) {
            atendidas << w->objectName();
            static_cast<QDialog*>(w)->reject();
        };
        ConModal([&] { return exterior.exec(); },
                 [&](QWidget* w) {
                     c.esperar(abrir, accion);
                     static_cast<QDialog*>(w)->reject();
                 });
        EXPECT_EQ(atendidas, QStringList{QStringLiteral("dlgInterior")});
    }
}
