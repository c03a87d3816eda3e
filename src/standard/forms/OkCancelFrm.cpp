#include "OkCancelFrm.h"

#include "TiraBotones.h"
#include "tsmDialogos.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>

namespace {
// Transitional: the flow of a dialog that still decides in the window. Its steps are the window's
// steps (which fall back on the dialog's own flow); its messages go through the dialogs of the
// dialog's own flow.
class TFlujoPasosDeVentana : public TFlujoOKCancel
{
public:
    TFlujoPasosDeVentana(TDialogos& dialogos, TFrmOKCancel& ventana)
        : TFlujoOKCancel(dialogos)
        , m_ventana(ventana)
    {}
    bool Validar(QStringList& errores) override { return m_ventana.Validar(errores); }
    void AntesDeAceptar(bool& permitir) override { m_ventana.AntesDeAceptar(permitir); }
    void AntesDeCancelar(bool& permitir) override { m_ventana.AntesDeCancelar(permitir); }
    void ObtenerTituloDeErrores(QString& texto) override
    {
        m_ventana.ObtenerTituloDeErrores(texto);
    }

private:
    TFrmOKCancel& m_ventana;
};
} // namespace

TFrmOKCancel::TFrmOKCancel(QWidget* owner)
    : TFrmBtnPanel(owner)
{
    AsignarFlujo(std::make_unique<TFlujoOKCancel>(Dialogos()));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    m_actOK = new QAction(style()->standardIcon(QStyle::SP_DialogOkButton),
                          QStringLiteral("&Aceptar"), this);
    m_actOK->setObjectName(QStringLiteral("actOK"));
    m_actCancel = new QAction(style()->standardIcon(QStyle::SP_DialogCancelButton),
                              QStringLiteral("&Cancelar"), this);
    m_actCancel->setObjectName(QStringLiteral("actCancel"));
    connect(m_actOK, &QAction::triggered, this, &TFrmOKCancel::EjecutarOK);
    connect(m_actCancel, &QAction::triggered, this, &TFrmOKCancel::EjecutarCancel);
    const QList<QPushButton*> botones =
        LlenarTiraDeBotones(this, {},
                            {TBotonTira(m_actOK, QStringLiteral("btnAceptar"), 81, true),
                             TBotonTira(m_actCancel, QStringLiteral("btnCancelar"), 81, true)});
    m_btnAceptar = botones[0];
    m_btnCancelar = botones[1];
}

TFrmOKCancel::~TFrmOKCancel() = default;

void TFrmOKCancel::AsignarFlujo(std::unique_ptr<TFlujoOKCancel> flujo)
{
    const bool cancelarSiInvalido = m_pasos && m_pasos->CancelaSiInvalido();
    m_flujo = std::move(flujo);
    m_pasos = std::make_unique<TFlujoPasosDeVentana>(m_flujo->DialogosDados(), *this);
    m_pasos->CancelarSiInvalido(cancelarSiInvalido);
}

bool TFrmOKCancel::Validar(QStringList& errores)
{
    return m_flujo->Validar(errores);
}

void TFrmOKCancel::AntesDeAceptar(bool& permitir)
{
    m_flujo->AntesDeAceptar(permitir);
}

void TFrmOKCancel::AntesDeCancelar(bool& permitir)
{
    m_flujo->AntesDeCancelar(permitir);
}

void TFrmOKCancel::ObtenerTituloDeErrores(QString& texto)
{
    m_flujo->ObtenerTituloDeErrores(texto);
}

void TFrmOKCancel::FormCreate()
{
    TFrmBtnPanel::FormCreate();
    m_actOK->setText(QStringLiteral("&Aceptar"));
    m_actCancel->setText(QStringLiteral("&Cancelar"));
    Flujo().CancelarSiInvalido(false);
}

TFrmOKCancel* TFrmOKCancel::CancelarSiInvalido(bool activo)
{
    Flujo().CancelarSiInvalido(activo);
    return this;
}

void TFrmOKCancel::EjecutarOK()
{
    LeerEditores();
    m_flujo->EnfocarEditor({}); // transitional: Aceptar does it when the flow runs itself
    const int resultado = Flujo().Aceptar();
    if (resultado != mrNone) {
        done(resultado);
        return;
    }
    const QString editor = m_flujo->EditorAEnfocar();
    if (editor.isEmpty())
        return;
    if (auto* w = findChild<QWidget*>(editor); w && w->isEnabled())
        w->setFocus(Qt::OtherFocusReason);
}

void TFrmOKCancel::EjecutarCancel()
{
    const int resultado = Flujo().Cancelar();
    if (resultado != mrNone)
        done(resultado);
}

void TFrmOKCancel::reject()
{
    EjecutarCancel();
}
