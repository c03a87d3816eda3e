// Stored functions, the procedure and the triggers of the broadcaster database.
#include "EstructuraBDZelComun.h"

#include "RevisaDBMySQL.h"
#include "ZELUtils.h"

namespace {

// Kind codes passed to SetTipo on each definition; the three kinds built here are functions, the
// single procedure and triggers.
enum TTipoRutina { trFuncion = 1, trProcedimiento = 2, trDisparador = 5 };

// Wraps the full CREATE text in a definition object: the object's name is stored in backticks, the
// lines are appended in order, and "END|" is appended last. That final line closes the BEGIN that
// every caller writes, so callers pass only the header and the body and never write their own END.
TDefinicionBD NuevaRutina(TTipoRutina tipo, const QString& nombre, const QStringList& lineas)
{
    auto d = std::make_unique<TDBObjectDefinition>();
    d->Inicializar();
    d->SetTipo(tipo);
    d->SetNombre(QStringLiteral("`") + nombre + QStringLiteral("`"));
    *d << lineas;
    // Appended after the body, so it is always the last line of each routine built here.
    d->append(QStringLiteral("END|"));
    return d;
}

// CREATE FUNCTION with its parameters, return type and declarations; the body follows.
TDefinicionBD Funcion(const QString& nombre, const QString& parametros, const QString& tipo,
                      const QStringList& declaraciones, const QStringList& cuerpo)
{
    // Example: Funcion("F_X", "a INT", "INT", {"DECLARE r INT;"}, {"RETURN 1;"}) yields "CREATE
    // FUNCTION `F_X`(a INT)", "RETURNS INT", "READS SQL DATA", "BEGIN", "  DECLARE r INT;", "
    // RETURN 1;", and NuevaRutina then adds "END|".
    QStringList l{QStringLiteral("CREATE FUNCTION `") + nombre + QStringLiteral("`(") + parametros +
                      QStringLiteral(")"),
                  QStringLiteral("RETURNS ") + tipo,
                  // Reading only: accepted by servers that write a binary log.
                  QStringLiteral("READS SQL DATA"), QStringLiteral("BEGIN")};
    // Declarations go before the body because MySQL only accepts DECLARE at the start of a BEGIN
    // block.
    for (const QString& x : declaraciones)
        l << QStringLiteral("  ") + x;
    for (const QString& x : cuerpo)
        l << QStringLiteral("  ") + x;
    return NuevaRutina(trFuncion, nombre, l);
}

// momento is written verbatim between the name and the table, for example "AFTER INSERT" or
// "BEFORE UPDATE".
TDefinicionBD Disparador(const QString& nombre, const QString& momento, const QString& tabla,
                         const QStringList& cuerpo)
{
    QStringList l{QStringLiteral("CREATE TRIGGER `") + nombre + QStringLiteral("`"), momento,
                  QStringLiteral("ON `") + tabla + QStringLiteral("`"),
                  QStringLiteral("FOR EACH ROW"), QStringLiteral("BEGIN")};
    for (const QString& x : cuerpo)
        l << QStringLiteral("  ") + x;
    return NuevaRutina(trDisparador, nombre, l);
}

// The performer role id as text, so it can be spliced directly into the SQL built below.
const QString kRol = QString::number(kRolInterprete);

// The song's gender from its performers, for the statements of the gender triggers.
QString ActualizarGenero(const QString& condicion)
{
    // Example: ActualizarGenero("ID = NEW.ID_Audio") gives "UPDATE Audio SET Genero =
    // F_GENERO_DE_AUDIO_POR_ROL(ID,<role>) WHERE ID = NEW.ID_Audio;", which recomputes only the
    // songs matching the condition.
    return QStringLiteral("UPDATE Audio SET Genero = F_GENERO_DE_AUDIO_POR_ROL(ID,") + kRol +
           QStringLiteral(") WHERE ") + condicion + QStringLiteral(";");
}

// Declared without a default, so lResult starts as NULL and stays NULL when a SELECT INTO finds no
// row or GROUP_CONCAT sees no values.
const QString kDeclaraResultado255 = QStringLiteral("DECLARE lResult Varchar(255);");
// Turns that NULL into an empty string; F_INTERPRETES_DE_AUDIO relies on the empty result to
// substitute its own text.
const QString kVacioSiNulo = QStringLiteral("IF lResult IS NULL THEN SET lResult = \"\"; END IF;");
const QString kRegresa = QStringLiteral("RETURN lResult;");

} // namespace

