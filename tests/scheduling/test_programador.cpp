#include "AutoProgZEL.h"
#include "ConstructorBiblioteca.h"
#include "EdicionFormula.h"
#include "ProgramacionSQL.h"
#include "ProgramadorAutomatico.h"
#include "ReglasProgramacion.h"
#include "TDialogosGuion.h"
#include "TsmCondicionSQL.h"
#include "TsmDBUtils.h"
#include "TsmStrings.h"
#include "ZELdm.h"
#include "ZelTestDb.h"
#include "ZelTestEnv.h"
#include "ZelTestEstacion.h"
#include "tsmDebugUtils.h"
#include "tsmPlatform.h"
#include "tsmUtils.h"
#include "tsmUtilsProgress.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

#include <iostream>
#include <optional>
#include <string>

// Drives one stage of the engine on its own.
class TEtapasProgramador
{
public:
    explicit TEtapasProgramador(TProgramadorAutomatico& motor)
        : m_motor(motor)
    {}
    void GenerarEsquema(const QDate& fecha) { m_motor.GenerarEsquema(fecha); }
    void CalcularHoraAlAire(qint64 primerID, const QDate& fecha)
    {
        m_motor.CalcularHoraAlAire(primerID, fecha);
    }
    void CrearTablaCategoriasBarajadas(const QDate& fecha)
    {
        m_motor.CrearTablaCategoriasBarajadas(fecha);
    }
    void BorrarTablaCategoriasBarajadas() { m_motor.BorrarTablaCategoriasBarajadas(); }
    void LeerCancionesYArtistas() { m_motor.LeerCancionesYArtistas(); }
    std::pair<QString, QString> Presentacion(int cancion)
    {
        const auto p = m_motor.PresentacionDeCancion(cancion);
        return {p.interprete, p.genero};
    }
    std::optional<QString> CancionesDeArtistas(const QString& lista, const QString& excluir,
                                               int rol)
    {
        return m_motor.CancionesDeArtistas(lista, excluir, rol);
    }
    void AgregarRestriccionesACampoPorClausula(const QString& campo, const QString& clausula,
                                               bool comillas, const QString& valor,
                                               const QDate& fecha)
    {
        m_motor.AgregarRestriccionesACampoPorClausula(campo, clausula, comillas, valor, fecha);
    }
    void AgregarRestriccionEnVentana(const QString& campo, const QString& valor, bool comillas,
                                     qint64 inicio, qint64 fin, const QDate& fecha)
    {
        m_motor.AgregarRestriccionEnVentana(campo, valor, comillas, inicio, fin, fecha);
    }
    void SoltarFilas(bool guardar) { m_motor.SoltarFilas(guardar); }

private:
    TProgramadorAutomatico& m_motor;
};

namespace {

// Saturday 2026-03-07 (weekday 5).
const QDate kDia(2026, 3, 7);
const QDateTime kReloj(QDate(2026, 3, 1), QTime(8, 0, 0));

// On the broadcaster schema: a small library: Pop (global separation 1 h), Rock (own separation 2
// h), imaging; one formula (Pop, imaging, Rock, commercial break) at 10 and 11; a rule that forbids
// artist 5.
class ProgramadorTest : public ZelDbTest
{
protected:
    void SetUp() override
    {
        ZelDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_NO_FATAL_FAILURE(CopiarPlantillaEstacion(NombreBD()));
        Sql("INSERT INTO configuracion (TiempoSeparacionArtista) VALUES ('01:00:00')");
        Sql("DELETE FROM RolesArtistas WHERE ID > 2");
        Sql("INSERT INTO UsuariosZEL (ID, Nombre, Login) VALUES (1, 'Ana', 'ana'), (2, 'Beto', "
            "'beto')");
        TConstructorBiblioteca biblioteca(Db());
        const struct
        {
            const char* nombre;
            int prioridad, separacion, usarSeparacion, vestidura;
        } categorias[] = {{"Pop", 1, 0, 0, 0}, {"Rock", 2, 7200, 1, 0}, {"Vestidura", 3, 0, 0, 1}};
        int id = 0;
        for (const auto& c : categorias)
            biblioteca.Categoria(c.nombre,
                                 TColumnasSQL()
                                     .Entero("ID", ++id)
                                     .Entero("AutoBarajar", 0)
                                     .Entero("Prioridad", c.prioridad)
                                     .Hora("TiempoSeparacionArtista", c.separacion)
                                     .Entero("UsarTiempoSeparacionArtista", c.usarSeparacion)
                                     .Entero("EsVestidura", c.vestidura));
        id = 0;
        for (const char* nombre : {"Alma", "Bruno", "Coro", "Delta", "Eco"})
            biblioteca.Artista(nombre, TColumnasSQL().Entero("ID", ++id));
        // Pop: 103 and 101 never used (Edad 1 and 3), 102 and 104 used.
        Cancion(101, "P101", "Sol", 180, "NULL", 3, 1, 1);
        Cancion(102, "P102", "Luna", 180, "'2026-01-01 00:00:00'", 1, 2, 1);
        Cancion(103, "P103", "Mar", 180, "NULL", 1, 1, 1);
        Cancion(104, "P104", "Rio", 180, "'2026-01-02 00:00:00'", 0, 3, 1);
        Cancion(201, "R201", "Roca", 240, "NULL", 0, 4, 2);
        Cancion(202, "R202", "Piedra", 240, "NULL", 1, 4, 2);
        Cancion(203, "R203", "Eco", 240, "'2026-01-03 00:00:00'", 0, 5, 2);
        Cancion(301, "V301", "Id 1", 10, "NULL", 0, 0, 3);
        Cancion(302, "V302", "Id 2", 10, "NULL", 1, 0, 3);
        Sql("INSERT INTO reglas (ID, descripcion) VALUES (1, 'Regla')");
        Sql("INSERT INTO definicion_reglas (id_regla, tipo, CampoParametro1, Parametro1, "
            "quebrantable) "
            "VALUES (1, 4, 'Rol1', '5', 0)");
        Sql("INSERT INTO Formulas (ID, nombre, id_regla) VALUES (1, 'Reloj', 1)");
        Sql("INSERT INTO Eventos_Formula (id_formula, id_categoria, qryEvento, evento, tabla, pos) "
            "VALUES "
            "(1, 1, '', '', 'audio', 1), (1, 3, '', '', 'audio', 2), (1, 2, '', '', 'audio', 3), "
            "(1, NULL, '@COMERCIALES,120', '@COMERCIALES,120', 'comandos', 4)");
        Sql("INSERT INTO asignacion (Dia, Hora, Tipo, id_formula, Prioridad) VALUES (5, 10, 0, 1, "
            "1), "
            "(5, 11, 0, 1, 1)");
    }

    void TearDown() override
    {
        // Triggers go before the database: under load a drop with triggers has left files behind.
        if (!NombreBD().isEmpty() && Db().isOpen()) {
            QStringList disparadores;
            QSqlQuery q(Db());
            q.exec("SELECT TRIGGER_NAME FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = '" +
                   NombreBD() + "'");
            while (q.next())
                disparadores << q.value(0).toString();
            for (const QString& d : disparadores)
                Sql("DROP TRIGGER IF EXISTS `" + d + "`");
        }
        ZelDbTest::TearDown();
    }

    void Cancion(int id, const char* clave, const char* titulo, int duracion, const char* lastUsed,
                 int edad, int artista, int categoria)
    {
        TCancionBiblioteca c;
        c.audio.Entero("ID", id)
            .Texto("Clave", QLatin1String(clave))
            .Texto("Titulo", QString::fromUtf8(titulo))
            .Real("Duracion", duracion)
            .Literal("lastused", QLatin1String(lastUsed))
            .Entero("edad", edad);
        if (artista > 0)
            c.artistas << TArtistaDeCancion{artista, 1, 1, {}};
        c.categorias << categoria;
        TConstructorBiblioteca(Db()).Cancion(c);
    }

    TContextoTrabajo Entorno()
    {
        TContextoTrabajo e;
        e.identidad = {1, QStringLiteral("Ana"), QStringLiteral("10.0.0.1")};
        e.reloj = [] { return kReloj; };
        e.aleatorio = [](int) { return 0; };
        e.registrarActividad = [this](const QString& a, const QString&, qint64) { actividad << a; };
        return e;
    }

    int Programar(const QDate& inicio, const QDate& fin)
    {
        TProgramadorAutomatico p(dialogos, Coneccion(), dm, Entorno());
        return p.Programar2(inicio, fin);
    }

    // "hora/posicion id_cancion AlAire Orden" per saved row of the day.
    QStringList Filas(const QDate& d)
    {
        QStringList r;
        QSqlQuery q(Db());
        q.exec("SELECT hora, posicion, IFNULL(id_cancion,'-'), TIME_TO_SEC(AlAire), "
               "OrdenProgramacion, tabla, Clave FROM programaciones WHERE fecha = " +
               FechaSQL(d) + " ORDER BY ID");
        while (q.next())
            r << QStringLiteral("%1/%2 %3 %4 %5 %6 %7")
                     .arg(q.value(0).toInt())
                     .arg(q.value(1).toInt())
                     .arg(q.value(2).toString(), TiempoSQLDeSegundos(q.value(3).toLongLong()))
                     .arg(q.value(4).toInt())
                     .arg(q.value(5).toString(), q.value(6).toString());
        return r;
    }

    QString Rotacion()
    {
        QStringList r;
        QSqlQuery q(Db());
        q.exec("SELECT ID, IFNULL(DATE_FORMAT(lastused,'%Y-%m-%d %H:%i'),'-'), edad FROM audio "
               "ORDER BY ID");
        while (q.next())
            r << q.value(0).toString() + ":" + q.value(1).toString() + ":" + q.value(2).toString();
        return r.join(' ');
    }

    // Every column of the day's saved rows but those each saving makes anew (ID, GUID, TS).
    QStringList FilasCompletas()
    {
        QStringList r;
        QSqlQuery q(Db());
        q.exec("SELECT * FROM programaciones WHERE fecha = " + FechaSQL(kDia) +
               " ORDER BY hora, posicion");
        while (q.next()) {
            QStringList valores;
            for (int i = 0; i < q.record().count(); ++i)
                if (!QStringList{"ID", "GUID", "TS"}.contains(q.record().fieldName(i),
                                                              Qt::CaseInsensitive))
                    valores << q.record().fieldName(i) + "=" +
                                   (q.isNull(i) ? QStringLiteral("NULL") : q.value(i).toString());
            r << valores.join('|');
        }
        return r;
    }

    // The library's rotation as it is now, to go back to between runs of one test.
    void GuardarRotacion() { Sql("CREATE TABLE inicio AS SELECT ID, lastused, edad FROM audio"); }
    // The rotation kept by GuardarRotacion, and the day without schedule.
    void ReiniciarDia()
    {
        Sql("UPDATE audio a INNER JOIN inicio i ON i.ID = a.ID SET a.lastused = i.lastused, "
            "a.edad = i.edad");
        Sql("DELETE FROM programaciones WHERE fecha = " + FechaSQL(kDia));
        Sql("DELETE FROM ProgramacionesPorAudio WHERE fecha = " + FechaSQL(kDia));
    }

    void ComprobarLiberado()
    {
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM ProcesosBloqueados WHERE ID_Usuario = '1'").toInt(),
                  0);
        EXPECT_EQ(
            Valor("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                  "AND TABLE_NAME LIKE 'tmp\\_nuevaprog\\_%'")
                .toInt(),
            0);
    }

    // What the engine asks (answered from `dialogos.respuestas`) and the errors it shows.
    TDialogosGuion dialogos{TDialogosGuion::Propio};
    QStringList Preguntas() const { return Mostrados(TTipoMensaje::Confirmacion); }
    QStringList Errores() const { return Mostrados(TTipoMensaje::Error); }
    QStringList Mostrados(TTipoMensaje tipo) const
    {
        QStringList r;
        for (const TDialogosGuion::Mostrado& m : dialogos.mensajes)
            if (m.tipo == tipo)
                r << m.texto;
        return r;
    }
    QStringList actividad;
    TdmZEL dm;
};

const QStringList kDiaEsperado = {
    "10/1 103 10:00:00 0 audio P103", "10/2 301 10:03:00 3 audio V301",
    "10/3 201 10:03:10 2 audio R201", "10/4 - 10:07:10 0 comandos @COMERCIALES",
    "11/1 102 11:00:00 1 audio P102", "11/2 302 11:03:00 4 audio V302",
    "11/3 - 11:03:10 0 audio ",       "11/4 - 11:07:10 0 comandos @COMERCIALES",
};

} // namespace

