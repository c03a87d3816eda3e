#pragma once

#include "OkCancelFrm.h"

class QPlainTextEdit;

// "Mostrar texto ...": a text shown read-only, with "&Cerrar" only (the booth catalogue's text
// items).
class TfrmMostrarTexto : public TFrmOKCancel
{
    Q_OBJECT
public:
    explicit TfrmMostrarTexto(QWidget* owner = nullptr);

    // Shows the text modally.
    static void Mostrar(const QString& texto, QWidget* owner = nullptr);

    void AsignarTexto(const QString& texto);
    QString Texto() const;

protected:
    void FormCreate() override;

private:
    QPlainTextEdit* m_memTexto;
};
