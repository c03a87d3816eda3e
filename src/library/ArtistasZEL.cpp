/*
 * Holds the catalog rules and SQL for artists and their roles, and the renaming and reassignment
 * of artists on songs. TClaseInterprete and TClaseRol give each catalog's grid columns. TClaseRol
 * refuses to edit or delete a system role, and refuses to delete a role still used by songs. A
 * renamed artist's name is replaced inside each song's InterpreteAMostrar text, a list of names
 * joined by kSeparador. Every new text is worked out and checked against the column length first,
 * and any text that does not fit stops the change before a row is written. TFlujoInterpretes
 * connects these to the artists window for moving songs, following a rename, and deleting.
 */
#include "ArtistasZEL.h"

#include "BaseVariables.h"
#include "EstructuraBDZel.h"
#include "RenombreCatalogo.h"
#include "TsmDBUtils.h"
#include "TsmStrings.h"
#include "ZELUtils.h"
#include "tsmContextoTrabajo.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"

#include <QStringList>

#include <vector>

namespace {
// Splitting and joining the performer text both use this separator, so it has to match the stored
// text exactly.
const QString kSeparador = QStringLiteral(" / ");
}

void TClaseInterprete::GetColumnDefinitions(TColumnDefinitionArray& columnas) const
{
    AddColumnDefinition(columnas, QStringLiteral("Nombre"), QStringLiteral("Intérprete"),
                        TTipoColumna::Texto, 0, true);
}

const TClaseInterprete& ClaseInterprete()
{
    // A single shared instance, built on first use.
    static const TClaseInterprete clase;
    return clase;
}

QStringList NombresDeRoles(TZConnection* coneccion)
{
    QStringList nombres;
    // Only the name column is kept, and rows come in whatever order the query returns, since there
    // is no ORDER BY.
    for (auto q = ::AbrirQry(coneccion, QStringLiteral("SELECT ID, Nombre FROM RolesArtistas"));
         !q->Eof(); q->Next())
        nombres << q->Fields(1).AsString();
    return nombres;
}

QHash<int, QString> RolesPorID(TZConnection* coneccion)
{
    QHash<int, QString> roles;
    for (auto q = ::AbrirQry(coneccion, QStringLiteral("SELECT ID, Nombre FROM RolesArtistas"));
         !q->Eof(); q->Next())
        roles.insert(q->Fields(0).AsInteger(), q->Fields(1).AsString());
    return roles;
}

int NumeroDeRoles(TZConnection* coneccion)
{
    return ObtenerEnteroSQL(coneccion, QStringLiteral("SELECT COUNT(*) FROM RolesArtistas"));
}

// Ordered by ID, unlike SQLListaDeRoles, which orders by name.
QString SQLRolesPorID()
{
    return QStringLiteral("SELECT ID, Nombre FROM RolesArtistas ORDER BY ID");
}

QString SQLListaDeArtistas()
{
    return QStringLiteral("SELECT ID, Nombre FROM Artistas ORDER BY Nombre");
}

QString SQLListaDeRoles()
{
    return QStringLiteral("SELECT ID, Nombre FROM RolesArtistas ORDER BY Nombre");
}

void IniciarArtistaNuevo(TDataSet& fila)
{
    // A new artist starts with its own separation time switched off.
    fila.FieldByName(QStringLiteral("UsarTiempoSeparacionArtista")).SetValue(0);
}

void CompletarSeparacion(TDataSet& fila)
{
    TField separacion = fila.FieldByName(QStringLiteral("TiempoSeparacionArtista"));
    // A null time becomes 00:00:00; a time that is already set is kept.
    if (separacion.IsNull())
        separacion.SetValue(QStringLiteral("00:00:00"));
}

void TClaseRol::GetColumnDefinitions(TColumnDefinitionArray& columnas) const
{
    AddColumnDefinition(columnas, QStringLiteral("Nombre"), QStringLiteral("Nombre"),
                        TTipoColumna::Texto, 0, true);
}

