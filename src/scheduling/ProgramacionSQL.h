#pragma once

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QString>

// SQL pieces of the scheduling code beyond the foundation's TextoSQL, FechaSQL and FechaHoraSQL.
namespace ProgSQL {
// A whole number written in decimal, as SQL takes it (no blanks, optional sign).
bool EsEntero(const QString& texto);
// Text with what would end an SQL comment taken out ("*/", "/*", line breaks).
QString TextoDeComentario(const QString& texto);
// A condition with string literals, quoted names, comments and (`sinSubconsultas`)
// sub-queries blanked out.
QString TextoExterior(const QString& w, bool sinSubconsultas);
// Whether a candidate condition needs the tables joined to the candidates: it names their
// aliases (ai, ac, acs), or, outside sub-queries, one of their columns (`columnas`,
// upper-cased). Literals and comments do not count.
bool NecesitaUniones(const QString& w, const QSet<QString>& columnas);
} // namespace ProgSQL
