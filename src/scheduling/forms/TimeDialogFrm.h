#pragma once

#include "OkCancelFrm.h"

#include "DialogosProgramacion.h"

#include <QTime>

class QLabel;
class QTimeEdit;

// A time of day (a command parameter of kind "HORA(...)").
class TfrmTimeDialog : public TFrmOKCancel
{
    Q_OBJECT
public:
    explicit TfrmTimeDialog(QWidget* owner = nullptr);
    QLabel* lblPrompt() const { return m_lblPrompt; }
    QTimeEdit* edTime() const { return m_edTime; }

    // Caption and prompt replace the dialog's; on "&Aceptar" true with the time of day.
    static bool PedirHora(const QString& caption, const QString& prompt, QTime& hora,
                          QWidget* owner = nullptr);

protected:
    void LeerEditores() override;

private:
    TFlujoHora* m_flujo;
    QLabel* m_lblPrompt;
    QTimeEdit* m_edTime;
};
