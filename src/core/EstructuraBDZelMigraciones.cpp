// One-time migrations that bring databases of older versions to the present schema.
#include "EstructuraBDZelComun.h"

#include "EstructuraBDZel.h"
#include "TsmDBUtils.h"
#include "TsmDBUtilsActividad.h"
#include "tsmContextoTrabajo.h"
#include "tsmExcepciones.h"
#include "tsmRegistro.h"
#include "tsmUtils.h"

#include <QDate>
#include <QRegularExpression>

#include <array>
#include <functional>

namespace {

// Every action of both types is passed to EjecutarAccionUnica with this table name, under which
// the actions done in the database are recorded.
const QString kTablaAcciones = QStringLiteral("AccionesUnicas");

// The Tipo of an action. With its ID it names one action, so the same ID can be used once in each
// type: ID 1 is both ActualizarCamposFecha (type 0) and QuitarAudioConcentrado (type 1).
enum TTipoAccion { taAntes = 0, taDespues = 1 };

// The observer and the Tipo and ID it is told. Accion sets the two numbers just before each action
// body runs and never clears them, so they keep those of the last action begun, and stay -1 until
// the first one.
TObservadorPasosAccion gObservadorPasos;
int gTipoEnCurso = -1;
int gAccionEnCurso = -1;

// A step of the action in course is done: the observer sees it.
void PasoHecho(TZConnection& c, const QString& paso)
{
    // With no observer set, a step is simply not reported. What the observer throws leaves through
    // the action body, and Accion turns it into its naming exception like any other failure.
    if (gObservadorPasos)
        gObservadorPasos(c, gTipoEnCurso, gAccionEnCurso, paso);
}

// The observer is called only after EjecutarSQL has returned, so each statement it sees has
// already been run on the server.
void Ejecutar(TZConnection& c, const QString& sql)
{
    EjecutarSQL(&c, sql);
    PasoHecho(c, sql);
}

// Looks only in the connection's own database, the broadcaster database that both AccionesUnicas
// functions connect to.
bool Existe(TZConnection& c, const QString& tabla)
{
    return ExisteTabla(&c, c.Database(), tabla);
}

// The table name is put into the statement as it is, and only the column name is quoted as SQL
// text; the result is true when SHOW COLUMNS returns a row.
bool TieneColumna(TZConnection& c, const QString& tabla, const QString& columna)
{
    return ExisteFilaSQL(&c, QStringLiteral("SHOW COLUMNS FROM ") + tabla +
                                 QStringLiteral(" LIKE ") + TextoSQL(columna));
}

// Average duration, in whole seconds, of the songs of non-imaging categories (0 without songs).
qint64 DuracionPromedioCanciones(TZConnection& c)
{
    // Only songs linked through AudioCategorias to a category with EsVestidura = 0 are counted,
    // and a song in two such categories is counted twice. IFNULL turns the NULL average of no rows
    // into 0. Example: durations of 180 and 240 seconds give 210.
    return ObtenerValorSQL(
               &c,
               QStringLiteral("SELECT IFNULL(ROUND(AVG(a.Duracion)),0) AS DurPromedio "
                              "FROM Audio a INNER JOIN AudioCategorias ac ON a.ID = ac.ID_Audio "
                              "INNER JOIN Categorias c ON c.ID = ac.ID_Categoria "
                              "WHERE c.EsVestidura = 0"))
        .toLongLong();
}

// A table an action fills is filled under a scratch name and put in place in one step at the end
// (RENAME TABLE), so that it exists whole or not at all: a run cut short leaves only the scratch
// table, which the next run drops and fills again.
const QString kSufijoLlenado = QStringLiteral("_llenando");

// Drops the scratch table a cut run left behind, creates it empty from the definition under the
// scratch name (with forzar set), reports it to the observer, and returns that name for the
// INSERTs. Example: AudioArtistas is filled as AudioArtistas_llenando.
QString IniciarLlenado(TDialogos& dialogos, TZConnection& c,
                       TDefinicionBD (*definir)(const QString& tabla), const QString& tabla)
{
    const QString llenando = tabla + kSufijoLlenado;
    Ejecutar(c, QStringLiteral("DROP TABLE IF EXISTS ") + llenando);
    RevisarDefinicion(dialogos, definir(llenando), c.HostName(), c.Database(), true);
    PasoHecho(c, QStringLiteral("Crear ") + llenando);
    return llenando;
}

// Its callers reach this point only after they have seen that the real table does not exist, so
// the rename does not meet a table that is already there.
void TerminarLlenado(TZConnection& c, const QString& tabla)
{
    Ejecutar(c, QStringLiteral("RENAME TABLE ") + tabla + kSufijoLlenado + QStringLiteral(" TO ") +
                    tabla);
}

// Runs one action once per database (or per user with `registro`); a failure names the action.
using TAccion = std::function<void(TZConnection&, QString&, QString&)>;

// `progreso`: the progress level the action advances, nullptr for none.
void Accion(TZConnection& c, TTipoAccion tipo, int id, const QString& descripcion,
            const TAccion& proc, const TNivelTrabajo* progreso, bool registro = false)
{
    QString resultado;
    try {
        // The lambda is the body EjecutarAccionUnica is given. It works on the connection that
        // EjecutarAccionUnica hands it, and `res` and `salida` are passed through to the action
        // unchanged.
        EjecutarAccionUnica(&c, tipo, id, registro, kTablaAcciones, progreso, descripcion,
                            resultado, [&](TZConnection* con, QString& res, QString& salida) {
                                // Set before the body runs, so every step the body reports reaches
                                // the observer with this action's Tipo and ID.
                                gTipoEnCurso = tipo;
                                gAccionEnCurso = id;
                                // Cleared first, so that only what this body writes is returned as
                                // its output; EliminarEtiquetasLigar is the only body here that
                                // writes to it.
                                salida.clear();
                                // An action carries the rows of an older schema into the
                                // program's tables: nothing in it is typed now, and it converts
                                // what a column cannot hold as the synchronisation of the tables
                                // (ALTER TABLE on the same session) does, rather than leave the
                                // broadcaster unable to open.
                                const TEscrituraLaxa laxa(con);
                                proc(*con, res, salida);
                            });
    } catch (const std::exception& e) {
        // Any failure is thrown again as one message that names the description, Tipo, ID and
        // database: the action itself, the observer, or the bookkeeping. Because it leaves
        // AccionesUnicasAntes or AccionesUnicasDespues, the actions listed after it do not run.
        throw Exception(
            QStringLiteral("No fue posible realizar la acción única \"%1\" (Tipo %2, ID %3) "
                           "en la base de datos %4: %5")
                .arg(descripcion)
                .arg(int(tipo))
                .arg(id)
                .arg(c.Database(), MensajeDeExcepcion(e)));
    }
}

// ---- Type 0: before the tables are synchronised -----------------------------------------------

void RenombrarInterpretesAArtistas(TZConnection& c, QString&, QString&)
{
    // Each rename happens only while the old table is still there, so on a database renamed
    // earlier these two steps do nothing.
    if (Existe(c, QStringLiteral("interpretes")))
        Ejecutar(c, QStringLiteral("ALTER TABLE interpretes RENAME Artistas"));
    if (Existe(c, QStringLiteral("audiointerpretes")))
        Ejecutar(c, QStringLiteral("ALTER TABLE audiointerpretes RENAME AudioArtistas"));
    // What is left is read from the tables as they are: a run cut after the rename still renames
    // the column, and the old triggers go wherever they still are.
    if (Existe(c, QStringLiteral("AudioArtistas")) &&
        TieneColumna(c, QStringLiteral("AudioArtistas"), QStringLiteral("id_interprete")))
        Ejecutar(c, QStringLiteral("ALTER TABLE AudioArtistas CHANGE COLUMN id_interprete "
                                   "ID_Artista int(11) NOT NULL"));
    // IF EXISTS lets these statements succeed whether or not the old triggers remain.
    for (const char* s : {"DROP TRIGGER IF EXISTS T_AUDIOINTERPRETES_AFTER_DELETE",
                          "DROP TRIGGER IF EXISTS T_AUDIOINTERPRETES_AFTER_INSERT",
                          "DROP TRIGGER IF EXISTS T_AUDIOINTERPRETES_AFTER_UPDATE"})
        Ejecutar(c, QLatin1String(s));
    // Stored event conditions named the old column and follow its rename. MySQL's REPLACE matches
    // case-sensitively, so only the exact spelling ID_Interprete is changed.
    if (Existe(c, QStringLiteral("Eventos_formula")))
        Ejecutar(c, QStringLiteral("UPDATE Eventos_formula SET QryEvento = "
                                   "REPLACE(QryEvento,\"ID_Interprete\",\"ID_Artista\")"));
}

void ActualizarCamposFecha(TZConnection& c, QString&, QString&)
{
    // Each entry is a table, a column and the target type handed to ConvertirCampoFechaDouble. The
    // whole list is processed on each run, and every conversion is reported as a step.
    const QList<std::array<QString, 3>> campos{
        {QStringLiteral("audio"), QStringLiteral("lastused"), QStringLiteral("DATETIME")},
        {QStringLiteral("audio"), QStringLiteral("lastplay"), QStringLiteral("DATETIME")},
        {QStringLiteral("eventos_formula"), QStringLiteral("Duracion"), QStringLiteral("TIME")},
        {QStringLiteral("Programaciones"), QStringLiteral("Duracion"), QStringLiteral("TIME")}};
    for (const auto& [tabla, campo, tipo] : campos) {
        ConvertirCampoFechaDouble(&c, tabla, campo, tipo);
        PasoHecho(c, tabla + QLatin1Char('.') + campo + QStringLiteral(" a ") + tipo);
    }
}

void LlenarAudioArtistas(TDialogos& dialogos, TZConnection& c, QString&, QString&)
{
    // AudioArtistas appears only whole (or renamed from the old link table).
    if (Existe(c, QStringLiteral("AudioArtistas")) || !Existe(c, QStringLiteral("Audio")))
        return;
    const QString tabla =
        IniciarLlenado(dialogos, c, DefinirTablaAudioArtistas, QStringLiteral("AudioArtistas"));
    // One counter numbers every link inserted by this action. All rows from ID_Interprete get
    // Orden 1 and all rows from ID_Interprete2 get 2; after that, each role link gets the next
    // number, 3, 4 and so on, one per inserted row.
    int orden = 1;
    const QString insertar =
        QStringLiteral("INSERT INTO ") + tabla +
        QStringLiteral("(ID_Audio, ID_Artista, ID_RolArtista, UsarParaSeparacion, Orden) ");
    // Links from the two interpreter columns get role 1 and UsarParaSeparacion 1; the role links
    // inserted below get 0.
    for (const char* col : {"ID_Interprete", "ID_Interprete2"})
        Ejecutar(c, insertar +
                        QStringLiteral("SELECT ID, %1, 1, 1, %2 FROM Audio WHERE NOT %1 IS NULL")
                            .arg(QLatin1String(col))
                            .arg(orden++));

    // An old text column of audio and the role ID that its names receive.
    struct TRol
    {
        QString columna;
        int rol;
    };
    QList<TRol> roles;
    // Only the role columns that the old audio table still has are read. With neither column
    // present, no artist is looked up and no role link is inserted.
    for (const TRol& r : {TRol{QStringLiteral("autor"), 2}, TRol{QStringLiteral("director"), 4}})
        if (TieneColumna(c, QStringLiteral("audio"), r.columna))
            roles << r;
    if (!roles.isEmpty()) {
        QStringList columnas, condiciones;
        for (const TRol& r : roles) {
            columnas << r.columna;
            condiciones
                << QStringLiteral("((NOT %1 IS NULL) AND (TRIM(%1) <> \"\"))").arg(r.columna);
        }
        // Selects rows where at least one role column holds non-blank text. The check inside the
        // loop skips the other, blank column of such a row.
        for (auto f =
                 AbrirQry(&c, QStringLiteral("SELECT ID, ") + columnas.join(QStringLiteral(", ")) +
                                  QStringLiteral(" FROM AUDIO WHERE ") +
                                  condiciones.join(QStringLiteral(" OR ")));
             !f->Eof(); f->Next()) {
            for (const TRol& r : roles) {
                const QString nombre = f->FieldByName(r.columna).AsVariant().toString();
                if (nombre.trimmed().isEmpty())
                    continue;
                // An artist a cut run added is found again by its name.
                const int artista = IDDeArtista(nombre, &c);
                PasoHecho(c, QStringLiteral("Artista ") + nombre);
                Ejecutar(c, insertar + QStringLiteral("VALUES( %1, %2, %3, 0, %4 )")
                                           .arg(f->Value(0).toInt())
                                           .arg(artista)
                                           .arg(r.rol)
                                           .arg(orden++));
            }
        }
    }
    // The links become visible under their real name only at this point, once all of them are
    // inserted.
    TerminarLlenado(c, QStringLiteral("AudioArtistas"));
}

void LlenarAudioCategorias(TDialogos& dialogos, TZConnection& c, QString&, QString&)
{
    // AudioCategorias appears only whole; "Sin categoría", once cleared, is not found again.
    if (Existe(c, QStringLiteral("AudioCategorias")) || !Existe(c, QStringLiteral("Audio")))
        return;
    const QString tabla =
        IniciarLlenado(dialogos, c, DefinirTablaAudioCategorias, QStringLiteral("AudioCategorias"));
    // An invalid value means no category has that description; -1 is then used, so the statements
    // that follow touch only rows holding -1.
    const QVariant v = ObtenerValorSQL(
        &c, QStringLiteral("SELECT ID FROM Categorias WHERE Descripcion = \"Sin categoría\""));
    const QString sin = QString::number(v.isValid() ? v.toInt() : -1);
    // The placeholder category is cleared from both category columns before the copy, so songs in
    // it get no link, and then the category row itself is deleted.
    Ejecutar(c, QStringLiteral("UPDATE audio SET ID_Categoria = NULL WHERE ID_Categoria = ") + sin);
    Ejecutar(c,
             QStringLiteral("UPDATE audio SET ID_Categoria2 = NULL WHERE ID_Categoria2 = ") + sin);
    Ejecutar(c, QStringLiteral("DELETE FROM Categorias WHERE ID = ") + sin);
    const QString insertar =
        QStringLiteral("INSERT INTO ") + tabla + QStringLiteral("(ID_Audio, ID_Categoria, Fecha) ");
    // Each category column becomes a separate link carrying that column's date, so a song with
    // both categories gets two rows.
    Ejecutar(c, insertar + QStringLiteral("SELECT ID, ID_Categoria, Fecha_Categoria1 FROM Audio "
                                          "WHERE NOT ID_Categoria IS NULL"));
    Ejecutar(c, insertar + QStringLiteral("SELECT ID, ID_Categoria2, Fecha_Categoria2 FROM Audio "
                                          "WHERE NOT ID_Categoria2 IS NULL"));
    TerminarLlenado(c, QStringLiteral("AudioCategorias"));
}

// Does nothing without the old count column SeparacionInterprete or without Audio. Example: a
// separation of 3 songs with an average song of 200 seconds gives 3 × 200 = 600 seconds, stored as
// 00:10:00.
void InicializarSeparacionCategorias(TZConnection& c, QString&, QString&)
{
    if (!Existe(c, QStringLiteral("Audio")) ||
        !TieneColumna(c, QStringLiteral("categorias"), QStringLiteral("SeparacionInterprete")))
        return;
    // The time column is added with default 00:00:00 only when the database does not have it yet.
    if (!TieneColumna(c, QStringLiteral("categorias"), QStringLiteral("TiempoSeparacionArtista")))
        Ejecutar(c, QStringLiteral("ALTER TABLE Categorias ADD COLUMN TiempoSeparacionArtista TIME "
                                   "DEFAULT \"00:00:00\""));
    // n songs of separation become n average song durations.
    Ejecutar(c, QStringLiteral("UPDATE Categorias SET TiempoSeparacionArtista = "
                               "SEC_TO_TIME(IFNULL(SeparacionInterprete,0) * TIME_TO_SEC('%1'))")
                    .arg(TiempoSQLDeSegundos(DuracionPromedioCanciones(c))));
}

void ConvertirParametroAsignaciones(TZConnection& c, QString&, QString&)
{
    for (const QString& t :
         {QStringLiteral("Asignacion"), QStringLiteral("AsignacionesEspeciales")}) {
        // Without Parametro the table is converted already: its Parametro2 is the renamed
        // column, which a run cut after the rename must not drop.
        if (!Existe(c, t) || !TieneColumna(c, t, QStringLiteral("Parametro")))
            continue;
        // When Parametro is still present, any Parametro2 next to it belongs to the old schema and
        // is dropped, so that the rename can take its name.
        if (TieneColumna(c, t, QStringLiteral("Parametro2")))
            Ejecutar(c, QStringLiteral("ALTER TABLE `%1` DROP COLUMN `Parametro2`;").arg(t));
        Ejecutar(c, QStringLiteral("ALTER TABLE `%1` CHANGE COLUMN `Parametro` `Parametro2` "
                                   "integer(11) unsigned default 0;")
                        .arg(t));
    }
}

void PasarGeneroAArtistas(TZConnection& c, QString&, QString&)
{
    if (!Existe(c, QStringLiteral("Artistas")))
        return;
    // genero is added as a SET column whose members come from ListaDeGeneros().
    if (!TieneColumna(c, QStringLiteral("Artistas"), QStringLiteral("genero")))
        Ejecutar(c, QStringLiteral("ALTER TABLE Artistas ADD COLUMN genero set(%1) default NULL")
                        .arg(ListaDeGeneros()));
    // Without a genero column on audio there is nothing to carry over to the artists.
    if (!TieneColumna(c, QStringLiteral("Audio"), QStringLiteral("genero")))
        return;
    // The gender found most often among each artist's songs.
    Ejecutar(
        c,
        QStringLiteral(
            "UPDATE Artistas i INNER JOIN( SELECT b.* FROM (SELECT id_interprete, interprete, "
            "Genero, "
            "COUNT(*) AS cantidad FROM audio GROUP BY ID_interprete, genero ) b INNER JOIN( SELECT "
            "id_interprete, interprete, MAX(cantidad) as cantidad FROM ( SELECT id_interprete, "
            "interprete, Genero, COUNT(*) AS cantidad FROM audio GROUP BY id_interprete, genero ) "
            "a "
            "GROUP BY interprete ) c ON b.ID_interprete = c.id_interprete AND b.Cantidad = "
            "c.Cantidad ) "
            "d ON i.ID = d.ID_Interprete SET i.genero = d.genero WHERE (i.genero IS NULL) AND (NOT "
            "d.genero IS NULL)"));
}

// Cuts every Clave to its first kLargoClave (30) characters. LEFT leaves shorter keys as they are
// and keeps NULL as NULL.
void TruncarClavesProgramaciones(TZConnection& c, QString&, QString&)
{
    if (Existe(c, QStringLiteral("Programaciones")))
        Ejecutar(
            c, QStringLiteral("UPDATE Programaciones SET Clave = LEFT(Clave,%1)").arg(kLargoClave));
}

// The server names utf8_general_ci utf8mb3_general_ci; both are the collation wanted.
const QString kCollationesCorrectas =
    QStringLiteral("(\"utf8_general_ci\",\"utf8mb3_general_ci\")");

// Makes two passes. The first changes the default collation of every table of this database whose
// collation is not one of the two accepted names. The second redeclares each column whose
// collation is not accepted with its own type and nullability, so the column takes the table's
// default. Columns that are not text have a NULL collation, and NOT IN leaves them out.
void CorregirCollations(TZConnection& c, QString&, QString&)
{
    const QString bd = c.Database();
    for (auto t = AbrirQry(
             &c, QStringLiteral("SELECT t.TABLE_SCHEMA, t.TABLE_NAME, t.TABLE_COLLATION FROM "
                                "information_schema.`TABLES` t WHERE t.TABLE_SCHEMA = %1 AND "
                                "t.TABLE_COLLATION NOT IN %2")
                     .arg(TextoSQL(bd), kCollationesCorrectas));
         !t->Eof(); t->Next())
        Ejecutar(c, QStringLiteral("ALTER TABLE `%1`.`%2`\r\n\tCOLLATE=\"utf8_general_ci\";")
                        .arg(t->Value(0).toString(), t->Value(1).toString()));
    for (auto t = AbrirQry(&c, QStringLiteral("SHOW Tables FROM `%1`").arg(bd)); !t->Eof();
         t->Next()) {
        const QString tabla = t->Value(0).toString();
        for (auto col = AbrirQry(
                 &c, QStringLiteral("SHOW FULL COLUMNS FROM `%1` WHERE COLLATION NOT IN %2")
                         .arg(tabla, kCollationesCorrectas));
             !col->Eof(); col->Next()) {
            const QString nombre = col->FieldByName(QStringLiteral("Field")).AsVariant().toString();
            Ejecutar(c, QStringLiteral("ALTER TABLE `%1`\tCHANGE COLUMN `%2` `%2` %3 %4")
                            .arg(tabla, nombre,
                                 col->FieldByName(QStringLiteral("Type")).AsVariant().toString(),
                                 col->FieldByName(QStringLiteral("Null")).AsVariant().toString() ==
                                         QStringLiteral("YES")
                                     ? QStringLiteral("NULL")
                                     : QStringLiteral("NOT NULL")));
        }
    }
}

// Cuts every texto to its first kLargoTexto (30) characters.
void TruncarTextos(TZConnection& c, QString&, QString&)
{
    if (Existe(c, QStringLiteral("textos")))
        Ejecutar(c, QStringLiteral("UPDATE textos SET texto = left(texto,%1)").arg(kLargoTexto));
}

// Creates AudioArchivos ahead of the synchronisation, because action 13, which runs right after
// this one, inserts into it.
void CrearTablaAudioArchivos(TDialogos& dialogos, TZConnection& c, QString&, QString&)
{
    RevisarDefinicionDe(dialogos, DefinirTablaAudioArchivos, c.HostName(), c.Database(), true);
    PasoHecho(c, QStringLiteral("Crear AudioArchivos"));
}

void AsignarArchivosDeAudio(TZConnection& c, QString&, QString&)
{
    // Only the files not copied yet: a run cut after the copy adds none twice.
    if (Existe(c, QStringLiteral("Audio")))
        Ejecutar(c, QStringLiteral(
                        "INSERT INTO AudioArchivos (ID_Audio, Archivo, Duracion, Intro, Cue, Wave) "
                        "SELECT a.ID, a.Archivo, a.Duracion, a.Intro, a.Cue, a.Wave FROM Audio a "
                        "WHERE NOT a.Archivo IS NULL AND NOT EXISTS (SELECT aa.ID FROM "
                        "AudioArchivos aa WHERE aa.ID_Audio = a.ID AND aa.Archivo = a.Archivo)"));
}

// ---- Type 1: after the tables are synchronised ------------------------------------------------

void QuitarAudioConcentrado(TZConnection& c, QString&, QString&)
{
    // Pairs of table and column holding stored conditions. Each is rewritten by
    // ConvertirCondicionAntigua, and only rows whose text changes get an UPDATE.
    const QList<QPair<QString, QString>> columnas{
        {QStringLiteral("Formulas"), QStringLiteral("QryGlobal")},
        {QStringLiteral("eventos_formula"), QStringLiteral("QRYEVENTO")},
        {QStringLiteral("programaciones"), QStringLiteral("comando")}};
    for (const auto& [tabla, columna] : columnas) {
        auto f = AbrirQry(&c, QStringLiteral("SELECT ID, ") + columna + QStringLiteral(" FROM ") +
                                  tabla);
        // One progress level per table, advanced once per row read, including rows that are
        // skipped or left unchanged.
        const TContextoTrabajo contexto;
        const TNivelTrabajo progreso(contexto, f->RecordCount(),
                                     QStringLiteral("Actualizando ") + tabla, {}, false);
        for (; !f->Eof(); f->Next()) {
            progreso.Avanzar();
            // A NULL condition is left as it is.
            if (f->Value(1).isNull())
                continue;
            const QString antes = f->Value(1).toString();
            const QString despues = ConvertirCondicionAntigua(antes);
            if (despues != antes)
                Ejecutar(c, QStringLiteral("UPDATE %1 SET %2 = %3 WHERE ID = %4")
                                .arg(tabla, columna, TextoSQL(despues), f->Value(0).toString()));
        }
    }
}

void AutobarajarInteligente(TZConnection& c, QString&, QString&)
{
    // Every category gets Autobarajar 3, whatever value it held before.
    Ejecutar(c, QStringLiteral("update categorias set Autobarajar = ") + QString::number(3));
}

// Builds the SET clause that names a Tipo 1 row after its Parametro1 weekday (0 Monday to 6
// Sunday) and its Parametro2 hour padded to two digits. Example: Parametro1 2, Parametro2 7 and
// final " hrs." give "Igual que el miércoles anterior a las 07 hrs.". A Parametro1 outside 0 to 6
// makes the CASE NULL, and CONCAT then gives NULL.
QString NombreFormulaIgualQue(const QString& final)
{
    return QStringLiteral(
               "SET NombreFormula = CONCAT(\"Igual que el \",CASE Parametro1 WHEN 0 THEN \"lunes\" "
               "WHEN 1 THEN \"martes\" WHEN 2 THEN \"miércoles\" WHEN 3 THEN \"jueves\" WHEN 4 "
               "THEN "
               "\"viernes\" WHEN 5 THEN \"sábado\" WHEN 6 THEN \"domingo\" END,\" anterior a las "
               "\","
               "RIGHT(CONCAT(\"00\",Parametro2),2),\"") +
           final + QStringLiteral("\") WHERE Tipo = 1");
}

void ActualizarParametro1Asignacion(TZConnection& c, QString&, QString&)
{
    // Dia above 0 moves down by one and Dia 0 becomes 6; example: Dia 3 becomes 2. This runs
    // before the name is built, because the name reads Parametro1.
    Ejecutar(c, QStringLiteral(
                    "UPDATE Asignacion SET Parametro1 = IF(Dia > 0, Dia - 1, 6) WHERE Tipo = 1"));
    Ejecutar(c,
             QStringLiteral("UPDATE Asignacion ") + NombreFormulaIgualQue(QStringLiteral(" hrs.")));
    // The weekday of the date, Monday 0 to Sunday 6.
    Ejecutar(c, QStringLiteral("UPDATE AsignacionesEspeciales SET Parametro1 = "
                               "IFNULL(WEEKDAY(Fecha),0) WHERE Tipo = 1"));
    // The special assignments get the same name without the final period; the IFNULL above treats
    // a NULL Fecha as Monday (0).
    Ejecutar(c, QStringLiteral("UPDATE AsignacionesEspeciales ") +
                    NombreFormulaIgualQue(QStringLiteral(" hrs")));
}

void CrearRolesDeSistema(TZConnection& c, QString&, QString&)
{
    // The roles are given IDs 1 to 5 in list order, so Intérprete is 1 (kRolInterprete), Autor 2
    // and Director 4: the role numbers that LlenarAudioArtistas gave its autor and director links.
    const QStringList roles{QStringLiteral("Intérprete"), QStringLiteral("Autor"),
                            QStringLiteral("Compositor"), QStringLiteral("Director"),
                            QStringLiteral("Solista")};
    // A role a cut run inserted already is kept.
    for (int i = 0; i < roles.size(); ++i)
        if (!ExisteFilaSQL(&c, QStringLiteral("SELECT ID FROM RolesArtistas WHERE ID = ") +
                                   QString::number(i + 1)))
            Ejecutar(c, QStringLiteral(
                            "INSERT INTO RolesArtistas(ID,Nombre,EsDeSistema) VALUES(%1,\"%2\",1)")
                            .arg(i + 1)
                            .arg(roles[i]));
}

void ActualizarGeneroDeAudio(TZConnection& c, QString&, QString&)
{
    // Only songs without a genre are filled, from the stored function F_GENERO_DE_AUDIO_POR_ROL
    // with the interpreter role. The function has to exist already, so this action belongs after
    // the structure check has installed the functions.
    Ejecutar(c,
             QStringLiteral(
                 "UPDATE Audio SET Genero = F_GENERO_DE_AUDIO_POR_ROL(ID,%1) WHERE Genero IS NULL")
                 .arg(kRolInterprete));
}

void ActualizarDefinicionesDeReglas(TZConnection& c, QString&, QString&)
{
    // Used only by types 0 and 1, to turn a separation in songs into a time.
    const qint64 promedio = DuracionPromedioCanciones(c);
    const QString rol1 = QStringLiteral("Rol") + QString::number(kRolInterprete);
    // A converted line has an empty CampoParametro3; the column, new to an old database, starts
    // NULL. A run cut short converts only the lines it had not reached.
    for (auto f = AbrirQry(
             &c, QStringLiteral("SELECT * FROM Definicion_Reglas WHERE CampoParametro3 IS NULL"));
         !f->Eof(); f->Next()) {
        const int tipo = f->FieldByName(QStringLiteral("tipo")).AsVariant().toInt();
        const QString p1 = f->FieldByName(QStringLiteral("Parametro1")).AsVariant().toString();
        const QString p2 = f->FieldByName(QStringLiteral("Parametro2")).AsVariant().toString();
        // Parametro1 minus one, used by types 8 and 9; example: "3" gives "2".
        const QString menosUno = QString::number(p1.toInt() - 1);
        // A field name left empty with value -1 marks a parameter the new rule does not use.
        QString campo1, valor1 = QStringLiteral("-1"), campo2, valor2 = QStringLiteral("-1");
        qint64 segundos = 0; // -1 day, stored by the TIME column as its time of day
        int nuevo;
        switch (tipo) {
        case 0:
        case 1: {
            // A separation in songs becomes that many average songs.
            nuevo = tipo + 1;
            const qint64 antes = SegundosDeTiempoSQL(
                f->FieldByName(QStringLiteral("Parametro3")).AsVariant().toString());
            // A nonzero old Parametro3 time is kept. Otherwise the time is Parametro1 songs times
            // the average; example: 4 songs with an average of 210 seconds give 840 seconds,
            // 00:14:00.
            segundos = antes != 0 ? antes : p1.toLongLong() * promedio;
            break;
        }
        case 2:
            nuevo = 4;
            campo1 = rol1;
            valor1 = p1;
            break;
        case 3:
            nuevo = 4;
            campo1 = QStringLiteral("ID");
            valor1 = p1;
            break;
        case 4:
            nuevo = 4;
            campo1 = QStringLiteral("Genero");
            valor1 = TextoDeGenero(p1.toInt());
            break;
        case 5:
            nuevo = 4;
            campo1 = QStringLiteral("ritmo");
            valor1 = p1;
            break;
        case 6:
            nuevo = 3;
            campo1 = QStringLiteral("ritmo");
            valor1 = p1;
            campo2 = QStringLiteral("ritmo");
            valor2 = p2;
            break;
        case 7:
            nuevo = 3;
            campo1 = QStringLiteral("genero");
            valor1 = TextoDeGenero(p1.toInt());
            campo2 = QStringLiteral("genero");
            valor2 = TextoDeGenero(p2.toInt());
            break;
        case 8:
            nuevo = 5;
            campo1 = rol1;
            valor1 = menosUno;
            break;
        case 9:
            nuevo = 5;
            campo1 = QStringLiteral("titulo");
            valor1 = menosUno;
            break;
        default:
            // Rows of any other type are left exactly as they were, and their CampoParametro3
            // stays NULL.
            continue;
        }
        const QString texto =
            DescripcionDeRegla(&c, nuevo, campo1, valor1, campo2, valor2, QString(), int(segundos));
        // The condition on CampoParametro3 IS NULL is repeated in the UPDATE, so a row already
        // converted is never overwritten; setting CampoParametro3 to '' marks this row as
        // converted.
        Ejecutar(
            c, QStringLiteral("UPDATE Definicion_Reglas SET tipo = %1, CampoParametro1 = %2, "
                              "Parametro1 = %3, CampoParametro2 = %4, Parametro2 = %5, "
                              "CampoParametro3 = '', Parametro3 = %6, Texto = %7 WHERE ID = %8 AND "
                              "CampoParametro3 IS NULL")
                   .arg(nuevo)
                   .arg(TextoSQL(campo1), TextoSQL(valor1), TextoSQL(campo2), TextoSQL(valor2),
                        TextoSQL(TiempoSQLDeSegundos(segundos)),
                        // The description names the values; a long one is shown shortened.
                        TextoSQL(texto, LargoDeColumnaZel(QStringLiteral("definicion_reglas"),
                                                          QStringLiteral("texto"))),
                        f->FieldByName(QStringLiteral("ID")).AsVariant().toString()));
    }
}

void CalcularDuracionPromedioCategorias(TZConnection& c, QString&, QString&)
{
    // Each category's average duration is recomputed by ActualizarDuracionPromedioCategoria, and
    // each one is reported to the observer as a step.
    for (auto f = AbrirQry(&c, QStringLiteral("SELECT ID FROM Categorias")); !f->Eof(); f->Next()) {
        ActualizarDuracionPromedioCategoria(&c, f->Value(0).toInt());
        PasoHecho(c, QStringLiteral("Duración promedio de la categoría ") + f->Value(0).toString());
    }
}

void ActualizarEventosDeFormulas(TZConnection& c, QString&, QString&)
{
    // The LIKE only narrows the rows read; ExtraerCondicionDeCategoria decides whether a category
    // condition is really present.
    for (auto f = AbrirQry(&c, QStringLiteral("SELECT ID, ID_Categoria, QryEvento, Evento FROM "
                                              "eventos_formula WHERE QryEvento LIKE "
                                              "\"%ID_Categoria = %\""));
         !f->Eof(); f->Next()) {
        QString id, resto;
        if (!ExtraerCondicionDeCategoria(f->Value(2).toString(), id, resto))
            continue;
        bool numero = false;
        // Only a whole number is moved into ID_Categoria. Example: "(ID_Categoria = 4) AND Ritmo =
        // 2" sets ID_Categoria 4 and leaves "Ritmo = 2".
        id.trimmed().toInt(&numero);
        if (!numero) // a condition we cannot read stays as it was
            continue;
        // When the category was the whole condition, Evento and QryEvento are both set to NULL.
        const QString condicion = resto.isEmpty()
                                      ? QStringLiteral("Evento = NULL, QryEvento = NULL")
                                      : QStringLiteral("QryEvento = ") + TextoSQL(resto);
        Ejecutar(c, QStringLiteral("UPDATE eventos_formula SET ID_Categoria = %1, %2 WHERE ID = %3")
                        .arg(id.trimmed(), condicion, f->Value(0).toString()));
    }
    // Afterwards, every audio event that names the interpreter is rewritten against the artist
    // link alias ai with the interpreter role. Example: "ID_Interprete = 12" becomes
    // "ai.ID_RolArtista = 1 AND ai.ID_Artista = 12".
    Ejecutar(c, QStringLiteral(
                    "UPDATE eventos_formula SET qryEvento = REPLACE(QryEvento,\"ID_Interprete = \","
                    "\"ai.ID_RolArtista = %1 AND ai.ID_Artista = \") WHERE Tabla = \"audio\"")
                    .arg(kRolInterprete));
}

void DesactivarAgruparInterpretes(TZConnection& c, QString&, QString&)
{
    // Sets agruparinterpretes to 0 in every category.
    Ejecutar(c, QStringLiteral("UPDATE categorias SET agruparinterpretes = 0"));
}

void CalcularInterpreteAMostrar(TZConnection& c, QString&, QString&)
{
    // Every song is recomputed through the stored function, not only songs where the value is
    // empty.
    Ejecutar(c, QStringLiteral(
                    "UPDATE Audio SET InterpreteAMostrar = F_INTERPRETE_A_MOSTRAR_DE_AUDIO(ID)"));
}

void RedondearCueEIntro(TZConnection& c, QString&, QString&)
{
    // Cue and Intro are rounded to one decimal in every file row.
    Ejecutar(c,
             QStringLiteral("UPDATE AudioArchivos SET Cue = ROUND(cue,1), Intro = ROUND(intro,1)"));
}

void InterpretesDeProgramacionesViejas(TZConnection& c, QString&, QString&)
{
    // Only scheduled song rows that have no interpretes yet are filled, taking the value from the
    // song they point to.
    Ejecutar(
        c,
        QStringLiteral(
            "UPDATE programaciones SET interpretes = F_INTERPRETE_A_MOSTRAR_DE_AUDIO(id_cancion) "
            "WHERE interpretes IS NULL AND tabla = \"audio\""));
}

void TruncarTextosEnEventos(TZConnection& c, QString&, QString&)
{
    // Only text events longer than kLargoTexto (30) are cut.
    if (Existe(c, QStringLiteral("textos")))
        Ejecutar(c, QStringLiteral("UPDATE eventos_formula e SET e.evento = LEFT(e.evento,%1) "
                                   "WHERE tabla = \"textos\" AND LENGTH(e.evento) > %1")
                        .arg(kLargoTexto));
}

// <LIGAR> ... </LIGAR> command pairs become linked-block numbers. A block takes the number after
// the highest of the other rows of its formula or day, and its two commands go in one statement:
// a run cut short numbers the pairs left as an uncut run would.
void EliminarEtiquetasLigar(TZConnection& c, QString&, QString& salida)
{
    int bloques = 0;
    {
        // The first pass covers formula events: every opening tag, in formula and position order.
        const auto a = AbrirQry(
            &c, QStringLiteral("SELECT e.id, e.id_formula, e.pos FROM eventos_formula e WHERE "
                               "e.tabla = \"comandos\" "
                               "AND e.evento = \"<LIGAR>\" ORDER BY e.id_formula, e.pos"));
        for (; !a->Eof(); a->Next()) {
            const QString id = a->Value(0).toString();
            const QString formula = a->Value(1).toString();
            const QString pos = a->Value(2).toString();
            // The closing tag is the first </LIGAR> after the opening tag in the same formula. An
            // opening tag with none after it is deleted on its own.
            const auto cierre = AbrirQry(
                &c, QStringLiteral("SELECT id, pos FROM eventos_formula WHERE id_formula = %1 AND "
                                   "tabla = \"comandos\" "
                                   "AND evento = \"</LIGAR>\" AND pos > %2 ORDER BY pos LIMIT 1")
                        .arg(formula, pos));
            if (cierre->IsEmpty()) {
                Ejecutar(c, QStringLiteral("DELETE FROM eventos_formula WHERE ID = ") + id);
                continue;
            }
            // The range covers both tag rows and everything between them.
            const QString rango =
                QStringLiteral("Pos BETWEEN %1 AND %2").arg(pos, cierre->Value(1).toString());
            // The block gets the next number after the highest Ligado among the formula's rows
            // outside the range. Example: if the other rows hold 0 and 2, the block's rows get 3.
            const int numero =
                ObtenerValorSQL(&c, QStringLiteral("SELECT IFNULL(MAX(Ligado),0) FROM "
                                                   "eventos_formula WHERE ID_Formula = %1 AND "
                                                   "NOT (%2)")
                                        .arg(formula, rango))
                    .toInt();
            // The number is written first and the two tag rows are deleted afterwards, so that the
            // rows in the range are the ones that carry it.
            Ejecutar(c, QStringLiteral("UPDATE eventos_formula SET Ligado = %1 WHERE ID_Formula = "
                                       "%2 AND %3")
                            .arg(numero + 1)
                            .arg(formula, rango));
            ++bloques;
            Ejecutar(c, QStringLiteral("DELETE FROM eventos_formula WHERE ID IN (%1, %2)")
                            .arg(id, cierre->Value(0).toString()));
        }
    }
    {
        // Only schedules dated from one month before today onward are converted; earlier days keep
        // their tags.
        const QString desde =
            QDate::currentDate().addMonths(-1).toString(QStringLiteral("yyyy-MM-dd"));
        const auto a =
            AbrirQry(&c, QStringLiteral("SELECT p.id, p.Fecha, p.Hora, p.posicion FROM "
                                        "programaciones p WHERE p.tabla = \"comandos\" "
                                        "AND p.comando = \"<LIGAR>\" AND p.Fecha >= '%1' ORDER BY "
                                        "p.Fecha, p.Hora, p.posicion")
                             .arg(desde));
        for (; !a->Eof(); a->Next()) {
            const QString id = a->Value(0).toString();
            // The date is written as a quoted SQL literal, because it is inserted into several
            // statements.
            const QString fecha = QLatin1Char('\'') +
                                  a->Value(1).toDate().toString(QStringLiteral("yyyy-MM-dd")) +
                                  QLatin1Char('\'');
            const QString hora = a->Value(2).toString();
            const QString pos = a->Value(3).toString();
            // The closing tag is looked for only within the same day and hour, and an unmatched
            // opening tag is deleted on its own.
            const auto cierre = AbrirQry(
                &c,
                QStringLiteral(
                    "SELECT id, posicion FROM programaciones WHERE Fecha = %1 AND Hora = %2 AND "
                    "tabla = \"comandos\" "
                    "AND comando = \"</LIGAR>\" AND posicion > %3 ORDER BY posicion LIMIT 1")
                    .arg(fecha, hora, pos));
            if (cierre->IsEmpty()) {
                Ejecutar(c, QStringLiteral("DELETE FROM programaciones WHERE ID = ") + id);
                continue;
            }
            const QString bloque = QStringLiteral("Hora = %1 AND posicion BETWEEN %2 AND %3")
                                       .arg(hora, pos, cierre->Value(1).toString());
            // Numbering counts over the whole day: the highest Ligado of that date's rows outside
            // this hour's block.
            const int numero =
                ObtenerValorSQL(&c, QStringLiteral("SELECT IFNULL(MAX(Ligado),0) AS MaxLigado "
                                                   "FROM Programaciones WHERE Fecha = %1 AND "
                                                   "NOT (%2)")
                                        .arg(fecha, bloque))
                    .toInt();
            Ejecutar(c, QStringLiteral("UPDATE programaciones SET Ligado = %1 WHERE Fecha = %2 "
                                       "AND %3")
                            .arg(numero + 1)
                            .arg(fecha, bloque));
            ++bloques;
            Ejecutar(c, QStringLiteral("DELETE FROM programaciones WHERE ID IN (%1, %2)")
                            .arg(id, cierre->Value(0).toString()));
        }
    }
    // The only output the actions report: the number of tag pairs turned into blocks in both
    // passes. Unmatched tags that were deleted are not counted.
    salida = QString::number(bloques) +
             QStringLiteral(" bloques <LIGAR> </LIGAR> detectados y cambiados");
}

void InicializarGridsFormulasYProgramacion(TZConnection& c, QString&, QString&)
{
    // Deletes the saved settings of the two grids under the visual configuration key. Accion runs
    // this with `registro`, so it happens once per user rather than once per database.
    const QString base = ObtenerLlaveConfVisual(false);
    for (const QString& llave : {QStringLiteral("\\TfrmEditaProgramacion\\dbtvProgramacion"),
                                 QStringLiteral("\\TfrmFormula\\tvEventos")}) {
        TRegistro(base + llave).BorrarLlave();
        PasoHecho(c, QStringLiteral("Borrar ") + base + llave);
    }
}

void AsignarIntroYCueDeArchivos(TZConnection& c, QString&, QString&)
{
    // Copies Intro and Cue from the file rows back onto each song that has at least one file row.
    Ejecutar(c, QStringLiteral("UPDATE Audio a INNER JOIN AudioArchivos aa on aa.ID_Audio = a.ID "
                               "SET a.Intro = aa.Intro, a.Cue = aa.Cue"));
}

// Cuts the call of `funcion` out of `texto`, keeping its argument.
QString DesenvolverLlamadas(const QString& texto, const QString& funcion)
{
    // The name is matched without regard to case, and the argument runs to the first ')' after the
    // name. From a call with no ')' onward, the text is kept as it is. Example:
    // "F_NOMBRE_DE_CATEGORIA(ID_Categoria) = 5" becomes "ID_Categoria = 5".
    QString r;
    int desde = 0;
    const QString patron = funcion + QLatin1Char('(');
    while (true) {
        const int p = texto.indexOf(patron, desde, Qt::CaseInsensitive);
        if (p < 0)
            break;
        const int inicio = p + patron.size();
        const int cierre = texto.indexOf(QLatin1Char(')'), inicio);
        if (cierre < 0)
            break;
        r += texto.mid(desde, p - desde) + texto.mid(inicio, cierre - inicio);
        desde = cierre + 1;
    }
    return r + texto.mid(desde);
}

// Deletes every `frase` together with the digits that follow it.
QString BorrarFraseConNumero(QString texto, const QString& frase)
{
    int p;
    // Searches again from the start after each removal, so every occurrence goes, and a phrase
    // with no digits after it is removed too. Example: "ID_Categoria = 3 OR ID_Categoria2 = 15"
    // with " OR ID_Categoria2 = " becomes "ID_Categoria = 3".
    while ((p = texto.indexOf(frase, 0, Qt::CaseInsensitive)) >= 0) {
        int fin = p + frase.size();
        while (fin < texto.size() && texto[fin].isDigit())
            ++fin;
        texto.remove(p, fin - p);
    }
    return texto;
}

} // namespace

