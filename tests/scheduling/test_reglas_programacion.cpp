/*
 * Tests the editing of scheduling rules: a table-driven check of the line validator and of the
 * hour-window text, then database tests that build a rule with TEdicionRegla and read its stored
 * rows back. Each database test calls Nueva or Cargar, sets the description, adds, changes or
 * removes lines, and then calls Guardar. Lines reach definicion_reglas only on Guardar. The
 * fixture copies a station template into the test database before each test. Its Lineas helper
 * flattens a rule's rows into pipe-joined text, so a whole rule is checked with one comparison.
 */
#include "PruebasFormulas.h"
#include "ReglasProgramacion.h"
#include "TsmDBUtils.h"
#include "ZELdm.h"
#include "ZelTestDb.h"
#include "ZelTestEstacion.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

namespace {

// Every field of the line is set, so fields a test leaves out get empty text, zero seconds and a
// non-breakable line. Each test passes only the fields that its line type reads.
TLineaRegla Linea(int tipo, const QString& campo1 = {}, const QString& valor1 = {},
                  const QString& campo2 = {}, const QString& valor2 = {}, int segundos = 0,
                  bool quebrantable = false)
{
    TLineaRegla l;
    l.tipo = tipo;
    l.campo1 = campo1;
    l.valor1 = valor1;
    l.campo2 = campo2;
    l.valor2 = valor2;
    l.segundos = segundos;
    l.quebrantable = quebrantable;
    return l;
}

class ReglasProgramacionTest : public ZelDbTest
{
protected:
    // The template copy needs the database that the base setup opens, so a skipped or failed base
    // setup returns first. ASSERT_NO_FATAL_FAILURE then stops the test if the copy itself fails.
    void SetUp() override
    {
        ZelDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_NO_FATAL_FAILURE(CopiarPlantillaEstacion(NombreBD()));
    }

    // NULL field names read as empty text and Parametro3 reads as seconds. Rows are ordered by ID,
    // so the list follows the order in which the rows were written. Example: a type-1 line of 3600
    // seconds marked breakable reads "1|||||3600|1".
    QStringList Lineas(int regla)
    {
        return FilasComoTexto(
            Db(), QStringLiteral("SELECT tipo, IFNULL(CampoParametro1,''), Parametro1, "
                                 "IFNULL(CampoParametro2,''), Parametro2, TIME_TO_SEC(Parametro3), "
                                 "quebrantable FROM definicion_reglas WHERE id_regla = %1 ORDER BY "
                                 "ID")
                      .arg(regla));
    }

    TdmZEL dm; // the rule texts name the fields through it
};

} // namespace

// Each case pairs a line with the reasons expected, in order, and an empty list means the line is
// valid. A type-3 line with no second field or value gets two reasons, the field first. Type 0
// counts as no type, and -1 seconds is refused while 600 is taken.
TEST(ReglasProgramacion, ValidacionDeLineas)
{
    const struct
    {
        TLineaRegla linea;
        QStringList razones;
    } casos[] = {
        {Linea(1, {}, {}, {}, {}, 600), {}},
        {Linea(2, {}, {}, {}, {}, -1), {"No se ha especificado un tiempo de separación válido"}},
        {Linea(4, "Rol1", "5"), {}},
        {Linea(4, "Rol1", ""), {"No se ha especificado el parámetro 1"}},
        {Linea(5, "", "2"), {"No se ha especificado el campo del parámetro 1"}},
        {Linea(3, "Rol1", "5"),
         {"No se ha especificado el campo del parámetro 2",
          "No se ha especificado el parámetro 2"}},
        {Linea(0), {"No se ha especificado el tipo de la restricción"}},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ValidarLineaRegla(c.linea), c.razones) << c.linea.tipo;
    // The window holds n hours before, n after and the hour itself, so 2·n+1 hours: 2 gives 5 and
    // 1 gives 3. With 0 the text becomes the single-hour wording instead.
    EXPECT_EQ(TextoHorasAyer(2), "Desde 2 horas antes hasta 2 horas despues (5 horas en total)");
    EXPECT_EQ(TextoHorasAyer(1), "Desde 1 hora antes hasta 1 hora despues (3 horas en total)");
    EXPECT_EQ(TextoHorasAyer(0), "Solo la misma hora (1 hora en total)");
}

