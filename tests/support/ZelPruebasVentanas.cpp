/*
 * Helpers that drive and inspect Qt windows in GUI tests. They find controls by object name, click
 * and type through QTest, and answer modal windows and pop-up menus. While the call that opened
 * the window is blocked in its own event loop, a 5 ms timer inspects the window from inside that
 * loop. Other helpers reset global state between tests, read grid rows and button strips as text,
 * and list screen-size and accessibility faults. Failures go through gtest's non-fatal checks
 * where possible, so one bad window does not hide the rest.
 */
#include "ZelPruebasVentanas.h"

#include "BaseVariables.h"
#include "TamanoDeLetra.h"
#include "tsmAccesoDesarrollador.h"
#include "tsmDebugUtils.h"
#include "tsmRegistro.h"
#include "tsmUtils.h"
#include "tsmUtilsProgress.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>

// Matches the root itself when its own name fits, otherwise the first descendant of that name at
// any depth. QMetaObject::cast accepts subclasses too. Each miss throws EControlNoEncontrado with
// the window's class and name in the message.
QWidget* BuscarControl(QWidget* raiz, const QString& nombre, const QMetaObject& clase)
{
    const QString ventana = raiz ? QString::fromLatin1(raiz->metaObject()->className()) +
                                       QStringLiteral(" \"") + raiz->objectName() + QLatin1Char('"')
                                 : QStringLiteral("(ninguna)");
    if (!raiz)
        throw EControlNoEncontrado("No hay ventana donde buscar \"" + nombre.toStdString() + "\"");
    QWidget* w = raiz->objectName() == nombre ? raiz : raiz->findChild<QWidget*>(nombre);
    if (!w)
        throw EControlNoEncontrado("No se encontró el control \"" + nombre.toStdString() +
                                   "\" en " + ventana.toStdString());
    if (!clase.cast(w))
        throw EControlNoEncontrado("El control \"" + nombre.toStdString() + "\" de " +
                                   ventana.toStdString() + " es " + w->metaObject()->className() +
                                   ", no " + clase.className());
    return w;
}

void Clic(QAbstractButton* boton)
{
    // Only a null button is fatal; a hidden or disabled one is reported but still clicked.
    ASSERT_NE(boton, nullptr);
    EXPECT_TRUE(boton->isVisible()) << boton->objectName().toStdString() << " no está visible";
    EXPECT_TRUE(boton->isEnabled()) << boton->objectName().toStdString() << " no está habilitado";
    // Clicks the centre of the button so the press lands inside it whatever its size.
    QTest::mouseClick(boton, Qt::LeftButton, {}, boton->rect().center());
}

void Clic(QWidget* raiz, const QString& nombreBoton)
{
    Clic(Control<QAbstractButton>(raiz, nombreBoton));
}

void DobleClic(QWidget* control, const QPoint& posicion)
{
    QTest::mouseDClick(control, Qt::LeftButton, {}, posicion);
}

void Escribir(QWidget* editor, const QString& texto)
{
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    // Only the three text editors are cleared; any other widget gets the keys added to what it
    // already holds.
    if (auto* e = qobject_cast<QLineEdit*>(editor))
        e->clear();
    else if (auto* t = qobject_cast<QPlainTextEdit*>(editor))
        t->clear();
    else if (auto* t2 = qobject_cast<QTextEdit*>(editor))
        t2->clear();
    QTest::keyClicks(editor, texto);
}

void Escribir(QWidget* raiz, const QString& nombreEditor, const QString& texto)
{
    Escribir(Control<QWidget>(raiz, nombreEditor), texto);
}

bool EsperarHasta(const std::function<bool()>& condicion, int limiteMs)
{
    // qWaitFor keeps processing events between checks and returns false if the limit passes first.
    return QTest::qWaitFor(condicion, limiteMs);
}

