#include "BaseFrm.h"
#include "NombresAccesibles.h"
#include "TGrid.h"
#include "ZelPruebasVentanas.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {
class NombresAccesiblesTest : public ::testing::Test
{
protected:
    void TearDown() override { LimpiarVentanasDePrueba(); }
};

// A label and its buddy in the layout.
template <class T> T* ConEtiqueta(QWidget* padre, QLayout* capa, const QString& texto)
{
    auto* etiqueta = new QLabel(texto, padre);
    auto* control = new T(padre);
    etiqueta->setBuddy(control);
    capa->addWidget(etiqueta);
    capa->addWidget(control);
    return control;
}
} // namespace

TEST(NombreDeEtiqueta, SinMarcasDeAcelerador)
{
    EXPECT_EQ(NombreDeEtiqueta(QStringLiteral("&Fecha de inicio:")), "Fecha de inicio:");
    EXPECT_EQ(NombreDeEtiqueta(QStringLiteral(" Rock && &Pop ")), "Rock & Pop");
    EXPECT_EQ(NombreDeEtiqueta(QStringLiteral("Sin marca")), "Sin marca");
}

// In a window of the program a label's buddy is named after the label (a grid's view too, also
// on a tab not shown), a name of the window's own is kept, a name given from a label follows
// the label; the window kit lists what is left without a name.
TEST_F(NombresAccesiblesTest, ElBuddyTomaElNombreDeSuEtiqueta)
{
    TFrmBase ventana;
    auto* capa = new QVBoxLayout(&ventana);
    auto* combo = ConEtiqueta<QComboBox>(&ventana, capa, QStringLiteral("&Categoría:"));
    combo->addItems({QStringLiteral("Pop"), QStringLiteral("Rock")});
    auto* propio = ConEtiqueta<QLineEdit>(&ventana, capa, QStringLiteral("&Título:"));
    propio->setAccessibleName(QStringLiteral("Título de la canción"));
    auto* grid = ConEtiqueta<TGrid>(&ventana, capa, QStringLiteral("Ca&nciones"));
    auto* pestanas = new QTabWidget(&ventana);
    capa->addWidget(pestanas);
    pestanas->addTab(new QWidget, QStringLiteral("Uno"));
    auto* otra = new QWidget;
    auto* capaOtra = new QVBoxLayout(otra);
    auto* veces = ConEtiqueta<QSpinBox>(otra, capaOtra, QStringLiteral("&Veces:"));
    pestanas->addTab(otra, QStringLiteral("Dos"));
    auto* sinEtiqueta = new QComboBox(&ventana);
    sinEtiqueta->setObjectName(QStringLiteral("cboSinEtiqueta"));
    capa->addWidget(sinEtiqueta);
    auto* puntos = new QPushButton(QStringLiteral("..."), &ventana);
    puntos->setObjectName(QStringLiteral("btnPuntos"));
    capa->addWidget(puntos);
    capa->addWidget(new QPushButton(QStringLiteral("&Aceptar"), &ventana));
    auto* oculto = new QLineEdit(&ventana);
    oculto->hide();

    MostrarVentana(&ventana);
    EXPECT_EQ(combo->accessibleName(), "Categoría:");
    EXPECT_EQ(propio->accessibleName(), "Título de la canción");
    EXPECT_EQ(grid->Vista()->accessibleName(), "Canciones");
    EXPECT_EQ(veces->accessibleName(), "Veces:");
    EXPECT_EQ(ControlesSinNombreAccesible(&ventana),
              (QStringList{"QComboBox cboSinEtiqueta", "QPushButton btnPuntos"}));

    // The label's new text, shown again, renames its buddy.
    QLabel* etiqueta = nullptr;
    for (QLabel* l : ventana.findChildren<QLabel*>())
        if (l->buddy() == combo)
            etiqueta = l;
    ASSERT_NE(etiqueta, nullptr);
    etiqueta->setText(QStringLiteral("&Género:"));
    etiqueta->hide();
    etiqueta->show();
    EXPECT_EQ(combo->accessibleName(), "Género:");
    ventana.hide();
}
