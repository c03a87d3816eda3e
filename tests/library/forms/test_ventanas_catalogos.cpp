/*
 * Drives the library's catalogue windows (artists, labels, categories, commands, sound codes and
 * roles) through their real forms against a scratch database, then checks the rows they write, the
 * activity lines they log and the messages they raise. A test hosts a window with Hospedar.
 * ConModal runs an action that opens a modal dialog while a callback fills in and accepts that
 * dialog, and Columna or Valor then read the tables back. Guion() collects the messages shown and
 * holds queued answers, so a test pushes mrYes or a text before the action that asks for it.
 * Several tests rename a table to force read failures and rename it back through a scope guard, so
 * later steps and tests find the schema whole.
 */
#include "BaseVariables.h"
#include "CancionesFrm.h"
#include "CategoriaDeCancionFrm.h"
#include "CategoriasFrm.h"
#include "CodigoSonoroFrm.h"
#include "ComandosFrm.h"
#include "DisqueraFrm.h"
#include "DisquerasFrm.h"
#include "EdicionMasivaFrm.h"
#include "EnlaceDatos.h"
#include "InterpreteFrm.h"
#include "InterpretesFrm.h"
#include "ListaDatos.h"
#include "ListasBiblioteca.h"
#include "MainFrm.h"
#include "RolFrm.h"
#include "SelectItemFrm.h"
#include "TGrid.h"
#include "TGuardaGlobal.h"
#include "TsmDBUtils.h"
#include "VentanasBiblioteca.h"
#include "ZelBibliotecaPrueba.h"
#include "ZelPruebasVentanas.h"
#include "ZelVentanasEstacion.h"
#include "tsmDebugUtils.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>
#include <QTreeView>
#include <QTreeWidget>
#include <QWheelEvent>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Single clicks at `puntos` of the window's button panel, in debug mode with a user at work, the
// developer menu caught (`respuesta` answers its n-th opening, from 1): how many times it had
// opened after each click.
QList<int> ClicsEnLaEsquina(TFrmBtnPanel* v, const QList<QPoint>& puntos,
                            const std::function<int(int llamada)>& respuesta)
{
    // The window is watched through a QPointer because an answer of 10 closes it; once it is gone,
    // later clicks are skipped but their counts are still recorded.
    QPointer<TFrmBtnPanel> ventana(v);
    int llamadas = 0;
    // For the helper's lifetime the guard replaces the developer-form hook and puts the previous
    // one back on return. The replacement checks that it is asked about this window and numbers
    // its calls from 1 through the pre-increment, so `respuesta(1)` is the first opening.
    const TGuardaGlobal<TMostrarDebugForm> menuDesarrollador(&EstablecerMostrarDebugForm,
                                                             [&](QObject* w) {
                                                                 EXPECT_EQ(w, ventana.data());
                                                                 return respuesta(++llamadas);
                                                             });
    // The user name is swapped through a guard too, so the real current user comes back when the
    // helper returns.
    const TGuardaGlobal<QString> usuario(UsuarioActual, QStringLiteral("Usuario de pruebas"));
    // Debug mode is switched on here and off again by hand after the loop; nothing inside the loop
    // can return early, so the second call is always reached.
    SetDebugMode(true);
    QList<int> r;
    for (const QPoint& p : puntos) {
        if (ventana)
            QTest::mouseClick(ventana->pnlBotones(), Qt::LeftButton, {}, p);
        // The running total is recorded after each click. For example, clicks at (40,20), (4,4)
        // and (9,9) giving {0, 1, 2} show that the first click fell outside the corner and each of
        // the other two opened the form once.
        r << llamadas;
    }
    SetDebugMode(false);
    return r;
}

// The library's windows on a scratch broadcaster opened and logged in, hosted as the main window
// hosts them.
class VentanasCatalogosTest : public ZelEstacionAbiertaVentanasTest
{
protected:
    void Preparar() override
    {
        // Replaces the similar-names check with one that always answers false, so no new or
        // renamed item in these tests is ever judged to resemble another.
        TFrmItem::NombresParecidos() = [](auto&&...) { return false; };
    }
    // Put back after the test.
    const TGuardaGlobal<TRevisarNombresParecidos> parecidos{TFrmItem::NombresParecidos()};
};

// Each catalogue action of the main window embeds its own window, but only while the user holds
// the catalogue permission; without it the action refuses and says so.
TEST_F(VentanasCatalogosTest, MenuCatalogosAbreCadaVentanaDetrasDelPermiso)
{
    TfrmMain principal(*dm);
    InstalarVentanasBiblioteca();
    const std::pair<const char*, const char*> casos[] = {
        {"actCategorias", "TfrmCategorias"},
        {"actInterpretes", "TfrmInterpretes"},
        {"actDisqueras", "TfrmDisqueras"},
        {"actComandosPersonalizados", "TfrmComandos"},
        {"actCodigosSonoros", "TFrmZELCatalog"}};
    // Each action replaces the embedded form, so every pass checks only the class the latest
    // action produced.
    for (auto [accion, clase] : casos) {
        EXPECT_TRUE(principal.EjecutarAccion(accion)) << accion;
        // ASSERT ends the test before className() could be called on a null form.
        ASSERT_NE(TFrmBase::FormaIncrustada(), nullptr) << accion;
        EXPECT_STREQ(TFrmBase::FormaIncrustada()->metaObject()->className(), clase);
    }
    // With the permission granted, none of the five actions raised a message.
    EXPECT_TRUE(Guion().mensajes.empty());
    // Closes the last embedded window, so the null check after the refusal cannot see the
    // sound-code window left over from the loop.
    TFrmBase::CerrarIncrustada();
    // Clearing the permission column has no effect until the user is reread, which is why
    // ReleerUsuarioActual follows the update.
    Sql("UPDATE UsuariosZel SET pCatalogos = 0");
    ASSERT_TRUE(dm->ReleerUsuarioActual());
    EXPECT_FALSE(principal.EjecutarAccion("actCategorias"));
    EXPECT_EQ(TFrmBase::FormaIncrustada(), nullptr);
    // The refusal is reported through a message, not silently.
    EXPECT_FALSE(Guion().mensajes.empty());
}