// `abrir` is expected to block in a modal loop, so the timer ticks run inside it. The first new
// modal window gets `accion` exactly once. For example, with limiteMs 2000 and a dialog showing at
// 30 ms, `accion` runs at about 30 ms; if it leaves the dialog open, the tick after 2000 ms
// rejects or closes it and a failure is reported.
int ConModal(const std::function<int()>& abrir, const std::function<void(QWidget*)>& accion,
             int limiteMs)
{
    const QDeadlineTimer limite(limiteMs);
    // The modal window already open (the one whose step runs this) is not the one awaited, however
    // long the new one takes to show.
    const QPointer<QWidget> previa = QApplication::activeModalWidget();
    const auto nueva = [&previa]() -> QWidget* {
        QWidget* modal = QApplication::activeModalWidget();
        return modal == previa ? nullptr : modal;
    };
    QPointer<QWidget> atendida; // null again once the window is freed
    bool aparecio = false;
    QString clase;
    bool vencido = false;
    QTimer vigia;
    vigia.setInterval(5);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        QWidget* modal = nueva();
        // Returning here skips the deadline check in the tick that handled the window.
        if (modal && !aparecio) {
            aparecio = true;
            atendida = modal;
            clase = QString::fromLatin1(modal->metaObject()->className());
            accion(modal);
            return;
        }
        if (!limite.hasExpired())
            return;
        // The deadline passed: close whatever modal window it opened is left so that `abrir`
        // returns.
        vencido = true;
        // A QDialog is finished as Rejected so its exec() returns; any other modal widget is just
        // closed.
        if (auto* d = qobject_cast<QDialog*>(nueva()))
            d->done(QDialog::Rejected);
        else if (QWidget* w = nueva())
            w->close();
    });
    vigia.start();
    // The value is returned even when the deadline closed the window, alongside the reported
    // failure.
    const int resultado = abrir();
    vigia.stop();
    if (!aparecio)
        ADD_FAILURE() << "No aparecio ninguna ventana modal en " << limiteMs << " ms";
    else if (vencido)
        ADD_FAILURE() << "La ventana modal " << clase.toStdString() << " seguía abierta tras "
                      << limiteMs << " ms; se cerró";
    return resultado;
}

// Answers a sequence of modal windows, one step per new window, in order. Each step's class name
// is checked before its action runs. For example, with two steps and a third window appearing,
// that window is rejected and reported as unexpected.
void ConModales(const std::function<void()>& abrir, std::vector<TPaso> pasos, int limiteMs)
{
    const QDeadlineTimer limite(limiteMs);
    // The modal window already open (the one whose step runs this) is none of the steps.
    const QPointer<QWidget> previa = QApplication::activeModalWidget();
    QPointer<QWidget> ultima;
    size_t siguiente = 0;
    bool pendiente = false;
    QTimer vigia;
    vigia.setInterval(5);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal == previa)
            modal = nullptr;
        // Past the deadline every tick rejects whatever dialog is up, until `abrir` returns.
        if (limite.hasExpired()) {
            if (auto* d = qobject_cast<QDialog*>(modal))
                d->done(QDialog::Rejected);
            return;
        }
        // `pendiente` blocks a new step until the last one's action has run. Because `ultima` is a
        // QPointer, a freed window whose address is reused by a new one is not taken for the old
        // one.
        if (!modal || pendiente || (modal == ultima && ultima))
            return;
        ultima = modal;
        if (siguiente >= pasos.size()) {
            ADD_FAILURE() << "Ventana modal no esperada: " << modal->metaObject()->className();
            if (auto* d = qobject_cast<QDialog*>(modal))
                d->done(QDialog::Rejected);
            return;
        }
        const TPaso paso = pasos[siguiente++];
        EXPECT_EQ(QString::fromLatin1(modal->metaObject()->className()), paso.clase);
        pendiente = true;
        // The action runs from the event loop instead of inside the timer tick. With `modal` as
        // the context, the call is dropped if the window is destroyed first.
        QTimer::singleShot(0, modal, [&, modal, paso] {
            pendiente = false;
            paso.accion(modal);
        });
    });
    vigia.start();
    abrir();
    vigia.stop();
    EXPECT_FALSE(limite.hasExpired()) << "Se venció el tiempo de las ventanas modales";
    EXPECT_EQ(siguiente, pasos.size()) << "Quedaron pasos sin ventana";
}

