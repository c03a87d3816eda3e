/*
 * Tests the path and network helpers. They check whether a relative name stays inside its folder,
 * and how a UNC path becomes a local folder through the [RECURSOS] table in the program's INI file
 * and back again. They also check how each path part is matched against the disk regardless of
 * letter case, which interfaces and addresses identify this computer, and the combined check of a
 * database connection and writable share folders. Most tests first append a share table with
 * AgregarAlINI and create real folders with Carpeta, then compare a table of cases.
 */
#include "ApoyoPruebasUtils.h"
#include "TsmNetshare.h"
#include "TsmStrings.h"
#include "ZelTestDb.h"
#include "ZelTestEnv.h"
#include "tsmExcepciones.h"
#include "tsmIni.h"
#include "tsmPlatform.h"
#include "tsmUtils.h"

#include <QDir>
#include <QFile>
#include <QHostInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {
// Appends lines to the program's INI file as a user would write them.
void AgregarAlINI(const QString& texto)
{
    QFile f(ObtenerArchivoINI());
    ASSERT_TRUE(f.open(QIODevice::Append));
    // The leading newline keeps the added text from joining a last line that lacks one.
    f.write(("\n" + texto + "\n").toUtf8());
}

// The error list as the routines build it, one message after another.
QString Carpeta(const QString& nombre)
{
    // Creates the folder and any missing parents under the test folder and returns its path, so
    // cases can point at real directories.
    const QString c = CarpetaPruebas() + QLatin1Char('/') + nombre;
    QDir().mkpath(c);
    return c;
}
} // namespace

