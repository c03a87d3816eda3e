/*
 * Checks sending songs to the playout computer that KestroPrueba sets up in its own database and
 * shared folder. Enviar fills a TEnvioKestro, calls EnviarArchivoAKestro and splits out the single
 * error the context may hold. The answer to the "replace?" question goes in through respuesta and
 * comes back out, so earlier "to all" choices carry over between sends. The tests cover new files,
 * replaced keys, names already taken, copy and database failures, text-only items and pending
 * deletions. They check the share's files, the audio, Playlist and ManejoArchivosKestro tables,
 * and the questions asked.
 */
#include "BaseVariables.h"
#include "KestroPrueba.h"
#include "KestroUtils.h"
#include "TDialogosGuion.h"
#include "TsmDBUtils.h"
#include "ZelTestArchivos.h"
#include "ZelTestDb.h"
#include "ZelTestEnv.h"
#include "tsmEscrituraSegura.h"
#include "tsmPlatform.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

// A short PCM WAV file (16-bit mono, 8000 Hz).
QByteArray Wav(int muestras, int semilla)
{
    // Builds a 44-byte header and then the samples. Wav(4000, …) gives 8000 data bytes; the RIFF
    // size field is 36 + 8000, and the byte rate is 8000 Hz × 2 bytes = 16000.
    QByteArray datos;
    QDataStream d(&datos, QIODevice::WriteOnly);
    d.setByteOrder(QDataStream::LittleEndian);
    const quint32 bytes = quint32(muestras) * 2;
    d.writeRawData("RIFF", 4);
    d << quint32(36 + bytes);
    d.writeRawData("WAVEfmt ", 8);
    d << quint32(16) << quint16(1) << quint16(1) << quint32(8000) << quint32(16000) << quint16(2)
      << quint16(16);
    d.writeRawData("data", 4);
    d << bytes;
    for (int i = 0; i < muestras; ++i)
        d << qint16((i * 37 + semilla) % 20000 - 10000);
    return datos;
}

// Sending to the stand-in playout computer.
class KestroTest : public ZelDbTest
{
protected:
    void SetUp() override
    {
        // The base fixture must run first. The playout database is then created beside the station
        // database, and its host, share, local folder and connection are kept for the tests.
        ZelDbTest::SetUp();
        TKestroPrueba kestro;
        kestro.Crear(CrearOtraBD("kestro"));
        bdKestro = kestro.bd;
        host = kestro.host;
        compartida = kestro.compartida;
        local = kestro.local;
        conexion = std::move(kestro.conexion);
    }

    void TearDown() override
    {
        // The playout connection is released before the base fixture tears down its databases.
        conexion.reset();
        ZelDbTest::TearDown();
    }

    QVariant ValorKestro(const QString& sql)
    {
        auto q = AbrirQry(conexion.get(), sql);
        // Returns the first column of the first row, or an invalid QVariant when the query has no
        // rows.
        return q->IsEmpty() ? QVariant() : q->Fields(0).AsVariant();
    }

    TtsmTAG2 Tag(const QString& clave)
    {
        TtsmTAG2 t;
        t.Clave = clave;
        // The title has an apostrophe, double quotes and a backslash, and the performer has
        // non-ASCII letters. The tag file and the database row must carry them unchanged.
        t.Titulo = "O'Brien \"dice\" \\ adiós";
        t.Interprete = "Ñandú";
        t.TabKestro = "baladas";
        t.Duracion = 1.5;
        t.Cue = 0.25;
        t.TipoAudio = 1;
        t.Year = 1999;
        t.PuntoPisadaDefault = 0.5;
        t.PisadaVolAudioPrincipalDefault = 70;
        t.FadeTimeMS = 800;
        t.Wave = "0,1,2";
        t.VigenciaInicio = QDateTime(QDate(2025, 1, 1), QTime(0, 0));
        return t;
    }

