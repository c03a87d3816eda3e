#include "AutoProgZEL.h"
#include "BaseVariables.h"
#include "TDialogosGuion.h"
#include "TGuardaGlobal.h"
#include "TsmDBUtils.h"
#include "TsmStrings.h"
#include "ZELdm.h"
#include "ZelTestDb.h"
#include "ZelTestEnv.h"
#include "ZelTestEstacion.h"
#include "tsmContextoTrabajo.h"
#include "tsmDebugUtils.h"
#include "tsmUtils.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>

#include <optional>

#include <gtest/gtest.h>

namespace {

const QDate kD1(2026, 3, 5), kD2(2026, 3, 6), kD3(2026, 3, 7);
const QDateTime kAhora(QDate(2026, 3, 20), QTime(9, 0));

// On the broadcaster schema: three scheduled days (the second without rows when asked), users
// Ana (1, this computer) and Beto (2, another one), guides into a folder of the test.
class AutoProgTest : public ZelDbTest
{
protected:
    void SetUp() override
    {
        ZelDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_NO_FATAL_FAILURE(CopiarPlantillaEstacion(NombreBD()));
        Sql("INSERT INTO UsuariosZEL (ID, Nombre, Login) VALUES (1, 'Ana', 'ana'), (2, 'Beto', "
            "'beto')");
        Sql("INSERT INTO Categorias (ID, descripcion, EsVestidura) VALUES (1, 'Pop', 0), (2, "
            "'Voces', 1)");
        guias = CarpetaPruebas() + "/" + NombreBD() + "/Guias/";
        QDir().mkpath(guias);
        Sql("INSERT INTO configuracion (ID, RutaGuia, NombreArchivo, Extension, FormatoFecha, "
            "CharClave) VALUES (1, " +
            TextoSQL(guias) + ", '%SIGLAS%_%FECHA%', 'ks1', 'AAAAMMDD', '%EVENTO%%COMA_GUID%')");
        Dia(kD1);
        Dia(kD2);
        Dia(kD3);
    }

    // The booth's playout catalogue: a database of its own with its Audio table and these rows
    // (Clave, Archivo, Texto).
    QString CatalogoDeCabina(const QString& filas)
    {
        const QString bd = CrearOtraBD("kestro");
        QSqlQuery q(Db());
        EXPECT_TRUE(q.exec("CREATE TABLE `" + bd +
                           "`.Audio (ID int auto_increment PRIMARY KEY, Clave varchar(30), "
                           "Archivo varchar(255), Texto text)"));
        EXPECT_TRUE(
            q.exec("INSERT INTO `" + bd + "`.Audio (Clave, Archivo, Texto) VALUES " + filas));
        return bd;
    }

    // A day: two filled songs, one imaging, one row left unfilled (no key), all with GUIDs.
    void Dia(const QDate& d, int huerfanos = 0)
    {
        const QString f = FechaSQL(d);
        const QString g = d.toString("MMdd");
        Sql("INSERT INTO programaciones (fecha, hora, posicion, tabla, id_cancion, id_categoria, "
            "Clave, Titulo, Duracion, GUID, EsVestidura, PisadorHuerfano) VALUES "
            "(" +
            f + ", 7, 100, 'audio', 1, 1, 'CAN1', 'Uno', '00:03:00', 'a" + g +
            "', 0, 0),"
            "(" +
            f + ", 7, 200, 'audio', 2, 1, 'CAN2', 'Dos', '00:03:00', 'b" + g +
            "', 0, 0),"
            "(" +
            f + ", 7, 300, 'audio', 3, 2, 'VOZ1', 'Voz', '00:00:10', 'c" + g + "', 1, " +
            QString::number(huerfanos) +
            "),"
            "(" +
            f + ", 7, 400, 'audio', NULL, 1, '', NULL, NULL, 'd" + g + "', 0, 0)");
    }

    TContextoTrabajo Contexto()
    {
        TContextoTrabajo c;
        c.identidad = {1, QStringLiteral("Ana"), QStringLiteral("10.0.0.1")};
        c.progreso = nullptr;
        c.reloj = [] { return kAhora; };
        c.registrarActividad = [this](const QString& a, const QString&, qint64) { actividad << a; };
        return c;
    }