TEST_F(ProgramadorTest, DiaCompletoFilaPorFila)
{
    EXPECT_EQ(Programar(kDia, kDia), 1);
    EXPECT_TRUE(Errores().isEmpty()) << Errores().join('\n').toStdString();
    EXPECT_EQ(Filas(kDia), kDiaEsperado);
    EXPECT_EQ(actividad, QStringList{"Programar fecha: 2026-03-07"});

    // Pop at 11 skips artist 1 (Alma, within its hour of global separation): 102 is next.
    EXPECT_EQ(Valor("SELECT Extra FROM programaciones WHERE hora = 10 AND posicion = 1").toString(),
              "Separacion Alma (Global): 01:00:00");
    EXPECT_EQ(Valor("SELECT Extra FROM programaciones WHERE hora = 10 AND posicion = 3").toString(),
              "Separacion Delta (Categoria): 02:00:00");
    // Rock at 11: Delta within its category's two hours, Bruno within the global hour, Eco
    // forbidden by the rule.
    const QString razon =
        Valor("SELECT RazonNoProg FROM programaciones WHERE hora = 11 AND posicion = 3").toString();
    EXPECT_TRUE(razon.endsWith("\r\n\r\nNo se econtró Audio disponible")) << razon.toStdString();
    EXPECT_TRUE(razon.contains("NOT a.ID_Audio IN (SELECT ID_Audio FROM AudioArtistas WHERE "
                               "UsarParaSeparacion = 1 AND ID_Artista IN (2,4))"))
        << razon.toStdString();
    EXPECT_TRUE(razon.contains("ID_RolArtista = 1 AND ID_Artista IN (/* No Rol1 */5)"))
        << razon.toStdString();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM programaciones WHERE RazonNoProg IS NOT NULL").toInt(),
              1);

    // Saved values of a placed song.
    QSqlQuery q(Db());
    q.exec("SELECT Titulo, Interpretes, TIME_TO_SEC(Duracion), LastUsedAnterior, EdadAnterior, "
           "FechaProgramacion, FechaModificacion, ID_Regla, EsVestidura FROM programaciones WHERE "
           "id_cancion = 102");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "Luna");
    EXPECT_EQ(q.value(1).toString(), "Bruno");
    EXPECT_EQ(q.value(2).toInt(), 180);
    EXPECT_EQ(q.value(3).toDateTime(), QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
    EXPECT_EQ(q.value(4).toInt(), 1);
    EXPECT_EQ(q.value(5).toDateTime(), kReloj);
    EXPECT_EQ(q.value(6).toDateTime(), kReloj);
    EXPECT_EQ(q.value(7).toInt(), 1);
    EXPECT_EQ(Valor("SELECT ID_Regla FROM programaciones WHERE id_cancion = 301").toInt(), -1);
    // A song never used before is saved with the empty date-time, not NULL (which copied hours
    // hold): the first pick of the run too.
    EXPECT_EQ(Valor("SELECT CONCAT(OrdenProgramacion, ' ', LastUsedAnterior) FROM programaciones "
                    "WHERE id_cancion = 103")
                  .toString(),
              "0 1899-12-30 00:00:00");

    // Rotation: placed songs carry the run's clock and their scheduling order.
    EXPECT_EQ(Rotacion(), "101:-:3 102:2026-03-01 08:00:1 103:2026-03-01 08:00:0 "
                          "104:2026-01-02 00:00:0 201:2026-03-01 08:00:2 202:-:1 "
                          "203:2026-01-03 00:00:0 301:2026-03-01 08:00:3 302:2026-03-01 08:00:4");
    EXPECT_EQ(Valor("SELECT GROUP_CONCAT(ID_Audio ORDER BY ID_Audio) FROM ProgramacionesPorAudio "
                    "WHERE Fecha = '2026-03-07'")
                  .toString(),
              "102,103,201");
    ComprobarLiberado();
}

// The formula built and saved in the editor is scheduled exactly as the one written by hand.
TEST_F(ProgramadorTest, FormulaDelEditorSeProgramaComoLaEscritaAMano)
{
    Sql("UPDATE Eventos_Formula SET pos = pos - 1");
    ASSERT_EQ(Programar(kDia, kDia), 1);
    const QStringList aMano = Filas(kDia);

    TEdicionFormula f(Coneccion());
    f.Cargar(1);
    f.eventos.clear();
    for (const auto& [id, nombre] : {std::pair{1, "Pop"}, {3, "Vestidura"}, {2, "Rock"}}) {
        TModificador m;
        m.tipo = QStringLiteral("CATEGORIA");
        m.id = id;
        m.nombre = QLatin1String(nombre);
        f.AgregarEvento(m);
    }
    TModificador comerciales;
    comerciales.tipo = QStringLiteral("COMANDO");
    comerciales.comando = QStringLiteral("@COMERCIALES");
    comerciales.duracionCorte = 120;
    f.AgregarEvento(comerciales);
    ASSERT_EQ(f.Guardar(), 1);
    EXPECT_EQ(Valor("SELECT GROUP_CONCAT(CONCAT_WS('|', pos, IFNULL(id_categoria,'-'), qryEvento, "
                    "evento, tabla, Separacion) ORDER BY pos) FROM Eventos_Formula")
                  .toString(),
              "0|1|||audio|1,1|3|||audio|1,2|2|||audio|1,3|-|@COMERCIALES,120|@COMERCIALES,120|"
              "comandos|1");

    dialogos.respuestas = {mrYes};
    ASSERT_EQ(Programar(kDia, kDia), 1);
    EXPECT_EQ(Filas(kDia), aMano);
    ComprobarLiberado();
}

// Rule lines written by the rule editor are the ones the engine applies.
TEST_F(ProgramadorTest, ReglaDelEditorSeAplica)
{
    TEdicionRegla r(Dialogos(), Coneccion());
    r.Cargar(1);
    ASSERT_EQ(r.Lineas().size(), 1);
    r.QuitarLinea(0);
    TLineaRegla l;
    l.tipo = 4;
    l.campo1 = QStringLiteral("Rol1");
    l.valor1 = QStringLiteral("5");
    r.AgregarLinea(l);
    r.Guardar();
    EXPECT_EQ(Valor("SELECT CONCAT_WS('|', id_regla, tipo, CampoParametro1, Parametro1, "
                    "quebrantable) FROM definicion_reglas")
                  .toString(),
              "1|4|Rol1|5|0");
    EXPECT_EQ(Programar(kDia, kDia), 1);
    EXPECT_EQ(Filas(kDia), kDiaEsperado);
    EXPECT_TRUE(Valor("SELECT RazonNoProg FROM programaciones WHERE hora = 11 AND posicion = 3")
                    .toString()
                    .contains("ID_RolArtista = 1 AND ID_Artista IN (/* No Rol1 */5)"));
}

TEST_F(ProgramadorTest, ReglaQuebrantableSeRelaja)
{
    Sql("UPDATE definicion_reglas SET quebrantable = 1");
    EXPECT_EQ(Programar(kDia, kDia), 1);
    QStringList esperado = kDiaEsperado;
    esperado[6] = "11/3 203 11:03:10 3 audio R203";
    esperado[1] = "10/2 301 10:03:00 4 audio V301";
    esperado[5] = "11/2 302 11:03:00 5 audio V302";
    EXPECT_EQ(Filas(kDia), esperado);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM programaciones WHERE RazonNoProg IS NOT NULL").toInt(),
              0);
    ComprobarLiberado();
}

TEST_F(ProgramadorTest, ReprogramarDaElMismoResultado)
{
    ASSERT_EQ(Programar(kDia, kDia), 1);
    const QStringList primera = Filas(kDia);
    const QString rotacion = Rotacion();
    dialogos.respuestas = {mrYes};
    EXPECT_EQ(Programar(kDia, kDia), 1);
    EXPECT_EQ(Preguntas(),
              QStringList{"El día 07/03/2026 ya está programado, ¿Desea reprogramarlo?"});
    EXPECT_EQ(Filas(kDia), primera);
    EXPECT_EQ(Rotacion(), rotacion);

    // Declining keeps the old schedule and goes on.
    dialogos.respuestas = {mrNo};
    EXPECT_EQ(Programar(kDia, kDia), 0);
    EXPECT_EQ(Filas(kDia), primera);
    ComprobarLiberado();
}

TEST_F(ProgramadorTest, BarajadoAMitadDelDiaSeVeEnLaSiguienteEleccion)
{
    // Pop shuffles each cycle; only 103 is still unused. The stale order would give 104 next.
    Sql("UPDATE categorias SET AutoBarajar = 2 WHERE ID = 1");
    Sql("UPDATE audio SET lastused = '2025-12-01 00:00:00' WHERE ID = 104");
    Sql("UPDATE audio SET lastused = '2025-12-05 00:00:00' WHERE ID = 101");
    EXPECT_EQ(Programar(kDia, kDia), 1);
    // After 103 the category is used up and shuffled: every song unused, Edad in ID order
    // (the generator always draws the first free number); Alma's songs are kept apart.
    EXPECT_EQ(
        Valor("SELECT id_cancion FROM programaciones WHERE hora = 11 AND posicion = 1").toInt(),
        102);
    EXPECT_EQ(Valor("SELECT CONCAT(IFNULL(lastused,'-'), ':', edad) FROM audio WHERE ID = 104")
                  .toString(),
              "-:3");
    EXPECT_EQ(Valor("SELECT CONCAT(IFNULL(lastused,'-'), ':', edad) FROM audio WHERE ID = 101")
                  .toString(),
              "-:0");
    ComprobarLiberado();
}

TEST_F(ProgramadorTest, HorasCopiadasDelMismoDia)
{
    Sql("INSERT INTO asignacion (Dia, Hora, Tipo, Parametro1, Parametro2, Prioridad) VALUES (5, "
        "12, 1, 7, 10, 1)");
    EXPECT_EQ(Programar(kDia, kDia), 1);
    QStringList esperado = kDiaEsperado;
    esperado << "12/1 103 12:00:00 -1 audio P103"
             << "12/2 301 12:03:00 -1 audio V301"
             << "12/3 201 12:03:10 -1 audio R201"
             << "12/4 - 12:07:10 -1 comandos @COMERCIALES";
    EXPECT_EQ(Filas(kDia), esperado);
    EXPECT_TRUE(
        Valor("SELECT LastUsedAnterior FROM programaciones WHERE hora = 12 AND posicion = 1")
            .isNull());
    EXPECT_EQ(
        Valor("SELECT NumProgramaciones FROM ProgramacionesPorAudio WHERE ID_Audio = 103").toInt(),
        2);
    ComprobarLiberado();
}

// The formula's global condition joins the song events of song categories only: an imaging
// event keeps its own condition, and so does an event without category (a song inserted by
// hand, "a.ID = 104"), which gets its song although the song fails the global condition.
TEST_F(ProgramadorTest, CondicionGlobalSoloEnCategoriasDeCanciones)
{
    Sql("UPDATE Formulas SET QryGlobal = 'a.Duracion > 200', EventoGlobal = 'Duración > 200' "
        "WHERE ID = 1");
    Sql("INSERT INTO Eventos_Formula (id_formula, id_categoria, qryEvento, evento, tabla, pos) "
        "VALUES (1, NULL, 'a.ID = 104', 'Insertar canción', 'audio', 5)");
    EXPECT_EQ(Programar(kDia, kDia), 1);
    EXPECT_TRUE(Errores().isEmpty()) << Errores().join('\n').toStdString();
    // Pop (180 s songs) finds none; imaging (10 s) and the inserted song are placed; Rock at 11
    // stays unfilled as without the condition (separations and the rule).
    EXPECT_EQ(Valor("SELECT GROUP_CONCAT(CONCAT(hora, '/', posicion, ' ', IFNULL(id_cancion, "
                    "'-')) ORDER BY hora, posicion SEPARATOR ', ') FROM programaciones")
                  .toString(),
              "10/1 -, 10/2 301, 10/3 201, 10/4 -, 10/5 104, 11/1 -, 11/2 302, 11/3 -, 11/4 -, "
              "11/5 104");
    EXPECT_TRUE(Valor("SELECT RazonNoProg FROM programaciones WHERE hora = 10 AND posicion = 1")
                    .toString()
                    .contains("((a.Duracion > 200))"));
    ComprobarLiberado();
}

// A rule against yesterday's artists of a role reads every song row of yesterday, imaging too;
// one against a field of the songs reads only the rows that are not imaging. Yesterday at 10
// Alma's 103 (Inglés) aired; today Pop at 10 would take 103, then 101 (Alma, Español), then
// 102 (Bruno). Both ways of reading the candidates agree.
TEST_F(ProgramadorTest, ReglaDeAyerPorRolIncluyeVestiduras)
{
    Sql("UPDATE audio SET Idioma = IF(ID = 103, 'Inglés', 'Español')");
    GuardarRotacion();
    const struct
    {
        const char* campo;
        int vestidura; // of yesterday's row
        int cancion;   // Pop at 10 today
    } casos[] = {
        {"Rol1", 1, 102},
        {"Rol1", 0, 102},
        {"Idioma", 1, 103},
        {"Idioma", 0, 101},
    };
    for (const auto& c : casos)
        for (const bool enMemoria : {true, false}) {
            SCOPED_TRACE(QStringLiteral("%1, vestidura %2, %3")
                             .arg(c.campo)
                             .arg(c.vestidura)
                             .arg(enMemoria ? "en memoria" : "en tablas")
                             .toStdString());
            ReiniciarDia();
            Sql("DELETE FROM programaciones");
            Sql("DELETE FROM definicion_reglas WHERE tipo = 5");
            Sql(QStringLiteral("INSERT INTO definicion_reglas (id_regla, tipo, CampoParametro1, "
                               "Parametro1, quebrantable) VALUES (1, 5, '%1', '0', 0)")
                    .arg(c.campo));
            Sql(QStringLiteral("INSERT INTO programaciones (fecha, hora, posicion, tabla, "
                               "id_cancion, Clave, EsVestidura) VALUES ('2026-03-06', 10, 1, "
                               "'audio', 103, 'P103', %1)")
                    .arg(c.vestidura));
            TProgramadorAutomatico motor(dialogos, Coneccion(), dm, Entorno());
            motor.CandidatosEnMemoria(enMemoria);
            ASSERT_EQ(motor.Programar2(kDia, kDia), 1);
            EXPECT_TRUE(Errores().isEmpty()) << Errores().join('\n').toStdString();
            EXPECT_EQ(Valor("SELECT id_cancion FROM programaciones WHERE fecha = '2026-03-07' "
                            "AND hora = 10 AND posicion = 1")
                          .toInt(),
                      c.cancion);
        }
    ComprobarLiberado();
}

