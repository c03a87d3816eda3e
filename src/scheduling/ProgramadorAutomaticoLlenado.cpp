// Filling the day's schema: fill order, candidate conditions, separations and placements.
#include "ProgramadorAutomatico.h"

#include "CandidatosEsquema.h"
#include "FilasTrabajo.h"
#include "ProgramacionSQL.h"
#include "TsmStrings.h"
#include "tsmExcepciones.h"

#include <QRegularExpression>

#include "TsmDBUtils.h"
#include "ZELdm.h"
#include <QSet>
#include <QSqlRecord>
#include <algorithm>
#include <optional>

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
    return ids.isEmpty() ? QStringLiteral("(TRUE)")
                         : QStringLiteral("(NOT a.ID_Audio IN (") + ids + QStringLiteral("))");
}

bool EnLista(const QString& lista, const QString& valor)
{
    for (const QString& e : lista.split(QLatin1Char(',')))
        if (e.trimmed() == valor)
            return true;
    return false;
}

} // namespace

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
    return m_separacionArtista.value(artista, -1);
}

TSeparacionArtista TProgramadorAutomatico::ObtenerTiempoSeparacionDeArtistaDeAudio(int cancion,
                                                                                   int artista,
                                                                                   int categoria)
{
    TSeparacionArtista r{m_separacionGlobal, QStringLiteral("Global")};
    bool hay = false;
    qint64 maximo = 0;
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
    if (artista > 0 && TiempoSeparacionDeArtista(artista) > -1) {
        r.segundos = TiempoSeparacionDeArtista(artista);
        r.origen = QStringLiteral("Artista");
    }
    return r;
}

void TProgramadorAutomatico::ProgramaEsquema(const QDate& fecha)
{
    QList<qint64> filas;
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
        if (Cancelado())
            break;
        ProgramaElementoEsquema(id, fecha);
        Progreso(QStringLiteral("Programando: ") + fecha.toString(QStringLiteral("dd/MM/yyyy")),
                 ++paso, int(filas.size()));
    }
}

void TProgramadorAutomatico::AgregarCondicionNoEnLista(QStringList& piezas, const QString& campo,
                                                       const QString& lista, bool comillas)
{
    if (lista.trimmed().isEmpty())
        return;
    const QString valores = ListaDeValores(lista, comillas);
    if (valores.isEmpty())
        return;
    piezas << Pieza(QStringLiteral("((") + campo + QStringLiteral(" IS NULL) OR (NOT ") + campo +
                        QStringLiteral(" IN (") + valores + QStringLiteral(")))"),
                    QStringLiteral("Normalmente debido a regla No X después de Y o regla No ") +
                        campo + QStringLiteral(" Ayer o a regla No ") + campo +
                        QStringLiteral(" específico"));
}

