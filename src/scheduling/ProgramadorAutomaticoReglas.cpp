// Rules and restrictions of the scheduling engine: restriction lists, rule types 1, 2, 4 and 5
// applied before the filling, type 3 pushed after each placement.
#include "ProgramadorAutomatico.h"
#include "tsmDebugUtils.h"

#include "CandidatasZEL.h"
#include "TsmStrings.h"

#include "FilasTrabajo.h"
#include "ProgramacionSQL.h"
#include "tsmExcepciones.h"

#include "TsmDBUtils.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSet>
#include <QTime>

#include <algorithm>
#include <climits>
#include <map>
#include <set>

using namespace ProgSQL;

namespace {

// One element of a restriction list: an optional leading comment and a value, which was either
// a quoted SQL literal or a bare word.
struct TElemento
{
    QString comentario;
    // For a quoted element this is the unescaped text between the quotes. For a bare element it is
    // the text up to the next comma, trimmed.
    QString valor;
    // This is set only for quoted elements, so TextoDeElemento re-quotes a quoted '12' even when
    // the caller asks for no quotes.
    bool citado = false;
};

// Reads a restriction list. Elements are separated by commas outside quoted literals and
// comments; a quoted literal is unescaped as MySQL reads it.
QList<TElemento> ElementosDeLista(const QString& lista)
{
    QList<TElemento> r;
    const int n = int(lista.size());
    // This is the cursor over lista. Each pass of the outer loop consumes one element and the
    // comma after it.
    int i = 0;
    while (i < n) {
        TElemento e;
        // An element with no value is left out of the result, such as the middle of "1,,2" or a
        // segment holding only a comment, which is lost with it. A quoted '' still counts as an
        // element.
        bool vacio = true;
        // leading blanks and comments
        for (;;) {
            while (i < n && lista[i].isSpace())
                ++i;
            if (i + 1 < n && lista[i] == QLatin1Char('/') && lista[i + 1] == QLatin1Char('*')) {
                const int fin = lista.indexOf(QLatin1String("*/"), i + 2);
                const int hasta = fin < 0 ? n : fin + 2;
                e.comentario += lista.mid(i, hasta - i);
                i = hasta;
                continue;
            }
            break;
        }
        if (i < n && lista[i] == QLatin1Char('\'')) {
            ++i;
            QString v;
            bool cerrado = false;
            while (i < n) {
                const QChar c = lista[i];
                // A backslash escape consumes two characters. A backslash that is the last
                // character of the list is kept as plain text.
                if (c == QLatin1Char('\\') && i + 1 < n) {
                    const QChar s = lista[i + 1];
                    // The listed letters map to control characters. Any other escaped character,
                    // such as \' or \\, stands for itself.
                    switch (s.unicode()) {
                    case 'n':
                        v += QLatin1Char('\n');
                        break;
                    case 'r':
                        v += QLatin1Char('\r');
                        break;
                    case '0':
                        v += QChar(0);
                        break;
                    case 'Z':
                        v += QChar(26);
                        break;
                    case 't':
                        v += QLatin1Char('\t');
                        break;
                    case 'b':
                        v += QChar(8);
                        break;
                    default:
                        v += s;
                    }
                    i += 2;
                    continue;
                }
                if (c == QLatin1Char('\'')) {
                    // Two quotes in a row are an escaped quote, so 'it''s' reads as it's.
                    if (i + 1 < n && lista[i + 1] == QLatin1Char('\'')) {
                        v += c;
                        i += 2;
                        continue;
                    }
                    // A lone quote closes the literal. A literal that is never closed takes the
                    // rest of the list as its value.
                    ++i;
                    cerrado = true;
                    break;
                }
                v += c;
                ++i;
            }
            e.valor = v;
            e.citado = true;
            vacio = false;
            Q_UNUSED(cerrado);
            // anything up to the next comma is not part of the value
            while (i < n && lista[i] != QLatin1Char(','))
                ++i;
        } else {
            const int coma = lista.indexOf(QLatin1Char(','), i);
            const int hasta = coma < 0 ? n : coma;
            e.valor = lista.mid(i, hasta - i).trimmed();
            vacio = e.valor.isEmpty();
            i = hasta;
        }
        if (!vacio)
            r.append(e);
        // The separating comma is skipped here. A trailing comma, as in "1,", therefore yields no
        // empty element.
        if (i < n && lista[i] == QLatin1Char(','))
            ++i;
    }
    return r;
}

// Writes an element back as SQL text: its comment, then the value. The value stays bare only when
// it was unquoted, reads as an integer and comillas is false; otherwise TextoSQL makes it a
// literal. So bare 7 stays 7, and '7' becomes a literal either way.
QString TextoDeElemento(const TElemento& e, bool comillas)
{
    const bool entero = !e.citado && ProgSQL::EsEntero(e.valor);
    return e.comentario + ((comillas || !entero) ? TextoSQL(e.valor) : e.valor);
}

// Wraps a column name in backticks, as MySQL quotes identifiers. The name itself is used
// unchanged.
QString Columna(const QString& campo)
{
    return QLatin1Char('`') + campo + QLatin1Char('`');
}

// The statement that adds comment `c` + value `v` (an SQL literal when quoted) to restriction list
// `campo` of the pending song rows of `tabla` that `clausula` selects and that do not hold `v` yet.
QString SentenciaDeRestriccion(const QString& tabla, const QString& campo, const QString& clausula,
                               const QString& v, const QString& c)
{
    const QString col = Columna(campo);
    // The appended element is the comment plus the value as one SQL literal, so the comment is
    // stored in the list text. The duplicate test below uses v alone.
    const QString elemento = TextoSQL(c + v);
    // A null or empty list becomes just the element; otherwise the element is appended after a
    // comma. LOCATE wraps both the value and the list in commas, so value 1 is not found inside
    // list 12: ',1,' does not occur in ',12,'.
    return QStringLiteral("UPDATE ") + tabla + QStringLiteral(" SET ") + col +
           QStringLiteral(" = IF(IFNULL(") + col + QStringLiteral(",'') = '', ") + elemento +
           QStringLiteral(", CONCAT(") + col + QStringLiteral(", ',', ") + elemento +
           QStringLiteral(")) WHERE (") + clausula +
           QStringLiteral(") AND (Tabla = 'Audio' OR Tabla = '=INTERPRETEANTERIOR') AND "
                          "LOCATE(CONCAT(',', ") +
           TextoSQL(v) + QStringLiteral(", ','), CONCAT(',', IFNULL(") + col +
           QStringLiteral(",''), ',')) = 0 AND ID_Evento = -2 AND EsVestidura = 0");
}

// A restriction written to the day log in debug mode: its elapsed time, a line break and what
// was done.
void AnotarRestriccion(qint64 ms, const QString& texto)
{
    // The elapsed milliseconds are shown as a clock time from midnight, so 1234 ms is written as
    // 00:00:01.234.
    WriteLog(QTime(0, 0).addMSecs(int(ms)).toString(QStringLiteral("hh:mm:ss.zzz")) +
             QStringLiteral("\r\n") + texto);
}

// A restriction list with one value more, rewritten as SQL values; null when the list holds the
// value already.
QString ListaConValor(const QString& actual, const QString& valor, bool comillas)
{
    // With comillas, a value that arrives wrapped in single quotes loses them, so 'abc' and abc
    // compare equal. Escapes inside it are not undone.
    QString v = valor;
    if (comillas && v.size() >= 2 && v.startsWith(QLatin1Char('\'')) &&
        v.endsWith(QLatin1Char('\'')))
        v = v.mid(1, v.size() - 2);
    // Only an element without a comment counts as a duplicate. The same value stored behind a
    // comment does not stop it being added again.
    for (const TElemento& e : ElementosDeLista(actual))
        if (e.comentario.isEmpty() && e.valor == v)
            return {};
    TElemento nuevo;
    nuevo.valor = v;
    nuevo.citado = comillas;
    // The existing list is reparsed by ListaDeValores and every element is rewritten, so the list
    // comes back normalized with the new element after a comma. The null return on a duplicate is
    // what AgregarRestriccionAEvento tests with isNull.
    return actual.trimmed().isEmpty() ? TextoDeElemento(nuevo, comillas)
                                      : TProgramadorAutomatico::ListaDeValores(actual, comillas) +
                                            QLatin1Char(',') + TextoDeElemento(nuevo, comillas);
}

} // namespace

