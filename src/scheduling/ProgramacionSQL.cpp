#include "ProgramacionSQL.h"

#include "TsmStrings.h"
#include "tsmExcepciones.h"

#include <QRegularExpression>
#include <QSqlError>

namespace ProgSQL {

QString Escapar(const QString& texto, bool comodines)
{
    return EscaparMySQL(texto, comodines);
}

QString Texto(const QString& texto)
{
    return TextoSQL(texto);
}

QString Fecha(const QDate& fecha)
{
    return FechaSQL(fecha);
}

QString FechaHora(const QDateTime& momento)
{
    return FechaHoraSQL(momento);
}

QString TextoHora(qint64 segundos)
{
    if (segundos < 0)
        segundos = 0;
    return QStringLiteral("%1:%2:%3")
        .arg(segundos / 3600, 2, 10, QLatin1Char('0'))
        .arg((segundos / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(segundos % 60, 2, 10, QLatin1Char('0'));
}

QString Hora(qint64 segundos)
{
    return QLatin1Char('\'') + TextoHora(segundos) + QLatin1Char('\'');
}

bool EsEntero(const QString& texto)
{
    static const QRegularExpression re(QStringLiteral("^[+-]?[0-9]{1,18}$"));
    return re.match(texto).hasMatch();
}

QString TextoDeComentario(const QString& texto)
{
    QString r = texto;
    r.replace(QLatin1String("*/"), QLatin1String("* /"));
    r.replace(QLatin1String("/*"), QLatin1String("/ *"));
    r.replace(QLatin1Char('\r'), QLatin1Char(' '));
    r.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return r;
}

} // namespace ProgSQL

TConexionProgramacion::TConexionProgramacion(QSqlDatabase db) : m_db(std::move(db)) {}

namespace {
[[noreturn]] void Fallo(const QSqlQuery& q, const QString& sql)
{
    throw EDatabaseError(q.lastError().text() + QStringLiteral("\n\n") + sql);
}
} // namespace

QSqlQuery TConexionProgramacion::Abrir(const QString& sql)
{
    ++m_sentencias;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.exec(sql))
        Fallo(q, sql);
    return q;
}

qint64 TConexionProgramacion::Ejecutar(const QString& sql)
{
    ++m_sentencias;
    QSqlQuery q(m_db);
    if (!q.exec(sql))
        Fallo(q, sql);
    const QVariant id = q.lastInsertId();
    if (id.isValid() && id.toLongLong() > 0)
        return id.toLongLong();
    return q.numRowsAffected();
}

QVariant TConexionProgramacion::Valor(const QString& sql, const QVariant& porOmision)
{
    QSqlQuery q = Abrir(sql);
    if (q.next() && !q.value(0).isNull())
        return q.value(0);
    return porOmision;
}

bool TConexionProgramacion::Existe(const QString& sql)
{
    QSqlQuery q = Abrir(sql);
    return q.next();
}