void LimpiarVentanasDePrueba()
{
    // A progress window left by the test is taken down before the windows are hidden.
    if (ProgressActual())
        QuitarProgress(0);
    // The test owns its windows; what it left shown is hidden so the next test starts clean.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            w->hide();
    // The saved visual settings, developer code and debug mode are reset so no test inherits them.
    TRegistro(ObtenerLlaveConfVisual()).BorrarLlave();
    GuardarCodigoDesarrollador(QString());
    SetDebugMode(false);
    // A test that changed the program's letters leaves the next one at the default size.
    if (TamanoDeLetraPrograma() != 10)
        AsignarTamanoDeLetraPrograma(10);
}

void EmpezarPruebaDeVentanas()
{
    // Every window test runs with the same user name and with debug mode off.
    UsuarioActual = QStringLiteral("Usuario de pruebas");
    SetDebugMode(false);
}

void ZelVentanasTest::SetUp()
{
    TPruebaVentanas::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    // The program's global connection points at the test's connection while windows run;
    // DespuesDeLasVentanas clears it again.
    ConeccionGlobal = Coneccion();
}

void ZelVentanasTest::DespuesDeLasVentanas()
{
    ConeccionGlobal = nullptr;
}

void MostrarVentana(QWidget* ventana)
{
    ASSERT_NE(ventana, nullptr);
    ventana->show();
    ventana->activateWindow();
    // Waits up to 5 s for the window to become active; a timeout is a non-fatal failure.
    EXPECT_TRUE(QTest::qWaitForWindowActive(ventana, 5000))
        << ventana->metaObject()->className() << " no se mostró";
}

