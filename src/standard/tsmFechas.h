#pragma once

#include <QDate>
#include <QString>

// A fixed calendar of 366 days in which February always has 29 days: index 0 is 1 January, 59 is
// 29 February, 365 is 31 December. Months count from 0 (January) to 11.
int DiaDelAnio(int mes, int dia);
// The reverse of DiaDelAnio; an index above 365 (or below 0) leaves both outputs untouched.
void MesYDiaDeDiaDelAnio(int indice, int& mes, int& dia);

// "Enero".."Diciembre" for 1..12; any other number raises "Mes invalido: " + the number.
QString NombreDelMes(int mes);
// 1..12 for a month name (without regard to case), -1 when none matches.
int NumeroDeMes(const QString& nombre);

// Weekdays count from 0 (Monday) to 6 (Sunday); another number raises an Exception.
QString NombreDelDia(int dia);
// "Lun".."Dom", or with one letter "L", "M", "X", "J", "V", "S", "D".
QString NombreCortoDelDia(int dia, bool unaLetra = false);
// 0 (Monday) to 6 (Sunday).
int DiaDeLaSemana(const QDate& fecha);
int NumeroDiaDeLaSemana(const QDate& fecha);
QString NombreCortoDelDiaDeFecha(const QDate& fecha);