QString TProgramadorAutomatico::CondicionEventoEsquema(qint64 idFila, bool conQuebrantables,
                                                       const QDate& fecha, QString* ejecutable)
{
    // Pieces and, for some, the equivalent piece that runs faster.
    QStringList piezas;
    QHash<int, QString> rapidas;
    auto unir = [&] {
        const QString texto = piezas.join(kUnion);
        if (ejecutable) {
            QStringList e = piezas;
            for (auto it = rapidas.cbegin(); it != rapidas.cend(); ++it)
                e[it.key()] = *it;
            *ejecutable = rapidas.isEmpty() ? texto : e.join(kUnion);
        }
        return texto;
    };
    // The row and its restriction lists, as they stand while the day is filled.
    TFilasTrabajo& filas = Filas(fecha);
    const TFilasTrabajo::TFila* fila = filas.Fila(idFila);
    if (!fila)
        return unir();
    auto lista = [&](const QString& c) { return filas.Lista(idFila, c); };
    const QString tabla = fila->tabla.toUpper();
    const QString query = fila->query;
    const int hora = fila->hora;
    const QString t0 = FechaHoraSQL(QDateTime(fecha, QTime(0, 0)).addSecs(qint64(hora) * 3600));
    const QString vigencia = QStringLiteral("((vigenciainicio IS NULL or vigenciainicio <= ") + t0 +
                             QStringLiteral(") AND (vigenciafin IS NULL or vigenciafin >= ") + t0 +
                             QStringLiteral("))");
    if (fila->esVestidura) {
        if (!query.trimmed().isEmpty())
            piezas << Pieza(QLatin1Char('(') + query + QLatin1Char(')'),
                            QStringLiteral("Modificadores de evento formula"));
        return unir();
    }
    if (tabla == QLatin1String("=INTERPRETEANTERIOR")) {
        // The last song placed before this row (by ID).
        const std::optional<qint64> previa = filas.EventoAnterior(idFila);
        QString ids;
        if (previa)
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
        piezas << vigencia;
        return unir();
    }
    if (!query.trimmed().isEmpty()) {
        piezas << Pieza(QLatin1Char('(') + query + QLatin1Char(')'),
                        QStringLiteral("Modificadores de evento formula"));
        if (query.left(6).toUpper() == QLatin1String("A.ID ="))
            return unir();
    }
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
        if (ids)
            rapidas.insert(int(piezas.size()) - 1,
                           Pieza(NoEnCanciones(*ids),
                                 QStringLiteral("Normalmente debido a separación de artistas")));
    }
    auto listaCombinada = [&](const QString& campo) {
        QString valores = lista(QStringLiteral("No_") + campo).trimmed();
        if (conQuebrantables) {
            const QString qb =
                lista(QStringLiteral("No_") + campo + QStringLiteral("_Quebrantable")).trimmed();
            if (!valores.isEmpty() && !qb.isEmpty())
                valores += QLatin1Char(',');
            valores += qb;
        }
        return ListaDeValores(valores, false);
    };
    for (const TNombreDeCampo& c : CamposDeReglas()) {
        const QString f = c.Campo.toUpper();
        if (f.startsWith(QLatin1String("ROL"))) {
            const QString rol = c.Campo.mid(3);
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
            bool rolEntero = false;
            const int nRol = rol.toInt(&rolEntero);
            const std::optional<QString> ids =
                rolEntero && nRol > 0 ? CancionesDeArtistas(lista, QString(), nRol) : std::nullopt;
            if (ids)
                rapidas.insert(int(piezas.size()) - 1, Pieza(NoEnCanciones(*ids), comentario));
        } else if (f == QLatin1String("ID_CODIGOSONORO")) {
            const QString lista = listaCombinada(c.Campo);
            if (lista.isEmpty())
                continue;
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
            AgregarCondicionNoEnLista(piezas, expr, lista(QStringLiteral("No_") + c.Campo), true);
            if (conQuebrantables)
                AgregarCondicionNoEnLista(
                    piezas, expr,
                    lista(QStringLiteral("No_") + c.Campo + QStringLiteral("_Quebrantable")), true);
        }
    }
    piezas << vigencia;
    return unir();
}

// The row being filled, what its checks read, and why candidates were turned down.
struct TProgramadorAutomatico::TFilaEnCurso
{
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
    bool agrupar = false;
    bool esAnterior = false;                 // an "=InterpreteAnterior" row
    bool unaCancion = false;                 // the condition names one song
    QString sql;                             // the candidate query as recorded
    std::optional<TTitulosCercanos> titulos; // read when first needed
    QString razon;
    bool colocado = false;
};

bool TProgramadorAutomatico::ProgramaElementoEsquema(qint64 idFila, const QDate& fecha)
{
    const QString wt = TablaTrabajo(fecha);
    const QString id = QString::number(idFila);
    AutoBarajar(2, fecha);
    TFilasTrabajo& filas = Filas(fecha);
    TFilasTrabajo::TFila* fila = filas.Fila(idFila);
    if (!fila)
        return false;
    TFilaEnCurso r(fecha, wt, id, filas, *fila);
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
    if (r.colocado)
        return;
    r.fila.idEvento = -1;
    EjecutarSQL(m_sesion, QStringLiteral("UPDATE ") + r.wt +
                              QStringLiteral(" SET ID_Evento = -1, RazonNoProg = ") +
                              TextoSQL(r.razon) + QStringLiteral(" WHERE ID = ") + r.id);
}

void TProgramadorAutomatico::ProgramaTexto(TFilaEnCurso& r)
{
    auto t = AbrirQry(m_sesion, QStringLiteral("SELECT ID, Texto, Duracion FROM Textos t WHERE ") +
                                    r.fila.comando + QStringLiteral("\nLIMIT 1"));
    if (t->Eof())
        return;
    r.colocado = true;
    const QString texto = t->Value(1).toString();
    r.fila.idEvento = t->Value(0).toLongLong();
    r.fila.titulo = texto;
    EjecutarSQL(m_sesion, QStringLiteral("UPDATE ") + r.wt + QStringLiteral(" SET ID_Evento = ") +
                              t->Value(0).toString() + QStringLiteral(", Clave = ") +
                              TextoSQL(texto) + QStringLiteral(", Titulo = ") + TextoSQL(texto) +
                              QStringLiteral(", Interpretes = '', Duracion = ") +
                              TiempoSQL(std::max<qint64>(qRound64(t->Value(2).toDouble()), 0)) +
                              QStringLiteral(" WHERE ID = ") + r.id);
}

