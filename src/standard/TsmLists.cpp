/*
 * Keeps a list of ints that notifies its owner through OnChange, gated by an update counter. Add
 * and Clear notify through Changed, which stays silent while any update is open. SetAsString
 * parses comma-separated text inside one update, so the owner sees only the clear and one final
 * notification.
 */
#include "TsmLists.h"

#include "tsmDebugUtils.h"
#include "tsmExcepciones.h"

#include <algorithm>

int TIntegerList::Add(int valor)
{
    m_items.append(valor);
    Changed();
    return Count() - 1;
}

void TIntegerList::Clear()
{
    m_items.clear();
    Changed();
}

void TIntegerList::BeginUpdate()
{
    ++m_actualizando;
}

void TIntegerList::EndUpdate()
{
    if (m_actualizando <= 0)
        throw EAssertionFailed(
            QStringLiteral("TIntegerList.EndUpdate sin un BeginUpdate que le corresponda"));
    --m_actualizando;
}

void TIntegerList::Changed()
{
    // Also silent when OnChange is empty. Nested BeginUpdate calls need as many EndUpdate calls
    // before notifications resume.
    if (m_actualizando <= 0 && OnChange)
        OnChange(*this);
}

int TIntegerList::Max() const
{
    int r = 0;
    for (int v : m_items)
        r = std::max(r, v);
    return r;
}

QString TIntegerList::AsString() const
{
    QStringList partes;
    partes.reserve(m_items.size());
    for (int v : m_items)
        partes << QString::number(v);
    return partes.join(QLatin1Char(','));
}

void TIntegerList::SetAsString(const QString& texto)
{
    const TTrazaLog traza(QStringLiteral("TIntegerList.SetAsString"), true);
    Clear();
    if (texto.isEmpty())
        return;
    {
        BeginUpdate();
        // Restores the counter on leaving the block, also when logging or appending throws,
        // without EndUpdate's check. The Changed call after the block then sees the counter as it
        // was before parsing, so inside an outer update it still stays silent.
        struct Cierre
        {
            int& contador;
            ~Cierre() { --contador; }
        } cierre{m_actualizando};
        for (const QString& pieza : texto.split(QLatin1Char(','))) {
            const QString t = pieza.trimmed();
            if (t.isEmpty())
                continue;
            bool ok = false;
            // toInt rejects values out of int range, such as "3000000000", so they are logged and
            // skipped like any other non-integer piece.
            const int v = t.toInt(&ok);
            if (!ok) {
                LogSilentExcept(
                    QStringLiteral("TIntegerList.SetAsString"),
                    EConvertError(QStringLiteral("'%1' no es un valor entero válido").arg(t)));
                continue;
            }
            m_items.append(v);
        }
    }
    Changed();
}
