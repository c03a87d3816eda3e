/*
 * Drives a music director's whole workflow on a freshly opened, empty station through the main
 * window's actions and the dialogs they open, checking the database after each step. The fixture
 * installs the program's windows and opens the main window in Preparar, and TearDown closes the
 * hosted window and puts the saved window registry back. ConModal and ConModales receive the click
 * that opens a dialog and the handlers that fill it, keyed by window class in the order the
 * dialogs appear. The last step compares each written guide file line by line with the guide that
 * GuiaEsperada builds from the programaciones table.
 */
#include "AsignacionFrm.h"
#include "AutoProgFrm.h"
#include "CategoriasFrm.h"
#include "EditaProgramacionFrm.h"
#include "FormulaFrm.h"
#include "GeneradorAudio.h"
#include "ListaDatos.h"
#include "MainFrm.h"
#include "MainZEL.h"
#include "TGrid.h"
#include "TsmDBUtils.h"
#include "TsmStrings.h"
#include "VentanasBiblioteca.h"
#include "VentanasSubsistemas.h"
#include "ZelTestEnv.h"
#include "ZelVentanasEstacion.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// The whole road of a music director on an empty broadcaster, through the main window's actions
// and the windows' own buttons: catalogues, songs with audio files, a rule set, a formula, its
// assignment, the guide settings, three days scheduled, one day edited, the guides written.
class RecorridoTest : public ZelEstacionAbiertaVentanasTest
{
protected:
    // Runs once the station is open, and saves the subsystem windows before the installs below
    // replace them.
    void Preparar() override
    {
        anteriores = VentanasSubsistemas();
        InstalarVentanasSubsistemas();
        InstalarVentanasBiblioteca();
        // The folder is keyed by the database name. Songs' audio goes into audio, and step 6
        // points the guide settings at Guias.
        carpeta = CarpetaPruebas() + "/" + NombreBD() + "/";
        QDir().mkpath(carpeta + "audio");
        QDir().mkpath(carpeta + "Guias");
        main = std::make_unique<TfrmMain>(*dm);
        // Gives the main window a fixed size before it is shown.
        main->resize(1400, 900);
        Mostrar(main.get());
    }
    void TearDown() override
    {
        // Closes the hosted window first, then puts back the window registry saved in Preparar,
        // then runs the base teardown.
        TFrmBase::CerrarIncrustada();
        VentanasSubsistemas() = anteriores;
        EstablecerAvisoTrabajoEnCurso({});
        ZelEstacionVentanasTest::TearDown();
    }

    // Runs a main-window action; the window it hosts, of class T.
    template <class T> T* AbrirAccion(const char* accion)
    {
        // EXPECT rather than ASSERT lets the helper still return a value. On failure, or when the
        // hosted window is of another class, qobject_cast yields null and the caller's ASSERT_NE
        // stops the test.
        EXPECT_TRUE(main->EjecutarAccion(QString::fromLatin1(accion))) << accion;
        auto* w = qobject_cast<T*>(TFrmBase::FormaIncrustada());
        EXPECT_NE(w, nullptr) << accion;
        return w;
    }

    // A song through the song editor: title, performer, category and a generated audio file.
    void AgregarCancion(QWidget* lista, const QString& titulo, int artista, int categoria)
    {
        // Each title gets its own file, and the path is queued on the guion before the dialogs
        // open. The last handler expects this one file to be listed after btnAgregarArchivo.
        const QString audio = carpeta + "audio/" + titulo + ".wav";
        ASSERT_TRUE(GenerarAudio(audio, Tono(3, 0.5)));
        Guion().archivos.push_back(audio);
        // The handlers follow the order in which the dialogs appear. TFrmCancion comes up three
        // times because each sub-dialog returns to it: first for title and performer, then for
        // category, then for the file and acceptance.
        ConModales([lista] { Clic(lista, "btnAgregar"); },
                   {{"TFrmCancion",
                     [&](QWidget* w) {
                         Escribir(w, "edTitulo", titulo);
                         Clic(w, "btnAgregarArtista");
                     }},
                    {"TFrmAgregarInterpreteACancion",
                     [&](QWidget* w) {
                         auto* cbo = Control<QComboBox>(w, "cboInterprete");
                         // findData picks the performer by its database ID, not by its row in the
                         // combo box.
                         cbo->setCurrentIndex(cbo->findData(artista));
                         Clic(w, "btnAceptar");
                     }},
                    {"TFrmCancion", [](QWidget* w) { Clic(w, "btnAgregarCategoria"); }},
                    {"TfrmCategoriaDeCancion",
                     [&](QWidget* w) {
                         auto* cbo = Control<QComboBox>(w, "cboCategoria");
                         cbo->setCurrentIndex(cbo->findData(categoria));
                         Clic(w, "btnAceptar");
                     }},
                    {"TFrmCancion", [&](QWidget* w) {
                         Clic(w, "btnAgregarArchivo");
                         EXPECT_EQ(Control<QListWidget>(w, "dbtvArchivos")->count(), 1);
                         // Only the first Pop song is captured.
                         if (titulo == "Pop 1")
                             CapturarSiSePide(w, "03-editor-cancion");
                         Clic(w, "btnAceptar");
                     }}});
    }

