#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

class TZConnection;

// The rows of a day's work table as the filling reads and changes them, held in memory while
// the day is filled: place, air time, state, title and restriction lists. Rows are looked up
// and restriction lists grown here instead of by statements on the work table; the lists that
// changed can be written back.
class TFilasTrabajo
{
public:
    struct TFila
    {
        qint64 id = 0;
        int hora = 0;
        int posicion = 0;
        std::optional<qint64> alAire; // seconds from the day's midnight
        // Tabla is 'Audio' or '=INTERPRETEANTERIOR' (as the server compares them).
        bool audioOAnterior = false;
        // Tabla is 'audio': a song row.
        bool audio = false;
        // EsVestidura = 0 (false for NULL).
        bool sinVestidura = false;
        std::optional<qint64> idEvento;
        QString titulo;
        // What the filling reads of the row's event (absent values as the engine takes them).
        QString tabla;
        QString query;
        QString comando;
        int categoria = -1;
        qint64 sepTitulo = 0; // seconds
        bool tituloQuebrantable = false;
        bool esVestidura = false;
        QString ignorarSeparacion;   // artists' IDs
        qint64 sepArtistaRegla = -1; // seconds; -1: none
        int regla = -1;
    };

    // Loads every row of `tabla`, with the restriction list columns `listas`.
    TFilasTrabajo(TZConnection* coneccion, const QString& tabla, const QStringList& listas);

    // Rows by Hora, Posicion, ID; a row's address holds as long as this object.
    const QVector<TFila>& Filas() const { return m_filas; }
    TFila* Fila(qint64 id);

    // Current value of a restriction list (null for NULL); `columna` without regard to case.
    QString Lista(qint64 id, const QString& columna) const;
    void AsignarLista(qint64 id, const QString& columna, const QString& valor);

    // Appends `elemento` to list `columna` of every unfilled song row (ID_Evento = -2, not
    // imaging) whose air time lies in [desde, hasta] and whose list does not hold `buscado`
    // yet, as the server finds ",buscado," in ",list,". `tocadas` (when given) gets the IDs of
    // the rows changed, in their order.
    void AgregarEnVentana(const QString& columna, qint64 desde, qint64 hasta,
                          const QString& buscado, const QString& elemento,
                          QList<qint64>* tocadas = nullptr);

    // The nearest song row (not imaging) after or before (hora, posicion), by Hora, Posicion, ID.
    const TFila* Siguiente(int hora, int posicion) const;
    const TFila* Anterior(int hora, int posicion) const;

    // ID_Evento of the last row before `id` (by ID) that is a placed song or performer row.
    std::optional<qint64> EventoAnterior(qint64 id) const;

    // Writes the lists that changed back into the work table.
    void GuardarListas();

    // Values of a row's columns (SQL values) written later with the other rows' by
    // GuardarValores. A column `Extra` is added to the row's Extra on a line of its own (NULL
    // leaves Extra as it is).
    using TValores = QList<std::pair<QString, QString>>;
    void AnotarValores(qint64 id, const TValores& valores);
    // Writes the noted values: a few statements, one per set of columns and some hundred rows.
    void GuardarValores();

private:
    TZConnection* m_sesion;
    QString m_tabla;
    QVector<TFila> m_filas;
    QHash<qint64, int> m_indice;
    QStringList m_columnas;                       // as given
    QHash<QString, int> m_columnaIndice;          // upper-cased -> position in m_columnas
    QVector<QVector<QString>> m_listas;           // [fila][columna]
    QVector<QVector<QString>> m_plegadas;         // ",list," folded (null: not yet)
    QSet<std::pair<int, int>> m_cambiadas;        // (fila, columna)
    QList<std::pair<qint64, TValores>> m_valores; // in the order they were noted

    int IndiceDeColumna(const QString& columna) const;
};

// Folds a text as the server's case- and accent-insensitive collation compares it.
QString PlegarTexto(const QString& texto);
