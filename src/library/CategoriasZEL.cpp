/*
 * Builds and runs the SQL for categories and their packages: the category item class's delete
 * guard and cascade, the category form's steps hooked onto a TEdicionItem by TFlujoCategoria, the
 * query texts of the categories window's lists, and the moves of songs among categories and
 * packages. The free functions do the database work on the connection they receive, while
 * TFlujoCategorias puts the window's confirmations, name prompts and error messages in front of
 * them. A category move collects the affected categories in a TPromedioCategoriasAlFinal and calls
 * Terminar after its writes. Song moves into or out of packages end with BorrarPaquetesVacios,
 * which deletes each package left without song rows.
 */
#include "CategoriasZEL.h"

#include "ArtistasZEL.h"
#include "BaseVariables.h"
#include "EstructuraBDZel.h"
#include "RenombreCatalogo.h"
#include "TsmDBUtils.h"
#include "TsmStrings.h"
#include "ZELUtils.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"

namespace {
// Decimal text of an ID for splicing into SQL; integers need no quoting, unlike names, which go
// through TextoSQL.
QString N(int n)
{
    return QString::number(n);
}

// Joins IDs for an IN (...) list, e.g. {3, 7, 12} gives "3,7,12"; an empty list gives an empty
// string, which would make "IN ()", so the callers that use it return early on an empty list.
QString Lista(const QList<int>& ids)
{
    QStringList t;
    t.reserve(ids.size());
    for (int id : ids)
        t << N(id);
    return t.join(u',');
}

// The song's gender from its performers' (role 1) over the rows of `ai` and `i` grouped by song:
// what F_GENERO_DE_AUDIO_POR_ROL(a.ID,1) gives, without a query per song.
QString GeneroDeInterpretes()
{
    // MAX over a boolean per grouped song is 1 when at least one of its rows has a role-1 artist
    // of that gender; e.g. a duo with one Masculino and one Femenino performer makes both tests 1.
    const auto hay = [](const char* genero) {
        return QStringLiteral("MAX(ai.ID_RolArtista = 1 AND i.Genero = '%1') = 1")
            .arg(QLatin1String(genero));
    };
    // The Ambos case is tested first, so the duo above gives 'Ambos' rather than 'Masculino';
    // 'Ninguno' comes when no role-1 artist has any of the three genders. The text ends with ",\n"
    // because more columns always follow it.
    return QStringLiteral("CASE WHEN ") + hay("Ambos") + QStringLiteral(" OR (") +
           hay("Masculino") + QStringLiteral(" AND ") + hay("Femenino") +
           QStringLiteral(") THEN 'Ambos' WHEN ") + hay("Masculino") +
           QStringLiteral(" THEN 'Masculino' WHEN ") + hay("Femenino") +
           QStringLiteral(" THEN 'Femenino' ELSE 'Ninguno' END AS Genero,\n");
}

// The category names of the songs of a category, one row per song (alias cs): what
// F_CATEGORIAS_DE_AUDIO(a.ID) gives, without a query per song.
QString CategoriasDeCancionesDe(const QString& idCategoria)
{
    // For each song of the category, all of its category names, distinct, sorted and joined with "
    // / ", then cut at 255 characters; e.g. a song in Rock and Pop gets "Pop / Rock". The inner IN
    // keeps the grouping to that category's songs.
    return QStringLiteral("LEFT JOIN (SELECT x.ID_Audio, LEFT(GROUP_CONCAT(DISTINCT c.Descripcion "
                          "ORDER BY c.Descripcion SEPARATOR \" / \"), 255) AS Categorias FROM "
                          "AudioCategorias x INNER JOIN Categorias c ON c.ID = x.ID_Categoria "
                          "WHERE x.ID_Audio IN (SELECT ID_Audio FROM AudioCategorias WHERE "
                          "ID_Categoria = ") +
           idCategoria + QStringLiteral(") GROUP BY x.ID_Audio) cs ON cs.ID_Audio = a.ID\n");
}
// Reads alias cs, so it needs CategoriasDeCancionesDe joined in the same query; a NULL from the
// LEFT JOIN becomes 'Sin categoría'.
const QString kCategoriasDeCancion =
    QStringLiteral("IFNULL(cs.Categorias, 'Sin categoría') as Categorias");
} // namespace

// ---- Item class

