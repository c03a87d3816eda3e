#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

#include <functional>

class TDialogos;

// The decisions of the small dialogs of scheduling (month and day, dates, a time, a value out of
// a list) and the asking of a command's parameter, without their windows.

// The month names of the month list, January first.
const QStringList& NombresDeMeses();
// The day texts "1" .. n of a month (1..12): 28 for February; none without a month.
QStringList DiasDelMes(int mes);
// Month and day as exchanged: 1..12 and 1..31, 0 for none chosen.
QStringList ValidarMesDia(int mes, int dia);
// In range mode the start day may not lie after the end day (times are not compared).
QStringList ValidarRangoFechas(bool modoRango, const QDateTime& inicio, const QDateTime& fin);
QStringList ValidarValorElegido(const QString& valor);
// The items of a value list text: cut at commas, trimmed, sorted.
QStringList OpcionesDeValor(const QString& lista);

// The windows a command's parameter may need.
struct TVentanasParametro
{
    // The value dialog: true on OK with `valor` set to the chosen item.
    std::function<bool(const QString& caption, const QString& prompt, QString& valor,
                       const QString& lista)>
        ElegirValor;
    // The time dialog: true on OK with `hora` set.
    std::function<bool(const QString& caption, const QString& prompt, QTime& hora)> PedirHora;
};

// Asks the parameter of a command by its kind ("(a, b)", "HORA(HH:mm)", "STR", "INT"); true when
// `valor` was changed. A typed "INT" that is not a number shows "Debe ingresar un número.".
bool PedirParametroDeComando(TDialogos& dialogos, const TVentanasParametro& ventanas,
                             const QString& comando, const QString& tipo, QString& valor);