// The procedure is pushed before the triggers that CALL it, and the triggers follow in a fixed
// order.
std::vector<TDefinicionBD> DefinirProcedimientoYDisparadoresZel()
{
    std::vector<TDefinicionBD> r;
    // Averages Duracion, taken as seconds, over the category's songs and stores it as a TIME
    // value. A category left with no songs gets AVG NULL, so DuracionPromedio becomes NULL.
    r.push_back(NuevaRutina(
        trProcedimiento, QStringLiteral("P_ACTUALIZAR_DURACION_PROMEDIO_CATEGORIA"),
        {QStringLiteral(
             "CREATE PROCEDURE `P_ACTUALIZAR_DURACION_PROMEDIO_CATEGORIA`(aIDCategoria int(11))"),
         QStringLiteral("BEGIN"), QStringLiteral("  DECLARE lDuracion Time;"),
         QStringLiteral("  SELECT SEC_TO_TIME(AVG(Duracion)) INTO lDuracion"),
         QStringLiteral("  FROM Audio a INNER JOIN AudioCategorias ac ON a.ID = ac.ID_Audio"),
         QStringLiteral("  WHERE ac.ID_Categoria = aIDCategoria;"),
         QStringLiteral(
             "  UPDATE Categorias SET DuracionPromedio = lDuracion WHERE ID = aIDCategoria;")}));

    // A session that moves many songs at once sets the variable and recomputes each category
    // once at the end; every other session recomputes per row.
    const QString porRenglon =
        QStringLiteral("IF ") + kVariableSinPromedioCategoria + QStringLiteral(" IS NULL THEN");
    // NEW is used on insert and OLD on delete, because a deleted row has no NEW values.
    const QString llamarNueva =
        QStringLiteral("  CALL P_ACTUALIZAR_DURACION_PROMEDIO_CATEGORIA(NEW.ID_Categoria);");
    const QString llamarVieja =
        QStringLiteral("  CALL P_ACTUALIZAR_DURACION_PROMEDIO_CATEGORIA(OLD.ID_Categoria);");
    const QString finSi = QStringLiteral("END IF;");
    // Used only by the BEFORE UPDATE trigger; MySQL lets NEW be modified only in BEFORE triggers,
    // which is why the date triggers are not AFTER triggers.
    const QString cambioCategoria =
        QStringLiteral("IF (NEW.ID_Categoria <> Old.ID_Categoria) THEN");

    // A new link adds the song's duration to the NEW category's average.
    r.push_back(Disparador(QStringLiteral("T_AUDIOCATEGORIAS_AFTER_INSERT"),
                           QStringLiteral("AFTER INSERT"), QStringLiteral("AUDIOCATEGORIAS"),
                           {porRenglon, llamarNueva, finSi}));
    // After a link is removed, the OLD category's average is recomputed without that song.
    r.push_back(Disparador(QStringLiteral("T_AUDIOCATEGORIAS_AFTER_DELETE"),
                           QStringLiteral("AFTER DELETE"), QStringLiteral("AUDIOCATEGORIAS"),
                           {porRenglon, llamarVieja, finSi}));
    // Both categories change their average when a song moves from one to the other.
    r.push_back(Disparador(QStringLiteral("T_AUDIOCATEGORIAS_AFTER_UPDATE"),
                           QStringLiteral("AFTER UPDATE"), QStringLiteral("AUDIOCATEGORIAS"),
                           {QStringLiteral("IF (NEW.ID_Categoria <> Old.ID_Categoria) AND ") +
                                kVariableSinPromedioCategoria + QStringLiteral(" IS NULL THEN"),
                            llamarNueva, llamarVieja, finSi}));
    // Fills in an empty or NULL GUID only for rows whose Tabla is AUDIO or KESTRO in any letter
    // case, or COMERCIALES whose Clave does not start with "@" or ";". Rows for any other table,
    // and commercials with those prefixes, keep the GUID they arrived with.
    r.push_back(Disparador(
        QStringLiteral("T_PROGRAMACIONES_BEFORE_INSERT"), QStringLiteral("BEFORE INSERT"),
        QStringLiteral("PROGRAMACIONES"),
        {QStringLiteral("IF (NEW.GUID IS NULL) OR (NEW.GUID = \"\") THEN"),
         QStringLiteral("  IF UPPER(NEW.Tabla) = \"AUDIO\" OR UPPER(NEW.Tabla) = \"KESTRO\" THEN"),
         QStringLiteral("    SET NEW.GUID = UUID();"),
         QStringLiteral("  ELSEIF (UPPER(NEW.Tabla) = \"COMERCIALES\") AND (LEFT(new.Clave,1) <> "
                        "\"@\") AND (LEFT(new.Clave,1) <> \";\") THEN"),
         QStringLiteral("    IF ((NEW.GUID IS NULL) OR (NEW.GUID = \"\")) THEN"),
         QStringLiteral("      SET NEW.GUID = UUID();"), QStringLiteral("    END IF;"),
         QStringLiteral("  END IF;"), QStringLiteral("END IF;")}));
    // Sets today's date on a link inserted without one, while an explicit Fecha is kept.
    r.push_back(
        Disparador(QStringLiteral("T_AUDIOCATEGORIAS_BEFORE_INSERT"),
                   QStringLiteral("BEFORE INSERT"), QStringLiteral("AUDIOCATEGORIAS"),
                   {QStringLiteral("IF (NEW.Fecha IS NULL) THEN"),
                    QStringLiteral("  SET NEW.Fecha = DATE(NOW());"), QStringLiteral("END IF;")}));
    // Resets Fecha to today only when the link moves to another category; updating other columns
    // leaves the date alone.
    r.push_back(Disparador(QStringLiteral("T_AUDIOCATEGORIAS_BEFORE_UPDATE"),
                           QStringLiteral("BEFORE UPDATE"), QStringLiteral("AUDIOCATEGORIAS"),
                           {cambioCategoria, QStringLiteral("  SET NEW.Fecha = DATE(NOW());"),
                            QStringLiteral("END IF;")}));
    // Recomputes the gender of the linked song, whatever role the new link has;
    // F_GENERO_DE_AUDIO_POR_ROL counts only performers.
    r.push_back(Disparador(QStringLiteral("T_AUDIOARTISTAS_AFTER_INSERT"),
                           QStringLiteral("AFTER INSERT"), QStringLiteral("AUDIOARTISTAS"),
                           {ActualizarGenero(QStringLiteral("ID = NEW.ID_Audio"))}));
    // Runs only when the linked artist changes, and recomputes the song named by NEW.ID_Audio.
    r.push_back(
        Disparador(QStringLiteral("T_AUDIOARTISTAS_AFTER_UPDATE"), QStringLiteral("AFTER UPDATE"),
                   QStringLiteral("AUDIOARTISTAS"),
                   {QStringLiteral("IF NEW.ID_Artista <> OLD.ID_Artista THEN"),
                    QStringLiteral("  ") + ActualizarGenero(QStringLiteral("ID = NEW.ID_Audio")),
                    QStringLiteral("END IF;")}));
    // OLD.ID_Audio identifies the song because the deleted link has no NEW row.
    r.push_back(Disparador(QStringLiteral("T_AUDIOARTISTAS_AFTER_DELETE"),
                           QStringLiteral("AFTER DELETE"), QStringLiteral("AUDIOARTISTAS"),
                           {ActualizarGenero(QStringLiteral("ID = OLD.ID_Audio"))}));
    // Null-safe comparison: a gender set back to NULL changes the songs too.
    r.push_back(Disparador(
        QStringLiteral("T_ARTISTAS_AFTER_UPDATE"), QStringLiteral("AFTER UPDATE"),
        QStringLiteral("ARTISTAS"),
        {QStringLiteral("IF NOT (NEW.Genero <=> OLD.Genero) THEN"),
         QStringLiteral("  ") +
             ActualizarGenero(QStringLiteral(
                 "ID IN (SELECT DISTINCT ID_Audio FROM AudioArtistas WHERE ID_Artista = NEW.ID)")),
         QStringLiteral("END IF;")}));
    // Copies a renamed formula's name into the NombreFormula column of the three assignment tables
    // that reference it. Rows keep the old name if the name did not change.
    r.push_back(Disparador(
        QStringLiteral("T_FORMULAS_AFTER_UPDATE"), QStringLiteral("AFTER UPDATE"),
        QStringLiteral("FORMULAS"),
        {QStringLiteral("IF NEW.Nombre <> OLD.Nombre THEN"),
         QStringLiteral(
             "  UPDATE Asignacion SET NombreFormula = NEW.Nombre WHERE ID_Formula = NEW.ID;"),
         QStringLiteral("  UPDATE AsignacionesEspeciales SET NombreFormula = NEW.Nombre WHERE "
                        "ID_Formula = NEW.ID;"),
         QStringLiteral("  UPDATE AsignacionesAnuales SET NombreFormula = NEW.Nombre WHERE "
                        "ID_Formula = NEW.ID;"),
         QStringLiteral("END IF;")}));
    return r;
}

