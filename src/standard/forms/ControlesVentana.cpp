/*
 * Builds the small widgets the windows share and holds editors to what their database column can
 * store. A button copies an action's text, icon, enabled and visible state once, triggers the
 * action on click, and afterwards follows only its text and enabled state. The LimitarAColumna
 * overloads only ever narrow an editor's own limits. A memo gets a hidden child object that trims
 * each change back under a byte count. PonerTextoElegido checks a whole text against those same
 * limits before it replaces the editor's text, and names the field in the refusal through
 * NombreDeCampo.
 */
#include "ControlesVentana.h"

#include "NombresAccesibles.h"
#include "RevisaDBMySQL.h"
#include "TrabajoVentana.h"
#include "TsmStrings.h"
#include "tsmDialogos.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <limits>

QPushButton* BotonDeAccion(QWidget* padre, const QString& nombre, QAction* accion, int ancho)
{
    auto* b = new QPushButton(padre);
    b->setObjectName(nombre);
    b->setMinimumSize(ancho, 28);
    b->setAutoDefault(false);
    QFont letra = b->font();
    letra.setBold(true);
    b->setFont(letra);
    b->setText(accion->text());
    b->setIcon(accion->icon());
    b->setEnabled(accion->isEnabled());
    b->setVisible(accion->isVisible());
    QObject::connect(b, &QPushButton::clicked, accion, &QAction::trigger);
    // Only text and enabled state are kept in step after this; an icon or visibility set on the
    // action later does not reach the button.
    Conectar(accion, &QAction::changed, b, [b, accion] {
        b->setText(accion->text());
        b->setEnabled(accion->isEnabled());
    });
    return b;
}

QAction* NuevaAccion(QWidget* ventana, const QString& nombre, const QString& caption)
{
    auto* a = new QAction(caption, ventana);
    a->setObjectName(nombre);
    ventana->addAction(a);
    return a;
}

QLabel* Etiqueta(QWidget* padre, const QString& texto, QWidget* editor, const QString& nombre)
{
    auto* l = new QLabel(texto, padre);
    if (!nombre.isEmpty())
        l->setObjectName(nombre);
    l->setBuddy(editor);
    return l;
}

QLineEdit* EditorConEtiqueta(QGridLayout* capa, const QString& nombre, const QString& etiqueta,
                             bool password)
{
    auto* padre = capa->parentWidget();
    auto* e = new QLineEdit(padre);
    e->setObjectName(nombre);
    if (password)
        e->setEchoMode(QLineEdit::Password);
    // The label's name is "lbl" plus the editor's name without its first two characters, so
    // "edUsuario" gives "lblUsuario".
    auto* l = Etiqueta(padre, etiqueta, e, QStringLiteral("lbl") + nombre.mid(2));
    // rowCount is taken before adding, so each call puts its label and editor on a new row under
    // the previous ones, label in column 0 and editor in column 1.
    const int fila = capa->rowCount();
    capa->addWidget(l, fila, 0);
    capa->addWidget(e, fila, 1);
    return e;
}

QSpinBox* LimitarAColumna(QSpinBox* editor, const TRangoNumerico& columna)
{
    if (!columna.Valido)
        return editor;
    // The int limits are held as doubles so that clamping happens before the conversion to int,
    // which would otherwise overflow for a huge column range; a minimum of -0.5 becomes 0 and a
    // maximum of 99.9 becomes 99.
    constexpr double kMenor = std::numeric_limits<int>::min();
    constexpr double kMayor = std::numeric_limits<int>::max();
    const int minimo = int(std::clamp(std::ceil(columna.Minimo), kMenor, kMayor));
    const int maximo = int(std::clamp(std::floor(columna.Maximo), kMenor, kMayor));
    // The new range is the intersection of both: an editor of -1000..1000 on a column of 0..255
    // becomes 0..255, while an editor of 0..100 on a column of -128..127 stays 0..100.
    editor->setRange(std::max(editor->minimum(), minimo), std::min(editor->maximum(), maximo));
    return editor;
}

QDoubleSpinBox* LimitarAColumna(QDoubleSpinBox* editor, const TRangoNumerico& columna)
{
    if (!columna.Valido)
        return editor;
    // The decimals are only lowered, and a negative count leaves them as they are; a column with 2
    // decimals on an editor showing 4 gives 2, and one with 6 leaves 4.
    if (columna.Decimales >= 0 && columna.Decimales < editor->decimals())
        editor->setDecimals(columna.Decimales);
    editor->setRange(std::max(editor->minimum(), columna.Minimo),
                     std::min(editor->maximum(), columna.Maximo));
    return editor;
}

QLineEdit* LimitarAColumna(QLineEdit* editor, int largo)
{
    // A length of zero or less is ignored, and a line editor that already stops at fewer
    // characters keeps its own limit.
    if (largo > 0 && largo < editor->maxLength())
        editor->setMaxLength(largo);
    return editor;
}

QComboBox* LimitarAColumna(QComboBox* editor, int largo)
{
    // A combo box that is not editable has no line editor and is returned unchanged.
    if (editor->lineEdit())
        LimitarAColumna(editor->lineEdit(), largo);
    return editor;
}

