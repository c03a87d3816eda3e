/*
 * Base dialog of the program's windows. The constructor sets up the shared keyboard aids, a white
 * background, the letter size and two developer shortcuts. Inicializar binds the database
 * connection to the window's own datasets once and then runs FormCreate. View layouts are restored
 * on each programmatic show and saved once per closing through done, under the class key plus each
 * view's name. One window at a time may be hosted inside another widget; it is tracked by
 * gFormaIncrustada and handled through PrepararIncrustada and CerrarIncrustada.
 */
#include "BaseFrm.h"

#include "BaseFrmLogica.h"
#include "BaseVariables.h"
#include "EditorFecha.h"
#include "MenuConTeclado.h"
#include "NombresAccesibles.h"
#include "TVistaConLayout.h"
#include "TamanoDeLetra.h"
#include "TrabajoVentana.h"
#include "TsmDBUtils.h"
#include "TsmDBUtilsActividad.h"
#include "tsmAccesoDesarrollador.h"
#include "tsmDebugUtils.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"
#include "tsmRegistro.h"

#include <QApplication>
#include <QFont>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLayout>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// A guarded pointer, so a hosted window destroyed elsewhere reads as none.
QPointer<TFrmBase> gFormaIncrustada;

// The nearest base window enclosing the control; none when a window of another kind (a developer
// tool opened over it) lies between them.
const TFrmBase* VentanaDe(const QWidget* w)
{
    // The search begins at the parent, and a base window is recognised before the window test, so
    // a top-level base window still counts.
    for (const QObject* o = w ? w->parent() : nullptr; o; o = o->parent()) {
        if (auto* f = qobject_cast<const TFrmBase*>(o))
            return f;
        if (auto* v = qobject_cast<const QWidget*>(o); v && v->isWindow())
            return nullptr;
    }
    return nullptr;
}
} // namespace

TFrmBase::TFrmBase(QWidget* owner)
    : QDialog(owner)
{
    // Every window types dates, names its controls after their labels and opens pop-up menus
    // from the keyboard the same way.
    InstalarTecladoFechas();
    InstalarNombresAccesibles();
    InstalarMenuConTeclado();
    // Closing only hides the window; CerrarIncrustada deletes a hosted one itself.
    setAttribute(Qt::WA_DeleteOnClose, false);
    QPalette paleta = palette();
    paleta.setColor(QPalette::Window, Qt::white);
    setPalette(paleta);
    setAutoFillBackground(true);
    AplicarTamanoDeLetra();

    // Both shortcuts fire only while the focus is in this window or its children.
    auto* menu = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::Key_D), this);
    menu->setContext(Qt::WidgetWithChildrenShortcut);
    Conectar(menu, &QShortcut::activated, this, &TFrmBase::MostrarMenuDesarrollador);
    auto* enfocado = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::Key_F), this);
    enfocado->setContext(Qt::WidgetWithChildrenShortcut);
    Conectar(enfocado, &QShortcut::activated, this, [this] {
        if (IsDebugMode())
            MostrarControlEnfocado();
    });
}

TFrmBase::~TFrmBase() = default;

namespace {
// Controls with letters of their own (bold, a larger title) move by the same points as their
// window; base windows inside move by themselves.
void MoverLetrasPropias(QWidget* padre, int puntos)
{
    // Recurses through the tree but stops at nested base windows, which adjust on their own. A
    // shift of +2 takes a 12-point title to 14, never below 1 point.
    for (QWidget* w : padre->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (qobject_cast<TFrmBase*>(w))
            continue;
        // Only controls given an explicit size are moved; the rest inherit the window's new size.
        if (w->testAttribute(Qt::WA_SetFont) && (w->font().resolveMask() & QFont::SizeResolved)) {
            QFont letra = w->font();
            letra.setPointSize(std::max(1, letra.pointSize() + puntos));
            w->setFont(letra);
        }
        MoverLetrasPropias(w, puntos);
    }
}
} // namespace

void TFrmBase::AplicarTamanoDeLetra()
{
    const int puntos = TamanoDeLetraDeVentana();
    if (puntos == m_tamanoDeLetra)
        return;
    // Only the size is set: the rest of the letters comes from the application.
    QFont letra;
    letra.setPointSize(puntos);
    setFont(letra);
    // On the first application, with no positive size stored, controls keep their designed sizes;
    // later changes move them by the difference.
    if (m_tamanoDeLetra > 0)
        MoverLetrasPropias(this, puntos - m_tamanoDeLetra);
    m_tamanoDeLetra = puntos;
}

