#include "BaseVariables.h"
#include "ZelTestArchivos.h"
#include "tsmAccesoDesarrollador.h"
#include "tsmActualizaciones.h"
#include "tsmIni.h"
#include "tsmPlatform.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Sections and keys of an INI file are found as Windows finds them: without regard to case, the
// name as written winning when it is there.
TEST(ArchivoIni, SeccionesYClavesSinDistinguirMayusculas)
{
    QTemporaryDir d;
    const QString archivo = d.filePath("prueba.ini");
    EscribirArchivo(archivo, "[db]\nuser=ana\nPort=3307\n"
                             "[Actualizaciones]\nServicio=https://x\n"
                             "[DOBLE]\nCLAVE=escrita\n[doble]\nclave=otra\nsolo=minusculas\n");
    const TArchivoIni ini(archivo);
    struct Caso
    {
        const char* seccion;
        const char* clave;
        const char* valor;
    } casos[] = {
        {"DB", "USER", "ana"},
        {"db", "user", "ana"},
        {"Db", "PORT", "3307"},
        {"ACTUALIZACIONES", "SERVICIO", "https://x"},
        {"DOBLE", "CLAVE", "escrita"},
        {"doble", "clave", "otra"},
        {"DOBLE", "SOLO", "minusculas"},
        {"DB", "PASSWORD", "<omisión>"},
        {"NINGUNA", "USER", "<omisión>"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ini.LeerTexto(c.seccion, c.clave, "<omisión>"), QString::fromUtf8(c.valor))
            << c.seccion << "/" << c.clave;
    EXPECT_TRUE(ini.Existe("DB", "USER"));
    EXPECT_FALSE(ini.Existe("DB", "PASSWORD"));
    EXPECT_EQ(ini.Llave("DB", "PASSWORD"), QStringLiteral("db/PASSWORD"));
    EXPECT_EQ(ini.Llave("NINGUNA", "USER"), QStringLiteral("NINGUNA/USER"));
}

// A value goes under the spelling the file already has: no second section or key appears.
TEST(ArchivoIni, EscribeDondeYaEstaYBorraTodasLasFormas)
{
    QTemporaryDir d;
    const QString archivo = d.filePath("prueba.ini");
    EscribirArchivo(archivo, "[db]\nhost=viejo\n[Desarrollador]\ncodigo=a\n[DESARROLLADOR]\n"
                             "CODIGO=b\n");
    {
        TArchivoIni ini(archivo);
        ini.Escribir("DB", "HOST", "nuevo");
        ini.Escribir("DB", "CATALOGO", "zel2");
        ini.Borrar("DESARROLLADOR", "CODIGO");
        ini.Sincronizar();
    }
    const QSettings crudo(archivo, QSettings::IniFormat);
    EXPECT_EQ(crudo.allKeys(), (QStringList{"db/CATALOGO", "db/host"}));
    EXPECT_EQ(crudo.value("db/host").toString(), QStringLiteral("nuevo"));
}

// The program's own settings read through it: the database account, the update service, the
// developer code.
TEST(ArchivoIni, AjustesDelProgramaEnSeccionesEnMinusculas)
{
    {
        QSettings ini(ObtenerArchivoINI(), QSettings::IniFormat);
        ini.clear();
        ini.setValue("db/user", "ana");
        ini.setValue("db/Password", "clave");
        ini.setValue("db/port", "3310");
        ini.setValue("actualizaciones/servicio", "https://actualizaciones.example");
        ini.sync();
    }
    EXPECT_EQ(UsuarioBD(), QStringLiteral("ana"));
    EXPECT_EQ(PasswordBD(), QStringLiteral("clave"));
    EXPECT_EQ(PuertoBD(), 3310);
    EXPECT_EQ(ValorINIDB("PORT"), QStringLiteral("3310"));
    EXPECT_EQ(URLServicioActualizaciones(), QStringLiteral("https://actualizaciones.example"));

    GuardarCodigoDesarrollador("secreto");
    EXPECT_TRUE(VerificarCodigoDesarrollador("secreto", CodigoDesarrolladorGuardado()));
    GuardarCodigoDesarrollador({});
    EXPECT_TRUE(CodigoDesarrolladorGuardado().isEmpty());
}

// The program's INI file copied from Windows as "ZEL.INI" is the one read and written.
TEST(ArchivoIni, ElArchivoDelProgramaSinDistinguirMayusculas)
{
    const QString propio = ObtenerArchivoINI();
    const QString copiado = QFileInfo(propio).absolutePath() + QStringLiteral("/ZEL.INI");
    QFile::remove(propio);
    EscribirArchivo(copiado, "[DB]\r\nUSER=desde_windows\r\n");
    const auto limpiar = qScopeGuard([copiado] { QFile::remove(copiado); });
    EXPECT_EQ(ObtenerArchivoINI(), copiado);
    EXPECT_EQ(UsuarioBD(), QStringLiteral("desde_windows"));
}
