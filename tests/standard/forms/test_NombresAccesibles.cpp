#include "BaseFrm.h"
#include "NombresAccesibles.h"
#include "TGrid.h"
#include "ZelPruebasVentanas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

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

// A label's text as a name: no accelerator marks, no spaces around, no final colon (a colon
// inside stays).
TEST(NombreDeEtiqueta, SinMarcasDeAceleradorNiDosPuntosFinales)
{
    const std::pair<const char*, const char*> casos[] = {
        {"&Fecha de inicio:", "Fecha de inicio"},
        {" Rock && &Pop ", "Rock & Pop"},
        {"Sin marca", "Sin marca"},
        {"E&xtensión :", "Extensión"},
        {"Hora: inicio", "Hora: inicio"},
        {"Total:: ", "Total"},
        {":", ""},
    };
    for (const auto& [texto, nombre] : casos)
        EXPECT_EQ(NombreDeEtiqueta(QString::fromUtf8(texto)), QString::fromUtf8(nombre)) << texto;
    EXPECT_EQ(NombreAccesible(QStringLiteral(" Seleccione un valor: ")), "Seleccione un valor");
    EXPECT_EQ(NombreAccesible(QStringLiteral("&Guardar:")), "&Guardar");
}

// In a window of the program a label's buddy is named after the label (a grid's view too, also
// on a tab not shown), a group box or check box read with a final colon by its text, every name
// without that colon; a name of the window's own is kept, a name given from a label or text
// follows it; the window kit lists what is left without a name, or with a final colon.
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
    // A folder field with its browse button inside (a line editor's action), and one with Qt's
    // clear button, part of the editor.
    auto* carpeta = ConEtiqueta<QLineEdit>(&ventana, capa, QStringLiteral("&Carpeta:"));
    carpeta->setObjectName(QStringLiteral("edCarpeta"));
    carpeta->addAction(ventana.style()->standardIcon(QStyle::SP_DirOpenIcon),
                       QLineEdit::TrailingPosition);
    auto* buscar = ConEtiqueta<QLineEdit>(&ventana, capa, QStringLiteral("&Buscar:"));
    buscar->setClearButtonEnabled(true);
    buscar->setText(QStringLiteral("Rock"));
    auto* grupo = new QGroupBox(QStringLiteral("&Datos de la canción:"), &ventana);
    capa->addWidget(grupo);
    auto* fade = new QCheckBox(QStringLiteral("&Fade:"), &ventana);
    capa->addWidget(fade);
    auto* rica = new QLabel(QStringLiteral("<b>Hora:</b>"), &ventana);
    auto* hora = new QSpinBox(&ventana);
    rica->setBuddy(hora);
    capa->addWidget(rica);
    capa->addWidget(hora);

    MostrarVentana(&ventana);
    EXPECT_EQ(combo->accessibleName(), "Categoría");
    EXPECT_EQ(propio->accessibleName(), "Título de la canción");
    EXPECT_EQ(grid->Vista()->accessibleName(), "Canciones");
    EXPECT_EQ(veces->accessibleName(), "Veces");
    EXPECT_EQ(grupo->accessibleName(), "Datos de la canción");
    EXPECT_EQ(fade->accessibleName(), "Fade");
    EXPECT_EQ(hora->accessibleName(), "Hora");
    EXPECT_EQ(ControlesSinNombreAccesible(&ventana),
              (QStringList{"QComboBox cboSinEtiqueta", "QPushButton btnPuntos",
                           "QLineEditIconButton edCarpeta/"}));
    EXPECT_EQ(NombresConDosPuntos(&ventana), QStringList());
    carpeta->findChild<QToolButton*>()->setAccessibleName(QStringLiteral("Elegir la carpeta"));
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
    EXPECT_EQ(combo->accessibleName(), "Género");
    fade->setText(QStringLiteral("Fundido"));
    fade->hide();
    fade->show();
    EXPECT_EQ(fade->accessibleName(), "Fundido");
    ventana.hide();
}

// The kit lists every control that a screen reader would read by a name ending in a colon: a
// name set by hand, a button's text, a group box's title, the text of a buddy label that Qt
// reads when the control has no name. Labels, read as the text they show, are left out.
TEST(NombresConDosPuntos, ListaLoQueUnLectorLeeConDosPuntos)
{
    QWidget ventana; // not a window of the program: nothing names its controls
    auto* capa = new QVBoxLayout(&ventana);
    auto* estado = new QComboBox(&ventana);
    estado->setObjectName(QStringLiteral("cboEstado"));
    estado->setAccessibleName(QStringLiteral("Estado:"));
    auto* buscar = new QPushButton(QStringLiteral("&Buscar:"), &ventana);
    buscar->setObjectName(QStringLiteral("btnBuscar"));
    auto* grupo = new QGroupBox(QStringLiteral("Datos:"), &ventana);
    grupo->setObjectName(QStringLiteral("grpDatos"));
    auto* fecha = ConEtiqueta<QLineEdit>(&ventana, capa, QStringLiteral("&Fecha:"));
    fecha->setObjectName(QStringLiteral("edFecha"));
    auto* nota = new QLineEdit(&ventana);
    nota->setObjectName(QStringLiteral("edNota"));
    nota->setAccessibleName(QStringLiteral("Nota: breve"));
    for (QWidget* w : std::initializer_list<QWidget*>{estado, buscar, grupo, nota})
        capa->addWidget(w);
    capa->addWidget(new QLabel(QStringLiteral("Texto:"), &ventana));
    EXPECT_EQ(NombresConDosPuntos(&ventana),
              (QStringList{"QComboBox cboEstado: \"Estado:\"", "QPushButton btnBuscar: \"Buscar:\"",
                           "QGroupBox grpDatos: \"Datos:\"", "QLineEdit edFecha: \"Fecha:\""}));
}