    // The guide a day must have with the text preset: an hour line before each hour's events, a
    // line per aired row (its key and GUID), the chaining to the next day's guide.
    QStringList GuiaEsperada(const QDate& d)
    {
        QStringList r;
        // Starting at -1 guarantees that the first row always writes an hour line.
        int hora = -1;
        for (const QString& fila :
             FilasSQL("SELECT hora, Clave, GUID FROM programaciones WHERE fecha = " + FechaSQL(d) +
                      " AND Clave <> '' ORDER BY hora, posicion")) {
            // Each row comes back as hora|Clave|GUID. A change of hour writes an hour line first;
            // for example, hour 7 gives ";07:00". The row itself becomes "Clave,GUID", and rows
            // with an empty Clave are left out by the query.
            const QStringList c = fila.split(u'|');
            if (c[0].toInt() != hora) {
                hora = c[0].toInt();
                r << QStringLiteral(";%1:00").arg(hora, 2, 10, QLatin1Char('0'));
            }
            r << c[1] + "," + c[2];
        }
        // The last line chains to the guide of the following day, named PRB_ followed by that day
        // in yyyyMMdd form and the .ks1 extension.
        r << "@GUIA,PRB_" + d.addDays(1).toString("yyyyMMdd") + ".ks1";
        return r;
    }

    // The ID of a day in the scheduling window's list.
    int DiaEnLista(const QDate& d) { return Valor("SELECT TO_DAYS(" + FechaSQL(d) + ")").toInt(); }

    // Filled in Preparar and restored in TearDown.
    TVentanasSubsistemas anteriores;
    QString carpeta;
};