// Builds the list columns the in-memory rows load: No_Artista first, then the hard and the
// breakable restriction column of each rule field. For example, field Genero gives No_Genero and
// No_Genero_Quebrantable.
QStringList TProgramadorAutomatico::ColumnasDeListas()
{
    QStringList r{QStringLiteral("No_Artista")};
    for (const TNombreDeCampo& c : CamposDeReglas())
        r << CampoDeRestriccion(c.Campo, false) << CampoDeRestriccion(c.Campo, true);
    return r;
}

TFilasTrabajo& TProgramadorAutomatico::Filas(const QDate& fecha)
{
    // The rows are loaded on first use and kept until SoltarFilas. The fecha of later calls is not
    // compared, so a caller switching dates must release the rows first.
    if (!m_filas)
        m_filas =
            std::make_unique<TFilasTrabajo>(m_sesion, TablaTrabajo(fecha), ColumnasDeListas());
    return *m_filas;
}

// Writes the in-memory rows back and drops them, so the next Filas call reloads from the table.
// With guardar false, only the list changes are discarded.
void TProgramadorAutomatico::SoltarFilas(bool guardar)
{
    if (m_filas) {
        // The placements are the day's: they are written whether or not the lists are.
        m_filas->GuardarValores();
        if (guardar)
            m_filas->GuardarListas();
    }
    m_filas.reset();
}

// The restriction column of a field is No_ plus the field, with _Quebrantable added for a
// breakable rule: Genero gives No_Genero or No_Genero_Quebrantable.
QString TProgramadorAutomatico::CampoDeRestriccion(const QString& campo, bool quebrantable)
{
    return QStringLiteral("No_") + campo +
           (quebrantable ? QStringLiteral("_Quebrantable") : QString());
}

void TProgramadorAutomatico::SepararComentario(QString& valor, QString& comentario, int& posicion)
{
    comentario.clear();
    posicion = int(valor.indexOf(QLatin1String("/*")));
    if (posicion < 0)
        return;
    const int fin = int(valor.indexOf(QLatin1String("*/"), posicion + 2));
    if (fin < 0) {
        posicion = -1;
        return;
    }
    comentario = valor.mid(posicion, fin + 2 - posicion);
    valor = valor.left(posicion) + valor.mid(fin + 2);
}

