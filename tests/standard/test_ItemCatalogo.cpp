/*
 * Exercises the catalogue item layer against a scratch database. A TClaseItem subclass describes a
 * table; TEdicionItem loads, validates and saves one row with its detail rows; TFlujoItem drives
 * the form's OK through the dialogs; DeleteItem removes or marks rows; TConsultaCatalogo builds
 * the list's SELECT and its search condition. The fixture creates Artistas and ArtistaEtiquetas
 * fresh for each test and points ConeccionGlobal and UsuarioActual at them while the test runs.
 * TDialogosGuion holds the scripted answers and records the messages, so each test sees what the
 * user would be asked and shown.
 */
#include "BaseVariables.h"
#include "CatalogoConsulta.h"
#include "ItemCatalogo.h"
#include "TDialogosGuion.h"
#include "TsmDBUtils.h"
#include "ZelTestDb.h"
#include "tsmDebugUtils.h"
#include "tsmExcepciones.h"

#include <QSqlQuery>

#include <functional>

#include <gtest/gtest.h>

namespace {

// A catalogue of artists on a scratch table, with tags written beside each artist.
class TClaseArtista : public TClaseItem
{
public:
    // The class name appears in the activity texts, as in "Nuevo TFrmArtista ID: 5 (Luna)".
    QString ClassName() const override { return QStringLiteral("TFrmArtista"); }
    QString GetTableName() const override { return QStringLiteral("Artistas"); }
    QString GetItemName() const override { return QStringLiteral("artista"); }
    // The name field is the one the duplicate check, the title ("Editando artista: Luna") and the
    // similar-names lookup use.
    QString GetNameField() const override { return QStringLiteral("Nombre"); }
    void GetColumnDefinitions(TColumnDefinitionArray& c) const override
    {
        // Only Nombre and Descripcion are declared; the list adds an ID column in front of them
        // (three definitions in ConsultaDeLaListaYBusqueda).
        AddColumnDefinition(c, QStringLiteral("Nombre"), QStringLiteral("Nombre"),
                            TTipoColumna::Texto, 200, true);
        // The caption carries blanks on both sides; the field messages name it "Descripción", so
        // it is used trimmed.
        AddColumnDefinition(c, QStringLiteral("Descripcion"), QStringLiteral(" Descripción "),
                            TTipoColumna::Texto, 0, true);
    }
    // One detail table, ArtistaEtiquetas, joined by ID_Artista. The tests expect its rows to be
    // written and put back together with the main row.
    std::vector<TDetalleItem> Detalles() const override
    {
        return {{QStringLiteral("ArtistaEtiquetas"), QStringLiteral("ID_Artista")}};
    }
    // Only the row whose ID equals idProtegido is refused, and its reason is returned in razones.
    bool CanDelete(int id, QStringList& razones, TDialogos&) const override
    {
        if (id == idProtegido) {
            razones << QStringLiteral("tiene canciones");
            return false;
        }
        return true;
    }
    // A negative ID matches no row, so nothing is protected until a test sets a real ID
    // (BorrarConfirmandoRegistraLaActividadEnLaConexionDada sets 2).
    int idProtegido = -100;
};

// Rows are marked deleted instead of removed.
class TClaseArtistaMarcado : public TClaseArtista
{
public:
    bool DeleteRecord(TZConnection* c, int id, QStringList& razones) const override
    {
        // MarcarBorrado leaves the row in place with Borrado set to 1, as
        // BorradoMarcadoNoApareceEnLaLista checks.
        return MarcarBorrado(c, id, razones);
    }
};

// Only nouns, for the message texts.
class TClaseNombre : public TClaseItem
{
public:
    // Supplies only a noun and its gender, so the class's derived texts (plural, article,
    // headings) can be checked without a table.
    TClaseNombre(QString nombre, int genero)
        : m_nombre(std::move(nombre))
        , m_genero(genero)
    {}
    QString ClassName() const override { return QStringLiteral("TFrmNombre"); }
    QString GetTableName() const override { return QStringLiteral("Nombres"); }
    void GetColumnDefinitions(TColumnDefinitionArray&) const override {}
    QString GetItemName() const override { return m_nombre; }
    // Gender 1 gives the feminine forms: "la categoría", "ninguna seleccionada", "una categoría".
    int GetGender() const override { return m_genero; }

private:
    QString m_nombre;
    int m_genero;
};

// Each test starts from the same five artists: 4 is marked deleted, and 5 holds the LIKE wildcards
// % and _ so searches can show those are taken literally.
class CatalogoTest : public ZelDbTest
{
protected:
    void SetUp() override
    {
        ZelDbTest::SetUp();
        // TS lets a save notice that another computer changed the row. Borrado holds the delete
        // mark. Extra is a TEXT column, limited in bytes rather than characters.
        Sql("CREATE TABLE Artistas (ID int NOT NULL AUTO_INCREMENT PRIMARY KEY, TS datetime, "
            "Borrado tinyint NOT NULL DEFAULT 0, Extra text, Nombre varchar(100), "
            "Descripcion varchar(100)) ENGINE=MyISAM");
        Sql("CREATE TABLE ArtistaEtiquetas (ID int NOT NULL AUTO_INCREMENT PRIMARY KEY, "
            "ID_Artista int NOT NULL, Etiqueta varchar(50)) ENGINE=MyISAM");
        Sql("INSERT INTO Artistas (ID, Nombre, Descripcion, Borrado) VALUES "
            "(1, 'Luna', 'Pop', 0), (2, 'Sol', 'Rock', 0), (3, 'Lunares', 'Jazz', 0), "
            "(4, 'Estrella', 'Lunático', 1), (5, '50% Menos_', 'Comodines', 0)");
        // Artist 2 ("Sol") has tags a and b; the save tests check that they survive failed saves.
        Sql("INSERT INTO ArtistaEtiquetas (ID_Artista, Etiqueta) VALUES (2, 'a'), (2, 'b')");
        // The code under test can reach the connection and the user through these globals; they
        // are pointed at the test database for the test's duration.
        ConeccionGlobal = Coneccion();
        UsuarioActual = QStringLiteral("prueba");
    }
    void TearDown() override
    {
        // Cleared before the base TearDown, so no later test finds this test's connection or user
        // in the globals.
        ConeccionGlobal = nullptr;
        UsuarioActual.clear();
        ZelDbTest::TearDown();
    }
    // Edits artist 2 ("Sol", tags a and b) with a save that fails in AfterSave: the database
    // stays as it was and the row keeps what the user typed.
    void EdicionQueFallaNoDejaNadaAMedias(const std::function<void(TEdicionItem&)>& falla)
    {
        TEdicionItem editado(Dialogos(), artista, Coneccion());
        // AfterSave runs after the main row was written, so a throw there tests that the whole
        // save is undone.
        editado.AfterSave = [&] { falla(editado); };
        editado.Cargar(2, TModoItem::Editando);
        editado.Registro().FieldByName("Nombre").SetValue(QStringLiteral("Sol Naciente"));
        EXPECT_THROW(editado.Guardar(), EDatabaseError);
        EXPECT_EQ(Valor("SELECT Nombre FROM Artistas WHERE ID = 2"), QVariant("Sol"));
        EXPECT_EQ(Etiquetas(2), (QStringList{"a", "b"}));
        // The record stays in dsEdit with the typed name, so the user can correct it and save
        // again.
        EXPECT_EQ(editado.Registro().State(), TDataSetState::dsEdit);
        EXPECT_EQ(editado.Registro().FieldByName("Nombre").AsString(), "Sol Naciente");
        // The ID is kept after a failed edit; a failed insert instead goes back to -1
        // (GuardadoQueFallaAMitadNoDejaNadaAMedias).
        EXPECT_EQ(editado.ID(), 2);
    }
    // Reads the tags through a separate QSqlQuery on the fixture's database, sorted, so the check
    // does not depend on the code under test.
    QStringList Etiquetas(int id)
    {
        QStringList r;
        QSqlQuery q(Db());
        q.exec(QStringLiteral("SELECT Etiqueta FROM ArtistaEtiquetas WHERE ID_Artista = %1 "
                              "ORDER BY Etiqueta")
                   .arg(id));
        while (q.next())
            r << q.value(0).toString();
        return r;
    }
    // One shared class instance; a test may change idProtegido on it.
    TClaseArtista artista;
};

} // namespace

