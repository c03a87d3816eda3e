#include "SeleccionarMesDiaFrm.h"

#include "CoolPanel.h"
#include "DialogosProgramacion.h"
#include "tsmDialogos.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>

#include <memory>

TFrmSeleccionarMesDia::TFrmSeleccionarMesDia(QWidget* owner)
    : TFrmOKCancel(owner)
{
    setObjectName(QStringLiteral("FrmSeleccionarMesDia"));
    setWindowTitle(QStringLiteral("Seleccionar mes y dia:"));
    resize(300, 150);
    auto* capa = new QFormLayout(pnlMain());
    m_edMes = new QComboBox(pnlMain());
    m_edMes->setObjectName(QStringLiteral("edMes"));
    m_edMes->setAccessibleName(QStringLiteral("Mes"));
    m_edMes->addItems(NombresDeMeses());
    m_edMes->setCurrentIndex(-1);
    m_edDia = new QComboBox(pnlMain());
    m_edDia->setObjectName(QStringLiteral("edDia"));
    m_edDia->setAccessibleName(QStringLiteral("Día"));
    auto* lblMes = new QLabel(QStringLiteral("&Mes:"), pnlMain());
    lblMes->setObjectName(QStringLiteral("lblMes"));
    lblMes->setBuddy(m_edMes);
    auto* lblDia = new QLabel(QStringLiteral("&Dia:"), pnlMain());
    lblDia->setObjectName(QStringLiteral("lblDia"));
    lblDia->setBuddy(m_edDia);
    capa->addRow(lblMes, m_edMes);
    capa->addRow(lblDia, m_edDia);
    connect(m_edMes, &QComboBox::currentIndexChanged, this, [this] { LlenarDias(); });
}

void TFrmSeleccionarMesDia::LlenarDias()
{
    m_edDia->clear();
    m_edDia->addItems(DiasDelMes(Mes()));
    m_edDia->setCurrentIndex(-1);
}

int TFrmSeleccionarMesDia::Mes() const
{
    return m_edMes->currentIndex() + 1;
}

int TFrmSeleccionarMesDia::Dia() const
{
    return m_edDia->currentIndex() + 1;
}

void TFrmSeleccionarMesDia::AsignarMes(int mes)
{
    m_edMes->setCurrentIndex(mes - 1);
    LlenarDias();
}

void TFrmSeleccionarMesDia::AsignarDia(int dia)
{
    m_edDia->setCurrentIndex(dia >= 1 && dia <= m_edDia->count() ? dia - 1 : -1);
}

bool TFrmSeleccionarMesDia::Validar(QStringList& errores)
{
    const QStringList r = ValidarMesDia(Mes(), Dia());
    errores << r;
    return r.isEmpty();
}

bool TFrmSeleccionarMesDia::Seleccionar(int& mes, int& dia, QWidget* owner)
{
    std::unique_ptr<TFrmSeleccionarMesDia> f(TFrmBase::Crear<TFrmSeleccionarMesDia>(owner));
    f->AsignarMes(mes);
    f->AsignarDia(dia);
    if (f->exec() != mrOk)
        return false;
    mes = f->Mes();
    dia = f->Dia();
    return true;
}
