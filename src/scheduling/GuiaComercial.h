#pragma once

// Commercial logs: the playout product's text log (".ks2") and the fixed-column export of a
// traffic system (".LOG"), read into breaks of spots.

#include <QString>
#include <QVector>

#include <functional>
#include <optional>

struct TAudioKestro;
class TContextoTrabajo;

struct TSpot
{
    QString Clave; // the spot's key, or a command beginning "@"
    QString Linea; // the whole trimmed line
    QString Interprete = QStringLiteral("SPOT");
    QString Titulo = QStringLiteral("SPOT");
    int Duracion = 0; // seconds
    QString GUID;
    bool EsComando() const { return Clave.startsWith(QLatin1Char('@')); }
};

struct TCorteComercial
{
    int Hora = 0; // seconds of the day
    QVector<TSpot> Spots;
    int Total = 0; // seconds
};
using TCortesComerciales = QVector<TCorteComercial>;

// "hh:mm:ss" (or "hh:mm" when `sinSegundos`) by character positions; EConvertError when a part
// is not a number in range.
int HoraDeTexto(const QString& texto, bool sinSegundos = false);
// The same for a time of the day: hours past 23 raise EConvertError too.
int HoraDelDiaDeTexto(const QString& texto, bool sinSegundos = false);
bool EsHoraDeTexto(const QString& texto);
bool EsGUIDDeTexto(const QString& texto);

// Both readers read the whole file first: a line that can't be read raises EInOutError naming
// the file and the line, and nothing is returned. Totals are the sums of the spots' durations.
// With a context the reading shows its progress by lines and stops with EAbort when cancelled.
// In a ".ks2" log a spot without a time, and a playout command ("@..."), lasts `duracionPromedio`.
TCortesComerciales LeerKs2(const QString& archivo, int duracionPromedio,
                           const TContextoTrabajo* contexto = nullptr);
TCortesComerciales LeerLogComercial(const QString& archivo,
                                    const TContextoTrabajo* contexto = nullptr);
// By extension (".ks2" or ".log", any case); any other gives no breaks.
TCortesComerciales LeerGuiaComercial(const QString& archivo, int duracionPromedio,
                                     const TContextoTrabajo* contexto = nullptr);
// The number of spots of all the breaks.
int SpotsDeCortes(const TCortesComerciales& cortes);

// Completes the spots of a ".ks2" log from the playout catalogue (keys not found read "Clave no
// encontrada") and totals each break again; EAbort when the context is cancelled.
void CompletarConKestro(
    TCortesComerciales& cortes,
    const std::function<std::optional<TAudioKestro>(const QString& clave)>& buscar,
    const TContextoTrabajo& contexto);

// Options of one import.
struct TOpcionesGuiaComercial
{
    QString Archivo;
    bool PorReloj = true;
    int DuracionPromedio = 30; // seconds
    bool BorrarCortes = true;
    bool EtiquetaCorte = true;
};
