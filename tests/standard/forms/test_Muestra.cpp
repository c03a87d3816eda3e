// A sample window built on the base classes: a dialog with labelled editors on the client area,
// two drawn panels and the button strip. With ZEL_CAPTURA_DIR set, the test also writes
// pictures of it, of the progress window and of the message window there:
//   cd build/test/tests/standard/forms && xvfb-run -a -s "-screen 0 1280x1024x24"
//       env QT_QPA_PLATFORM=xcb ZEL_CAPTURA_DIR=/tmp/capturas ./test_standard_forms
//       --gtest_filter='Muestra.*'   (one command line)

#include "MensajesFrm.h"
#include "OkCancelFrm.h"
#include "TGuardaGlobal.h"
#include "TsmProgressFrm.h"
#include "ZelPruebasVentanas.h"
#include "tsmUtilsProgress.h"

#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// A dialog on TFrmOKCancel whose client area, pnlMain(), holds three labelled editors in a
// two-column grid and, under them, a row of three TCoolPanel panels, each drawn with different
// settings.
class TfrmMuestra : public TFrmOKCancel
{
    Q_OBJECT
public:
    explicit TfrmMuestra(QWidget* owner)
        : TFrmOKCancel(owner)
    {
        setObjectName(QStringLiteral("frmMuestra"));
        setWindowTitle(QStringLiteral("Categoría"));
        resize(460, 330);
        // Every child goes on pnlMain(), the client area; the button strip checked by the test is
        // left to the base class.
        auto* capa = new QGridLayout(pnlMain());
        capa->setContentsMargins(16, 16, 16, 16);
        Fila(capa, 0, QStringLiteral("lblNombre"), QStringLiteral("&Nombre:"),
             new QLineEdit(QStringLiteral("Rock en español"), pnlMain()),
             QStringLiteral("edNombre"));
        auto* rotacion = new QSpinBox(pnlMain());
        rotacion->setRange(0, 999);
        rotacion->setValue(45);
        Fila(capa, 1, QStringLiteral("lblRotacion"), QStringLiteral("&Rotación (min):"), rotacion,
             QStringLiteral("edRotacion"));
        auto* notas = new QPlainTextEdit(QStringLiteral("Solo de 06:00 a 22:00."), pnlMain());
        Fila(capa, 2, QStringLiteral("lblNotas"), QStringLiteral("N&otas:"), notas,
             QStringLiteral("memNotas"));

        // The first panel keeps its default style, the second is lowered, the third is flat with a
        // white background, a light blue colour and a border arc of 12; all three are at least 56
        // pixels high.
        auto* marco = new TCoolPanel(pnlMain());
        marco->setObjectName(QStringLiteral("pnlMarco"));
        marco->setMinimumHeight(56);
        auto* hueco = new TCoolPanel(pnlMain());
        hueco->setObjectName(QStringLiteral("pnlHueco"));
        hueco->SetPanelStyle(psLowered);
        hueco->setMinimumHeight(56);
        auto* redondo = new TCoolPanel(pnlMain());
        redondo->setObjectName(QStringLiteral("pnlRedondo"));
        redondo->SetPanelStyle(psFlat);
        redondo->SetDefaultBackgroundColor(false);
        redondo->SetBackgroundColor(clWhite);
        redondo->SetColor(RGBAColor(230, 240, 250));
        redondo->SetBorderArc(12);
        redondo->setMinimumHeight(56);
        auto* paneles = new QHBoxLayout;
        paneles->addWidget(marco);
        paneles->addWidget(hueco);
        paneles->addWidget(redondo);
        // Row 3 spans both columns, so the panels stretch under both the labels and the editors.
        capa->addLayout(paneles, 3, 0, 1, 2);
        // Only row 2, the notes editor, takes extra height when the dialog grows; the other rows
        // keep their natural size.
        capa->setRowStretch(2, 1);
    }

private:
    // Puts the label in column 0, aligned to the top so that it lines up with the first line of a
    // tall editor, and the editor in column 1. The buddy lets the label's accelerator letter move
    // focus to the editor.
    void Fila(QGridLayout* capa, int fila, const QString& nombreEtiqueta, const QString& texto,
              QWidget* editor, const QString& nombreEditor)
    {
        auto* etiqueta = new QLabel(texto, pnlMain());
        etiqueta->setObjectName(nombreEtiqueta);
        editor->setObjectName(nombreEditor);
        etiqueta->setBuddy(editor);
        capa->addWidget(etiqueta, fila, 0, Qt::AlignTop);
        capa->addWidget(editor, fila, 1);
    }
};