TFrmBase* TFrmBase::FormaIncrustada()
{
    return gFormaIncrustada.data();
}

// True when nothing is hosted, or when the hosted window closed and was deleted; false when it
// refused, leaving it hosted. A failure inside close still releases and deletes it before the
// exception goes on.
bool TFrmBase::CerrarIncrustada()
{
    TFrmBase* anterior = gFormaIncrustada.data();
    if (!anterior)
        return true;
    bool cerrada = false;
    try {
        cerrada = anterior->close();
    } catch (...) {
        // A window that fails while closing is let go all the same.
        gFormaIncrustada.clear();
        delete anterior;
        throw;
    }
    // A window that refuses to close (its work still runs) stays hosted and alive.
    if (!cerrada)
        return false;
    gFormaIncrustada.clear();
    delete anterior;
    return true;
}

void TFrmBase::PrepararIncrustada(QWidget* anfitrion)
{
    setWindowFlags(Qt::Widget);
    setParent(anfitrion);
    if (anfitrion) {
        // A host without a layout gets a margin-free vertical one, so the window fills it.
        QLayout* capa = anfitrion->layout();
        if (!capa) {
            capa = new QVBoxLayout(anfitrion);
            capa->setContentsMargins(0, 0, 0, 0);
        }
        capa->addWidget(this);
    }
    gFormaIncrustada = this;
}

void TFrmBase::Inicializar()
{
    // Runs once per object: the global connection is taken, PrepararConeccion may adjust it, the
    // datasets receive it, and only then does FormCreate run with them bound.
    if (m_inicializada)
        return;
    m_inicializada = true;
    m_vistasRestablecidas = false;
    m_coneccion = ConeccionGlobal;
    PrepararConeccion();
    AssignConnections();
    FormCreate();
}

void TFrmBase::AsignarConeccion(TZConnection* coneccion)
{
    m_coneccion = coneccion;
    AssignConnections();
}

void TFrmBase::AssignConnections()
{
    AsignarConeccionADatasets(m_coneccion, this, [](const QObject* o) {
        return qobject_cast<const TFrmBase*>(o) != nullptr; // an embedded window has its own
    });
}

// ----- Layouts -------------------------------------------------------------------------------

QList<std::pair<TVistaConLayout*, QWidget*>> TFrmBase::Vistas(QWidget* componente) const
{
    QList<std::pair<TVistaConLayout*, QWidget*>> vistas;
    if (!componente)
        return vistas;
    // Searches the whole subtree plus the component itself. Only views whose nearest base window
    // is this one are kept, so views of nested windows or of tool windows over it are left to
    // those.
    QList<QWidget*> controles = componente->findChildren<QWidget*>();
    if (componente != this)
        controles.prepend(componente);
    for (QWidget* w : controles) {
        auto* vista = dynamic_cast<TVistaConLayout*>(w);
        if (vista && VentanaDe(w) == this)
            vistas.append({vista, w});
    }
    return vistas;
}

void TFrmBase::ObtenerNombreDeVista(TVistaConLayout* vista, QWidget* control, QString& nombre)
{
    nombre = ::ObtenerNombreDeVista(ContenedoresDe(control, this), vista->NombreVista());
}

QString TFrmBase::ObtenerLlaveConfVisual() const
{
    return ObtenerLlaveConfVisualDeClase(QString::fromLatin1(metaObject()->className()));
}

void TFrmBase::RestaurarConfiguracionDeVistas(QWidget* componente)
{
    if (!PermitirConfiguracionDeVistas())
        return;
    for (const auto& [vista, control] : Vistas(componente)) {
        if (!PersistirVista(vista))
            continue;
        QString nombre;
        ObtenerNombreDeVista(vista, control, nombre);
        // The key is the class key, a backslash and the view name built from its containers.
        vista->RestaurarLayout(ObtenerLlaveConfVisual() + QLatin1Char('\\') + nombre);
    }
}

