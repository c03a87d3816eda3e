/*
 * Binds editors to fields of a dataset by name. Each binding (TEnlace) holds the editor, the field
 * name, three functions (show a value, set read-only, read the editor's value) and a duration
 * flag. Leer fills the editors from the current record and caps text editors at their column's
 * size. Editors' change signals go to EscribirEditor, which writes through Escribir only while the
 * dataset is in edit or insert and never while Leer or Tomar is showing values (m_leyendo). Tomar
 * writes each editor's value that differs from its field, comparing both in the editor's own form.
 * TEditorColor is a button with a colour swatch that opens the colour dialog.
 */
#include "EnlaceDatos.h"

#include "ControlesVentana.h"
#include "TrabajoVentana.h"

#include "CoolPanel.h"
#include "TsmDBUtils.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTimeEdit>

// ---------------------------------------------------------------------------------------------
// TEditorColor

TEditorColor::TEditorColor(QWidget* parent)
    : QToolButton(parent)
{
    setMinimumWidth(60);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The dialog starts from the current colour, or white when there is none. A cancelled dialog
    // gives an invalid colour and changes nothing. Only a colour chosen here emits ColorElegido,
    // so SetColor called from code does not write to the field.
    Conectar(this, &QToolButton::clicked, this, [this] {
        if (m_soloLectura)
            return;
        const QColor c = QColorDialog::getColor(m_tiene ? ColorQt(m_color) : QColor(Qt::white),
                                                this, QStringLiteral("Color"));
        if (!c.isValid())
            return;
        SetColor(ColorDeQt(c));
        emit ColorElegido(m_color);
    });
    Pintar();
}

void TEditorColor::SetColor(TColor color)
{
    m_tiene = true;
    // Only the low 24 bits are kept, so 0x12345678 is stored as 0x345678.
    m_color = color & 0xFFFFFFu;
    Pintar();
}

void TEditorColor::QuitarColor()
{
    m_tiene = false;
    m_color = 0;
    Pintar();
}

void TEditorColor::Pintar()
{
    // The swatch is 40 by 14 and stays transparent with no colour. The border is drawn one pixel
    // in from the right and bottom so that it falls inside the pixmap.
    QPixmap muestra(40, 14);
    muestra.fill(Qt::transparent);
    if (m_tiene) {
        QPainter p(&muestra);
        p.fillRect(muestra.rect(), ColorQt(m_color));
        p.setPen(Qt::black);
        p.drawRect(muestra.rect().adjusted(0, 0, -1, -1));
    }
    setIcon(QIcon(muestra));
    setIconSize(muestra.size());
    setToolTip(m_tiene ? ColorQt(m_color).name() : QStringLiteral("Sin color"));
}

// ---------------------------------------------------------------------------------------------

TOpcionesLista OpcionesDeConsulta(TZConnection* coneccion, const QString& sql)
{
    TOpcionesLista r;
    // Column 0 gives each option's key and column 1 its text, one option per row in the query's
    // order.
    auto q = AbrirQry(coneccion, sql);
    while (!q->Eof()) {
        r.emplace_back(q->Fields(0).AsVariant(), q->Fields(1).AsString());
        q->Next();
    }
    return r;
}

void LlenarCombo(QComboBox* combo, const TOpcionesLista& opciones)
{
    // Clearing first makes repeated calls replace the options. Each key is kept as item data,
    // which the combo binding compares as text.
    combo->clear();
    for (const auto& [clave, texto] : opciones)
        combo->addItem(texto, clave);
}

TEnlaceDatos::TEnlaceDatos(QObject* parent)
    : QObject(parent)
{}

void TEnlaceDatos::Agregar(TEnlace enlace)
{
    m_enlaces.push_back(std::move(enlace));
}

void TEnlaceDatos::Enlazar(QLineEdit* editor, const QString& campo)
{
    // textEdited fires only for the user's edits, so setText here never writes back. Cursor
    // position 0 shows long text from its start.
    Agregar({editor, campo,
             [editor](const QVariant& v) {
                 editor->setText(v.isNull() ? QString() : v.toString());
                 editor->setCursorPosition(0);
             },
             [editor](bool s) { editor->setReadOnly(s); },
             [editor] { return QVariant(editor->text()); }});
    Conectar(editor, &QLineEdit::textEdited, this,
             [this, campo](const QString& texto) { Escribir(campo, texto); });
}

void TEnlaceDatos::Enlazar(QPlainTextEdit* editor, const QString& campo)
{
    Agregar({editor, campo,
             [editor](const QVariant& v) {
                 editor->setPlainText(v.isNull() ? QString() : v.toString());
             },
             [editor](bool s) { editor->setReadOnly(s); },
             [editor] { return QVariant(editor->toPlainText()); }});
    Conectar(editor, &QPlainTextEdit::textChanged, this, [this, campo] { EscribirEditor(campo); });
}