    TFlujoAutoProg Flujo()
    {
        TFlujoAutoProg f(guion, Coneccion(), dm, Contexto());
        f.siglas = "ABC";
        return f;
    }

    // Another user holds the day's lock on another computer.
    void BloqueoDeBeto(const QDate& d)
    {
        dm.BloquearProceso(TIdentidadProceso{2, "Beto", "10.0.0.2"}, "PROGRAMACION",
                           d.toString("yyyy-MM-dd"), Coneccion());
    }

    int Filas(const QDate& d)
    {
        return Valor("SELECT COUNT(*) FROM programaciones WHERE fecha = " + FechaSQL(d)).toInt();
    }

    QStringList Mensajes() { return guion.TextosDeMensajes(); }

    TdmZEL dm;
    TDialogosGuion guion;
    QStringList actividad;
    QString guias;
};

TEST(TextosListaProgramaciones, EstampasYPorcentajes)
{
    const struct
    {
        QVariant valor;
        const char* texto;
    } porcentajes[] = {
        {QVariant(), ""},   {75.0, "75"}, {66.67, "66.67"},  {50.5, "50.5"},
        {100.0, "100"},     {0.0, "0"},   {33.333, "33.33"}, {QString("12.50"), "12.5"},
        {QString("x"), ""},
    };
    for (const auto& c : porcentajes) {
        SCOPED_TRACE(c.valor.toString().toStdString());
        EXPECT_EQ(TFlujoAutoProg::TextoDePorcentaje(c.valor), c.texto);
    }
    EXPECT_EQ(TFlujoAutoProg::TextoDeEstampa(QDateTime(QDate(2026, 3, 5), QTime(7, 8, 9))),
              "2026/03/05 07:08:09");
    EXPECT_EQ(TFlujoAutoProg::TextoDeEstampa(QStringLiteral("2026-12-31 23:59:58")),
              "2026/12/31 23:59:58");
    EXPECT_EQ(TFlujoAutoProg::TextoDeEstampa(QVariant()), "");
}

TEST_F(AutoProgTest, ListaDeDiasConSusCifras)
{
    Sql("UPDATE programaciones SET PisadorHuerfano = 1 WHERE fecha = " + FechaSQL(kD2) +
        " AND posicion = 300");
    Sql("INSERT INTO ProgramacionesVerificadas (fecha, Transmitido, NoTransmitido) VALUES (" +
        FechaSQL(kD3) + ", 3, 1)");
    QSqlQuery q(Db());
    ASSERT_TRUE(q.exec(TFlujoAutoProg::SQLListaDeProgramaciones(kD1)));
    QStringList filas;
    while (q.next())
        filas << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                     .arg(q.value("Fecha").toDate().toString("yyyy-MM-dd"),
                          q.value("Dia").toString(), q.value("Eventos").toString(),
                          q.value("NoProg").toString(), q.value("PisadoresHuerfanos").toString(),
                          q.value("Verificada").toString(), q.value("Porcentaje").toString());
    // Newest first; the "from" day itself is not listed.
    EXPECT_EQ(filas, QStringList({"2026-03-07 Sab 4 1 0 1 75", "2026-03-06 Vie 4 1 1 0 0"}));
}

TEST_F(AutoProgTest, BorrarRespetaElBloqueoDeOtroUsuario)
{
    BloqueoDeBeto(kD1);
    guion.respuestas = {mrNo};
    EXPECT_FALSE(Flujo().Borrar({kD1, kD2}));
    EXPECT_EQ(Filas(kD2), 4);

    guion.respuestas = {mrYes};
    EXPECT_TRUE(Flujo().Borrar({kD1, kD2}));
    EXPECT_EQ(Filas(kD1), 4) << "el día que otro programa no se borra";
    EXPECT_EQ(Filas(kD2), 0);
    EXPECT_TRUE(Mensajes().contains("No es posible borrar la programación de la fecha 05/03/2026 "
                                    "porque está siendo programada por el usuario Beto desde "
                                    "10.0.0.2"))
        << Mensajes().join('\n').toStdString();
    // The lock taken while deleting is released; Beto's stays.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ProcesosBloqueados").toInt(), 1);
}

TEST_F(AutoProgTest, EditarBajoElBloqueoDelDia)
{
    BloqueoDeBeto(kD1);
    bool abierto = false;
    const auto editor = [&](const QDate&) { return abierto = true; };
    EXPECT_FALSE(Flujo().Editar(kD1, editor));
    EXPECT_FALSE(abierto);
    EXPECT_EQ(Mensajes().value(0), "No es posible editar la programación de la fecha 05/03/2026 "
                                   "porque está siendo programada por el usuario Beto desde "
                                   "10.0.0.2");

    int bloqueos = -1;
    EXPECT_TRUE(Flujo().Editar(kD2, [&](const QDate&) {
        bloqueos =
            Valor("SELECT COUNT(*) FROM ProcesosBloqueados WHERE Extra = '2026-03-06'").toInt();
        return true;
    }));
    EXPECT_EQ(bloqueos, 1);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ProcesosBloqueados WHERE Extra = '2026-03-06'").toInt(),
              0);
    EXPECT_EQ(actividad, QStringList({"Editar programación fecha: 2026-03-06"}));
    // Per-song counts rebuilt: the two filled songs of the day (imaging left out).
    EXPECT_EQ(
        Valor("SELECT COUNT(*) FROM ProgramacionesPorAudio WHERE fecha = " + FechaSQL(kD2)).toInt(),
        2);
}