TProgramadorAutomatico::TConsultaCandidatos
TProgramadorAutomatico::ConsultaDeCandidatos(qint64 idFila, bool conQuebrantables,
                                             const QDate& fecha, const QString& candidatos)
{
    static const QRegularExpression reID(QStringLiteral("(?<![A-Za-z0-9_])a\\.ID ="),
                                         QRegularExpression::CaseInsensitiveOption);
    TConsultaCandidatos r;
    QString rapida;
    r.w = CondicionEventoEsquema(idFila, conQuebrantables, fecha, &rapida);
    r.w.replace(reID, QStringLiteral("a.ID_Audio ="));
    rapida.replace(reID, QStringLiteral("a.ID_Audio ="));
    const QString donde = (r.w.isEmpty() ? QString() : QStringLiteral("\r\nWHERE ") + r.w) +
                          QStringLiteral("\r\nORDER BY a.LastUsed, a.Edad, a.ID");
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
    if (ProgSQL::NecesitaUniones(r.w, ColumnasUnidas())) {
        r.ejecutar = columnas + r.sql.mid(r.sql.indexOf(QLatin1String(" FROM ")) + 6);
    } else {
        // The candidates alone, walked in rotation order: the index spares the sort, and the
        // server does not weigh the other indexes against long value lists. A single song is
        // looked up by its own index.
        const bool unaCancion = r.w.toUpper().contains(QLatin1String("A.ID_AUDIO ="));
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
    const bool interprete = fila.comando.toUpper().contains(QLatin1String("AI.ID_ROLARTISTA = 1"));
    r.agrupar = !interprete;
    r.esAnterior = fila.tabla.toUpper() == QLatin1String("=INTERPRETEANTERIOR");
    const QString candidatos =
        m_dm.TablaAudioDisponibleCategoria(m_sesion, fila.categoria, fila.hora, r.agrupar, r.fecha);
    // Breakable restrictions count while they leave a candidate.
    TConsultaCandidatos q = ConsultaDeCandidatos(fila.id, true, r.fecha, candidatos);
    std::optional<TLectorCandidatos> lector(std::in_place, m_sesion, q.ejecutar);
    if (!lector->Candidato(0)) {
        q = ConsultaDeCandidatos(fila.id, false, r.fecha, candidatos);
        lector.emplace(m_sesion, q.ejecutar);
    }
    r.sql = q.sql;
    r.unaCancion = q.w.toUpper().contains(QLatin1String("A.ID_AUDIO ="));
    if (!lector->Candidato(0)) {
        r.razon = QStringLiteral("No se econtró Audio disponible");
    } else {
        // A breakable title separation gives way in a second pass over the candidates.
        const TCandidato* c = PrimerCandidatoAceptable(r, *lector, true);
        if (!c && fila.tituloQuebrantable && fila.sepTitulo != 0)
            c = PrimerCandidatoAceptable(r, *lector, false);
        if (c)
            ColocaCandidato(r, *c);
    }
    r.razon = r.sql + QStringLiteral("\r\n\r\n") + r.razon;
}

const TCandidato* TProgramadorAutomatico::PrimerCandidatoAceptable(TFilaEnCurso& r,
                                                                   TLectorCandidatos& lector,
                                                                   bool conTitulo)
{
    // Imaging rows and rows for one song are not checked.
    const bool revisar = !r.fila.esVestidura && !r.unaCancion;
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

bool TProgramadorAutomatico::ChocaConArtista(TFilaEnCurso& r, const TCandidato& c)
{
    const TFilasTrabajo::TFila& fila = r.fila;
    const qint64 alAire = fila.alAire.value_or(0);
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
        if (a.id <= 0 || s <= 0)
            continue;
        const TFilasTrabajo::TFila* otra = FilaConArtistaCerca(
            r.filas.Filas(), a.id, std::max<qint64>(alAire - s, 0), alAire + s, tieneArtista);
        if (!otra)
            continue;
        const qint64 otro = *otra->alAire;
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
    const TFilasTrabajo::TFila& fila = r.fila;
    if (fila.sepTitulo <= 0 || c.titulo.isEmpty())
        return false;
    const qint64 alAire = fila.alAire.value_or(0);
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
    r.colocado = true;
    // Placement. The separation lines of the song's artists go into Extra with it.
    const QString cancion = QString::number(c.cancion);
    QList<std::pair<int, TSeparacionArtista>> separaciones;
    QStringList lineas;
    if (!vestidura)
        for (const TArtistaCancion& a : ArtistasDeCancion(c.cancion)) {
            if (!a.separacion || EnLista(ignorar, QString::number(a.id)))
                continue;
            const TSeparacionArtista s =
                ObtenerTiempoSeparacionDeArtistaDeAudio(c.cancion, a.id, categoria);
            separaciones.append({a.id, s});
            lineas << QStringLiteral("Separacion ") + a.nombre + QStringLiteral(" (") + s.origen +
                          QStringLiteral("): ") +
                          TiempoSQLDeSegundos(std::max<qint64>(s.segundos, 0));
        }
    const QString extra =
        lineas.isEmpty() ? QString()
                         : QStringLiteral(", Extra = CONCAT(IFNULL(Extra,''),IF(Extra IS "
                                          "NULL,'','\\r\\n'),") +
                               TextoSQL(lineas.join(QStringLiteral("\r\n"))) + QLatin1Char(')');
    const TPresentacion presentacion = PresentacionDeCancion(c.cancion);
    EjecutarSQL(
        m_sesion,
        QStringLiteral("UPDATE ") + r.wt + QStringLiteral(" SET ID_Evento = ") + cancion +
            QStringLiteral(", ID_Cancion = ") + cancion +
            QStringLiteral(", Tabla = 'audio', Clave = ") + TextoSQL(c.clave) +
            QStringLiteral(", Interpretes = ") + TextoSQL(presentacion.interprete) +
            QStringLiteral(", Titulo = ") + TextoSQL(c.titulo) + QStringLiteral(", Genero = ") +
            TextoSQL(presentacion.genero) + QStringLiteral(", Duracion = ") +
            TiempoSQL(std::max<qint64>(qRound64(c.duracion), 0)) + QStringLiteral(", Ritmo = ") +
            (c.ritmo.isNull() ? QStringLiteral("NULL") : QString::number(c.ritmo.toInt())) +
            QStringLiteral(", LastUsedAnterior = ") +
            (c.lastUsed.isNull() || !c.lastUsed.toDateTime().isValid()
                 ? QStringLiteral("NULL")
                 : FechaHoraSQL(c.lastUsed.toDateTime())) +
            QStringLiteral(", EdadAnterior = ") + QString::number(c.edad) +
            QStringLiteral(", PuntoPisada = ") + QString::number(c.pisada, 'g', 17) +
            QStringLiteral(", Cue = ") +
            (c.cue.isNull() ? QStringLiteral("NULL") : QString::number(c.cue.toDouble(), 'g', 17)) +
            QStringLiteral(", FadeTimeMS = ") +
            (c.fade.isNull() ? QStringLiteral("NULL")
                             : QString::number(c.fade.toDouble(), 'g', 17)) +
            QStringLiteral(", PisadaVolAudioPrincipal = ") +
            (c.volumen.isNull() ? QStringLiteral("100") : QString::number(c.volumen.toInt())) +
            QStringLiteral(", Archivos = ") + QString::number(c.archivos) +
            QStringLiteral(", OrdenProgramacion = ") + QString::number(m_orden) +
            (m_depuracion ? QStringLiteral(", Qry = ") + TextoSQL(r.sql) : QString()) + extra +
            QStringLiteral(" WHERE ID = ") + r.id);
    fila->idEvento = c.cancion;
    fila->audio = true;
    fila->tabla = QStringLiteral("audio");
    fila->titulo = c.titulo;
    m_dm.ActualizarLastUsedDeAudioyAudiosDisponibles(m_sesion, int(c.fila), categoria, r.agrupar,
                                                     hora, fecha, m_orden, Ahora());
    DescontarDeTablaCategorias(c.cancion);
    ++m_orden;
    if (!vestidura) {
        for (const auto& [artista, sep] : separaciones)
            AgregarIDEnVentana(QStringLiteral("No_Artista"), artista, alAire - sep.segundos,
                               alAire + sep.segundos, fecha);
        if (sepTitulo > 0)
            AgregarRestriccionEnVentana(QStringLiteral("No_Titulo"), c.titulo, true,
                                        alAire - sepTitulo, alAire + sepTitulo, fecha);
        AplicaReglasNoXDespuesDeY(c.cancion, hora, posicion, regla, fecha);
    }
}
