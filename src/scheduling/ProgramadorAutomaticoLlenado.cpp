// Filling the day's schema: fill order, candidate conditions, separations and placements.
#include "ProgramadorAutomatico.h"

#include "CandidatasZEL.h"
#include "CandidatosEsquema.h"
#include "FilasTrabajo.h"
#include "ProgramacionSQL.h"
#include "TsmStrings.h"
#include "tsmDebugUtils.h"
#include "tsmExcepciones.h"

#include <QRegularExpression>

#include "TsmDBUtils.h"
#include "ZELdm.h"
#include <QSet>
#include <QSqlRecord>
#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <tuple>

using namespace ProgSQL;

namespace {

const QString kUnion = QStringLiteral("\r\n      AND ");

QString Pieza(const QString& condicion, const QString& comentario)
{
    return condicion + QStringLiteral("   #") + TextoDeComentario(comentario);
}

// The condition that leaves out a set of songs (IDs joined by commas; none leaves out none).
QString NoEnCanciones(const QString& ids)
{
    // The empty case yields a piece that is always true, so callers can substitute it for a slower
    // piece without changing how the pieces are joined. For example, ids "5,9" gives "(NOT
    // a.ID_Audio IN (5,9))".
    return ids.isEmpty() ? QStringLiteral("(TRUE)")
                         : QStringLiteral("(NOT a.ID_Audio IN (") + ids + QStringLiteral("))");
}

// The list is split on commas and each element is trimmed, so "3, 12" holds "12" but not "1",
// since no substring match is done. An empty list splits into one empty element, so it holds only
// an empty value.
bool EnLista(const QString& lista, const QString& valor)
{
    for (const QString& e : lista.split(QLatin1Char(',')))
        if (e.trimmed() == valor)
            return true;
    return false;
}

} // namespace

// Artists of a song are cached per song ID. When m_cancionesLeidas is set, a song missing from the
// map is stored with an empty list and no query is run. Otherwise one query reads the song's rows
// ordered by AudioArtistas.ID. A NULL UsarParaSeparacion counts as 0, so such an artist is not
// used for separation.
const QList<TProgramadorAutomatico::TArtistaCancion>&
TProgramadorAutomatico::ArtistasDeCancion(int cancion)
{
    auto it = m_artistasCancion.find(cancion);
    if (it == m_artistasCancion.end() && m_cancionesLeidas)
        it = m_artistasCancion.insert(cancion, {});
    if (it == m_artistasCancion.end()) {
        QList<TArtistaCancion> lista;
        auto q = AbrirQry(
            m_sesion,
            QStringLiteral("SELECT ai.ID_Artista, i.Nombre, IFNULL(ai.UsarParaSeparacion,0) "
                           "FROM AudioArtistas ai LEFT JOIN Artistas i ON i.ID = "
                           "ai.ID_Artista WHERE ai.ID_Audio = ") +
                QString::number(cancion) + QStringLiteral(" ORDER BY ai.ID"));
        for (; !q->Eof(); q->Next())
            lista.append(
                {q->Value(0).toInt(), q->Value(1).toString(), q->Value(2).toInt() == 1, 0});
        it = m_artistasCancion.insert(cancion, lista);
    }
    return *it;
}

// This follows the same caching rule as ArtistasDeCancion. With m_cancionesLeidas set, an unknown
// song gets an empty category list instead of a query.
const QList<int>& TProgramadorAutomatico::CategoriasDeCancion(int cancion)
{
    auto it = m_categoriasCancion.find(cancion);
    if (it == m_categoriasCancion.end() && m_cancionesLeidas)
        it = m_categoriasCancion.insert(cancion, {});
    if (it == m_categoriasCancion.end()) {
        QList<int> cats;
        auto q = AbrirQry(
            m_sesion, QStringLiteral("SELECT ID_Categoria FROM AudioCategorias WHERE ID_Audio = ") +
                          QString::number(cancion));
        for (; !q->Eof(); q->Next())
            cats << q->Value(0).toInt();
        it = m_categoriasCancion.insert(cancion, cats);
    }
    return *it;
}

// The upper-cased column names of the three tables that the candidate query joins are read once
// and reused. They are the names that decide whether a condition needs the joins. If every query
// returns no columns, the set stays empty and is read again on the next call.
const QSet<QString>& TProgramadorAutomatico::ColumnasUnidas()
{
    if (m_columnasUnidas.isEmpty())
        for (const char* tabla : {"AudioCodigosSonoros", "AudioArtistas", "AudioCategorias"}) {
            auto q =
                AbrirQry(m_sesion, QStringLiteral("SHOW COLUMNS FROM ") + QLatin1String(tabla));
            for (; !q->Eof(); q->Next())
                m_columnasUnidas.insert(q->Value(0).toString().toUpper());
        }
    return m_columnasUnidas;
}

qint64 TProgramadorAutomatico::TiempoSeparacionDeArtista(int artista)
{
    // -1 stands for no separation set for this artist, and callers compare against -1 to detect
    // that.
    return m_separacionArtista.value(artista, -1);
}

TSeparacionArtista TProgramadorAutomatico::ObtenerTiempoSeparacionDeArtistaDeAudio(int cancion,
                                                                                   int artista,
                                                                                   int categoria)
{
    const TTemporizadorDepuracion temporizador(
        QStringLiteral("TfrmAutoProg.Programar2.lObtenerTiempoSeparacionDeArtistaDeAudio"));
    // The global separation is the starting value, labelled "Global".
    TSeparacionArtista r{m_separacionGlobal, QStringLiteral("Global")};
    bool hay = false;
    qint64 maximo = 0;
    // The largest category separation wins among the song's categories. When categoria is above 0,
    // only that one category is considered. For example, categories 4 (600 s) and 7 (900 s) give
    // 900 with categoria 0, but 600 with categoria 4.
    for (int c : CategoriasDeCancion(cancion)) {
        if (categoria > 0 && c != categoria)
            continue;
        auto s = m_separacionCategoria.find(c);
        if (s == m_separacionCategoria.end())
            continue;
        if (!hay || *s > maximo)
            maximo = *s;
        hay = true;
    }
    if (hay) {
        r.segundos = maximo;
        r.origen = QStringLiteral("Categoria");
    }
    // An artist value overrides both the global and the category values, even when it is 0,
    // because only -1 means unset. A song with category separation 900 and an artist with 1200
    // ends with 1200, labelled "Artista".
    if (artista > 0 && TiempoSeparacionDeArtista(artista) > -1) {
        r.segundos = TiempoSeparacionDeArtista(artista);
        r.origen = QStringLiteral("Artista");
    }
    return r;
}