bool TClaseCategoria::CanDelete(int id, QStringList& razones, TDialogos& dialogos) const
{
    // Formula events that use the category refuse deletion outright, with no question; each
    // formula is named once, sorted by name.
    auto f = AbrirQry(ConeccionGlobal,
                      QStringLiteral("SELECT DISTINCT f.Nombre FROM Eventos_Formula ef INNER JOIN "
                                     "Formulas f ON f.ID = ef.ID_Formula WHERE ID_Categoria = ") +
                          N(id) + QStringLiteral(" ORDER BY f.Nombre"));
    if (!f->Eof()) {
        QString razon = QStringLiteral("Las siguientes formulas tienen asignada la categoría:");
        for (; !f->Eof(); f->Next())
            razon += QStringLiteral("\r\n  -") + f->Fields(0).AsString();
        razones << razon;
        return false;
    }
    // Only after the formula check: linked songs ask the user, and with zero songs deletion passes
    // without a dialog.
    const int n = ObtenerEnteroSQL(
        ConeccionGlobal,
        QStringLiteral("SELECT COUNT(*) as Cuenta FROM AudioCategorias WHERE ID_Categoria = ") +
            N(id),
        QStringLiteral("Cuenta"));
    if (n > 0 && dialogos.Mensaje(QStringLiteral("La categoria tiene %1 Canciones asignadas, ¿Aún "
                                                 "asi desea eliminarla")
                                      .arg(n),
                                  TTipoMensaje::Confirmacion, mbYesNo) != mrYes) {
        razones << QStringLiteral("La categoria está asginada a %1 canciones").arg(n);
        return false;
    }
    return true;
}

bool TClaseCategoria::DeleteRecord(TZConnection* coneccion, int id, QStringList& razones) const
{
    // The cascade runs only when the base class's DeleteRecord returned true; a false return ends
    // here with whatever reasons it added.
    if (!TClaseItem::DeleteRecord(coneccion, id, razones))
        return false;
    try {
        // PaquetesAudio rows are deleted before Paquetes because they are found through
        // p.ID_Categoria; once the package rows are gone, that join could no longer find them.
        for (const QString& sql :
             {QStringLiteral("DELETE FROM AudioCategorias WHERE ID_Categoria = ") + N(id),
              QStringLiteral("DELETE FROM eventos_formula WHERE ID_Categoria = ") + N(id),
              QStringLiteral("DELETE pa FROM PaquetesAudio pa INNER JOIN Paquetes p ON p.ID = "
                             "pa.ID_Paquete WHERE p.ID_Categoria = ") +
                  N(id),
              QStringLiteral("DELETE FROM Paquetes WHERE ID_Categoria = ") + N(id),
              // A scheduled change into a category that is gone would take the song nowhere.
              QStringLiteral("UPDATE AudioCategorias SET CambiarCategoria = 0, "
                             "CambiarCategoriaFecha = NULL, CambiarCategoriaID_Categoria = NULL "
                             "WHERE CambiarCategoriaID_Categoria = ") +
                  N(id)})
            EjecutarSQL(coneccion, sql);
    } catch (const std::exception& e) {
        // An exception from any statement becomes a reason "class: message" and a false return, so
        // the caller sees a failed delete instead of an exception; statements that ran before it
        // stay as run here.
        razones << ClaseDeExcepcion(e) + QStringLiteral(": ") + MensajeDeExcepcion(e);
        return false;
    }
    return true;
}

const TClaseCategoria& ClaseCategoria()
{
    // One shared instance, built on the first call and returned on every later one.
    static const TClaseCategoria clase;
    return clase;
}

// ---- Form steps

void IniciarCategoriaNueva(TDataSet& fila)
{
    // -1 stands for no colour chosen; PrepararCategoriaParaGuardar turns it into white before the
    // row is stored.
    fila.FieldByName(QStringLiteral("ColorCategoria")).SetValue(-1);
    fila.FieldByName(QStringLiteral("Prioridad")).SetValue(1);
    fila.FieldByName(QStringLiteral("EsVestidura")).SetValue(0);
    fila.FieldByName(QStringLiteral("AgruparInterpretes")).SetValue(0);
    fila.FieldByName(QStringLiteral("UsarTiempoSeparacionArtista")).SetValue(0);
    fila.FieldByName(QStringLiteral("AutoBarajar")).SetValue(3);
}

void CargarCategoria(TDataSet& fila)
{
    // Only a null value is filled, so a mode already stored is kept; the same step runs again
    // before saving.
    TField modo = fila.FieldByName(QStringLiteral("AutoBarajar"));
    if (modo.IsNull())
        modo.SetValue(3);
}

void PrepararCategoriaParaGuardar(TDataSet& fila)
{
    TField color = fila.FieldByName(QStringLiteral("ColorCategoria"));
    // After this the stored colour is never null or -1.
    if (color.IsNull() || color.AsInteger() == -1)
        color.SetValue(int(clBlanco));
    CargarCategoria(fila);
    CompletarSeparacion(fila);
}