// "Programar" runs with the busy cursor; in debug mode the engine times its steps and the report
// follows the run, outside it nothing is shown.
TEST_F(AutoProgTest, ProgramarConCursorOcupadoYTiemposEnModoDepuracion)
{
    const bool depuracion = IsDebugMode();
    for (const bool modo : {false, true}) {
        SCOPED_TRACE(modo ? "depuración" : "normal");
        SetDebugMode(modo);
        guion.textosMostrados.clear();
        guion.mensajes.clear();
        TContextoTrabajo c = Contexto();
        int cursor = -1;
        c.registrarActividad = [&](const QString&, const QString&, qint64) {
            cursor = ContadorCursorEspera();
        };
        TFlujoAutoProg f(guion, Coneccion(), dm, c);
        // A day without assignment: the schema stage reports it and the run ends.
        f.Programar(QDate(2026, 4, 1), QDate(2026, 4, 1));
        ASSERT_EQ(guion.mensajes.size(), 1u);
        EXPECT_EQ(guion.mensajes[0].tipo, TTipoMensaje::Error);
        EXPECT_GT(cursor, 0) << "cursor de espera durante la programación";
        EXPECT_EQ(ContadorCursorEspera(), 0);
        if (!modo) {
            EXPECT_TRUE(guion.textosMostrados.isEmpty());
            continue;
        }
        ASSERT_EQ(guion.textosMostrados.size(), 1);
        const QString reporte = guion.textosMostrados.front();
        EXPECT_TRUE(reporte.startsWith(
            "Debug timers|Debug timers:|Se calcularon los siguientes tiempos:\r\n"
            "TfrmAutoProg.actProgramarExecute: "))
            << reporte.toStdString();
        EXPECT_TRUE(reporte.contains("\r\n  Programar2.lGenerarEsquema: "))
            << reporte.toStdString();
    }
    SetDebugMode(depuracion);
}

// A day the run schedules again is unscheduled first: the list is told then, while the run goes
// on; a day kept as it was tells nothing.
TEST_F(AutoProgTest, ReprogramarAvisaQueLaListaCambioEnSeguida)
{
    TFlujoAutoProg f = Flujo();
    QList<QStringList> listas;
    f.alCambiarLista = [&] {
        QStringList dias;
        QSqlQuery q(Db());
        q.exec(TFlujoAutoProg::SQLListaDeProgramaciones(kD1.addDays(-1)));
        while (q.next())
            dias << q.value("Fecha").toDate().toString("dd");
        listas << dias;
    };
    // kD2 again (not the days after it), its schema fails (no assignment); kD3 kept.
    guion.respuestas = {mrYes, mrNo, mrNo};
    EXPECT_EQ(f.Programar(kD2, kD3), 0);
    EXPECT_TRUE(guion.respuestas.empty()) << Mensajes().join('\n').toStdString();
    EXPECT_EQ(listas, QList<QStringList>{QStringList({"07", "05"})});
}