void GirarRueda(QAbstractItemView* vista, int delta)
{
    const QPointF p(10, 10);
    // The angle delta goes in the vertical component; -120 is one notch towards the user, meaning
    // down.
    QWheelEvent e(p, vista->viewport()->mapToGlobal(p), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(vista->viewport(), &e);
}

void ComprobarRuedaDeTresFilas(QAbstractItemView* vista)
{
    // The checks expect one row per notch, stopping at the edges: row 0, down one to 1, down two
    // to 2 (not 3, past the last row), up one to 1.
    ASSERT_EQ(vista->model()->rowCount(), 3);
    vista->setCurrentIndex(vista->model()->index(0, 0));
    GirarRueda(vista, -120);
    EXPECT_EQ(vista->currentIndex().row(), 1);
    GirarRueda(vista, -240);
    EXPECT_EQ(vista->currentIndex().row(), 2); // no row below the last
    GirarRueda(vista, 120);
    EXPECT_EQ(vista->currentIndex().row(), 1);
}

void ClicEnEncabezado(QTreeView* vista, int columna)
{
    QHeaderView* h = vista->header();
    // Aims 5 px inside the section's left edge, halfway down the header, so the click lands on
    // that column even when the header is scrolled.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->sectionViewportPosition(columna) + 5, h->height() / 2));
}

void CapturarSiSePide(QWidget* ventana, const QString& nombre)
{
    ASSERT_NE(ventana, nullptr);
    // A window of no size gives no picture.
    EXPECT_FALSE(ventana->size().isEmpty()) << nombre.toStdString();
    const QString carpeta = qEnvironmentVariable("ZEL_CAPTURAS");
    if (carpeta.isEmpty())
        return;
    QDir().mkpath(carpeta);
    // What the window left for later (sizes, columns fitted once shown) is painted first.
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    // ".png" is added unless already present, so "pantalla-X" becomes "pantalla-X.png".
    const QString archivo =
        nombre.endsWith(QStringLiteral(".png")) ? nombre : nombre + QStringLiteral(".png");
    EXPECT_TRUE(ventana->grab().save(carpeta + "/" + archivo)) << archivo.toStdString();
}

QStringList TiraDeLaVentana(QWidget* ventana)
{
    QStringList r;
    // Control throws if the window has no "pnlBotones". Spacers appear as "|", and items that are
    // neither a widget nor a spacer are skipped: buttons A and B around a spacer give "A", "|",
    // "B".
    auto* tira = Control<QWidget>(ventana, QStringLiteral("pnlBotones"));
    QLayout* capa = tira->layout();
    for (int i = 0; capa && i < capa->count(); ++i) {
        QLayoutItem* item = capa->itemAt(i);
        if (item->widget())
            r << item->widget()->objectName();
        else if (item->spacerItem())
            r << QStringLiteral("|");
    }
    return r;
}

QStringList FilasMostradas(QAbstractItemView* vista, const QStringList& columnas, int maximo)
{
    QStringList r;
    // A null view or a view without a model gives an empty list.
    const QAbstractItemModel* m = vista ? vista->model() : nullptr;
    if (!m)
        return r;
    // The columns shown, in the order they are shown (or in the order named).
    const auto* arbol = qobject_cast<const QTreeView*>(vista);
    const QHeaderView* encabezado = arbol ? arbol->header() : nullptr;
    QList<int> indices;
    for (int c = 0; c < m->columnCount(); ++c) {
        const QString titulo = m->headerData(c, Qt::Horizontal).toString();
        // With no names given, every column the tree header does not hide is taken (all of them
        // for other views). With names, columns are matched by their header title.
        if (columnas.isEmpty() ? !(encabezado && encabezado->isSectionHidden(c))
                               : columnas.contains(titulo))
            indices << c;
    }
    std::sort(indices.begin(), indices.end(), [&](int a, int b) {
        if (!columnas.isEmpty())
            return columnas.indexOf(m->headerData(a, Qt::Horizontal).toString()) <
                   columnas.indexOf(m->headerData(b, Qt::Horizontal).toString());
        // Without names the columns are ordered by where the tree header places them.
        return encabezado && encabezado->visualIndex(a) < encabezado->visualIndex(b);
    });
    // At most `maximo` rows, each as its cells joined by "|", for example "Song|Artist|3:00".
    for (int f = 0; f < m->rowCount() && f < maximo; ++f) {
        QStringList celdas;
        for (int c : std::as_const(indices))
            celdas << m->index(f, c).data().toString();
        r << celdas.join(u'|');
    }
    return r;
}

void EtiquetasConBuddy(QWidget* ventana)
{
    ASSERT_NE(ventana, nullptr);
    // Only labels whose text holds '&' are checked, since those carry a mnemonic that needs a
    // buddy to take focus.
    for (QLabel* l : ventana->findChildren<QLabel*>())
        if (l->text().contains(u'&')) {
            EXPECT_NE(l->buddy(), nullptr)
                << "La etiqueta " << l->objectName().toStdString() << " (\""
                << l->text().toStdString() << "\") no tiene control asociado";
        }
}

namespace {
// Shown with the window, or on a page of a stack (a tab) that shows when chosen.
bool Alcanzable(QWidget* w, QWidget* ventana)
{
    // Walks up from the widget to the window. Reaching another window means it lives elsewhere,
    // and a hidden ancestor hides it unless that ancestor is a page of a QStackedWidget.
    for (QWidget* p = w; p && p != ventana; p = p->parentWidget()) {
        if (p->isWindow())
            return false;
        if (p->isHidden() && !qobject_cast<QStackedWidget*>(p->parentWidget()))
            return false;
    }
    return true;
}

// Qt's clear button of a line editor (named by Qt).
bool BotonDeBorrarDeQt(QWidget* w)
{
    const auto* b = qobject_cast<QToolButton*>(w);
    // Recognised by the object name Qt gives the clear action.
    return b && b->defaultAction() &&
           b->defaultAction()->objectName() == QLatin1String("_q_qlineeditclearaction");
}

// Part of another control (a spin box's or a combo box's editor, a line editor's clear button, a
// list's header, corner button or cell editor). A button of a line editor's own action (a folder
// to browse) is a control of its own: a screen reader meets it beside the editor.
bool ParteDeOtro(QWidget* w, QWidget* ventana)
{
    // Headers always count as parts. Any spin box, combo box or item view above the widget also
    // makes it one. Under a line editor, only the editor's direct tool buttons other than the
    // clear button stay controls.
    if (qobject_cast<QHeaderView*>(w))
        return true;
    for (QWidget* p = w->parentWidget(); p && p != ventana; p = p->parentWidget())
        if (qobject_cast<QAbstractSpinBox*>(p) || qobject_cast<QComboBox*>(p) ||
            qobject_cast<QAbstractItemView*>(p))
            return true;
        else if (qobject_cast<QLineEdit*>(p) &&
                 (p != w->parentWidget() || !qobject_cast<QToolButton*>(w) || BotonDeBorrarDeQt(w)))
            return true;
    return false;
}

bool TieneLetraOCifra(const QString& texto)
{
    // True on the first letter or digit, so text like "..." or "+" counts as no name.
    for (QChar c : texto)
        if (c.isLetterOrNumber())
            return true;
    return false;
}
} // namespace

QStringList ControlesSinNombreAccesible(QWidget* ventana)
{
    QStringList r;
    if (!ventana)
        return r;
    // Only interactive controls the user can reach, that belong to no other control and have no
    // accessible name, are listed. A button whose text has a letter or digit is skipped because
    // that text serves as its name.
    for (QWidget* w : ventana->findChildren<QWidget*>()) {
        const bool boton = qobject_cast<QAbstractButton*>(w);
        const bool control = boton || qobject_cast<QAbstractItemView*>(w) ||
                             qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w) ||
                             qobject_cast<QAbstractSpinBox*>(w) ||
                             qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w);
        if (!control || !Alcanzable(w, ventana) || ParteDeOtro(w, ventana) ||
            !w->accessibleName().trimmed().isEmpty())
            continue;
        if (boton && TieneLetraOCifra(static_cast<QAbstractButton*>(w)->text()))
            continue;
        // A button made by its editor has no name of its own: the editor's stands for it.
        const QString nombre = w->objectName().isEmpty() && w->parentWidget()
                                   ? w->parentWidget()->objectName() + QStringLiteral("/")
                                   : w->objectName();
        r << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + nombre;
    }
    return r;
}

