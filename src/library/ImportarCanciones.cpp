/*
 * Stores imported songs in the catalogue database and reads spreadsheet rows into them.
 * GuardarCancion checks a TCancionImportada and creates the names it uses, cached per importer in
 * `m_ids`. It then removes or refuses the song already under the key, inserts the Audio row and
 * has EscribirCancion add the link rows, undoing both on failure; ImportarTag maps a tag record
 * onto this path. While a TCorridaImportacion lives it is registered in the importer, which hands
 * it shown performers and touched categories to write in batches at Terminar. ImportarHojaExcel
 * turns each row into a song through CancionDeRenglon and stores it, noting each row's errors and
 * warnings in the work context.
 */
#include "ImportarCanciones.h"

#include "AsignarAudios.h"
#include "EstructuraBDZelComun.h"
#include "KestroUtils.h"
#include "LibroExcel.h"
#include "TsmDBUtils.h"
#include "TsmNetshare.h"
#include "TsmStrings.h"
#include "ZELUtils.h"
#include "tsmContextoTrabajo.h"
#include "tsmDialogos.h"
#include "tsmEscrituraSegura.h"
#include "tsmExcepciones.h"
#include "tsmUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

QString N(qint64 n)
{
    return QString::number(n);
}

QString D(double d)
{
    // Fifteen significant digits in 'g' form: 183.456 stays "183.456", while very small or very
    // large values come out with an exponent, such as "1e-05".
    return QString::number(d, 'g', 15);
}

// Fills the shown performer of the songs `ids` (IDs joined by commas) that have none: the stored
// function's (the performers in their order), or the performers' names sorted by name.
QString SQLInterpretesAMostrar(const QString& ids, bool porNombre)
{
    // The statement sets every song listed in `ids`, whatever it held; callers list only songs
    // written without a shown performer.
    if (!porNombre)
        return QStringLiteral("UPDATE Audio SET InterpreteAMostrar = "
                              "F_INTERPRETE_A_MOSTRAR_DE_AUDIO(ID) WHERE ID IN (") +
               ids + u')';
    // By name, only rows of role 1 count, each name once: performers "Zeta", "Ana" and "Ana" give
    // "Ana / Zeta". A song with no such rows gets NULL.
    return QStringLiteral("UPDATE Audio a SET a.InterpreteAMostrar = (SELECT GROUP_CONCAT(DISTINCT "
                          "i.Nombre ORDER BY i.Nombre SEPARATOR \" / \") FROM AudioArtistas ai "
                          "INNER JOIN Artistas i ON i.ID = ai.ID_Artista WHERE ai.ID_Audio = a.ID "
                          "AND ai.ID_RolArtista = 1) WHERE a.ID IN (") +
           ids + u')';
}

int EnteroOCero(const QString& texto)
{
    // " 7 " gives 7; empty or non-numeric text gives 0.
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// Rows of a song, children first so the song row goes last.
const QStringList& TablasDeCancion()
{
    // BorrarCancion deletes these rows before the Audio row; GuardarCancion's clean-up runs the
    // same deletes, each on its own.
    static const QStringList t{
        QStringLiteral("AudioArtistas"),       QStringLiteral("AudioCategorias"),
        QStringLiteral("AudioCodigosSonoros"), QStringLiteral("AudioArchivos"),
        QStringLiteral("PaquetesAudio"),       QStringLiteral("ProgramacionesPorAudio")};
    return t;
}

constexpr int kLargoNombreCodigoSonoro = 50;

// A file path the song would point at: longer than its column or with characters the server
// cannot keep, it would name a file that does not exist.
void RevisarRutaDeArchivo(const QString& archivo)
{
    if (!CaracteresNoGuardables(archivo).isEmpty())
        throw Exception(QStringLiteral("La ruta del archivo \"%1\" tiene caracteres que la base de "
                                       "datos no puede guardar.")
                            .arg(archivo));
    if (const QString razon = RazonRutaDeAudioLarga(archivo); !razon.isEmpty())
        throw Exception(razon);
}

// A key with characters the tables cannot keep would be stored as another key.
void RevisarClaveGuardable(const QString& clave)
{
    if (!CaracteresNoGuardables(clave).isEmpty())
        throw Exception(
            QStringLiteral("La clave %1 tiene caracteres que la base de datos no puede guardar.")
                .arg(clave));
}

// A time of the song or of a file: NaN or infinity cannot be stored.
void RevisarNumero(const QString& campo, double valor)
{
    if (!std::isfinite(valor))
        throw Exception(QStringLiteral("El campo %1 no tiene un número válido (\"%2\").")
                            .arg(campo, QString::number(valor)));
}

void RevisarTiempos(const TCancionImportada& c)
{
    RevisarNumero(QStringLiteral("Duracion"), c.duracion);
    // An intro or cue the song leaves out is checked as 0, so it passes.
    RevisarNumero(QStringLiteral("Intro"), c.intro.value_or(0));
    RevisarNumero(QStringLiteral("Cue"), c.cue.value_or(0));
    for (const TArchivoImportado& a : c.archivos) {
        RevisarNumero(QStringLiteral("Duracion"), a.duracion);
        RevisarNumero(QStringLiteral("Intro"), a.intro);
        RevisarNumero(QStringLiteral("Cue"), a.cue);
    }
}

} // namespace

QStringList ValoresQueNoCabenEnteros(const TCancionImportada& c)
{
    QStringList r;
    // A text stored in several places (the shown performer and its artist) is said once.
    QStringList vistos;
    // A `largo` of 0 or less means no length limit. The length is measured after TextoGuardable,
    // on the text as GuardarCancion stores it.
    const auto revisar = [&r, &vistos](const QString& que, const QString& valor, int largo) {
        const QString v = valor.trimmed();
        if (v.isEmpty())
            return;
        const QString fuera = CaracteresNoGuardables(v);
        const bool largoDeMas = largo > 0 && TextoGuardable(v).size() > largo;
        // A value that passes is not remembered. A value that fails is reported once, under the
        // label of the first place it appears, even if it also fails elsewhere; a value that is
        // both unstorable and too long gives two lines.
        if ((fuera.isEmpty() && !largoDeMas) || vistos.contains(v))
            return;
        vistos << v;
        if (!fuera.isEmpty())
            r << QStringLiteral("%1 \"%2\" tiene caracteres que la base de datos no puede "
                                "guardar (%3): se guardan como \"?\".")
                     .arg(que, v, fuera);
        if (largoDeMas)
            r << QStringLiteral("%1 \"%2\" tiene más de %3 caracteres: se guarda cortado.")
                     .arg(que, v)
                     .arg(largo);
    };
    revisar(QStringLiteral("El título"), c.titulo, kLargoTitulo);
    revisar(QStringLiteral("El intérprete a mostrar"), c.interpreteAMostrar.value_or(QString()),
            kLargoArtista);
    revisar(QStringLiteral("El álbum"), c.album, 100);
    revisar(QStringLiteral("La disquera"), c.disquera, 100);
    revisar(QStringLiteral("El idioma"), c.idioma, 50);
    // BPM is kept as text of at most 3 characters, so "1200" is stored as "120".
    revisar(QStringLiteral("El BPM"), c.bpm, 3);
    revisar(QStringLiteral("La pestaña de Kestro"), c.tabKestro, 20);
    for (const TArtistaImportado& a : c.artistas)
        revisar(QStringLiteral("El artista"), a.nombre, kLargoArtista);
    for (const QString& n : c.categorias)
        revisar(QStringLiteral("La categoría"), n, kLargoDescripcionCategoria);
    for (const QString& n : c.codigosSonoros)
        revisar(QStringLiteral("El código sonoro"), n, kLargoNombreCodigoSonoro);
    return r;
}