void TProgramadorAutomatico::ProgramaEsquema(const QDate& fecha)
{
    const TTemporizadorDepuracion temporizador(
        QStringLiteral("TfrmAutoProg.Programar2.lProgramaEsquema"));
    QList<qint64> filas;
    // The IDs of the rows still to fill are read first: negative ID_Evento other than -3, and
    // table Audio, =INTERPRETEANTERIOR or Textos. The ORDER BY sets the fill order: assignment
    // priority, then priority, then category (no category sorts as -1), then hour, position and
    // ID.
    auto q = AbrirQry(m_sesion,
                      QStringLiteral("SELECT ID, Hora, Posicion FROM ") + TablaTrabajo(fecha) +
                          QStringLiteral(" WHERE ID_Evento < 0 AND ID_Evento <> -3 AND (Tabla = "
                                         "'Audio' OR Tabla = '=INTERPRETEANTERIOR' OR Tabla = "
                                         "'Textos') ORDER BY PrioridadAsignacion, Prioridad, "
                                         "IFNULL(ID_Categoria,-1), Hora, Posicion, ID"));
    for (; !q->Eof(); q->Next())
        filas << q->Value(0).toLongLong();
    int paso = 0;
    for (qint64 id : filas) {
        // Cancellation is checked between rows only, so the row in progress is always finished
        // before the loop stops.
        if (Cancelado())
            break;
        ProgramaElementoEsquema(id, fecha);
        Progreso(QStringLiteral("Programando: ") + fecha.toString(QStringLiteral("dd/MM/yyyy")),
                 ++paso, int(filas.size()));
    }
}

void TProgramadorAutomatico::AgregarCondicionNoEnLista(QStringList& piezas, const QString& campo,
                                                       const QString& lista, bool comillas,
                                                       QHash<int, TPiezaEnMemoria>& memorias)
{
    // A blank list, or one that yields no values, adds no piece and no memory entry.
    if (lista.trimmed().isEmpty())
        return;
    const QStringList elementos = ValoresDeLista(lista, comillas);
    const QString valores = elementos.join(QLatin1Char(','));
    if (valores.isEmpty())
        return;
    // In memory: the songs whose value is one of the list's (a literal never compares as NULL
    // with a value that is not NULL); a song's own ID compares directly.
    static const QRegularExpression entero(QStringLiteral("^'([0-9]{1,9})'$"));
    static const QRegularExpression columna(QStringLiteral("^a\\.([A-Za-z_][A-Za-z0-9_]*)$"));
    const QRegularExpressionMatch col = columna.match(campo);
    TPiezaEnMemoria m;
    m.tipo = TPiezaEnMemoria::Exclusion;
    for (const QString& e : elementos) {
        const QRegularExpressionMatch id = entero.match(e);
        if (campo == QLatin1String("a.ID_Audio") && id.hasMatch())
            m.canciones.insert(id.captured(1).toInt());
        else if (col.hasMatch())
            m.iguales.append({col.captured(1), e});
        else
            m.exclusiones << QStringLiteral("(NOT (") + campo + QStringLiteral(" IS NULL)) AND (") +
                                 campo + QStringLiteral(" IN (") + e + QStringLiteral("))");
    }
    // The memory entry is keyed by the index the piece is about to take, so it lines up with the
    // piece appended on the next line.
    memorias.insert(int(piezas.size()), m);
    // NULL values pass on purpose: "NOT x IN (...)" is not true when x is NULL, so without the IS
    // NULL branch every song lacking the field would be excluded. The "#" comment that Pieza
    // appends runs only to the end of the line, because pieces are joined with a line break.
    piezas << Pieza(QStringLiteral("((") + campo + QStringLiteral(" IS NULL) OR (NOT ") + campo +
                        QStringLiteral(" IN (") + valores + QStringLiteral(")))"),
                    QStringLiteral("Normalmente debido a regla No X después de Y o regla No ") +
                        campo + QStringLiteral(" Ayer o a regla No ") + campo +
                        QStringLiteral(" específico"));
}