// The artist form stores the chosen gender by name, logs the creation, and applies a rename that
// changes only letter case, rewriting the artist's part of each song's display text.
TEST_F(VentanasCatalogosTest, ArtistaNuevoYRenombradoSoloEnMayusculas)
{
    // "Mar" exists first so the song below can carry two artists, and the rename can be shown to
    // touch only Luna's part of "Luna / Mar".
    const int mar = Artista("Mar");
    auto* ventana = Hospedar<TfrmInterpretes>();
    // `id` is the value the first callable returns, here the new artist's ID; the second callable
    // works on the dialog while it is open.
    const int id = ConModal([] { return TFrmItem::NewItem<TFrmInterprete>(); },
                            [](QWidget* w) {
                                EtiquetasConBuddy(w);
                                EXPECT_EQ(w->windowTitle(), "Nuevo artista");
                                Escribir(w, "edNombre", "Luna");
                                // Index 2 of the gender combo is stored as "Femenino", and the
                                // separation-time flag stays 0, as the CONCAT query below checks.
                                Control<QComboBox>(w, "cboGenero")->setCurrentIndex(2);
                                Clic(w, "btnAceptar");
                            });
    ASSERT_GT(id, 0);
    EXPECT_EQ(
        Columna(Db(), QStringLiteral("SELECT CONCAT(Nombre, ':', Genero, ':', "
                                     "UsarTiempoSeparacionArtista) FROM Artistas WHERE ID = %1")
                          .arg(id)),
        QStringList{"Luna:Femenino:0"});
    // A creation is logged as "Nuevo <form class> ID: <id> (<name>)"; an edit uses "ID =" instead,
    // as checked after the rename.
    EXPECT_EQ(ActividadDeCatalogo(Db()).last(),
              QStringLiteral("Nuevo TFrmInterprete ID: %1 (Luna)").arg(id));
    const int c = Cancion("Uno");
    // The third argument is the role; role 1 is the system role "Intérprete", as the message in
    // RolDeSistemaNoSeEditaYRolNuevoSi shows.
    AsignarArtista(c, id, 1, 1);
    AsignarArtista(c, mar, 1, 2);
    // The display text is written by hand, so the rename has a composed "Luna / Mar" to rewrite.
    Sql(QStringLiteral("UPDATE Audio SET InterpreteAMostrar = 'Luna / Mar' WHERE ID = %1").arg(c));
    // The artist list is reloaded to pick up Luna, then the cursor row is located and selected so
    // that the song list follows Luna.
    ventana->CargarArtistas();
    ASSERT_TRUE(ventana->qryArtistas()->Locate("ID", id));
    ventana->tvArtistas()->SeleccionarFilaDelCursor();
    ventana->CargarCanciones();
    // Luna's only song is c.
    EXPECT_EQ(ventana->qryCanciones()->RecordCount(), 1);
    ConModal(
        [ventana] {
            // The edit acts on the selected artist, whose dialog title carries the old name.
            ventana->actEditarExecute();
            return 0;
        },
        [](QWidget* w) {
            EXPECT_EQ(w->windowTitle(), "Editando artista: Luna");
            // Only the case changes, which is still saved as an edit.
            Escribir(w, "edNombre", "LUNA");
            Clic(w, "btnAceptar");
        });
    // Only Luna's part changed: "Luna / Mar" became "LUNA / Mar".
    EXPECT_EQ(Valor(QStringLiteral("SELECT InterpreteAMostrar FROM Audio WHERE ID = %1").arg(c))
                  .toString(),
              "LUNA / Mar");
    EXPECT_EQ(ActividadDeCatalogo(Db()).last(),
              QStringLiteral("Editar TFrmInterprete ID = %1 (LUNA)").arg(id));
    // Deleting an artist with songs is refused.
    ventana->actBorrarExecute();
    EXPECT_EQ(UltimoMensaje(Guion()),
              "No se puede borrar el artista porque hay canciones que lo tienen asignado.");
}

// A new artist whose gender nobody chose keeps it empty (NULL): no "Ninguno" is stored for it.
TEST_F(VentanasCatalogosTest, ArtistaNuevoSinGeneroLoDejaVacio)
{
    const int id = ConModal([] { return TFrmItem::NewItem<TFrmInterprete>(); },
                            [](QWidget* w) {
                                // Index -1 means the combo opens with nothing chosen.
                                EXPECT_EQ(Control<QComboBox>(w, "cboGenero")->currentIndex(), -1);
                                Escribir(w, "edNombre", "Sol");
                                Clic(w, "btnAceptar");
                            });
    ASSERT_GT(id, 0);
    // IFNULL turns a NULL into the literal text 'NULL', so a stored NULL and an empty string
    // cannot be confused in the result.
    EXPECT_EQ(Columna(Db(), QStringLiteral("SELECT IFNULL(Genero, 'NULL') FROM Artistas WHERE ID "
                                           "= %1")
                                .arg(id)),
              QStringList{"NULL"});
}

// The artist list's pop-up fits its columns or puts the design's layout back, which closes the
// window so that it opens with it.
TEST_F(VentanasCatalogosTest, MenuDeArtistasAjustaYRestauraColumnas)
{
    // One artist gives the list a row for the fit action to measure.
    Artista("Luna");
    auto* ventana = Hospedar<TfrmInterpretes>();
    // Restoring the columns closes the window, which may delete it; the QPointer then becomes null
    // instead of dangling.
    QPointer<TfrmInterpretes> vigilada(ventana);
    QMenu* menu = ventana->findChild<QMenu*>("cxArtistasMenu");
    ASSERT_NE(menu, nullptr);
    QStringList textos;
    // Separators have no text and are skipped; only the entries' captions are compared.
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            textos << a->text();
    EXPECT_TRUE(textos.contains("Ajustar columnas")) << textos.join(", ").toStdString();
    EXPECT_TRUE(textos.contains("Restaurar columnas")) << textos.join(", ").toStdString();
    QTreeView* vista = ventana->tvArtistas()->Vista();
    // The design width is recorded for the reopened window, and it must differ from 400 so that
    // the later resize is observable.
    const int diseno = vista->header()->sectionSize(0);
    ASSERT_NE(diseno, 400);
    // After the first column is widened to 400, fitting it to the short name "Luna" brings it back
    // below 400.
    vista->header()->resizeSection(0, 400);
    ventana->findChild<QAction*>("mnuAjustarColumnasArtistas")->trigger();
    EXPECT_LT(vista->header()->sectionSize(0), 400);
    CapturarSiSePide(ventana, "artistas_ajustados");
    vista->header()->resizeSection(0, 400);
    ventana->findChild<QAction*>("mnuRestaurarColumnasArtistas")->trigger();
    // Either outcome of closing is accepted: the window deleted, or still alive but hidden.
    EXPECT_TRUE(vigilada.isNull() || !vigilada->isVisible());
    // Opened again, the list has the design's widths, not the ones it had when it closed.
    auto* otra = Hospedar<TfrmInterpretes>();
    // The new window is compared with the design width recorded before any resize, not with the
    // 400 the old window had when it closed.
    EXPECT_EQ(otra->tvArtistas()->Vista()->header()->sectionSize(0), diseno);
}

TEST_F(VentanasCatalogosTest, ArrastrarCancionesAOtroArtista)
{
    // Song c belongs only to artist A, and its display text says "A".
    const int a = Artista("A");
    const int b = Artista("B");
    const int c = Cancion("Uno");
    AsignarArtista(c, a, 1, 1);
    Sql(QStringLiteral("UPDATE Audio SET InterpreteAMostrar = 'A' WHERE ID = %1").arg(c));
    auto* ventana = Hospedar<TfrmInterpretes>();
    ASSERT_TRUE(ventana->qryArtistas()->Locate("ID", a));
    ventana->tvArtistas()->SeleccionarFilaDelCursor();
    // Source row 0 is c, the only song of A, which makes it the selection that is moved.
    ventana->tvCanciones()->SeleccionarFilaFuente(0);
    // Moving the selected songs to B replaces the artist link, rewrites the display text and
    // empties A's song list.
    ventana->MoverCancionesAArtista(b);
    // The link table holds a single row, now pointing at B, so the move replaced the link rather
    // than adding one.
    EXPECT_EQ(Columna(Db(), "SELECT ID_Artista FROM AudioArtistas"),
              QStringList{QString::number(b)});
    EXPECT_EQ(Valor("SELECT InterpreteAMostrar FROM Audio").toString(), "B");
    EXPECT_EQ(ventana->qryCanciones()->RecordCount(), 0);
}

// The artist window's song grid shows only the Intérprete role column; every other role has a
// hidden column that can be chosen.
TEST_F(VentanasCatalogosTest, CancionesDelArtistaConLasOtrasColumnasDeRolOcultas)
{
    const int a = Artista("A");
    AsignarArtista(Cancion("Uno"), a, 1, 1);
    auto* ventana = Hospedar<TfrmInterpretes>();
    ASSERT_TRUE(ventana->qryArtistas()->Locate("ID", a));
    ventana->tvArtistas()->SeleccionarFilaDelCursor();
    TGrid* grid = ventana->tvCanciones();
    QStringList visibles;
    // The visible columns are read in display order and compared by their header captions.
    for (int c : grid->ColumnasVisiblesEnOrden())
        visibles << grid->Vista()->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(visibles, (QStringList{"Clave", "Intérprete", "Título", "Categorías"}));
    // Every other role has its column, hidden and offered in the chooser.
    QStringList ocultas;
    for (const TColumnDefinition& c : grid->Columnas())
        if (!c.Visible && c.Personalizable)
            ocultas << c.Caption;
    // Role 1 is excluded because its column is the visible "Intérprete".
    const QStringList roles = Columna(Db(), "SELECT Nombre FROM RolesArtistas WHERE ID <> 1");
    ASSERT_FALSE(roles.isEmpty());
    for (const QString& rol : roles)
        EXPECT_TRUE(ocultas.contains(rol)) << rol.toStdString();
}