const TNombresDeCampos& TProgramadorAutomatico::CamposDeReglas()
{
    // The rule field names are read once per object. Later calls return the cached list.
    if (!m_camposReglasLeidos) {
        m_dm.NombresDeCamposParaReglas(m_camposReglas, m_sesion);
        m_camposReglasLeidos = true;
    }
    return m_camposReglas;
}

bool TProgramadorAutomatico::EsCampoDeRegla(const QString& campo, QString* canonico)
{
    // The name is trimmed and compared case-insensitively, and canonico receives the stored
    // spelling. If the list holds Genero, then " genero " matches and canonico becomes Genero.
    for (const TNombreDeCampo& c : CamposDeReglas())
        if (c.Campo.compare(campo.trimmed(), Qt::CaseInsensitive) == 0) {
            if (canonico)
                *canonico = c.Campo;
            return true;
        }
    return false;
}

QString TProgramadorAutomatico::CampoDeReglaValido(const QString& campo)
{
    QString canonico;
    // Throws on a field that is not a rule field, so an unknown column name stops the rule before
    // any statement is built with it. Otherwise it returns the stored spelling.
    if (!EsCampoDeRegla(campo, &canonico))
        throw Exception(QStringLiteral("La regla tiene un campo no válido: ") + campo);
    return canonico;
}

std::optional<QString> TProgramadorAutomatico::CancionesDeArtistas(const QString& lista,
                                                                   const QString& excluir, int rol)
{
    // The answer comes from the preloaded artist map. It returns nullopt when that map is not
    // loaded or either list has an element whose text is not an integer, and the caller can then
    // fall back.
    if (!m_cancionesLeidas)
        return std::nullopt;
    auto enteros = [](const QString& texto, QSet<qint64>& r) {
        for (const TElemento& e : ElementosDeLista(texto)) {
            if (!ProgSQL::EsEntero(e.valor))
                return false;
            bool ok = false;
            r.insert(e.valor.toLongLong(&ok));
            if (!ok)
                return false;
        }
        return true;
    };
    QSet<qint64> artistas, fuera;
    if (!enteros(lista, artistas) || !enteros(excluir, fuera))
        return std::nullopt;
    QSet<int> canciones;
    for (qint64 a : artistas) {
        // Ids outside the int range cannot be keys of the map, so they are skipped rather than
        // truncated.
        if (fuera.contains(a) || a < INT_MIN || a > INT_MAX)
            continue;
        for (const TCancionDeArtista& c : m_cancionesDeArtista.value(int(a)))
            if (rol > 0 ? c.rol == rol : c.separacion)
                canciones.insert(c.cancion);
    }
    // The set has no order, so the ids are sorted to give one text for one set of songs, such as
    // "4,9,15". The text is empty when nothing matches.
    QList<int> orden(canciones.cbegin(), canciones.cend());
    std::sort(orden.begin(), orden.end());
    QStringList ids;
    ids.reserve(orden.size());
    for (int c : orden)
        ids << QString::number(c);
    return ids.join(QLatin1Char(','));
}

QStringList TProgramadorAutomatico::ValoresDeLista(const QString& lista, bool comillas)
{
    // A blank list gives no values, and so does a list of commas only, since every segment is
    // empty.
    if (lista.trimmed().isEmpty())
        return {};
    QStringList r;
    for (const TElemento& e : ElementosDeLista(lista))
        r << TextoDeElemento(e, comillas);
    return r;
}

QString TProgramadorAutomatico::ListaDeValores(const QString& lista, bool comillas)
{
    // Joining the rewritten values gives a list one normalized spelling. For example, " 3 , 'a''b'
    // " with comillas false becomes 3 followed by the SQL literal of a'b.
    return ValoresDeLista(lista, comillas).join(QLatin1Char(','));
}

std::pair<QString, QString> TProgramadorAutomatico::ValorYComentario(const QString& valor,
                                                                     bool comillas)
{
    // Only the first comment is split off. With comillas, the rest becomes a literal untrimmed, so
    // blanks next to the comment end up inside it.
    QString v = valor;
    QString c;
    int pos = 0;
    SepararComentario(v, c, pos);
    if (comillas)
        v = TextoSQL(v);
    return {v, c};
}

void TProgramadorAutomatico::AgregarRestriccionesACampoPorClausula(const QString& campo,
                                                                   const QString& clausula,
                                                                   bool comillas,
                                                                   const QString& valor,
                                                                   const QDate& fecha)
{
    const TTemporizadorDepuracion temporizador(
        QStringLiteral("TfrmAutoProg.AgregarRestriccionesACampoPorClausula"));
    const auto [v, c] = ValorYComentario(valor, comillas);
    // The statement changes lists the rows in memory may hold.
    SoltarFilas(true);
    const QString sql = SentenciaDeRestriccion(TablaTrabajo(fecha), campo, clausula, v, c);
    if (!m_depuracion) {
        EjecutarSQL(m_sesion, sql);
        return;
    }
    // In debug mode the day log gets the statement with its elapsed time, also when it fails.
    QElapsedTimer reloj;
    reloj.start();
    // qScopeGuard runs the logging lambda when anotar leaves scope, whether EjecutarSQL returns or
    // throws.
    const auto anotar = qScopeGuard([&] { AnotarRestriccion(reloj.elapsed(), sql); });
    EjecutarSQL(m_sesion, sql);
}