QString TProgramadorAutomatico::CondicionEventoEsquema(qint64 idFila, bool conQuebrantables,
                                                       const QDate& fecha, QString* ejecutable,
                                                       QList<TPiezaEnMemoria>* memoria)
{
    const TTemporizadorDepuracion temporizador(
        QStringLiteral("TfrmAutoProg.Programar2.lCondicionEventoEsquema"));
    // Pieces and, for some, the equivalent piece that runs faster and the piece as the walk in
    // memory tests it.
    QStringList piezas;
    QHash<int, QString> rapidas;
    QHash<int, TPiezaEnMemoria> memorias;
    // unir joins the pieces into the returned text. When asked, it also builds the executable
    // variant, where each piece that has a fast equivalent in rapidas is swapped in by index. It
    // also fills the memory description: pieces with no registered memory entry become entries
    // that carry only their (possibly fast) condition text. With no rapidas, the executable text
    // equals the returned text.
    auto unir = [&] {
        const QString texto = piezas.join(kUnion);
        QStringList e = piezas;
        for (auto it = rapidas.cbegin(); it != rapidas.cend(); ++it)
            e[it.key()] = *it;
        if (ejecutable)
            *ejecutable = rapidas.isEmpty() ? texto : e.join(kUnion);
        if (memoria) {
            memoria->clear();
            for (int i = 0; i < e.size(); ++i) {
                const auto m = memorias.constFind(i);
                if (m != memorias.cend()) {
                    memoria->append(*m);
                } else {
                    TPiezaEnMemoria p;
                    p.condicion = e.at(i);
                    memoria->append(p);
                }
            }
        }
        return texto;
    };
    // The row and its restriction lists, as they stand while the day is filled.
    TFilasTrabajo& filas = Filas(fecha);
    // With no such row, unir has no pieces and the condition is empty, so ConsultaDeCandidatos
    // builds a query with no WHERE clause.
    const TFilasTrabajo::TFila* fila = filas.Fila(idFila);
    if (!fila)
        return unir();
    auto lista = [&](const QString& c) { return filas.Lista(idFila, c); };
    // This records that the piece at index indice excludes exactly the listed song IDs. Empty
    // parts are skipped, and a non-numeric part becomes song 0 through toInt.
    auto excluirCanciones = [&](int indice, const QString& ids) {
        TPiezaEnMemoria m;
        m.tipo = TPiezaEnMemoria::Exclusion;
        for (const QString& id : ids.split(QLatin1Char(','), Qt::SkipEmptyParts))
            m.canciones.insert(id.toInt());
        memorias.insert(indice, m);
    };
    // The validity piece is always tagged Vigencia. The in-memory walk skips that tag, and the SQL
    // still carries the piece.
    auto vigenciaAlFinal = [&](const QString& texto) {
        TPiezaEnMemoria m;
        m.tipo = TPiezaEnMemoria::Vigencia;
        memorias.insert(int(piezas.size()), m);
        piezas << texto;
    };
    const QString tabla = fila->tabla.toUpper();
    const QString query = fila->query;
    const int hora = fila->hora;
    // t0 is the start of the row's hour on the given date. For example, hora 14 gives that date at
    // 14:00:00. Songs are valid when their validity window covers that instant, and a NULL bound
    // is open.
    const QString t0 = FechaHoraSQL(QDateTime(fecha, QTime(0, 0)).addSecs(qint64(hora) * 3600));
    const QString vigencia = QStringLiteral("((vigenciainicio IS NULL or vigenciainicio <= ") + t0 +
                             QStringLiteral(") AND (vigenciafin IS NULL or vigenciafin >= ") + t0 +
                             QStringLiteral("))");
    // Imaging rows are restricted only by the event's own formula. No separation or rule lists
    // apply, and no validity piece is added.
    if (fila->esVestidura) {
        if (!query.trimmed().isEmpty())
            piezas << Pieza(QLatin1Char('(') + query + QLatin1Char(')'),
                            QStringLiteral("Modificadores de evento formula"));
        return unir();
    }
    // For =INTERPRETEANTERIOR, the only restriction besides validity is that the candidate's
    // joined artist be one of the previous song's artists. Rule lists are not applied to such
    // rows.
    if (tabla == QLatin1String("=INTERPRETEANTERIOR")) {
        // The last song placed before this row (by ID).
        const std::optional<qint64> previa = filas.EventoAnterior(idFila);
        QString ids;
        // Both branches give the previous song's distinct artist IDs in ascending order: std::set
        // orders them, and the SQL path uses GROUP_CONCAT with ORDER BY. If there is no previous
        // song or no artists, the condition compares with -1.
        if (previa && m_cancionesLeidas) {
            // Every artist of the song, whatever the role (the rows held for the run).
            std::set<int> artistas;
            for (const TArtistaCancion& a : ArtistasDeCancion(int(*previa)))
                artistas.insert(a.id);
            QStringList l;
            for (int a : artistas)
                l << QString::number(a);
            ids = l.join(QLatin1Char(','));
        } else if (previa)
            ids = ObtenerValorSQL(
                      m_sesion,
                      QStringLiteral("SELECT GROUP_CONCAT(Distinct ID_Artista ORDER BY "
                                     "ID_Artista) as IDInterpretes FROM AudioArtistas WHERE "
                                     "ID_Audio = ") +
                          QString::number(*previa),
                      {}, QString())
                      .toString();
        piezas << Pieza(ids.isEmpty()
                            ? QStringLiteral("(ai.ID_Artista = -1)")
                            : QStringLiteral("(ai.ID_Artista IN (") + ids + QStringLiteral("))"),
                        QStringLiteral("=INTERPRETEANTERIOR"));
        vigenciaAlFinal(vigencia);
        return unir();
    }
    // The event's own formula comes first. A formula starting with "a.ID =" (any case, exactly
    // that spacing) names one song, so no rule pieces are added, not even the validity piece.
    if (!query.trimmed().isEmpty()) {
        piezas << Pieza(QLatin1Char('(') + query + QLatin1Char(')'),
                        QStringLiteral("Modificadores de evento formula"));
        if (query.left(6).toUpper() == QLatin1String("A.ID ="))
            return unir();
    }
    // This excludes songs that have any separating artist in the No_Artista list. Artists in the
    // row's ignore list are left out of that match. When CancionesDeArtistas yields the song IDs,
    // a plain NOT IN over those IDs replaces the subquery in the executable text and in memory.
    const QString noArtista = ListaDeValores(lista(QStringLiteral("No_Artista")), false);
    if (!noArtista.isEmpty()) {
        const QString ignorar = ListaDeValores(fila->ignorarSeparacion, false);
        piezas << Pieza(
            QStringLiteral("(NOT a.ID_Audio IN (SELECT ID_Audio FROM AudioArtistas WHERE "
                           "UsarParaSeparacion = 1 AND ID_Artista IN (") +
                noArtista + QLatin1Char(')') +
                (ignorar.isEmpty()
                     ? QString()
                     : QStringLiteral(" AND NOT ID_Artista IN (") + ignorar + QLatin1Char(')')) +
                QStringLiteral("))"),
            QStringLiteral("Normalmente debido a separación de artistas"));
        const std::optional<QString> ids = CancionesDeArtistas(noArtista, ignorar, 0);
        if (ids) {
            rapidas.insert(int(piezas.size()) - 1,
                           Pieza(NoEnCanciones(*ids),
                                 QStringLiteral("Normalmente debido a separación de artistas")));
            excluirCanciones(int(piezas.size()) - 1, *ids);
        }
    }
    // This joins the firm list and, when breakable rules count, the breakable one. For example,
    // "3,5" and "8" give "3,5,8", and an empty firm list with "8" gives "8". The comma is added
    // only between two non-empty parts.
    auto valoresCombinados = [&](const QString& campo) {
        QString valores = lista(QStringLiteral("No_") + campo).trimmed();
        if (conQuebrantables) {
            const QString qb =
                lista(QStringLiteral("No_") + campo + QStringLiteral("_Quebrantable")).trimmed();
            if (!valores.isEmpty() && !qb.isEmpty())
                valores += QLatin1Char(',');
            valores += qb;
        }
        return valores;
    };
    auto listaCombinada = [&](const QString& campo) {
        return ListaDeValores(valoresCombinados(campo), false);
    };
    // Each rule field takes one of three forms: artist roles (fields starting with ROL, where the
    // rest is the role number), sound codes, or a direct column comparison that
    // AgregarCondicionNoEnLista handles.
    for (const TNombreDeCampo& c : CamposDeReglas()) {
        const QString f = c.Campo.toUpper();
        if (f.startsWith(QLatin1String("ROL"))) {
            const QString rol = c.Campo.mid(3);
            // A role already filtered elsewhere, for instance by the event formula containing
            // "ai.ID_RolArtista = 1", gets no exclusion piece. The match is on upper-cased text
            // with exactly one space on each side of "=".
            if (piezas.join(kUnion).toUpper().contains(QStringLiteral("AI.ID_ROLARTISTA = ") + rol))
                continue;
            const QString lista = listaCombinada(c.Campo);
            if (lista.isEmpty())
                continue;
            const QString nombre = NombreDeRol(rol.toInt());
            const QString comentario = QStringLiteral("Normalmente debido a regla No ") + nombre +
                                       QStringLiteral(" Ayer o a regla No ") + nombre +
                                       QStringLiteral(" específico");
            piezas << Pieza(
                QStringLiteral("(NOT a.ID_Audio IN (SELECT ID_Audio FROM AudioArtistas WHERE "
                               "ID_RolArtista = ") +
                    rol + QStringLiteral(" AND ID_Artista IN (") + lista + QStringLiteral(")))"),
                comentario);
            // The fast replacement is only tried when the role text is a positive integer.
            // Otherwise the piece keeps its subquery and is tested in memory by its text alone.
            bool rolEntero = false;
            const int nRol = rol.toInt(&rolEntero);
            const std::optional<QString> ids =
                rolEntero && nRol > 0 ? CancionesDeArtistas(lista, QString(), nRol) : std::nullopt;
            if (ids) {
                rapidas.insert(int(piezas.size()) - 1, Pieza(NoEnCanciones(*ids), comentario));
                excluirCanciones(int(piezas.size()) - 1, *ids);
            }
        } else if (f == QLatin1String("ID_CODIGOSONORO")) {
            const QString lista = listaCombinada(c.Campo);
            if (lista.isEmpty())
                continue;
            // In memory: the songs with one of the codes.
            TPiezaEnMemoria m;
            m.tipo = TPiezaEnMemoria::Exclusion;
            for (const QString& e : ValoresDeLista(valoresCombinados(c.Campo), false))
                m.exclusiones << QStringLiteral("a.ID_Audio IN (SELECT ID_Audio FROM "
                                                "audiocodigossonoros WHERE ID_CodigoSonoro IN (") +
                                     e + QStringLiteral("))");
            memorias.insert(int(piezas.size()), m);
            piezas << Pieza(
                QStringLiteral("(NOT a.ID_Audio IN (SELECT ID_Audio FROM audiocodigossonoros "
                               "WHERE ID_CodigoSonoro IN (") +
                    lista + QStringLiteral(")))"),
                QStringLiteral("Normalmente debido a regla No X después de Y o regla No ") +
                    c.Caption + QStringLiteral(" Ayer o a regla No ") + c.Caption +
                    QStringLiteral(" específico"));
        } else {
            // The song's own ID is ID_Audio in the candidate table.
            const QString expr = f == QLatin1String("ID") ? QStringLiteral("a.ID_Audio")
                                                          : c.Alias + QLatin1Char('.') + c.Campo;
            AgregarCondicionNoEnLista(piezas, expr, lista(QStringLiteral("No_") + c.Campo), true,
                                      memorias);
            if (conQuebrantables)
                AgregarCondicionNoEnLista(
                    piezas, expr,
                    lista(QStringLiteral("No_") + c.Campo + QStringLiteral("_Quebrantable")), true,
                    memorias);
        }
    }
    // Validity is always the last piece, so it never takes an index that the fast or memory
    // entries refer to.
    vigenciaAlFinal(vigencia);
    return unir();
}