// The system role refuses editing with a message naming it, while a new role can be created and at
// once appears in the artists window.
TEST_F(VentanasCatalogosTest, RolDeSistemaNoSeEditaYRolNuevoSi)
{
    // The lambda gives EditItem a named variable holding 1 and yields its result; false means the
    // form did not open for editing.
    EXPECT_FALSE([] {
        int id = 1;
        return TFrmItem::EditItem<TfrmRol>(id);
    }());
    EXPECT_EQ(UltimoMensaje(Guion()),
              "No es posible editar el rol por las siguientes causas:\r\n\r\n- "
              "Intérprete es un rol de sistema y no puede ser editado.");
    const int id = ConModal([] { return TFrmItem::NewItem<TfrmRol>(); },
                            [](QWidget* w) {
                                EtiquetasConBuddy(w);
                                Escribir(w, "edNombre", "Order");
                                Clic(w, "btnAceptar");
                            });
    // The test expects the new role's ID to be above 5.
    ASSERT_GT(id, 5);
    EXPECT_EQ(ActividadDeCatalogo(Db()).last(),
              QStringLiteral("Nuevo TfrmRol ID: %1 (Order)").arg(id));
    // The artists window lists the role as a filter and its column runs.
    auto* ventana = Hospedar<TfrmInterpretes>();
    // The new role is the last entry of the roles filter.
    EXPECT_EQ(ventana->cboRoles()->itemText(ventana->cboRoles()->count() - 1), "Order");
    // The songs query gains a field named after the role, so the role's column has data to show.
    EXPECT_TRUE(ventana->qryCanciones()->FindField("Order").Existe());
}

// The labels window creates, edits and deletes a label and logs each step; deleting does not clear
// the label ID of songs that carried it.
TEST_F(VentanasCatalogosTest, DisquerasCrearEditarYBorrar)
{
    auto* ventana = Hospedar<TfrmDisqueras>();
    const int id = ConModal(
        [ventana] {
            ventana->actAgregarExecute();
            return ventana->IDActual();
        },
        [](QWidget* w) {
            EXPECT_EQ(w->windowTitle(), "Nueva disquera");
            // A single quote and a backslash in the name must be stored exactly as typed, not
            // broken by quoting.
            Escribir(w, "edNombre", "Sello 'Uno' \\");
            Clic(w, "btnAceptar");
        });
    ASSERT_GT(id, 0);
    EXPECT_EQ(Columna(Db(), "SELECT Nombre FROM Disqueras"), QStringList{"Sello 'Uno' \\"});
    const int c = Cancion("Uno");
    // With no WHERE clause every song is updated, which here is only c.
    Sql(QStringLiteral("UPDATE Audio SET ID_Disquera = %1, TipoAudio = 1").arg(id));
    ventana->CargarCanciones();
    EXPECT_EQ(ventana->qryCanciones()->RecordCount(), 1);
    ConModal(
        [ventana] {
            ventana->actEditarExecute();
            return 0;
        },
        [](QWidget* w) {
            Escribir(w, "edNombre", "Sello");
            Clic(w, "btnAceptar");
        });
    EXPECT_EQ(Columna(Db(), "SELECT Nombre FROM Disqueras"), QStringList{"Sello"});
    // The queued yes answers the delete confirmation.
    Guion().respuestas.push_back(mrYes);
    ventana->actBorrarExecute();
    // The confirmation names the label being deleted.
    EXPECT_EQ(UltimoMensaje(Guion()), "¿Está seguro de querer borrar la disquera?: Sello?");
    EXPECT_TRUE(Columna(Db(), "SELECT Nombre FROM Disqueras").isEmpty());
    // Three log lines in order; deletion uses "ID:" like creation, and the edit uses "ID =".
    EXPECT_EQ(ActividadDeCatalogo(Db()),
              QStringList({QStringLiteral("Nuevo TFrmDisquera ID: %1 (Sello 'Uno' \\)").arg(id),
                           QStringLiteral("Editar TFrmDisquera ID = %1 (Sello)").arg(id),
                           QStringLiteral("Borrar TFrmDisquera ID: %1 (Sello)").arg(id)}));
    // The song still holds the deleted label's ID.
    EXPECT_EQ(Valor(QStringLiteral("SELECT ID_Disquera FROM Audio WHERE ID = %1").arg(c)).toInt(),
              id);
}

// The labels window reads the catalogue when its row changes and when its songs' commands run: a
// failure of the database (the table gone) is shown and the window stays.
TEST_F(VentanasCatalogosTest, DisquerasQueNoLeenLaBaseLoDicen)
{
    // Two labels, with the song on "A", so that selecting the second label later forces a new read
    // of songs.
    Sql("INSERT INTO Disqueras (Nombre) VALUES ('A'), ('B')");
    Sql(QStringLiteral("UPDATE Audio SET ID_Disquera = (SELECT ID FROM Disqueras WHERE Nombre = "
                       "'A'), TipoAudio = 1 WHERE ID = %1")
            .arg(Cancion("Uno")));
    auto* ventana = Hospedar<TfrmDisqueras>();
    ASSERT_EQ(ventana->qryDisqueras()->RecordCount(), 2);
    // Label A and its one song are selected, so the play command has a song to act on.
    ASSERT_TRUE(ventana->tvDisqueras()->SeleccionarFilaFuente(0));
    ASSERT_EQ(ventana->qryCanciones()->RecordCount(), 1);
    ASSERT_TRUE(ventana->tvCanciones()->SeleccionarFilaFuente(0));
    // Renaming Audio makes every read of songs fail; the guard renames it back when the test ends,
    // including after a failed ASSERT.
    Sql("RENAME TABLE Audio TO Audio_fuera");
    auto devolver = qScopeGuard([this] { Sql("RENAME TABLE Audio_fuera TO Audio"); });
    const std::vector<std::pair<const char*, std::function<void()>>> pasos = {
        {"reproducir la canción",
         [&] { ventana->findChild<QAction*>("mnuReproducir")->trigger(); }},
        {"otra disquera", [&] { ventana->tvDisqueras()->SeleccionarFilaFuente(1); }},
    };
    for (const auto& [nombre, paso] : pasos) {
        SCOPED_TRACE(nombre);
        // Messages are cleared before each step, so the count checked is that step's alone.
        Guion().mensajes.clear();
        paso();
        ASSERT_EQ(Guion().mensajes.size(), 1u);
        EXPECT_EQ(Guion().mensajes[0].tipo, TTipoMensaje::Error);
        // The error names the unreadable table.
        EXPECT_TRUE(Guion().mensajes[0].texto.contains("audio", Qt::CaseInsensitive))
            << Guion().mensajes[0].texto.toStdString();
        EXPECT_TRUE(ventana->isVisible());
    }
}

