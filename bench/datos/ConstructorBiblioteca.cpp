/*
 * Builds a music library in a database from rows described as column names paired with ready-made
 * SQL literals. TColumnasSQL collects one row's columns and literals. TConstructorBiblioteca takes
 * categories, artists, songs (with their files, artists and categories) and packages, and either
 * runs one INSERT per row or, in bulk mode, hands each row to a TInsercionEnBloque for its table
 * and column list, which packs rows into multi-row INSERTs. In bulk mode the last partial
 * statements and all deferred ones are sent only when Enviar is called, which also totals the rows
 * that Filas reports.
 */
#include "ConstructorBiblioteca.h"

#include "TsmStrings.h"
#include "tsmExcepciones.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTime>

#include <algorithm>

// ---- TColumnasSQL -----------------------------------------------------------------------------

TColumnasSQL& TColumnasSQL::Literal(const QString& columna, const QString& literal)
{
    // Columns and values are kept as parallel lists in call order; a repeated column is appended
    // again rather than replaced, and Valor only sees its first entry.
    m_columnas << columna;
    m_valores << literal;
    return *this;
}

TColumnasSQL& TColumnasSQL::Texto(const QString& columna, const QString& valor)
{
    return Literal(columna, TextoSQL(valor));
}

TColumnasSQL& TColumnasSQL::Entero(const QString& columna, qint64 valor)
{
    return Literal(columna, QString::number(valor));
}

TColumnasSQL& TColumnasSQL::Real(const QString& columna, double valor)
{
    // Three decimals, so 1.23456 is written as 1.235.
    return Literal(columna, QString::number(valor, 'f', 3));
}

TColumnasSQL& TColumnasSQL::Hora(const QString& columna, int segundos)
{
    // Seconds are counted from midnight, so 3725 gives 01:02:05; QTime::addSecs wraps past 24
    // hours.
    return Literal(columna, HoraSQL(QTime(0, 0).addSecs(segundos)));
}

TColumnasSQL& TColumnasSQL::Fecha(const QString& columna, const QDate& valor)
{
    // An invalid date, such as a default QDate, is written as NULL, so a missing date needs no
    // special case from the caller.
    return Literal(columna, valor.isValid() ? FechaSQL(valor) : QStringLiteral("NULL"));
}

TColumnasSQL& TColumnasSQL::FechaHora(const QString& columna, const QDateTime& valor)
{
    return Literal(columna, valor.isValid() ? FechaHoraSQL(valor) : QStringLiteral("NULL"));
}

QString TColumnasSQL::Valor(const QString& columna) const
{
    // Returns an empty string when the row has no such column; Agregar relies on this to spot rows
    // without an "ID".
    const qsizetype i = m_columnas.indexOf(columna, 0);
    return i < 0 ? QString() : m_valores.at(i);
}

// ---- TInsercionEnBloque -----------------------------------------------------------------------

TInsercionEnBloque::TInsercionEnBloque(QSqlDatabase& db, qint64& sentencias, const QString& tabla,
                                       const QString& columnas, TModo modo)
    : m_db(db)
    , m_sentencias(sentencias)
    , m_diferir(modo == Diferido)
    , m_encabezado(QStringLiteral("INSERT ") +
                   (modo == IgnorandoRepetidos ? QStringLiteral("IGNORE ") : QString()) +
                   QStringLiteral("INTO ") + tabla + QStringLiteral(" (") + columnas +
                   QStringLiteral(") VALUES "))
{}

void TInsercionEnBloque::Agregar(const QStringList& valores)
{
    // m_filas counts rows in the statement being built only, while m_total counts every row since
    // the last Terminar.
    if (m_filas > 0)
        m_sql += QLatin1Char(',');
    m_sql += QLatin1Char('(') + valores.join(QLatin1Char(',')) + QLatin1Char(')');
    ++m_total;
    // A statement is closed at 400 rows or once its text passes 500,000 characters, whichever
    // comes first.
    if (++m_filas >= 400 || m_sql.size() > 500000)
        Enviar();
}

int TInsercionEnBloque::Terminar()
{
    // Clearing the deferral first makes this last partial statement run immediately, ahead of the
    // earlier statements kept pending, which then run in their original order. The returned count
    // covers rows since the previous Terminar, and it is reset so the block can be reused.
    m_diferir = false;
    Enviar();
    for (const QString& sql : std::as_const(m_pendientes))
        Ejecutar(m_db, m_sentencias, sql);
    m_pendientes.clear();
    const int total = m_total;
    m_total = 0;
    return total;
}

