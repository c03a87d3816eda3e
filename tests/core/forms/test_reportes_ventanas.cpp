/*
 * GoogleTest cases for the report windows. A fixture opens a scratch station through the data
 * module and seeds categories, songs, artists, formulas and hour assignments. Each test then
 * builds a report viewer with one of the Crear... factories, hosted in Anfitrion, and checks its
 * grid model, columns, pop-up menu, stored layout, spreadsheet export and PDF print. The dated
 * reports go through TfrmReportesFechas, driven by ConModal, whose second callback presses a
 * button while the modal dialog runs. Pictures are saved only when ZEL_CAPTURA_DIR is set, and the
 * PDF text checks are skipped without pdftotext.
 */
#include "CoolPanel.h"
#include "GraficoProgramacionesFrm.h"
#include "ReporteGridFrm.h"
#include "ReportesFechasFrm.h"
#include "ReportesZEL.h"
#include "ReportesZELVentanas.h"
#include "TDialogosGuion.h"
#include "TGrid.h"
#include "TModeloGrid.h"
#include "TsmDBUtils.h"
#include "ZelTestXlsx.h"
#include "ZelVentanasEstacion.h"
#include "tsmRegistro.h"
#include "tsmUtils.h"

#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QTreeView>
#include <QXmlStreamReader>

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>

// With ZEL_CAPTURA_DIR set, the test Muestra writes pictures of a grouped report with its sums,
// of the chart and of the date dialog there:
//   cd build/test/tests/core/forms && xvfb-run -a -s "-screen 0 1280x1024x24"
//       env QT_QPA_PLATFORM=xcb ZEL_CAPTURA_DIR=/tmp/capturas ./test_core_forms
//       --gtest_filter='*Muestra*'   (one command line, with the test server's ZEL_TEST_DB_*)

namespace {

// The reports' windows on a scratch broadcaster opened by the data module, hosted in a plain
// widget standing for the main window's area.
class ReportesVentanasTest : public ZelEstacionAbiertaVentanasTest
{
protected:
    // Seeds the data the tests count on: Pop and Rock as ordinary categories, Imagen as vestidura
    // without grouping interpreters. Uno is in Pop and Rock, Dos in Pop, Jingle in Imagen and
    // Cuatro in Rock, which makes four songs in the catalogue.
    void Preparar() override
    {
        Anfitrion();
        pop = Categoria("Pop");
        rock = Categoria("Rock");
        imagen = Categoria("Imagen", false, true);
        uno = Cancion("Uno", {pop, rock});
        dos = Cancion("Dos", {pop});
        jingle = Cancion("Jingle", {imagen});
        cuatro = Cancion("Cuatro", {rock});
        // With Sony on Uno and Cuatro, and no label on Dos, the report by disquera over the
        // non-imaging songs has two rows.
        Sql(QStringLiteral("UPDATE audio SET Disquera = 'Sony' WHERE ID IN (%1, %2)")
                .arg(uno)
                .arg(cuatro));
        // Songs with InterpreteAMostrar are labelled "Luna - Uno" in the chart, while Cuatro and
        // Jingle, without one, show their title alone.
        Sql("UPDATE audio SET InterpreteAMostrar = 'Luna' WHERE Titulo IN ('Uno', 'Dos')");
        // Only Uno has a ranking, which the catalogue shows in its Estrellas column.
        Sql("UPDATE audio SET Ranking = 4 WHERE Titulo = 'Uno'");
        const int luna = Artista("Luna");
        const int sol = Artista("Sol");
        // Role 1 lands in the Interprete column and role 2 in Autor, as the catalogue row
        // "Uno|Luna|Sol" and the artist report filtered on role 2 ("Rol: Autor") both check.
        AsignarArtista(uno, luna, 1);
        AsignarArtista(dos, luna, 1);
        AsignarArtista(uno, sol, 2);
        // Fixed IDs so that the formula events and the assignments below can refer to formulas 1
        // and 2 directly.
        Sql("INSERT INTO Formulas (ID, nombre) VALUES (1, 'F1'), (2, 'F2')");
        // Pop gets the colour 255 and Rock none, so the listing of formulas paints the category
        // cell of Pop's events only.
        Sql(QStringLiteral("UPDATE Categorias SET ColorCategoria = 255 WHERE ID = %1").arg(pop));
        Sql(QStringLiteral("UPDATE Categorias SET ColorCategoria = NULL WHERE ID = %1").arg(rock));
        // F1 lasts 30 hours: 10 + 12 + 8.
        Sql(QStringLiteral("INSERT INTO Eventos_Formula (id_formula, pos, evento, Duracion, "
                           "id_categoria) VALUES (1, 1, 'pop a', '10:00:00', %1), "
                           "(1, 2, 'rock', '12:00:00', %2), (1, 3, 'pop b', '08:00:00', %1), "
                           "(2, 1, 'pop c', '00:03:30', %1)")
                .arg(pop)
                .arg(rock));
        // asignacion already holds the ordinary week, which the assignment report counts as 168
        // rows (7 days of 24 hours). Only Dia 0, shown as "Lunes", at hours 5 and 6 gets F1.
        Sql("UPDATE asignacion SET id_formula = 1 WHERE Dia = 0 AND Hora IN (5, 6)");
        // The single special assignment, F2 on 14/02/2024 at 8, forms the "Especial (1)" group.
        Sql("INSERT INTO AsignacionesEspeciales (Fecha, Hora, id_formula) VALUES "
            "('2024-02-14', 8, 2)");
    }

    // Counted programs on days relative to a date.
    void Programadas(int cancion, const QDate& fecha, int veces)
    {
        // The date goes in ISO form, the text a SQL date literal takes.
        Sql(QStringLiteral("INSERT INTO ProgramacionesPorAudio (ID_Audio, Fecha, "
                           "NumProgramaciones) VALUES (%1, '%2', %3)")
                .arg(cancion)
                .arg(fecha.toString(Qt::ISODate))
                .arg(veces));
    }

    // The rows of a grid, groups expanded, as "text|text" indented by level.
    static QStringList Filas(TGrid* g, const QStringList& campos)
    {
        QStringList r;
        const TModeloGrid* m = g->Modelo();
        // Depth first: each row is written, then its children one level deeper, and a leaf's
        // rowCount of 0 ends the recursion. F1's group comes out as "Nombre: F1 (3)||30:00:00",
        // followed by its events indented by two spaces.
        std::function<void(const QModelIndex&, int)> recorrer = [&](const QModelIndex& padre,
                                                                    int nivel) {
            for (int i = 0; i < m->rowCount(padre); ++i) {
                const QModelIndex fila = m->index(i, 0, padre);
                // A group row: its caption, then its summaries (the caption's cell left empty).
                const bool grupo = m->EsGrupo(fila);
                const QString titulo = fila.data(RolesGrid::TextoGrupo).toString();
                QStringList celdas;
                if (grupo)
                    celdas << titulo;
                for (const QString& c : campos) {
                    const QString t = m->index(i, g->ColumnaDeCampo(c), padre).data().toString();
                    // A group row's cell that only repeats the caption is blanked, so a group row
                    // keeps its caption plus its summary values.
                    celdas << (grupo && t == titulo ? QString() : t);
                }
                r << QString(nivel * 2, u' ') + celdas.join(u'|');
                recorrer(fila, nivel + 1);
            }
        };
        recorrer(QModelIndex(), 0);
        return r;
    }

    // The role columns the grid shows, in the order shown, by caption.
    static QStringList ColumnasDeRoles(TGrid* g)
    {
        const QStringList roles{"Interprete", "Autor", "Compositor", "Director", "Solista"};
        QStringList r;
        // The columns are visited in their on-screen order, so the result also checks that the
        // role columns keep their order.
        for (int c : g->ColumnasVisiblesEnOrden())
            if (roles.contains(g->Columnas()[c].FieldName))
                r << g->Modelo()->headerData(c, Qt::Horizontal).toString();
        return r;
    }
    static QStringList RolesMostrados()
    {
        // The same five roles as captions: only Intérprete differs from its field name, by the
        // accent.
        return {"Intérprete", "Autor", "Compositor", "Director", "Solista"};
    }