QString ArchivoDeCopiaGuardado(const QString& carpetaEscrita, const QString& copia)
{
    // Outside a share, the copy's own path is stored. In a share, the folder is kept as typed: a
    // backslash is added when it has no final slash, then the copy's file name.
    if (!EsRutaUNC(carpetaEscrita))
        return copia;
    QString enRecurso = carpetaEscrita.trimmed();
    if (!enRecurso.endsWith(u'\\') && !enRecurso.endsWith(u'/'))
        enRecurso += u'\\';
    return enRecurso + QFileInfo(copia).fileName();
}

QString MayusculasAZ(const QString& texto)
{
    // Only ASCII a to z change: "canción" gives "CANCIóN", and other letters keep their case.
    QString r = texto;
    for (QChar& c : r)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    return r;
}

// Splits at every occurrence of each separator in turn: "A, B/C" with {",", "/"} gives {"A", "B",
// "C"}. Pieces are trimmed and empty ones dropped, so "A,,B" gives {"A", "B"}.
QStringList SepararTextoPorSeparadores(const QString& texto, const QStringList& separadores)
{
    QStringList piezas{texto};
    for (const QString& s : separadores) {
        if (s.isEmpty())
            continue;
        QStringList nuevas;
        for (const QString& p : piezas)
            nuevas += p.split(s);
        piezas = nuevas;
    }
    QStringList r;
    for (const QString& p : piezas)
        if (!p.trimmed().isEmpty())
            r << p.trimmed();
    return r;
}

TImportacionCanciones::TImportacionCanciones(TZConnection* coneccion,
                                             const TContextoTrabajo& contexto)
    : m_coneccion(coneccion)
    , m_contexto(contexto)
{}

QString TImportacionCanciones::ClaveDeNombre(const QString& tabla, const QString& campo,
                                             const QString& nombre)
{
    // Table and column are lowered but the name keeps its case, so "Rock" and "ROCK" are cached
    // separately. The control character between the parts keeps them from running together.
    return tabla.toLower() + u'\x1f' + campo.toLower() + u'\x1f' + nombre;
}

int TImportacionCanciones::BuscarOCrearRegistro(const QString& nombre, const QString& campo,
                                                const QString& tabla, int largo,
                                                const QString& valorExtra,
                                                const QString& campoExtra)
{
    // Cut to the column's length after TextoGuardable, then trimmed again, since the cut may end
    // in a blank. An empty name gives 0 without touching the database.
    const QString limpio = TextoGuardable(nombre.trimmed()).left(largo).trimmed();
    if (limpio.isEmpty())
        return 0;
    // Table and column go into the SQL text as they are, so they pass ValidarIdentificadorSQL
    // first.
    const QString t = ValidarIdentificadorSQL(tabla);
    const QString c = ValidarIdentificadorSQL(campo);
    const QString clave = ClaveDeNombre(t, c, limpio);
    if (const auto it = m_ids.constFind(clave); it != m_ids.cend())
        return *it;
    // Among duplicates the lowest ID is taken, so repeated calls agree; the result is 0 when none
    // exists.
    int id = ObtenerEnteroSQL(m_coneccion,
                              QStringLiteral("SELECT ID FROM ") + t + QStringLiteral(" WHERE ") +
                                  c + QStringLiteral(" = ") + TextoSQL(limpio) +
                                  QStringLiteral(" ORDER BY ID LIMIT 1"),
                              {}, 0);
    if (id <= 0) {
        QString columnas = c;
        QString valores = TextoSQL(limpio);
        // The extra column is written only when both it and its value are given: an artist without
        // a genre gets only its name.
        if (!campoExtra.isEmpty() && !valorExtra.isEmpty()) {
            columnas += u',' + ValidarIdentificadorSQL(campoExtra);
            valores += u',' + TextoSQL(valorExtra);
        }
        // EjecutarSQL's result is taken as the new row's ID.
        id = int(EjecutarSQL(m_coneccion, QStringLiteral("INSERT INTO ") + t + u'(' + columnas +
                                              QStringLiteral(") VALUES(") + valores + u')'));
    }
    // An ID of 0 or less is not cached, so the next call asks the database again.
    if (id > 0)
        m_ids.insert(clave, id);
    return id;
}

int TImportacionCanciones::IDDeArtista(const QString& nombre, const QString& genero)
{
    return BuscarOCrearRegistro(nombre, QStringLiteral("Nombre"), QStringLiteral("Artistas"),
                                kLargoArtista, genero, QStringLiteral("Genero"));
}

int TImportacionCanciones::IDDeCategoria(const QString& nombre, int tiempoSeparacion)
{
    // Uppercased (ASCII only) before the lookup, so these categories are stored in capitals; an
    // empty name becomes "Sin categoría".
    QString n = TextoGuardable(MayusculasAZ(nombre).trimmed());
    if (n.isEmpty())
        n = QStringLiteral("Sin categoría");
    n = n.left(kLargoDescripcionCategoria).trimmed();
    // This is the same cache key BuscarOCrearRegistro builds for categorias/descripcion. A
    // category created here, with its separation time, is therefore what a later lookup by that
    // name returns.
    const QString clave =
        ClaveDeNombre(QStringLiteral("categorias"), QStringLiteral("descripcion"), n);
    if (const auto it = m_ids.constFind(clave); it != m_ids.cend())
        return *it;
    int id = ObtenerEnteroSQL(m_coneccion,
                              QStringLiteral("SELECT ID FROM Categorias WHERE Descripcion = ") +
                                  TextoSQL(n) + QStringLiteral(" ORDER BY ID LIMIT 1"),
                              {}, 0);
    if (id <= 0) {
        // A separation time above 0 also switches its use on: 90 stores 1 and SEC_TO_TIME(90),
        // that is 00:01:30. A time of 0 or less stores 0 and 00:00:00. prioridad is 1, and
        // Autobarajar and EsVestidura are 0.
        const int t = qMax(0, tiempoSeparacion);
        id = int(EjecutarSQL(
            m_coneccion,
            QStringLiteral(
                "INSERT INTO Categorias (descripcion, UsarTiempoSeparacionArtista, "
                "TiempoSeparacionArtista, prioridad, Autobarajar, EsVestidura) VALUES(") +
                TextoSQL(n) + u',' + (t > 0 ? u'1' : u'0') + QStringLiteral(", SEC_TO_TIME(") +
                N(t) + QStringLiteral("), 1, 0, 0)")));
    }
    if (id > 0)
        m_ids.insert(clave, id);
    return id;
}

int TImportacionCanciones::IDDeCodigoSonoro(const QString& nombre)
{
    return BuscarOCrearRegistro(nombre, QStringLiteral("Nombre"), QStringLiteral("CodigosSonoros"),
                                kLargoNombreCodigoSonoro);
}