bool ValidarCategoria(TZConnection* coneccion, TDialogos& dialogos, int id, bool agruparInterpretes,
                      QStringList& razones)
{
    // A negative ID means a row not yet saved, so it has no packages to lose, and without grouping
    // nothing is deleted after saving; both pass without a query.
    if (id < 0 || !agruparInterpretes)
        return true;
    const int paquetes = ObtenerEnteroSQL(
        coneccion, QStringLiteral("SELECT COUNT(*) FROM Paquetes WHERE ID_Categoria = ") + N(id));
    if (paquetes == 0)
        return true;
    // Yes lets the save go on, and DespuesDeGuardarCategoria then deletes those packages.
    if (dialogos.Mensaje(
            QStringLiteral("Se ha seleccionado agrupar intérpretes y esta categoria ya "
                           "contiene %1 paquetes creados, si continua se borrarán "
                           "esos paquetes.\r\n¿Desea continuar?")
                .arg(paquetes),
            TTipoMensaje::Advertencia, mbYesNo) == mrYes)
        return true;
    razones << QStringLiteral("La categoria ya contiene paquetes creados.");
    return false;
}

TFlujoCategoria::TFlujoCategoria(TDialogos& dialogos, TEdicionItem& edicion)
    : TFlujoItem(dialogos, edicion)
    , m_edicion(edicion)
{
    // Each hook captures this, so this object must outlive every use of the hooks that edicion
    // makes.
    edicion.InitNewRecord = [this] { IniciarCategoriaNueva(m_edicion.Registro()); };
    edicion.AfterLoad = [this] {
        // In Mostrando mode the row is only shown, so the default mode is not written into it.
        if (m_edicion.Modo() != TModoItem::Mostrando)
            CargarCategoria(m_edicion.Registro());
    };
    edicion.BeforeSave = [this] { PrepararCategoriaParaGuardar(m_edicion.Registro()); };
    edicion.AfterSave = [this] {
        // The grouping flag is read from the row as it was saved, so packages are deleted only
        // when the saved row groups by artist.
        DespuesDeGuardarCategoria(m_edicion.Coneccion(), m_edicion.ID(), AgruparInterpretes());
    };
}

bool TFlujoCategoria::Validar(QStringList& errores)
{
    if (!TFlujoItem::Validar(errores))
        return false;
    // The base validation runs first; the packages question is asked only in Editando mode, so a
    // new category never sees it.
    return m_edicion.Modo() != TModoItem::Editando ||
           ValidarCategoria(m_edicion.Coneccion(), DialogosDados(), m_edicion.ID(),
                            AgruparInterpretes(), errores);
}

bool TFlujoCategoria::AgruparInterpretes() const
{
    // Read from the row on each call, so it gives the value being edited, not the one stored
    // before.
    return m_edicion.Registro().FieldByName(QStringLiteral("AgruparInterpretes")).AsBoolean();
}

void DespuesDeGuardarCategoria(TZConnection* coneccion, int id, bool agruparInterpretes)
{
    if (!agruparInterpretes)
        return;
    // Link rows go before their packages, for the same reason as in DeleteRecord. This runs on
    // every save with grouping on, whether or not grouping was just switched on.
    EjecutarSQL(coneccion, QStringLiteral("DELETE FROM PaquetesAudio WHERE ID_Paquete IN (SELECT "
                                          "ID FROM Paquetes WHERE ID_Categoria = ") +
                               N(id) + u')');
    EjecutarSQL(coneccion, QStringLiteral("DELETE FROM Paquetes WHERE ID_Categoria = ") + N(id));
}

void RenombrarCategoriaEnEventos(TZConnection* coneccion, int id, const QString& viejo,
                                 const QString& nuevo)
{
    const QString c = QStringLiteral("Categoría = ");
    // Each pass replaces the text in evento only for rows whose qryEvento matches `donde`; both
    // texts go through TextoSQL.
    const auto reemplazo = [&](const QString& antes, const QString& despues, const QString& donde) {
        EjecutarSQL(coneccion,
                    QStringLiteral("UPDATE eventos_formula SET evento = REPLACE(evento, ") +
                        TextoSQL(antes) + u',' + TextoSQL(despues) + QStringLiteral(") WHERE ") +
                        donde);
    };
    const QString condicion = QStringLiteral("id_categoria = ") + N(id);
    // With ID 5, "Rock" renamed "Pop": an event whose condition is exactly 'id_categoria = 5' has
    // "Categoría = Rock" replaced anywhere in its text.
    reemplazo(c + viejo, c + nuevo, QStringLiteral("qryEvento = ") + TextoSQL(condicion));
    // A condition that starts with it, e.g. 'id_categoria = 5 AND …', changes "Categoría = Rock "
    // with its space; the space in the LIKE pattern keeps ID 5 from matching 'id_categoria = 50
    // …'.
    reemplazo(c + viejo + u' ', c + nuevo + u' ',
              QStringLiteral("qryEvento LIKE ") + TextoSQL(condicion + QStringLiteral(" %")));
    // A condition that ends with the category's has " Categoría = Rock" replaced, with the space
    // in front.
    reemplazo(u' ' + c + viejo, u' ' + c + nuevo,
              QStringLiteral("qryEvento LIKE ") + TextoSQL(QStringLiteral("% ") + condicion));
}

