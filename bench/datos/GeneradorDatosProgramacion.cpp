/*
 * Fills a MySQL database with a synthetic broadcast scheduling data set: catalogues, artists,
 * categories, songs with files and artists, packages, texts, rules, hourly formulas, weekly and
 * dated assignments, configuration and a scheduling user. Generar builds a TImpl that runs the
 * steps in a fixed order, all drawing from one mt19937 seeded from the parameters. Library rows go
 * through a TConstructorBiblioteca in EnBloque mode, and the other tables go through
 * TInsercionEnBloque directly. Later steps read state left by earlier ones: artist genders feed
 * the songs, and song categories feed the packages. Statement counts and row counts are gathered
 * into the returned summary.
 */
#include "GeneradorDatosProgramacion.h"

#include "ConstructorBiblioteca.h"

#include "TsmStrings.h"
#include "tsmExcepciones.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTime>

#include <array>
#include <cmath>
#include <random>
#include <vector>

using namespace DatosProgramacion;

namespace {

// Day abbreviations indexed 0 (Monday) to 6 (Sunday); Programar uses them to build
// hour-restriction column names.
const std::array<const char*, 7> kDias = {"Lun", "Mar", "Mie", "Jue", "Vie", "Sab", "Dom"};

// An integer as a bare SQL literal, with no quoting.
QString N(qint64 v)
{
    return QString::number(v);
}
// Fixed three decimals: 12 gives "12.000".
QString D(double v)
{
    return QString::number(v, 'f', 3);
}
QString T(const QString& s)
{
    return TextoSQL(s);
}
// Seconds since midnight as a quoted time literal: 9000 gives 02:30:00.
QString Hora(int segundos)
{
    return HoraSQL(QTime(0, 0).addSecs(segundos));
}
// Written unquoted, so it reaches the server as SQL NULL rather than as text.
const QString kNulo = QStringLiteral("NULL");

// Names with an apostrophe now and then: they travel through every quoting path.
QString NombreArtista(int id)
{
    // IDs are padded to four digits, so 7 gives "Artista 0007" and 97 (every 97th) gives
    // "D'Artista 0097".
    return (id % 97 == 0 ? QStringLiteral("D'Artista %1") : QStringLiteral("Artista %1"))
        .arg(id, 4, 10, QLatin1Char('0'));
}

// Programar(0, 6) gives "ProgramarLun06"; dia must be 0..6 because it indexes kDias.
QString Programar(int dia, int hora)
{
    return QStringLiteral("Programar") + QLatin1String(kDias[dia]) +
           QStringLiteral("%1").arg(hora, 2, 10, QLatin1Char('0'));
}

// The fixed settings of one category row; Categorias writes each field to a column of the same
// meaning.
struct TCategoriaDef
{
    int id;
    const char* prefijo;
    const char* descripcion;
    int autoBarajar;
    int prioridad;
    int separacion; // own artist separation in seconds, 0 = none
    int vestidura;
    int agrupar;
    double parte; // share of the songs
    int color;
};

// Shares add up to 1.
const std::array<TCategoriaDef, NumCategorias> kCategorias = {{
    {catExitos, "EXI", "Éxitos", 2, 1, 0, 0, 0, 0.06, 0x0000FF},
    {catRecurrentes, "REC", "Recurrentes", 3, 2, 0, 0, 0, 0.08, 0x00A0FF},
    {catOro80, "O80", "Oro 80", 3, 4, 0, 0, 0, 0.14, 0x00FFFF},
    {catOro90, "O90", "Oro 90", 1, 4, 0, 0, 0, 0.14, 0x00FF00},
    {catEstrenos, "EST", "Estrenos", 2, 1, 0, 0, 0, 0.04, 0xFF00FF},
    {catBaladas, "BAL", "Baladas", 0, 3, 9000, 0, 0, 0.12, 0xFFA0A0},
    {catRock, "ROC", "Rock en español", 2, 3, 0, 0, 0, 0.10, 0x808080},
    {catAgrupados, "ART", "Artistas agrupados", 2, 3, 0, 0, 1, 0.09, 0x80FF80},
    {catPaquetes, "PAQ", "Paquetes", 1, 5, 0, 0, 0, 0.05, 0xFF8000},
    {catTropical, "TRO", "Tropical", 3, 3, 0, 0, 0, 0.10, 0x0080FF},
    {catVestidura, "VES", "Identificaciones", 1, 1, 0, 1, 0, 0.03, 0xC0C0C0},
    {catNocturnas, "NOC", "Nocturnas", 0, 5, 0, 0, 0, 0.05, 0x400040},
}};

// Indexed by the gender codes drawn in Artistas; index 0 is also used for songs without an artist.
const std::array<const char*, 4> kGeneros = {"Ninguno", "Masculino", "Femenino", "Ambos"};

// Text rows with the value written to textos.Duracion; Formulas picks entry h % NumTextos for hour
// h.
const std::array<std::pair<const char*, int>, NumTextos> kTextos = {{
    {"HORA EXACTA", 5},
    {"TEMPERATURA", 6},
    {"SLOGAN MAÑANA", 8},
    {"SLOGAN TARDE", 8},
    {"SLOGAN NOCHE", 8},
    {"PROMO CONCIERTO", 25},
    {"PROMO CONCURSO", 30},
    {"CAPSULA SALUD", 60},
    {"CAPSULA CULTURA", 60},
    {"AVISO DE SERVICIO", 20},
}};

} // namespace

