/*
 * Keeps one day's work table in memory while the filling runs. The constructor reads every row
 * once, in Hora, Posicion, ID order, into TFila records plus one text per restriction list column.
 * Lookups and list growth then work on that copy instead of issuing statements against the table.
 * List edits are recorded as (row, column) cells and written by GuardarListas, one UPDATE per row.
 * Other values are queued with AnotarValores and written in batches by GuardarValores.
 */
#include "FilasTrabajo.h"

#include "TsmDBUtils.h"
#include "TsmStrings.h"
#include "tsmExcepciones.h"

#include <algorithm>

namespace {

// The server compares texts padded with spaces: trailing blanks do not count.
bool VacioSQL(const QString& texto)
{
    // A null or empty text counts as blank too, since the loop never runs. "   " is blank, while "
    // a" is not.
    for (QChar c : texto)
        if (c != QLatin1Char(' '))
            return false;
    return true;
}

} // namespace

// Non-ASCII text is decomposed (NFD), its non-spacing marks are dropped and the rest is
// case-folded. For example, "Canción" becomes "Cancio" plus a combining acute, loses the accent,
// and folds to "cancion".
QString PlegarTexto(const QString& texto)
{
    // Plain ASCII only changes case.
    const bool ascii =
        std::all_of(texto.cbegin(), texto.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii)
        return texto.toLower();
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing)
            r += c;
    return r.toCaseFolded();
}

// `listas` fixes the order of the list columns. Position i in m_columnas is also position i in
// each row of m_listas and m_plegadas.
TFilasTrabajo::TFilasTrabajo(TZConnection* coneccion, const QString& tabla,
                             const QStringList& listas)
    : m_sesion(coneccion)
    , m_tabla(tabla)
    , m_columnas(listas)
{
    // Keys are upper-cased so IndiceDeColumna finds "Artistas" and "ARTISTAS" alike.
    for (int i = 0; i < m_columnas.size(); ++i)
        m_columnaIndice.insert(m_columnas[i].toUpper(), i);
    QString columnas;
    for (const QString& c : m_columnas)
        columnas += QStringLiteral(", `") + c + QLatin1Char('`');
    // The server decides the text comparisons, as the statements on the table did.
    auto q = AbrirQry(
        m_sesion, QStringLiteral("SELECT ID, Hora, Posicion, TIME_TO_SEC(AlAire), (Tabla = 'Audio' "
                                 "OR Tabla = '=INTERPRETEANTERIOR'), Tabla = 'audio', "
                                 "IFNULL(EsVestidura = 0, 0), ID_Evento, Titulo, Tabla, Query, "
                                 "Comando, IFNULL(ID_Categoria,-1), "
                                 "IFNULL(TIME_TO_SEC(TiempoSepTitulo),0), "
                                 "IFNULL(TiempoSepTituloEsQuebrantable,0), IFNULL(EsVestidura,0), "
                                 "IFNULL(IgnorarSeparacionArtistas,''), "
                                 "IFNULL(TIME_TO_SEC(TiempoSepArtistaRegla),-1), "
                                 "IFNULL(ID_Regla,-1)") +
                      columnas + QStringLiteral(" FROM ") + m_tabla +
                      QStringLiteral(" ORDER BY Hora, Posicion, ID"));
    // Each value is read by its position in the SELECT. The 19 fixed expressions come first, and
    // the list columns follow from position 19 in the order of m_columnas.
    for (; !q->Eof(); q->Next()) {
        TFila f;
        f.id = q->Value(0).toLongLong();
        f.hora = q->Value(1).toInt();
        f.posicion = q->Value(2).toInt();
        if (!q->Value(3).isNull())
            f.alAire = q->Value(3).toLongLong();
        f.audioOAnterior = q->Value(4).toInt() == 1;
        f.audio = q->Value(5).toInt() == 1;
        f.sinVestidura = q->Value(6).toInt() == 1;
        if (!q->Value(7).isNull())
            f.idEvento = q->Value(7).toLongLong();
        f.titulo = q->Value(8).toString();
        f.tabla = q->Value(9).toString();
        f.query = q->Value(10).toString();
        f.comando = q->Value(11).toString();
        f.categoria = q->Value(12).toInt();
        f.sepTitulo = q->Value(13).toLongLong();
        f.tituloQuebrantable = q->Value(14).toInt() == 1;
        f.esVestidura = q->Value(15).toInt() == 1;
        f.ignorarSeparacion = q->Value(16).toString();
        f.sepArtistaRegla = q->Value(17).toLongLong();
        f.regla = q->Value(18).toInt();
        // Must stay equal to the number of fixed expressions in the SELECT above, or every list
        // would read the wrong column.
        constexpr int kPrimeraLista = 19;
        QVector<QString> valores;
        valores.reserve(m_columnas.size());
        for (int i = 0; i < m_columnas.size(); ++i) {
            const QVariant v = q->Value(kPrimeraLista + i);
            valores << (v.isNull() ? QString() : v.toString());
        }
        // Maps ID to the row's position. The same position indexes m_filas, m_listas and
        // m_plegadas, so the four grow together.
        m_indice.insert(f.id, int(m_filas.size()));
        m_filas << f;
        m_listas << valores;
        // Null strings mark every folded list as not computed yet; AgregarEnVentana fills them on
        // first use.
        m_plegadas << QVector<QString>(m_columnas.size());
    }
}

