/*
 * Gives controls accessible names taken from the text of their labels, group boxes and buttons,
 * and installs one application-wide event filter that does this as each label, group box, button
 * or dialog is shown. Nombrar writes a name only when the control has none, or still has the one
 * last written here, which is recorded in a dynamic property. A name set by the window itself is
 * therefore kept, while a name taken from a label follows later changes to the text.
 * NombrarPorEtiquetas walks a whole dialog, so labels on pages not yet shown are named as well.
 */
#include "NombresAccesibles.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QTextDocumentFragment>

namespace {

// The name last given from a label, so that a name set by the window is never replaced.
const char* const kNombreDeEtiqueta = "_zelNombreDeEtiqueta";

// Without accelerator marks ("&&" stays one '&') and spaces around.
QString SinMarcas(const QString& texto)
{
    // Traced: "&Fecha && hora: " gives "Fecha & hora:", because each single '&' is dropped and
    // each pair leaves one.
    QString r;
    r.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        if (texto[i] == QLatin1Char('&')) {
            // A '&' followed by a second '&' appends that second one and skips past it; a lone
            // '&', including one at the end, adds nothing.
            if (i + 1 < texto.size() && texto[i + 1] == QLatin1Char('&'))
                r += texto[++i];
            continue;
        }
        r += texto[i];
    }
    return r.trimmed();
}

void Nombrar(QWidget* control, const QString& nombre)
{
    if (!control)
        return;
    const QString actual = control->accessibleName();
    // A non-empty name that differs from the recorded one was set elsewhere and is left alone.
    if (!actual.isEmpty() && actual != control->property(kNombreDeEtiqueta).toString())
        return;
    // The property is recorded even when the name is unchanged, so that a later text change still
    // counts as replacing a name given here.
    control->setProperty(kNombreDeEtiqueta, nombre);
    if (actual != nombre)
        control->setAccessibleName(nombre);
}

// The control that gets the focus for a buddy that takes none itself (a grid's view).
QWidget* ControlEnfocable(QWidget* w)
{
    // A focus proxy is the control that actually takes the focus, so it gets the name as well.
    if (w->focusProxy())
        return w->focusProxy();
    // A buddy that takes the focus itself needs no second control; Nombrar ignores the nullptr.
    if (w->focusPolicy() != Qt::NoFocus)
        return nullptr;
    // findChildren searches recursively, so this is the first focusable descendant in that order,
    // skipping any that is a separate window.
    for (QWidget* hijo : w->findChildren<QWidget*>())
        if (hijo->focusPolicy() != Qt::NoFocus && !hijo->isWindow())
            return hijo;
    return nullptr;
}

class TInstaladorNombres : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        // Reacts only to Show and always returns false, so every event still reaches its target.
        if (evento->type() != QEvent::Show)
            return false;
        if (auto* etiqueta = qobject_cast<QLabel*>(objeto))
            NombrarPorEtiqueta(etiqueta);
        else if (qobject_cast<QGroupBox*>(objeto) || qobject_cast<QAbstractButton*>(objeto))
            NombrarPorTexto(static_cast<QWidget*>(objeto));
        else if (auto* dialogo = qobject_cast<QDialog*>(objeto))
            // Also the labels of pages not shown yet (another tab).
            NombrarPorEtiquetas(dialogo);
        return false;
    }
};

} // namespace

QString NombreAccesible(const QString& texto)
{
    QString r = texto.trimmed();
    // Traced: "  Fecha: : " gives "Fecha", because every trailing colon is removed along with the
    // spaces before it.
    while (r.endsWith(QLatin1Char(':')))
        r = r.chopped(1).trimmed();
    return r;
}

QString NombreDeEtiqueta(const QString& texto)
{
    return NombreAccesible(SinMarcas(texto));
}

void NombrarPorEtiqueta(QLabel* etiqueta)
{
    QWidget* buddy = etiqueta ? etiqueta->buddy() : nullptr;
    if (!buddy)
        return;
    // AutoText counts as rich when Qt::mightBeRichText guesses HTML.
    const bool rico =
        etiqueta->textFormat() == Qt::RichText ||
        (etiqueta->textFormat() == Qt::AutoText && Qt::mightBeRichText(etiqueta->text()));
    // Rich text is converted from HTML to plain text with runs of whitespace collapsed;
    // accelerator marks are not stripped on this branch.
    const QString nombre =
        rico ? NombreAccesible(
                   QTextDocumentFragment::fromHtml(etiqueta->text()).toPlainText().simplified())
             : NombreDeEtiqueta(etiqueta->text());
    if (nombre.isEmpty())
        return;
    Nombrar(buddy, nombre);
    // The focus target gets the same name; when there is none, Nombrar receives nullptr and
    // returns.
    Nombrar(ControlEnfocable(buddy), nombre);
}

void NombrarPorTexto(QWidget* control)
{
    QString texto;
    if (auto* grupo = qobject_cast<QGroupBox*>(control))
        texto = grupo->title();
    else if (auto* boton = qobject_cast<QAbstractButton*>(control))
        texto = boton->text();
    else
        return;
    // Qt reads the text as it stands: only one with a final colon needs a name, and a name given
    // before follows the text.
    const QString leido = SinMarcas(texto);
    const QString nombre = NombreAccesible(leido);
    // True when the current name is the one last written here.
    const bool dado = !control->accessibleName().isEmpty() &&
                      control->accessibleName() == control->property(kNombreDeEtiqueta).toString();
    // "Fade:" reads as "Fade:" and gives the name "Fade", which differs from the text, so the
    // control is named. "Guardar" is left to Qt unless a name was written here before, in which
    // case the name follows the new text.
    if (!nombre.isEmpty() && (dado || nombre != leido))
        Nombrar(control, nombre);
}

void NombrarPorEtiquetas(QWidget* raiz)
{
    if (!raiz)
        return;
    // Labels are handled before group boxes and buttons.
    for (QLabel* etiqueta : raiz->findChildren<QLabel*>())
        NombrarPorEtiqueta(etiqueta);
    for (QWidget* control : raiz->findChildren<QWidget*>())
        if (qobject_cast<QGroupBox*>(control) || qobject_cast<QAbstractButton*>(control))
            NombrarPorTexto(control);
}

void InstalarNombresAccesibles()
{
    // The QPointer becomes null if the filter is destroyed along with qApp, which allows a later
    // call to install it again. Calls made before the application exists do nothing.
    static QPointer<TInstaladorNombres> instalado;
    if (instalado || !qApp)
        return;
    instalado = new TInstaladorNombres(qApp);
    qApp->installEventFilter(instalado);
}
