// TTSMZQuery: runs statements on a TZConnection and keeps every row of a result in memory.

#include "TsmDBUtils.h"

#include "TsmDBUtilsInterno.h"
#include "TsmStrings.h"
#include "tsmExcepciones.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QTime>

#include <mysql.h>

#include <charconv>
#include <cstring>
#include <optional>

namespace {

// Prefers the server's own text and falls back to the driver's text when the server gave none.
QString MensajeDe(const QSqlError& e)
{
    const QString servidor = e.databaseText().trimmed();
    return servidor.isEmpty() ? e.text().trimmed() : servidor;
}

// Doubles any backtick inside the name before wrapping it, so a`b becomes `a``b`; dots are not
// split here, unlike in names with a database part.
QString Comillas(const QString& identificador)
{
    QString r = identificador;
    r.replace(QLatin1Char('`'), QLatin1String("``"));
    return QLatin1Char('`') + r + QLatin1Char('`');
}

// How a column's text becomes a value.
enum class TLectura {
    Entero,
    Entero64,
    SinSigno64,
    Real,
    Texto,
    Bytes,
    Fecha,
    FechaHora,
    Tiempo,
    Bits
};

struct TColumnaMySQL
{
    TLectura lectura;
    TFieldType tipo;
};

// charsetnr 63 is what the code treats as binary. Unsigned LONG moves up to 64 bits because its
// values can pass the int range, as 4294967295 does. BIT(1) reads as a boolean and wider BITs as
// an integer. BLOB types split into bytes or text by that charset test. ENUM and SET stay text
// even when flagged binary.
TColumnaMySQL ClasificarCampo(const MYSQL_FIELD& f)
{
    const bool sinSigno = f.flags & UNSIGNED_FLAG;
    const bool binario = f.charsetnr == 63;
    switch (f.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
        return {TLectura::Entero, TFieldType::ftSmallint};
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_YEAR:
        return {TLectura::Entero, TFieldType::ftInteger};
    case MYSQL_TYPE_LONG:
        return sinSigno ? TColumnaMySQL{TLectura::Entero64, TFieldType::ftLargeint}
                        : TColumnaMySQL{TLectura::Entero, TFieldType::ftInteger};
    case MYSQL_TYPE_LONGLONG:
        return {sinSigno ? TLectura::SinSigno64 : TLectura::Entero64, TFieldType::ftLargeint};
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        return {TLectura::Real, TFieldType::ftFloat};
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
        return {TLectura::Fecha, TFieldType::ftDate};
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
        return {TLectura::FechaHora, TFieldType::ftDateTime};
    case MYSQL_TYPE_TIME:
        return {TLectura::Tiempo, TFieldType::ftTime};
    case MYSQL_TYPE_BIT:
        return {TLectura::Bits, f.length == 1 ? TFieldType::ftBoolean : TFieldType::ftLargeint};
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_GEOMETRY:
        return binario ? TColumnaMySQL{TLectura::Bytes, TFieldType::ftBlob}
                       : TColumnaMySQL{TLectura::Texto, TFieldType::ftMemo};
    default:
        return binario && f.type != MYSQL_TYPE_ENUM && f.type != MYSQL_TYPE_SET
                   ? TColumnaMySQL{TLectura::Bytes, TFieldType::ftBlob}
                   : TColumnaMySQL{TLectura::Texto, TFieldType::ftString};
    }
}

// A text column's size in characters (the server gives bytes of the result's character set);
// other columns keep the server's display length.
int LargoEnCaracteres(const MYSQL_FIELD& f, TFieldType tipo)
{
    // The server reports bytes of the result's character set; for example, a VARCHAR(50) in a
    // 4-byte-per-character set comes as 200 and is divided back to 50. Single-byte sets, and
    // character sets the client cannot look up, keep the raw length.
    if ((tipo == TFieldType::ftString || tipo == TFieldType::ftMemo) && f.charsetnr != 63)
        if (const MARIADB_CHARSET_INFO* cs = mariadb_get_charset_by_nr(f.charsetnr);
            cs && cs->char_maxlen > 1)
            return int(f.length / cs->char_maxlen);
    return int(f.length);
}

inline int Digitos(const char* p, int n)
{
    int r = 0;
    for (int i = 0; i < n; ++i) {
        // A character below '0' wraps to a large unsigned value, so a single test above 9 rejects
        // both sides; for example, "0x" gives -1.
        const unsigned d = unsigned(p[i] - '0');
        if (d > 9)
            return -1;
        r = r * 10 + int(d);
    }
    return r;
}

// "YYYY-MM-DD"; zero and impossible dates give an invalid date.
QDate LeerFecha(const char* p, size_t l)
{
    // Reads the fixed positions 0-3, 5-6 and 8-9 without checking the separators. A -1 from
    // Digitos or "0000-00-00" yields a QDate that isValid rejects.
    if (l < 10)
        return QDate();
    return QDate(Digitos(p, 4), Digitos(p + 5, 2), Digitos(p + 8, 2));
}

QVariant LeerFechaHora(const char* p, size_t l)
{
    const QDate d = LeerFecha(p, l);
    if (!d.isValid())
        return QVariant();
    // A value shorter than "YYYY-MM-DD hh:mm:ss" keeps only its date, at midnight.
    if (l < 19)
        return QDateTime(d, QTime(0, 0));
    int ms = 0;
    // Only the first three fraction digits are read and short fractions are scaled up: ".5" gives
    // 500 ms, ".05" gives 50, and ".123456" gives 123.
    if (l > 20 && p[19] == '.') {
        const int n = int(std::min<size_t>(3, l - 20));
        ms = Digitos(p + 20, n);
        for (int i = n; i < 3; ++i)
            ms *= 10;
    }
    return QDateTime(d, QTime(Digitos(p + 11, 2), Digitos(p + 14, 2), Digitos(p + 17, 2), ms));
}

QVariant LeerValor(TLectura lectura, const char* p, size_t l)
{
    switch (lectura) {
    case TLectura::Entero: {
        int v = 0;
        // from_chars leaves v untouched on a parse failure, so unparsable text reads as 0.
        std::from_chars(p, p + l, v);
        return v;
    }
    case TLectura::Entero64: {
        qlonglong v = 0;
        std::from_chars(p, p + l, v);
        return v;
    }
    case TLectura::SinSigno64: {
        qulonglong v = 0;
        std::from_chars(p, p + l, v);
        // Values that fit a signed 64-bit number come back as qlonglong, the same type as the
        // signed columns. Only values above that, such as 18446744073709551615, stay qulonglong.
        if (v <= qulonglong(std::numeric_limits<qlonglong>::max()))
            return qlonglong(v);
        return v;
    }
    case TLectura::Real: {
        double v = 0;
        std::from_chars(p, p + l, v);
        return v;
    }
    case TLectura::Texto:
        return QString::fromUtf8(p, qsizetype(l));
    case TLectura::Bytes:
        return QByteArray(p, qsizetype(l));
    case TLectura::Fecha: {
        const QDate d = LeerFecha(p, l);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case TLectura::FechaHora:
        return LeerFechaHora(p, l);
    case TLectura::Tiempo:
        // Stays as Latin-1 text rather than a QTime, since a MySQL TIME can be negative or past 24
        // hours.
        return QString::fromLatin1(p, qsizetype(l));
    case TLectura::Bits: {
        qlonglong v = 0;
        // The bytes are read big-endian: 0x01 0x02 gives 258.
        for (size_t i = 0; i < l; ++i)
            v = (v << 8) | (unsigned char)p[i];
        return v;
    }
    }
    // Reached only for a value outside the enum; it gives NULL.
    return QVariant();
}

inline bool Iguales(const char* a, unsigned la, const char* b, unsigned lb)
{
    // memcmp is skipped for empty texts, so two zero-length names compare equal whatever their
    // pointers hold.
    return la == lb && (la == 0 || std::memcmp(a, b, la) == 0);
}

// Only a handle whose type name is one of the two MySQL result spellings is unwrapped. Any other
// driver, or a query without a result, gives nullptr and sends InternalOpen to the generic Qt
// path.
MYSQL_RES* ResultadoMySQL(const QSqlQuery& q)
{
    if (!q.result())
        return nullptr;
    const QVariant h = q.result()->handle();
    if (h.isValid() &&
        (qstrcmp(h.typeName(), "MYSQL_RES*") == 0 || qstrcmp(h.typeName(), "st_mysql_res*") == 0))
        return *static_cast<MYSQL_RES* const*>(h.constData());
    return nullptr;
}

// Used only on the generic path; signed and unsigned variants share a type, and anything unlisted
// reads as a string.
TFieldType TipoDeQt(QMetaType t)
{
    switch (t.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
        return TFieldType::ftInteger;
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
    case QMetaType::SChar:
        return TFieldType::ftSmallint;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return TFieldType::ftLargeint;
    case QMetaType::Double:
    case QMetaType::Float:
        return TFieldType::ftFloat;
    case QMetaType::Bool:
        return TFieldType::ftBoolean;
    case QMetaType::QDate:
        return TFieldType::ftDate;
    case QMetaType::QTime:
        return TFieldType::ftTime;
    case QMetaType::QDateTime:
        return TFieldType::ftDateTime;
    case QMetaType::QByteArray:
        return TFieldType::ftBlob;
    default:
        return TFieldType::ftString;
    }
}

// NULL is an invalid QVariant; a null QString is still text ("").
QVariant ParaEnlazar(const QVariant& v)
{
    // Bound as is, a null QString would reach the server as NULL. An invalid QVariant is left
    // alone, so it still binds NULL.
    if (v.metaType().id() == QMetaType::QString && v.toString().isNull())
        return QVariant(QString(QLatin1String("")));
    return v;
}

} // namespace

TTSMZQuery::TTSMZQuery(TZConnection* coneccion, QObject* parent)
    : TDataSet(parent)
{
    SetConnection(coneccion);
}

void TTSMZQuery::SetConnection(TZConnection* c)
{
    // The flag lets BaseConectada tell a query given a connection that is now null (released) from
    // one never given any.
    m_coneccion = c;
    m_tuvoConeccion = c != nullptr;
}

namespace {
// A statement that only reads: it runs again safely on a new session.
bool EsLectura(const QString& sql)
{
    qsizetype i = 0;
    // Leading spaces and opening parentheses are skipped, so "(SELECT ...) UNION ..." counts as a
    // read. The keyword must end at a non-alphanumeric character, so "SELECTED" does not match.
    // Anything unrecognized, comments included, is treated as a write.
    while (i < sql.size() && (sql[i].isSpace() || sql[i] == u'('))
        ++i;
    const QStringView resto = QStringView(sql).mid(i);
    for (const char* palabra : {"SELECT", "SHOW", "DESCRIBE", "DESC", "EXPLAIN", "WITH"}) {
        const QLatin1String p(palabra);
        if (resto.startsWith(p, Qt::CaseInsensitive) &&
            (resto.size() == p.size() || !resto[p.size()].isLetterOrNumber()))
            return true;
    }
    return false;
}
} // namespace

QSqlDatabase& TTSMZQuery::BaseConectada(const QString& sql)
{
    // The error text distinguishes a connection that was released from one never set.
    if (!m_coneccion)
        throw EDatabaseError(
            m_tuvoConeccion ? ConNombre(QStringLiteral("La conexión del query ya fue liberada"))
                            : ConNombre(QStringLiteral("El query no tiene conexión")));
    try {
        // A lost connection found before sending is written to the SQL failure file and rethrown
        // unchanged; other exceptions pass through without the file.
        m_coneccion->PrepararSentencia(sql);
    } catch (const EConexionPerdida& e) {
        zel::db::GuardarArchivoErrorSQL(e, sql);
        throw;
    }
    // Counted only once PrepararSentencia returned, so a statement refused before sending is not
    // counted.
    m_coneccion->ContarSentencia();
    return m_coneccion->Db();
}

bool TTSMZQuery::Repetir(const QSqlError& error, TZConnection::TEnvio envio, int intento,
                         const QString& sql)
{
    try {
        // intento > 0 tells TrasFalla this statement already failed once. Without a connection
        // there is no retry, and the caller raises the SQL error.
        return m_coneccion && m_coneccion->TrasFalla(error, envio, intento > 0, sql);
    } catch (const Exception& e) {
        zel::db::GuardarArchivoErrorSQL(e, sql);
        throw;
    }
}

void TTSMZQuery::FallaSQL(const QString& sql, const QString& mensaje)
{
    // Always throws; callers rely on that to skip what follows.
    EDatabaseError e(mensaje);
    zel::db::GuardarArchivoErrorSQL(e, sql);
    throw e;
}

namespace {
// The server refuses, in a statement that runs strict, a value it would store changed.
constexpr int kNoHayValorPorOmision = 1364; // ER_NO_DEFAULT_FOR_FIELD
constexpr int kValorFueraDeRango = 1264;    // ER_WARN_DATA_OUT_OF_RANGE
constexpr int kDatoCortado = 1265;          // WARN_DATA_TRUNCATED
constexpr int kValorIncorrecto = 1292;      // ER_TRUNCATED_WRONG_VALUE
constexpr int kValorIncorrectoCampo = 1366; // ER_TRUNCATED_WRONG_VALUE_FOR_FIELD
constexpr int kDatoDemasiadoLargo = 1406;   // ER_DATA_TOO_LONG

// Gives 0 when the driver's code is missing or not numeric, which matches none of the
// refused-value numbers.
int NumeroDeError(const QSqlError& e)
{
    bool ok = false;
    const int n = e.nativeErrorCode().toInt(&ok);
    return ok ? n : 0;
}

// "`db`.`tabla`", "db.tabla" or "tabla" at the start of `texto`: {db, tabla}.
std::pair<QString, QString> NombreDeTabla(const QString& texto)
{
    // The database part is optional, and each part is either backtick-quoted or a bare identifier.
    // "`ventas`.`items` (a)" gives {"ventas", "items"}, "items SET" gives {"", "items"}, and no
    // match gives two empty strings.
    static const QRegularExpression forma(
        QStringLiteral("^\\s*(?:(`[^`]+`|[A-Za-z0-9_$]+)\\s*\\.\\s*)?(`[^`]+`|[A-Za-z0-9_$]+)"));
    const QRegularExpressionMatch m = forma.match(texto);
    if (!m.hasMatch())
        return {};
    const auto sinComillas = [](QString n) {
        if (n.startsWith(u'`'))
            n = n.mid(1, n.size() - 2);
        return n;
    };
    return {sinComillas(m.captured(1)), sinComillas(m.captured(2))};
}

// The table an INSERT, REPLACE or single-table UPDATE writes to: {db (empty: the session's),
// tabla}; empty when the statement names none plainly.
std::pair<QString, QString> TablaDeEscritura(const QString& sql)
{
    // Skips the statement keyword, its modifiers and an optional INTO, so "INSERT IGNORE INTO t
    // (a)" gives {"", "t"}. DELETE and other statements give an empty pair.
    static const QRegularExpression inicio(
        QStringLiteral("^\\s*(?:(?:INSERT|REPLACE)(?:\\s+(?:LOW_PRIORITY|DELAYED|HIGH_PRIORITY|"
                       "IGNORE))*(?:\\s+INTO)?|UPDATE(?:\\s+(?:LOW_PRIORITY|IGNORE))*)\\s+"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = inicio.match(sql);
    if (!m.hasMatch())
        return {};
    return NombreDeTabla(sql.mid(m.capturedEnd()));
}

// What the column holds, for the message: "50 caracteres" (a varchar or char), "65535 bytes"
// (a text or blob, which count bytes); empty when it cannot be told.
QString CabidaDeColumna(TZConnection* coneccion, const QString& bd, const QString& tabla,
                        const QString& columna)
{
    // Needs a table and a column; without them no query is sent.
    if (!coneccion || tabla.isEmpty() || columna.isEmpty())
        return {};
    try {
        QSqlQuery q(coneccion->Db());
        // A null bound for an empty bd makes IFNULL fall back to the session's current database.
        q.prepare(QStringLiteral(
            "SELECT DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, CHARACTER_OCTET_LENGTH FROM "
            "information_schema.COLUMNS WHERE TABLE_SCHEMA = IFNULL(?, DATABASE()) AND "
            "TABLE_NAME = ? AND COLUMN_NAME = ?"));
        q.addBindValue(bd.isEmpty() ? QVariant() : QVariant(bd));
        q.addBindValue(tabla);
        q.addBindValue(columna);
        // A NULL CHARACTER_MAXIMUM_LENGTH marks a column without a character size, such as a
        // number, and gives an empty result.
        if (!q.exec() || !q.next() || q.isNull(1))
            return {};
        const QString tipo = q.value(0).toString().toLower();
        // CHAR and VARCHAR limits are in characters. Other text and blob columns report their
        // octet length, for example 65535 bytes.
        if (tipo == QLatin1String("varchar") || tipo == QLatin1String("char"))
            return QStringLiteral("%1 caracteres").arg(q.value(1).toLongLong());
        return QStringLiteral("%1 bytes").arg(q.value(2).toLongLong());
    } catch (...) {
        // Only the message loses the detail.
        return {};
    }
}

// The user's message for a value the server refused to store changed; empty for any other
// failure.
QString MensajeValorNoGuardable(const QSqlError& error, const QString& sql, TZConnection* coneccion)
{
    const int numero = NumeroDeError(error);
    // Only these six error numbers get a specific message; for any other, the caller falls back to
    // the server's own text.
    if (numero != kDatoDemasiadoLargo && numero != kValorIncorrectoCampo &&
        numero != kValorFueraDeRango && numero != kDatoCortado && numero != kValorIncorrecto &&
        numero != kNoHayValorPorOmision)
        return {};
    const QString servidor = MensajeDe(error);
    // "for column 'c'" or "for column `db`.`tabla`.`c`"; "Field 'c'" when a value is missing.
    static const QRegularExpression deColumna(
        QStringLiteral("(?:for column|Field) (?:'([^']*)'|`([^`]*)`\\.`([^`]*)`\\.`([^`]*)`)"));
    static const QRegularExpression deFila(QStringLiteral("at row (\\d+)"));
    static const QRegularExpression deValor(QStringLiteral("value: '(.*)'(?: for column|$)"));
    const QRegularExpressionMatch c = deColumna.match(servidor);
    QString bd, tabla, columna;
    if (c.hasMatch()) {
        // With the quoted three-part form, group 1 is empty and the column is group 4; group 2 and
        // group 3 then give the database and table.
        columna = c.captured(1).isEmpty() ? c.captured(4) : c.captured(1);
        bd = c.captured(2);
        tabla = c.captured(3);
    }
    // When the server names no table, the target is taken from the INSERT, REPLACE or UPDATE text
    // itself.
    if (tabla.isEmpty())
        std::tie(bd, tabla) = TablaDeEscritura(sql);
    // Builds the place named in the message, for example la columna "nombre" de la tabla
    // "clientes", or just "una columna" when no column was found.
    const QString dondeColumna =
        columna.isEmpty() ? QStringLiteral("una columna")
        : tabla.isEmpty()
            ? QStringLiteral("la columna \"%1\"").arg(columna)
            : QStringLiteral("la columna \"%1\" de la tabla \"%2\"").arg(columna, tabla);
    QString r;
    switch (numero) {
    case kDatoDemasiadoLargo: {
        const QString cabida = CabidaDeColumna(coneccion, bd, tabla, columna);
        r = cabida.isEmpty() ? QStringLiteral("El texto para %1 es más largo de lo que esa columna "
                                              "guarda.")
                                   .arg(dondeColumna)
                             : QStringLiteral("El texto para %1 es más largo de lo que esa columna "
                                              "guarda (%2).")
                                   .arg(dondeColumna, cabida);
        break;
    }
    case kValorIncorrectoCampo:
        // Incorrect string values are characters the column's character set cannot store; other
        // 1366 errors are treated like 1292.
        if (servidor.startsWith(QLatin1String("Incorrect string value"), Qt::CaseInsensitive)) {
            r = QStringLiteral("El texto para %1 tiene caracteres que la base de datos no puede "
                               "guardar (como emojis); use sólo letras, números y signos comunes.")
                    .arg(dondeColumna);
            break;
        }
        [[fallthrough]];
    case kValorIncorrecto: {
        // Captures the quoted value up to "' for column" or the end of the message; an unmatched
        // message gives an empty value.
        const QString valor = deValor.match(servidor).captured(1);
        r = QStringLiteral("El valor '%1' no es válido para %2.").arg(valor, dondeColumna);
        break;
    }
    case kValorFueraDeRango:
        r = QStringLiteral("El valor para %1 está fuera de lo que esa columna guarda.")
                .arg(dondeColumna);
        break;
    case kDatoCortado:
        r = QStringLiteral("El valor para %1 no cabe en ella tal como se dio.").arg(dondeColumna);
        break;
    case kNoHayValorPorOmision:
        r = QStringLiteral("Falta el valor de %1, que no tiene uno por omisión.").arg(dondeColumna);
        break;
    }
    // A missing row number reads as 0. Rows 0 and 1 say nothing was stored, while "at row 3" warns
    // that rows 1 and 2 may already be saved.
    const int fila = deFila.match(servidor).captured(1).toInt();
    if (fila > 1)
        r += QStringLiteral(" La sentencia se detuvo en la fila %1: las anteriores pueden haber "
                            "quedado guardadas.")
                 .arg(fila);
    else
        r += QStringLiteral(" No se guardó nada.");
    return r;
}
} // namespace

void TTSMZQuery::FallaSQL(const QString& sql, const QSqlError& error)
{
    const QString noGuardable = MensajeValorNoGuardable(error, sql, m_coneccion);
    // This call throws, so the lines below run only for a refused value.
    if (noGuardable.isEmpty())
        FallaSQL(sql, MensajeDe(error));
    EValorNoGuardable e(noGuardable);
    zel::db::GuardarArchivoErrorSQL(e, sql);
    throw e;
}

void TTSMZQuery::InternalOpen()
{
    // Whether the text only reads tells TrasFalla how a failed statement may be handled.
    const TZConnection::TEnvio envio =
        EsLectura(m_sql) ? TZConnection::TEnvio::Lectura : TZConnection::TEnvio::Escritura;
    std::optional<QSqlQuery> resultado;
    for (int intento = 0;; ++intento) {
        // Each attempt builds a new forward-only query on the connection's current database
        // handle.
        resultado.emplace(BaseConectada(m_sql));
        resultado->setForwardOnly(true);
        if (resultado->exec(m_coneccion->TextoAEnviar(m_sql)))
            break;
        const QSqlError error = resultado->lastError();
        // The failed query is destroyed before Repetir, so none is left alive on the old session
        // while the connection decides whether to retry.
        resultado.reset();
        if (!Repetir(error, envio, intento, m_sql))
            FallaSQL(m_sql, error);
    }
    m_coneccion->SentenciaHecha(m_sql);
    QSqlQuery& q = *resultado;
    // A statement without a result set, such as an UPDATE opened instead of executed, fails here.
    if (!q.isSelect())
        FallaSQL(m_sql, QStringLiteral("La sentencia no devolvió un conjunto de resultados"));

    m_defs.clear();
    if (MYSQL_RES* res = ResultadoMySQL(q)) {
        const unsigned n = mysql_num_fields(res);
        const MYSQL_FIELD* campos = mysql_fetch_fields(res);
        // Each column is classified once; the row loop then only dispatches on lecturas.
        std::vector<TLectura> lecturas(n);
        m_defs.resize(n);
        for (unsigned c = 0; c < n; ++c) {
            const MYSQL_FIELD& f = campos[c];
            const TColumnaMySQL k = ClasificarCampo(f);
            lecturas[c] = k.lectura;
            TDefinicionCampo& d = m_defs[c];
            d.Name = QString::fromUtf8(f.name, f.name_length);
            d.DataType = k.tipo;
            d.Size = LargoEnCaracteres(f, k.tipo);
            // Columns mostly share their table and keep their name: share the texts.
            const MYSQL_FIELD* previo = c ? &campos[c - 1] : nullptr;
            // Compared with the previous column's bytes, so equal database and table names reuse
            // the QString already built instead of converting again.
            d.BaseDatos = previo && Iguales(previo->db, previo->db_length, f.db, f.db_length)
                              ? m_defs[c - 1].BaseDatos
                              : QString::fromUtf8(f.db, f.db_length);
            d.Tabla = previo && Iguales(previo->org_table, previo->org_table_length, f.org_table,
                                        f.org_table_length)
                          ? m_defs[c - 1].Tabla
                          : QString::fromUtf8(f.org_table, f.org_table_length);
            // When the column keeps its own name (no alias), Columna shares Name; an alias keeps
            // the real column name for later writes.
            d.Columna = Iguales(f.name, f.name_length, f.org_name, f.org_name_length)
                            ? d.Name
                            : QString::fromUtf8(f.org_name, f.org_name_length);
            d.ClavePrimaria = f.flags & PRI_KEY_FLAG;
        }
        const auto filas = mysql_num_rows(res);
        // Cells are stored row by row in one flat vector, so row r, column c is at r * n + c.
        // mysql_num_rows gives the count of a stored result.
        m_filas.reserve(size_t(filas) * n);
        while (MYSQL_ROW fila = mysql_fetch_row(res)) {
            const unsigned long* largos = mysql_fetch_lengths(res);
            for (unsigned c = 0; c < n; ++c) {
                // A null pointer is SQL NULL and becomes an invalid QVariant; an empty string is a
                // value.
                if (fila[c])
                    m_filas.push_back(LeerValor(lecturas[c], fila[c], largos[c]));
                else
                    m_filas.emplace_back();
            }
            ++m_nFilas;
        }
        return;
    }
    // Another driver: through Qt's own values.
    const QSqlRecord rec = q.record();
    for (int c = 0; c < rec.count(); ++c) {
        TDefinicionCampo d;
        d.Name = rec.fieldName(c);
        d.DataType = TipoDeQt(rec.field(c).metaType());
        d.Tabla = rec.field(c).tableName();
        d.Columna = d.Name;
        m_defs.push_back(d);
    }
    while (q.next()) {
        for (int c = 0; c < rec.count(); ++c) {
            const QVariant v = q.value(c);
            m_filas.push_back(q.isNull(c) ? QVariant() : v);
        }
        ++m_nFilas;
    }
}

void TTSMZQuery::ExecSQL()
{
    const TZConnection::TEnvio envio =
        EsLectura(m_sql) ? TZConnection::TEnvio::Lectura : TZConnection::TEnvio::Escritura;
    for (int intento = 0;; ++intento) {
        QSqlError error;
        {
            QSqlQuery q(BaseConectada(m_sql));
            q.setForwardOnly(true);
            if (q.exec(m_coneccion->TextoAEnviar(m_sql))) {
                // Only the affected-row count is kept; no rows are read.
                m_filasAfectadas = q.numRowsAffected();
                break;
            }
            error = q.lastError();
        }
        if (!Repetir(error, envio, intento, m_sql))
            FallaSQL(m_sql, error);
    }
    m_coneccion->SentenciaHecha(m_sql);
}

void TTSMZQuery::ExecSQL(const QVariantList& parametros)
{
    EjecutarConParametros(m_sql, parametros);
}

QString TTSMZQuery::TablaDeActualizacion() const
{
    // Takes the first column that reports a table, written as "db.tabla" when the database is
    // known.
    for (const TDefinicionCampo& d : m_defs)
        if (!d.Tabla.isEmpty())
            return d.BaseDatos.isEmpty() ? d.Tabla : d.BaseDatos + QLatin1Char('.') + d.Tabla;
    return QString();
}

void TTSMZQuery::EjecutarConParametros(const QString& sql, const QVariantList& params)
{
    const TZConnection::TEnvio envio =
        EsLectura(sql) ? TZConnection::TEnvio::Lectura : TZConnection::TEnvio::Escritura;
    for (int intento = 0;; ++intento) {
        QSqlError error;
        // Stays SinEnviar when prepare fails, so TrasFalla learns the statement never reached the
        // server; after a successful prepare it takes the read or write kind.
        TZConnection::TEnvio fase = TZConnection::TEnvio::SinEnviar;
        {
            QSqlQuery q(BaseConectada(sql));
            if (q.prepare(m_coneccion->TextoAEnviar(sql))) {
                fase = envio;
                for (const QVariant& p : params)
                    q.addBindValue(ParaEnlazar(p));
                if (q.exec()) {
                    m_filasAfectadas = q.numRowsAffected();
                    const QVariant id = q.lastInsertId();
                    // A statement without a generated id leaves m_ultimoID at 0, which
                    // GrabarRegistro treats as none.
                    m_ultimoID = id.isValid() ? id.toLongLong() : 0;
                    break;
                }
            }
            error = q.lastError();
        }
        if (!Repetir(error, fase, intento, sql))
            FallaSQL(sql, error);
    }
    m_coneccion->SentenciaHecha(sql);
}

namespace {
struct TDestino
{
    QString tabla;             // quoted `db`.`table`
    std::vector<int> columnas; // writable columns
    // Index of the column named ID, or -1 when the table has none.
    int columnaID = -1;
};

// The target is the table of the first column that reports one. Only data columns from that same
// database and table, with a known real name, are writable; in a join, the other tables' columns
// are skipped. If several columns are named ID, ignoring case, the last one counts.
TDestino DestinoDe(const std::vector<TDefinicionCampo>& defs, const TDataSet& ds)
{
    TDestino r;
    QString bd, tabla;
    for (const TDefinicionCampo& d : defs)
        if (!d.Tabla.isEmpty()) {
            bd = d.BaseDatos;
            tabla = d.Tabla;
            break;
        }
    if (tabla.isEmpty())
        throw EDatabaseError(
            ds.ConNombre(QStringLiteral("La consulta no tiene una tabla que se pueda actualizar")));
    r.tabla = bd.isEmpty() ? Comillas(tabla) : Comillas(bd) + QLatin1Char('.') + Comillas(tabla);
    for (size_t i = 0; i < defs.size(); ++i) {
        const TDefinicionCampo& d = defs[i];
        if (d.Tabla != tabla || d.BaseDatos != bd || d.Columna.isEmpty() ||
            d.Kind != TFieldKind::fkData)
            continue;
        r.columnas.push_back(int(i));
        if (d.Columna.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0)
            r.columnaID = int(i);
    }
    return r;
}
} // namespace

QString TTSMZQuery::CondicionDeClave(const std::vector<QVariant>& valores,
                                     QVariantList& params) const
{
    const TDestino destino = DestinoDe(m_defs, *this);
    std::vector<int> clave;
    // The key is the ID column when present. Otherwise it is the primary-key columns, and failing
    // those, every writable column.
    if (destino.columnaID >= 0)
        clave.push_back(destino.columnaID);
    else {
        for (int c : destino.columnas)
            if (m_defs[size_t(c)].ClavePrimaria)
                clave.push_back(c);
        if (clave.empty())
            clave = destino.columnas;
    }
    QStringList partes;
    for (int c : clave) {
        // <=> compares NULLs as equal, so a row whose original key value is NULL still matches.
        partes << Comillas(m_defs[size_t(c)].Columna) + QStringLiteral(" <=> ?");
        // Key values are appended after whatever params already holds, so for an UPDATE they
        // follow the SET values in placeholder order.
        params << valores[size_t(c)];
    }
    QString r = partes.join(QStringLiteral(" AND "));
    // Without an ID, the condition may match several identical rows, so LIMIT 1 keeps the change
    // to one; with no ID and no primary key, "`a` <=> ? AND `b` <=> ? LIMIT 1" compares every
    // writable column.
    if (destino.columnaID < 0)
        r += QStringLiteral(" LIMIT 1");
    return r;
}

void TTSMZQuery::GrabarRegistro(bool nuevo, std::vector<QVariant>& valores,
                                const std::vector<QVariant>* originales,
                                const std::vector<bool>& modificados)
{
    const TDestino destino = DestinoDe(m_defs, *this);
    QStringList columnas;
    QVariantList params;
    // Only columns flagged in modificados are written; modificados is indexed like m_defs.
    for (int c : destino.columnas)
        if (modificados[size_t(c)]) {
            columnas << Comillas(m_defs[size_t(c)].Columna);
            params << valores[size_t(c)];
        }
    if (nuevo) {
        // With no modified column, this builds "INSERT INTO `t` () VALUES ()", which MySQL
        // accepts, storing every column's default.
        QString sql = QStringLiteral("INSERT INTO ") + destino.tabla + QStringLiteral(" (") +
                      columnas.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (");
        for (int i = 0; i < columnas.size(); ++i)
            sql += i ? QStringLiteral(", ?") : QStringLiteral("?");
        sql += QLatin1Char(')');
        EjecutarConParametros(sql, params);
        // The generated id fills the record only when its own ID was empty or not positive, so an
        // ID the caller set is kept.
        if (destino.columnaID >= 0 && m_ultimoID > 0) {
            QVariant& id = valores[size_t(destino.columnaID)];
            if (!id.isValid() || id.toLongLong() <= 0)
                id = m_ultimoID;
        }
        return;
    }
    // An UPDATE with nothing changed is skipped; originales must be non-null from here on, since
    // it is dereferenced.
    if (columnas.isEmpty())
        return;
    QString sql = QStringLiteral("UPDATE ") + destino.tabla + QStringLiteral(" SET ");
    for (int i = 0; i < columnas.size(); ++i)
        sql += (i ? QStringLiteral(", ") : QString()) + columnas[i] + QStringLiteral(" = ?");
    sql += QStringLiteral(" WHERE ") + CondicionDeClave(*originales, params);
    EjecutarConParametros(sql, params);
    // An UPDATE by key that changed nothing: the row may be gone (another computer deleted it).
    // Then nothing was written, and the post fails instead of passing for a save.
    if (m_filasAfectadas == 0 && destino.columnaID >= 0) {
        const QVariant& id = (*originales)[size_t(destino.columnaID)];
        bool numero = false;
        // A numeric ID goes into the text as a number; anything else goes through TextoSQL.
        const qint64 n = id.toLongLong(&numero);
        if (!ExisteFilaSQL(
                m_coneccion,
                QStringLiteral("SELECT 1 FROM ") + destino.tabla + QStringLiteral(" WHERE ") +
                    Comillas(m_defs[size_t(destino.columnaID)].Columna) + QStringLiteral(" = ") +
                    (numero ? QString::number(n) : TextoSQL(id.toString()))))
            throw EFilaBorrada(MensajeFilaBorrada(QStringLiteral("la fila ") + id.toString() +
                                                      QStringLiteral(" de ") +
                                                      TablaDeActualizacion(),
                                                  true));
    }
}

void TTSMZQuery::BorrarRegistro(const std::vector<QVariant>& valores)
{
    // The condition is built from the values passed in, with the same key choice as UPDATE;
    // without an ID, LIMIT 1 deletes one matching row.
    const TDestino destino = DestinoDe(m_defs, *this);
    QVariantList params;
    const QString sql = QStringLiteral("DELETE FROM ") + destino.tabla + QStringLiteral(" WHERE ") +
                        CondicionDeClave(valores, params);
    EjecutarConParametros(sql, params);
}
