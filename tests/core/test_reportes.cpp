/*
 * Checks the report and chart definitions against a small seeded broadcaster database, plus a few
 * pure helpers. The fixture's SetUp creates categories, songs, artists, labels, daily play counts,
 * a formula and its weekly and special assignments. Each report's SQL then runs through Filas,
 * which turns every row into one pipe-joined string to compare with an expected list. The pure
 * tests check the time-sum formatter and the date and validation rules of TParametrosReporte,
 * which take a fixed "today" date so their results do not depend on the clock.
 */
#include "ReportesZEL.h"
#include "TsmDBUtils.h"
#include "ZelDmPrueba.h"
#include "ZelEsquemaTest.h"

#include <gtest/gtest.h>

namespace {

// Every TEST_F below reads the data seeded here, so changing one insert or link can change the
// expected rows of several reports at once.
class ReportesTest : public ZelDmTest
{
protected:
    void SetUp() override
    {
        ZelDmTest::SetUp();
        // Returns before any database work when the base fixture skipped the test or failed, since
        // Abrir and the helpers below need a working connection.
        if (IsSkipped() || HasFatalFailure())
            return;
        Abrir();
        pop = Categoria("Pop");
        rock = Categoria("Rock");
        // Jingle is the only song in this category: the per-song and per-label reports leave it
        // out, while the chart of GraficaProgramaciones counts its 4 plays.
        imagen = Categoria("Imagen", false, true);
        uno = Cancion("Uno", {pop, rock});
        dos = Cancion("Dos", {pop});
        jingle = Cancion("Jingle", {imagen});
        cuatro = Cancion("Cuatro", {rock});
        // Only Uno and Cuatro get a label, so Dos falls under SIN DISQUERA in the per-label
        // report.
        Sql(QStringLiteral("UPDATE audio SET Disquera = 'Sony' WHERE ID IN (%1, %2)")
                .arg(uno)
                .arg(cuatro));
        const int luna = Artista("Luna");
        const int sol = Artista("Sol");
        // Luna is linked with role 1 and Sol with role 2, which the artist report names Intérprete
        // and Autor.
        AsignarArtista(uno, luna, 1);
        AsignarArtista(dos, luna, 1);
        AsignarArtista(uno, sol, 2);
        Sql("UPDATE audio SET InterpreteAMostrar = 'Luna' WHERE Titulo IN ('Uno', 'Dos')");
        // Counted programs: February 2024 and one day of March.
        Sql(QStringLiteral("INSERT INTO ProgramacionesPorAudio (ID_Audio, Fecha, "
                           "NumProgramaciones) VALUES (%1, '2024-02-10', 3), "
                           "(%1, '2024-02-11', 2), (%2, '2024-02-10', 1), (%3, '2024-02-10', 4), "
                           "(%1, '2024-03-05', 7)")
                .arg(uno)
                .arg(dos)
                .arg(jingle));
        // A formula with two Pop events and one Rock event, on Monday at 5 and 6 and on a
        // special date.
        Sql("INSERT INTO Formulas (ID, nombre) VALUES (1, 'F1')");
        // Only Pop gets a color; the formulas report shows 16777215 for Rock, whose color is not
        // set here.
        Sql(QStringLiteral("UPDATE Categorias SET ColorCategoria = 255 WHERE ID = %1").arg(pop));
        Sql(QStringLiteral("INSERT INTO Eventos_Formula (id_formula, pos, evento, Duracion, "
                           "id_categoria) VALUES (1, 1, 'pop a', '10:00:00', %1), "
                           "(1, 2, 'rock', '12:00:00', %2), (1, 3, 'pop b', '08:00:00', %1)")
                .arg(pop)
                .arg(rock));
        // Day 0 shows as Lunes in the reports, and hours 5 and 6 give F1 two Monday hours, which
        // doubles each event count in the repetition report.
        Sql("UPDATE asignacion SET id_formula = 1 WHERE Dia = 0 AND Hora IN (5, 6)");
        Sql("INSERT INTO AsignacionesEspeciales (Fecha, Hora, id_formula) VALUES "
            "('2024-02-14', 8, 1)");
    }

    // Rows of a report as "a|b|c" (NULL as "NULL").
    QStringList Filas(const QString& sql, const QStringList& campos)
    {
        // Walks the query once from First to Eof; each string's cells follow the order of campos,
        // not the column order of the SELECT.
        auto q = AbrirQry(dm->dbZEL(), sql);
        QStringList r;
        for (q->First(); !q->Eof(); q->Next()) {
            QStringList celdas;
            for (const QString& c : campos) {
                const TField f = q->FieldByName(c);
                celdas << (f.IsNull() ? QStringLiteral("NULL") : f.AsString());
            }
            r << celdas.join(u'|');
        }
        return r;
    }

