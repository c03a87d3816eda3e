#pragma once

#include "tsmUtils.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QToolButton>
#include <QVariant>

#include <functional>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QSpinBox;
class QTimeEdit;
class QWidget;
class TDataSet;
class TZConnection;

// A button that shows a colour and lets the user choose another. The colour is kept as the
// program stores it (blue-green-red); "sin color" (no value) shows an empty button.
class TEditorColor : public QToolButton
{
    Q_OBJECT
public:
    explicit TEditorColor(QWidget* parent = nullptr);

    bool TieneColor() const { return m_tiene; }
    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    void QuitarColor();
    void SetSoloLectura(bool soloLectura) { m_soloLectura = soloLectura; }

signals:
    // The user chose a colour.
    void ColorElegido(TColor color);

private:
    void Pintar();
    bool m_tiene = false;
    bool m_soloLectura = false;
    TColor m_color = 0;
};

// Options of a lookup (combo box or check list): key and text.
using TOpcionesLista = std::vector<std::pair<QVariant, QString>>;
// The options a lookup query gives: its first column is the key, its second the text.
TOpcionesLista OpcionesDeConsulta(TZConnection* coneccion, const QString& sql);
// A combo box offering the options (their texts, each with its key as data) instead of what it
// had.
void LlenarCombo(QComboBox* combo, const TOpcionesLista& opciones);

// Binds editors to the fields of a dataset's current row: Leer shows the row in the editors;
// what the user changes is written to the field at once while the row is in edit or insert
// state, and Tomar writes every editor's current value (also text set other than by typing).
// Fields are found by name on every access, so the dataset may be closed and reopened.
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
    void Enlazar(QDoubleSpinBox* editor, const QString& campo);
    // A date; NULL shows the editor's minimum date (give it a special value text to show it
    // empty), which is written back as NULL.
    void Enlazar(QDateEdit* editor, const QString& campo);
    // A time of day; NULL as for dates.
    void Enlazar(QTimeEdit* editor, const QString& campo);
    // A colour stored blue-green-red; NULL shows no colour.
    void Enlazar(TEditorColor* editor, const QString& campo);
    // The key of the option chosen; NULL (or a key not offered) chooses none.
    void Enlazar(QComboBox* editor, const QString& campo, const TOpcionesLista& opciones);
    // The keys of the options ticked, joined by ","; NULL or empty ticks none.
    void Enlazar(QListWidget* editor, const QString& campo, const TOpcionesLista& opciones);
    // A duration as hours:minutes:seconds, hours past 24; the field holds seconds (a text or
    // time field gets the "hh:mm:ss" text). Empty is NULL.
    void EnlazarDuracion(QLineEdit* editor, const QString& campo);

    // The current row's values into the editors (NULL shows empty, unticked, the minimum).
    void Leer();
    // Every editor's current value into its field, where it differs (edit or insert state).
    void Tomar();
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
        // The editor's value as the field takes it (invalid: NULL).
        std::function<QVariant()> valor;
        bool duracion = false; // seconds, or "hh:mm:ss" for a field that is not a number
    };
    void Agregar(TEnlace enlace);
    // Writes the editor's value to its field (the user changed it).
    void Escribir(const QString& campo, const QVariant& valor);
    void EscribirEditor(const QString& campo);
    bool EsDuracion(const QString& campo) const;

    TDataSet* m_dataset = nullptr;
    std::vector<TEnlace> m_enlaces;
    bool m_leyendo = false;
};
