/*
 * Tests the update machinery: reading the service's JSON list of files, deciding by version, date
 * and day flags which files need an update, downloading them over HTTPS, installing them with
 * backups under Versiones_Anteriores, and recording each install in the archivos table.
 * ActualizacionesTest starts a local HTTPS service whose openssl-generated certificate is made
 * trusted, points the INI's ACTUALIZACIONES/SERVICIO at it, and aims the updates at a temporary
 * program folder and the test database. TearDown undoes each of these settings. Tests script the
 * answer for each path in servicio->rutas and read servicio->pedidos to see what was asked. The
 * usual order is ObtenerActualizacionesRequeridas to list what is needed, then
 * AplicarActualizaciones to download and install it.
 */
#include "ApoyoPruebasUtils.h"
#include "ServicioHTTPSPrueba.h"
#include "TDialogosGuion.h"
#include "TGuardaGlobal.h"
#include "TsmDBUtils.h"
#include "ZelTestArchivos.h"
#include "ZelTestDb.h"
#include "ZelTestEnv.h"
#include "tsmActualizaciones.h"
#include "tsmActualizacionesDisponibles.h"
#include "tsmDebugUtils.h"
#include "tsmExcepciones.h"
#include "tsmPlatform.h"
#include "tsmRESTws.h"
#include "tsmUtils.h"
#include "tsmUtilsProgress.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Every request of these tests goes to a stand-in service on 127.0.0.1.

namespace {
// The program's folder and executable ({carpeta, ejecutable}) the updates work on; none: the
// program's own.
void CarpetaPrograma(const QStringList& c)
{
    // value() gives an empty string for a missing entry, so an empty list sets both the folder and
    // the executable to empty. This function serves as the setter TGuardaGlobal calls.
    EstablecerCarpetaProgramaActualizaciones(c.value(0), c.value(1));
}

QByteArray Leer(const QString& ruta)
{
    return LeerArchivo(ruta, "<no existe>");
}

void AsignarServicio(const QString& base)
{
    // An empty base removes the whole ACTUALIZACIONES group, which also drops
    // ULTIMAVERSIONAVISADA. TearDown relies on this so a version announced in one test is not
    // remembered in the next.
    QSettings ini(ObtenerArchivoINI(), QSettings::IniFormat);
    if (base.isEmpty())
        ini.remove(QStringLiteral("ACTUALIZACIONES"));
    else
        ini.setValue(QStringLiteral("ACTUALIZACIONES/SERVICIO"), base);
}

// Builds one record as the service sends it. Every day flag takes hoy, so 1 allows installing on
// any day and 0 on none.
QJsonObject Registro(const QString& archivo, const QString& version, const QString& ubicacion,
                     const QString& destino = QStringLiteral("%EXE_DIR%"), int hoy = 1)
{
    QJsonObject o{{"programa", "ZEL"},
                  {"version", 4},
                  {"archivo", archivo},
                  {"versionarchivo", version},
                  {"notas", "Correcciones"},
                  {"ubicacion", ubicacion},
                  {"destino", destino},
                  {"fechaactualizacion", "2026-02-01 10:00:00"},
                  {"extra", ""}};
    for (const char* d : {"actlun", "actmar", "actmie", "actjue", "actvie", "actsab", "actdom"})
        o.insert(QLatin1String(d), hoy);
    return o;
}

QByteArray Registros(const QJsonArray& registros)
{
    return QJsonDocument(QJsonObject{{"records", registros}}).toJson();
}

// The file list is requested at this path for the program and major version 4. Tests put their
// scripted list here.
const QString RutaLista =
    QStringLiteral("/api/actualizaciones/actualizaciones.php?programa=ZEL&version=4&archivo=");

class ActualizacionesTest : public ZelDbTest
{
protected:
    void SetUp() override
    {
        ZelDbTest::SetUp();
        const TCertificadoPrueba c = CertificadoPrueba(QStringLiteral("servicio"));
        // The ASSERTs in SetUp stop the test before it runs without a service.
        ASSERT_FALSE(c.certificado.isNull()) << "openssl no generó el certificado";
        EstablecerCertificadosConfiables({c.certificado});
        servicio = std::make_unique<TServicioHTTPSPrueba>(c);
        ASSERT_TRUE(servicio->Escuchando());
        AsignarServicio(servicio->Base() + QLatin1Char('/'));
        ASSERT_TRUE(programa.isValid());
        // The executable is taken as "zel" inside the temporary folder, and destinations like
        // %EXE_DIR% resolve to that folder.
        EstablecerCarpetaProgramaActualizaciones(programa.path(), programa.path() + "/zel");
        EstablecerBDActualizaciones(NombreBD());
    }
    void TearDown() override
    {
        AsignarServicio({});
        EstablecerCertificadosConfiables({});
        EstablecerCarpetaProgramaActualizaciones({}, {});
        EstablecerBDActualizaciones({});
        servicio.reset();
        ZelDbTest::TearDown();
    }
    QString EnPrograma(const QString& relativa) const { return programa.path() + '/' + relativa; }
    QString Descarga(const QString& nombre) const
    {
        return servicio->Base() + QStringLiteral("/descargas/") + nombre;
    }
    // The archivos table is created by the update code itself, so this query needs a table that an
    // earlier update call made.
    int Registrados() { return Valor("SELECT COUNT(*) FROM archivos").toInt(); }

    std::unique_ptr<TServicioHTTPSPrueba> servicio;
    QTemporaryDir programa;
};
} // namespace

// A slash is added only when neither side has one. When both sides have one, both are kept.
TEST(tsmRESTws, UnirURLAgregaUnaSolaDiagonal)
{
    EXPECT_EQ(UnirURL("https://a/", "/b"), QStringLiteral("https://a//b"));
    EXPECT_EQ(UnirURL("https://a/", "b"), QStringLiteral("https://a/b"));
    EXPECT_EQ(UnirURL("https://a", "/b"), QStringLiteral("https://a/b"));
    EXPECT_EQ(UnirURL("https://a", "b"), QStringLiteral("https://a/b"));
}