class TGeneradorDatosProgramacion::TImpl
{
public:
    // The generator is seeded from p.semilla, so the same parameters replay the same sequence of
    // draws. The library builder batches its rows (EnBloque) and shares the database handle.
    TImpl(QSqlDatabase db, const TParametrosDatosProgramacion& p)
        : m_db(db)
        , m_p(p)
        , m_rng(p.semilla)
        , m_biblioteca(db, TConstructorBiblioteca::TEnvio::EnBloque)
    {}

    TResumenDatosProgramacion Generar()
    {
        // Catches parameters that later steps would misuse, such as ElegirArtista's fixed range
        // 1..80, which needs at least 80 artists.
        if (m_p.canciones < 100 || m_p.artistas < 100 || !m_p.inicio.isValid() || m_p.dias < 1)
            throw EAssertionFailed(
                QStringLiteral("Parámetros de generación no válidos: se necesitan al menos 100 "
                               "canciones, 100 artistas, una fecha de inicio y un día"));
        QElapsedTimer reloj;
        reloj.start();
        // Replaces this session's SQL mode with NO_ENGINE_SUBSTITUTION alone, so strict mode is
        // off for the statements that follow.
        Sql(QStringLiteral("SET SESSION sql_mode='NO_ENGINE_SUBSTITUTION'"));
        // The order matters: Artistas fills m_generoArtista and Categorias sends the categories
        // before Canciones reads or references them. Canciones fills m_categoria for Paquetes, and
        // the rule IDs written by Reglas are referenced by Formulas.
        Catalogos();
        Artistas();
        Categorias();
        Canciones();
        Paquetes();
        Textos();
        Reglas();
        Formulas();
        Asignaciones();
        Configuracion();
        Usuario();
        // The total adds the statements sent directly to those sent by the library builder, which
        // keeps its own counter.
        m_r.sentencias = m_sentencias + m_biblioteca.Sentencias();
        m_r.milisegundos = reloj.elapsed();
        return m_r;
    }

private:
    // ---- random helpers -----------------------------------------------------------------------
    int Entero(int desde, int hasta) // both included
    {
        // A new distribution is made on each call over the closed range; desde must not exceed
        // hasta.
        return std::uniform_int_distribution<int>(desde, hasta)(m_rng);
    }
    // Uniform in [0, 1), so Prob(0.25) is true about a quarter of the time.
    double Real() { return std::uniform_real_distribution<double>(0.0, 1.0)(m_rng); }
    bool Prob(double p) { return Real() < p; }

    // Every direct statement passes through here, so it is counted in m_sentencias and a failure
    // raises EDatabaseError.
    void Sql(const QString& sql) { TInsercionEnBloque::Ejecutar(m_db, m_sentencias, sql); }

    // ---- catalogues ---------------------------------------------------------------------------
    void Catalogos()
    {
        // The system roles normally come with the schema; make sure they are there.
        TInsercionEnBloque roles(m_db, m_sentencias, QStringLiteral("RolesArtistas"),
                                 QStringLiteral("ID,Nombre,EsDeSistema"),
                                 TInsercionEnBloque::IgnorandoRepetidos);
        // Roles 1..5 are written as system roles; IgnorandoRepetidos keeps rows that already exist
        // instead of failing.
        const std::array<const char*, 5> nombresRoles = {"Intérprete", "Autor", "Compositor",
                                                         "Director", "Solista"};
        for (int i = 0; i < 5; ++i)
            roles.Agregar({N(i + 1), T(QString::fromUtf8(nombresRoles[i])), N(1)});
        roles.Terminar();

        // Labels get IDs 1..kDisqueras, the same range songs draw from.
        TInsercionEnBloque disqueras(m_db, m_sentencias, QStringLiteral("Disqueras"),
                                     QStringLiteral("ID,Nombre"));
        for (int i = 1; i <= kDisqueras; ++i)
            disqueras.Agregar({N(i), T(QStringLiteral("Disquera %1").arg(i))});
        disqueras.Terminar();

        TInsercionEnBloque codigos(m_db, m_sentencias, QStringLiteral("CodigosSonoros"),
                                   QStringLiteral("ID,Nombre,Color"));
        // ID 2 ("Final frío") is the sound code that the hour-multiple-of-3 formula event queries.
        const std::array<const char*, kCodigos> nombres = {"Intro fuerte", "Final frío", "Fade",
                                                           "Acústica",     "En vivo",    "Remix"};
        // Colors step down from white: i = 5 gives 0xFFFFFF - 0x505050 = 0xAFAFAF.
        for (int i = 0; i < kCodigos; ++i)
            codigos.Agregar(
                {N(i + 1), T(QString::fromUtf8(nombres[i])), N(0xFFFFFF - i * 0x101010)});
        codigos.Terminar();
    }