// In debug mode the artists of each candidate are timed under "Obtener artistas de audio"; the
// search around the row, "Comprobar separacion artista", only for an artist with a separation.
TEST_F(ProgramadorTest, TiemposDeLaSeparacionDeArtistas)
{
    const bool depuracion = IsDebugMode();
    const auto restaurar = qScopeGuard([depuracion] { SetDebugMode(depuracion); });
    SetDebugMode(true);
    const QString obtener =
        "TfrmAutoProg.Programar2.lProgramaElementoEsquema - Obtener artistas de audio: ";
    const QString comprobar =
        "TfrmAutoProg.Programar2.lProgramaElementoEsquema - Comprobar separacion artista: ";
    GuardarRotacion();
    for (const bool conSeparacion : {true, false}) {
        SCOPED_TRACE(conSeparacion ? "con separación" : "sin separación");
        ReiniciarDia();
        if (!conSeparacion) {
            Sql("UPDATE configuracion SET TiempoSeparacionArtista = '00:00:00'");
            Sql("UPDATE categorias SET UsarTiempoSeparacionArtista = 0");
        }
        ResetDebugTimers();
        TProgramadorAutomatico motor(dialogos, Coneccion(), dm, Entorno(), true);
        ASSERT_EQ(motor.Programar2(kDia, kDia), 1);
        const QString informe = DebugTimersReport();
        EXPECT_TRUE(informe.contains(obtener)) << informe.toStdString();
        EXPECT_EQ(informe.contains(comprobar), conSeparacion) << informe.toStdString();
    }
    ComprobarLiberado();
}

// The air times of the day's rows are worked out under a level of their own, over the rows,
// once a day (when the schema is built; not again when saving).
TEST_F(ProgramadorTest, NivelDeHoraAproximadaAlAire)
{
    struct TProgresoAbierto : TProgresoTrabajo
    {
        QStringList abiertos;
        int n = 0;
        int Abrir(int maximo, const QString& texto, const QString& caption,
                  bool mostrarCancelar) override
        {
            abiertos << QStringLiteral("%1|%2|%3|%4")
                            .arg(texto, caption)
                            .arg(maximo)
                            .arg(mostrarCancelar);
            return n++;
        }
        void Asignar(int, const QString&, int, int) override {}
        void Avanzar(int, int, const QString&) override {}
        void Posicion(int, int) override {}
        void Texto(int, const QString&) override {}
        void Cerrar(int) override {}
    };
    auto progreso = std::make_shared<TProgresoAbierto>();
    TContextoTrabajo e = Entorno();
    e.progreso = progreso;
    TProgramadorAutomatico p(dialogos, Coneccion(), dm, e);
    ASSERT_EQ(p.Programar2(kDia, kDia), 1);
    QStringList aire;
    for (const QString& a : std::as_const(progreso->abiertos))
        if (a.startsWith("Calculando"))
            aire << a;
    EXPECT_EQ(aire, QStringList{"Calculando hora aproximada al aire ...|Por favor espere ...|8|0"})
        << progreso->abiertos.join(" | ").toStdString();
    ComprobarLiberado();
}

TEST_F(ProgramadorTest, BloqueoDeOtroUsuarioDetieneElRango)
{
    Sql("INSERT INTO ProcesosBloqueados (ID_Usuario, IP, Proceso, Extra, Cantidad) VALUES ('2', "
        "'10.0.0.2', 'PROGRAMACION', '2026-03-07', 1)");
    EXPECT_EQ(Programar(kDia, kDia.addDays(1)), 0);
    EXPECT_EQ(Errores(),
              QStringList{"No es posible programar la fecha 07/03/2026 porque está siendo "
                          "programada por el usuario Beto desde 10.0.0.2"});
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM programaciones").toInt(), 0);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ProcesosBloqueados").toInt(), 1);
    ComprobarLiberado();
}

TEST_F(ProgramadorTest, DesprogramarDiasSiguientesRespetaBloqueoAjeno)
{
    Sql("INSERT INTO asignacion (Dia, Hora, Tipo, id_formula, Prioridad) VALUES (6, 10, 0, 1, 1)");
    ASSERT_EQ(Programar(kDia, kDia.addDays(1)), 2);
    const QStringList domingo = Filas(kDia.addDays(1));
    Sql("INSERT INTO ProcesosBloqueados (ID_Usuario, IP, Proceso, Extra, Cantidad) VALUES ('2', "
        "'10.0.0.2', 'PROGRAMACION', '2026-03-08', 1)");
    dialogos.respuestas = {mrYes, mrYes};
    EXPECT_EQ(Programar(kDia, kDia), 0);
    EXPECT_EQ(Errores(),
              QStringList{"No es posible desprogramar la fecha 08/03/2026 porque está bloqueada "
                          "por el usuario Beto desde 10.0.0.2"});
    EXPECT_EQ(Filas(kDia), kDiaEsperado);
    EXPECT_EQ(Filas(kDia.addDays(1)), domingo);
    ComprobarLiberado();
}

TEST_F(ProgramadorTest, AsignacionVaciaSeReportaYSigue)
{
    Sql("INSERT INTO AsignacionesEspeciales (Fecha, Hora, Tipo, id_formula) VALUES ('2026-03-07', "
        "10, 0, NULL)");
    EXPECT_EQ(Programar(kDia, kDia), 0);
    EXPECT_EQ(Errores(), QStringList{"La asignación especial para el dia 07/03/2026 está vacia."});
    ComprobarLiberado();
}

// A rule of any kind whose field is not a song field ends the date with the error: nothing is
// saved and everything the date took is released.
TEST_F(ProgramadorTest, ReglaConCampoNoValidoTerminaLaFecha)
{
    const struct
    {
        int tipo;
        const char* campo1;
        const char* campo2;
    } casos[] = {
        {3, "Rol1", "Cancion"}, // "not X after Y", Y not valid
        {3, "Cancion", "Rol1"}, // X not valid
        {4, "Cancion", ""},     // "not X"
        {5, "Cancion", ""},     // yesterday's values
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(
            QStringLiteral("tipo %1 %2/%3").arg(c.tipo).arg(c.campo1, c.campo2).toStdString());
        Sql("DELETE FROM definicion_reglas WHERE NOT (tipo = 4 AND CampoParametro1 = 'Rol1')");
        Sql(QStringLiteral("INSERT INTO definicion_reglas (id_regla, tipo, CampoParametro1, "
                           "Parametro1, CampoParametro2, Parametro2, quebrantable) VALUES (1, %1, "
                           "'%2', '5', '%3', '5', 0)")
                .arg(c.tipo)
                .arg(c.campo1, c.campo2));
        try {
            Programar(kDia, kDia);
            ADD_FAILURE() << "sin error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "La regla tiene un campo no válido: Cancion");
        }
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM programaciones").toInt(), 0);
        ComprobarLiberado();
    }
}

// A long hour 23 runs past midnight instead of wrapping to the start of the same day.
TEST_F(ProgramadorTest, HoraAlAireDeLaHora23NoDaLaVuelta)
{
    TProgramadorAutomatico motor(dialogos, Coneccion(), dm, Entorno());
    TEtapasProgramador p(motor);
    const QString wt = dm.CrearTablaNuevaProgramacion(Coneccion(), kDia);
    Sql("INSERT INTO " + wt +
        " (Hora, Posicion, Duracion, Tabla) VALUES (23, 1, '00:40:00', 'audio'), "
        "(23, 2, '00:40:00', 'audio'), (23, 3, '00:01:00', 'audio')");
    p.CalcularHoraAlAire(0, kDia);
    EXPECT_EQ(
        Valor("SELECT GROUP_CONCAT(TIME_TO_SEC(AlAire) ORDER BY Posicion) FROM " + wt).toString(),
        "82800,85200,87600");
    dm.BorrarTablaNuevaProgramacion(Coneccion(), kDia);
}

