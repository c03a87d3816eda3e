/*
 * Builds the editors that the item form lacks: each Agregar function creates a widget on the
 * form's general-data page and appends it, with a buddy label, as a new row through AgregarFila.
 * TBotonColor holds a colour packed as blue-green-red, with red in the low byte, and converts it
 * to a QColor for its style sheet and for the colour dialog. MostrarHora and TextoDeHora move
 * seconds within a day into and out of a time editor.
 */
#include "EditoresBiblioteca.h"

#include "ItemFrm.h"
#include "TsmDBUtils.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QTime>
#include <QTimeEdit>

namespace {
// Red comes from the low byte and blue from the third byte, so 0x0000FF gives pure red and
// 0xFF0000 gives pure blue.
QColor ColorDeBGR(quint32 bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

void AgregarFila(TFrmItem& forma, const QString& nombre, const QString& etiqueta, QWidget* editor)
{
    editor->setObjectName(nombre);
    auto* lbl = new QLabel(etiqueta, forma.tsDatosGenerales());
    QString sinPrefijo = nombre;
    // The label's name drops the editor name's leading lower-case prefix, so "cboRitmo" gives
    // "lblRitmo". A name that is all lower case leaves only "lbl".
    while (!sinPrefijo.isEmpty() && sinPrefijo.front().isLower())
        sinPrefijo.remove(0, 1);
    lbl->setObjectName(QStringLiteral("lbl") + sinPrefijo);
    lbl->setBuddy(editor);
    forma.CapaDatos()->addRow(lbl, editor);
}
} // namespace

TBotonColor::TBotonColor(QWidget* padre)
    : QPushButton(padre)
{
    // Keeps Enter in a dialog from pressing this button.
    setAutoDefault(false);
    setText(QStringLiteral("Seleccione el color"));
    connect(this, &QPushButton::clicked, this, &TBotonColor::Elegir);
    SetColor(m_color);
}

void TBotonColor::SetColor(quint32 bgr)
{
    // The top byte is masked off, so Color() returns only the three channels.
    m_color = bgr & 0xFFFFFF;
    const QColor c = ColorDeBGR(m_color);
    // The text is black on light colours (lightness above 127) and white on dark ones, so the
    // label stays readable.
    setStyleSheet(QStringLiteral("background-color: %1; color: %2")
                      .arg(c.name(), c.lightness() > 127 ? QStringLiteral("black")
                                                         : QStringLiteral("white")));
}

void TBotonColor::Elegir()
{
    const QColor c =
        QColorDialog::getColor(ColorDeBGR(m_color), this, QStringLiteral("Seleccione el color"));
    // A cancelled dialog returns an invalid colour, and the previous colour is kept.
    if (c.isValid())
        SetColor(quint32(c.red()) | quint32(c.green()) << 8 | quint32(c.blue()) << 16);
}

QComboBox* AgregarLista(TFrmItem& forma, const QString& nombre, const QString& etiqueta,
                        const QStringList& textos)
{
    auto* cbo = new QComboBox(forma.tsDatosGenerales());
    cbo->addItems(textos);
    AgregarFila(forma, nombre, etiqueta, cbo);
    return cbo;
}

QTimeEdit* AgregarHora(TFrmItem& forma, const QString& nombre, const QString& etiqueta)
{
    auto* ed = new QTimeEdit(forma.tsDatosGenerales());
    ed->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    AgregarFila(forma, nombre, etiqueta, ed);
    return ed;
}

TBotonColor* AgregarColor(TFrmItem& forma, const QString& nombre, const QString& etiqueta)
{
    auto* b = new TBotonColor(forma.tsDatosGenerales());
    AgregarFila(forma, nombre, etiqueta, b);
    return b;
}

void MostrarHora(QTimeEdit* editor, qint64 segundos)
{
    // Out-of-range values are clamped to one day: -5 shows 00:00:00 and 90000 shows 23:59:59.
    editor->setTime(QTime(0, 0).addSecs(int(std::clamp<qint64>(segundos, 0, 86399))));
}

QString TextoDeHora(const QTimeEdit* editor)
{
    // The time is turned back into seconds since midnight and formatted as SQL time text.
    return TiempoSQLDeSegundos(QTime(0, 0).secsTo(editor->time()));
}