QString SQLCategoriasSalvo(const QString& excluidas)
{
    QString sql = QStringLiteral("SELECT ID, Descripcion FROM Categorias");
    // A blank or whitespace-only list means no filter.
    if (!excluidas.trimmed().isEmpty()) {
        QStringList ids;
        for (const QString& t : excluidas.split(u','))
            if (bool ok = false; t.trimmed().toInt(&ok), ok)
                ids << N(t.trimmed().toInt());
        // When no piece parses, no WHERE is added and every category is listed.
        if (!ids.isEmpty())
            sql += QStringLiteral(" WHERE NOT ID IN (") + ids.join(u',') + u')';
    }
    return sql + QStringLiteral(" ORDER BY Descripcion");
}

// ---- Lists

QString SQLListaCategorias()
{
    // The pseudo-row -1 counts the songs with no link to any category other than -1; its Prioridad
    // of -1 sorts it before each category whose Prioridad is above -1.
    return QStringLiteral(
        "SELECT c.id, c.descripcion, c.Prioridad, c.ColorCategoria, IFNULL(ac.canciones, 0) AS "
        "canciones, "
        "c.AgruparInterpretes, c.DuracionPromedio, c.EsVestidura\n"
        "FROM categorias c LEFT JOIN (SELECT id_categoria, count(*) as Canciones FROM "
        "AudioCategorias GROUP BY id_categoria) as ac ON c.ID = ac.id_categoria\n"
        "UNION\n"
        "SELECT -1, '~ Sin categoría ~', -1, 16777215, (SELECT count(*) FROM AUDIO WHERE NOT ID "
        "IN (SELECT DISTINCT ID_Audio FROM AudioCategorias WHERE ID_categoria <> -1)), 0, NULL, "
        "0\n"
        "ORDER BY Prioridad");
}

QString SQLCancionesDeCategoria(int idCategoria, const QString& descripcion,
                                const QString& columnasRoles, int roles)
{
    // The role columns are optional; the comma is added only when some are given.
    const QString rolesSel =
        columnasRoles.trimmed().isEmpty() ? QString() : columnasRoles + QStringLiteral(",\n");
    // Inner joins to the artist tables, so only songs with at least one artist link are listed;
    // GROUP BY a.ID later folds the several rows per song into one.
    const QString uniones = QStringLiteral("FROM audio a\n"
                                           "INNER JOIN AudioArtistas ai ON ai.ID_Audio = a.ID\n"
                                           "INNER JOIN Artistas i ON i.ID = ai.ID_Artista\n");
    // Songs without a category: no category text, no category date and the fixed package -1, with
    // the same column order as the other shape.
    if (idCategoria == -1)
        return QStringLiteral("SELECT a.ID, a.Clave, a.InterpreteAMostrar, a.Titulo, ") +
               GeneroDeInterpretes() + rolesSel +
               QStringLiteral("NULL as Categorias, a.Fecha_Entrada, NULL as FechaCategoria, "
                              "a.Ritmo, a.Album, a.Year, '-- Sin paquete --' as Paquete, -1 as "
                              "ID_Paquete\n") +
               uniones +
               QStringLiteral("WHERE not a.ID IN (SELECT DISTINCT ID_Audio FROM AudioCategorias "
                              "WHERE id_categoria <> -1)\nGROUP BY A.ID\nORDER BY Clave");
    // One NULL per role column, so the package rows of the UNION have as many columns as the song
    // rows; e.g. roles = 2 gives "NULL, NULL, ". `roles` must match the number of columns in
    // `columnasRoles`.
    QStringList nulos;
    for (int r = 0; r < roles; ++r)
        nulos << QStringLiteral("NULL");
    const QString id = N(idCategoria);
    // A song in a package of this category is listed under its package only.
    return QStringLiteral("SELECT a.ID, a.Clave, a.InterpreteAMostrar, a.Titulo, ") +
           GeneroDeInterpretes() + rolesSel + kCategoriasDeCancion +
           QStringLiteral(", a.Fecha_Entrada, ac.Fecha as FechaCategoria, a.Ritmo, a.Album, "
                          "a.Year, -1 as ID_Paquete\n") +
           uniones + CategoriasDeCancionesDe(id) +
           QStringLiteral("INNER JOIN AudioCategorias ac ON ac.ID_Audio = a.ID\n"
                          "WHERE a.ID NOT IN (SELECT pa.ID_Audio FROM paquetesaudio pa INNER "
                          "JOIN Paquetes p ON p.ID = pa.ID_Paquete WHERE p.ID_Categoria = ") +
           id + QStringLiteral(")\nAND (ac.id_categoria = ") + id +
           QStringLiteral(")\nGROUP BY A.ID\nUNION\n"
                          "SELECT p.ID, '' AS Clave, '' as InterpreteAMostrar, p.Nombre AS "
                          "Titulo, NULL AS Genero, ") +
           (nulos.isEmpty() ? QString() : nulos.join(QStringLiteral(", ")) + QStringLiteral(", ")) +
           TextoSQL(descripcion) +
           QStringLiteral(" AS categoria, NULL AS FechaEntrada, NULL AS fechaCategoria, NULL AS "
                          "Ritmo, NULL AS Album, NULL AS Year, p.ID AS ID_Paquete\n"
                          "FROM paquetes p WHERE p.ID_Categoria = ") +
           id + QStringLiteral("\nORDER BY ID_Paquete, Clave");
}

