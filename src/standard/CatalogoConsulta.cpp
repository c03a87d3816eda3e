/*
 * Builds the SQL of a catalogue list from an item class when one is given; without one it falls
 * back to generic names, the key "ID" and the statement already stored. SQL() assembles a SELECT
 * DISTINCT of the column definitions, FROM, and a WHERE joining the class condition, the fixed
 * filter, the active filter and Borrado = 0. It then adds GROUP BY, a HAVING made of the search,
 * and ORDER BY. The search columns are read once from the statement as it stood before any search,
 * then cached. IDSeleccionado, the messages and the similar-name helpers turn values and names
 * into text for the catalogue windows.
 */
#include "CatalogoConsulta.h"

#include "TsmDBUtils.h"
#include "TsmStrings.h"
#include "tsmDebugUtils.h"

#include <QVariant>

TConsultaCatalogo::TConsultaCatalogo(const TClaseItem* clase, QString nombreClaseLista,
                                     QString filtroFijo, TZConnection* coneccion)
    : m_clase(clase)
    , m_coneccion(coneccion)
    , m_nombreClaseLista(std::move(nombreClaseLista))
    , m_filtroFijo(std::move(filtroFijo))
{}

int TConsultaCatalogo::GetGender() const
{
    // Without a class the gender is 0, which gives the masculine articles.
    return m_clase ? m_clase->GetGender() : 0;
}

QString TConsultaCatalogo::GetItemName() const
{
    // Without a class the name is "objeto (" followed by the list class name and ")".
    return m_clase ? m_clase->GetItemName()
                   : QStringLiteral("objeto (") + m_nombreClaseLista + u')';
}

QString TConsultaCatalogo::GetItemNamePlural() const
{
    return m_clase ? m_clase->GetItemNamePlural() : PluralDeNombre(GetItemName());
}

QString TConsultaCatalogo::GetCaption() const
{
    return m_clase ? m_clase->GetItemNamePluralCaption() : Capitalizar(GetItemNamePlural());
}

QString TConsultaCatalogo::GetArticle() const
{
    // Only gender 1 is feminine; any other value gives "el".
    return GetGender() == 1 ? QStringLiteral("la") : QStringLiteral("el");
}

QString TConsultaCatalogo::GetIndefiniteArticle() const
{
    return GetGender() == 1 ? QStringLiteral("una") : QStringLiteral("un");
}

QString TConsultaCatalogo::GetNingunoSeleccionado() const
{
    return m_clase ? m_clase->GetNingunoSeleccionado() : QStringLiteral("ninguno seleccionado");
}

QString TConsultaCatalogo::GetKeyField() const
{
    return m_clase ? m_clase->GetKeyField() : QStringLiteral("ID");
}

QString TConsultaCatalogo::GetTableAlias() const
{
    return m_clase ? m_clase->GetTableAlias() : QString();
}

QString TConsultaCatalogo::GetFromClause() const
{
    return m_clase ? m_clase->GetFromClause() : QString();
}

namespace {
QString ConPunto(QString alias)
{
    // Adds the dot only when it is missing: "c" becomes "c.", "c." stays as it is, and an empty
    // alias stays empty, so unaliased columns get no prefix.
    if (!alias.isEmpty() && !alias.endsWith(u'.'))
        alias += u'.';
    return alias;
}
} // namespace

TColumnDefinitionArray TConsultaCatalogo::GetColumnDefinitions() const
{
    const QString alias = ConPunto(GetTableAlias());
    const QString clave = GetKeyField();
    TColumnDefinitionArray columnas;
    if (m_clase)
        m_clase->GetColumnDefinitions(columnas);
    bool conClave = false;
    // The key is looked for among the captions, ignoring case; a caption "id" counts for the key
    // "ID".
    for (const TColumnDefinition& d : columnas)
        if (d.Caption.toUpper() == clave.toUpper())
            conClave = true;
    // When no caption matches, a column alias-plus-key captioned "ID(Debug)" is added, so the
    // definitions always carry the key.
    if (!conClave)
        InsertColumnDefinition(columnas, alias + clave, QStringLiteral("ID(Debug)"),
                               TTipoColumna::Entero, 0, IsDebugMode(), 0);
    return columnas;
}