TEST_F(AutoProgTest, AutomatizarSeDetieneEnLaPrimeraGuiaFallida)
{
    Sql("DELETE FROM programaciones WHERE fecha = " + FechaSQL(kD2));
    const QList<TDiaProgramado> dias{{kD1, 0}, {kD2, 0}, {kD3, 0}};
    EXPECT_FALSE(Flujo().Automatizar(dias, false));
    EXPECT_TRUE(QFile::exists(guias + "ABC_20260305.ks1"));
    EXPECT_FALSE(QFile::exists(guias + "ABC_20260306.ks1"));
    EXPECT_FALSE(QFile::exists(guias + "ABC_20260307.ks1"));
    EXPECT_EQ(Mensajes(), QStringList({"No hay programación en ABC para la fecha 06/03/2026.",
                                       "La guia del dia 06/03/2026 no pudo ser generada.",
                                       "La guia del dia 07/03/2026 no pudo ser generada."}));
    EXPECT_FALSE(actividad.contains("Automatizar guia: 2026-03-07"));
}

TEST_F(AutoProgTest, AutomatizarPreguntaPorLosPisadoresHuerfanos)
{
    guion.respuestas = {mrYes};
    EXPECT_TRUE(Flujo().Automatizar({{kD1, 0}, {kD3, 1}}, false));
    ASSERT_EQ(guion.mensajes.size(), 2u);
    EXPECT_EQ(guion.mensajes[0].texto, "Las programaciones que está automatizando contienen "
                                       "pisadores huérfanos.\r\n¿Desea ignorar estos pisadores "
                                       "al momento de automatizar?");
    EXPECT_EQ(guion.mensajes[1].texto, "La automatización se completó exitosamente.");
    QFile f(guias + "ABC_20260307.ks1");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "CAN1,a0307\r\nCAN2,b0307\r\nVOZ1,c0307\r\n");
    EXPECT_TRUE(actividad.contains("Automatizar guia: 2026-03-07"));
    EXPECT_EQ(
        Valor("SELECT COUNT(*) FROM programaciones WHERE FechaAutomatizacion IS NULL").toInt(), 4)
        << "solo el día sin automatizar";

    guion.mensajes.clear();
    guion.respuestas = {mrCancel};
    EXPECT_FALSE(Flujo().Automatizar({{kD2, 2}}, false));
    EXPECT_EQ(guion.mensajes.size(), 1u);

    guion.mensajes.clear();
    EXPECT_FALSE(Flujo().Automatizar({}, false));
    EXPECT_EQ(Mensajes(), QStringList({"No se ha seleccionado ninguna programación para ser "
                                       "automatizada."}));
}

TEST_F(AutoProgTest, AutomatizarConClavesFaltantesEnCabina)
{
    const QString kestro = CatalogoDeCabina("('CAN1', '', 'un texto'), ('VOZ1', '', 'otro')");
    Sql("UPDATE programaciones SET Clave = 'CAN9' WHERE fecha = " + FechaSQL(kD3) +
        " AND posicion = 200");
    TFlujoAutoProg f = Flujo();
    f.computadoraKestro = ServidorPrueba().host;
    f.baseDatosKestro = kestro;
    // The list is shown as every list of errors, noted in the activity log.
    const TGuardaGlobal<TZConnection*> global(ConeccionGlobal, Coneccion());
    EXPECT_TRUE(f.Automatizar({{kD1, 0}, {kD3, 0}}, true));
    ASSERT_EQ(guion.textosMostrados.size(), 1);
    EXPECT_EQ(guion.textosMostrados[0],
              "Claves no encontradas|La automatización se realizó con exito, pero las siguientes "
              "claves no fueron encontrads en cabina:|CAN2,CAN9");
    EXPECT_TRUE(Actividad().contains("Se notificó al usuario de errores: \r\nCAN2,CAN9"))
        << Actividad().join('|').toStdString();
}

