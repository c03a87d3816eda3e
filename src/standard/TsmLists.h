#pragma once

#include <QList>
#include <QString>

#include <functional>

// A list of 32-bit integers in insertion order that tells its owner when it changes. ID lists and
// waveforms travel in its comma-separated text form ("3,-1,20").
class TIntegerList
{
public:
    using TNotifyEvent = std::function<void(TIntegerList& lista)>;

    TIntegerList() = default;

    int Count() const { return static_cast<int>(m_items.size()); }
    int Items(int indice) const { return m_items.at(indice); }
    int operator[](int indice) const { return m_items.at(indice); }
    const QList<int>& Valores() const { return m_items; }
    QList<int>::const_iterator begin() const { return m_items.cbegin(); }
    QList<int>::const_iterator end() const { return m_items.cend(); }

    // Appends the value and signals a change; returns its index.
    int Add(int valor);
    // Empties the list and signals a change.
    void Clear();

    // Changes are signalled only while no update is open. EndUpdate does not signal by itself;
    // closing an update that was not opened raises EAssertionFailed.
    void BeginUpdate();
    void EndUpdate();
    int ActualizacionesAbiertas() const { return m_actualizando; }

    // The largest item, counting from 0 (0 for an empty list or one of negative numbers only).
    int Max() const;

    // The items joined by "," without blanks.
    QString AsString() const;
    // Clears the list (one change) and, for a non-empty text, adds every trimmed non-empty piece
    // between "," (one more change at the end). A piece that is not an integer is skipped and
    // written to the day log.
    void SetAsString(const QString& texto);

    TNotifyEvent OnChange;

private:
    void Changed();

    QList<int> m_items;
    int m_actualizando = 0;
};
