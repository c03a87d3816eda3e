/*
 * Builds the SQL definitions of the scheduling database's tables and of the broadcaster catalogue,
 * answers questions about column types from those same definitions, names the play-report tables
 * and the engine's work tables, and runs the schema check. Each definition is a list of lines. It
 * is either started with the standard parts by NuevaTabla and closed by TerminarTabla, or written
 * whole from the opening line to the closing ENGINE clause. RevisarEstructuraBDZel first takes a
 * server-wide named lock through TRevisionExclusivaBD so that one computer at a time checks a
 * database. It then runs maintenance, the version check, one-off actions, each table, procedure
 * and function, and drops leftover tables except the day editor's copies and the work tables of
 * runs still alive. A per-thread count lets guards nested on the same database share the one lock.
 */
#include "EstructuraBDZel.h"

#include "EstructuraBDZelComun.h"

#include "BaseVariables.h"
#include "RevisaDBMySQL.h"
#include "TsmDBUtils.h"
#include "ZELdm.h"
#include "tsmDebugUtils.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"
#include "tsmIni.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSqlRecord>

#include <map>

namespace {

// The line break used to join a definition's lines in DefinirTablaAsignacion before they are split
// again.
const QString kCR = QStringLiteral("\r\n");

// Starts a definition through IniciarTabla, passing `temporal` on; the caller adds column lines
// and must close it with TerminarTabla.
TDefinicionBD NuevaTabla(const QString& nombre, bool temporal = false)
{
    auto d = std::make_unique<TDBObjectDefinition>();
    d->IniciarTabla(nombre, 31, temporal);
    return d;
}

// Hands the column line to AgregarCampoIndexado instead of appending it as a plain line.
void Indexado(TDBObjectDefinition& d, const QString& linea)
{
    d.AgregarCampoIndexado(linea, 0);
}

// Produces the backtick-quoted name, the definition and a trailing comma: Campo("ID", "int(11)")
// gives "`ID` int(11),". Because of the comma, the last line before a whole table's closing
// parenthesis is written by hand without one.
QString Campo(const QString& nombre, const QString& definicion)
{
    return QStringLiteral("`") + nombre + QStringLiteral("` ") + definicion + QStringLiteral(",");
}

// A SET column whose allowed members are ListaDeGeneros(), NULL by default.
QString CampoGenero(const QString& nombre)
{
    return Campo(nombre,
                 QStringLiteral("set(") + ListaDeGeneros() + QStringLiteral(") default NULL"));
}

// A whole table: the text as written, no standard columns and no collation clause.
TDefinicionBD NuevaTablaCompleta(const QString& nombre)
{
    // Unlike NuevaTabla, nothing is added after the opening line; the caller writes every column,
    // the keys and the closing ") ENGINE=MyISAM;" itself, and TerminarTabla is not called.
    auto d = std::make_unique<TDBObjectDefinition>();
    d->Inicializar();
    d->append(QStringLiteral("CREATE TABLE `") + nombre + QStringLiteral("` ("));
    return d;
}

TDefinicionBD DefinirTablaConfiguracion()
{
    // The station's guide-export settings: file paths and formats, the character blobs written
    // around the guide, and one switch per weekday and hour for entries and exits.
    auto d = NuevaTablaCompleta(QStringLiteral("configuracion"));
    *d << Campo(QStringLiteral("ID"), QStringLiteral("int(10) NOT NULL auto_increment"))
       << Campo(QStringLiteral("RutaGuia"), QStringLiteral("varchar(255) default NULL"))
       << Campo(QStringLiteral("RutaGuiaRespaldo"), QStringLiteral("varchar(255) default NULL"))
       << Campo(QStringLiteral("NombreArchivo"), QStringLiteral("varchar(255) default NULL"))
       << Campo(QStringLiteral("Extension"), QStringLiteral("varchar(16) default NULL"))
       << Campo(QStringLiteral("FormatoFecha"), QStringLiteral("varchar(16) default 'AAAAMMDD'"))
       << Campo(QStringLiteral("FormatoHora"), QStringLiteral("varchar(16) default 'HH:MM'"))
       << Campo(QStringLiteral("JSON"), QStringLiteral("tinyint(1) default 0"))
       << Campo(QStringLiteral("EscaparXML"), QStringLiteral("tinyint(1) default 0"))
       << Campo(QStringLiteral("CharPrincipioGuia"), QStringLiteral("blob"))
       << Campo(QStringLiteral("CharAntesHora"), QStringLiteral("blob"))
       << Campo(QStringLiteral("CharClave"), QStringLiteral("blob"))
       << Campo(QStringLiteral("CharDespuesHora"), QStringLiteral("blob"))
       << Campo(QStringLiteral("CharFinalGuia"), QStringLiteral("blob"))
       << Campo(QStringLiteral("CharComerciales"), QStringLiteral("blob"))
       << Campo(QStringLiteral("IncluirTextos"), QStringLiteral("tinyint(1) default 1"))
       << Campo(QStringLiteral("RevisarGuiasEnCabina"), QStringLiteral("tinyint(1) default 1"))
       << Campo(QStringLiteral("FormatoEntradas"), QStringLiteral("varchar(20) default '%CLAVE%a'"))
       << Campo(QStringLiteral("FormatoSalidas"), QStringLiteral("varchar(20) default '%CLAVE%b'"))
       << Campo(QStringLiteral("TiempoSeparacionArtista"),
                QStringLiteral("TIME default \"01:30:00\""))
       << Campo(QStringLiteral("LigarEntradasYSalidas"), QStringLiteral("tinyint(1) default 1"))
       << Campo(QStringLiteral("CodificarUTF8"), QStringLiteral("tinyint(1) default 0"));
    // Entry and exit switches of the guide, hour-major, weekdays from Sunday.
    for (int hora = 0; hora < 24; ++hora) {
        // For each hour, all seven Entrada columns come before the seven Salida columns: 24 × 2 ×
        // 7 = 336 columns in all.
        for (const QString& prefijo : {QStringLiteral("Entrada"), QStringLiteral("Salida")}) {
            // Day numbers 6 to 12 taken modulo 7 give 6, 0, 1, 2, 3, 4, 5, so NombreCortoDelDia is
            // asked for Sunday first; the hour is padded to two digits, so hour 7 is written "07".
            for (int dia = 6; dia < 13; ++dia) // Sunday (6), then Monday (0) to Saturday
                *d << Campo(prefijo + NombreCortoDelDia(dia % 7) +
                                QStringLiteral("%1").arg(hora, 2, 10, QLatin1Char('0')),
                            QStringLiteral("tinyint(1) default 0"));
        }
    }
    *d << Campo(QStringLiteral("NormalizarAudios"), QStringLiteral("tinyint(1) unsigned default 1"))
       << QStringLiteral("PRIMARY KEY  (`ID`),")
       << QStringLiteral("UNIQUE KEY `IDX_Estaciones1` (`ID`)")
       << QStringLiteral(") ENGINE=MyISAM;");
    // The primary key line ends with a comma because the unique key follows; only the unique key
    // line, the last before ")", has none.
    return d;
}

TDefinicionBD DefinirTablaConfigZELKestro()
{
    // ULTIMACLAVE takes the same kLargoClave length as the Clave columns of audio and
    // programaciones.
    auto d = NuevaTablaCompleta(QStringLiteral("ConfigZELKestro"));
    *d << Campo(QStringLiteral("ID"), QStringLiteral("int(11) NOT NULL auto_increment"))
       << Campo(QStringLiteral("ENVIARCOMPUTADORA"), QStringLiteral("varchar(50) default NULL"))
       << Campo(QStringLiteral("ENVIARDB"), QStringLiteral("varchar(50) default NULL"))
       << Campo(QStringLiteral("ENVIARCARPETA"), QStringLiteral("varchar(100) default NULL"))
       << Campo(QStringLiteral("ENVIARRESPALDO"), QStringLiteral("varchar(50) default NULL"))
       << Campo(QStringLiteral("RESPALDODB"), QStringLiteral("varchar(50) default NULL"))
       << Campo(QStringLiteral("RESPALDOCARPETA"), QStringLiteral("varchar(100) default NULL"))
       << Campo(QStringLiteral("ENVIARCARPETA7ZIP"), QStringLiteral("varchar(100) default NULL"))
       << Campo(QStringLiteral("VERSIONKESTRO"), QStringLiteral("int(11) default NULL"))
       << Campo(QStringLiteral("ENVIARPUERTO"), QStringLiteral("int(11) default NULL"))
       << Campo(QStringLiteral("ULTIMACLAVE"),
                QStringLiteral("varchar(%1) default NULL").arg(kLargoClave))
       << Campo(QStringLiteral("DURACIONCOMERCIALES"), QStringLiteral("int(11) default NULL"))
       << Campo(QStringLiteral("DIASMANTENERPROGRAMACION"), QStringLiteral("int(11) default NULL"))
       << Campo(QStringLiteral("TABSKESTRO"), QStringLiteral("TEXT default NULL"))
       << QStringLiteral("PRIMARY KEY  (`ID`)") << QStringLiteral(") ENGINE=MyISAM;");
    return d;
}

TDefinicionBD DefinirTablaDefinicionReglas()
{
    auto d = NuevaTablaCompleta(QStringLiteral("definicion_reglas"));
    *d << Campo(QStringLiteral("ID"), QStringLiteral("int(11) NOT NULL auto_increment"));
    // id_regla goes through Indexado; every other column is appended as a plain line.
    Indexado(*d, Campo(QStringLiteral("id_regla"), QStringLiteral("int(11) NOT NULL default 0")));
    *d << Campo(QStringLiteral("tipo"), QStringLiteral("tinyint(5) unsigned NOT NULL default 0"))
       << Campo(QStringLiteral("CampoParametro1"), QStringLiteral("varchar(50) default NULL"))
       << Campo(QStringLiteral("Parametro1"), QStringLiteral("varchar(200) NOT NULL default 0"))
       << Campo(QStringLiteral("CampoParametro2"), QStringLiteral("varchar(50) default NULL"))
       << Campo(QStringLiteral("Parametro2"), QStringLiteral("varchar(200) NOT NULL default 0"))
       << Campo(QStringLiteral("CampoParametro3"), QStringLiteral("varchar(50) default NULL"))
       << Campo(QStringLiteral("Parametro3"), QStringLiteral("TIME NOT NULL default \"00:00:00\""))
       << Campo(QStringLiteral("quebrantable"),
                QStringLiteral("tinyint(1) unsigned NOT NULL default 0"))
       << Campo(QStringLiteral("texto"), QStringLiteral("varchar(100) default NULL"))
       << QStringLiteral("PRIMARY KEY  (`ID`)") << QStringLiteral(") ENGINE=MyISAM;");
    return d;
}

TDefinicionBD DefinirTablaEdicionProgramaciones()
{
    // Each row pairs a day with the address and user editing it.
    auto d = NuevaTablaCompleta(QStringLiteral("EdicionProgramaciones"));
    *d << Campo(QStringLiteral("ID"), QStringLiteral("bigint(20) unsigned NOT NULL auto_increment"))
       << Campo(QStringLiteral("fecha"), QStringLiteral("date default NULL"))
       << Campo(QStringLiteral("EditandoIP"), QStringLiteral("varchar(20) default NULL"))
       << Campo(QStringLiteral("EditandoUsuario"), QStringLiteral("varchar(100) default NULL"))
       << QStringLiteral("PRIMARY KEY  (`ID`)") << QStringLiteral(") ENGINE=MyISAM;");
    return d;
}

// Rotation of a scheduling run that has not saved its day yet (one row per day and item: the
// value the run found, and the value it wrote when it changed the item).
TDefinicionBD DefinirTablaRotacionPendiente()
{
    // The unique key allows one row per Extra, Tabla and ID_Elemento; LastUsed and Edad are the
    // values found, LastUsedNuevo and EdadNueva the ones written, and Cambiado tells whether the
    // item was changed.
    auto d = NuevaTablaCompleta(QStringLiteral("RotacionPendiente"));
    *d << Campo(QStringLiteral("ID"), QStringLiteral("int(11) unsigned NOT NULL auto_increment"))
       << Campo(QStringLiteral("Extra"), QStringLiteral("varchar(20) NOT NULL default ''"))
       << Campo(QStringLiteral("Tabla"), QStringLiteral("varchar(20) NOT NULL default ''"))
       << Campo(QStringLiteral("ID_Elemento"), QStringLiteral("int(11) NOT NULL default 0"))
       << Campo(QStringLiteral("LastUsed"), QStringLiteral("datetime default NULL"))
       << Campo(QStringLiteral("Edad"), QStringLiteral("int(11) default NULL"))
       << Campo(QStringLiteral("LastUsedNuevo"), QStringLiteral("datetime default NULL"))
       << Campo(QStringLiteral("EdadNueva"), QStringLiteral("int(11) default NULL"))
       << Campo(QStringLiteral("Cambiado"), QStringLiteral("tinyint(1) NOT NULL default 0"))
       << Campo(QStringLiteral("Fecha"), QStringLiteral("datetime default NULL"))
       << QStringLiteral("PRIMARY KEY  (`ID`),")
       << QStringLiteral("UNIQUE KEY `Elemento` (`Extra`,`Tabla`,`ID_Elemento`)")
       << QStringLiteral(") ENGINE=MyISAM;");
    return d;
}

TDefinicionBD DefinirTablaProgramacionesVerificadas()
{
    // Built with NuevaTabla, so the standard parts come from IniciarTabla and TerminarTabla; the
    // six counts below are all nullable integers.
    auto d = NuevaTabla(QStringLiteral("ProgramacionesVerificadas"));
    Indexado(*d, Campo(QStringLiteral("fecha"), QStringLiteral("date default NULL")));
    for (const char* c :
         {"Transmitido", "NoTransmitido", "VestidurasTransmitidas", "VestidurasNoTransmitidas",
          "CancionesTransmitidas", "CancionesNoTransmitidas"})
        *d << Campo(QLatin1String(c), QStringLiteral("int(11) default NULL"));
    *d << Campo(QStringLiteral("TiempoPausa"), QStringLiteral("double default NULL"));
    d->TerminarTabla();
    return d;
}

TDefinicionBD DefinirTablaReglas()
{
    // Only a description beyond the standard parts; the rule's details live in definicion_reglas
    // under id_regla.
    auto d = NuevaTabla(QStringLiteral("reglas"));
    *d << Campo(QStringLiteral("descripcion"), QStringLiteral("varchar(50) default NULL"));
    d->TerminarTabla();
    return d;
}

TDefinicionBD DefinirTablaTextos()
{
    // The texto column is indexed with a plain key so texts can be looked up by their value.
    auto d = NuevaTablaCompleta(QStringLiteral("textos"));
    *d << Campo(QStringLiteral("ID"), QStringLiteral("int(11) NOT NULL auto_increment"))
       << Campo(QStringLiteral("texto"),
                QStringLiteral("varchar(%1) default NULL").arg(kLargoTexto))
       << Campo(QStringLiteral("Duracion"), QStringLiteral("double default 0"))
       << QStringLiteral("PRIMARY KEY  (`ID`),") << QStringLiteral("KEY `texto` (`texto`)")
       << QStringLiteral(") ENGINE=MyISAM;");
    return d;
}

TDefinicionBD DefinirTablaUsuariosZEL()
{
    // The unique key on Nombre means two users never share a name.
    auto d = NuevaTablaCompleta(QStringLiteral("UsuariosZEL"));
    *d << Campo(QStringLiteral("ID"), QStringLiteral("int(11) NOT NULL auto_increment"))
       << Campo(QStringLiteral("Nombre"), QStringLiteral("varchar(100) default NULL"))
       << Campo(QStringLiteral("Login"), QStringLiteral("varchar(20) default NULL"))
       << Campo(QStringLiteral("Password"), QStringLiteral("varchar(32) default NULL"))
       << Campo(QStringLiteral("pUsuarios"), QStringLiteral("tinyint(1) default 0"));
    // pUsuarios is added above as a signed tinyint(1); these eleven permissions are unsigned, all
    // off by default.
    for (const char* p : {"pCatalogos", "pPoliticas", "pProgramacion", "pReportes",
                          "pConfiguracion", "pImportar", "pRespaldos", "pNormalizar", "pCabina",
                          "pDesbloquearProcesos", "pAgregarComercialesAGuia"})
        *d << Campo(QLatin1String(p), QStringLiteral("tinyint(1) unsigned default 0"));
    *d << QStringLiteral("PRIMARY KEY  (`ID`),") << QStringLiteral("UNIQUE KEY `Nombre` (`Nombre`)")
       << QStringLiteral(") ENGINE=MyISAM;");
    return d;
}

} // namespace