    void Artistas()
    {
        // Sized artistas + 1 so it can be indexed by artist ID; slot 0 stays 0.
        m_generoArtista.assign(m_p.artistas + 1, 0);
        for (int i = 1; i <= m_p.artistas; ++i) {
            const double g = Real();
            // The draw splits into 45% code 1, 35% code 2, 15% code 3 and 5% code 0.
            const int genero = g < 0.45 ? 1 : g < 0.80 ? 2 : g < 0.95 ? 3 : 0;
            m_generoArtista[i] = genero;
            // About 10% of artists get their own separation of 2 to 4 hours in half-hour steps: a
            // draw of 5 gives 9000 s, or 02:30:00.
            const bool propia = Prob(0.10);
            TColumnasSQL otras;
            otras.Entero(QStringLiteral("ID"), i)
                .Texto(QStringLiteral("genero"), QLatin1String(kGeneros[genero]));
            // The time goes in quoted twice: the server keeps 00:00:00.
            otras.Texto(QStringLiteral("TiempoSeparacionArtista"),
                        propia ? Hora(Entero(4, 8) * 1800) : QStringLiteral("00:00:00"));
            // LastUsed takes UsoAnterior's text as it stands, because it is already a literal or
            // NULL.
            otras.Entero(QStringLiteral("UsarTiempoSeparacionArtista"), propia ? 1 : 0)
                .Literal(QStringLiteral("LastUsed"), UsoAnterior())
                .Entero(QStringLiteral("Edad"), i);
            // The "ID" column fixes the artist's ID at i, which is what ElegirArtista and the
            // songs' artist rows rely on.
            m_biblioteca.Artista(NombreArtista(i), otras);
        }
        // Sends the held artist rows now, so Filas can count them.
        m_biblioteca.Enviar();
        m_r.artistas = m_biblioteca.Filas(QStringLiteral("Artistas"));
    }

    void Categorias()
    {
        // One row per definition, each with its fixed ID from the table above.
        for (const TCategoriaDef& c : kCategorias) {
            TColumnasSQL otras;
            otras.Entero(QStringLiteral("ID"), c.id)
                .Texto(QStringLiteral("prefijo"), QLatin1String(c.prefijo))
                .Entero(QStringLiteral("AutoBarajar"), c.autoBarajar)
                .Entero(QStringLiteral("Prioridad"), c.prioridad)
                .Texto(QStringLiteral("TiempoSeparacionArtista"), Hora(c.separacion))
                .Entero(QStringLiteral("UsarTiempoSeparacionArtista"), c.separacion > 0 ? 1 : 0)
                .Entero(QStringLiteral("EsVestidura"), c.vestidura)
                .Entero(QStringLiteral("AgruparInterpretes"), c.agrupar)
                .Entero(QStringLiteral("ColorCategoria"), c.color);
            // The description goes as the category's text, and the other columns come from the
            // definition.
            m_biblioteca.Categoria(QString::fromUtf8(c.descripcion), otras);
        }
        // Sent here, before any song row exists, so the categories' insert trigger runs over an
        // empty audio table.
        m_biblioteca.Enviar();
    }

    // A past moment of the rotation history, or NULL (never used).
    QString UsoAnterior()
    {
        // A quarter of the rows are left never used (NULL).
        if (Prob(0.25))
            return kNulo;
        const QDateTime inicio(m_p.inicio, QTime(0, 0));
        // A moment from 1 second to 60 days before midnight of the start date.
        return FechaHoraSQL(inicio.addSecs(-qint64(Entero(1, 60 * 86400))));
    }

    int ElegirArtista(int categoria)
    {
        // The grouped category draws from a small set of artists, so that each has several songs.
        if (categoria == catAgrupados)
            return Entero(1, 80);
        // Skewed towards the first artists: a few have many songs, most have a handful.
        const double u = Real();
        // A power above 1 pushes draws toward low IDs. With 1000 artists and u = 0.5, 0.5^1.6 ≈
        // 0.33 gives floor 329, so artist 330. The min and the + 1 keep the result in 1..artistas.
        return 1 + std::min(m_p.artistas - 1, int(std::floor(std::pow(u, 1.6) * m_p.artistas)));
    }