    // respuesta is in and out: it carries an earlier answer such as rsSiATodo into the send and
    // returns the answer given during it. An empty bd means the playout database made in SetUp.
    int Enviar(const QString& archivo, const TtsmTAG2& tag, quint8& respuesta, bool borrar = true,
               const QString& bd = {})
    {
        TEnvioKestro envio;
        envio.Archivo = archivo;
        envio.Host = host;
        envio.Tag = tag;
        envio.BaseDatos = bd.isEmpty() ? bdKestro : bd;
        envio.BorrarArchivos = borrar;
        envio.Respuesta = respuesta;
        TContextoTrabajo contexto;
        contexto.identidad.nombreUsuario = "Usuario de prueba";
        // With no progress sink, sends run without a progress window.
        contexto.progreso = nullptr;
        const int resultado = EnviarArchivoAKestro(Dialogos(), envio, contexto);
        respuesta = envio.Respuesta;
        // A failure is noted in the context, naming the key and the computer.
        const QStringList errores = contexto.Errores();
        // A send may record at most one error. Its fixed prefix, which names the key and the host,
        // is checked and stripped, so error holds only the reason.
        EXPECT_LE(errores.size(), 1) << errores.join('\n').toStdString();
        error.clear();
        if (!errores.isEmpty()) {
            const QString prefijo = "Clave " + tag.Clave + ": Error al enviar a " + host + " - ";
            EXPECT_TRUE(errores[0].startsWith(prefijo)) << errores[0].toStdString();
            error = errores[0].mid(prefijo.size());
        }
        nuevoNombre = envio.NuevoNombreArchivo;
        return resultado;
    }

    QString bdKestro;
    QString host;
    QString compartida;
    QString local;
    std::unique_ptr<TZConnection> conexion;
    // Reason for the last send's failure, empty when it succeeded.
    QString error;
    // Name the last send used on the share; it differs from the local name when that name was
    // taken.
    QString nuevoNombre;
};

} // namespace

TEST_F(KestroTest, EnviarUnArchivoNuevo)
{
    const QByteArray wav = Wav(4000, 1);
    EscribirArchivo(local + "tono.wav", wav);
    quint8 respuesta = rsNinguna;
    TDialogosGuion dialogos; // no question is expected
    EXPECT_EQ(Enviar(local + "tono.wav", Tag("K100"), respuesta), reEnviado) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(nuevoNombre, "tono.wav");
    EXPECT_EQ(LeerArchivo(compartida + "tono.wav"), wav);

    TtsmTAG2 esperado = Tag("K100");
    esperado.Archivo = "tono.wav";
    // The tag file on the share must be exactly the text TextoTsmTag2 makes from the tag, with
    // Archivo set to the name used on the share.
    EXPECT_EQ(LeerArchivo(compartida + "tono.tz2"), TextoTsmTag2(esperado));

    auto q = AbrirQry(conexion.get(), "SELECT * FROM audio");
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName("Clave").AsString(), "K100");
    EXPECT_EQ(q->FieldByName("Archivo").AsString(), "tono.wav");
    EXPECT_EQ(q->FieldByName("Titulo").AsString(), esperado.Titulo);
    EXPECT_EQ(q->FieldByName("Interprete").AsString(), "Ñandú");
    // TabKestro is stored in upper case: "baladas" becomes "BALADAS".
    EXPECT_EQ(q->FieldByName("TabKestro").AsString(), "BALADAS");
    EXPECT_EQ(q->FieldByName("Cue").AsFloat(), 0.25);
    EXPECT_EQ(q->FieldByName("Wave").AsString(), "0,1,2");
    EXPECT_EQ(q->FieldByName("FadeTimeMS").AsFloat(), 800);
    EXPECT_EQ(q->FieldByName("VigenciaInicio").AsDate(), QDate(2025, 1, 1));
    EXPECT_TRUE(q->FieldByName("VigenciaFin").IsNull());

    auto log = AbrirQry(conexion.get(), "SELECT * FROM ManejoArchivosKestro");
    ASSERT_EQ(log->RecordCount(), 1);
    EXPECT_EQ(log->FieldByName("Tipo").AsString(), "CREA");
    EXPECT_EQ(log->FieldByName("Archivo").AsString(), "tono.wav");
    EXPECT_EQ(log->FieldByName("Clave").AsString(), "K100");
    // The log entry records who made the change, taken from the context's identity.
    EXPECT_EQ(log->FieldByName("Usuario").AsString(), "Usuario de prueba");
    EXPECT_TRUE(dialogos.mensajes.empty());
}

