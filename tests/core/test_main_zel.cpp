/*
 * Checks the main window's helpers as plain functions: the permission each menu action needs and
 * how the permission gate answers, the window title, which days' guide files are looked at before
 * closing and how a missing one is asked about, how the days to keep saved schedules are read, and
 * the station record class. Most tests run a table of cases through one function and stream each
 * case's key, so a failure names its case. The last two use the ZelDmTest fixture, which must be
 * opened with Abrir before any SQL, to purge old schedules and to load the ConfigZELKestro
 * settings from a test database.
 */
#include "EstacionZEL.h"
#include "MainZEL.h"
#include "ZELUtils.h"
#include "ZelDmPrueba.h"
#include "tsmDialogos.h"

#include <QSet>

#include <gtest/gtest.h>

// Each case pairs an action name with the permission PermisoDeAccion must return for that action's
// own name and category; the cases with an empty permission are actions no permission is expected
// to guard.
TEST(MainZEL, CadaCategoriaPideSuPermiso)
{
    struct Caso
    {
        const char* accion;
        const char* permiso;
    };
    const Caso casos[] = {
        {"actCategorias", "pCatalogos"},
        {"actCatalogoKestro", "pCatalogos"},
        {"actReglas", "pPoliticas"},
        {"actAutoProg", "pProgramacion"},
        {"actImportar", "pImportar"},
        {"actTiempos", "pImportar"},
        {"actBorrarProgramaciones", "pConfiguracion"},
        {"actEstacionesCatalogo", "pConfiguracion"},
        {"actReporteListadoFormulas", "pReportes"},
        {"actReportemasprogramadas", "pReportes"},
        {"actUsuarios", "pUsuarios"},
        {"actPass", ""}, // every user may change his own password
        {"actSalir", ""},
        {"actExportarTz2", ""},
        {"actBuscarActualizaciones", ""},
        {"actCambiarEstacion", ""},
    };
    for (const Caso& c : casos) {
        const TAccionMain* a = BuscarAccionMain(QString::fromLatin1(c.accion));
        // ASSERT rather than EXPECT ends the test on an unknown name, because the next line
        // dereferences the pointer.
        ASSERT_NE(a, nullptr) << c.accion;
        EXPECT_EQ(PermisoDeAccion(a->Nombre, a->Categoria), QString::fromLatin1(c.permiso))
            << c.accion;
    }
    // Categories compare without regard to case.
    EXPECT_EQ(PermisoDeAccion("x", "reportes"), "pReportes");
    // The list holds 36 actions, and the set built from their names also holds 36, so no name is
    // repeated; adding an action means raising both counts.
    EXPECT_EQ(AccionesMain().size(), 36u);
    QSet<QString> nombres;
    for (const TAccionMain& a : AccionesMain())
        nombres.insert(a.Nombre);
    EXPECT_EQ(nombres.size(), 36);
}