TEST_F(VentanasCatalogosTest, CodigoSonoroConColor)
{
    const int id = ConModal([] { return TFrmItem::NewItem<TFrmCodigoSonoro>(); },
                            [](QWidget* w) {
                                EtiquetasConBuddy(w);
                                EXPECT_EQ(w->windowTitle(), "Nuevo código sonoro");
                                Escribir(w, "edNombre", "Rojo");
                                // The colour 0x0000FF is stored as the integer 255 in the Color
                                // column.
                                Control<TEditorColor>(w, "dbcmbColorCategoria")->SetColor(0x0000FF);
                                Clic(w, "btnAceptar");
                            });
    ASSERT_GT(id, 0);
    EXPECT_EQ(Columna(Db(), "SELECT CONCAT(Nombre, ':', Color) FROM CodigosSonoros"),
              QStringList{"Rojo:255"});
}

// The command dialog refuses a text already present regardless of case, and deleting is refused
// while a formula uses the command.
TEST_F(VentanasCatalogosTest, ComandosAgregarRepetidoYEnUso)
{
    auto* ventana = Hospedar<TfrmComandos>();
    // The inner callback captures `texto` by reference, which holds only because the dialog is
    // driven and closed before `agregar` returns.
    const auto agregar = [ventana](const QString& texto, double duracion) {
        ConModal(
            [ventana] {
                ventana->actAgregarExecute();
                return 0;
            },
            [&](QWidget* w) {
                EtiquetasConBuddy(w);
                EXPECT_EQ(w->windowTitle(), "Nuevo comando...");
                Escribir(w, "edTexto", texto);
                Control<QDoubleSpinBox>(w, "edDuracion")->setValue(duracion);
                Clic(w, "btnAceptar");
            });
    };
    agregar("Aviso", 3.5);
    // "AVISO" differs from "Aviso" only in case and is still refused as an existing command.
    agregar("AVISO", 1);
    EXPECT_EQ(UltimoMensaje(Guion()), "El comando: AVISO ya existe.");
    // Only the first command was stored, with its duration 3.5 intact.
    EXPECT_EQ(Columna(Db(), "SELECT CONCAT(texto, '=', Duracion) FROM textos"),
              QStringList{"Aviso=3.5"});
    EXPECT_EQ(ventana->qryTextos()->RecordCount(), 1);
    const int id = Valor("SELECT ID FROM textos").toInt();
    // A formula whose event targets table 'textos' with a query naming the command's id counts as
    // a use of that command.
    Sql("INSERT INTO Formulas (ID, Nombre) VALUES (1, 'Mañana')");
    Sql(QStringLiteral("INSERT INTO Eventos_Formula (ID_Formula, Tabla, qryEvento) VALUES (1, "
                       "'textos', 't.id = %1')")
            .arg(id));
    ventana->actBorrarExecute();
    EXPECT_EQ(UltimoMensaje(Guion()),
              "No se puede borrar el comando personalizado porque es usado en "
              "las siguientes fórmulas:\r\n  -Mañana");
    // The refused delete left the row in place.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM textos").toInt(), 1);
}

// A command the table cannot keep (a character past three bytes, such as an emoji) is refused
// naming the field; the dialog stays open on it with what was typed, and nothing is stored until
// the text can be kept.
TEST_F(VentanasCatalogosTest, ComandoQueLaTablaNoGuardaSeRechaza)
{
    auto* ventana = Hospedar<TfrmComandos>();
    ConModal(
        [ventana] {
            ventana->actAgregarExecute();
            return 0;
        },
        [this](QWidget* w) {
            auto* texto = Control<QLineEdit>(w, "edTexto");
            // Typed as an input method would (key clicks carry no such characters).
            texto->setText("Aviso 📢");
            // Focus is moved off the text field first, so the check below can show that the
            // refusal puts it back on that field.
            Control<QDoubleSpinBox>(w, "edDuracion")->setFocus();
            Clic(w, "btnAceptar");
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(UltimoMensaje(Guion()),
                      "No es posible aceptar por las siguientes causas:\r\n\r\n- El campo "
                      "\"comando\" tiene caracteres que la base de datos no puede guardar (📢); "
                      "use sólo letras, números y signos comunes.");
            EXPECT_EQ(Guion().mensajes.back().tipo, TTipoMensaje::Error);
            EXPECT_EQ(texto->text(), "Aviso 📢");
            // Focus returns to the field that holds the character the table cannot store.
            EXPECT_EQ(w->focusWidget(), texto);
            // Nothing is written while the dialog stays open on the refusal.
            EXPECT_EQ(Valor("SELECT COUNT(*) FROM textos").toInt(), 0);
            CapturarSiSePide(w, "comando_no_guardable");
            // With the emoji removed the same dialog accepts, and the row is stored.
            Escribir(w, "edTexto", "Aviso");
            Clic(w, "btnAceptar");
        });
    EXPECT_EQ(Columna(Db(), "SELECT texto FROM textos"), QStringList{"Aviso"});
}

// Seeds the artist "Ana", the categories Pop and Rock, and the three songs A, B and C in Pop, each
// with Ana in role 1; tests open the categories window on a category and select songs by source
// row.
class VentanaCategoriasTest : public VentanasCatalogosTest
{
protected:
    void SetUp() override
    {
        VentanasCatalogosTest::SetUp();
        // If the base setup skipped or failed fatally, the scratch database may be unusable, so
        // nothing is seeded.
        if (IsSkipped() || HasFatalFailure())
            return;
        artista = Artista("Ana");
        pop = Categoria("Pop");
        rock = Categoria("Rock");
        for (const char* t : {"A", "B", "C"}) {
            const int c = Cancion(t, {pop});
            AsignarArtista(c, artista, 1, 1);
            canciones << c;
        }
    }
    // Hosts the categories window, moves its cursor to `categoria` and selects that row, so the
    // song grid shows that category's rows.
    TfrmCategorias* Abrir(int categoria)
    {
        auto* v = Hospedar<TfrmCategorias>();
        EXPECT_TRUE(v->qryCategorias()->Locate("id", categoria));
        v->tvCategorias()->SeleccionarFilaDelCursor();
        return v;
    }
    // Selects several song rows given by source row. Each row is visited to learn its view index,
    // which can differ from the source row once the grid is sorted. The indexes are kept as
    // persistent indexes, then the selection is cleared and exactly those whole rows are selected.
    void SeleccionarCanciones(TfrmCategorias* v, QList<int> filas)
    {
        auto* vista = v->tvCanciones()->Vista();
        QList<QPersistentModelIndex> indices;
        for (int f : filas) {
            v->tvCanciones()->SeleccionarFilaFuente(f);
            indices << vista->currentIndex();
        }
        vista->clearSelection();
        for (const QPersistentModelIndex& i : indices)
            vista->selectionModel()->select(i, QItemSelectionModel::Select |
                                                   QItemSelectionModel::Rows);
    }
    // IDs of the seeded artist and categories, and the three seeded songs in creation order.
    int artista = 0, pop = 0, rock = 0;
    QList<int> canciones;
};