    int pop = 0, rock = 0, imagen = 0;
    int uno = 0, dos = 0, jingle = 0, cuatro = 0;
};

} // namespace

// February gives Uno 3 + 2 = 5 plays and Dos 1, so Luna, performer of both, has 6 and Sol, author
// of Uno only, has 5; Uno's 7 plays in March fall outside the range.
TEST_F(ReportesTest, CadaReporteDaSusFilas)
{
    const QDate feb1(2024, 2, 1), feb29(2024, 2, 29);
    struct Caso
    {
        TReporte reporte;
        QStringList campos;
        QStringList filas; // all rows, or the first ones when `primeras`
        bool primeras = false;
    };
    // Worked repetition: each Monday hour of F1 has two Pop events, so hours 5 and 6 give 4
    // appearances over the 2 Pop songs (Uno, Dos), which is 2 repetitions; Rock gets 2 appearances
    // over Uno and Cuatro, which is 1.
    const Caso casos[] = {
        {ReporteAsignacion(),
         {"Tipo", "DiaMostrar", "Dia", "Hora", "nombre"},
         {"Ordinario|Lunes|0|00|NULL", "Ordinario|Lunes|0|01|NULL"},
         true},
        {ReporteCatalogoGeneral(*dm, "PRB"),
         {"Clave", "Interprete", "Autor", "Categoria", "Disquera"},
         {"Cuatro|NULL|NULL|Rock|Sony", "Dos|Luna|NULL|Pop|NULL", "Jingle|NULL|NULL|Imagen|NULL",
          "Uno|Luna|Sol|Pop / Rock|Sony"}},
        {ReporteFormulas(),
         {"Nombre", "Categoría", "Modificadores", "Duracion", "ColorCategoria"},
         {"F1|Pop|pop a|10:00:00|255", "F1|Rock|rock|12:00:00|16777215",
          "F1|Pop|pop b|08:00:00|255"}},
        {ReporteGeneralDeCategorias(*dm),
         {"Categoria", "Clave", "Interprete"},
         {"Imagen|Jingle|NULL", "Pop|Dos|Luna", "Pop|Uno|Luna", "Rock|Cuatro|NULL",
          "Rock|Uno|Luna"}},
        // A song in two categories counts once for its artists and its label.
        {ReporteProgramadasPorArtista(feb1, feb29, -2),
         {"Artista", "Rol", "Programadas"},
         {"Luna|Intérprete|6", "Sol|Autor|5"}},
        {ReporteProgramadasPorArtista(feb1, feb29, 2),
         {"Artista", "Rol", "Programadas"},
         {"Sol|Autor|5"}},
        {ReporteTocadasPorCancion(feb1, feb29),
         {"Clave", "InterpreteAMostrar", "Programadas"},
         {"Uno|Luna|5", "Dos|Luna|1", "Cuatro|NULL|0"}},
        {ReporteProgramadasPorDisquera(feb1, feb29),
         {"Disquera", "Programadas"},
         {"Sony|5", "SIN DISQUERA|1"}},
        {ReporteRepeticionDeCancionesPorCategoriaProgramada(),
         {"NombreDia", "Categoria", "Canciones", "AparicionesPorDia", "Repeticiones"},
         {"Lunes|Pop|2|4|2", "Lunes|Rock|2|2|1"}},
    };
    // SCOPED_TRACE tags a failure with the report's view key. SIN DISQUERA expects 1, which is Dos
    // alone; Jingle's 4 plays would make it 5.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.reporte.LlaveDeVista.toStdString());
        QStringList filas = Filas(c.reporte.SQL, c.campos);
        // Only the leading rows of the long assignment report are compared.
        if (c.primeras)
            filas = filas.mid(0, int(c.filas.size()));
        EXPECT_EQ(filas, c.filas);
    }
    // The weekly assignment comes before the special dates.
    const QStringList todas = Filas(ReporteAsignacion().SQL, {"Tipo", "DiaMostrar", "Dia", "Hora"});
    // 169 rows: the weekly rows plus the one special date from SetUp, which the report shows as
    // dd/MM/yyyy and as yyyy/MM/dd.
    ASSERT_EQ(todas.size(), 169);
    EXPECT_EQ(todas.last(), "Especial|14/02/2024|2024/02/14|08");
    // Without counted days, the per-song report still lists every non-imaging song at 0.
    EXPECT_EQ(Filas(ReporteTocadasPorCancion(QDate(2023, 1, 1), QDate(2023, 1, 31)).SQL,
                    {"Clave", "Programadas"}),
              (QStringList{"Cuatro|0", "Dos|0", "Uno|0"}));
    EXPECT_TRUE(Filas(ReporteProgramadasPorArtista(QDate(2023, 1, 1), QDate(2023, 1, 31), -2).SQL,
                      {"Artista"})
                    .isEmpty());
}

