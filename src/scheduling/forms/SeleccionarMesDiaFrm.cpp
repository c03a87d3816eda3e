/*
 * Builds a month-and-day dialog from two combo boxes, where each combo's index plus one is the
 * number handed in and out. The day list is rebuilt from DiasDelMes whenever the month changes.
 * Seleccionar creates the window and sets the month before the day, because the day list must
 * exist before a day can be picked. It then runs the dialog modally and, on OK, copies the pair
 * that LeerEditores stored in the TFlujoMesDia flow.
 */
#include "SeleccionarMesDiaFrm.h"

#include "ControlesVentana.h"
#include "CoolPanel.h"
#include "DialogosProgramacion.h"
#include "TrabajoVentana.h"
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
    // Index -1 leaves no month chosen, so Mes() reads 0 until the user or AsignarMes picks one.
    m_edMes->setCurrentIndex(-1);
    m_edDia = new QComboBox(pnlMain());
    m_edDia->setObjectName(QStringLiteral("edDia"));
    m_edDia->setAccessibleName(QStringLiteral("Día"));
    capa->addRow(Etiqueta(pnlMain(), QStringLiteral("&Mes:"), m_edMes, QStringLiteral("lblMes")),
                 m_edMes);
    capa->addRow(Etiqueta(pnlMain(), QStringLiteral("&Dia:"), m_edDia, QStringLiteral("lblDia")),
                 m_edDia);
    Conectar(m_edMes, &QComboBox::currentIndexChanged, this, [this] { LlenarDias(); });
    auto flujo = std::make_unique<TFlujoMesDia>(Dialogos());
    m_flujo = flujo.get();
    AsignarFlujo(std::move(flujo));
}

void TFrmSeleccionarMesDia::LlenarDias()
{
    m_edDia->clear();
    // With no month chosen, Mes() is 0 and that 0 goes to DiasDelMes as it is.
    m_edDia->addItems(DiasDelMes(Mes()));
    m_edDia->setCurrentIndex(-1);
}

int TFrmSeleccionarMesDia::Mes() const
{
    // Index -1 (no item) gives 0 and the first item gives 1, which is how the header's "0 for
    // none" comes about.
    return m_edMes->currentIndex() + 1;
}

int TFrmSeleccionarMesDia::Dia() const
{
    return m_edDia->currentIndex() + 1;
}

void TFrmSeleccionarMesDia::AsignarMes(int mes)
{
    // Setting an index equal to the current one emits no change signal, so this explicit refill
    // keeps the day list in step; when the index does change, the list is filled twice.
    m_edMes->setCurrentIndex(mes - 1);
    LlenarDias();
}

void TFrmSeleccionarMesDia::AsignarDia(int dia)
{
    // Any out-of-range day, including 0, clears the choice: 31 against a 30-item list gives -1, so
    // Dia() reads 0.
    m_edDia->setCurrentIndex(dia >= 1 && dia <= m_edDia->count() ? dia - 1 : -1);
}

void TFrmSeleccionarMesDia::LeerEditores()
{
    m_flujo->valor = {Mes(), Dia()};
}

bool TFrmSeleccionarMesDia::Seleccionar(int& mes, int& dia, QWidget* owner)
{
    // The unique_ptr deletes the dialog on both return paths.
    std::unique_ptr<TFrmSeleccionarMesDia> f(TFrmBase::Crear<TFrmSeleccionarMesDia>(owner));
    f->AsignarMes(mes);
    f->AsignarDia(dia);
    // On cancel, mes and dia keep the values the caller passed in.
    if (f->exec() != mrOk)
        return false;
    mes = f->m_flujo->valor.mes;
    dia = f->m_flujo->valor.dia;
    return true;
}