void TConsultaCatalogo::SetBusqueda(const QString& texto, bool panelVisible)
{
    m_textoBusqueda = texto;
    m_panelVisible = panelVisible;
}

QStringList TConsultaCatalogo::GetSearchColumns()
{
    // Cached after the first call, so later calls neither parse nor query the database again.
    if (m_columnasBusqueda)
        return *m_columnasBusqueda;
    QStringList columnas;
    const TColumnDefinitionArray defs = GetColumnDefinitions();
    // m_sql is the last statement SQL() built or, with no FROM clause, the stored one, and its
    // select list is parsed.
    if (!m_sql.isEmpty())
        columnas = ObtenerColumnasDeSelect(m_sql);
    // "SELECT DISTINCT *" names no column: the table's columns are searched instead.
    if (columnas == QStringList{QStringLiteral("*")})
        columnas.clear();
    // With two or more definitions their aliases are used. Otherwise, with a connection, a "WHERE
    // 1 = 0" query returns no rows but still exposes the field list.
    if (columnas.isEmpty() && defs.size() >= 2) {
        for (const TColumnDefinition& d : defs)
            columnas << ObtenerAliasDeColumna(d.FieldName);
    } else if (columnas.isEmpty() && m_coneccion) {
        auto q = AbrirQry(m_coneccion, QStringLiteral("SELECT * FROM ") + GetFromClause() +
                                           QStringLiteral(" WHERE 1 = 0"));
        for (int c = 0; c < q->FieldCount(); ++c)
            columnas << q->FieldDef(c).Name;
    }
    // An empty list is cached too.
    m_columnasBusqueda = columnas;
    return columnas;
}

QString TConsultaCatalogo::GetSearchCondition()
{
    // With no text or a hidden panel there is no condition, so SQL() adds no HAVING.
    if (!m_panelVisible || m_textoBusqueda.isEmpty())
        return {};
    QStringList items;
    // The typed text matches itself: its wildcards are escaped.
    const QString patron = TextoLikeSQL(m_textoBusqueda, TComodinLike::Contiene);
    for (const QString& columna : GetSearchColumns())
        items << u'(' + columna + QStringLiteral(" LIKE ") + patron + u')';
    if (m_clase) {
        const QString extra = m_clase->GetSearchCondition(m_textoBusqueda);
        if (!extra.isEmpty())
            items << u'(' + extra + u')';
    }
    // GetExtraSearchCondition is an optional callable; an empty one or an empty result adds
    // nothing.
    if (GetExtraSearchCondition) {
        const QString extra = GetExtraSearchCondition();
        if (!extra.isEmpty())
            items << u'(' + extra + u')';
    }
    return items.join(QStringLiteral(" OR\r\n       "));
}

QString TConsultaCatalogo::SQL()
{
    const QString from = GetFromClause();
    // Without a FROM clause the stored statement is returned unchanged.
    if (from.isEmpty())
        return m_sql;
    const QString alias = ConPunto(GetTableAlias());
    const TColumnDefinitionArray defs = GetColumnDefinitions();
    QString seleccion;
    // Fewer than two definitions select every column with "*".
    if (defs.size() < 2) {
        seleccion = QStringLiteral("*");
    } else {
        QStringList campos;
        for (const TColumnDefinition& d : defs)
            campos << d.FieldName;
        // Fields are separated by a comma, CRLF and 16 spaces.
        seleccion = campos.join(QStringLiteral(",\r\n") + QString(16, u' '));
    }
    QStringList lineas;
    lineas << QStringLiteral("SELECT DISTINCT ") + seleccion;
    lineas << QStringLiteral("FROM ") + from;
    QStringList condiciones;
    if (m_clase && !m_clase->GetWhere().isEmpty())
        condiciones << u'(' + m_clase->GetWhere() + u')';
    if (!m_filtroFijo.isEmpty())
        condiciones << u'(' + m_filtroFijo + u')';
    if (!m_filtroActivo.isEmpty())
        condiciones << u'(' + m_filtroActivo + u')';
    // Deleted rows are always excluded, with the alias prefix from ConPunto.
    condiciones << u'(' + alias + QStringLiteral("Borrado = 0") + u')';
    lineas << QStringLiteral("WHERE ") + condiciones.join(QStringLiteral(" AND\r\n      "));
    if (m_clase && !m_clase->GetGroupBy().isEmpty())
        lineas << QStringLiteral("GROUP BY ") + m_clase->GetGroupBy();
    // The columns the search looks in come from the statement without its search.
    if (!m_columnasBusqueda)
        m_sql = lineas.join(QStringLiteral("\r\n"));
    // GetSearchCondition calls GetSearchColumns, which parses m_sql, so m_sql must first hold the
    // statement without its search; that is why this order is kept.
    const QString busqueda = GetSearchCondition();
    if (!busqueda.isEmpty())
        lineas << QStringLiteral("HAVING ") + busqueda;
    if (m_clase && !m_clase->GetOrderBy().isEmpty())
        lineas << QStringLiteral("ORDER BY ") + m_clase->GetOrderBy();
    // m_sql now holds the full statement, search and ordering included.
    m_sql = lineas.join(QStringLiteral("\r\n"));
    return m_sql;
}