TEST_F(KestroTest, ReemplazarUnaClaveExistente)
{
    // The key is already on the playout computer with another file, queued in the playlist;
    // another file whose name ends the same way must not be touched.
    EscribirArchivo(compartida + "1.mp3", "viejo");
    EscribirArchivo(compartida + "1.tz2", "[TAG]");
    EscribirArchivo(compartida + "21.mp3", "otro");
    // K21's file 21.mp3 ends in "1.mp3", so a match on the end of the name would wrongly delete
    // it.
    EjecutarSQL(conexion.get(), "INSERT INTO audio (Clave, Archivo) VALUES ('K7', '1.mp3'), "
                                "('K21', '21.mp3')");
    EjecutarSQL(conexion.get(), "INSERT INTO Playlist (File) VALUES ('C:\\\\Audio\\\\1.mp3'), "
                                "('C:\\\\Audio\\\\21.mp3'), ('1.mp3')");
    EscribirArchivo(local + "nuevo.wav", Wav(100, 2));

    TDialogosGuion dialogos;
    // The scripted "yes" must come back as rsSi.
    dialogos.respuestas.push_back(mrYes);
    quint8 respuesta = rsNinguna;
    ASSERT_EQ(Enviar(local + "nuevo.wav", Tag("K7"), respuesta), reEnviado) << error.toStdString();
    EXPECT_EQ(respuesta, rsSi);
    ASSERT_EQ(dialogos.mensajes.size(), 1u);
    EXPECT_EQ(dialogos.mensajes[0].texto,
              "Ya existe la clave K7 en una de las estaciones. ¿Desea Continuar?");

    EXPECT_FALSE(QFile::exists(compartida + "1.mp3"));
    EXPECT_FALSE(QFile::exists(compartida + "1.tz2"));
    EXPECT_EQ(LeerArchivo(compartida + "21.mp3"), "otro");
    EXPECT_EQ(ValorKestro("SELECT GROUP_CONCAT(Archivo ORDER BY Archivo) FROM audio").toString(),
              "21.mp3,nuevo.wav");
    // Both playlist entries for 1.mp3, the full path and the bare name, are emptied rather than
    // deleted. The three rows therefore concatenate to "|C:\Audio\21.mp3|".
    EXPECT_EQ(
        ValorKestro("SELECT GROUP_CONCAT(File ORDER BY ID SEPARATOR '|') FROM Playlist").toString(),
        "|C:\\Audio\\21.mp3|");
    EXPECT_EQ(
        ValorKestro("SELECT GROUP_CONCAT(Tipo ORDER BY ID) FROM ManejoArchivosKestro").toString(),
        "CREA,BORRA POR REEMPLAZO"); // the old song goes only once the new one is in place

    // "No to all" skips without asking; "Yes to all" replaces without asking.
    respuesta = rsNoATodo;
    // With rsNoATodo the key is skipped (reOmitido) and, like rsSiATodo, no further question is
    // asked, so the message count stays at 1.
    EXPECT_EQ(Enviar(local + "nuevo.wav", Tag("K7"), respuesta), reOmitido);
    respuesta = rsSiATodo;
    EXPECT_EQ(Enviar(local + "nuevo.wav", Tag("K7"), respuesta), reEnviado);
    EXPECT_EQ(dialogos.mensajes.size(), 1u);
    // Replacing K7 again still leaves one row for it.
    EXPECT_EQ(ValorKestro("SELECT COUNT(*) FROM audio WHERE Clave = 'K7'").toInt(), 1);
}

