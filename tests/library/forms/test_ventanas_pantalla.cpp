/*
 * Opens the library's windows on a station seeded with three songs and checks each one against a
 * 1366×768 screen and a screen reader. Some are hosted by the main window and others open as modal
 * dialogs. A window must fit the screen, down to its smallest size, with its named buttons inside
 * it. Its views, combo boxes, editors and buttons need accessible names, and no two buttons may
 * share a name. Revisar runs both checks on the first page and repeats the naming check on every
 * other page of each tab widget, saving pictures when asked. RevisarYCerrar wraps Revisar as a
 * modal step that then closes the dialog.
 */
#include "AgregarInterpreteACancionFrm.h"
#include "CancionFrm.h"
#include "CancionZEL.h"
#include "CategoriaDeCancionFrm.h"
#include "CategoriaFrm.h"
#include "CodigoSonoroFrm.h"
#include "DisqueraFrm.h"
#include "EdicionMasivaFrm.h"
#include "InterpreteFrm.h"
#include "MainFrm.h"
#include "RolFrm.h"
#include "SeleccionarCodigoSonoroFrm.h"
#include "SelectItemFrm.h"
#include "VentanasBiblioteca.h"
#include "ZelBibliotecaPrueba.h"
#include "ZelPruebasVentanas.h"
#include "ZelVentanasEstacion.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QHash>
#include <QHeaderView>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

// A 1366×768 screen less a title bar and a panel: what a window and its buttons must fit in.
constexpr int kAnchoPantalla = 1366;
constexpr int kAltoUtil = 700;

// Walks the parent chain, not w itself, so a view owned by a combo box or a calendar is recognised
// by that ancestor.
bool DentroDe(const QWidget* w, const QMetaObject& clase)
{
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (p->metaObject()->inherits(&clase))
            return true;
    return false;
}

// Gives the object name for failure messages, or the class name when the widget has none.
QString Nombre(const QWidget* w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                     : w->objectName();
}

// The library's windows at 1366×768 and for a screen reader, on a scratch broadcaster with data.
// With ZEL_CAPTURAS set, each window leaves its picture in that folder.
class VentanasPantallaTest : public ZelEstacionAbiertaVentanasTest
{
protected:
    void Preparar() override
    {
        Sql("UPDATE configuracion SET NormalizarAudios = 0");
        ana = Artista("Ana");
        const int beto = Artista("Beto");
        const int rock = Categoria("Rock");
        Sql("INSERT INTO CodigosSonoros (Nombre, Color) VALUES ('Nocturno', 0)");
        // Ana leads Uno and Tres and Beto leads Dos; each song's second artist is the other one.
        // All three share the Rock category and the single sound code.
        for (const auto& [titulo, artista] :
             {std::pair("Uno", ana), std::pair("Dos", beto), std::pair("Tres", ana)}) {
            TCancion c(Coneccion(), Guion());
            c.Nueva();
            c.Asignar("Titulo", QString::fromLatin1(titulo));
            c.Asignar("Album", "Grandes exitos");
            c.AgregarArtista(artista, 1, true);
            c.AgregarArtista(beto == artista ? ana : beto, 2, false);
            c.AgregarCategoria(rock, false, {}, -1);
            // Only one sound code was inserted, so this query returns its ID.
            c.AgregarCodigoSonoro(Valor("SELECT ID FROM CodigosSonoros").toInt());
            // The saved song IDs feed the editor and mass-edit test.
            canciones << c.Guardar();
        }
    }

    // The window (a dialog, or the main window hosting it) fits the screen, down to its smallest
    // size, with the buttons named inside it.
    static void CabeEnPantalla(QWidget* ventana, const QStringList& botones)
    {
        // Pending events are handled first so that size hints and geometry are current.
        QApplication::processEvents();
        QWidget* raiz = ventana->window();
        const QString cual = Nombre(ventana);
        // Both the smallest size the layout allows and the window's present size must fit.
        EXPECT_LE(raiz->minimumSizeHint().height(), kAltoUtil) << cual.toStdString();
        EXPECT_LE(raiz->minimumSizeHint().width(), kAnchoPantalla) << cual.toStdString();
        EXPECT_LE(raiz->height(), kAltoUtil) << cual.toStdString();
        EXPECT_LE(raiz->width(), kAnchoPantalla) << cual.toStdString();
        for (const QString& nombre : botones) {
            auto* b = Control<QAbstractButton>(ventana, nombre);
            EXPECT_TRUE(b->isVisible()) << cual.toStdString() << " " << nombre.toStdString();
            // The button's rectangle is mapped into the top-level window's coordinates, so a
            // button pushed past an edge fails.
            const QRect donde(b->mapTo(raiz, QPoint(0, 0)), b->size());
            EXPECT_TRUE(raiz->rect().contains(donde))
                << cual.toStdString() << " " << nombre.toStdString() << " at " << donde.y()
                << " of " << raiz->height();
        }
    }