void TProgramadorAutomatico::AgregarRestriccionEnVentana(const QString& campo, const QString& valor,
                                                         bool comillas, qint64 inicio, qint64 fin,
                                                         const QDate& fecha)
{
    // Air times count from the day's midnight and never wrap.
    if (inicio < 0)
        inicio = 0;
    // An inverted window shrinks to the single instant inicio, so 500..300 becomes 500..500.
    if (fin < inicio)
        fin = inicio;
    const auto [v, c] = ValorYComentario(valor, comillas);
    TFilasTrabajo& filas = Filas(fecha);
    if (!m_depuracion) {
        // The bare value and the commented element are passed separately: the bare value to look
        // for and c + v to store.
        filas.AgregarEnVentana(campo, inicio, fin, v, c + v);
        return;
    }
    // In debug mode the day log gets the push as the statement that would make it, with the rows
    // it changed and its elapsed time, also when it fails.
    QElapsedTimer reloj;
    reloj.start();
    // AgregarEnVentana fills this with the ids of the rows it changed, and the guard below reads
    // them.
    QList<qint64> tocadas;
    const auto anotar = qScopeGuard([&] {
        const qint64 ms = reloj.elapsed();
        QStringList ids;
        for (const qint64 id : std::as_const(tocadas))
            ids << QString::number(id);
        // The logged statement is only a record. It is built as BETWEEN on AlAire over the same
        // window and is never run.
        AnotarRestriccion(
            ms, SentenciaDeRestriccion(TablaTrabajo(fecha), campo,
                                       QStringLiteral("AlAire BETWEEN ") + TiempoSQL(inicio) +
                                           QStringLiteral(" AND ") + TiempoSQL(fin),
                                       v, c) +
                    QStringLiteral(" /* Filas afectadas: ") + QString::number(tocadas.size()) +
                    (ids.isEmpty() ? QString()
                                   : QStringLiteral(" (ID: ") + ids.join(QStringLiteral(", ")) +
                                         QLatin1Char(')')) +
                    QStringLiteral(" */"));
    });
    filas.AgregarEnVentana(campo, inicio, fin, v, c + v, &tocadas);
}

void TProgramadorAutomatico::AgregarIDEnVentana(const QString& campo, int id, qint64 inicio,
                                                qint64 fin, const QDate& fecha)
{
    // A numeric id is pushed unquoted, so it is stored as a bare integer.
    AgregarRestriccionEnVentana(campo, QString::number(id), false, inicio, fin, fecha);
}

void TProgramadorAutomatico::AplicaReglas(const QDate& fecha)
{
    // The rules run in three passes: types 1, 2 and 4 rule by rule, then a check of the fields of
    // type 3, then type 5 against yesterday. Every query reads only rules linked from rows with
    // ID_evento -2 in the working table.
    const QString wt = TablaTrabajo(fecha);
    Progreso(QStringLiteral("Aplicando reglas del dia"));
    // Each TDef holds one definition row. hora is filled only by the type 5 read and stays 0
    // otherwise; p3 is PARAMETRO3 in seconds.
    struct TDef
    {
        int regla, tipo, hora;
        QString c1, p1;
        qint64 p3;
        bool quebrantable;
    };
    // The columns are read by position: rule, type, field, parameter, seconds and breakable, then
    // Hora at 6 when conHora. Quebrantable is true only when it equals 1. The trailing d.ID keeps
    // DISTINCT from merging separate definitions.
    auto leer = [&](const QString& sql, bool conHora) {
        QList<TDef> r;
        auto q = AbrirQry(m_sesion, sql);
        for (; !q->Eof(); q->Next())
            r.append({q->Value(0).toInt(), q->Value(1).toInt(), conHora ? q->Value(6).toInt() : 0,
                      q->Value(2).toString(), q->Value(3).toString(), q->Value(4).toLongLong(),
                      q->Value(5).toInt() == 1});
        return r;
    };
    // This FROM part is shared and ends in AND, so each query appends its own type condition.
    const QString desde =
        QStringLiteral(" FROM ") + wt +
        QStringLiteral(
            " p INNER JOIN reglas r ON r.id = p.ID_Regla INNER JOIN definicion_reglas d ON "
            "d.id_regla = r.id WHERE p.ID_evento = -2 AND ");
    const QList<TDef> defs =
        leer(QStringLiteral("SELECT DISTINCT p.ID_Regla, d.Tipo, d.CAMPOPARAMETRO1, d.PARAMETRO1, "
                            "TIME_TO_SEC(d.PARAMETRO3), d.Quebrantable, d.ID") +
                 desde + QStringLiteral("d.tipo IN (1,2,4) ORDER BY p.ID_Regla, d.ID"),
             false);
    int paso = 0;
    for (const TDef& d : defs) {
        // Each definition gets the clause ID_Regla = n, so it touches only the rows that carry its
        // rule.
        AplicaRegla(d.p1, d.c1, QStringLiteral("ID_Regla = ") + QString::number(d.regla),
                    d.quebrantable, d.tipo, d.p3, fecha);
        Progreso(QStringLiteral("Aplicando reglas del dia"), ++paso, int(defs.size()));
    }
    // "Not X after Y" pushes come during the filling: a field that is not valid stops the date
    // now, before anything is filled.
    {
        auto q = AbrirQry(m_sesion, QStringLiteral("SELECT DISTINCT d.CAMPOPARAMETRO1, "
                                                   "d.CAMPOPARAMETRO2") +
                                        desde + QStringLiteral("d.tipo = 3"));
        for (; !q->Eof(); q->Next())
            for (int i = 0; i < 2; ++i)
                CampoDeReglaValido(q->Value(i).toString());
    }
    Progreso(QStringLiteral("Aplicando reglas de separación del dia anterior"));
    const QList<TDef> ayer =
        leer(QStringLiteral("SELECT DISTINCT p.ID_Regla, d.Tipo, d.CAMPOPARAMETRO1, d.PARAMETRO1, "
                            "TIME_TO_SEC(d.PARAMETRO3), d.Quebrantable, p.Hora, d.ID") +
                 desde + QStringLiteral("d.tipo = 5 ORDER BY p.Hora, p.ID_Regla, d.ID"),
             true);
    paso = 0;
    for (const TDef& d : ayer) {
        // PARAMETRO1 is both the hour span, as a number, and text shown in the comment. " 2 "
        // reads as 2, and text that is not a number reads as 0, which is a window of the hour
        // alone.
        AplicaReglaDeAyer(d.hora, d.p1.trimmed().toInt(), d.c1, d.quebrantable, d.p1, fecha);
        Progreso(QStringLiteral("Aplicando reglas de separación del dia anterior"), ++paso,
                 int(ayer.size()));
    }
}