// Returns null for an unknown ID. The pointer stays valid because m_filas is only appended to in
// the constructor.
TFilasTrabajo::TFila* TFilasTrabajo::Fila(qint64 id)
{
    const auto it = m_indice.constFind(id);
    return it == m_indice.cend() ? nullptr : &m_filas[*it];
}

// An unknown column throws instead of returning a position, so callers never index past a row's
// lists.
int TFilasTrabajo::IndiceDeColumna(const QString& columna) const
{
    const auto it = m_columnaIndice.constFind(columna.toUpper());
    if (it == m_columnaIndice.cend())
        throw EAssertionFailed(QStringLiteral("La tabla de trabajo no tiene la columna ") +
                               columna);
    return *it;
}

// An unknown ID returns a null string before the column is looked up, so the column name is only
// checked for rows that exist.
QString TFilasTrabajo::Lista(qint64 id, const QString& columna) const
{
    const auto it = m_indice.constFind(id);
    if (it == m_indice.cend())
        return {};
    return m_listas[*it][IndiceDeColumna(columna)];
}

// Clears the cached folded form so AgregarEnVentana refolds the new value, and marks the cell for
// GuardarListas.
void TFilasTrabajo::AsignarLista(qint64 id, const QString& columna, const QString& valor)
{
    const auto it = m_indice.constFind(id);
    if (it == m_indice.cend())
        return;
    const int c = IndiceDeColumna(columna);
    m_listas[*it][c] = valor;
    m_plegadas[*it][c] = QString();
    m_cambiadas.insert({*it, c});
}

void TFilasTrabajo::AgregarEnVentana(const QString& columna, qint64 desde, qint64 hasta,
                                     const QString& buscado, const QString& elemento,
                                     QList<qint64>* tocadas)
{
    const int c = IndiceDeColumna(columna);
    // Both the needle and the list are wrapped in commas, so "7" matches ",12,7," but not ",17,".
    const QString aguja = PlegarTexto(QLatin1Char(',') + buscado + QLatin1Char(','));
    for (int i = 0; i < m_filas.size(); ++i) {
        const TFila& f = m_filas[i];
        // Skipped: rows without an air time, rows outside [desde, hasta], imaging rows, rows that
        // are not Audio/=INTERPRETEANTERIOR, and rows whose ID_Evento is not -2 (a missing one
        // included).
        if (!f.alAire || *f.alAire < desde || *f.alAire > hasta || !f.audioOAnterior ||
            !f.sinVestidura || f.idEvento != -2)
            continue;
        QString& lista = m_listas[i][c];
        // The folded list is kept with the list: folding works character by character and
        // never across a comma, so a value added folds on its own.
        QString& plegada = m_plegadas[i][c];
        if (plegada.isNull())
            plegada = PlegarTexto(QLatin1Char(',') + lista + QLatin1Char(','));
        if (plegada.contains(aguja))
            continue;
        // For example, list "12,7" with elemento "1" becomes "12,7,1", and its folded form
        // ",12,7," gains "1," to give ",12,7,1,". A blank list is replaced by the element alone.
        if (VacioSQL(lista)) {
            lista = elemento;
            plegada = PlegarTexto(QLatin1Char(',') + elemento + QLatin1Char(','));
        } else {
            lista += QLatin1Char(',') + elemento;
            plegada += PlegarTexto(elemento + QLatin1Char(','));
        }
        m_cambiadas.insert({i, c});
        if (tocadas)
            tocadas->append(f.id);
    }
}

// m_filas is sorted by Hora, Posicion, ID, so the first match scanning forward is the nearest one
// after the given position.
const TFilasTrabajo::TFila* TFilasTrabajo::Siguiente(int hora, int posicion) const
{
    for (const TFila& f : m_filas)
        if ((f.hora > hora || (f.hora == hora && f.posicion > posicion)) && f.audioOAnterior &&
            f.sinVestidura)
            return &f;
    return nullptr;
}

// Scans from the end, so the first match is the nearest one before the given position.
const TFilasTrabajo::TFila* TFilasTrabajo::Anterior(int hora, int posicion) const
{
    for (auto it = m_filas.crbegin(); it != m_filas.crend(); ++it)
        if ((it->hora < hora || (it->hora == hora && it->posicion < posicion)) &&
            it->audioOAnterior && it->sinVestidura)
            return &*it;
    return nullptr;
}

