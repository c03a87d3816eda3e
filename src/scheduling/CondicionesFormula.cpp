/*
 * Turns the formula editor's dropped modifiers into formula events, rows of the combined-event
 * list, and the formula's global condition. Each kind yields a display text and an SQL condition
 * built side by side. Ids and numbers are rendered from integers, names are quoted through
 * TextoSQL, and years and rhythm, mood and ranking values are validated first. ConstruirEvento and
 * FilaCombinada build the parts; CombinarEvento and ConstruirEventoCombinado join them with Y, O
 * or Y NO. Length limits are checked before anything is assigned, so a refusal throws and leaves
 * the target as it was.
 */
#include "CondicionesFormula.h"
#include "TsmStrings.h"

#include "ListaComandos.h"
#include "ProgramacionSQL.h"
#include "tsmExcepciones.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// The message both year checks throw, so the events, combined rows and global modifier all refuse
// bad years with the same text.
const QString kAnioNoValido = QStringLiteral("Año no válido");

QString Id(int id)
{
    return QString::number(id);
}

// Both years of "=YEARS" as whole numbers, or the refusal.
std::pair<QString, QString> Anios(const TModificador& m)
{
    // At most nine digits keeps toLongLong within range. Rendering back from the number drops
    // leading zeros, so " 0095 " becomes "95".
    static const QRegularExpression re(QStringLiteral("^[0-9]{1,9}$"));
    const QString a = m.param1.trimmed();
    const QString b = m.param2.trimmed();
    if (!re.match(a).hasMatch() || !re.match(b).hasMatch())
        throw Exception(kAnioNoValido);
    return {QString::number(a.toLongLong()), QString::number(b.toLongLong())};
}

// Operator and value of a rhythm, mood or ranking row.
std::pair<QString, QString> OperadorValor(const TModificador& m)
{
    // A blank operator means "="; any other operator must match one of the offered strings
    // exactly, so "=>" is refused.
    const QString op = m.operador.trimmed().isEmpty() ? QStringLiteral("=") : m.operador.trimmed();
    if (!OperadoresDeModificador().contains(op))
        throw EAssertionFailed(QStringLiteral("Operador no válido: ") + op);
    const QString v = m.valor.trimmed();
    if (!ProgSQL::EsEntero(v))
        throw EAssertionFailed(QStringLiteral("Valor no válido: ") + v);
    // The value joins the condition as the number it parses to, not as the text typed.
    return {op, QString::number(v.toLongLong())};
}

// The display words match Operador's SQL keywords case for case, so an event's text and its
// condition read the same way.
QString Palabra(TOperadorCombinado op)
{
    switch (op) {
    case TOperadorCombinado::Y:
        return QStringLiteral("Y");
    case TOperadorCombinado::O:
        return QStringLiteral("O");
    case TOperadorCombinado::YNo:
        return QStringLiteral("Y NO");
    }
    // Reached only for a value outside the three enumerators; the joined text then has an empty
    // operator.
    return {};
}

QString Operador(TOperadorCombinado op)
{
    switch (op) {
    case TOperadorCombinado::Y:
        return QStringLiteral("AND");
    case TOperadorCombinado::O:
        return QStringLiteral("OR");
    case TOperadorCombinado::YNo:
        return QStringLiteral("AND NOT");
    }
    return {};
}

// Events whose condition selects songs: the library's and the same-artist event.
bool EsTablaDeCanciones(const QString& tabla)
{
    // The comparison ignores case, so "AUDIO" counts as the library too.
    return tabla.compare(QLatin1String("audio"), Qt::CaseInsensitive) == 0 ||
           tabla.compare(QLatin1String("=InterpreteAnterior"), Qt::CaseInsensitive) == 0;
}

bool EsComercial(const QString& comando)
{
    return comando.compare(QLatin1String("@COMERCIALES"), Qt::CaseInsensitive) == 0;
}

} // namespace

// Built once and shared, so OperadorValor and the editor's operator list always agree.
const QStringList& OperadoresDeModificador()
{
    static const QStringList ops = {QStringLiteral("="),  QStringLiteral(">"),
                                    QStringLiteral("<"),  QStringLiteral(">="),
                                    QStringLiteral("<="), QStringLiteral("<>")};
    return ops;
}