TEST(ItemCatalogoPuras, NombresYMensajesPorGenero)
{
    struct Caso
    {
        QString nombre;
        int genero;
        QString plural, caption, definido, ninguno, agregar;
    };
    // Plurals add "s" after a vowel and "es" after a consonant ("rol" → "roles"). An empty noun
    // still gets the article and spacing, giving "el " and "un  ".
    const Caso casos[] = {
        {"artista", 0, "artistas", "Artistas", "el artista", "ninguno seleccionado",
         "No es posible agregar un artista por las siguientes causas:"},
        {"rol", 0, "roles", "Roles", "el rol", "ninguno seleccionado",
         "No es posible agregar un rol por las siguientes causas:"},
        {"categoría", 1, "categorías", "Categorías", "la categoría", "ninguna seleccionada",
         "No es posible agregar una categoría por las siguientes causas:"},
        {"", 0, "", "", "el ", "ninguno seleccionado",
         "No es posible agregar un  por las siguientes causas:"},
    };
    for (const Caso& c : casos) {
        const TClaseNombre clase(c.nombre, c.genero);
        EXPECT_EQ(clase.GetItemNamePlural(), c.plural) << c.nombre.toStdString();
        EXPECT_EQ(clase.GetItemNamePluralCaption(), c.caption) << c.nombre.toStdString();
        EXPECT_EQ(clase.NombreDefinido(), c.definido);
        EXPECT_EQ(clase.GetNingunoSeleccionado(), c.ninguno);
        EXPECT_EQ(clase.GetAddErrorCaption(), c.agregar);
    }
    const TClaseNombre artista(QStringLiteral("artista"), 0);
    EXPECT_EQ(artista.GetEditErrorCaption(),
              QStringLiteral("No es posible editar el artista por las siguientes causas:"));
    EXPECT_EQ(artista.GetDeleteErrorCaption(),
              QStringLiteral("No es posible borrar el artista por las siguientes causas:"));
    EXPECT_EQ(artista.GetErrorCaption(),
              QStringLiteral("No es posible guardar el artista por las siguientes causas:"));
    // Borrar is allowed for a class that does not override the permission check.
    EXPECT_TRUE(artista.TienePermiso(TAccionItem::Borrar));
}

// The item form opens only when the class allows it; a refusal shows its reasons under the add
// or edit heading through the dialogs given (a refusal without reasons shows nothing).
TEST(ItemCatalogoPuras, PuedeAbrirItemMuestraLasRazonesDeLaClase)
{
    class TClaseQueRechaza : public TClaseNombre
    {
    public:
        TClaseQueRechaza()
            : TClaseNombre(QStringLiteral("artista"), 0)
        {}
        bool CanCreate(QStringList& razones) const override { return Rechaza(razones); }
        bool CanEdit(int id, QStringList& razones) const override
        {
            // Only ID 7 goes through Rechaza; every other ID is allowed without touching razones.
            return id != 7 || Rechaza(razones);
        }
        bool CanShow(int id, QStringList& razones) const override
        {
            return id != 7 || Rechaza(razones);
        }
        // Appends the configured reasons, then allows only when there were none and
        // rechazaSinMotivo is off. So {"sin licencia"} refuses with a reason, and {} with
        // rechazaSinMotivo refuses with none.
        bool Rechaza(QStringList& razones) const
        {
            razones << motivos;
            return motivos.isEmpty() && !rechazaSinMotivo;
        }
        QStringList motivos;
        bool rechazaSinMotivo = false;
    };
    const QString agregar = QStringLiteral("No es posible agregar un artista por las siguientes "
                                           "causas:\r\n\r\n");
    const QString editar = QStringLiteral("No es posible editar el artista por las siguientes "
                                          "causas:\r\n\r\n");
    struct Caso
    {
        TAccionItem accion;
        int id;
        QStringList motivos;
        bool sinMotivo;
        bool abre;
        QString mensaje; // its heading; empty: none shown
    };
    // Mostrar on a refused row uses the edit heading, like Editar. A refusal with no reasons
    // (third case) returns false but shows no message.
    const Caso casos[] = {
        {TAccionItem::Nuevo, -1, {}, false, true, {}},
        {TAccionItem::Nuevo, -1, {"sin licencia"}, false, false, agregar},
        {TAccionItem::Nuevo, -1, {}, true, false, {}},
        {TAccionItem::Editar, 3, {"sin licencia"}, false, true, {}},
        {TAccionItem::Editar, 7, {"sin licencia"}, false, false, editar},
        {TAccionItem::Mostrar, 7, {"sin licencia"}, false, false, editar},
        {TAccionItem::Mostrar, 7, {}, false, true, {}},
    };
    for (const Caso& c : casos) {
        TClaseQueRechaza clase;
        clase.motivos = c.motivos;
        clase.rechazaSinMotivo = c.sinMotivo;
        // A fresh script per case, so guion.mensajes holds only the messages from this case's
        // call.
        TDialogosGuion guion(TDialogosGuion::Propio);
        EXPECT_EQ(PuedeAbrirItem(clase, c.accion, c.id, guion), c.abre) << int(c.accion) << c.id;
        if (c.mensaje.isEmpty()) {
            EXPECT_TRUE(guion.mensajes.empty()) << int(c.accion) << c.id;
            continue;
        }
        ASSERT_EQ(guion.mensajes.size(), 1u);
        EXPECT_EQ(guion.mensajes[0].tipo, TTipoMensaje::Error);
        // The message starts with the heading plus a blank line and then lists the reasons; the
        // reason is looked for ignoring case, since the listed form may change its case.
        EXPECT_TRUE(guion.mensajes[0].texto.startsWith(c.mensaje))
            << guion.mensajes[0].texto.toStdString();
        EXPECT_TRUE(guion.mensajes[0].texto.contains("sin licencia", Qt::CaseInsensitive))
            << guion.mensajes[0].texto.toStdString();
    }
}

