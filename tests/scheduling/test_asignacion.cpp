/*
 * Tests the flow that gives each hour of a weekly, annual or special set a formula or a repeat of
 * another hour, and copies, adds and deletes such sets. The fixture copies a station template into
 * the test database, fills Asignacion with 7 x 24 empty hours and adds two formulas. Flujo builds
 * a new TFlujoAsignacion for each call over guion, whose queued answers feed confirmations and
 * whose recorded messages the tests read, and over a logger that appends each activity line to
 * actividad. Helpers query each set through its own Tabla and Condicion, so the same checks serve
 * weekly, annual and special sets.
 */
#include "AsignacionZEL.h"
#include "TDialogosGuion.h"
#include "TsmDBUtils.h"
#include "TsmStrings.h"
#include "ZelTestDb.h"
#include "ZelTestEstacion.h"
#include "tsmExcepciones.h"

#include <QScopeGuard>
#include <QSqlQuery>

#include <functional>

#include <gtest/gtest.h>

namespace {

class AsignacionTest : public ZelDbTest
{
protected:
    void SetUp() override
    {
        ZelDbTest::SetUp();
        // Stops here when the base fixture failed or skipped, so no template copy or SQL runs.
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_NO_FATAL_FAILURE(CopiarPlantillaEstacion(NombreBD()));
        Sql("DELETE FROM Asignacion");
        QStringList filas;
        // Days 0 to 6 by hours 0 to 23: 168 rows inserted in one statement.
        for (int d = 0; d < 7; ++d)
            for (int h = 0; h < 24; ++h)
                filas << QStringLiteral("(%1,%2)").arg(d).arg(h);
        Sql("INSERT INTO Asignacion (Dia, Hora) VALUES " + filas.join(','));
        Sql("INSERT INTO Formulas (ID, nombre) VALUES (1, 'Mañana'), (2, 'Tarde')");
    }

    TFlujoAsignacion Flujo()
    {
        TContextoTrabajo c;
        c.progreso = nullptr;
        // Keeps only the activity text; the other arguments are ignored.
        c.registrarActividad = [this](const QString& a, const QString&, qint64) { actividad << a; };
        return TFlujoAsignacion(guion, Coneccion(), c);
    }

    int IdDe(const TConjuntoAsignacion& c, int hora)
    {
        // The row ID of hora in the set, which every flow call takes to name the hour it changes.
        return Valor("SELECT ID FROM " + c.Tabla() + " WHERE " + c.Condicion() +
                     " AND Hora = " + QString::number(hora))
            .toInt();
    }

    // "hora:formula:tipo:p1:p2" of the set's rows with something assigned.
    QString Horas(const TConjuntoAsignacion& c)
    {
        QStringList r;
        QSqlQuery q(Db());
        q.exec("SELECT Hora, ID_Formula, Tipo, Parametro1, Parametro2 FROM " + c.Tabla() +
               " WHERE " + c.Condicion() + " AND NOT ID_Formula IS NULL ORDER BY Hora");
        while (q.next())
            r << QStringLiteral("%1:%2:%3:%4:%5")
                     .arg(q.value(0).toInt())
                     .arg(q.value(1).toInt())
                     .arg(q.value(2).toInt())
                     .arg(q.value(3).toInt())
                     .arg(q.value(4).toInt());
        return r.join(' ');
    }

    int Filas(const TConjuntoAsignacion& c)
    {
        // Counts every row of the set, empty or not: 24 for a complete set.
        return Valor("SELECT COUNT(*) FROM " + c.Tabla() + " WHERE " + c.Condicion()).toInt();
    }

    QStringList Mensajes() { return guion.TextosDeMensajes(); }

