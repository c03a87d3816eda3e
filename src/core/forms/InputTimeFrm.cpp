/*
 * Builds a small OK/Cancel dialog with one labelled hours:minutes:seconds editor. PedirTiempo
 * creates the dialog, seeds the editor and copies the time back only when the dialog ends with
 * mrOk.
 */
#include "InputTimeFrm.h"

#include "CoolPanel.h"
#include "tsmDialogos.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimeEdit>

#include <memory>

TFrmInputTime::TFrmInputTime(QWidget* owner)
    : TFrmOKCancel(owner)
{
    setObjectName(QStringLiteral("FrmInputTime"));
    setWindowTitle(QStringLiteral("Seleccionar"));
    resize(280, 130);
    auto* capa = new QHBoxLayout(pnlMain());
    auto* etiqueta = new QLabel(QStringLiteral("&Tiempo:"), pnlMain());
    m_edTiempo = new QTimeEdit(pnlMain());
    m_edTiempo->setObjectName(QStringLiteral("edTiempo"));
    m_edTiempo->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    etiqueta->setBuddy(m_edTiempo);
    capa->addWidget(etiqueta);
    capa->addWidget(m_edTiempo, 1);
}

bool PedirTiempo(QTime& tiempo, const QString& caption, QWidget* owner)
{
    // The unique_ptr deletes the dialog on every return path.
    std::unique_ptr<TFrmInputTime> f(TFrmBase::Crear<TFrmInputTime>(owner));
    if (!caption.isEmpty())
        f->setWindowTitle(caption);
    // An invalid time starts the editor at 00:00:00.
    f->edTiempo()->setTime(tiempo.isValid() ? tiempo : QTime(0, 0));
    if (f->exec() != mrOk)
        return false;
    tiempo = f->edTiempo()->time();
    return true;
}
