#include "ComandoFrm.h"

#include "ComandosZEL.h"
#include "tsmDialogos.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrmComando::TFrmComando(QWidget* owner)
    : TFrmBase(owner)
{
    setObjectName(QStringLiteral("FrmComando"));
    setWindowTitle(QStringLiteral("Comando"));
    auto* capa = new QVBoxLayout(this);
    auto* datos = new QFormLayout;
    m_edTexto = new QLineEdit(this);
    m_edTexto->setObjectName(QStringLiteral("edTexto"));
    m_edTexto->setMaxLength(LargoMaximoDeComando());
    m_edDuracion = new QDoubleSpinBox(this);
    m_edDuracion->setObjectName(QStringLiteral("edDuracion"));
    m_edDuracion->setDecimals(3);
    m_edDuracion->setRange(0, 86400);
    for (auto [editor, texto, nombre] :
         {std::tuple<QWidget*, const char*, const char*>{m_edTexto, "C&omando:", "lblTexto"},
          {m_edDuracion, "&Duración en segundos:", "lblDuracion"}}) {
        auto* lbl = new QLabel(QString::fromUtf8(texto), this);
        lbl->setObjectName(QString::fromLatin1(nombre));
        lbl->setBuddy(editor);
        datos->addRow(lbl, editor);
    }
    capa->addLayout(datos);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    auto* aceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    aceptar->setObjectName(QStringLiteral("btnAceptar"));
    aceptar->setDefault(true);
    auto* cancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    cancelar->setObjectName(QStringLiteral("btnCancelar"));
    connect(aceptar, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(cancelar, &QPushButton::clicked, this, [this] { done(mrCancel); });
    botones->addWidget(aceptar);
    botones->addWidget(cancelar);
    capa->addLayout(botones);
    resize(420, 130);
}

void TFrmComando::AsignarTexto(const QString& texto)
{
    m_edTexto->setText(texto);
}

void TFrmComando::AsignarDuracion(double segundos)
{
    m_edDuracion->setValue(segundos);
}

QString TFrmComando::ObtenerTexto() const
{
    return m_edTexto->text();
}

double TFrmComando::ObtenerDuracion() const
{
    return m_edDuracion->value();
}