    TDialogosGuion guion;
    QStringList actividad;
};

TEST(TextosAsignacion, FechasDeLasListas)
{
    int mes = 0, dia = 0;
    EXPECT_EQ(TextoDeMesYDia(5, 18), "Mayo 18");
    // Parsing gives back month 5 and day 18 from the text built above; an empty text returns
    // false.
    ASSERT_TRUE(MesYDiaDeTexto("Mayo 18", mes, dia));
    EXPECT_EQ(mes, 5);
    EXPECT_EQ(dia, 18);
    EXPECT_FALSE(MesYDiaDeTexto("", mes, dia));
    EXPECT_EQ(TextoDeFechaEspecial(QDate(2026, 5, 18)), "2026/05/18 (lunes)");
    // The text built uses slashes, yet parsing accepts the dashed form.
    EXPECT_EQ(FechaDeTextoEspecial("2026-05-18 (lunes)"), QDate(2026, 5, 18));
    EXPECT_EQ(TextosHoraRepeticion().value(7), "07 hrs.");
}

TEST_F(AsignacionTest, FechasAnualesYEspeciales)
{
    int mes = 0, dia = 0;
    // Stands for a date dialog confirming May 18.
    const auto mayo18 = [](int& m, int& d) { return m = 5, d = 18, true; };
    EXPECT_TRUE(Flujo().AgregarAnual(mayo18, mes, dia));
    // A new annual date gets all 24 hours.
    EXPECT_EQ(Filas(TConjuntoAsignacion::Anual(5, 18)), 24);
    // The same date again is refused with the first message.
    EXPECT_FALSE(Flujo().AgregarAnual(mayo18, mes, dia));
    // A cancelled dialog returns false and adds no message: two messages in all.
    EXPECT_FALSE(Flujo().AgregarAnual([](int&, int&) { return false; }, mes, dia));
    QDate f;
    const auto fecha = [](QDate& d) { return d = QDate(2026, 12, 24), true; };
    EXPECT_TRUE(Flujo().AgregarEspecial(fecha, f));
    EXPECT_FALSE(Flujo().AgregarEspecial(fecha, f));
    EXPECT_EQ(Mensajes(), QStringList({"Ya existe una asignacion anual para ese mes y dia.",
                                       "Ya existe una asignacion especial para esa fecha."}));
    EXPECT_EQ(actividad, QStringList({"Nueva asignación anual: Mayo 18",
                                      "Nueva asignación especial: 2026-12-24"}));
    EXPECT_EQ(Flujo().FechasEspeciales(), QList<QDate>({QDate(2026, 12, 24)}));
    // The new special date's 24 hours start with Prioridad 1 and no formula.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM AsignacionesEspeciales WHERE Prioridad = 1 AND "
                    "ID_Formula IS NULL")
                  .toInt(),
              24);

    guion.mensajes.clear();
    EXPECT_FALSE(Flujo().BorrarAnual(""));
    // The first confirmation is answered No, so nothing is deleted; the second, Yes, deletes the
    // date.
    guion.respuestas = {mrNo, mrYes};
    EXPECT_FALSE(Flujo().BorrarEspecial(TextoDeFechaEspecial(f)));
    EXPECT_TRUE(Flujo().BorrarEspecial(TextoDeFechaEspecial(f)));
    EXPECT_TRUE(Flujo().FechasEspeciales().isEmpty());
    EXPECT_EQ(Mensajes().value(0), "No se ha seleccionado una asignación anual para borrar.");
}

// Another computer deleted a special date (its hours with it) while it was shown: each change of
// one of its hours is refused naming it, and nothing is written or logged.
TEST_F(AsignacionTest, HoraDeUnaFechaQueOtraComputadoraBorroNoSeCambia)
{
    QDate f;
    ASSERT_TRUE(Flujo().AgregarEspecial([](QDate& d) { return d = QDate(2026, 12, 24), true; }, f));
    const auto navidad = TConjuntoAsignacion::Especial(f);
    const int id = IdDe(navidad, 9);
    actividad.clear();
    // Deletes the special date's rows behind the flow's back, as another computer would.
    Sql("DELETE FROM AsignacionesEspeciales");
    // Every kind of change on the vanished hour must throw EFilaBorrada.
    const std::function<void()> cambios[] = {
        [&] { Flujo().AsignarFormula(navidad, id, 1, "Mañana"); },
        [&] { Flujo().AsignarRepeticion(navidad, id, 9, "Lunes anterior", "07 hrs."); },
        [&] { Flujo().Limpiar(navidad, id); },
        [&] { Flujo().CambiarPrioridad(navidad, id, 3); },
    };
    for (const auto& cambio : cambios) {
        try {
            cambio();
            // Reached only if the change did not throw.
            ADD_FAILURE() << "se cambió una hora borrada";
        } catch (const EFilaBorrada& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("La hora de la asignación ya no existe: otra "
                                                  "computadora la borró mientras se editaba; no "
                                                  "se guardó nada."));
        }
    }
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM AsignacionesEspeciales").toInt(), 0);
    EXPECT_EQ(actividad, QStringList{});
    EXPECT_EQ(Mensajes(), QStringList{});
}