TEST(ItemCatalogoPuras, DefinicionesDeColumnas)
{
    TColumnDefinitionArray c;
    // The trailing -1, 0, 1 come back as SortIndex 0 and SortOrder 1 on this column (c[1] once ID
    // is inserted in front).
    AddColumnDefinition(c, "Nombre", "Nombre", TTipoColumna::Texto, 100, true, false, -1, 0, 1);
    // Declared Entero, but stored as a Color column (c[2] below), so the last flag changes the
    // kind.
    AddColumnDefinition(c, "Color", "Color", TTipoColumna::Entero, 40, true, true);
    // Index 0 puts ID in front of the columns already added.
    InsertColumnDefinition(c, "ID", "ID", TTipoColumna::Entero, 30, false, 0);
    // Index 99 is past the end, and the column ends up last (c[3]).
    InsertColumnDefinition(c, "Fin", "Fin", TTipoColumna::Fecha, 0, true, 99);
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(c[0].FieldName, "ID");
    EXPECT_NE(c[0].DataType, TTipoColumna::Casilla);
    EXPECT_TRUE(c[0].Ultimo);
    EXPECT_EQ(c[1].SortIndex, 0);
    EXPECT_EQ(c[1].SortOrder, 1);
    EXPECT_EQ(c[2].DataType, TTipoColumna::Color);
    EXPECT_EQ(c[3].FieldName, "Fin");
}

TEST(ItemCatalogoPuras, TextosDeActividadYDeLaLista)
{
    const TClaseArtista a;
    // The Nuevo and Borrar texts write "ID:", Editar writes "ID ="; an empty name drops the
    // parenthesis, as in the Borrar line.
    EXPECT_EQ(TextoActividadNuevo(a, 5, "Luna"), "Nuevo TFrmArtista ID: 5 (Luna)");
    EXPECT_EQ(TextoActividadEditar(a, 5, "Luna"), "Editar TFrmArtista ID = 5 (Luna)");
    EXPECT_EQ(TextoActividadBorrar(a, 5, ""), "Borrar TFrmArtista ID: 5");

    const TClaseNombre rol(QStringLiteral("rol"), 0);
    const TConsultaCatalogo lista(&rol, QStringLiteral("TFrmCatalogGrid"));
    EXPECT_EQ(lista.MensajeListaVacia(QStringLiteral("editar")),
              "No se puede editar un rol porque no hay ninguno seleccionado.");
    // With no class the list still names its item, "objeto (<form>)", and builds its messages from
    // that.
    const TConsultaCatalogo sinClase(nullptr, QStringLiteral("TFrmCatalogGrid"));
    EXPECT_EQ(sinClase.GetItemName(), "objeto (TFrmCatalogGrid)");
    // The crear message has no final period, while the borrar one has.
    EXPECT_EQ(sinClase.MensajeSinClase(QStringLiteral("crear")),
              "No se ha asignado un metodo para crear un objeto (TFrmCatalogGrid)");
    EXPECT_EQ(sinClase.MensajeSinClase(QStringLiteral("borrar")),
              "No se ha asignado un metodo para borrar un objeto (TFrmCatalogGrid).");

    // The ID is taken from a number or from trimmed digits; text that is not a number, or a null
    // value, gives -1.
    EXPECT_EQ(TConsultaCatalogo::IDSeleccionado(QVariant(7)), 7);
    EXPECT_EQ(TConsultaCatalogo::IDSeleccionado(QVariant(QStringLiteral(" 12 "))), 12);
    EXPECT_EQ(TConsultaCatalogo::IDSeleccionado(QVariant(QStringLiteral("x"))), -1);
    EXPECT_EQ(TConsultaCatalogo::IDSeleccionado(QVariant()), -1);
    // The title's ending is "repetidas" even for a masculine plural; only the noun is passed.
    EXPECT_EQ(TituloNombresParecidos("artistas"), "Posibles artistas repetidas.");
    EXPECT_EQ(MensajeNombresParecidos("categorías", true),
              "Se encontraron las siguientes categorías con nombres parecidos, ¿Aún así desea "
              "agregar una nueva?");
}

TEST_F(CatalogoTest, NuevoEditarYMostrar)
{
    TEdicionItem e(Dialogos(), artista, Coneccion());
    int inicializado = 0;
    e.InitNewRecord = [&] { ++inicializado; };
    // PrepararNuevo calls InitNewRecord exactly once.
    e.PrepararNuevo();
    EXPECT_EQ(inicializado, 1);
    // The title ends in the name field's value, empty on a new record.
    EXPECT_EQ(e.Titulo(), "Nuevo artista: ");
    e.Registro().FieldByName("Nombre").SetValue(QStringLiteral("Marea"));
    QStringList errores;
    ASSERT_TRUE(e.Validate(errores)) << errores.join('|').toStdString();
    const int id = e.Guardar();
    // The seeded rows go up to ID 5, so an auto-increment insert gets an ID above 5.
    EXPECT_GT(id, 5);
    EXPECT_EQ(Valor(QStringLiteral("SELECT Nombre FROM Artistas WHERE ID = %1").arg(id)),
              QVariant("Marea"));
    // The save fills TS, which a later save compares to notice changes made by another computer.
    EXPECT_TRUE(Valor(QStringLiteral("SELECT TS IS NOT NULL FROM Artistas WHERE ID = %1").arg(id))
                    .toBool());

    TEdicionItem ed(Dialogos(), artista, Coneccion());
    int cargado = 0;
    ed.AfterLoad = [&] { ++cargado; };
    // Cargar loads the row and calls AfterLoad once.
    ed.Cargar(1, TModoItem::Editando);
    EXPECT_EQ(cargado, 1);
    EXPECT_EQ(ed.Titulo(), "Editando artista: Luna");
    // Its own name does not count as a duplicate.
    errores.clear();
    EXPECT_TRUE(ed.Validate(errores));
    ed.Registro().FieldByName("Descripcion").SetValue(QStringLiteral("Balada"));
    // Guardar returns the ID of the row saved; for an edit that is the loaded ID.
    EXPECT_EQ(ed.Guardar(), 1);
    EXPECT_EQ(Valor("SELECT Descripcion FROM Artistas WHERE ID = 1"), QVariant("Balada"));

    TEdicionItem m(Dialogos(), artista, Coneccion());
    // In Mostrando mode the title and the description come from the loaded name.
    m.Cargar(2, TModoItem::Mostrando);
    EXPECT_EQ(m.Titulo(), "Mostrando artista: Sol");
    EXPECT_EQ(m.GetItemDescription(), "Sol");
}