TEST_F(VentanaCategoriasTest, MoverCancionesYPaquetes)
{
    auto* v = Abrir(pop);
    ASSERT_EQ(v->qryCanciones()->RecordCount(), 3);
    // A new package from two songs.
    SeleccionarCanciones(v, {0, 1});
    // The queued text answers the package-name prompt; the single quotes check that the name is
    // stored verbatim.
    Guion().textos.push_back("Par 'uno'");
    v->actNuevoPaqueteExecute();
    EXPECT_EQ(Columna(Db(), "SELECT CONCAT(p.Nombre, ':', COUNT(*)) FROM Paquetes p INNER JOIN "
                            "PaquetesAudio pa ON pa.ID_Paquete = p.ID GROUP BY p.ID"),
              QStringList{"Par 'uno':2"});
    // The list shows the third song and the package row; the package view its two songs.
    ASSERT_EQ(v->qryCanciones()->RecordCount(), 2);
    EXPECT_GE(v->PaqueteActual(), 0);
    // A package row selected with a song is not taken for a song.
    SeleccionarCanciones(v, {0, 1});
    // Only C comes back; the package row is not counted among the songs.
    EXPECT_EQ(v->CancionesSeleccionadas(false), QList<int>{canciones[2]});
    // Dropping the selection on Rock moves the song only.
    Guion().respuestas.push_back(mrYes);
    // The confirmation names the target category, and only C moves to Rock.
    v->MoverCancionesA(rock, v->CancionesSeleccionadas(false));
    EXPECT_EQ(UltimoMensaje(Guion()),
              "¿Esta seguro que desea mover las canciones a la categoria Rock?");
    EXPECT_EQ(
        Columna(Db(), QStringLiteral("SELECT ID_Categoria FROM AudioCategorias WHERE ID_Audio = %1")
                          .arg(canciones[2])),
        QStringList{QString::number(rock)});
    // Pop keeps its links for A and B, which sit in the package.
    EXPECT_EQ(
        Valor(
            QStringLiteral("SELECT COUNT(*) FROM AudioCategorias WHERE ID_Categoria = %1").arg(pop))
            .toInt(),
        2);
    // The window stays on Pop after the move.
    EXPECT_EQ(v->CategoriaActual(), pop);
    // Taking the package's songs out deletes it.
    auto* pack = v->dbtvCancionesPack()->Vista();
    // With C gone, row 0 of the list is the package, so selecting it fills the package view with
    // its two songs, which are then all selected.
    v->tvCanciones()->SeleccionarFilaFuente(0);
    v->dbtvCancionesPack()->SeleccionarFilaFuente(0);
    pack->selectAll();
    EXPECT_EQ(v->CancionesSeleccionadas(true).size(), 2);
    Guion().respuestas.push_back(mrYes);
    v->SacarDePaqueteExecute();
    EXPECT_EQ(UltimoMensaje(Guion()), "¿Esta seguro que desea sacar las canciones del paquete?");
    // Taking out the package's last songs deletes the package, and the list shows A and B as plain
    // songs again.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM Paquetes").toInt(), 0);
    EXPECT_EQ(v->qryCanciones()->RecordCount(), 2);
}

TEST_F(VentanaCategoriasTest, LasColumnasDeRolesEstanOcultasYSeOfrecenEnElSelector)
{
    Sql("INSERT INTO RolesArtistas (Nombre) VALUES ('Coro')");
    const int coro = Valor("SELECT ID FROM RolesArtistas WHERE Nombre = 'Coro'").toInt();
    // Beto is put in the new Coro role on the first song only.
    AsignarArtista(canciones[0], Artista("Beto"), coro, 2);
    auto* v = Abrir(pop);
    // Both the category's song grid and the package grid get the same visible columns and a
    // hidden, choosable Coro column.
    for (TGrid* grid : {v->tvCanciones(), v->dbtvCancionesPack()}) {
        QStringList titulos;
        for (int c : grid->ColumnasVisiblesEnOrden())
            titulos << grid->Vista()->model()->headerData(c, Qt::Horizontal).toString();
        EXPECT_EQ(titulos, (QStringList{"Clave", "Intérprete", "Título"}));
        const int columnaCoro = grid->ColumnaDeCampo("Coro");
        ASSERT_GE(columnaCoro, 0);
        EXPECT_FALSE(grid->Columnas().at(columnaCoro).Visible);
        EXPECT_TRUE(grid->Columnas().at(columnaCoro).Personalizable);
    }
    // Shown through the chooser, it holds the role's artists.
    TGrid* grid = v->tvCanciones();
    // Making the column visible through the chooser's configuration is what a user's choice does.
    grid->ConfigurarColumna("Coro", [](TColumnDefinition& c) { c.Visible = true; });
    const int columnaCoro = grid->ColumnaDeCampo("Coro");
    ASSERT_TRUE(grid->ColumnasVisiblesEnOrden().contains(columnaCoro));
    auto* modelo = grid->Vista()->model();
    QStringList textos;
    for (int f = 0; f < modelo->rowCount(); ++f)
        textos << modelo->index(f, columnaCoro).data().toString();
    // Sorting removes any dependence on row order: exactly one song has a Coro artist.
    textos.sort();
    EXPECT_EQ(textos, (QStringList{"", "", "Beto"}));
}

TEST_F(VentanaCategoriasTest, AgregarAPaqueteExistenteConElSelector)
{
    // Two packages in Pop, so the picker must list two entries.
    const int p1 = Paquete(pop, "Uno", {canciones[0]});
    Paquete(pop, "Dos", {canciones[1]});
    auto* v = Abrir(pop);
    ASSERT_TRUE(v->qryCanciones()->Locate("ID", canciones[2]));
    v->tvCanciones()->SeleccionarFilaDelCursor();
    // The menu is prepared for the current selection, a song: adding to a package is enabled,
    // deleting a package is not.
    v->PrepararMenu(false);
    EXPECT_TRUE(v->Accion("ActAgregarAPaquete")->isEnabled());
    EXPECT_FALSE(v->Accion("actBorrarPaquete")->isEnabled());
    ConModal(
        [v] {
            v->ActAgregarAPaqueteExecute();
            return 0;
        },
        [](QWidget* w) {
            auto* lista = Control<QListWidget>(w, "lstItems");
            ASSERT_EQ(lista->count(), 2);
            // Nothing ticked: the picker says so and stays open.
            Clic(w, "btnAceptar");
            EXPECT_TRUE(w->isVisible());
            lista->item(0)->setCheckState(Qt::Checked);
            lista->item(1)->setCheckState(Qt::Checked);
            EXPECT_EQ(lista->item(0)->checkState(), Qt::Unchecked); // single choice
            lista->item(0)->setCheckState(Qt::Checked);
            Clic(w, "btnAceptar");
        });
    // C joined package "Uno" beside A.
    EXPECT_EQ(
        Columna(Db(), QStringLiteral("SELECT ID_Audio FROM PaquetesAudio WHERE ID_Paquete = %1 "
                                     "ORDER BY ID_Audio")
                          .arg(p1)),
        QStringList({QString::number(canciones[0]), QString::number(canciones[2])}));
    // The window now shows the package the song was added to.
    EXPECT_EQ(v->PaqueteActual(), p1);
}

TEST_F(VentanaCategoriasTest, CategoriaNuevaEditadaYBorrada)
{
    auto* v = Abrir(pop);
    // The value returned is the current category after the add, which is the new one.
    const int id = ConModal(
        [v] {
            v->actAgregarExecute();
            return v->CategoriaActual();
        },
        [](QWidget* w) {
            EtiquetasConBuddy(w);
            EXPECT_EQ(w->windowTitle(), "Nueva categoria");
            // The new category opens with the "Inteligente" shuffle mode, stored as 3; its colour
            // defaults to 16777215, as the row check below shows.
            EXPECT_EQ(Control<QComboBox>(w, "cboAutoBarajar")->currentText(), "Inteligente");
            Escribir(w, "edDescripcion", "Jazz");
            Control<QSpinBox>(w, "edPrioridad")->setValue(5);
            Clic(w, "btnAceptar");
        });
    ASSERT_GT(id, 0);
    EXPECT_EQ(
        Columna(Db(), QStringLiteral("SELECT CONCAT(descripcion, ':', Prioridad, ':', "
                                     "ColorCategoria, ':', AutoBarajar) FROM categorias WHERE ID "
                                     "= %1")
                          .arg(id)),
        QStringList{"Jazz:5:16777215:3"});
    Sql("INSERT INTO Formulas (ID, Nombre) VALUES (1, 'F')");
    // The event text names the category, so a rename has a description to rewrite.
    Sql(QStringLiteral("INSERT INTO Eventos_Formula (ID_Formula, ID_Categoria, qryEvento, evento) "
                       "VALUES (1, %1, 'id_categoria = %1', 'Categoría = Jazz')")
            .arg(id));
    ConModal(
        [v] {
            v->actEditarExecute();
            return 0;
        },
        [](QWidget* w) {
            Escribir(w, "edDescripcion", "Jazz's");
            Clic(w, "btnAceptar");
        });
    // The rename rewrote the formula's event text, and the apostrophe survived it.
    EXPECT_EQ(Valor("SELECT evento FROM Eventos_Formula").toString(), "Categoría = Jazz's");
    // The delete is refused because a formula uses the category, so no deletion line is logged.
    v->actBorrarExecute();
    EXPECT_EQ(UltimoMensaje(Guion()), "No es posible borrar la categoria por las siguientes "
                                      "causas:\r\n\r\n- Las siguientes formulas tienen asignada la "
                                      "categoría:\r\n  -F.");
    EXPECT_EQ(ActividadDeCatalogo(Db()),
              QStringList({QStringLiteral("Nuevo TfrmCategoria ID: %1 (Jazz)").arg(id),
                           QStringLiteral("Editar TfrmCategoria ID = %1 (Jazz's)").arg(id)}));
}