int TImportacionCanciones::IDDeClave(const QString& clave)
{
    RevisarClaveGuardable(clave);
    // The lowest ID with the key, or 0 when there is none.
    return ObtenerEnteroSQL(m_coneccion,
                            QStringLiteral("SELECT ID FROM Audio WHERE Clave = ") +
                                TextoSQL(clave) + QStringLiteral(" ORDER BY ID LIMIT 1"),
                            {}, 0);
}

void TImportacionCanciones::BorrarCancion(int id)
{
    // Within a run, the song's categories are handed to it first, while their rows still exist, so
    // their averages are recomputed at Terminar.
    if (m_corrida)
        for (auto q = AbrirQry(m_coneccion,
                               QStringLiteral("SELECT DISTINCT ID_Categoria FROM AudioCategorias "
                                              "WHERE ID_Audio = ") +
                                   N(id));
             !q->Eof(); q->Next())
            m_corrida->AgregarCategoria(q->Fields(0).AsInteger());
    // Link rows go first, the Audio row last.
    for (const QString& t : TablasDeCancion())
        EjecutarSQL(m_coneccion, QStringLiteral("DELETE FROM ") + t +
                                     QStringLiteral(" WHERE ID_Audio = ") + N(id));
    EjecutarSQL(m_coneccion, QStringLiteral("DELETE FROM Audio WHERE ID = ") + N(id));
}

int TImportacionCanciones::GuardarCancion(const TCancionImportada& cancion, bool reemplazar)
{
    // -1 means the existing song with this key is looked up.
    return GuardarCancion(cancion, reemplazar, -1);
}

int TImportacionCanciones::GuardarCancion(const TCancionImportada& cancion, bool reemplazar,
                                          int anteriorConocida)
{
    // These checks run before anything is written, so a song they refuse creates no names either.
    const QString clave = cancion.clave.trimmed();
    if (clave.isEmpty())
        throw Exception(QStringLiteral("La canción no tiene clave."));
    if (clave.size() > kLargoClave)
        throw Exception(QStringLiteral("La clave %1 es más larga de %2 caracteres.")
                            .arg(clave)
                            .arg(kLargoClave));
    RevisarClaveGuardable(clave);
    RevisarTiempos(cancion);
    // Each file's path is checked in the form it will be stored.
    for (const TArchivoImportado& a : cancion.archivos)
        if (!a.archivo.isEmpty())
            RevisarRutaDeArchivo(RutaParaGuardar(a.archivo));
    // Names first: what they create stays even when the song cannot be written.
    for (const TArtistaImportado& a : cancion.artistas)
        IDDeArtista(a.nombre, a.genero);
    // Categories are created under their names as given, not uppercased as IDDeCategoria would do.
    for (const QString& c : cancion.categorias)
        BuscarOCrearRegistro(c, QStringLiteral("descripcion"), QStringLiteral("categorias"),
                             kLargoDescripcionCategoria);
    for (const QString& c : cancion.codigosSonoros)
        IDDeCodigoSonoro(c);

    // Every song with the key is removed, one per pass, until the lookup finds none: two rows
    // under one key take two passes. An `anteriorConocida` of 0 skips the first lookup, and a
    // positive one is removed without it.
    for (int anterior = anteriorConocida >= 0 ? anteriorConocida : IDDeClave(clave); anterior > 0;
         anterior = IDDeClave(clave)) {
        // Without replacing, an existing key throws before anything of the old song is touched.
        if (!reemplazar)
            throw Exception(QStringLiteral("La clave %1 ya existe.").arg(clave));
        BorrarCancion(anterior);
    }

    ReiniciarOrden();
    // lastused starts as NULL and edad as 0 for every song.
    QString columnas = QStringLiteral("Clave, Titulo, Album, Disquera, Idioma, Info, BPM, "
                                      "TabKestro, TipoAudio, Duracion, lastused, edad");
    // Texts as the tables keep them (Info is a blob and keeps anything).
    const auto texto = [](const QString& t, int largo) {
        return TextoSQL(TextoGuardable(t).left(largo));
    };
    // The key is not cut, since its length was checked; Info is not cut either. TipoAudio is
    // bounded to 0..65535.
    QString valores = TextoSQL(clave) + u',' + texto(cancion.titulo, kLargoTitulo) + u',' +
                      texto(cancion.album, 100) + u',' + texto(cancion.disquera, 100) + u',' +
                      texto(cancion.idioma, 50) + u',' + TextoSQL(cancion.info) + u',' +
                      texto(cancion.bpm, 3) + u',' + texto(cancion.tabKestro, 20) + u',' +
                      N(qBound(0, cancion.tipoAudio, 65535)) + u',' + D(cancion.duracion) +
                      QStringLiteral(", NULL, 0");
    // What the song leaves out keeps the column's default.
    if (cancion.ritmo >= 0) {
        // A rhythm above 255 is stored as 255; a negative one leaves the column out.
        columnas += QStringLiteral(", ritmo");
        valores += u',' + N(qMin(cancion.ritmo, 255));
    }
    // Intro and Cue are optional: only those present get a column.
    for (const auto& [columna, valor] : {std::pair{QStringLiteral("Intro"), cancion.intro},
                                         std::pair{QStringLiteral("Cue"), cancion.cue}})
        if (valor) {
            columnas += QStringLiteral(", ") + columna;
            valores += u',' + D(*valor);
        }
    if (cancion.fechaEntrada) {
        // The entry date is the database server's current date.
        columnas += QStringLiteral(", fecha_entrada");
        valores += QStringLiteral(", CURDATE()");
    }
    if (cancion.estadoAnimo >= 0) {
        columnas += QStringLiteral(", EstadoAnimo");
        valores += u',' + N(qMin(cancion.estadoAnimo, 255));
    }
    if (cancion.year >= 0) {
        // A year above 65535 is stored as 65535; a negative one leaves the column out.
        columnas += QStringLiteral(", Year");
        valores += u',' + N(qMin(cancion.year, 65535));
    }
    if (cancion.interpreteAMostrar) {
        // A shown performer that is given is written even when empty, as '' rather than NULL.
        // CompletarInterpretesAMostrar then leaves it alone, and EscribirCancion does not compute
        // one.
        columnas += QStringLiteral(", InterpreteAMostrar");
        valores += u',' + texto(cancion.interpreteAMostrar->trimmed(), kLargoArtista);
    }
    // The insert's result is the new song's ID, used by every link row.
    const int id = int(EjecutarSQL(m_coneccion, QStringLiteral("INSERT INTO Audio (") + columnas +
                                                    QStringLiteral(") VALUES(") + valores + u')'));
    // If any link fails, the Audio row and all its link rows are deleted one statement at a time,
    // each failure ignored, and the original error is rethrown.
    try {
        EscribirCancion(id, cancion);
    } catch (...) {
        // Each statement on its own: the one that failed may fail again.
        const QString s = N(id);
        QStringList limpieza{QStringLiteral("DELETE FROM Audio WHERE ID = ") + s};
        for (const QString& t : TablasDeCancion())
            limpieza << QStringLiteral("DELETE FROM ") + t + QStringLiteral(" WHERE ID_Audio = ") +
                            s;
        for (const QString& sql : limpieza)
            try {
                EjecutarSQL(m_coneccion, sql);
            } catch (...) {
            }
        throw;
    }
    // Warnings are kept only for a song that was stored; TomarAvisos or AnotarAvisos hands them
    // on.
    m_avisos << ValoresQueNoCabenEnteros(cancion);
    return id;
}