// The row being filled, what its checks read, and why candidates were turned down.
struct TProgramadorAutomatico::TFilaEnCurso
{
    // The row state holds references to the date, the day's rows and the row itself. It must not
    // outlive them, and ColocaCandidato copies what it needs before calling code that may let the
    // rows go.
    TFilaEnCurso(const QDate& f, const QString& tabla, const QString& idFila, TFilasTrabajo& todas,
                 TFilasTrabajo::TFila& esta)
        : fecha(f)
        , wt(tabla)
        , id(idFila)
        , filas(todas)
        , fila(esta)
    {}

    const QDate& fecha;
    QString wt, id;
    TFilasTrabajo& filas;
    TFilasTrabajo::TFila& fila;
    // agrupar is false only when the row's command filters on artist role 1. The value is passed
    // on to the candidate table and to the LastUsed update.
    bool agrupar = false;
    bool esAnterior = false;                 // an "=InterpreteAnterior" row
    bool unaCancion = false;                 // the condition names one song
    QString sql;                             // the candidate query as recorded
    std::optional<TTitulosCercanos> titulos; // read when first needed
    // Rejection messages are added to razon as candidates fail. ProgramaCancion finally puts the
    // candidate SQL in front of it.
    QString razon;
    // colocado decides whether MarcarFallo marks the row as not programmed.
    bool colocado = false;
};

bool TProgramadorAutomatico::ProgramaElementoEsquema(qint64 idFila, const QDate& fecha)
{
    const TTemporizadorDepuracion temporizador(
        QStringLiteral("TfrmAutoProg.Programar2.lProgramaElementoEsquema"));
    const QString wt = TablaTrabajo(fecha);
    const QString id = QString::number(idFila);
    // AutoBarajar runs before the row is read, for every row this method fills.
    AutoBarajar(2, fecha);
    // The optional timer measures only the row lookup and is reset right after it.
    std::optional<TTemporizadorDepuracion> paso;
    paso.emplace(QStringLiteral(
        "TfrmAutoProg.Programar2.lProgramaElementoEsquema - Obtener info de elemento esquema"));
    TFilasTrabajo& filas = Filas(fecha);
    TFilasTrabajo::TFila* fila = filas.Fila(idFila);
    paso.reset();
    // A missing row returns false without writing a reason.
    if (!fila)
        return false;
    TFilaEnCurso r(fecha, wt, id, filas, *fila);
    // The row is marked failed both on normal return and when an exception passes through. The
    // exception is then rethrown, so a thrown error never leaves the row looking unfilled.
    try {
        if (fila->tabla.toUpper() == QLatin1String("TEXTOS"))
            ProgramaTexto(r);
        else
            ProgramaCancion(r);
        MarcarFallo(r);
        return r.colocado;
    } catch (...) {
        MarcarFallo(r);
        throw;
    }
}

void TProgramadorAutomatico::MarcarFallo(TFilaEnCurso& r)
{
    // A placed row is left alone. Otherwise ID_Evento becomes -1 in both the row in memory and the
    // values written for it, together with the collected reason.
    if (r.colocado)
        return;
    r.fila.idEvento = -1;
    r.filas.AnotarValores(r.fila.id, {{QStringLiteral("ID_Evento"), QStringLiteral("-1")},
                                      {QStringLiteral("RazonNoProg"), TextoSQL(r.razon)}});
}

