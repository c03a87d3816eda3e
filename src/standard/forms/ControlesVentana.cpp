#include "ControlesVentana.h"

#include "RevisaDBMySQL.h"
#include "TrabajoVentana.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>
#include <cmath>
#include <limits>

QPushButton* BotonDeAccion(QWidget* padre, const QString& nombre, QAction* accion, int ancho)
{
    auto* b = new QPushButton(padre);
    b->setObjectName(nombre);
    b->setMinimumSize(ancho, 28);
    b->setAutoDefault(false);
    QFont letra = b->font();
    letra.setBold(true);
    b->setFont(letra);
    b->setText(accion->text());
    b->setIcon(accion->icon());
    b->setEnabled(accion->isEnabled());
    b->setVisible(accion->isVisible());
    QObject::connect(b, &QPushButton::clicked, accion, &QAction::trigger);
    Conectar(accion, &QAction::changed, b, [b, accion] {
        b->setText(accion->text());
        b->setEnabled(accion->isEnabled());
    });
    return b;
}

QAction* NuevaAccion(QWidget* ventana, const QString& nombre, const QString& caption)
{
    auto* a = new QAction(caption, ventana);
    a->setObjectName(nombre);
    ventana->addAction(a);
    return a;
}

QLabel* Etiqueta(QWidget* padre, const QString& texto, QWidget* editor, const QString& nombre)
{
    auto* l = new QLabel(texto, padre);
    if (!nombre.isEmpty())
        l->setObjectName(nombre);
    l->setBuddy(editor);
    return l;
}

QLineEdit* EditorConEtiqueta(QGridLayout* capa, const QString& nombre, const QString& etiqueta,
                             bool password)
{
    auto* padre = capa->parentWidget();
    auto* e = new QLineEdit(padre);
    e->setObjectName(nombre);
    if (password)
        e->setEchoMode(QLineEdit::Password);
    auto* l = Etiqueta(padre, etiqueta, e, QStringLiteral("lbl") + nombre.mid(2));
    const int fila = capa->rowCount();
    capa->addWidget(l, fila, 0);
    capa->addWidget(e, fila, 1);
    return e;
}

QSpinBox* LimitarAColumna(QSpinBox* editor, const TRangoNumerico& columna)
{
    if (!columna.Valido)
        return editor;
    constexpr double kMenor = std::numeric_limits<int>::min();
    constexpr double kMayor = std::numeric_limits<int>::max();
    const int minimo = int(std::clamp(std::ceil(columna.Minimo), kMenor, kMayor));
    const int maximo = int(std::clamp(std::floor(columna.Maximo), kMenor, kMayor));
    editor->setRange(std::max(editor->minimum(), minimo), std::min(editor->maximum(), maximo));
    return editor;
}

QDoubleSpinBox* LimitarAColumna(QDoubleSpinBox* editor, const TRangoNumerico& columna)
{
    if (!columna.Valido)
        return editor;
    if (columna.Decimales >= 0 && columna.Decimales < editor->decimals())
        editor->setDecimals(columna.Decimales);
    editor->setRange(std::max(editor->minimum(), columna.Minimo),
                     std::min(editor->maximum(), columna.Maximo));
    return editor;
}

QLineEdit* LimitarAColumna(QLineEdit* editor, int largo)
{
    if (largo > 0 && largo < editor->maxLength())
        editor->setMaxLength(largo);
    return editor;
}

QComboBox* LimitarAColumna(QComboBox* editor, int largo)
{
    if (editor->lineEdit())
        LimitarAColumna(editor->lineEdit(), largo);
    return editor;
}