void TImportacionCanciones::EscribirCancion(int id, const TCancionImportada& cancion)
{
    // Each kind of link goes in one statement, counted instead of asking for its ID; a failure is
    // undone by GuardarCancion.
    const QString s = N(id);
    QList<int> vistos;
    QStringList filas;
    bool conInterprete = false;
    for (const TArtistaImportado& a : cancion.artistas) {
        // An artist whose name is empty after cleaning gets 0 and no row.
        const int artista = IDDeArtista(a.nombre, a.genero);
        if (artista <= 0)
            continue;
        // The same artist twice in one role is stored once.
        const int marca = artista * 8 + a.rol;
        // Artist and role are packed as artista * 8 + rol: artist 5 in role 2 gives 42, in role 3
        // gives 43. The pairs stay distinct for roles 0 to 7.
        if (vistos.contains(marca))
            continue;
        vistos << marca;
        conInterprete |= a.rol == riInterprete;
        // Performers are always used for separation; other roles only when the song asks. Orden
        // comes from SiguienteOrden, one value per row in list order.
        filas << u'(' + s + u',' + N(artista) + u',' + N(a.rol) + u',' +
                     (a.separar || a.rol == riInterprete ? u'1' : u'0') + u',' +
                     N(SiguienteOrden()) + u')';
    }
    if (!filas.isEmpty())
        EjecutarSQL(m_coneccion,
                    QStringLiteral("INSERT INTO AudioArtistas(ID_Audio, ID_Artista, "
                                   "ID_RolArtista, UsarParaSeparacion, Orden) VALUES") +
                        filas.join(u','),
                    {}, true);
    // Every category row gets the same date: the song's own, or today's in the work context.
    const QString fecha = FechaSQL(cancion.fechaCategorias.isValid() ? cancion.fechaCategorias
                                                                     : m_contexto.Ahora().date());
    QList<int> categorias;
    // IDs given directly come first, then the names. Duplicates and IDs of 0 or less are skipped,
    // so an ID given and a name that resolves to it make one row.
    QList<int> porID = cancion.idCategorias;
    for (const QString& c : cancion.categorias)
        porID << BuscarOCrearRegistro(c, QStringLiteral("descripcion"),
                                      QStringLiteral("categorias"), kLargoDescripcionCategoria);
    filas.clear();
    for (const int cat : porID) {
        if (cat <= 0 || categorias.contains(cat))
            continue;
        categorias << cat;
        filas << u'(' + s + u',' + N(cat) + u',' + fecha + u')';
        // Before the statement: its failure's clean-up removes links too.
        if (m_corrida)
            m_corrida->AgregarCategoria(cat);
    }
    if (!filas.isEmpty())
        EjecutarSQL(m_coneccion,
                    QStringLiteral("INSERT INTO AudioCategorias (ID_Audio, "
                                   "ID_Categoria, Fecha) VALUES") +
                        filas.join(u','),
                    {}, true);
    QList<int> codigos;
    filas.clear();
    for (const QString& c : cancion.codigosSonoros) {
        const int cod = IDDeCodigoSonoro(c);
        // Codes whose name is empty, and repeated codes, are skipped.
        if (cod <= 0 || codigos.contains(cod))
            continue;
        codigos << cod;
        filas << u'(' + s + u',' + N(cod) + u')';
    }
    if (!filas.isEmpty())
        EjecutarSQL(m_coneccion,
                    QStringLiteral("INSERT INTO AudioCodigosSonoros (ID_Audio, "
                                   "ID_CodigoSonoro) VALUES") +
                        filas.join(u','),
                    {}, true);
    // The song is new: its first file cannot be listed yet.
    bool primero = true;
    // Later files go through AgregarArchivo, which skips a path the song already has, so a file
    // listed twice is stored once.
    for (const TArchivoImportado& a : cancion.archivos) {
        if (a.archivo.isEmpty())
            continue;
        if (primero)
            InsertarArchivo(s, a);
        else
            AgregarArchivo(id, a);
        primero = false;
    }
    // A shown performer is computed only when a performer row was written and none was given. In a
    // run it waits for Terminar; otherwise it is written now.
    if (!conInterprete || cancion.interpreteAMostrar)
        return;
    if (m_corrida)
        m_corrida->AgregarInterpreteAMostrar(id, cancion.interpretesPorNombre);
    else
        EjecutarSQL(m_coneccion, SQLInterpretesAMostrar(s, cancion.interpretesPorNombre));
}

bool TImportacionCanciones::AgregarArchivo(int idAudio, const TArchivoImportado& archivo)
{
    // The path is compared in its stored form, as InsertarArchivo would write it.
    const QString guardado = RutaParaGuardar(archivo.archivo);
    // A bad path throws instead of returning false.
    if (!guardado.isEmpty())
        RevisarRutaDeArchivo(guardado);
    const QString s = N(idAudio);
    // Returns false for an empty path or one the song already has, and true when a row was added.
    if (guardado.isEmpty() ||
        ExisteFilaSQL(m_coneccion,
                      QStringLiteral("SELECT ID FROM AudioArchivos WHERE ID_Audio = ") + s +
                          QStringLiteral(" AND Archivo = ") + TextoSQL(guardado)))
        return false;
    InsertarArchivo(s, archivo);
    return true;
}

void TImportacionCanciones::InsertarArchivo(const QString& idAudio,
                                            const TArchivoImportado& importado)
{
    // A file in a share is stored under the share's Windows name, which every computer finds.
    TArchivoImportado archivo = importado;
    archivo.archivo = RutaParaGuardar(importado.archivo);
    RevisarRutaDeArchivo(archivo.archivo);
    RevisarNumero(QStringLiteral("Duracion"), archivo.duracion);
    RevisarNumero(QStringLiteral("Intro"), archivo.intro);
    RevisarNumero(QStringLiteral("Cue"), archivo.cue);
    // Without a waveform, the Wave column is left out and keeps its default.
    const bool conOnda = !archivo.onda.isEmpty();
    EjecutarSQL(
        m_coneccion,
        QStringLiteral("INSERT INTO AudioArchivos (ID_Audio, Archivo, Duracion, Cue, Intro") +
            (conOnda ? QStringLiteral(", Wave") : QString()) + QStringLiteral(") VALUES(") +
            idAudio + u',' + TextoSQL(archivo.archivo) + u',' + D(archivo.duracion) + u',' +
            D(archivo.cue) + u',' + D(archivo.intro) +
            (conOnda ? u',' + TextoSQL(archivo.onda) : QString()) + u')',
        {}, true);
}