// The timer starts before `pedir` because opening a menu may block in the menu's own loop. The
// first tick that sees a new menu only remembers it; the next one reads it and closes it with
// Escape. An open menu that was already there is ignored.
TMenuVisto MenuAbiertoPor(const std::function<void()>& pedir, int limiteMs)
{
    TMenuVisto visto;
    bool cerrado = false;
    // A menu already open is not the one asked for.
    const QPointer<QWidget> previo = QApplication::activePopupWidget();
    QPointer<QMenu> abierto;
    QTimer vigia;
    // One tick to see the menu, the next to read it once what it does on showing has run.
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || menu == previo || cerrado)
            return;
        if (menu != abierto) {
            abierto = menu;
            return;
        }
        visto.objeto = menu->objectName();
        visto.posicion = menu->pos();
        // Name and role come from the accessibility layer; `activa` is the name of the entry that
        // reports focus.
        if (QAccessibleInterface* i = QAccessible::queryAccessibleInterface(menu)) {
            visto.nombre = i->text(QAccessible::Name);
            visto.rol = i->role();
            for (int k = 0; k < i->childCount(); ++k)
                if (QAccessibleInterface* entrada = i->child(k);
                    entrada && entrada->state().focused)
                    visto.activa = entrada->text(QAccessible::Name);
        }
        // Invisible actions and separators are left out; texts keep any '&' marks.
        for (QAction* a : menu->actions())
            if (a->isVisible() && !a->isSeparator())
                visto.entradas << a->text();
        cerrado = true;
        QTest::keyClick(menu, Qt::Key_Escape);
    });
    vigia.start(5);
    pedir();
    const bool leido = EsperarHasta([&] { return cerrado; }, limiteMs);
    vigia.stop();
    // With no menu read in time, a menu that was seen is closed so it does not stay open.
    if (!leido) {
        ADD_FAILURE() << "No pop-up menu opened";
        if (abierto)
            abierto->close();
    }
    // Waits for the pop-up to go, so the next step does not start with it still open.
    EsperarHasta([] { return !QApplication::activePopupWidget(); });
    return visto;
}