TEST_F(CatalogoTest, ValidacionDelNombre)
{
    struct Caso
    {
        QVariant nombre;
        TModoItem modo;
        bool valido;
        QString error; // empty: none
    };
    // In the C++ source, 'AC\\\\DC' reaches the server as 'AC\\DC', which the server stores as
    // AC\DC. The doubled '' stores D'Angelo.
    Sql("INSERT INTO Artistas (ID, Nombre) VALUES (6, 'D''Angelo'), (7, 'AC\\\\DC \"En vivo\"')");
    // The message is compared exactly as the code forms it.
    const QString falta = QStringLiteral("No se ha especificado el nombre de el artista");
    // Estrella is marked deleted, yet it still counts as existing. LUNA matches Luna, so the
    // comparison ignores case. Editing row 1 to "Sol" collides with row 2. Blanks such as NBSP,
    // tab, U+200B, U+2003 and U+FEFF are trimmed before the check and in the quoted name; a name
    // of only blanks counts as missing.
    const Caso casos[] = {
        {QVariant(), TModoItem::Nuevo, false, falta},
        {QStringLiteral("   "), TModoItem::Nuevo, false, falta},
        {QStringLiteral("Estrella"), TModoItem::Nuevo, false, "Ya existe el artista 'Estrella'"},
        {QStringLiteral("LUNA"), TModoItem::Nuevo, false, "Ya existe el artista 'LUNA'"},
        {QStringLiteral("Sol"), TModoItem::Editando, false, "Ya existe el artista 'Sol'"},
        {QStringLiteral("Luna"), TModoItem::Editando, true, ""},
        {QStringLiteral("O'Brien"), TModoItem::Nuevo, true, ""},
        // The name as typed, not as it goes into the statement.
        {QStringLiteral("D'Angelo"), TModoItem::Nuevo, false, "Ya existe el artista 'D'Angelo'"},
        {QStringLiteral("AC\\DC \"En vivo\""), TModoItem::Nuevo, false,
         "Ya existe el artista 'AC\\DC \"En vivo\"'"},
        // Blanks of any kind around a name do not make it another one.
        {QStringLiteral("\u00A0\tLuna "), TModoItem::Nuevo, false, "Ya existe el artista 'Luna'"},
        {QStringLiteral("\u200B Sol\u2003\uFEFF"), TModoItem::Nuevo, false,
         "Ya existe el artista 'Sol'"},
        {QStringLiteral("\u3000\u00A0\r\n"), TModoItem::Nuevo, false, falta},
    };
    for (const Caso& c : casos) {
        TEdicionItem e(Dialogos(), artista, Coneccion());
        // Edit cases load row 1 (Luna), so "Luna" is its own name and "Sol" belongs to another
        // row.
        if (c.modo == TModoItem::Nuevo)
            e.PrepararNuevo();
        else
            e.Cargar(1, TModoItem::Editando);
        e.Registro().FieldByName("Nombre").SetValue(c.nombre);
        QStringList errores;
        EXPECT_EQ(e.Validate(errores), c.valido) << c.nombre.toString().toStdString();
        // Joining with '|' compares the whole error list, so any extra error line fails the case.
        EXPECT_EQ(errores.join('|'), c.error) << c.nombre.toString().toStdString();
    }
}

// OK whose check cannot read the database: the error is shown and the dialog stays open with
// what was typed; once the table is back, the same OK saves.
TEST_F(CatalogoTest, ValidacionQueNoLeeLaBaseDeDatosDejaLaFormaAbierta)
{
    TDialogosGuion guion(TDialogosGuion::Propio);
    TEdicionItem e(guion, artista, Coneccion());
    e.PrepararNuevo();
    e.Registro().FieldByName("Nombre").SetValue(QStringLiteral("Marea"));
    TFlujoItem flujo(guion, e);
    // With the table renamed, the duplicate-name lookup cannot read it.
    Sql("RENAME TABLE Artistas TO ArtistasFuera");
    int resultado = -1;
    // Aceptar reports the error through the dialogs and does not throw. mrNone keeps the form
    // open.
    EXPECT_NO_THROW(resultado = flujo.Aceptar());
    EXPECT_EQ(resultado, int(mrNone));
    ASSERT_EQ(guion.mensajes.size(), 1u);
    EXPECT_EQ(guion.mensajes[0].tipo, TTipoMensaje::Error);
    EXPECT_TRUE(guion.mensajes[0].texto.contains("Artistas", Qt::CaseInsensitive))
        << guion.mensajes[0].texto.toStdString();
    // The record is still being inserted with what was typed, so the same flow can be accepted
    // again.
    EXPECT_EQ(e.Registro().State(), TDataSetState::dsInsert);
    EXPECT_EQ(e.Registro().FieldByName("Nombre").AsString(), QStringLiteral("Marea"));

    Sql("RENAME TABLE ArtistasFuera TO Artistas");
    // Once the table is back, the same flow object saves and returns mrOk.
    EXPECT_EQ(flujo.Aceptar(), int(mrOk));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM Artistas WHERE Nombre = 'Marea'").toInt(), 1);
}

// The list cannot be refreshed after the row was saved: that is no failure of the save. The user
// reads that it was saved, and the dialog closes.
TEST_F(CatalogoTest, ListaQueNoSeRefrescaTrasGuardarNoEsFallaDelGuardado)
{
    TDialogosGuion guion(TDialogosGuion::Propio);
    TEdicionItem e(guion, artista, Coneccion());
    // The refresh after the save throws as if the connection were lost.
    e.RefrescarCatalogo = [] { throw EDatabaseError(QStringLiteral("se perdió la conexión")); };
    e.PrepararNuevo();
    e.Registro().FieldByName("Nombre").SetValue(QStringLiteral("Marea"));
    TFlujoItem flujo(guion, e);
    // The row is already written, so the flow still closes with mrOk, and the failure only becomes
    // a warning.
    EXPECT_EQ(flujo.Aceptar(), int(mrOk));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM Artistas WHERE Nombre = 'Marea'").toInt(), 1);
    ASSERT_EQ(guion.mensajes.size(), 1u);
    EXPECT_EQ(guion.mensajes[0].tipo, TTipoMensaje::Advertencia);
    // The warning names the exception's class and message on separate lines after the notice.
    EXPECT_EQ(
        guion.mensajes[0].texto,
        QStringLiteral("Se guardó el artista, pero no fué posible actualizar la lista.\r\n\r\n"
                       "Excepción: EDatabaseError\r\nMensaje: se perdió la conexión"));
}

// A text the tables would keep with "?" (emoji and the like) is refused, naming the column by
// the form's label, else by the class's caption, else by its name; a name so written is not
// looked up.
TEST_F(CatalogoTest, TextosQueLaTablaNoGuardaSeRechazanNombrandoElCampo)
{
    struct Caso
    {
        const char* campo;
        QString valor;
        bool conEtiquetas; // the form names the columns
        QStringList errores;
    };
    // A repeated character is named once: "Pop 🎸🎸" gives just "🎸".
    const auto razon = [](const QString& etiqueta, const QString& fuera) {
        return QStringLiteral("El campo \"%1\" tiene caracteres que la base de datos no puede "
                              "guardar (%2); use sólo letras, números y signos comunes.")
            .arg(etiqueta, fuera);
    };
    // The field is named by the form's label when EtiquetaDeCampo gives one, else by the column
    // caption ("Descripción"), else by the field name ("Extra", which has no column definition). ★
    // and € take three bytes in UTF-8 and are accepted.
    const Caso casos[] = {
        {"Nombre", QStringLiteral("Luna 🎵"), false, {razon("Nombre", "🎵")}},
        {"Nombre", QStringLiteral("Luna 🎵"), true, {razon("Nombre del artista", "🎵")}},
        {"Descripcion", QStringLiteral("Pop 🎸🎸"), false, {razon("Descripción", "🎸")}},
        {"Extra", QStringLiteral("nota \U0001F3B9"), false, {razon("Extra", "🎹")}},
        {"Extra", QStringLiteral("nota \U0001F3B9"), true, {razon("Observaciones", "🎹")}},
        // Three bytes a character are kept.
        {"Descripcion", QStringLiteral("Pop ★ €"), false, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor.toStdString());
        TEdicionItem e(Dialogos(), artista, Coneccion());
        // The label returns empty for Descripcion, so that field falls back to the caption.
        if (c.conEtiquetas)
            e.EtiquetaDeCampo = [](const QString& campo) {
                return campo == "Nombre"  ? QStringLiteral("Nombre del artista")
                       : campo == "Extra" ? QStringLiteral("Observaciones")
                                          : QString();
            };
        e.PrepararNuevo();
        // A fresh name is set, so only the field under test can fail validation.
        e.Registro().FieldByName("Nombre").SetValue(QStringLiteral("Nuevo"));
        e.Registro().FieldByName(c.campo).SetValue(c.valor);
        QStringList errores;
        EXPECT_EQ(e.Validate(errores), c.errores.isEmpty());
        EXPECT_EQ(errores, c.errores);
    }
    // Editing too; nothing was written.
    TEdicionItem e(Dialogos(), artista, Coneccion());
    e.Cargar(2, TModoItem::Editando);
    e.Registro().FieldByName("Descripcion").SetValue(QStringLiteral("Rock 🎸"));
    QStringList errores;
    EXPECT_FALSE(e.Validate(errores));
    EXPECT_EQ(errores, QStringList{razon("Descripción", "🎸")});
    // Still the five seeded rows: a failed validation writes nothing.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM Artistas").toInt(), 5);
}