void TInsercionEnBloque::Ejecutar(QSqlDatabase& db, qint64& sentencias, const QString& sql)
{
    QSqlQuery q(db);
    // The counter goes up before execution, so a failed statement is counted too; the error
    // message carries at most the first 400 characters of the SQL.
    ++sentencias;
    if (!q.exec(sql))
        throw EDatabaseError(QStringLiteral("Error al generar los datos de programación: ") +
                             q.lastError().text() + QStringLiteral("\n") + sql.left(400));
}

void TInsercionEnBloque::Enviar()
{
    // With no rows waiting there is nothing to send, so Terminar on an empty block only runs what
    // is pending.
    if (m_filas == 0)
        return;
    // A deferred block only stores the finished statement; Terminar runs it later.
    if (m_diferir)
        m_pendientes << m_encabezado + m_sql;
    else
        Ejecutar(m_db, m_sentencias, m_encabezado + m_sql);
    m_sql.clear();
    m_filas = 0;
}

// ---- TConstructorBiblioteca -------------------------------------------------------------------

TConstructorBiblioteca::TConstructorBiblioteca(QSqlDatabase db, TEnvio envio)
    : m_db(db)
    , m_envio(envio)
{}

TConstructorBiblioteca::~TConstructorBiblioteca() = default;

int TConstructorBiblioteca::Categoria(const QString& descripcion, const TColumnasSQL& otras)
{
    TColumnasSQL fila = otras;
    fila.Texto(QStringLiteral("descripcion"), descripcion);
    return Insertar(QStringLiteral("categorias"), fila);
}

int TConstructorBiblioteca::Artista(const QString& nombre, const TColumnasSQL& otras)
{
    TColumnasSQL fila = otras;
    fila.Texto(QStringLiteral("nombre"), nombre);
    return Insertar(QStringLiteral("Artistas"), fila);
}

int TConstructorBiblioteca::Cancion(const TCancionBiblioteca& c)
{
    // The song row, its files and its artists go to deferred blocks, its categories to an
    // immediate one; in immediate mode the flag is ignored and each row runs at once. The id is
    // the row's own "ID" or, in immediate mode, the one the server assigned.
    const int id = Agregar(QStringLiteral("audio"), c.audio, true);
    for (const TColumnasSQL& a : c.archivos) {
        TColumnasSQL fila;
        fila.Entero(QStringLiteral("ID_Audio"), id);
        // Each file row starts with ID_Audio, followed by the file's own columns and literals in
        // their original order.
        for (qsizetype i = 0; i < a.Columnas().size(); ++i)
            fila.Literal(a.Columnas().at(i), a.Valores().at(i));
        Agregar(QStringLiteral("AudioArchivos"), fila, true);
    }
    for (const TArtistaDeCancion& a : c.artistas)
        AsignarArtista(id, a);
    for (int categoria : c.categorias)
        AsignarCategoria(id, categoria, c.entrada);
    return id;
}

void TConstructorBiblioteca::AsignarArtista(int cancion, const TArtistaDeCancion& a)
{
    TColumnasSQL fila;
    fila.Entero(QStringLiteral("ID_Audio"), cancion)
        .Entero(QStringLiteral("ID_Artista"), a.artista)
        .Entero(QStringLiteral("ID_RolArtista"), a.rol)
        .Entero(QStringLiteral("Orden"), a.orden);
    // UsarParaSeparacion is written only when set, so rows with and without it have different
    // column lists and land in different blocks.
    if (a.separacion)
        fila.Entero(QStringLiteral("UsarParaSeparacion"), *a.separacion ? 1 : 0);
    Agregar(QStringLiteral("AudioArtistas"), fila, true);
}

void TConstructorBiblioteca::AsignarCategoria(int cancion, int categoria, const QDate& entrada)
{
    TColumnasSQL fila;
    fila.Entero(QStringLiteral("ID_Audio"), cancion)
        .Entero(QStringLiteral("ID_Categoria"), categoria);
    // Without a valid entry date the column is left out, which again gives a separate block.
    if (entrada.isValid())
        fila.Fecha(QStringLiteral("Fecha"), entrada);
    Agregar(QStringLiteral("AudioCategorias"), fila, false);
}

