/*
 * Checks the generator that fills a copy of the station template with a synthetic library. SetUp
 * copies the template into the database that ZelDbTest provides, and each test then runs a
 * generator built from Pequenos. One test queries the tables and columns the engine reads. Another
 * compares MD5 digests of libraries built in separate databases, to show that the seed alone
 * decides the content. A third checks that a database already holding a library is refused.
 */
#include "GeneradorDatosProgramacion.h"
#include "ZelTestDb.h"
#include "ZelTestEstacion.h"
#include "tsmExcepciones.h"

#include <QSqlQuery>

using namespace DatosProgramacion;

namespace {

// A small run with 400 songs and 120 artists over 30 days from a fixed start; only the seed varies
// between calls.
TParametrosDatosProgramacion Pequenos(quint32 semilla)
{
    TParametrosDatosProgramacion p;
    p.canciones = 400;
    p.artistas = 120;
    p.semilla = semilla;
    p.inicio = QDate(2027, 3, 1);
    p.dias = 30;
    return p;
}

// GROUP_CONCAT output is cut off at group_concat_max_len, and raising that limit keeps the digest
// over whole tables. The setting is per session, so it must run on the same connection as the
// digest query.
const char* kLargo = "SET SESSION group_concat_max_len = 100000000";
// A digest of the generated library (the timestamps left out).
const char* kHuella =
    "SELECT MD5(CONCAT("
    "(SELECT "
    "GROUP_CONCAT(CONCAT_WS('|',ID,Clave,Titulo,InterpreteAMostrar,Duracion,IFNULL(lastused,'-'),"
    "edad,Idioma,IFNULL(VigenciaInicio,'-'),ProgramarLun07) ORDER BY ID) FROM audio),"
    "(SELECT GROUP_CONCAT(CONCAT_WS('|',ID_Audio,ID_Artista,ID_RolArtista) ORDER BY ID) FROM "
    "AudioArtistas),"
    "(SELECT GROUP_CONCAT(CONCAT_WS('|',ID_Audio,ID_Categoria) ORDER BY ID) FROM AudioCategorias),"
    "(SELECT GROUP_CONCAT(CONCAT_WS('|',ID_Paquete,ID_Audio) ORDER BY ID) FROM PaquetesAudio)))";

} // namespace

class GeneradorDatosProgramacionTest : public ZelDbTest
{
protected:
    void SetUp() override
    {
        ZelDbTest::SetUp();
        // When the base fixture skipped or failed there is no usable database, so the template is
        // not copied.
        if (IsSkipped() || HasFailure())
            return;
        CopiarPlantillaEstacion(NombreBD());
    }

    // The digest of a library generated with `semilla` in another scratch database.
    QString HuellaEnOtraBD(const QString& sufijo, quint32 semilla)
    {
        const QString bd = CrearOtraBD(sufijo);
        CopiarPlantillaEstacion(bd);
        QSqlDatabase db = AbrirConexionPrueba(QStringLiteral("generador_") + sufijo, bd);
        TGeneradorDatosProgramacion(db, Pequenos(semilla)).Generar();
        QSqlQuery q(db);
        q.exec(QLatin1String(kLargo));
        // A failed query gives a fixed text that is not a hex digest, so it can never equal a real
        // digest.
        if (!q.exec(QLatin1String(kHuella)) || !q.next())
            return QStringLiteral("(sin huella)");
        return q.value(0).toString();
    }
};