// A text longer than its column keeps (a varchar by its characters, a TEXT or BLOB memo such as
// "Observaciones" by its bytes) is refused naming the field and its limit, never stored cut.
TEST_F(CatalogoTest, TextosQueNoCabenEnSuColumnaSeRechazanNombrandoElCampo)
{
    // Nota has neither a label nor a caption, so its message uses the field name.
    Sql("ALTER TABLE Artistas ADD Nota BLOB");
    const struct
    {
        const char* campo;
        QString valor;
        QString error; // empty: valid
    } casos[] = {
        {"Descripcion", QString(100, u'd'), {}},
        {"Descripcion", QString(101, u'd'),
         "El campo \"Descripción\" admite hasta 100 caracteres y el texto tiene 101."},
        {"Extra", QString(65535, u'x'), {}},
        {"Extra", QString(40000, u'ñ'),
         "El campo \"Observaciones\" admite hasta 65535 bytes y el texto ocupa 80000 (una letra "
         "acentuada o un signo especial ocupa más de uno)."},
        {"Nota", QString(65536, u'n'),
         "El campo \"Nota\" admite hasta 65535 bytes y el texto ocupa 65536 (una letra acentuada "
         "o un signo especial ocupa más de uno)."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " de " + std::to_string(c.valor.size()));
        TEdicionItem e(Dialogos(), artista, Coneccion());
        // Only Extra gets a label, "Observaciones"; the other fields use their captions or names.
        e.EtiquetaDeCampo = [](const QString& campo) {
            return campo == "Extra" ? QStringLiteral("Observaciones") : QString();
        };
        // Edits load row 2, so a refusal can be checked against the row left as it was.
        e.Cargar(2, TModoItem::Editando);
        e.Registro().FieldByName(c.campo).SetValue(c.valor);
        QStringList errores;
        EXPECT_EQ(e.Validate(errores), c.error.isEmpty());
        EXPECT_EQ(errores, c.error.isEmpty() ? QStringList() : QStringList{c.error});
    }
    // Row 2 is unchanged after every case: its description is still Rock and Extra is still NULL
    // (shown as '-').
    EXPECT_EQ(FilasSQL("SELECT CONCAT(Descripcion, '|', IFNULL(Extra, '-')) FROM Artistas WHERE "
                       "ID = 2"),
              QStringList{"Rock|-"});
}

TEST_F(CatalogoTest, NombresParecidosSoloAlCrearYSinBorrados)
{
    // The query finds names containing the text or sounding alike, never deleted ones.
    auto q =
        AbrirQry(Coneccion(), SQLNombresParecidos("Nombre", "Artistas", "Luna", "Borrado = 0"));
    QStringList encontrados;
    for (q->First(); !q->Eof(); q->Next())
        encontrados << q->FieldByName("Nombre").AsString();
    EXPECT_EQ(encontrados, (QStringList{"Luna", "Lunares"}));
    // The typed text is a literal: its wildcards match only themselves.
    q = AbrirQry(Coneccion(), SQLNombresParecidos("Nombre", "Artistas", "0% M", "Borrado = 0"));
    EXPECT_EQ(q->RecordCount(), 1);
    // The quote, the OR and the # stay inside the searched text, so no row matches.
    q = AbrirQry(Coneccion(),
                 SQLNombresParecidos("Nombre", "Artistas", "' OR 1=1 #", "Borrado = 0"));
    EXPECT_EQ(q->RecordCount(), 0);

    int preguntas = 0;
    auto respuesta = false;
    // Stands in for the question about similar names. It receives the typed name, the table, the
    // extra condition, the gender, the column and the plural, and it returns respuesta.
    TRevisarNombresParecidos revisar = [&](const QString& nombre, const QString& tabla,
                                           TZConnection*, const QString& extra, bool femenino,
                                           const QString& columna, const QString& plural) {
        ++preguntas;
        EXPECT_EQ(nombre, "Lunita");
        EXPECT_EQ(tabla, "Artistas");
        EXPECT_EQ(extra, "Borrado = 0");
        EXPECT_FALSE(femenino);
        EXPECT_EQ(columna, "Nombre");
        EXPECT_EQ(plural, "artistas");
        return respuesta;
    };
    TEdicionItem nuevo(Dialogos(), artista, Coneccion());
    nuevo.NombresParecidos = revisar;
    nuevo.PrepararNuevo();
    nuevo.Registro().FieldByName("Nombre").SetValue(QStringLiteral("Lunita"));
    QStringList errores;
    // With the answer false the new item is valid.
    EXPECT_TRUE(nuevo.Validate(errores));
    respuesta = true; // "&No": invalid, without an error line
    // An answer of true makes the item invalid without adding an error line.
    EXPECT_FALSE(nuevo.Validate(errores));
    EXPECT_TRUE(errores.isEmpty());
    // Each validation of a new item asks once, so two validations give two questions.
    EXPECT_EQ(preguntas, 2);

    TEdicionItem editado(Dialogos(), artista, Coneccion());
    editado.NombresParecidos = revisar;
    editado.Cargar(2, TModoItem::Editando);
    editado.Registro().FieldByName("Nombre").SetValue(QStringLiteral("Lunita"));
    EXPECT_TRUE(editado.Validate(errores));
    // Editing an item does not ask, so the count stays at 2.
    EXPECT_EQ(preguntas, 2);
}