TEST_F(ReportesTest, TitulosColumnasYLlaves)
{
    const TReporte r = ReporteProgramadasPorArtista(QDate(2024, 2, 1), QDate(2024, 2, 29), -2);
    EXPECT_EQ(r.Titulo, "Programaciones por artista del 01/02/2024 al 29/02/2024");
    EXPECT_EQ(r.LlaveDeVista, "ReporteProgramadasPorArtista");
    // Columna can return nothing, so the ASSERT guards the dereference on the next line.
    ASSERT_TRUE(r.Columna("Rol"));
    EXPECT_EQ(r.Columna("Rol")->GroupIndex, 0);

    const TReporte catalogo = ReporteCatalogoGeneral(*dm, "PRB");
    EXPECT_EQ(catalogo.Titulo, "Catálogo general de PRB");
    EXPECT_EQ(catalogo.Columna("Ranking")->DataType, TTipoColumna::Estrellas);
    EXPECT_EQ(catalogo.Columna("Year")->Caption, "Año");
    ASSERT_EQ(catalogo.Sumarios.size(), 1u);
    EXPECT_EQ(catalogo.Sumarios[0].Formato, "Total de canciones: ###,###,###,##0");
    EXPECT_EQ(catalogo.Sumarios[0].Tipo, 4);
    // The role columns come right after the title (the third column of the catalogue, the fourth
    // of the categories' report, after the category), shown, one per role.
    const std::pair<TReporte, int> conRoles[] = {{catalogo, 2},
                                                 {ReporteGeneralDeCategorias(*dm), 3}};
    // Both reports must give the same five role columns in the same order, all visible; a hidden
    // column would gain the " (oculta)" suffix and fail the comparison.
    for (const auto& [r, posicion] : conRoles) {
        SCOPED_TRACE(r.Titulo.toStdString());
        EXPECT_EQ(r.PosicionRoles, posicion);
        QStringList roles;
        for (const TColumnDefinition& c : r.ColumnasDeRoles.Columnas)
            roles << c.FieldName + u':' + c.Caption + (c.Visible ? "" : " (oculta)");
        EXPECT_EQ(roles,
                  (QStringList{"Interprete:Intérprete", "Autor:Autor", "Compositor:Compositor",
                               "Director:Director", "Solista:Solista"}));
    }

    const TReporte formulas = ReporteFormulas();
    EXPECT_TRUE(formulas.Sumarios[0].TextoDeTiempo);
    EXPECT_EQ(formulas.Columna("Categoría")->CampoColor, "ColorCategoria");
    EXPECT_EQ(ReporteAsignacion().Columna("Dia")->CampoTextoGrupo, "DiaMostrar");
}

// Hours do not wrap at 24 (30 h gives 30:00:00, and 100 h gives three digits), and a negative sum
// keeps its minus: -3661 gives -01:00:01.
TEST(ReportesPuras, TextoSumaDeTiempo)
{
    const std::pair<qint64, const char*> casos[] = {
        {0, "00:00:00"},
        {59, "00:00:59"},
        {3661, "01:01:01"},
        {30 * 3600, "30:00:00"},
        {86399, "23:59:59"},
        {100 * 3600 + 5, "100:00:05"},
        {-(3600 + 1), "-01:00:01"},
    };
    for (const auto& [segundos, texto] : casos)
        EXPECT_EQ(TextoSumaDeTiempo(segundos), QString::fromLatin1(texto)) << segundos;
}

