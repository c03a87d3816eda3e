#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QWidget;
class TDataSet;

// Binds editors to the fields of a dataset's current row: Leer shows the row in the editors;
// what the user changes is written to the field at once while the row is in edit or insert
// state. Fields are found by name on every access, so the dataset may be closed and reopened.
class TEnlaceDatos : public QObject
{
    Q_OBJECT
public:
    explicit TEnlaceDatos(QObject* parent = nullptr);

    void SetDataset(TDataSet* dataset) { m_dataset = dataset; }
    TDataSet* Dataset() const { return m_dataset; }

    // Text.
    void Enlazar(QLineEdit* editor, const QString& campo);
    // Memo.
    void Enlazar(QPlainTextEdit* editor, const QString& campo);
    // An integer 1 (ticked) / 0.
    void Enlazar(QCheckBox* editor, const QString& campo);
    void Enlazar(QSpinBox* editor, const QString& campo);

    // The current row's values into the editors (NULL shows empty, unticked, the minimum).
    void Leer();
    // Read-only editors (check boxes, which have no such setting, are disabled).
    void SetSoloLectura(bool soloLectura);
    // The editor bound to the field, or nullptr.
    QWidget* Editor(const QString& campo) const;

signals:
    // The user changed the field's editor (after the value reached the field).
    void Cambiado(const QString& campo);

private:
    struct TEnlace
    {
        QPointer<QWidget> editor;
        QString campo;
        std::function<void(const QVariant&)> mostrar;
        std::function<void(bool)> soloLectura;
    };
    void Agregar(TEnlace enlace);
    void Escribir(const QString& campo, const QVariant& valor);

    TDataSet* m_dataset = nullptr;
    std::vector<TEnlace> m_enlaces;
    bool m_leyendo = false;
};