// A version given as the text "4" reads as 4. The hour in fechaactualizacion is dropped, leaving
// midnight of that day. Day flags accept 1 and "1" as true, and 0, 2 and missing flags are false.
// An unreadable date leaves the record in the list with an invalid date.
TEST(tsmActualizaciones, JSONDelServicio)
{
    TArchivosActualizacion lista;
    ASSERT_TRUE(ExtraerArchivosDeJSON(
        QStringLiteral(R"({"records":[{"programa":"ZEL","version":"4","archivo":"zel",
        "versionarchivo":"4.0.1.0","notas":"Año nuevo","fechaactualizacion":"2026-03-15 08:00",
        "actlun":1,"actmar":"1","actmie":0,"actjue":2},
        {"archivo":"b","fechaactualizacion":"no es fecha"}]})"),
        lista));
    ASSERT_EQ(lista.size(), 2);
    EXPECT_EQ(lista[0].version, 4);
    EXPECT_EQ(lista[0].notas, QStringLiteral("Año nuevo"));
    EXPECT_EQ(lista[0].fechaactualizacion, QDateTime(QDate(2026, 3, 15), QTime(0, 0)));
    EXPECT_EQ(lista[0].Dias, (std::array<bool, 7>{true, true, false, false, false, false, false}));
    EXPECT_FALSE(lista[1].fechaactualizacion.isValid());

    // Text that is not JSON returns false and leaves the list empty.
    EXPECT_FALSE(ExtraerArchivosDeJSON(QStringLiteral("<html>error</html>"), lista));
    EXPECT_TRUE(lista.isEmpty());
}

// Destinations resolve to the program folder with a trailing slash. The token is recognised in any
// case, backslashes become slashes, and tokens take their values from TValoresTokens.
TEST(tsmActualizaciones, DestinosFueraDelProgramaSeRechazan)
{
    QTemporaryDir programa;
    const TGuardaGlobal<QStringList> carpeta(CarpetaPrograma,
                                             {programa.path(), programa.path() + "/zel"});
    const QString base = programa.path() + '/';
    EXPECT_EQ(ResolverDestino("", {}), base);
    EXPECT_EQ(ResolverDestino("%EXE_DIR%", {}), base);
    EXPECT_EQ(ResolverDestino("%exe_dir%\\plugins\\audio", {}), base + "plugins/audio/");
    EXPECT_EQ(ResolverDestino("%EXE_DIR%\\%SUB%", {{"%SUB%", "datos"}}), base + "datos/");
    // Each of these must throw EInOutError: climbing above the folder with "..", absolute Unix or
    // drive paths, network shares, and a token whose value leads outside. The last entry shows
    // that the same text accepted with "datos" is refused once %SUB% means "../fuera".
    for (const char* malo :
         {"%EXE_DIR%\\..", "%EXE_DIR%\\..\\otro", "/etc", "C:\\Windows", "\\\\HOST\\share",
          "%EXE_DIR%\\a\\..\\..\\b", "plugins/../../x", "%EXE_DIR%\\%SUB%"}) {
        const TValoresTokens tokens{{"%SUB%", "../fuera"}};
        EXPECT_THROW(ResolverDestino(QString::fromLatin1(malo), tokens), EInOutError) << malo;
    }
    for (const char* nombre : {"zel", "Datos.txt", "libx.so.1"})
        EXPECT_TRUE(EsNombreDeArchivoSimple(nombre)) << nombre;
    // Rejected names include the empty name, dot names, names with either separator, a drive colon
    // and a leading space.
    for (const char* nombre : {"", ".", "..", "../zel", "a/b", "a\\b", "C:x", " zel"})
        EXPECT_FALSE(EsNombreDeArchivoSimple(nombre)) << nombre;
}

// The replaced file is kept as Versiones_Anteriores/Prog.bin.old and the new file keeps the
// owner's execute permission.
TEST(tsmActualizaciones, ReemplazarGuardaElAnteriorYFallaSinTocarlo)
{
    QTemporaryDir d;
    const QString destino = d.path() + "/Prog.bin";
    EscribirArchivo(d.path() + "/nuevo", "nuevo");
    EscribirArchivo(destino, "viejo");
    QFile::setPermissions(destino, QFile::permissions(destino) | QFileDevice::ExeOwner);
    EXPECT_NO_THROW(ReemplazarArchivo(d.path() + "/nuevo", destino));
    EXPECT_EQ(Leer(destino), "nuevo");
    EXPECT_EQ(Leer(d.path() + "/Versiones_Anteriores/Prog.bin.old"), "viejo");
    EXPECT_TRUE(QFile::permissions(destino) & QFileDevice::ExeOwner);

    // A source that cannot be read: the target stays as it was, nothing is left beside it.
    try {
        // When the source cannot be read, the replacement throws. Only the two original files
        // remain in the folder, with no temporary file beside the target.
        ReemplazarArchivo(d.path() + "/no-existe", destino);
        ADD_FAILURE() << "sin excepción";
    } catch (const Exception& e) {
        EXPECT_FALSE(e.Message().isEmpty());
    }
    EXPECT_EQ(Leer(destino), "nuevo");
    EXPECT_EQ(QDir(d.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{"Prog.bin", "nuevo"}));
}

// The launcher is named after the program with ".desktop". Exec is quoted because the path holds a
// space, Path is the program's folder, and the launcher gets the owner's execute permission.
TEST(tsmActualizaciones, CrearAccesoDirectoEsUnLanzadorDelEscritorio)
{
    QTemporaryDir d;
    const QString programa = d.path() + "/mi programa/zel";
    EscribirArchivo(programa, "#!/bin/sh\n");
    const QString escritorio = d.path() + "/Escritorio";
    QDir().mkpath(escritorio);
    EXPECT_TRUE(CrearAccesoDirecto(programa, escritorio));
    const QString lanzador = escritorio + "/zel.desktop";
    const QString texto = QString::fromUtf8(Leer(lanzador));
    EXPECT_TRUE(texto.startsWith("[Desktop Entry]\nType=Application\n"));
    EXPECT_TRUE(texto.contains("\nExec=\"" + d.path() + "/mi programa/zel\"\n"))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains("\nPath=" + d.path() + "/mi programa\n"));
    EXPECT_TRUE(QFile::permissions(lanzador) & QFileDevice::ExeOwner);
    // One of that name exists: left alone.
    EXPECT_FALSE(CrearAccesoDirecto(programa, escritorio));
}

TEST_F(ActualizacionesTest, ConsultaDelServicioYRespuestaConMarcaDeOrden)
{
    // The body starts with a UTF-8 byte order mark, which tsmWSGet strips. A path without a
    // leading slash is joined to the base with one.
    servicio->rutas["/api/x?y=1"] = {200, "\xEF\xBB\xBF{\"records\":[]}", false};
    EXPECT_EQ(tsmWSGet(Dialogos(), servicio->Base(), "api/x?y=1"),
              QStringLiteral("{\"records\":[]}"));
    // An empty body throws an Exception whose message ends with "Stream vacio" instead of
    // returning empty text.
    servicio->rutas["/vacio"] = {200, "", false};
    try {
        tsmWSGet(Dialogos(), servicio->Base(), "/vacio");
        ADD_FAILURE() << "sin excepción";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().endsWith("Stream vacio")) << e.what();
    }
}

