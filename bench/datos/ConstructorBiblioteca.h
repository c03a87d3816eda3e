#pragma once

// The rows of a broadcaster's music library (categories, artists, songs with their files,
// artists and categories, packages), written one way for everyone who needs a library: the
// benchmark's generated one and the tests' small ones.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <vector>

// The columns a row sets and their values as SQL literals, in the order given. The columns it
// does not name take the schema's defaults.
class TColumnasSQL
{
public:
    TColumnasSQL& Literal(const QString& columna, const QString& literal);
    TColumnasSQL& Texto(const QString& columna, const QString& valor);
    TColumnasSQL& Entero(const QString& columna, qint64 valor);
    TColumnasSQL& Real(const QString& columna, double valor);                // three decimals
    TColumnasSQL& Hora(const QString& columna, int segundos);                // 'hh:mm:ss'
    TColumnasSQL& Fecha(const QString& columna, const QDate& valor);         // NULL when invalid
    TColumnasSQL& FechaHora(const QString& columna, const QDateTime& valor); // NULL when invalid

    const QStringList& Columnas() const { return m_columnas; }
    const QStringList& Valores() const { return m_valores; }
    // The literal of a column (empty when the row does not name it).
    QString Valor(const QString& columna) const;

private:
    QStringList m_columnas;
    QStringList m_valores;
};

// Rows of one table sent as INSERT statements of many VALUES groups each. A deferred insertion
// keeps its statements until Terminar, so that tables can be filled in another order than their
// rows are made.
class TInsercionEnBloque
{
public:
    enum TModo { Inmediato, Diferido, IgnorandoRepetidos };
    TInsercionEnBloque(QSqlDatabase& db, qint64& sentencias, const QString& tabla,
                       const QString& columnas, TModo modo = Inmediato);
    TInsercionEnBloque(const TInsercionEnBloque&) = delete;
    TInsercionEnBloque& operator=(const TInsercionEnBloque&) = delete;

    void Agregar(const QStringList& valores);
    // Sends what is left; returns the rows added.
    int Terminar();

    // Runs one statement; raises EDatabaseError with the statement's start.
    static void Ejecutar(QSqlDatabase& db, qint64& sentencias, const QString& sql);

private:
    void Enviar();

    QSqlDatabase& m_db;
    qint64& m_sentencias;
    bool m_diferir;
    QStringList m_pendientes;
    QString m_encabezado;
    QString m_sql;
    int m_filas = 0;
    int m_total = 0;
};

// An artist of a song (AudioArtistas).
struct TArtistaDeCancion
{
    int artista = 0;
    int rol = 1; // RolesArtistas: 1 performer, 2 author ...
    int orden = 1;
    std::optional<bool> separacion; // UsarParaSeparacion; unset: the schema's default
};

// A song: its audio row (an "ID" column fixes its ID), its files, artists and categories.
struct TCancionBiblioteca
{
    TColumnasSQL audio;
    QList<TColumnasSQL> archivos; // AudioArchivos rows, without ID_Audio
    QList<TArtistaDeCancion> artistas;
    QList<int> categorias;
    QDate entrada; // AudioCategorias.Fecha (invalid: not set)
};

class TConstructorBiblioteca
{
public:
    // Inmediato: every row goes out at once and its ID is returned (the one given in an "ID"
    // column, or the server's). EnBloque: rows go out in INSERTs of many rows, per table and
    // column set, and need their IDs; the songs' own rows (audio, files, artists) wait for
    // Enviar, after the songs' categories: the categories' insert trigger averages the durations
    // of the category's songs, which costs nothing while `audio` is empty.
    enum class TEnvio { Inmediato, EnBloque };
    explicit TConstructorBiblioteca(QSqlDatabase db, TEnvio envio = TEnvio::Inmediato);
    ~TConstructorBiblioteca();
    TConstructorBiblioteca(const TConstructorBiblioteca&) = delete;
    TConstructorBiblioteca& operator=(const TConstructorBiblioteca&) = delete;

    int Categoria(const QString& descripcion, const TColumnasSQL& otras = {});
    int Artista(const QString& nombre, const TColumnasSQL& otras = {});
    int Cancion(const TCancionBiblioteca& cancion);
    void AsignarArtista(int cancion, const TArtistaDeCancion& artista);
    void AsignarCategoria(int cancion, int categoria, const QDate& entrada = {});
    // A package of a category and its songs in order.
    int Paquete(int categoria, const QString& nombre, const QList<int>& canciones,
                const TColumnasSQL& otras = {});
    // Any other row of a table.
    int Insertar(const QString& tabla, const TColumnasSQL& fila);

    // EnBloque: sends every row still held, the songs' own rows last.
    void Enviar();
    // Rows written to a table so far (EnBloque: once sent).
    int Filas(const QString& tabla) const;
    // Statements sent so far.
    qint64 Sentencias() const { return m_sentencias; }

private:
    int Agregar(const QString& tabla, const TColumnasSQL& fila, bool diferida);

    QSqlDatabase m_db;
    TEnvio m_envio;
    qint64 m_sentencias = 0;
    // Open insertions by table and column set, in order of first use.
    std::vector<std::pair<QString, std::unique_ptr<TInsercionEnBloque>>> m_bloques;
    std::map<QString, QString> m_tablaDeBloque; // block key -> table
    std::map<QString, int> m_filas;
};
