/*
 * Shows a text read-only in a dialog. The constructor lays out one plain-text editor and hides OK,
 * and FormCreate also disables OK and renames Cancel to "&Cerrar", so closing is the only way out.
 * Mostrar creates, fills and runs the window modally.
 */
#include "MostrarTextoFrm.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

TfrmMostrarTexto::TfrmMostrarTexto(QWidget* owner)
    : TFrmOKCancel(owner)
{
    setObjectName(QStringLiteral("frmMostrarTexto"));
    setWindowTitle(QStringLiteral("Mostrar texto ..."));
    resize(480, 320);
    actOK()->setVisible(false);
    auto* capa = new QVBoxLayout(pnlMain());
    m_memTexto = new QPlainTextEdit(pnlMain());
    m_memTexto->setObjectName(QStringLiteral("memTexto"));
    m_memTexto->setReadOnly(true);
    m_memTexto->setAccessibleName(QStringLiteral("Texto"));
    capa->addWidget(m_memTexto);
}

void TfrmMostrarTexto::FormCreate()
{
    TFrmOKCancel::FormCreate();
    actOK()->setEnabled(false);
    actCancel()->setText(QStringLiteral("&Cerrar"));
}

void TfrmMostrarTexto::Mostrar(const QString& texto, QWidget* owner)
{
    // The unique_ptr owns the window, so it is deleted as soon as the modal run returns.
    std::unique_ptr<TfrmMostrarTexto> f(TFrmBase::Crear<TfrmMostrarTexto>(owner));
    f->AsignarTexto(texto);
    f->exec();
}

void TfrmMostrarTexto::AsignarTexto(const QString& texto)
{
    m_memTexto->setPlainText(texto);
}

QString TfrmMostrarTexto::Texto() const
{
    return m_memTexto->toPlainText();
}
