#pragma once

#include "BaseFrmLogica.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

#include <functional>
#include <utility>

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
// The items of a value list text: cut at commas into trimmed pieces (an empty or blank list, or a
// trailing comma, gives no empty item), sorted.
QStringList OpcionesDeValor(const QString& lista);
// An action on one event of an editor: true with one selected (or none); with several the
// refusal is told through `dialogos` and false returned.
bool UnSoloEvento(TDialogos& dialogos, qsizetype seleccionados);

// The flow of a small dialog that gives one value: what its editors hold (`valor`, put there by
// the window before OK, read by its caller after it), refused with the reasons `razones` gives for
// it (none given: always accepted).
template <class T> class TFlujoValor : public TFlujoOKCancel
{
public:
    using TRazones = std::function<QStringList(const T&)>;
    explicit TFlujoValor(TDialogos& dialogos, TRazones razones = {})
        : TFlujoOKCancel(dialogos)
        , m_razones(std::move(razones))
    {}

    T valor{};

    bool Validar(QStringList& errores) override
    {
        const QStringList r = m_razones ? m_razones(valor) : QStringList();
        errores << r;
        return r.isEmpty();
    }

private:
    TRazones m_razones;
};

// A month and a day of the year, 0 for none chosen.
struct TMesDia
{
    int mes = 0;
    int dia = 0;
};
// The month and day dialog: both must be chosen.
class TFlujoMesDia : public TFlujoValor<TMesDia>
{
public:
    explicit TFlujoMesDia(TDialogos& dialogos);
};

// One date, or a range of dates (`rango`).
struct TRangoFechas
{
    bool rango = false;
    QDate inicio, fin;
};
// The date dialog: a range may not start after it ends.
class TFlujoRangoFechas : public TFlujoValor<TRangoFechas>
{
public:
    explicit TFlujoRangoFechas(TDialogos& dialogos);
};

// The value dialog (a command parameter with fixed values): one must be chosen.
class TFlujoValorElegido : public TFlujoValor<QString>
{
public:
    explicit TFlujoValorElegido(TDialogos& dialogos);
};

// The time dialog (a command parameter of kind "HORA(...)"): any time is taken.
using TFlujoHora = TFlujoValor<QTime>;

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
