// Filling the day's schema: fill order, candidate conditions, separations and placements.
#include "ProgramadorAutomatico.h"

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

using namespace ProgSQL;

namespace {

const QString kUnion = QStringLiteral("\r\n      AND ");

// Titles compare as the database's collation does: without case, accents or trailing blanks.
QString ClaveDeTitulo(const QString& titulo)
{
    QString r = PlegarTexto(titulo);
    while (r.endsWith(QLatin1Char(' ')))
        r.chop(1);
    return r;
}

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

bool TProgramadorAutomatico::ProgramaElementoEsquema(qint64 idFila, const QDate& fecha)
{
    const QString wt = TablaTrabajo(fecha);
    const QString id = QString::number(idFila);
    AutoBarajar(2, fecha);
    QString razon;
    bool colocado = false;
    TFilasTrabajo& filas = Filas(fecha);
    TFilasTrabajo::TFila* fila = filas.Fila(idFila);
    auto marcarFallo = [&] {
        if (colocado)
            return;
        if (fila)
            fila->idEvento = -1;
        EjecutarSQL(m_sesion, QStringLiteral("UPDATE ") + wt +
                                  QStringLiteral(" SET ID_Evento = -1, RazonNoProg = ") +
                                  TextoSQL(razon) + QStringLiteral(" WHERE ID = ") + id);
    };
    try {
        if (!fila)
            return false;
        const int hora = fila->hora;
        const int posicion = fila->posicion;
        const int categoria = fila->categoria;
        const QString comando = fila->comando;
        const QString tabla = fila->tabla.toUpper();
        const qint64 alAire = fila->alAire.value_or(0);
        const qint64 sepTitulo = fila->sepTitulo;
        const bool tituloQuebrantable = fila->tituloQuebrantable;
        const bool vestidura = fila->esVestidura;
        const QString ignorar = fila->ignorarSeparacion;
        const qint64 sepRegla = fila->sepArtistaRegla;
        const int regla = fila->regla;

        if (tabla == QLatin1String("TEXTOS")) {
            auto t = AbrirQry(m_sesion,
                              QStringLiteral("SELECT ID, Texto, Duracion FROM Textos t WHERE ") +
                                  comando + QStringLiteral("\nLIMIT 1"));
            if (!t->Eof()) {
                colocado = true;
                const QString texto = t->Value(1).toString();
                fila->idEvento = t->Value(0).toLongLong();
                fila->titulo = texto;
                EjecutarSQL(m_sesion,
                            QStringLiteral("UPDATE ") + wt + QStringLiteral(" SET ID_Evento = ") +
                                t->Value(0).toString() + QStringLiteral(", Clave = ") +
                                TextoSQL(texto) + QStringLiteral(", Titulo = ") + TextoSQL(texto) +
                                QStringLiteral(", Interpretes = '', Duracion = ") +
                                TiempoSQL(std::max<qint64>(qRound64(t->Value(2).toDouble()), 0)) +
                                QStringLiteral(" WHERE ID = ") + id);
            }
            marcarFallo();
            return colocado;
        }

        const bool interprete = comando.toUpper().contains(QLatin1String("AI.ID_ROLARTISTA = 1"));
        const bool agrupar = !interprete;
        const QString candidatos =
            m_dm.TablaAudioDisponibleCategoria(m_sesion, categoria, hora, agrupar, fecha);
        static const QRegularExpression reID(QStringLiteral("(?<![A-Za-z0-9_])a\\.ID ="),
                                             QRegularExpression::CaseInsensitiveOption);
        // The candidate query and the one run for it: without the joined tables when the
        // condition does not need them (they add copies of a candidate, never candidates, and
        // the order of the candidates is the same).
        struct TConsulta
        {
            QString w, sql, ejecutar;
        };
        auto consulta = [&](bool conQuebrantables) {
            TConsulta r;
            QString rapida;
            r.w = CondicionEventoEsquema(idFila, conQuebrantables, fecha, &rapida);
            r.w.replace(reID, QStringLiteral("a.ID_Audio ="));
            rapida.replace(reID, QStringLiteral("a.ID_Audio ="));
            const QString donde = (r.w.isEmpty() ? QString() : QStringLiteral("\r\nWHERE ") + r.w) +
                                  QStringLiteral("\r\nORDER BY a.LastUsed, a.Edad, a.ID");
            r.sql =
                QStringLiteral(
                    "SELECT a.*, ai.ID_Artista, ai.ID_RolArtista, ac.ID_Categoria FROM ") +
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
                // The candidates alone, walked in rotation order: the index spares the sort, and
                // the server does not weigh the other indexes against long value lists. A single
                // song is looked up by its own index.
                const bool unaCancion = r.w.toUpper().contains(QLatin1String("A.ID_AUDIO ="));
                r.ejecutar =
                    columnas + candidatos +
                    (unaCancion ? QStringLiteral(" a")
                                : QStringLiteral(" a FORCE INDEX (IDXRotacion)")) +
                    (rapida.isEmpty() ? QString() : QStringLiteral("\r\nWHERE ") + rapida) +
                    QStringLiteral("\r\nORDER BY a.LastUsed, a.Edad, a.ID");
            }
            return r;
        };
        struct TCandidato
        {
            qint64 fila;
            int cancion;
            QString clave, titulo;
            double duracion;
            QVariant ritmo, lastUsed, cue, fade, volumen;
            qint64 edad;
            double pisada;
            int archivos;
        };
        // Candidates are read a page at a time, in the query's order: the first acceptable one is
        // usually near the top. Copies of a candidate (one per sound code, artist and category)
        // are walked once.
        struct TLector
        {
            QString sql;
            QList<TCandidato> lista;
            QSet<qint64> vistos;
            qint64 leidas = 0;
            bool fin = false;
        } lector;
        // The first page is short: most rows take one of the first candidates.
        constexpr int kPrimeraPagina = 20, kPagina = 100;
        auto cargarPagina = [&](TLector& k) {
            const int tamano = k.leidas == 0 ? kPrimeraPagina : kPagina;
            auto c = AbrirQry(
                m_sesion,
                k.sql + QStringLiteral("\r\nLIMIT %1 OFFSET %2").arg(tamano).arg(k.leidas));
            k.leidas += tamano;
            auto indice = [&](const QString& n) { return c->FieldIndex(n); };
            const int iID = indice(QStringLiteral("ID")),
                      iAudio = indice(QStringLiteral("ID_Audio")),
                      iClave = indice(QStringLiteral("Clave")),
                      iTitulo = indice(QStringLiteral("Titulo")),
                      iDur = indice(QStringLiteral("Duracion")),
                      iRitmo = indice(QStringLiteral("ritmo")),
                      iLast = indice(QStringLiteral("lastused")),
                      iEdad = indice(QStringLiteral("edad")),
                      iPisada = indice(QStringLiteral("PuntoPisadaDefault")),
                      iCue = indice(QStringLiteral("Cue")),
                      iFade = indice(QStringLiteral("FadeTimeMS")),
                      iVol = indice(QStringLiteral("PisadaVolAudioPrincipal")),
                      iArch = indice(QStringLiteral("Archivos"));
            int filas = 0;
            for (; !c->Eof(); c->Next()) {
                ++filas;
                const qint64 fila = c->Value(iID).toLongLong();
                if (k.vistos.contains(fila))
                    continue;
                k.vistos.insert(fila);
                k.lista.append({fila, c->Value(iAudio).toInt(), c->Value(iClave).toString(),
                                c->Value(iTitulo).toString(), c->Value(iDur).toDouble(),
                                c->Value(iRitmo), c->Value(iLast), c->Value(iCue), c->Value(iFade),
                                c->Value(iVol), c->Value(iEdad).toLongLong(),
                                c->Value(iPisada).toDouble(), c->Value(iArch).toInt()});
            }
            if (filas < tamano)
                k.fin = true;
        };
        auto candidato = [&](TLector& k, int i) -> const TCandidato* {
            while (i >= k.lista.size() && !k.fin)
                cargarPagina(k);
            return i < k.lista.size() ? &k.lista[i] : nullptr;
        };
        TConsulta q1 = consulta(true);
        lector.sql = q1.ejecutar;
        if (!candidato(lector, 0)) {
            q1 = consulta(false);
            lector = TLector{};
            lector.sql = q1.ejecutar;
        }
        const QString& w = q1.w;
        const QString& sql = q1.sql;
        if (!candidato(lector, 0)) {
            razon = QStringLiteral("No se econtró Audio disponible");
        } else {
            const bool esAnterior = tabla == QLatin1String("=INTERPRETEANTERIOR");
            const bool unaCancion = w.toUpper().contains(QLatin1String("A.ID_AUDIO ="));
            struct TTituloCercano
            {
                int hora, posicion;
                qint64 alAire;
            };
            QHash<QString, TTituloCercano> titulos;
            bool titulosLeidos = false;
            int pasada = (tituloQuebrantable && sepTitulo != 0) ? 0 : 1;
            bool sinTitulo = false;
            do {
                for (int i = 0;; ++i) {
                    const TCandidato* pc = candidato(lector, i);
                    if (!pc)
                        break;
                    const TCandidato& c = *pc;
                    bool rechazado = false;
                    if (!vestidura && !unaCancion) {
                        if (!esAnterior) {
                            for (const TArtistaCancion& a : ArtistasDeCancion(c.cancion)) {
                                if (!a.separacion || EnLista(ignorar, QString::number(a.id)))
                                    continue;
                                const qint64 s = sepRegla > -1
                                                     ? sepRegla
                                                     : ObtenerTiempoSeparacionDeArtistaDeAudio(
                                                           c.cancion, a.id, categoria)
                                                           .segundos;
                                if (a.id <= 0 || s <= 0)
                                    continue;
                                const qint64 desde = std::max<qint64>(alAire - s, 0);
                                const qint64 hasta = alAire + s;
                                // The first song row by hour and position that holds the artist.
                                const TFilasTrabajo::TFila* otra = nullptr;
                                for (const TFilasTrabajo::TFila& f : filas.Filas()) {
                                    if (!f.audio || !f.idEvento || *f.idEvento <= 0 || !f.alAire ||
                                        *f.alAire < desde || *f.alAire > hasta)
                                        continue;
                                    const auto& artistas = ArtistasDeCancion(int(*f.idEvento));
                                    if (std::any_of(artistas.cbegin(), artistas.cend(),
                                                    [&](const TArtistaCancion& x) {
                                                        return x.separacion && x.id == a.id;
                                                    })) {
                                        otra = &f;
                                        break;
                                    }
                                }
                                if (otra) {
                                    rechazado = true;
                                    const qint64 otro = *otra->alAire;
                                    AgregarMensaje(
                                        QStringLiteral("IDAudio: %1 IDArtista: %2 encontrado en "
                                                       "Hora %3 Posicion %4 (%5, separacion: %6)")
                                            .arg(c.cancion)
                                            .arg(a.id)
                                            .arg(otra->hora)
                                            .arg(otra->posicion)
                                            .arg(TiempoSQL(otro),
                                                 TiempoSQL(std::abs(alAire - otro))),
                                        razon);
                                    break;
                                }
                            }
                        }
                        if (!rechazado && !sinTitulo && sepTitulo > 0 && !c.titulo.isEmpty()) {
                            if (!titulosLeidos) {
                                // Titles around the row do not change while its candidates are
                                // walked; the first row by hour, position and ID names a conflict.
                                const qint64 desde = std::max<qint64>(alAire - sepTitulo, 0);
                                const qint64 hasta = alAire + sepTitulo;
                                for (const TFilasTrabajo::TFila& f : filas.Filas()) {
                                    if (f.id == idFila || !f.alAire || *f.alAire < desde ||
                                        *f.alAire > hasta)
                                        continue;
                                    const QString t = ClaveDeTitulo(f.titulo);
                                    if (!t.isEmpty() && !titulos.contains(t))
                                        titulos.insert(t, {f.hora, f.posicion, *f.alAire});
                                }
                                titulosLeidos = true;
                            }
                            auto f = titulos.constFind(ClaveDeTitulo(c.titulo));
                            if (f != titulos.cend()) {
                                rechazado = true;
                                AgregarMensaje(
                                    QStringLiteral("IDAudio: %1 Titulo: %2 encontrado en Hora %3 "
                                                   "Posicion %4 (%5, separacion: %6)")
                                        .arg(c.cancion)
                                        .arg(c.titulo)
                                        .arg(f->hora)
                                        .arg(f->posicion)
                                        .arg(TiempoSQL(f->alAire),
                                             TiempoSQL(std::abs(alAire - f->alAire))),
                                    razon);
                            }
                        }
                    }
                    if (rechazado)
                        continue;
                    // Placement. The separation lines of the song's artists go into Extra with it.
                    colocado = true;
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
                            lineas << QStringLiteral("Separacion ") + a.nombre +
                                          QStringLiteral(" (") + s.origen + QStringLiteral("): ") +
                                          TiempoSQLDeSegundos(std::max<qint64>(s.segundos, 0));
                        }
                    const QString extra =
                        lineas.isEmpty()
                            ? QString()
                            : QStringLiteral(", Extra = CONCAT(IFNULL(Extra,''),IF(Extra IS "
                                             "NULL,'','\\r\\n'),") +
                                  TextoSQL(lineas.join(QStringLiteral("\r\n"))) + QLatin1Char(')');
                    EjecutarSQL(
                        m_sesion,
                        QStringLiteral("UPDATE ") + wt + QStringLiteral(" SET ID_Evento = ") +
                            cancion + QStringLiteral(", ID_Cancion = ") + cancion +
                            QStringLiteral(", Tabla = 'audio', Clave = ") + TextoSQL(c.clave) +
                            QStringLiteral(", Interpretes = F_INTERPRETE_A_MOSTRAR_DE_AUDIO(") +
                            cancion + QStringLiteral("), Titulo = ") + TextoSQL(c.titulo) +
                            QStringLiteral(", Genero = F_GENERO_DE_AUDIO_POR_ROL(") + cancion +
                            QStringLiteral(",1), Duracion = ") +
                            TiempoSQL(std::max<qint64>(qRound64(c.duracion), 0)) +
                            QStringLiteral(", Ritmo = ") +
                            (c.ritmo.isNull() ? QStringLiteral("NULL")
                                              : QString::number(c.ritmo.toInt())) +
                            QStringLiteral(", LastUsedAnterior = ") +
                            (c.lastUsed.isNull() || !c.lastUsed.toDateTime().isValid()
                                 ? QStringLiteral("NULL")
                                 : FechaHoraSQL(c.lastUsed.toDateTime())) +
                            QStringLiteral(", EdadAnterior = ") + QString::number(c.edad) +
                            QStringLiteral(", PuntoPisada = ") +
                            QString::number(c.pisada, 'g', 17) + QStringLiteral(", Cue = ") +
                            (c.cue.isNull() ? QStringLiteral("NULL")
                                            : QString::number(c.cue.toDouble(), 'g', 17)) +
                            QStringLiteral(", FadeTimeMS = ") +
                            (c.fade.isNull() ? QStringLiteral("NULL")
                                             : QString::number(c.fade.toDouble(), 'g', 17)) +
                            QStringLiteral(", PisadaVolAudioPrincipal = ") +
                            (c.volumen.isNull() ? QStringLiteral("100")
                                                : QString::number(c.volumen.toInt())) +
                            QStringLiteral(", Archivos = ") + QString::number(c.archivos) +
                            QStringLiteral(", OrdenProgramacion = ") + QString::number(m_orden) +
                            (m_entorno.depuracion ? QStringLiteral(", Qry = ") + TextoSQL(sql)
                                                  : QString()) +
                            extra + QStringLiteral(" WHERE ID = ") + id);
                    fila->idEvento = c.cancion;
                    fila->audio = true;
                    fila->tabla = QStringLiteral("audio");
                    fila->titulo = c.titulo;
                    m_dm.ActualizarLastUsedDeAudioyAudiosDisponibles(
                        m_sesion, int(c.fila), categoria, agrupar, hora, fecha, m_orden, Ahora());
                    DescontarDeTablaCategorias(c.cancion);
                    ++m_orden;
                    if (!vestidura) {
                        for (const auto& [artista, sep] : separaciones)
                            AgregarIDEnVentana(QStringLiteral("No_Artista"), artista,
                                               alAire - sep.segundos, alAire + sep.segundos, fecha);
                        if (sepTitulo > 0)
                            AgregarRestriccionEnVentana(QStringLiteral("No_Titulo"), c.titulo, true,
                                                        alAire - sepTitulo, alAire + sepTitulo,
                                                        fecha);
                        AplicaReglasNoXDespuesDeY(c.cancion, hora, posicion, regla, fecha);
                    }
                    break;
                }
                if (colocado)
                    break;
                ++pasada;
                sinTitulo = true;
            } while (pasada < 2);
        }
        razon = sql + QStringLiteral("\r\n\r\n") + razon;
        marcarFallo();
        return colocado;
    } catch (...) {
        marcarFallo();
        throw;
    }
}