    // ---- songs --------------------------------------------------------------------------------
    void Canciones()
    {
        // m_categoria is indexed by song ID, and slot 0 is unused.
        const int n = m_p.canciones;
        // Category of every song, in blocks by the shares.
        m_categoria.assign(n + 1, 0);
        {
            int id = 1;
            for (size_t k = 0; k < kCategorias.size(); ++k) {
                // Each category takes lround(share × n) consecutive IDs, and the last takes what
                // is left. With n = 1000, Éxitos gets 1..60 and Recurrentes gets 61..140.
                const int cuantas = (k + 1 == kCategorias.size())
                                        ? n - id + 1
                                        : int(std::lround(kCategorias[k].parte * n));
                // The id <= n guard stops rounding from writing past the end; the last category
                // may then get no songs.
                for (int j = 0; j < cuantas && id <= n; ++j)
                    m_categoria[id++] = kCategorias[k].id;
            }
        }

        // The sound-code rows are held until Terminar, which runs only after m_biblioteca.Enviar
        // has sent the audio rows.
        TInsercionEnBloque codigos(m_db, m_sentencias, QStringLiteral("AudioCodigosSonoros"),
                                   QStringLiteral("ID_Audio,ID_CodigoSonoro"),
                                   TInsercionEnBloque::Diferido);

        // IDs gathered for the hour-restriction UPDATEs after all songs are sent.
        std::vector<int> sinMananas, soloNoche;
        QStringList titulos;
        titulos.reserve(n);
        const QDateTime inicio(m_p.inicio, QTime(0, 0));
        for (int id = 1; id <= n; ++id) {
            const int cat = m_categoria[id];
            const bool vestidura = cat == catVestidura;
            // The key pads the ID to six digits (42 gives "ZB000042") and also names the song's
            // files.
            const QString clave = QStringLiteral("ZB%1").arg(id, 6, 10, QLatin1Char('0'));

            // Titles: some covers repeat an earlier title; some carry an apostrophe.
            QString titulo;
            // About 3% of non-imaging songs after ID 10 copy a random earlier title; titulos holds
            // every earlier title, imaging ones included.
            if (!vestidura && id > 10 && Prob(0.03))
                titulo = titulos.at(Entero(0, titulos.size() - 1));
            else if (vestidura)
                titulo = QStringLiteral("Identificación %1").arg(id);
            else if (id % 113 == 0)
                titulo = QStringLiteral("Don't Stop %1").arg(id);
            else
                titulo = QStringLiteral("Canción %1").arg(id, 5, 10, QLatin1Char('0'));
            titulos << titulo;

            // Imaging pieces keep artist 0, so they get an empty performer, gender index 0 and no
            // AudioArtistas rows.
            int artista = 0;
            QString interprete;
            if (!vestidura) {
                artista = ElegirArtista(cat);
                interprete = NombreArtista(artista);
            }
            // Imaging lasts a whole 5..25 s. Songs last 150..330 s plus a fraction, so 200 +
            // 0.4567 is written as "200.457".
            const double duracion = vestidura ? Entero(5, 25) : Entero(150, 330) + Real();
            const double intro = vestidura ? 0 : Entero(0, 25);
            const double cue = vestidura ? 0 : Real() * 2;
            // The split is 70% Spanish, 25% English and 5% French; the French songs are what the
            // "No francés" rule acts on.
            const double idioma = Real();
            const QString lengua = idioma < 0.70   ? QStringLiteral("Español")
                                   : idioma < 0.95 ? QStringLiteral("Inglés")
                                                   : QStringLiteral("Francés");
            const int disquera = Entero(1, kDisqueras);

            // The window bounds stay SQL NULL unless set, and they are written as literals.
            QString vigInicio = kNulo, vigFin = kNulo;
            // Half of the Estrenos songs get a window that starts between 10 days before and dias
            // days after the start, always at half past an hour. It closes 5 to 20 days later. A
            // draw of 3 days and hour 14 gives start + 3 days at 14:30.
            if (cat == catEstrenos && Prob(0.5)) {
                // A window that opens or closes inside the scheduled range, at an odd hour.
                const QDateTime a = inicio.addSecs(qint64(Entero(-10, m_p.dias)) * 86400 +
                                                   Entero(0, 23) * 3600 + 1800);
                vigInicio = FechaHoraSQL(a);
                vigFin = FechaHoraSQL(a.addSecs(qint64(Entero(5, 20)) * 86400));
                ++m_r.cancionesConVigencia;
            }
            // A song lands in at most one of these lists, so their sizes can be added at the end.
            if (cat == catRock && Prob(0.2))
                sinMananas.push_back(id);
            if (cat == catNocturnas)
                soloNoche.push_back(id);

            TCancionBiblioteca cancion;
            // The "ID" column fixes the song's ID. The album is id / 10, so songs 40..49 share
            // "Álbum 4". BPM is stored as text.
            cancion.audio.Entero(QStringLiteral("ID"), id)
                .Entero(QStringLiteral("id_disquera"), disquera)
                .Texto(QStringLiteral("Clave"), clave)
                .Texto(QStringLiteral("Titulo"), titulo)
                .Texto(QStringLiteral("InterpreteAMostrar"), interprete)
                .Texto(QStringLiteral("genero"),
                       QLatin1String(kGeneros[artista ? m_generoArtista[artista] : 0]))
                .Fecha(QStringLiteral("fecha_entrada"), m_p.inicio.addDays(-Entero(30, 3650)))
                .Entero(QStringLiteral("ritmo"), Entero(1, 5))
                .Entero(QStringLiteral("EstadoAnimo"), Entero(1, 5))
                .Literal(QStringLiteral("lastused"), UsoAnterior())
                .Entero(QStringLiteral("edad"), Entero(0, n))
                .Texto(QStringLiteral("Idioma"), lengua)
                .Entero(QStringLiteral("Ranking"), Entero(1, 5))
                .Real(QStringLiteral("Duracion"), duracion)
                .Real(QStringLiteral("Intro"), intro)
                .Real(QStringLiteral("Cue"), cue)
                .Texto(QStringLiteral("Album"), QStringLiteral("Álbum %1").arg(id / 10))
                .Texto(QStringLiteral("Disquera"), QStringLiteral("Disquera %1").arg(disquera))
                .Entero(QStringLiteral("Year"), Entero(1970, 2026))
                .Texto(QStringLiteral("BPM"), N(Entero(70, 180)))
                .Texto(QStringLiteral("TabKestro"),
                       vestidura ? QStringLiteral("ID") : QStringLiteral("MUSICA"))
                .Entero(QStringLiteral("TipoAudio"), vestidura ? 1 : 0)
                .Literal(QStringLiteral("VigenciaInicio"), vigInicio)
                .Literal(QStringLiteral("VigenciaFin"), vigFin);

            // Files: one each, a second version now and then.
            const int nArchivos = (!vestidura && Prob(0.05)) ? 2 : 1;
            // The second file of a song adds "_2" before the extension, so the two paths differ.
            for (int f = 1; f <= nArchivos; ++f) {
                const QString ruta = QStringLiteral("\\\\KESTRO\\Audio\\") + clave +
                                     (f > 1 ? QStringLiteral("_%1").arg(f) : QString()) +
                                     QStringLiteral(".mp3");
                // About 40% of files get a default overlap point of 5..20 with three decimals; the
                // rest get -1.
                const bool pisada = !vestidura && Prob(0.4);
                TColumnasSQL archivo;
                archivo.Texto(QStringLiteral("Archivo"), ruta)
                    .Real(QStringLiteral("Duracion"), duracion)
                    .Real(QStringLiteral("Intro"), intro)
                    .Real(QStringLiteral("Cue"), cue)
                    .Literal(QStringLiteral("PuntoPisadaDefault"),
                             pisada ? D(Entero(5, 20)) : N(-1))
                    .Entero(QStringLiteral("FadeTimeMS"), Entero(5, 20) * 100)
                    .Entero(QStringLiteral("PisadaVolAudioPrincipal"), Prob(0.2) ? 60 : 100);
                cancion.archivos << archivo;
            }

            if (!vestidura) {
                // The main performer has role 1 and order 1, and counts for separation.
                cancion.artistas << TArtistaDeCancion{artista, 1, 1, true};
                if (Prob(0.10)) { // a second performer (duets)
                    int segundo = ElegirArtista(cat);
                    // A duet partner equal to the performer moves to the next ID, wrapping the
                    // last to 1: with 500 artists, 500 becomes 1.
                    if (segundo == artista)
                        segundo = artista % m_p.artistas + 1;
                    cancion.artistas << TArtistaDeCancion{segundo, 1, 2, true};
                }
                // The author takes order 3 even when there is no second performer.
                if (Prob(0.20)) // an author, who does not count for separation
                    cancion.artistas << TArtistaDeCancion{Entero(1, m_p.artistas), 2, 3, false};
                // These rows are held by the deferred insertion, not by the library builder.
                if (Prob(0.25))
                    codigos.Agregar({N(id), N(Entero(1, kCodigos))});
            }

            // Every song gets an entry date 1 to 700 days before the start for its category rows.
            cancion.entrada = m_p.inicio.addDays(-Entero(1, 700));
            cancion.categorias << cat;
            if (!vestidura && cat != catPaquetes && cat != catNocturnas && Prob(0.05)) {
                int otra = cat;
                // The loop redraws until it gets a category other than the song's own or the three
                // kept out; other categories remain, so it ends.
                while (otra == cat || otra == catVestidura || otra == catPaquetes ||
                       otra == catNocturnas)
                    otra = Entero(1, NumCategorias);
                cancion.categorias << otra;
            }
            // In EnBloque mode this only queues the song's rows; nothing is sent until Enviar.
            m_biblioteca.Cancion(cancion);
        }
        // The categories go in before the songs: their insert trigger averages the durations of
        // the category's songs, which costs nothing while `audio` is empty (and grows with the
        // square of the library otherwise). The averages are computed once at the end.
        m_biblioteca.Enviar();
        // These counts are read after Enviar, because Filas counts only sent rows.
        m_r.categoriasDeCanciones = m_biblioteca.Filas(QStringLiteral("AudioCategorias"));
        m_r.canciones = m_biblioteca.Filas(QStringLiteral("audio"));
        m_r.archivos = m_biblioteca.Filas(QStringLiteral("AudioArchivos"));
        m_r.artistasDeCanciones = m_biblioteca.Filas(QStringLiteral("AudioArtistas"));
        // Sent after the audio rows, which went out in the Enviar above.
        codigos.Terminar();
        // One pass fills every category's average after all songs exist. A category with no songs
        // gets NULL, because AVG over no rows is NULL.
        Sql(QStringLiteral("UPDATE categorias c SET DuracionPromedio = (SELECT SEC_TO_TIME(AVG("
                           "a.Duracion)) FROM audio a INNER JOIN AudioCategorias ac ON a.ID = "
                           "ac.ID_Audio WHERE ac.ID_Categoria = c.ID)"));

        // Hour restrictions: rock is kept out of the weekday morning show, the night category
        // out of the day.
        QStringList manana, dia;
        // Weekdays (d 0..4) from 06 to 09 give clauses such as "ProgramarLun06=0".
        for (int d = 0; d < 5; ++d)
            for (int h = 6; h <= 9; ++h)
                manana << Programar(d, h) + QStringLiteral("=0");
        // Every day from 06 to 21, which leaves night songs only the hours 22..05.
        for (int d = 0; d < 7; ++d)
            for (int h = 6; h <= 21; ++h)
                dia << Programar(d, h) + QStringLiteral("=0");
        ActualizarEnLotes(sinMananas, manana.join(QLatin1Char(',')));
        ActualizarEnLotes(soloNoche, dia.join(QLatin1Char(',')));
        m_r.cancionesConHorario = int(sinMananas.size() + soloNoche.size());
    }