int TImportacionCanciones::ImportarTag(const TtsmTAG2& tag, const QString& archivoAudio)
{
    // The tag file's own names for its times.
    RevisarNumero(QStringLiteral("DURACION"), tag.Duracion);
    RevisarNumero(QStringLiteral("INTRO"), tag.Intro);
    RevisarNumero(QStringLiteral("CUE"), tag.Cue);
    // The tag's times serve both as the song's and as its file's.
    TArchivoImportado archivo{archivoAudio, tag.Duracion, tag.Intro, tag.Cue};
    // A folder is no audio file (an empty file name joined to its folder names the folder).
    const bool existe = !archivoAudio.isEmpty() && QFileInfo(archivoAudio).isFile();
    // An existing key gets only this file, and only when the file exists and is new to the song.
    // Nothing else of the song changes, and the pairing is remembered in `m_clavesVariosArchivos`.
    if (const int id = IDDeClave(tag.Clave.trimmed()); id > 0) {
        if (existe && AgregarArchivo(id, archivo))
            m_clavesVariosArchivos << tag.Clave.trimmed() + QStringLiteral(": ") + archivoAudio;
        return id;
    }
    TCancionImportada c;
    c.clave = tag.Clave;
    // The tag's performer as it is, also when it has none; the song has no entry date.
    c.interpreteAMostrar = tag.Interprete;
    c.fechaEntrada = false;
    c.titulo = tag.Titulo;
    c.disquera = tag.Disquera;
    // Non-numeric rhythm or mood text becomes 0, which GuardarCancion writes, since only negative
    // values are left out.
    c.ritmo = EnteroOCero(tag.Ritmo);
    c.estadoAnimo = EnteroOCero(tag.Animo);
    c.album = tag.Album;
    c.year = tag.Year;
    c.bpm = tag.BPM;
    c.info = tag.Info;
    c.tabKestro = tag.TabKestro;
    c.tipoAudio = tag.TipoAudio;
    c.duracion = tag.Duracion;
    c.intro = tag.Intro;
    c.cue = tag.Cue;
    // Empty names here make no artist, as IDDeArtista returns 0 for them; with an empty performer,
    // no shown performer is computed.
    c.artistas = {{tag.Interprete, riInterprete, false, {}},
                  {tag.Director, riDirector, false, {}},
                  {tag.Autor, riAutor, false, {}}};
    if (!tag.Categoria.trimmed().isEmpty()) {
        // Created first, with separation time 0, so GuardarCancion's lookup by the same uppercase
        // name finds this row in the cache.
        IDDeCategoria(tag.Categoria, 0);
        c.categorias << MayusculasAZ(tag.Categoria).trimmed();
    }
    // A file that does not exist, or a folder, leaves the song without files.
    if (existe)
        c.archivos << archivo;
    // The key was just looked up.
    return GuardarCancion(c, false, 0);
}

QStringList TImportacionCanciones::TomarAvisos()
{
    // Hands the warnings over and leaves the list empty, so each is reported once.
    return std::exchange(m_avisos, {});
}

void TImportacionCanciones::AnotarAvisos(const QString& donde)
{
    for (const QString& aviso : TomarAvisos())
        m_contexto.AnotarError(donde + aviso);
}

void TImportacionCanciones::ActualizarDuraciones(const QList<int>& canciones)
{
    // An empty list updates every song. Each song takes its longest file: files of 180 and 200
    // seconds give 200. Songs without files are not touched, because of the inner join.
    QString donde;
    if (!canciones.isEmpty()) {
        QStringList ids;
        for (int id : canciones)
            ids << N(id);
        donde = QStringLiteral(" WHERE a.ID IN (") + ids.join(u',') + u')';
    }
    EjecutarSQL(m_coneccion, QStringLiteral("UPDATE audio a INNER JOIN (SELECT aa.ID_Audio, "
                                            "MAX(aa.Duracion) AS MaxDuracion FROM AudioArchivos aa "
                                            "GROUP BY aa.ID_Audio) aa ON a.ID = aa.ID_Audio SET "
                                            "a.Duracion = aa.MaxDuracion") +
                                 donde);
}

void TImportacionCanciones::CompletarInterpretesAMostrar()
{
    // Covers every song in the table whose shown performer is NULL, not only this run's; an empty
    // one is left as it is.
    EjecutarSQL(m_coneccion, QStringLiteral("UPDATE audio a SET a.InterpreteAMostrar = "
                                            "F_INTERPRETE_A_MOSTRAR_DE_AUDIO(a.ID) WHERE "
                                            "a.InterpreteAMostrar IS null"));
}

TCorridaImportacion::TCorridaImportacion(TImportacionCanciones& importacion)
    : m_importacion(importacion)
    , m_propia(!importacion.m_corrida)
{
    // A run started while another is registered does not own the importer. It leaves everything to
    // the outer run and does nothing at Terminar or on destruction.
    if (!m_propia)
        return;
    // m_promedios exists only for a run that owns the importer. AgregarCategoria is reached only
    // through the registered run, so m_promedios is set whenever it is used there.
    m_promedios = std::make_unique<TPromedioCategoriasAlFinal>(importacion.Coneccion());
    importacion.m_corrida = this;
}

TCorridaImportacion::~TCorridaImportacion()
{
    if (!m_propia)
        return;
    // A destructor must not throw, so a std::exception from Terminar is dropped here.
    try {
        Terminar();
    } catch (const std::exception&) {
        // A lost session: the next run completes the shown performers, the next change of each
        // category its average.
    }
}

void TCorridaImportacion::AgregarCategoria(int idCategoria)
{
    m_promedios->Agregar(idCategoria);
}

// Songs go to one of two lists by how their shown performer is made, so Terminar can use one
// statement form per list.
void TCorridaImportacion::AgregarInterpreteAMostrar(int idAudio, bool porNombre)
{
    (porNombre ? m_interpretesPorNombre : m_interpretes) << idAudio;
}

void TCorridaImportacion::Terminar()
{
    if (!m_propia)
        return;
    // Unregistered before any statement runs. A failure midway then leaves no run in the importer,
    // and a later Terminar or the destructor does nothing.
    m_propia = false;
    m_importacion.m_corrida = nullptr;
    // At most 1000 IDs per statement: 2500 songs give statements of 1000, 1000 and 500.
    constexpr qsizetype kPorSentencia = 1000;
    for (const bool porNombre : {false, true}) {
        const QList<int>& canciones = porNombre ? m_interpretesPorNombre : m_interpretes;
        for (qsizetype i = 0; i < canciones.size(); i += kPorSentencia) {
            QStringList ids;
            for (const int id : canciones.mid(i, kPorSentencia))
                ids << N(id);
            EjecutarSQL(m_importacion.Coneccion(),
                        SQLInterpretesAMostrar(ids.join(u','), porNombre));
        }
    }
    // Category averages are written last, after both lists.
    m_promedios->Terminar();
}

// ---- Spreadsheets