QString ConvertirCondicionAntigua(const QString& condicion)
{
    // Example: "F_NOMBRE_DE_CATEGORIA(NombreCategoria) = 7 OR
    // F_NOMBRE_DE_CATEGORIA(NombreCategoria2) = 7" becomes "ID_Categoria = 7 OR ID_Categoria2 = 7"
    // after the names are replaced and the calls unwrapped, and "ID_Categoria = 7" once the second
    // comparison is deleted. The replacements match case, while the unwrapping and deleting do
    // not.
    QString t = condicion;
    t.replace(QStringLiteral("NombreCategoria2"), QStringLiteral("ID_Categoria2"));
    t.replace(QStringLiteral("NombreCategoria"), QStringLiteral("ID_Categoria"));
    t = DesenvolverLlamadas(t, QStringLiteral("F_NOMBRE_DE_CATEGORIA"));
    t.replace(QStringLiteral("NombreInterprete2"), QStringLiteral("ID_Interprete2"));
    t.replace(QStringLiteral("NombreInterprete"), QStringLiteral("ID_Interprete"));
    t = DesenvolverLlamadas(t, QStringLiteral("F_NOMBRE_DE_INTERPRETE"));
    t = BorrarFraseConNumero(t, QStringLiteral(" OR ID_Categoria2 = "));
    t = BorrarFraseConNumero(t, QStringLiteral(" OR ID_Interprete2 = "));
    return t;
}

