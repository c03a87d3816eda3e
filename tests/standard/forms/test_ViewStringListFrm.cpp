/*
 * Tests the text viewer TFrmViewStringList and the floating progress window TfrmMensajes through
 * the windows test harness. ConModal runs a call that shows a modal window and hands that window
 * to a callback, which reads its controls and clicks a button. Guion() supplies scripted file
 * names and records the message boxes shown. The cases cover the returned modal result, the
 * visibility and placement of Cancel, saving the lines to a file, the viewer's use by the
 * program's dialogs, and the message window's fixed size and layout.
 */
#include "MensajesFrm.h"
#include "TDialogosVentanas.h"
#include "ViewStringListFrm.h"
#include "ZelPruebasVentanas.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

class ViewStringListFrmTest : public ZelVentanasTest
{
};

TEST_F(ViewStringListFrmTest, MuestraElTextoYDevuelveElBotonPulsado)
{
    // Each case gives whether Cancel is offered, which button is clicked and the expected result.
    // The third case shows that OK still returns mrOk when Cancel is visible.
    const struct
    {
        bool cancelar;
        const char* boton;
        int resultado;
    } casos[] = {
        {false, "btnAceptar", mrOk}, {true, "btnCancelar", mrCancel}, {true, "btnAceptar", mrOk}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.boton);
        QString prompt, texto, titulo;
        bool cancelarVisible = false;
        const int r = ConModal(
            [&] {
                return TFrmViewStringList::MostrarTexto(
                    QStringLiteral("Errores"), QStringLiteral("Se encontraron:"), c.cancelar,
                    QStringLiteral("- Uno.\r\n- Dos."));
            },
            [&](QWidget* w) {
                titulo = w->windowTitle();
                prompt = Control<QLabel>(w, QStringLiteral("lblPrompt"))->text();
                texto = Control<QPlainTextEdit>(w, QStringLiteral("MemStrings"))->toPlainText();
                cancelarVisible =
                    Control<QPushButton>(w, QStringLiteral("btnCancelar"))->isVisible();
                Clic(w, QString::fromUtf8(c.boton));
            });
        EXPECT_EQ(r, c.resultado);
        EXPECT_EQ(titulo, QStringLiteral("Errores"));
        EXPECT_EQ(prompt, QStringLiteral("Se encontraron:"));
        // The text is passed with \r\n line breaks but reads back from the editor with \n.
        EXPECT_EQ(texto, QStringLiteral("- Uno.\n- Dos."));
        EXPECT_EQ(cancelarVisible, c.cancelar);
    }
}

TEST_F(ViewStringListFrmTest, SinCancelarAceptarOcupaSuLugar)
{
    // Crear builds the form, and unique_ptr owns it for the length of the test.
    std::unique_ptr<TFrmViewStringList> v(TFrmBase::Crear<TFrmViewStringList>());
    Mostrar(v.get());
    v->MostrarCancelar(true);
    QCoreApplication::processEvents();
    const QRect lugarCancelar = v->btnCancelar()->geometry();
    // With Cancel shown, its left edge sits 87 px to the right of OK's.
    EXPECT_EQ(lugarCancelar.left() - v->btnAceptar()->geometry().left(), 87);
    v->MostrarCancelar(false);
    // Hiding Cancel moves OK into Cancel's old rectangle. The layout may only settle after further
    // events, hence the wait instead of a direct check.
    ASSERT_TRUE(EsperarHasta([&] { return v->btnAceptar()->geometry() == lugarCancelar; }));
    EXPECT_FALSE(v->btnCancelar()->isVisible());
}

TEST_F(ViewStringListFrmTest, GuardarEscribeLasLineas)
{
    QTemporaryDir carpeta;
    std::unique_ptr<TFrmViewStringList> v(TFrmBase::Crear<TFrmViewStringList>());
    v->AsignarTexto({QStringLiteral("línea 1"), QStringLiteral("línea 2")});
    Mostrar(v.get());
    // The scripted name has no extension. The file is written as errores.txt, and every line, the
    // last one included, ends in \r\n.
    Guion().archivos.push_back(carpeta.filePath(QStringLiteral("errores")));
    Clic(v.get(), QStringLiteral("btnGuardar"));
    QFile f(carpeta.filePath(QStringLiteral("errores.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("línea 1\r\nlínea 2\r\n"));
    // Cancelled: nothing written, nothing said.
    v->actGuardar()->trigger();
    EXPECT_TRUE(Guion().mensajes.empty());
    // A folder that does not exist: a clear error, the viewer stays.
    Guion().archivos.push_back(carpeta.filePath(QStringLiteral("no/existe.txt")));
    v->actGuardar()->trigger();
    ASSERT_EQ(Guion().mensajes.size(), 1u);
    // Only the start of the message is checked, because the rest depends on the path and the
    // system error.
    EXPECT_TRUE(Guion().mensajes[0].texto.startsWith(QStringLiteral("No fué posible guardar")));
}

TEST_F(ViewStringListFrmTest, LosDialogosDelProgramaUsanElVisor)
{
    TDialogosVentanas dialogos;
    QString clase;
    const int r = ConModal(
        [&] {
            return dialogos.MostrarTexto(QStringLiteral("Avisos"), QStringLiteral("Lea:"),
                                         QStringLiteral("uno"), false);
        },
        [&](QWidget* w) {
            // The class name of the modal window proves that TDialogosVentanas::MostrarTexto opens
            // a TFrmViewStringList.
            clase = QString::fromLatin1(w->metaObject()->className());
            Clic(w, QStringLiteral("btnAceptar"));
        });
    EXPECT_EQ(r, mrOk);
    EXPECT_EQ(clase, QStringLiteral("TFrmViewStringList"));
}

TEST_F(ViewStringListFrmTest, VentanaDeMensajesFlotante)
{
    TfrmMensajes m;
    EXPECT_FALSE(m.isVisible());
    m.MostrarMensaje(QStringLiteral("Revisando la base de datos..."));
    EXPECT_TRUE(m.isVisible());
    // The window is frameless and has a fixed size of 434 x 108, with the progress bar at a fixed
    // rectangle inside it.
    EXPECT_EQ(m.size(), QSize(434, 108));
    EXPECT_TRUE(m.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(Control<QLabel>(&m, QStringLiteral("lblMensaje"))->text(),
              QStringLiteral("Revisando la base de datos..."));
    auto* barra = Control<QProgressBar>(&m, QStringLiteral("prgGraba"));
    EXPECT_EQ(barra->geometry(), QRect(16, 59, 401, 17));
    // A second call updates the label of the same window.
    m.MostrarMensaje(QStringLiteral("Paso 2"));
    EXPECT_EQ(m.lblMensaje()->text(), QStringLiteral("Paso 2"));
}