void TEnlaceDatos::Enlazar(QCheckBox* editor, const QString& campo)
{
    // Any nonzero value checks the box, and a null value (toInt gives 0) unchecks it. It reads
    // back 1 or 0. Read-only disables the box, since a check box has no read-only state.
    Agregar({editor, campo, [editor](const QVariant& v) { editor->setChecked(v.toInt() != 0); },
             [editor](bool s) { editor->setEnabled(!s); },
             [editor] { return QVariant(editor->isChecked() ? 1 : 0); }});
    Conectar(editor, &QCheckBox::toggled, this, [this, campo] { EscribirEditor(campo); });
}

void TEnlaceDatos::Enlazar(QSpinBox* editor, const QString& campo)
{
    Agregar({editor, campo,
             [editor](const QVariant& v) {
                 // A null field shows the spin box's minimum.
                 editor->setValue(v.isNull() ? editor->minimum() : v.toInt());
             },
             [editor](bool s) { editor->setReadOnly(s); },
             [editor] { return QVariant(editor->value()); }});
    Conectar(editor, &QSpinBox::valueChanged, this, [this, campo] { EscribirEditor(campo); });
}

void TEnlaceDatos::Enlazar(QDoubleSpinBox* editor, const QString& campo)
{
    Agregar({editor, campo,
             [editor](const QVariant& v) {
                 editor->setValue(v.isNull() ? editor->minimum() : v.toDouble());
             },
             [editor](bool s) { editor->setReadOnly(s); },
             [editor] { return QVariant(editor->value()); }});
    Conectar(editor, &QDoubleSpinBox::valueChanged, this, [this, campo] { EscribirEditor(campo); });
}

void TEnlaceDatos::Enlazar(QDateEdit* editor, const QString& campo)
{
    Agregar({editor, campo,
             [editor](const QVariant& v) {
                 // A null or invalid date shows the minimum date, and the minimum date reads back
                 // as null, so the minimum stands for "no date" both ways.
                 const QDate d = v.isNull() ? QDate() : v.toDate();
                 editor->setDate(d.isValid() ? d : editor->minimumDate());
             },
             [editor](bool s) { editor->setReadOnly(s); },
             [editor] {
                 return editor->date() == editor->minimumDate() ? QVariant()
                                                                : QVariant(editor->date());
             }});
    Conectar(editor, &QDateEdit::dateChanged, this, [this, campo] { EscribirEditor(campo); });
}

void TEnlaceDatos::Enlazar(QTimeEdit* editor, const QString& campo)
{
    Agregar({editor, campo,
             [editor](const QVariant& v) {
                 QTime t;
                 // A time that comes as text goes through SegundosDeTiempoSQL to seconds after
                 // midnight. If it gives 3723, the editor shows 01:02:03.
                 if (!v.isNull())
                     t = v.metaType().id() == QMetaType::QString
                             ? QTime(0, 0).addSecs(int(SegundosDeTiempoSQL(v.toString())))
                             : v.toTime();
                 editor->setTime(t.isValid() ? t : editor->minimumTime());
             },
             [editor](bool s) { editor->setReadOnly(s); },
             [editor] {
                 return editor->time() == editor->minimumTime() ? QVariant()
                                                                : QVariant(editor->time());
             }});
    Conectar(editor, &QTimeEdit::timeChanged, this, [this, campo] { EscribirEditor(campo); });
}

void TEnlaceDatos::Enlazar(TEditorColor* editor, const QString& campo)
{
    Agregar({editor, campo,
             [editor](const QVariant& v) {
                 if (v.isNull())
                     editor->QuitarColor();
                 else
                     editor->SetColor(TColor(v.toLongLong()));
             },
             [editor](bool s) { editor->SetSoloLectura(s); },
             [editor] {
                 return editor->TieneColor() ? QVariant(qint64(editor->Color())) : QVariant();
             }});
    Conectar(editor, &TEditorColor::ColorElegido, this, [this, campo] { EscribirEditor(campo); });
}

void TEnlaceDatos::Enlazar(QComboBox* editor, const QString& campo, const TOpcionesLista& opciones)
{
    LlenarCombo(editor, opciones);
    Agregar({editor, campo,
             [editor](const QVariant& v) {
                 // Keys are compared as text, so an integer 5 matches item data "5". A null or
                 // unmatched key gives index -1, an empty combo, which reads back null.
                 int i = -1;
                 if (!v.isNull())
                     for (int k = 0; k < editor->count() && i < 0; ++k)
                         if (editor->itemData(k).toString() == v.toString())
                             i = k;
                 editor->setCurrentIndex(i);
             },
             [editor](bool s) { editor->setEnabled(!s); },
             [editor] { return editor->currentIndex() < 0 ? QVariant() : editor->currentData(); }});
    Conectar(editor, &QComboBox::currentIndexChanged, this,
             [this, campo] { EscribirEditor(campo); });
}

