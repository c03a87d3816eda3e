#pragma once

// Song imports from the playout product: its own catalogue database (read only, with the audio
// files of its share) and folders of its tag files (".tz2"). Both write through
// TImportacionCanciones, so each song is written whole or not at all; a run takes one work
// context (progress, cancel, gathered errors) and the dialogs for its questions and messages.

#include <QString>
#include <QStringList>

#include <memory>

class TContextoTrabajo;
class TDialogos;
class TImportacionCanciones;
class TTSMZQuery;
class TZConnection;

// What one import run did.
struct TResultadoImportacion
{
    // Songs written.
    int canciones = 0;
    // Keys left as they were: existing keys not replaced, or tag files of a key that existed.
    int omitidas = 0;
    // The run stopped before its end (the user's cancel).
    bool cancelada = false;
    // The errors gathered during the run ("Clave K: ..." or "<archivo>: ..."), as shown.
    QStringList errores;
    // Tag-file folders: "key: file" for each file added to a key that existed.
    QStringList clavesConVariosArchivos;
    // The playout catalogue: "Clave K: file" for each file of a replaced song that is still on
    // this computer, outside the playout share, and that no song names any more.
    QStringList copiasSinUso;
    // Audio files by name: what "Clave inicial" becomes for the next run.
    QString claveInicial;
};

// The category choice of the playout import that links no category.
inline constexpr int kSinCategoria = -1;

class TImportacionKestro
{
public:
    // Connects for reading to the playout database on `host` with the program's account;
    // raises EDatabaseError "No fué posible conectarse a " + host when it cannot.
    TImportacionKestro(TZConnection* coneccion, const QString& host,
                       const QString& baseDatos = QStringLiteral("kestro"));
    ~TImportacionKestro();

    const QString& Host() const { return m_host; }
    const QString& BaseDatos() const { return m_baseDatos; }
    // The read-only connection to the playout database.
    TZConnection* ConexionKestro() const { return m_kestro.get(); }

    // The playout catalogue, one row per key (Clave, Interprete, Titulo, Categoria, duracion,
    // Intro, Cue, Autor, Album, disquera, Year, Archivo, Versiones = its number of files), only
    // audio items (no text), ordered by Clave.
    QString SQLCatalogo() const;
    // That catalogue read on the playout connection, as a query named `nombre`.
    std::unique_ptr<TTSMZQuery> AbrirCatalogo(const QString& nombre) const;
    // The categories to import into, on this program's database: ID and descripcion of each, and
    // kSinCategoria with "Sin categoría", ordered by descripcion.
    static QString SQLCategorias();
    // The local folder of the computer's share "AUDIO" (ends with "/").
    QString CarpetaOrigen() const;

    // The refusals of a run: no category chosen (0), no key selected, a "Copiar a" folder that
    // does not exist.
    static bool Validar(int categoria, const QStringList& claves, const QString& copiarA,
                        QStringList& razones);

    // Imports the keys in their order into the category (kSinCategoria: none). A key that exists
    // in this program is replaced with all its rows after the question "La clave ... ya existe en
    // ZEL..." (Yes, No, Cancel, Yes to all, No to all); Cancel stops the run with "Inportación
    // cancelada.". The key's files are taken by their file name from the share's folder; with
    // `copiarA` each is copied there under its name without time stamp (never over an existing
    // file; a file of that name, or "name (n)", with the same bytes is taken again instead) with
    // its tag file beside it, otherwise the song points at the share. A file that is missing or
    // cannot be copied, or a key that cannot be written, adds "Clave K: ..." to the context's
    // errors and the run goes on; the errors are shown together at the end, then the files of
    // replaced songs that no song names any more (copiasSinUso), without deleting them. A run
    // that Validar refuses shows the refusals and imports nothing.
    TResultadoImportacion Importar(const TContextoTrabajo& contexto, TDialogos& dialogos,
                                   const QStringList& claves, int categoria,
                                   const QString& copiarA = {});

private:
    // Writes one key with its files; raises when the key cannot be written (its copies are
    // removed then) and EAbort when the user cancelled a copy. `copiarA` is the local folder of
    // the copies, `copiarAEscrito` that folder as the user typed it. Returns the lines of
    // TResultadoImportacion::copiasSinUso for the song it replaced.
    QStringList ImportarClave(TImportacionCanciones& importacion, const QString& clave,
                              bool reemplazar, int categoria, const QString& copiarA,
                              const QString& copiarAEscrito);

    TZConnection* m_coneccion;
    QString m_host;
    QString m_baseDatos;
    std::unique_ptr<TZConnection> m_kestro;
    bool m_conTexto = false;
};

class TImportacionTz2
{
public:
    explicit TImportacionTz2(TZConnection* coneccion);

    // The ".tz2" files of the folder (not of its sub-folders), ordered by name; the folder as
    // typed, found as Windows finds it (through the share table, in any letter case).
    static QStringList ArchivosTz2(const QString& carpeta);

    // Imports every tag file of the folder (TImportacionCanciones::ImportarTag with the audio
    // file of its "ARCHIVO" in the same folder). A file that cannot be read or has no key adds
    // "<archivo>: <motivo>" to the context's errors and the run goes on. Then the run's songs
    // take the duration of their longest file, the errors are shown together, the keys that got
    // one more file are listed, and the end is announced. Without a folder, or with a folder
    // without tag files, it says so and imports nothing.
    TResultadoImportacion Importar(const TContextoTrabajo& contexto, TDialogos& dialogos,
                                   const QString& carpeta);

private:
    TZConnection* m_coneccion;
};