// Without ZEL_CAPTURA_DIR nothing is written and nothing is checked, so the test runs the same way
// without it. A failed save is reported as a failure, but the test goes on.
void Guardar(QWidget* w, const QString& archivo)
{
    const QString carpeta = qEnvironmentVariable("ZEL_CAPTURA_DIR");
    if (carpeta.isEmpty())
        return;
    EXPECT_TRUE(w->grab().save(QDir(carpeta).filePath(archivo))) << archivo.toStdString();
}
} // namespace

class Muestra : public ZelVentanasSinBDTest
{
};

TEST_F(Muestra, VentanaConPanelDeBotonesYPanelesDibujados)
{
    const auto f = CrearVentana<TfrmMuestra>();
    Mostrar(f.get());
    // Every editor is reached from its label.
    for (QLabel* l : f->findChildren<QLabel*>()) {
        // Only a label with an accelerator mark needs a buddy. A label showing a literal "&&" also
        // contains '&' and is checked too.
        if (l->text().contains(QLatin1Char('&'))) {
            EXPECT_NE(l->buddy(), nullptr) << l->objectName().toStdString();
        }
    }
    EXPECT_EQ(Control<QLabel>(f.get(), QStringLiteral("lblNombre"))->buddy(),
              Control<QLineEdit>(f.get(), QStringLiteral("edNombre")));
    const QImage imagen = f->grab().toImage();
    // The button strip (dark blue) at the bottom, the client area above it.
    const QWidget* strip = Control<QWidget>(f.get(), QStringLiteral("pnlBotones"));
    // The strip is 41 pixels high, so the pixel two in from the bottom-left corner falls inside
    // it.
    EXPECT_EQ(strip->height(), 41);
    EXPECT_EQ(imagen.pixelColor(2, imagen.height() - 2), QColor(0, 64, 128));
    EXPECT_EQ(ColorDeQt(imagen.pixelColor(0, 0)), TColor(8421504)); // pnlMain's border
    Guardar(f.get(), QStringLiteral("muestra.png"));
}

TEST_F(Muestra, VentanaDeProgresoYMensajes)
{
    // The guard lives until the end of the test, so the factory it sets stays in place while the
    // progress window below is built and captured.
    const TGuardaGlobal<TFabricaVistaProgress> fabrica(&EstablecerFabricaVistaProgress);
    InstalarVentanaProgress();
    // Three bars of 30, 24 and 18 steps; the increments below leave them at 11 of 30, 14 of 24 and
    // 7 of 18.
    const int n0 = AgregarProgress(30, QStringLiteral("Programando del 01/03/2026 al 30/03/2026"),
                                   3, QStringLiteral("Programación automática"), true);
    const int n1 = AgregarProgress(24, QStringLiteral("Día 12: martes"));
    const int n2 = AgregarProgress(18, QStringLiteral("Hora 14: evento 7 de 18"));
    IncrementarProgress(n0, 11);
    IncrementarProgress(n1, 14);
    IncrementarProgress(n2, 7);
    // Vista() gives a reference. The dynamic_cast yields null if the view is of another kind, and
    // the assert stops the test before that null is used.
    auto* v = dynamic_cast<TTsmfrmProgress*>(&ProgressActual()->Vista());
    ASSERT_NE(v, nullptr);
    // Waiting until the window is exposed means the grab below captures a drawn window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(v));
    EXPECT_EQ(v->Barras().size(), 3);
    Guardar(v, QStringLiteral("progreso.png"));
    QuitarProgress(0);

    TfrmMensajes m;
    m.MostrarMensaje(QStringLiteral("Revisando la estructura de la base de datos..."));
    // The bar is set to 60 so the picture shows it partly filled.
    m.prgGraba()->setValue(60);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m));
    Guardar(&m, QStringLiteral("mensajes.png"));
}

#include "test_Muestra.moc"
