#include "TDialogosVentanas.h"
#include "ZelTestImpresion.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {
// Runs `accion` on the modal window as soon as it is shown.
void AlMostrarse(std::function<void(QWidget*)> accion)
{
    auto* temporizador = new QTimer;
    QObject::connect(temporizador, &QTimer::timeout, [temporizador, accion] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            temporizador->stop();
            temporizador->deleteLater();
            accion(w);
        }
    });
    temporizador->start(10);
}

QPushButton* BotonConTexto(QWidget* w, const QString& texto)
{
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
        int cuantos;
    } casos[] = {{mbYesNo, "&Sí", mrYes, 2},
                 {mbYesNo, "&No", mrNo, 2},
                 {mbYesNoCancel | mbYesToAll | mbNoToAll, "Sí a &todo", mrYesToAll, 5},
                 {mbYesNoCancel | mbYesToAll | mbNoToAll, "No a t&odo", mrNoToAll, 5}};
    for (const auto& c : casos) {
        QStringList botones;
        AlMostrarse([&](QWidget* w) {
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
    AlMostrarse([&](QWidget* w) {
        mostrado = w->findChild<QPlainTextEdit*>()->toPlainText();
        BotonConTexto(w, QStringLiteral("Cancelar"))->click();
    });
    EXPECT_EQ(d.MostrarTexto(QStringLiteral("Errores"), QStringLiteral("Se encontraron:"),
                             QStringLiteral("- Uno.\r\n- Dos."), true),
              mrCancel);
    EXPECT_EQ(mostrado, QStringLiteral("- Uno.\n- Dos."));
}

TEST(DialogosVentanas, ContrasenaOculta)
{
    TDialogosVentanas d;
    AlMostrarse([](QWidget* w) {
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