    void ActualizarEnLotes(const std::vector<int>& ids, const QString& asignaciones)
    {
        // Up to 1000 IDs per UPDATE: 2500 IDs give three statements of 1000, 1000 and 500. An
        // empty list sends nothing.
        for (size_t i = 0; i < ids.size(); i += 1000) {
            QStringList lote;
            for (size_t j = i; j < std::min(ids.size(), i + 1000); ++j)
                lote << N(ids[j]);
            Sql(QStringLiteral("UPDATE audio SET ") + asignaciones +
                QStringLiteral(" WHERE ID IN (") + lote.join(QLatin1Char(',')) +
                QStringLiteral(")"));
        }
    }

    void Paquetes()
    {
        // Packages of four songs in ID order; every tenth song of the category stays loose (a
        // candidate of its own).
        int paquete = 0;
        TColumnasSQL otras;
        QList<int> miembros;
        // Writes the package being built, if it has members, using the current paquete number and
        // columns.
        auto cerrar = [&] {
            if (!miembros.isEmpty())
                m_biblioteca.Paquete(catPaquetes, QStringLiteral("Paquete %1").arg(paquete),
                                     miembros, otras);
            miembros.clear();
        };
        for (int id = 1; id <= m_p.canciones; ++id) {
            // Only Paquetes songs are used, skipping every ID divisible by 10.
            if (m_categoria[id] != catPaquetes || id % 10 == 0)
                continue;
            // A new package starts on the first eligible song and whenever four are held. Eligible
            // IDs 901..909 and 911 give 901–904, 905–908 and then 909 with 911.
            if (miembros.size() == 4 || paquete == 0) {
                cerrar();
                ++paquete;
                otras = TColumnasSQL();
                otras.Entero(QStringLiteral("ID"), paquete)
                    .Literal(QStringLiteral("lastused"), UsoAnterior())
                    .Entero(QStringLiteral("Edad"), paquete);
            }
            miembros << id;
        }
        // Writes the last, possibly partial, package. With no eligible songs, paquete stays 0 and
        // no package is made.
        cerrar();
        m_biblioteca.Enviar();
        m_r.paquetes = m_biblioteca.Filas(QStringLiteral("Paquetes"));
    }

