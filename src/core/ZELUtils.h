#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <utility>

class TZConnection;
class TContextoTrabajo;

// ---- Placeholders of the daily guide file

// Sets of placeholders allowed in each section of the guide (bit i = placeholder i of
// ComandosDeGuia).
enum TConjuntoGuia : quint16 {
    cgNombreArchivo = 0x0014,  // %FECHA%, %SIGLAS%
    cgPrincipioFinal = 0x001C, // %FECHA%, %FECHA_SIGUIENTE%, %SIGLAS%
    cgHora = 0x011E,           // + %HORA%, %REINICIAR_DURACION_ACUMULADA%
    cgEvento = 0x7EFF,         // all but %REINICIAR_DURACION_ACUMULADA%
};
// The guide's placeholders by index, "%EVENTO%" ... "%XML_EVENTO_KESTRO%".
const QStringList& ComandosDeGuia();
// The placeholders of a set, in index order.
QStringList ComandosDeGuiaEnConjunto(quint16 conjunto);

// ---- Hour clocks, as data (the clock widget draws them)

// Windows colour values (blue, green, red bytes from high to low).
constexpr quint32 clBlanco = 0xFFFFFF;
constexpr quint32 clVerdeReloj = 0x008000; // scheduled quarter hours
constexpr quint32 clRojoReloj = 0x0000FF;  // time beyond the hour
constexpr quint32 clGrisReloj = 0x808080;  // time not scheduled

// One segment of an hour clock.
struct TSegmentoReloj
{
    QString Caption;
    int Segundos = 0;
    quint32 Color = clBlanco;
    bool Seleccionado = false; // the row being edited (the drawing ignores it)
};
// The events of one hour in order.
using TReloj = QVector<TSegmentoReloj>;

// One segment of a pie as drawn: caption, colour and value.
struct TSegmentoPastel
{
    QString Caption;
    quint32 Color = clBlanco;
    int Valor = 0;
    bool operator==(const TSegmentoPastel&) const = default;
};
using TPastel = QVector<TSegmentoPastel>;

int DuracionDeReloj(const TReloj& reloj);
// The hour pie: the hour's segments, then a grey "No programado" rest up to 3600 seconds.
TPastel PastelDeReloj(const TReloj& reloj);
// The quarter ring of `total` seconds: green quarters, then a red excess or a grey rest.
TPastel AnilloDeCuartos(int total);
// Minute labels around a pie: for each segment, the minute at which it ends (rounded up).
QStringList EtiquetasDeReloj(const TPastel& pastel);

// ---- Playout commands

struct TComandoKestro
{
    QString Comando;
    QString Parametro; // empty when the command takes none
};
const QVector<TComandoKestro>& ComandosKestro();

// ---- Enumeration texts (each reverse routine returns 0 when nothing matches)

QString TextoDeGenero(int genero);
int GeneroDeTexto(const QString& texto);
QString ListaDeGeneros();
QString TextoDeTipoDeRegla(int tipo);
int TipoDeReglaDeTexto(const QString& texto);
QString TextoDeAutoBarajar(int modo);
int AutoBarajarDeTexto(const QString& texto);

// ---- Settings and lookups

// Registry key of the program's settings (per broadcaster once one is open).
QString ClaveRegistroConfiguracion();
// The same key of a given broadcaster (its Siglas; empty: the program-wide key), whichever is
// open now.
QString ClaveRegistroConfiguracion(const QString& estacion);
// The artist of that name, appended when missing. Without a session, dmZEL's dbZEL.
int IDDeArtista(const QString& nombre, TZConnection* coneccion = nullptr);

// The text of one rule line (definicion_reglas); `tiempo` in seconds.
QString DescripcionDeRegla(TZConnection* coneccion, int tipo, const QString& campo1,
                           const QString& valor1, const QString& campo2, const QString& valor2,
                           const QString& campo3, int tiempo, const QString& textoActual = {});

// ---- Categories

void ActualizarDuracionPromedioCategoria(TZConnection* coneccion, int idCategoria);

// The session variable that, while set, keeps the AudioCategorias triggers from recomputing a
// category's average duration on every changed row.
inline const QString kVariableSinPromedioCategoria = QStringLiteral("@ZEL_SIN_PROMEDIO_CATEGORIA");