void TProgramadorAutomatico::ProgramaTexto(TFilaEnCurso& r)
{
    const TTemporizadorDepuracion temporizador(
        QStringLiteral("TfrmAutoProg.Programar2.lProgramaElementoEsquema - Texto"));
    // The texts do not change while the run lasts: each condition is asked once.
    auto it = m_textos.constFind(r.fila.comando);
    if (it == m_textos.cend()) {
        auto t =
            AbrirQry(m_sesion, QStringLiteral("SELECT ID, Texto, Duracion FROM Textos t WHERE ") +
                                   r.fila.comando + QStringLiteral("\nLIMIT 1"));
        std::optional<TTexto> texto;
        if (!t->Eof())
            texto = TTexto{t->Value(0).toString(), t->Value(1).toString(),
                           std::max<qint64>(qRound64(t->Value(2).toDouble()), 0)};
        it = m_textos.insert(r.fila.comando, texto);
    }
    if (!*it)
        return;
    const TTexto& texto = **it;
    r.colocado = true;
    r.fila.idEvento = texto.id.toLongLong();
    r.fila.titulo = texto.texto;
    r.filas.AnotarValores(r.fila.id, {{QStringLiteral("ID_Evento"), texto.id},
                                      {QStringLiteral("Clave"), TextoSQL(texto.texto)},
                                      {QStringLiteral("Titulo"), TextoSQL(texto.texto)},
                                      {QStringLiteral("Interpretes"), QStringLiteral("''")},
                                      {QStringLiteral("Duracion"), TiempoSQL(texto.segundos)}});
}

TProgramadorAutomatico::TConsultaCandidatos
TProgramadorAutomatico::ConsultaDeCandidatos(qint64 idFila, bool conQuebrantables,
                                             const QDate& fecha, const QString& candidatos,
                                             QList<TPiezaEnMemoria>* memoria)
{
    // The lookbehind keeps "a.ID =" from matching inside a longer name such as "xa.ID =".
    // "a.ID_Audio =" is not matched either, because "ID" must be followed by a space and "=".
    // Replacing the pattern points the event formula at the song ID of the candidate table.
    static const QRegularExpression reID(QStringLiteral("(?<![A-Za-z0-9_])a\\.ID ="),
                                         QRegularExpression::CaseInsensitiveOption);
    TConsultaCandidatos r;
    QString rapida;
    r.w = CondicionEventoEsquema(idFila, conQuebrantables, fecha, &rapida, memoria);
    r.w.replace(reID, QStringLiteral("a.ID_Audio ="));
    rapida.replace(reID, QStringLiteral("a.ID_Audio ="));
    // The same rewrite is applied to every text of the memory pieces, so the in-memory filter
    // reads the same conditions as the SQL.
    if (memoria)
        for (TPiezaEnMemoria& p : *memoria) {
            p.condicion.replace(reID, QStringLiteral("a.ID_Audio ="));
            for (QString& e : p.exclusiones)
                e.replace(reID, QStringLiteral("a.ID_Audio ="));
            for (auto& [columna, valor] : p.iguales)
                valor.replace(reID, QStringLiteral("a.ID_Audio ="));
        }
    // Candidates come least recently used first, then by Edad, then ID. The in-memory heap
    // reproduces this order.
    const QString donde = (r.w.isEmpty() ? QString() : QStringLiteral("\r\nWHERE ") + r.w) +
                          QStringLiteral("\r\nORDER BY a.LastUsed, a.Edad, a.ID");
    // r.sql is the full joined query, kept as the record that goes into the row's reason and, when
    // debugging, its Qry column.
    r.sql = QStringLiteral("SELECT a.*, ai.ID_Artista, ai.ID_RolArtista, ac.ID_Categoria FROM ") +
            candidatos +
            QStringLiteral(" a LEFT JOIN AudioCodigosSonoros acs ON acs.ID_Audio = a.ID_Audio "
                           "LEFT JOIN AudioArtistas ai ON ai.ID_Audio = a.ID_Audio LEFT JOIN "
                           "AudioCategorias ac ON ac.ID_Audio = a.ID_Audio") +
            donde;
    // Only the columns the walk reads travel.
    const QString columnas = QStringLiteral("SELECT a.ID, a.ID_Audio, a.Clave, a.Titulo, "
                                            "a.Duracion, a.ritmo, a.lastused, a.edad, "
                                            "a.PuntoPisadaDefault, a.Cue, a.FadeTimeMS, "
                                            "a.PisadaVolAudioPrincipal, a.Archivos FROM ");
    // When a condition names a column of the joined tables, the executed query keeps the joins and
    // cuts r.sql after its first " FROM ". The joins can return several rows per song. Otherwise
    // the candidate table is read alone, using the executable condition with its fast pieces.
    if (ProgSQL::NecesitaUniones(r.w, ColumnasUnidas())) {
        r.ejecutar = columnas + r.sql.mid(r.sql.indexOf(QLatin1String(" FROM ")) + 6);
    } else {
        // The candidates alone, walked in rotation order: the index spares the sort, and the
        // server does not weigh the other indexes against long value lists. A single song is
        // looked up by its own index.
        const bool unaCancion = r.w.toUpper().contains(QLatin1String("A.ID_AUDIO ="));
        // The rotation index is forced unless the condition fixes one song with "a.ID_Audio =".
        r.ejecutar =
            columnas + candidatos +
            (unaCancion ? QStringLiteral(" a") : QStringLiteral(" a FORCE INDEX (IDXRotacion)")) +
            (rapida.isEmpty() ? QString() : QStringLiteral("\r\nWHERE ") + rapida) +
            QStringLiteral("\r\nORDER BY a.LastUsed, a.Edad, a.ID");
    }
    return r;
}