// The closing message of "Automatizar" comes once the progress of the days is closed, so that the
// finished progress window does not stay open under it.
TEST_F(AutoProgTest, AutomatizarCierraElProgresoAntesDelMensajeFinal)
{
    struct TProgresoContado : TProgresoTrabajo
    {
        int abiertos = 0;
        int Abrir(int, const QString&, const QString&, bool) override { return ++abiertos; }
        void Asignar(int, const QString&, int, int) override {}
        void Avanzar(int, int, const QString&) override {}
        void Posicion(int, int) override {}
        void Texto(int, const QString&) override {}
        void Cerrar(int nivel) override { abiertos = nivel - 1; }
    };
    struct TDialogosConProgreso : TDialogosGuion
    {
        std::shared_ptr<TProgresoContado> progreso;
        QList<int> abiertosAlMostrar;
        int Mensaje(const QString& texto, TTipoMensaje tipo, TBotonesMensaje botones,
                    const QString& titulo) override
        {
            abiertosAlMostrar << progreso->abiertos;
            return TDialogosGuion::Mensaje(texto, tipo, botones, titulo);
        }
    } dialogos;
    dialogos.progreso = std::make_shared<TProgresoContado>();
    TContextoTrabajo c = Contexto();
    c.progreso = dialogos.progreso;
    TFlujoAutoProg f(dialogos, Coneccion(), dm, std::move(c));
    f.siglas = "ABC";
    EXPECT_TRUE(f.Automatizar({{kD1, 0}, {kD3, 0}}, false));
    EXPECT_EQ(dialogos.TextosDeMensajes(),
              QStringList{"La automatización se completó exitosamente."});
    EXPECT_EQ(dialogos.abiertosAlMostrar, QList<int>{0});
}

// A stop asked of one action never reaches the next: after a cancelled run, the guides of two
// days are written whole (the copy of each guide is not taken for cancelled).
TEST_F(AutoProgTest, CancelarNoPasaALaSiguienteAccion)
{
    TFlujoAutoProg* flujo = nullptr;
    TContextoTrabajo c = Contexto();
    c.progreso = ProgresoEnMemoria([&](const TEstadoNivelTrabajo& n) {
        if (n.texto.startsWith("Esquematizando: ") && !flujo->Cancelado()) {
            EXPECT_EQ(flujo->AccionEnCurso(), TAccionAutoProg::Programar);
            guion.respuestas = {mrYes};
            EXPECT_TRUE(flujo->Cancelar());
        }
    });
    TFlujoAutoProg f(guion, Coneccion(), dm, c);
    f.siglas = "ABC";
    flujo = &f;
    EXPECT_EQ(f.Programar(QDate(2026, 4, 1), QDate(2026, 4, 2)), 0);
    EXPECT_EQ(Mensajes(),
              QStringList({"¿Está seguro que desea cancelar el proceso de programación?"}));
    EXPECT_TRUE(f.Cancelado());
    EXPECT_EQ(f.AccionEnCurso(), TAccionAutoProg::Ninguna);
    EXPECT_FALSE(f.Cancelar()) << "nada en curso, nada que cancelar";

    guion.mensajes.clear();
    EXPECT_TRUE(f.Automatizar({{kD1, 0}, {kD3, 0}}, false));
    EXPECT_TRUE(QFile::exists(guias + "ABC_20260305.ks1"));
    EXPECT_TRUE(QFile::exists(guias + "ABC_20260307.ks1"));
    EXPECT_EQ(Mensajes(), QStringList({"La automatización se completó exitosamente."}));
}

// "Cancelar" while a guide is written, without a question: that day's guide is finished whole
// and stamped, the next days are neither written nor reported as failed, and no success is
// claimed.
TEST_F(AutoProgTest, AutomatizarCanceladoTerminaElDiaYNoSigue)
{
    TFlujoAutoProg* flujo = nullptr;
    TContextoTrabajo c = Contexto();
    c.progreso = ProgresoEnMemoria([&](const TEstadoNivelTrabajo& n) {
        if (n.texto == "Automatizando 06/03/2026..." && n.posicion >= 1 && !flujo->Cancelado()) {
            EXPECT_EQ(flujo->AccionEnCurso(), TAccionAutoProg::Automatizar);
            EXPECT_TRUE(flujo->Cancelar());
        }
    });
    TFlujoAutoProg f(guion, Coneccion(), dm, c);
    f.siglas = "ABC";
    flujo = &f;
    EXPECT_FALSE(f.Automatizar({{kD1, 0}, {kD2, 0}, {kD3, 0}}, false));
    EXPECT_TRUE(QFile::exists(guias + "ABC_20260305.ks1"));
    QFile f2(guias + "ABC_20260306.ks1");
    ASSERT_TRUE(f2.open(QIODevice::ReadOnly));
    EXPECT_EQ(f2.readAll(), "CAN1,a0306\r\nCAN2,b0306\r\nVOZ1,c0306\r\n");
    EXPECT_FALSE(QFile::exists(guias + "ABC_20260307.ks1"));
    EXPECT_EQ(Mensajes(), QStringList());
    EXPECT_TRUE(actividad.contains("Automatizar guia: 2026-03-06"))
        << actividad.join('\n').toStdString();
    EXPECT_EQ(Valor("SELECT GROUP_CONCAT(DISTINCT fecha ORDER BY fecha) FROM programaciones "
                    "WHERE NOT FechaAutomatizacion IS NULL")
                  .toString(),
              "2026-03-05,2026-03-06");
}