namespace {
// Name of a system role, or empty when the role may be changed.
QString RolDeSistema(int id)
{
    auto q = AbrirQry(ConeccionGlobal,
                      QStringLiteral("SELECT Nombre, EsDeSistema FROM RolesArtistas WHERE ID = ") +
                          QString::number(id));
    // Only EsDeSistema equal to 1 marks a system role; a missing row, NULL or any other value
    // gives an empty name, so the role counts as changeable.
    if (q->Eof() || q->Fields(1).IsNull() || q->Fields(1).AsInteger() != 1)
        return {};
    return q->Fields(0).AsString();
}
} // namespace

bool TClaseRol::CanEdit(int id, QStringList& razones) const
{
    const QString nombre = RolDeSistema(id);
    if (nombre.isEmpty())
        return true;
    // A refused edit adds one reason that names the role.
    razones << nombre + QStringLiteral(" es un rol de sistema y no puede ser editado");
    return false;
}

bool TClaseRol::CanDelete(int id, QStringList& razones, TDialogos&) const
{
    // The system check comes before the song count, so a system role yields only the system
    // reason.
    const QString nombre = RolDeSistema(id);
    if (!nombre.isEmpty()) {
        razones << nombre + QStringLiteral(" es un rol de sistema y no puede ser borrado");
        return false;
    }
    // DISTINCT counts songs rather than links, so a song that uses the role for two artists counts
    // once.
    const int canciones = ObtenerEnteroSQL(
        ConeccionGlobal,
        QStringLiteral(
            "SELECT COUNT(DISTINCT ID_Audio) FROM AudioArtistas WHERE ID_RolArtista = ") +
            QString::number(id));
    if (canciones > 0) {
        // For example, a role linked to songs 7 and 9 gives the reason with %1 filled as 2.
        razones << QStringLiteral("El rol está asignado a %1 canciones").arg(canciones);
        return false;
    }
    return true;
}

const TClaseRol& ClaseRol()
{
    static const TClaseRol clase;
    return clase;
}

QString ReemplazarNombreEnTexto(const QString& interpretes, const QString& viejo,
                                const QString& nuevo)
{
    // Names compare without regard to case, so Luna, LUNA and luna are the same name.
    const auto igual = [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) == 0;
    };
    // An empty text splits into one empty entry, which is joined back into the empty text.
    QStringList nombres = interpretes.split(kSeparador);
    // The old entries themselves do not count: renaming Luna to LUNA replaces, not removes.
    bool yaEsta = false;
    for (const QString& n : nombres)
        if (igual(n, nuevo) && !igual(n, viejo))
            yaEsta = true;
    // For example, renaming Luna to Mar in "Sol / Luna" gives "Sol / Mar". Renaming Luna to Sol,
    // which is already listed, drops Luna and gives "Sol", so no name appears twice.
    QStringList resultado;
    for (const QString& n : nombres) {
        if (!igual(n, viejo))
            resultado << n;
        else if (!yaEsta)
            resultado << nuevo;
    }
    return resultado.join(kSeparador);
}

namespace {
// The song's performer text with the name replaced; `razon` says why its column cannot keep it
// whole (empty when it can).
QString InterpretesReemplazados(TZConnection* coneccion, int idAudio, const QString& viejo,
                                const QString& nuevo, QString& razon)
{
    // The song's Clave is read only to name the song in the reason.
    auto q = AbrirQry(coneccion, QStringLiteral("SELECT Clave, InterpreteAMostrar FROM Audio "
                                                "WHERE ID = ") +
                                     QString::number(idAudio));
    const QString actual = q->Fields(1).AsString();
    const QString texto = ReemplazarNombreEnTexto(actual, viejo, nuevo);
    razon.clear();
    // Length is checked only when the text changed, so an unchanged text never blocks the rename,
    // however long it is.
    if (texto != actual)
        if (const QString r = RazonTextoNoCabe(
                QStringLiteral("Intérprete a mostrar"), texto,
                LargoDeColumnaZel(QStringLiteral("audio"), QStringLiteral("InterpreteAMostrar")));
            !r.isEmpty())
            razon = QStringLiteral("Canción ") + q->Fields(0).AsString() + QStringLiteral(": ") + r;
    return texto;
}

void EscribirInterpretes(TZConnection* coneccion, int idAudio, const QString& texto)
{
    EjecutarSQL(coneccion, QStringLiteral("UPDATE Audio SET InterpreteAMostrar = ") +
                               TextoSQL(texto) + QStringLiteral(" WHERE ID = ") +
                               QString::number(idAudio));
}

[[noreturn]] void NoCabenInterpretes(const QStringList& razones)
{
    // The message lists each song that did not fit, one per line. The closing sentence holds
    // because every caller throws before writing any text.
    throw Exception(razones.join(u'\n') +
                    QStringLiteral("\nNo se cambió el intérprete a mostrar de ninguna canción."));
}
} // namespace