// The share fills while a key is replaced: at whichever write it happens (the audio, the tag
// file), the send fails and the old song stays playable: its row, its files, its playlist entry.
TEST_F(KestroTest, ReemplazoQueFallaDejaLaCancionAnterior)
{
    struct TSinFalla
    {
        ~TSinFalla() { TEscrituraSegura::SimularFalla({}); }
    } sinFalla;
    // Round 1 fails the first write (the audio); round 2 fails the second (the tag file). Each
    // round rebuilds the share and the tables, so the rounds do not depend on each other.
    for (const int fallaEn : {1, 2}) {
        SCOPED_TRACE(fallaEn);
        EjecutarSQL(conexion.get(), "DELETE FROM audio");
        EjecutarSQL(conexion.get(), "DELETE FROM Playlist");
        QDir(compartida).removeRecursively();
        QDir().mkpath(compartida);
        EscribirArchivo(compartida + "1.mp3", "viejo");
        EscribirArchivo(compartida + "1.tz2", "[TAG]\r\nCLAVE=K7\r\n");
        EjecutarSQL(conexion.get(), "INSERT INTO audio (Clave, Archivo) VALUES ('K7', '1.mp3')");
        EjecutarSQL(conexion.get(), "INSERT INTO Playlist (File) VALUES ('C:\\\\Audio\\\\1.mp3')");
        EscribirArchivo(local + "1.mp3", Wav(100, 2));

        int escrituras = 0;
        TEscrituraSegura::SimularFalla(
            [&](qint64) { return ++escrituras == fallaEn ? ENOSPC : 0; });
        quint8 respuesta = rsSiATodo;
        EXPECT_EQ(Enviar(local + "1.mp3", Tag("K7"), respuesta), reFallo);
        // The hook is cleared at once, so the final send below writes normally.
        TEscrituraSegura::SimularFalla({});
        EXPECT_TRUE(error.startsWith("No fue posible enviar el archivo al disco duro de la "
                                     "computadora: "))
            << error.toStdString();
        EXPECT_EQ(
            ValorKestro("SELECT GROUP_CONCAT(Archivo) FROM audio WHERE Clave = 'K7'").toString(),
            "1.mp3");
        EXPECT_EQ(LeerArchivo(compartida + "1.mp3"), "viejo");
        EXPECT_EQ(LeerArchivo(compartida + "1.tz2"), "[TAG]\r\nCLAVE=K7\r\n");
        // Only the old pair remains, so neither a partial audio nor a partial tag file is left on
        // the share.
        EXPECT_EQ(QDir(compartida).entryList(QDir::Files | QDir::Hidden),
                  QStringList({"1.mp3", "1.tz2"}));
        EXPECT_EQ(ValorKestro("SELECT File FROM Playlist").toString(), "C:\\Audio\\1.mp3");
    }

    // Once the share has room the same send replaces the song.
    quint8 respuesta = rsSiATodo;
    ASSERT_EQ(Enviar(local + "1.mp3", Tag("K7"), respuesta), reEnviado) << error.toStdString();
    EXPECT_EQ(ValorKestro("SELECT COUNT(*) FROM audio WHERE Clave = 'K7'").toInt(), 1);
    EXPECT_EQ(ValorKestro("SELECT Archivo FROM audio WHERE Clave = 'K7'").toString(), nuevoNombre);
    EXPECT_EQ(LeerArchivo(compartida + nuevoNombre), Wav(100, 2));
    EXPECT_EQ(QDir(compartida).entryList(QDir::Files | QDir::Hidden),
              QStringList({nuevoNombre, nuevoNombre.left(nuevoNombre.lastIndexOf('.')) + ".tz2"}));
}

