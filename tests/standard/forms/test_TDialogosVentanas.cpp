/*
 * Tests TDialogosVentanas, the Qt dialogs behind the program's message, text viewer, password and
 * folder prompts. Each test arms AlMostrarse before the blocking call. Its timer keeps ticking
 * inside the modal's own event loop and acts once on the active modal widget: it reads it, fills
 * it or presses a button. If the window never appears or stays open, the timer records a failure
 * and closes it, so a broken dialog ends the test instead of hanging it. The test then compares
 * the value the call returned with what the action saw.
 */
#include "TDialogosVentanas.h"
#include "ZelTestImpresion.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {
// Runs `accion` on the modal window as soon as it is shown, while the returned timer lives.
// Within `limiteMs` the window must show up and be gone after the action; otherwise the test
// fails and the window is closed, so that the call that opened it returns instead of hanging.
[[nodiscard]] std::unique_ptr<QTimer> AlMostrarse(std::function<void(QWidget*)> accion,
                                                  int limiteMs = 5000)
{
    // The caller owns the timer, and destroying it stops the polling. That is why the result must
    // be kept in a variable for the whole blocking call.
    auto temporizador = std::make_unique<QTimer>();
    QTimer* t = temporizador.get();
    QObject::connect(t, &QTimer::timeout, t,
                     [t, accion, limite = QDeadlineTimer(limiteMs), hecho = false]() mutable {
                         QWidget* w = QApplication::activeModalWidget();
                         // The first tick that finds a modal window acts on it exactly once; later
                         // ticks only watch for it to go.
                         if (w && !hecho) {
                             hecho = true;
                             accion(w);
                             return;
                         }
                         // The window has gone after the action, which is success, so polling
                         // ends.
                         if (!w && hecho) {
                             t->stop();
                             return;
                         }
                         // A modal still open after the action, or none yet, waits for the next
                         // tick until the limit passes.
                         if (!limite.hasExpired())
                             return;
                         t->stop();
                         ADD_FAILURE()
                             << (hecho ? "La ventana modal siguió abierta después de la acción"
                                       : "No se mostró ninguna ventana modal");
                         // Closing the stray window lets the test's blocking call return with the
                         // failure recorded.
                         if (auto* d = qobject_cast<QDialog*>(w))
                             d->done(QDialog::Rejected);
                         else if (w)
                             w->close();
                     });
    // Ticks come every 10 ms. They also run inside the modal's nested event loop, which is how the
    // action reaches a window opened by a blocking call.
    t->start(10);
    return temporizador;
}

QPushButton* BotonConTexto(QWidget* w, const QString& texto)
{
    // The match is on the exact text, mnemonic '&' included. The first match wins, and the result
    // is null when none matches.
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text() == texto)
            return b;
    return nullptr;
}
} // namespace

TEST(DialogosVentanas, PreguntaDevuelveElBotonPulsado)
{
    TDialogosVentanas d;
    const struct
    {
        TBotonesMensaje botones;
        const char* boton;
        int esperado;
        // The number of buttons the flags should produce: two for yes/no, and five when cancel and
        // both "to all" buttons are added.
        int cuantos;
    } casos[] = {{mbYesNo, "&Sí", mrYes, 2},
                 {mbYesNo, "&No", mrNo, 2},
                 {mbYesNoCancel | mbYesToAll | mbNoToAll, "Sí a &todo", mrYesToAll, 5},
                 {mbYesNoCancel | mbYesToAll | mbNoToAll, "No a t&odo", mrNoToAll, 5}};
    for (const auto& c : casos) {
        QStringList botones;
        const auto alMostrarse = AlMostrarse([&](QWidget* w) {
            // The buttons are listed before the click, since the click closes the dialog.
            for (QPushButton* b : w->findChildren<QPushButton*>())
                botones << b->text();
            QPushButton* b = BotonConTexto(w, QString::fromUtf8(c.boton));
            ASSERT_NE(b, nullptr);
            b->click();
        });
        EXPECT_EQ(d.Mensaje(QStringLiteral("¿Desea reprogramarlo?"), TTipoMensaje::Confirmacion,
                            c.botones),
                  c.esperado);
        EXPECT_EQ(botones.size(), c.cuantos);
    }
}

