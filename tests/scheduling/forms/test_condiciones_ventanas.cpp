/*
 * Checks that the formula editor refuses a stored event whose query text closes the SQL statement
 * and adds another that names a second database. Formula 9 is seeded with one Pop category event
 * and that event. The editor is opened, then Aceptar and Cancelar are pressed. The stored events
 * and the other schema are compared before and after.
 */
#include "FormulaFrm.h"
#include "TsmDBUtils.h"
#include "TsmStrings.h"
#include "ZelVentanasEstacion.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class CondicionesVentanasTest : public ZelEstacionAbiertaVentanasTest
{
protected:
    // Formula 9's event rows in position order, taken as a snapshot to prove that nothing was
    // saved.
    QStringList Eventos()
    {
        return FilasSQL(
            "SELECT pos, qryEvento FROM Eventos_Formula WHERE id_formula = 9 ORDER BY pos");
    }
};

} // namespace

// A formula restored with a condition that reaches past this broadcaster's database: the editor
// opens with its events and says why they are not counted, "Aceptar" refuses with the reason and
// keeps the window open, nothing is saved and the other database survives.
TEST_F(CondicionesVentanasTest, EditorDeFormulasRechazaLaCondicionYNoLaGuarda)
{
    const int pop = Categoria("Pop");
    Cancion("Uno", {pop}, 200);
    const QString otra = CrearOtraBD(QStringLiteral("vecina"));
    Sql("INSERT INTO Formulas (ID, nombre) VALUES (9, 'Restaurada')");
    // The second row has no category and pos 1, so the messages report it as "evento 2".
    Sql(QStringLiteral("INSERT INTO Eventos_Formula (id_formula, id_categoria, qryEvento, evento, "
                       "tabla, pos) VALUES (9, %1, '', 'Pop', 'audio', 0), (9, NULL, %2, "
                       "'Oculta', 'audio', 1)")
            .arg(pop)
            .arg(TextoSQL(QStringLiteral("1=1)) au; DROP DATABASE `%1`; SELECT ((1").arg(otra))));
    const QStringList antes = Eventos();

    std::unique_ptr<TfrmFormula> f(TFrmBase::Crear<TfrmFormula>(nullptr, dm->dbZEL()));
    f->AsignarIDFormula(9);
    f->AsignarModo(TModoFormula::Editar);
    // Opening in edit mode gives exactly one error, yet both events still load and the Pop event
    // counts the one song.
    ASSERT_EQ(Guion().mensajes.size(), 1u);
    EXPECT_EQ(Guion().mensajes[0].tipo, TTipoMensaje::Error);
    EXPECT_TRUE(
        Guion().mensajes[0].texto.contains(QStringLiteral("no puede usarse: termina la sentencia")))
        << Guion().mensajes[0].texto.toStdString();
    ASSERT_EQ(f->Edicion().eventos.size(), 2);
    EXPECT_EQ(f->Edicion().eventos[0].canciones, 1);
    // Cleared so that the refusal on Aceptar is checked on its own.
    Guion().mensajes.clear();

    Mostrar(f.get());
    Clic(f.get(), "btnAceptar");
    EXPECT_TRUE(f->isVisible());
    ASSERT_FALSE(Guion().mensajes.empty());
    EXPECT_TRUE(Guion().mensajes.back().texto.contains(
        QStringLiteral("del evento 2 no puede usarse: termina la sentencia")))
        << Guion().mensajes.back().texto.toStdString();
    Clic(f.get(), "btnCancelar");
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(Eventos(), antes);
    // The neighbouring schema must still exist, with exactly one match.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE "
                                   "SCHEMA_NAME = '%1'")
                        .arg(otra))
                  .toInt(),
              1);
}
