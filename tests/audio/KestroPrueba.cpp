#include "KestroPrueba.h"

#include "BaseVariables.h"
#include "TsmDBUtils.h"
#include "ZelTestEnv.h"
#include "tsmPlatform.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

void TKestroPrueba::Crear(const QString& nombre, bool conTexto, const QString& montadaComo)
{
    bd = nombre;
    host = ServidorPrueba().host;
    conexion = NuevaConeccion(host, bd, UsuarioBD(), PasswordBD(), 2, false);
    // ASSERT_TRUE returns from Crear on failure, so no table or folder is made without a
    // connection.
    ASSERT_TRUE(conexion);
    // The optional Texto column goes between TipoAudio and Wave.
    const QString texto = conTexto ? QStringLiteral("Texto text, ") : QString();
    for (const QString& sql :
         {QStringLiteral(
              "CREATE TABLE audio (ID int NOT NULL auto_increment PRIMARY KEY, "
              "Clave varchar(30) NOT NULL default '', Archivo varchar(255) default NULL, "
              "Interprete varchar(200), Titulo varchar(200), Autor varchar(200), "
              "Album varchar(100), Disquera varchar(100), Year int, BPM varchar(10), Info text, "
              "Duracion double, Intro double, Cue double, LastPlay datetime, "
              "LastUsedKestro datetime, LastUsed datetime, Edad int, TabKestro varchar(20), "
              "TipoAudio smallint, ") +
              texto +
              QStringLiteral(
                  "Wave mediumtext, VigenciaInicio datetime, "
                  "VigenciaFin datetime, PuntoPisadaDefault double, "
                  "PisadaVolAudioPrincipalDefault int, FadeTimeMS double) ENGINE=MyISAM"),
          QStringLiteral("CREATE TABLE Playlist (ID int NOT NULL auto_increment PRIMARY KEY, "
                         "File varchar(255)) ENGINE=MyISAM"),
          QStringLiteral("CREATE TABLE ArchivosPorBorrarKestro (ID int NOT NULL auto_increment "
                         "PRIMARY KEY, Archivo varchar(255)) ENGINE=MyISAM")})
        EjecutarSQL(conexion.get(), sql);

    const QString base = CarpetaPruebas() + "/" + bd;
    const QString raiz = base + "/mnt";
    // With montadaComo "Audio2" on host "srv", the share is <base>/mnt/srv/Audio2/; without it, it
    // is <base>/Audio/.
    compartida =
        montadaComo.isEmpty() ? base + "/Audio/" : raiz + "/" + host + "/" + montadaComo + "/";
    local = base + "/local/";
    QDir().mkpath(compartida);
    QDir().mkpath(local);
    QFile ini(ObtenerArchivoINI());
    ASSERT_TRUE(ini.open(QIODevice::Append));
    // Each call appends another RECURSOS section: either a mapping of "\\host\Audio" to the share,
    // or RAIZ, under which the share sits as <host>/<montadaComo>.
    ini.write((montadaComo.isEmpty() ? "\n[RECURSOS]\n\\\\" + host + "\\Audio=" + compartida + "\n"
                                     : "\n[RECURSOS]\nRAIZ=" + raiz + "\n")
                  .toUtf8());
}

QVariant TKestroPrueba::Valor(const QString& sql) const
{
    auto q = AbrirQry(conexion.get(), sql);
    // An empty result gives an invalid QVariant instead of reading a field of no row.
    return q->IsEmpty() ? QVariant() : q->Fields(0).AsVariant();
}

void TKestroPrueba::Sql(const QString& sql) const
{
    EjecutarSQL(conexion.get(), sql);
}
