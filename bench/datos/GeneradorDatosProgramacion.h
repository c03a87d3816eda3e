#pragma once

// A broadcaster library generated from a fixed seed, for the scheduling benchmark and for tests
// of the scheduling engine: songs with files, artists and categories, packages, hour- and
// date-restricted songs, texts, 24 hourly formulas, their assignments and two rule sets.
// The same parameters always give the same rows.

#include <QDate>
#include <QSqlDatabase>
#include <QString>

struct TParametrosDatosProgramacion
{
    int canciones = 5000;
    int artistas = 800;
    quint32 semilla = 20261212;
    // First day to be scheduled: the rotation history lies before it, the validity windows,
    // the special date and the day-of-year assignment inside the following `dias` days.
    QDate inicio = QDate(2027, 1, 4);
    int dias = 30;
};

// The fixed catalogue. Every automatic shuffle mode (0 to 3) occurs; one category groups its
// songs by performer, one rotates packages, one is imaging, two hold hour-restricted songs and
// one date-restricted songs.
namespace DatosProgramacion {
enum TCategoria {
    catExitos = 1,      // AutoBarajar 2
    catRecurrentes = 2, // 3
    catOro80 = 3,       // 3
    catOro90 = 4,       // 1
    catEstrenos = 5,    // 2, half of its songs with a validity window inside the range
    catBaladas = 6,     // 0, own artist separation
    catRock = 7,        // 2, some songs barred on weekday mornings (06 to 09)
    catAgrupados = 8,   // 2, AgruparInterpretes
    catPaquetes = 9,    // 1, songs in packages of four
    catTropical = 10,   // 3
    catVestidura = 11,  // 1, EsVestidura
    catNocturnas = 12,  // 0, songs allowed only from 22 to 05
    NumCategorias = 12
};
constexpr int NumFormulas = 24; // formula ID = hour + 1
constexpr int EventosPorFormula = 14;
constexpr int NumTextos = 10;
constexpr int ReglaGeneral = 1;  // types 1 to 5; formulas of hours 06 to 23
constexpr int ReglaNocturna = 2; // types 1, 4 and 5; formulas of hours 00 to 05
// Artist asked for by name in the formulas of hours 08, 14 and 20.
constexpr int ArtistaEspecifico = 3;
} // namespace DatosProgramacion

struct TResumenDatosProgramacion
{
    int canciones = 0;
    int archivos = 0; // AudioArchivos rows
    int artistas = 0;
    int artistasDeCanciones = 0;   // AudioArtistas rows
    int categoriasDeCanciones = 0; // AudioCategorias rows
    int paquetes = 0;
    int cancionesConHorario = 0; // songs with some Programar flag 0
    int cancionesConVigencia = 0;
    int eventos = 0; // Eventos_Formula rows
    int definicionesDeReglas = 0;
    QDate fechaEspecial;   // the date of AsignacionesEspeciales
    QDate fechaAnual;      // the month and day of AsignacionesAnuales
    qint64 sentencias = 0; // statements sent
    qint64 milisegundos = 0;
};

class TGeneradorDatosProgramacion
{
public:
    // `db`: an open connection to a broadcaster database that has the program's schema and no
    // library, formulas or rules yet (`asignacion` and `configuracion` may hold their rows).
    TGeneradorDatosProgramacion(QSqlDatabase db, TParametrosDatosProgramacion parametros);

    // Fills the database; raises EDatabaseError with the failing statement's start.
    TResumenDatosProgramacion Generar();

private:
    class TImpl;
    QSqlDatabase m_db;
    TParametrosDatosProgramacion m_p;
};