QString SQLCancionesDePaquetes(int idCategoria, const QString& columnasRoles)
{
    const QString rolesSel =
        columnasRoles.trimmed().isEmpty() ? QString() : columnasRoles + QStringLiteral(",\n");
    // FechaCategoria falls back to the entry date. The package join only matches packages of the
    // same category as the link, and ppa.ID_Paquete <> -1 is not true for NULL, so only songs in
    // one of the category's packages remain, sorted by package.
    return QStringLiteral("SELECT a.ID, a.Clave, a.InterpreteAMostrar, a.Titulo, ") +
           GeneroDeInterpretes() + rolesSel + kCategoriasDeCancion +
           QStringLiteral(", a.Ritmo, a.Album, a.Year, "
                          "a.Fecha_Entrada, ifnull(ac.Fecha,a.Fecha_Entrada) as FechaCategoria, "
                          "IFNULL(ppa.ID_paquete,-1) as ID_Paquete\n"
                          "FROM audio a\n"
                          "INNER JOIN AudioCategorias ac ON ac.ID_Audio = a.ID\n"
                          "INNER JOIN AudioArtistas ai ON ai.ID_Audio = a.ID\n"
                          "INNER JOIN Artistas i ON i.ID = ai.ID_Artista\n") +
           CategoriasDeCancionesDe(N(idCategoria)) +
           QStringLiteral(
               "LEFT JOIN (SELECT pa.ID_Paquete, pa.ID_Audio, p.ID_Categoria, p.Nombre FROM "
               "Paquetes p INNER JOIN PaquetesAudio pa ON p.ID = pa.ID_Paquete) ppa ON "
               "ppa.ID_Audio = a.ID AND ppa.ID_Categoria = ac.ID_Categoria\n"
               "WHERE (ac.id_categoria = ") +
           N(idCategoria) +
           QStringLiteral(") AND (ppa.ID_Paquete <> -1)\nGROUP BY A.ID\nORDER BY ID_Paquete");
}

QList<int> CancionesDeFilas(const QList<TFilaCancion>& filas, bool vistaDePaquete)
{
    QList<int> canciones;
    // Negative IDs are skipped, and repeats keep their first place. E.g. rows {4,-1}, {9,9},
    // {4,-1} give [4] in the song list, where row 9 is a package row, and [4,9] in the package
    // view.
    for (const TFilaCancion& f : filas)
        if (f.ID >= 0 && (vistaDePaquete || f.IDPaquete == -1) && !canciones.contains(f.ID))
            canciones << f.ID;
    return canciones;
}

QString PreguntaMoverCanciones(int destino, const QString& descripcionDestino)
{
    // The target -1 is the pseudo-category, so the question speaks of removing every category
    // instead of naming one.
    if (destino == -1)
        return QStringLiteral("¿Esta seguro que desea quitar TODAS las categorias de las canciones "
                              "seleccionadas??");
    return QStringLiteral("¿Esta seguro que desea mover las canciones a la categoria ") +
           descripcionDestino + u'?';
}

namespace {
// A category or a package another computer deleted while it was shown: nothing is written to it.
void RevisarQueExisteCategoria(TZConnection* coneccion, int categoria)
{
    RevisarQueExisteFila(coneccion, QStringLiteral("Categorias"), QStringLiteral("ID"), categoria,
                         MensajeFilaBorrada(QStringLiteral("la categoría"), true));
}
void RevisarQueExistePaquete(TZConnection* coneccion, int paquete)
{
    RevisarQueExisteFila(coneccion, QStringLiteral("Paquetes"), QStringLiteral("ID"), paquete,
                         MensajeFilaBorrada(QStringLiteral("el paquete"), false));
}
} // namespace