QString RazonEventoLargo(const QString& evento)
{
    // Length is counted in UTF-16 units: a 2000-unit text fits and 2001 is refused.
    if (evento.size() <= kLargoTextoEvento)
        return {};
    return QStringLiteral("El texto del evento tiene %1 caracteres y en la fórmula caben %2.")
        .arg(evento.size())
        .arg(kLargoTextoEvento);
}

QString LineaDeComando(const TModificador& m, double* duracion)
{
    // A declared parameter kind makes the parameter required and appends it to the line.
    const bool conTipo = !m.tipoParametro.trimmed().isEmpty();
    QString parametro = m.parametro.trimmed();
    if (conTipo && parametro.isEmpty())
        throw Exception(QStringLiteral("No se definió un parametro para el comando especificado"));
    QString linea = m.comando;
    // A break always takes a parameter. Without one it gets the editor's break length, so
    // "@COMERCIALES" with duracionCorte 180 becomes "@COMERCIALES,180".
    if (EsComercial(m.comando) || conTipo) {
        if (EsComercial(m.comando) && parametro.isEmpty())
            parametro = QString::number(m.duracionCorte);
        linea = m.comando + QLatin1Char(',') + parametro;
    }
    // A break is scheduled as "@COMERCIALES" whatever its length; any other line is the row's
    // key as it stands.
    if (!EsComercial(m.comando))
        if (const QString razon = RazonComandoLargo(linea); !razon.isEmpty())
            throw Exception(razon);
    // Only a break or a pause has a duration: a positive numeric parameter in seconds becomes
    // days. For example, "@PAUSA,30" gives 30 / 86400 ≈ 0.000347. A non-numeric, zero or negative
    // parameter leaves 0.
    if (duracion) {
        *duracion = 0;
        if (EsComercial(m.comando) ||
            m.comando.compare(QLatin1String("@PAUSA"), Qt::CaseInsensitive) == 0) {
            bool ok = false;
            const double s = parametro.toDouble(&ok);
            if (ok && s > 0)
                *duracion = s / 86400.0;
        }
    }
    return linea;
}