bool ExtraerCondicionDeCategoria(const QString& condicion, QString& idCategoria, QString& resto)
{
    const QString conParentesis = QStringLiteral("(ID_Categoria = ");
    const QString sinParentesis = QStringLiteral("ID_Categoria = ");
    int inicio, fin; // the condition is [inicio, fin)
    // The form in parentheses is looked for first and wins even when a bare form appears earlier.
    // Inside parentheses, the number is everything up to the first ')', and the caller checks that
    // it is a number.
    int p = condicion.indexOf(conParentesis);
    if (p >= 0) {
        const int cierre = condicion.indexOf(QLatin1Char(')'), p);
        if (cierre < 0)
            return false;
        idCategoria = condicion.mid(p + conParentesis.size(), cierre - p - conParentesis.size());
        inicio = p;
        fin = cierre + 1;
    } else if ((p = condicion.indexOf(sinParentesis)) >= 0) {
        // A bare number ends at the next blank, or at the end of the text.
        const int blanco = condicion.indexOf(QLatin1Char(' '), p + sinParentesis.size());
        const int finNumero = blanco < 0 ? condicion.size() : blanco;
        idCategoria = condicion.mid(p + sinParentesis.size(), finNumero - p - sinParentesis.size());
        inicio = p;
        fin = blanco < 0 ? condicion.size() : blanco + 1;
    } else {
        return false;
    }
    // Example: "Genero = 'x' AND ID_Categoria = 4 AND Ritmo = 2" gives antes "Genero = 'x' AND "
    // and despues " AND Ritmo = 2". Only antes loses its " AND ", which leaves "Genero = 'x' AND
    // Ritmo = 2".
    QString antes = condicion.left(inicio);
    QString despues = condicion.mid(fin);
    // The blank that ended the number belongs to the condition and to what follows it.
    if (condicion[fin - 1] == QLatin1Char(' '))
        despues.prepend(QLatin1Char(' '));
    const QString conector = QStringLiteral(" AND ");
    if (antes.endsWith(conector))
        antes.chop(conector.size());
    else if (despues.startsWith(conector))
        despues = despues.mid(conector.size());
    resto = (antes + despues).trimmed();
    return true;
}