// "Cancelar" during the booth key check ends it with the keys found missing so far, which are
// shown; the next day is not automated.
TEST_F(AutoProgTest, AutomatizarCanceladoEnLaRevisionDeClaves)
{
    const QString kestro = CatalogoDeCabina("('CAN1', '', 'un texto')");
    TFlujoAutoProg* flujo = nullptr;
    TContextoTrabajo c = Contexto();
    QStringList vistos;
    c.progreso = ProgresoEnMemoria([&](const TEstadoNivelTrabajo& n) {
        vistos << n.texto;
        // The day's keys in order: CAN1 (there), CAN2 (missing), VOZ1 (missing, not reached).
        if (n.texto == "Verificando claves en cabina..." && n.posicion == 2 &&
            !flujo->Cancelado()) {
            EXPECT_TRUE(flujo->Cancelar());
        }
    });
    TFlujoAutoProg f(guion, Coneccion(), dm, c);
    f.siglas = "ABC";
    f.computadoraKestro = ServidorPrueba().host;
    f.baseDatosKestro = kestro;
    flujo = &f;
    EXPECT_FALSE(f.Automatizar({{kD1, 0}, {kD3, 0}}, true));
    EXPECT_TRUE(vistos.contains("Verificando claves en cabina..."))
        << vistos.join('|').toStdString();
    EXPECT_TRUE(QFile::exists(guias + "ABC_20260305.ks1"));
    EXPECT_FALSE(QFile::exists(guias + "ABC_20260307.ks1"));
    EXPECT_EQ(Mensajes(), QStringList());
    ASSERT_EQ(guion.textosMostrados.size(), 1);
    // Stopped: the keys are shown without claiming a success.
    EXPECT_EQ(guion.textosMostrados[0],
              "Claves no encontradas|La automatización se canceló. En los días automatizados, las "
              "siguientes claves no fueron encontradas en cabina:|CAN2");
}

// The play reports of the playout product: a scratch database with the month's table.
class VerificaTransmisionTest : public AutoProgTest
{
protected:
    void SetUp() override
    {
        AutoProgTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        reportes = CrearOtraBD("rep");
        QSqlQuery q(Db());
        ASSERT_TRUE(q.exec("CREATE TABLE `" + reportes +
                           "`.R03 (ID int auto_increment PRIMARY KEY, Fecha datetime, FechaFin "
                           "datetime, Contrato varchar(50), tipo int, tipoaudio int, clave "
                           "varchar(30), duracion int)"));
        // a0305 aired; b0305 did not; the pause of the day lasted 95 s; another day's pause and
        // a row of another kind do not count.
        ASSERT_TRUE(q.exec("INSERT INTO `" + reportes +
                           "`.R03 (Fecha, FechaFin, Contrato, tipo, tipoaudio, clave, duracion) "
                           "VALUES ('2026-03-05 07:00:05', '2026-03-05 07:03:05', 'a0305', 1, 1, "
                           "'CAN1', 180), ('2026-03-05 07:06:00', NULL, 'c0305', 1, 3, 'VOZ1', "
                           "10), ('2026-03-05 07:10:00', NULL, 'b0305', 2, 1, 'PAUSA', 60), "
                           "('2026-03-05 08:00:00', NULL, NULL, 2, 0, 'PAUSA', 35), "
                           "('2026-03-06 08:00:00', NULL, NULL, 2, 0, 'PAUSA', 7)"));
    }