// ---- Standard tables ---------------------------------------------------------------------------

TDefinicionBD DefinirTablaProcesosBloqueados()
{
    // Public because it is also used outside DefinirTablasZel; ID_Usuario is indexed, and Cantidad
    // starts at 1.
    auto d = NuevaTabla(QStringLiteral("ProcesosBloqueados"));
    Indexado(*d, Campo(QStringLiteral("ID_Usuario"), QStringLiteral("varchar(200) default NULL")));
    *d << Campo(QStringLiteral("Fecha"), QStringLiteral("datetime default NULL"))
       << Campo(QStringLiteral("IP"), QStringLiteral("varchar(255) default NULL"))
       << Campo(QStringLiteral("MAC"), QStringLiteral("varchar(200) default NULL"))
       << Campo(QStringLiteral("Proceso"), QStringLiteral("Varchar(100) default NULL"))
       << Campo(QStringLiteral("Cantidad"), QStringLiteral("int(11) default 1"));
    d->TerminarTabla();
    return d;
}

// The day is passed straight to NombreCortoDelDia (unlike the guide switches, which take it modulo
// 7) and the hour is padded to two digits: hour 5 ends in "05".
QString NombreCampoProgramar(int dia, int hora)
{
    return QStringLiteral("Programar") + NombreCortoDelDia(dia) +
           QStringLiteral("%1").arg(hora, 2, 10, QLatin1Char('0'));
}