// Each kind fills a default-initialised event: audio table, no category, "TODAS", separation 1. A
// kind it does not know throws, and nothing is returned.
TEventoFormula ConstruirEvento(const TModificador& m)
{
    TEventoFormula e;
    e.tabla = QStringLiteral("audio");
    const QString t = m.tipo.toUpper();
    // A category sets the event's category and colour but no condition; the category is carried by
    // idCategoria.
    if (t == QLatin1String("CATEGORIA")) {
        e.idCategoria = m.id;
        e.categoria = m.nombre;
        e.color = m.color;
    } else if (t == QLatin1String("CODIGOSONORO")) {
        // Sound-code and artist events set separation to 0, while every other song kind keeps the
        // default of 1.
        e.separacion = 0;
        e.evento = QStringLiteral("Código sonoro = ") + m.nombre;
        e.qryEvento = QStringLiteral("(acs.ID_CodigoSonoro = ") + Id(m.id) + QLatin1Char(')');
    } else if (t == QLatin1String("ARTISTA")) {
        e.separacion = 0;
        e.evento = m.nombreRol + QStringLiteral(" = ") + m.nombre;
        e.qryEvento = QStringLiteral("(ai.ID_RolArtista = ") + Id(m.rol) +
                      QStringLiteral(" AND ai.ID_Artista = ") + Id(m.id) + QLatin1Char(')');
    } else if (t == QLatin1String("DISQUERA")) {
        e.evento = QStringLiteral("Disquera = ") + m.nombre;
        e.qryEvento = QStringLiteral("a.id_disquera = ") + Id(m.id);
    } else if (t == QLatin1String("IDIOMA")) {
        e.evento = QStringLiteral("Idioma = ") + m.nombre;
        e.qryEvento = QStringLiteral("a.Idioma = ") + TextoSQL(m.nombre);
    } else if (t == QLatin1String("GENERO")) {
        e.evento = QStringLiteral("Genero = ") + m.nombre;
        e.qryEvento = QStringLiteral("a.Genero = ") + TextoSQL(m.nombre);
    } else if (t == QLatin1String("RITMO") || t == QLatin1String("ANIMO") ||
               t == QLatin1String("RANKING")) {
        // Throws before any field is set when the operator or value is refused. For example, RITMO
        // with ">=" and "3" gives "Ritmo >= 3" and "a.Ritmo >= 3".
        const auto [op, v] = OperadorValor(m);
        const QString texto = t == QLatin1String("RITMO")   ? QStringLiteral("Ritmo")
                              : t == QLatin1String("ANIMO") ? QStringLiteral("Animo")
                                                            : QStringLiteral("Ranking");
        const QString campo = t == QLatin1String("RITMO")   ? QStringLiteral("a.Ritmo")
                              : t == QLatin1String("ANIMO") ? QStringLiteral("a.EstadoAnimo")
                                                            : QStringLiteral("a.Ranking");
        e.evento = texto + QLatin1Char(' ') + op + QLatin1Char(' ') + v;
        e.qryEvento = campo + QLatin1Char(' ') + op + QLatin1Char(' ') + v;
    } else if (t == QLatin1String("=YEARS")) {
        const auto [a, b] = Anios(m);
        e.evento = QStringLiteral("Año entre ") + a + QStringLiteral(" y ") + b;
        e.qryEvento = QStringLiteral("a.year BETWEEN ") + a + QStringLiteral(" AND ") + b;
    } else if (t == QLatin1String("=INTERPRETEANTERIOR")) {
        // Keeps no condition; it is marked only by its table, which EsTablaDeCanciones still
        // counts as a song event.
        e.tabla = QStringLiteral("=InterpreteAnterior");
        e.evento = QStringLiteral("Igual al artista anterior");
    } else if (t == QLatin1String("TEXTO")) {
        e.tipo = 1;
        e.tabla = QStringLiteral("textos");
        e.categoria = QStringLiteral("TEXTO");
        e.evento = m.nombre;
        e.qryEvento = QStringLiteral("t.id = ") + Id(m.id);
        // Seconds are stored as days, so 90 s becomes 90 / 86400 ≈ 0.00104. A non-positive
        // duration stays 0.
        e.duracion = m.duracionSegundos > 0 ? m.duracionSegundos / 86400.0 : 0;
    } else if (t == QLatin1String("=TEXTO")) {
        // The typed text is both the shown event and the stored line, so it is checked for
        // emptiness and length first.
        if (m.param1.isEmpty())
            throw Exception(
                QStringLiteral("No se definió un parametro para el texto especificado"));
        if (const QString razon = RazonTextoLargo(m.param1); !razon.isEmpty())
            throw Exception(razon);
        e.tipo = 1;
        e.tabla = QStringLiteral("comandos");
        e.categoria.clear();
        e.evento = m.param1;
        e.qryEvento = m.param1;
    } else if (t == QLatin1String("COMANDO")) {
        e.tipo = 2;
        e.tabla = QStringLiteral("comandos");
        e.categoria.clear();
        // The line also fills e.duracion. Any refusal from LineaDeComando escapes before the event
        // is returned.
        e.qryEvento = LineaDeComando(m, &e.duracion);
        e.evento = e.qryEvento;
    } else {
        throw EAssertionFailed(QStringLiteral("Modificador desconocido: ") + m.tipo);
    }
    return e;
}

QString RazonGlobalLargo(const TModificadorGlobal& global)
{
    // The longer of the two is checked. For example, a text of 120 and a condition of 300 is
    // refused, because 300 is over 255.
    const qsizetype largo = std::max(global.eventoGlobal.size(), global.qryGlobal.size());
    if (largo <= kLargoModificadorGlobal)
        return {};
    return QStringLiteral("El modificador global tiene %1 caracteres y en la fórmula caben %2.")
        .arg(largo)
        .arg(kLargoModificadorGlobal);
}

bool TomaFilaCombinada(const QString& tipo)
{
    static const QStringList tipos = {QStringLiteral("CATEGORIA"), QStringLiteral("CODIGOSONORO"),
                                      QStringLiteral("ARTISTA"),   QStringLiteral("DISQUERA"),
                                      QStringLiteral("GENERO"),    QStringLiteral("RITMO"),
                                      QStringLiteral("ANIMO"),     QStringLiteral("RANKING"),
                                      QStringLiteral("IDIOMA"),    QStringLiteral("=YEARS")};
    // Upper-casing makes the check ignore case. Texts, commands and the previous-artist event
    // never become combined rows.
    return tipos.contains(tipo.toUpper());
}

