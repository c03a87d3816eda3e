#pragma once

#include "OkCancelFrm.h"

class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;

// A modal viewer for a block of text: a prompt, the read-only text, "Aceptar", an optional
// "Cancelar" and "Guardar" to a text file.
class TFrmViewStringList : public TFrmOKCancel
{
    Q_OBJECT
public:
    explicit TFrmViewStringList(QWidget* owner = nullptr);

    static int MostrarLista(const QString& caption, const QString& prompt, bool mostrarCancelar,
                            const QStringList& lineas);
    static int MostrarTexto(const QString& caption, const QString& prompt, bool mostrarCancelar,
                            const QString& texto);

    void MostrarCancelar(bool activo);
    void AsignarMensaje(const QString& texto);
    void AsignarTexto(const QStringList& lineas);
    QStringList Lineas() const;

    QAction* actGuardar() const { return m_actGuardar; }

public slots:
    // Esc closes only when "Cancelar" is shown.
    void reject() override;

protected:
    void FormCreate() override;

private:
    void Guardar();

    QLabel* m_lblPrompt;
    QToolButton* m_btnGuardar;
    QPlainTextEdit* m_memStrings;
    QAction* m_actGuardar;
    bool m_mostrarCancelar = false;
};