// A priority past what its column holds (1 to 255 here) cannot be typed: what the form shows after
// "300" is what is stored, not the column's maximum in its place.
TEST_F(VentanaCategoriasTest, PrioridadNoPasaDeLoQueGuardaSuColumna)
{
    auto* v = Abrir(pop);
    int mostrada = -1;
    const int id = ConModal(
        [v] {
            v->actAgregarExecute();
            return v->CategoriaActual();
        },
        [&](QWidget* w) {
            Escribir(w, "edDescripcion", "Jazz");
            auto* prioridad = Control<QSpinBox>(w, "edPrioridad");
            EXPECT_EQ(prioridad->minimum(), 1);
            EXPECT_EQ(prioridad->maximum(), 255);
            // The text is selected first so that the typed "300" replaces the old value instead of
            // adding to it.
            prioridad->setFocus();
            prioridad->selectAll();
            QTest::keyClicks(prioridad, "300");
            mostrada = prioridad->value();
            Clic(w, "btnAceptar");
        });
    ASSERT_GT(id, 0);
    // Whatever value the box shows after the typing is what gets stored, and it is never above
    // 255.
    EXPECT_LE(mostrada, 255);
    EXPECT_EQ(
        Valor(QStringLiteral("SELECT Prioridad FROM categorias WHERE ID = %1").arg(id)).toInt(),
        mostrada);
}

// A text the tables would keep with "?" is refused naming the field by its label; the form
// stays open with what was typed.
TEST_F(VentanaCategoriasTest, UnTextoQueLaTablaNoGuardaSeRechazaNombrandoSuEtiqueta)
{
    auto* v = Abrir(pop);
    const int id = ConModal(
        [v] {
            v->actAgregarExecute();
            return v->CategoriaActual();
        },
        [this](QWidget* w) {
            // Typed as an input method would (key clicks carry no such characters).
            Control<QLineEdit>(w, "edDescripcion")->setText("Jazz 🎷");
            Control<QLineEdit>(w, "edPrefijo")->setText("J🎺");
            Clic(w, "btnAceptar");
            EXPECT_TRUE(w->isVisible());
            const QString mensaje = UltimoMensaje(Guion());
            // Both fields are reported in one message, each named by its label rather than its
            // column.
            for (const char* linea :
                 {"El campo \"Descripción\" tiene caracteres que la base de datos no puede "
                  "guardar (🎷)",
                  "El campo \"Prefijo en guias\" tiene caracteres que la base de datos no puede "
                  "guardar (🎺)"})
                EXPECT_TRUE(mensaje.contains(QString::fromUtf8(linea), Qt::CaseInsensitive))
                    << mensaje.toStdString();
            // The form keeps the rejected text, so the user can correct it.
            EXPECT_EQ(Control<QLineEdit>(w, "edDescripcion")->text(), "Jazz 🎷");
            Escribir(w, "edDescripcion", "Jazz");
            Escribir(w, "edPrefijo", "J");
            Clic(w, "btnAceptar");
        });
    ASSERT_GT(id, 0);
    EXPECT_EQ(Columna(Db(), QStringLiteral("SELECT CONCAT(descripcion, ':', prefijo) FROM "
                                           "categorias WHERE ID = %1")
                                .arg(id)),
              QStringList{"Jazz:J"});
}

TEST_F(VentanaCategoriasTest, ElegirCategoriaConCambio)
{
    int categoria = -1, destino = -1;
    bool cambiar = false;
    QDate fecha;
    const int r = ConModal(
        [&] {
            // Passing Pop's ID as text leaves Rock as the only choice; the bool result becomes 1
            // or 0 for ConModal.
            return TfrmCategoriaDeCancion::Elegir(nullptr, categoria, cambiar, fecha, destino,
                                                  QString::number(pop))
                       ? 1
                       : 0;
        },
        [this](QWidget* w) {
            EtiquetasConBuddy(w);
            auto* cbo = Control<QComboBox>(w, "cboCategoria");
            ASSERT_EQ(cbo->count(), 1);
            EXPECT_EQ(cbo->itemText(0), "Rock");
            cbo->setCurrentIndex(0);
            Control<QCheckBox>(w, "chkCambiarCategoria")->setChecked(true);
            auto* d = Control<QComboBox>(w, "cboCategoriaNueva");
            // The target category is picked by the item data holding its ID, not by its position.
            d->setCurrentIndex(d->findData(pop));
            Control<QDateEdit>(w, "edFecha")->setDate(QDate(2030, 1, 2));
            Clic(w, "btnAceptar");
        });
    // The chosen category, the change flag, the target and the date all come back through the
    // output arguments.
    EXPECT_EQ(r, 1);
    EXPECT_EQ(categoria, rock);
    EXPECT_TRUE(cambiar);
    EXPECT_EQ(destino, pop);
    EXPECT_EQ(fecha, QDate(2030, 1, 2));
}

// The song grids: a notch of the wheel moves one row; a header click sorts by the column, then
// by the artist and the title.
TEST_F(VentanaCategoriasTest, RuedaMueveUnaFilaYElEncabezadoOrdenaComoCanciones)
{
    auto* v = Abrir(pop);
    QTreeView* vista = v->tvCanciones()->Vista();
    // The helper's own ASSERTs do not stop this test, so ASSERT_NO_FATAL_FAILURE ends it when they
    // fail.
    ASSERT_NO_FATAL_FAILURE(ComprobarRuedaDeTresFilas(vista));

    TGrid* g = v->tvCanciones();
    const int clave = g->ColumnaDeCampo("Clave");
    const int titulo = g->ColumnaDeCampo("Titulo");
    const int interprete = g->ColumnaDeCampo("Interprete");
    ASSERT_GE(interprete, 0);
    const auto clic = [vista](int columna) { ClicEnEncabezado(vista, columna); };
    using TOrden = QList<std::pair<int, Qt::SortOrder>>;
    // The first click on Título sorts ascending, with Intérprete as tie-break.
    clic(titulo);
    EXPECT_EQ(g->Modelo()->Orden(),
              (TOrden{{titulo, Qt::AscendingOrder}, {interprete, Qt::AscendingOrder}}));
    // A second click flips only Título to descending; the tie-break stays ascending.
    clic(titulo);
    EXPECT_EQ(g->Modelo()->Orden(),
              (TOrden{{titulo, Qt::DescendingOrder}, {interprete, Qt::AscendingOrder}}));
    // A new column starts ascending, with Intérprete and then Título as tie-breaks.
    clic(clave);
    EXPECT_EQ(g->Modelo()->Orden(), (TOrden{{clave, Qt::AscendingOrder},
                                            {interprete, Qt::AscendingOrder},
                                            {titulo, Qt::AscendingOrder}}));
    // Type-ahead search follows the sort column.
    EXPECT_EQ(g->ColumnaBusqueda(), clave);
}