TEST_F(AsignacionTest, FormulasRepeticionesYReferenciasCirculares)
{
    const auto lunes = TConjuntoAsignacion::Semanal(0);
    Flujo().AsignarFormula(lunes, IdDe(lunes, 6), 1, "Mañana");
    // Hour 7 repeats "Mismo día" at "06 hrs.": Tipo 1 with Parametro1 7 and Parametro2 6, and no
    // formula (-1).
    EXPECT_TRUE(Flujo().AsignarRepeticion(lunes, IdDe(lunes, 7), 7, "Mismo día", "06 hrs."));
    // 6 repeating 7 (which repeats 6) closes a cycle; on the weekly page any weekday counts.
    const auto martes = TConjuntoAsignacion::Semanal(1);
    // Tuesday 6 repeating 07 is refused as circular, since 7 already repeats 6 on Monday.
    EXPECT_FALSE(Flujo().AsignarRepeticion(martes, IdDe(martes, 6), 6, "Mismo día", "07 hrs."));
    // An empty day text is refused with the parameter message.
    EXPECT_FALSE(Flujo().AsignarRepeticion(lunes, IdDe(lunes, 8), 8, "", "07 hrs."));
    EXPECT_EQ(Mensajes(),
              QStringList({"No se permiten referencias circulares.",
                           "Es necesario especificar los parámetros para ese comando."}));
    EXPECT_EQ(Horas(lunes), "6:1:0:0:0 7:-1:1:7:6");
    EXPECT_EQ(Valor("SELECT NombreFormula FROM Asignacion WHERE Dia = 0 AND Hora = 7").toString(),
              "Igual que el Mismo día a las 06 hrs..");
    // A formula dropped onto a repeat keeps its parameters.
    Flujo().AsignarFormula(lunes, IdDe(lunes, 7), 2, "Tarde");
    EXPECT_EQ(Horas(lunes), "6:1:0:0:0 7:2:0:7:6");
    Flujo().Limpiar(lunes, IdDe(lunes, 6));
    EXPECT_EQ(Horas(lunes), "7:2:0:7:6");
    // The double space comes from Descripcion, which begins with a space.
    EXPECT_EQ(actividad.value(0), "Asignar formula Mañana a asignación  semanal (Lunes) Hora: 6");
    EXPECT_EQ(actividad.last(), "Borrar asignación  semanal (Lunes) Hora: 6");

    // Tuesday's 24 hours all get formula 1.
    Flujo().AsignarATodoElDia(martes, 1, "Mañana");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM Asignacion WHERE Dia = 1 AND ID_Formula = 1").toInt(),
              24);
}

// A weekly hour's activity line names its weekday as the weekday's tab does, unaccented.
TEST_F(AsignacionTest, ActividadSemanalNombraElDiaComoSuPestana)
{
    const QStringList dias{"Lunes",   "Martes", "Miercoles", "Jueves",
                           "Viernes", "Sabado", "Domingo"};
    EXPECT_EQ(TextosDiaSemana(), dias);
    for (int d = 0; d < 7; ++d) {
        const auto c = TConjuntoAsignacion::Semanal(d);
        EXPECT_EQ(c.Descripcion(), " semanal (" + dias[d] + ")");
        Flujo().AsignarFormula(c, IdDe(c, 3), 1, "Mañana");
        Flujo().Limpiar(c, IdDe(c, 3));
    }
    QStringList esperada;
    for (const QString& d : dias)
        esperada << "Asignar formula Mañana a asignación  semanal (" + d + ") Hora: 3"
                 << "Borrar asignación  semanal (" + d + ") Hora: 3";
    EXPECT_EQ(actividad, esperada);
}

