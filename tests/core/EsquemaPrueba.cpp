/*
 * Builds a test database schema by running one CREATE TABLE statement per table on the given
 * connection. Most tables go through Tabla, which adds the shared ID, TS, Borrado and Extra
 * columns in front and the primary key and MyISAM engine at the end. configuracion,
 * ConfigZELKestro, textos and UsuariosZEL are written out in full, so they have ID and their own
 * columns but none of the other shared ones. Column lists used by several tables, namely the
 * hourly flags, the gender set and the assignment fields, are built first and spliced into the
 * statements. A statement that fails is reported to Google Test and the remaining ones still run.
 */
#include "EsquemaPrueba.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <gtest/gtest.h>

namespace {
// Ends with ', ' so that the caller's columns follow it directly.
const char* const kEstandar =
    "`ID` int(11) NOT NULL auto_increment, `TS` timestamp NOT NULL default CURRENT_TIMESTAMP, "
    "`Borrado` tinyint(1) default 0, `Extra` TEXT, ";

// columnas must not end with a comma, since ', PRIMARY KEY' follows. For example,
// Tabla("CodigosSonoros", c) yields CREATE TABLE `CodigosSonoros` (`ID` ..., `Extra` TEXT, c,
// PRIMARY KEY (`ID`)) ENGINE=MyISAM.
QString Tabla(const QString& nombre, const QString& columnas)
{
    return QStringLiteral("CREATE TABLE `%1` (").arg(nombre) + QString::fromLatin1(kEstandar) +
           columnas + QStringLiteral(", PRIMARY KEY (`ID`)) ENGINE=MyISAM");
}
} // namespace