void MoverCancionesACategoria(TZConnection* coneccion, const QList<int>& canciones, int actual,
                              int destino)
{
    // An empty list or the same category has nothing to move, and returns before any query or
    // check.
    if (canciones.isEmpty() || actual == destino)
        return;
    // The pseudo-target -1 has no row to check; a real target is checked before any write.
    if (destino != -1)
        RevisarQueExisteCategoria(coneccion, destino);
    const QString lista = Lista(canciones);
    // Every category whose song set may change goes into promedios before the writes; Terminar is
    // called only after all of them.
    TPromedioCategoriasAlFinal promedios(coneccion);
    promedios.Agregar(actual);
    promedios.Agregar(destino);
    if (destino == -1) {
        // The songs' categories are collected before their links are deleted; after the delete
        // this query would find none.
        for (auto q = AbrirQry(coneccion,
                               QStringLiteral("SELECT DISTINCT ID_Categoria FROM AudioCategorias "
                                              "WHERE ID_Audio IN (") +
                                   lista + u')');
             !q->Eof(); q->Next())
            promedios.Agregar(q->Fields(0).AsInteger());
        EjecutarSQL(coneccion, QStringLiteral("DELETE FROM AudioCategorias WHERE ID_Audio in (") +
                                   lista + u')');
        // Without categories the songs belong to no package either.
        EjecutarSQL(coneccion,
                    QStringLiteral("DELETE FROM PaquetesAudio WHERE ID_Audio in (") + lista + u')');
    } else if (actual == -1) {
        // Songs coming from no category get a link only where none to the target exists, and only
        // if the song is still in Audio; e.g. songs 4 and 9 into 12, with 9 already in 12, insert
        // one row for 4.
        EjecutarSQL(coneccion,
                    QStringLiteral("INSERT INTO AudioCategorias (ID_Audio, ID_Categoria) SELECT "
                                   "a.ID, %1 FROM Audio a WHERE a.ID IN (%2) AND NOT EXISTS "
                                   "(SELECT 1 FROM AudioCategorias x WHERE x.ID_Audio = a.ID AND "
                                   "x.ID_Categoria = %1)")
                        .arg(N(destino), lista));
    } else {
        // A song already in the target keeps that link and only leaves the current category.
        EjecutarSQL(coneccion, QStringLiteral("DELETE ac FROM AudioCategorias ac INNER JOIN "
                                              "AudioCategorias d ON d.ID_Audio = ac.ID_Audio AND "
                                              "d.ID_Categoria = %1 WHERE ac.ID_Categoria = %2 AND "
                                              "ac.ID_Audio IN (%3)")
                                   .arg(N(destino), N(actual), lista));
        // This runs after the delete above, so it only moves links of songs not yet in the target
        // and never makes a second (song, target) link; the move also stamps today's date.
        EjecutarSQL(coneccion, QStringLiteral("UPDATE AudioCategorias SET ID_Categoria = %1, Fecha "
                                              "= DATE(NOW()) WHERE ID_Audio in (%3) AND "
                                              "id_categoria = %2")
                                   .arg(N(destino), N(actual), lista));
    }
    // Leaving a category also leaves its packages. With target -1 the links are already gone, and
    // this step's BorrarPaquetesVacios is what removes the packages they emptied.
    if (actual != -1) {
        EjecutarSQL(coneccion, QStringLiteral("DELETE pa FROM paquetesaudio pa INNER JOIN Paquetes "
                                              "p ON p.ID = pa.ID_Paquete WHERE p.ID_Categoria = ") +
                                   N(actual) + QStringLiteral(" AND pa.ID_Audio IN (") + lista +
                                   u')');
        BorrarPaquetesVacios(coneccion);
    }
    promedios.Terminar();
}

// ---- Packages

void BorrarPaquetesVacios(TZConnection* coneccion)
{
    // The IS NOT NULL filter matters: under SQL rules, NOT IN over a list holding a NULL is never
    // true, and no package would be deleted.
    EjecutarSQL(coneccion, QStringLiteral("DELETE FROM Paquetes WHERE NOT ID IN (SELECT DISTINCT "
                                          "ID_Paquete FROM PaquetesAudio WHERE ID_Paquete IS NOT "
                                          "NULL)"));
}

void MoverCancionAPaquete(TZConnection* coneccion, int cancion, int paquete)
{
    // The package is checked before its category is read and before any write.
    RevisarQueExistePaquete(coneccion, paquete);
    const int categoria = ObtenerEnteroSQL(
        coneccion, QStringLiteral("SELECT ID_Categoria FROM Paquetes WHERE ID = ") + N(paquete));
    // The song leaves any other package of the same category, so it sits in at most one package
    // per category; packages of other categories keep it.
    EjecutarSQL(coneccion, QStringLiteral("DELETE FROM PaquetesAudio WHERE ID_Audio = %1 AND "
                                          "ID_Paquete IN (SELECT ID FROM Paquetes WHERE "
                                          "ID_Categoria = %2)")
                               .arg(cancion)
                               .arg(categoria));
    // A song another computer deleted meanwhile gets no link row.
    EjecutarSQL(coneccion, QStringLiteral("INSERT INTO PaquetesAudio (ID_Audio,ID_Paquete) "
                                          "SELECT ID, %2 FROM Audio WHERE ID = %1")
                               .arg(cancion)
                               .arg(paquete));
    // The package the song left may now be empty.
    BorrarPaquetesVacios(coneccion);
}