void EstablecerObservadorPasosAccion(TObservadorPasosAccion observador)
{
    // Replaces any earlier observer; an empty function means no observer.
    gObservadorPasos = std::move(observador);
}

void AccionesUnicasAntes(TDialogos& dialogos, const QString& host, const QString& bd)
{
    const TContextoTrabajo contexto;
    const TNivelTrabajo progreso(
        contexto, 3, QStringLiteral("Realizando acciones únicas antes de revisar la estructura"),
        {}, false);
    // Each action is given one of these two: only the actions given avanza advance the progress
    // level.
    const TNivelTrabajo* avanza = &progreso;
    const TNivelTrabajo* noAvanza = nullptr;
    // The database is created first, so that the connection to it can open on a server where it
    // does not exist yet.
    CrearBDSiNoExisteZel(host, bd);
    // One connection is shared by all the actions of this run, and it is released when the
    // function returns or throws.
    auto coneccion = ConectarA(host, bd);
    TZConnection& c = *coneccion;
    // The actions run in the order written, not in ID order. Action 7 comes first, so once it has
    // renamed audiointerpretes, action 2 finds AudioArtistas and fills nothing.
    Accion(c, taAntes, 7,
           QStringLiteral("Cambia de nombre lAS STablas y campos de interpretes a Artistas"),
           RenombrarInterpretesAArtistas, noAvanza);
    Accion(c, taAntes, 1, QStringLiteral("Actualizar tipos campo DateTime"), ActualizarCamposFecha,
           avanza);
    // The actions that create tables need the dialogs for the synchroniser, and get them bound as
    // their first argument.
    Accion(c, taAntes, 2, QStringLiteral("Llenar tabla de interpetes de audio"),
           std::bind_front(&LlenarAudioArtistas, std::ref(dialogos)), avanza);
    Accion(c, taAntes, 3, QStringLiteral("Llenar tabla de categorias de audio"),
           std::bind_front(&LlenarAudioCategorias, std::ref(dialogos)), avanza);
    Accion(c, taAntes, 4, QStringLiteral("Inicializar tiempo separacion en categorias"),
           InicializarSeparacionCategorias, avanza);
    Accion(c, taAntes, 5, QStringLiteral("Convertir parametro en Parametro 2 en Asignacion"),
           ConvertirParametroAsignaciones, avanza);
    Accion(c, taAntes, 6, QStringLiteral("Pasar genero de audio a interpretes"),
           PasarGeneroAArtistas, noAvanza);
    Accion(c, taAntes, 8, QStringLiteral("Truncar campos largos"), TruncarClavesProgramaciones,
           noAvanza);
    Accion(c, taAntes, 10, QStringLiteral("Corregir collations de tablas"), CorregirCollations,
           noAvanza);
    Accion(c, taAntes, 11,
           QStringLiteral("truncar textos a ") + QString::number(kLargoTexto) +
               QStringLiteral(" caracteres."),
           TruncarTextos, noAvanza);
    // Action 12 comes before 13, because 13 inserts into the table that 12 creates.
    Accion(c, taAntes, 12, QStringLiteral("Crear tabla de AudioArchivos"),
           std::bind_front(&CrearTablaAudioArchivos, std::ref(dialogos)), noAvanza);
    Accion(c, taAntes, 13, QStringLiteral("Asignar archivos de audio a tablas de archivos"),
           AsignarArchivosDeAudio, avanza);
}