namespace {

// A time of day as the program's formats write it: hours, and optionally ":" minutes, ":"
// seconds and a decimal separator with milliseconds, then an optional AM or PM mark; hours 0 to
// 23, minutes and seconds 0 to 59.
bool HoraDelDia(const QString& texto, QTime& hora)
{
    const TFormatSettings& f = FormatSettings();
    const QString t = texto.trimmed();
    // Up to 9 digits per part, so toInt cannot overflow; whatever follows the numbers is taken as
    // the AM/PM mark.
    static const QRegularExpression patron(QStringLiteral(
        "^([0-9]{1,9})(?::([0-9]{1,9})(?::([0-9]{1,9})(?:[.,]([0-9]{1,9}))?)?)?\\s*(.*)$"));
    const QRegularExpressionMatch m = patron.match(t);
    if (!m.hasMatch())
        return false;
    int h = m.captured(1).toInt();
    const int minutos = m.captured(2).isEmpty() ? 0 : m.captured(2).toInt();
    const int segundos = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    // A fraction becomes milliseconds from its first three digits: ".5" gives 500, ".2345" gives
    // 234.
    const int ms =
        m.captured(4).isEmpty() ? 0 : m.captured(4).left(3).leftJustified(3, u'0').toInt();
    const QString marca = m.captured(5).trimmed();
    if (!marca.isEmpty()) {
        const auto es = [&marca](const QString& propia, const char* comun) {
            return (!propia.isEmpty() && marca.compare(propia, Qt::CaseInsensitive) == 0) ||
                   marca.compare(QLatin1String(comun), Qt::CaseInsensitive) == 0;
        };
        // The locale's own AM/PM texts are accepted besides plain "AM" and "PM"; any other mark
        // fails.
        const bool pm = es(f.TimePMString, "PM");
        if (!pm && !es(f.TimeAMString, "AM"))
            return false;
        // With a mark, the hour must be 1 to 12: "7:05 PM" gives 19:05, "12 AM" gives 0 and "12
        // PM" gives 12.
        if (h < 1 || h > 12)
            return false;
        h = h % 12 + (pm ? 12 : 0);
    }
    // Without a mark, hours run 0 to 23.
    if (h > 23 || minutos > 59 || segundos > 59)
        return false;
    hora = QTime(h, minutos, segundos, ms);
    return hora.isValid();
}

// A date, and optionally a time of day after a blank: the program's short date (day, month and
// year with its date separator) or year-month-day.
bool FechaYHora(const QString& texto, QTime& hora)
{
    // Only the time is returned; the date is checked and then dropped.
    const QString t = texto.trimmed();
    const qsizetype blanco = t.indexOf(u' ');
    const QString fecha = blanco < 0 ? t : t.left(blanco);
    const QString resto = blanco < 0 ? QString() : t.mid(blanco + 1);
    const QChar sep =
        FormatSettings().DateSeparator.isNull() ? QChar(u'/') : FormatSettings().DateSeparator;
    // Year-month-day is tried first, then the locale's short date with its separator, or "/" when
    // the locale has none.
    QDate d = QDate::fromString(fecha, QStringLiteral("yyyy-M-d"));
    if (!d.isValid()) {
        const QStringList p = fecha.split(sep);
        if (p.size() == 3 && EsEntero(p[0]) && EsEntero(p[1]) && EsEntero(p[2])) {
            int anio = p[2].toInt();
            // A year of one or two digits goes to the 2000s when below the locale's century
            // window, otherwise to the 1900s.
            if (p[2].size() <= 2)
                anio += anio < FormatSettings().TwoDigitYearCenturyWindow ? 2000 : 1900;
            // Month first when the short date format starts with M, otherwise day first.
            const bool mesPrimero =
                FormatSettings().ShortDateFormat.trimmed().startsWith(u'M', Qt::CaseSensitive);
            d = mesPrimero ? QDate(anio, p[0].toInt(), p[1].toInt())
                           : QDate(anio, p[1].toInt(), p[0].toInt());
        }
    }
    if (!d.isValid())
        return false;
    // A date alone gives midnight, 0 seconds.
    if (resto.trimmed().isEmpty()) {
        hora = QTime(0, 0);
        return true;
    }
    return HoraDelDia(resto, hora);
}

int SegundosDeHora(const QTime& hora)
{
    // Milliseconds are dropped.
    return hora.hour() * 3600 + hora.minute() * 60 + hora.second();
}

} // namespace

int SegundosDeTexto(const QString& texto)
{
    const QString t = texto.trimmed();
    // Whole numbers are already seconds: "215" gives 215, and one too large for an int throws.
    if (EsEntero(t)) {
        bool ok = false;
        const int n = t.toInt(&ok);
        if (!ok)
            throw Exception(QStringLiteral("\"%1\" no es un tiempo válido.").arg(t));
        return n;
    }
    if (t.isEmpty())
        return 0;
    QTime hora;
    // Times are read with hours first: "1:30" gives 5400.
    if (HoraDelDia(t, hora) || FechaYHora(t, hora))
        return SegundosDeHora(hora);
    // By its length, as minutes and seconds or a time without its leading zero.
    QString completo;
    // Only when that fails does the length decide. "45:30" (5 characters, 45 being no hour)
    // becomes "00:45:30", which is 2730 seconds; 4 characters get "00:0" in front, and 7
    // characters a leading "0". Text of any other length that is no time, such as "abc", gives 0
    // without error.
    switch (t.size()) {
    case 4:
        completo = QStringLiteral("00:0") + t;
        break;
    case 5:
        completo = QStringLiteral("00:") + t;
        break;
    case 7:
        completo = u'0' + t;
        break;
    case 8:
        completo = t;
        break;
    default:
        return 0;
    }
    if (!HoraDelDia(completo, hora))
        throw Exception(QStringLiteral("\"%1\" no es un tiempo válido.").arg(t));
    return SegundosDeHora(hora);
}

int SegundosDeCelda(const QVariant& celda)
{
    // A date-time cell counts only its time of day.
    if (celda.typeId() == QMetaType::QDateTime)
        return SegundosDeHora(celda.toDateTime().time());
    if (celda.typeId() == QMetaType::Double) {
        const double n = celda.toDouble();
        // Numbers are whole seconds, truncated: 125.7 gives 125. Negative, infinite or NaN values
        // throw, as do values from 2^31 up, which would not fit an int.
        if (!std::isfinite(n) || n < 0 || n >= 2147483648.0)
            throw Exception(
                QStringLiteral("\"%1\" no es un tiempo válido.").arg(QString::number(n, 'g', 15)));
        return int(n);
    }
    return SegundosDeTexto(celda.toString());
}

