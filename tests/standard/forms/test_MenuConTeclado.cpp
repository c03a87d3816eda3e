#include "BaseFrm.h"
#include "MenuConTeclado.h"
#include "ZelPruebasVentanas.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A window with a list of twenty rows (its menu opened modally where it is asked for, the way the
// list shell opens it) and a text editor (its menu shown without waiting); neither menu is named.
class MenuConTecladoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto* capa = new QVBoxLayout(&ventana);
        lista = new QTreeView(&ventana);
        lista->setObjectName(QStringLiteral("tvCanciones"));
        lista->setAccessibleName(QStringLiteral("Canciones"));
        auto* modelo = new QStandardItemModel(20, 1, lista);
        for (int i = 0; i < 20; ++i)
            modelo->setItem(i, new QStandardItem(QStringLiteral("Canción %1").arg(i)));
        lista->setModel(modelo);
        lista->setContextMenuPolicy(Qt::CustomContextMenu);
        menuLista = new QMenu(lista);
        menuLista->addAction(QStringLiteral("Reproducir"))->setEnabled(false);
        menuLista->addAction(QStringLiteral("Editar"));
        menuLista->addAction(QStringLiteral("Borrar"));
        QObject::connect(lista, &QWidget::customContextMenuRequested, lista, [this](QPoint p) {
            pedidoEn = p;
            menuLista->exec(lista->viewport()->mapToGlobal(p));
        });
        editor = new QPlainTextEdit(&ventana);
        editor->setObjectName(QStringLiteral("memNotas"));
        editor->setAccessibleName(QStringLiteral("Notas"));
        editor->setContextMenuPolicy(Qt::CustomContextMenu);
        menuEditor = new QMenu(editor);
        menuEditor->addAction(QStringLiteral("%FECHA%"));
        QObject::connect(editor, &QWidget::customContextMenuRequested, editor,
                         [this](QPoint p) { menuEditor->popup(editor->mapToGlobal(p)); });
        capa->addWidget(lista);
        capa->addWidget(editor);
        ventana.resize(400, 300);
        MostrarVentana(&ventana);
    }
    void TearDown() override
    {
        ventana.hide();
        LimpiarVentanasDePrueba();
    }

    void Enfocar(QWidget* w)
    {
        w->setFocus();
        ASSERT_TRUE(EsperarHasta([w] { return QApplication::focusWidget() == w; }));
    }

    TFrmBase ventana;
    QTreeView* lista = nullptr;
    QMenu* menuLista = nullptr;
    QPlainTextEdit* editor = nullptr;
    QMenu* menuEditor = nullptr;
    QPoint pedidoEn;
};

// How each way of asking reaches the window.
struct TPedido
{
    const char* como;
    std::function<void(QWindow*, QWidget*)> pedir;
};

const TPedido kPedidos[] = {
    {"Shift+F10 por la ventana",
     [](QWindow* v, QWidget*) { QTest::keyClick(v, Qt::Key_F10, Qt::ShiftModifier); }},
    {"tecla Menú por la ventana", [](QWindow* v, QWidget*) { QTest::keyClick(v, Qt::Key_Menu); }},
    // What X sends for the Menu key: a keyboard request to the window, which passes it on to the
    // focused control.
    {"pedido de X",
     [](QWindow* v, QWidget*) {
         QContextMenuEvent pedido(QContextMenuEvent::Keyboard, QPoint(2, 2),
                                  v->mapToGlobal(QPoint(2, 2)));
         QCoreApplication::sendEvent(v, &pedido);
     }},
    {"Shift+F10 al control",
     [](QWindow*, QWidget* c) { QTest::keyClick(c, Qt::Key_F10, Qt::ShiftModifier); }},
    {"pedido del teclado al control",
     [](QWindow*, QWidget* c) {
         QContextMenuEvent pedido(QContextMenuEvent::Keyboard, QPoint(2, 2),
                                  c->mapToGlobal(QPoint(2, 2)));
         QCoreApplication::sendEvent(c, &pedido);
     }},
};

} // namespace

// Every way opens the list's menu at its current row (brought into view), in the viewport's
// coordinates as a right click gives them; the menu is named after the list and opens on its
// first entry that can be chosen, where a screen reader finds it.
TEST_F(MenuConTecladoTest, ListaAbreSuMenuEnLaFilaActual)
{
    Enfocar(lista);
    lista->setCurrentIndex(lista->model()->index(15, 0));
    lista->scrollToTop();
    for (const TPedido& p : kPedidos) {
        pedidoEn = {};
        const TMenuVisto menu = MenuAbiertoPor([&] { p.pedir(ventana.windowHandle(), lista); });
        const QRect fila = lista->visualRect(lista->currentIndex());
        EXPECT_TRUE(lista->viewport()->rect().contains(fila)) << p.como;
        EXPECT_EQ(pedidoEn, fila.center()) << p.como;
        EXPECT_EQ(menu.posicion, lista->viewport()->mapToGlobal(fila.center())) << p.como;
        EXPECT_EQ(menu.nombre, "Canciones") << p.como;
        EXPECT_EQ(menu.rol, QAccessible::PopupMenu) << p.como;
        EXPECT_EQ(menu.activa, "Editar") << p.como;
        EXPECT_EQ(QApplication::focusWidget(), lista) << p.como;
    }
    // A name of the menu's own is kept; a right click opens it on no entry, as a mouse does.
    menuLista->setAccessibleName(QStringLiteral("Acciones de la canción"));
    EXPECT_EQ(MenuAbiertoPor([&] { QTest::keyClick(lista, Qt::Key_Menu); }).nombre,
              "Acciones de la canción");
    const QPoint clic = lista->visualRect(lista->model()->index(1, 0)).center();
    const TMenuVisto raton = MenuAbiertoPor([&] {
        QContextMenuEvent pedido(QContextMenuEvent::Mouse, clic,
                                 lista->viewport()->mapToGlobal(clic));
        QCoreApplication::sendEvent(lista->viewport(), &pedido);
    });
    EXPECT_EQ(raton.posicion, lista->viewport()->mapToGlobal(clic));
    EXPECT_EQ(raton.activa, "");
}

// An editor's menu opens from the keyboard too, named after the editor, on its first entry.
TEST_F(MenuConTecladoTest, EditorAbreSuMenuConTeclado)
{
    Enfocar(editor);
    for (const TPedido& p : kPedidos) {
        const TMenuVisto menu = MenuAbiertoPor([&] { p.pedir(ventana.windowHandle(), editor); });
        EXPECT_EQ(menu.nombre, "Notas") << p.como;
        EXPECT_EQ(menu.activa, "%FECHA%") << p.como;
        EXPECT_EQ(QApplication::focusWidget(), editor) << p.como;
    }
}