void TProgramadorAutomatico::ProgramaCancion(TFilaEnCurso& r)
{
    const TFilasTrabajo::TFila& fila = r.fila;
    // A command that filters on artist role 1 turns grouping off for the candidate table, the
    // query and the LastUsed update.
    const bool interprete = fila.comando.toUpper().contains(QLatin1String("AI.ID_ROLARTISTA = 1"));
    r.agrupar = !interprete;
    r.esAnterior = fila.tabla.toUpper() == QLatin1String("=INTERPRETEANTERIOR");
    std::optional<TLectorCandidatos> lector;
    TConsultaCandidatos q;
    // The in-memory walk is tried first. It returns false when it is switched off or cannot test a
    // condition, and only then are the SQL queries run.
    if (!LeerCandidatosEnMemoria(r, lector, q)) {
        const QString candidatos = m_dm.TablaAudioDisponibleCategoria(
            m_sesion, fila.categoria, fila.hora, r.agrupar, r.fecha);
        // Breakable restrictions count while they leave a candidate.
        {
            const TTemporizadorDepuracion t(QStringLiteral(
                "TfrmAutoProg.Programar2.lProgramaElementoEsquema - QryAudioDisponible (1)"));
            // The first query includes the breakable lists. When it gives no candidate, it is
            // rebuilt with only the firm lists.
            q = ConsultaDeCandidatos(fila.id, true, r.fecha, candidatos);
            lector.emplace(m_sesion, q.ejecutar);
        }
        if (!lector->Candidato(0)) {
            const TTemporizadorDepuracion t(QStringLiteral(
                "TfrmAutoProg.Programar2.lProgramaElementoEsquema - QryAudioDisponible (2)"));
            q = ConsultaDeCandidatos(fila.id, false, r.fecha, candidatos);
            lector.emplace(m_sesion, q.ejecutar);
        }
    }
    r.sql = q.sql;
    // unaCancion turns off the separation checks in PrimerCandidatoAceptable.
    r.unaCancion = q.w.toUpper().contains(QLatin1String("A.ID_AUDIO ="));
    if (!lector->Candidato(0)) {
        r.razon = QStringLiteral("No se econtró Audio disponible");
    } else {
        // A breakable title separation gives way in a second pass over the candidates.
        const TCandidato* c = PrimerCandidatoAceptable(r, *lector, true);
        // A second pass over the same candidates skips the title check. It runs only when the
        // row's title separation is breakable and not 0, so artist separation is never relaxed.
        if (!c && fila.tituloQuebrantable && fila.sepTitulo != 0)
            c = PrimerCandidatoAceptable(r, *lector, false);
        if (c)
            ColocaCandidato(r, *c);
    }
    // The reason always starts with the candidate SQL, whether a candidate was placed or not.
    r.razon = r.sql + QStringLiteral("\r\n\r\n") + r.razon;
}

namespace {

// Whether a condition can be tested on a song's lone candidate row: it names nothing that
// differs between a song's rows (the row's ID, the rotation, the row's kind and group). Quoted
// names are not looked into: they leave the condition to the candidate tables.
bool EvaluableEnMemoria(const QString& condicion)
{
    if (condicion.contains(QLatin1Char('`')))
        return false;
    // Every identifier in the text that TextoExterior returns is checked against the names that
    // vary per candidate row. For example, "a.Edad > 3" fails on EDAD, while "a.ID_Audio = 5"
    // passes, because ID_AUDIO is not in the set.
    static const QRegularExpression palabra(
        QStringLiteral("(?<![A-Za-z0-9_$])[A-Za-z_][A-Za-z0-9_$]*"));
    static const QSet<QString> propias{
        QStringLiteral("ID"), QStringLiteral("LASTUSED"), QStringLiteral("EDAD"),
        QStringLiteral("TIPOAUDIODISPONIBLE"), QStringLiteral("ID_PAQUETEOINTERPRETES")};
    const QString exterior = TextoExterior(condicion, false);
    for (auto it = palabra.globalMatch(exterior); it.hasNext();)
        if (propias.contains(it.next().captured(0).toUpper()))
            return false;
    return true;
}

} // namespace

bool TProgramadorAutomatico::LeerCandidatosEnMemoria(TFilaEnCurso& r,
                                                     std::optional<TLectorCandidatos>& lector,
                                                     TConsultaCandidatos& q)
{
    const TFilasTrabajo::TFila& fila = r.fila;
    // Debug runs always use the SQL path, so the recorded queries are the ones actually run.
    if (!m_candidatosEnMemoria || m_depuracion)
        return false;
    TCacheCandidatas& cache = m_dm.Candidatas();
    QString nombre;
    // The rows are copied: the walk outlives the next call on the cache.
    const QVector<TCacheCandidatas::TFilaCandidata> filas =
        cache.FilasEnMemoria(m_sesion, fila.categoria, fila.hora, r.agrupar, r.fecha, nombre);
    // The breakable lists are tried first, then only the firm ones. The loop stops at the first
    // pass that yields a candidate, and q keeps the last query built.
    for (const bool quebrantables : {true, false}) {
        QList<TPiezaEnMemoria> piezas;
        TConsultaCandidatos c =
            ConsultaDeCandidatos(fila.id, quebrantables, r.fecha, nombre, &piezas);
        // The filter: songs that must meet every condition and are in no exclusion. One piece
        // may name the joined tables: a song passes when one of its joined rows meets it, as
        // the other pieces hold of the song whatever row it is joined to.
        QList<QSet<int>> deben, noDeben;
        // Only one condition may need the joined tables. A second one returns false, as does any
        // condition or exclusion that names a per-row column. Exclusions also may not need joins.
        bool unida = false;
        for (const TPiezaEnMemoria& p : std::as_const(piezas)) {
            if (p.tipo == TPiezaEnMemoria::Vigencia)
                continue;
            if (p.tipo == TPiezaEnMemoria::Condicion) {
                const bool uniones = NecesitaUniones(p.condicion, ColumnasUnidas());
                if (!EvaluableEnMemoria(p.condicion) || (uniones && unida))
                    return false;
                unida = unida || uniones;
                deben << cache.CancionesQueCumplen(m_sesion, p.condicion, false, uniones);
                continue;
            }
            if (!p.canciones.isEmpty())
                noDeben << p.canciones;
            for (const QString& e : p.exclusiones) {
                if (!EvaluableEnMemoria(e) || NecesitaUniones(e, ColumnasUnidas()))
                    return false;
                noDeben << cache.CancionesQueCumplen(m_sesion, e, true);
            }
            for (const auto& [columna, valor] : p.iguales) {
                if (!EvaluableEnMemoria(columna + QLatin1Char(' ') + valor))
                    return false;
                noDeben << cache.CancionesConValor(m_sesion, columna, valor);
            }
        }
        // The sets are captured by copy because the reader lambda below outlives this loop
        // iteration.
        auto pasa = [deben, noDeben](int cancion) {
            for (const QSet<int>& d : deben)
                if (!d.contains(cancion))
                    return false;
            for (const QSet<int>& n : noDeben)
                if (n.contains(cancion))
                    return false;
            return true;
        };
        // The rows in the candidate query's order (LastUsed, Edad, ID; NULL first), taken
        // from a heap: usually only the first few are wanted.
        auto orden = [](const TCacheCandidatas::TFilaCandidata& a,
                        const TCacheCandidatas::TFilaCandidata& b) {
            // The comparison uses ">", which makes a min-heap, so each pop_heap moves the smallest
            // (LastUsed, Edad, ID) to the back. Only as many rows as the caller asks for are
            // sorted out.
            return std::tie(a.lastUsed, a.edad, a.id) > std::tie(b.lastUsed, b.edad, b.id);
        };
        // The heap is a shared copy owned by the reader. The cache is captured by reference and
        // must outlive the reader.
        auto monton = std::make_shared<QVector<TCacheCandidatas::TFilaCandidata>>(filas);
        std::make_heap(monton->begin(), monton->end(), orden);
        TZConnection* sesion = m_sesion;
        lector.emplace([monton, orden, pasa, &cache, sesion]() -> std::optional<TCandidato> {
            while (!monton->isEmpty()) {
                std::pop_heap(monton->begin(), monton->end(), orden);
                const TCacheCandidatas::TFilaCandidata f = monton->takeLast();
                // Songs that fail the filter, or that have no cached values, are skipped, and the
                // walk moves on to the next row.
                if (!pasa(f.cancion))
                    continue;
                const TCacheCandidatas::TValoresCandidata* v = cache.Valores(sesion, f.cancion);
                if (!v)
                    continue;
                return TCandidato{f.id,
                                  f.cancion,
                                  v->clave,
                                  v->titulo,
                                  v->duracion.toDouble(),
                                  v->ritmo,
                                  TCacheCandidatas::FechaDeRotacion(f.lastUsed),
                                  v->cue,
                                  v->fade,
                                  v->volumen,
                                  f.edad == std::numeric_limits<qint64>::min() ? 0 : f.edad,
                                  v->pisada.toDouble(),
                                  v->archivos.toInt()};
            }
            return std::nullopt;
        });
        q = c;
        if (lector->Candidato(0))
            break;
    }
    // The counter grows for every row served from memory, even when neither pass found a
    // candidate.
    ++m_filasEnMemoria;
    return true;
}