// Applies one definition of type 1, 2 or 4 to the rows clausula selects; any other type does
// nothing here. Types 1 and 2 set separation times with negative times clamped to 0, and type 4
// adds a value to a restriction list.
void TProgramadorAutomatico::AplicaRegla(const QString& p1, const QString& campo,
                                         const QString& clausula, bool quebrantable, int tipo,
                                         qint64 tiempo, const QDate& fecha)
{
    const QString wt = TablaTrabajo(fecha);
    switch (tipo) {
    case 1:
        // Title separation also stores whether it may be broken. The type 2 artist separation has
        // no such flag.
        EjecutarSQL(m_sesion, QStringLiteral("UPDATE ") + wt +
                                  QStringLiteral(" SET TiempoSepTitulo = ") +
                                  TiempoSQL(std::max<qint64>(tiempo, 0)) +
                                  QStringLiteral(", TiempoSepTituloEsQuebrantable = ") +
                                  (quebrantable ? QStringLiteral("1") : QStringLiteral("0")) +
                                  QStringLiteral(" WHERE ") + clausula);
        break;
    case 2:
        EjecutarSQL(m_sesion, QStringLiteral("UPDATE ") + wt +
                                  QStringLiteral(" SET TiempoSepArtistaRegla = ") +
                                  TiempoSQL(std::max<qint64>(tiempo, 0)) +
                                  QStringLiteral(" WHERE ") + clausula);
        break;
    case 4: {
        const QString canonico = CampoDeReglaValido(campo);
        // A value that reads as an integer after trimming is stored bare, and any other value is
        // quoted. The comment naming the field is put in front, and ValorYComentario splits it
        // back off before quoting.
        AgregarRestriccionesACampoPorClausula(
            CampoDeRestriccion(canonico, quebrantable), clausula, !ProgSQL::EsEntero(p1.trimmed()),
            QStringLiteral("/* No ") + TextoDeComentario(canonico) + QStringLiteral(" */") + p1,
            fecha);
        break;
    }
    default:
        break;
    }
}

QString TProgramadorAutomatico::NombreDeRol(int rol)
{
    // Role names are read once per role and cached. An id with no row is cached too, with whatever
    // ObtenerValorSQL gives for it, so it is not asked again.
    auto it = m_nombresRoles.find(rol);
    if (it == m_nombresRoles.end())
        it = m_nombresRoles.insert(
            rol, ObtenerValorSQL(m_sesion,
                                 QStringLiteral("SELECT Nombre FROM RolesArtistas WHERE ID = ") +
                                     QString::number(rol),
                                 {}, QString())
                     .toString());
    return *it;
}

