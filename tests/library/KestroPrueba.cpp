#include "KestroPrueba.h"

#include "BaseVariables.h"
#include "TsmDBUtils.h"
#include "ZelTestEnv.h"
#include "tsmPlatform.h"

#include <QDir>
#include <QFile>

TKestroPrueba::TKestroPrueba(const QString& bdKestro)
    : bd(bdKestro)
    , host(ServidorPrueba().host)
{
    conexion = NuevaConeccion(host, bd, UsuarioBD(), PasswordBD(), 2, false);
    if (!conexion)
        return;
    EjecutarSQL(conexion.get(),
                "CREATE TABLE audio (ID int NOT NULL auto_increment PRIMARY KEY, Clave "
                "varchar(30) NOT NULL default '', Archivo varchar(255) default NULL, "
                "Interprete varchar(200), Titulo varchar(200), Autor varchar(200), Album "
                "varchar(100), Disquera varchar(100), Year int, BPM varchar(10), Info text, "
                "Duracion double, Intro double, Cue double, LastPlay datetime, LastUsedKestro "
                "datetime, LastUsed datetime, Edad int, TabKestro varchar(20), TipoAudio "
                "smallint, Texto text, Wave mediumtext, VigenciaInicio datetime, VigenciaFin "
                "datetime, PuntoPisadaDefault double, PisadaVolAudioPrincipalDefault int, "
                "FadeTimeMS double) ENGINE=MyISAM");
    EjecutarSQL(conexion.get(), "CREATE TABLE Playlist (ID int NOT NULL auto_increment PRIMARY "
                                "KEY, File varchar(255)) ENGINE=MyISAM");
    EjecutarSQL(conexion.get(), "CREATE TABLE ArchivosPorBorrarKestro (ID int NOT NULL "
                                "auto_increment PRIMARY KEY, Archivo varchar(255)) ENGINE=MyISAM");
    const QString base = CarpetaPruebas() + "/" + bd;
    compartida = base + "/Audio/";
    local = base + "/local/";
    paquetes = base + "/paquetes/";
    for (const QString& c : {compartida, local, paquetes})
        QDir().mkpath(c);
    // The section is appended, so entries already in the INI file are kept. The line maps the UNC
    // path \\host\Audio to the local shared folder.
    QFile ini(ObtenerArchivoINI());
    if (ini.open(QIODevice::Append))
        ini.write(("\n[RECURSOS]\n\\\\" + host + "\\Audio=" + compartida + "\n").toUtf8());
}

// The destructor is defined here because the header only declares TZConnection, and unique_ptr
// needs the complete type wherever it is destroyed.
TKestroPrueba::~TKestroPrueba() = default;