int TConsultaCatalogo::IDSeleccionado(const QVariant& valor)
{
    switch (valor.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return valor.toInt();
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        bool ok = false;
        // The text is trimmed and must be a whole integer: " 42 " gives 42, "4a" gives -1; null
        // and other types also give -1.
        const int id = valor.toString().trimmed().toInt(&ok);
        return ok ? id : -1;
    }
    default:
        return -1;
    }
}

QString TConsultaCatalogo::MensajeListaVacia(const QString& verbo) const
{
    // The verb and the indefinite item name fill %1 and %2, followed by the class's "none
    // selected" text and a period.
    return QStringLiteral("No se puede %1 %2 porque no hay ").arg(verbo, NombreIndefinido()) +
           GetNingunoSeleccionado() + u'.';
}

QString TConsultaCatalogo::MensajeSinClase(const QString& operacion) const
{
    const QString texto =
        QStringLiteral("No se ha asignado un metodo para %1 %2").arg(operacion, NombreIndefinido());
    // Only "crear" ends without a period.
    return operacion == QLatin1String("crear") ? texto : texto + u'.';
}

QString SQLNombresParecidos(const QString& columna, const QString& tabla, const QString& nombre,
                            const QString& condicionExtra)
{
    QStringList lineas;
    lineas << QStringLiteral("SELECT ") + columna + QStringLiteral(" as Nombre");
    lineas << QStringLiteral("FROM ") + tabla;
    // Matches names that contain the given one, or that sound alike by SOUNDEX; the closing
    // parenthesis ends the OR, so condicionExtra is ANDed with both.
    lineas << QStringLiteral("WHERE (") + columna + QStringLiteral(" LIKE ") +
                  TextoLikeSQL(nombre, TComodinLike::Contiene);
    lineas << QStringLiteral("OR SOUNDEX(") + TextoSQL(nombre) + QStringLiteral(") = SOUNDEX(") +
                  columna + QStringLiteral("))");
    if (!condicionExtra.isEmpty())
        lineas << QStringLiteral("AND ") + condicionExtra;
    lineas << QStringLiteral("ORDER BY ") + columna;
    return lineas.join(QStringLiteral("\r\n"));
}

QString TituloNombresParecidos(const QString& plural)
{
    return QStringLiteral("Posibles ") + plural + QStringLiteral(" repetidas.");
}

QString MensajeNombresParecidos(const QString& plural, bool femenino)
{
    // femenino chooses "las" and "una nueva", otherwise "los" and "uno nuevo".
    return QStringLiteral("Se encontraron ") +
           (femenino ? QStringLiteral("las") : QStringLiteral("los")) +
           QStringLiteral(" siguientes ") + plural +
           QStringLiteral(" con nombres parecidos, ¿Aún así desea agregar ") +
           (femenino ? QStringLiteral("una nueva") : QStringLiteral("uno nuevo")) + u'?';
}