    TFlujoAutoProg FlujoReportes()
    {
        TFlujoAutoProg f = Flujo();
        f.computadoraKestro = ServidorPrueba().host;
        f.baseDeReportes = [this](const QDate&) { return reportes; };
        return f;
    }

    QString Cifras(const QDate& d)
    {
        QSqlQuery q(Db());
        q.exec("SELECT Transmitido, NoTransmitido, CancionesTransmitidas, "
               "CancionesNoTransmitidas, VestidurasTransmitidas, VestidurasNoTransmitidas, "
               "ROUND(TiempoPausa * 86400) FROM ProgramacionesVerificadas WHERE fecha = " +
               FechaSQL(d));
        if (!q.next())
            return "-";
        QStringList r;
        for (int i = 0; i < 7; ++i)
            r << q.value(i).toString();
        return r.join(' ');
    }

    QString reportes;
};

TEST_F(VerificaTransmisionTest, CuentaSoloLoQueTeniaAlgoQueTransmitir)
{
    FlujoReportes().VerificarTransmision({kD1});
    // The unfilled row (no key) is neither aired nor missed.
    EXPECT_EQ(Cifras(kD1), "2 1 1 1 1 0 95");
    EXPECT_EQ(Mensajes(), QStringList({"Verificación terminada."}));
    EXPECT_EQ(Valor("SELECT DATE_FORMAT(FechaHoraTransmitido, '%H:%i:%s') FROM programaciones "
                    "WHERE GUID = 'a0305'")
                  .toString(),
              "07:00:05");

    // A second check updates the row.
    Sql("UPDATE programaciones SET FechaHoraTransmitido = NULL");
    Sql("UPDATE `" + reportes + "`.R03 SET Contrato = 'zzz' WHERE Contrato = 'c0305'");
    FlujoReportes().VerificarTransmision({kD1});
    EXPECT_EQ(Cifras(kD1), "1 2 1 1 0 1 95");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ProgramacionesVerificadas").toInt(), 1);
}

// Songs and imaging are told apart by the category's EsVestidura: a row without category, or of
// a category that no longer exists, counts as aired or not but is neither.
TEST_F(VerificaTransmisionTest, SinCategoriaNoEsCancionNiVestidura)
{
    Sql("INSERT INTO programaciones (fecha, hora, posicion, tabla, id_cancion, id_categoria, "
        "Clave, Titulo, Duracion, GUID, EsVestidura) VALUES (" +
        FechaSQL(kD1) + ", 8, 100, 'audio', 5, NULL, 'SIN1', 'Sin', '00:03:00', 'e0305', 0), (" +
        FechaSQL(kD1) + ", 8, 200, 'audio', 6, 99, 'OTRA', 'Otra', '00:03:00', 'f0305', 0)");
    QSqlQuery q(Db());
    ASSERT_TRUE(q.exec("INSERT INTO `" + reportes +
                       "`.R03 (Fecha, FechaFin, Contrato, tipo, tipoaudio, clave, duracion) "
                       "VALUES ('2026-03-05 08:00:05', NULL, 'e0305', 1, 1, 'SIN1', 180)"));
    FlujoReportes().VerificarTransmision({kD1});
    // Aired a0305, c0305 (imaging), e0305 (no category); not aired b0305, f0305 (gone category).
    EXPECT_EQ(Cifras(kD1), "3 2 1 1 1 0 95");
    EXPECT_EQ(Mensajes(), QStringList({"Verificación terminada."}));
}

// "Cancelar" while checking: the day in hand is finished, the next is not checked, and the end
// is not announced as a finished check.
TEST_F(VerificaTransmisionTest, CanceladaTerminaElDiaYNoSigue)
{
    TFlujoAutoProg* flujo = nullptr;
    TContextoTrabajo c = Contexto();
    c.progreso = ProgresoEnMemoria([&](const TEstadoNivelTrabajo& n) {
        if (n.texto == "Verificando fechas" && n.posicion == 1) {
            EXPECT_EQ(flujo->AccionEnCurso(), TAccionAutoProg::VerificarTransmision);
            EXPECT_TRUE(flujo->Cancelar());
        }
    });
    TFlujoAutoProg f(guion, Coneccion(), dm, c);
    f.siglas = "ABC";
    f.computadoraKestro = ServidorPrueba().host;
    f.baseDeReportes = [this](const QDate&) { return reportes; };
    flujo = &f;
    f.VerificarTransmision({kD1, kD2});
    EXPECT_EQ(Cifras(kD1), "2 1 1 1 1 0 95");
    EXPECT_EQ(Cifras(kD2), "-");
    EXPECT_EQ(Mensajes(), QStringList());
    EXPECT_TRUE(guion.textosMostrados.isEmpty());
}