int TConstructorBiblioteca::Paquete(int categoria, const QString& nombre,
                                    const QList<int>& canciones, const TColumnasSQL& otras)
{
    TColumnasSQL fila = otras;
    fila.Entero(QStringLiteral("ID_Categoria"), categoria).Texto(QStringLiteral("Nombre"), nombre);
    const int id = Insertar(QStringLiteral("Paquetes"), fila);
    // Each member is a non-deferred row keyed by the package id, so in bulk mode that id must
    // already be in otras.
    for (int c : canciones) {
        TColumnasSQL miembro;
        miembro.Entero(QStringLiteral("ID_Paquete"), id).Entero(QStringLiteral("ID_Audio"), c);
        Insertar(QStringLiteral("PaquetesAudio"), miembro);
    }
    return id;
}

int TConstructorBiblioteca::Insertar(const QString& tabla, const TColumnasSQL& fila)
{
    return Agregar(tabla, fila, false);
}

int TConstructorBiblioteca::Agregar(const QString& tabla, const TColumnasSQL& fila, bool diferida)
{
    const QString id = fila.Valor(QStringLiteral("ID"));
    const QString columnas = fila.Columnas().join(QLatin1Char(','));
    if (m_envio == TEnvio::Inmediato) {
        QSqlQuery q(m_db);
        ++m_sentencias;
        if (!q.exec(QStringLiteral("INSERT INTO ") + tabla + QStringLiteral(" (") + columnas +
                    QStringLiteral(") VALUES (") + fila.Valores().join(QLatin1Char(',')) +
                    QLatin1Char(')')))
            throw EDatabaseError(QStringLiteral("No se pudo agregar la fila de ") + tabla +
                                 QStringLiteral(": ") + q.lastError().text());
        ++m_filas[tabla];
        return id.isEmpty() ? q.lastInsertId().toInt() : id.toInt();
    }
    // Bulk rows are not executed here, so there is no insert id to return, and rows of these
    // tables are referenced by later rows by id; other tables return id.toInt(), which is 0 when
    // no ID was given.
    if (id.isEmpty() &&
        (tabla == QLatin1String("audio") || tabla == QLatin1String("Paquetes") ||
         tabla == QLatin1String("categorias") || tabla == QLatin1String("Artistas")))
        throw EAssertionFailed(QStringLiteral("Una fila de ") + tabla +
                               QStringLiteral(" enviada en bloque necesita su ID"));
    // A multi-row INSERT has one column list, so blocks are keyed on table plus column list; the
    // lookup is linear in the number of blocks.
    const QString llave = tabla + QLatin1Char('|') + columnas;
    auto it = std::find_if(m_bloques.begin(), m_bloques.end(),
                           [&](const auto& b) { return b.first == llave; });
    if (it == m_bloques.end()) {
        m_bloques.emplace_back(
            llave, std::make_unique<TInsercionEnBloque>(m_db, m_sentencias, tabla, columnas,
                                                        diferida ? TInsercionEnBloque::Diferido
                                                                 : TInsercionEnBloque::Inmediato));
        m_tablaDeBloque[llave] = tabla;
        it = std::prev(m_bloques.end());
    }
    it->second->Agregar(fila.Valores());
    return id.toInt();
}

void TConstructorBiblioteca::Enviar()
{
    // Rows sent as they come first (the songs' categories among them), then the songs' own.
    for (const bool diferidas : {false, true})
        for (auto& [llave, bloque] : m_bloques) {
            // The pass a block belongs to is decided here by table name, not by the flag given to
            // Agregar; the two agree for the tables Cancion writes.
            const QString& tabla = m_tablaDeBloque[llave];
            const bool esDiferida = tabla == QLatin1String("audio") ||
                                    tabla == QLatin1String("AudioArchivos") ||
                                    tabla == QLatin1String("AudioArtistas");
            if (esDiferida == diferidas)
                m_filas[tabla] += bloque->Terminar();
        }
    // Blocks are dropped once flushed, so a later Agregar starts fresh ones, while m_filas keeps
    // accumulating across calls.
    m_bloques.clear();
    m_tablaDeBloque.clear();
}

int TConstructorBiblioteca::Filas(const QString& tabla) const
{
    const auto it = m_filas.find(tabla);
    // A table never written to counts as 0 rows.
    return it == m_filas.end() ? 0 : it->second;
}