    // Every grid, list and combo box the window shows has an accessible name, and no two of its
    // buttons are named alike (a button without a name of its own is named by its text).
    static void NombresAccesibles(QWidget* ventana)
    {
        const std::string cual = Nombre(ventana).toStdString();
        for (QAbstractItemView* v : ventana->findChildren<QAbstractItemView*>()) {
            // Skipped here are header views, the popup list inside a combo box, calendar internals
            // and views hidden on the current page; combo boxes themselves are checked below.
            if (qobject_cast<QHeaderView*>(v) || DentroDe(v, QComboBox::staticMetaObject) ||
                DentroDe(v, QCalendarWidget::staticMetaObject) || !v->isVisibleTo(ventana))
                continue;
            EXPECT_FALSE(v->accessibleName().isEmpty())
                << cual << ": " << Nombre(v->parentWidget()).toStdString() << "/"
                << Nombre(v).toStdString();
        }
        for (QComboBox* c : ventana->findChildren<QComboBox*>())
            if (c->isVisibleTo(ventana)) {
                EXPECT_FALSE(c->accessibleName().isEmpty())
                    << cual << ": " << Nombre(c).toStdString();
            }
        // Editors and glyph buttons too.
        for (const QString& c : ControlesSinNombreAccesible(ventana))
            ADD_FAILURE() << cual << ": " << c.toStdString() << " sin nombre";
        for (const QString& c : NombresConDosPuntos(ventana))
            ADD_FAILURE() << cual << ": " << c.toStdString() << " termina en dos puntos";
        QHash<QString, QString> vistos;
        for (QAbstractButton* b : ventana->findChildren<QAbstractButton*>()) {
            if (!b->isVisibleTo(ventana) || DentroDe(b, QCalendarWidget::staticMetaObject))
                continue;
            // Mnemonic ampersands are dropped and spaces trimmed, so "&Aceptar" counts as
            // "Aceptar".
            const QString nombre = b->accessibleName().isEmpty()
                                       ? QString(b->text()).remove(u'&').trimmed()
                                       : b->accessibleName();
            EXPECT_FALSE(nombre.isEmpty()) << cual << ": " << Nombre(b).toStdString();
            EXPECT_FALSE(vistos.contains(nombre))
                << cual << ": \"" << nombre.toStdString() << "\" for " << Nombre(b).toStdString()
                << " and " << vistos.value(nombre).toStdString();
            // vistos maps each name to the first button that used it, so a duplicate's failure
            // message names both buttons.
            vistos.insert(nombre, Nombre(b));
        }
    }

    // Both checks on every page of the window's tab widgets.
    static void Revisar(QWidget* ventana, const QStringList& botones, const QString& captura)
    {
        CabeEnPantalla(ventana, botones);
        NombresAccesibles(ventana);
        CapturarSiSePide(ventana->window(), captura);
        for (QTabWidget* paginas : ventana->findChildren<QTabWidget*>()) {
            if (!paginas->isVisibleTo(ventana))
                continue;
            // Page 0 was already checked above. Each other page is shown in turn, with events
            // processed so it is laid out, and only the naming check is repeated. Page 0 is
            // restored afterwards.
            for (int i = 1; i < paginas->count(); ++i) {
                paginas->setCurrentIndex(i);
                QApplication::processEvents();
                NombresAccesibles(ventana);
                CapturarSiSePide(ventana->window(), captura + QStringLiteral("_%1").arg(i));
            }
            paginas->setCurrentIndex(0);
        }
    }

    // Builds a ConModales step for the dialog class clase. The dialog is checked with btnAceptar
    // and btnCancelar, which must fit, and then the cerrar button is clicked.
    static TPaso RevisarYCerrar(const QString& clase, const QString& captura,
                                const QString& cerrar = QStringLiteral("btnCancelar"))
    {
        return {
            clase, [captura, cerrar](QWidget* w) {
                Revisar(w, {QStringLiteral("btnAceptar"), QStringLiteral("btnCancelar")}, captura);
                Clic(w, cerrar);
            }};
    }

    int ana = -1;
    QList<int> canciones;
};

