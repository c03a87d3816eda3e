#pragma once

// The steps every song import shares, without windows: finding or creating artists, categories
// and sound codes by name, replacing a key, and writing one song with its artists, categories,
// sound codes and files. The catalogue tables ignore transactions, so a song is written complete
// or not at all by removing what was written when a later statement fails. Every name and key
// reaches SQL through TextoSQL. The IDs of the names found or created are kept for the run (the
// object's life), so each name is asked for once.

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

class TContextoTrabajo;
class TCorridaImportacion;
class TDialogos;
class TPromedioCategoriasAlFinal;
class TZConnection;
struct TtsmTAG2;

// Roles of AudioArtistas.
enum TRolImportado : int {
    riInterprete = 1,
    riAutor = 2,
    riCompositor = 3,
    riDirector = 4,
    riSolista = 5,
};

struct TArtistaImportado
{
    QString nombre;
    int rol = riInterprete;
    bool separar = false;
    // Given to the artist when the import creates it.
    QString genero;
};

struct TArchivoImportado
{
    QString archivo;
    double duracion = 0;
    double intro = 0;
    double cue = 0;
    // The stored waveform; empty: none.
    QString onda = {};
};

struct TCancionImportada
{
    QString clave;
    QString titulo;
    // None: computed from the song's performers; a text (even empty) is stored as it is.
    std::optional<QString> interpreteAMostrar;
    // When computed: the performers' names sorted by name (a spreadsheet's row), else in the
    // order they are stored.
    bool interpretesPorNombre = false;
    QString album;
    QString disquera;
    QString idioma;
    QString info;
    QString bpm;
    QString tabKestro;
    // -1: the table's default.
    int ritmo = -1;
    // -1: the table's default.
    int estadoAnimo = -1;
    // -1: none.
    int year = -1;
    int tipoAudio = 0;
    double duracion = 0;
    // None: NULL.
    std::optional<double> intro = 0;
    std::optional<double> cue = 0;
    // False: the song has no entry date (NULL); true: today.
    bool fechaEntrada = true;
    // In the order they are stored (Orden runs over all of them).
    QList<TArtistaImportado> artistas;
    QStringList categorias;
    // Categories given by ID, linked besides those given by name.
    QList<int> idCategorias = {};
    QStringList codigosSonoros;
    QList<TArchivoImportado> archivos;
    // Date of the category links; invalid: today.
    QDate fechaCategorias;
};

// The song's texts that cannot be stored whole (characters the tables cannot keep, longer than
// their column), one Spanish sentence each, a text with such characters once. The song is stored
// all the same, with the rest of its data: each such character becomes "?" (TextoGuardable) and
// the title is cut to its column, as every name.
QStringList ValoresQueNoCabenEnteros(const TCancionImportada& cancion);

// Letters a to z upper-cased, the rest as it is.
QString MayusculasAZ(const QString& texto);
// The file name a song stores for a copy made in a folder the user typed: in a share
// ("\\HOST\share\..."), the folder as typed and the copy's name, so that every computer finds
// it; else the copy's local path.
QString ArchivoDeCopiaGuardado(const QString& carpetaEscrita, const QString& copia);
// Pieces of a text cut at any of the separators, trimmed; empty pieces are dropped.
QStringList SepararTextoPorSeparadores(const QString& texto, const QStringList& separadores);

class TImportacionCanciones
{
    friend class TCorridaImportacion;

public:
    TImportacionCanciones(TZConnection* coneccion, const TContextoTrabajo& contexto);

    TZConnection* Coneccion() const { return m_coneccion; }
    const TContextoTrabajo& Contexto() const { return m_contexto; }

    // The running order of the artist rows written; each song starts again at 1.
    int SiguienteOrden() { return m_orden++; }
    void ReiniciarOrden() { m_orden = 1; }