namespace {
// A package's name is stored whole or not at all: one cut at the column's length would be
// another name, and the same stored name could be made twice in a category.
void RevisarNombreDePaquete(const QString& nombre)
{
    // An empty reason means the name fits the column; any other text is raised as the Exception.
    if (const QString r = RazonTextoNoCabe(
            QStringLiteral("Nombre del paquete"), nombre,
            LargoDeColumnaZel(QStringLiteral("Paquetes"), QStringLiteral("Nombre")));
        !r.isEmpty())
        throw Exception(r);
}
} // namespace

int NuevoPaquete(TZConnection* coneccion, int categoria, const QString& nombre,
                 const QList<int>& canciones)
{
    // All three checks come before the INSERT, so a refused package leaves nothing written.
    RevisarNombreDePaquete(nombre);
    RevisarQueExisteCategoria(coneccion, categoria);
    if (ExisteFilaSQL(coneccion, QStringLiteral("SELECT ID FROM Paquetes WHERE ID_Categoria = ") +
                                     N(categoria) + QStringLiteral(" AND Nombre = ") +
                                     TextoSQL(nombre)))
        throw Exception(QStringLiteral("No se puede crear un nuevo paquete porque ya existe otro "
                                       "paquete con el mismo nombre."));
    // The value EjecutarSQL returns for the INSERT is used as the new package's ID and passed on
    // to AgregarAPaquete.
    const int paquete = int(EjecutarSQL(
        coneccion, QStringLiteral("INSERT INTO Paquetes (Nombre,ID_Categoria, LastUsed) VALUES(") +
                       TextoSQL(nombre) + u',' + N(categoria) + QStringLiteral(",'2000-01-01')")));
    AgregarAPaquete(coneccion, paquete, canciones);
    return paquete;
}

void AgregarAPaquete(TZConnection* coneccion, int paquete, const QList<int>& canciones)
{
    // One MoverCancionAPaquete per song, each taking the song out of the category's other
    // packages.
    for (int c : canciones)
        MoverCancionAPaquete(coneccion, c, paquete);
    BorrarPaquetesVacios(coneccion);
}

void RenombrarPaquete(TZConnection* coneccion, int paquete, const QString& nombre)
{
    // The trimmed name is what gets checked, compared and stored.
    const QString limpio = nombre.trimmed();
    if (limpio.isEmpty())
        throw Exception(QStringLiteral("No se ha especificado un nombre válido para el paquete."));
    RevisarNombreDePaquete(limpio);
    RevisarQueExistePaquete(coneccion, paquete);
    const int categoria = ObtenerEnteroSQL(
        coneccion, QStringLiteral("SELECT ID_Categoria FROM Paquetes WHERE ID = ") + N(paquete));
    // The package itself is excluded, so keeping its current name passes.
    if (ExisteFilaSQL(coneccion, QStringLiteral("SELECT ID FROM Paquetes WHERE Nombre = ") +
                                     TextoSQL(limpio) + QStringLiteral(" AND ID_Categoria = ") +
                                     N(categoria) + QStringLiteral(" AND ID <> ") + N(paquete)))
        throw Exception(
            QStringLiteral("Ya existe un paquete con el mismo nombre en la categoría actual."));
    EjecutarSQL(coneccion, QStringLiteral("UPDATE Paquetes SET Nombre = ") + TextoSQL(limpio) +
                               QStringLiteral(" WHERE ID = ") + N(paquete));
}

void BorrarPaquete(TZConnection* coneccion, int paquete)
{
    // Links go first, then the package row; nothing else is emptied, so no sweep for empty
    // packages follows.
    EjecutarSQL(coneccion,
                QStringLiteral("DELETE FROM paquetesaudio WHERE id_paquete = ") + N(paquete));
    EjecutarSQL(coneccion, QStringLiteral("DELETE FROM paquetes WHERE id = ") + N(paquete));
}

void SacarCancionesDePaquete(TZConnection* coneccion, const QList<int>& canciones)
{
    if (canciones.isEmpty())
        return;
    // Removes the songs from the packages of every category, not only the one shown.
    EjecutarSQL(coneccion, QStringLiteral("DELETE FROM paquetesaudio WHERE id_audio IN (") +
                               Lista(canciones) + u')');
    BorrarPaquetesVacios(coneccion);
}

// ---- The categories window

TFlujoCategorias::TFlujoCategorias(TDialogos& dialogos, TZConnection* coneccion)
    : m_dialogos(dialogos)
    , m_coneccion(coneccion)
{}

QString TFlujoCategorias::Descripcion(int categoria) const
{
    return ObtenerValorSQL(m_coneccion,
                           QStringLiteral("SELECT descripcion FROM categorias WHERE ID = ") +
                               N(categoria))
        .toString();
}