TEST_F(ActualizacionesTest, InstalaActualizacionesYLasRegistra)
{
    // The old program: Datos.txt (no version information) and a plug-in folder.
    EscribirArchivo(EnPrograma("Datos.txt"), "viejo");
    // Datos.txt has no version information, so it is compared by date: VersionLocal stays empty
    // and FechaLocal comes from the existing file.
    EscribirArchivo(EnPrograma("plugins/a.dat"), "a viejo");
    QTemporaryDir fuente;
    EscribirArchivo(fuente.path() + "/a.dat", "a nuevo");
    EscribirArchivo(fuente.path() + "/b.dat", "b nuevo");
    // The a.dat record downloads this archive into plugins. Installing it brings in b.dat as well
    // and backs up the a.dat already there.
    Comprimir7Zip(fuente.path() + "/Complementos.7z",
                  {fuente.path() + "/a.dat", fuente.path() + "/b.dat"});

    servicio->rutas[RutaLista] = {
        200,
        Registros(
            {Registro("Datos.txt", "1.0.0.2", Descarga("Datos.txt")),
             Registro("a.dat", "2.0.0.0", Descarga("Complementos.7z"), "%EXE_DIR%\\plugins")}),
        false};
    servicio->rutas["/descargas/Datos.txt"] = {200, "nuevo", false};
    servicio->rutas["/descargas/Complementos.7z"] = {200, Leer(fuente.path() + "/Complementos.7z"),
                                                     false};

    TArchivosActualizacion requeridas;
    ObtenerActualizacionesRequeridas(Dialogos(), Coneccion(), "", -1, requeridas, {});
    ASSERT_EQ(requeridas.size(), 2);
    EXPECT_EQ(requeridas[0].VersionLocal, QString());
    EXPECT_TRUE(requeridas[0].FechaLocal.isValid());

    TArchivosActualizacion aplicados;
    AplicarActualizaciones(Dialogos(), Coneccion(), {}, "", aplicados, {}, -1);
    ASSERT_EQ(aplicados.size(), 2);
    EXPECT_EQ(aplicados[0].Errores, QString());
    EXPECT_EQ(aplicados[1].Errores, QString());
    EXPECT_EQ(Leer(EnPrograma("Datos.txt")), "nuevo");
    EXPECT_EQ(Leer(EnPrograma("Versiones_Anteriores/Datos.txt.old")), "viejo");
    EXPECT_EQ(Leer(EnPrograma("plugins/a.dat")), "a nuevo");
    EXPECT_EQ(Leer(EnPrograma("plugins/b.dat")), "b nuevo");
    EXPECT_EQ(Leer(EnPrograma("plugins/Versiones_Anteriores/a.dat.old")), "a viejo");

    // One row per installed record, keyed by program, major version and file name, holding the
    // service's version and a date.
    EXPECT_EQ(Registrados(), 2);
    EXPECT_EQ(Valor("SELECT VersionArchivo FROM archivos WHERE Programa = 'ZEL' AND Version = 4 "
                    "AND Archivo = 'Datos.txt'")
                  .toString(),
              QStringLiteral("1.0.0.2"));
    EXPECT_TRUE(Valor("SELECT FechaActualizacion FROM archivos WHERE Archivo = 'a.dat'")
                    .toDateTime()
                    .isValid());

    // Files without version information are known by their rows: nothing is needed any more.
    ObtenerActualizacionesRequeridas(Dialogos(), Coneccion(), "", -1, requeridas, {});
    EXPECT_TRUE(requeridas.isEmpty());

    // A newer version installs again and updates the same row.
    servicio->rutas[RutaLista] = {
        200, Registros({Registro("Datos.txt", "1.0.0.3", Descarga("Datos.txt"))}), false};
    // The newer version is downloaded again and its row is updated in place, so the count stays at
    // two.
    servicio->rutas["/descargas/Datos.txt"] = {200, "más nuevo", false};
    AplicarActualizaciones(Dialogos(), Coneccion(), {}, "", aplicados, {}, -1);
    ASSERT_EQ(aplicados.size(), 1);
    EXPECT_EQ(Leer(EnPrograma("Datos.txt")), "más nuevo");
    EXPECT_EQ(Registrados(), 2);
    EXPECT_EQ(Valor("SELECT VersionArchivo FROM archivos WHERE Archivo = 'Datos.txt'").toString(),
              QStringLiteral("1.0.0.3"));
}

