/*
 * Builds buttons that follow QActions and places them in a window's horizontal button strip.
 * LlenarTiraDeBotones keeps three zones in the strip's layout: left-edge buttons, ordinary action
 * buttons before the first closing button, and closing buttons after a stretch at the end. A
 * dynamic property on each button records its zone, so later calls find where to insert.
 * TAccionesLista joins one window and one TListaDatos: it adds an action through the list, then,
 * as its options ask, a menu entry, a link to the list's activation and a strip button.
 */
#include "TiraBotones.h"

#include "BtnPanelBaseFrm.h"
#include "ControlesVentana.h"
#include "ListaDatos.h"
#include "TrabajoVentana.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>

namespace {
QString NombreDeBoton(const QString& nombre, const QAction* accion)
{
    // Without a given name the button is named "btn" plus the action's object name after its first
    // three characters; e.g. actBorrar gives btnBorrar.
    return nombre.isEmpty() ? QStringLiteral("btn") + accion->objectName().mid(3) : nombre;
}

// Marks the strip's closing buttons, before which later actions go, and those at its left edge,
// after which later ones go.
const char* const kCierre = "cierreDeTira";
const char* const kInicio = "inicioDeTira";

// Counts the strip's buttons with that marker; stretches have no widget and are skipped.
int Marcados(QHBoxLayout* capa, const char* marca)
{
    int n = 0;
    for (int i = 0; i < capa->count(); ++i)
        if (QWidget* w = capa->itemAt(i)->widget(); w && w->property(marca).toBool())
            ++n;
    return n;
}

// Where the next action goes: before the first closing button, else at the end.
int PosicionDeAccion(QHBoxLayout* capa)
{
    for (int i = 0; i < capa->count(); ++i)
        if (QWidget* w = capa->itemAt(i)->widget(); w && w->property(kCierre).toBool())
            return i;
    return capa->count();
}
} // namespace

TBotonTira::TBotonTira(QAction* accion, QString nombre, int ancho, bool fijo)
    : accion(accion)
    , nombre(std::move(nombre))
    , ancho(ancho)
    , fijo(fijo)
{}

QPushButton* BotonQueSigueAccion(QWidget* padre, const QString& nombre, QAction* accion, int ancho)
{
    QPushButton* b = BotonDeAccion(padre, nombre, accion, ancho);
    // Each change of the action applies its visibility to the button, so hiding the action hides
    // the button.
    Conectar(accion, &QAction::changed, b, [b, accion] { b->setVisible(accion->isVisible()); });
    return b;
}

QList<QPushButton*> LlenarTiraDeBotones(TFrmBtnPanelBase* ventana,
                                        const QList<TBotonTira>& acciones,
                                        const QList<TBotonTira>& cierre,
                                        const QList<TBotonTira>& alInicio)
{
    QHBoxLayout* capa = ventana->CapaBotones();
    const auto boton = [ventana](const TBotonTira& b) {
        QPushButton* p = BotonQueSigueAccion(ventana->pnlBotones(),
                                             NombreDeBoton(b.nombre, b.accion), b.accion, b.ancho);
        // Fixed buttons take the requested width and a height of 28.
        if (b.fijo)
            p->setFixedSize(b.ancho, 28);
        return p;
    };
    QList<QPushButton*> botones;
    // The strip starts with its own stretch, which pushes the rest to the right end; the left
    // edge gets one more after its first buttons.
    const int antes = Marcados(capa, kInicio);
    for (int i = 0; i < alInicio.size(); ++i) {
        botones << boton(alInicio[i]);
        botones.back()->setProperty(kInicio, true);
        capa->insertWidget(antes + i, botones.back());
    }
    // Only the first call with left-edge buttons adds this stretch; since antes is 0, index
    // alInicio.size() puts it right after them.
    if (antes == 0 && !alInicio.isEmpty())
        capa->insertStretch(int(alInicio.size()));
    for (const TBotonTira& b : acciones) {
        botones << boton(b);
        // The position is looked up again for each button, so each new action lands just before
        // the closing buttons and after earlier actions.
        capa->insertWidget(PosicionDeAccion(capa), botones.back());
    }
    // Each call with closing buttons adds its own stretch before them.
    if (!cierre.isEmpty())
        capa->addStretch();
    for (const TBotonTira& b : cierre) {
        botones << boton(b);
        botones.back()->setProperty(kCierre, true);
        capa->addWidget(botones.back());
    }
    return botones;
}

TAccionesLista::TAccionesLista(TFrmBtnPanelBase* ventana, TListaDatos* lista)
    : m_ventana(ventana)
    , m_lista(lista)
{}

QAction* TAccionesLista::Agregar(const QString& nombre, const QString& caption,
                                 std::function<void()> ejecutar,
                                 const TOpcionesAccionLista& opciones)
{
    // The permission and offer options go to the list; Boton handles the menu, activation and
    // button options.
    QAction* a = m_lista->AgregarAccion(m_ventana, nombre, caption, std::move(ejecutar),
                                        opciones.permitida, opciones.ofrecida);
    Boton(a, opciones);
    return a;
}

QPushButton* TAccionesLista::Boton(QAction* accion, const TOpcionesAccionLista& opciones)
{
    if (opciones.enMenu)
        m_lista->AgregarAlMenu(accion);
    // The list's Activada signal then triggers the action, as Editar does in DeCatalogo.
    if (opciones.alActivar)
        QObject::connect(m_lista, &TListaDatos::Activada, accion, &QAction::trigger);
    if (!opciones.boton)
        return nullptr;
    const TBotonTira boton(accion, opciones.nombreBoton, opciones.ancho);
    // The one button the strip built, either at the left edge or among the actions.
    if (opciones.alInicio)
        return LlenarTiraDeBotones(m_ventana, {}, {}, {boton}).front();
    return LlenarTiraDeBotones(m_ventana, {boton}).front();
}

void TAccionesLista::DeCatalogo(std::function<void()> agregar, std::function<void()> editar,
                                std::function<void()> borrar)
{
    // Agregar, Editar and Borrar in that order, all with default options except Editar, which also
    // runs on activation.
    Agregar(QStringLiteral("actAgregar"), QStringLiteral("&Agregar"), std::move(agregar));
    Agregar(QStringLiteral("actEditar"), QStringLiteral("&Editar"), std::move(editar),
            {.alActivar = true});
    Agregar(QStringLiteral("actBorrar"), QStringLiteral("&Borrar"), std::move(borrar));
}

QAction* TAccionesLista::Cerrar(std::function<void()> cerrar)
{
    TFrmBtnPanelBase* ventana = m_ventana;
    // Without a callback the action closes the window. Its button goes among the closing ones
    // directly, bypassing Boton's menu and activation options.
    QAction* a = m_lista->AgregarAccion(
        m_ventana, QStringLiteral("actCerrar"), QStringLiteral("&Cerrar"),
        cerrar ? std::move(cerrar) : std::function<void()>([ventana] { ventana->close(); }));
    LlenarTiraDeBotones(m_ventana, {}, {a});
    return a;
}