// Restriction lists keep values with commas, "%", "_" and quotes intact.
TEST_F(ProgramadorTest, ListasDeRestriccionConservanLosValores)
{
    TProgramadorAutomatico motor(dialogos, Coneccion(), dm, Entorno());
    TEtapasProgramador p(motor);
    const QString wt = dm.CrearTablaNuevaProgramacion(Coneccion(), kDia);
    Sql("INSERT INTO " + wt +
        " (ID_Evento, Tabla, Hora, Posicion, EsVestidura) VALUES (-2, 'audio', 10, 1, 0)");
    const QStringList valores = {"Uno, dos", "100%", "a_b", "O'Brien", "\\'; DROP TABLE audio; --"};
    for (const QString& v : valores)
        p.AgregarRestriccionesACampoPorClausula("No_Titulo", "Hora = 10", true,
                                                "/* No Titulo */" + v, kDia);
    p.AgregarRestriccionesACampoPorClausula("No_Titulo", "Hora = 10", true, "a_b", kDia);
    p.AgregarRestriccionesACampoPorClausula("No_Titulo", "Hora = 10", true, "a_b", kDia);
    const QString lista = TProgramadorAutomatico::ListaDeValores(
        Valor("SELECT No_Titulo FROM " + wt).toString(), true);
    QSqlQuery q(Db());
    ASSERT_TRUE(
        q.exec("SELECT COUNT(*) FROM (SELECT 'Uno, dos' AS v UNION ALL SELECT '100%' UNION ALL "
               "SELECT 'a_b' UNION ALL SELECT 'O''Brien' UNION ALL SELECT '\\\\''; DROP TABLE "
               "audio; --' UNION ALL SELECT 'a%b' UNION ALL SELECT 'aXb') x WHERE v IN (" +
               lista + ")"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 5) << lista.toStdString();
    // The bare value was added once, not twice.
    EXPECT_EQ(lista.count("'a_b'"), 2) << lista.toStdString();
    dm.BorrarTablaNuevaProgramacion(Coneccion(), kDia);
}

// "Not the same as yesterday at the same hour" compares yesterday's songs by their own fields,
// also fields that schedule rows do not carry.
TEST_F(ProgramadorTest, ReglaDeAyerComparaCamposDeLaCancion)
{
    Sql("UPDATE audio SET Idioma = IF(ID IN (102, 103, 104), 'Inglés', 'Español')");
    Sql("INSERT INTO definicion_reglas (id_regla, tipo, CampoParametro1, Parametro1, quebrantable) "
        "VALUES (1, 5, 'Idioma', '0', 0)");
    Sql("INSERT INTO programaciones (fecha, hora, posicion, tabla, id_cancion, Clave, EsVestidura) "
        "VALUES ('2026-03-06', 10, 1, 'audio', 104, 'P104', 0)");
    EXPECT_EQ(Programar(kDia, kDia), 1);
    EXPECT_TRUE(Errores().isEmpty()) << Errores().join('\n').toStdString();
    // Hour 10 avoids English; hour 11 is outside the window of 0 hours.
    EXPECT_EQ(
        Valor("SELECT id_cancion FROM programaciones WHERE fecha = '2026-03-07' AND hora = 10 "
              "AND posicion = 1")
            .toInt(),
        101);
    EXPECT_EQ(
        Valor("SELECT id_cancion FROM programaciones WHERE fecha = '2026-03-07' AND hora = 11 "
              "AND posicion = 1")
            .toInt(),
        102);
    ComprobarLiberado();
}

// "Not X after Y" also holds for a song without sound codes.
TEST_F(ProgramadorTest, ReglaNoXDespuesDeYSinCodigosSonoros)
{
    Sql("INSERT INTO definicion_reglas (id_regla, tipo, CampoParametro1, Parametro1, "
        "CampoParametro2, "
        "Parametro2, quebrantable) VALUES (1, 3, 'Titulo', 'Roca', 'Titulo', 'Mar', 0)");
    EXPECT_EQ(Programar(kDia, kDia), 1);
    // 103 "Mar" at 10:00 forbids "Roca" on the next audio row that is not imaging (Rock at 10).
    EXPECT_EQ(
        Valor("SELECT id_cancion FROM programaciones WHERE hora = 10 AND posicion = 3").toInt(),
        202);
    ComprobarLiberado();
}

// The artist-separation window is closed at both ends: a song of the same artist exactly the
// separation time before or after the row is refused, one second less is allowed. Pop (placed
// first, by its priority) takes Alma's 103 at its hour; a Rock row one hour before or after is
// offered Alma's 201 first. Either the placed song's window marks the Rock row (global
// separation, Rock's own none) or the Rock candidate's own separation reaches the placed song
// (global none, Rock's own).
TEST_F(ProgramadorTest, SeparacionDeArtistaCerradaEnAmbosExtremos)
{
    Sql("UPDATE AudioArtistas SET ID_Artista = 1 WHERE ID_Audio = 201");
    Sql("INSERT INTO Formulas (ID, nombre) VALUES (2, 'Pop'), (3, 'Rock')");
    Sql("INSERT INTO Eventos_Formula (id_formula, id_categoria, qryEvento, evento, tabla, pos) "
        "VALUES (2, 1, '', '', 'audio', 1), (3, 2, '', '', 'audio', 1)");
    struct Caso
    {
        int horaPop, horaRock;
        const char* global; // separation of Pop's song
        const char* rock;   // Rock's own separation
        int esperada;       // the song the Rock row gets
    } casos[] = {
        {10, 11, "01:00:00", "00:00:00", 202}, {10, 11, "00:59:59", "00:00:00", 201},
        {11, 10, "01:00:00", "00:00:00", 202}, {11, 10, "00:59:59", "00:00:00", 201},
        {10, 11, "00:00:00", "01:00:00", 202}, {10, 11, "00:00:00", "00:59:59", 201},
        {11, 10, "00:00:00", "01:00:00", 202}, {11, 10, "00:00:00", "00:59:59", 201},
    };
    for (const Caso& c : casos) {
        const std::string caso = std::to_string(c.horaPop) + "/" + std::to_string(c.horaRock) +
                                 " " + c.global + " " + c.rock;
        Sql("DELETE FROM programaciones");
        Sql("DELETE FROM ProgramacionesPorAudio");
        Sql("UPDATE audio SET lastused = NULL, edad = 0 WHERE ID IN (103, 201, 202)");
        Sql(QStringLiteral("UPDATE configuracion SET TiempoSeparacionArtista = '%1'")
                .arg(QLatin1String(c.global)));
        Sql(QStringLiteral("UPDATE categorias SET TiempoSeparacionArtista = '%1' WHERE ID = 2")
                .arg(QLatin1String(c.rock)));
        Sql(QStringLiteral("UPDATE asignacion SET id_formula = IF(Hora = %1, 2, 3)")
                .arg(c.horaPop));
        ASSERT_EQ(Programar(kDia, kDia), 1) << caso;
        EXPECT_EQ(Valor(QStringLiteral("SELECT id_cancion FROM programaciones WHERE hora = %1")
                            .arg(c.horaPop))
                      .toInt(),
                  103)
            << caso;
        EXPECT_EQ(Valor(QStringLiteral("SELECT id_cancion FROM programaciones WHERE hora = %1")
                            .arg(c.horaRock))
                      .toInt(),
                  c.esperada)
            << caso;
        ComprobarLiberado();
    }
}

// "Cancelar" during the filling stops the range: nothing is saved and everything is released.
TEST_F(ProgramadorTest, CancelarDuranteElLlenado)
{
    TContextoTrabajo e = Entorno();
    e.progreso = ProgresoEnMemoria([&](const TEstadoNivelTrabajo& n) {
        if (n.texto.startsWith("Programando: ") && n.posicion >= 2)
            e.cancelacion.Cancelar();
    });
    TProgramadorAutomatico p(dialogos, Coneccion(), dm, e);
    EXPECT_EQ(p.Programar2(kDia, kDia.addDays(1)), 0);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM programaciones").toInt(), 0);
    EXPECT_EQ(actividad, QStringList({"Programar fecha: 2026-03-07",
                                      "Cancelar Programación nueva: 2026-03-07"}));
    ComprobarLiberado();
}

// By default the run shows its stage on a level of the progress window, whose "Cancelar" stops
// it like the token; the busy flag is up while it runs and everything is closed afterwards.
TEST_F(ProgramadorTest, VentanaDeProgresoYCancelarDeLaVentana)
{
    TContextoTrabajo e = Entorno();
    QStringList vistos, anidados;
    bool ocupado = true;
    e.progreso = ProgresoEnMemoria(
        [&](const TEstadoNivelTrabajo& n) {
            ocupado = ocupado && TrabajoEnCurso();
            TControlProgress* ventana = ProgressActual();
            ASSERT_NE(ventana, nullptr);
            // The stage, and below it the average durations' recalculation while it runs.
            ASSERT_GE(ventana->Barras().size(), 1);
            ASSERT_LE(ventana->Barras().size(), 2);
            const TControlProgress::TBarra& b = ventana->Barras().front();
            vistos << QStringLiteral("%1 %2/%3").arg(b.Texto).arg(b.Posicion).arg(b.Maximo);
            if (ventana->Barras().size() == 2 && !anidados.contains(ventana->Barras()[1].Texto))
                anidados << ventana->Barras()[1].Texto;
            if (n.texto.startsWith("Programando: ") && n.posicion >= 2)
                ventana->Cancelar();
        },
        ProgresoEnVentana());
    TProgramadorAutomatico p(dialogos, Coneccion(), dm, e);
    EXPECT_FALSE(TrabajoEnCurso());
    EXPECT_EQ(p.Programar2(kDia, kDia.addDays(1)), 0);
    EXPECT_TRUE(ocupado);
    EXPECT_FALSE(TrabajoEnCurso());
    EXPECT_EQ(ProgressActual(), nullptr);
    EXPECT_TRUE(vistos.contains("Esquematizando: 07/03/2026 0/0"))
        << vistos.join(" | ").toStdString();
    EXPECT_EQ(anidados, QStringList{"Recalculando duración promedio de eventos en formula"});
    // "Cancelar" pressed while filling: the run stops before saving.
    EXPECT_EQ(vistos.last(), "Guardando: 07/03/2026 0/0");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM programaciones").toInt(), 0);
    EXPECT_EQ(actividad, QStringList({"Programar fecha: 2026-03-07",
                                      "Cancelar Programación nueva: 2026-03-07"}));
    ComprobarLiberado();
}

// Title separation (rule type 1): the hour-11 clock carries a rule of two hours, hour 10 none.
// Pop at 10 takes 103 "Mar"; Pop at 11 (Alma kept apart) is offered 102 and 104, both "Mar" as
// well and one hour from it. A rule that may not be broken leaves the row unfilled with both
// conflicts; one that may be broken places the first candidate in a second walk. The rule's
// time and kind reach every row of its clock (the command too), not the imaging row (no rule)
// nor the rows of hour 10, which keep no title separation (kind unset, "N").
TEST_F(ProgramadorTest, ReglaDeSeparacionDeTitulo)
{
    Sql("UPDATE audio SET Titulo = 'Mar' WHERE ID IN (102, 104)");
    Sql("INSERT INTO reglas (ID, descripcion) VALUES (2, 'Titulos')");
    Sql("INSERT INTO Formulas (ID, nombre, id_regla) VALUES (2, 'Reloj con titulos', 2)");
    Sql("INSERT INTO Eventos_Formula (id_formula, id_categoria, qryEvento, evento, tabla, pos) "
        "SELECT 2, id_categoria, qryEvento, evento, tabla, pos FROM Eventos_Formula WHERE "
        "id_formula = 1");
    Sql("UPDATE asignacion SET id_formula = 2 WHERE Hora = 11");
    GuardarRotacion();
    const QString conflictos =
        "- Idaudio: 102 titulo: mar encontrado en hora 10 posicion 1 ('10:00:00', separacion: "
        "'01:00:00').\r\n- Idaudio: 104 titulo: mar encontrado en hora 10 posicion 1 "
        "('10:00:00', separacion: '01:00:00').";
    for (const bool quebrantable : {false, true}) {
        SCOPED_TRACE(quebrantable ? "quebrantable" : "no quebrantable");
        ReiniciarDia();
        Sql("DELETE FROM definicion_reglas WHERE id_regla = 2");
        Sql(QStringLiteral("INSERT INTO definicion_reglas (id_regla, tipo, Parametro3, "
                           "quebrantable) VALUES (2, 1, '02:00:00', %1)")
                .arg(int(quebrantable)));
        {
            TProgramadorAutomatico motor(dialogos, Coneccion(), dm, Entorno());
            TEtapasProgramador p(motor);
            const QString wt = dm.CrearTablaNuevaProgramacion(Coneccion(), kDia);
            p.GenerarEsquema(kDia);
            EXPECT_EQ(Valor("SELECT GROUP_CONCAT(CONCAT(Hora, '/', Posicion, ' ', "
                            "IFNULL(TIME_TO_SEC(TiempoSepTitulo), 'N'), ' ', "
                            "IFNULL(TiempoSepTituloEsQuebrantable, 'N')) ORDER BY Hora, Posicion "
                            "SEPARATOR ', ') FROM " +
                            wt)
                          .toString(),
                      QStringLiteral("10/1 0 N, 10/2 0 N, 10/3 0 N, 10/4 0 N, 11/1 7200 %1, 11/2 "
                                     "0 N, 11/3 7200 %1, 11/4 7200 %1")
                          .arg(int(quebrantable)));
            dm.BorrarTablaNuevaProgramacion(Coneccion(), kDia);
        }
        EXPECT_EQ(Programar(kDia, kDia), 1);
        EXPECT_TRUE(Errores().isEmpty()) << Errores().join('\n').toStdString();
        const QStringList esperado =
            quebrantable
                ? QStringList{"10/1 103 10:00:00 0 audio P103",
                              "10/2 301 10:03:00 4 audio V301",
                              "10/3 201 10:03:10 2 audio R201",
                              "10/4 - 10:07:10 0 comandos @COMERCIALES",
                              "11/1 102 11:00:00 1 audio P102",
                              "11/2 302 11:03:00 5 audio V302",
                              "11/3 203 11:03:10 3 audio R203",
                              "11/4 - 11:07:10 0 comandos @COMERCIALES"}
                : QStringList{
                      "10/1 103 10:00:00 0 audio P103", "10/2 301 10:03:00 3 audio V301",
                      "10/3 201 10:03:10 1 audio R201", "10/4 - 10:07:10 0 comandos @COMERCIALES",
                      "11/1 - 11:00:00 0 audio ",       "11/2 302 11:03:00 4 audio V302",
                      "11/3 203 11:03:10 2 audio R203", "11/4 - 11:07:10 0 comandos @COMERCIALES"};
        EXPECT_EQ(Filas(kDia), esperado);
        const QString razon =
            Valor("SELECT IFNULL(RazonNoProg, '') FROM programaciones WHERE hora = 11 AND "
                  "posicion = 1")
                .toString();
        if (quebrantable) {
            EXPECT_EQ(razon, "");
        } else {
            EXPECT_TRUE(razon.endsWith("\r\n\r\n" + conflictos)) << razon.toStdString();
        }
        ComprobarLiberado();
    }
}

// Artist separation from a rule (type 2) replaces the global, the category's and the artist's
// own separation when a row checks a candidate, but not when a placed song keeps its artists
// apart. Pop at 10 (no rule) takes Alma's 103; the Rock row at 11 (a rule that also forbids
// Eco) is offered Alma's 201 and 202, exactly one hour later; Alma's push from 10:00 (30 or 45
// minutes) does not reach it.
TEST_F(ProgramadorTest, ReglaDeSeparacionDeArtistaReemplazaLasDemas)
{
    Sql("UPDATE AudioArtistas SET ID_Artista = 1 WHERE ID_Audio IN (201, 202)");
    Sql("INSERT INTO reglas (ID, descripcion) VALUES (2, 'Separacion')");
    Sql("INSERT INTO Formulas (ID, nombre) VALUES (2, 'Pop')");
    Sql("INSERT INTO Formulas (ID, nombre, id_regla) VALUES (3, 'Rock', 2)");
    Sql("INSERT INTO Eventos_Formula (id_formula, id_categoria, qryEvento, evento, tabla, pos) "
        "VALUES (2, 1, '', '', 'audio', 1), (3, 2, '', '', 'audio', 1)");
    Sql("UPDATE asignacion SET id_formula = IF(Hora = 10, 2, 3)");
    Sql("UPDATE configuracion SET TiempoSeparacionArtista = '00:30:00'");
    GuardarRotacion();
    const struct
    {
        const char* nombre;
        bool separacionRock;  // Rock's own two hours
        const char* artista;  // Alma's own, or none
        const char* regla;    // the rule's, or none
        const char* esperado; // what the Rock row gets: its Extra, or "-" when left unfilled
    } casos[] = {
        {"categoría sin regla", true, nullptr, nullptr, "-"},
        {"regla menor que la categoría", true, nullptr, "00:59:59",
         "Separacion Alma (Categoria): 02:00:00"},
        {"global sin regla", false, nullptr, nullptr, "Separacion Alma (Global): 00:30:00"},
        {"regla mayor que la global", false, nullptr, "01:00:00", "-"},
        {"artista sin regla", true, "00:45:00", nullptr, "Separacion Alma (Artista): 00:45:00"},
        {"regla mayor que la del artista", true, "00:45:00", "01:00:00", "-"},
    };
    const QString conflictos =
        "- Idaudio: 201 idartista: 1 encontrado en hora 10 posicion 1 ('10:00:00', separacion: "
        "'01:00:00').\r\n- Idaudio: 202 idartista: 1 encontrado en hora 10 posicion 1 "
        "('10:00:00', separacion: '01:00:00').";
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        ReiniciarDia();
        Sql(QStringLiteral("UPDATE categorias SET UsarTiempoSeparacionArtista = %1 WHERE ID = 2")
                .arg(int(c.separacionRock)));
        Sql(QStringLiteral("UPDATE Artistas SET UsarTiempoSeparacionArtista = %1, "
                           "TiempoSeparacionArtista = %2 WHERE ID = 1")
                .arg(c.artista ? 1 : 0)
                .arg(c.artista ? "'" + QString::fromLatin1(c.artista) + "'" : "NULL"));
        Sql("DELETE FROM definicion_reglas WHERE id_regla = 2");
        Sql("INSERT INTO definicion_reglas (id_regla, tipo, CampoParametro1, Parametro1, "
            "quebrantable) VALUES (2, 4, 'Rol1', '5', 0)");
        if (c.regla)
            Sql(QStringLiteral("INSERT INTO definicion_reglas (id_regla, tipo, Parametro3, "
                               "quebrantable) VALUES (2, 2, '%1', 0)")
                    .arg(QLatin1String(c.regla)));
        EXPECT_EQ(Programar(kDia, kDia), 1);
        EXPECT_TRUE(Errores().isEmpty()) << Errores().join('\n').toStdString();
        const bool colocada = QLatin1String(c.esperado) != QLatin1String("-");
        EXPECT_EQ(Filas(kDia), QStringList({"10/1 103 10:00:00 0 audio P103",
                                            colocada ? "11/1 201 11:00:00 1 audio R201"
                                                     : "11/1 - 11:00:00 0 audio "}));
        QSqlQuery q(Db());
        ASSERT_TRUE(q.exec("SELECT IFNULL(Extra, ''), IFNULL(RazonNoProg, '') FROM "
                           "programaciones WHERE hora = 11"));
        ASSERT_TRUE(q.next());
        if (colocada) {
            EXPECT_EQ(q.value(0).toString(), QLatin1String(c.esperado));
        } else {
            EXPECT_TRUE(q.value(1).toString().endsWith("\r\n\r\n" + conflictos))
                << q.value(1).toString().toStdString();
        }
        ComprobarLiberado();
    }
}