TEST_F(ActualizacionesTest, DescargasInseguraORotasSeRechazanYElProgramaQuedaIntacto)
{
    const TCertificadoPrueba ajeno = CertificadoPrueba(QStringLiteral("ajeno"));
    ASSERT_FALSE(ajeno.certificado.isNull());
    TServicioHTTPSPrueba noConfiable(ajeno);
    noConfiable.rutas["/descargas/Datos.txt"] = {200, "nuevo", false};

    struct Caso
    {
        const char* nombre;
        QString ubicacion;
        QString destino;
        TServicioHTTPSPrueba::TRespuesta respuesta;
        const char* error;
    };
    // Each case must fail, leave Datos.txt holding "viejo", create no backup folder and record
    // nothing. A plain http address and an address on another server are refused as not belonging
    // to the service.
    const QString http = Descarga("Datos.txt").replace("https://", "http://");
    const std::vector<Caso> casos = {
        {"cortada",
         Descarga("Datos.txt"),
         "%EXE_DIR%",
         {200, QByteArray(4000, 'x'), true},
         "No se pudo descargar el archivo"},
        {"vacía", Descarga("Datos.txt"), "%EXE_DIR%", {200, "", false}, "Stream vacio"},
        {"no encontrada", Descarga("Datos.txt"), "%EXE_DIR%", {404, "no", false}, "404"},
        {"http", http, "%EXE_DIR%", {200, "nuevo", false}, "no es del servicio"},
        {"otro servidor",
         noConfiable.Base() + "/descargas/Datos.txt",
         "%EXE_DIR%",
         {200, "nuevo", false},
         "no es del servicio"},
    };
    EscribirArchivo(EnPrograma("Datos.txt"), "viejo");
    // The list and download answers are scripted again for each case, so each case stands on its
    // own.
    for (const Caso& c : casos) {
        servicio->rutas[RutaLista] = {
            200, Registros({Registro("Datos.txt", "9.0.0.0", c.ubicacion, c.destino)}), false};
        servicio->rutas["/descargas/Datos.txt"] = c.respuesta;
        TArchivosActualizacion aplicados;
        AplicarActualizaciones(Dialogos(), Coneccion(), {}, "", aplicados, {}, -1);
        ASSERT_EQ(aplicados.size(), 1) << c.nombre;
        EXPECT_TRUE(aplicados[0].Errores.contains(QString::fromUtf8(c.error), Qt::CaseInsensitive))
            << c.nombre << ": " << aplicados[0].Errores.toStdString();
        EXPECT_EQ(Leer(EnPrograma("Datos.txt")), "viejo") << c.nombre;
        EXPECT_FALSE(QFileInfo::exists(EnPrograma("Versiones_Anteriores"))) << c.nombre;
        EXPECT_EQ(Registrados(), 0) << c.nombre;
    }

    // The untrusted certificate is refused by the download itself.
    const QString destino = programa.path() + "/descargado";
    // Downloading straight from the service whose certificate is not trusted throws. No file is
    // written, and that service records no request.
    try {
        DescargarArchivo(noConfiable.Base() + "/descargas/Datos.txt", destino);
        ADD_FAILURE() << "sin excepción";
    } catch (const Exception& e) {
        EXPECT_FALSE(e.Message().isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(destino));
    EXPECT_TRUE(noConfiable.pedidos.isEmpty());
}

// A download counts only when it arrived whole: a body without a length that stops (the link
// broke, or was closed) cannot be told from its end unless the service's digest vouches for it.
// What was installed is recorded with its size and the service's digest.
TEST_F(ActualizacionesTest, DescargaQueNoLlegoEnteraNoSeInstala)
{
    // A 6000-byte body and its SHA-256 digest in hex, as the service would send it.
    const QByteArray nuevo(6000, 'n');
    const QString digesto =
        QString::fromLatin1(QCryptographicHash::hash(nuevo, QCryptographicHash::Sha256).toHex());
    using R = TServicioHTTPSPrueba::TRespuesta;
    struct Caso
    {
        const char* nombre;
        R respuesta;
        QString sha256;
        bool instala;
    };
    // Only two cases install: a body without a length whose digest matches, and a body with a
    // length and no digest. A digest of 64 zeros is refused even when a length is given.
    const Caso casos[] = {
        {"sin largo, enlace roto", R{200, nuevo, true, true, true}, {}, false},
        {"sin largo, cortada", R{200, nuevo, true, true, false}, {}, false},
        {"sin largo, sin digesto", R{200, nuevo, false, true, false}, {}, false},
        {"sin largo, cortada con digesto", R{200, nuevo, true, true, false}, digesto, false},
        {"digesto distinto", R{200, nuevo, false, false, false}, QString(64, u'0'), false},
        {"sin largo con su digesto", R{200, nuevo, false, true, false}, digesto, true},
        {"con largo", R{200, nuevo, false, false, false}, {}, true},
    };
    for (const Caso& c : casos) {
        // Every case starts from the old file, with no backups and no rows. The table is emptied
        // only once an earlier install has created it.
        QDir(EnPrograma("Versiones_Anteriores")).removeRecursively();
        EscribirArchivo(EnPrograma("Datos.txt"), "viejo");
        if (Valor("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = "
                  "DATABASE() AND TABLE_NAME = 'archivos'")
                .toInt() > 0)
            Sql("DELETE FROM archivos");
        QJsonObject registro = Registro("Datos.txt", "9.0.0.0", Descarga("Datos.txt"));
        if (!c.sha256.isEmpty())
            registro.insert(QStringLiteral("sha256"), c.sha256);
        servicio->rutas[RutaLista] = {200, Registros({registro}), false};
        servicio->rutas["/descargas/Datos.txt"] = c.respuesta;
        TArchivosActualizacion aplicados;
        AplicarActualizaciones(Dialogos(), Coneccion(), {}, "", aplicados, {}, -1);
        ASSERT_EQ(aplicados.size(), 1) << c.nombre;
        EXPECT_EQ(aplicados[0].Errores.isEmpty(), c.instala)
            << c.nombre << ": " << aplicados[0].Errores.toStdString();
        EXPECT_EQ(Leer(EnPrograma("Datos.txt")), c.instala ? nuevo : QByteArray("viejo"))
            << c.nombre;
        ASSERT_EQ(Registrados(), c.instala ? 1 : 0) << c.nombre;
        if (c.instala) {
            // The row records the installed size and the service's digest, or an empty text when
            // the record carried none.
            EXPECT_EQ(Valor("SELECT Tamano FROM archivos").toLongLong(), nuevo.size()) << c.nombre;
            EXPECT_EQ(Valor("SELECT IFNULL(SHA256, '') FROM archivos").toString(), c.sha256)
                << c.nombre;
        }
    }
}

// The service listens but its certificate is not trusted. Nothing is offered, and the list request
// never reaches it as a recorded request.
TEST_F(ActualizacionesTest, ServicioNoConfiableNoOfreceNada)
{
    const TCertificadoPrueba ajeno = CertificadoPrueba(QStringLiteral("ajeno"));
    TServicioHTTPSPrueba noConfiable(ajeno);
    noConfiable.rutas[RutaLista] = {
        200, Registros({Registro("Datos.txt", "9.0.0.0", noConfiable.Base() + "/d/Datos.txt")}),
        false};
    AsignarServicio(noConfiable.Base());
    TArchivosActualizacion requeridas;
    ObtenerActualizacionesRequeridas(Dialogos(), Coneccion(), "", -1, requeridas, {});
    EXPECT_TRUE(requeridas.isEmpty());
    EXPECT_TRUE(noConfiable.pedidos.isEmpty());

    // Nor does a plain-http service address, nor an empty one.
    AsignarServicio(servicio->Base().replace("https://", "http://"));
    // An http address and an empty address also offer nothing, and the trusted service sees no
    // request at all.
    ObtenerActualizacionesRequeridas(Dialogos(), Coneccion(), "", -1, requeridas, {});
    EXPECT_TRUE(requeridas.isEmpty());
    AsignarServicio({});
    ObtenerActualizacionesRequeridas(Dialogos(), Coneccion(), "", -1, requeridas, {});
    EXPECT_TRUE(requeridas.isEmpty());
    EXPECT_TRUE(servicio->pedidos.isEmpty());
}

TEST_F(ActualizacionesTest, DestinosYNombresQueSalenDelProgramaNoSeOfrecen)
{
    // The three records leave the program folder by an upward destination, by a name containing
    // "..", and by an absolute path. Each is dropped before anything is downloaded.
    EscribirArchivo(EnPrograma("Datos.txt"), "viejo");
    servicio->rutas[RutaLista] = {
        200,
        Registros({Registro("Datos.txt", "9.0.0.0", Descarga("Datos.txt"), "%EXE_DIR%\\..\\"),
                   Registro("../Datos.txt", "9.0.0.0", Descarga("Datos.txt")),
                   Registro("Datos.txt", "9.0.0.0", Descarga("Datos.txt"), "/tmp")}),
        false};
    servicio->rutas["/descargas/Datos.txt"] = {200, "nuevo", false};
    TArchivosActualizacion aplicados;
    AplicarActualizaciones(Dialogos(), Coneccion(), {}, "", aplicados, {}, -1);
    EXPECT_TRUE(aplicados.isEmpty());
    EXPECT_EQ(Leer(EnPrograma("Datos.txt")), "viejo");
    EXPECT_FALSE(servicio->pedidos.contains("/descargas/Datos.txt"));
    EXPECT_EQ(Registrados(), 0);
}

TEST_F(ActualizacionesTest, ArchivoComprimidoQueNoSePuedeInstalarEnteroNoCambiaNada)
{
    EscribirArchivo(EnPrograma("plugins/a.dat"), "a viejo");
    // A folder where b.dat must go makes copying that part of the archive fail.
    QDir().mkpath(EnPrograma("plugins/b.dat")); // a folder where a file must go
    QTemporaryDir fuente;
    EscribirArchivo(fuente.path() + "/a.dat", "a nuevo");
    EscribirArchivo(fuente.path() + "/b.dat", "b nuevo");
    Comprimir7Zip(fuente.path() + "/C.7z", {fuente.path() + "/a.dat", fuente.path() + "/b.dat"});
    servicio->rutas[RutaLista] = {
        200, Registros({Registro("a.dat", "2.0.0.0", Descarga("C.7z"), "%EXE_DIR%\\plugins")}),
        false};
    servicio->rutas["/descargas/C.7z"] = {200, Leer(fuente.path() + "/C.7z"), false};
    TArchivosActualizacion aplicados;
    // The archive is installed entirely or not at all: a.dat keeps its old content, no b.dat
    // appears, and no row is written.
    AplicarActualizaciones(Dialogos(), Coneccion(), {}, "", aplicados, {}, -1);
    ASSERT_EQ(aplicados.size(), 1);
    EXPECT_TRUE(aplicados[0].Errores.contains("No se pudo copiar el archivo", Qt::CaseInsensitive))
        << aplicados[0].Errores.toStdString();
    EXPECT_EQ(Leer(EnPrograma("plugins/a.dat")), "a viejo");
    EXPECT_EQ(QDir(EnPrograma("plugins")).entryList(QDir::Files), QStringList{"a.dat"});
    EXPECT_EQ(Registrados(), 0);
}

TEST_F(ActualizacionesTest, ArchivoSinPermisoHoyNoSeInstala)
{
    // The test is skipped in debug mode, where updates install regardless of the day flags.
    if (IsDebugMode())
        GTEST_SKIP() << "en modo depuración todo se instala";
    EscribirArchivo(EnPrograma("Datos.txt"), "viejo");
    servicio->rutas[RutaLista] = {
        200, Registros({Registro("Datos.txt", "9.0.0.0", Descarga("Datos.txt"), "%EXE_DIR%", 0)}),
        false};
    servicio->rutas["/descargas/Datos.txt"] = {200, "nuevo", false};
    TArchivosActualizacion requeridas, aplicados;
    // A record with every day flag at 0 still counts as required but is not applied today.
    ObtenerActualizacionesRequeridas(Dialogos(), Coneccion(), "", -1, requeridas, {});
    EXPECT_EQ(requeridas.size(), 1);
    AplicarActualizaciones(Dialogos(), Coneccion(), {}, "", aplicados, {}, -1);
    EXPECT_TRUE(aplicados.isEmpty());
    EXPECT_EQ(Leer(EnPrograma("Datos.txt")), "viejo");
}

TEST(tsmActualizaciones, VersionesYFechasDecidenSiSeRequiere)
{
    struct Caso
    {
        const char* versionServicio;
        bool requerida;
    } casos[] = {{"4.0.0.0", false}, {"4.0.0.1", true}, {"3.9.9.9", false}};
    // The test program's own executable carries the program's version.
    const TGuardaGlobal<QStringList> carpeta(
        CarpetaPrograma,
        {QCoreApplication::applicationDirPath(), QCoreApplication::applicationFilePath()});
    for (const Caso& c : casos) {
        TArchivoActualizacion a;
        a.archivo = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        a.versionarchivo = QString::fromLatin1(c.versionServicio);
        EXPECT_EQ(RequiereActualizacion(nullptr, a, {}), c.requerida) << c.versionServicio;
        EXPECT_EQ(a.VersionLocal, ObtenerVersion());
    }
    // Without versions the dates decide; a missing file is always needed.
    TArchivoActualizacion a;
    // This file does not exist, so it is required and has no local date.
    a.archivo = QStringLiteral("no-existe.txt");
    a.fechaactualizacion = QDateTime(QDate(2024, 2, 1), QTime(0, 0));
    EXPECT_TRUE(RequiereActualizacion(nullptr, a, {}));
    EXPECT_FALSE(a.FechaLocal.isValid());
}

TEST_F(ActualizacionesTest, VersionMayorNuevaSeAnunciaUnaVez)
{
    // Major version 5 is above the running 4, so it is only announced, never installed.
    QJsonObject mayor = Registro("zel", "5.0.0.0", Descarga("zel"));
    mayor["version"] = 5;
    servicio->rutas["/api/actualizaciones/maxversion.php?programa=ZEL&archivo=zel"] = {
        200, Registros({mayor}), false};
    TDialogosGuion dialogos;
    TActualizacionesDisponibles disponibles(dialogos);
    EXPECT_TRUE(disponibles.AvisarVersionMayor());
    ASSERT_EQ(dialogos.mensajes.size(), 1u);
    EXPECT_EQ(dialogos.mensajes[0].texto,
              QStringLiteral("Está disponible la versión 5 de ZEL. Consulte a Tezmo las novedades "
                             "de esta versión y la forma de obtenerla. Esta versión no puede "
                             "actualizarse automáticamente ya que la versión actual es la 4."));
    // The announced version is remembered in the INI file, which is why the second call returns
    // false and shows nothing.
    EXPECT_EQ(QSettings(ObtenerArchivoINI(), QSettings::IniFormat)
                  .value("ACTUALIZACIONES/ULTIMAVERSIONAVISADA")
                  .toString(),
              QStringLiteral("5.0.0.0"));
    EXPECT_FALSE(disponibles.AvisarVersionMayor());
    EXPECT_EQ(dialogos.mensajes.size(), 1u);
}

TEST_F(ActualizacionesTest, VentanaOfreceLosDeHoyEInstalaConSusAvisos)
{
    if (IsDebugMode())
        GTEST_SKIP() << "en modo depuración todo se ofrece";
    // Of the three records, the one with every day flag at 0 is kept in Archivos() but not
    // offered. Datos.txt points at a download path with no scripted answer.
    EscribirArchivo(EnPrograma("zel"), "programa viejo");
    servicio->rutas[RutaLista] = {
        200,
        Registros({Registro("zel", "4.0.0.9", Descarga("zel")),
                   Registro("Mañana.txt", "1.0.0.0", Descarga("x"), "%EXE_DIR%", 0),
                   Registro("Datos.txt", "1.0.0.0", Descarga("falta.txt"))}),
        false};
    servicio->rutas["/descargas/zel"] = {200, "programa nuevo", false};
    TDialogosGuion dialogos;
    TActualizacionesDisponibles disponibles(dialogos);
    disponibles.SetConeccion(Coneccion());
    disponibles.AgregarPrograma("", -1, {});
    EXPECT_EQ(disponibles.Archivos().size(), 3);
    const QList<TFilaActualizacion> filas = disponibles.BuscarActualizaciones(true);
    ASSERT_EQ(filas.size(), 2);
    EXPECT_EQ(filas[0].Archivo, QStringLiteral("Datos.txt"));
    EXPECT_EQ(filas[1].Archivo, QStringLiteral("zel"));
    EXPECT_TRUE(dialogos.mensajes.empty());

    // Installing the program file sets Reiniciar. The failed download appears in Errores, naming
    // its path, and in one text dialog. A final message asks for a restart.
    const auto r = disponibles.Actualizar(filas);
    EXPECT_TRUE(r.Reiniciar);
    EXPECT_TRUE(r.Errores.contains("falta.txt", Qt::CaseInsensitive));
    EXPECT_EQ(Leer(EnPrograma("zel")), "programa nuevo");
    ASSERT_EQ(dialogos.textosMostrados.size(), 1);
    EXPECT_TRUE(dialogos.textosMostrados[0].startsWith(
        "Ver errores...|Se produjeron los siguientes errores:|"));
    ASSERT_FALSE(dialogos.mensajes.empty());
    EXPECT_EQ(dialogos.mensajes.back().texto,
              QStringLiteral("Se ha actualizado el programa zel. Es necesario reiniciar el "
                             "programa para que los cambios tengan efecto."));
}

TEST_F(ActualizacionesTest, SinActualizacionesSeDiceSoloSiSePide)
{
    // An empty list shows a message only when the search is asked to report it.
    servicio->rutas[RutaLista] = {200, Registros({}), false};
    TDialogosGuion dialogos;
    TActualizacionesDisponibles disponibles(dialogos);
    disponibles.SetConeccion(Coneccion());
    disponibles.AgregarPrograma("", -1, {});
    EXPECT_TRUE(disponibles.BuscarActualizaciones(false).isEmpty());
    EXPECT_TRUE(dialogos.mensajes.empty());
    disponibles.BuscarActualizaciones(true);
    ASSERT_EQ(dialogos.mensajes.size(), 1u);
    EXPECT_EQ(dialogos.mensajes[0].texto, QStringLiteral("No hay actualizaciones disponibles."));
}

namespace {
// Records the bars of the progress window.
class TVistaProgressRegistro : public TVistaProgress
{
public:
    QStringList* barras;
    QList<int>* posiciones;
    // The pointed-to lists must outlive the view, which the test ensures by declaring them first.
    TVistaProgressRegistro(QStringList* b, QList<int>* p)
        : barras(b)
        , posiciones(p)
    {}
    void AsignarCaption(const QString&) override {}
    void PonerEnPrimerPlanoNormal() override {}
    void AgregarBarra(int maximo, const QString& texto) override
    {
        *barras << texto + QLatin1Char('/') + QString::number(maximo);
    }
    void QuitarUltimaBarra() override {}
    void AsignarTexto(int, const QString&) override {}
    void AsignarPosicion(int, int posicion) override { *posiciones << posicion; }
    void AsignarMaximo(int, int) override {}
    void MostrarCancelar() override {}
    void Mostrar() override {}
};
} // namespace

TEST_F(ActualizacionesTest, DescargaMuestraSuProgresoYLoQuitaAlTerminar)
{
    QStringList barras;
    QList<int> posiciones;
    // While the guard lives, the progress factory builds views that record into the test's lists.
    const TGuardaGlobal<TFabricaVistaProgress> fabrica(&EstablecerFabricaVistaProgress, [&] {
        return std::make_unique<TVistaProgressRegistro>(&barras, &posiciones);
    });
    // A 300000-byte body gives the bar a known maximum. The download shows a single bar named
    // after the file, its last position reaches the size, and ProgressActual is null once the
    // download ends.
    const QByteArray datos(300000, 'z');
    servicio->rutas["/descargas/grande.bin"] = {200, datos, false};
    const QString destino = programa.path() + "/grande.bin";
    QString error;
    try {
        DescargarArchivo(Descarga("grande.bin"), destino);
    } catch (const Exception& e) {
        error = e.Message();
    }
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(Leer(destino), datos);
    EXPECT_EQ(barras, QStringList{"Descargando grande.bin/300000"});
    ASSERT_FALSE(posiciones.isEmpty());
    EXPECT_EQ(posiciones.last(), 300000);
    EXPECT_EQ(ProgressActual(), nullptr);
}

TEST_F(ActualizacionesTest, ArchivoSinVersionSeComparaPorLaFechaRegistrada)
{
    TArchivosActualizacion lista;
    ObtenerActualizacionesRequeridas(Dialogos(), Coneccion(), "", -1, lista,
                                     {}); // prepares the table
    // The file has no version, so the registered date is compared with the service's. Earlier in
    // the row means required, and FechaLocal takes the row's date.
    Sql("INSERT INTO archivos (Programa, Version, Archivo, FechaActualizacion) VALUES "
        "('ZEL', 4, 'Notas.txt', '2024-01-01 00:00:00')");
    TArchivoActualizacion a;
    a.programa = QStringLiteral("ZEL");
    a.version = 4;
    a.archivo = QStringLiteral("Notas.txt");
    a.fechaactualizacion = QDateTime(QDate(2024, 2, 1), QTime(0, 0));
    EXPECT_TRUE(RequiereActualizacion(Coneccion(), a, {}));
    EXPECT_EQ(a.FechaLocal, QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    a.fechaactualizacion = QDateTime(QDate(2023, 12, 1), QTime(0, 0));
    EXPECT_FALSE(RequiereActualizacion(Coneccion(), a, {}));
    // A hostile name from the service reaches SQL escaped.
    a.archivo = QStringLiteral("x' OR '1'='1");
    // No row matches a name holding quotes, so the file counts as required with no local date. The
    // name is compared as a value and is not read as SQL.
    EXPECT_TRUE(RequiereActualizacion(Coneccion(), a, {}));
    EXPECT_FALSE(a.FechaLocal.isValid());
}

TEST(tsmActualizaciones, RespaldoLlevaLaVersionEnElNombre)
{
    struct Caso
    {
        const char* destino;
        const char* version;
        const char* respaldo;
    } casos[] = {
        {"/p/Prog.exe", "1.2.3.4", "/p/Versiones_Anteriores/Prog_1_2_3_4.exe.old"},
        {"/p/zel", "4.0.0.0", "/p/Versiones_Anteriores/zel_4_0_0_0.old"},
        {"/p/lib/x.so.1", "", "/p/lib/Versiones_Anteriores/x.so.1.old"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(RutaDeRespaldo(c.destino, c.version), QString::fromLatin1(c.respaldo));
}

TEST_F(ActualizacionesTest, SinServicioNoSeConsultaNiSeCreaNada)
{
    // With no service address, neither program causes a request, nothing is reported, and the
    // archivos table is never created.
    AsignarServicio({});
    TDialogosGuion dialogos;
    TActualizacionesDisponibles disponibles(dialogos);
    disponibles.SetConeccion(Coneccion());
    disponibles.AgregarPrograma("", -1, {});
    disponibles.AgregarPrograma("tezmo", 0, {});
    EXPECT_TRUE(disponibles.BuscarActualizaciones(false).isEmpty());
    EXPECT_TRUE(dialogos.mensajes.empty());
    EXPECT_TRUE(servicio->pedidos.isEmpty());
    EXPECT_FALSE(Valor("SHOW TABLES LIKE 'archivos'").isValid());
}

namespace {
// A program file as an update brings it: some content and the version block.
QByteArray Programa(const QByteArray& contenido, const QString& version)
{
    // The file holds its content, a NUL, the version block and trailing bytes, so its version can
    // be read from the file itself.
    return contenido + '\0' + BloqueDeVersion(version) + "fin";
}

QByteArray Huella(const QString& ruta)
{
    // A file that cannot be opened gives a marker that matches no hex digest.
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        return "<no existe>";
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result().toHex();
}
} // namespace

// The version of an installed program is read from its file: once the update is in, it is not
// offered again, even without the bookkeeping database.
TEST_F(ActualizacionesTest, ProgramaInstaladoNoSeOfreceDeNuevo)
{
    // With a null connection the local version comes from the file, and the backup is named after
    // the old version, 4.0.0.0.
    const QByteArray viejo = Programa("programa viejo", "4.0.0.0");
    const QByteArray nuevo = Programa("programa nuevo", "4.0.0.9");
    EscribirArchivo(EnPrograma("zel"), viejo);
    servicio->rutas[RutaLista] = {200, Registros({Registro("zel", "4.0.0.9", Descarga("zel"))}),
                                  false};
    servicio->rutas["/descargas/zel"] = {200, nuevo, false};

    TArchivosActualizacion requeridas;
    ObtenerActualizacionesRequeridas(Dialogos(), nullptr, "", -1, requeridas, {});
    ASSERT_EQ(requeridas.size(), 1);
    EXPECT_EQ(requeridas[0].VersionLocal, QStringLiteral("4.0.0.0"));
    TArchivosActualizacion aplicados;
    AplicarActualizaciones(Dialogos(), nullptr, {}, "", aplicados, {}, -1);
    ASSERT_EQ(aplicados.size(), 1);
    EXPECT_EQ(aplicados[0].Errores, QString());
    EXPECT_EQ(Leer(EnPrograma("zel")), nuevo);
    EXPECT_EQ(Leer(EnPrograma("Versiones_Anteriores/zel_4_0_0_0.old")), viejo);

    ObtenerActualizacionesRequeridas(Dialogos(), nullptr, "", -1, requeridas, {});
    EXPECT_TRUE(requeridas.isEmpty());
}

// A kept version is never overwritten: another file already kept under the same name stays, and
// the old file takes the next free name; the very same file already kept is not copied again.
TEST(tsmActualizaciones, RespaldoGuardadoNuncaSeSobrescribe)
{
    struct Caso
    {
        const char* nombre;
        QStringList guardados;   // relative path -> contents "guardado <n>" (n from 1)
        bool guardadoEsElActual; // the first kept file holds the current file
        QStringList esperados;   // Versiones_Anteriores afterwards (the folder as it is spelled)
        const char* nuevoRespaldo;
    };
    const Caso casos[] = {
        {"sin respaldo", {}, false, {"zel_4_0_0_9.old"}, "Versiones_Anteriores/zel_4_0_0_9.old"},
        {"otro con ese nombre",
         {"Versiones_Anteriores/zel_4_0_0_9.old"},
         false,
         {"zel_4_0_0_9 (2).old", "zel_4_0_0_9.old"},
         "Versiones_Anteriores/zel_4_0_0_9 (2).old"},
        {"dos ocupados",
         {"Versiones_Anteriores/zel_4_0_0_9.old", "Versiones_Anteriores/zel_4_0_0_9 (2).old"},
         false,
         {"zel_4_0_0_9 (2).old", "zel_4_0_0_9 (3).old", "zel_4_0_0_9.old"},
         "Versiones_Anteriores/zel_4_0_0_9 (3).old"},
        {"el mismo ya guardado",
         {"Versiones_Anteriores/zel_4_0_0_9.old"},
         true,
         {"zel_4_0_0_9.old"},
         "Versiones_Anteriores/zel_4_0_0_9.old"},
        {"otras mayúsculas",
         {"VERSIONES_ANTERIORES/ZEL_4_0_0_9.OLD"},
         false,
         {"ZEL_4_0_0_9.OLD", "zel_4_0_0_9 (2).old"},
         "VERSIONES_ANTERIORES/zel_4_0_0_9 (2).old"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        QTemporaryDir d;
        const QByteArray actual = Programa("instalado", "4.0.0.9");
        EscribirArchivo(d.filePath("zel"), actual);
        // Kept files hold "guardado n" with n starting at 1, except when the first one is meant to
        // be the current file.
        for (int i = 0; i < c.guardados.size(); ++i)
            EscribirArchivo(
                d.filePath(c.guardados[i]),
                i == 0 && c.guardadoEsElActual ? actual : "guardado " + QByteArray::number(i + 1));
        EscribirArchivo(d.filePath("nuevo"), Programa("nuevo", "4.0.0.10"));
        ASSERT_NO_THROW(ReemplazarArchivo(d.filePath("nuevo"), d.filePath("zel")));
        EXPECT_EQ(Leer(d.filePath("zel")), Programa("nuevo", "4.0.0.10"));
        const QString carpeta = QFileInfo(d.filePath(c.nuevoRespaldo)).absolutePath();
        EXPECT_EQ(QDir(carpeta).entryList(QDir::Files, QDir::Name), c.esperados);
        // Only one folder may exist, so a differently spelled backup folder is never duplicated.
        EXPECT_EQ(QDir(d.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
        EXPECT_EQ(Leer(d.filePath(c.nuevoRespaldo)), actual);
        for (int i = 0; i < c.guardados.size(); ++i) {
            if (!(i == 0 && c.guardadoEsElActual)) {
                EXPECT_EQ(Leer(d.filePath(c.guardados[i])),
                          "guardado " + QByteArray::number(i + 1));
            }
        }
    }
}

// Names the service gives are found in the program's folder as Windows finds them: "ZEL"
// replaces "zel" and "PLUGINS" is the folder "plugins"; no second file or folder appears.
TEST_F(ActualizacionesTest, NombresDelServicioSinDistinguirMayusculas)
{
    // The service names ZEL, A.DAT and PLUGINS must find the lower-case file, file and folder
    // already in the program folder.
    EscribirArchivo(EnPrograma("zel"), Programa("viejo", "4.0.0.0"));
    EscribirArchivo(EnPrograma("plugins/a.dat"), "a viejo");
    servicio->rutas[RutaLista] = {
        200,
        Registros({Registro("ZEL", "4.0.0.9", Descarga("ZEL")),
                   Registro("A.DAT", "2.0.0.0", Descarga("A.DAT"), "%EXE_DIR%\\PLUGINS")}),
        false};
    servicio->rutas["/descargas/ZEL"] = {200, Programa("nuevo", "4.0.0.9"), false};
    servicio->rutas["/descargas/A.DAT"] = {200, "a nuevo", false};

    TArchivosActualizacion requeridas;
    ObtenerActualizacionesRequeridas(Dialogos(), nullptr, "", -1, requeridas, {});
    ASSERT_EQ(requeridas.size(), 2);
    EXPECT_EQ(requeridas[0].VersionLocal, QStringLiteral("4.0.0.0"));
    // A.DAT has no version, so it is compared by the date of the existing plugins/a.dat.
    EXPECT_TRUE(requeridas[1].FechaLocal.isValid());
    TArchivosActualizacion aplicados;
    AplicarActualizaciones(Dialogos(), nullptr, {}, "", aplicados, {}, -1);
    ASSERT_EQ(aplicados.size(), 2);
    EXPECT_EQ(aplicados[0].Errores + aplicados[1].Errores, QString());
    // The exact listing shows that no second file or folder in other case was created beside the
    // originals.
    EXPECT_EQ(QDir(programa.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{"Versiones_Anteriores", "plugins", "zel"}));
    EXPECT_EQ(Leer(EnPrograma("zel")), Programa("nuevo", "4.0.0.9"));
    EXPECT_EQ(QDir(EnPrograma("plugins")).entryList(QDir::Files, QDir::Name), QStringList{"a.dat"});
    EXPECT_EQ(Leer(EnPrograma("plugins/a.dat")), "a nuevo");
    EXPECT_EQ(Leer(EnPrograma("Versiones_Anteriores/zel_4_0_0_0.old")),
              Programa("viejo", "4.0.0.0"));
}

// The child: run from a copy of this test program, it is the program whose own file an update
// replaces while it runs (ZEL_HIJO_ACTUALIZACION names its folder, with the files "nuevo" and
// "otro" the updates bring).
TEST(ProgramaPropio, DISABLED_SeReemplazaMientrasCorre)
{
    // The DISABLED_ prefix keeps ordinary runs from executing this test, and it skips unless the
    // variable is set. It only does its work when the next test launches it as a child process.
    const QString carpeta = qEnvironmentVariable("ZEL_HIJO_ACTUALIZACION");
    if (carpeta.isEmpty())
        GTEST_SKIP() << "solo como proceso hijo";
    const QString propio = QCoreApplication::applicationFilePath();
    EstablecerCarpetaProgramaActualizaciones(carpeta, propio);
    TArchivoActualizacion a;
    a.programa = QStringLiteral("ZEL");
    a.version = 4;
    a.archivo = QStringLiteral("zel");
    a.versionarchivo = QStringLiteral("4.0.0.9");
    a.destino = QStringLiteral("%EXE_DIR%");
    // The copy of the test executable carries the program's own version before the update.
    EXPECT_EQ(ObtenerVersionDeArchivo(propio), ObtenerVersion());
    EXPECT_TRUE(RequiereActualizacion(nullptr, a, {}));
    // The running executable's own file is replaced, and its version reads as the new one at once,
    // so the update is no longer required.
    ReemplazarArchivo(carpeta + QStringLiteral("/nuevo"), propio);
    EXPECT_EQ(ObtenerVersionDeArchivo(propio), QStringLiteral("4.0.0.9"));
    EXPECT_FALSE(RequiereActualizacion(nullptr, a, {}));
    // Installed once more (the same version, another build).
    ReemplazarArchivo(carpeta + QStringLiteral("/otro"), propio);
    // This clears the program folder setting before the child process ends.
    EstablecerCarpetaProgramaActualizaciones({}, {});
}

// The running program's own file replaced by an update: its version reads as the new one at
// once, so the update is not offered again, and installing it once more keeps the program's
// earlier version where it was.
TEST(tsmActualizaciones, ProgramaPropioReemplazadoMientrasCorre)
{
    // The test executable is copied and run as a child that replaces its own file twice. Its
    // digest is taken first to identify the original in the backups.
    QTemporaryDir d;
    const QString zel = d.filePath("zel");
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), zel));
    const QByteArray original = Huella(zel);
    EscribirArchivo(d.filePath("nuevo"), Programa("programa nuevo", "4.0.0.9"));
    EscribirArchivo(d.filePath("otro"), Programa("otra compilación", "4.0.0.9"));
    QProcess hijo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZEL_HIJO_ACTUALIZACION", d.path());
    hijo.setProcessEnvironment(env);
    hijo.setProcessChannelMode(QProcess::MergedChannels);
    hijo.start(zel, {"--gtest_also_run_disabled_tests",
                     "--gtest_filter=ProgramaPropio.DISABLED_SeReemplazaMientrasCorre"});
    // The child may take up to 120 s. Its output is merged so a failure can be shown.
    ASSERT_TRUE(hijo.waitForFinished(120000));
    const QString salida = QString::fromUtf8(hijo.readAll());
    EXPECT_EQ(hijo.exitCode(), 0) << salida.toStdString();
    // A skipped test would not be reported as passed, so this line shows the child really ran.
    EXPECT_TRUE(salida.contains("[  PASSED  ] 1 test")) << salida.toStdString();
    // The file now holds the second build. The original executable is kept under 4_0_0_0, and the
    // first update is kept under 4_0_0_9 instead of being overwritten.
    EXPECT_EQ(Leer(zel), Programa("otra compilación", "4.0.0.9"));
    EXPECT_EQ(Huella(d.filePath("Versiones_Anteriores/zel_4_0_0_0.old")), original);
    EXPECT_EQ(Leer(d.filePath("Versiones_Anteriores/zel_4_0_0_9.old")),
              Programa("programa nuevo", "4.0.0.9"));
}