const TCandidato* TProgramadorAutomatico::PrimerCandidatoAceptable(TFilaEnCurso& r,
                                                                   TLectorCandidatos& lector,
                                                                   bool conTitulo)
{
    // Imaging rows and rows for one song are not checked.
    const bool revisar = !r.fila.esVestidura && !r.unaCancion;
    // Candidates are fetched by index until the reader runs out, and then null is returned. The
    // artist check is skipped for =InterpreteAnterior rows, whose condition already asks for the
    // previous song's artists.
    for (int i = 0;; ++i) {
        const TCandidato* c = lector.Candidato(i);
        if (!c || !revisar)
            return c;
        if (!r.esAnterior && ChocaConArtista(r, *c))
            continue;
        if (conTitulo && ChocaConTitulo(r, *c))
            continue;
        return c;
    }
}

// Each separating artist of the candidate that is not in the row's ignore list is checked in turn.
// The row's rule separation is used when it is above -1. Otherwise
// ObtenerTiempoSeparacionDeArtistaDeAudio picks the value.
bool TProgramadorAutomatico::ChocaConArtista(TFilaEnCurso& r, const TCandidato& c)
{
    const TTemporizadorDepuracion temporizador(QStringLiteral(
        "TfrmAutoProg.Programar2.lProgramaElementoEsquema - Obtener artistas de audio"));
    const TFilasTrabajo::TFila& fila = r.fila;
    const qint64 alAire = fila.alAire.value_or(0);
    // Only artists flagged for separation count when FilaConArtistaCerca inspects other rows'
    // songs.
    auto tieneArtista = [&](int cancion, int artista) {
        const auto& artistas = ArtistasDeCancion(cancion);
        return std::any_of(artistas.cbegin(), artistas.cend(), [&](const TArtistaCancion& x) {
            return x.separacion && x.id == artista;
        });
    };
    for (const TArtistaCancion& a : ArtistasDeCancion(c.cancion)) {
        if (!a.separacion || EnLista(fila.ignorarSeparacion, QString::number(a.id)))
            continue;
        const qint64 s =
            fila.sepArtistaRegla > -1
                ? fila.sepArtistaRegla
                : ObtenerTiempoSeparacionDeArtistaDeAudio(c.cancion, a.id, fila.categoria).segundos;
        // A separation of 0 or less, or an artist ID of 0 or less, never blocks a candidate.
        if (a.id <= 0 || s <= 0)
            continue;
        // Only an artist with a separation is looked for around the row.
        const TTemporizadorDepuracion comprobar(QStringLiteral(
            "TfrmAutoProg.Programar2.lProgramaElementoEsquema - Comprobar separacion artista"));
        // The window is centred on the row's air time and cut off at 0. For example, alAire 3600
        // with s 1800 looks from 1800 to 5400, and alAire 600 looks from 0 to 2400. A row with no
        // air time counts as 0.
        const TFilasTrabajo::TFila* otra = FilaConArtistaCerca(
            r.filas.Filas(), a.id, std::max<qint64>(alAire - s, 0), alAire + s, tieneArtista);
        if (!otra)
            continue;
        const qint64 otro = *otra->alAire;
        // The first clash adds one message naming the artist and the other row's hour, position
        // and air time, and rejects the candidate.
        AgregarMensaje(MotivoDeRechazo(c.cancion,
                                       QStringLiteral("IDArtista: ") + QString::number(a.id),
                                       otra->hora, otra->posicion, otro, alAire),
                       r.razon);
        return true;
    }
    return false;
}

bool TProgramadorAutomatico::ChocaConTitulo(TFilaEnCurso& r, const TCandidato& c)
{
    const TTemporizadorDepuracion temporizador(QStringLiteral(
        "TfrmAutoProg.Programar2.lProgramaElementoEsquema - Comprobar separacion titulo"));
    const TFilasTrabajo::TFila& fila = r.fila;
    // No title separation, or an empty title, never blocks.
    if (fila.sepTitulo <= 0 || c.titulo.isEmpty())
        return false;
    const qint64 alAire = fila.alAire.value_or(0);
    // The nearby titles are gathered once per row and reused for every candidate and both passes.
    if (!r.titulos)
        r.titulos.emplace(r.filas.Filas(), fila.id, alAire, fila.sepTitulo);
    const TTitulosCercanos::TTitulo* t = r.titulos->Buscar(c.titulo);
    if (!t)
        return false;
    AgregarMensaje(MotivoDeRechazo(c.cancion, QStringLiteral("Titulo: ") + c.titulo, t->hora,
                                   t->posicion, t->alAire, alAire),
                   r.razon);
    return true;
}