bool TFlujoCategorias::TienePaquetes(int categoria) const
{
    return ExisteFilaSQL(m_coneccion,
                         QStringLiteral("SELECT ID FROM Paquetes WHERE ID_Categoria = ") +
                             N(categoria));
}

bool TFlujoCategorias::CambiarCategoriaDe(const QList<int>& canciones, int destino,
                                          QString (*pregunta)(int, const QString&),
                                          const std::function<void(TZConnection*)>& cambiar)
{
    if (canciones.isEmpty())
        return false;
    // `pregunta` gets the target ID and its description; anything but Yes returns false with
    // nothing changed.
    if (m_dialogos.Mensaje(pregunta(destino, Descripcion(destino)), TTipoMensaje::Confirmacion,
                           mbYesNo) != mrYes)
        return false;
    try {
        // An exception is shown, not rethrown, and true is still returned, since some songs may
        // already have moved.
        cambiar(m_coneccion);
    } catch (const std::exception& e) {
        m_dialogos.Mensaje(
            QStringLiteral("Ocurrio un error, no todas las canciones se cambiaron de categoria") +
                u'\n' + MensajeDeExcepcion(e),
            TTipoMensaje::Error, mbOK);
    }
    return true;
}

bool TFlujoCategorias::MoverCanciones(const QList<int>& canciones, int actual, int destino)
{
    // The same category returns false before any dialog.
    if (destino == actual)
        return false;
    // The lambda captures by reference and runs inside CambiarCategoriaDe before that call
    // returns.
    return CambiarCategoriaDe(canciones, destino, PreguntaMoverCanciones, [&](TZConnection* c) {
        MoverCancionesACategoria(c, canciones, actual, destino);
    });
}

void TFlujoCategorias::DespuesDeEditar(int id, const QString& antes)
{
    SeguirRenombre(m_coneccion, ClaseCategoria(), id, antes,
                   [&](const QString& viejo, const QString& nuevo) {
                       // Called with the old and new descriptions, and updates the formula events
                       // of this ID.
                       RenombrarCategoriaEnEventos(m_coneccion, id, viejo, nuevo);
                   });
}

int TFlujoCategorias::NuevoPaquete(int categoria, const QList<int>& canciones)
{
    QString nombre;
    // Cancel returns -1; an entered name goes on untrimmed, and exceptions from the free function
    // reach the caller.
    if (!m_dialogos.PedirTexto(QStringLiteral("Nuevo paquete.."),
                               QStringLiteral("Nombre del paquete:"), nombre))
        return -1;
    // The :: prefix calls the free function, not this member of the same name.
    return ::NuevoPaquete(m_coneccion, categoria, nombre, canciones);
}

TPeticionSeleccion TFlujoCategorias::PeticionPaqueteExistente(int categoria, int paqueteActual)
{
    TPeticionSeleccion p;
    p.caption = QStringLiteral("Agregar a paquete existente");
    // Both IDs are integers put in with arg; the current package is left out of the choices.
    p.sql = QStringLiteral("SELECT ID, Nombre FROM Paquetes WHERE ID_Categoria = %1 AND ID <> %2")
                .arg(categoria)
                .arg(paqueteActual);
    return p;
}

bool TFlujoCategorias::RenombrarPaquete(int paquete)
{
    // The current name fills the prompt, so the user edits it instead of starting empty.
    QString nombre =
        ObtenerValorSQL(m_coneccion,
                        QStringLiteral("SELECT Nombre FROM Paquetes WHERE ID = ") + N(paquete))
            .toString();
    if (!m_dialogos.PedirTexto(QStringLiteral("Renombrar paquete ..."),
                               QStringLiteral("Nombre del paquete:"), nombre))
        return false;
    ::RenombrarPaquete(m_coneccion, paquete, nombre);
    return true;
}

bool TFlujoCategorias::BorrarPaquete(int paquete, const QString& titulo)
{
    if (m_dialogos.Mensaje(QStringLiteral("¿Esta seguro que queire borrar el paquete ") + titulo +
                               u'?',
                           TTipoMensaje::Confirmacion, mbYesNo) != mrYes)
        return false;
    ::BorrarPaquete(m_coneccion, paquete);
    return true;
}

bool TFlujoCategorias::SacarDePaquete(const QList<int>& canciones)
{
    if (canciones.isEmpty())
        return false;
    // The wording follows the count: one song, or several.
    if (m_dialogos.Mensaje(
            canciones.size() == 1
                ? QStringLiteral("¿Esta seguro que desea sacar la canción del paquete?")
                : QStringLiteral("¿Esta seguro que desea sacar las canciones del paquete?"),
            TTipoMensaje::Confirmacion, mbYesNo) != mrYes)
        return false;
    SacarCancionesDePaquete(m_coneccion, canciones);
    return true;
}