// The working windows of the library, hosted by the main window on a 1366×768 screen.
TEST_F(VentanasPantallaTest, VentanasAlojadasCabenYSeNombran)
{
    TfrmMain principal(*dm);
    InstalarVentanasBiblioteca();
    // The main window takes the full usable screen, and every hosted window is checked inside it.
    principal.resize(kAnchoPantalla, kAltoUtil);
    MostrarVentana(&principal);
    const std::pair<const char*, const char*> casos[] = {{"actCanciones", "lista_canciones"},
                                                         {"actCategorias", "categorias"},
                                                         {"actInterpretes", "artistas"},
                                                         {"actDisqueras", "disqueras"},
                                                         {"actComandosPersonalizados", "comandos"},
                                                         {"actImportar", "importar"}};
    // Each action replaces the hosted form, which is then checked with its btnCerrar button.
    for (const auto& [accion, captura] : casos) {
        ASSERT_TRUE(principal.EjecutarAccion(QString::fromLatin1(accion))) << accion;
        TFrmBase* alojada = TFrmBase::FormaIncrustada();
        ASSERT_NE(alojada, nullptr) << accion;
        Revisar(alojada, {QStringLiteral("btnCerrar")}, QString::fromLatin1(captura));
    }
    // No message may have been raised while any of the windows was opened.
    EXPECT_TRUE(Guion().TextosDeMensajes().isEmpty())
        << Guion().TextosDeMensajes().join("\n").toStdString();
}

// The song editor with a song, mass editing and the dialogs they open.
TEST_F(VentanasPantallaTest, EditorDeCancionYDialogosCabenYSeNombran)
{
    int id = canciones.first();
    // The steps follow the expected order of the dialogs. The song editor is checked, then opens
    // each of its three dialogs in turn; each dialog is checked and closed, and the editor is
    // finally cancelled.
    ConModales([&] { TFrmItem::EditItem<TFrmCancion>(id, Coneccion()); },
               {{"TFrmCancion",
                 [](QWidget* w) {
                     Revisar(w, {QStringLiteral("btnAceptar"), QStringLiteral("btnCancelar")},
                             QStringLiteral("editor_cancion"));
                     Clic(w, "btnAgregarArtista");
                 }},
                RevisarYCerrar("TFrmAgregarInterpreteACancion", "agregar_artista"),
                {"TFrmCancion", [](QWidget* w) { Clic(w, "btnAgregarCodigoSonoro"); }},
                RevisarYCerrar("TFrmSeleccionarCodigoSonoro", "seleccionar_codigo_sonoro"),
                {"TFrmCancion", [](QWidget* w) { Clic(w, "btnAgregarCategoria"); }},
                RevisarYCerrar("TfrmCategoriaDeCancion", "categoria_de_cancion"),
                {"TFrmCancion", [](QWidget* w) { Clic(w, "btnCancelar"); }}});
    ConModales([&] { TFrmEdicionMasiva::EditarCanciones(nullptr, canciones, Coneccion()); },
               {RevisarYCerrar("TFrmEdicionMasiva", "edicion_masiva")});
    ConModales(
        [this] {
            // unique_ptr frees the selection dialog once exec returns.
            std::unique_ptr<TfrmSelectItem> f(TFrmBase::Crear<TfrmSelectItem>(nullptr));
            f->setWindowTitle(QStringLiteral("Agregar categorías"));
            f->AsignarCampoClave(QStringLiteral("ID"));
            f->AsignarCampoTexto(QStringLiteral("Descripcion"));
            f->AsignarSQL(QStringLiteral("SELECT ID, Descripcion FROM Categorias"));
            f->exec();
        },
        {RevisarYCerrar("TfrmSelectItem", "seleccionar_categorias")});
    // The catalogues' item forms.
    ConModales([] { TFrmItem::NewItem<TFrmInterprete>(); },
               {RevisarYCerrar("TFrmInterprete", "artista")});
    ConModales([] { TFrmItem::NewItem<TfrmRol>(); }, {RevisarYCerrar("TfrmRol", "rol")});
    ConModales([] { TFrmItem::NewItem<TFrmDisquera>(); },
               {RevisarYCerrar("TFrmDisquera", "disquera")});
    ConModales([] { TFrmItem::NewItem<TFrmCodigoSonoro>(); },
               {RevisarYCerrar("TFrmCodigoSonoro", "codigo_sonoro")});
    ConModales([] { TFrmItem::NewItem<TfrmCategoria>(); },
               {RevisarYCerrar("TfrmCategoria", "categoria")});
    EXPECT_TRUE(Guion().TextosDeMensajes().isEmpty())
        << Guion().TextosDeMensajes().join("\n").toStdString();
}

} // namespace