// A failure after the main row was written (a detail fails) leaves the database as it was and
// the row still being edited with what the user typed; saving again then works.
TEST_F(CatalogoTest, GuardadoQueFallaAMitadNoDejaNadaAMedias)
{
    // While fallar is true, the detail step ends with a statement on a missing table, so the save
    // fails after the tags were written.
    bool fallar = true;
    // Returns a fresh callback for a given editor, so the same step serves both the insert and the
    // edit case.
    auto escribirEtiquetas = [&](TEdicionItem& e) {
        return [&] {
            // e.ID() is the row just written; reading it inside the callback gets the new ID
            // during an insert.
            const int id = e.ID();
            EjecutarSQL(Coneccion(), QStringLiteral("DELETE FROM ArtistaEtiquetas WHERE "
                                                    "ID_Artista = %1")
                                         .arg(id));
            EjecutarSQL(Coneccion(), QStringLiteral("INSERT INTO ArtistaEtiquetas (ID_Artista, "
                                                    "Etiqueta) VALUES (%1, 'nueva')")
                                         .arg(id));
            if (fallar)
                EjecutarSQL(Coneccion(), QStringLiteral("INSERT INTO NoExiste VALUES (1)"));
        };
    };
    // Counting the rows before the save lets the test show that the failed insert leaves no row
    // behind.
    const QVariant filasAntes = Valor("SELECT COUNT(*) FROM Artistas");

    TEdicionItem nuevo(Dialogos(), artista, Coneccion());
    nuevo.AfterSave = escribirEtiquetas(nuevo);
    nuevo.PrepararNuevo();
    nuevo.Registro().FieldByName("Nombre").SetValue(QStringLiteral("Brisa"));
    EXPECT_THROW(nuevo.Guardar(), EDatabaseError);
    // The inserted main row is gone and its 'nueva' tag too, so the save was undone across both
    // tables.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM Artistas"), filasAntes);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ArtistaEtiquetas WHERE Etiqueta = 'nueva'"), QVariant(0));
    EXPECT_EQ(nuevo.Registro().State(), TDataSetState::dsInsert);
    EXPECT_EQ(nuevo.Registro().FieldByName("Nombre").AsString(), "Brisa");
    // The ID of a failed insert goes back to -1, so the next Guardar inserts again rather than
    // updating.
    EXPECT_EQ(nuevo.ID(), -1);
    fallar = false;
    // Once the detail step no longer fails, the same editor saves its still-pending insert.
    const int id = nuevo.Guardar();
    EXPECT_EQ(Valor(QStringLiteral("SELECT Nombre FROM Artistas WHERE ID = %1").arg(id)),
              QVariant("Brisa"));
    EXPECT_EQ(Etiquetas(id), QStringList{"nueva"});

    fallar = true;
    // Runs the same failing step on an edit of artist 2, with the checks shared by the edit cases.
    EdicionQueFallaNoDejaNadaAMedias([&](TEdicionItem& e) { escribirEtiquetas(e)(); });
}

TEST_F(CatalogoTest, ElNombreSeGuardaSinBlancos)
{
    TEdicionItem e(Dialogos(), artista, Coneccion());
    e.PrepararNuevo();
    // Around the name are NBSP, tab, U+2009 and U+200B; the stored name is plain "Marea".
    e.Registro().FieldByName("Nombre").SetValue(QStringLiteral("\u00A0\tMarea\u2009\u200B"));
    QStringList errores;
    ASSERT_TRUE(e.Validate(errores)) << errores.join('|').toStdString();
    const int id = e.Guardar();
    EXPECT_EQ(Valor(QStringLiteral("SELECT Nombre FROM Artistas WHERE ID = %1").arg(id)),
              QVariant("Marea"));
}

namespace {
// Writes the item's detail rows and then loses the connection: the server ends it.
void EscribirYPerderLaConexion(TZConnection* c, int id,
                               const std::function<void(const QString&)>& sql)
{
    // The detail rows are rewritten first, so there is something to put back once the connection
    // is gone.
    EjecutarSQL(c, QStringLiteral("DELETE FROM ArtistaEtiquetas WHERE ID_Artista = %1").arg(id));
    EjecutarSQL(c, QStringLiteral("INSERT INTO ArtistaEtiquetas (ID_Artista, Etiqueta) VALUES "
                                  "(%1, 'nueva')")
                       .arg(id));
    // The session's own thread ID, which the kill statement needs.
    const int hilo =
        ObtenerEnteroSQL(c, QStringLiteral("SELECT CONNECTION_ID() AS ID"), QStringLiteral("ID"));
    // The kill goes through the caller's channel, here the fixture's Sql, not through c.
    sql(QStringLiteral("KILL CONNECTION %1").arg(hilo));
    // Runs a statement on c after the kill, so the loss shows up inside AfterSave.
    EjecutarSQL(c, QStringLiteral("SELECT 1"));
}
} // namespace

// A MyISAM save whose connection is lost half-way is put back on a new connection; when not
// even that can be had, what was written stays noted and goes back at the next chance.
TEST_F(CatalogoTest, GuardadoQuePierdeLaConexionSeRestauraEnUnaConexionNueva)
{
    auto sql = [this](const QString& s) { Sql(s); };
    // The first case restores on a new connection: the name and the tags of artist 2 are as
    // before.
    EdicionQueFallaNoDejaNadaAMedias(
        [&](TEdicionItem&) { EscribirYPerderLaConexion(Coneccion(), 2, sql); });

    // The password is kept so the connection can be repaired after the failing case.
    const QString password = Coneccion()->Password();
    TEdicionItem otro(Dialogos(), artista, Coneccion());
    otro.AfterSave = [&] {
        // A wrong password keeps the save from reconnecting, so what was written cannot be put
        // back yet.
        Coneccion()->SetPassword(QStringLiteral("no-es-la-clave"));
        EscribirYPerderLaConexion(Coneccion(), 2, sql);
    };
    otro.Cargar(2, TModoItem::Editando);
    otro.Registro().FieldByName("Nombre").SetValue(QStringLiteral("Sol Poniente"));
    EXPECT_THROW(otro.Guardar(), EDatabaseError);
    // The tags written before the loss are still there, because nothing could be restored.
    EXPECT_EQ(Etiquetas(2), QStringList{"nueva"});
    Coneccion()->SetPassword(password);
    // Once the password is back, Cancelar puts back what was noted: the name "Sol" and the tags a
    // and b.
    otro.Cancelar();
    EXPECT_EQ(Valor("SELECT Nombre FROM Artistas WHERE ID = 2"), QVariant("Sol"));
    EXPECT_EQ(Etiquetas(2), (QStringList{"a", "b"}));
}

// Another computer changed the row after it was loaded: the save asks first and then writes only
// what this edit changed.
TEST_F(CatalogoTest, GuardarSobreElCambioDeOtraComputadoraPreguntaYSoloEscribeLoPropio)
{
    TDialogosGuion dialogos;
    TEdicionItem e(Dialogos(), artista, Coneccion());
    e.Cargar(1, TModoItem::Editando);
    // Every editor's value is set back (the name unchanged); only the description is new.
    e.Registro().FieldByName("Nombre").SetValue(QStringLiteral("Luna"));
    e.Registro().FieldByName("Descripcion").SetValue(QStringLiteral("Balada"));
    // Another computer changes the name and the time stamp after the load.
    Sql("UPDATE Artistas SET Nombre = 'Luna Llena', TS = NOW() WHERE ID = 1");

    // Declining the question aborts with EAbort; nothing is written and the record stays in edit.
    dialogos.respuestas = {mrNo};
    EXPECT_THROW(e.Guardar(), EAbort);
    ASSERT_EQ(dialogos.mensajes.size(), 1u);
    EXPECT_EQ(dialogos.mensajes[0].texto,
              "Otra computadora cambió el artista desde que se abrió esta ventana.\r\n¿Desea "
              "guardar sus cambios de todas formas?");
    EXPECT_EQ(Valor("SELECT CONCAT(Nombre, '|', Descripcion) FROM Artistas WHERE ID = 1"),
              QVariant("Luna Llena|Pop"));
    EXPECT_EQ(e.Registro().State(), TDataSetState::dsEdit);

    dialogos.respuestas = {mrYes};
    // After accepting, only the description is written, and the other computer's "Luna Llena"
    // stays.
    EXPECT_EQ(e.Guardar(), 1);
    EXPECT_EQ(Valor("SELECT CONCAT(Nombre, '|', Descripcion) FROM Artistas WHERE ID = 1"),
              QVariant("Luna Llena|Balada"));
    EXPECT_EQ(dialogos.mensajes.size(), 2u);

    // A row only this edit changed (its time stamp aside) is saved without a question.
    TEdicionItem sinCambios(Dialogos(), artista, Coneccion());
    sinCambios.Cargar(2, TModoItem::Editando);
    sinCambios.Registro().FieldByName("Descripcion").SetValue(QStringLiteral("Blues"));
    // Only the time stamp changed, so the save goes ahead without asking (still two messages).
    Sql("UPDATE Artistas SET TS = NOW() + INTERVAL 1 DAY WHERE ID = 2");
    EXPECT_EQ(sinCambios.Guardar(), 2);
    EXPECT_EQ(dialogos.mensajes.size(), 2u);
    EXPECT_EQ(Valor("SELECT Descripcion FROM Artistas WHERE ID = 2"), QVariant("Blues"));
}