void TFrmBase::GuardarConfiguracionDeVistas(QWidget* control)
{
    // After a reset nothing is saved again for this object, since Inicializar clears the flag only
    // on its single run.
    if (!PermitirConfiguracionDeVistas() || m_vistasRestablecidas)
        return;
    for (const auto& [vista, w] : Vistas(control)) {
        if (!PersistirVista(vista))
            continue;
        QString nombre;
        ObtenerNombreDeVista(vista, w, nombre);
        vista->GuardarLayout(ObtenerLlaveConfVisual() + QLatin1Char('\\') + nombre);
    }
}

void TFrmBase::BorrarConfiguracionDeVistas(QWidget* componente)
{
    // Every view is reset, persisted or not, and its stored key removed; resetting the whole
    // window then applies restoration again.
    for (const auto& [vista, control] : Vistas(componente)) {
        QString nombre;
        ObtenerNombreDeVista(vista, control, nombre);
        vista->RestablecerLayout(ObtenerLlaveConfVisual() + QLatin1Char('\\') + nombre);
        BorrarConfiguracionDeVista(nombre);
    }
    m_vistasRestablecidas = true;
    if (componente == this)
        RestaurarConfiguracionDeVistas(this);
}

void TFrmBase::BorrarConfiguracionDeVista(const QString& nombreVista)
{
    TRegistro registro(ObtenerLlaveConfVisual() + QLatin1Char('\\') + nombreVista);
    if (registro.ExisteLlave())
        registro.BorrarLlave();
}

void TFrmBase::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Shows coming from the window system, such as restoring a minimized window, neither restore
    // layouts nor rearm saving.
    if (event->spontaneous())
        return;
    m_guardadaAlCerrar = false;
    RestaurarConfiguracionDeVistas(this);
}

void TFrmBase::keyPressEvent(QKeyEvent* event)
{
    const auto modificadores = event->modifiers() & ~Qt::KeypadModifier;
    if (modificadores == Qt::NoModifier) {
        if (event->key() == Qt::Key_Escape) {
            // An ignored Escape travels on to the parent, as when the window is hosted.
            if (CerrarConEscape())
                reject();
            else
                event->ignore();
            return;
        }
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            // Enter presses the focused push button of this window, else the first visible,
            // enabled default one; with neither, the key is passed on.
            if (auto* enfocado = qobject_cast<QPushButton*>(QApplication::focusWidget())) {
                if (isAncestorOf(enfocado)) {
                    enfocado->click();
                    return;
                }
            }
            for (QPushButton* b : findChildren<QPushButton*>()) {
                if (b->isDefault() && b->isVisible() && b->isEnabled()) {
                    b->click();
                    return;
                }
            }
            event->ignore();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void TFrmBase::setVisible(bool visible)
{
    // Only a button marked default answers Enter: no first button is made default on showing.
    if (visible)
        for (QPushButton* b : findChildren<QPushButton*>())
            if (!b->isDefault())
                b->setAutoDefault(false);
    QDialog::setVisible(visible);
}

void TFrmBase::done(int resultado)
{
    // Layouts are saved once per show, because reject and other routes may reach done again before
    // the next showEvent rearms the flag.
    if (!m_guardadaAlCerrar) {
        m_guardadaAlCerrar = true;
        GuardarConfiguracionDeVistas(this);
    }
    QDialog::done(resultado);
}

void TFrmBase::reject()
{
    // Escape and closing thus save layouts too.
    done(mrCancel);
}

// ----- Developer aids --------------------------------------------------------------------------

void TFrmBase::MostrarMenuDesarrollador()
{
    // Needs both the window's permission and the developer access check.
    if (!PermitirMenuDesarrollador() || !PermitirAccesoDesarrollador(Dialogos()))
        return;
    if (ShowDebugForm(this) == 10)
        BorrarConfiguracionDeVistas(this);
}

void TFrmBase::MostrarControlEnfocado()
{
    QWidget* w = QApplication::focusWidget();
    if (!w)
        return;
    MostrarInformacion(QStringLiteral("Focused control: ") + w->objectName() + QLatin1Char('(') +
                       QString::fromLatin1(w->metaObject()->className()) + QStringLiteral(") "));
}

// ----- Activity log ----------------------------------------------------------------------------

void TFrmBase::RegistrarActividad(const QString& accion, const QString& usuario, int idObjeto,
                                  const QString& objeto, TZConnection* coneccion)
{
    ::RegistrarActividad(coneccion, accion, usuario, idObjeto, objeto);
}