std::vector<TDefinicionBD> DefinirFuncionesZel()
{
    // Shared parameter text for the functions that take only a song id.
    const QString idAudio = QStringLiteral("AIDAudio INT");
    std::vector<TDefinicionBD> r;
    // With AUsarParaSeparar = 0 every artist of the song is listed; otherwise the IF yields NULL
    // for links without UsarParaSeparacion = 1, and GROUP_CONCAT skips NULLs. Names are ordered by
    // role, then by orden. Example: A (role 1), B (role 2) gives "A / B". No artists gives "".
    r.push_back(Funcion(
        QStringLiteral("F_ARTISTAS_DE_AUDIO"), QStringLiteral("AIDAudio INT, AUsarParaSeparar INT"),
        QStringLiteral("Varchar(255)"), {kDeclaraResultado255},
        {QStringLiteral(
             "SELECT GROUP_CONCAT(DISTINCT IF(AUsarParaSeparar = 0 OR ai.UsarParaSeparacion = 1, "
             "i.NOMBRE, NULL) ORDER BY ai.ID_RolArtista, ai.orden SEPARATOR \" / \") INTO lResult"),
         QStringLiteral("FROM AudioArtistas ai INNER JOIN Artistas i ON i.ID = ai.ID_Artista"),
         QStringLiteral("WHERE ai.ID_Audio = AIDAudio GROUP BY id_audio;"), kVacioSiNulo,
         kRegresa}));
    // Performers only. An empty list from F_ARTISTAS_DE_AUDIO_POR_ROL is replaced by "Sin
    // interprete".
    r.push_back(
        Funcion(QStringLiteral("F_INTERPRETES_DE_AUDIO"), idAudio, QStringLiteral("Varchar(255)"),
                {kDeclaraResultado255},
                {QStringLiteral("SELECT F_ARTISTAS_DE_AUDIO_POR_ROL(AIDAudio,") + kRol +
                     QStringLiteral(") INTO lResult;"),
                 QStringLiteral("IF lResult = \"\" THEN SET lResult = \"Sin interprete\"; END IF;"),
                 kRegresa}));
    // The WHERE clause fixes a single song, so GROUP BY id_audio produces at most one row. That
    // row holds the names of the artists in the given role, ordered by Orden and joined with " /
    // ".
    r.push_back(Funcion(
        QStringLiteral("F_ARTISTAS_DE_AUDIO_POR_ROL"), QStringLiteral("AIDAudio INT, AIDRol INT"),
        QStringLiteral("Varchar(255)"), {kDeclaraResultado255},
        {QStringLiteral("SELECT GROUP_CONCAT(DISTINCT i.NOMBRE ORDER BY ai.Orden SEPARATOR \" / "
                        "\") INTO lResult"),
         QStringLiteral("FROM AudioArtistas ai INNER JOIN Artistas i ON i.ID = ai.ID_Artista"),
         QStringLiteral(
             "WHERE ai.ID_Audio = AIDAudio AND ai.ID_RolArtista = AIDRol GROUP BY id_audio;"),
         kVacioSiNulo, kRegresa}));
    // GROUP_CONCAT joins with commas, which is the list format FIND_IN_SET reads. The checks run
    // in this order: no genders at all, or all artists' genders NULL, gives "Ninguno". Any "Ambos"
    // gives "Ambos". Masculino together with Femenino gives "Ambos". Then a single gender is used.
    // Example: "Masculino,Femenino" gives "Ambos".
    r.push_back(Funcion(
        QStringLiteral("F_GENERO_DE_AUDIO_POR_ROL"), QStringLiteral("AIDAudio INT, AIDRol INT"),
        QStringLiteral("Varchar(255)"),
        {kDeclaraResultado255, QStringLiteral("DECLARE lGeneros Varchar(255);")},
        {QStringLiteral("SELECT GROUP_CONCAT(DISTINCT i.Genero) INTO lGeneros"),
         QStringLiteral("FROM AudioArtistas ai INNER JOIN Artistas i ON i.ID = ai.ID_Artista"),
         QStringLiteral(
             "WHERE ai.ID_Audio = AIDAudio AND ai.ID_RolArtista = AIDRol GROUP BY id_audio;"),
         QStringLiteral("IF lGeneros IS NULL THEN SET lResult = \"Ninguno\";"),
         QStringLiteral("ELSEIF FIND_IN_SET(\"Ambos\",lGeneros) > 0 THEN SET lResult = \"Ambos\";"),
         QStringLiteral("ELSEIF (FIND_IN_SET(\"Masculino\",lGeneros) > 0) AND "
                        "(FIND_IN_SET(\"Femenino\",lGeneros) > 0) THEN SET lResult = \"Ambos\";"),
         QStringLiteral(
             "ELSEIF (FIND_IN_SET(\"Masculino\",lGeneros) > 0) THEN SET lResult = \"Masculino\";"),
         QStringLiteral(
             "ELSEIF (FIND_IN_SET(\"Femenino\",lGeneros) > 0) THEN SET lResult = \"Femenino\";"),
         QStringLiteral("ELSE SET lResult = \"Ninguno\";"), QStringLiteral("END IF;"), kRegresa}));
    // Category descriptions are sorted alphabetically rather than by link order; a song with no
    // categories gives "Sin categoría".
    r.push_back(
        Funcion(QStringLiteral("F_CATEGORIAS_DE_AUDIO"), idAudio, QStringLiteral("Varchar(255)"),
                {kDeclaraResultado255},
                {QStringLiteral("SELECT GROUP_CONCAT(DISTINCT c.Descripcion ORDER BY Descripcion "
                                "SEPARATOR \" / \") INTO lResult"),
                 QStringLiteral(
                     "FROM AudioCategorias ac INNER JOIN Categorias c ON c.ID = ac.ID_Categoria"),
                 QStringLiteral("WHERE ac.ID_Audio = AIDAudio GROUP BY id_audio;"),
                 QStringLiteral("IF lResult IS NULL THEN SET lResult = \"Sin categoría\"; END IF;"),
                 kRegresa}));
    // The role condition belongs to the join: a song without performer links keeps its own text.
    r.push_back(Funcion(
        QStringLiteral("F_INTERPRETE_A_MOSTRAR_DE_AUDIO"), idAudio, QStringLiteral("Varchar(200)"),
        {QStringLiteral("DECLARE lResult Varchar(200);")},
        {QStringLiteral("SELECT IFNULL(a.InterpreteAMostrar, GROUP_CONCAT(DISTINCT i.NOMBRE ORDER "
                        "BY ai.Orden SEPARATOR \" / \")) INTO lResult"),
         QStringLiteral("FROM Audio a"),
         QStringLiteral(
             "LEFT JOIN AudioArtistas ai ON ai.ID_Audio = a.ID AND ai.ID_RolArtista = ") +
             kRol,
         QStringLiteral("LEFT JOIN Artistas i ON i.ID = ai.ID_Artista"),
         QStringLiteral("WHERE a.ID = AIDAudio;"),
         QStringLiteral("IF lResult IS NULL THEN SET lResult = \"Sin interprete\"; END IF;"),
         kRegresa}));
    // No kVacioSiNulo step here, so an unknown category id returns NULL.
    r.push_back(Funcion(
        QStringLiteral("F_NOMBRE_DE_CATEGORIA"), QStringLiteral("aIDCategoria int(11)"),
        QStringLiteral("Varchar(50)"), {QStringLiteral("DECLARE lResult Varchar(50);")},
        {QStringLiteral("SELECT Descripcion INTO lResult FROM Categorias WHERE ID = aIDCategoria;"),
         kRegresa}));
    // An unknown category, or one with a NULL color, returns kColorBlanco.
    r.push_back(
        Funcion(QStringLiteral("F_COLOR_DE_CATEGORIA"), QStringLiteral("aIDCategoria int(11)"),
                QStringLiteral("int(11)"), {QStringLiteral("DECLARE lResult int(11);")},
                {QStringLiteral(
                     "SELECT ColorCategoria INTO lResult FROM Categorias WHERE ID = aIDCategoria;"),
                 QStringLiteral("RETURN IFNULL(lResult,%1);").arg(kColorBlanco)}));
    // Like F_NOMBRE_DE_CATEGORIA, this returns NULL when no artist has that id.
    r.push_back(
        Funcion(QStringLiteral("F_NOMBRE_DE_ARTISTA"), QStringLiteral("aIDArtista int(11)"),
                QStringLiteral("Varchar(200)"), {QStringLiteral("DECLARE lResult Varchar(200);")},
                {QStringLiteral("SELECT Nombre INTO lResult FROM Artistas WHERE ID = aIDArtista;"),
                 kRegresa}));
    // Order does not matter for calls between functions, since MySQL resolves stored function
    // calls when they run, not when they are created.
    return r;
}