    void Textos()
    {
        TInsercionEnBloque ins(m_db, m_sentencias, QStringLiteral("textos"),
                               QStringLiteral("ID,texto,Duracion"));
        // IDs 1..NumTextos are the values the formulas' "t.id = …" queries name.
        for (int i = 0; i < NumTextos; ++i)
            ins.Agregar({N(i + 1), T(QString::fromUtf8(kTextos[i].first)), N(kTextos[i].second)});
        ins.Terminar();
    }

    // ---- rules --------------------------------------------------------------------------------
    void Reglas()
    {
        // Two rule sets; Formulas gives hours 0..5 the night set and the other hours the general
        // set.
        TInsercionEnBloque reglas(m_db, m_sentencias, QStringLiteral("reglas"),
                                  QStringLiteral("ID,descripcion"));
        reglas.Agregar({N(ReglaGeneral), T(QStringLiteral("Reglas generales"))});
        reglas.Agregar({N(ReglaNocturna), T(QStringLiteral("Reglas nocturnas"))});
        reglas.Terminar();

        TInsercionEnBloque def(m_db, m_sentencias, QStringLiteral("definicion_reglas"),
                               QStringLiteral("id_regla,tipo,CampoParametro1,Parametro1,"
                                              "CampoParametro2,Parametro2,CampoParametro3,"
                                              "Parametro3,quebrantable,texto"));
        // Empty field names are written as NULL. CampoParametro3 is always NULL, and p3 goes to
        // Parametro3.
        auto linea = [&](int regla, int tipo, const QString& c1, const QString& p1,
                         const QString& c2, const QString& p2, const QString& p3, int quebr,
                         const QString& texto) {
            def.Agregar({N(regla), N(tipo), c1.isEmpty() ? kNulo : T(c1), T(p1),
                         c2.isEmpty() ? kNulo : T(c2), T(p2), kNulo, T(p3), N(quebr), T(texto)});
        };
        const QString cero = QStringLiteral("0"), nada;
        const QString sinTiempo = QStringLiteral("00:00:00");
        // General rules: every type.
        linea(ReglaGeneral, 1, nada, cero, nada, cero, QStringLiteral("03:00:00"), 1,
              QStringLiteral("Separación de títulos 3 horas"));
        linea(ReglaGeneral, 2, nada, cero, nada, cero, QStringLiteral("01:15:00"), 0,
              QStringLiteral("Separación de artistas 75 minutos"));
        linea(ReglaGeneral, 3, QStringLiteral("Genero"), QStringLiteral("Femenino"),
              QStringLiteral("Genero"), QStringLiteral("Femenino"), sinTiempo, 1,
              QStringLiteral("No mujer después de mujer"));
        linea(ReglaGeneral, 3, QStringLiteral("Ritmo"), QStringLiteral("5"),
              QStringLiteral("Ritmo"), QStringLiteral("5"), sinTiempo, 0,
              QStringLiteral("No ritmo 5 después de ritmo 5"));
        linea(ReglaGeneral, 4, QStringLiteral("Idioma"), QStringLiteral("Francés"), nada, cero,
              sinTiempo, 0, QStringLiteral("No francés"));
        // Parameter 7 matches artist ID 7, named "Artista 0007" by NombreArtista.
        linea(ReglaGeneral, 4, QStringLiteral("Rol1"), N(7), nada, cero, sinTiempo, 1,
              QStringLiteral("No Artista 0007"));
        linea(ReglaGeneral, 5, QStringLiteral("Rol1"), QStringLiteral("1"), nada, cero, sinTiempo,
              1, QStringLiteral("No intérpretes de ayer (1 hora)"));
        linea(ReglaGeneral, 5, QStringLiteral("Titulo"), QStringLiteral("2"), nada, cero, sinTiempo,
              0, QStringLiteral("No títulos de ayer (2 horas)"));
        // Night rules: the artists' and categories' own separations apply (no type 2).
        linea(ReglaNocturna, 1, nada, cero, nada, cero, QStringLiteral("02:00:00"), 0,
              QStringLiteral("Separación de títulos 2 horas"));
        linea(ReglaNocturna, 4, QStringLiteral("Ritmo"), QStringLiteral("5"), nada, cero, sinTiempo,
              1, QStringLiteral("No ritmo 5"));
        linea(ReglaNocturna, 5, QStringLiteral("Rol1"), QStringLiteral("0"), nada, cero, sinTiempo,
              1, QStringLiteral("No intérpretes de ayer (misma hora)"));
        // Terminar returns the rows added, and that count goes into the summary.
        m_r.definicionesDeReglas = def.Terminar();
    }

