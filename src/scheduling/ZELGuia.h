#pragma once

// The daily guide file that the playout product plays from: one line per event of the day's saved
// schedule, written from the templates of the broadcaster's `configuracion` row.

#include "tsmContextoTrabajo.h"
#include "tsmExcepciones.h"

#include "ZELUtils.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

class TDialogos;
class TZConnection;
class TNivelTrabajo;

// Flags of GenerarGuia.
enum TOpcionGuia : int {
    ogSinPisadores = 1,          // leave out talk-over rows
    ogSinPisadoresHuerfanos = 2, // leave out orphan talk-over rows
};

// The placeholder of an index ("%EVENTO%" ... "%XML_EVENTO_KESTRO%"); "%SIGLAS%" for any other.
QString NombreComandoGuia(int indice);
constexpr int kNumeroComandosGuia = 15;
// The key up to its first blank.
QString PrimeraPalabraDeClave(const QString& clave);

// The guide settings of the broadcaster's single `configuracion` row.
struct TConfiguracionGuia
{
    QString RutaGuia;         // local folder ending with "/"; empty when not set
    QString RutaGuiaRespaldo; // same; empty = no backup copy
    QString NombreArchivo;
    QString Extension;
    QString FormatoFecha = QStringLiteral("yyyymmdd"); // prepared: lower case, "a" -> "y"
    QString FormatoHora = QStringLiteral("hh:nn");     // prepared: lower case, "m" -> "n"
    bool JSON = false;
    bool EscaparXML = false;
    QString CharPrincipioGuia;
    QString CharFinalGuia;
    QString CharAntesHora;
    QString CharDespuesHora;
    QString CharClave;
    QString CharComerciales;
    bool IncluirTextos = false;
    QString FormatoEntradas;
    QString FormatoSalidas;
    bool LigarEntradasYSalidas = false;
    bool CodificarUTF8 = false;
    // Entry and exit switches by weekday (0 Monday .. 6 Sunday) and hour.
    bool Entrada[7][24] = {};
    bool Salida[7][24] = {};

    bool EsKS1() const { return Extension.toUpper() == QLatin1String("KS1"); }
    bool EsXM1() const { return Extension.toUpper() == QLatin1String("XM1"); }
};

// What one line of the guide says about its event.
struct TValoresLineaGuia
{
    int PisadaVolAudioPrincipal = 100; // 100 = none
    double FadeTimeMS = -1;            // -1 = none
    bool FadeOnCue = true;
    double Cue = -1; // -1 = none
    bool EsPisador = false;
    double PuntoPisada = -1; // -1 = none
    int Ligado = 0;          // 0 = not linked
    QString Duracion;        // whole seconds as text; empty when unknown
    QString Titulo;
    QString Interprete;
    QString GUID;
    QString Clave;
    int Hora = 0;
    qint64 DuracionEnHora = 0; // seconds written before in this hour
};

// One template line with the placeholders of its set expanded; `duracionAcumulada` (seconds) is
// reset by %REINICIAR_DURACION_ACUMULADA%. Values are inserted as they are: a value is never read
// again as a template.
QString ExpandirLineaGuia(const TConfiguracionGuia& conf, const QString& plantilla,
                          quint16 conjunto, const QString& siglas, const TValoresLineaGuia& v,
                          qint64& duracionAcumulada, const QDate& fecha);
// The "    <EVENTO .../>" element of %XML_EVENTO_KESTRO% for a key already escaped as asked.
QString ElementoXMLEventoKestro(const TValoresLineaGuia& v, const QString& clave);

// One row of the day's schedule as the guide reads it.
struct TRenglonGuia
{
    QString Tabla;
    int Hora = 0;
    int Posicion = 0;
    QString Clave;
    bool EsVestidura = false;
    QString GUID;
    QString Duracion; // whole seconds, empty when NULL
    QString Titulo;
    QString Interprete;
    int Ligado = 0;
    double PuntoPisada = -1;
    bool EsPisador = false;
    double Cue = -1;
    bool FadeOnCue = true;
    double FadeTimeMS = -1;
    int PisadaVolAudioPrincipal = 100;
    QString Automatizacion; // the song's own event template
};

// The lines of one day's guide, without line ends. `maxLigado` is the day's highest link number;
// `comandosKestro` says whether a main playout computer is configured (command rows then use
// CharComerciales). `progreso` advances once per row.
QStringList LineasGuia(const TConfiguracionGuia& conf, const std::vector<TRenglonGuia>& renglones,
                       const QDate& fecha, const QString& siglas, int maxLigado,
                       bool comandosKestro, const TNivelTrabajo* progreso = nullptr);
// The file's bytes: Windows-1252 (or UTF-8 without byte-order mark), every line ended by CR LF.
QByteArray BytesGuia(const TConfiguracionGuia& conf, const QStringList& lineas);

// A guide that could not be written; the message says why. Nothing was stamped.
ZEL_EXCEPTION_CLASS(EGuiaNoGenerada, Exception)
// The day has no schedule: there is no guide to write.
ZEL_EXCEPTION_CLASS(ESinProgramacion, EGuiaNoGenerada)

// Generates and names guide files on one broadcaster database.
class TGuiaDiaria
{
public:
    struct TContexto
    {
        TZConnection* Conexion = nullptr; // the broadcaster database
        QString Siglas;
        QString ComputadoraKestro; // ENVIARCOMPUTADORA; empty when none
        // Progress and activity (by default on `Conexion`) of the export.
        TContextoTrabajo Trabajo;
    };

    explicit TGuiaDiaria(TContexto contexto);

    // Reads the settings of `configuracion` (again).
    void CargarConfiguracion();
    const TConfiguracionGuia& Configuracion() const { return m_conf; }
    void AsignarConfiguracion(const TConfiguracionGuia& conf) { m_conf = conf; }

    // Guide folder + expanded name + "." + extension; empty when one of them is empty.
    QString NombreArchivo(const QDate& fecha) const;
    // Writes the day's guide into the guide folder (and the backup folder), then stamps
    // FechaAutomatizacion. Raises EGuiaNoGenerada when the settings or the folders are wrong or
    // the guide cannot be written, ESinProgramacion when the day has no schedule.
    void Generar(int opciones, const QDate& fecha);

private:
    TContexto m_ctx;
    TConfiguracionGuia m_conf;
};

// Settings of the open broadcaster's `configuracion` row (through the data module).
QString LeerConfiguracionTexto(const QString& campo, bool recortar = true);
bool LeerConfiguracionBooleana(const QString& campo);
// The open broadcaster's guide file of a date (through the data module).
QString NombreArchivoGuia(const QDate& fecha);
// Writes the open broadcaster's guide of a date; a day without schedule (as information) and a
// guide not written (as an error) are told through `dialogos`.
bool GenerarGuia(TDialogos& dialogos, int opciones, const QDate& fecha);

// Keys of the day that the main playout computer's catalogue lacks, separated by commas; a
// connection failure puts its message in their place. Shows a level of the context's progress
// and stops early when the context is cancelled.
void VerificarClavesEnCabina(const QString& host, QString& lista, const QDate& fecha,
                             TZConnection* coneccionZel = nullptr,
                             const QString& baseDatosKestro = QStringLiteral("Kestro"),
                             const TContextoTrabajo& contexto = {});
bool ExisteClaveEnCabina(const QString& clave, TZConnection* coneccion,
                         const QString& computadoraKestro);