// Only pCatalogos is granted. The cases show that a busy window answers Ocupado before any
// permission is looked at, even for actPass, which the last case shows is allowed without any
// permission.
TEST(MainZEL, LaCompuertaCallaMientrasEstaOcupadaYAvisaSinPermiso)
{
    const QSet<QString> permisos{"pCatalogos"};
    // RevisarPermisoDeAccion asks this callback whether the user holds a permission, so the test
    // decides the answer without any user record.
    const auto tiene = [&](const QString& p) { return permisos.contains(p); };
    struct Caso
    {
        const char* accion;
        const char* categoria;
        bool ocupado;
        TResultadoPermiso resultado;
    };
    const Caso casos[] = {
        {"actCanciones", "Catalogos", false, TResultadoPermiso::Permitido},
        {"actCanciones", "Catalogos", true, TResultadoPermiso::Ocupado},
        {"actPass", "Usuarios", true, TResultadoPermiso::Ocupado},
        {"actAutoProg", "Programacion", false, TResultadoPermiso::SinPermiso},
        {"actReporteAsignacion", "Reportes", false, TResultadoPermiso::SinPermiso},
        {"actUsuarios", "Usuarios", false, TResultadoPermiso::SinPermiso},
        {"actPass", "Usuarios", false, TResultadoPermiso::Permitido},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(RevisarPermisoDeAccion(c.accion, c.categoria, c.ocupado, tiene), c.resultado)
            << c.accion << (c.ocupado ? " ocupado" : "");
    EXPECT_EQ(MensajeSinPermiso(), "No tiene permiso para realizar esa operación");
}

// The expected text fixes the order of the parts: program name, then "v" and the version, then
// station@host, then the user in parentheses.
TEST(MainZEL, TituloDeLaVentana)
{
    EXPECT_EQ(TituloVentanaPrincipal("Tezmo Audio Manager", "4.0.0", "XHFM", "localhost",
                                     "Administrador"),
              "Tezmo Audio Manager v4.0.0 - XHFM@localhost (Administrador)");
}

// Each day maps to the next day, except Friday, which covers Saturday, Sunday and Monday; the last
// case shows the next day may fall in the next year.
TEST(MainZEL, DiasQueRevisaElCierre)
{
    struct Caso
    {
        QDate hoy;
        QList<QDate> dias;
    };
    const Caso casos[] = {
        {QDate(2024, 1, 15), {QDate(2024, 1, 16)}}, // Monday
        {QDate(2024, 1, 18), {QDate(2024, 1, 19)}}, // Thursday
        {QDate(2024, 1, 19),
         {QDate(2024, 1, 20), QDate(2024, 1, 21), QDate(2024, 1, 22)}}, // Friday
        {QDate(2024, 1, 20), {QDate(2024, 1, 21)}},                     // Saturday
        {QDate(2024, 12, 31), {QDate(2025, 1, 1)}},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(DiasDeRevisionDeGuias(c.hoy), c.dias) << c.hoy.toString().toStdString();
}

// RevisarGuiasAlCerrar takes the closing date, a function naming each day's guide file, an
// existence test and a yes/no question, so no file or dialog is touched; in the last call the
// naming function returns an empty name, and the question throws, so asking would fail the test.
TEST(MainZEL, CierreConGuiaFaltante)
{
    const QDate viernes(2024, 1, 19);
    const auto nombre = [](const QDate& d) {
        return QStringLiteral("/guias/") + d.toString("yyyyMMdd") + QStringLiteral(".txt");
    };
    // Only the Saturday and Sunday files exist, so of the three days checked on a Friday only
    // Monday's is missing and exactly one question is asked.
    const QSet<QString> existentes{"/guias/20240120.txt", "/guias/20240121.txt"};
    const auto existe = [&](const QString& a) { return existentes.contains(a); };
    QStringList preguntas;
    // The Monday guide is missing: the question names it; No keeps the window open.
    EXPECT_FALSE(RevisarGuiasAlCerrar(viernes, nombre, existe, [&](const QString& p) {
        preguntas << p;
        return false;
    }));
    ASSERT_EQ(preguntas.size(), 1);
    // The question names the file by its base name only, not by the full path the naming function
    // built.
    EXPECT_EQ(preguntas[0], "No existe el archivo 20240122.txt en cabina.\r\n¿Aún asi desea "
                            "cerrar la estación?");
    // Yes closes.
    EXPECT_TRUE(RevisarGuiasAlCerrar(viernes, nombre, existe, [](const QString&) { return true; }));
    // Guides not configured: never refused, nothing asked.
    EXPECT_TRUE(RevisarGuiasAlCerrar(
        viernes, [](const QDate&) { return QString(); }, existe,
        [](const QString&) -> bool { throw std::logic_error("no se pregunta"); }));
}

// The text is trimmed before it is read, so " 0 " gives 0; zero and negative numbers are accepted.
// Empty, decimal or word texts return false, leave the variable at its earlier value and add
// exactly one reason.
TEST(MainZEL, DiasDeProgramacionesGuardadas)
{
    struct Caso
    {
        const char* texto;
        bool valido;
        int dias;
    };
    const Caso casos[] = {{"30", true, 30}, {" 0 ", true, 0},  {"-5", true, -5},
                          {"", false, 7},   {"1.5", false, 7}, {"diez", false, 7}};
    for (const Caso& c : casos) {
        // Preset to 7 so the invalid cases can show that a rejected text leaves the variable as it
        // was.
        int dias = 7;
        QStringList razones;
        EXPECT_EQ(LeerDiasMantenerProgramacion(c.texto, dias, razones), c.valido) << c.texto;
        EXPECT_EQ(dias, c.dias) << c.texto;
        EXPECT_EQ(razones.isEmpty(), c.valido) << c.texto;
        if (!c.valido) {
            EXPECT_EQ(razones, QStringList{"El valor tiene que ser un número entero."});
        }
    }
}

TEST(MainZEL, ClaseDeEstacion)
{
    const TClaseEstacion& c = ClaseEstacion();
    EXPECT_EQ(c.GetTableName(), "estaciones");
    EXPECT_EQ(c.GetItemName(), "estación");
    EXPECT_EQ(c.GetItemNamePlural(), "estaciones");
    EXPECT_EQ(c.GetGender(), 1);
    TColumnDefinitionArray columnas;
    c.GetColumnDefinitions(columnas);
    ASSERT_EQ(columnas.size(), 2u);
    EXPECT_EQ(columnas[0].FieldName, "Siglas");
    EXPECT_EQ(columnas[1].FieldName, "Nombre");
    QStringList razones;
    TDialogosSinVentanas dialogos;
    // Deletion is always refused here, with one reason telling the user to get in touch;
    // DeleteRecord also returns false.
    EXPECT_FALSE(c.CanDelete(1, razones, dialogos));
    ASSERT_EQ(razones.size(), 1);
    EXPECT_TRUE(razones[0].contains("comuníquese"));
    EXPECT_FALSE(c.DeleteRecord(nullptr, 1, razones));
}

// Three schedules sit 61, 60 and 1 days before hoy; the function returns how many rows it deleted.
TEST_F(ZelDmTest, PurgaDeProgramacionesViejas)
{
    Abrir();
    const QDate hoy(2024, 3, 10);
    for (const QDate& d : {hoy.addDays(-61), hoy.addDays(-60), hoy.addDays(-1)})
        Sql(QStringLiteral("INSERT INTO programaciones (Fecha, Hora) VALUES ('%1', 0)")
                .arg(d.toString(Qt::ISODate)));
    // Zero days deletes nothing: all three rows remain.
    EXPECT_EQ(PurgarProgramacionesViejas(dm->dbZEL(), 0, hoy), 0);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM programaciones").toInt(), 3);
    // With 60 days only the row 61 days old goes; the row exactly 60 days old stays and becomes
    // the oldest date.
    EXPECT_EQ(PurgarProgramacionesViejas(dm->dbZEL(), 60, hoy), 1);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM programaciones").toInt(), 2);
    EXPECT_EQ(Valor("SELECT MIN(Fecha) FROM programaciones").toDate(), hoy.addDays(-60));
}

TEST_F(ZelDmTest, AjustesDeKestroAlEntrar)
{
    Abrir();
    Sql("UPDATE ConfigZELKestro SET ENVIARCOMPUTADORA = '  CABINA1 ', ENVIARPUERTO = 7001");
    // Loading trims the computer name, so "  CABINA1 " is read as "CABINA1", and takes the port as
    // a number.
    CargarConfiguracionKestroMain(dm->dbZEL());
    EXPECT_EQ(ConfiguracionKestro().EnviarComputadora, "CABINA1");
    EXPECT_EQ(ConfiguracionKestro().EnviarPuerto, 7001);
    EXPECT_TRUE(CatalogoKestroDisponible());
    Sql("UPDATE ConfigZELKestro SET ENVIARCOMPUTADORA = NULL, ENVIARCARPETA7ZIP = ''");
    CargarConfiguracionKestroMain(dm->dbZEL());
    EXPECT_FALSE(CatalogoKestroDisponible());
    // ConfiguracionKestro() is assigned here, so its settings outlive this call; it is reset to a
    // default value so later tests do not see them.
    ConfiguracionKestro() = TConfiguracionKestro();
}
