/*
 * Keeps the entries read from an SQL statement together with a parallel vector of ticks, one per
 * entry. Setting the statement or either column calls Recargar, which reads again only once all
 * three are set. Llenar carries the earlier ticks over by key. In single choice, Marcar,
 * MarcarTodos and AsignarMultiple refuse or drop extra ticks.
 */
#include "SeleccionItems.h"

#include "TsmDBUtils.h"

QList<int> ClavesEnteras(const TItemArray& items)
{
    QList<int> claves;
    for (const TItem& i : items)
        claves << i.Clave.toInt();
    return claves;
}

void TSeleccionItems::AsignarSQL(const QString& sql)
{
    m_sql = sql;
    Recargar();
}

void TSeleccionItems::AsignarCampoClave(const QString& campo)
{
    m_campoClave = campo;
    Recargar();
}

void TSeleccionItems::AsignarCampoTexto(const QString& campo)
{
    m_campoTexto = campo;
    Recargar();
}

void TSeleccionItems::AsignarMultiple(bool multiple)
{
    m_multiple = multiple;
    if (!multiple) {
        // Switching to single choice keeps the first ticked entry and unticks the rest; switching
        // to multiple changes no tick.
        bool primero = true;
        for (size_t i = 0; i < m_marcas.size(); ++i)
            if (m_marcas[i]) {
                m_marcas[i] = primero;
                primero = false;
            }
    }
}

void TSeleccionItems::Recargar()
{
    if (m_campoClave.isEmpty() || m_campoTexto.isEmpty() || m_sql.isEmpty())
        return;
    Llenar();
}

void TSeleccionItems::Llenar()
{
    // Taken before the lists are cleared, so a key the statement still returns gets its tick back;
    // e.g. with keys 3 and 7 ticked and new rows 7 and 9, only 7 stays ticked.
    const TItemArray marcados = ObtenerSeleccionados();
    auto q = AbrirQry(m_coneccion, m_sql);
    m_items.clear();
    m_marcas.clear();
    for (; !q->Eof(); q->Next()) {
        m_items.push_back(
            {q->FieldByName(m_campoClave).AsVariant(), q->FieldByName(m_campoTexto).AsString()});
        m_marcas.push_back(false);
    }
    for (size_t i = 0; i < m_items.size(); ++i)
        for (const TItem& m : marcados)
            if (m.Clave == m_items[i].Clave)
                m_marcas[i] = true;
}

void TSeleccionItems::Marcar(int i, bool marcado)
{
    // Clearing all ticks first keeps the single choice when a new entry is ticked; unticking never
    // touches the others.
    if (marcado && !m_multiple)
        std::fill(m_marcas.begin(), m_marcas.end(), false);
    m_marcas.at(size_t(i)) = marcado;
}

void TSeleccionItems::MarcarTodos(bool marcado)
{
    // Ticking everything is ignored in single choice, while unticking everything always applies.
    if (marcado && !m_multiple)
        return;
    std::fill(m_marcas.begin(), m_marcas.end(), marcado);
}

TItemArray TSeleccionItems::ObtenerSeleccionados() const
{
    TItemArray r;
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_marcas[i])
            r.push_back(m_items[i]);
    return r;
}

int TSeleccionItems::CantidadSeleccionados() const
{
    return int(std::count(m_marcas.begin(), m_marcas.end(), true));
}

bool TSeleccionItems::Validar(QStringList& razones) const
{
    if (CantidadSeleccionados() > 0)
        return true;
    razones << QStringLiteral("No se ha seleccionado ningún ");
    return false;
}