// The library's table when called with "audio", no extra text and not temporary, as
// DefinirTablasZel does; the same layout serves other tables through `tabla`, and `temporal` goes
// on to IniciarTabla.
TDefinicionBD DefinirTablaAudio(const QString& tabla, const QString& campoExtra, bool temporal)
{
    auto d = NuevaTabla(tabla, temporal);
    // id_disquera, Clave and Titulo are indexed; the columns appended after them are not.
    Indexado(*d, Campo(QStringLiteral("id_disquera"), QStringLiteral("int(11) default NULL")));
    Indexado(*d, Campo(QStringLiteral("Clave"),
                       QStringLiteral("varchar(%1) NOT NULL default ''").arg(kLargoClave)));
    Indexado(*d, Campo(QStringLiteral("Titulo"),
                       QStringLiteral("varchar(%1) default NULL").arg(kLargoTitulo)));
    *d << Campo(QStringLiteral("InterpreteAMostrar"),
                QStringLiteral("varchar(%1) default NULL").arg(kLargoArtista))
       << CampoGenero(QStringLiteral("genero"))
       << Campo(QStringLiteral("fecha_entrada"), QStringLiteral("date default NULL"))
       << Campo(QStringLiteral("ritmo"), QStringLiteral("tinyint(3) unsigned default 3"))
       << Campo(QStringLiteral("EstadoAnimo"), QStringLiteral("tinyint(3) unsigned default 3"))
       << Campo(QStringLiteral("lastused"), QStringLiteral("DATETIME default NULL"))
       << Campo(QStringLiteral("edad"), QStringLiteral("int(11) NOT NULL default 0"))
       << Campo(QStringLiteral("Idioma"), QStringLiteral("varchar(50) default NULL"))
       << Campo(QStringLiteral("Ranking"), QStringLiteral("tinyint(4) default 3"))
       << Campo(QStringLiteral("Duracion"), QStringLiteral("double default NULL"))
       << Campo(QStringLiteral("Intro"), QStringLiteral("double default NULL"))
       << Campo(QStringLiteral("Cue"), QStringLiteral("double default NULL"))
       << Campo(QStringLiteral("Info"), QStringLiteral("blob"))
       << Campo(QStringLiteral("Album"), QStringLiteral("varchar(100) default NULL"))
       << Campo(QStringLiteral("Disquera"), QStringLiteral("varchar(100) default NULL"))
       << Campo(QStringLiteral("Year"), QStringLiteral("smallint(5) unsigned default NULL"))
       << Campo(QStringLiteral("BPM"), QStringLiteral("char(3) default NULL"))
       << Campo(QStringLiteral("TabKestro"), QStringLiteral("varchar(20) default NULL"))
       << Campo(QStringLiteral("TipoAudio"), QStringLiteral("smallint(5) unsigned default 0"))
       << Campo(QStringLiteral("texto"), QStringLiteral("TEXT default NULL"))
       << Campo(QStringLiteral("Automatizacion"), QStringLiteral("BLOB"))
       << Campo(QStringLiteral("VigenciaInicio"), QStringLiteral("datetime default NULL"))
       << Campo(QStringLiteral("VigenciaFin"), QStringLiteral("datetime default NULL"));
    // When the item may be scheduled: day-major, Monday first.
    for (int dia = 0; dia < 7; ++dia)
        for (int hora = 0; hora < 24; ++hora)
            *d << QStringLiteral("`") + NombreCampoProgramar(dia, hora) +
                      QStringLiteral("` tinyint(1) NOT NULL default 1,");
    // Extra text is appended only when it is not blank, exactly as given, so it must carry its own
    // trailing comma.
    if (!campoExtra.trimmed().isEmpty())
        *d << campoExtra;
    d->TerminarTabla();
    return d;
}

TDefinicionBD DefinirTablaAudioArchivos()
{
    // One row per audio file of an item, keyed by the indexed ID_Audio; PuntoPisadaDefault
    // defaults to -1 and the main audio's volume during PisadaVolAudioPrincipal to 100.
    auto d = NuevaTabla(QStringLiteral("AudioArchivos"));
    Indexado(*d, Campo(QStringLiteral("ID_Audio"), QStringLiteral("int(11) NOT NULL")));
    *d << Campo(QStringLiteral("Archivo"), QStringLiteral("varchar(255) default NULL"))
       << Campo(QStringLiteral("Duracion"), QStringLiteral("double default NULL"))
       << Campo(QStringLiteral("Intro"), QStringLiteral("double default NULL"))
       << Campo(QStringLiteral("Cue"), QStringLiteral("double default NULL"))
       << Campo(QStringLiteral("Wave"), QStringLiteral("longblob"))
       << Campo(QStringLiteral("PuntoPisadaDefault"), QStringLiteral("double default -1"))
       << Campo(QStringLiteral("FadeTimeMS"), QStringLiteral("double default NULL"))
       << Campo(QStringLiteral("PisadaVolAudioPrincipal"), QStringLiteral("int(11) default 100"));
    d->TerminarTabla();
    return d;
}

