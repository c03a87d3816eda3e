/*
 * Tests the query browser's logic: how a statement is classified by its first word, how it is
 * saved to a file, the console's texts, and how TConsolaSQL runs, confirms, deletes and adds rows
 * on the chosen connection. Every question and message goes through a TDialogosGuion: `respuestas`
 * are handed out in order, one per question, and each shown message is kept in `mensajes` with its
 * type, text and buttons. The database tests use two databases holding the same table with 4 and 5
 * rows, so a count shows which connection a statement reached.
 */
#include "QryBrowserLogica.h"
#include "TDialogosGuion.h"
#include "TsmDBUtils.h"
#include "ZelTestArchivos.h"
#include "ZelTestDb.h"
#include "ZelTestEnv.h"

#include <gtest/gtest.h>

// ----- Kinds of statement
// --------------------------------------------------------------------------

TEST(ClasificarSentencia, LaPrimeraPalabraDecideEnCualquierCaso)
{
    const struct
    {
        const char* sql;
        TClaseSentencia clase;
    } casos[] = {
        {"SELECT 1", TClaseSentencia::Consulta},
        {" show tables", TClaseSentencia::Consulta},
        {"\r\n\tSeLeCt * FROM audio", TClaseSentencia::Consulta},
        {"(SELECT 1) UNION (SELECT 2)", TClaseSentencia::Consulta},
        {"-- lista\nSELECT 1", TClaseSentencia::Consulta},
        {"/* varias\n lineas */ SHOW DATABASES", TClaseSentencia::Consulta},
        {"# nota\nselect 2", TClaseSentencia::Consulta},
        {"UPDATE audio SET Titulo = 'x'", TClaseSentencia::Modificacion},
        {"delete from audio", TClaseSentencia::Modificacion},
        {"INSERT INTO t VALUES (1)", TClaseSentencia::Modificacion},
        {"DROP TABLE t", TClaseSentencia::Modificacion},
        {"SELECTX 1", TClaseSentencia::Modificacion}, // not the word SELECT
        {"/* SELECT */ DELETE FROM t", TClaseSentencia::Modificacion},
        {"SELEC * FROM t", TClaseSentencia::Modificacion},
        {"", TClaseSentencia::Vacia},
        {"  \r\n ", TClaseSentencia::Vacia},
        {"-- solo un comentario", TClaseSentencia::Vacia},
        {"/* sin cerrar", TClaseSentencia::Vacia},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ClasificarSentencia(QString::fromUtf8(c.sql)), c.clase) << c.sql;
}

TEST(GuardarSentencia, AgregaLaExtensionYReportaLaFalla)
{
    TDialogosGuion dialogos;
    const QString carpeta = CarpetaPruebas();
    // A name without an extension gets .sql ("consulta" is written as consulta.sql); "otra.txt"
    // keeps its own extension.
    ASSERT_TRUE(GuardarSentenciaEnArchivo(dialogos, carpeta + "/consulta", "SELECT 1"));
    EXPECT_EQ(LeerArchivo(carpeta + "/consulta.sql"), QByteArray("SELECT 1"));
    ASSERT_TRUE(GuardarSentenciaEnArchivo(dialogos, carpeta + "/otra.txt", "SELECT 2"));
    EXPECT_EQ(LeerArchivo(carpeta + "/otra.txt"), QByteArray("SELECT 2"));
    // Successful saves show nothing.
    EXPECT_TRUE(dialogos.mensajes.empty());
    // The folder does not exist, so the save fails and returns false.
    EXPECT_FALSE(GuardarSentenciaEnArchivo(dialogos, carpeta + "/no/existe/x", "SELECT 3"));
    ASSERT_EQ(dialogos.mensajes.size(), 1u);
    EXPECT_EQ(dialogos.mensajes[0].tipo, TTipoMensaje::Error);
    // The error names the file with the extension already added: x becomes x.sql.
    EXPECT_TRUE(dialogos.mensajes[0].texto.contains("x.sql"));
}