TEST(NombreConfinado, NoSaleDeSuCarpeta)
{
    struct Caso
    {
        QString nombre;
        bool confinado;
    };
    const Caso casos[] = {
        {"a.mp3", true},         {"rock/a.mp3", true},
        {"rock\\a.mp3", true},   {"a/../b.mp3", true},
        {"./a", true},           {"..", false},
        {"../x", false},         {"a/../../x", false},
        {"a\\..\\..\\x", false}, {"/etc/passwd", false},
        {"\\\\host\\x", false},  {"C:\\Windows", false},
        {"c:x", false},          {"", false},
        {"..a/b..", true},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(EsNombreConfinado(c.nombre), c.confinado) << c.nombre.toStdString();
    // Backslashes in the name become slashes in the joined path.
    EXPECT_EQ(UnirRutaConfinada(QStringLiteral("/srv/a"), QStringLiteral("x\\y.txt")),
              QStringLiteral("/srv/a/x/y.txt"));
    // A name that is not confined makes the join throw EInOutError instead of returning a path.
    EXPECT_THROW(UnirRutaConfinada(QStringLiteral("/srv/a"), QStringLiteral("../b")), EInOutError);
    // A name a peer or a tag gives is found as Windows finds it.
    const QString c = Carpeta(QStringLiteral("confinada"));
    Carpeta(QStringLiteral("confinada/Rock"));
    QFile(c + "/Rock/Cancion.mp3").open(QIODevice::WriteOnly);
    EXPECT_EQ(UnirRutaConfinada(c, QStringLiteral("ROCK\\CANCION.MP3")), c + "/Rock/Cancion.mp3");
    // A file not on disk keeps the case given, while its existing folder still takes the disk's
    // spelling.
    EXPECT_EQ(UnirRutaConfinada(c, QStringLiteral("rock/nueva.mp3")), c + "/Rock/nueva.mp3");
}

TEST(ConvertirUNCARutaLocal, TablaDeRecursosYRaiz)
{
    const QString audio = Carpeta(QStringLiteral("k1_audio"));
    const QString musica = Carpeta(QStringLiteral("Musica"));
    const QString raiz = Carpeta(QStringLiteral("mnt"));
    // The table holds a root for unlisted shares, one share by host and name, and one for
    // LOCALHOST whose value is quoted and has blanks around the equals sign.
    AgregarAlINI(QStringLiteral("[RECURSOS]\nRAIZ=%1\n\\\\KESTRO1\\Audio=%2\n"
                                "\\\\LOCALHOST\\audio = \"%3\"")
                     .arg(raiz, audio, musica));
    // This computer's name, used to show that a share under it maps like LOCALHOST.
    const QString yo = ObtenerNombreComputadora();
    struct Caso
    {
        QString ruta;
        QString local;
    };
    const Caso casos[] = {
        {"\\\\KESTRO1\\Audio\\rock\\", audio + "/rock/"},
        {"  \\\\kestro1\\AUDIO  ", audio + "/"},
        {"//Kestro1/audio/rock/a.mp3", audio + "/rock/a.mp3/"},
        {"\\\\KESTRO1\\Audio\\a\\..\\b", audio + "/b/"},
        {"\\\\OTRO\\Guias\\2026", raiz + "/OTRO/Guias/2026/"},
        {"\\\\localhost\\audio\\rock", musica + "/rock/"},
        {"\\\\" + yo + "\\AUDIO\\rock", musica + "/rock/"},
        {"\\\\127.0.0.1\\audio\\rock", musica + "/rock/"},
        {"/srv/guias", "/srv/guias/"},
        {"/srv/guias/", "/srv/guias/"},
        {"   ", ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ConvertirUNCARutaLocal(c.ruta), c.local) << c.ruta.toStdString();
    // Climbing above the share's folder, even to its parent, throws EInOutError.
    EXPECT_THROW(ConvertirUNCARutaLocal(QStringLiteral("\\\\KESTRO1\\Audio\\..\\..\\etc")),
                 EInOutError);
    EXPECT_THROW(ConvertirUNCARutaLocal(QStringLiteral("\\\\KESTRO1\\Audio\\..")), EInOutError);

    // Only the LOCALHOST entry is this computer's own share, named by its share part as written
    // and pointing at the unquoted folder.
    const TShareInfoArray propios = ObtenerRecursosCompartidos();
    ASSERT_EQ(propios.size(), 1);
    EXPECT_EQ(propios[0].Nombre, QStringLiteral("audio"));
    EXPECT_EQ(propios[0].Ruta, musica);
    // Lookup by share name ignores case and adds the trailing slash; a name not shared here gives
    // an empty string.
    EXPECT_EQ(RutaDeRecursoCompartido(QStringLiteral("AUDIO")), musica + "/");
    EXPECT_EQ(RutaDeRecursoCompartido(QStringLiteral("guias")), QString());
}

TEST(ConvertirUNCARutaLocal, RaizPorOmision)
{
    // With no RAIZ set, an unlisted share goes under /mnt as host/share.
    EXPECT_EQ(ConvertirUNCARutaLocal(QStringLiteral("\\\\Cabina\\Audio\\x")),
              QStringLiteral("/mnt/Cabina/Audio/x/"));
}

TEST(ConvertirUNCARutaLocal, LaRaizEncuentraEquipoYRecursoSinDistinguirMayusculas)
{
    // Mounted as a Linux folder keeps its case; the computer serving the share ignores it.
    const QString raiz = Carpeta(QStringLiteral("montajes"));
    // Each host and share folder exists under the root in one spelling only, so any case of them
    // in the UNC path reaches it.
    Carpeta(QStringLiteral("montajes/cabina-1/aUdIo"));
    Carpeta(QStringLiteral("montajes/cabina-1/GUIAS"));
    // Three spellings of one share under the same host decide which spelling wins.
    Carpeta(QStringLiteral("montajes/Doble/audio"));
    Carpeta(QStringLiteral("montajes/Doble/AUDIO"));
    Carpeta(QStringLiteral("montajes/Doble/Audio"));
    AgregarAlINI(QStringLiteral("[RECURSOS]\nRAIZ=%1").arg(raiz));
    struct Caso
    {
        QString ruta;
        QString local;
    };
    const Caso casos[] = {
        {"\\\\CABINA-1\\Audio\\rock", raiz + "/cabina-1/aUdIo/rock/"},
        {"\\\\Cabina-1\\AUDIO\\", raiz + "/cabina-1/aUdIo/"},
        {"\\\\cabina-1\\audio\\a.mp3", raiz + "/cabina-1/aUdIo/a.mp3/"},
        {"\\\\Cabina-1\\Guias\\2026", raiz + "/cabina-1/GUIAS/2026/"},
        // The spelling written wins when several are mounted; else the first by name.
        {"\\\\DOBLE\\Audio", raiz + "/Doble/Audio/"},
        {"\\\\DOBLE\\audio", raiz + "/Doble/audio/"},
        {"\\\\DOBLE\\aUDIO", raiz + "/Doble/AUDIO/"},
        // Nothing mounted: the path as written, for the caller to report.
        {"\\\\CABINA-1\\Comerciales", raiz + "/cabina-1/Comerciales/"},
        {"\\\\OTRA\\Audio", raiz + "/OTRA/Audio/"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ConvertirUNCARutaLocal(c.ruta), c.local) << c.ruta.toStdString();
}

// The program saving a setting rewrites the INI file, escaping what the share names hold (a
// blank, "$"): the shares are still found; a folder below a share is found in any letter case.
TEST(ConvertirUNCARutaLocal, TablaDeRecursosTrasGuardarUnAjuste)
{
    const QString audio = Carpeta(QStringLiteral("audio_kestro"));
    const QString d = Carpeta(QStringLiteral("disco_d"));
    Carpeta(QStringLiteral("audio_kestro/GUIAS"));
    // The share keys hold a blank and a $, which the settings class escapes when it rewrites the
    // file.
    AgregarAlINI(
        QStringLiteral("; las carpetas de cabina\n[RECURSOS]\n\\\\CABINA\\Audio Kestro=%1\n"
                       "\\\\CABINA\\D$=%2")
            .arg(audio, d));
    {
        // Writing any setting and syncing rewrites the whole INI file; the block ends this
        // TArchivoIni before the file is read back.
        TArchivoIni ini;
        ini.Escribir(QStringLiteral("AUDIO"), QStringLiteral("LASTDIR"), QStringLiteral("/tmp"));
        ini.Sincronizar();
    }
    QFile f(ObtenerArchivoINI());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Confirms the rewrite really escaped the blank, so the lookups below run against escaped
    // keys.
    ASSERT_TRUE(f.readAll().contains("Audio%20Kestro"))
        << "the settings class left the keys as they were";
    // GUIAS exists on disk, so guias takes that spelling.
    EXPECT_EQ(ConvertirUNCARutaLocal(QStringLiteral("\\\\CABINA\\Audio Kestro\\guias")),
              audio + "/GUIAS/");
    // The lowercase d$ still finds the D$ share after escaping.
    EXPECT_EQ(ConvertirUNCARutaLocal(QStringLiteral("\\\\cabina\\d$")), d + "/");
}

// The way back of the share table: a local path inside a share's folder is stored under the
// share's Windows name, which every computer finds, and that name leads here again; any other
// path stays as it is.
TEST(RutaParaGuardar, ElNombreDelRecursoQueGuardaLaRuta)
{
    const QString audio = Carpeta(QStringLiteral("k1_audio"));
    const QString rock = Carpeta(QStringLiteral("k1_audio/Rock"));
    const QString otra = Carpeta(QStringLiteral("k1_audio_otra"));
    const QString propia = Carpeta(QStringLiteral("propia"));
    const QString raiz = Carpeta(QStringLiteral("montajes"));
    Carpeta(QStringLiteral("montajes/cabina-2/Guias"));
    // Rock's folder lies inside Audio's, and the Musica value is quoted and ends with a slash.
    AgregarAlINI(QStringLiteral("[RECURSOS]\nRAIZ=%1\n\\\\KESTRO1\\Audio=%2\n"
                                "\\\\KESTRO1\\Rock=%3\n\\\\LOCALHOST\\Musica=\"%4/\"")
                     .arg(raiz, audio, rock, propia));
    const QString yo = ObtenerNombreComputadora();
    struct Caso
    {
        QString ruta;
        QString guardada;
    };
    // Under the root, a path maps back to host and share only when that share folder exists there,
    // as cabina-2/Guias does; raiz/cabina-2 alone is no share. A UNC path as given is returned
    // with backslashes, trimmed and without the final separator.
    const Caso casos[] = {
        {audio + "/a.mp3", "\\\\KESTRO1\\Audio\\a.mp3"},
        {audio + "/sub/b.mp3", "\\\\KESTRO1\\Audio\\sub\\b.mp3"},
        {audio + "/", "\\\\KESTRO1\\Audio"},
        // A share whose folder lies inside another's is its own.
        {rock + "/c.mp3", "\\\\KESTRO1\\Rock\\c.mp3"},
        // This computer's share is named after it.
        {"  " + propia + "/d.mp3 ", "\\\\" + yo + "\\Musica\\d.mp3"},
        {raiz + "/cabina-2/Guias/2026/x.ks1", "\\\\cabina-2\\Guias\\2026\\x.ks1"},
        // Not in a share: as it is.
        {raiz + "/cabina-2", raiz + "/cabina-2"},
        {otra + "/e.mp3", otra + "/e.mp3"},
        {"/srv/x.mp3", "/srv/x.mp3"},
        {"relativa/x.mp3", "relativa/x.mp3"},
        // A share's name as written, with backslashes and no final one.
        {"\\\\OTRO\\Audio\\x.mp3", "\\\\OTRO\\Audio\\x.mp3"},
        {" //otro/Audio/x/ ", "\\\\otro\\Audio\\x"},
        {"", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ruta.toStdString());
        EXPECT_EQ(RutaParaGuardar(c.ruta), c.guardada);
        // When a local path is stored as a share, the reverse helpers agree: RutaUNCDeRutaLocal
        // gives the same UNC path and RutaLocalDeArchivo leads back to the trimmed, cleaned local
        // path; otherwise RutaUNCDeRutaLocal returns empty.
        if (EsRutaUNC(c.guardada) && !EsRutaUNC(c.ruta)) {
            EXPECT_EQ(RutaUNCDeRutaLocal(c.ruta), c.guardada);
            EXPECT_EQ(RutaLocalDeArchivo(c.guardada), QDir::cleanPath(c.ruta.trimmed()));
        } else {
            EXPECT_EQ(RutaUNCDeRutaLocal(c.ruta), QString());
        }
    }
}

// A path below a folder found as Windows finds it: each part without regard to case, the
// spelling written winning; from the first part found in no spelling on, the parts as given.
TEST(RutaSinDistinguirMayusculas, CadaParteComoLaEncuentraWindows)
{
    const QString c = Carpeta(QStringLiteral("rutas"));
    Carpeta(QStringLiteral("rutas/Plugins/Sub"));
    Carpeta(QStringLiteral("rutas/Doble"));
    Carpeta(QStringLiteral("rutas/DOBLE"));
    QFile(c + "/zel").open(QIODevice::WriteOnly);
    QFile(c + "/Plugins/Sub/a.DAT").open(QIODevice::WriteOnly);
    struct Caso
    {
        QString relativa;
        QString ruta;
    };
    // Tracing plugins\SUB/A.dat: plugins matches Plugins, SUB matches Sub and A.dat matches a.DAT.
    // In PLUGINS/nuevo/B.dat, nuevo is not found, so it and every part after it keep the case
    // given. In zel/x, zel is a file, so x stays as given, and the empty relative path gives the
    // base folder.
    const Caso casos[] = {
        {"ZEL", c + "/zel"},
        {"zel", c + "/zel"},
        {"plugins\\SUB/A.dat", c + "/Plugins/Sub/a.DAT"},
        {"PLUGINS/nuevo/B.dat", c + "/Plugins/nuevo/B.dat"},
        {"Doble", c + "/Doble"},
        {"DOBLE", c + "/DOBLE"},
        {"doble", c + "/DOBLE"}, // the first by name among other spellings
        {"zel/x", c + "/zel/x"},
        {"", c},
    };
    for (const Caso& caso : casos)
        EXPECT_EQ(RutaSinDistinguirMayusculas(c, caso.relativa), caso.ruta)
            << caso.relativa.toStdString();
}

// A file or folder that data name or a user typed reaches the disk as Windows finds it: a share
// through the share table, every part in any letter case (the spelling written winning), never
// as a pattern; what is found in no spelling stays as given.
TEST(RutaLocalDeArchivo, ComoLaEncuentraWindows)
{
    const QString c = Carpeta(QStringLiteral("local"));
    Carpeta(QStringLiteral("local/Rock"));
    // Names with brackets and * check that names are matched literally and not as wildcard
    // patterns; uno.mp3 and UNO.MP3 are two spellings of one name.
    for (const char* n :
         {"Rock/Uno [Vivo].mp3", "a*b.mp3", "axb.mp3", "Rock/uno.mp3", "Rock/UNO.MP3"})
        QFile(c + "/" + QString::fromUtf8(n)).open(QIODevice::WriteOnly);
    AgregarAlINI(QStringLiteral("[RECURSOS]\n\\\\K1\\Audio=%1").arg(c));
    struct Caso
    {
        QString dada;
        QString local;
    };
    // A*B.MP3 finds only a*b.mp3 and not axb.mp3, A?B.MP3 has no such file and stays as given, and
    // trailing blanks and separators are dropped.
    const Caso casos[] = {
        {c + "/Rock/Uno [Vivo].mp3", c + "/Rock/Uno [Vivo].mp3"},
        {c + "/ROCK/UNO [VIVO].MP3", c + "/Rock/Uno [Vivo].mp3"},
        // The spelling written wins.
        {c + "/rock/uno.mp3", c + "/Rock/uno.mp3"},
        {c + "/ROCK/UNO.MP3", c + "/Rock/UNO.MP3"},
        {c + "/ROCK/nuevo.mp3", c + "/Rock/nuevo.mp3"},
        {c + "/A*B.MP3", c + "/a*b.mp3"},
        {c + "/A?B.MP3", c + "/A?B.MP3"},
        {"  " + c + "/rock/  ", c + "/Rock"},
        {"/no/existe/x.mp3", "/no/existe/x.mp3"},
        {"relativa/x.mp3", "relativa/x.mp3"},
        {"\\\\k1\\AUDIO\\rock\\UNO [VIVO].mp3", c + "/Rock/Uno [Vivo].mp3"},
        {"//K1/Audio/Rock", c + "/Rock"},
        {"", ""},
    };
    for (const Caso& caso : casos) {
        EXPECT_EQ(RutaLocalDeArchivo(caso.dada), caso.local) << caso.dada.toStdString();
        // RutaLocalOVacia gives the same result whenever RutaLocalDeArchivo does not throw.
        EXPECT_EQ(RutaLocalOVacia(caso.dada), caso.local) << caso.dada.toStdString();
    }
    // A folder keeps its trailing separator.
    EXPECT_EQ(ConvertirUNCARutaLocal(c + "/ROCK"), c + "/Rock/");
    // Unlike RutaLocalDeArchivo, ConvertirUNCARutaLocal ends the folder with a slash.
    EXPECT_EQ(ConvertirUNCARutaLocal(c + "/ROCK/"), c + "/Rock/");
    // A share's path that climbs out of it.
    EXPECT_THROW(RutaLocalDeArchivo("\\\\K1\\Audio\\..\\..\\x"), EInOutError);
    // Where RutaLocalDeArchivo throws, RutaLocalOVacia returns an empty string instead.
    EXPECT_EQ(RutaLocalOVacia("\\\\K1\\Audio\\..\\..\\x"), QString());
    // Leading blanks are ignored and forward slashes count, while a single leading slash is a
    // local path.
    EXPECT_TRUE(EsRutaUNC(" \\\\K1\\Audio"));
    EXPECT_TRUE(EsRutaUNC("//K1/Audio"));
    EXPECT_FALSE(EsRutaUNC("/K1/Audio"));
}

// The share table's section and keys are found without regard to case; the spelling written wins.
TEST(ConvertirUNCARutaLocal, SeccionYClavesSinDistinguirMayusculas)
{
    const QString exacta = Carpeta(QStringLiteral("exacta"));
    const QString otra = Carpeta(QStringLiteral("otra"));
    const QString raiz = Carpeta(QStringLiteral("raiz"));
    // The two sections differ only in case, as do the keys within them.
    AgregarAlINI(QStringLiteral("[recursos]\nraiz=%1\n\\\\kestro1\\audio=%2\n"
                                "[RECURSOS]\n\\\\KESTRO1\\Audio=%3\n")
                     .arg(raiz, otra, exacta));
    // An exact key match wins. A spelling matching neither key exactly takes the uppercase
    // section's entry, and RAIZ is still read from the lowercase section.
    EXPECT_EQ(ConvertirUNCARutaLocal("\\\\KESTRO1\\Audio"), exacta + "/");
    EXPECT_EQ(ConvertirUNCARutaLocal("\\\\kestro1\\audio"), otra + "/");
    EXPECT_EQ(ConvertirUNCARutaLocal("\\\\Kestro1\\AUDIO"), exacta + "/");
    EXPECT_EQ(ConvertirUNCARutaLocal("\\\\OTRO\\Guias"), raiz + "/OTRO/Guias/");
}

TEST(Identidad, InterfacesQueCuentan)
{
    // Of these seven, only eth0 is kept. The loopback and the virtual names are left out, and so
    // is eth1, whose first flag is false.
    const QList<TInterfazRed> interfaces = {
        {"lo", true, true, "00-00-00-00-00-00", {"127.0.0.1"}},
        {"docker0", true, false, "02-42-AC-11-00-01", {"172.17.0.1"}},
        {"veth12ab", true, false, "0A-00-00-00-00-01", {}},
        {"br-5f3e", true, false, "0A-00-00-00-00-02", {"172.18.0.1"}},
        {"virbr0", true, false, "0A-00-00-00-00-03", {"192.168.122.1"}},
        {"eth1", false, false, "00-1A-2B-3C-4D-5F", {"10.9.9.9"}},
        {"eth0", true, false, "00-1A-2B-3C-4D-5E", {"192.168.1.5", "10.0.0.7"}},
    };
    const QList<TInterfazRed> identidad = InterfacesDeIdentidad(interfaces);
    ASSERT_EQ(identidad.size(), 1);
    EXPECT_EQ(identidad[0].Nombre, QStringLiteral("eth0"));
    // The prefix br- marks a virtual interface while the plain name bridge does not.
    for (const char* v : {"docker0", "veth1", "br-x", "virbr1"})
        EXPECT_TRUE(EsInterfazVirtual(QString::fromLatin1(v))) << v;
    for (const char* v : {"eth0", "enp3s0", "wlan0", "bridge"})
        EXPECT_FALSE(EsInterfazVirtual(QString::fromLatin1(v))) << v;
}

TEST(Identidad, IPLocalHaciaUnPar)
{
    const QStringList locales{"192.168.1.5", "10.0.0.7"};
    struct Caso
    {
        QString par;
        QString local;
    };
    const Caso casos[] = {{"10.0.0.200", "10.0.0.7"},
                          {"172.16.0.1", "192.168.1.5"},
                          {"192.168.1.200", "192.168.1.5"},
                          {"10.1.1.1", "10.0.0.7"}};
    for (const Caso& c : casos)
        EXPECT_EQ(ObtenerIPLocalHacia(c.par, locales), c.local) << c.par.toStdString();
    // With no local addresses the result is empty.
    EXPECT_EQ(ObtenerIPLocalHacia(QStringLiteral("10.0.0.1"), {}), QString());

    struct Octetos
    {
        QString a, b;
        int comunes;
    };
    const Octetos octetos[] = {{"10.0.0.7", "10.0.0.200", 3},
                               {"10.0.0.7", "10.0.0.7", 4},
                               {"192.168.1.5", "10.0.0.7", 0},
                               {"10.0.0.7", "010.0.1.7", 2},
                               {"", "10.0.0.7", 0}};
    for (const Octetos& o : octetos)
        EXPECT_EQ(OctetosComunes(o.a, o.b), o.comunes)
            << o.a.toStdString() << " " << o.b.toStdString();
}

TEST(Identidad, EsteEquipo)
{
    EXPECT_EQ(ObtenerNombreComputadora(), QHostInfo::localHostName());
    EXPECT_FALSE(ObtenerNombreComputadora().isEmpty());
    // An address passes through unchanged, a name resolves, and an empty name gives an empty
    // string.
    EXPECT_EQ(ObtenerIPDeHost(QStringLiteral("127.0.0.1")), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(ObtenerIPDeHost(QStringLiteral("localhost")), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(ObtenerIPDeHost(QString()), QString());

    // The local list leaves out loopback; ObtenerIP is its first entry, or empty when the list is
    // empty.
    const QStringList ips = ObtenerIPsLocales();
    EXPECT_FALSE(ips.contains(QStringLiteral("127.0.0.1")));
    const QString ip = ObtenerIP();
    if (ips.isEmpty()) {
        EXPECT_TRUE(ip.isEmpty());
        return;
    }
    EXPECT_EQ(ip, ips.first());
    EXPECT_TRUE(EsIPLocal(ip));
    EXPECT_FALSE(EsIPLocal(QStringLiteral("127.0.0.1")));
    // The MAC for an address is lowercase with dashes, while ObtenerMacAddress gives it in
    // uppercase.
    const QString mac = ObtenerMacAddressDeIP(ip);
    if (!mac.isEmpty()) {
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^([0-9a-f]{2}-){5}[0-9a-f]{2}$"))
                        .match(mac)
                        .hasMatch())
            << mac.toStdString();
        EXPECT_EQ(ObtenerMacAddress(), mac.toUpper());
    }
    QStringList macs;
    ObtenerMacAddresses(macs);
    // The MAC list leaves out 00-00-00-00-00-00 and holds no duplicates.
    EXPECT_FALSE(macs.contains(QStringLiteral("00-00-00-00-00-00")));
    EXPECT_EQ(macs.removeDuplicates(), 0);
}

class ProbarConeccion : public ZelDbTest
{
};

TEST_F(ProbarConeccion, BaseQueFallaYDosRecursosEscribibles)
{
    const QString host = ServidorPrueba().host;
    const QString audio = Carpeta(QStringLiteral("p_audio"));
    const QString guias = Carpeta(QStringLiteral("p_guias"));
    // Both shares are UNC names on the test server mapped to fresh local folders.
    AgregarAlINI(
        QStringLiteral("[RECURSOS]\n\\\\%1\\audio=%2\n\\\\%1\\guias=%3").arg(host, audio, guias));
    QStringList errores;
    // A database that does not exist gives one message, and the shares are not written to: both
    // folders stay empty and the wait cursor count returns to 0.
    EXPECT_FALSE(ProbarConeccionYCarpetas(host, QStringLiteral("zel_no_existe_jamas"),
                                          QStringLiteral("audio,guias"), errores));
    EXPECT_EQ(errores, QStringList({QStringLiteral("No fuè posible conectarse a la base de datos "
                                                   "\"zel_no_existe_jamas\" en \"%1\".")
                                        .arg(host)}));
    EXPECT_TRUE(QDir(audio).isEmpty());
    EXPECT_TRUE(QDir(guias).isEmpty());
    EXPECT_EQ(ContadorCursorEspera(), 0);

    errores.clear();
    // With the test database and both shares mapped, the call succeeds with no messages.
    EXPECT_TRUE(ProbarConeccionYCarpetas(host, NombreBD(), QStringLiteral("audio,guias"), errores))
        << errores.join(u'|').toStdString();
    EXPECT_TRUE(errores.isEmpty());

    errores.clear();
    // An empty database name adds no database message, and the unmapped share nada adds one
    // message naming its UNC path.
    EXPECT_FALSE(ProbarConeccionYCarpetas(host, QString(), QStringLiteral("audio,nada"), errores));
    EXPECT_EQ(errores,
              QStringList(
                  {QStringLiteral("No fué posible accesar la ruta: \"\\\\%1\\nada\"").arg(host)}));
}

TEST(ProbarEscrituraEnRuta, CarpetaDondeNoSeEscribe)
{
    // Nobody, not even root, creates files in /proc.
    QStringList errores{QStringLiteral("previo")};
    // The message is appended after what the list already held.
    EXPECT_FALSE(ProbarEscrituraEnRuta(QStringLiteral("/proc"), errores));
    EXPECT_EQ(errores,
              QStringList({QStringLiteral("previo"),
                           QStringLiteral("No fué posible escribir en la ruta: \"/proc\"")}));
}