void TProgramadorAutomatico::AplicaReglaDeAyer(int hora, int horas, const QString& campo,
                                               bool quebrantable, const QString& parametro1,
                                               const QDate& fecha)
{
    // Yesterday's songs are compared by their own fields, whatever the schedule rows hold. The
    // artists of a role count on every song row of yesterday, imaging too; the other fields only
    // on rows that are not imaging.
    const QString canonico = CampoDeReglaValido(campo);
    // A field whose name begins with ROL is an artist role, with its number after the prefix, so
    // ROL3 means role 3 in AudioArtistas.
    const bool rol = canonico.startsWith(QLatin1String("ROL"), Qt::CaseInsensitive);
    const QDate ayer = fecha.addDays(-1);
    // %1 takes the extra join each kind of field needs. The hour bounds are not clamped: hora 10
    // with horas 2 reads yesterday's hours 8 to 12.
    const QString filtro =
        QStringLiteral(" FROM programaciones p INNER JOIN audio a ON a.ID = "
                       "p.id_cancion %1 WHERE p.Tabla = 'Audio' AND p.Fecha = ") +
        FechaSQL(ayer) + (rol ? QString() : QStringLiteral(" AND p.EsVestidura = 0")) +
        QStringLiteral(" AND p.Hora BETWEEN ") + QString::number(hora - horas) +
        QStringLiteral(" AND ") + QString::number(hora + horas);
    QString sql, caption;
    if (rol) {
        const int n = canonico.mid(3).toInt();
        sql = QStringLiteral(
                  "SELECT GROUP_CONCAT(DISTINCT ai.ID_Artista ORDER BY ai.ID_Artista) as Valor") +
              filtro.arg(QStringLiteral("INNER JOIN AudioArtistas ai ON ai.ID_Audio = a.ID AND "
                                        "ai.ID_RolArtista = ") +
                         QString::number(n)) +
              QStringLiteral(" AND NOT ai.ID_Artista IS NULL");
        caption = NombreDeRol(n);
    } else if (canonico.compare(QLatin1String("ID_CodigoSonoro"), Qt::CaseInsensitive) == 0) {
        sql =
            QStringLiteral("SELECT GROUP_CONCAT(DISTINCT acs.ID_CodigoSonoro ORDER BY "
                           "acs.ID_CodigoSonoro) as Valor") +
            filtro.arg(QStringLiteral("INNER JOIN AudioCodigosSonoros acs ON acs.ID_Audio = a.ID"));
        caption = canonico;
    } else {
        // Text fields are wrapped in QUOTE so the list holds SQL literals. For example, rock and
        // pop give 'pop','rock' in column order.
        sql = QStringLiteral("SELECT GROUP_CONCAT(DISTINCT QUOTE(a.") + Columna(canonico) +
              QStringLiteral(") ORDER BY a.") + Columna(canonico) + QStringLiteral(") as Valor") +
              filtro.arg(QString()) + QStringLiteral(" AND NOT a.") + Columna(canonico) +
              QStringLiteral(" IS NULL");
        caption = canonico;
    }
    // When an in-memory answer exists it replaces the statement; ValoresDeAyer gives nullopt
    // whenever it cannot match the statement's text.
    const std::optional<QString> enMemoria = ValoresDeAyer(ayer, hora, horas, canonico);
    const QVariant valores = enMemoria ? QVariant(*enMemoria) : ObtenerValorSQL(m_sesion, sql);
    // Nothing in yesterday's window means no restriction, so no empty element is added.
    if (!valores.isValid() || valores.toString().isEmpty())
        return;
    // comillas is false because the values are SQL text already: ids bare and text quoted by
    // QUOTE. The clause limits the change to today's rows at that hour.
    AgregarRestriccionesACampoPorClausula(
        CampoDeRestriccion(canonico, quebrantable),
        QStringLiteral("Hora = ") + QString::number(hora) + QStringLiteral(" AND ID_Evento = -2"),
        false,
        QStringLiteral("/* No ") + TextoDeComentario(caption) + QStringLiteral(" ayer (") +
            TextoDeComentario(parametro1) + QStringLiteral(") */") + valores.toString(),
        fecha);
}

namespace {

// A text as the server's QUOTE() writes it.
QString ComoQuote(const QString& texto)
{
    // Mirrors QUOTE(): backslash and single quote get a backslash, and codes 0 and 26 become \0
    // and \Z. For example, it's becomes 'it\'s', which lets ValoresDeAyer give the server's
    // spelling.
    QString r;
    r.reserve(texto.size() + 2);
    r += QLatin1Char('\'');
    for (const QChar c : texto) {
        switch (c.unicode()) {
        case '\\':
        case '\'':
            r += QLatin1Char('\\');
            r += c;
            break;
        case 0:
            r += QLatin1String("\\0");
            break;
        case 26:
            r += QLatin1String("\\Z");
            break;
        default:
            r += c;
        }
    }
    r += QLatin1Char('\'');
    return r;
}

} // namespace