TDefinicionBD DefinirTablaAudioArtistas(const QString& tabla)
{
    // ID_Audio, ID_Artista and ID_RolArtista are each indexed; UsarParaSeparacion is on by
    // default.
    auto d = NuevaTabla(tabla);
    Indexado(*d, Campo(QStringLiteral("ID_Audio"), QStringLiteral("int(11) NOT NULL")));
    Indexado(*d, Campo(QStringLiteral("ID_Artista"), QStringLiteral("int(11) NOT NULL")));
    Indexado(*d, Campo(QStringLiteral("ID_RolArtista"), QStringLiteral("int(11) NOT NULL")));
    *d << Campo(QStringLiteral("Orden"), QStringLiteral("int(11)"))
       << Campo(QStringLiteral("UsarParaSeparacion"), QStringLiteral("tinyint(1) default 1"));
    d->TerminarTabla();
    return d;
}

TDefinicionBD DefinirTablaAudioCategorias(const QString& tabla)
{
    // Links items to categories; the CambiarCategoria columns hold a pending move to another
    // category on a date.
    auto d = NuevaTabla(tabla);
    Indexado(*d, Campo(QStringLiteral("ID_Audio"), QStringLiteral("int(11) NOT NULL")));
    Indexado(*d, Campo(QStringLiteral("ID_Categoria"), QStringLiteral("int(11) NOT NULL")));
    *d << Campo(QStringLiteral("CambiarCategoria"), QStringLiteral("tinyint(1) unsigned default 0"))
       << Campo(QStringLiteral("CambiarCategoriaFecha"), QStringLiteral("date default NULL"))
       << Campo(QStringLiteral("CambiarCategoriaID_Categoria"),
                QStringLiteral("int(11) default NULL"))
       << Campo(QStringLiteral("Fecha"), QStringLiteral("Date default NULL"));
    d->TerminarTabla();
    return d;
}

TDefinicionBD DefinirTablaCodigosSonoros()
{
    // Color defaults to kColorBlanco, as categorias.ColorCategoria does.
    auto d = NuevaTabla(QStringLiteral("CodigosSonoros"));
    *d << Campo(QStringLiteral("Nombre"), QStringLiteral("varchar(50) default NULL"))
       << Campo(QStringLiteral("Color"), QStringLiteral("int(11) default %1").arg(kColorBlanco));
    d->TerminarTabla();
    return d;
}

TDefinicionBD DefinirTablaAudioCodigosSonoros()
{
    // A pure link table with both ID columns indexed and nothing else beyond the standard parts.
    auto d = NuevaTabla(QStringLiteral("AudioCodigosSonoros"));
    Indexado(*d, Campo(QStringLiteral("ID_Audio"), QStringLiteral("int(11) NOT NULL")));
    Indexado(*d, Campo(QStringLiteral("ID_CodigoSonoro"), QStringLiteral("int(11) NOT NULL")));
    d->TerminarTabla();
    return d;
}

TDefinicionBD DefinirTablaProgramacionesPorAudio()
{
    // One count per item and date, both indexed; NumProgramaciones starts at 0.
    auto d = NuevaTabla(QStringLiteral("ProgramacionesPorAudio"));
    Indexado(*d, Campo(QStringLiteral("ID_Audio"), QStringLiteral("int(11) default NULL")));
    Indexado(*d, Campo(QStringLiteral("Fecha"), QStringLiteral("date default NULL")));
    *d << Campo(QStringLiteral("NumProgramaciones"), QStringLiteral("int(11) NOT NULL default 0"));
    d->TerminarTabla();
    return d;
}

TDefinicionBD DefinirTablaPaquetes()
{
    // Packages carry their own lastused and Edad, like audio and Artistas, kept beside the items'
    // rotation.
    auto d = NuevaTabla(QStringLiteral("Paquetes"));
    Indexado(*d, Campo(QStringLiteral("ID_Categoria"), QStringLiteral("int(11) default NULL")));
    *d << Campo(QStringLiteral("Nombre"), QStringLiteral("varchar(50) default NULL"))
       << Campo(QStringLiteral("lastused"), QStringLiteral("DATETIME NULL default NULL"))
       << Campo(QStringLiteral("Edad"), QStringLiteral("int(11) NOT NULL default 0"));
    d->TerminarTabla();
    return d;
}

TDefinicionBD DefinirTablaPaquetesAudio()
{
    auto d = NuevaTabla(QStringLiteral("PaquetesAudio"));
    // Both link columns are indexed so a package's items and an item's packages can each be looked
    // up.
    Indexado(*d, Campo(QStringLiteral("ID_Paquete"), QStringLiteral("int(11) default NULL")));
    Indexado(*d, Campo(QStringLiteral("ID_Audio"), QStringLiteral("int(11) default NULL")));
    d->TerminarTabla();
    return d;
}

TDefinicionBD DefinirTablaAsignacion(const QString& tabla, const QString& camposIniciales)
{
    auto d = NuevaTabla(tabla);
    // Trimmed, and given a trailing comma when it has none, because Campo lines follow it
    // directly.
    QString iniciales = camposIniciales.trimmed();
    if (!iniciales.endsWith(QLatin1Char(',')))
        iniciales += QLatin1Char(',');
    *d << iniciales;
    // Every assignment table shares these columns after its own leading ones; only id_formula is
    // indexed.
    Indexado(*d, Campo(QStringLiteral("id_formula"), QStringLiteral("int(11) default NULL")));
    *d << Campo(QStringLiteral("Hora"), QStringLiteral("tinyint(3) unsigned default NULL"))
       << Campo(QStringLiteral("Parametro1"),
                QStringLiteral(
                    "integer(11) unsigned default 0 COMMENT \"0 = lunes ... 6 = domingo\""))
       << Campo(QStringLiteral("Parametro2"), QStringLiteral("integer(11) unsigned default 0"))
       << Campo(QStringLiteral("NombreFormula"),
                QStringLiteral("varchar(%1) default \"\"").arg(kLargoNombreFormula))
       << Campo(QStringLiteral("Tipo"),
                QStringLiteral("int(11) default NULL COMMENT \"0 = Formula, 1 = Igual que ayer\""))
       << Campo(QStringLiteral("Prioridad"), QStringLiteral("tinyint(3) unsigned default 1"));
    d->TerminarTabla();
    // A leading text with a line break becomes two column lines.
    const QStringList lineas = d->join(kCR).split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    // The definition is rebuilt from the split lines. For AsignacionesAnuales, "`Mes` int(11)
    // default NULL,\r\n `Dia` int(11) default NULL" becomes "`Mes` int(11) default NULL," and "
    // `Dia` int(11) default NULL," as two separate lines.
    d->clear();
    for (const QString& l : lineas)
        d->append(l);
    return d;
}

TDefinicionBD DefinirTablaCategorias()
{
    // AutoBarajar's column comment lists modes 0 to 3, each with its TextoDeAutoBarajar text, and
    // the column defaults to 3.
    auto d = NuevaTabla(QStringLiteral("categorias"));
    QStringList modos;
    for (int m = 0; m <= 3; ++m)
        modos << QString::number(m) + QLatin1Char('=') + TextoDeAutoBarajar(m);
    *d << Campo(QStringLiteral("prefijo"), QStringLiteral("varchar(10) default \"\""))
       << Campo(QStringLiteral("descripcion"),
                QStringLiteral("varchar(%1) default NULL").arg(kLargoDescripcionCategoria))
       << QStringLiteral("`AutoBarajar` tinyint(4) default ") + QString::number(3) +
              QStringLiteral(" COMMENT \"") + modos.join(QStringLiteral(", ")) +
              QStringLiteral("\",")
       << Campo(QStringLiteral("Prioridad"), QStringLiteral("tinyint(3) unsigned default 1"))
       << Campo(QStringLiteral("TiempoSeparacionArtista"),
                QStringLiteral("TIME default \"00:00:00\""))
       << Campo(QStringLiteral("UsarTiempoSeparacionArtista"),
                QStringLiteral("tinyint(1) default 0"))
       << Campo(QStringLiteral("EsVestidura"), QStringLiteral("tinyint(1) default 0"))
       << Campo(QStringLiteral("AgruparInterpretes"), QStringLiteral("tinyint(1) default 0"))
       << Campo(QStringLiteral("ColorCategoria"),
                QStringLiteral("int(11) default %1").arg(kColorBlanco))
       << Campo(QStringLiteral("DuracionPromedio"), QStringLiteral("TIME default 0"));
    d->TerminarTabla();
    return d;
}

