#pragma once

// Editors the library's forms need beyond the item form's own (a list of texts, a time, a
// colour), each added below the previous one with its label as buddy. The forms move their
// values to and from the row in their load and save steps.

#include <QPushButton>
#include <QString>
#include <QStringList>

class QComboBox;
class QTimeEdit;
class TFrmItem;

// A button that shows a blue-green-red colour and lets the user choose another.
class TBotonColor : public QPushButton
{
    Q_OBJECT
public:
    explicit TBotonColor(QWidget* padre = nullptr);
    quint32 Color() const { return m_color; }
    void SetColor(quint32 bgr);

private:
    void Elegir();
    quint32 m_color = 0xFFFFFF;
};

QComboBox* AgregarLista(TFrmItem& forma, const QString& nombre, const QString& etiqueta,
                        const QStringList& textos);
QTimeEdit* AgregarHora(TFrmItem& forma, const QString& nombre, const QString& etiqueta);
TBotonColor* AgregarColor(TFrmItem& forma, const QString& nombre, const QString& etiqueta);

// Time fields as a time editor (seconds within a day).
void MostrarHora(QTimeEdit* editor, qint64 segundos);
QString TextoDeHora(const QTimeEdit* editor);