TEST(TextosConsola, CuentasMensajesYConfirmacion)
{
    // Each case pairs a built text with its exact expected text. Line breaks are \r\n pairs, and
    // the confirmation texts quote the server and the database.
    const struct
    {
        QString obtenido, esperado;
    } casos[] = {
        {TextoRegistrosEncontrados(0), "0 registros encontrados."},
        {TextoRegistrosEncontrados(12), "12 registros encontrados."},
        {TextoRegistrosAfectados(3), "3 registros afectados."},
        {MensajeQueryEjecutado(3), "Query ejecutado, se afectaron 3 registros."},
        {MensajeErrorEjecucion("Tabla desconocida"),
         "Error en la ejecucion del Query:\r\n\r\nTabla desconocida"},
        {TextoConfirmacionSentencia("radio1", "zel_xew"),
         QString::fromUtf8("La sentencia puede modificar registros.\r\n\r\nSe ejecutará en el "
                           "servidor \"radio1\", base de datos \"zel_xew\".\r\n\r\n¿Desea "
                           "ejecutarla?")},
        {TextoConfirmacionBorrado("radio1", "zel_xew"),
         QString::fromUtf8("Se borrará el registro actual de su tabla en el servidor \"radio1\", "
                           "base de datos \"zel_xew\".\r\n\r\n¿Desea borrarlo?")},
        {TextoConfirmacionAgregado("radio1", "zel_xew"),
         QString::fromUtf8("Se agregará un registro con los valores predeterminados de su tabla "
                           "en el servidor \"radio1\", base de datos \"zel_xew\".\r\n\r\n"
                           "¿Desea agregarlo?")},
        {TextoServidor("radio1"), "Servidor: radio1"},
        {TextoBD("zel_xew"), "BD: zel_xew"},
        {CaptionConsola("radio1", "zel_xew"), "Query Browser - radio1 / zel_xew"},
        {NombreTipoCampo(TFieldType::ftString), "String"},
        {NombreTipoCampo(TFieldType::ftInteger), "Integer"},
        {NombreTipoCampo(TFieldType::ftDateTime), "DateTime"},
        {NombreTipoCampo(TFieldType::ftUnknown), "Unknown"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(c.obtenido, c.esperado);
}

// ----- Running statements on the chosen connection
// ------------------------------------------------

namespace {
// The program's database gets musica with IDs 1–4, and a second database gets the same table with
// IDs 1–5. `otra` is a second connection, named conOtra, to that second database; it is connected
// in SetUp.
class ConsolaSQLTest : public ZelDbTest
{
protected:
    void SetUp() override
    {
        ZelDbTest::SetUp();
        // The program's database and another one with the same table: the console must use the
        // one chosen.
        Sql("CREATE TABLE musica (ID INT PRIMARY KEY, Titulo VARCHAR(40))");
        Sql("INSERT INTO musica VALUES (1, 'a'), (2, 'b'), (3, 'c'), (4, 'd')");
        otraBD = CrearOtraBD(QStringLiteral("otra"));
        Sql(QStringLiteral("CREATE TABLE %1.musica (ID INT PRIMARY KEY, Titulo VARCHAR(40))")
                .arg(otraBD));
        Sql(QStringLiteral("INSERT INTO %1.musica VALUES (1, 'a'), (2, 'b'), (3, 'c'), (4, 'd'), "
                           "(5, 'e')")
                .arg(otraBD));
        otra = std::make_unique<TZConnection>();
        otra->setObjectName(QStringLiteral("conOtra"));
        PrepararConeccionPrueba(*otra, otraBD);
        otra->Connect();
    }
    void TearDown() override
    {
        // The second connection is destroyed before the base class tears down its own setup.
        otra.reset();
        ZelDbTest::TearDown();
    }
    QString otraBD;
    std::unique_ptr<TZConnection> otra;
};
} // namespace

TEST_F(ConsolaSQLTest, SelectEnLaConeccionElegida)
{
    TDialogosGuion dialogos;
    TConsolaSQL consola(dialogos);
    // BD() and Servidor() are read from the connection given here, not from the program's.
    consola.SetConeccion(otra.get());
    EXPECT_EQ(consola.BD(), otraBD);
    EXPECT_EQ(consola.Servidor(), ServidorPrueba().host);
    const TResultadoConsola r = consola.Ejecutar(QStringLiteral(" select * from musica"));
    EXPECT_EQ(r.Clase, TClaseSentencia::Consulta);
    EXPECT_TRUE(r.Ejecutado);
    // Five rows can only come from the other database, which proves the statement ran on `otra`.
    EXPECT_EQ(r.Registros, 5);
    EXPECT_EQ(r.TextoRegistros, QStringLiteral("5 registros encontrados."));
    ASSERT_TRUE(consola.Query()->Active());
    EXPECT_EQ(consola.Query()->FieldCount(), 2);
    EXPECT_TRUE(dialogos.mensajes.empty());

    // Choosing the program's connection reopens the result there.
    consola.SetConeccion(Coneccion());
    ASSERT_TRUE(consola.Query()->Active());
    EXPECT_EQ(consola.Query()->RecordCount(), 4);
}

TEST_F(ConsolaSQLTest, UpdateConfirmadoNombrandoServidorYBaseCorreEnLaElegida)
{
    TDialogosGuion dialogos;
    // A single Yes answers the one confirmation that a modification asks for.
    dialogos.respuestas = {mrYes};
    TConsolaSQL consola(dialogos);
    consola.SetConeccion(otra.get());
    const TResultadoConsola r =
        consola.Ejecutar(QStringLiteral("UPDATE musica SET Titulo = 'z' WHERE ID <= 3"));
    EXPECT_EQ(r.Clase, TClaseSentencia::Modificacion);
    EXPECT_TRUE(r.Ejecutado);
    EXPECT_EQ(r.Registros, 3);
    EXPECT_EQ(r.TextoRegistros, QStringLiteral("3 registros afectados."));
    // The first message is the Yes/No question naming server and database; the second is the
    // information with the affected count.
    ASSERT_EQ(dialogos.mensajes.size(), 2u);
    EXPECT_EQ(dialogos.mensajes[0].texto,
              TextoConfirmacionSentencia(ServidorPrueba().host, otraBD));
    EXPECT_EQ(dialogos.mensajes[0].botones, mbYesNo);
    EXPECT_EQ(dialogos.mensajes[1].tipo, TTipoMensaje::Informacion);
    EXPECT_EQ(dialogos.mensajes[1].texto,
              QStringLiteral("Query ejecutado, se afectaron 3 registros."));
    // Three rows changed in the other database and none in the program's, so the UPDATE ran only
    // where it was sent.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM %1.musica WHERE Titulo = 'z'").arg(otraBD))
                  .toInt(),
              3);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM musica WHERE Titulo = 'z'").toInt(), 0);
}

TEST_F(ConsolaSQLTest, UpdateRechazadoNoCambiaNada)
{
    TDialogosGuion dialogos;
    dialogos.respuestas = {mrNo};
    TConsolaSQL consola(dialogos);
    consola.SetConeccion(Coneccion());
    // The answer is No, so the result is marked Cancelado, nothing is executed and the count text
    // stays empty.
    const TResultadoConsola r = consola.Ejecutar(QStringLiteral("DELETE FROM musica"));
    EXPECT_TRUE(r.Cancelado);
    EXPECT_FALSE(r.Ejecutado);
    EXPECT_EQ(r.TextoRegistros, QString());
    // Only the question was shown; the table still has its 4 rows.
    EXPECT_EQ(dialogos.mensajes.size(), 1u);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM musica").toInt(), 4);
}

TEST_F(ConsolaSQLTest, SentenciaInvalidaMuestraElErrorDelServidor)
{
    TDialogosGuion dialogos;
    dialogos.respuestas = {mrYes};
    TConsolaSQL consola(dialogos);
    consola.SetConeccion(otra.get());
    // Column Nada does not exist. The statement is still confirmed first, then the server's error,
    // which names the column, is shown inside MensajeErrorEjecucion.
    const TResultadoConsola r = consola.Ejecutar(QStringLiteral("UPDATE musica SET Nada = 1"));
    EXPECT_FALSE(r.Ejecutado);
    EXPECT_TRUE(r.Error.contains(QStringLiteral("Nada"))) << r.Error.toStdString();
    EXPECT_EQ(r.TextoRegistros, QString());
    ASSERT_EQ(dialogos.mensajes.size(), 2u);
    EXPECT_EQ(dialogos.mensajes[1].tipo, TTipoMensaje::Error);
    EXPECT_EQ(dialogos.mensajes[1].texto, MensajeErrorEjecucion(r.Error));

    // A query that fails shows the server's message alone.
    const TResultadoConsola s = consola.Ejecutar(QStringLiteral("SELECT * FROM no_existe"));
    EXPECT_FALSE(s.Ejecutado);
    EXPECT_FALSE(consola.Query()->Active());
    ASSERT_EQ(dialogos.mensajes.size(), 3u);
    EXPECT_EQ(dialogos.mensajes[2].texto, s.Error);
    EXPECT_TRUE(s.Error.contains(QStringLiteral("no_existe"))) << s.Error.toStdString();
}

TEST_F(ConsolaSQLTest, ConeccionesOfrecidasSinRepetirYSoloConectadas)
{
    TZConnection desconectada;
    desconectada.setObjectName(QStringLiteral("conApagada"));
    // The program's connection is given first, then candidates with repeats, a connection never
    // connected and a nullptr. Only the two distinct connected ones come back, with the program's
    // first.
    const QList<TConeccionConsola> lista = ConeccionesDeConsola(
        Coneccion(), {otra.get(), &desconectada, Coneccion(), otra.get(), nullptr});
    ASSERT_EQ(lista.size(), 2);
    EXPECT_EQ(lista[0].Coneccion, Coneccion());
    EXPECT_EQ(lista[1].Nombre, QStringLiteral("conOtra"));
    EXPECT_EQ(lista[1].Coneccion, otra.get());
}

TEST_F(ConsolaSQLTest, BorrarRegistroPreguntaYBorraEnLaElegida)
{
    TDialogosGuion dialogos;
    TConsolaSQL consola(dialogos);
    consola.SetConeccion(otra.get());
    // With no open result, the call returns false without asking anything, so `respuestas` is
    // still empty here.
    EXPECT_FALSE(consola.BorrarRegistro()); // no result: nothing asked
    consola.Ejecutar(QStringLiteral("SELECT * FROM musica ORDER BY ID"));
    // The cursor is placed on ID 2. The first question is answered No and returns false; the
    // second is answered Yes and deletes.
    consola.Query()->Locate(QStringLiteral("ID"), 2);
    dialogos.respuestas = {mrNo, mrYes};
    EXPECT_FALSE(consola.BorrarRegistro());
    EXPECT_TRUE(consola.BorrarRegistro());
    ASSERT_EQ(dialogos.mensajes.size(), 2u);
    EXPECT_EQ(dialogos.mensajes[1].texto, TextoConfirmacionBorrado(ServidorPrueba().host, otraBD));
    EXPECT_EQ(
        Valor(QStringLiteral("SELECT GROUP_CONCAT(ID ORDER BY ID) FROM %1.musica").arg(otraBD))
            .toString(),
        QStringLiteral("1,3,4,5"));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM musica").toInt(), 4);
}

// A row added by hand goes through the query to its table, asked first on the chosen connection:
// the table's defaults, read back with the ID the table gave it, the cursor on it. A row the
// table refuses is shown and nothing is kept.
TEST_F(ConsolaSQLTest, AgregarRegistroPreguntaYAgregaEnLaElegida)
{
    // The table has an auto-increment key and defaults for both other columns. IDs 7 and 8 are
    // taken, so the next generated ID is 9.
    Sql(QStringLiteral("CREATE TABLE %1.discos (ID INT AUTO_INCREMENT PRIMARY KEY, Titulo "
                       "VARCHAR(40) DEFAULT 'sin título', Copias INT NOT NULL DEFAULT 3)")
            .arg(otraBD));
    Sql(QStringLiteral("INSERT INTO %1.discos (ID, Titulo) VALUES (7, 'z'), (8, 'y')").arg(otraBD));
    TDialogosGuion dialogos;
    TConsolaSQL consola(dialogos);
    consola.SetConeccion(otra.get());
    // As with deleting, there is no result yet, so nothing is asked.
    EXPECT_FALSE(consola.AgregarRegistro()); // no result: nothing asked
    EXPECT_TRUE(dialogos.mensajes.empty());
    consola.Ejecutar(QStringLiteral("SELECT * FROM discos ORDER BY Titulo"));
    dialogos.respuestas = {mrNo, mrYes};
    EXPECT_FALSE(consola.AgregarRegistro());
    // After the refused add, the result still holds only the 2 original rows.
    EXPECT_EQ(consola.Query()->RecordCount(), 2);
    EXPECT_TRUE(consola.AgregarRegistro());
    ASSERT_EQ(dialogos.mensajes.size(), 2u);
    EXPECT_EQ(dialogos.mensajes[1].texto, TextoConfirmacionAgregado(ServidorPrueba().host, otraBD));
    const auto filas = [&] {
        return Valor(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(ID, ':', Titulo, ':', Copias) "
                                    "ORDER BY ID) FROM %1.discos")
                         .arg(otraBD))
            .toString();
    };
    // The added row took only defaults: ID 9, title 'sin título', Copias 3.
    EXPECT_EQ(filas(), QStringLiteral("7:z:3,8:y:3,9:sin título:3"));
    // Read again in the result's order, the cursor on the new row as the table keeps it.
    TTSMZQuery* q = consola.Query();
    EXPECT_EQ(q->RecordCount(), 3);
    EXPECT_EQ(q->FieldByName("ID").AsInteger(), 9);
    EXPECT_EQ(q->FieldByName("Titulo").AsString(), QStringLiteral("sin título"));
    // The result is ordered by Titulo, and 'sin título' sorts before 'y' and 'z', so the new row
    // is at record 1.
    EXPECT_EQ(q->RecNo(), 1);

    // The program's own table has no default for its key: a blank row is refused (the server
    // would have stored the key as 0), shown as the console's error naming the column, and the
    // result stays as it was.
    consola.SetConeccion(Coneccion());
    // `q` is the same object Query() returned before the switch, now reading the program's musica.
    consola.Ejecutar(QStringLiteral("SELECT * FROM musica"));
    dialogos.mensajes.clear();
    dialogos.respuestas = {mrYes};
    // musica's ID has no default, so the blank row is refused after the Yes, and the call returns
    // false.
    EXPECT_FALSE(consola.AgregarRegistro());
    ASSERT_EQ(dialogos.mensajes.size(), 2u);
    EXPECT_EQ(dialogos.mensajes[1].tipo, TTipoMensaje::Error);
    // The error starts with the empty form of the execution error prefix and names the ID column.
    EXPECT_TRUE(dialogos.mensajes[1].texto.startsWith(MensajeErrorEjecucion({})));
    EXPECT_TRUE(dialogos.mensajes[1].texto.contains(QStringLiteral("ID")))
        << dialogos.mensajes[1].texto.toStdString();
    // The query is back in browse mode with its 4 rows, and the table is unchanged.
    EXPECT_EQ(q->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(q->RecordCount(), 4);
    EXPECT_EQ(Valor("SELECT GROUP_CONCAT(ID ORDER BY ID) FROM musica").toString(),
              QStringLiteral("1,2,3,4"));
}

// Rows of a dataset in memory are added without a question (nothing leaves the program) and
// deleted after one naming the dataset.
TEST(RegistrosDeDataset, EnMemoriaSeAgreganYSeBorranConPregunta)
{
    // An in-memory dataset with one string field; its name mdNotas appears in the delete question.
    TMemDataset ds;
    ds.SetName(QStringLiteral("mdNotas"));
    TDefinicionCampo campo;
    campo.Name = QStringLiteral("Nota");
    campo.DataType = TFieldType::ftString;
    ds.AgregarDefinicion(campo);
    TDialogosGuion dialogos;
    // Both calls fail while the dataset is closed, and neither asks anything.
    EXPECT_FALSE(AgregarRegistro(dialogos, ds)); // closed
    EXPECT_FALSE(BorrarRegistroActual(dialogos, ds));
    ds.Open();
    // The dataset is open but empty, so there is no current record to delete and no question.
    EXPECT_FALSE(BorrarRegistroActual(dialogos, ds)); // empty
    // Adds in memory are never confirmed, which is why `mensajes` stays empty after two of them.
    EXPECT_TRUE(AgregarRegistro(dialogos, ds));
    EXPECT_TRUE(AgregarRegistro(dialogos, ds));
    EXPECT_EQ(ds.RecordCount(), 2);
    EXPECT_TRUE(dialogos.mensajes.empty());
    // The first question is answered No and keeps the row; the second is answered Yes and deletes,
    // so 2 rows become 1.
    dialogos.respuestas = {mrNo, mrYes};
    EXPECT_FALSE(BorrarRegistroActual(dialogos, ds));
    EXPECT_TRUE(BorrarRegistroActual(dialogos, ds));
    EXPECT_EQ(ds.RecordCount(), 1);
    ASSERT_EQ(dialogos.mensajes.size(), 2u);
    // The question names the dataset instead of a server and database.
    EXPECT_EQ(dialogos.mensajes[0].texto,
              QString::fromUtf8("Se borrará el registro actual del dataset \"mdNotas\".\r\n\r\n"
                                "¿Desea borrarlo?"));
}