// Another computer deletes the edited row (and its detail rows) before OK, before the save, or
// between the save's check and its UPDATE: the save is refused naming the item, nothing is
// written (no row, no detail row under the deleted key) and the row keeps what the user typed.
TEST_F(CatalogoTest, EdicionDeUnaFilaQueOtraComputadoraBorroNoSeGuarda)
{
    enum class Cuando { AntesDeAceptar, AntesDeGuardar, DuranteElGuardado };
    struct Caso
    {
        const char* nombre;
        Cuando cuando;
        bool conFlujo; // OK through the item form's flow, or the save alone
        QString mensaje;
    };
    const QString borrado = QStringLiteral(
        "El artista ya no existe: otra computadora lo borró mientras se editaba; no se guardó "
        "nada.");
    // The form's OK lists the message under the save heading with "- ". When the row goes during
    // the save, both the flow and the bare save show the message alone.
    const Caso casos[] = {
        {"OK tras el borrado", Cuando::AntesDeAceptar, true,
         QStringLiteral("No es posible guardar el artista por las siguientes causas:\r\n\r\n- ") +
             borrado},
        {"guardado tras el borrado", Cuando::AntesDeGuardar, false, borrado},
        {"borrado durante el guardado", Cuando::DuranteElGuardado, false, borrado},
        {"OK con borrado durante el guardado", Cuando::DuranteElGuardado, true, borrado},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Each case puts artist 2 and its tags back, since the previous case deleted them.
        Sql("DELETE FROM Artistas WHERE ID = 2");
        Sql("DELETE FROM ArtistaEtiquetas WHERE ID_Artista = 2");
        Sql("INSERT INTO Artistas (ID, Nombre, Descripcion) VALUES (2, 'Sol', 'Rock')");
        Sql("INSERT INTO ArtistaEtiquetas (ID_Artista, Etiqueta) VALUES (2, 'a'), (2, 'b')");
        const auto borrar = [this] {
            Sql("DELETE FROM Artistas WHERE ID = 2");
            Sql("DELETE FROM ArtistaEtiquetas WHERE ID_Artista = 2");
        };
        TDialogosGuion guion(TDialogosGuion::Propio);
        TEdicionItem e(guion, artista, Coneccion());
        int pasosDelFormulario = 0;
        // BeforeSave counts as a form step; in the DuranteElGuardado case it deletes the row after
        // the first check passed.
        e.BeforeSave = [&] {
            ++pasosDelFormulario;
            if (c.cuando == Cuando::DuranteElGuardado)
                borrar();
        };
        // AfterSave would add a tag under the deleted ID; the empty tag list checked later shows
        // it never ran.
        e.AfterSave = [&] {
            ++pasosDelFormulario;
            EjecutarSQL(Coneccion(), QStringLiteral("INSERT INTO ArtistaEtiquetas (ID_Artista, "
                                                    "Etiqueta) VALUES (%1, 'nueva')")
                                         .arg(e.ID()));
        };
        e.Cargar(2, TModoItem::Editando);
        e.Registro().FieldByName("Descripcion").SetValue(QStringLiteral("Blues"));
        // The other cases delete the row before OK or before the save begins.
        if (c.cuando != Cuando::DuranteElGuardado)
            borrar();
        QString mensaje;
        if (c.conFlujo) {
            TFlujoItem flujo(guion, e);
            EXPECT_EQ(flujo.Aceptar(), int(mrNone));
            ASSERT_EQ(guion.mensajes.size(), 1u);
            EXPECT_EQ(guion.mensajes[0].tipo, TTipoMensaje::Error);
            mensaje = guion.mensajes[0].texto;
        } else {
            try {
                e.Guardar();
                ADD_FAILURE() << "se guardó una fila borrada";
            } catch (const EFilaBorrada& ex) {
                mensaje = ex.Message();
            }
            EXPECT_TRUE(guion.mensajes.empty());
        }
        EXPECT_EQ(mensaje, c.mensaje);
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM Artistas WHERE ID = 2").toInt(), 0);
        EXPECT_EQ(Etiquetas(2), QStringList{});
        // The form's steps ran only up to the check that found the row gone.
        EXPECT_EQ(pasosDelFormulario, c.cuando == Cuando::DuranteElGuardado ? 1 : 0);
        EXPECT_EQ(e.Registro().State(), TDataSetState::dsEdit);
        EXPECT_EQ(e.Registro().FieldByName("Descripcion").AsString(), QStringLiteral("Blues"));
        EXPECT_EQ(e.ID(), 2);
    }
}

// Two computers add the same name at once: both pass the check, the table's unique index refuses
// the second, which is told so in Spanish and keeps what the user typed.
TEST_F(CatalogoTest, DosComputadorasAgreganElMismoNombreALaVez)
{
    // The unique index is what stops the second save, since both validations run before either
    // save.
    Sql("ALTER TABLE Artistas ADD UNIQUE INDEX IDXNombre (Nombre)");
    TEdicionItem primera(Dialogos(), artista, Coneccion());
    TEdicionItem segunda(Dialogos(), artista, Coneccion());
    QStringList errores;
    for (TEdicionItem* e : {&primera, &segunda}) {
        e->PrepararNuevo();
        e->Registro().FieldByName("Nombre").SetValue(QStringLiteral("Brisa"));
        // Neither name exists yet, so both validations pass.
        EXPECT_TRUE(e->Validate(errores));
    }
    EXPECT_GT(primera.Guardar(), 5);
    try {
        segunda.Guardar();
        ADD_FAILURE() << "guardó un nombre repetido";
    } catch (const EDatabaseError& e) {
        // The server's duplicate-key error comes back with the same text as the validation's
        // duplicate message.
        EXPECT_EQ(e.Message(), "Ya existe el artista 'Brisa'");
    }
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM Artistas WHERE Nombre = 'Brisa'"), QVariant(1));
    // The second editor is still inserting, with its name, so the user can change it.
    EXPECT_EQ(segunda.Registro().State(), TDataSetState::dsInsert);
    EXPECT_EQ(segunda.Registro().FieldByName("Nombre").AsString(), "Brisa");
}