TEST_F(AsignacionTest, CopiarConjuntos)
{
    const auto lunes = TConjuntoAsignacion::Semanal(0);
    Flujo().AsignarFormula(lunes, IdDe(lunes, 9), 1, "Mañana");
    TDestinoCopia semanal;
    // Days 2 and 4 are Wednesday and Friday; Thursday (3) must stay empty.
    semanal.Dias = {2, 4};
    ASSERT_TRUE(Flujo().Copiar(lunes, semanal));
    EXPECT_EQ(Horas(TConjuntoAsignacion::Semanal(2)), "9:1:0:0:0");
    EXPECT_EQ(Filas(TConjuntoAsignacion::Semanal(4)), 24);
    EXPECT_EQ(Horas(TConjuntoAsignacion::Semanal(3)), "");
    // A destination with no days copies nothing and still succeeds.
    ASSERT_TRUE(Flujo().Copiar(lunes, TDestinoCopia{})) << "sin días no cambia nada";

    // Onto a new annual date, then onto itself (refused).
    TDestinoCopia anual;
    anual.Tipo = TTipoAsignacion::Anual;
    anual.DiaDelAnio = 59; // 29 February
    ASSERT_TRUE(Flujo().Copiar(lunes, anual));
    // 59 counted from 0 is 31 days of January plus 28 of February: February 29.
    const auto feb29 = TConjuntoAsignacion::Anual(2, 29);
    EXPECT_EQ(Horas(feb29), "9:1:0:0:0");
    // Copying an annual date onto itself is refused: first message.
    EXPECT_FALSE(Flujo().Copiar(feb29, anual));

    // A special date onto a range that holds it: the source is skipped, the rest replaced.
    const auto navidad = TConjuntoAsignacion::Especial(QDate(2026, 12, 25));
    ASSERT_TRUE(
        Flujo().Copiar(feb29, {TTipoAsignacion::Especial, {}, 0, navidad.Fecha, navidad.Fecha}));
    Flujo().AsignarFormula(navidad, IdDe(navidad, 9), 2, "Tarde");
    // The range 24 to 26 December holds the source, 25, which is skipped; 24 and 26 are replaced,
    // each with 24 rows.
    ASSERT_TRUE(Flujo().Copiar(
        navidad, {TTipoAsignacion::Especial, {}, 0, QDate(2026, 12, 24), QDate(2026, 12, 26)}));
    EXPECT_EQ(Horas(TConjuntoAsignacion::Especial(QDate(2026, 12, 24))), "9:2:0:0:0");
    EXPECT_EQ(Filas(navidad), 24);
    EXPECT_EQ(Filas(TConjuntoAsignacion::Especial(QDate(2026, 12, 26))), 24);
    // A range that is only the source is refused: second message.
    EXPECT_FALSE(
        Flujo().Copiar(navidad, {TTipoAsignacion::Especial, {}, 0, navidad.Fecha, navidad.Fecha}));
    EXPECT_EQ(Mensajes(),
              QStringList({"No se puede seleccionar la misma asignación para ser copiada.",
                           "No se puede seleccionar la misma asignación para ser copiada."}));
    // 24, 25 and 26 December are taken, so the first free date is the 27th.
    EXPECT_EQ(Flujo().SiguienteFechaLibre(QDate(2026, 12, 24)), QDate(2026, 12, 27));
}

// A copy whose insert fails (here a trigger refuses it) leaves the target with the hours it had.
TEST_F(AsignacionTest, UnaCopiaQueFallaConservaLasHorasDelDestino)
{
    const auto lunes = TConjuntoAsignacion::Semanal(0);
    const auto miercoles = TConjuntoAsignacion::Semanal(2);
    Flujo().AsignarFormula(lunes, IdDe(lunes, 9), 1, "Mañana");
    Flujo().AsignarFormula(miercoles, IdDe(miercoles, 7), 2, "Tarde");
    // Fails the insert of hour 23, so the copy breaks partway through the target's hours.
    Sql("CREATE TRIGGER prueba_falla BEFORE INSERT ON asignacion FOR EACH ROW BEGIN IF NEW.Hora = "
        "23 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falla'; END IF; END");
    // Drops the trigger even if a fatal assertion leaves the test early; dismissed once it is
    // dropped explicitly.
    auto quitar = qScopeGuard([this] { Sql("DROP TRIGGER IF EXISTS prueba_falla"); });
    TDestinoCopia semanal;
    semanal.Dias = {2};
    EXPECT_THROW(Flujo().Copiar(lunes, semanal), EDatabaseError);
    Sql("DROP TRIGGER prueba_falla");
    quitar.dismiss();
    // Wednesday still holds formula 2 at hour 7 after the failed copy.
    EXPECT_EQ(Horas(miercoles), "7:2:0:0:0");
    // Once it can, the copy replaces the hours: the old rows go, the new ones stay.
    ASSERT_TRUE(Flujo().Copiar(lunes, semanal));
    EXPECT_EQ(Horas(miercoles), "9:1:0:0:0");
    EXPECT_EQ(Filas(miercoles), 24);
}

} // namespace