TEST_F(KestroTest, NombreOcupadoLlevaSelloDeFecha)
{
    EscribirArchivo(compartida + "tema.wav", "de otra clave");
    EscribirArchivo(local + "tema.wav", Wav(50, 3));
    quint8 respuesta = rsNinguna;
    ASSERT_EQ(Enviar(local + "tema.wav", Tag("K9"), respuesta), reEnviado) << error.toStdString();
    // A taken name gets 17 digits and an underscore in front. The other key's file under that name
    // is left as it was.
    EXPECT_TRUE(QRegularExpression("^\\d{17}_tema\\.wav$").match(nuevoNombre).hasMatch())
        << nuevoNombre.toStdString();
    EXPECT_EQ(LeerArchivo(compartida + "tema.wav"), "de otra clave");
    EXPECT_EQ(LeerArchivo(compartida + nuevoNombre), Wav(50, 3));
    EXPECT_EQ(ValorKestro("SELECT Archivo FROM audio WHERE Clave = 'K9'").toString(), nuevoNombre);

    // Stamping a stamped name replaces the stamp; a long name is cut to 100 and keeps its
    // extension.
    const QString otra = NombreArchivoConFecha(nuevoNombre);
    EXPECT_TRUE(QRegularExpression("^\\d{17}_tema\\.wav$").match(otra).hasMatch());
    const QString largo = NombreArchivoConFecha("/x/" + QString(120, 'a') + ".mp3");
    // A 120-character base name is cut so the whole result is 100 characters, still ending in
    // .mp3. The folder part does not count.
    EXPECT_EQ(largo.size(), 100);
    EXPECT_TRUE(largo.endsWith("aaa.mp3"));
    EXPECT_EQ(QuitaPrefijoDeFecha("20250101120000000_x.mp3"), "x.mp3");
    // The prefix is removed only when all 17 characters are digits; one letter keeps the name
    // whole.
    EXPECT_EQ(QuitaPrefijoDeFecha("2025010112000000a_x.mp3"), "2025010112000000a_x.mp3");

    // A name the share holds in other letters is taken too: the computer serving it finds it so.
    EscribirArchivo(compartida + "OTRO.WAV", "de otra clave");
    EscribirArchivo(local + "otro.wav", Wav(50, 3));
    ASSERT_EQ(Enviar(local + "otro.wav", Tag("K10"), respuesta), reEnviado) << error.toStdString();
    EXPECT_TRUE(QRegularExpression("^\\d{17}_otro\\.wav$").match(nuevoNombre).hasMatch())
        << nuevoNombre.toStdString();
    EXPECT_EQ(LeerArchivo(compartida + "OTRO.WAV"), "de otra clave");
}

TEST_F(KestroTest, FallasDeCopiaYDeBaseDeDatos)
{
    quint8 respuesta = rsNinguna;
    // A local file that does not exist.
    EXPECT_EQ(Enviar(local + "falta.wav", Tag("K1"), respuesta), reNoExisteArchivo);
    EXPECT_EQ(error, "El archivo \"" + local + "falta.wav\" no existe.");

    // The share is gone: the copy fails and nothing is reported as sent.
    EscribirArchivo(local + "a.wav", Wav(10, 4));
    QDir(compartida).removeRecursively();
    // With the share removed, the copy fails with the copy's EInOutError inside the message, and
    // no row is written.
    EXPECT_EQ(Enviar(local + "a.wav", Tag("K1"), respuesta), reFallo);
    EXPECT_TRUE(error.startsWith(
        "No fue posible enviar el archivo al disco duro de la computadora: " + host +
        ". (EInOutError: "))
        << error.toStdString();
    EXPECT_EQ(ValorKestro("SELECT COUNT(*) FROM audio").toInt(), 0);

    // The row cannot be written: the copied file and its tag file are taken back.
    QDir().mkpath(compartida);
    // Without the audio table the row cannot be saved. The file and the tag file already on the
    // share are then removed again.
    EjecutarSQL(conexion.get(), "DROP TABLE audio");
    EXPECT_EQ(Enviar(local + "a.wav", Tag("K1"), respuesta, false), reFallo);
    EXPECT_TRUE(error.startsWith(
        "No fué posible guardar los datos en la BD de la computadora: " + host + "."))
        << error.toStdString();
    EXPECT_EQ(QDir(compartida).entryList(QDir::Files), QStringList());

    // No playout database at all.
    EXPECT_EQ(Enviar(local + "a.wav", Tag("K1"), respuesta, true, "no_existe_kestro"), reFallo);
    EXPECT_EQ(error, "No fue posible conectarse a la Base de datos en " + host + ".");
}

