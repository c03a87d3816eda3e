/*
 * Builds a dialog with a prompt label above a combo box, plus a TFlujoValorElegido flow that
 * receives the combo's current text when the window reads its editors. Seleccionar replaces the
 * caption and the prompt, fills the combo from the list text through OpcionesDeValor, and
 * preselects the item equal to valor. On OK it returns the text that was chosen.
 */
#include "SeleccionarValorDlgFrm.h"

#include "CoolPanel.h"
#include "DialogosProgramacion.h"
#include "NombresAccesibles.h"
#include "tsmDialogos.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

#include <memory>

TfrmSeleccionarValorDlg::TfrmSeleccionarValorDlg(QWidget* owner)
    : TFrmOKCancel(owner)
{
    setObjectName(QStringLiteral("frmSeleccionarValorDlg"));
    setWindowTitle(QStringLiteral("frmSeleccionarValorDlg"));
    resize(300, 140);
    auto* capa = new QVBoxLayout(pnlMain());
    m_lblPrompt = new QLabel(QStringLiteral("Seleccione un valor:"), pnlMain());
    m_lblPrompt->setObjectName(QStringLiteral("lblPrompt"));
    m_cboValor = new QComboBox(pnlMain());
    m_cboValor->setObjectName(QStringLiteral("cboValor"));
    // The accessible name is derived from the prompt text; Seleccionar sets it again after it
    // replaces the prompt.
    m_cboValor->setAccessibleName(NombreAccesible(m_lblPrompt->text()));
    m_lblPrompt->setBuddy(m_cboValor);
    capa->addWidget(m_lblPrompt);
    capa->addWidget(m_cboValor);
    capa->addStretch();
    auto flujo = std::make_unique<TFlujoValorElegido>(Dialogos());
    m_flujo = flujo.get();
    AsignarFlujo(std::move(flujo));
}

void TfrmSeleccionarValorDlg::LeerEditores()
{
    m_flujo->valor = m_cboValor->currentText();
}

bool TfrmSeleccionarValorDlg::Seleccionar(const QString& caption, const QString& prompt,
                                          QString& valor, const QString& lista, QWidget* owner)
{
    std::unique_ptr<TfrmSeleccionarValorDlg> f(TFrmBase::Crear<TfrmSeleccionarValorDlg>(owner));
    f->setWindowTitle(caption);
    f->lblPrompt()->setText(prompt);
    f->cboValor()->setAccessibleName(NombreAccesible(prompt));
    f->cboValor()->addItems(OpcionesDeValor(lista));
    // findText gives -1 when valor is not among the items, which leaves nothing selected and
    // currentText empty unless the user picks an item.
    f->cboValor()->setCurrentIndex(f->cboValor()->findText(valor));
    if (f->exec() != mrOk)
        return false;
    // On cancel, valor keeps the caller's value.
    valor = f->m_flujo->valor;
    return true;
}