QStringList NombresConDosPuntos(QWidget* ventana)
{
    QStringList r;
    if (!ventana)
        return r;
    for (QWidget* w : ventana->findChildren<QWidget*>()) {
        // Labels are skipped since their text is expected to end in a colon; the name comes from
        // the accessibility layer, trimmed, or else from the accessibleName property.
        if (qobject_cast<QLabel*>(w) || w->isWindow())
            continue;
        QAccessibleInterface* i = QAccessible::queryAccessibleInterface(w);
        const QString nombre = i ? i->text(QAccessible::Name).trimmed() : w->accessibleName();
        if (nombre.endsWith(QLatin1Char(':')))
            r << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') +
                     w->objectName() + QStringLiteral(": \"") + nombre + QLatin1Char('"');
    }
    return r;
}

// Captures the window if asked, then checks its size against the screen, then, when `nombres` is
// set, checks accessible names. Each fault is one line prefixed with the window's class.
QStringList FallasDePantalla(QWidget* ventana, int alto, bool nombres)
{
    QStringList r;
    const QString clase = QString::fromLatin1(ventana->metaObject()->className());
    CapturarSiSePide(ventana, QStringLiteral("pantalla-") + clase);
    const auto texto = [](const QSize& s) {
        return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
    };
    // A window shown inside the main window takes the main window's room.
    if (ventana->isWindow() && (ventana->width() > kPantallaAncho || ventana->height() > alto))
        r << clase + QStringLiteral(" abre de ") + texto(ventana->size());
    // The minimum is the larger of the hint and the set minimum in each dimension: a 800x500 hint
    // with a 0x600 minimum gives 800x600.
    const QSize minimo = ventana->minimumSizeHint().expandedTo(ventana->minimumSize());
    if (minimo.width() > kPantallaAncho || minimo.height() > alto)
        r << clase + QStringLiteral(" necesita al menos ") + texto(minimo);
    if (!nombres)
        return r;
    for (const QString& c : ControlesSinNombreAccesible(ventana))
        r << clase + QStringLiteral(": ") + c + QStringLiteral(" sin nombre");
    for (const QString& c : NombresConDosPuntos(ventana))
        r << clase + QStringLiteral(": ") + c + QStringLiteral(" termina en dos puntos");
    for (QWidget* c : ventana->findChildren<QWidget*>()) {
        const bool lista = qobject_cast<QAbstractItemView*>(c) && !qobject_cast<QHeaderView*>(c);
        // The drop-down of a combo box is a window of its own, read with the combo.
        if ((!lista && !qobject_cast<QComboBox*>(c)) || c->window() != ventana->window())
            continue;
        if (c->accessibleName().trimmed().isEmpty())
            r << clase + QStringLiteral(": ") + c->objectName() + QStringLiteral(" (") +
                     QString::fromLatin1(c->metaObject()->className()) +
                     QStringLiteral(") sin nombre");
    }
    return r;
}

QStringList FallasDeDialogo(QWidget* dialogo)
{
    // The dialog is shown so sizes and layout are real, checked against the full screen height,
    // then closed.
    MostrarVentana(dialogo);
    QStringList r = FallasDePantalla(dialogo, kPantallaAlto);
    dialogo->close();
    return r;
}

int ContarPixeles(const QImage& imagen, const std::function<bool(const QColor&)>& cuenta,
                  QRect zona)
{
    // A null zone means the whole image; any other zone is clipped to the image. Bounds are
    // inclusive, so a zone of 2x2 at (0,0) tests 4 pixels.
    zona = zona.isNull() ? imagen.rect() : zona.intersected(imagen.rect());
    int n = 0;
    for (int y = zona.top(); y <= zona.bottom(); ++y)
        for (int x = zona.left(); x <= zona.right(); ++x)
            n += cuenta(imagen.pixelColor(x, y));
    return n;
}