bool TomaModificadorGlobal(const QString& tipo)
{
    static const QStringList tipos = {QStringLiteral("CATEGORIA"), QStringLiteral("ARTISTA"),
                                      QStringLiteral("DISQUERA"),  QStringLiteral("IDIOMA"),
                                      QStringLiteral("GENERO"),    QStringLiteral("RITMO"),
                                      QStringLiteral("ANIMO"),     QStringLiteral("RANKING"),
                                      QStringLiteral("=YEARS"),    QStringLiteral("COMBINADO")};
    return tipos.contains(tipo.toUpper());
}

std::optional<TFilaCombinada> FilaCombinada(const TModificador& m)
{
    if (!TomaFilaCombinada(m.tipo))
        return std::nullopt;
    TFilaCombinada f;
    const QString t = m.tipo.toUpper();
    // The combined rows use their own column prefixes, which differ from ConstruirEvento's: genre,
    // language, label, rhythm, mood and ranking have none here.
    if (t == QLatin1String("CATEGORIA")) {
        f.query = QStringLiteral("(ac.ID_Categoria =") + Id(m.id) + QLatin1Char(')');
        f.evento = QStringLiteral("(Categoría = ") + m.nombre + QLatin1Char(')');
        f.idCategoria = m.id;
    } else if (t == QLatin1String("CODIGOSONORO")) {
        f.query = QStringLiteral("(acs.id_CodigoSonoro = ") + Id(m.id) + QLatin1Char(')');
        f.evento = QStringLiteral("(Código sonoro = ") + m.nombre + QLatin1Char(')');
    } else if (t == QLatin1String("ARTISTA")) {
        f.query = QStringLiteral("(ai.ID_RolArtista = ") + Id(m.rol) +
                  QStringLiteral(" AND ai.ID_Artista = ") + Id(m.id) + QLatin1Char(')');
        f.evento =
            QLatin1Char('(') + m.nombreRol + QStringLiteral(" = ") + m.nombre + QLatin1Char(')');
    } else if (t == QLatin1String("DISQUERA")) {
        f.query = QStringLiteral("(id_disquera = ") + Id(m.id) + QLatin1Char(')');
        f.evento = QStringLiteral("(Disquera = ") + m.nombre + QLatin1Char(')');
    } else if (t == QLatin1String("GENERO")) {
        f.query = QStringLiteral("(Genero = ") + TextoSQL(m.nombre) + QLatin1Char(')');
        f.evento = QStringLiteral("(Genero = ") + m.nombre + QLatin1Char(')');
    } else if (t == QLatin1String("RITMO") || t == QLatin1String("ANIMO") ||
               t == QLatin1String("RANKING")) {
        const auto [op, v] = OperadorValor(m);
        const QString campo = t == QLatin1String("RITMO")   ? QStringLiteral("Ritmo")
                              : t == QLatin1String("ANIMO") ? QStringLiteral("EstadoAnimo")
                                                            : QStringLiteral("Ranking");
        f.query = QLatin1Char('(') + campo + QLatin1Char(' ') + op + QLatin1Char(' ') + v +
                  QLatin1Char(')');
        // The row's shown text is its SQL condition itself, for example "(EstadoAnimo < 4)".
        f.evento = f.query;
    } else if (t == QLatin1String("IDIOMA")) {
        f.query = QStringLiteral("(Idioma = ") + TextoSQL(m.nombre) + QLatin1Char(')');
        f.evento = QStringLiteral("(Idioma = ") + m.nombre + QLatin1Char(')');
    } else if (t == QLatin1String("=YEARS")) {
        const auto [a, b] = Anios(m);
        f.query =
            QStringLiteral("(year between ") + a + QStringLiteral(" and ") + b + QLatin1Char(')');
        f.evento = QStringLiteral("(Año entre ") + a + QStringLiteral(" y ") + b + QLatin1Char(')');
    } else {
        return std::nullopt;
    }
    return f;
}