// A header click of the song grids sorts as songs sort, which reads the roles: when they cannot be
// read (their table gone) the failure is shown and the grid stays as it was before the click, in
// the songs, artists, labels and categories windows.
TEST_F(VentanaCategoriasTest, ElEncabezadoSinRolesLoDiceYLaListaQuedaComoEstaba)
{
    Sql("INSERT INTO Disqueras (Nombre) VALUES ('Sello')");
    // Every song is given the label, so the labels window lists the same three songs as the other
    // windows.
    Sql("UPDATE Audio SET TipoAudio = 1, ID_Disquera = (SELECT ID FROM Disqueras WHERE Nombre = "
        "'Sello')");
    // Each entry opens one window and returns its song grid, so the same check runs in all four
    // windows.
    const std::vector<std::pair<const char*, std::function<TGrid*()>>> ventanas = {
        {"canciones",
         [this] {
             auto* v = Hospedar<TfrmCanciones>();
             v->CompletarLista();
             return v->Lista()->Grid();
         }},
        {"artistas",
         [this] {
             auto* v = Hospedar<TfrmInterpretes>();
             EXPECT_TRUE(v->qryArtistas()->Locate("ID", artista));
             v->tvArtistas()->SeleccionarFilaDelCursor();
             return v->tvCanciones();
         }},
        {"disqueras",
         [this] {
             auto* v = Hospedar<TfrmDisqueras>();
             v->tvDisqueras()->SeleccionarFilaFuente(0);
             return v->tvCanciones();
         }},
        {"categorias", [this] { return Abrir(pop)->tvCanciones(); }},
    };
    for (const auto& [nombre, abrir] : ventanas) {
        SCOPED_TRACE(nombre);
        TGrid* g = abrir();
        ASSERT_EQ(g->Modelo()->rowCount(), 3);
        const int titulo = g->ColumnaDeCampo("Titulo");
        const int clave = g->ColumnaDeCampo("Clave");
        ASSERT_GE(titulo, 0);
        ASSERT_GE(clave, 0);
        // Two clicks leave Título descending, so the rows read C, B, A before the failure.
        ClicEnEncabezado(g->Vista(), titulo);
        ClicEnEncabezado(g->Vista(), titulo);
        const QList<TModeloGrid::TClaveOrden> orden = g->Modelo()->Orden();
        ASSERT_EQ(orden.value(0), std::pair(titulo, Qt::DescendingOrder));
        const auto titulos = [g, titulo] {
            QStringList r;
            for (int fila = 0; fila < g->Vista()->model()->rowCount(); ++fila)
                r << g->Vista()->model()->index(fila, titulo).data().toString();
            return r;
        };
        ASSERT_EQ(titulos(), (QStringList{"C", "B", "A"}));
        Sql("RENAME TABLE RolesArtistas TO RolesArtistas_fuera");
        // The guard lives in the loop body, so the table is back before the next window opens.
        auto devolver =
            qScopeGuard([this] { Sql("RENAME TABLE RolesArtistas_fuera TO RolesArtistas"); });
        Guion().mensajes.clear();
        // Sorting by Clave needs the roles, so this click is the one that fails.
        ClicEnEncabezado(g->Vista(), clave);
        ASSERT_EQ(Guion().mensajes.size(), 1u);
        EXPECT_EQ(Guion().mensajes[0].tipo, TTipoMensaje::Error);
        EXPECT_TRUE(Guion().mensajes[0].texto.contains("RolesArtistas", Qt::CaseInsensitive))
            << Guion().mensajes[0].texto.toStdString();
        // The order, search column and rows are all as they were before the failed click.
        EXPECT_EQ(g->Modelo()->Orden(), orden);
        EXPECT_EQ(g->ColumnaBusqueda(), titulo);
        EXPECT_EQ(titulos(), (QStringList{"C", "B", "A"}));
        EXPECT_TRUE(g->isVisible());
    }
}

// What the categories window, the category chooser and mass editing read when the user acts may
// be missing (its table gone): the failure is shown and the window stays as it was.
TEST_F(VentanaCategoriasTest, LoQueNoSePuedeLeerSeDiceYLaVentanaQuedaComoEstaba)
{
    // A package in Pop is what enables "Agregar a paquete existente" before the failure.
    Paquete(pop, "Uno", {canciones[0]});
    // Renames `tabla`, runs the step and renames it back on leaving, even after a failed ASSERT,
    // then expects exactly one error naming that table.
    const auto falla = [this](const QString& tabla, const std::function<void()>& paso) {
        SCOPED_TRACE(tabla.toStdString());
        Sql("RENAME TABLE " + tabla + " TO " + tabla + "_fuera");
        auto devolver = qScopeGuard([&] { Sql("RENAME TABLE " + tabla + "_fuera TO " + tabla); });
        Guion().mensajes.clear();
        paso();
        ASSERT_EQ(Guion().mensajes.size(), 1u);
        EXPECT_EQ(Guion().mensajes[0].tipo, TTipoMensaje::Error);
        EXPECT_TRUE(Guion().mensajes[0].texto.contains(tabla, Qt::CaseInsensitive))
            << Guion().mensajes[0].texto.toStdString();
    };

    // The songs' menu asks whether the category has packages: without them it opens with
    // "Agregar a paquete existente" disabled and the rest as always.
    auto* v = Abrir(pop);
    ASSERT_TRUE(v->qryCanciones()->Locate("ID", canciones[2]));
    v->tvCanciones()->SeleccionarFilaDelCursor();
    const int filas = v->qryCanciones()->RecordCount();
    // Opens the songs' menu by emitting the view's context-menu signal, as a right click would,
    // and checks which menu appeared.
    const auto abrirMenu = [v] {
        const TMenuVisto menu = MenuAbiertoPor(
            [v] { emit v->tvCanciones()->Vista()->customContextMenuRequested(QPoint(5, 5)); });
        EXPECT_EQ(menu.objeto, "mnuCanciones");
    };
    abrirMenu();
    ASSERT_TRUE(v->Accion("ActAgregarAPaquete")->isEnabled());
    falla("Paquetes", abrirMenu);
    EXPECT_FALSE(v->Accion("ActAgregarAPaquete")->isEnabled());
    EXPECT_TRUE(v->Accion("actNuevoPaquete")->isEnabled());
    EXPECT_TRUE(v->findChild<QAction*>("mnuEditar")->isEnabled());
    EXPECT_TRUE(v->isVisible());
    CapturarSiSePide(v, "categorias_sin_paquetes");
    // The failed menu left the song rows and the current song untouched.
    EXPECT_EQ(v->qryCanciones()->RecordCount(), filas);
    EXPECT_EQ(
        v->qryCanciones()
            ->ValorEnFila(v->tvCanciones()->FilaFuenteActual(), v->qryCanciones()->FieldIndex("ID"))
            .toInt(),
        canciones[2]);

    // Mass editing: removing an artist shows the list again with the roles' names; the category
    // chooser's "..." opens the new category's form.
    ConModales([&] { TFrmEdicionMasiva::EditarCanciones(nullptr, canciones); },
               {{"TFrmEdicionMasiva",
                 [&](QWidget* w) {
                     auto* f = static_cast<TFrmEdicionMasiva*>(w);
                     f->Casilla("chkArtistas")->setChecked(true);
                     auto* lista = Control<QTreeWidget>(f, "lstArtistas");
                     ASSERT_EQ(lista->topLevelItemCount(), 1);
                     lista->setCurrentItem(lista->topLevelItem(0));
                     // With the roles unreadable, removing the artist fails, and the list keeps
                     // Ana.
                     falla("RolesArtistas", [&] { Clic(w, "btnQuitarArtista"); });
                     ASSERT_EQ(lista->topLevelItemCount(), 1);
                     EXPECT_EQ(lista->topLevelItem(0)->text(0), "Ana");
                     // The artist is still there for the songs: removing it once the roles are back
                     // works as usual.
                     Clic(w, "btnQuitarArtista");
                     EXPECT_EQ(lista->topLevelItemCount(), 0);
                     // Opens the category chooser, handled by the next entry.
                     Clic(w, "btnAgregarCategoria");
                 }},
                {"TfrmCategoriaDeCancion",
                 [&](QWidget* w) {
                     auto* categorias = Control<QComboBox>(w, "cboCategoria");
                     const int opciones = categorias->count();
                     ASSERT_GT(opciones, 0);
                     categorias->setCurrentIndex(0);
                     const QString elegida = categorias->currentText();
                     // The new-category button fails to read Categorias; the chooser keeps its
                     // items and its choice.
                     falla("Categorias", [&] { Clic(w, "btnNuevaCategoria"); });
                     EXPECT_TRUE(w->isVisible());
                     EXPECT_EQ(categorias->count(), opciones);
                     EXPECT_EQ(categorias->currentText(), elegida);
                     Clic(w, "btnCancelar");
                 }},
                {"TFrmEdicionMasiva", [](QWidget* w) { Clic(w, "btnCancelar"); }}});
}

