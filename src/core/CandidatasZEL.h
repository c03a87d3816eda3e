#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVector>

#include <memory>

class TContextoTrabajo;
class TZConnection;

// The scheduling engine's candidate tables: one per (category, grouping) kept on each session
// and brought to the date and hour asked for and to the picks made since, instead of being
// built again. Every call takes the session it works on; nullptr means the default session
// given at construction. Tables are temporary tables of their session (ordinary tables in
// debug mode); a session that ends takes its tables with it and is forgotten here.
class TCacheCandidatas
{
public:
    explicit TCacheCandidatas(TZConnection* predeterminada);
    ~TCacheCandidatas();
    TCacheCandidatas(const TCacheCandidatas&) = delete;
    TCacheCandidatas& operator=(const TCacheCandidatas&) = delete;

    // The candidate table of a category (0 or less: all songs) at a date and hour, built or
    // brought up to date; returns its name. Candidate tables carry the index IDXRotacion
    // (lastused, edad, ID), the engine's order.
    QString Tabla(TZConnection* coneccion, int categoria, int hora, bool agrupar,
                  const QDate& fecha);

    // A row of a candidate table: a lone song (tipo 0) or a package (1) or artist (2) by its
    // least recently used schedulable song, with the group's rotation. LastUsed is the number
    // yyyyMMddhhmmss (a zero date is 0, NULL is -1); a NULL Edad is the least number.
    struct TFilaCandidata
    {
        int id, cancion, tipo, grupo;
        qint64 lastUsed, edad;
        bool operator==(const TFilaCandidata&) const = default;
    };
    // What a candidate row carries of its song besides the rotation, typed as the candidate
    // tables hold it.
    struct TValoresCandidata
    {
        QString clave, titulo;
        QVariant duracion, ritmo, pisada, cue, fade, volumen, archivos;
    };
    // The rows Tabla's table would hold, worked out in memory without writing the table, which
    // becomes the one handed out last (so picks from these rows are noted as from Tabla's).
    // `nombre` takes the table's name. The rows stay valid until the next call on the session.
    const QVector<TFilaCandidata>& FilasEnMemoria(TZConnection* coneccion, int categoria, int hora,
                                                  bool agrupar, const QDate& fecha,
                                                  QString& nombre);
    // A song's values in candidate rows (every song's, read once per session); nullptr for a
    // song the library did not hold.
    const TValoresCandidata* Valores(TZConnection* coneccion, int cancion);
    // The songs whose lone candidate row (alias `a`, ID_Audio the song) makes `condicion` true,
    // or, with `noFalsa`, not false; evaluated by the server once per session and condition.
    // The condition must not name what differs between a song's rows (ID, the rotation, the
    // row's kind and group).
    // With `conUniones` the row is joined as the engine's candidate query joins it (sound codes
    // acs, artists ai, categories ac): a song counts when one of its joined rows meets it.
    QSet<int> CancionesQueCumplen(TZConnection* coneccion, const QString& condicion, bool noFalsa,
                                  bool conUniones = false);
    // The songs whose lone candidate row's `columna` equals the SQL value `valor` (a.columna IN
    // (valor)), looked up through an index of the column made when first asked.
    QSet<int> CancionesConValor(TZConnection* coneccion, const QString& columna,
                                const QString& valor);
    // Whether a song's lone candidate row holds `columna` as the library holds it (same type and
    // collation), so that CancionesConValor answers for the library too.
    bool ColumnaComoEnLaBiblioteca(TZConnection* coneccion, const QString& columna);
    // A column of the songs' lone candidate rows read whole, once per session: each song's value
    // (songs with NULL left out) and its class, the value's place in the server's order of the
    // column; songs whose values the server holds equal share a class. Only integer columns and
    // character columns the server orders whole are read so; nullptr for any other.
    class TColumnaLeida
    {
    public:
        TColumnaLeida(bool entera, int filas);
        void Agregar(int cancion, const QString& valor, int clase);
        void Terminar();
        // The class of a song's value; 0 for NULL or a song the library does not hold.
        int Clase(int cancion) const
        {
            const qsizetype i = qsizetype(cancion) - m_primera;
            return i >= 0 && i < m_claseDeCancion.size() ? m_claseDeCancion.at(i) : 0;
        }
        // The song's value as it is written.
        QString Valor(int cancion) const;
        // The class of the songs whose value is written as the SQL literal (a comment before it
        // aside); 0 when no song's value is written so.
        int ClaseDeLiteral(const QString& literal) const;
        QSet<int> Canciones(int clase) const;

    private:
        // Written values are kept back to back in one text: value i is m_textos from
        // m_limites[i] to m_limites[i + 1].
        int AgregarTexto(const QString& valor, int clase);
        QStringView Texto(int i) const;
        int ClaseDeTexto(const QString& valor) const;