namespace {
void UnirFilas(const QList<TFilaCombinada>& filas, TOperadorCombinado op, QString& evento,
               QString& query, int* separacion)
{
    const QString opQry = QLatin1Char(' ') + Operador(op) + QLatin1Char(' ');
    const QString opTxt = QLatin1Char(' ') + Palabra(op) + QLatin1Char(' ');
    // Rows are joined in list order with one operator. With O, the rows A and B give "A OR B" and
    // "a O b". An empty list leaves both strings unchanged.
    for (int i = 0; i < filas.size(); ++i) {
        if (i > 0) {
            query += opQry;
            evento += opTxt;
        }
        query += filas[i].query;
        evento += filas[i].evento;
        // With Y, once any row joined so far names an artist, separation is set to 0. It is never
        // set back within the loop.
        if (separacion && op == TOperadorCombinado::Y &&
            query.contains(QLatin1String("ID_Artista"), Qt::CaseInsensitive))
            *separacion = 0;
    }
}
} // namespace

TEventoFormula ConstruirEventoCombinado(const QList<TFilaCombinada>& filas, TOperadorCombinado op)
{
    TEventoFormula e;
    e.tabla = QStringLiteral("audio");
    // An empty list yields an empty text and condition, which fit the length check.
    UnirFilas(filas, op, e.evento, e.qryEvento, &e.separacion);
    if (const QString razon = RazonEventoLargo(e.evento); !razon.isEmpty())
        throw Exception(razon);
    return e;
}

void CombinarEvento(TEventoFormula& fila, const TModificador& m, TOperadorCombinado op)
{
    TEventoFormula e = ConstruirEvento(m);
    // A category added to a song event that has no category yet becomes that event's category,
    // unless the operator is Y NO. Otherwise it is turned into a condition on ac.ID_Categoria and
    // joined like any other modifier.
    if (m.tipo.compare(QLatin1String("CATEGORIA"), Qt::CaseInsensitive) == 0 &&
        EsTablaDeCanciones(fila.tabla)) {
        if (op != TOperadorCombinado::YNo && fila.idCategoria < 0) {
            fila.idCategoria = e.idCategoria;
            fila.categoria = e.categoria;
            return;
        }
        e.qryEvento = QStringLiteral("ac.ID_Categoria = ") + Id(m.id);
        e.evento = QStringLiteral("Categoría = ") + m.nombre;
    }
    // ConstruirEvento's refusals are thrown before this point, leaving fila untouched.
    CombinarEvento(fila, e, op);
}

void CombinarEvento(TEventoFormula& fila, const TEventoFormula& e, TOperadorCombinado op)
{
    // Only a song modifier joins a song event's condition; commands, texts and playout items
    // keep what they hold.
    if (!EsTablaDeCanciones(fila.tabla) || e.tipo != 0 || !EsTablaDeCanciones(e.tabla))
        throw Exception(QStringLiteral(
            "Sólo los modificadores de canciones pueden combinarse, y sólo con eventos de "
            "canciones."));
    // A modifier with no condition, such as the previous-artist event, adds nothing.
    if (e.qryEvento.isEmpty())
        return;
    QString evento, condicion;
    // Both sides are parenthesised, so repeated joins nest. Joining B to "A" with O gives "(A) OR
    // (B)", and joining C with Y then gives "((A) OR (B)) AND (C)".
    if (!fila.qryEvento.isEmpty()) {
        evento = QLatin1Char('(') + fila.evento + QStringLiteral(") ") + Palabra(op) +
                 QStringLiteral(" (") + e.evento + QLatin1Char(')');
        condicion = QLatin1Char('(') + fila.qryEvento + QStringLiteral(") ") + Operador(op) +
                    QStringLiteral(" (") + e.qryEvento + QLatin1Char(')');
    } else if (op == TOperadorCombinado::YNo) {
        evento = QStringLiteral("NO (") + e.evento + QLatin1Char(')');
        condicion = QStringLiteral("NOT (") + e.qryEvento + QLatin1Char(')');
    } else {
        evento = e.evento;
        condicion = e.qryEvento;
    }
    // Only the display text is measured. Both fields are assigned only after it fits, so a refusal
    // changes nothing.
    if (const QString razon = RazonEventoLargo(evento); !razon.isEmpty())
        throw Exception(razon);
    fila.evento = evento;
    fila.qryEvento = condicion;
}