TEST_F(KestroTest, ElementoDeTextoSinAudio)
{
    EjecutarSQL(conexion.get(),
                "INSERT INTO audio (Clave, Archivo, Texto) VALUES ('T1', '', 'viejo')");
    TtsmTAG2 t = Tag("T1");
    t.Texto = "Hola\r\nmundo";
    quint8 respuesta = rsSiATodo;
    // No local file: only the tag file is written, named after the key (T1.tz2), and Archivo stays
    // an empty string.
    ASSERT_EQ(Enviar(QString(), t, respuesta, false), reEnviado) << error.toStdString();
    const QByteArray tz2 = LeerArchivo(compartida + "T1.tz2");
    EXPECT_TRUE(tz2.startsWith("[TAG]\r\nCLAVE=T1\r\n"));
    // In the tag file the CR LF inside the text becomes the literal characters \r\n, while the
    // database row keeps the real line break.
    EXPECT_TRUE(tz2.contains("TEXTO=Hola\\r\\nmundo\r\n"));
    // The existing T1 row is replaced, not duplicated.
    EXPECT_EQ(ValorKestro("SELECT COUNT(*) FROM audio WHERE Clave = 'T1'").toInt(), 1);
    EXPECT_EQ(ValorKestro("SELECT Texto FROM audio WHERE Clave = 'T1'").toString(),
              "Hola\r\nmundo");
    EXPECT_EQ(ValorKestro("SELECT Archivo FROM audio WHERE Clave = 'T1'").toString(), "");
}

TEST_F(KestroTest, BorradosPendientesYNombresConfinados)
{
    // Names read from the playout database never reach outside the share.
    const QString fuera = CarpetaPruebas() + "/" + bdKestro + "/secreto.txt";
    EscribirArchivo(fuera, "no tocar");
    EscribirArchivo(compartida + "pendiente.mp3", "x");
    QDir().mkpath(compartida + "POR_BORRAR");
    EscribirArchivo(compartida + "POR_BORRAR/movido.mp3", "x");
    EjecutarSQL(conexion.get(), "INSERT INTO ArchivosPorBorrarKestro (Archivo) VALUES "
                                "('pendiente.mp3'), ('../secreto.txt'), ('ya_no_esta.mp3')");
    EjecutarSQL(conexion.get(),
                "INSERT INTO audio (Clave, Archivo) VALUES ('MAL', '../secreto.txt')");

    // Deleting key MAL also works through the pending deletions. pendiente.mp3 is removed, a name
    // that no longer exists is passed over, the POR_BORRAR folder goes, and the pending table is
    // emptied. "../secreto.txt" in both tables is never followed outside the share.
    EXPECT_TRUE(BorraClaveRemota("MAL", conexion.get(), "Usuario de prueba", tmaBorra, "Audio"));
    EXPECT_EQ(LeerArchivo(fuera), "no tocar");
    EXPECT_FALSE(QFile::exists(compartida + "pendiente.mp3"));
    EXPECT_FALSE(QDir(compartida + "POR_BORRAR").exists());
    EXPECT_EQ(ValorKestro("SELECT COUNT(*) FROM ArchivosPorBorrarKestro").toInt(), 0);
    EXPECT_EQ(ValorKestro("SELECT COUNT(*) FROM audio").toInt(), 0);
    EXPECT_EQ(ValorKestro("SELECT Tipo FROM ManejoArchivosKestro").toString(), "BORRA");
}