void AccionesUnicasDespues(const QString& host, const QString& bd)
{
    const TContextoTrabajo contexto;
    const TNivelTrabajo progreso(
        contexto, 5, QStringLiteral("Realizando acciones únicas después de revisar la estructura"),
        {}, false);
    const TNivelTrabajo* n = &progreso;
    // The database is not created here, unlike in the type 0 run; it has to exist already.
    auto coneccion = ConectarA(host, bd);
    TZConnection& c = *coneccion;
    // All these actions depend on the synchronised schema and the installed functions, and every
    // one advances the progress level.
    Accion(c, taDespues, 1, QStringLiteral("Quitar AudioConcentrado"), QuitarAudioConcentrado, n);
    Accion(c, taDespues, 2, QStringLiteral("Actualizar autobarajado de categorias a inteligente"),
           AutobarajarInteligente, n);
    Accion(c, taDespues, 3, QStringLiteral("Actualizar Parametro1 en Asignacion"),
           ActualizarParametro1Asignacion, n);
    Accion(c, taDespues, 4, QStringLiteral("Crear roles de artistas de sistema"),
           CrearRolesDeSistema, n);
    Accion(c, taDespues, 5, QStringLiteral("Actualizar Genero de audio"), ActualizarGeneroDeAudio,
           n);
    Accion(c, taDespues, 6, QStringLiteral("Actualizar definiciones de reglas"),
           ActualizarDefinicionesDeReglas, n);
    Accion(c, taDespues, 7, QStringLiteral("Calcular duracion promedio de categorias"),
           CalcularDuracionPromedioCategorias, n);
    Accion(c, taDespues, 8, QStringLiteral("Actualizando eventos de formulas"),
           ActualizarEventosDeFormulas, n);
    Accion(c, taDespues, 9, QStringLiteral("Activar empaquetar interpreretes en categorias"),
           DesactivarAgruparInterpretes, n);
    Accion(c, taDespues, 10, QStringLiteral("Calcular Interprete A Mostrar"),
           CalcularInterpreteAMostrar, n);
    Accion(c, taDespues, 11, QStringLiteral("Redondear Cue e Intro de audio"), RedondearCueEIntro,
           n);
    Accion(c, taDespues, 12,
           QStringLiteral("Asignar interprete a mostrar en programaciones viejas"),
           InterpretesDeProgramacionesViejas, n);
    Accion(c, taDespues, 13, QStringLiteral("Truncar largo de textos en eventos formula"),
           TruncarTextosEnEventos, n);
    Accion(c, taDespues, 14, QStringLiteral("Eliminar etiquetas <LIGAR/> en eventos formula"),
           EliminarEtiquetasLigar, n);
    // The only action run with `registro` set.
    Accion(c, taDespues, 15,
           QStringLiteral("Inicializar Ini De Propiedades De Grids Formulas Y Programacion"),
           InicializarGridsFormulasYProgramacion, n, true);
    Accion(c, taDespues, 16, QStringLiteral("Asignar intro y cue a audios con archivos"),
           AsignarIntroYCueDeArchivos, n);
}