// A saved hour of another weekday is copied (assignment of kind 1): the Saturday's hour 9 takes
// hour 8 of the day the weekday names, the same weekday meaning a week back; a weekday without
// a saved day copies nothing. The copied rows keep what was saved, are never filled, and keep
// their song's artist apart: Pop at 10 no longer takes Alma's 103, which goes to 11 instead.
TEST_F(ProgramadorTest, HoraCopiadaDeOtroDiaDeLaSemana)
{
    for (const char* d : {"2026-02-28", "2026-03-01", "2026-03-02", "2026-03-06"}) {
        const QString md = QString::fromLatin1(d).mid(5).remove('-');
        Sql(QStringLiteral("INSERT INTO programaciones (fecha, hora, posicion, tabla, id_cancion, "
                           "id_categoria, Clave, Titulo, Interpretes, Duracion, EsVestidura, "
                           "EsPisador, Ligado, ID_Regla) VALUES ('%1', 8, 1, 'audio', 103, 1, "
                           "'C%2', 'Copia %2', 'Alma', '00:03:00', 0, 0, 0, 1), ('%1', 7, 1, "
                           "'audio', 104, 1, 'X%2', 'Otra hora', 'Coro', '00:03:00', 0, 0, 0, 1)")
                .arg(QLatin1String(d), md));
    }
    GuardarRotacion();
    const QStringList conCopia = {
        "10/1 102 10:00:00 0 audio P102", "10/2 301 10:03:00 3 audio V301",
        "10/3 201 10:03:10 2 audio R201", "10/4 - 10:07:10 0 comandos @COMERCIALES",
        "11/1 103 11:00:00 1 audio P103", "11/2 302 11:03:00 4 audio V302",
        "11/3 - 11:03:10 0 audio ",       "11/4 - 11:07:10 0 comandos @COMERCIALES",
    };
    const struct
    {
        int dia;           // Parametro1: 0 Monday .. 6 Sunday
        const char* copia; // the saved day copied (month and day), or none
    } casos[] = {{5, "0228"}, {4, "0306"}, {6, "0301"}, {0, "0302"}, {3, nullptr}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.dia);
        ReiniciarDia();
        Sql("DELETE FROM asignacion WHERE Hora = 9");
        Sql(QStringLiteral("INSERT INTO asignacion (Dia, Hora, Tipo, Parametro1, Parametro2, "
                           "Prioridad) VALUES (5, 9, 1, %1, 8, 1)")
                .arg(c.dia));
        EXPECT_EQ(Programar(kDia, kDia), 1);
        EXPECT_TRUE(Errores().isEmpty()) << Errores().join('\n').toStdString();
        if (!c.copia) {
            EXPECT_EQ(Filas(kDia), kDiaEsperado);
            continue;
        }
        const QString md = QLatin1String(c.copia);
        EXPECT_EQ(Filas(kDia), QStringList{"9/1 103 09:00:00 -1 audio C" + md} + conCopia);
        EXPECT_EQ(Valor("SELECT CONCAT_WS('|', Titulo, Interpretes, TIME_TO_SEC(Duracion), "
                        "ID_Categoria, ID_Regla, IFNULL(LastUsedAnterior, '-'), Extra) FROM "
                        "programaciones WHERE fecha = " +
                        FechaSQL(kDia) + " AND hora = 9")
                      .toString(),
                  "Copia " + md + "|Alma|180|1|1|-|Separacion Alma (Global): 01:00:00");
        ComprobarLiberado();
    }
}

// A copied hour keeps the keys of its playout-catalogue rows, also when formula hours come after
// it; a formula's playout-catalogue event takes its key from its condition.
TEST_F(ProgramadorTest, HoraCopiadaConservaLaClaveDeKestro)
{
    Sql("INSERT INTO programaciones (fecha, hora, posicion, tabla, id_cancion, Clave, Titulo, "
        "Interpretes, Duracion) VALUES ('2026-02-28', 8, 1, 'KESTRO', -2, 'K8', 'Cuña', 'Voz', "
        "'00:00:30')");
    Sql("INSERT INTO Eventos_Formula (id_formula, id_categoria, qryEvento, evento, tabla, pos) "
        "VALUES (1, NULL, 'KF1', 'Voz - Jingle', 'KESTRO', 5)");
    Sql("INSERT INTO asignacion (Dia, Hora, Tipo, Parametro1, Parametro2, Prioridad) VALUES (5, 9, "
        "1, 5, 8, 1)");
    EXPECT_EQ(Programar(kDia, kDia), 1);
    EXPECT_TRUE(Errores().isEmpty()) << Errores().join('\n').toStdString();
    QStringList kestro;
    QSqlQuery q(Db());
    q.exec("SELECT hora, Clave FROM programaciones WHERE fecha = " + FechaSQL(kDia) +
           " AND tabla = 'KESTRO' ORDER BY hora, posicion");
    while (q.next())
        kestro << q.value(0).toString() + " " + q.value(1).toString();
    EXPECT_EQ(kestro, QStringList({"9 K8", "10 KF1", "11 KF1"}));
    ComprobarLiberado();
}

// Debug mode reaches the engine from the window's flow: each hour's schema statement is kept in a
// file of DEBUG, every restriction statement and separation push goes to the day log with its
// elapsed time, and the shuffle table is an ordinary table while the day is filled (dropped at
// its end). The saved day is the same either way.
TEST_F(ProgramadorTest, ModoDepuracionLlegaAlMotor)
{
    const bool depuracion = IsDebugMode();
    const auto restaurar = qScopeGuard([depuracion] { SetDebugMode(depuracion); });
    const QString wt = TdmZEL::NombreTablaNuevaProgramacion(kDia);
    const QDir carpeta(RutaEnCarpetaPrograma(QStringLiteral("DEBUG")));
    QStringList filas[2];
    for (const bool modo : {false, true}) {
        SCOPED_TRACE(modo ? "depuración" : "normal");
        SetDebugMode(modo);
        QDir(carpeta).removeRecursively();
        QFile::remove(RutaLogDelDia(AhoraDebug()));
        TContextoTrabajo e = Entorno();
        int barajadas = -1;
        e.progreso = ProgresoEnMemoria([&](const TEstadoNivelTrabajo& n) {
            if (barajadas < 0 && n.texto.startsWith("Programando: ") && n.posicion >= 1)
                barajadas = Valor("SELECT COUNT(*) FROM information_schema.TABLES WHERE "
                                  "TABLE_SCHEMA = DATABASE() AND LOWER(TABLE_NAME) = "
                                  "'tmpcategoriasbarajadas'")
                                .toInt();
        });
        TFlujoAutoProg flujo(dialogos, Coneccion(), dm, e);
        // The second run finds the first one's day.
        dialogos.respuestas = modo ? std::deque<int>{mrYes} : std::deque<int>{};
        EXPECT_EQ(flujo.Programar(kDia, kDia), 1);
        EXPECT_TRUE(Errores().isEmpty()) << Errores().join('\n').toStdString();
        filas[modo] = FilasCompletas();
        EXPECT_EQ(barajadas, modo ? 1 : 0) << "tabla ordinaria de categorías barajadas";
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = "
                        "DATABASE() AND LOWER(TABLE_NAME) = 'tmpcategoriasbarajadas'")
                      .toInt(),
                  0);

        const QStringList esquemas =
            carpeta.entryList({QStringLiteral("Esquema *.sql")}, QDir::Files, QDir::Name);
        QFile log(RutaLogDelDia(AhoraDebug()));
        const QString diario =
            log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
        const QRegularExpression restriccion(
            QStringLiteral(": +\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d\\r\\nUPDATE %1 SET `No_Rol1` = ")
                .arg(wt));
        if (!modo) {
            EXPECT_EQ(esquemas, QStringList());
            EXPECT_FALSE(diario.contains("UPDATE " + wt)) << diario.toStdString();
            continue;
        }
        EXPECT_EQ(esquemas,
                  QStringList({"Esquema 20260307 - 10.sql", "Esquema 20260307 - 11.sql"}));
        for (const QString& a : esquemas) {
            QFile f(carpeta.filePath(a));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QString sql = QString::fromUtf8(f.readAll());
            EXPECT_TRUE(sql.startsWith("INSERT INTO " + wt + " (")) << sql.toStdString();
            EXPECT_TRUE(sql.contains(QStringLiteral(" AS o, %1 AS h, 1 AS fo, ").arg(a.mid(19, 2))))
                << sql.toStdString();
        }
        EXPECT_TRUE(diario.contains(restriccion)) << diario.toStdString();
        // So does the push of the artist of Pop at 10:00 (separation 1 hour), made in memory.
        const QRegularExpression empuje(
            QStringLiteral(
                ": +\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d\\r\\nUPDATE %1 SET `No_Artista` = .* "
                "WHERE \\(AlAire BETWEEN '09:00:00' AND '11:00:00'\\) AND .* "
                "/\\* Filas afectadas: \\d+")
                .arg(wt));
        EXPECT_TRUE(diario.contains(empuje)) << diario.toStdString();
    }
    EXPECT_EQ(filas[1], filas[0]);
    ComprobarLiberado();
}

// In debug mode each separation push of the filling (held in memory) goes to the day log as the
// statement that would make it, with its elapsed time and the rows it changed: run on the work
// table as it stood, that statement changes those rows, and as the push did.
TEST_F(ProgramadorTest, EmpujesDeSeparacionEnElDiarioDeDepuracion)
{
    const bool depuracion = IsDebugMode();
    const auto restaurar = qScopeGuard([depuracion] { SetDebugMode(depuracion); });
    SetDebugMode(true);
    TProgramadorAutomatico motor(dialogos, Coneccion(), dm, Entorno(), true);
    TEtapasProgramador p(motor);
    const QString wt = dm.CrearTablaNuevaProgramacion(Coneccion(), kDia);
    // Pending song rows (one already holding artist 5, one holding the title "Sol", one past
    // midnight), an imaging row, a filled row, a previous-performer row and a text row.
    Sql("INSERT INTO " + wt +
        " (ID, Hora, Posicion, Tabla, ID_Evento, EsVestidura, AlAire, No_Artista, No_Titulo) "
        "VALUES (1, 9, 1, 'audio', -2, 0, '09:00:00', NULL, NULL), "
        "(2, 9, 2, 'audio', -2, 1, '09:30:00', NULL, NULL), "
        "(3, 10, 1, 'audio', 101, 0, '10:00:00', NULL, NULL), "
        "(4, 10, 2, 'audio', -2, 0, '10:15:00', '3,5', NULL), "
        "(5, 10, 3, 'textos', -2, 0, '10:20:00', NULL, NULL), "
        "(6, 10, 4, '=INTERPRETEANTERIOR', -2, 0, '10:45:00', '', NULL), "
        "(7, 11, 1, 'audio', -2, 0, '11:30:00', NULL, '\\'Sol\\''), "
        "(8, 23, 1, 'audio', -2, 0, '24:10:00', NULL, NULL)");
    const struct
    {
        const char* campo;
        QString valor;
        bool comillas;
        qint64 inicio, fin;
        const char* ventana;
        QString filas; // IDs of the rows the push changes
    } casos[] = {
        {"No_Artista", "5", false, 9 * 3600, 11 * 3600, "'09:00:00' AND '11:00:00'", "1, 6"},
        {"No_Artista", "5", false, 9 * 3600, 11 * 3600, "'09:00:00' AND '11:00:00'", ""},
        {"No_Titulo", "O'Brien", true, -600, 25 * 3600, "'00:00:00' AND '25:00:00'",
         "1, 4, 6, 7, 8"},
        {"No_Titulo", "sol", true, 11 * 3600, 12 * 3600, "'11:00:00' AND '12:00:00'", ""},
    };
    const QRegularExpression linea(
        QStringLiteral(": +\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d\\r\\n(UPDATE .*) /\\* Filas afectadas: "
                       "(\\d+)(?: \\(ID: ([0-9, ]+)\\))? \\*/\\r?$"),
        QRegularExpression::MultilineOption);
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " " + c.valor.toStdString() + " " + c.ventana);
        const QString columna = QStringLiteral("SELECT ID, IFNULL(%1, 'NULL') FROM %2 ORDER BY ID")
                                    .arg(QLatin1String(c.campo), wt);
        const QStringList antes = FilasSQL(columna);
        QFile::remove(RutaLogDelDia(AhoraDebug()));
        p.AgregarRestriccionEnVentana(c.campo, c.valor, c.comillas, c.inicio, c.fin, kDia);
        QFile log(RutaLogDelDia(AhoraDebug()));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QString diario = QString::fromUtf8(log.readAll());
        QRegularExpressionMatchIterator it = linea.globalMatch(diario);
        ASSERT_TRUE(it.hasNext()) << diario.toStdString();
        const QRegularExpressionMatch m = it.next();
        EXPECT_FALSE(it.hasNext()) << diario.toStdString();
        const QString sql = m.captured(1);
        EXPECT_TRUE(sql.startsWith(QStringLiteral("UPDATE %1 SET `%2` = ").arg(wt, c.campo)))
            << sql.toStdString();
        EXPECT_TRUE(sql.contains(QStringLiteral("WHERE (AlAire BETWEEN %1) AND ").arg(c.ventana)))
            << sql.toStdString();
        EXPECT_EQ(m.captured(3), c.filas);
        EXPECT_EQ(m.captured(2).toInt(), c.filas.isEmpty() ? 0 : c.filas.count(',') + 1);
        // The statement on the table as it stood (the push is still in memory) changes the same
        // rows; the push written back leaves them as the statement did.
        QSqlQuery q(Db());
        ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        EXPECT_EQ(q.numRowsAffected(), m.captured(2).toInt());
        const QStringList segun = FilasSQL(columna);
        QStringList cambiadas;
        for (int i = 0; i < segun.size(); ++i)
            if (segun[i] != antes.value(i))
                cambiadas << segun[i].section('|', 0, 0);
        EXPECT_EQ(cambiadas.join(", "), c.filas);
        p.SoltarFilas(true);
        EXPECT_EQ(FilasSQL(columna), segun);
    }
    EXPECT_EQ(FilasSQL("SELECT No_Artista FROM " + wt + " WHERE ID IN (1, 4)"),
              (QStringList{"5", "3,5"}));
    dm.BorrarTablaNuevaProgramacion(Coneccion(), kDia);
}

