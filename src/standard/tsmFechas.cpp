/*
 * A fixed 366-day calendar with month and weekday names in Spanish: month starts are kept in one
 * table that DiaDelAnio and MesYDiaDeDiaDelAnio both read, so the two conversions stay inverse.
 * Weekday names are checked through one shared range test, and the QDate helpers reduce a date to
 * that 0–6 weekday first.
 */
#include "tsmFechas.h"

#include "tsmExcepciones.h"

#include <array>

namespace {
// First index of each month in the 366-day calendar.
constexpr std::array<int, 12> kInicioDeMes = {0,   31,  60,  91,  121, 152,
                                              182, 213, 244, 274, 305, 335};

// Indexed by month number minus one, since NombreDelMes takes 1..12 while the calendar functions
// take 0..11.
const std::array<const char*, 12> kMeses = {"Enero",      "Febrero", "Marzo",     "Abril",
                                            "Mayo",       "Junio",   "Julio",     "Agosto",
                                            "Septiembre", "Octubre", "Noviembre", "Diciembre"};

void RevisarDia(int dia)
{
    // Shared by both weekday-name functions, so an out-of-range index raises before it can index
    // the 7-entry arrays.
    if (dia < 0 || dia > 6)
        throw Exception(QStringLiteral("Día invalido: ") + QString::number(dia));
}
} // namespace

int DiaDelAnio(int mes, int dia)
{
    // A month outside 0..11 gives back the day number as it came, with no offset added.
    if (mes < 0 || mes > 11)
        return dia;
    // The day is 1-based and the index 0-based, hence the minus one: month 1 (February), day 29
    // gives 31 + 29 - 1 = 59.
    return kInicioDeMes[mes] + dia - 1;
}

void MesYDiaDeDiaDelAnio(int indice, int& mes, int& dia)
{
    if (indice < 0 || indice > 365)
        return;
    // Walks down from December to the last month whose start is not after the index: for 59,
    // starts 335, 305 … 60 are all greater, so m stops at 1 (start 31) and dia = 59 - 31 + 1 = 29.
    int m = 11;
    while (kInicioDeMes[m] > indice)
        --m;
    mes = m;
    dia = indice - kInicioDeMes[m] + 1;
}

QString NombreDelMes(int mes)
{
    if (mes < 1 || mes > 12)
        throw Exception(QStringLiteral("Mes invalido: ") + QString::number(mes));
    return QString::fromUtf8(kMeses[mes - 1]);
}

int NumeroDeMes(const QString& nombre)
{
    // Compares against the names NombreDelMes gives, so both functions share one list; "marzo" and
    // "MARZO" both give 3.
    for (int m = 1; m <= 12; ++m)
        if (nombre.compare(NombreDelMes(m), Qt::CaseInsensitive) == 0)
            return m;
    return -1;
}

QString NombreDelDia(int dia)
{
    static const std::array<QString, 7> nombres = {
        QStringLiteral("Lunes"),  QStringLiteral("Martes"),  QStringLiteral("Miércoles"),
        QStringLiteral("Jueves"), QStringLiteral("Viernes"), QStringLiteral("Sábado"),
        QStringLiteral("Domingo")};
    RevisarDia(dia);
    return nombres[dia];
}

QString NombreCortoDelDia(int dia, bool unaLetra)
{
    static const std::array<const char*, 7> cortos = {"Lun", "Mar", "Mie", "Jue",
                                                      "Vie", "Sab", "Dom"};
    // Miércoles takes "X" so that it is not confused with the "M" of Martes.
    static const std::array<const char*, 7> letras = {"L", "M", "X", "J", "V", "S", "D"};
    RevisarDia(dia);
    return QString::fromLatin1(unaLetra ? letras[dia] : cortos[dia]);
}

int DiaDeLaSemana(const QDate& fecha)
{
    // QDate counts 1 (Monday) to 7 (Sunday); an invalid date gives 0, so here -1, which the name
    // functions then reject with an Exception.
    return fecha.dayOfWeek() - 1;
}

int NumeroDiaDeLaSemana(const QDate& fecha)
{
    return DiaDeLaSemana(fecha);
}

QString NombreCortoDelDiaDeFecha(const QDate& fecha)
{
    return NombreCortoDelDia(DiaDeLaSemana(fecha));
}