TEST(DialogosVentanas, VisorDeTextoConCancelar)
{
    TDialogosVentanas d;
    QString mostrado;
    const auto alMostrarse = AlMostrarse([&](QWidget* w) {
        mostrado = w->findChild<QPlainTextEdit*>()->toPlainText();
        BotonConTexto(w, QStringLiteral("&Cancelar"))->click();
    });
    // The last argument adds the Cancel button that the action presses, and the call returns
    // mrCancel.
    EXPECT_EQ(d.MostrarTexto(QStringLiteral("Errores"), QStringLiteral("Se encontraron:"),
                             QStringLiteral("- Uno.\r\n- Dos."), true),
              mrCancel);
    // The '\r\n' breaks passed in show as '\n' in the viewer.
    EXPECT_EQ(mostrado, QStringLiteral("- Uno.\n- Dos."));
}

TEST(DialogosVentanas, ContrasenaOculta)
{
    TDialogosVentanas d;
    const auto alMostrarse = AlMostrarse([](QWidget* w) {
        auto* edit = w->findChild<QLineEdit*>();
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
        edit->setText(QStringLiteral("secreto"));
        static_cast<QDialog*>(w)->accept();
    });
    QString valor;
    EXPECT_TRUE(
        d.PedirContrasena(QStringLiteral("Mantenimiento"), QStringLiteral("Contraseña:"), valor));
    EXPECT_EQ(valor, QStringLiteral("secreto"));
}

// The password prompt opens centred on the screen, even over a window in a corner.
TEST(DialogosVentanas, ContrasenaCentradaEnLaPantalla)
{
    QWidget ventana;
    ventana.setGeometry(0, 0, 200, 150);
    ventana.show();
    // The corner window must be the active one so the prompt takes it as parent, which is checked
    // below.
    QApplication::setActiveWindow(&ventana);
    ASSERT_EQ(QApplication::activeWindow(), &ventana);
    const QPoint centro = ventana.screen()->availableGeometry().center();
    QRect geometria;
    QWidget* padre = nullptr;
    const auto alMostrarse = AlMostrarse([&](QWidget* w) {
        geometria = w->geometry();
        padre = w->parentWidget();
        static_cast<QDialog*>(w)->reject();
    });
    QString valor;
    EXPECT_FALSE(TDialogosVentanas().PedirContrasena(
        QStringLiteral("Contraseña"), QStringLiteral("Ingrese la contraseña"), valor));
    EXPECT_EQ(padre, &ventana);
    // Within a few pixels (the frame and rounding).
    EXPECT_LE((geometria.center() - centro).manhattanLength(), 8)
        << geometria.center().x() << "," << geometria.center().y() << " / " << centro.x() << ","
        << centro.y();
}

// A folder choice with a label shows it over the folder it is in and gives the folder chosen.
TEST(DialogosVentanas, CarpetaConEtiqueta)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("respaldos")));
    TDialogosVentanas d;
    QStringList etiquetas;
    QString titulo;
    const auto alMostrarse = AlMostrarse([&](QWidget* w) {
        titulo = w->windowTitle();
        for (QLabel* l : w->findChildren<QLabel*>())
            etiquetas << l->text();
        auto* f = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(f, nullptr);
        // Going into the folder, not selecting it: the dialog lists a folder's entries in the
        // background, and a selection made before they arrive may be dropped.
        f->setDirectory(dir.filePath(QStringLiteral("respaldos")));
        static_cast<QDialog*>(f)->accept();
    });
    const QString elegida = d.ElegirCarpeta(QStringLiteral("Seleccione la ruta:"), dir.path(),
                                            QStringLiteral("Ruta actual:"));
    EXPECT_EQ(titulo, "Seleccione la ruta:");
    EXPECT_TRUE(etiquetas.contains(QStringLiteral("Ruta actual:")))
        << etiquetas.join('|').toStdString();
    // Compared as canonical paths because the temporary folder may be reached through a symbolic
    // link, which spells the same folder differently.
    EXPECT_EQ(QDir(elegida).canonicalPath(),
              QDir(dir.filePath(QStringLiteral("respaldos"))).canonicalPath());
}