// A condition longer than 255 characters reaches the candidate query whole.
TEST_F(ProgramadorTest, CondicionLargaNoSeCorta)
{
    const QString largo = QString(300, QLatin1Char('x'));
    Sql("UPDATE Eventos_Formula SET qryEvento = \"a.Titulo <> '" + largo +
        "' AND a.Clave <> 'P103'\" WHERE pos = 1");
    EXPECT_EQ(Programar(kDia, kDia), 1);
    EXPECT_EQ(
        Valor("SELECT id_cancion FROM programaciones WHERE hora = 10 AND posicion = 1").toInt(),
        101);
    ComprobarLiberado();
}

// A stored condition that reaches past this broadcaster's database (a restored backup, old
// data) stops the run before any date is touched: nothing asked, the day scheduled before stays
// as it was, the locks released and another database survives.
TEST_F(ProgramadorTest, CondicionQueSaleDeLaEstacionDetieneLaCorridaSinTocarNada)
{
    ASSERT_EQ(Programar(kDia, kDia), 1);
    const QStringList antes = Filas(kDia);
    ASSERT_FALSE(antes.isEmpty());
    const QString otra = CrearOtraBD(QStringLiteral("vecina"));
    Sql(QStringLiteral("CREATE TABLE `%1`.usuarios (ID INT)").arg(otra));
    const QStringList condiciones = {
        QStringLiteral("1=1); DROP DATABASE `%1`; SELECT (1").arg(otra),
        QStringLiteral("a.ID NOT IN (SELECT ID FROM `%1`.usuarios)").arg(otra),
        QStringLiteral("a.ID NOT IN (SELECT 1 FROM mysql.user)"),
    };
    for (const QString& c : condiciones) {
        Sql("UPDATE Eventos_Formula SET qryEvento = " + TextoSQL(c) + " WHERE pos = 1");
        dialogos.mensajes.clear();
        dialogos.respuestas = {mrYes, mrNo};
        EXPECT_THROW(Programar(kDia, kDia), ECondicionNoPermitida) << c.toStdString();
        EXPECT_EQ(Preguntas(), QStringList()) << c.toStdString();
        EXPECT_EQ(Filas(kDia), antes) << c.toStdString();
        ComprobarLiberado();
    }
    EXPECT_EQ(
        Valor("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = '" + otra + "'")
            .toInt(),
        1);
}

// A text row whose text ID equals a song's ID does not stand for that song's artists.
TEST_F(ProgramadorTest, FilasDeTextoNoCuentanEnSeparacionDeArtistas)
{
    Sql("INSERT INTO textos (ID, texto, Duracion) VALUES (103, 'Hola', 0)");
    Sql("INSERT INTO Formulas (ID, nombre) VALUES (2, 'Texto')");
    Sql("INSERT INTO Eventos_Formula (id_formula, qryEvento, evento, tabla, pos) VALUES (2, 't.id "
        "= "
        "103', 'Hola', 'textos', 1)");
    Sql("INSERT INTO asignacion (Dia, Hora, Tipo, id_formula, Prioridad) VALUES (5, 9, 0, 2, 0)");
    EXPECT_EQ(Programar(kDia, kDia), 1);
    EXPECT_EQ(
        Valor("SELECT CONCAT(tabla, ':', Clave) FROM programaciones WHERE hora = 9").toString(),
        "textos:Hola");
    EXPECT_EQ(
        Valor("SELECT id_cancion FROM programaciones WHERE hora = 10 AND posicion = 1").toInt(),
        103);
    ComprobarLiberado();
}

// The artists' songs held for the run answer as the sub-queries of the candidate conditions do.
TEST_F(ProgramadorTest, CancionesDeArtistasComoLasSubconsultas)
{
    Sql("INSERT INTO AudioArtistas (ID_Audio, ID_Artista, ID_RolArtista, Orden, "
        "UsarParaSeparacion) "
        "VALUES (101, 4, 2, 2, 0), (102, 5, 2, 2, 1), (201, 3, 3, 3, 1)");
    TProgramadorAutomatico motor(dialogos, Coneccion(), dm, Entorno());
    TEtapasProgramador p(motor);
    p.LeerCancionesYArtistas();
    struct Caso
    {
        QString lista, excluir;
        int rol;
        QString donde; // the sub-query's condition
    } casos[] = {
        {"4,5", "", 0, "UsarParaSeparacion = 1 AND ID_Artista IN (4,5)"},
        {"4,5,3", "5", 0,
         "UsarParaSeparacion = 1 AND ID_Artista IN (4,5,3) AND NOT ID_Artista IN (5)"},
        {"/* No Rol1 */5,'4'", "", 1, "ID_RolArtista = 1 AND ID_Artista IN (5,'4')"},
        {"4,5", "", 2, "ID_RolArtista = 2 AND ID_Artista IN (4,5)"},
        {"9", "", 1, "ID_RolArtista = 1 AND ID_Artista IN (9)"},
    };
    for (const Caso& c : casos) {
        const std::optional<QString> ids = p.CancionesDeArtistas(c.lista, c.excluir, c.rol);
        ASSERT_TRUE(ids.has_value()) << c.lista.toStdString();
        EXPECT_EQ(*ids,
                  Valor("SELECT IFNULL(GROUP_CONCAT(DISTINCT ID_Audio ORDER BY ID_Audio), '') "
                        "FROM AudioArtistas WHERE " +
                        c.donde)
                      .toString())
            << c.donde.toStdString();
    }
    // Values the server would convert are left to the server.
    EXPECT_FALSE(p.CancionesDeArtistas("'4a'", "", 1).has_value());
    EXPECT_FALSE(p.CancionesDeArtistas("4", "x", 0).has_value());
}

// The performer and gender a placed row shows are those of the stored functions, for every
// song: its own text, its performers in order without repeats, none, or no such song.
TEST_F(ProgramadorTest, InterpreteYGeneroComoLasFunciones)
{
    Sql("UPDATE Artistas SET Genero = CASE ID WHEN 1 THEN 'Femenino' WHEN 2 THEN 'Masculino' "
        "WHEN 3 THEN 'Masculino,Femenino' WHEN 4 THEN 'Ambos' ELSE NULL END");
    Sql("INSERT INTO Artistas (ID, Nombre, Genero) VALUES (6, 'Alba', 'Masculino'), (7, NULL, "
        "'Femenino'), (8, 'Ñandú', 'Femenino')");
    Sql("UPDATE Audio SET InterpreteAMostrar = NULL");
    Sql("UPDATE Audio SET InterpreteAMostrar = CASE ID WHEN 103 THEN '' WHEN 203 THEN 'Eco y "
        "amigos' END WHERE ID IN (103, 203)");
    Sql("INSERT INTO AudioArtistas (ID_Audio, ID_Artista, ID_RolArtista, Orden, "
        "UsarParaSeparacion) VALUES (101, 6, 1, 0, 1), (102, 1, 1, 0, 1), (102, 8, 1, 2, 1), "
        "(104, 3, 1, 5, 1), (104, 2, 2, 1, 1), (201, 7, 1, 1, 0), (202, 2, 2, 1, 0), (301, 5, 1, "
        "0, 0), (301, 2, 1, 1, 0)");
    Sql("UPDATE Audio SET Genero = NULL");
    TProgramadorAutomatico motor(dialogos, Coneccion(), dm, Entorno());
    TEtapasProgramador p(motor);
    p.LeerCancionesYArtistas();
    QSqlQuery q(Db());
    ASSERT_TRUE(q.exec("SELECT ID, F_INTERPRETE_A_MOSTRAR_DE_AUDIO(ID), "
                       "F_GENERO_DE_AUDIO_POR_ROL(ID,1) FROM Audio UNION SELECT 999, "
                       "F_INTERPRETE_A_MOSTRAR_DE_AUDIO(999), F_GENERO_DE_AUDIO_POR_ROL(999,1)"));
    int canciones = 0;
    QSet<QString> interpretes, generos;
    while (q.next()) {
        ++canciones;
        const auto [interprete, genero] = p.Presentacion(q.value(0).toInt());
        EXPECT_EQ(interprete, q.value(1).toString()) << q.value(0).toInt();
        EXPECT_EQ(genero, q.value(2).toString()) << q.value(0).toInt();
        interpretes << interprete;
        generos << genero;
    }
    EXPECT_EQ(canciones, 10);
    // The cases are all there: names in order, a missing name, own texts, songs without performers.
    for (const char* i : {"Alba / Alma", "Alma / Bruno / Ñandú", "Delta", "", "Eco y amigos",
                          "Eco / Bruno", "Sin interprete"})
        EXPECT_TRUE(interpretes.contains(QString::fromUtf8(i))) << i;
    EXPECT_EQ(generos, (QSet<QString>{"Ambos", "Femenino", "Masculino", "Ninguno"}));
    // A placed row carries them.
    EXPECT_EQ(Programar(kDia, kDia), 1);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM programaciones WHERE id_cancion IS NOT NULL AND NOT "
                    "(Interpretes <=> F_INTERPRETE_A_MOSTRAR_DE_AUDIO(id_cancion) AND Genero <=> "
                    "F_GENERO_DE_AUDIO_POR_ROL(id_cancion,1))")
                  .toInt(),
              0);
    EXPECT_GT(Valor("SELECT COUNT(*) FROM programaciones WHERE id_cancion IS NOT NULL").toInt(), 3);
}

// Candidates walked in memory give the rows the candidate tables give, column for column, for
// each kind of condition piece; a condition naming the rotation is left to the tables.
struct CasoCandidatosEnMemoria
{
    const char* nombre;
    std::vector<const char*> sql;
    bool todasEnMemoria; // every song row walked in memory
};

class CandidatosEnMemoriaTest : public ProgramadorTest,
                                public ::testing::WithParamInterface<CasoCandidatosEnMemoria>
{
};

TEST_P(CandidatosEnMemoriaTest, MismasFilasQueLasTablas)
{
    for (const char* sql : GetParam().sql)
        Sql(sql);
    int enMemoria = 0;
    {
        TProgramadorAutomatico motor(dialogos, Coneccion(), dm, Entorno());
        ASSERT_EQ(motor.Programar2(kDia, kDia), 1);
        enMemoria = motor.FilasConCandidatosEnMemoria();
    }
    const QStringList memoria = FilasCompletas();
    const QString rotacion = Rotacion();
    dialogos.respuestas = {mrYes};
    {
        TProgramadorAutomatico motor(dialogos, Coneccion(), dm, Entorno());
        motor.CandidatosEnMemoria(false);
        ASSERT_EQ(motor.Programar2(kDia, kDia), 1);
        EXPECT_EQ(motor.FilasConCandidatosEnMemoria(), 0);
    }
    EXPECT_TRUE(Errores().isEmpty()) << Errores().join('\n').toStdString();
    EXPECT_EQ(FilasCompletas(), memoria);
    EXPECT_EQ(Rotacion(), rotacion);
    // Six song rows: two of each category.
    if (GetParam().todasEnMemoria)
        EXPECT_EQ(enMemoria, 6);
    else
        EXPECT_LT(enMemoria, 6);
    ComprobarLiberado();
}