TEST(ReportesPuras, FechasDelDialogo)
{
    // With today set to 2024-03-15, the defaults cover the whole previous month, 1 to 29 February
    // (2024 is a leap year).
    TParametrosReporte p(orFechaInicio | orFechaTermino | orRoles, QDate(2024, 3, 15));
    EXPECT_EQ(p.FechaInicio(), QDate(2024, 2, 1));
    EXPECT_EQ(p.FechaTermino(), QDate(2024, 2, 29));
    EXPECT_EQ(p.HoraInicio(), QTime(0, 0, 0));
    EXPECT_EQ(p.HoraFin(), QTime(23, 59, 59));
    // The end date follows the start date to the end of its month...
    p.CambiarFechaInicio(QDate(2024, 2, 10));
    EXPECT_EQ(p.FechaTermino(), QDate(2024, 2, 29));
    p.CambiarFechaInicio(QDate(2023, 11, 3));
    EXPECT_EQ(p.FechaTermino(), QDate(2023, 11, 30));
    // ...until the user sets it; then only when the start date passes it.
    p.CambiarFechaTermino(QDate(2024, 1, 10));
    p.CambiarFechaInicio(QDate(2023, 12, 5));
    EXPECT_EQ(p.FechaTermino(), QDate(2024, 1, 10));
    p.CambiarFechaInicio(QDate(2024, 1, 20));
    EXPECT_EQ(p.FechaTermino(), QDate(2024, 1, 31));
    EXPECT_TRUE(p.Validar().isEmpty());
    EXPECT_EQ(p.Resultado(), TParametrosReporte::Todos);
    p.Rol = 3;
    EXPECT_EQ(p.Resultado(), 3);

    // A caller's values replace the defaults; invalid ones keep them.
    TParametrosReporte q(orFechaInicio | orFechaTermino, QDate(2024, 1, 5));
    // Today 2024-01-05 makes the default end 31 December 2023; the invalid end date and start time
    // keep their defaults, and the valid end time replaces 23:59:59.
    q.AsignarValoresDelLlamador(QDate(2024, 1, 1), QDate(), QTime(), QTime(12, 0));
    EXPECT_EQ(q.FechaInicio(), QDate(2024, 1, 1));
    EXPECT_EQ(q.FechaTermino(), QDate(2023, 12, 31));
    EXPECT_EQ(q.HoraFin(), QTime(12, 0));
    EXPECT_EQ(q.Resultado(), 1);
}

TEST(ReportesPuras, ValidacionDelDialogo)
{
    const int todo = orUsuarios | orRoles | orArtistas | orFechaInicio | orFechaTermino |
                     orHoraInicio | orHoraFin | orDias;
    // Every box is shown and every value is then made invalid; Validar gives one message per
    // problem, in a fixed order.
    TParametrosReporte p(todo, QDate(2024, 3, 15));
    p.CambiarFechaTermino(QDate(2024, 1, 1));
    p.CambiarHoraInicio(QTime());
    p.CambiarHoraFin(QTime());
    p.Usuario = 0;
    p.Rol = -1;
    p.Artista = 0;
    for (bool& d : p.Dias)
        d = false;
    EXPECT_EQ(p.Validar(), (QStringList{
                               "La fecha de inicio no puede ser mayor que la fecha de termino",
                               "No se ha seleccionado la hora de inicio.",
                               "No se ha seleccionado la hora de fin.",
                               "No se ha seleccionado el usuario",
                               "No se ha seleccionado el rol del artista",
                               "No se ha seleccionado el artista",
                               "No se ha seleccionado ningún dia de la semana",
                           }));
    // Boxes not shown are not checked.
    TParametrosReporte solo(orFechaInicio, QDate(2024, 3, 15));
    solo.Rol = 0;
    for (bool& d : solo.Dias)
        d = false;
    EXPECT_TRUE(solo.Validar().isEmpty());
}

TEST_F(ReportesTest, GraficaPorPeriodo)
{
    // Each chart period ends today; from 15 March 2024 the starts are one week, 14 days, one month
    // and one year earlier.
    const QDate hoy(2024, 3, 15);
    struct Caso
    {
        TPeriodoGrafica periodo;
        QDate inicio;
    };
    const Caso casos[] = {
        {TPeriodoGrafica::Semanal, QDate(2024, 3, 8)},
        {TPeriodoGrafica::Quincenal, QDate(2024, 3, 1)},
        {TPeriodoGrafica::Mensual, QDate(2024, 2, 15)},
        {TPeriodoGrafica::Anual, QDate(2023, 3, 15)},
    };
    for (const Caso& c : casos) {
        const TGrafica g = GraficaProgramaciones(c.periodo, 10, hoy);
        EXPECT_EQ(g.Inicio, c.inicio);
        EXPECT_EQ(g.Fin, hoy);
    }
    // A requested count of 2 still gives a title of 5 songs.
    EXPECT_EQ(GraficaProgramaciones(TPeriodoGrafica::Semanal, 2, hoy).Titulo,
              "Las 5 canciones más programadas");
    // Over the year Uno adds up 3 + 2 + 7 = 12 plays and Jingle keeps its 4, so this chart counts
    // the imaging song; rows come in descending order of plays.
    EXPECT_EQ(
        Filas(GraficaProgramaciones(TPeriodoGrafica::Anual, 10, hoy).SQL, {"Cancion", "Tocadas"}),
        // A song without a performer to show is named by its title alone.
        (QStringList{"Luna - Uno|12", "Jingle|4", "Luna - Dos|1"}));
    // From 15 February, only Uno's 7 plays on 5 March fall within the range.
    EXPECT_EQ(
        Filas(GraficaProgramaciones(TPeriodoGrafica::Mensual, 10, hoy).SQL, {"Cancion", "Tocadas"}),
        QStringList{"Luna - Uno|7"});
}