namespace {

QString Celda(const QStringList& renglon, int columna)
{
    // A column of -1 (not mapped), or one past the row's end, reads as empty.
    return columna >= 0 && columna < renglon.size() ? renglon[columna] : QString();
}

const QStringList& SeparadoresExcel()
{
    // Cells holding several names are split at commas, backslashes and slashes.
    static const QStringList s{QStringLiteral(","), QStringLiteral("\\"), QStringLiteral("/")};
    return s;
}

// The file (`local`, named `archivo` in the sheet) copied into the folder as typed (a share's
// path, or a folder in any letter case) under its own name (only the name: the copy stays in the
// folder), a copy there in another letter case replaced, through the safe writer. Returns the
// name the song stores: in a share, the share's path as typed and the copy's name; else the
// copy's local path.
QString CopiarArchivo(const QString& local, const QString& archivo, const QString& carpeta)
{
    const QString destinoLocal = RutaLocalOVacia(carpeta);
    QFile origen(local);
    // The checks and the open come before anything is written; a missing target folder or an
    // unreadable file throws with both names as written.
    if (destinoLocal.isEmpty() || !QFileInfo(destinoLocal).isDir() ||
        !origen.open(QIODevice::ReadOnly))
        throw Exception(
            QStringLiteral("No fue posible copiar \"%1\" a \"%2\".").arg(archivo, carpeta));
    const QString destino =
        EntradaSinDistinguirMayusculas(destinoLocal, QFileInfo(local).fileName());
    // A file already in the target folder is its own copy and is not rewritten. A destination that
    // does not exist has an empty canonical path, so it is always written.
    if (QFileInfo(destino).canonicalFilePath() != QFileInfo(local).canonicalFilePath())
        EscribirArchivoSeguro(destino, origen.readAll());
    return ArchivoDeCopiaGuardado(carpeta, destino);
}

// The mood of a cell: a whole number 1 to 5, else -1 (the table's default) with the reason in
// `avisos`; an empty cell gives -1 without one.
int AnimoDeCelda(const QString& celda, QStringList& avisos)
{
    if (celda.isEmpty())
        return -1;
    bool ok = false;
    // "3" and "3.0" give 3; "2.5", "7" or "tres" give -1 with a warning.
    const double n = celda.toDouble(&ok);
    if (ok && n >= 1 && n <= 5 && n == std::floor(n))
        return int(n);
    avisos << QStringLiteral("El ánimo \"%1\" no es un número entero del 1 al 5: la canción se "
                             "guarda con el ánimo predeterminado.")
                  .arg(celda);
    return -1;
}

// The song of a row; what it leaves at a default is said in `avisos`.
TCancionImportada CancionDeRenglon(const THojaExcel& hoja, qsizetype i,
                                   const TOpcionesImportacionExcel& o, QStringList& avisos)
{
    const QStringList& renglon = hoja.renglones[i];
    // Cells are trimmed, and a column that is not mapped reads as empty.
    auto celda = [&](int c) { return Celda(renglon, c).trimmed(); };
    TCancionImportada c;
    c.clave = celda(o.clave);
    c.titulo = celda(o.titulo);
    c.idioma = Celda(renglon, o.idioma);
    c.tabKestro = MayusculasAZ(o.tabKestro);
    c.tipoAudio = o.tipoAudio;
    const QString year = celda(o.year);
    if (!year.isEmpty()) {
        bool ok = false;
        // The year is cut to a whole number. GuardarCancion then leaves out a negative one and
        // stores one above 65535 as 65535.
        c.year = int(year.toDouble(&ok));
        if (!ok)
            throw Exception(QStringLiteral("El año \"%1\" no es un número.").arg(year));
    }
    // An empty rhythm cell, as a missing column, is stored as 0.
    c.ritmo = 0;
    const QString ritmo = celda(o.ritmo);
    if (!ritmo.isEmpty()) {
        bool ok = false;
        // A rhythm must be a whole number from 0 to 255; otherwise the whole row fails.
        c.ritmo = ritmo.toInt(&ok);
        if (!ok || c.ritmo < 0 || c.ritmo > 255)
            throw Exception(QStringLiteral("El ritmo \"%1\" no es un número.").arg(ritmo));
    }
    c.estadoAnimo = AnimoDeCelda(celda(o.animo), avisos);
    const auto segundos = [&](int columna, const QString& que) {
        try {
            // A column that is not mapped gives 0 seconds; an unreadable cell is reported with its
            // field and text.
            return columna < 0 ? 0 : SegundosDeCelda(hoja.Valor(i, columna));
        } catch (const Exception&) {
            throw Exception(QStringLiteral("%1 \"%2\" no es un tiempo válido.")
                                .arg(que, Celda(renglon, columna).trimmed()));
        }
    };
    c.duracion = segundos(o.duracion, QStringLiteral("La duración"));
    // Intro is always set, to 0 without a column, so GuardarCancion always writes Intro.
    c.intro = segundos(o.intro, QStringLiteral("La intro"));

    QString interprete1 = celda(o.interprete1);
    const QString interprete2 = celda(o.interprete2);
    // With both performer cells empty, the row gets "No asignado" as performer. Only cells holding
    // nothing but "DIR." pieces leave a row without one.
    if (interprete1.isEmpty() && interprete2.isEmpty())
        interprete1 = QStringLiteral("No asignado");
    QList<TArtistaImportado> interpretes;
    QStringList directores;
    const QString genero = Celda(renglon, o.genero);
    // "DIR." pieces go to the directors from the last piece to the first; the others are
    // performers in their order.
    auto interpretesDe = [&](const QString& texto, bool separar, const QString& g) {
        // Example: "Ana / DIR. Luis, Beto" splits into "Ana", "DIR. Luis" and "Beto", giving
        // director "Luis" and performers "Ana" and "Beto". Walking backwards lets removeAt drop a
        // piece without shifting the pieces still to be visited.
        QStringList piezas = SepararTextoPorSeparadores(texto, SeparadoresExcel());
        for (qsizetype k = piezas.size() - 1; k >= 0; --k)
            if (piezas[k].left(4).compare(QLatin1String("DIR."), Qt::CaseInsensitive) == 0) {
                if (!piezas[k].mid(4).trimmed().isEmpty())
                    directores << piezas[k].mid(4).trimmed();
                piezas.removeAt(k);
            }
        for (const QString& p : piezas)
            interpretes << TArtistaImportado{p, riInterprete, separar, g};
    };
    // Only the first performer cell's artists get the genre.
    interpretesDe(interprete1, o.sepInterprete1, genero);
    interpretesDe(interprete2, o.sepInterprete2, {});
    c.artistas = interpretes;
    // The shown performer lists them by name; they are stored in the sheet's order.
    c.interpretesPorNombre = true;
    auto agregar = [&](const QStringList& nombres, int rol, bool separar) {
        for (const QString& n : nombres)
            c.artistas << TArtistaImportado{n, rol, separar, {}};
    };
    auto piezas = [&](int columna) {
        return SepararTextoPorSeparadores(celda(columna), SeparadoresExcel());
    };
    agregar(piezas(o.autor), riAutor, o.sepAutor);
    agregar(piezas(o.compositor), riCompositor, o.sepCompositor);
    // Directors taken from the performer cells come before those of the director column.
    agregar(directores + piezas(o.director), riDirector, o.sepDirector);
    agregar(piezas(o.solista), riSolista, o.sepSolista);
    c.categorias = piezas(o.categoria);
    c.codigosSonoros =
        SepararTextoPorSeparadores(Celda(renglon, o.codigoSonoro), SeparadoresExcel());
    // The file as Windows finds it: a share's path through the share table, any name in any
    // letter case. A share's path is stored as written; a local one as it lies here.
    QString archivo = celda(o.archivo);
    if (!archivo.isEmpty()) {
        const QString local = RutaLocalOVacia(archivo);
        // A file that exists here is copied when a copy folder is set. Otherwise a share's path is
        // kept as written and a local one is replaced by where the file lies. Its row takes the
        // song's duration and intro, with cue 0.
        if (!local.isEmpty() && QFileInfo(local).isFile()) {
            if (!o.copiarA.trimmed().isEmpty())
                archivo = CopiarArchivo(local, archivo, o.copiarA.trimmed());
            else if (!EsRutaUNC(archivo))
                archivo = local;
            c.archivos << TArchivoImportado{archivo, c.duracion, c.intro.value_or(0), 0};
        } else {
            avisos << QStringLiteral("El archivo \"%1\" no existe: la canción se guarda sin "
                                     "archivo.")
                          .arg(archivo);
        }
    }
    return c;
}

} // namespace

