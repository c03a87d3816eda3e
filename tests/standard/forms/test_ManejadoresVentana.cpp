// The one way to connect a window's handler (Conectar, Guardado: TrabajoVentana.h): a failure is
// shown where it happened, the last guard never sees it, and the window goes on.

#include "Aplicacion.h"
#include "TDialogosGuion.h"
#include "TGuardaGlobal.h"
#include "TrabajoVentana.h"
#include "ZelPruebasVentanas.h"
#include "tsmDebugUtils.h"
#include "tsmExcepciones.h"

#include <QDateTime>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <utility>

#include <gtest/gtest.h>

namespace {
QString DiaDeLog()
{
    QFile f(RutaLogDelDia(QDateTime::currentDateTime()));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A window with a button, an editor and what its handlers did.
class TVentanaDePrueba : public QWidget
{
public:
    TVentanaDePrueba()
    {
        auto* capa = new QVBoxLayout(this);
        boton = new QPushButton(QStringLiteral("Falla"), this);
        texto = new QLineEdit(this);
        capa->addWidget(boton);
        capa->addWidget(texto);
    }
    // A member function that takes the signal's argument.
    void Anotar(const QString& t)
    {
        if (t == QLatin1String("falla"))
            throw EInOutError(QStringLiteral("No se pudo leer \"") + t + u'"');
        anotados << t;
    }
    // One that takes none of them.
    void Contar() { ++cuentas; }

    QPushButton* boton;
    QLineEdit* texto;
    QStringList anotados;
    int cuentas = 0;
};

// The last guard's notices during the test (none expected).
class TAvisosDeLaUltimaGuarda
{
public:
    TAvisosDeLaUltimaGuarda()
        : m_guarda(&EstablecerAvisoFallaSinManejar,
                   [this](const QString& clase, const QString& mensaje) {
                       avisos << clase + QStringLiteral(": ") + mensaje;
                   })
    {}
    QStringList avisos;

private:
    TGuardaGlobal<TAvisoFallaSinManejar> m_guarda;
};

// Scripted dialogs that run `alMostrar` once, while the first message is being shown.
class TDialogosQueReentran : public TDialogosGuion
{
public:
    std::function<void()> alMostrar;
    int Mensaje(const QString& texto, TTipoMensaje tipo, TBotonesMensaje botones,
                const QString& titulo = {}) override
    {
        if (auto f = std::exchange(alMostrar, {}))
            f();
        return TDialogosGuion::Mensaje(texto, tipo, botones, titulo);
    }
};
} // namespace

// A lambda and member functions, with the signal's argument or without it: each failure is shown
// once as an error with its own message, the last guard sees nothing and the next event is
// handled as usual.
TEST(Conectar, LaFallaDeUnManejadorSeMuestraAhiYLaVentanaSigue)
{
    TDialogosGuion guion;
    TAvisosDeLaUltimaGuarda ultima;
    TVentanaDePrueba ventana;
    int antes = 0;
    Conectar(ventana.boton, &QPushButton::clicked, &ventana, [&] {
        ++antes;
        throw EDatabaseError(QStringLiteral("Table 'zel.rolesartistas' doesn't exist"));
    });
    Conectar(ventana.texto, &QLineEdit::textChanged, &ventana, &TVentanaDePrueba::Anotar);
    Conectar(ventana.texto, &QLineEdit::textChanged, &ventana, &TVentanaDePrueba::Contar);
    MostrarVentana(&ventana);

    Clic(ventana.boton);
    EXPECT_EQ(antes, 1);
    ASSERT_EQ(guion.mensajes.size(), 1u);
    EXPECT_EQ(guion.mensajes[0].tipo, TTipoMensaje::Error);
    EXPECT_EQ(guion.mensajes[0].texto, QStringLiteral("Table 'zel.rolesartistas' doesn't exist"));

    ventana.texto->setText(QStringLiteral("uno"));
    ventana.texto->setText(QStringLiteral("falla"));
    ventana.texto->setText(QStringLiteral("dos"));
    EXPECT_EQ(ventana.anotados, (QStringList{QStringLiteral("uno"), QStringLiteral("dos")}));
    EXPECT_EQ(ventana.cuentas, 3);
    EXPECT_EQ(guion.TextosDeMensajes().value(1), QStringLiteral("No se pudo leer \"falla\""));
    EXPECT_EQ(guion.mensajes.size(), 2u);

    Clic(ventana.boton);
    EXPECT_EQ(antes, 2);
    EXPECT_EQ(guion.mensajes.size(), 3u);
    EXPECT_TRUE(ventana.isVisible());
    EXPECT_TRUE(ultima.avisos.isEmpty()) << ultima.avisos.join(u'\n').toStdString();
}

// What is not a std::exception is shown too, with the program's words for it.
TEST(Conectar, LoQueNoEsUnaExcepcionDelProgramaTambienSeMuestra)
{
    TDialogosGuion guion;
    TAvisosDeLaUltimaGuarda ultima;
    TVentanaDePrueba ventana;
    Conectar(ventana.boton, &QPushButton::clicked, &ventana, [] { throw 42; });
    MostrarVentana(&ventana);
    Clic(ventana.boton);
    EXPECT_EQ(guion.TextosDeMensajes(),
              QStringList{QStringLiteral("Se produjo un error inesperado.")});
    EXPECT_TRUE(ultima.avisos.isEmpty()) << ultima.avisos.join(u'\n').toStdString();
}

// A handler given another way (a timer's) runs through the same guard.
TEST(Conectar, UnManejadorDeTemporizadorGuardado)
{
    TDialogosGuion guion;
    TAvisosDeLaUltimaGuarda ultima;
    TVentanaDePrueba ventana;
    QTimer::singleShot(0, &ventana, Guardado([] {
                           throw EInOutError(QStringLiteral("No se encontró la carpeta"));
                       }));
    ASSERT_TRUE(EsperarHasta([&] { return !guion.mensajes.empty(); }));
    EXPECT_EQ(guion.TextosDeMensajes(), QStringList{QStringLiteral("No se encontró la carpeta")});
    EXPECT_TRUE(ultima.avisos.isEmpty()) << ultima.avisos.join(u'\n').toStdString();
}

// A failure of another handler while one is being shown (the message box runs events) is only
// written to the day log: no second box opens over the first.
TEST(Conectar, UnaFallaMientrasSeMuestraOtraSoloSeAnota)
{
    TDialogosQueReentran dialogos;
    TAvisosDeLaUltimaGuarda ultima;
    TVentanaDePrueba ventana;
    Conectar(ventana.boton, &QPushButton::clicked, &ventana,
             [] { throw EDatabaseError(QStringLiteral("Primera falla")); });
    Conectar(ventana.texto, &QLineEdit::textChanged, &ventana, &TVentanaDePrueba::Anotar);
    dialogos.alMostrar = [&] { ventana.texto->setText(QStringLiteral("falla")); };
    MostrarVentana(&ventana);
    Clic(ventana.boton);
    EXPECT_EQ(dialogos.TextosDeMensajes(), QStringList{QStringLiteral("Primera falla")});
    EXPECT_TRUE(
        DiaDeLog().contains(QStringLiteral("Falla de un manejador mientras se mostraba otra: "
                                           "EInOutError: No se pudo leer \"falla\"")));
    EXPECT_TRUE(ultima.avisos.isEmpty()) << ultima.avisos.join(u'\n').toStdString();
    // Once the first is closed, a failure is shown again.
    Clic(ventana.boton);
    EXPECT_EQ(dialogos.mensajes.size(), 2u);
}