std::optional<TModificadorGlobal> ConstruirModificadorGlobal(const TModificador& m,
                                                             const QList<TFilaCombinada>& filas,
                                                             TOperadorCombinado op)
{
    if (!TomaModificadorGlobal(m.tipo))
        return std::nullopt;
    TModificadorGlobal g;
    const QString t = m.tipo.toUpper();
    if (t == QLatin1String("CATEGORIA")) {
        g.eventoGlobal = m.nombre;
        g.qryGlobal = QStringLiteral("(ID_Categoria = ") + Id(m.id) + QLatin1Char(')');
    } else if (t == QLatin1String("ARTISTA")) {
        g.eventoGlobal = m.nombreRol + QStringLiteral(" = ") + m.nombre;
        g.qryGlobal = QStringLiteral("(ID_RolArtista = ") + Id(m.rol) +
                      QStringLiteral(" AND ID_Artista = ") + Id(m.id) + QLatin1Char(')');
    } else if (t == QLatin1String("DISQUERA")) {
        g.eventoGlobal = m.nombre;
        g.qryGlobal = QStringLiteral("id_disquera = ") + Id(m.id);
    } else if (t == QLatin1String("IDIOMA")) {
        g.eventoGlobal = m.nombre;
        g.qryGlobal = QStringLiteral("Idioma = ") + TextoSQL(m.nombre);
    } else if (t == QLatin1String("GENERO")) {
        g.eventoGlobal = QStringLiteral("Genero = ") + m.nombre;
        g.qryGlobal = QStringLiteral("Genero = ") + TextoSQL(m.nombre);
    } else if (t == QLatin1String("RITMO") || t == QLatin1String("ANIMO") ||
               t == QLatin1String("RANKING")) {
        // Named op2 so the parameter op stays the combined list's operator.
        const auto [op2, v] = OperadorValor(m);
        const QString texto = t == QLatin1String("RITMO")   ? QStringLiteral("Ritmo")
                              : t == QLatin1String("ANIMO") ? QStringLiteral("Animo")
                                                            : QStringLiteral("Ranking");
        // The condition uses the column name: mood maps to EstadoAnimo, while Ritmo and Ranking
        // are the same as their label.
        const QString campo = t == QLatin1String("ANIMO") ? QStringLiteral("EstadoAnimo") : texto;
        g.eventoGlobal = texto + QLatin1Char(' ') + op2 + QLatin1Char(' ') + v;
        g.qryGlobal = campo + QLatin1Char(' ') + op2 + QLatin1Char(' ') + v;
    } else if (t == QLatin1String("=YEARS")) {
        const auto [a, b] = Anios(m);
        g.eventoGlobal = QStringLiteral("Año entre ") + a + QStringLiteral(" y ") + b;
        g.qryGlobal = QStringLiteral("year between ") + a + QStringLiteral(" and ") + b;
    } else if (t == QLatin1String("COMBINADO")) {
        // A combined global needs at least one row; with none, the global modifier is left as it
        // was.
        if (filas.isEmpty())
            return std::nullopt;
        UnirFilas(filas, op, g.eventoGlobal, g.qryGlobal, nullptr);
    } else {
        return std::nullopt;
    }
    // Both are kept whole or not at all: a condition cut short breaks the scheduling.
    if (const QString razon = RazonGlobalLargo(g); !razon.isEmpty())
        throw Exception(razon + QStringLiteral(" No se cambió el modificador global."));
    return g;
}

QStringList OpcionesDeParametro(const QString& tipoParametro)
{
    const QString t = tipoParametro.trimmed();
    // Only a parenthesised list has options: "(Activar, Desactivar)" gives ["Activar",
    // "Desactivar"], "INT" gives none, and "()" gives one empty option.
    if (!t.startsWith(QLatin1Char('(')) || !t.endsWith(QLatin1Char(')')))
        return {};
    QStringList r;
    for (const QString& p : t.mid(1, t.size() - 2).split(QLatin1Char(',')))
        r << p.trimmed();
    return r;
}

QString ValorDeOpcionElegida(const QString& opcion)
{
    // Matching ignores case. Any other option is stored upper-cased, so "Lento" is stored as
    // "LENTO".
    const QString v = opcion.toUpper();
    if (v == QLatin1String("ACTIVAR"))
        return QStringLiteral("1");
    if (v == QLatin1String("DESACTIVAR"))
        return QStringLiteral("0");
    return v;
}

void ValidarParametroEntero(const QString& valor)
{
    // Only unsigned digits pass, so "", "-3" and "1.5" are all refused.
    static const QRegularExpression re(QStringLiteral("^[0-9]+$"));
    if (!re.match(valor).hasMatch())
        throw Exception(QStringLiteral("Debe ingresar un número."));
}