TEST_F(VerificaTransmisionTest, HoyTablaFaltanteYBaseInalcanzable)
{
    Dia(kAhora.date());
    FlujoReportes().VerificarTransmision({kAhora.date()});
    EXPECT_EQ(Mensajes().value(0), "La guía del día 20/03/2026 no se puede verificar, solo se "
                                   "\r\npermite verificar guias que a se han transmitido en su "
                                   "totalidad.");
    EXPECT_EQ(Cifras(kAhora.date()), "-");

    guion.mensajes.clear();
    Dia(QDate(2026, 2, 10));
    {
        // The errors are shown as every list of errors, noted in the activity log.
        const TGuardaGlobal<TZConnection*> global(ConeccionGlobal, Coneccion());
        FlujoReportes().VerificarTransmision({QDate(2026, 2, 10), kD1});
    }
    ASSERT_EQ(guion.textosMostrados.size(), 1);
    EXPECT_TRUE(guion.textosMostrados[0].startsWith(
        "Ver errores...|Se produjeron los siguientes errores:|"));
    EXPECT_TRUE(guion.textosMostrados[0].contains("No existe la tabla de reportes de la fecha "
                                                  "10/02/2026"));
    const QStringList notificados =
        Actividad().filter(QRegularExpression("^Se notificó al usuario de errores: \r\n"));
    ASSERT_EQ(notificados.size(), 1) << Actividad().join('|').toStdString();
    EXPECT_TRUE(notificados[0].contains("No existe la tabla de reportes de la fecha 10/02/2026"));
    EXPECT_EQ(Cifras(kD1), "2 1 1 1 1 0 95") << "the next day still checked";

    // A name that is not a plain identifier never reaches the server.
    guion.mensajes.clear();
    TFlujoAutoProg f = FlujoReportes();
    f.baseDeReportes = [](const QDate&) { return QStringLiteral("x`; DROP DATABASE y; --"); };
    f.VerificarTransmision({kD1});
    EXPECT_EQ(Mensajes(),
              QStringList({"No fué posible conectarse a la base de datos x`; DROP DATABASE y; -- "
                           "enla computadora " +
                           ServidorPrueba().host + "."}));
}

// The window's switches are kept between sessions; the booth's key check only where there is a
// booth, on until the user turns it off. Both are kept at every close: without a booth the
// window's box is hidden and unticked, and is kept so.
TEST_F(AutoProgTest, OpcionesDeLaVentanaSeGuardanYLaRevisionSoloConCabina)
{
    TFlujoAutoProg f = Flujo();
    const struct
    {
        const char* caso;
        const char* cabina;
        std::optional<TOpcionesAutoProg> guardar; // nullopt: only read
        bool separar, verificar;                  // as read after
    } casos[] = {
        {"sin cabina, nunca guardadas", "", std::nullopt, false, false},
        {"con cabina, nunca guardadas", "CABINA", std::nullopt, false, true},
        {"con cabina", "CABINA", TOpcionesAutoProg{true, false}, true, false},
        {"con cabina, revisión marcada", "CABINA", TOpcionesAutoProg{false, true}, false, true},
        {"sin cabina la casilla oculta se guarda sin marcar", "", TOpcionesAutoProg{false, false},
         false, false},
        {"la cabina vuelve con la revisión sin marcar", "CABINA", std::nullopt, false, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        f.computadoraKestro = QString::fromLatin1(c.cabina);
        EXPECT_EQ(f.HayCabina(), !f.computadoraKestro.isEmpty());
        if (c.guardar)
            f.GuardarOpciones(*c.guardar);
        const TOpcionesAutoProg leidas = f.LeerOpciones();
        EXPECT_EQ(leidas.separarPaginas, c.separar);
        EXPECT_EQ(leidas.verificarClaves, c.verificar);
    }
}

} // namespace