    // ---- formulas -----------------------------------------------------------------------------
    void Formulas()
    {
        TInsercionEnBloque formulas(m_db, m_sentencias, QStringLiteral("Formulas"),
                                    QStringLiteral("ID,nombre,id_regla,QryGlobal,EventoGlobal"));
        TInsercionEnBloque eventos(m_db, m_sentencias, QStringLiteral("Eventos_Formula"),
                                   QStringLiteral("id_formula,id_categoria,qryEvento,evento,tabla,"
                                                  "pos,Separacion,Duracion,Titulo,EsPisador,"
                                                  "Ligado"));
        // One formula per hour h, with ID h + 1 and a name such as "Hora 07".
        for (int h = 0; h < NumFormulas; ++h) {
            const int f = h + 1;
            // Hours 22 and 23 use the night categories but keep the general rules, because the
            // rule choice tests only h < 6.
            const bool noche = h < 6 || h >= 22;
            formulas.Agregar({N(f), T(QStringLiteral("Hora %1").arg(h, 2, 10, QLatin1Char('0'))),
                              N(h < 6 ? ReglaNocturna : ReglaGeneral),
                              h < 6 ? T(QStringLiteral("Ranking >= 2")) : kNulo,
                              h < 6 ? T(QStringLiteral("Ranking >= 2")) : kNulo});
            // Each event's position is ++pos × 100, so the events of a formula sit at 100, 200,
            // 300 and so on, in call order.
            int pos = 0;
            // A category of 0 is written as NULL, and the query text selects the songs instead.
            auto audio = [&](int cat, const QString& qry, const QString& texto, int pisador = 0,
                             int ligado = 0, int separacion = 1) {
                eventos.Agregar({N(f), cat > 0 ? N(cat) : kNulo, T(qry), T(texto),
                                 T(QStringLiteral("audio")), N(++pos * 100), N(separacion),
                                 T(QStringLiteral("00:00:00")), kNulo, N(pisador), N(ligado)});
            };
            auto otro = [&](const QString& tabla, const QString& qry, const QString& texto) {
                eventos.Agregar({N(f), kNulo, T(qry), T(texto), T(tabla), N(++pos * 100), N(1),
                                 T(QStringLiteral("00:00:00")), kNulo, N(0), N(0)});
            };
            audio(catVestidura, QString(), QString());
            audio(catExitos, QString(), QString());
            audio(catRecurrentes, QString(), QString());
            audio(noche ? catNocturnas : catOro80, QString(), QString());
            otro(QStringLiteral("comandos"), QStringLiteral("@COMERCIALES,120"),
                 QStringLiteral("@COMERCIALES,120"));
            const QString texto = QString::fromUtf8(kTextos[h % NumTextos].first);
            otro(QStringLiteral("textos"), QStringLiteral("t.id = %1").arg(h % NumTextos + 1),
                 texto);
            audio(noche ? catNocturnas : catEstrenos, QString(), QString());
            // This event puts the marker "=InterpreteAnterior" in the tabla column, with no query.
            otro(QStringLiteral("=InterpreteAnterior"), QString(),
                 QStringLiteral("Igual al artista anterior"));
            audio(h % 2 ? catRock : catBaladas, QString(), QString());
            audio(catAgrupados, QString(), QString());
            audio(catPaquetes, QString(), QString());
            audio(catTropical, QStringLiteral("a.Ritmo >= 3"), QStringLiteral("Ritmo >= 3"));
            // A linked block: imaging talking over the song that follows it.
            audio(catVestidura, QString(), QString(), 1, 1);
            // The last event of each hour is always linked. Hours 8, 14 and 20 ask for
            // ArtistaEspecifico with separation 0; other multiples of 3 ask for Oro 90 songs with
            // sound code 2; the remaining hours take plain Oro 90.
            if (h == 8 || h == 14 || h == 20)
                audio(0,
                      QStringLiteral("(ai.ID_RolArtista = 1 AND ai.ID_Artista = %1)")
                          .arg(ArtistaEspecifico),
                      QStringLiteral("Intérprete = Artista %1")
                          .arg(ArtistaEspecifico, 4, 10, QLatin1Char('0')),
                      0, 1, 0);
            else if (h % 3 == 0)
                audio(0,
                      QStringLiteral("(ac.ID_Categoria =%1) AND (acs.ID_CodigoSonoro = 2)")
                          .arg(catOro90),
                      QStringLiteral("(Categoría = Oro 90) Y (Código sonoro = Final frío)"), 0, 1);
            else
                audio(catOro90, QString(), QString(), 0, 1);
        }
        formulas.Terminar();
        m_r.eventos = eventos.Terminar();
    }