TEST_F(GeneradorDatosProgramacionTest, CubreLoQueElMotorLee)
{
    const TResumenDatosProgramacion r = TGeneradorDatosProgramacion(Db(), Pequenos(7)).Generar();

    EXPECT_EQ(r.canciones, 400);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM audio").toInt(), 400);
    EXPECT_GT(r.archivos, r.canciones); // some songs have a second file
    EXPECT_GT(
        Valor("SELECT COUNT(*) FROM AudioArtistas WHERE ID_RolArtista = 1 AND Orden = 2").toInt(),
        0);
    // Categories: every shuffle mode, grouping, imaging, packages.
    EXPECT_EQ(Valor("SELECT COUNT(DISTINCT AutoBarajar) FROM categorias").toInt(), 4);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM categorias WHERE AgruparInterpretes = 1").toInt(), 1);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM categorias WHERE EsVestidura = 1").toInt(), 1);
    EXPECT_GT(r.paquetes, 0);
    // Counts package songs that have any category other than 9; zero means packages hold only
    // category 9 songs.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM PaquetesAudio pa INNER JOIN AudioCategorias ac ON "
                    "ac.ID_Audio = pa.ID_Audio WHERE ac.ID_Categoria <> 9")
                  .toInt(),
              0);
    // Restricted songs.
    EXPECT_GT(r.cancionesConHorario, 0);
    // Rock barred on weekday mornings only; the night category allowed only at night.
    EXPECT_GT(
        Valor("SELECT COUNT(*) FROM audio a INNER JOIN AudioCategorias ac ON ac.ID_Audio = a.ID "
              "WHERE ac.ID_Categoria = 7 AND ProgramarLun07 = 0 AND ProgramarSab07 = 1 "
              "AND ProgramarLun10 = 1")
            .toInt(),
        0);
    EXPECT_EQ(
        Valor("SELECT COUNT(*) FROM audio a INNER JOIN AudioCategorias ac ON ac.ID_Audio = a.ID "
              "WHERE ac.ID_Categoria = 12 AND (ProgramarMie12 = 1 OR ProgramarMie23 = 0)")
            .toInt(),
        0);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM audio WHERE VigenciaInicio IS NOT NULL").toInt(),
              r.cancionesConVigencia);
    EXPECT_GT(r.cancionesConVigencia, 0);
    // Formulas: 24 of 14 events, with a text, a command and a previous-performer event each.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM Formulas").toInt(), NumFormulas);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM Eventos_Formula").toInt(),
              NumFormulas * EventosPorFormula);
    for (const char* tabla : {"textos", "comandos", "=InterpreteAnterior"})
        EXPECT_EQ(
            Valor(QStringLiteral(
                      "SELECT COUNT(DISTINCT id_formula) FROM Eventos_Formula WHERE tabla = '%1'")
                      .arg(QLatin1String(tabla)))
                .toInt(),
            NumFormulas)
            << tabla;
    // Every text event must point, through a qryEvento of the form 't.id = N', at an existing
    // textos row; the LEFT JOIN counts the ones that do not.
    EXPECT_EQ(
        Valor("SELECT COUNT(*) FROM Eventos_Formula e LEFT JOIN textos t ON "
              "e.qryEvento = CONCAT('t.id = ', t.ID) WHERE e.tabla = 'textos' AND t.ID IS NULL")
            .toInt(),
        0);
    // Assignments.
    EXPECT_EQ(
        Valor("SELECT COUNT(*) FROM asignacion WHERE Tipo = 0 AND id_formula BETWEEN 1 AND 24")
            .toInt(),
        168);
    EXPECT_EQ(Valor("SELECT COUNT(DISTINCT Dia, Hora) FROM asignacion").toInt(), 168);
    // The special date and the yearly day must each get 24 assignments.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM AsignacionesEspeciales WHERE Fecha = '%1'")
                        .arg(r.fechaEspecial.toString(Qt::ISODate)))
                  .toInt(),
              24);
    EXPECT_EQ(
        Valor(QStringLiteral("SELECT COUNT(*) FROM AsignacionesAnuales WHERE Mes = %1 AND Dia = %2")
                  .arg(r.fechaAnual.month())
                  .arg(r.fechaAnual.day()))
            .toInt(),
        24);
    // Rules: every type, attached to the formulas.
    EXPECT_EQ(
        Valor("SELECT COUNT(DISTINCT tipo) FROM definicion_reglas WHERE id_regla = 1").toInt(), 5);
    EXPECT_EQ(
        Valor("SELECT COUNT(*) FROM Formulas f INNER JOIN reglas r ON r.ID = f.id_regla").toInt(),
        NumFormulas);
    // 5400 s is 1 h 30 min.
    EXPECT_EQ(Valor("SELECT TIME_TO_SEC(TiempoSeparacionArtista) FROM configuracion").toInt(),
              5400);
}

TEST_F(GeneradorDatosProgramacionTest, LaMismaSemillaDaLosMismosDatos)
{
    TGeneradorDatosProgramacion(Db(), Pequenos(11)).Generar();
    Sql(QLatin1String(kLargo));
    const QString primera = Valor(kHuella).toString();

    // The same seed in a fresh database must give the same digest, and seed 12 must give a
    // different one.
    EXPECT_EQ(HuellaEnOtraBD(QStringLiteral("b"), 11), primera);
    EXPECT_NE(HuellaEnOtraBD(QStringLiteral("c"), 12), primera);
}

TEST_F(GeneradorDatosProgramacionTest, UnaBaseConBibliotecaSeRechaza)
{
    TGeneradorDatosProgramacion(Db(), Pequenos(3)).Generar();
    // Generating again into a database that already holds the library raises EDatabaseError.
    EXPECT_THROW(TGeneradorDatosProgramacion(Db(), Pequenos(3)).Generar(), EDatabaseError);
}