INSTANTIATE_TEST_SUITE_P(
    Piezas, CandidatosEnMemoriaTest,
    ::testing::Values(
        CasoCandidatosEnMemoria{"ArtistaProhibido", {}, true},
        CasoCandidatosEnMemoria{
            "CondicionDelEvento",
            {"UPDATE Eventos_Formula SET qryEvento = 'a.Titulo <> ''Roca'' AND a.Duracion > 200' "
             "WHERE pos = 3"},
            true},
        CasoCandidatosEnMemoria{
            "CondicionConUniones",
            {"UPDATE Eventos_Formula SET qryEvento = 'ai.ID_Artista IN (4, 5) AND ac.ID_Categoria "
             "= 2' WHERE pos = 3",
             "UPDATE Eventos_Formula SET qryEvento = 'ID_RolArtista = 1 AND a.Duracion > 100' "
             "WHERE pos = 1"},
            true},
        CasoCandidatosEnMemoria{
            "UnaCancion",
            {"UPDATE Eventos_Formula SET qryEvento = 'a.ID = 104' WHERE pos = 1"},
            true},
        CasoCandidatosEnMemoria{
            "CampoDeAyer",
            {"UPDATE audio SET Idioma = IF(ID IN (102, 103, 104), 'Inglés', 'Español')",
             "INSERT INTO definicion_reglas (id_regla, tipo, CampoParametro1, Parametro1, "
             "quebrantable) VALUES (1, 5, 'Idioma', '0', 0)",
             "INSERT INTO programaciones (fecha, hora, posicion, tabla, id_cancion, Clave, "
             "EsVestidura) VALUES ('2026-03-06', 10, 1, 'audio', 104, 'P104', 0)"},
            true},
        CasoCandidatosEnMemoria{
            "NoXDespuesDeY",
            {"INSERT INTO definicion_reglas (id_regla, tipo, CampoParametro1, Parametro1, "
             "CampoParametro2, Parametro2, quebrantable) VALUES (1, 3, 'Titulo', 'Roca', "
             "'Titulo', 'Mar', 0)"},
            true},
        CasoCandidatosEnMemoria{
            "CodigoSonoro",
            {"INSERT INTO audiocodigossonoros (ID_Audio, ID_CodigoSonoro) VALUES (103, 1), (201, "
             "1)",
             "INSERT INTO definicion_reglas (id_regla, tipo, CampoParametro1, Parametro1, "
             "quebrantable) VALUES (1, 4, 'ID_CodigoSonoro', '1', 1)"},
            true},
        CasoCandidatosEnMemoria{
            "TituloYArtistaDeAyer",
            {"UPDATE audio SET Titulo = 'Luna' WHERE ID = 203",
             "INSERT INTO definicion_reglas (id_regla, tipo, CampoParametro1, Parametro1, "
             "quebrantable) VALUES (1, 5, 'Titulo', '1', 0), (1, 5, 'Rol1', '0', 1)",
             "INSERT INTO programaciones (fecha, hora, posicion, tabla, id_cancion, Clave, "
             "EsVestidura) VALUES ('2026-03-06', 10, 1, 'audio', 103, 'P103', 0), ('2026-03-06', "
             "11, 1, 'Audio', 203, 'R203', 0), ('2026-03-06', 9, 2, 'audio', 102, 'P102', 0), "
             "('2026-03-06', 10, 2, 'audio', 201, 'R201', 1), ('2026-03-06', 12, 1, 'textos', "
             "101, 'P101', 0)"},
            true},
        CasoCandidatosEnMemoria{
            "TituloDeAyerEscritoDeDosManeras",
            {"UPDATE audio SET Titulo = 'LUNA' WHERE ID = 203",
             "INSERT INTO definicion_reglas (id_regla, tipo, CampoParametro1, Parametro1, "
             "quebrantable) VALUES (1, 5, 'Titulo', '2', 0)",
             "INSERT INTO programaciones (fecha, hora, posicion, tabla, id_cancion, Clave, "
             "EsVestidura) VALUES ('2026-03-06', 10, 1, 'audio', 102, 'P102', 0), ('2026-03-06', "
             "11, 1, 'audio', 203, 'R203', 0), ('2026-03-06', 11, 2, 'audio', 201, 'R201', 0)"},
            true},
        CasoCandidatosEnMemoria{
            "CodigoYRitmoDeAyer",
            {"INSERT INTO audiocodigossonoros (ID_Audio, ID_CodigoSonoro) VALUES (104, 2), (202, "
             "2), (202, 3)",
             "UPDATE audio SET ritmo = IF(ID IN (101, 104), 5, 3)",
             "INSERT INTO definicion_reglas (id_regla, tipo, CampoParametro1, Parametro1, "
             "quebrantable) VALUES (1, 5, 'ID_CodigoSonoro', '1', 0), (1, 5, 'Ritmo', '0', 0)",
             "INSERT INTO programaciones (fecha, hora, posicion, tabla, id_cancion, Clave, "
             "EsVestidura) VALUES ('2026-03-06', 10, 1, 'audio', 104, 'P104', 0)"},
            true},
        CasoCandidatosEnMemoria{"CancionPorID",
                                {"INSERT INTO definicion_reglas (id_regla, tipo, CampoParametro1, "
                                 "Parametro1, quebrantable) VALUES (1, 4, 'ID', '103', 0)"},
                                true},
        CasoCandidatosEnMemoria{
            "CondicionConRotacion",
            {"UPDATE Eventos_Formula SET qryEvento = 'a.LastUsed IS NULL' WHERE pos = 1"},
            false}),
    [](const ::testing::TestParamInfo<CasoCandidatosEnMemoria>& i) {
        return std::string(i.param.nombre);
    });

// A condition needs the joined tables when it names them; sub-queries, literals and comments
// don't count.
TEST(CondicionesCandidatos, NecesitaUniones)
{
    const QSet<QString> columnas{
        "ID",           "ID_AUDIO",        "ID_ARTISTA",        "ID_ROLARTISTA",
        "ID_CATEGORIA", "ID_CODIGOSONORO", "USARPARASEPARACION"};
    struct Caso
    {
        const char* w;
        bool necesita;
    } casos[] = {
        {"(ai.ID_Artista IN (3))", true},
        {"(AC . ID_Categoria = 2)", true},
        {"(acs.ID_CodigoSonoro = 1)", true},
        {"(ID_Artista = 3)", true}, // unqualified column of a joined table
        {"(ID = 3)", true},         // ambiguous with the joins: as it was
        {"(NOT a.ID_Audio IN (SELECT ID_Audio FROM AudioArtistas WHERE ID_Artista IN (/* x (1) "
         "*/3)))",
         false},
        {"(a.Titulo IN ('ai.x', 'ID_Artista'))   #regla No ID_Artista ayer", false},
        {"(a.Genero = \"ac.\")\r\n      AND (a.Ritmo >= 3)", false},
        {"(a.ID_Audio = 5)", false},
        {"(a.ID IN (SELECT x.ID_Audio FROM (SELECT ID_Audio FROM AudioArtistas) x)) AND "
         "(ID_Categoria = 1)",
         true},
        {"(maic.x = 1)", false},
        {"(a.ID_Audio IN (SELECT t.ID FROM t WHERE t.y = ai.ID_Artista))", true}, // correlated
        {"", false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ProgSQL::NecesitaUniones(QString::fromUtf8(c.w), columnas), c.necesita) << c.w;
}

// The shuffle table holds what the join over the library counts: songs and songs never used per
// category, in that order; "inteligente" categories take each day's or each cycle's mode.
TEST_F(ProgramadorTest, TablaDeCategoriasBarajadasCuentaComoLaBiblioteca)
{
    Sql("UPDATE categorias SET AutoBarajar = 3 WHERE ID = 2");
    Sql("UPDATE categorias SET AutoBarajar = NULL WHERE ID = 3");
    Sql("INSERT INTO categorias (ID, descripcion, AutoBarajar) VALUES (4, 'Vacía', 1)");
    Sql("INSERT INTO AudioCategorias (ID_Audio, ID_Categoria) VALUES (999, 1), (101, 77), (102, "
        "2)");
    const QString referencia =
        "SELECT GROUP_CONCAT(CONCAT_WS('/', c.ID, c.descripcion, IFNULL(c.Autobarajar, 'N'), "
        "x.PorProgramar, x.Total) ORDER BY x.PorProgramar, x.Total, c.ID SEPARATOR ' ') FROM "
        "(SELECT ac.ID_Categoria AS ID, SUM(IF(a.LastUsed IS NULL,1,0)) AS PorProgramar, COUNT(*) "
        "AS Total FROM AudioCategorias ac INNER JOIN Audio a ON a.ID = ac.ID_Audio GROUP BY "
        "ac.ID_Categoria) x INNER JOIN categorias c ON c.ID = x.ID";
    const QString esperado = Valor(referencia).toString();
    EXPECT_EQ(esperado, "3/Vestidura/N/2/2 1/Pop/0/2/4 2/Rock/3/2/4");
    TProgramadorAutomatico motor(dialogos, Coneccion(), dm, Entorno());
    TEtapasProgramador p(motor);
    dm.CrearTablaNuevaProgramacion(Coneccion(), kDia);
    ASSERT_NO_THROW(p.GenerarEsquema(kDia));
    auto tabla = [&] {
        p.CrearTablaCategoriasBarajadas(kDia);
        auto q = dm.AbrirQry("SELECT GROUP_CONCAT(CONCAT_WS('/', ID, descripcion, "
                             "IFNULL(Autobarajar, 'N'), PorProgramar, Total) ORDER BY "
                             "PorProgramar, Total, ID SEPARATOR ' ') FROM tmpCategoriasBarajadas",
                             Coneccion());
        return q->Value(0).toString();
    };
    // The day asks Rock for two songs, fewer than it holds: it shuffles each cycle (2).
    EXPECT_EQ(tabla(), "3/Vestidura/N/2/2 1/Pop/0/2/4 2/Rock/2/2/4");
    // As many as it holds: each day (1).
    Sql("DELETE FROM AudioCategorias WHERE ID_Categoria = 2 AND ID_Audio IN (102, 203)");
    p.LeerCancionesYArtistas();
    EXPECT_EQ(tabla(), "2/Rock/1/2/2 3/Vestidura/N/2/2 1/Pop/0/2/4");
    p.BorrarTablaCategoriasBarajadas();
    dm.BorrarTablaNuevaProgramacion(Coneccion(), kDia);
}

// Without a callback of its own, the engine writes its activity to the data module's log.
TEST_F(ProgramadorTest, ActividadSinCallbackVaAlRegistroDeActividad)
{
    TContextoTrabajo e = Entorno();
    e.registrarActividad = nullptr;
    TProgramadorAutomatico p(dialogos, Coneccion(), dm, e);
    EXPECT_EQ(p.Programar2(kDia, kDia), 1);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ActivityLog WHERE Accion = 'Programar fecha: "
                    "2026-03-07' AND Usuario = 'Ana' AND Objeto = 'Programaciones'")
                  .toInt(),
              1);
    ComprobarLiberado();
}

// ---- Two computers starting the same day at the same instant ---------------------------------
// Each computer is a process of its own (this test program, run as a child), with its own
// connection and identity. Per round both are released at once; the one that gets the day stops
// at its first step until the other has answered, so the two runs always overlap.

namespace {
const char* const kPrefijoHijo = "@@ ";

void Responder(const QString& linea)
{
    std::cout << kPrefijoHijo << linea.toStdString() << std::endl;
}

// The child's dialogs: what the engine shows joins its answer line; a question is answered No.
class TDialogosHijo : public TDialogosSinVentanas
{
public:
    explicit TDialogosHijo(QStringList& mostrados)
        : m_mostrados(mostrados)
    {}
    int Mensaje(const QString& texto, TTipoMensaje tipo, TBotonesMensaje botones,
                const QString&) override
    {
        m_mostrados << (tipo == TTipoMensaje::Confirmacion ? QStringLiteral("pregunta: ") + texto
                                                           : texto);
        return BotonQueNoCambiaNada(botones);
    }

private:
    QStringList& m_mostrados;
};
} // namespace

// The child: schedules each day it is told on the database of ZEL_HIJO_BD as user ZEL_HIJO_USUARIO,
// stopping (until told to go on) at the first step whose label starts with ZEL_HIJO_ETAPA and
// whose position is at least ZEL_HIJO_POSICION.
TEST(ProgramadorHijo, DISABLED_ProgramaLosDiasQueLeDicen)
{
    const QString bd = qEnvironmentVariable("ZEL_HIJO_BD");
    if (bd.isEmpty())
        GTEST_SKIP() << "solo como proceso hijo";
    const int usuario = qEnvironmentVariableIntValue("ZEL_HIJO_USUARIO");
    TZConnection c;
    PrepararConeccionPrueba(c, bd);
    c.Connect();
    TdmZEL dm;
    std::string orden;
    while (std::getline(std::cin, orden) && orden.rfind("go ", 0) == 0) {
        const QDate dia = QDate::fromString(QString::fromStdString(orden.substr(3)), Qt::ISODate);
        QStringList errores;
        TContextoTrabajo e;
        e.identidad = {usuario, usuario == 1 ? QStringLiteral("Ana") : QStringLiteral("Beto"),
                       QStringLiteral("10.0.0.%1").arg(usuario)};
        e.reloj = [] { return kReloj; };
        e.aleatorio = [](int) { return 0; };
        e.registrarActividad = [](const QString&, const QString&, qint64) {};
        TDialogosHijo dialogos(errores);
        bool detenido = false;
        const QString etapa = qEnvironmentVariable("ZEL_HIJO_ETAPA");
        const int posicion = qEnvironmentVariableIntValue("ZEL_HIJO_POSICION");
        e.progreso = ProgresoEnMemoria([&](const TEstadoNivelTrabajo& n) {
            if (detenido || !n.texto.startsWith(etapa) || n.posicion < posicion)
                return;
            detenido = true;
            Responder(QStringLiteral("tengo"));
            std::string sigue;
            std::getline(std::cin, sigue);
        });
        int guardadas = 0;
        try {
            TProgramadorAutomatico p(dialogos, &c, dm, e);
            guardadas = p.Programar2(dia, dia);
        } catch (const std::exception& x) {
            errores << QStringLiteral("excepción: ") + QString::fromUtf8(x.what());
        }
        Responder(QStringLiteral("hecho %1|").arg(guardadas) + errores.join(QStringLiteral(" / ")));
    }
}