void TEnlaceDatos::Enlazar(QListWidget* editor, const QString& campo,
                           const TOpcionesLista& opciones)
{
    // Each option becomes a checkable item with its key under Qt::UserRole. The field holds the
    // checked keys joined by commas.
    editor->clear();
    for (const auto& [clave, texto] : opciones) {
        auto* item = new QListWidgetItem(texto, editor);
        item->setData(Qt::UserRole, clave);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
    Agregar({editor, campo,
             [editor](const QVariant& v) {
                 // For "3,7" the items with keys 3 and 7 are checked and all others unchecked.
                 // Empty parts are skipped, so "3,,7" gives the same result.
                 const QStringList claves =
                     v.isNull() ? QStringList() : v.toString().split(u',', Qt::SkipEmptyParts);
                 for (int k = 0; k < editor->count(); ++k) {
                     QListWidgetItem* item = editor->item(k);
                     const bool marcada =
                         claves.contains(item->data(Qt::UserRole).toString().trimmed());
                     item->setCheckState(marcada ? Qt::Checked : Qt::Unchecked);
                 }
             },
             [editor](bool s) {
                 for (int k = 0; k < editor->count(); ++k) {
                     QListWidgetItem* item = editor->item(k);
                     // Read-only takes the user-checkable flag off each item, leaving it enabled
                     // and selectable.
                     item->setFlags(s ? item->flags() & ~Qt::ItemIsUserCheckable
                                      : item->flags() | Qt::ItemIsUserCheckable);
                 }
             },
             [editor] {
                 QStringList claves;
                 for (int k = 0; k < editor->count(); ++k)
                     if (editor->item(k)->checkState() == Qt::Checked)
                         claves << editor->item(k)->data(Qt::UserRole).toString();
                 // Checked keys are joined in list order, e.g. "3,7". With none checked this gives
                 // an empty string, not null.
                 return QVariant(claves.join(u','));
             }});
    Conectar(editor, &QListWidget::itemChanged, this, [this, campo] { EscribirEditor(campo); });
}

void TEnlaceDatos::EnlazarDuracion(QLineEdit* editor, const QString& campo)
{
    // The validator lets through up to six digits of hours and at most two more parts after ":".
    editor->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\d{0,6}(:\\d{0,2}){0,2}")), editor));
    editor->setPlaceholderText(QStringLiteral("hh:mm:ss"));
    Agregar({editor, campo,
             [editor](const QVariant& v) {
                 qint64 s = 0;
                 if (v.isNull()) {
                     editor->clear();
                     return;
                 }
                 // Text goes through SegundosDeTiempoSQL, a QTime counts as seconds since
                 // midnight, and anything else is taken as whole seconds. Every case is shown
                 // through TiempoSQLDeSegundos.
                 if (v.metaType().id() == QMetaType::QString)
                     s = SegundosDeTiempoSQL(v.toString());
                 else if (v.metaType().id() == QMetaType::QTime)
                     s = QTime(0, 0).secsTo(v.toTime());
                 else
                     s = v.toLongLong();
                 editor->setText(TiempoSQLDeSegundos(s));
             },
             [editor](bool s) { editor->setReadOnly(s); },
             [editor] {
                 // The validator lets digits and ":" through; an empty part counts as 0.
                 const QString t = editor->text().trimmed();
                 if (t.isEmpty())
                     return QVariant();
                 // The parts fold in base 60. "1:30:15" gives (1*60+30)*60+15 = 5415 seconds.
                 // "1:30" gives 90, then times 60 is 5400, so two parts mean hours and minutes. A
                 // lone "90" stays 90 seconds.
                 const QStringList partes = t.split(u':');
                 qint64 s = 0;
                 for (const QString& p : partes)
                     s = s * 60 + p.toLongLong();
                 if (partes.size() == 2) // "hh:mm"
                     s *= 60;
                 return QVariant(s);
             },
             true});
    Conectar(editor, &QLineEdit::textEdited, this, [this, campo] { EscribirEditor(campo); });
}

void TEnlaceDatos::Leer()
{
    if (!m_dataset || !m_dataset->Active())
        return;
    // The flag stops the change signals that mostrar fires from writing the shown values back into
    // the record.
    m_leyendo = true;
    for (const TEnlace& e : m_enlaces) {
        if (!e.editor)
            continue;
        const int i = m_dataset->FieldIndex(e.campo);
        if (i < 0)
            continue;
        const TField f = m_dataset->Fields(i);
        // A text editor (an editable list's too) stops at its column's size, a memo at its
        // column's bytes: the server would refuse what is longer.
        const int largo = m_dataset->FieldDefs()[size_t(i)].Size;
        // Duration editors are not capped. Only a line edit or combo on a string field, or a plain
        // text editor on a memo or blob field, gets a limit.
        if (!e.duracion && f.DataType() == TFieldType::ftString) {
            if (auto* linea = qobject_cast<QLineEdit*>(e.editor.data()))
                LimitarAColumna(linea, largo);
            else if (auto* lista = qobject_cast<QComboBox*>(e.editor.data()))
                LimitarAColumna(lista, largo);
        } else if (f.DataType() == TFieldType::ftMemo || f.DataType() == TFieldType::ftBlob) {
            if (auto* memo = qobject_cast<QPlainTextEdit*>(e.editor.data()))
                LimitarAColumna(memo, largo);
        }
        e.mostrar(f.IsNull() ? QVariant() : f.AsVariant());
    }
    m_leyendo = false;
}

void TEnlaceDatos::Tomar()
{
    if (!m_dataset || !m_dataset->Active())
        return;
    for (const TEnlace& e : m_enlaces) {
        if (!e.editor || m_dataset->FieldIndex(e.campo) < 0)
            continue;
        // What the editor shows for the field now, against what it holds.
        const TField f = m_dataset->FieldByName(e.campo);
        // The editor's value is read, the field is shown in the editor and read back, and then the
        // editor's value is restored. This compares both in the editor's form, so a date editor at
        // its minimum and a null field both read as null and nothing is written.
        const QVariant actual = e.valor();
        m_leyendo = true;
        e.mostrar(f.IsNull() ? QVariant() : f.AsVariant());
        const QVariant delCampo = e.valor();
        m_leyendo = false;
        // The editor gets its value back; a value other than the field's is written.
        m_leyendo = true;
        // The editor gets its own value back before Escribir runs. m_leyendo is set around both
        // mostrar calls, so neither one writes.
        e.mostrar(actual);
        m_leyendo = false;
        if (actual != delCampo)
            Escribir(e.campo, actual);
    }
}

void TEnlaceDatos::SetSoloLectura(bool soloLectura)
{
    for (const TEnlace& e : m_enlaces)
        if (e.editor)
            e.soloLectura(soloLectura);
}

QWidget* TEnlaceDatos::Editor(const QString& campo) const
{
    // Names match here without regard to case, while EsDuracion and EscribirEditor match them
    // exactly. The first binding that matches wins.
    for (const TEnlace& e : m_enlaces)
        if (e.campo.compare(campo, Qt::CaseInsensitive) == 0)
            return e.editor;
    return nullptr;
}

bool TEnlaceDatos::EsDuracion(const QString& campo) const
{
    for (const TEnlace& e : m_enlaces)
        if (e.campo == campo)
            return e.duracion;
    return false;
}

void TEnlaceDatos::EscribirEditor(const QString& campo)
{
    if (m_leyendo)
        return;
    // Only the first binding for the field is written, even when two editors share it.
    for (const TEnlace& e : m_enlaces)
        if (e.editor && e.campo == campo) {
            Escribir(campo, e.valor());
            return;
        }
}

void TEnlaceDatos::Escribir(const QString& campo, const QVariant& valor)
{
    if (m_leyendo || !m_dataset)
        return;
    const TDataSetState estado = m_dataset->State();
    // Outside edit and insert the value is dropped. The editor keeps what was typed, and Tomar can
    // write it once the dataset is editing.
    if (estado != TDataSetState::dsEdit && estado != TDataSetState::dsInsert)
        return;
    TField f = m_dataset->FieldByName(campo);
    QVariant v = valor;
    // A time or a duration into a field that is not a number (TIME fields hold their text)
    // goes as "hh:mm:ss".
    const TFieldType tipo = f.DataType();
    const bool numerico = tipo == TFieldType::ftSmallint || tipo == TFieldType::ftInteger ||
                          tipo == TFieldType::ftLargeint || tipo == TFieldType::ftFloat;
    // A QTime into a field other than date-time becomes "HH:mm:ss" text. A duration's seconds into
    // a field that is not numeric become TiempoSQLDeSegundos text. Numeric fields get the seconds
    // as they are.
    if (v.metaType().id() == QMetaType::QTime && tipo != TFieldType::ftDateTime)
        v = v.toTime().toString(QStringLiteral("HH:mm:ss"));
    else if (!v.isNull() && !numerico && EsDuracion(campo))
        v = TiempoSQLDeSegundos(v.toLongLong());
    f.SetValue(v);
    // Cambiado follows every write, including those made by Tomar.
    emit Cambiado(campo);
}