    // IDs filled by Preparar, 0 until it runs.
    int pop = 0, rock = 0, imagen = 0;
    int uno = 0, dos = 0, jingle = 0, cuatro = 0;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// The viewer

TEST(ReportesColumnas, TiposYFormatos)
{
    // Pairs of (type, subtype) and the column type expected. Type 3 depends on its subtype
    // (integer, colour, check box), types 9 and 11 both give dates, and an unknown type such as 42
    // falls back to text.
    const std::pair<std::pair<int, int>, TTipoColumna> tipos[] = {
        {{1, 0}, TTipoColumna::Texto},  {{3, 0}, TTipoColumna::Entero},
        {{3, 1}, TTipoColumna::Color},  {{3, 2}, TTipoColumna::Casilla},
        {{7, 0}, TTipoColumna::Moneda}, {{9, 0}, TTipoColumna::Fecha},
        {{10, 0}, TTipoColumna::Hora},  {{11, 0}, TTipoColumna::Fecha},
        {{42, 0}, TTipoColumna::Texto},
    };
    for (const auto& [tipo, esperado] : tipos)
        EXPECT_EQ(TipoDeColumnaDeReporte(tipo.first, tipo.second), esperado) << tipo.first;
    // The numeric mask after the caption becomes %1. An empty format is just %1, and a caption
    // without a mask gets %1 appended.
    EXPECT_EQ(FormatoDeSumarioDeReporte("Total de canciones: ###,###,###,##0"),
              "Total de canciones: %1");
    EXPECT_EQ(FormatoDeSumarioDeReporte(""), "%1");
    EXPECT_EQ(FormatoDeSumarioDeReporte("Total: "), "Total: %1");
}

TEST_F(ReportesVentanasTest, ListadoDeFormulasAgrupadoConSumaDeTiempo)
{
    TFrmReporteGridZEL* visor = CrearReporteFormulas(Anfitrion());
    ASSERT_NE(visor, nullptr);
    // Creating the viewer makes it the embedded form in the host.
    EXPECT_EQ(TFrmBase::FormaIncrustada(), visor);
    EXPECT_EQ(visor->windowTitle(), "Ver reporte");
    // The viewer has no Accept button, and Cancel becomes "&Cerrar".
    EXPECT_FALSE(visor->btnAceptar()->isVisibleTo(visor));
    EXPECT_EQ(visor->btnCancelar()->text(), "&Cerrar");
    EXPECT_EQ(Control<QPushButton>(visor, "btnImprimir")->text(), "&Imprimir");
    EXPECT_EQ(Control<QPushButton>(visor, "btnExportar")->text(), "Exportar");
    EXPECT_EQ(Control<QLabel>(visor, "lblPanelTitulo")->text(), "Listado de fórmulas");
    EXPECT_TRUE(visor->pnlTitulo()->isVisibleTo(visor));
    // The report's query runs on the data module's own connection to the scratch database.
    EXPECT_EQ(visor->qryReporte()->Connection(), dm->dbZEL());

    TGrid* g = visor->dbtvReporte();
    // Grouped by Nombre, so that column is hidden. ColorCategoria is hidden as well, since it only
    // feeds the category cell's colour.
    EXPECT_TRUE(g->Agrupado());
    EXPECT_TRUE(g->Vista()->isColumnHidden(g->ColumnaDeCampo("Nombre")));
    EXPECT_TRUE(g->Vista()->isColumnHidden(g->ColumnaDeCampo("ColorCategoria")));
    EXPECT_EQ(g->Modelo()->headerData(g->ColumnaDeCampo("Duracion"), Qt::Horizontal).toString(),
              "Duración");
    // Each formula's group shows its total length, hours past 24 included.
    EXPECT_EQ(Filas(g, {"Categoría", "Duracion"}),
              (QStringList{"Nombre: F1 (3)||30:00:00", "  Pop|10:00:00", "  Rock|12:00:00",
                           "  Pop|08:00:00", "Nombre: F2 (1)||00:03:30", "  Pop|00:03:30"}));
    // Time sums keep hours past 24: 30 * 3600 = 108000 seconds reads "30:00:00", not "06:00:00".
    EXPECT_EQ(TextoSumaDeTiempo(30 * 3600), "30:00:00");
    // The groups are open.
    EXPECT_TRUE(g->Vista()->isExpanded(g->Modelo()->index(0, 0)));
    // The listing shows no footer, which the export test also checks by finding nothing after the
    // last formula's row.
    EXPECT_FALSE(g->MostrarPie());

    // The category cell takes its row's colour (a non-NULL colour only).
    const int cat = g->ColumnaDeCampo("Categoría");
    // The category column has a delegate of its own, distinct from the view's default one, and it
    // does the colouring.
    QAbstractItemDelegate* delegado = g->Vista()->itemDelegateForColumn(cat);
    ASSERT_NE(delegado, nullptr);
    EXPECT_NE(delegado, g->Vista()->itemDelegate());
    // Shown at a real size so that visualRect and grab give painted geometry.
    g->resize(700, 400);
    g->show();
    // Under F1, row 0 is "pop a" (Pop, coloured) and row 1 is "rock" (Rock, NULL colour).
    const QModelIndex rojo = g->Modelo()->index(0, cat, g->Modelo()->index(0, 0));
    const QModelIndex sinColor = g->Modelo()->index(1, cat, g->Modelo()->index(0, 0));
    // No selection and no current cell, so no highlight colours the sampled pixels.
    g->Vista()->clearSelection();
    g->Vista()->setCurrentIndex(QModelIndex());
    const QImage imagen = g->Vista()->viewport()->grab().toImage();
    const QRect rRojo = g->Vista()->visualRect(rojo);
    const QRect rSin = g->Vista()->visualRect(sinColor);
    // Sampled 3 pixels inside the cell's right edge, at mid-height, where the cell's background
    // shows. Pop's stored 255 is expected to paint pure red.
    EXPECT_EQ(imagen.pixelColor(rRojo.right() - 3, rRojo.center().y()), QColor(255, 0, 0));
    EXPECT_NE(imagen.pixelColor(rSin.right() - 3, rSin.center().y()), QColor(255, 0, 0));
}

TEST_F(ReportesVentanasTest, AsignacionAgrupaPorTipoYDiaConElNombreDelDia)
{
    TFrmReporteGridZEL* visor = CrearReporteAsignacion(Anfitrion());
    ASSERT_NE(visor, nullptr);
    TGrid* g = visor->dbtvReporte();
    const TModeloGrid* m = g->Modelo();
    // Two top-level groups, one for the ordinary week and one for the special dates.
    ASSERT_EQ(m->rowCount(), 2);
    // "Ordinario" before "Especial"; the day groups show the day's name or the date.
    EXPECT_EQ(m->index(0, 0).data(RolesGrid::TextoGrupo).toString(), "Tipo: Ordinario (168)");
    EXPECT_EQ(m->index(1, 0).data(RolesGrid::TextoGrupo).toString(), "Tipo: Especial (1)");
    const QModelIndex ordinario = m->index(0, 0);
    // One group per weekday, each holding 24 hours.
    ASSERT_EQ(m->rowCount(ordinario), 7);
    const QStringList dias = {"Lunes",   "Martes", "Miercoles", "Jueves",
                              "Viernes", "Sabado", "Domingo"};
    for (int d = 0; d < 7; ++d)
        EXPECT_EQ(m->index(d, 0, ordinario).data(RolesGrid::TextoGrupo).toString(),
                  QStringLiteral("Dia: %1 (24)").arg(dias[d]));
    // A special row's day group shows its date as dd/MM/yyyy instead of a day name.
    EXPECT_EQ(m->index(0, 0, m->index(1, 0)).data(RolesGrid::TextoGrupo).toString(),
              "Dia: 14/02/2024 (1)");
    // The column that feeds the day caption stays hidden.
    EXPECT_TRUE(g->Vista()->isColumnHidden(g->ColumnaDeCampo("DiaMostrar")));
    EXPECT_EQ(m->headerData(g->ColumnaDeCampo("nombre"), Qt::Horizontal).toString(), "Fórmula");
    // Monday's hours in order, the assigned formula at 05 and 06.
    const QModelIndex lunes = m->index(0, 0, ordinario);
    const int hora = g->ColumnaDeCampo("Hora"), formula = g->ColumnaDeCampo("nombre");
    // Hours are shown with two digits, so hour 0 reads "00".
    EXPECT_EQ(m->index(0, hora, lunes).data().toString(), "00");
    EXPECT_EQ(m->index(5, hora, lunes).data().toString(), "05");
    // Row 5 of Monday is hour 05, which Preparar assigned to F1.
    EXPECT_EQ(m->index(5, formula, lunes).data().toString(), "F1");
    EXPECT_EQ(m->index(23, hora, lunes).data().toString(), "23");

    // The pop-up: collapse and expand only while grouped.
    QMenu* menu = visor->pmReporte();
    QStringList textos;
    for (QAction* a : menu->actions())
        textos << a->text();
    EXPECT_EQ(textos, (QStringList{"Ajustar columnas", "Restaurar columnas", "Contraer todo",
                                   "Expandir todo"}));
    // The actions are looked up by object name and triggered directly, without opening the menu.
    visor->findChild<QAction*>("actContraerTodo")->trigger();
    EXPECT_FALSE(g->Vista()->isExpanded(ordinario));
    visor->findChild<QAction*>("actExpandirTodo")->trigger();
    EXPECT_TRUE(g->Vista()->isExpanded(ordinario));
}

TEST_F(ReportesVentanasTest, CatalogoConRolesEstrellasYCuenta)
{
    TFrmReporteGridZEL* visor = CrearReporteCatalogoGeneral(Anfitrion());
    ASSERT_NE(visor, nullptr);
    // The catalogue's title ends with the station name opened by the fixture, PRB.
    EXPECT_EQ(visor->Titulo(), "Catálogo general de PRB");
    TGrid* g = visor->dbtvReporte();
    // All four seeded songs, including the imaging song Jingle.
    EXPECT_EQ(g->Modelo()->rowCount(), 4);
    EXPECT_EQ(g->Modelo()->Columnas()[g->ColumnaDeCampo("Ranking")].DataType,
              TTipoColumna::Estrellas);
    EXPECT_EQ(g->Modelo()->headerData(g->ColumnaDeCampo("Year"), Qt::Horizontal).toString(), "Año");
    // The footer counts the rows of the Clave column: four songs.
    EXPECT_EQ(g->Modelo()->TextoSumarioPie(g->ColumnaDeCampo("Clave")), "Total de canciones: 4");
    // The role columns come after the title, shown under the roles' names.
    const int interprete = g->ColumnaDeCampo("Interprete");
    ASSERT_GE(interprete, 0);
    // Visual index 2 places Interprete right after Clave and Titulo.
    EXPECT_EQ(g->Vista()->header()->visualIndex(interprete), 2);
    EXPECT_EQ(ColumnasDeRoles(g), RolesMostrados());
    // The filter keeps Uno's row only. Its Clave is read back from audio and compared, not written
    // into the expectation.
    EXPECT_EQ(
        Filas(g, {"Clave", "Titulo", "Interprete", "Autor"}).filter("Uno"),
        QStringList{QStringLiteral("%1|Uno|Luna|Sol")
                        .arg(Valor(QStringLiteral("SELECT Clave FROM audio WHERE ID = %1").arg(uno))
                                 .toString())});
}

// "Reporte general de categorías" shows the role columns too, right after the title (its
// category is the group).
TEST_F(ReportesVentanasTest, GeneralDeCategoriasMuestraLosRoles)
{
    TFrmReporteGridZEL* visor = CrearReporteGeneralDeCategorias(Anfitrion());
    ASSERT_NE(visor, nullptr);
    TGrid* g = visor->dbtvReporte();
    EXPECT_EQ(ColumnasDeRoles(g), RolesMostrados());
    QStringList primeras;
    for (int c : g->ColumnasVisiblesEnOrden().mid(0, 4))
        primeras << g->Columnas()[c].FieldName;
    // The first four visible fields: the key, the title, then the role columns. The category,
    // being the group, is not among them.
    EXPECT_EQ(primeras, (QStringList{"Clave", "Titulo", "Interprete", "Autor"}));
    CapturarSiSePide(visor, "reporte-general-de-categorias");
}

TEST_F(ReportesVentanasTest, CatalogoVacioCuentaCero)
{
    // With audio empty the grid has no rows, yet the footer still reads a count of 0.
    Sql("DELETE FROM Audio");
    TFrmReporteGridZEL* visor = CrearReporteCatalogoGeneral(Anfitrion());
    ASSERT_NE(visor, nullptr);
    TGrid* g = visor->dbtvReporte();
    EXPECT_EQ(g->Modelo()->rowCount(), 0);
    EXPECT_EQ(g->Modelo()->TextoSumarioPie(g->ColumnaDeCampo("Clave")), "Total de canciones: 0");
}

// Report grids open with every value whole: columns sized to every row (also rows off screen and
// inside groups), the header and the footer; years without thousands separator.
TEST_F(ReportesVentanasTest, ColumnasAbrenConCadaValorEntero)
{
    // Sixty filler songs push most rows off screen, so column sizing must measure rows that are
    // never painted.
    for (int i = 0; i < 60; ++i)
        Cancion(QStringLiteral("Canción de relleno %1").arg(i), {pop});
    // Long texts on one row deep in the list: sizing has to find them there.
    const int larga = Cancion("Una canción con un título bastante más largo que los demás", {pop});
    Sql(QStringLiteral("UPDATE audio SET Year = 2017, Album = 'Grandes éxitos de la orquesta "
                       "sinfónica', Disquera = 'Discos del Valle Central' WHERE ID = %1")
            .arg(larga));
    // Collects every text that would not fit its column: cells, captions and footers. An empty
    // list means every value is whole.
    auto entero = [](TGrid* g) {
        QStringList cortados;
        QHeaderView* h = g->Vista()->header();
        std::function<void(const QModelIndex&, int)> revisar = [&](const QModelIndex& padre,
                                                                   int nivel) {
            for (int r = 0; r < g->Modelo()->rowCount(padre); ++r) {
                const QModelIndex fila = g->Modelo()->index(r, 0, padre);
                const bool grupo = g->Modelo()->EsGrupo(fila);
                for (int c : g->ColumnasVisiblesEnOrden()) {
                    const QModelIndex i = fila.siblingAtColumn(c);
                    // A group row's cell that only repeats the caption is skipped, since the
                    // caption is not sized to one column.
                    if (grupo && i.data().toString() == i.data(RolesGrid::TextoGrupo).toString())
                        continue;
                    // The first visible column carries the tree's indentation. With a decorated
                    // root and an indentation of 20, for example, a row at level 1 needs (1 + 1) *
                    // 20 = 40 pixels more than its own text.
                    const int sangria = c == g->ColumnasVisiblesEnOrden().first()
                                            ? (nivel + (g->Vista()->rootIsDecorated() ? 1 : 0)) *
                                                  g->Vista()->indentation()
                                            : 0;
                    // A cell is cut when its size hint plus indentation exceeds the section's
                    // width.
                    if (g->Vista()->sizeHintForIndex(i).width() + sangria > h->sectionSize(c))
                        cortados << i.data().toString();
                }
                if (grupo)
                    revisar(fila, nivel + 1);
            }
        };
        revisar(QModelIndex(), 0);
        const QFontMetrics fm(g->Vista()->font());
        for (int c : g->ColumnasVisiblesEnOrden()) {
            // The header's own size hint must fit the section too.
            if (h->sectionSizeHint(c) > h->sectionSize(c))
                cortados << g->Modelo()->headerData(c, Qt::Horizontal).toString();
            const QString pie = g->Modelo()->TextoSumarioPie(c);
            // The footer's summary is measured with the view's font against the same section
            // width.
            if (fm.horizontalAdvance(pie) > h->sectionSize(c))
                cortados << pie;
        }
        return cortados;
    };
    TFrmReporteGridZEL* catalogo = CrearReporteCatalogoGeneral(Anfitrion());
    EXPECT_EQ(entero(catalogo->dbtvReporte()), QStringList());
    TFrmReporteGridZEL* categorias = CrearReporteGeneralDeCategorias(Anfitrion());
    TGrid* g = categorias->dbtvReporte();
    EXPECT_EQ(entero(g), QStringList());
    // Walks the groups and their rows one level down, as the categories report is grouped once.
    const int anio = g->ColumnaDeCampo("Year");
    QStringList anios;
    for (int r = 0; r < g->Modelo()->rowCount(); ++r)
        for (int k = 0; k < g->Modelo()->rowCount(g->Modelo()->index(r, 0)); ++k)
            anios << g->Modelo()->index(k, anio, g->Modelo()->index(r, 0)).data().toString();
    EXPECT_TRUE(anios.contains("2017"));
    // The Year column has no thousands separator, so 2017 never reads "2,017".
    EXPECT_FALSE(anios.contains("2,017"));
}

// A printed catalogue shows every value whole: landscape when the columns need it, the letter
// made smaller rather than any text cut.
TEST_F(ReportesVentanasTest, CatalogoImpresoMuestraCadaValorEntero)
{
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    const int larga = Cancion("Una canción con un título bastante largo de verdad", {pop});
    Sql(QStringLiteral("UPDATE audio SET Year = 2017, BPM = 128, Album = 'Grandes éxitos de la "
                       "orquesta sinfónica', Disquera = 'Discos del Valle Central', Idioma = "
                       "'Español' WHERE ID = %1")
            .arg(larga));
    TFrmReporteGridZEL* visor = CrearReporteCatalogoGeneral(Anfitrion());
    QTemporaryDir dir;
    const QString pdf = dir.filePath("catalogo.pdf");
    ImprimirGridReportePDF(*visor->dbtvReporte(), visor->Titulo(), pdf);
    QProcess p;
    p.start(pdftotext, {"-layout", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString texto = QString::fromUtf8(p.readAllStandardOutput());
    // U+2026 is the ellipsis character: its absence means no cell was elided to fit.
    EXPECT_FALSE(texto.contains(QChar(0x2026))) << texto.toStdString();
    // A value is whole when it is on one line, or when a long one wrapped inside its column: its
    // first words on a line and the rest below them, at the same place.
    const QStringList lineas = texto.split(u'\n');
    // Accepts a value found on one line, or wrapped inside its column. For the six-word album, n =
    // 5 takes "Grandes éxitos de la orquesta", finds it at some column, takes the text at that
    // column on up to three following lines, and the result "… orquesta sinfónica" starts with the
    // value.
    auto entero = [&](const QString& valor) {
        if (texto.contains(valor))
            return true;
        const QStringList palabras = valor.split(u' ');
        // n stops at 2, so a value broken after its first word is never accepted as wrapped.
        for (int n = palabras.size() - 1; n >= 2; --n) {
            const QString inicio = palabras.mid(0, n).join(u' ');
            for (int l = 0; l < lineas.size(); ++l) {
                const qsizetype col = lineas[l].indexOf(inicio);
                if (col < 0)
                    continue;
                QString junto = inicio;
                for (int k = l + 1; k < lineas.size() && k <= l + 3; ++k) {
                    // Only the text under the first line's piece, at the same column and width, is
                    // joined, so text from neighbouring columns stays out.
                    const QString trozo = lineas[k].mid(col, inicio.size()).trimmed();
                    if (!trozo.isEmpty())
                        junto += u' ' + trozo;
                }
                if (junto.startsWith(valor))
                    return true;
            }
        }
        return false;
    };
    // The album's literal is only split across source lines; the two pieces form one string.
    for (const char* valor :
         {"Una canción con un título bastante largo de verdad",
          "Grandes éxitos de la orquesta "
          "sinfónica",
          "Discos del Valle Central", "Español", "Año", "BPM", "Total de canciones: 5"})
        EXPECT_TRUE(entero(QString::fromUtf8(valor))) << valor << texto.toStdString();
    const QString pdfinfo = QStandardPaths::findExecutable("pdfinfo");
    if (pdfinfo.isEmpty())
        return;
    QProcess info;
    info.start(pdfinfo, {pdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    // pdfinfo reports the page size in points, and 792 x 612 is a Letter page in landscape, the
    // orientation the wide catalogue needs. A missing pdfinfo just ends the test early.
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains("792 x 612"));
}

// A long catalogue printed: each column is as wide as its longest value, wherever that row is
// (the albums of four digits come after the first 2,000 rows), and the letter shrinks so that
// every value stays on one line: no album is split ("Álbum 210" over "0") nor cut.
TEST_F(ReportesVentanasTest, CatalogoLargoImpresoConCadaValorEnUnaLinea)
{
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    // seq_1_to_2100 (MariaDB's sequence engine) yields 1 to 2100. Albums of the first 2000 rows
    // take seq MOD 1000, at most three digits, so the four-digit albums "Álbum 2001" to "Álbum
    // 2100" appear only in the last 100 rows.
    Sql("INSERT INTO audio (Clave, Titulo, Album, Disquera, Duracion, Year) SELECT CONCAT('K', "
        "LPAD(seq, 5, '0')), CONCAT('Tema de la lista número ', seq), CONCAT('Álbum ', IF(seq <= "
        "2000, seq MOD 1000, seq)), 'Discos del Valle Central de la Ciudad', 200, 2000 + seq MOD "
        "20 FROM seq_1_to_2100");
    // The longest title goes on the first row, K00001.
    Sql(QStringLiteral("UPDATE audio SET Titulo = 'Una canción con un título bastante largo de "
                       "verdad y algo más' WHERE Clave = 'K00001'"));
    TFrmReporteGridZEL* visor = CrearReporteCatalogoGeneral(Anfitrion());
    QTemporaryDir dir;
    const QString pdf = dir.filePath("catalogo.pdf");
    ImprimirGridReportePDF(*visor->dbtvReporte(), visor->Titulo(), pdf);
    if (qEnvironmentVariableIsSet("ZEL_GUARDAR_PDF"))
        QFile::copy(pdf, qEnvironmentVariable("ZEL_GUARDAR_PDF"));
    QProcess p;
    p.start(pdftotext, {"-layout", pdf, "-"});
    // A longer wait than the short catalogue, for a document of over two thousand rows.
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString texto = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_FALSE(texto.contains(QChar(0x2026)));
    QStringList partidos;
    // Each four-digit album must appear followed by a space, which rules out "Álbum 210" with its
    // "0" on the next line.
    for (int n = 2001; n <= 2100; ++n)
        if (!texto.contains(QStringLiteral("Álbum %1 ").arg(n)))
            partidos << QString::number(n);
    EXPECT_TRUE(partidos.isEmpty()) << "Álbumes partidos: " << partidos.join(u' ').toStdString();
    // 2,104 is the 2100 inserted rows plus the four from Preparar, with the thousands separator in
    // the footer.
    for (const char* valor : {"Una canción con un título bastante largo de verdad y algo más",
                              "Discos del Valle Central de la Ciudad",
                              "Tema de la lista número 2100", "Total de canciones: 2,104"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(valor))) << valor;
}

// A SQL that fails: written to the failure file, shown, the viewer empty.
TEST_F(ReportesVentanasTest, SQLInvalidoDejaElVisorVacio)
{
    TFrmReporteGridZEL* visor = CrearReporteGridZEL(Anfitrion());
    // AsignarSQL reports the failure by returning false.
    EXPECT_FALSE(visor->AsignarSQL("SELECT NoExiste FROM audio"));
    // Exactly one message reaches the dialog script: an error that names the unknown column.
    ASSERT_EQ(Guion().mensajes.size(), 1u);
    EXPECT_EQ(Guion().mensajes[0].tipo, TTipoMensaje::Error);
    EXPECT_TRUE(Guion().mensajes[0].texto.contains("NoExiste"));
    EXPECT_EQ(visor->dbtvReporte()->Modelo()->rowCount(), 0);
    // The failed query leaves the dataset inactive and the grid without rows.
    EXPECT_FALSE(visor->qryReporte()->Active());
}

// The layout is stored under the window's name, the key and the grid's name, only with a key.
TEST_F(ReportesVentanasTest, LayoutPorLlaveDeVista)
{
    TFrmReporteGridZEL* visor = CrearReporteFormulas(Anfitrion());
    // The stored layout's key is the viewer's visual configuration key followed by the window,
    // report and grid names.
    const QString llave = visor->ObtenerLlaveConfVisual() +
                          QStringLiteral("\\FrmReporteGridZEL-ReporteFormulas-dbtvReporte");
    // Hiding a column gives the layout something to store when the viewer closes.
    visor->MostrarColumna("Modificadores", false);
    TFrmBase::CerrarIncrustada();
    EXPECT_TRUE(TRegistro(llave).ExisteLlave());

    visor = CrearReporteFormulas(Anfitrion());
    TGrid* g = visor->dbtvReporte();
    // Reopened, the viewer brings back the hidden column and keeps its grouping.
    EXPECT_TRUE(g->Vista()->isColumnHidden(g->ColumnaDeCampo("Modificadores")));
    EXPECT_TRUE(g->Agrupado());
    // "Restaurar columnas": the stored layout goes and the viewer closes.
    visor->findChild<QAction*>("actRestaurarColumnas")->trigger();
    EXPECT_FALSE(TRegistro(llave).ExisteLlave());
    EXPECT_FALSE(visor->isVisible());
    TFrmBase::CerrarIncrustada();
    // Closing after the restore does not write the layout again.
    EXPECT_FALSE(TRegistro(llave).ExisteLlave());

    // Without a key nothing is stored.
    visor = CrearReporteGridZEL(Anfitrion());
    ASSERT_TRUE(visor->AsignarSQL("SELECT Clave, Titulo FROM audio"));
    visor->MostrarColumna("Titulo", false);
    const QString clase = visor->ObtenerLlaveConfVisual();
    TFrmBase::CerrarIncrustada();
    // Nothing was stored under the class's key.
    EXPECT_TRUE(TRegistro(clase).Subllaves().isEmpty());
}

// F5 reads the rows again; "_HINT" fields give hints and no column.
TEST_F(ReportesVentanasTest, F5YPistas)
{
    TFrmReporteGridZEL* visor = CrearReporteGridZEL(Anfitrion());
    // Clave_HINT becomes the tooltip of Clave's cells instead of a column. Sorted by Clave (the
    // titles), the first row is Cuatro, labelled Sony, so its hint is "Disquera Sony".
    ASSERT_TRUE(visor->AsignarSQL("SELECT Clave, Titulo, CONCAT('Disquera ', IFNULL(Disquera, "
                                  "'-')) AS Clave_HINT FROM audio ORDER BY Clave"));
    TGrid* g = visor->dbtvReporte();
    EXPECT_EQ(g->ColumnaDeCampo("Clave_HINT"), -1);
    EXPECT_EQ(g->Modelo()->index(0, g->ColumnaDeCampo("Clave")).data(Qt::ToolTipRole).toString(),
              "Disquera Sony");
    EXPECT_EQ(g->Modelo()->rowCount(), 4);
    // A fifth song added behind the grid's back appears only after F5 reads the rows again.
    Cancion("Cinco");
    QTest::keyClick(g->Vista(), Qt::Key_F5);
    EXPECT_EQ(g->Modelo()->rowCount(), 5);

    // A header click makes that column the incremental search's.
    const int titulo = g->ColumnaDeCampo("Titulo");
    QHeaderView* h = g->Vista()->header();
    // A click 5 pixels into the Titulo header section, at the header's mid-height.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->sectionViewportPosition(titulo) + 5, h->height() / 2));
    EXPECT_EQ(g->ColumnaBusqueda(), titulo);
    // Not grouped: collapsing and expanding are off.
    emit visor->pmReporte()->aboutToShow();
    EXPECT_FALSE(visor->findChild<QAction*>("actContraerTodo")->isEnabled());
    EXPECT_FALSE(visor->findChild<QAction*>("actExpandirTodo")->isEnabled());
}

// The other reports: title, layout key, grouping and rows; the dated ones through their dialog
// with the defaults (the previous month, without counted programs).
TEST_F(ReportesVentanasTest, CadaReporteEnSuVisor)
{
    // The dated reports default to the month before the current one, and mes is the range from
    // that month's first day to its last day, as the titles show it.
    const QDate hoy = QDate::currentDate().addMonths(-1);
    const QString mes = QDate(hoy.year(), hoy.month(), 1).toString("dd/MM/yyyy") + " al " +
                        QDate(hoy.year(), hoy.month(), hoy.daysInMonth()).toString("dd/MM/yyyy");
    struct Caso
    {
        std::function<TFrmReporteGridZEL*(QWidget*)> crear;
        bool conDialogo;
        QString titulo, llave, grupo;
        int filas; // top-level rows (groups when grouped)
    };
    // Rows expected from Preparar: the categories report has three groups (Pop, Rock, Imagen) and
    // the one by disquera has two (Sony, and Dos without a label). The report by repetition has
    // one day group, as only Monday has a formula.
    const Caso casos[] = {
        {CrearReporteGeneralDeCategorias, false, "Reporte general de categorías",
         "ReporteGeneralDeCategorias", "Categoria", 3},
        {CrearReporteRepeticionDeCancionesPorCategoriaProgramada, false,
         "Repeticion de canciones por día/categoría",
         "ReporteRepeticionDeCancionesPorCategoriaProgramada", "Dia", 1},
        // Without programs: every song of a category other than imaging, with 0...
        {CrearReporteTocadasPorCancion, true, "Programaciones por canción del " + mes,
         "ReporteTocadasPorCancion", "", 3},
        {CrearReporteProgramadasPorDisquera, true, "Programaciones por disquera del " + mes,
         "ReporteProgramadasPorDisquera", "", 2},
        // ...while the report by artist goes through the counted songs: nothing.
        {CrearReporteProgramadasPorArtista, true, "Programaciones por artista del " + mes,
         "ReporteProgramadasPorArtista", "Rol", 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.llave.toStdString());
        TFrmReporteGridZEL* visor = nullptr;
        // A dated report opens its dialog modally: ConModal creates it, and the callback presses
        // OK while the dialog runs.
        if (c.conDialogo)
            ConModal(
                [&] {
                    visor = c.crear(Anfitrion());
                    return 0;
                },
                [](QWidget* w) { Clic(w, "btnAceptar"); });
        else
            visor = c.crear(Anfitrion());
        ASSERT_NE(visor, nullptr);
        EXPECT_EQ(visor->Titulo(), c.titulo);
        EXPECT_EQ(visor->LlaveDeVista(), c.llave);
        TGrid* g = visor->dbtvReporte();
        // A report is grouped exactly when a group field is given, and that field's column is then
        // hidden.
        EXPECT_EQ(g->Agrupado(), !c.grupo.isEmpty());
        if (!c.grupo.isEmpty()) {
            EXPECT_TRUE(g->Vista()->isColumnHidden(g->ColumnaDeCampo(c.grupo)));
        }
        EXPECT_EQ(g->Modelo()->rowCount(), c.filas);
    }
    // The day groups show the day's name.
    TFrmReporteGridZEL* visor =
        CrearReporteRepeticionDeCancionesPorCategoriaProgramada(Anfitrion());
    // Monday, the only day with an assigned formula, heads the groups under its name.
    EXPECT_EQ(visor->dbtvReporte()->Modelo()->index(0, 0).data(RolesGrid::TextoGrupo).toString(),
              "Dia: Lunes (2)");
}

// ---------------------------------------------------------------------------------------------
// Export and print

TEST_F(ReportesVentanasTest, ExportaLoQueMuestraConSumasDeGrupo)
{
    TFrmReporteGridZEL* visor = CrearReporteFormulas(Anfitrion());
    QTemporaryDir dir;
    // The scripted file name answers the export's file prompt. Asked for .xls, the export writes
    // formulas.xlsx next to it.
    Guion().archivos.push_back(dir.filePath("formulas.xls"));
    Clic(visor, "btnExportar");
    const QString xlsx = dir.filePath("formulas.xlsx");
    ASSERT_TRUE(QFile::exists(xlsx));
    ASSERT_FALSE(Guion().mensajes.empty());
    EXPECT_EQ(Guion().mensajes.back().texto, "El reporte fué generado.");
    const auto celdas = LeerHojaXlsx(xlsx);
    // A cell missing from the sheet reads as an empty string.
    auto celda = [&](const char* ref) {
        auto it = celdas.find(QLatin1String(ref));
        return it == celdas.end() ? QString() : it->second.texto;
    };
    // Visible columns in order: Categoría, Modificadores, Duración (Nombre grouped, colour
    // hidden); group rows carry each formula's total.
    EXPECT_EQ((QStringList{celda("A1"), celda("B1"), celda("C1"), celda("D1")}),
              (QStringList{"Categoría", "Modificadores", "Duración", ""}));
    EXPECT_EQ(celda("A2"), "Nombre: F1 (3)");
    // Times are stored as fractions of a day: 1.25 * 86400 = 108000 seconds, which is 30 hours.
    EXPECT_EQ(qRound(celda("C2").toDouble() * 86400), 30 * 3600);
    EXPECT_EQ(celda("A3"), "Pop");
    // Row 4 is F1's second event, whose text "rock" fills the Modificadores column.
    EXPECT_EQ(celda("B4"), "rock");
    EXPECT_EQ(qRound(celda("C4").toDouble() * 86400), 12 * 3600);
    EXPECT_EQ(celda("A6"), "Nombre: F2 (1)");
    // F2's 00:03:30 comes back as 210 seconds.
    EXPECT_EQ(qRound(celda("C6").toDouble() * 86400), 210);
    // The listing has no footer: nothing after the last formula's row.
    int ultima = 0;
    // The last row number comes from the letters stripped off each cell reference. It is 7: the
    // header, F1's group and its three events, then F2's group and its one event.
    for (const auto& [ref, texto] : celdas)
        ultima = std::max(ultima, QString(ref).remove(QRegularExpression("[A-Z]")).toInt());
    EXPECT_EQ(ultima, 7);
}

TEST_F(ReportesVentanasTest, ImprimeUnPDFConTituloYPie)
{
    TFrmReporteGridZEL* visor = CrearReporteFormulas(Anfitrion());
    QTemporaryDir dir;
    const QString pdf = dir.filePath("formulas.pdf");
    ImprimirGridReportePDF(*visor->dbtvReporte(), visor->Titulo(), pdf);
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Every PDF starts with "%PDF-", which checks the file before any tool reads it.
    ASSERT_TRUE(f.readAll().startsWith("%PDF-"));
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    QProcess p;
    p.start(pdftotext, {"-layout", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString texto = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(texto.contains("Listado de fórmulas"));
    EXPECT_TRUE(texto.contains("Nombre: F1 (3)"));
    EXPECT_TRUE(texto.contains("30:00:00"));
    EXPECT_TRUE(texto.contains("Impreso el "));
    EXPECT_TRUE(texto.contains(DireccionWebDelFabricante()));
    // The short listing fits on one page, numbered "Página 1 de 1".
    EXPECT_TRUE(texto.contains("Página 1 de 1"));
}

// ---------------------------------------------------------------------------------------------
// The date dialog

TEST_F(ReportesVentanasTest, DialogoDeFechasPorOmisionYFechaDeTermino)
{
    // The date given stands for today, 15/03/2024, so the defaults are the previous month,
    // February 2024, ending on the leap day 29.
    auto forma = std::unique_ptr<TfrmReportesFechas>(
        TFrmBase::Crear<TfrmReportesFechas>(nullptr, QDate(2024, 3, 15)));
    forma->AsignarOpciones(orFechaInicio | orFechaTermino | orRoles);
    EXPECT_EQ(forma->windowTitle(), "Seleccione las fechas a incluir en el reporte...");
    EXPECT_EQ(forma->edFechaInicio()->date(), QDate(2024, 2, 1));
    EXPECT_EQ(forma->edFechaTermino()->date(), QDate(2024, 2, 29));
    EXPECT_TRUE(Control<QGroupBox>(forma.get(), "gbRango")->isVisibleTo(forma.get()));
    EXPECT_TRUE(Control<QGroupBox>(forma.get(), "gbRoles")->isVisibleTo(forma.get()));
    EXPECT_FALSE(Control<QGroupBox>(forma.get(), "gbHoras")->isVisibleTo(forma.get()));
    EXPECT_FALSE(Control<QGroupBox>(forma.get(), "gbDias")->isVisibleTo(forma.get()));
    // With these options the dialog is 320 wide, and its height ends a fixed margin below gbRoles,
    // its last visible group.
    EXPECT_EQ(forma->width(), 320);
    const QGroupBox* roles = Control<QGroupBox>(forma.get(), "gbRoles");
    EXPECT_EQ(forma->pnlMain()->mapTo(forma.get(), roles->geometry().bottomLeft()).y() -
                  forma->pnlMain()->mapTo(forma.get(), QPoint(0, 0)).y() + 1 + 83,
              forma->height());
    // The roles list ends with "--- Todos ---", chosen.
    EXPECT_EQ(forma->lcbRoles()->currentText(), "--- Todos ---");
    EXPECT_EQ(forma->lcbRoles()->currentData().toInt(), -2);
    EXPECT_GE(forma->lcbRoles()->findText("Intérprete"), 0);

    // The end date follows the start date to the end of its month...
    forma->edFechaInicio()->setDate(QDate(2024, 2, 10));
    EXPECT_EQ(forma->edFechaTermino()->date(), QDate(2024, 2, 29));
    // A start of 3 April pulls the end to 30 April, the last day of the new start's month.
    forma->edFechaInicio()->setDate(QDate(2024, 4, 3));
    EXPECT_EQ(forma->edFechaTermino()->date(), QDate(2024, 4, 30));
    // ...until the user sets it; then only when the start date passes it.
    forma->edFechaTermino()->setDate(QDate(2024, 4, 20));
    forma->edFechaInicio()->setDate(QDate(2024, 4, 5));
    EXPECT_EQ(forma->edFechaTermino()->date(), QDate(2024, 4, 20));
    // A start of 2 May passes the user's end of 20 April, so the end moves to 31 May.
    forma->edFechaInicio()->setDate(QDate(2024, 5, 2));
    EXPECT_EQ(forma->edFechaTermino()->date(), QDate(2024, 5, 31));
}

TEST_F(ReportesVentanasTest, DialogoDeFechasValidaAlAceptar)
{
    auto forma = std::unique_ptr<TfrmReportesFechas>(
        TFrmBase::Crear<TfrmReportesFechas>(nullptr, QDate(2024, 3, 15)));
    forma->AsignarOpciones(orFechaInicio | orFechaTermino | orDias | orArtistas);
    // Adding days and artists widens the dialog to 550.
    EXPECT_EQ(forma->width(), 550);
    // An end of 10 January falls before the default start of 1 February.
    forma->edFechaTermino()->setDate(QDate(2024, 1, 10));
    for (const char* d : {"chkLunes", "chkMartes", "chkMiercoles", "chkJueves", "chkViernes",
                          "chkSabado", "chkDomingo"})
        Control<QCheckBox>(forma.get(), d)->setChecked(false);
    forma->lcbArtistas()->setCurrentIndex(-1);
    forma->show();
    // One message lists every cause at once, and the dialog stays open.
    Clic(forma.get(), "btnAceptar");
    ASSERT_EQ(Guion().mensajes.size(), 1u);
    const QString texto = Guion().mensajes[0].texto;
    EXPECT_TRUE(texto.startsWith("No es posible aceptar por las siguientes causas:"));
    EXPECT_TRUE(texto.contains("La fecha de inicio no puede ser mayor que la fecha de termino"));
    EXPECT_TRUE(texto.contains("No se ha seleccionado el artista"));
    EXPECT_TRUE(texto.contains("No se ha seleccionado ningún dia de la semana"));
    EXPECT_TRUE(forma->isVisible());

    // Corrected, OK closes with the chosen artist.
    forma->edFechaTermino()->setDate(QDate(2024, 2, 20));
    Control<QCheckBox>(forma.get(), "chkMartes")->setChecked(true);
    forma->lcbArtistas()->setCurrentIndex(forma->lcbArtistas()->findText("Sol"));
    Clic(forma.get(), "btnAceptar");
    EXPECT_EQ(forma->result(), mrOk);
    // The result is the ID of the chosen artist, Sol.
    EXPECT_EQ(forma->Parametros().Resultado(), forma->lcbArtistas()->currentData().toInt());
    EXPECT_GT(forma->Parametros().Resultado(), 0);
}

// Dates are typed into the dialog's editors as in any date field (the digits typed after a
// click or over the selected text were lost): after a click on the start date's day, "15122026";
// over the end date's whole text, "20/12/2026". The end date follows the typed start date.
TEST_F(ReportesVentanasTest, DialogoDeFechasSeTeclea)
{
    auto forma = std::unique_ptr<TfrmReportesFechas>(
        TFrmBase::Crear<TfrmReportesFechas>(nullptr, QDate(2024, 3, 15)));
    forma->AsignarOpciones(orFechaInicio | orFechaTermino);
    Mostrar(forma.get());
    QLineEdit* inicio = forma->edFechaInicio()->findChild<QLineEdit*>();
    ASSERT_NE(inicio, nullptr);
    // A click 4 pixels inside the editor's left edge lands on the day, so the typed digits start
    // there.
    QTest::mouseClick(inicio, Qt::LeftButton, {},
                      QPoint(inicio->contentsRect().left() + 4, inicio->height() / 2));
    // Eight digits with no separators fill the day, the month and the year in turn.
    QTest::keyClicks(forma->edFechaInicio(), QStringLiteral("15122026"));
    QTest::keyClick(forma->edFechaInicio(), Qt::Key_Tab);
    EXPECT_EQ(forma->edFechaInicio()->date().toString(Qt::ISODate), QStringLiteral("2026-12-15"));
    EXPECT_EQ(forma->edFechaTermino()->date().toString(Qt::ISODate), QStringLiteral("2026-12-31"));
    // Tab moved the focus from the start date to the end date, so the keys below go to the end
    // date.
    ASSERT_TRUE(forma->edFechaTermino()->hasFocus());
    // Ctrl+A selects the whole text, so the typed date replaces it.
    QTest::keyClick(forma->edFechaTermino(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(forma->edFechaTermino(), QStringLiteral("20/12/2026"));
    QTest::keyClick(forma->edFechaTermino(), Qt::Key_Tab);
    CapturarSiSePide(forma.get(), "fechas-tecleadas");
    EXPECT_EQ(forma->edFechaTermino()->date().toString(Qt::ISODate), QStringLiteral("2026-12-20"));
    Clic(forma.get(), "btnAceptar");
    EXPECT_EQ(forma->result(), mrOk);
    EXPECT_EQ(forma->Parametros().FechaInicio().toString(Qt::ISODate),
              QStringLiteral("2026-12-15"));
    EXPECT_EQ(forma->Parametros().FechaTermino().toString(Qt::ISODate),
              QStringLiteral("2026-12-20"));
}

// One date alone goes at the left with the label "Fecha".
TEST_F(ReportesVentanasTest, UnaSolaFechaYUnaSolaHora)
{
    // No reference date is given here; the checks below do not depend on one.
    auto forma = std::unique_ptr<TfrmReportesFechas>(TFrmBase::Crear<TfrmReportesFechas>(nullptr));
    forma->AsignarOpciones(orFechaInicio | orHoraFin);
    EXPECT_FALSE(forma->edFechaTermino()->isVisibleTo(forma.get()));
    EXPECT_EQ(Control<QLabel>(forma.get(), "lblFechaInicio")->text(), "Fecha");
    // With no end date shown, the single date moves to the left, at x = 10.
    EXPECT_EQ(forma->edFechaInicio()->x(), 10);
    EXPECT_FALSE(forma->edHoraInicio()->isVisibleTo(forma.get()));
    EXPECT_EQ(Control<QLabel>(forma.get(), "lblHoraFin")->text(), "Hora");
    // The end hour alone defaults to the last second of the day.
    EXPECT_EQ(forma->edHoraFin()->time(), QTime(23, 59, 59));
    EXPECT_EQ(Control<QLabel>(forma.get(), "lblFechaInicio")->buddy(), forma->edFechaInicio());
}

// The report by artist through its dialog: cancel shows nothing, OK with a role filters.
TEST_F(ReportesVentanasTest, ProgramadasPorArtistaConSuDialogo)
{
    // February programs: three for Uno on the 10th, one for Dos on the 11th.
    Programadas(uno, QDate(2024, 2, 10), 3);
    Programadas(dos, QDate(2024, 2, 11), 1);
    // Kept to check that a cancelled dialog leaves this viewer embedded.
    TFrmReporteGridZEL* previo = CrearReporteFormulas(Anfitrion());

    TFrmReporteGridZEL* visor = nullptr;
    ConModal(
        [&] {
            visor = CrearReporteProgramadasPorArtista(Anfitrion());
            return 0;
        },
        [](QWidget* w) { Clic(w, "btnCancelar"); });
    // Cancelling leaves the factory returning null, with no viewer created.
    EXPECT_EQ(visor, nullptr);
    EXPECT_EQ(TFrmBase::FormaIncrustada(), previo);

    ConModal(
        [&] {
            visor = CrearReporteProgramadasPorArtista(Anfitrion());
            return 0;
        },
        [](QWidget* w) {
            auto* f = static_cast<TfrmReportesFechas*>(w);
            f->edFechaInicio()->setDate(QDate(2024, 2, 1));
            f->edFechaTermino()->setDate(QDate(2024, 2, 29));
            // Role 2 gives the "Rol: Autor" group. Only Sol holds that role, on Uno, so it shows
            // Uno's three February programs.
            f->lcbRoles()->setCurrentIndex(f->lcbRoles()->findData(2));
            Clic(w, "btnAceptar");
        });
    ASSERT_NE(visor, nullptr);
    EXPECT_EQ(TFrmBase::FormaIncrustada(), visor);
    EXPECT_EQ(visor->Titulo(), "Programaciones por artista del 01/02/2024 al 29/02/2024");
    EXPECT_EQ(Filas(visor->dbtvReporte(), {"Artista", "Programadas"}),
              (QStringList{"Rol: Autor (1)||", "  Sol|3"}));
}

// ---------------------------------------------------------------------------------------------
// The chart

TEST_F(ReportesVentanasTest, GraficaDeLasMasProgramadas)
{
    // A fixed today, so the week, month and year windows hold known programs.
    const QDate hoy(2024, 3, 15);
    // Within the week Uno has 5 and Dos has 2 + 1 = 3. Cuatro, a month back, and Jingle, a year
    // back, only join in the longer periods.
    Programadas(uno, QDate(2024, 3, 10), 5);
    Programadas(dos, QDate(2024, 3, 12), 2);
    Programadas(dos, QDate(2024, 3, 13), 1);
    Programadas(cuatro, QDate(2024, 2, 20), 9); // a month ago: only from "Mensual" on
    Programadas(jingle, QDate(2023, 3, 15), 4); // a year ago: only in "Anual"
    auto* grafico = TFrmBase::MostrarIncrustada<TfrmGraficoProgramaciones>(Anfitrion(), hoy);
    // The count starts at 10 and cannot go below 5.
    EXPECT_EQ(grafico->seCantidadMostrar()->value(), 10);
    EXPECT_EQ(grafico->seCantidadMostrar()->minimum(), 5);
    EXPECT_TRUE(grafico->rbTocadasSemanal()->isChecked());
    EXPECT_EQ(grafico->Grafica()->title(), "Las 10 canciones más programadas");
    EXPECT_TRUE(grafico->Grafica()->titleFont().bold());
    // The legend below the bars names each song.
    EXPECT_EQ(Control<QLabel>(grafico, "lblLeyenda1")->text(), "Luna - Uno");
    // The legend sits below the chart's bottom edge.
    EXPECT_GE(grafico->pnlLeyenda()->y(), grafico->DBChart()->geometry().bottom());

    // Expects one bar series and lists each bar set as label=value, in the series' order.
    auto barras = [&] {
        QStringList r;
        const auto series = grafico->Grafica()->series();
        if (series.size() != 1)
            return QStringList{QStringLiteral("series: %1").arg(series.size())};
        for (QBarSet* b : static_cast<QBarSeries*>(series[0])->barSets())
            r << QStringLiteral("%1=%2").arg(b->label()).arg(b->at(0));
        return r;
    };
    EXPECT_EQ(barras(), (QStringList{"Luna - Uno=5", "Luna - Dos=3"}));
    const auto sets = static_cast<QBarSeries*>(grafico->Grafica()->series()[0])->barSets();
    // Neighbouring bars get different colours.
    EXPECT_NE(sets[0]->color(), sets[1]->color());

    Clic(grafico->rbTocadasMensual());
    EXPECT_EQ(barras(), (QStringList{"Cuatro=9", "Luna - Uno=5", "Luna - Dos=3"}));
    Clic(grafico->rbTocadasAnual());
    EXPECT_EQ(barras(), (QStringList{"Cuatro=9", "Luna - Uno=5", "Jingle=4", "Luna - Dos=3"}));
    // Asking for 2 is clamped to the minimum of 5.
    grafico->seCantidadMostrar()->setValue(2);
    EXPECT_EQ(grafico->seCantidadMostrar()->value(), 5);
    grafico->seCantidadMostrar()->setValue(6);
    // The title follows the chosen count.
    EXPECT_EQ(grafico->Grafica()->title(), "Las 6 canciones más programadas");
    Clic(grafico, "btnCerrar");
    EXPECT_FALSE(grafico->isVisible());
}

// A fuller sample: formulas of several categories with their colours, a month of programs.
TEST_F(ReportesVentanasTest, Muestra)
{
    const char* nombres[] = {"Baladas", "Éxitos", "Oro 80", "Tropical", "Estrenos"};
    const int colores[] = {0x00A5FF, 0x3C14DC, 0x8B3D48, 0x32CD9A, 0xE16941};
    QList<int> categorias;
    for (int i = 0; i < 5; ++i) {
        categorias << Categoria(QString::fromUtf8(nombres[i]));
        Sql(QStringLiteral("UPDATE Categorias SET ColorCategoria = %1 WHERE ID = %2")
                .arg(colores[i])
                .arg(categorias.last()));
    }
    Sql("INSERT INTO Formulas (ID, nombre) VALUES (3, 'Mañanas'), (4, 'Tardes')");
    // Formulas 3 and 4 each get nine events cycling through the five categories by (e + f) % 5.
    // Their length is 180 + 17e + 31f seconds; for example f = 3, e = 0 gives 273.
    for (int f = 3; f <= 4; ++f)
        for (int e = 0; e < 9; ++e)
            Sql(QStringLiteral("INSERT INTO Eventos_Formula (id_formula, pos, evento, Duracion, "
                               "id_categoria) VALUES (%1, %2, '%3', SEC_TO_TIME(%4), %5)")
                    .arg(f)
                    .arg(e + 1)
                    .arg(QString::fromUtf8(nombres[(e + f) % 5]))
                    .arg(180 + 17 * e + 31 * f)
                    .arg(categorias[(e + f) % 5]));
    // The real current date, since the chart below opens on today's week.
    const QDate hoy = QDate::currentDate();
    const char* cantantes[] = {"Ana Belén", "Los Ríos", "Carla Mora", "Dúo Sur",
                               "Elena Paz", "Fito",     "Grupo Alba", "Hugo Sáenz"};
    for (int i = 0; i < 8; ++i) {
        const int c = Cancion(QStringLiteral("Canción %1").arg(i + 1), {categorias[i % 5]});
        Sql(QStringLiteral("UPDATE audio SET InterpreteAMostrar = '%1' WHERE ID = %2")
                .arg(QString::fromUtf8(cantantes[i]))
                .arg(c));
        // All programs fall two days back, inside the week, at 14 down to 7, so Canción 8 has the
        // fewest.
        Programadas(c, hoy.addDays(-2), 14 - i);
    }

    TFrmReporteGridZEL* visor = CrearReporteFormulas(Anfitrion());
    visor->dbtvReporte()->AjustarColumnas();
    // Four groups: F1 and F2 from Preparar, plus Mañanas and Tardes.
    EXPECT_EQ(visor->dbtvReporte()->Modelo()->rowCount(), 4);
    const QString carpeta = qEnvironmentVariable("ZEL_CAPTURA_DIR");
    auto capturar = [&](QWidget* w, const char* archivo) {
        if (carpeta.isEmpty())
            return;
        QDir().mkpath(carpeta);
        QApplication::processEvents(); // pending layouts before the picture
        EXPECT_TRUE(w->grab().save(QDir(carpeta).filePath(QLatin1String(archivo))));
    };
    capturar(Anfitrion(), "reporte_formulas.png");

    // Without a date the chart opens on the real current week, which holds all eight songs'
    // programs.
    auto* grafico = TFrmBase::MostrarIncrustada<TfrmGraficoProgramaciones>(Anfitrion());
    const auto series = grafico->Grafica()->series();
    ASSERT_EQ(series.size(), 1);
    // One bar per song: all eight fall within the week.
    EXPECT_EQ(static_cast<QBarSeries*>(series[0])->count(), 8);
    // The eighth legend label names the least-programmed song, Canción 8.
    EXPECT_EQ(Control<QLabel>(grafico, "lblLeyenda8")->text(), "Hugo Sáenz - Canción 8");
    capturar(Anfitrion(), "grafica.png");

    auto fechas = std::unique_ptr<TfrmReportesFechas>(TFrmBase::Crear<TfrmReportesFechas>(nullptr));
    // Every option at once, so the picture shows the dialog at its fullest.
    fechas->AsignarOpciones(orFechaInicio | orFechaTermino | orHoraInicio | orHoraFin | orDias |
                            orRoles);
    fechas->show();
    capturar(fechas.get(), "dialogo_fechas.png");
}
