#include "NombresAccesibles.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QTextDocumentFragment>

namespace {

// The name last given from a label, so that a name set by the window is never replaced.
const char* const kNombreDeEtiqueta = "_zelNombreDeEtiqueta";

void Nombrar(QWidget* control, const QString& nombre)
{
    if (!control)
        return;
    const QString actual = control->accessibleName();
    if (!actual.isEmpty() && actual != control->property(kNombreDeEtiqueta).toString())
        return;
    control->setProperty(kNombreDeEtiqueta, nombre);
    if (actual != nombre)
        control->setAccessibleName(nombre);
}

// The control that gets the focus for a buddy that takes none itself (a grid's view).
QWidget* ControlEnfocable(QWidget* w)
{
    if (w->focusProxy())
        return w->focusProxy();
    if (w->focusPolicy() != Qt::NoFocus)
        return nullptr;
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
        if (evento->type() != QEvent::Show)
            return false;
        if (auto* etiqueta = qobject_cast<QLabel*>(objeto))
            NombrarPorEtiqueta(etiqueta);
        else if (auto* dialogo = qobject_cast<QDialog*>(objeto))
            // Also the labels of pages not shown yet (another tab).
            NombrarPorEtiquetas(dialogo);
        return false;
    }
};

} // namespace

QString NombreDeEtiqueta(const QString& texto)
{
    QString r;
    r.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        if (texto[i] == QLatin1Char('&')) {
            if (i + 1 < texto.size() && texto[i + 1] == QLatin1Char('&'))
                r += texto[++i];
            continue;
        }
        r += texto[i];
    }
    return r.trimmed();
}

void NombrarPorEtiqueta(QLabel* etiqueta)
{
    QWidget* buddy = etiqueta ? etiqueta->buddy() : nullptr;
    if (!buddy)
        return;
    const bool rico =
        etiqueta->textFormat() == Qt::RichText ||
        (etiqueta->textFormat() == Qt::AutoText && Qt::mightBeRichText(etiqueta->text()));
    const QString nombre =
        rico ? QTextDocumentFragment::fromHtml(etiqueta->text()).toPlainText().simplified()
             : NombreDeEtiqueta(etiqueta->text());
    if (nombre.isEmpty())
        return;
    Nombrar(buddy, nombre);
    Nombrar(ControlEnfocable(buddy), nombre);
}

void NombrarPorEtiquetas(QWidget* raiz)
{
    if (!raiz)
        return;
    for (QLabel* etiqueta : raiz->findChildren<QLabel*>())
        NombrarPorEtiqueta(etiqueta);
}

void InstalarNombresAccesibles()
{
    static QPointer<TInstaladorNombres> instalado;
    if (instalado || !qApp)
        return;
    instalado = new TInstaladorNombres(qApp);
    qApp->installEventFilter(instalado);
}