void ReemplazarNombreEnCancion(TZConnection* coneccion, int idAudio, const QString& viejo,
                               const QString& nuevo)
{
    QString razon;
    // For a single song, a reason stops the change before the write.
    const QString texto = InterpretesReemplazados(coneccion, idAudio, viejo, nuevo, razon);
    if (!razon.isEmpty())
        NoCabenInterpretes({razon});
    EscribirInterpretes(coneccion, idAudio, texto);
}

void ReemplazarNombreDeArtistaEnCanciones(TZConnection* coneccion, int idArtista,
                                          const QString& viejo, const QString& nuevo,
                                          const TContextoTrabajo& contexto)
{
    // Each row is a link of the artist to a song. A song linked in two roles comes twice and is
    // written twice with the same text, because all texts are worked out from the stored values
    // before any write.
    auto q = AbrirQry(coneccion,
                      QStringLiteral("SELECT ID_Audio FROM AudioArtistas ai WHERE ID_Artista = ") +
                          QString::number(idArtista));
    // The progress level counts rows and advances only while writing.
    TNivelTrabajo nivel(contexto, q->RecordCount(),
                        QStringLiteral("Reemplazando nombre de artista en canciones"));
    // Every text first: one that its column cannot keep whole stops the change before any song
    // is written.
    std::vector<std::pair<int, QString>> textos;
    QStringList razones;
    for (; !q->Eof(); q->Next()) {
        QString razon;
        const int id = q->Fields(0).AsInteger();
        textos.emplace_back(id, InterpretesReemplazados(coneccion, id, viejo, nuevo, razon));
        if (!razon.isEmpty())
            razones << razon;
    }
    // Throwing here leaves every song as it was, since nothing has been written yet.
    if (!razones.isEmpty())
        NoCabenInterpretes(razones);
    for (const auto& [id, texto] : textos) {
        EscribirInterpretes(coneccion, id, texto);
        nivel.Avanzar();
    }
}

