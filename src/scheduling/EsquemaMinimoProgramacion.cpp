/*
 * Creates the minimal set of scheduling tables and two stored functions in an empty MySQL-style
 * database. Each statement is assembled from shared column fragments and run in list order through
 * its own query. Nothing wraps them in a transaction, so the first failing statement stops the run
 * and leaves the tables created before it in place. A rerun then fails on the first CREATE TABLE
 * whose table already exists, because no statement uses IF NOT EXISTS.
 */
#include "EsquemaMinimoProgramacion.h"

#include "tsmExcepciones.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace {
// Day prefixes for the per-hour flag columns of audio, in this order from Monday to Sunday. Seven
// days times 24 hours gives 168 columns, from ProgramarLun00 to ProgramarDom23.
const char* const kDias[] = {"Lun", "Mar", "Mie", "Jue", "Vie", "Sab", "Dom"};
// Leading columns of every table built with it: an auto-increment ID, a TS timestamp that the
// server refreshes on each row update, a Borrado flag defaulting to 0 and an Extra blob. It ends
// in ", " because each table's own columns follow it directly.
const QString kEstandar = QStringLiteral(
    "ID int(11) NOT NULL auto_increment, TS timestamp NOT NULL DEFAULT current_timestamp() ON UPDATE "
    "current_timestamp(), Borrado tinyint(1) default 0, Extra BLOB, ");
// Closes the column list with the primary key on ID, the utf8_general_ci collation and the MyISAM
// engine. It starts with ", ", so the table-specific fragment placed before it must not end with a
// comma.
const QString kFin = QStringLiteral(", PRIMARY KEY (ID)) COLLATE='utf8_general_ci' ENGINE=MyISAM");
} // namespace

