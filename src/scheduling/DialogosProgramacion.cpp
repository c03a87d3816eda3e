/*
 * Holds the decisions of the scheduling dialogs apart from their windows: the month and day lists,
 * the checks that turn a dialog's value into refusal texts, the sorting of a value list, and the
 * asking of a command parameter by its kind. Each TFlujo constructor hands its check to
 * TFlujoValor, whose Validar runs it on the value the window put in `valor`.
 * PedirParametroDeComando picks a window from the kind text and writes `valor` only when that
 * window is accepted and, for INT, the text passes the integer check.
 */
#include "DialogosProgramacion.h"

#include "CondicionesFormula.h"
#include "TsmStrings.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"

#include <algorithm>

const QStringList& NombresDeMeses()
{
    static const QStringList meses = {
        QStringLiteral("Enero"),   QStringLiteral("Febrero"),   QStringLiteral("Marzo"),
        QStringLiteral("Abril"),   QStringLiteral("Mayo"),      QStringLiteral("Junio"),
        QStringLiteral("Julio"),   QStringLiteral("Agosto"),    QStringLiteral("Septiembre"),
        QStringLiteral("Octubre"), QStringLiteral("Noviembre"), QStringLiteral("Diciembre")};
    return meses;
}

QStringList DiasDelMes(int mes)
{
    int n = 31;
    // February always gets 28 days, with no leap day; a month outside 1..12 sets n to 0, so the
    // loop below adds no day.
    if (mes < 1 || mes > 12)
        n = 0;
    else if (mes == 2)
        n = 28;
    else if (mes == 4 || mes == 6 || mes == 9 || mes == 11)
        n = 30;
    QStringList dias;
    for (int d = 1; d <= n; ++d)
        dias << QString::number(d);
    return dias;
}

QStringList ValidarMesDia(int mes, int dia)
{
    QStringList r;
    // Both reasons can come back together: month 0 and day 0 give two texts.
    if (mes <= 0)
        r << QStringLiteral("No se ha seleccionado el mes");
    if (dia <= 0)
        r << QStringLiteral("No se ha seleccionado el dia");
    return r;
}

QStringList ValidarRangoFechas(bool modoRango, const QDateTime& inicio, const QDateTime& fin)
{
    // An invalid date on either side skips the check, so a range with a null end date is accepted.
    if (modoRango && inicio.date().isValid() && fin.date().isValid() && inicio.date() > fin.date())
        return {QStringLiteral("La fecha de inicio no puede ser mayor a la fecha de fin")};
    return {};
}

QStringList ValidarValorElegido(const QString& valor)
{
    if (valor.isEmpty())
        return {QStringLiteral("No se ha seleccionado un valor.")};
    return {};
}

QStringList OpcionesDeValor(const QString& lista)
{
    QStringList r;
    SepararTexto(lista, QStringLiteral(","), r);
    // Sorted by the user's locale rather than by character code.
    std::sort(r.begin(), r.end(), [](const QString& a, const QString& b) {
        return QString::localeAwareCompare(a, b) < 0;
    });
    return r;
}

TFlujoMesDia::TFlujoMesDia(TDialogos& dialogos)
    : TFlujoValor(dialogos, [](const TMesDia& v) { return ValidarMesDia(v.mes, v.dia); })
{}

TFlujoRangoFechas::TFlujoRangoFechas(TDialogos& dialogos)
    : TFlujoValor(dialogos, [](const TRangoFechas& v) {
        // Both dates become midnight datetimes, so the check compares days only.
        return ValidarRangoFechas(v.rango, QDateTime(v.inicio, QTime()), QDateTime(v.fin, QTime()));
    })
{}

TFlujoValorElegido::TFlujoValorElegido(TDialogos& dialogos)
    : TFlujoValor(dialogos, &ValidarValorElegido)
{}

bool PedirParametroDeComando(TDialogos& dialogos, const TVentanasParametro& ventanas,
                             const QString& comando, const QString& tipo, QString& valor)
{
    const QString caption = QStringLiteral("Parámetro del comando ") + comando;
    const QString prompt = QStringLiteral("Valor:");
    // The kind is trimmed before it is read; a blank kind opens no window and returns false.
    const QString t = tipo.trimmed();
    if (t.isEmpty())
        return false;
    // The text between the parentheses is the list handed to the window; `elegido` starts as the
    // current value, and a refused or missing window leaves `valor` as it was.
    if (t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')'))) {
        QString elegido = valor;
        if (!ventanas.ElegirValor ||
            !ventanas.ElegirValor(caption, prompt, elegido, t.mid(1, t.size() - 2)))
            return false;
        // What is stored is what ValorDeOpcionElegida makes of the chosen item.
        valor = ValorDeOpcionElegida(elegido);
        return true;
    }
    if (t.startsWith(QLatin1String("HORA("), Qt::CaseInsensitive) && t.endsWith(QLatin1Char(')'))) {
        // For "HORA(HH:mm)" (11 characters) mid(5, 5) drops the five characters of "HORA(" and the
        // final ")", leaving the format "HH:mm".
        const QString formato = t.mid(5, t.size() - 6);
        QTime hora = QTime::fromString(valor, formato);
        // A value that does not parse in that format starts the window at 00:00.
        if (!hora.isValid())
            hora = QTime(0, 0);
        if (!ventanas.PedirHora || !ventanas.PedirHora(caption, prompt, hora))
            return false;
        valor = hora.toString(formato);
        return true;
    }
    const QString mayusculas = t.toUpper();
    // Compared without case; any other kind opens no window and returns false.
    if (mayusculas != QLatin1String("STR") && mayusculas != QLatin1String("INT"))
        return false;
    QString texto = valor;
    if (!dialogos.PedirTexto(caption, prompt, texto))
        return false;
    if (mayusculas == QLatin1String("INT")) {
        try {
            // A failed integer check shows its message and leaves `valor` unchanged.
            ValidarParametroEntero(texto);
        } catch (const Exception& e) {
            dialogos.Mensaje(e.Message(), TTipoMensaje::Error, mbOK);
            return false;
        }
    }
    valor = texto;
    return true;
}

bool UnSoloEvento(TDialogos& dialogos, qsizetype seleccionados)
{
    // None selected also passes.
    if (seleccionados <= 1)
        return true;
    dialogos.Mensaje(
        QStringLiteral("Esta operación no puede realizarse con varios eventos seleccionados"),
        TTipoMensaje::Error, mbOK);
    return false;
}