std::optional<QString> TProgramadorAutomatico::ValoresDeAyer(const QDate& ayer, int hora, int horas,
                                                             const QString& campo)
{
    // Computes what AplicaReglaDeAyer's statement would return. It needs the candidates in memory,
    // the song maps loaded and debug mode off; otherwise it returns nullopt and the statement
    // runs.
    if (!m_candidatosEnMemoria || m_depuracion || !m_cancionesLeidas)
        return std::nullopt;
    // Yesterday's songs as the rule's statement joins them, read once per day.
    if (m_ayer.fecha != ayer) {
        // Yesterday's rows are cached under their date, so every rule for the same day reuses them
        // and a new date reloads them.
        m_ayer.fecha = ayer;
        m_ayer.canciones.clear();
        // IFNULL makes a null EsVestidura count as imaging, just as EsVestidura = 0 does not match
        // null in the statement.
        auto q = AbrirQry(
            m_sesion, QStringLiteral("SELECT p.Hora, p.id_cancion, IFNULL(p.EsVestidura = 0, 0) "
                                     "FROM programaciones p INNER JOIN audio a ON a.ID = "
                                     "p.id_cancion WHERE p.Tabla = 'Audio' AND p.Fecha = ") +
                          FechaSQL(ayer));
        for (; !q->Eof(); q->Next())
            m_ayer.canciones.append(
                {q->Value(0).toInt(), q->Value(1).toInt(), q->Value(2).toInt() != 0});
    }
    // As the statement of the rule: a role's artists on every row, other fields on the rows
    // that are not imaging.
    const bool rol = campo.startsWith(QLatin1String("ROL"), Qt::CaseInsensitive);
    // The bounds are computed in 64 bits so hora plus horas cannot overflow. Both ends are
    // inclusive, as with BETWEEN.
    const qint64 desde = qint64(hora) - horas, hasta = qint64(hora) + horas;
    QVector<int> canciones;
    for (const TCancionDeAyer& c : std::as_const(m_ayer.canciones))
        if (c.hora >= desde && c.hora <= hasta && (rol || c.noVestidura))
            canciones.append(c.cancion);
    // A std::set gives distinct ids in ascending order, like GROUP_CONCAT(DISTINCT ... ORDER BY).
    auto enteros = [](const std::set<qint64>& ids) {
        QStringList l;
        for (qint64 id : ids)
            l << QString::number(id);
        return l.join(QLatin1Char(','));
    };
    if (rol) {
        const int n = campo.mid(3).toInt();
        if (n <= 0) // the rows hold no role as 0
            return std::nullopt;
        std::set<qint64> artistas;
        for (int c : std::as_const(canciones))
            for (const auto& [artista, rolArtista] : m_rolesCancion.value(c))
                if (rolArtista == n)
                    artistas.insert(artista);
        return enteros(artistas);
    }
    if (campo.compare(QLatin1String("ID_CodigoSonoro"), Qt::CaseInsensitive) == 0) {
        // The sound codes of all songs are loaded on first need and kept for later calls.
        if (!m_codigosLeidos) {
            auto q = AbrirQry(m_sesion, QStringLiteral("SELECT ID_Audio, ID_CodigoSonoro FROM "
                                                       "AudioCodigosSonoros WHERE NOT "
                                                       "ID_CodigoSonoro IS NULL"));
            for (; !q->Eof(); q->Next())
                m_codigosCancion[q->Value(0).toInt()].append(q->Value(1).toLongLong());
            m_codigosLeidos = true;
        }
        std::set<qint64> codigos;
        for (int c : std::as_const(canciones))
            for (qint64 codigo : m_codigosCancion.value(c))
                codigos.insert(codigo);
        return enteros(codigos);
    }
    // A field of the song's own: its distinct values in the column's order. Values the server
    // holds equal but spelled apart leave the choice of which to show to the server.
    if (campo.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0 ||
        !m_dm.Candidatas().ColumnaComoEnLaBiblioteca(m_sesion, campo))
        return std::nullopt;
    const TCacheCandidatas::TColumnaLeida* columna =
        m_dm.Candidatas().ColumnaLeida(m_sesion, campo);
    if (!columna)
        return std::nullopt;
    // Values are keyed by class, so songs of one class give one value as DISTINCT would, in class
    // order. Songs of class 0 add nothing.
    std::map<int, QString> clases;
    for (int c : std::as_const(canciones)) {
        const int clase = columna->Clase(c);
        if (clase == 0)
            continue;
        const QString valor = columna->Valor(c);
        const auto [it, nueva] = clases.insert({clase, valor});
        // If one class shows two spellings, such as Rock and rock, the result is nullopt and the
        // caller runs the statement.
        if (!nueva && it->second != valor)
            return std::nullopt;
    }
    QStringList l;
    for (const auto& [clase, valor] : clases)
        l << ComoQuote(valor);
    return l.join(QLatin1Char(','));
}

// Each answer is cached under song, field and value joined by '|', such as 42|Genero|rock.
bool TProgramadorAutomatico::AudioContieneRestriccion(int cancion, const QString& campo,
                                                      const QString& valor)
{
    const TTemporizadorDepuracion temporizador(
        QStringLiteral("TfrmAutoProg.Programar2.lAudioContieneRestriccion"));
    // The library does not change during a run: each answer is asked once.
    const QString clave =
        QString::number(cancion) + QLatin1Char('|') + campo + QLatin1Char('|') + valor;
    auto it = m_contieneRestriccion.constFind(clave);
    if (it != m_contieneRestriccion.cend())
        return *it;
    const bool r = AudioContieneRestriccionEnBD(cancion, campo, valor);
    m_contieneRestriccion.insert(clave, r);
    return r;
}