void ReasignarArtista(TZConnection* coneccion, int idAudio, int origen, int rol, int destino)
{
    // These are the old artist's rows on this song, limited to one role when rol is positive.
    QString sql = QStringLiteral("SELECT ID, ID_RolArtista, UsarParaSeparacion FROM AudioArtistas "
                                 "WHERE ID_Audio = %1 AND ID_Artista = %2")
                      .arg(idAudio)
                      .arg(origen);
    if (rol > 0)
        sql += QStringLiteral(" AND ID_RolArtista = ") + QString::number(rol);
    auto filas = AbrirQry(coneccion, sql);
    // The performer text is worked out before any row moves: one its column cannot keep whole
    // leaves the song as it was.
    bool interprete = false;
    // The performer text is rewritten only when some of these rows has role ID 1.
    for (; !filas->Eof(); filas->Next())
        interprete = interprete || filas->Fields(1).AsInteger() == 1;
    QString interpretes;
    if (interprete) {
        QString razon;
        // Both artist names are read before any row changes.
        interpretes =
            InterpretesReemplazados(coneccion, idAudio, NombreDeArtista(coneccion, origen),
                                    NombreDeArtista(coneccion, destino), razon);
        if (!razon.isEmpty())
            NoCabenInterpretes({razon});
    }
    // First rewinds the rows already walked by the check above.
    for (filas->First(); !filas->Eof(); filas->Next()) {
        const int id = filas->Fields(0).AsInteger();
        const int rolFila = filas->Fields(1).AsInteger();
        const bool separar = filas->Fields(2).AsInteger() == 1;
        // Looks for a row that already links the target artist to this song in the same role.
        auto otra = AbrirQry(coneccion, QStringLiteral("SELECT ID, UsarParaSeparacion FROM "
                                                       "AudioArtistas WHERE ID_Audio = %1 AND "
                                                       "ID_Artista = %2 AND ID_RolArtista = %3")
                                            .arg(idAudio)
                                            .arg(destino)
                                            .arg(rolFila));
        // With no such row, the old row simply takes the new artist.
        if (otra->Eof()) {
            EjecutarSQL(coneccion, QStringLiteral("UPDATE AudioArtistas SET ID_Artista = %1 WHERE "
                                                  "ID = %2")
                                       .arg(destino)
                                       .arg(id));
        } else {
            // When merging, the kept row uses separation only if both rows did; for example 1 and
            // 0 give 0.
            const bool ambos = separar && otra->Fields(1).AsInteger() == 1;
            EjecutarSQL(coneccion,
                        QStringLiteral("UPDATE AudioArtistas SET UsarParaSeparacion = %1 WHERE "
                                       "ID = %2")
                            .arg(ambos ? 1 : 0)
                            .arg(otra->Fields(0).AsInteger()));
            // Deleting the old row keeps the song from listing the target twice in one role.
            EjecutarSQL(coneccion, QStringLiteral("DELETE FROM AudioArtistas WHERE ID = ") +
                                       QString::number(id));
        }
    }
    // The text is written after the rows move, using the value checked before any change.
    if (interprete)
        EscribirInterpretes(coneccion, idAudio, interpretes);
}

QString SQLArtistas(int rol)
{
    // The separation time shows as hours:minutes:seconds only when the artist uses it, and as an
    // empty string otherwise.
    QString sql = QStringLiteral(
        "SELECT ID, Nombre, Genero, IF(UsarTiempoSeparacionArtista = 1, "
        "TIME_FORMAT(TiempoSeparacionArtista, '%H:%i:%s'), '') AS TiempoSeparacionArtista\n"
        "FROM Artistas\n");
    // A positive rol keeps only artists that have songs in that role; zero or less lists every
    // artist.
    if (rol > 0)
        sql += QStringLiteral("WHERE ID IN (SELECT DISTINCT ID_Artista FROM AudioArtistas WHERE "
                              "ID_RolArtista = ") +
               QString::number(rol) + QStringLiteral(")\n");
    return sql + QStringLiteral("ORDER BY Nombre");
}

QString SQLCancionesDeArtista(int idArtista, int rol, const QString& columnasRoles)
{
    QStringList columnas{QStringLiteral("a.ID"), QStringLiteral("a.Clave"),
                         QStringLiteral("a.Titulo"),
                         QStringLiteral("GROUP_CONCAT(distinct c.descripcion ORDER BY "
                                        "c.descripcion) as Categorias")};
    // Role columns, when given, sit between Categorias and Album.
    if (!columnasRoles.trimmed().isEmpty())
        columnas << columnasRoles;
    columnas << QStringLiteral("a.Album") << QStringLiteral("a.Year") << QStringLiteral("a.Ritmo")
             << QStringLiteral("a.Disquera")
             << QStringLiteral("(a.Duracion/60/60/24) as DuracionTIme")
             << QStringLiteral("a.Fecha_Entrada") << QStringLiteral("a.Idioma")
             << QStringLiteral("a.Ranking");
    // The joins repeat each song once per category and artist. GROUP BY a.ID folds them back into
    // one row, and GROUP_CONCAT DISTINCT lists each category once.
    QString sql = QStringLiteral("SELECT ") + columnas.join(QStringLiteral(",\n")) +
                  QStringLiteral("\nFROM Audio a\n"
                                 "LEFT JOIN audiocategorias ac ON ac.ID_Audio = a.ID\n"
                                 "LEFT JOIN categorias c ON c.ID = ac.ID_Categoria\n"
                                 "LEFT JOIN audioArtistas ai ON ai.ID_Audio = a.ID\n"
                                 "LEFT JOIN Artistas i ON i.ID = ai.ID_Artista\n"
                                 "WHERE a.ID IN (SELECT DISTINCT ID_Audio\n"
                                 "FROM AudioArtistas\n"
                                 "WHERE ID_Artista = ") +
                  QString::number(idArtista);
    if (rol > 0)
        sql += QStringLiteral(" AND ID_RolArtista = ") + QString::number(rol);
    return sql + QStringLiteral(")\nGROUP BY a.ID\nORDER BY Clave asc, Titulo");
}

