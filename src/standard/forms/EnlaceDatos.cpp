#include "EnlaceDatos.h"

#include "TsmDBUtils.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

TEnlaceDatos::TEnlaceDatos(QObject* parent)
    : QObject(parent)
{}

void TEnlaceDatos::Agregar(TEnlace enlace)
{
    m_enlaces.push_back(std::move(enlace));
}

void TEnlaceDatos::Enlazar(QLineEdit* editor, const QString& campo)
{
    Agregar({editor, campo,
             [editor](const QVariant& v) {
                 editor->setText(v.isNull() ? QString() : v.toString());
                 editor->setCursorPosition(0);
             },
             [editor](bool s) { editor->setReadOnly(s); }});
    connect(editor, &QLineEdit::textEdited, this,
            [this, campo](const QString& texto) { Escribir(campo, texto); });
}

void TEnlaceDatos::Enlazar(QPlainTextEdit* editor, const QString& campo)
{
    Agregar({editor, campo,
             [editor](const QVariant& v) {
                 editor->setPlainText(v.isNull() ? QString() : v.toString());
             },
             [editor](bool s) { editor->setReadOnly(s); }});
    connect(editor, &QPlainTextEdit::textChanged, this, [this, editor, campo] {
        if (!m_leyendo)
            Escribir(campo, editor->toPlainText());
    });
}

void TEnlaceDatos::Enlazar(QCheckBox* editor, const QString& campo)
{
    Agregar({editor, campo, [editor](const QVariant& v) { editor->setChecked(v.toInt() != 0); },
             [editor](bool s) { editor->setEnabled(!s); }});
    connect(editor, &QCheckBox::toggled, this, [this, campo](bool marcada) {
        if (!m_leyendo)
            Escribir(campo, marcada ? 1 : 0);
    });
}

void TEnlaceDatos::Enlazar(QSpinBox* editor, const QString& campo)
{
    Agregar({editor, campo,
             [editor](const QVariant& v) {
                 editor->setValue(v.isNull() ? editor->minimum() : v.toInt());
             },
             [editor](bool s) { editor->setReadOnly(s); }});
    connect(editor, &QSpinBox::valueChanged, this, [this, campo](int valor) {
        if (!m_leyendo)
            Escribir(campo, valor);
    });
}

void TEnlaceDatos::Leer()
{
    if (!m_dataset || !m_dataset->Active())
        return;
    m_leyendo = true;
    for (const TEnlace& e : m_enlaces) {
        if (!e.editor)
            continue;
        const int i = m_dataset->FieldIndex(e.campo);
        if (i < 0)
            continue;
        const TField f = m_dataset->Fields(i);
        e.mostrar(f.IsNull() ? QVariant() : f.AsVariant());
    }
    m_leyendo = false;
}

void TEnlaceDatos::SetSoloLectura(bool soloLectura)
{
    for (const TEnlace& e : m_enlaces)
        if (e.editor)
            e.soloLectura(soloLectura);
}

QWidget* TEnlaceDatos::Editor(const QString& campo) const
{
    for (const TEnlace& e : m_enlaces)
        if (e.campo.compare(campo, Qt::CaseInsensitive) == 0)
            return e.editor;
    return nullptr;
}

void TEnlaceDatos::Escribir(const QString& campo, const QVariant& valor)
{
    if (m_leyendo || !m_dataset)
        return;
    const TDataSetState estado = m_dataset->State();
    if (estado != TDataSetState::dsEdit && estado != TDataSetState::dsInsert)
        return;
    m_dataset->FieldByName(campo).SetValue(valor);
    emit Cambiado(campo);
}