TEST_F(ProgramadorTest, DosComputadorasElMismoDiaAlMismoInstante)
{
    struct THijo
    {
        QProcess proceso;
        QString respuesta;
        QString Leer(const QDeadlineTimer& plazo)
        {
            for (;;) {
                while (proceso.canReadLine()) {
                    const QString l = QString::fromUtf8(proceso.readLine()).trimmed();
                    if (l.startsWith(QLatin1String(kPrefijoHijo)))
                        return l.mid(3);
                }
                if (plazo.hasExpired() || proceso.state() == QProcess::NotRunning)
                    return QStringLiteral("sin respuesta: ") +
                           QString::fromUtf8(proceso.readAllStandardError()).right(500);
                proceso.waitForReadyRead(int(std::max<qint64>(1, plazo.remainingTime())));
            }
        }
        void Decir(const QString& linea)
        {
            proceso.write((linea + QLatin1Char('\n')).toUtf8());
            proceso.waitForBytesWritten(5000);
        }
    } hijos[2];
    for (int i = 0; i < 2; ++i) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ZEL_HIJO_BD", NombreBD());
        env.insert("ZEL_HIJO_USUARIO", QString::number(i + 1));
        hijos[i].proceso.setProcessEnvironment(env);
        hijos[i].proceso.start(
            QCoreApplication::applicationFilePath(),
            {"--gtest_also_run_disabled_tests",
             "--gtest_filter=ProgramadorHijo.DISABLED_ProgramaLosDiasQueLeDicen"});
        ASSERT_TRUE(hijos[i].proceso.waitForStarted(10000));
    }
    const QStringList nombres = {"Ana desde 10.0.0.1", "Beto desde 10.0.0.2"};
    const int rondas = 8;
    for (int r = 0; r < rondas; ++r) {
        const QDate dia = kDia.addDays(7 * r); // every round a Saturday of its own
        SCOPED_TRACE(dia.toString(Qt::ISODate).toStdString());
        for (THijo& h : hijos)
            h.Decir("go " + dia.toString(Qt::ISODate));
        const QDeadlineTimer plazo(30000);
        for (THijo& h : hijos)
            h.respuesta = h.Leer(plazo);
        for (THijo& h : hijos)
            if (h.respuesta == "tengo") {
                h.Decir("sigue");
                h.respuesta = h.Leer(plazo);
            }
        QStringList respuestas{hijos[0].respuesta, hijos[1].respuesta};
        respuestas.sort();
        ASSERT_EQ(respuestas.size(), 2);
        // Exactly one saved day and one clear refusal naming the holder.
        const QString ganador = respuestas[1] == "hecho 1|"
                                    ? (hijos[0].respuesta == "hecho 1|" ? nombres[0] : nombres[1])
                                    : QString();
        EXPECT_EQ(respuestas[1], "hecho 1|") << respuestas.join(" || ").toStdString();
        EXPECT_EQ(respuestas[0], "hecho 0|No es posible programar la fecha " +
                                     dia.toString("dd/MM/yyyy") +
                                     " porque está siendo programada por el usuario " + ganador)
            << respuestas.join(" || ").toStdString();
        EXPECT_EQ(
            Valor("SELECT COUNT(*) FROM programaciones WHERE fecha = " + FechaSQL(dia)).toInt(),
            kDiaEsperado.size());
        if (HasFailure())
            break;
    }
    for (THijo& h : hijos) {
        h.Decir("fin");
        h.proceso.closeWriteChannel();
        if (!h.proceso.waitForFinished(10000))
            h.proceso.kill();
    }
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM ProcesosBloqueados").toInt(), 0);
    ComprobarLiberado();
}

// ---- A run that saves no day leaves the rotation as it found it -----------------------------

class ProgramadorInterrumpidoTest : public ProgramadorTest
{
protected:
    void SetUp() override
    {
        ProgramadorTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // Pop is shuffled at the start of each day: the run changes rotation before its picks.
        Sql("UPDATE categorias SET AutoBarajar = 1 WHERE ID = 1");
        Sql("CREATE TABLE inicio AS SELECT ID, lastused, edad FROM audio");
        sesion = OtraConeccionPrueba(NombreBD());
        ASSERT_EQ(Programar(sesion.get()), 1);
        filasLimpias = Filas(kDia);
        rotacionLimpia = Rotacion();
        Reiniciar();
        rotacionInicial = Rotacion();
        ASSERT_NE(rotacionInicial, rotacionLimpia);
    }
    void TearDown() override
    {
        sesion.reset();
        ProgramadorTest::TearDown();
    }

    int Programar(TZConnection* c, const std::function<void(const QString&, int)>& alAvanzar = {},
                  const std::atomic_bool* cancelar = nullptr)
    {
        TContextoTrabajo e = Entorno();
        if (alAvanzar)
            e.progreso = ProgresoEnMemoria([&](const TEstadoNivelTrabajo& n) {
                alAvanzar(n.texto, n.posicion);
                if (cancelar && *cancelar)
                    e.cancelacion.Cancelar();
            });
        TProgramadorAutomatico p(dialogos, c, dm, e);
        return p.Programar2(kDia, kDia);
    }

    // The library as it was before any run, and no day.
    void Reiniciar()
    {
        Sql("UPDATE audio a INNER JOIN inicio i ON i.ID = a.ID SET a.lastused = i.lastused, "
            "a.edad = i.edad");
        Sql("DELETE FROM programaciones");
        Sql("DELETE FROM ProgramacionesPorAudio");
    }

    int Notas() { return Valor("SELECT COUNT(*) FROM RotacionPendiente").toInt(); }

    // The same run again, on a live session, gives what a clean run gives.
    void ComprobarRepeticionLimpia()
    {
        dialogos.mensajes.clear();
        EXPECT_EQ(Programar(sesion.get()), 1);
        EXPECT_TRUE(Errores().isEmpty()) << Errores().join('\n').toStdString();
        EXPECT_EQ(Filas(kDia), filasLimpias);
        EXPECT_EQ(Rotacion(), rotacionLimpia);
        EXPECT_EQ(Notas(), 0);
    }

    // Waits (up to 10 s, on the server) until no run holds the day.
    void EsperarDiaLibre()
    {
        EXPECT_EQ(Valor("SELECT GET_LOCK(" + CandadoDeDiaSQL(kDia) + ", 10)").toInt(), 1);
        Sql("DO RELEASE_LOCK(" + CandadoDeDiaSQL(kDia) + ")");
    }

    std::unique_ptr<TZConnection> sesion;
    QStringList filasLimpias;
    QString rotacionLimpia, rotacionInicial;
};

// "Cancelar" at any stage, "Guardando" included: no day, and the library as it was.
TEST_F(ProgramadorInterrumpidoTest, CancelarEnCadaEtapa)
{
    struct Caso
    {
        const char* etapa;
        int posicion;
    };
    const Caso casos[] = {
        {"", 0},
        {"Esquematizando: ", 0},
        {"Barajando", 1},
        {"Programando: ", 2},
        {"Programando: ", 5},
        {"Guardando: ", 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.etapa) + std::to_string(c.posicion));
        Reiniciar();
        std::atomic_bool cancelar{false};
        bool visto = false;
        EXPECT_EQ(Programar(
                      sesion.get(),
                      [&](const QString& etiqueta, int posicion) {
                          const bool etapa = c.etapa[0]
                                                 ? etiqueta.startsWith(QLatin1String(c.etapa))
                                                 : etiqueta.isEmpty();
                          if (!visto && etapa && posicion >= c.posicion) {
                              visto = true;
                              cancelar = true;
                          }
                      },
                      &cancelar),
                  0);
        EXPECT_TRUE(visto);
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM programaciones").toInt(), 0);
        EXPECT_EQ(Rotacion(), rotacionInicial);
        EXPECT_EQ(Notas(), 0);
        ComprobarRepeticionLimpia();
    }
    ComprobarLiberado();
}

// The run's connection is cut half-way (the server drops it): the run fails, its notes stay on
// the server, and the next run of the day or the next start puts the rotation back.
TEST_F(ProgramadorInterrumpidoTest, ConexionCortadaALaMitad)
{
    for (const bool alIniciar : {false, true}) {
        SCOPED_TRACE(alIniciar ? "al iniciar" : "en la siguiente programación");
        Reiniciar();
        auto cortada = OtraConeccionPrueba(NombreBD());
        const int id =
            ObtenerEnteroSQL(cortada.get(), "SELECT CONNECTION_ID() AS ID", QStringLiteral("ID"));
        bool cortado = false;
        EXPECT_ANY_THROW(Programar(cortada.get(), [&](const QString& etiqueta, int posicion) {
            if (!cortado && etiqueta.startsWith("Programando: ") && posicion >= 3) {
                cortado = true;
                Sql(QStringLiteral("KILL CONNECTION %1").arg(id));
            }
        }));
        ASSERT_TRUE(cortado);
        EXPECT_GT(Notas(), 0);
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM programaciones").toInt(), 0);
        EsperarDiaLibre();
        Sql("DELETE FROM ProcesosBloqueados"); // what the next login does
        if (alIniciar) {
            TDiarioRotacion::RestaurarInterrumpidas(dm, sesion.get());
            EXPECT_EQ(Rotacion(), rotacionInicial);
            EXPECT_EQ(Notas(), 0);
        }
        ComprobarRepeticionLimpia();
    }
    ComprobarLiberado();
}

// The program is killed half-way through a day (a process of its own, ended by SIGKILL): the
// next run gives the same day as a clean run.
TEST_F(ProgramadorInterrumpidoTest, ProgramaTerminadoALaMitad)
{
    Reiniciar();
    QProcess hijo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZEL_HIJO_BD", NombreBD());
    env.insert("ZEL_HIJO_USUARIO", "1");
    env.insert("ZEL_HIJO_ETAPA", "Programando: ");
    env.insert("ZEL_HIJO_POSICION", "3");
    hijo.setProcessEnvironment(env);
    hijo.start(QCoreApplication::applicationFilePath(),
               {"--gtest_also_run_disabled_tests",
                "--gtest_filter=ProgramadorHijo.DISABLED_ProgramaLosDiasQueLeDicen"});
    ASSERT_TRUE(hijo.waitForStarted(10000));
    hijo.write(("go " + kDia.toString(Qt::ISODate) + "\n").toUtf8());
    const QDeadlineTimer plazo(30000);
    QString linea;
    while (!linea.startsWith(QLatin1String(kPrefijoHijo)) && !plazo.hasExpired() &&
           hijo.state() == QProcess::Running) {
        if (hijo.canReadLine())
            linea = QString::fromUtf8(hijo.readLine()).trimmed();
        else
            hijo.waitForReadyRead(int(std::max<qint64>(1, plazo.remainingTime())));
    }
    ASSERT_EQ(linea, QStringLiteral("@@ tengo")) << hijo.readAllStandardError().toStdString();
    EXPECT_NE(Rotacion(), rotacionInicial); // picks made and not undone
    hijo.kill();
    ASSERT_TRUE(hijo.waitForFinished(10000));
    EsperarDiaLibre();
    Sql("DELETE FROM ProcesosBloqueados"); // what the next login does
    EXPECT_GT(Notas(), 0);
    ComprobarRepeticionLimpia();
    ComprobarLiberado();
}

// The notes put back only what still holds the run's values; a confirmed day keeps its rotation;
// without a run nothing is noted.
TEST_F(ProgramadorTest, DiarioDeRotacionDevuelveSoloLoQueNadieMasCambio)
{
    const QString antes = Rotacion();
    const auto cambiar = [&](int id, const char* lastUsed, int edad) {
        EjecutarSQL(Coneccion(), TDiarioRotacion::SentenciaDeRotacion(
                                     Coneccion(), "Audio", QString("'%1'").arg(lastUsed),
                                     QString::number(edad), QString("t.ID = %1").arg(id)));
    };
    cambiar(101, "2026-03-01 08:00:00", 50); // no run: not noted
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM RotacionPendiente").toInt(), 0);
    Sql("UPDATE audio SET lastused = NULL, edad = 3 WHERE ID = 101");
    {
        TDiarioRotacion diario(dm, Coneccion(), kDia);
        cambiar(104, "2026-03-01 07:00:00", 40); // before Abrir: not noted, not put back
        diario.Abrir();
        cambiar(101, "2026-03-01 08:00:00", 50);
        cambiar(102, "2026-03-01 08:03:00", 51);
        cambiar(101, "2026-03-01 09:00:00", 52); // picked twice: the value found counts
        EXPECT_EQ(Valor("SELECT COUNT(*) FROM RotacionPendiente WHERE Cambiado = 1").toInt(), 2);
        // Another computer's run changes 102 meanwhile: that stays.
        Sql("UPDATE audio SET lastused = '2026-03-02 10:00:00', edad = 70 WHERE ID = 102");
    }
    EXPECT_EQ(
        Valor("SELECT CONCAT(IFNULL(lastused,'-'),':',edad) FROM audio WHERE ID = 101").toString(),
        "-:3");
    EXPECT_EQ(
        Valor("SELECT CONCAT(IFNULL(lastused,'-'),':',edad) FROM audio WHERE ID = 102").toString(),
        "2026-03-02 10:00:00:70");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM RotacionPendiente").toInt(), 0);

    EXPECT_EQ(
        Valor("SELECT CONCAT(IFNULL(lastused,'-'),':',edad) FROM audio WHERE ID = 104").toString(),
        "2026-03-01 07:00:00:40");
    Sql("UPDATE audio SET lastused = '2026-01-01 00:00:00', edad = 1 WHERE ID = 102");
    Sql("UPDATE audio SET lastused = '2026-01-02 00:00:00', edad = 0 WHERE ID = 104");
    EXPECT_EQ(Rotacion(), antes);
    {
        TDiarioRotacion diario(dm, Coneccion(), kDia);
        diario.Abrir();
        cambiar(103, "2026-03-01 08:00:00", 50);
        diario.Confirmar();
    }
    EXPECT_EQ(
        Valor("SELECT CONCAT(IFNULL(lastused,'-'),':',edad) FROM audio WHERE ID = 103").toString(),
        "2026-03-01 08:00:00:50");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM RotacionPendiente").toInt(), 0);
}

// Two runs never share a work table: a day whose work table another run holds (here under the
// same identity, which the process lock lets through) is refused.
TEST_F(ProgramadorTest, TablaDeTrabajoEnUsoSeRechaza)
{
    ASSERT_EQ(Valor("SELECT GET_LOCK(" + CandadoDeDiaSQL(kDia) + ", 0)").toInt(), 1);
    EXPECT_EQ(Programar(kDia, kDia), 0);
    EXPECT_EQ(Errores(),
              QStringList{"No es posible programar la fecha 07/03/2026 porque está siendo "
                          "programada por el usuario Ana desde 10.0.0.1"});
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM programaciones").toInt(), 0);
    Sql("DO RELEASE_LOCK(" + CandadoDeDiaSQL(kDia) + ")");
    ComprobarLiberado();
    dialogos.mensajes.clear();
    EXPECT_EQ(Programar(kDia, kDia), 1);
    EXPECT_EQ(Filas(kDia), kDiaEsperado);
}
