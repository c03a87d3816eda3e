/*
 * Builds a time-of-day dialog from a prompt label and an HH:mm:ss time editor. LeerEditores hands
 * the editor's time to a TFlujoHora flow. PedirHora runs the dialog modally with the caller's
 * caption, prompt and time, and on OK returns the time held by the flow.
 */
#include "TimeDialogFrm.h"

#include "CoolPanel.h"
#include "tsmDialogos.h"

#include <QLabel>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <memory>

TfrmTimeDialog::TfrmTimeDialog(QWidget* owner)
    : TFrmOKCancel(owner)
{
    setObjectName(QStringLiteral("frmTimeDialog"));
    setWindowTitle(QStringLiteral("TimeDialog"));
    resize(280, 140);
    auto* capa = new QVBoxLayout(pnlMain());
    m_lblPrompt = new QLabel(QStringLiteral("Seleccione la hora:"), pnlMain());
    m_lblPrompt->setObjectName(QStringLiteral("lblPrompt"));
    m_edTime = new QTimeEdit(pnlMain());
    m_edTime->setObjectName(QStringLiteral("edTime"));
    m_edTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    m_lblPrompt->setBuddy(m_edTime);
    capa->addWidget(m_lblPrompt);
    capa->addWidget(m_edTime);
    capa->addStretch();
    auto flujo = std::make_unique<TFlujoHora>(Dialogos());
    m_flujo = flujo.get();
    AsignarFlujo(std::move(flujo));
}

void TfrmTimeDialog::LeerEditores()
{
    m_flujo->valor = m_edTime->time();
}

bool TfrmTimeDialog::PedirHora(const QString& caption, const QString& prompt, QTime& hora,
                               QWidget* owner)
{
    std::unique_ptr<TfrmTimeDialog> f(TFrmBase::Crear<TfrmTimeDialog>(owner));
    f->setWindowTitle(caption);
    f->lblPrompt()->setText(prompt);
    // An invalid time, such as a default-constructed QTime, starts the editor at 00:00:00.
    f->edTime()->setTime(hora.isValid() ? hora : QTime(0, 0));
    if (f->exec() != mrOk)
        return false;
    // On cancel, hora keeps the caller's value; on OK it carries seconds, since the editor shows
    // them.
    hora = f->m_flujo->valor;
    return true;
}