void CrearEsquemaPrueba(QSqlDatabase db)
{
    // 7 days × 24 hours makes 168 flag columns, each named Programar plus the day and a two-digit
    // hour, such as ProgramarLun07, and each defaulting to 1.
    QString banderas;
    const char* dias[] = {"Lun", "Mar", "Mie", "Jue", "Vie", "Sab", "Dom"};
    for (const char* d : dias)
        for (int h = 0; h < 24; ++h)
            banderas += QStringLiteral("`Programar%1%2` tinyint(1) NOT NULL default 1, ")
                            .arg(QLatin1String(d))
                            .arg(h, 2, 10, QLatin1Char('0'));
    // Shared by audio and Artistas, so both columns accept the same four values.
    const QString genero =
        QStringLiteral("set('Ninguno','Masculino','Femenino','Ambos') default NULL");
    // Columns common to the three assignment tables; each table puts its own date columns in
    // front: Dia, Mes and Dia, or Fecha.
    const QString asignacion =
        QStringLiteral("`id_formula` int(11) default NULL, `Hora` tinyint(3) unsigned default "
                       "NULL, `Parametro1` integer(11) unsigned default 0, `Parametro2` "
                       "integer(11) unsigned default 0, `NombreFormula` varchar(50) default '', "
                       "`Tipo` int(11) default NULL, `Prioridad` tinyint(3) unsigned default 1");
    QStringList sql{
        Tabla("ProcesosBloqueados",
              "`ID_Usuario` varchar(200) default NULL, `Fecha` datetime default NULL, `IP` "
              "varchar(255) default NULL, `MAC` varchar(200) default NULL, `Proceso` "
              "Varchar(100) default NULL, `Cantidad` int(11) default 1"),
        Tabla("audio",
              "`id_disquera` int(11) default NULL, `Clave` varchar(30) NOT NULL default '', "
              "`Titulo` varchar(200) default NULL, `InterpreteAMostrar` varchar(200) default "
              "NULL, `genero` " + genero + ", `fecha_entrada` date default NULL, `ritmo` "
              "tinyint(3) unsigned default 3, `EstadoAnimo` tinyint(3) unsigned default 3, "
              "`lastused` DATETIME default NULL, `edad` int(11) NOT NULL default 0, `Idioma` "
              "varchar(50) default NULL, `Ranking` tinyint(4) default 3, `Duracion` double "
              "default NULL, `Intro` double default NULL, `Cue` double default NULL, `Info` blob, "
              "`Album` varchar(100) default NULL, `Disquera` varchar(100) default NULL, `Year` "
              "smallint(5) unsigned default NULL, `BPM` char(3) default NULL, `TabKestro` "
              "varchar(20) default NULL, `TipoAudio` smallint(5) unsigned default 0, `texto` "
              "TEXT default NULL, `Automatizacion` BLOB, `VigenciaInicio` datetime default NULL, "
              "`VigenciaFin` datetime default NULL, " + banderas.chopped(2) +
              ", INDEX IDXClave(Clave), INDEX IDXTitulo(Titulo)"),
        Tabla("AudioArchivos",
              "`ID_Audio` int(11) NOT NULL, `Archivo` varchar(255) default NULL, `Duracion` "
              "double default NULL, `Intro` double default NULL, `Cue` double default NULL, "
              "`Wave` longblob, `PuntoPisadaDefault` double default -1, `FadeTimeMS` double "
              "default NULL, `PisadaVolAudioPrincipal` int(11) default 100, INDEX "
              "IDXID_Audio(ID_Audio)"),
        Tabla("AudioArtistas",
              "`ID_Audio` int(11) NOT NULL, `ID_Artista` int(11) NOT NULL, `ID_RolArtista` "
              "int(11) NOT NULL, `Orden` int(11), `UsarParaSeparacion` tinyint(1) default 1"),
        Tabla("AudioCategorias",
              "`ID_Audio` int(11) NOT NULL, `ID_Categoria` int(11) NOT NULL, `CambiarCategoria` "
              "tinyint(1) unsigned default 0, `CambiarCategoriaFecha` date default NULL, "
              "`CambiarCategoriaID_Categoria` int(11) default NULL, `Fecha` Date default NULL"),
        Tabla("CodigosSonoros", "`Nombre` varchar(50) default NULL, `Color` int(11) default "
                                "16777215"),
        Tabla("AudioCodigosSonoros", "`ID_Audio` int(11) NOT NULL, `ID_CodigoSonoro` int(11) NOT "
                                     "NULL"),
        Tabla("ProgramacionesPorAudio", "`ID_Audio` int(11) default NULL, `Fecha` date default "
                                        "NULL, `NumProgramaciones` int(11) NOT NULL default 0"),
        Tabla("Paquetes", "`ID_Categoria` int(11) default NULL, `Nombre` varchar(50) default "
                          "NULL, `lastused` DATETIME NULL default NULL, `Edad` int(11) NOT NULL "
                          "default 0"),
        Tabla("PaquetesAudio", "`ID_Paquete` int(11) default NULL, `ID_Audio` int(11) default "
                               "NULL"),
        Tabla("asignacion", "`Dia` tinyint(3) unsigned default NULL, " + asignacion),
        Tabla("AsignacionesAnuales", "`Mes` int(11) default NULL, `Dia` int(11) default NULL, " +
                                         asignacion),
        Tabla("AsignacionesEspeciales", "`Fecha` Date default NULL, " + asignacion),
        Tabla("categorias",
              "`prefijo` varchar(10) default '', `descripcion` varchar(50) default NULL, "
              "`AutoBarajar` tinyint(4) default 3, `Prioridad` tinyint(3) unsigned default 1, "
              "`TiempoSeparacionArtista` TIME default '00:00:00', `UsarTiempoSeparacionArtista` "
              "tinyint(1) default 0, `EsVestidura` tinyint(1) default 0, `AgruparInterpretes` "
              "tinyint(1) default 0, `ColorCategoria` int(11) default 16777215, "
              "`DuracionPromedio` TIME default 0"),
        "CREATE TABLE `configuracion` (`ID` int(10) NOT NULL auto_increment, `RutaGuia` "
        "varchar(255) default NULL, `TiempoSeparacionArtista` TIME default '01:30:00', "
        "`NormalizarAudios` tinyint(1) unsigned default 1, PRIMARY KEY  (`ID`)) ENGINE=MyISAM",
        "CREATE TABLE `ConfigZELKestro` (`ID` int(11) NOT NULL auto_increment, "
        "`ENVIARCOMPUTADORA` varchar(50) default NULL, `ENVIARDB` varchar(50) default NULL, "
        "`ENVIARCARPETA` varchar(100) default NULL, `ENVIARRESPALDO` varchar(50) default NULL, "
        "`RESPALDODB` varchar(50) default NULL, `RESPALDOCARPETA` varchar(100) default NULL, "
        "`ENVIARCARPETA7ZIP` varchar(100) default NULL, `VERSIONKESTRO` int(11) default NULL, "
        "`ENVIARPUERTO` int(11) default NULL, `ULTIMACLAVE` varchar(30) default NULL, "
        "`DURACIONCOMERCIALES` int(11) default NULL, `DIASMANTENERPROGRAMACION` int(11) default "
        "NULL, `TABSKESTRO` TEXT default NULL, PRIMARY KEY  (`ID`)) ENGINE=MyISAM",
        Tabla("RolesArtistas", "`Nombre` varchar(50) default NULL, `EsDeSistema` tinyint(1) "
                               "default 0"),
        Tabla("Artistas", "`nombre` varchar(200) default NULL, `genero` " + genero +
                              ", `TiempoSeparacionArtista` TIME default '00:00:00', "
                              "`UsarTiempoSeparacionArtista` tinyint(1) default 0, `LastUsed` "
                              "DATETIME NULL default NULL, `Edad` int(11) NOT NULL default 0, "
                              "UNIQUE KEY `nombre` (`nombre`)"),
        Tabla("Formulas", "`nombre` varchar(50) default NULL, `id_regla` int(11) default NULL, "
                          "`QryGlobal` varchar(255) default NULL, `EventoGlobal` varchar(255) "
                          "default NULL"),
        Tabla("Eventos_Formula",
              "`id_formula` int(11) default NULL, `id_categoria` int(11) default NULL, "
              "`qryEvento` TEXT, `evento` varchar(2000) default NULL, `tabla` varchar(20) "
              "default NULL, `pos` int(11) default NULL, `Separacion` tinyint(1) default 1, "
              "`Duracion` TIME default 0, `Titulo` varchar(200) default NULL, `Interpretes` TEXT "
              "default NULL, `EsPisador` tinyint(1) default 0, `Ligado` int(11) default 0"),
        Tabla("programaciones",
              "`id_cancion` int(11) default NULL, `id_categoria` int(11) default NULL, "
              "`ID_EventoFormula` INT(11) NULL DEFAULT NULL, `ID_Regla` INT(11) NULL DEFAULT "
              "NULL, `fecha` date default NULL, `Clave` varchar(30) NOT NULL default '', "
              "`posicion` int(11) default NULL, `hora` tinyint(3) unsigned default NULL, `tabla` "
              "varchar(20) default NULL, `comando` TEXT default NULL, `textocomando` "
              "varchar(2000) default NULL, `Titulo` varchar(200) default NULL, `Duracion` TIME "
              "default NULL, `EsVestidura` tinyint(1) unsigned default 0, `LastUsedAnterior` "
              "DATETIME NULL default NULL, `EdadAnterior` int(11) NOT NULL default 0, "
              "`OrdenProgramacion` int(11) NOT NULL default 0"),
        "CREATE TABLE `textos` (`ID` int(11) NOT NULL auto_increment, `texto` varchar(30) "
        "default NULL, `Duracion` double default 0, PRIMARY KEY  (`ID`)) ENGINE=MyISAM",
        "CREATE TABLE `UsuariosZEL` (`ID` int(11) NOT NULL auto_increment, `Nombre` "
        "varchar(100) default NULL, `Login` varchar(20) default NULL, `Password` varchar(32) "
        "default NULL, `pUsuarios` tinyint(1) default 0, `pCatalogos` tinyint(1) unsigned "
        "default 0, `pPoliticas` tinyint(1) unsigned default 0, `pProgramacion` tinyint(1) "
        "unsigned default 0, `pReportes` tinyint(1) unsigned default 0, `pConfiguracion` "
        "tinyint(1) unsigned default 0, `pImportar` tinyint(1) unsigned default 0, `pRespaldos` "
        "tinyint(1) unsigned default 0, `pNormalizar` tinyint(1) unsigned default 0, `pCabina` "
        "tinyint(1) unsigned default 0, `pDesbloquearProcesos` tinyint(1) unsigned default 0, "
        "`pAgregarComercialesAGuia` tinyint(1) unsigned default 0, PRIMARY KEY  (`ID`), UNIQUE "
        "KEY `Nombre` (`Nombre`)) ENGINE=MyISAM",
    };
    // Each statement runs on its own query. A failure adds a Google Test failure carrying the
    // server's error and the statement text, and the loop goes on, so one bad table does not hide
    // errors in the tables after it.
    for (const QString& s : sql) {
        QSqlQuery q(db);
        if (!q.exec(s))
            ADD_FAILURE() << q.lastError().text().toStdString() << "\n" << s.toStdString();
    }
}