        bool m_entera;
        int m_primera = 0;             // the lowest song ID read
        QVector<int> m_claseDeCancion; // by song ID - m_primera; 0: NULL or no such song
        QString m_textos;
        QVector<qsizetype> m_limites{0};
        QVector<int> m_claseDeTexto;               // text -> its class
        QVector<int> m_textoDeClase;               // as the class's first song writes it
        QHash<int, int> m_otraGrafia;              // songs that write their class's value otherwise
        QVector<std::pair<size_t, int>> m_porHash; // every written value by hash, then text
        QVector<int> m_porClase;                   // the songs, by class
        QVector<int> m_inicio;                     // class -> first in m_porClase
    };
    const TColumnaLeida* ColumnaLeida(TZConnection* coneccion, const QString& columna);
    // LastUsed as a candidate row carries it (null for NULL).
    static QVariant FechaDeRotacion(qint64 lastUsed);
    // Whether some song of the category (of the library, for 0 or less) is not schedulable at
    // that date and hour.
    bool HayRestringidos(TZConnection* coneccion, int categoria, const QDate& fecha, int hora);
    // Adds the artist's (package's) least recently used schedulable song as one row of `tabla`.
    // Empty `select` and `columnas` are filled with the song columns the row takes.
    void AgregarArtista(TZConnection* coneccion, const QString& tabla, int artista, QString& select,
                        QString& columnas, const QDateTime& momento, const QString& campoBandera,
                        int categoria);
    void AgregarPaquete(TZConnection* coneccion, const QString& tabla, int paquete, QString& select,
                        QString& columnas, const QDateTime& momento, const QString& campoBandera);
    // Bookkeeping after the engine picked candidate row `idFila` of the table handed out last:
    // the song's (and its package's or artist's) new rotation, in memory; the library and the
    // table take it at once unless the rotation is deferred on the session.
    void AnotarEleccion(TZConnection* coneccion, int idFila, int categoria, bool agrupar, int hora,
                        const QDate& fecha, qint64 edad, const QDateTime& lastUsed);

    // While deferred (a scheduling run on the session), picks change the rotation in memory
    // only: the candidate tables take it when handed out, the library at GuardarRotacion. What
    // is not written yet goes with Olvidar.
    void DiferirRotacion(TZConnection* coneccion, bool diferir);
    // Writes the rotation changed by picks and not yet in the library (a few statements per
    // table, noted by a scheduling run like every change of rotation).
    void GuardarRotacion(TZConnection* coneccion);

    // Shuffles a category as BarajarCategoria does, in the library and in the rotation held
    // here (picks not written yet stay so, for the items the shuffle leaves alone), so nothing
    // is read again.
    void Barajar(TZConnection* coneccion, int categoria, const TContextoTrabajo& contexto);
    // Every song of the library with whether its LastUsed is NULL, as the rotation in memory
    // holds it.
    QList<std::pair<int, bool>> CancionesSinUsar(TZConnection* coneccion);

    // The candidate table handed out last on a session (empty when none).
    QString Ultima(TZConnection* coneccion) const;
    // Drops a session's candidate tables and forgets them.
    void Olvidar(TZConnection* coneccion);
    // Every candidate table becomes stale (rotation or library changed outside the bookkeeping).
    void Invalidar();
    // Drops the candidate tables of every session still connected and forgets them all.
    void OlvidarTodas();

private:
    struct TSesion;
    TSesion& Datos(TZConnection* s);
    // The session's data with every song's values read.
    TSesion& DatosConValores(TZConnection* s);
    TZConnection* Sesion(TZConnection* coneccion) const;
    bool AgrupaPorArtista(TZConnection* s, int categoria);
    QString CrearTabla(TZConnection* s, const QString& nombre);
    void PrepararArchivos(TZConnection* s);
    void InsertarUnoPorGrupo(TZConnection* s, const QString& tabla, int tipo,
                             const QString& condicion, const QDateTime& momento,
                             const QString& bandera);
    // The library's songs, categories, packages, artists and rotation, read once per session
    // (the rotation again after Invalidar).
    void LeerBiblioteca(TZConnection* s);
    // Brings the live table `clave` to the rows it should hold at its moment: only rows that
    // differ are written.
    void Sincronizar(TZConnection* s, const QString& clave);
    // Works out the rows the live table `clave` should hold at its moment, in memory only.
    void Preparar(TZConnection* s, const QString& clave);
    // Brings the server's table `clave` to the rows worked out last.
    void Escribir(TZConnection* s, const QString& clave);
    // Creates or renames the server's table of `clave` to its current name.
    void AsegurarTabla(TZConnection* s, const QString& clave);
    QString ClaveDeViva(TZConnection* s, int categoria, int hora, bool agrupar, const QDate& fecha,
                        QString& nombre);
    void LeerValores(TZConnection* s);
    void LeerRestringibles(TZConnection* s);
    QString NombreTabla(TZConnection* s, int categoria, int hora, bool agrupar, const QDate& fecha,
                        bool& agrupa);

    TZConnection* m_predeterminada;
    QHash<TZConnection*, std::shared_ptr<TSesion>> m_sesiones;
    QSet<TZConnection*> m_diferidas;
    quint64 m_generacion = 1;
};

// Candidate-table definition helpers.
QString QuitarComillasDeIdentificador(const QString& texto);
QString QuitarCamposDeDefinicion(const QString& definicion, const QString& nombres);