    // The ID of the row of `tabla` whose `campo` is the trimmed name cut to `largo`, created when
    // missing (`campoExtra` = `valorExtra` when both are given). An empty name gives 0 and
    // creates nothing. The answer is kept for the same table, column and text.
    int BuscarOCrearRegistro(const QString& nombre, const QString& campo, const QString& tabla,
                             int largo, const QString& valorExtra = {},
                             const QString& campoExtra = {});
    int IDDeArtista(const QString& nombre, const QString& genero = {});
    // An empty name is "Sin categoría"; the name is upper-cased (a to z) and trimmed.
    int IDDeCategoria(const QString& nombre, int tiempoSeparacion = 0);
    int IDDeCodigoSonoro(const QString& nombre);

    // The ID of the song with that key, 0 when there is none.
    int IDDeClave(const QString& clave);
    // Removes the song with all its rows (artists, categories, sound codes, files, packages).
    void BorrarCancion(int id);
    // Writes the song; with `reemplazar`, a song with the same key is removed first, otherwise an
    // existing key raises. A key or file path that cannot be stored whole, or a time that is not a
    // number, raises before anything is written. Returns the new ID. On failure nothing of the
    // song stays (artists, categories and sound codes created for it do).
    int GuardarCancion(const TCancionImportada& cancion, bool reemplazar);

    // Adds an audio file to a song when that path is not listed for it yet; false when it was.
    // Every file a song gets is stored under its Windows name (RutaParaGuardar): one that lies in
    // a share, under the share's name, which every computer finds.
    bool AgregarArchivo(int idAudio, const TArchivoImportado& archivo);

    // A song from a tag file: a new key becomes a song with the tag's data, artists and
    // category; an existing key only gets the audio file when it is a file and is not listed yet,
    // and the line "key: file" is noted in ClavesConVariosArchivos(). Returns the song's ID.
    int ImportarTag(const TtsmTAG2& tag, const QString& archivoAudio);
    const QStringList& ClavesConVariosArchivos() const { return m_clavesVariosArchivos; }

    // What the songs written since the last call stored not whole (ValoresQueNoCabenEnteros),
    // taken: the next call starts anew.
    QStringList TomarAvisos();
    // Those sentences added to the context's errors, each after `donde` ("Clave K: "): every
    // import lists them in its result with the item they belong to.
    void AnotarAvisos(const QString& donde);

    // Every song's duration becomes the longest of its files (only those songs given, when any).
    void ActualizarDuraciones(const QList<int>& canciones);
    // Songs without a shown performer get it from their performers.
    void CompletarInterpretesAMostrar();

private:
    // `anteriorConocida`: the ID of the song with the key when the caller just looked it up (0:
    // none), -1 to look it up.
    int GuardarCancion(const TCancionImportada& cancion, bool reemplazar, int anteriorConocida);
    void EscribirCancion(int id, const TCancionImportada& cancion);
    void InsertarArchivo(const QString& idAudio, const TArchivoImportado& archivo);
    // The key of a name in m_ids: names compare as their exact text, the server's answer for a
    // text is the one kept.
    static QString ClaveDeNombre(const QString& tabla, const QString& campo, const QString& nombre);

    TZConnection* m_coneccion;
    const TContextoTrabajo& m_contexto;
    int m_orden = 1;
    QStringList m_clavesVariosArchivos;
    QStringList m_avisos;
    // IDs of the names found or created during the run, by ClaveDeNombre. Rows named here are
    // never removed by the import (a failed song removes only its own rows).
    QHash<QString, int> m_ids;
    // The run under way, when there is one.
    TCorridaImportacion* m_corrida = nullptr;
};

// One import run over many songs. While it lasts, the server's per-row work that only the run's
// end needs is held back: a category link written or removed does not recompute its category's
// average duration (each such statement averaged every song of the category, so a large import
// grew with the square of its songs), and a new song's shown performer is not computed song by
// song. Terminar computes both once for what the run touched; leaving by an exception does the
// same quietly. Inside another run of the same import it does nothing: the outer run finishes.
class TCorridaImportacion
{
public:
    explicit TCorridaImportacion(TImportacionCanciones& importacion);
    ~TCorridaImportacion();
    TCorridaImportacion(const TCorridaImportacion&) = delete;
    TCorridaImportacion& operator=(const TCorridaImportacion&) = delete;
    void Terminar();

private:
    friend class TImportacionCanciones;
    void AgregarCategoria(int idCategoria);
    void AgregarInterpreteAMostrar(int idAudio, bool porNombre);