namespace {
// Keeps a memo within the bytes of its column: the part of a change past them is taken out
// again, keeping as much of its start as fits.
class TLimiteMemo : public QObject
{
public:
    TLimiteMemo(QPlainTextEdit* memo, int bytes)
        : QObject(memo)
        , m_memo(memo)
        , m_bytes(bytes)
    {
        setObjectName(QStringLiteral("zelLimiteMemo"));
        Conectar(memo->document(), &QTextDocument::contentsChange, this, &TLimiteMemo::Cambio);
    }
    int Bytes() const { return m_bytes; }
    void SetBytes(int bytes) { m_bytes = bytes; }

private:
    // Removals are ignored, and so is the change caused by this object's own removal. Example: a
    // limit of 10 bytes, 8 already used, and "ñañ" pasted (3 characters, 6 bytes); the excess is
    // 4, so 2 bytes of the paste fit. The first 'ñ' takes both, the 'a' no longer fits, and
    // everything after the first 'ñ' is removed, leaving exactly 10 bytes.
    void Cambio(int posicion, int, int agregados)
    {
        if (m_recortando || agregados <= 0)
            return;
        const QString texto = m_memo->toPlainText();
        const qsizetype exceso = texto.toUtf8().size() - m_bytes;
        if (exceso <= 0)
            return;
        // The range is clamped to the text so that mid and the cursor never go past its end.
        const qsizetype inicio = std::clamp<qsizetype>(posicion, 0, texto.size());
        const qsizetype fin = std::clamp<qsizetype>(posicion + agregados, inicio, texto.size());
        const QString agregado = texto.mid(inicio, fin - inicio);
        // The bytes of the change that still fit, then the characters that fill them (a
        // character outside the basic plane is kept or left out whole).
        qsizetype caben = std::max<qsizetype>(0, agregado.toUtf8().size() - exceso);
        qsizetype k = 0;
        while (k < agregado.size()) {
            // A high surrogate is measured together with the low one after it, so a pair is never
            // split in half.
            const qsizetype n = agregado[k].isHighSurrogate() && k + 1 < agregado.size() ? 2 : 1;
            const qsizetype b = agregado.mid(k, n).toUtf8().size();
            if (b > caben)
                break;
            caben -= b;
            k += n;
        }
        // The flag is raised while removing because the removal itself fires contentsChange, which
        // must return at once.
        m_recortando = true;
        QTextCursor c(m_memo->document());
        c.setPosition(int(inicio + k));
        c.setPosition(int(fin), QTextCursor::KeepAnchor);
        c.removeSelectedText();
        m_recortando = false;
    }

    QPlainTextEdit* m_memo;
    int m_bytes;
    bool m_recortando = false;
};

// The memo's limit: its one child of that name.
TLimiteMemo* LimiteDe(const QPlainTextEdit* memo)
{
    // The cast relies on the name: only TLimiteMemo objects are given it, and only a direct child
    // is looked up.
    return static_cast<TLimiteMemo*>(
        memo->findChild<QObject*>(QStringLiteral("zelLimiteMemo"), Qt::FindDirectChildrenOnly));
}

// Tells why a text is refused; false when there is no reason.
bool Rechazar(const QString& razon, TDialogos& dialogos)
{
    if (razon.isEmpty())
        return false;
    // An empty reason means the text fits; otherwise the reason is shown as an error with " No se
    // cambió." appended.
    dialogos.Mensaje(razon + QStringLiteral(" No se cambió."), TTipoMensaje::Error, mbOK);
    return true;
}
} // namespace

QPlainTextEdit* LimitarAColumna(QPlainTextEdit* editor, int bytes)
{
    if (bytes <= 0)
        return editor;
    // A second call keeps the single limit object and only lowers its byte count; a larger count
    // than the current one is ignored.
    if (TLimiteMemo* limite = LimiteDe(editor)) {
        if (bytes < limite->Bytes())
            limite->SetBytes(bytes);
    } else {
        new TLimiteMemo(editor, bytes);
    }
    return editor;
}

QString NombreDeCampo(const QWidget* editor)
{
    // The first label in the editor's window whose buddy is this editor wins; without one, the
    // accessible name is used, and failing both, the object name.
    if (const QWidget* ventana = editor->window())
        for (const QLabel* l : ventana->findChildren<QLabel*>())
            if (l->buddy() == editor && !l->text().isEmpty())
                return NombreDeEtiqueta(l->text());
    if (!editor->accessibleName().isEmpty())
        return NombreAccesible(editor->accessibleName());
    return editor->objectName();
}

bool PonerTextoElegido(QLineEdit* editor, const QString& texto, TDialogos& dialogos)
{
    if (Rechazar(RazonTextoNoCabe(NombreDeCampo(editor), texto, editor->maxLength()), dialogos))
        return false;
    editor->setText(texto);
    return true;
}

bool PonerTextoElegido(QPlainTextEdit* editor, const QString& texto, TDialogos& dialogos)
{
    const TLimiteMemo* limite = LimiteDe(editor);
    // A memo without a limit object takes any text; otherwise the text is measured in bytes
    // against the limit's count.
    if (limite &&
        Rechazar(RazonTextoNoCabeEnBytes(NombreDeCampo(editor), texto, limite->Bytes()), dialogos))
        return false;
    editor->setPlainText(texto);
    return true;
}