// A rule with its lines written, edited (an edited line becomes a new row) and deleted.
// A line's description is composed from the names of the values chosen: one longer than its
// column keeps is refused naming the field and its limit, and the line is not taken (so a saved
// rule never shows a cut description). A shorter one is taken whole.
TEST_F(ReglasProgramacionTest, DescripcionQueNoCabeNoSeToma)
{
    // The short names fit the 100-character column once quoted in the line text. The 45-character
    // names, with the text around them, go past it.
    const QString largo = QString(45, u'L');
    Sql("INSERT INTO Artistas (ID, Nombre) VALUES (901, 'Ana'), (902, 'Beto'), (903, '" + largo +
        "'), (904, '" + largo + "2')");
    TEdicionRegla r(Dialogos(), Coneccion());
    r.Nueva();
    r.Item().Registro().FieldByName("Descripcion").SetValue(QStringLiteral("Nombres largos"));
    r.AgregarLinea(Linea(3, "Rol1", "901", "Rol1", "902"));
    ASSERT_EQ(r.Lineas().size(), 1);
    // The text of this accepted line is the baseline that the refused add and change below must
    // leave untouched.
    const QString corto = r.Lineas()[0].texto;
    EXPECT_TRUE(corto.contains("\"Ana\"") && corto.contains("\"Beto\"")) << corto.toStdString();
    try {
        // This add must throw; reaching ADD_FAILURE means the oversized text was taken.
        r.AgregarLinea(Linea(3, "Rol1", "903", "Rol1", "904"));
        ADD_FAILURE() << "se tomó una descripción que no cabe";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().startsWith("El campo \"Restricción\" admite hasta 100 caracteres y "
                                           "el texto tiene "))
            << e.Message().toStdString();
        // The message quotes the whole composed text, which contains the second long name.
        EXPECT_TRUE(e.Message().contains(largo + "2")) << e.Message().toStdString();
    }
    EXPECT_THROW(r.CambiarLinea(0, Linea(3, "Rol1", "903", "Rol1", "904")), Exception);
    ASSERT_EQ(r.Lineas().size(), 1);
    EXPECT_EQ(r.Lineas()[0].texto, corto);
    // Only the one accepted line is stored, with the same text it showed in memory.
    const int id = r.Guardar();
    EXPECT_EQ(
        FilasSQL(QStringLiteral("SELECT texto FROM definicion_reglas WHERE id_regla = %1").arg(id)),
        QStringList{corto});
}