// Precondition: db is open and none of the tables or functions exist yet. Any failure raises
// EDatabaseError; the statements already run stay applied.
void CrearEsquemaMinimoProgramacion(QSqlDatabase& db)
{
    // Each flag fragment begins with ", ", so the whole string can be appended straight after the
    // last ordinary audio column. For example, d = "Mar" and h = 5 give ", `ProgramarMar05`
    // tinyint(1) NOT NULL default 1".
    QString banderas;
    // The outer loop runs over the days and the inner one over the hours, so the columns appear
    // day by day. The hour is zero-padded to two digits by arg(h, 2, 10, '0'). The day is
    // substituted into %1 first; its text contains no '%', so the second arg still finds %2.
    for (const char* d : kDias)
        for (int h = 0; h < 24; ++h)
            banderas += QStringLiteral(", `Programar%1%2` tinyint(1) NOT NULL default 1")
                            .arg(QLatin1String(d))
                            .arg(h, 2, 10, QLatin1Char('0'));
    // SET type shared by audio.genero, Artistas.genero and programaciones.genero. Its member names
    // are the same strings that F_GENERO_DE_AUDIO_POR_ROL returns.
    const QString genero = QStringLiteral("set('Ninguno','Masculino','Femenino','Ambos') default NULL");
    // Column list shared by the three assignment tables. Each table puts its own date columns in
    // front, ending in ", ": Dia for asignacion, Mes and Dia for AsignacionesAnuales, and Fecha
    // for AsignacionesEspeciales. NombreFormula has the same varchar(50) width as Formulas.nombre.
    const QString asignacion = QStringLiteral(
        "id_formula int(11) default NULL, Hora tinyint(3) unsigned default NULL, Parametro1 "
        "integer(11) unsigned default 0, Parametro2 integer(11) unsigned default 0, NombreFormula "
        "varchar(50) default '', Tipo int(11) default NULL, Prioridad tinyint(3) unsigned default 1");
    // Run strictly in this order. The MyISAM tables declare no foreign keys, so their order among
    // themselves does not matter. The two functions come last, after the tables they read exist.
    // configuracion, definicion_reglas, textos and UsuariosZEL skip kEstandar and kFin and declare
    // their own ID and engine. Each function body is sent as one statement, so no client-side
    // delimiter change is needed for its inner semicolons. F_INTERPRETE_A_MOSTRAR_DE_AUDIO returns
    // the audio's InterpreteAMostrar. Failing that, it joins the names of its role-1 artists with
    // " / " in Orden order, and falls back to "Sin interprete" when there are none.
    // F_GENERO_DE_AUDIO_POR_ROL collects the distinct genders of the audio's artists in the given
    // role. It returns "Ambos" if any artist is Ambos or if both Masculino and Femenino appear;
    // otherwise it returns the single gender present, or "Ninguno". For example, one Masculino and
    // one Femenino artist give "Ambos".
    const QStringList sentencias = {
        QStringLiteral("CREATE TABLE ProcesosBloqueados (") + kEstandar +
            QStringLiteral("ID_Usuario varchar(200) default NULL, Fecha datetime default NULL, IP "
                           "varchar(255) default NULL, MAC varchar(200) default NULL, Proceso "
                           "Varchar(100) default NULL, Cantidad int(11) default 1") +
            kFin,
        QStringLiteral("CREATE TABLE audio (") + kEstandar +
            QStringLiteral("id_disquera int(11) default NULL, Clave varchar(30) NOT NULL default '', "
                           "Titulo varchar(200) default NULL, InterpreteAMostrar varchar(200) default "
                           "NULL, genero ") +
            genero +
            QStringLiteral(", fecha_entrada date default NULL, ritmo tinyint(3) unsigned default 3, "
                           "EstadoAnimo tinyint(3) unsigned default 3, lastused DATETIME default NULL, "
                           "edad int(11) NOT NULL default 0, Idioma varchar(50) default NULL, Ranking "
                           "tinyint(4) default 3, Duracion double default NULL, Intro double default "
                           "NULL, Cue double default NULL, Info blob, Album varchar(100) default NULL, "
                           "Disquera varchar(100) default NULL, Year smallint(5) unsigned default "
                           "NULL, BPM char(3) default NULL, TabKestro varchar(20) default NULL, "
                           "TipoAudio smallint(5) unsigned default 0, texto TEXT default NULL, "
                           "Automatizacion BLOB, VigenciaInicio datetime default NULL, VigenciaFin "
                           "datetime default NULL") +
            banderas + QStringLiteral(", INDEX IDXClave(Clave), INDEX IDXTitulo(Titulo)") + kFin,
        QStringLiteral("CREATE TABLE AudioArchivos (") + kEstandar +
            QStringLiteral("ID_Audio int(11) NOT NULL, Archivo varchar(255) default NULL, Duracion "
                           "double default NULL, Intro double default NULL, Cue double default NULL, "
                           "Wave longblob, PuntoPisadaDefault double default -1, FadeTimeMS double "
                           "default NULL, PisadaVolAudioPrincipal int(11) default 100, INDEX "
                           "IDXID_Audio(ID_Audio)") +
            kFin,
        QStringLiteral("CREATE TABLE AudioArtistas (") + kEstandar +
            QStringLiteral("ID_Audio int(11) NOT NULL, ID_Artista int(11) NOT NULL, ID_RolArtista "
                           "int(11) NOT NULL, Orden int(11), UsarParaSeparacion tinyint(1) default 1, "
                           "INDEX IDXID_Audio(ID_Audio), INDEX IDXID_Artista(ID_Artista), INDEX "
                           "IDXID_RolArtista(ID_RolArtista)") +
            kFin,
        QStringLiteral("CREATE TABLE AudioCategorias (") + kEstandar +
            QStringLiteral("ID_Audio int(11) NOT NULL, ID_Categoria int(11) NOT NULL, "
                           "CambiarCategoria tinyint(1) unsigned default 0, CambiarCategoriaFecha date "
                           "default NULL, CambiarCategoriaID_Categoria int(11) default NULL, Fecha Date "
                           "default NULL, INDEX IDXID_Audio(ID_Audio), INDEX "
                           "IDXID_Categoria(ID_Categoria)") +
            kFin,
        QStringLiteral("CREATE TABLE CodigosSonoros (") + kEstandar +
            QStringLiteral("Nombre varchar(50) default NULL, Color int(11) default 16777215") + kFin,
        QStringLiteral("CREATE TABLE AudioCodigosSonoros (") + kEstandar +
            QStringLiteral("ID_Audio int(11) NOT NULL, ID_CodigoSonoro int(11) NOT NULL, INDEX "
                           "IDXID_Audio(ID_Audio), INDEX IDXID_CodigoSonoro(ID_CodigoSonoro)") +
            kFin,
        QStringLiteral("CREATE TABLE ProgramacionesPorAudio (") + kEstandar +
            QStringLiteral("ID_Audio int(11) default NULL, Fecha date default NULL, NumProgramaciones "
                           "int(11) NOT NULL default 0, INDEX IDXID_Audio(ID_Audio), INDEX "
                           "IDXFecha(Fecha)") +
            kFin,
        QStringLiteral("CREATE TABLE Paquetes (") + kEstandar +
            QStringLiteral("ID_Categoria int(11) default NULL, Nombre varchar(50) default NULL, "
                           "lastused DATETIME NULL default NULL, Edad int(11) NOT NULL default 0, "
                           "INDEX IDXID_Categoria(ID_Categoria)") +
            kFin,
        QStringLiteral("CREATE TABLE PaquetesAudio (") + kEstandar +
            QStringLiteral("ID_Paquete int(11) default NULL, ID_Audio int(11) default NULL, INDEX "
                           "IDXID_Paquete(ID_Paquete), INDEX IDXID_Audio(ID_Audio)") +
            kFin,
        QStringLiteral("CREATE TABLE asignacion (") + kEstandar +
            QStringLiteral("Dia tinyint(3) unsigned default NULL, ") + asignacion + kFin,
        QStringLiteral("CREATE TABLE AsignacionesAnuales (") + kEstandar +
            QStringLiteral("Mes int(11) default NULL, Dia int(11) default NULL, ") + asignacion + kFin,
        QStringLiteral("CREATE TABLE AsignacionesEspeciales (") + kEstandar +
            QStringLiteral("Fecha Date default NULL, ") + asignacion + kFin,
        QStringLiteral("CREATE TABLE categorias (") + kEstandar +
            QStringLiteral("prefijo varchar(10) default '', descripcion varchar(50) default NULL, "
                           "AutoBarajar tinyint(4) default 3, Prioridad tinyint(3) unsigned default 1, "
                           "TiempoSeparacionArtista TIME default '00:00:00', "
                           "UsarTiempoSeparacionArtista tinyint(1) default 0, EsVestidura tinyint(1) "
                           "default 0, AgruparInterpretes tinyint(1) default 0, ColorCategoria int(11) "
                           "default 16777215, DuracionPromedio TIME default 0") +
            kFin,
        QStringLiteral("CREATE TABLE configuracion (ID int(10) NOT NULL auto_increment, "
                       "TiempoSeparacionArtista TIME default '01:30:00', PRIMARY KEY (ID)) "
                       "ENGINE=MyISAM"),
        QStringLiteral("CREATE TABLE definicion_reglas (ID int(11) NOT NULL auto_increment, id_regla "
                       "int(11) NOT NULL default 0, tipo tinyint(5) unsigned NOT NULL default 0, "
                       "CampoParametro1 varchar(50) default NULL, Parametro1 varchar(200) NOT NULL "
                       "default 0, CampoParametro2 varchar(50) default NULL, Parametro2 varchar(200) "
                       "NOT NULL default 0, CampoParametro3 varchar(50) default NULL, Parametro3 TIME "
                       "NOT NULL default '00:00:00', quebrantable tinyint(1) unsigned NOT NULL default "
                       "0, texto varchar(100) default NULL, PRIMARY KEY (ID), INDEX "
                       "IDXid_regla(id_regla)) ENGINE=MyISAM"),
        QStringLiteral("CREATE TABLE RolesArtistas (") + kEstandar +
            QStringLiteral("Nombre varchar(50) default NULL, EsDeSistema tinyint(1) default 0") + kFin,
        QStringLiteral("CREATE TABLE Artistas (") + kEstandar +
            QStringLiteral("nombre varchar(200) default NULL, genero ") + genero +
            QStringLiteral(", TiempoSeparacionArtista TIME default '00:00:00', "
                           "UsarTiempoSeparacionArtista tinyint(1) default 0, LastUsed DATETIME NULL "
                           "default NULL, Edad int(11) NOT NULL default 0, UNIQUE KEY nombre (nombre)") +
            kFin,
        QStringLiteral("CREATE TABLE Formulas (") + kEstandar +
            QStringLiteral("nombre varchar(50) default NULL, id_regla int(11) default NULL, QryGlobal "
                           "varchar(255) default NULL, EventoGlobal varchar(255) default NULL") +
            kFin,
        QStringLiteral("CREATE TABLE Eventos_Formula (") + kEstandar +
            QStringLiteral("id_formula int(11) default NULL, id_categoria int(11) default NULL, "
                           "qryEvento TEXT, evento varchar(2000) default NULL, tabla varchar(20) default "
                           "NULL, pos int(11) default NULL, Separacion tinyint(1) default 1, Duracion "
                           "TIME default 0, Titulo varchar(200) default NULL, Interpretes TEXT default "
                           "NULL, EsPisador tinyint(1) default 0, Ligado int(11) default 0, INDEX "
                           "IDXid_formula(id_formula)") +
            kFin,
        QStringLiteral("CREATE TABLE programaciones (") + kEstandar +
            QStringLiteral("id_cancion int(11) default NULL, id_categoria int(11) default NULL, "
                           "ID_EventoFormula INT(11) NULL DEFAULT NULL, ID_Regla INT(11) NULL DEFAULT "
                           "NULL, fecha date default NULL, Clave varchar(30) NOT NULL default '', "
                           "posicion int(11) default NULL, hora tinyint(3) unsigned default NULL, tabla "
                           "varchar(20) default NULL, comando TEXT default NULL, textocomando "
                           "varchar(2000) default NULL, Titulo varchar(200) default NULL, Interpretes "
                           "TEXT default NULL, Autor varchar(200) default NULL, Duracion TIME default "
                           "NULL, ritmo tinyint(3) unsigned default NULL, genero ") +
            genero +
            QStringLiteral(", GUID varchar(50) DEFAULT NULL, FechaHoraTransmitido datetime default "
                           "NULL, EsVestidura tinyint(1) unsigned default 0, LastUsedAnterior DATETIME "
                           "NULL default NULL, EdadAnterior int(11) NOT NULL default 0, "
                           "OrdenProgramacion int(11) NOT NULL default 0, AlAire TIME default "
                           "'00:00:00', Ligado int(11) default 0, RazonNoProg TEXT NULL, "
                           "FechaModificacion DATETIME default NULL, FechaProgramacion DATETIME default "
                           "NULL, FechaAutomatizacion DATETIME default NULL, PuntoPisada double default "
                           "-1, Archivos integer(11) default 1, EsPisador tinyint(1) default 0, Cue "
                           "double default NULL, FadeOnCue tinyint(1) default 1, FadeTimeMS double "
                           "default NULL, PisadaVolAudioPrincipal int(11) default 100, PisadorHuerfano "
                           "tinyint(1) default 0, INDEX IDXid_cancion(id_cancion), INDEX "
                           "IDXfecha(fecha)") +
            kFin,
        QStringLiteral("CREATE TABLE reglas (") + kEstandar +
            QStringLiteral("descripcion varchar(50) default NULL") + kFin,
        QStringLiteral("CREATE TABLE textos (ID int(11) NOT NULL auto_increment, texto varchar(30) "
                       "default NULL, Duracion double default 0, PRIMARY KEY (ID)) ENGINE=MyISAM"),
        QStringLiteral("CREATE TABLE UsuariosZEL (ID int(11) NOT NULL auto_increment, Nombre "
                       "varchar(100) default NULL, Login varchar(20) default NULL, Password varchar(32) "
                       "default NULL, PRIMARY KEY (ID)) ENGINE=MyISAM"),
        QStringLiteral(
            "CREATE FUNCTION F_INTERPRETE_A_MOSTRAR_DE_AUDIO(AIDAudio INT) RETURNS Varchar(200) READS SQL "
            "DATA BEGIN DECLARE lResult Varchar(200); SELECT IFNULL(a.InterpreteAMostrar, "
            "GROUP_CONCAT(DISTINCT i.NOMBRE ORDER BY ai.Orden SEPARATOR \" / \")) INTO lResult FROM "
            "Audio a LEFT JOIN AudioArtistas ai ON ai.ID_Audio = a.ID LEFT JOIN Artistas i ON i.ID = "
            "ai.ID_Artista WHERE a.ID = AIDAudio AND ai.ID_RolArtista = 1; IF lResult IS NULL THEN SET "
            "lResult = \"Sin interprete\"; END IF; RETURN lResult; END"),
        QStringLiteral(
            "CREATE FUNCTION F_GENERO_DE_AUDIO_POR_ROL(AIDAudio INT, AIDRol INT) RETURNS Varchar(255) "
            "READS SQL DATA BEGIN DECLARE lResult Varchar(255); DECLARE lGeneros Varchar(255); SELECT "
            "GROUP_CONCAT(DISTINCT i.Genero) INTO lGeneros FROM AudioArtistas ai INNER JOIN Artistas i "
            "ON i.ID = ai.ID_Artista WHERE ai.ID_Audio = AIDAudio AND ai.ID_RolArtista = AIDRol GROUP "
            "BY id_audio; IF lGeneros IS NULL THEN SET lResult = \"Ninguno\"; ELSEIF "
            "FIND_IN_SET(\"Ambos\",lGeneros) > 0 THEN SET lResult = \"Ambos\"; ELSEIF "
            "(FIND_IN_SET(\"Masculino\",lGeneros) > 0) AND (FIND_IN_SET(\"Femenino\",lGeneros) > 0) "
            "THEN SET lResult = \"Ambos\"; ELSEIF (FIND_IN_SET(\"Masculino\",lGeneros) > 0) THEN SET "
            "lResult = \"Masculino\"; ELSEIF (FIND_IN_SET(\"Femenino\",lGeneros) > 0) THEN SET "
            "lResult = \"Femenino\"; ELSE SET lResult = \"Ninguno\"; END IF; RETURN lResult; END"),
    };
    // Stops at the first failing statement. Later statements are never tried, and earlier ones are
    // not undone.
    for (const QString& s : sentencias) {
        // A fresh query is bound to the given connection for each statement, so no state from the
        // previous statement carries over.
        QSqlQuery q(db);
        // The raised message is the driver's error text, then a blank line, then the complete
        // failing statement, so the caller can see which table or function could not be created.
        if (!q.exec(s))
            throw EDatabaseError(q.lastError().text() + QStringLiteral("\n\n") + s);
    }
}