const QList<TColumnaExcel>& ColumnasExcel()
{
    using O = TOpcionesImportacionExcel;
    // Each entry ties a list (`lista`) to the option field that takes its column. For artist
    // columns it also ties a check box (`casilla`) to the field that takes the separation flag.
    // AsignarColumnasExcel and EncabezadoDeColumna walk this table.
    static const QList<TColumnaExcel> c{
        {QStringLiteral("cbClave"), QStringLiteral("Clave:"), &O::clave, true},
        {QStringLiteral("cbInterprete"), QStringLiteral("Intérprete:"), &O::interprete1, true,
         QStringLiteral("chkSepInt1"), &O::sepInterprete1, true},
        {QStringLiteral("cbInterprete2"), QStringLiteral("Intérprete 2:"), &O::interprete2, false,
         QStringLiteral("chkSepInt2"), &O::sepInterprete2, true},
        {QStringLiteral("cbTitulo"), QStringLiteral("Título:"), &O::titulo, true},
        {QStringLiteral("cbAutor"), QStringLiteral("Autor:"), &O::autor, false,
         QStringLiteral("chkSepAutor"), &O::sepAutor},
        {QStringLiteral("cbCompositor"), QStringLiteral("Compositor:"), &O::compositor, false,
         QStringLiteral("chkSepCompositor"), &O::sepCompositor},
        {QStringLiteral("cbDirector"), QStringLiteral("Director:"), &O::director, false,
         QStringLiteral("chkSepDirector"), &O::sepDirector},
        {QStringLiteral("cbSolista"), QStringLiteral("Solista:"), &O::solista, false,
         QStringLiteral("chkSepSolista"), &O::sepSolista},
        {QStringLiteral("cbArchivo"), QStringLiteral("Nombre del archivo:"), &O::archivo},
        {QStringLiteral("cbCategoria"), QStringLiteral("Categoria:"), &O::categoria},
        {QStringLiteral("cbCodigoSonoro"), QStringLiteral("Código sonoro:"), &O::codigoSonoro},
        {QStringLiteral("cbRitmo"), QStringLiteral("Ritmo:"), &O::ritmo},
        {QStringLiteral("cbAno"), QStringLiteral("Año:"), &O::year},
        {QStringLiteral("cbGenero"), QStringLiteral("Genero:"), &O::genero},
        {QStringLiteral("cbIdioma"), QStringLiteral("Idioma:"), &O::idioma},
        {QStringLiteral("cbDuracion"), QStringLiteral("Duración (hh:mm:ss):"), &O::duracion},
        {QStringLiteral("cbIntro"), QStringLiteral("Intro:"), &O::intro},
        {QStringLiteral("cbAnimo"), QStringLiteral("Animo:"), &O::animo},
    };
    return c;
}

QStringList EncabezadosOfrecidos(const THojaExcel& hoja)
{
    QStringList encabezados = hoja.columnas;
    // Sorted ignoring case, for the lists.
    encabezados.sort(Qt::CaseInsensitive);
    return encabezados;
}

QString EncabezadoDeColumna(const TColumnaExcel& columna, const QStringList& encabezados)
{
    QString elegido;
    // A header matches a list when "cb" plus the header, after QuitarAcentos and with blanks
    // removed, equals the list name, case ignored: "Codigo Sonoro" matches "cbCodigoSonoro". The
    // last match wins, and no match gives empty.
    for (const QString& e : encabezados)
        if ((QStringLiteral("cb") + QuitarAcentos(e).remove(u' '))
                .compare(columna.lista, Qt::CaseInsensitive) == 0)
            elegido = e;
    return elegido;
}

void AsignarColumnasExcel(TOpcionesImportacionExcel& opciones, const THojaExcel& hoja,
                          const QHash<QString, QString>& columnas,
                          const QHash<QString, bool>& separar)
{
    for (const TColumnaExcel& c : ColumnasExcel()) {
        // A list missing from `columnas` passes an empty header to hoja.Columna; a missing check
        // box gives false.
        opciones.*c.columna = hoja.Columna(columnas.value(c.lista));
        if (c.separar)
            opciones.*c.separar = separar.value(c.casilla);
    }
}

int ImportarHojaExcel(TImportacionCanciones& importacion, const QString& archivo,
                      const THojaExcel& hoja, const TOpcionesImportacionExcel& opciones)
{
    const TContextoTrabajo& contexto = importacion.Contexto();
    // One run for the sheet, so shown performers and category averages are written once, at its
    // end.
    TCorridaImportacion corrida(importacion);
    TNivelTrabajo nivel(contexto, int(hoja.renglones.size()),
                        QStringLiteral("Importando ") + QFileInfo(archivo).fileName());
    int guardadas = 0;
    // Cancel is checked before each row; rows already stored stay.
    for (qsizetype i = 0; i < hoja.renglones.size() && !contexto.Cancelado(); ++i) {
        const QString donde = QStringLiteral("%1, renglón %2: ")
                                  .arg(QFileInfo(archivo).fileName())
                                  .arg(hoja.NumeroDeRenglon(i));
        try {
            // What was stored, but not whole or at a default, is said once the row is done.
            QStringList avisos;
            const TCancionImportada c = CancionDeRenglon(hoja, i, opciones, avisos);
            const bool conInterprete =
                std::any_of(c.artistas.begin(), c.artistas.end(),
                            [](const TArtistaImportado& a) { return a.rol == riInterprete; });
            // A row without key, title or performer stores no song. Its names are still created,
            // and only their storage warnings are noted; the row's own warnings are dropped.
            if (c.clave.isEmpty() || c.titulo.isEmpty() || !conInterprete) {
                // The names it gives are kept, as the song would have created them.
                for (const TArtistaImportado& a : c.artistas)
                    importacion.IDDeArtista(a.nombre, a.genero);
                for (const QString& n : c.categorias)
                    importacion.BuscarOCrearRegistro(n, QStringLiteral("descripcion"),
                                                     QStringLiteral("categorias"),
                                                     kLargoDescripcionCategoria);
                for (const QString& n : c.codigosSonoros)
                    importacion.IDDeCodigoSonoro(n);
                TCancionImportada nombres;
                nombres.artistas = c.artistas;
                nombres.categorias = c.categorias;
                nombres.codigosSonoros = c.codigosSonoros;
                // No song: its mood is not stored.
                avisos = ValoresQueNoCabenEnteros(nombres);
            } else {
                // An existing key is refused rather than replaced; that throw becomes this row's
                // error.
                importacion.GuardarCancion(c, false);
                ++guardadas;
                // Storage warnings come before the row's own warnings.
                avisos = importacion.TomarAvisos() + avisos;
            }
            for (const QString& aviso : avisos)
                contexto.AnotarError(donde + aviso);
        } catch (const std::exception& e) {
            // Any failure in a row is noted with the file name and the sheet's row number, and the
            // next row follows.
            contexto.AnotarError(donde + QString::fromUtf8(e.what()));
        }
        nivel.Avanzar();
        contexto.Atender();
    }
    corrida.Terminar();
    importacion.CompletarInterpretesAMostrar();
    // Returns the number of songs stored, not of rows read.
    return guardadas;
}

const QString kEncabezadoErroresImportacion =
    QStringLiteral("Se produjeron los siguientes errores:");
