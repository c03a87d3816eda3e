#include "OkCancelFrm.h"

#include "CoolPanel.h"
#include "tsmDialogos.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>

namespace {
QPushButton* CrearBoton(QWidget* padre, const QString& nombre, QAction* accion)
{
    auto* b = new QPushButton(padre);
    b->setObjectName(nombre);
    b->setFixedSize(81, 28);
    b->setAutoDefault(false);
    QFont letra = b->font();
    letra.setBold(true);
    b->setFont(letra);
    QPalette paleta = b->palette();
    paleta.setColor(QPalette::Button, ColorQt(13816530));
    b->setPalette(paleta);
    b->setText(accion->text());
    b->setIcon(accion->icon());
    QObject::connect(b, &QPushButton::clicked, accion, &QAction::trigger);
    QObject::connect(accion, &QAction::changed, b, [b, accion] {
        b->setText(accion->text());
        b->setEnabled(accion->isEnabled());
    });
    return b;
}
} // namespace

TFrmOKCancel::TFrmOKCancel(QWidget* owner)
    : TFrmBtnPanel(owner)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    m_actOK = new QAction(style()->standardIcon(QStyle::SP_DialogOkButton),
                          QStringLiteral("&Aceptar"), this);
    m_actOK->setObjectName(QStringLiteral("actOK"));
    m_actCancel = new QAction(style()->standardIcon(QStyle::SP_DialogCancelButton),
                              QStringLiteral("&Cancelar"), this);
    m_actCancel->setObjectName(QStringLiteral("actCancel"));
    connect(m_actOK, &QAction::triggered, this, &TFrmOKCancel::EjecutarOK);
    connect(m_actCancel, &QAction::triggered, this, &TFrmOKCancel::EjecutarCancel);
    m_btnAceptar = CrearBoton(pnlBotones(), QStringLiteral("btnAceptar"), m_actOK);
    m_btnCancelar = CrearBoton(pnlBotones(), QStringLiteral("btnCancelar"), m_actCancel);
    CapaBotones()->addWidget(m_btnAceptar);
    CapaBotones()->addWidget(m_btnCancelar);
}

void TFrmOKCancel::FormCreate()
{
    TFrmBtnPanel::FormCreate();
    m_actOK->setText(QStringLiteral("&Aceptar"));
    m_actCancel->setText(QStringLiteral("&Cancelar"));
    TFlujoOKCancel::CancelarSiInvalido(false);
}

TFrmOKCancel* TFrmOKCancel::CancelarSiInvalido(bool activo)
{
    TFlujoOKCancel::CancelarSiInvalido(activo);
    return this;
}

void TFrmOKCancel::EjecutarOK()
{
    const int resultado = Aceptar();
    if (resultado != mrNone)
        done(resultado);
}

void TFrmOKCancel::EjecutarCancel()
{
    const int resultado = Cancelar();
    if (resultado != mrNone)
        done(resultado);
}

void TFrmOKCancel::reject()
{
    EjecutarCancel();
}