TEST_F(RecorridoTest, DeLaEstacionVaciaALasGuiasDeTresDias)
{
    ASSERT_EQ(Valor("SELECT COUNT(*) FROM audio").toInt(), 0);
    ASSERT_EQ(Valor("SELECT COUNT(*) FROM categorias").toInt(), 0);
    // Audio normalization is switched off before any song is added.
    Sql("UPDATE configuracion SET NormalizarAudios = 0");
    CapturarSiSePide(main.get(), "00-principal");

    // 1. Catalogues: a performer for each song and two categories.
    auto* interpretes = AbrirAccion<TFrmBase>("actInterpretes");
    ASSERT_NE(interpretes, nullptr);
    // There are eight performers, one per song: Pop i uses artistas[i - 1] (indices 0 to 3) and
    // Rock i uses artistas[i + 3] (indices 4 to 7).
    const QStringList nombres{"Luna", "Sol", "Mar", "Rio", "Nube", "Roca", "Lago", "Monte"};
    for (const QString& nombre : nombres)
        ConModal(
            [interpretes] {
                Clic(interpretes, "btnAgregar");
                return 0;
            },
            [&](QWidget* w) {
                Escribir(w, "edNombre", nombre);
                Clic(w, "btnAceptar");
            });
    QList<int> artistas;
    for (const QString& nombre : nombres)
        artistas << Valor("SELECT ID FROM Artistas WHERE Nombre = " + TextoSQL(nombre)).toInt();
    // A name that matched no row reads as ID 0.
    ASSERT_FALSE(artistas.contains(0));
    auto* categorias = AbrirAccion<TfrmCategorias>("actCategorias");
    ASSERT_NE(categorias, nullptr);
    for (const char* nombre : {"Pop", "Rock"})
        ConModal(
            [categorias] {
                Clic(categorias, "btnAgregar");
                return 0;
            },
            [nombre](QWidget* w) {
                Escribir(w, "edDescripcion", QString::fromLatin1(nombre));
                Clic(w, "btnAceptar");
            });
    const int pop = Valor("SELECT ID FROM categorias WHERE descripcion = 'Pop'").toInt();
    const int rock = Valor("SELECT ID FROM categorias WHERE descripcion = 'Rock'").toInt();
    ASSERT_GT(pop, 0);
    ASSERT_GT(rock, 0);

    // 2. Songs through the song editor, four of each category.
    auto* canciones = AbrirAccion<TFrmBase>("actCanciones");
    ASSERT_NE(canciones, nullptr);
    // ASSERT_NO_FATAL_FAILURE is needed because an ASSERT failing inside AgregarCancion only
    // returns from the helper, not from the test.
    for (int i = 1; i <= 4; ++i) {
        ASSERT_NO_FATAL_FAILURE(
            AgregarCancion(canciones, QStringLiteral("Pop %1").arg(i), artistas[i - 1], pop));
        ASSERT_NO_FATAL_FAILURE(
            AgregarCancion(canciones, QStringLiteral("Rock %1").arg(i), artistas[i + 3], rock));
    }
    // Each category must have four songs, and there must be one audio file per song, eight in all.
    EXPECT_EQ(FilasSQL("SELECT c.descripcion, COUNT(*) FROM AudioCategorias ac INNER JOIN "
                       "categorias c ON c.ID = ac.ID_Categoria GROUP BY c.descripcion ORDER BY 1"),
              QStringList({"Pop|4", "Rock|4"}));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM AudioArchivos").toInt(), 8);
    CapturarSiSePide(main.get(), "02-canciones");
    // The categories window is opened again after the songs exist. Locating Pop and selecting its
    // row must list its four songs.
    categorias = AbrirAccion<TfrmCategorias>("actCategorias");
    ASSERT_TRUE(categorias->qryCategorias()->Locate("id", pop));
    categorias->tvCategorias()->SeleccionarFilaDelCursor();
    EXPECT_EQ(categorias->qryCanciones()->RecordCount(), 4);
    CapturarSiSePide(main.get(), "01-categorias-con-canciones");

    // 3. A rule set: no title twice within an hour, breakable.
    auto* reglas = AbrirAccion<TFrmBase>("actReglas");
    ASSERT_NE(reglas, nullptr);
    ConModales([reglas] { Clic(reglas, "btnAgregar"); },
               {{"TFrmRegla",
                 [](QWidget* w) {
                     Escribir(w, "edDescripcion", "Rotacion");
                     Clic(w, "btnNuevaDefinicion");
                 }},
                {"TfrmDefinicionRegla",
                 [](QWidget* w) {
                     auto* tipo = Control<QComboBox>(w, "cboTipo");
                     tipo->setCurrentIndex(0);
                     // setCurrentIndex alone does not emit activated, and activated is the signal
                     // the window reacts to. Parameter 3 is set to one hour.
                     emit tipo->activated(0);
                     Control<QTimeEdit>(w, "edParametro3")->setTime(QTime(1, 0));
                     Control<QCheckBox>(w, "chkQuebrantable")->setChecked(true);
                     Clic(w, "btnAceptar");
                 }},
                {"TFrmRegla", [](QWidget* w) { Clic(w, "btnAceptar"); }}});
    // Only one rule set exists, so this query returns it.
    const int regla = Valor("SELECT ID FROM reglas").toInt();
    ASSERT_GT(regla, 0);

    // 4. A formula of one hour: Pop, Rock, Pop, under the rule set.
    auto* formulas = AbrirAccion<TFrmBase>("actFormulas");
    ASSERT_NE(formulas, nullptr);
    ConModales([formulas] { Clic(formulas, "btnAgregar"); },
               {{"TfrmFormula", [&](QWidget* w) {
                     auto* f = static_cast<TfrmFormula*>(w);
                     auto* lista = f->Selector("CATEGORIA");
                     // The selector must list exactly the two categories created in step 1.
                     ASSERT_EQ(lista->rowCount(), 2);
                     // Pop is picked twice. Each AgregarDesdeSelector adds the current row as an
                     // event, and the order of these calls gives the events' pos.
                     for (const char* c : {"Pop", "Rock", "Pop"}) {
                         const auto items =
                             lista->findItems(QString::fromLatin1(c), Qt::MatchExactly);
                         ASSERT_FALSE(items.isEmpty()) << c;
                         lista->setCurrentCell(items.first()->row(), 0);
                         f->AgregarDesdeSelector("CATEGORIA");
                     }
                     auto* cbo = Control<QComboBox>(f, "cboRegla");
                     cbo->setCurrentIndex(cbo->findData(regla));
                     // Emitted by hand for the same reason as cboTipo above.
                     emit cbo->activated(cbo->currentIndex());
                     Escribir(f, "edNombre", "Hora musical");
                     CapturarSiSePide(f, "04-editor-formula");
                     Clic(f, "btnAceptar");
                 }}});
    const int formula = Valor("SELECT ID FROM Formulas").toInt();
    ASSERT_GT(formula, 0);
    // Three events in pos order, Pop, Rock, Pop, each with tabla 'audio'.
    EXPECT_EQ(
        FilasSQL(QStringLiteral("SELECT tabla, id_categoria FROM Eventos_Formula WHERE "
                                "id_formula = %1 ORDER BY pos")
                     .arg(formula)),
        QStringList({QStringLiteral("audio|%1").arg(pop), QStringLiteral("audio|%1").arg(rock),
                     QStringLiteral("audio|%1").arg(pop)}));
    EXPECT_EQ(
        Valor(QStringLiteral("SELECT id_regla FROM Formulas WHERE ID = %1").arg(formula)).toInt(),
        regla);

    // 5. The formula on every hour of Monday, Monday copied onto the other six days.
    auto* asignacion = AbrirAccion<TfrmAsignacion>("actAsignacion");
    ASSERT_NE(asignacion, nullptr);
    // The formula must be current before actAsignar uses it.
    ASSERT_TRUE(asignacion->Formulas()->Localizar(formula));
    asignacion->findChild<QAction*>("actAsignar")->trigger();
    ConModal(
        [asignacion] {
            Clic(asignacion, "btnCopiarDia");
            return 0;
        },
        [](QWidget* d) {
            auto* dias = Control<QListWidget>(d, "lstSemanal");
            // The loop starts at 1, so the first item in the list stays unchecked and every other
            // day is checked.
            for (int i = 1; i < dias->count(); ++i)
                dias->item(i)->setCheckState(Qt::Checked);
            Clic(d, "btnAceptar");
        });
    // 7 days times 24 hours gives 168 assignments of type 0 to this formula.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM Asignacion WHERE Tipo = 0 AND "
                                   "ID_Formula = %1")
                        .arg(formula))
                  .toInt(),
              7 * 24);
    CapturarSiSePide(main.get(), "05-asignacion");

    // 6. Guide settings: the text preset into a folder of this test.
    const QString guias = QDir::toNativeSeparators(carpeta + "Guias/");
    ConModal(
        [this] {
            main->EjecutarAccion("actConfigAutomatizacion");
            return 0;
        },
        [&](QWidget* w) {
            auto* presets = Control<QComboBox>(w, "cmbConfiguracion");
            presets->setCurrentIndex(0);
            // Index 0 is taken as the text preset, and activated is emitted by hand as in step 3.
            emit presets->activated(0);
            Escribir(w, "dbeDir", guias);
            // This date format matches the PRB_yyyyMMdd file names that step 9 opens.
            Escribir(w, "dbeFormatoFecha", "AAAAMMDD");
            CapturarSiSePide(w, "05b-configuracion-guias");
            Clic(w, "btnAceptar");
        });
    EXPECT_EQ(Valor("SELECT RutaGuia FROM configuracion").toString(), guias);

    // 7. Three days scheduled from the scheduling window, listed with their counts.
    auto* autoprog = AbrirAccion<TfrmAutoProg>("actAutoProg");
    ASSERT_NE(autoprog, nullptr);
    // The three days run from tomorrow to two days after it.
    const QDate inicio = QDate::currentDate().addDays(1);
    Control<QDateEdit>(autoprog, "edFechaInicio")->setDate(inicio);
    Control<QDateEdit>(autoprog, "edFechaFin")->setDate(inicio.addDays(2));
    Clic(autoprog, "btnPrograma");
    // On failure, the messages gathered by the guion are printed to show why scheduling stopped.
    ASSERT_EQ(autoprog->Lista()->NumeroDeFilas(), 3)
        << Guion().TextosDeMensajes().join('\n').toStdString();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(autoprog->Lista()->Localizar(DiaEnLista(inicio.addDays(i)))) << i;
        // 72 events is 24 hours times the formula's three events. NoProg must be 0.
        EXPECT_EQ(autoprog->Lista()->Valor("Eventos").toInt(), 72);
        EXPECT_EQ(autoprog->Lista()->Valor("NoProg").toInt(), 0);
    }
    // Every scheduled row is a song of the formula's category, its key the song's.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM programaciones p INNER JOIN audio a ON a.ID = "
                    "p.id_cancion AND a.Clave = p.Clave INNER JOIN AudioCategorias ac ON "
                    "ac.ID_Audio = a.ID AND ac.ID_Categoria = p.id_categoria")
                  .toInt(),
              3 * 72);
    CapturarSiSePide(main.get(), "06-programacion-tres-dias");

    // 8. The middle day in the day editor: its first row removed, accepted.
    const QDate medio = inicio.addDays(1);
    // This is the first aired row of the middle day; step 9 checks that its GUID is gone from that
    // day's guide.
    const QString quitado =
        Valor("SELECT GUID FROM programaciones WHERE fecha = " + FechaSQL(medio) +
              " AND Clave <> '' ORDER BY hora, posicion LIMIT 1")
            .toString();
    const int idQuitado =
        Valor("SELECT ID FROM programaciones WHERE GUID = " + TextoSQL(quitado)).toInt();
    ASSERT_TRUE(autoprog->Lista()->Localizar(DiaEnLista(medio)));
    // Queued as the yes answer to the removal confirmation.
    Guion().respuestas.push_back(mrYes); // remove the row
    ConModales([autoprog] { Clic(autoprog, "btnEditar"); },
               {{"TfrmEditaProgramacion", [&](QWidget* w) {
                     auto* f = static_cast<TfrmEditaProgramacion*>(w);
                     EXPECT_EQ(f->Lista()->NumeroDeFilas(), 72);
                     ASSERT_TRUE(f->Lista()->Localizar(idQuitado));
                     CapturarSiSePide(f, "07-editor-dia");
                     // Removes the located row, then accepts the day editor to save the change.
                     f->findChild<QAction*>("actQuitar")->trigger();
                     f->findChild<QAction*>("actAceptar")->trigger();
                 }}});
    EXPECT_EQ(
        Valor("SELECT COUNT(*) FROM programaciones WHERE GUID = " + TextoSQL(quitado)).toInt(), 0);
    // No blocked process is left once the editor has closed.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ProcesosBloqueados").toInt(), 0);
    ASSERT_TRUE(autoprog->Lista()->Localizar(DiaEnLista(medio)));
    // 72 minus the removed row gives 71.
    EXPECT_EQ(autoprog->Lista()->Valor("Eventos").toInt(), 71);

    // 9. "Automatizar" over the three days: each guide line by line the scheduled rows.
    autoprog->Lista()->Grid()->Vista()->selectAll();
    ASSERT_EQ(autoprog->DiasSeleccionados().size(), 3);
    // Cleared so that only the automation's own message is compared.
    Guion().mensajes.clear();
    Clic(autoprog, "btnAutomatiza");
    EXPECT_EQ(Guion().TextosDeMensajes(),
              QStringList({"La automatización se completó exitosamente."}));
    for (int i = 0; i < 3; ++i) {
        const QDate d = inicio.addDays(i);
        QFile f(carpeta + "Guias/PRB_" + d.toString("yyyyMMdd") + ".ks1");
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        const QString texto = QString::fromLatin1(f.readAll());
        // The middle day's guide is also copied out when ZEL_CAPTURAS names a folder.
        if (i == 1 && !qEnvironmentVariable("ZEL_CAPTURAS").isEmpty()) {
            QFile copia(qEnvironmentVariable("ZEL_CAPTURAS") + "/08-guia.ks1");
            if (copia.open(QIODevice::WriteOnly))
                copia.write(texto.toLatin1());
        }
        // Lines end in CRLF, and empty pieces are dropped.
        const QStringList lineas = texto.split("\r\n", Qt::SkipEmptyParts);
        EXPECT_EQ(lineas, GuiaEsperada(d)) << d.toString(Qt::ISODate).toStdString();
        // Each guide has its events plus 24 hour lines plus the chain line: 72 + 24 + 1 = 97. The
        // middle day has 71 + 24 + 1 = 96, because its first hour still has two rows left.
        EXPECT_EQ(lineas.size(), (i == 1 ? 71 : 72) + 24 + 1);
        if (i == 1) {
            EXPECT_FALSE(texto.contains(quitado));
        }
    }
    // The list's current day must show when it was automated.
    EXPECT_FALSE(autoprog->Lista()->Valor("FechaAutomatizacion").isNull());
}

} // namespace