    TImportacionCanciones& m_importacion;
    bool m_propia = false;
    std::unique_ptr<TPromedioCategoriasAlFinal> m_promedios;
    // Songs written without a shown performer: the performers in their order, or by name.
    QList<int> m_interpretes;
    QList<int> m_interpretesPorNombre;
};

// ---- Spreadsheets

// Seconds of a duration text (milliseconds dropped): digits are seconds; an empty text 0; else
// a time of day ("3:45" is 3 hours 45 minutes) or a date with a time of day; failing both, a text
// of 4, 5, 7 or 8 characters is read as a time of day completed from the left ("5:30" as
// "00:05:30", "30:00" as "00:30:00", "1:02:03" as "01:02:03") and raises Exception when even that
// is no time; a text of another length gives 0.
int SegundosDeTexto(const QString& texto);
// Seconds of a duration cell (THojaExcel::Valor): a date-time gives its time of day, a number
// its whole seconds, a text SegundosDeTexto. Raises Exception for a negative number or a text
// that is no time.
int SegundosDeCelda(const QVariant& celda);

struct THojaExcel;

// The sheet's column chosen for each field (-1: none) and the page's options.
struct TOpcionesImportacionExcel
{
    int clave = -1, interprete1 = -1, interprete2 = -1, autor = -1, compositor = -1, director = -1,
        solista = -1, titulo = -1, archivo = -1, categoria = -1, ritmo = -1, genero = -1,
        idioma = -1, codigoSonoro = -1, year = -1, duracion = -1, intro = -1;
    // The mood (EstadoAnimo): a whole number 1 to 5; any other value keeps the table's default
    // and is listed with its row.
    int animo = -1;
    bool sepInterprete1 = false, sepInterprete2 = false, sepDirector = false, sepAutor = false,
         sepCompositor = false, sepSolista = false;
    QString tabKestro;
    int tipoAudio = 0;
    // With a folder, each row's file is copied there under its own name (an existing copy is
    // replaced) and the song takes the copy.
    QString copiarA;
};

// One field of the workbook page, the one place that names it: the list of the sheet's columns
// it is chosen from (object name), its caption, the option that takes the column chosen, whether
// a run needs it and, for artists, the "Sep" box (object name, option, ticked at first) that
// makes them count in the artist separation.
struct TColumnaExcel
{
    QString lista;
    QString etiqueta;
    int TOpcionesImportacionExcel::*columna;
    bool requerida = false;
    QString casilla = {};
    bool TOpcionesImportacionExcel::*separar = nullptr;
    bool marcada = false;
};
// The fields in the order the page shows them.
const QList<TColumnaExcel>& ColumnasExcel();
// The sheet's column names as the page's lists offer them: sorted without regard to case.
QStringList EncabezadosOfrecidos(const THojaExcel& hoja);
// The column a field takes by itself among those offered: the last one whose name, without
// accents and spaces (an "ñ" stays), is the list's name after "cb", ignoring case
// ("Intérprete 2" for cbInterprete2; "Año" is not cbAno); empty when none.
QString EncabezadoDeColumna(const TColumnaExcel& columna, const QStringList& encabezados);
// The options' columns and separation flags from what the page's lists show (by list name: the
// sheet's column chosen; empty or missing: none) and its boxes (by name); the rest is left as
// it is.
void AsignarColumnasExcel(TOpcionesImportacionExcel& opciones, const THojaExcel& hoja,
                          const QHash<QString, QString>& columnas,
                          const QHash<QString, bool>& separar);

// Every row of the sheet becomes a song. A row that cannot be imported (existing key, bad
// rhythm, failed statement) adds an error naming the file and the row to the context and the
// import goes on; so does a value stored not whole (ValoresQueNoCabenEnteros) or a mood left at
// its default. Returns the number of songs written.
int ImportarHojaExcel(TImportacionCanciones& importacion, const QString& archivo,
                      const THojaExcel& hoja, const TOpcionesImportacionExcel& opciones);

// The caption of the errors an import gathers, shown together at its end.
extern const QString kEncabezadoErroresImportacion;