bool BorrarArtista(TZConnection* coneccion, TDialogos& dialogos, int id, const QString& nombre)
{
    // A linked song blocks the delete before the user is asked to confirm.
    if (ExisteFilaSQL(coneccion,
                      QStringLiteral("SELECT ID FROM AudioArtistas WHERE ID_Artista = ") +
                          QString::number(id) + QStringLiteral(" LIMIT 1"))) {
        dialogos.Mensaje(QStringLiteral("No se puede borrar el artista porque hay canciones que lo "
                                        "tienen asignado."),
                         TTipoMensaje::Error, mbOK);
        return false;
    }
    if (dialogos.Mensaje(QStringLiteral("¿Desea borrar el artista: ") + nombre + u'?',
                         TTipoMensaje::Confirmacion, mbYesNo) != mrYes)
        return false;
    // A failing delete is reported in a message and returns false instead of propagating.
    try {
        EjecutarSQL(coneccion,
                    QStringLiteral("DELETE FROM Artistas WHERE ID = ") + QString::number(id));
    } catch (const std::exception&) {
        dialogos.Mensaje(QStringLiteral("Ocurrió un error al tratar de borrar el artista: ") +
                             nombre,
                         TTipoMensaje::Error, mbOK);
        return false;
    }
    return true;
}

QString NombreDeArtista(TZConnection* coneccion, int artista)
{
    return ObtenerValorSQL(coneccion, QStringLiteral("SELECT Nombre FROM Artistas WHERE ID = ") +
                                          QString::number(artista))
        .toString();
}

// ---- The artists window

TFlujoInterpretes::TFlujoInterpretes(TDialogos& dialogos, TZConnection* coneccion)
    : m_dialogos(dialogos)
    , m_coneccion(coneccion)
{}

void TFlujoInterpretes::MoverCanciones(const QList<int>& canciones, int origen, int rol,
                                       int destino)
{
    // Songs are not given an artist another computer deleted while it was chosen.
    RevisarQueExisteFila(m_coneccion, QStringLiteral("Artistas"), QStringLiteral("ID"), destino,
                         MensajeFilaBorrada(QStringLiteral("el artista"), false));
    // Each song is reassigned in its own call. A text that does not fit throws and stops the loop,
    // leaving the songs already handled with the new artist.
    for (int cancion : canciones)
        ReasignarArtista(m_coneccion, cancion, origen, rol, destino);
}

void TFlujoInterpretes::DespuesDeEditar(int id, const QString& antes,
                                        const TContextoTrabajo& contexto)
{
    // The lambda rewrites the songs' texts with the old and new names that SeguirRenombre passes
    // to it.
    SeguirRenombre(
        m_coneccion, ClaseInterprete(), id, antes, [&](const QString& viejo, const QString& nuevo) {
            ReemplazarNombreDeArtistaEnCanciones(m_coneccion, id, viejo, nuevo, contexto);
        });
}

bool TFlujoInterpretes::Borrar(int id, const QString& nombre)
{
    // Goes through BorrarArtista so its song check and confirmation apply here too.
    return BorrarArtista(m_coneccion, m_dialogos, id, nombre);
}