// For statements that change many songs' categories on one session: the triggers skip the
// per-row average until Terminar clears the variable and runs the triggers' procedure once for
// each category given; leaving without Terminar (an exception) does the same, quietly.
class TPromedioCategoriasAlFinal
{
public:
    explicit TPromedioCategoriasAlFinal(TZConnection* coneccion);
    ~TPromedioCategoriasAlFinal();
    TPromedioCategoriasAlFinal(const TPromedioCategoriasAlFinal&) = delete;
    TPromedioCategoriasAlFinal& operator=(const TPromedioCategoriasAlFinal&) = delete;
    void Agregar(int idCategoria);
    void Terminar();

private:
    TZConnection* m_coneccion;
    QList<int> m_categorias;
    bool m_terminado = false;
};

// Gives every song, package and (when the category rotates by artist) artist of the category a
// new random rotation order: LastUsed NULL and Edad a permutation of 0..n-1, drawn from the
// context's random source; each table shows a progress level of the context. The candidate
// tables of the scheduling engine become stale.
void BarajarCategoria(TZConnection* coneccion, int idCategoria, const QString& nombreCategoria,
                      const TContextoTrabajo& contexto);
// Same, with the program's context.
void BarajarCategoria(TZConnection* coneccion, int idCategoria, const QString& nombreCategoria);
// What a shuffle gave a table's items ("Audio", "Paquetes", "Artistas" when the category
// rotates by artist): each ID's new Edad, in the order of the draws (LastUsed became NULL).
struct TBarajaDeTabla
{
    QString tabla;
    QVector<qint64> ids;
    QVector<int> edades;
};
// BarajarCategoria's shuffle written to the library, leaving the candidate cache alone.
QList<TBarajaDeTabla> EscribirBarajaDeCategoria(TZConnection* coneccion, int idCategoria,
                                                const QString& nombreCategoria,
                                                const TContextoTrabajo& contexto);

// ---- Playout-link settings of the open broadcaster (table ConfigZELKestro)

struct TConfiguracionKestro
{
    QString EnviarComputadora;
    QString EnviarDB = QStringLiteral("Kestro");
    QString EnviarCarpeta = QStringLiteral("Audio");
    QString EnviarRespaldo;
    QString RespaldoDB = QStringLiteral("Kestro");
    QString RespaldoCarpeta = QStringLiteral("Audio");
    QString EnviarCarpeta7Zip;
    int VersionKestro = 12;
    int EnviarPuerto = 6001;
    QString UltimaClave;
};
TConfiguracionKestro& ConfiguracionKestro();
// Reads ConfigZELKestro into ConfiguracionKestro() (NULL columns keep their defaults).
void CargarConfiguracionKestro(TZConnection* coneccion);

// ---- Catalogue-refresh notice (wire exchange shared by the data module and the playout link)

enum class TResultadoAvisoRefresco { Aceptado, SinConexion, SinRespuesta, Rechazado };
struct TAvisoRefresco
{
    TResultadoAvisoRefresco resultado = TResultadoAvisoRefresco::SinConexion;
    QString detalle; // the socket's error when it could not connect, the reply when refused
};
// TCP: sends "REFRESCA_CATALOGO", reads one reply line ("201" accepts), then always "CLOSE".
// Waits at most `msEspera` for the connection and for the reply, running the event loop
// meanwhile so windows stay painted.
TAvisoRefresco EnviarAvisoRefrescoTCP(const QString& host, quint16 puerto, int msEspera);
// UDP: one "REFRESCA_CATALOGO" datagram; raises with the reason when it cannot be sent.
void EnviarAvisoRefrescoUDP(const QString& host, quint16 puerto);

// A legacy INI file (Windows-1252): its sections and keys as written, in file order, looked up as
// Windows looks them up: without regard to case, the name as written winning when it is there,
// else the first written in another case; within a section the first line of a key counts. A
// value loses the blanks around it and the quotes (" or ') that enclose it whole.
struct TIniLegado
{
    struct TSeccion
    {
        QString nombre;
        QList<std::pair<QString, QString>> valores;
    };
    QList<TSeccion> secciones;

    // Section names as written, in file order.
    QStringList Secciones() const;
    // nullptr when there is none.
    const TSeccion* Seccion(const QString& nombre) const;
    QString Valor(const QString& seccion, const QString& clave, const QString& omision) const;
};
TIniLegado LeerIniLegado(const QString& ruta);
QString LeerTexto(const TIniLegado& ini, const char* seccion, const char* clave,
                  const QString& omision);
int LeerEnteroIni(const TIniLegado& ini, const char* seccion, const char* clave, int omision);