TDefinicionBD DefinirTablaDisqueras()
{
    auto d = NuevaTabla(QStringLiteral("Disqueras"));
    *d << Campo(QStringLiteral("Nombre"), QStringLiteral("varchar(100) default NULL"));
    d->TerminarTabla();
    return d;
}

TDefinicionBD DefinirTablaRolesArtistas()
{
    auto d = NuevaTabla(QStringLiteral("RolesArtistas"));
    *d << Campo(QStringLiteral("Nombre"), QStringLiteral("varchar(50) default NULL"))
       << Campo(QStringLiteral("EsDeSistema"), QStringLiteral("tinyint(1) default 0"));
    d->TerminarTabla();
    return d;
}

TDefinicionBD DefinirTablaArtistas()
{
    // The unique key on nombre means two artists never share a name; the artist carries its own
    // rotation (LastUsed, Edad) and separation time.
    auto d = NuevaTabla(QStringLiteral("Artistas"));
    *d << Campo(QStringLiteral("nombre"),
                QStringLiteral("varchar(%1) default NULL").arg(kLargoArtista))
       << CampoGenero(QStringLiteral("genero"))
       << Campo(QStringLiteral("TiempoSeparacionArtista"),
                QStringLiteral("TIME default \"00:00:00\""))
       << Campo(QStringLiteral("UsarTiempoSeparacionArtista"),
                QStringLiteral("tinyint(1) default 0"))
       << Campo(QStringLiteral("LastUsed"), QStringLiteral("DATETIME NULL default NULL"))
       << Campo(QStringLiteral("Edad"), QStringLiteral("int(11) NOT NULL default 0"))
       << QStringLiteral("UNIQUE KEY `nombre` (`nombre`)");
    d->TerminarTabla();
    return d;
}

TDefinicionBD DefinirTablaFormulas()
{
    auto d = NuevaTabla(QStringLiteral("Formulas"));
    // nombre and id_regla are indexed; QryGlobal and EventoGlobal are plain lines.
    Indexado(*d, Campo(QStringLiteral("nombre"),
                       QStringLiteral("varchar(%1) default NULL").arg(kLargoNombreFormula)));
    Indexado(*d, Campo(QStringLiteral("id_regla"), QStringLiteral("int(11) default NULL")));
    *d << Campo(QStringLiteral("QryGlobal"), QStringLiteral("varchar(255) default NULL"))
       << Campo(QStringLiteral("EventoGlobal"), QStringLiteral("varchar(255) default NULL"));
    d->TerminarTabla();
    return d;
}

TDefinicionBD DefinirTablaEventosFormula()
{
    // A formula's events, with id_formula and id_categoria indexed; pos holds the event's place
    // within the formula.
    auto d = NuevaTabla(QStringLiteral("Eventos_Formula"));
    Indexado(*d, Campo(QStringLiteral("id_formula"), QStringLiteral("int(11) default NULL")));
    Indexado(*d, Campo(QStringLiteral("id_categoria"), QStringLiteral("int(11) default NULL")));
    *d << Campo(QStringLiteral("qryEvento"), QStringLiteral("TEXT"))
       << Campo(QStringLiteral("evento"), QStringLiteral("varchar(2000) default NULL"))
       << Campo(QStringLiteral("tabla"), QStringLiteral("varchar(20) default NULL"))
       << Campo(QStringLiteral("pos"), QStringLiteral("int(11) default NULL"))
       << Campo(QStringLiteral("Separacion"), QStringLiteral("tinyint(1) default 1"))
       << Campo(QStringLiteral("Duracion"), QStringLiteral("TIME default 0"))
       << Campo(QStringLiteral("Titulo"),
                QStringLiteral("varchar(%1) default NULL").arg(kLargoTitulo))
       << Campo(QStringLiteral("Interpretes"), QStringLiteral("TEXT default NULL"))
       << Campo(QStringLiteral("EsPisador"), QStringLiteral("tinyint(1) default 0"))
       << Campo(QStringLiteral("Ligado"), QStringLiteral("int(11) default 0"));
    d->TerminarTabla();
    return d;
}

TDefinicionBD DefinirTablaProgramaciones()
{
    // The scheduled day: six lookup columns are indexed (song, category, formula event, rule, date
    // and Clave). LastUsedAnterior and EdadAnterior hold the rotation an item had before it was
    // scheduled.
    auto d = NuevaTabla(QStringLiteral("programaciones"));
    Indexado(*d, Campo(QStringLiteral("id_cancion"), QStringLiteral("int(11) default NULL")));
    Indexado(*d, Campo(QStringLiteral("id_categoria"), QStringLiteral("int(11) default NULL")));
    Indexado(
        *d, Campo(QStringLiteral("ID_EventoFormula"), QStringLiteral("INT(11) NULL DEFAULT NULL")));
    Indexado(*d, Campo(QStringLiteral("ID_Regla"), QStringLiteral("INT(11) NULL DEFAULT NULL")));
    Indexado(*d, Campo(QStringLiteral("fecha"), QStringLiteral("date default NULL")));
    Indexado(*d, Campo(QStringLiteral("Clave"),
                       QStringLiteral("varchar(%1) NOT NULL default ''").arg(kLargoClave)));
    *d << Campo(QStringLiteral("posicion"), QStringLiteral("int(11) default NULL"))
       << Campo(QStringLiteral("hora"), QStringLiteral("tinyint(3) unsigned default NULL"))
       << Campo(QStringLiteral("tabla"), QStringLiteral("varchar(20) default NULL"))
       << Campo(QStringLiteral("comando"), QStringLiteral("TEXT default NULL"))
       << Campo(QStringLiteral("textocomando"), QStringLiteral("varchar(2000) default NULL"))
       << Campo(QStringLiteral("Titulo"),
                QStringLiteral("varchar(%1) default NULL").arg(kLargoTitulo))
       << Campo(QStringLiteral("Interpretes"), QStringLiteral("TEXT default NULL"))
       << Campo(QStringLiteral("Autor"), QStringLiteral("varchar(200) default NULL"))
       << Campo(QStringLiteral("Duracion"), QStringLiteral("TIME default NULL"))
       << Campo(QStringLiteral("ritmo"), QStringLiteral("tinyint(3) unsigned default NULL"))
       << CampoGenero(QStringLiteral("genero"))
       << Campo(QStringLiteral("GUID"), QStringLiteral("varchar(50) DEFAULT NULL"))
       << Campo(QStringLiteral("FechaHoraTransmitido"), QStringLiteral("datetime default NULL"))
       << Campo(QStringLiteral("EsVestidura"), QStringLiteral("tinyint(1) unsigned default 0"))
       << Campo(QStringLiteral("LastUsedAnterior"), QStringLiteral("DATETIME NULL default NULL"))
       << Campo(QStringLiteral("EdadAnterior"), QStringLiteral("int(11) NOT NULL default 0"))
       << Campo(QStringLiteral("OrdenProgramacion"), QStringLiteral("int(11) NOT NULL default 0"))
       << Campo(QStringLiteral("AlAire"), QStringLiteral("TIME default \"00:00:00\""))
       << Campo(QStringLiteral("Ligado"), QStringLiteral("int(11) default 0"))
       << Campo(QStringLiteral("RazonNoProg"), QStringLiteral("TEXT NULL"))
       << Campo(QStringLiteral("FechaModificacion"), QStringLiteral("DATETIME default NULL"))
       << Campo(QStringLiteral("FechaProgramacion"), QStringLiteral("DATETIME default NULL"))
       << Campo(QStringLiteral("FechaAutomatizacion"), QStringLiteral("DATETIME default NULL"))
       << Campo(QStringLiteral("PuntoPisada"), QStringLiteral("double default -1"))
       << Campo(QStringLiteral("Archivos"), QStringLiteral("integer(11) default 1"))
       << Campo(QStringLiteral("EsPisador"), QStringLiteral("tinyint(1) default 0"))
       << Campo(QStringLiteral("Cue"), QStringLiteral("double default NULL"))
       << Campo(QStringLiteral("FadeOnCue"), QStringLiteral("tinyint(1) default 1"))
       << Campo(QStringLiteral("FadeTimeMS"), QStringLiteral("double default NULL"))
       << Campo(QStringLiteral("PisadaVolAudioPrincipal"), QStringLiteral("int(11) default 100"))
       << Campo(QStringLiteral("PisadorHuerfano"), QStringLiteral("tinyint(1) default 0"));
    d->TerminarTabla();
    return d;
}