// Tells whether a song holds a value in a rule field. An unknown field gives false, roles are
// looked up in AudioArtistas, and own fields use the candidate cache when they can, else a query.
bool TProgramadorAutomatico::AudioContieneRestriccionEnBD(int cancion, const QString& campo,
                                                          const QString& valor)
{
    QString canonico;
    if (!EsCampoDeRegla(campo, &canonico))
        return false;
    if (canonico.startsWith(QLatin1String("ROL"), Qt::CaseInsensitive)) {
        // A role value must be an integer because it goes into the statement unquoted.
        if (!ProgSQL::EsEntero(valor.trimmed()))
            return false;
        return ExisteFilaSQL(
            m_sesion, QStringLiteral("SELECT 1 FROM AudioArtistas ai WHERE ai.ID_Audio = ") +
                          QString::number(cancion) + QStringLiteral(" AND ai.ID_RolArtista = ") +
                          QString::number(canonico.mid(3).toInt()) +
                          QStringLiteral(" AND ai.ID_Artista = ") + valor.trimmed() +
                          QStringLiteral(" LIMIT 1"));
    }
    // A field of the song's own is looked up among the songs with that value, read once per
    // value, where the candidate cache holds the column as the library does.
    if (m_candidatosEnMemoria && !m_depuracion &&
        canonico.compare(QLatin1String("ID_CodigoSonoro"), Qt::CaseInsensitive) != 0 &&
        canonico.compare(QLatin1String("ID"), Qt::CaseInsensitive) != 0 &&
        m_dm.Candidatas().ColumnaComoEnLaBiblioteca(m_sesion, canonico))
        return m_dm.Candidatas()
            .CancionesConValor(m_sesion, canonico, TextoSQL(valor))
            .contains(cancion);
    // A song without sound codes still holds its own fields.
    const QString expr =
        canonico.compare(QLatin1String("ID_CodigoSonoro"), Qt::CaseInsensitive) == 0
            ? QStringLiteral("acs.ID_CodigoSonoro")
            : QStringLiteral("a.") + Columna(canonico);
    return ExisteFilaSQL(
        m_sesion, QStringLiteral("SELECT 1 FROM Audio a LEFT JOIN audiocodigossonoros acs ON "
                                 "acs.ID_Audio = a.ID WHERE a.ID = ") +
                      QString::number(cancion) + QStringLiteral(" AND ") + expr +
                      QStringLiteral(" = ") + TextoSQL(valor) + QStringLiteral(" LIMIT 1"));
}

// Adds a value to the list of the row just after (despues) or just before the given hora and
// posicion. Nothing happens when there is no such row or its idEvento is not -2.
void TProgramadorAutomatico::AgregarRestriccionAEvento(const QString& campo, const QString& valor,
                                                       bool comillas, int hora, int posicion,
                                                       bool despues, const QDate& fecha)
{
    const TTemporizadorDepuracion temporizador(
        QStringLiteral("TfrmAutoProg.Programar2.lAgregarRestriccionAEvento"));
    TFilasTrabajo& filas = Filas(fecha);
    const TFilasTrabajo::TFila* f =
        despues ? filas.Siguiente(hora, posicion) : filas.Anterior(hora, posicion);
    if (!f || f->idEvento != -2)
        return;
    // The row's list is rewritten in normalized form with the value appended. A value already
    // there gives a null text and the row is left as it was.
    const QString texto = ListaConValor(filas.Lista(f->id, campo), valor, comillas);
    if (!texto.isNull())
        filas.AsignarLista(f->id, campo, texto);
}

// After song cancion is placed, this enforces each type 3 definition of its rule both ways. If the
// song holds Y, the next row gets X restricted; if it holds X, the previous row gets Y restricted.
void TProgramadorAutomatico::AplicaReglasNoXDespuesDeY(int cancion, int hora, int posicion,
                                                       int regla, const QDate& fecha)
{
    const TTemporizadorDepuracion temporizador(QStringLiteral(
        "TfrmAutoProg.Programar2.lProgramaElementoEsquema - reglas nox despues de y"));
    // Definitions are read once per rule, with values upper-cased by the query and fields set to
    // their stored spelling. An unknown field throws before anything is cached, so the rule is
    // read again on the next call.
    auto it = m_reglasTipo3.find(regla);
    if (it == m_reglasTipo3.end()) {
        QList<TReglaNoXDespuesDeY> defs;
        auto q = AbrirQry(m_sesion,
                          QStringLiteral("SELECT CAMPOPARAMETRO1, UPPER(PARAMETRO1), "
                                         "CAMPOPARAMETRO2, UPPER(PARAMETRO2), Quebrantable "
                                         "FROM definicion_reglas WHERE tipo = 3 AND id_regla = ") +
                              QString::number(regla) + QStringLiteral(" ORDER BY ID"));
        for (; !q->Eof(); q->Next()) {
            TReglaNoXDespuesDeY d{q->Value(0).toString(), q->Value(1).toString(),
                                  q->Value(2).toString(), q->Value(3).toString(),
                                  q->Value(4).toInt() == 1};
            d.campoX = CampoDeReglaValido(d.campoX);
            d.campoY = CampoDeReglaValido(d.campoY);
            defs.append(d);
        }
        it = m_reglasTipo3.insert(regla, defs);
    }
    for (const TReglaNoXDespuesDeY& d : *it) {
        // A song holding both X and Y restricts both of its neighbours.
        if (AudioContieneRestriccion(cancion, d.campoY, d.valorY))
            AgregarRestriccionAEvento(CampoDeRestriccion(d.campoX, d.quebrantable), d.valorX,
                                      !ProgSQL::EsEntero(d.valorX.trimmed()), hora, posicion, true,
                                      fecha);
        if (AudioContieneRestriccion(cancion, d.campoX, d.valorX))
            AgregarRestriccionAEvento(CampoDeRestriccion(d.campoY, d.quebrantable), d.valorY,
                                      !ProgSQL::EsEntero(d.valorY.trimmed()), hora, posicion, false,
                                      fecha);
    }
}