TEST_F(ReglasProgramacionTest, ReglaConSusLineas)
{
    TEdicionRegla r(Dialogos(), Coneccion());
    r.Nueva();
    r.Item().Registro().FieldByName("Descripcion").SetValue(QStringLiteral("Noche 'B'"));
    // Types 1 and 2 leave the offered list once the rule has them, and adding a second type 1
    // throws. Types 4 and 5 stay offered after use, as the reload below shows.
    EXPECT_EQ(r.TiposOfrecidos(), (QList<int>{1, 2, 3, 4, 5}));
    r.AgregarLinea(Linea(1, {}, {}, {}, {}, 3600, true));
    EXPECT_EQ(r.TiposOfrecidos(), (QList<int>{2, 3, 4, 5}));
    r.AgregarLinea(Linea(2, {}, {}, {}, {}, 1800, true));
    EXPECT_EQ(r.TiposOfrecidos(), (QList<int>{3, 4, 5}));
    EXPECT_THROW(r.AgregarLinea(Linea(1, {}, {}, {}, {}, 60)), Exception);
    EXPECT_THROW(r.AgregarLinea(Linea(4, "Rol1", "")), Exception);
    // The stray quote here, like the one in "Noche 'B'", checks that values with quotes reach the
    // table and come back unchanged.
    r.AgregarLinea(Linea(4, "Genero", "Femenino'", {}, {}, 0, true));
    r.AgregarLinea(Linea(5, "Rol1", "2"));
    EXPECT_FALSE(r.Lineas()[0].texto.isEmpty());
    const int id = r.Guardar();
    EXPECT_EQ(Lineas(id), (QStringList{"1|||||3600|1", "2|||||1800|0", "4|Genero|Femenino'|||0|1",
                                       "5|Rol1|2|||0|0"}));
    EXPECT_EQ(Valor(QStringLiteral("SELECT descripcion FROM reglas WHERE ID = %1").arg(id)),
              "Noche 'B'");

    TEdicionRegla e(Dialogos(), Coneccion());
    e.Cargar(id);
    ASSERT_EQ(e.Lineas().size(), 4);
    EXPECT_EQ(e.TiposOfrecidos(), (QList<int>{3, 4, 5}));
    const int idAntes = e.Lineas()[3].id;
    // The change is given type 1, but the line keeps type 5 and takes only the new value "3". It
    // is stored as a new row, which the check on idAntes confirms.
    e.CambiarLinea(3, Linea(1, "Rol1", "3"));
    EXPECT_EQ(e.Lineas()[3].tipo, 5);
    e.QuitarLinea(1);
    e.Guardar();
    EXPECT_EQ(Lineas(id),
              (QStringList{"1|||||3600|1", "4|Genero|Femenino'|||0|1", "5|Rol1|3|||0|0"}));
    // The edited line's old row is gone, because saving an edit writes a new row and removes the
    // old one.
    EXPECT_EQ(
        Valor(QStringLiteral("SELECT COUNT(*) FROM definicion_reglas WHERE ID = %1").arg(idAntes))
            .toInt(),
        0);

    // Saving writes only what this edit changed: a line another computer changed or added while
    // the rule was open stays; only the line taken out here goes.
    TEdicionRegla otra(Dialogos(), Coneccion());
    otra.Cargar(id);
    ASSERT_EQ(otra.Lineas().size(), 3);
    // Outside the editor, the value of the Genero line is changed and a type-3 line is inserted,
    // while otra still holds the rule as it was loaded.
    Sql(QStringLiteral("UPDATE definicion_reglas SET Parametro1 = 'Masculino' WHERE ID = %1")
            .arg(otra.Lineas()[1].id));
    Sql(QStringLiteral("INSERT INTO definicion_reglas (id_regla, tipo, CampoParametro1, "
                       "Parametro1, Parametro3, quebrantable) VALUES (%1, 3, 'Rol1', '7', "
                       "'00:00:00', 0)")
            .arg(id));
    // otra removes its first line (type 1) and saves. The outside change to Masculino survives,
    // and the inserted row stays last by ID.
    otra.QuitarLinea(0);
    otra.Item().Registro().FieldByName("Descripcion").SetValue(QStringLiteral("Noche C"));
    otra.Guardar();
    EXPECT_EQ(Lineas(id),
              (QStringList{"4|Genero|Masculino|||0|1", "5|Rol1|3|||0|0", "3|Rol1|7||0|0|0"}));

    // Two formulas point at the rule and one at none. After DeleteRecord the rule and its lines
    // are gone, and the two references become NULL, so three formulas have no rule.
    Sql(QStringLiteral("INSERT INTO Formulas (nombre, id_regla) VALUES ('a', %1), ('b', %1), "
                       "('c', NULL)")
            .arg(id));
    QStringList razones;
    EXPECT_TRUE(ClaseRegla().DeleteRecord(Coneccion(), id, razones));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM reglas").toInt(), 0);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM definicion_reglas").toInt(), 0);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM Formulas WHERE id_regla IS NULL").toInt(), 3);
}

// Another computer deletes the rule (as the rule list does, with its lines) while it is open: the
// save is refused naming the rule, and no line is written under the deleted ID.
TEST_F(ReglasProgramacionTest, ReglaQueOtraComputadoraBorroNoRecibeLineas)
{
    TEdicionRegla r(Dialogos(), Coneccion());
    r.Nueva();
    r.Item().Registro().FieldByName("Descripcion").SetValue(QStringLiteral("Tarde"));
    r.AgregarLinea(Linea(1, {}, {}, {}, {}, 3600, true));
    const int id = r.Guardar();

    TEdicionRegla e(Dialogos(), Coneccion());
    e.Cargar(id);
    e.AgregarLinea(Linea(2, {}, {}, {}, {}, 1800, true));
    e.Item().Registro().FieldByName("Descripcion").SetValue(QStringLiteral("Tarde larga"));
    QStringList razones;
    // The rule is deleted while e holds it loaded with a pending type-2 line and a changed
    // description.
    ASSERT_TRUE(ClaseRegla().DeleteRecord(Coneccion(), id, razones));
    try {
        // Guardar must throw EFilaBorrada rather than write anything.
        e.Guardar();
        ADD_FAILURE() << "se guardó una regla borrada";
    } catch (const EFilaBorrada& ex) {
        EXPECT_EQ(ex.Message(), QStringLiteral("La regla ya no existe: otra computadora la borró "
                                               "mientras se editaba; no se guardó nada."));
    }
    // The save neither recreates the rule nor leaves any line under its old ID, neither the
    // original line nor the pending one.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM reglas WHERE ID = %1").arg(id)).toInt(),
              0);
    EXPECT_EQ(Lineas(id), QStringList{});
}