// Every call builds fresh definitions in this order, which is the order RevisarEstructuraBDZel
// checks them in; the catalogue's Estaciones is not among them.
std::vector<TDefinicionBD> DefinirTablasZel()
{
    std::vector<TDefinicionBD> t;
    t.push_back(DefinirTablaProcesosBloqueados());
    t.push_back(DefinirTablaAudio(QStringLiteral("audio"), QString(), false));
    t.push_back(DefinirTablaAudioArchivos());
    // Called with no argument, like DefinirTablaAudioCategorias below, so the header gives `tabla`
    // its default.
    t.push_back(DefinirTablaAudioArtistas());
    t.push_back(DefinirTablaAudioCategorias());
    t.push_back(DefinirTablaCodigosSonoros());
    t.push_back(DefinirTablaAudioCodigosSonoros());
    t.push_back(DefinirTablaProgramacionesPorAudio());
    t.push_back(DefinirTablaPaquetes());
    t.push_back(DefinirTablaPaquetesAudio());
    // The three assignment tables differ only in their leading columns: a weekday, a month and
    // day, or a date.
    t.push_back(DefinirTablaAsignacion(
        QStringLiteral("asignacion"),
        QStringLiteral(
            "`Dia` tinyint(3) unsigned default NULL COMMENT \"0 = lunes ... 6 = domingo\"")));
    t.push_back(DefinirTablaAsignacion(
        QStringLiteral("AsignacionesAnuales"),
        QStringLiteral("`Mes` int(11) default NULL,\r\n `Dia` int(11) default NULL")));
    t.push_back(DefinirTablaAsignacion(QStringLiteral("AsignacionesEspeciales"),
                                       QStringLiteral("`Fecha` Date default NULL")));
    t.push_back(DefinirTablaCategorias());
    t.push_back(DefinirTablaConfiguracion());
    t.push_back(DefinirTablaConfigZELKestro());
    t.push_back(DefinirTablaDefinicionReglas());
    t.push_back(DefinirTablaDisqueras());
    t.push_back(DefinirTablaRolesArtistas());
    t.push_back(DefinirTablaArtistas());
    t.push_back(DefinirTablaFormulas());
    t.push_back(DefinirTablaEventosFormula());
    t.push_back(DefinirTablaProgramaciones());
    t.push_back(DefinirTablaEdicionProgramaciones());
    t.push_back(DefinirTablaRotacionPendiente());
    t.push_back(DefinirTablaProgramacionesVerificadas());
    t.push_back(DefinirTablaReglas());
    t.push_back(DefinirTablaTextos());
    t.push_back(DefinirTablaUsuariosZEL());
    return t;
}

namespace {
// The type and modifiers of a column of the schema; raises EAssertionFailed for a table the
// schema does not define.
QString TipoDeColumnaZel(const QString& tabla, const QString& columna)
{
    // The definitions' column lines, read once: they do not change while the program runs.
    static const std::vector<TDefinicionBD> tablas = [] {
        // Built once on the first call, with the catalogue's Estaciones added, so columns of
        // either database can be asked about.
        std::vector<TDefinicionBD> t = DefinirTablasZel();
        t.push_back(DefinirTablaEstaciones());
        return t;
    }();
    // Table names are compared without regard to case; the first definition whose name matches
    // answers, and DefinicionDeColumna reads the column from it.
    for (const TDefinicionBD& d : tablas)
        if (TablaDefinida(*d).compare(tabla, Qt::CaseInsensitive) == 0)
            return DefinicionDeColumna(*d, columna);
    throw EAssertionFailed(QStringLiteral("La tabla %1 no está en el esquema").arg(tabla));
}
} // namespace

TRangoNumerico RangoDeColumnaZel(const QString& tabla, const QString& columna)
{
    // Works from the definition's text, not from the server, so the range is the one the schema
    // declares, e.g. for a "tinyint(3) unsigned" column such as audio.ritmo.
    const TRangoNumerico r = RangoDeTipoNumerico(TipoDeColumnaZel(tabla, columna));
    if (!r.Valido)
        throw EAssertionFailed(
            QStringLiteral("La columna %1.%2 no es numérica").arg(tabla, columna));
    return r;
}

int LargoDeColumnaZel(const QString& tabla, const QString& columna)
{
    // Any column whose type LargoDeTipoTexto cannot size (a length of 0 or less) is reported as
    // not text rather than given a length.
    const int largo = LargoDeTipoTexto(TipoDeColumnaZel(tabla, columna));
    if (largo <= 0)
        throw EAssertionFailed(
            QStringLiteral("La columna %1.%2 no es de texto").arg(tabla, columna));
    return largo;
}

int BytesDeColumnaZel(const QString& tabla, const QString& columna)
{
    // Only TEXT and BLOB types give a positive byte count; a varchar is refused here even though
    // LargoDeColumnaZel accepts it.
    const int bytes = BytesDeTipoTexto(TipoDeColumnaZel(tabla, columna));
    if (bytes <= 0)
        throw EAssertionFailed(
            QStringLiteral("La columna %1.%2 no es TEXT ni BLOB").arg(tabla, columna));
    return bytes;
}

// ---- Catalogue
// -----------------------------------------------------------------------------------

TDefinicionBD DefinirTablaEstaciones(bool siglasUnicas)
{
    // The catalogue's table; the unique index on Siglas is added only when asked for, so a table
    // that already holds repeated Siglas can still be checked.
    auto d = NuevaTabla(QStringLiteral("Estaciones"));
    *d << QStringLiteral("`Siglas` varchar(20) default NULL,")
       << QStringLiteral("`Nombre`  varchar(100) default NULL,")
       << QStringLiteral("`Computadora` varchar(50) default NULL,")
       << QStringLiteral("`BD` varchar(50) default NULL,")
       << QStringLiteral("`LastBackup` DATE default NULL,")
       << QStringLiteral("`AutoBackup` tinyint(1) default 1,");
    if (siglasUnicas)
        *d << QStringLiteral("UNIQUE INDEX IDXSiglas(Siglas),");
    d->TerminarTabla();
    return d;
}

// ---- Play reports
// --------------------------------------------------------------------------------

QString NombreBDReportesKestro(const QDate& fecha)
{
    // One reports database per year: any day of year Y gives "REPORTES_KESTRO_Y", with the
    // four-digit year.
    return QStringLiteral("REPORTES_KESTRO_") + fecha.toString(QStringLiteral("yyyy"));
}

QString NombreTablaReportesKestro(const QDate& fecha)
{
    // One table per month, its two-digit number after "R": every March day gives "R03".
    return QStringLiteral("R") + fecha.toString(QStringLiteral("MM"));
}