// Goes by ID, not table order, and does not check EsVestidura. It keeps the highest ID below `id`
// whose ID_Evento is positive.
std::optional<qint64> TFilasTrabajo::EventoAnterior(qint64 id) const
{
    const TFila* mejor = nullptr;
    for (const TFila& f : m_filas)
        if (f.id < id && f.audioOAnterior && f.idEvento && *f.idEvento > 0 &&
            (!mejor || f.id > mejor->id))
            mejor = &f;
    if (!mejor)
        return std::nullopt;
    return mejor->idEvento;
}

void TFilasTrabajo::GuardarListas()
{
    // Groups changed cells by row, so a row with two changed lists gets a single UPDATE setting
    // both. A null list is written as NULL; any other list goes through TextoSQL.
    QHash<int, QStringList> porFila;
    for (const auto& [fila, columna] : m_cambiadas) {
        const QString& v = m_listas[fila][columna];
        porFila[fila] << QLatin1Char('`') + m_columnas[columna] + QStringLiteral("` = ") +
                             (v.isNull() ? QStringLiteral("NULL") : TextoSQL(v));
    }
    for (auto it = porFila.cbegin(); it != porFila.cend(); ++it)
        EjecutarSQL(m_sesion, QStringLiteral("UPDATE ") + m_tabla + QStringLiteral(" SET ") +
                                  it->join(QStringLiteral(", ")) + QStringLiteral(" WHERE ID = ") +
                                  QString::number(m_filas[it.key()].id));
    // Cleared only after every UPDATE has run.
    m_cambiadas.clear();
}

void TFilasTrabajo::AnotarValores(qint64 id, const TValores& valores)
{
    m_valores.append({id, valores});
}

void TFilasTrabajo::GuardarValores()
{
    // Rows with the same columns go together, as inserts that meet the existing row: each value
    // is taken into its column as an UPDATE would take it.
    QHash<QStringList, QList<qsizetype>> grupos;
    // QHash iteration order is unspecified, so `orden` keeps the groups in the order they first
    // appeared.
    QList<QStringList> orden;
    for (qsizetype i = 0; i < m_valores.size(); ++i) {
        QStringList columnas;
        for (const auto& v : m_valores[i].second)
            columnas << v.first;
        // The key is the column list in the order given. ("A","B") and ("B","A") form separate
        // groups and separate statements.
        auto g = grupos.find(columnas);
        if (g == grupos.end()) {
            g = grupos.insert(columnas, {});
            orden << columnas;
        }
        g->append(i);
    }
    for (const QStringList& columnas : std::as_const(orden)) {
        QStringList asignaciones;
        // Extra is appended, not replaced. With Extra 'a' and a new 'b' the result is 'a', CR LF,
        // 'b'. With Extra NULL the result is 'b'. A NULL new value leaves Extra unchanged.
        for (const QString& c : columnas)
            asignaciones << (c.compare(QLatin1String("Extra"), Qt::CaseInsensitive) == 0
                                 ? QStringLiteral("Extra = IF(VALUES(Extra) IS NULL, Extra, "
                                                  "CONCAT(IFNULL(Extra,''),IF(Extra IS "
                                                  "NULL,'','\\r\\n'),VALUES(Extra)))")
                                 : QLatin1Char('`') + c + QStringLiteral("` = VALUES(`") + c +
                                       QStringLiteral("`)"));
        const QString inicio = QStringLiteral("INSERT INTO ") + m_tabla +
                               QStringLiteral(" (ID, `") + columnas.join(QStringLiteral("`, `")) +
                               QStringLiteral("`) VALUES ");
        const QString fin =
            QStringLiteral(" ON DUPLICATE KEY UPDATE ") + asignaciones.join(QStringLiteral(", "));
        const QList<qsizetype>& filas = grupos[columnas];
        QStringList tuplas;
        qsizetype largo = 0;
        auto escribir = [&] {
            if (!tuplas.isEmpty())
                EjecutarSQL(m_sesion, inicio + tuplas.join(QStringLiteral(", ")) + fin);
            tuplas.clear();
            largo = 0;
        };
        // Each tuple is the row ID followed by the queued values, pasted as SQL text exactly as
        // they were noted.
        for (qsizetype i : filas) {
            QString t = QLatin1Char('(') + QString::number(m_valores[i].first);
            for (const auto& v : m_valores[i].second)
                t += QStringLiteral(", ") + v.second;
            t += QLatin1Char(')');
            largo += t.size();
            tuplas << t;
            // A statement is sent once it holds 250 tuples or more than 4 Mi characters. For
            // example, 600 short rows go out as 250, 250 and 100.
            if (tuplas.size() >= 250 || largo > 4 * 1024 * 1024)
                escribir();
        }
        // Sends the remainder of the group, if any; `escribir` does nothing when no tuples are
        // pending.
        escribir();
    }
    m_valores.clear();
}
