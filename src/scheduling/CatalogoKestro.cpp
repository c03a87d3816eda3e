/*
 * Reads the playout-link settings on the program's connection, opens a separate connection to the
 * database they name, and builds the catalogue query over its Audio table. The chooser turns its
 * final row into an item only when that row has a key.
 */
#include "CatalogoKestro.h"

#include "BaseVariables.h"
#include "TsmDBUtils.h"
#include "TsmStrings.h"
#include "tsmExcepciones.h"

TCatalogoKestro::TCatalogoKestro(TZConnection* coneccion)
{
    auto q = AbrirQry(coneccion, QStringLiteral("SELECT * FROM configzelkestro"));
    // Only the first settings row is read. With none, host, database and tabs stay empty and the
    // connection is still attempted.
    if (!q->Eof()) {
        m_host = q->FieldByName(QStringLiteral("ENVIARCOMPUTADORA")).AsString().trimmed();
        m_bd = q->FieldByName(QStringLiteral("ENVIARDB")).AsString().trimmed();
        // Blank entries are dropped, so "Rock, ,Pop" gives the two tabs Rock and Pop.
        for (const QString& t :
             q->FieldByName(QStringLiteral("TABSKESTRO")).AsString().split(QLatin1Char(',')))
            if (!t.trimmed().isEmpty())
                m_tabs << t.trimmed();
    }
    // The database name comes from the settings: it must be a plain identifier.
    m_coneccion = NuevaConeccion(m_host, ValidarIdentificadorSQL(m_bd), UsuarioBD(), PasswordBD());
    // A failed connection throws, so no catalogue is ever built without one.
    if (!m_coneccion)
        throw EDatabaseError(QStringLiteral("No fue posible conectarse a: ") + m_host);
}

TCatalogoKestro::~TCatalogoKestro() = default;

QString TCatalogoKestro::SQL(const QStringList& tabs)
{
    QString sql = QStringLiteral("SELECT Clave, Interprete, Titulo, Duracion, TabKestro as "
                                 "Categoria, Archivo, COUNT(*) as Versiones FROM Audio");
    // An empty tab list adds no WHERE, so every tab's rows are listed.
    if (!tabs.isEmpty()) {
        QStringList literales;
        for (const QString& t : tabs)
            literales << TextoSQL(t);
        sql += QStringLiteral("\nWHERE TabKestro IN (") + literales.join(QLatin1Char(',')) +
               QStringLiteral(")");
    }
    // Grouping by Clave makes COUNT(*) the number of Audio rows that share a key, which the query
    // reports as Versiones.
    return sql + QStringLiteral("\nGROUP BY Clave\nORDER BY Clave");
}

std::optional<TItemKestroElegido> TFlujoCatalogoKestro::Eleccion() const
{
    if (valor.clave.isEmpty())
        return std::nullopt;
    return valor;
}