TEST_F(VentanaCategoriasTest, FilasDePaqueteConElEstiloDeComandos)
{
    Paquete(pop, "Baladas", {canciones[0]});
    auto* v = Abrir(pop);
    auto* modelo = v->tvCanciones()->Vista()->model();
    int paquetes = 0;
    for (int f = 0; f < modelo->rowCount(); ++f)
        for (int c = 0; c < modelo->columnCount(); ++c) {
            const QModelIndex i = modelo->index(f, c);
            // A row is taken as the package row when its Título cell reads "Baladas".
            const bool paquete =
                i.siblingAtColumn(v->tvCanciones()->ColumnaDeCampo("Titulo")).data().toString() ==
                "Baladas";
            if (paquete) {
                // Every cell of the package row carries the command style's colour; song rows
                // carry none.
                EXPECT_EQ(i.data(RolesGrid::ColorDeCelda).toInt(), ColorEstiloComando);
                ++paquetes;
            } else {
                EXPECT_FALSE(i.data(RolesGrid::ColorDeCelda).isValid());
            }
        }
    // Exactly one row, across all of its columns, was coloured.
    EXPECT_EQ(paquetes, modelo->columnCount());
}

// A click within 10 pixels of the button panel's top-left corner opens the developer window;
// its answer 10 resets the layouts and closes the window.
TEST_F(VentanaCategoriasTest, EsquinaDelDesarrollador)
{
    auto* v = Abrir(pop);
    QPointer<TfrmCategorias> ventana(v);
    const auto respuesta = [&](int llamada) {
        // The first answer (0) left the window as it was; the second is 10.
        EXPECT_TRUE(ventana && ventana->isVisible());
        return llamada == 2 ? 10 : 0;
    };
    // (40,20) lies outside the corner; the second opening answers 10 and closes the window.
    EXPECT_EQ(ClicsEnLaEsquina(v, {QPoint(40, 20), QPoint(4, 4), QPoint(9, 9)}, respuesta),
              (QList<int>{0, 1, 2}));
    EXPECT_TRUE(ventana.isNull() || !ventana->isVisible());
}

// The song list's developer corner answers a single click in the top-left 10 x 10 pixels of its
// button panel.
TEST_F(VentanasCatalogosTest, EsquinaDelDesarrolladorDeLaListaDeCanciones)
{
    auto* v = Hospedar<TfrmCanciones>();
    // (4,30) is inside the corner's width but below it, so the corner is bounded on both axes.
    EXPECT_EQ(ClicsEnLaEsquina(v, {QPoint(40, 20), QPoint(4, 30), QPoint(4, 4), QPoint(9, 9)},
                               [](int) { return 0; }),
              (QList<int>{0, 0, 1, 2}));
    EXPECT_TRUE(v->isVisible());
}

// OrdenDeCanciones takes the columns, the clicked column, the current order and the role names,
// and returns the new sort order.
TEST(OrdenDeCanciones, ColumnaDeRolEsLaDelArtista)
{
    const QList<TColumnDefinition> columnas{NuevaColumna("Clave"), NuevaColumna("Interprete"),
                                            NuevaColumna("Titulo"), NuevaColumna("Coro")};
    using TOrden = QList<std::pair<int, Qt::SortOrder>>;
    // "CORO" is paired with the column "Coro", so role names match columns regardless of case.
    const QStringList roles{"Intérprete", "CORO"};
    // A role column sorts like the artist column: its only tie-break is Título (2), not
    // Intérprete.
    EXPECT_EQ(OrdenDeCanciones(columnas, 3, {}, roles),
              (TOrden{{3, Qt::AscendingOrder}, {2, Qt::AscendingOrder}}));
    // Clicking a role column that is sorted descending brings it back to ascending.
    EXPECT_EQ(OrdenDeCanciones(columnas, 3, {{3, Qt::DescendingOrder}}, roles),
              (TOrden{{3, Qt::AscendingOrder}, {2, Qt::AscendingOrder}}));
    // Clicking Intérprete while it sorts ascending flips it to descending and keeps Título
    // ascending.
    EXPECT_EQ(
        OrdenDeCanciones(columnas, 1, {{1, Qt::AscendingOrder}, {2, Qt::AscendingOrder}}, roles),
        (TOrden{{1, Qt::DescendingOrder}, {2, Qt::AscendingOrder}}));
}

// The left-hand lists open wide enough for their columns.
TEST_F(VentanaCategoriasTest, ListasDeLaIzquierdaEnterasYCategoriasEnSuColor)
{
    // A long description tests that the column width grows to fit it.
    Sql(QStringLiteral("UPDATE categorias SET descripcion = 'Una categoría de nombre largo' "
                       "WHERE ID = %1")
            .arg(rock));
    auto* categorias = Abrir(pop);
    QApplication::processEvents();
    QTreeView* vista = categorias->tvCategorias()->Vista();
    // The header's total width fits inside the viewport, so no column is cut off.
    EXPECT_LE(vista->header()->length(), vista->viewport()->width());
    // The description shows in the category's colour.
    Sql(QStringLiteral("UPDATE categorias SET ColorCategoria = 255 WHERE ID = %1").arg(rock));
    // The categories are reread to pick up the new colour, after which the cursor is moved to Rock
    // again.
    categorias->RefrescarCategorias(-1);
    ASSERT_TRUE(categorias->qryCategorias()->Locate("id", rock));
    categorias->tvCategorias()->SeleccionarFilaDelCursor();
    const QModelIndex descripcion = vista->currentIndex().siblingAtColumn(
        categorias->tvCategorias()->ColumnaDeCampo("descripcion"));
    // The description cell reports the category's colour, 255.
    EXPECT_EQ(descripcion.data(RolesGrid::ColorDeCelda).toInt(), 255);
    // The categories window is closed first, so the artists window is hosted alone.
    TFrmBase::CerrarIncrustada();
    auto* artistas = Hospedar<TfrmInterpretes>();
    QApplication::processEvents();
    vista = artistas->tvArtistas()->Vista();
    EXPECT_LE(vista->header()->length(), vista->viewport()->width());
}

} // namespace