void TProgramadorAutomatico::ColocaCandidato(TFilaEnCurso& r, const TCandidato& c)
{
    // What follows may let the rows in memory go: the row's values are taken first.
    TFilasTrabajo::TFila* fila = &r.fila;
    const QDate& fecha = r.fecha;
    const int hora = fila->hora;
    const int posicion = fila->posicion;
    const int categoria = fila->categoria;
    const qint64 alAire = fila->alAire.value_or(0);
    const qint64 sepTitulo = fila->sepTitulo;
    const bool vestidura = fila->esVestidura;
    const QString ignorar = fila->ignorarSeparacion;
    const int regla = fila->regla;
    std::optional<TTemporizadorDepuracion> paso;
    paso.emplace(QStringLiteral(
        "TfrmAutoProg.Programar2.lProgramaElementoEsquema - Guardar elemento programado"));
    // The row counts as placed from here, so MarcarFallo leaves it alone even if a later step
    // throws.
    r.colocado = true;
    // Placement. The separation lines of the song's artists go into Extra with it.
    const QString cancion = QString::number(c.cancion);
    QList<std::pair<int, TSeparacionArtista>> separaciones;
    QStringList lineas;
    // Imaging rows get no separation lines in Extra and no windows afterwards.
    if (!vestidura)
        for (const TArtistaCancion& a : ArtistasDeCancion(c.cancion)) {
            if (!a.separacion || EnLista(ignorar, QString::number(a.id)))
                continue;
            const TSeparacionArtista s =
                ObtenerTiempoSeparacionDeArtistaDeAudio(c.cancion, a.id, categoria);
            separaciones.append({a.id, s});
            // Each line shows the artist's name, where the separation came from, and the time,
            // with negatives shown as 0.
            lineas << QStringLiteral("Separacion ") + a.nombre + QStringLiteral(" (") + s.origen +
                          QStringLiteral("): ") +
                          TiempoSQLDeSegundos(std::max<qint64>(s.segundos, 0));
        }
    const TPresentacion presentacion = PresentacionDeCancion(c.cancion);
    // An empty QVariant becomes the SQL literal NULL, and any other value becomes the given text.
    auto nulo = [](const QVariant& v, const QString& valor) {
        return v.isNull() ? QStringLiteral("NULL") : valor;
    };
    // The row's values go to the work table with the others' when the rows are let go.
    TFilasTrabajo::TValores valores{
        {QStringLiteral("ID_Evento"), cancion},
        {QStringLiteral("ID_Cancion"), cancion},
        {QStringLiteral("Tabla"), QStringLiteral("'audio'")},
        {QStringLiteral("Clave"), TextoSQL(c.clave)},
        {QStringLiteral("Interpretes"), TextoSQL(presentacion.interprete)},
        {QStringLiteral("Titulo"), TextoSQL(c.titulo)},
        {QStringLiteral("Genero"), TextoSQL(presentacion.genero)},
        {QStringLiteral("Duracion"), TiempoSQL(std::max<qint64>(qRound64(c.duracion), 0))},
        {QStringLiteral("Ritmo"), nulo(c.ritmo, QString::number(c.ritmo.toInt()))},
        {QStringLiteral("LastUsedAnterior"), LastUsedAnteriorSQL(c.lastUsed.toDateTime())},
        {QStringLiteral("EdadAnterior"), QString::number(c.edad)},
        {QStringLiteral("PuntoPisada"), QString::number(c.pisada, 'g', 17)},
        {QStringLiteral("Cue"), nulo(c.cue, QString::number(c.cue.toDouble(), 'g', 17))},
        {QStringLiteral("FadeTimeMS"), nulo(c.fade, QString::number(c.fade.toDouble(), 'g', 17))},
        {QStringLiteral("PisadaVolAudioPrincipal"),
         c.volumen.isNull() ? QStringLiteral("100") : QString::number(c.volumen.toInt())},
        {QStringLiteral("Archivos"), QString::number(c.archivos)},
        {QStringLiteral("OrdenProgramacion"), QString::number(m_orden)},
        {QStringLiteral("Extra"), lineas.isEmpty()
                                      ? QStringLiteral("NULL")
                                      : TextoSQL(lineas.join(QStringLiteral("\r\n")))}};
    // Debug runs also store the candidate SQL in the row.
    if (m_depuracion)
        valores.append({QStringLiteral("Qry"), TextoSQL(r.sql)});
    r.filas.AnotarValores(fila->id, valores);
    fila->idEvento = c.cancion;
    fila->audio = true;
    fila->tabla = QStringLiteral("audio");
    fila->titulo = c.titulo;
    // c.fila identifies the chosen candidate row, and m_orden records its place in the fill order.
    m_dm.ActualizarLastUsedDeAudioyAudiosDisponibles(m_sesion, int(c.fila), categoria, r.agrupar,
                                                     hora, fecha, m_orden, Ahora());
    DescontarDeTablaCategorias(c.cancion);
    // m_orden grows only on placement, so OrdenProgramacion numbers placed songs in sequence.
    ++m_orden;
    paso.reset();
    if (!vestidura) {
        const TTemporizadorDepuracion t(QStringLiteral(
            "TfrmAutoProg.Programar2.lProgramaElementoEsquema - agregar restricciones"));
        paso.emplace(QStringLiteral(
            "TfrmAutoProg.Programar2.lProgramaElementoEsquema - Restricciones de artista"));
        // Each artist blocks the span from its separation before to its separation after this
        // row's air time. For example, a 900 s separation at alAire 3600 writes No_Artista for
        // 2700 to 4500.
        for (const auto& [artista, sep] : separaciones)
            AgregarIDEnVentana(QStringLiteral("No_Artista"), artista, alAire - sep.segundos,
                               alAire + sep.segundos, fecha);
        paso.reset();
        // The title window is added only with a positive title separation.
        if (sepTitulo > 0) {
            paso.emplace(QStringLiteral(
                "TfrmAutoProg.Programar2.lProgramaElementoEsquema - Restricciones de titulo"));
            AgregarRestriccionEnVentana(QStringLiteral("No_Titulo"), c.titulo, true,
                                        alAire - sepTitulo, alAire + sepTitulo, fecha);
            paso.reset();
        }
        // The rules that forbid something after this song are applied last, from the song's hour,
        // position and rule.
        AplicaReglasNoXDespuesDeY(c.cancion, hora, posicion, regla, fecha);
    }
}