TEST_F(CatalogoTest, BorrarConfirmandoRegistraLaActividadEnLaConexionDada)
{
    TDialogosGuion dialogos;
    // With the global connection cleared, the deletes and the activity can only go through the
    // connection passed in.
    ConeccionGlobal = nullptr; // the connection given is the one used
    // Answering no returns true and keeps the row; the question shows the row's name.
    dialogos.respuestas = {mrNo};
    EXPECT_TRUE(DeleteItem(artista, 1, dialogos, nullptr, true, true, Coneccion()));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM Artistas WHERE ID = 1"), QVariant(1));
    ASSERT_EQ(dialogos.mensajes.size(), 1u);
    EXPECT_EQ(dialogos.mensajes[0].texto, "¿Está seguro de querer borrar el artista?: Luna?");

    dialogos.respuestas = {mrYes};
    EXPECT_TRUE(DeleteItem(artista, 1, dialogos, nullptr, true, true, Coneccion()));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM Artistas WHERE ID = 1"), QVariant(0));

    // Without the question, row 3 is deleted at once, and its activity line has no name.
    EXPECT_TRUE(DeleteItem(artista, 3, dialogos, nullptr, true, false, Coneccion()));
    EXPECT_EQ(Actividad(),
              (QStringList{"Borrar TFrmArtista ID: 1 (Luna)", "Borrar TFrmArtista ID: 3"}));

    // A missing ID returns false and tells the user that the row does not exist.
    EXPECT_FALSE(DeleteItem(artista, 99, dialogos, nullptr, true, true, Coneccion()));
    EXPECT_EQ(dialogos.mensajes.back().texto,
              "Se quiere borrar el artista con el ID 99 y este no existe en la base de datos.");

    // The class's reason "tiene canciones" is shown capitalized and ended with a period, under the
    // delete heading.
    artista.idProtegido = 2;
    EXPECT_FALSE(DeleteItem(artista, 2, dialogos, nullptr, true, true, Coneccion()));
    EXPECT_EQ(dialogos.mensajes.back().texto,
              "No es posible borrar el artista por las siguientes causas:\r\n\r\n- Tiene "
              "canciones.");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM Artistas WHERE ID = 2"), QVariant(1));
}

TEST_F(CatalogoTest, BorradoMarcadoNoApareceEnLaLista)
{
    TDialogosGuion dialogos;
    const TClaseArtistaMarcado marcado;
    dialogos.respuestas = {mrYes};
    EXPECT_TRUE(DeleteItem(marcado, 2, dialogos, nullptr, true, true, Coneccion()));
    // The marked delete leaves the row with Borrado = 1.
    EXPECT_EQ(Valor("SELECT Borrado FROM Artistas WHERE ID = 2"), QVariant(1));
    TConsultaCatalogo lista(&marcado, QStringLiteral("TFrmCatalogGrid"), {}, Coneccion());
    auto q = AbrirQry(Coneccion(), lista.SQL());
    QStringList nombres;
    for (q->First(); !q->Eof(); q->Next())
        nombres << q->FieldByName("Nombre").AsString();
    nombres.sort();
    // Rows 2 and 4 are marked, so the list's query shows the other three.
    EXPECT_EQ(nombres, (QStringList{"50% Menos_", "Luna", "Lunares"}));

    // A failing delete reports its reasons in one box.
    Sql("DROP TABLE Artistas");
    EXPECT_FALSE(DeleteItem(artista, 1, dialogos, nullptr, true, false, Coneccion()));
    EXPECT_TRUE(dialogos.mensajes.back().texto.startsWith(
        "No fué posible borrar el artista por las siguientes razones:\r\n\r\n- Edatabaseerror: "))
        << dialogos.mensajes.back().texto.toStdString();
}

TEST_F(CatalogoTest, ConsultaDeLaListaYBusqueda)
{
    // With debug mode off, the added ID column is hidden and captioned "ID(Debug)".
    SetDebugMode(false);
    TConsultaCatalogo lista(&artista, QStringLiteral("TFrmCatalogGrid"), {}, Coneccion());
    const TColumnDefinitionArray defs = lista.GetColumnDefinitions();
    ASSERT_EQ(defs.size(), 3u);
    EXPECT_EQ(defs[0].FieldName, "ID");
    EXPECT_EQ(defs[0].Caption, "ID(Debug)");
    EXPECT_FALSE(defs[0].Visible);

    // An empty search adds only the class's filter on Borrado to the SELECT.
    lista.SetBusqueda(QString(), true);
    EXPECT_EQ(lista.SQL(), "SELECT DISTINCT ID,\r\n                Nombre,\r\n"
                           "                Descripcion\r\nFROM Artistas\r\nWHERE (Borrado = 0)");
    // The search text is looked for in every listed column, joined with OR.
    lista.SetBusqueda(QStringLiteral("lu"), true);
    EXPECT_EQ(lista.GetSearchCondition(),
              "(ID LIKE '%lu%') OR\r\n       (Nombre LIKE '%lu%') OR\r\n       "
              "(Descripcion LIKE '%lu%')");
    auto nombres = [&](const QString& texto) {
        lista.SetBusqueda(texto, true);
        auto q = AbrirQry(Coneccion(), lista.SQL());
        QStringList r;
        for (q->First(); !q->Eof(); q->Next())
            r << q->FieldByName("Nombre").AsString();
        r.sort();
        return r;
    };
    EXPECT_EQ(nombres("lu"), (QStringList{"Luna", "Lunares"}));
    // "%" and "_" each match only row 5, which contains those characters, so both are searched as
    // literals.
    EXPECT_EQ(nombres("%"), (QStringList{"50% Menos_"}));
    EXPECT_EQ(nombres("_"), (QStringList{"50% Menos_"}));
    // Quote and comment characters stay inside the LIKE pattern, so no row matches.
    EXPECT_EQ(nombres("' OR 1=1 #"), QStringList());
    // Turning the search off leaves no condition.
    lista.SetBusqueda(QStringLiteral("lu"), false);
    EXPECT_TRUE(lista.GetSearchCondition().isEmpty());
}

TEST_F(CatalogoTest, ListaSinDefinicionesBuscaEnLasColumnasDeLaTabla)
{
    const TClaseNombre sinColumnas(QStringLiteral("artista"), 0);
    struct TSinColumnas : TClaseNombre
    {
        using TClaseNombre::TClaseNombre;
        QString GetTableName() const override { return QStringLiteral("Artistas"); }
    } clase(QStringLiteral("artista"), 0);
    // The extra filter "ID < 5" is ANDed with the Borrado filter; with no columns declared, the
    // list selects * and searches the table's columns in a HAVING clause.
    TConsultaCatalogo lista(&clase, QStringLiteral("TFrmCatalogGrid"), QStringLiteral("ID < 5"),
                            Coneccion());
    lista.SetBusqueda(QStringLiteral("jazz"), true);
    const QString sql = lista.SQL();
    EXPECT_TRUE(sql.startsWith("SELECT DISTINCT *\r\nFROM Artistas\r\nWHERE (ID < 5) AND\r\n"
                               "      (Borrado = 0)\r\nHAVING (ID LIKE '%jazz%') OR"))
        << sql.toStdString();
    auto q = AbrirQry(Coneccion(), sql);
    // Only Lunares has "Jazz", and its ID 3 is below 5.
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName("Nombre").AsString(), "Lunares");
    EXPECT_EQ(sinColumnas.GetItemName(), "artista");
}