    void Asignaciones()
    {
        const QString columnas =
            QStringLiteral("id_formula,Hora,Parametro1,Parametro2,Tipo,Prioridad");
        // The week: the formula of each hour, morning and afternoon drive first.
        Sql(QStringLiteral("DELETE FROM asignacion"));
        TInsercionEnBloque semana(m_db, m_sentencias, QStringLiteral("asignacion"),
                                  QStringLiteral("Dia,") + columnas);
        for (int d = 0; d < 7; ++d)
            for (int h = 0; h < 24; ++h) {
                const bool punta = (h >= 6 && h <= 9) || (h >= 13 && h <= 15);
                // Each hour of each day gets formula h + 1. Priority 1 covers 06–09 and 13–15, and
                // priority 2 covers the other hours.
                semana.Agregar({N(d), N(h + 1), N(h), N(0), N(0), N(0), N(punta ? 1 : 2)});
            }
        semana.Terminar();

        // A special date with other formulas, yesterday's first hour and a same-day copy.
        m_r.fechaEspecial = m_p.inicio.addDays(std::min(9, m_p.dias - 1));
        // Zero-based weekday, Monday 0 to Sunday 6.
        const int w = m_r.fechaEspecial.dayOfWeek() - 1;
        TInsercionEnBloque especial(m_db, m_sentencias, QStringLiteral("AsignacionesEspeciales"),
                                    QStringLiteral("Fecha,") + columnas);
        const QString fe = FechaSQL(m_r.fechaEspecial);
        for (int h = 0; h < 24; ++h) {
            // Hour 0 has no formula (NULL) and names the previous weekday: Monday (w = 0) gives 6.
            // The rows use Tipo 1.
            if (h == 0) // copy of the same hour of the day before
                especial.Agregar({fe, kNulo, N(h), N((w + 6) % 7), N(0), N(1), N(1)});
            else if (h == 23) // copy of hour 22 of the same day
                especial.Agregar({fe, kNulo, N(h), N(7), N(22), N(1), N(1)});
            else // neighbouring hours swapped: night formulas stay at night
                especial.Agregar(
                    {fe, N((h % 2 ? h - 1 : h + 1) + 1), N(h), N(0), N(0), N(0), N(1)});
        }
        especial.Terminar();

        // A day of the year with the day hours' formulas in reverse order (06 takes 21's).
        m_r.fechaAnual = m_p.inicio.addDays(std::min(19, m_p.dias - 1));
        TInsercionEnBloque anual(m_db, m_sentencias, QStringLiteral("AsignacionesAnuales"),
                                 QStringLiteral("Mes,Dia,") + columnas);
        // Hours 6..21 take formula 28 − h, so 06 takes 22 (hour 21's) and 21 takes 7 (hour 6's).
        // Priority is 1 before noon and 2 after.
        for (int h = 0; h < 24; ++h)
            anual.Agregar({N(m_r.fechaAnual.month()), N(m_r.fechaAnual.day()),
                           N((h >= 6 && h <= 21 ? 27 - h : h) + 1), N(h), N(0), N(0), N(0),
                           N(h < 12 ? 1 : 2)});
        anual.Terminar();
    }

    void Configuracion()
    {
        QSqlQuery q(m_db);
        // This query bypasses Sql, so it is counted here by hand.
        ++m_sentencias;
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM configuracion")) || !q.next())
            throw EDatabaseError(QStringLiteral("Error al leer la configuración: ") +
                                 q.lastError().text());
        // Inserts the row when the table is empty; otherwise it updates every existing row.
        if (q.value(0).toInt() == 0)
            Sql(QStringLiteral(
                "INSERT INTO configuracion (TiempoSeparacionArtista) VALUES ('01:30:00')"));
        else
            Sql(QStringLiteral("UPDATE configuracion SET TiempoSeparacionArtista = '01:30:00'"));
    }

    // The user on whose behalf the days are scheduled (the process locks name one).
    void Usuario()
    {
        // INSERT IGNORE leaves any existing user with ID 1 untouched.
        Sql(QStringLiteral("INSERT IGNORE INTO UsuariosZEL (ID, Nombre, Login) VALUES (1, "
                           "'Programador', 'programador')"));
    }

    // Bounds both the label rows and the label drawn for each song.
    static constexpr int kDisqueras = 15;
    // Sets the size of the sound-code name array and the range of the codes drawn for songs.
    static constexpr int kCodigos = 6;

    QSqlDatabase m_db;
    TParametrosDatosProgramacion m_p;
    // Every random choice in the data set draws from this one generator, so the order of the draws
    // decides the rows.
    std::mt19937 m_rng;
    qint64 m_sentencias = 0;
    TConstructorBiblioteca m_biblioteca;
    // Each step writes its counts here; Generar adds the statement total and the elapsed time.
    TResumenDatosProgramacion m_r;
    std::vector<int> m_generoArtista; // by artist ID
    std::vector<int> m_categoria;     // main category by song ID
};

// Only stores the handle and parameters; nothing touches the database until Generar.
TGeneradorDatosProgramacion::TGeneradorDatosProgramacion(QSqlDatabase db,
                                                         TParametrosDatosProgramacion parametros)
    : m_db(db)
    , m_p(std::move(parametros))
{}

TResumenDatosProgramacion TGeneradorDatosProgramacion::Generar()
{
    // Each call builds a fresh TImpl, so the generator restarts from the same seed.
    return TImpl(m_db, m_p).Generar();
}