QString TablaReportesKestro(TZConnection& coneccion, const QDate& fecha)
{
    const QString bd = NombreBDReportesKestro(fecha);
    const QString tabla = NombreTablaReportesKestro(fecha);
    // The qualified "database.table" name when the month's table exists, or an empty string when
    // it does not, so callers test for empty before querying.
    return ExisteTabla(&coneccion, bd, tabla) ? bd + QLatin1Char('.') + tabla : QString();
}

// ---- Synchronisation
// -----------------------------------------------------------------------------

bool EsCopiaDeEdicionDeDia(const QString& tabla)
{
    // Anchored and case-insensitive: "EditarProg" followed by exactly eight digits and nothing
    // else.
    static const QRegularExpression copia(QStringLiteral("^EditarProg\\d{8}$"),
                                          QRegularExpression::CaseInsensitiveOption);
    return copia.match(tabla).hasMatch();
}

QDate FechaDeTablaDeTrabajo(const QString& tabla)
{
    // "tmp_NuevaProg_" followed by exactly eight digits, case-insensitive, with the digits
    // captured.
    static const QRegularExpression trabajo(QStringLiteral("^tmp_NuevaProg_(\\d{8})$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = trabajo.match(tabla);
    if (!m.hasMatch())
        return {};
    // Eight digits that form no real date give an invalid QDate; a valid date must also match the
    // engine's own name for that day, so any other spelling of the name yields a null date.
    const QDate fecha = QDate::fromString(m.captured(1), QStringLiteral("yyyyMMdd"));
    // Only the name the engine gives that day's table.
    return fecha.isValid() && TdmZEL::NombreTablaNuevaProgramacion(fecha).compare(
                                  tabla, Qt::CaseInsensitive) == 0
               ? fecha
               : QDate();
}

// ---- One check at a time
// -------------------------------------------------------------------------

namespace {

// The databases whose check lock this thread holds, by host and database, with their guards.
thread_local std::map<QString, int> tRevisionesTomadas;

// Host and database are lowercased, so spellings that differ only in case share one count in
// tRevisionesTomadas.
QString ClaveDeRevision(const QString& host, const QString& bd)
{
    return host.toLower() + QLatin1Char('/') + bd.toLower();
}

// A work table of the engine that a running "Programar" holds stays. One that a dead run left is
// dropped here, holding its day's lock meanwhile so that no run of that day starts on it; either
// way the synchroniser leaves it (true). Any other table: false.
bool TablaDeTrabajoAtendida(TZConnection& c, const QString& tabla)
{
    // Only the engine's work table of a real day gets here; every other name is left to the
    // synchroniser.
    const QDate fecha = FechaDeTablaDeTrabajo(tabla);
    if (!fecha.isValid())
        return false;
    const QString candado = CandadoDeDiaSQL(fecha);
    // GET_LOCK with a timeout of 0 tries without waiting; IFNULL turns NULL into 0, so any answer
    // but 1 means another session holds the day's lock, and its table stays.
    if (ObtenerEnteroSQL(&c,
                         QStringLiteral("SELECT IFNULL(GET_LOCK(%1, 0), 0) AS Tomado").arg(candado),
                         QStringLiteral("Tomado"), 0) != 1) {
        WriteLog(QStringLiteral("Revisión de estructura: la tabla ") + tabla +
                 QStringLiteral(" se conserva, una programación en curso la usa."));
        return true;
    }
    // The lock is recorded on the session while it is held; soltar releases it on the server only
    // when Soltar reports it should.
    TEstadoDeSesion estado(&c, QStringLiteral("candado:") + candado,
                           QStringLiteral("el uso exclusivo de la tabla de trabajo ") + tabla);
    const auto soltar = [&] {
        if (estado.Soltar())
            EjecutarSQL(&c, QStringLiteral("DO RELEASE_LOCK(%1)").arg(candado));
    };
    // The day's lock is released whether the drop succeeds or throws; on failure the error is
    // passed on after the release.
    try {
        EjecutarSQL(&c, QStringLiteral("DROP TABLE IF EXISTS `") + tabla + QLatin1Char('`'));
    } catch (...) {
        soltar();
        throw;
    }
    soltar();
    return true;
}

} // namespace

QString CandadoDeRevisionBD(const QString& bd)
{
    // Names of databases compare without regard to case (lower_case_table_names=1).
    const QString prefijo = QStringLiteral("ZEL.REVISION.");
    // The name is trimmed and lowercased, so "ZEL" and " zel " share one lock.
    const QString nombre = bd.trimmed().toLower();
    // The 13-character prefix plus a name of up to 51 characters stays within 64 characters, the
    // length MySQL accepts for a lock name; a longer name becomes its 32-digit MD5 hex, giving 45
    // characters.
    if (prefijo.size() + nombre.size() <= 64)
        return prefijo + nombre;
    return prefijo +
           QString::fromLatin1(
               QCryptographicHash::hash(nombre.toUtf8(), QCryptographicHash::Md5).toHex());
}

int EsperaRevisionBD()
{
    bool ok = false;
    // The wait is read from the DB section's ESPERAREVISION setting, "600" when the setting is
    // absent.
    const int segundos = TArchivoIni()
                             .LeerTexto(QStringLiteral("DB"), QStringLiteral("ESPERAREVISION"),
                                        QStringLiteral("600"))
                             .trimmed()
                             .toInt(&ok);
    // Text that is not a number, or a negative one, falls back to 600 seconds; 0 is kept and means
    // no waiting.
    return ok && segundos >= 0 ? segundos : 600;
}

// The guard behind RevisarEstructuraBDZel's one-at-a-time check; only the first guard of a thread
// on a database takes the server lock.
TRevisionExclusivaBD::TRevisionExclusivaBD(const QString& host, const QString& bd)
    : m_clave(ClaveDeRevision(host, bd))
    , m_candado(CandadoDeRevisionBD(bd))
{
    // A guard nested on the same host and database in this thread only counts: m_coneccion stays
    // empty, so its Comprobar and its destructor do nothing beyond the count.
    if (tRevisionesTomadas[m_clave]++ > 0)
        return;
    try {
        // A connection of its own, with no database, so the lock lives on a session apart from the
        // ones the check uses.
        m_coneccion = ConectarA(host, QString());
        const QString nombre = TextoSQL(m_candado);
        const auto tomar = [&](int segundos) {
            return ObtenerEnteroSQL(m_coneccion.get(),
                                    QStringLiteral("SELECT IFNULL(GET_LOCK(%1, %2), 0) AS Tomado")
                                        .arg(nombre)
                                        .arg(segundos),
                                    QStringLiteral("Tomado"), 0) == 1;
        };
        // A free lock is taken at once; otherwise the wait is logged and the lock tried once more,
        // for up to EsperaRevisionBD seconds.
        if (!tomar(0)) {
            const int espera = EsperaRevisionBD();
            WriteLog(QStringLiteral("Revisión de estructura de ") + bd +
                     QStringLiteral(": otra computadora la revisa; se espera hasta %1 segundos.")
                         .arg(espera));
            // With a wait of 0 the second try is skipped and the error below is raised at once.
            if (espera <= 0 || !tomar(espera)) {
                // Who holds it, when the server tells (the address without its port).
                QString quien;
                // The holder's address is looked up on a best-effort basis: a failing query leaves
                // `quien` empty and the message without it.
                try {
                    quien =
                        ObtenerValorSQL(m_coneccion.get(),
                                        QStringLiteral("SELECT SUBSTRING_INDEX(HOST, ':', 1) FROM "
                                                       "information_schema.PROCESSLIST WHERE ID = "
                                                       "IS_USED_LOCK(%1)")
                                            .arg(nombre))
                            .toString();
                } catch (const std::exception&) {
                }
                throw EDatabaseError(
                    QStringLiteral("Otra computadora%1 está revisando la estructura de la base "
                                   "de datos %2 en %3 y no terminó en %4 segundos. Intente "
                                   "abrirla de nuevo cuando termine.")
                        .arg(quien.isEmpty() ? QString() : QStringLiteral(" (") + quien + u')', bd,
                             host)
                        .arg(espera));
            }
        }
        // The lock is recorded on the session so that the destructor knows whether to release it.
        m_estado = std::make_unique<TEstadoDeSesion>(
            m_coneccion.get(), QStringLiteral("candado:") + m_candado,
            QStringLiteral("el uso exclusivo de la revisión de la base de datos ") + bd);
    } catch (...) {
        // On any failure the count goes back and the connection is dropped before the error goes
        // on, so a later guard on the same database tries afresh.
        m_coneccion.reset();
        if (--tRevisionesTomadas[m_clave] == 0)
            tRevisionesTomadas.erase(m_clave);
        throw;
    }
}

TRevisionExclusivaBD::~TRevisionExclusivaBD()
{
    // The count goes down for nested and outer guards alike; only an outer guard has a connection
    // and goes on to release.
    if (--tRevisionesTomadas[m_clave] == 0)
        tRevisionesTomadas.erase(m_clave);
    if (!m_coneccion)
        return;
    try {
        // A failed release is logged rather than thrown, since this runs in a destructor.
        if (m_estado && m_estado->Soltar())
            EjecutarSQL(m_coneccion.get(),
                        QStringLiteral("DO RELEASE_LOCK(%1)").arg(TextoSQL(m_candado)));
    } catch (const std::exception& e) {
        // Closing the connection below releases it on the server all the same.
        LogSilentExcept(QStringLiteral("TRevisionExclusivaBD (soltar)"), e);
    }
    // The session state is reset before the connection it refers to.
    m_estado.reset();
    m_coneccion.reset();
}

void TRevisionExclusivaBD::Comprobar()
{
    // Runs a statement that does nothing on the lock's connection: if that session was lost, the
    // server has let the lock go and this throws. A nested guard does nothing here.
    if (m_coneccion)
        EjecutarSQL(m_coneccion.get(), QStringLiteral("DO 0"));
}

// ---- Synchronising the schema
// ----------------------------------------------------------------

void RevisarDefinicion(TDialogos& dialogos, TDefinicionBD definicion, const QString& host,
                       const QString& bd, bool forzar)
{
    // Checks one definition against the server with the configured user and password.
    RevisarElementoDB(dialogos, host, bd, UsuarioBD(), PasswordBD(), *definicion, true, forzar);
}

void RevisarDefinicionDe(TDialogos& dialogos, TDefinicionBD (*definir)(), const QString& host,
                         const QString& bd, bool forzar)
{
    // Takes a function so that the definition is built only when the check runs.
    RevisarDefinicion(dialogos, definir(), host, bd, forzar);
}

bool RevisarEstructuraBDZel(TDialogos& dialogos, const QString& host, const QString& bd,
                            bool darMantenimiento)
{
    // Reaching the server refuses one that compares table names by case.
    ComprobarServidor(host);
    // Everything below runs on one computer at a time: a second one waits, then finds it done.
    TRevisionExclusivaBD exclusiva(host, bd);
    // Maintenance answering 1 forces the definitions to be checked.
    bool forzar = false;
    if (darMantenimiento)
        forzar = DarMantenimientoADB(dialogos, host, bd, UsuarioBD(), QString(), PasswordBD()) == 1;
    // A program older than the database changes nothing, not even by a migration.
    CrearBDSiNoExisteZel(host, bd);
    // A failed version check stops here only when the application is closing; otherwise the check
    // goes on.
    if (!forzar && !RevisarVersionDB(dialogos, host, bd, UsuarioBD(), PasswordBD(), false) &&
        AplicacionCerrando())
        return false;

    // The new version is recorded only once every step below succeeded.
    TSincronizacionCompleta completa;
    // One-off actions run before any definition is checked, and AccionesUnicasDespues only after
    // the leftover tables are gone.
    AccionesUnicasAntes(dialogos, host, bd);
    // Tables first, then procedures and triggers, then functions, each checked separately.
    for (auto& d : DefinirTablasZel())
        RevisarElementoDB(dialogos, host, bd, UsuarioBD(), PasswordBD(), *d, true, forzar);
    for (auto& d : DefinirProcedimientoYDisparadoresZel())
        RevisarElementoDB(dialogos, host, bd, UsuarioBD(), PasswordBD(), *d, true, forzar);
    for (auto& d : DefinirFuncionesZel())
        RevisarElementoDB(dialogos, host, bd, UsuarioBD(), PasswordBD(), *d, true, forzar);
    {
        // Tables the program makes while it works are not the schema's: the day editor's copies
        // stay, and so do the scheduling work tables a running "Programar" holds.
        auto sesion = ConectarA(host, bd);
        BorrarTablasSobrantes(
            dialogos, host, bd, UsuarioBD(), PasswordBD(), [&](const QString& tabla) {
                // True keeps the table: a day editor's copy, or an engine work table that
                // TablaDeTrabajoAtendida kept or dropped itself.
                return EsCopiaDeEdicionDeDia(tabla) || TablaDeTrabajoAtendida(*sesion, tabla);
            });
    }
    if (AplicacionCerrando())
        return false;
    AccionesUnicasDespues(host, bd);
    if (AplicacionCerrando())
        return false;
    // Recorded only while the check still ran alone.
    exclusiva.Comprobar();
    // Only reached when every step ran and the lock was still held, so the version is never
    // recorded for a partial check.
    completa.Terminar(host, bd, UsuarioBD(), PasswordBD());
    return true;
}

QString BDCatalogoDeEstaciones()
{
    // The catalogue database comes from the DB section's CATALOGO setting, "zel" when absent,
    // trimmed and passed through ValidarIdentificadorSQL.
    return ValidarIdentificadorSQL(
        TArchivoIni()
            .LeerTexto(QStringLiteral("DB"), QStringLiteral("CATALOGO"), QStringLiteral("zel"))
            .trimmed());
}

void RevisarCatalogoDeEstaciones(TDialogos& dialogos, const QString& host)
{
    const QString bd = BDCatalogoDeEstaciones();
    // The catalogue database is created when missing, and then only its Estaciones table is
    // checked.
    CrearBDSiNoExisteZel(host, bd);
    RevisarTablaEstaciones(dialogos, host, bd);
}

void RevisarTablaEstaciones(TDialogos& dialogos, const QString& host, const QString& bd)
{
    QStringList repetidas;
    // Repeated Siglas are looked for only when the table already exists; a new table has none, so
    // it gets the unique index.
    if (ExisteTablaEnServidor(host, bd, UsuarioBD(), QStringLiteral("Estaciones"), PasswordBD())) {
        auto q = AbrirQryEnNuevaConeccion(
            host, bd, UsuarioBD(),
            QStringLiteral("SELECT Siglas FROM Estaciones WHERE Siglas IS NOT NULL GROUP BY "
                           "Siglas HAVING COUNT(*) > 1 ORDER BY Siglas"),
            PasswordBD());
        // No query object is taken to mean the server could not be reached.
        if (!q)
            throw EDatabaseError(QStringLiteral("No fué posible conectarse a ") + host);
        for (q->First(); !q->Eof(); q->Next())
            repetidas << q->FieldByName(QStringLiteral("Siglas")).AsString();
    }
    if (!repetidas.isEmpty())
        WriteLog(QStringLiteral("Estaciones: siglas repetidas (") +
                 repetidas.join(QStringLiteral(", ")) +
                 QStringLiteral("); las siglas no serán únicas hasta que se corrijan."));
    // The unique index is asked for only while no Siglas repeat, so that the check can still
    // succeed on a table holding repeats; the check is always forced.
    RevisarDefinicion(dialogos, DefinirTablaEstaciones(repetidas.isEmpty()), host, bd, true);
}
