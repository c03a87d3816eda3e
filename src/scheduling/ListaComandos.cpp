/*
 * Turns the command table's parameter types into control kinds, turns control values into
 * parameter text, and checks a command before the chooser accepts it. ValidarComando ties these
 * together: ParametroDeComando says whether a parameter is required, ComandoConParametro builds
 * the stored text, and RazonComandoLargo checks that text against LargoComandoEnProgramacion.
 * TFlujoComando shows the reasons as an error and refuses OK.
 */
#include "ListaComandos.h"

#include "EstructuraBDZelComun.h"
#include "TsmStrings.h"
#include "ZELUtils.h"
#include "tsmDialogos.h"

#include <QTime>

// Examples: "HORA(hh:mm)" gives Hora with Formato "hh:mm", because mid(5, size-6) drops "HORA("
// and ")". "(ACTIVAR, DESACTIVAR)" gives Lista with two trimmed options. Empty or unrecognised
// text gives Ninguno.
TParametroComando ParametroDeTipo(const QString& tipo)
{
    TParametroComando p;
    const QString t = tipo.trimmed();
    if (t.isEmpty())
        return p;
    if (t.compare(QLatin1String("STR"), Qt::CaseInsensitive) == 0) {
        p.Tipo = TTipoParametro::Texto;
    } else if (t.compare(QLatin1String("INT"), Qt::CaseInsensitive) == 0) {
        p.Tipo = TTipoParametro::Entero;
    } else if (t.startsWith(QLatin1String("HORA("), Qt::CaseInsensitive) &&
               t.endsWith(QLatin1Char(')'))) {
        p.Tipo = TTipoParametro::Hora;
        p.Formato = t.mid(5, t.size() - 6);
    } else if (t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')'))) {
        p.Tipo = TTipoParametro::Lista;
        for (const QString& o : t.mid(1, t.size() - 2).split(QLatin1Char(',')))
            p.Opciones << o.trimmed();
    }
    return p;
}

TParametroComando ParametroDeComando(const QString& comando)
{
    // The match is exact and case-sensitive, and the first matching entry wins.
    for (const TComandoKestro& c : ComandosKestro())
        if (c.Comando == comando)
            return ParametroDeTipo(c.Parametro);
    return {};
}

QString ParametroDeLista(const QString& texto)
{
    if (texto.compare(QLatin1String("ACTIVAR"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("1");
    if (texto.compare(QLatin1String("DESACTIVAR"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("0");
    return texto;
}

QString ParametroDeHora(const QTime& hora, const QString& formato)
{
    return hora.toString(formato);
}

int LargoComandoEnProgramacion()
{
    return kLargoClave;
}

namespace {
// Unstorable characters are checked first, so such text is refused for that reason even when it is
// short enough.
QString RazonLargo(const QString& que, const QString& texto)
{
    // A character the tables cannot keep would reach the playout as "?".
    if (const QString fuera = CaracteresNoGuardables(texto); !fuera.isEmpty())
        return QStringLiteral("%1 \"%2\" tiene caracteres que la base de datos no puede guardar "
                              "(%3); use sólo letras, números y signos comunes.")
            .arg(que, texto, fuera);
    if (texto.size() <= LargoComandoEnProgramacion())
        return {};
    return QStringLiteral("%1 \"%2\" tiene %3 caracteres y en la programación caben %4.")
        .arg(que, texto)
        .arg(texto.size())
        .arg(LargoComandoEnProgramacion());
}
} // namespace

QString RazonComandoLargo(const QString& texto)
{
    return RazonLargo(QStringLiteral("El comando"), texto);
}

QString RazonTextoLargo(const QString& texto)
{
    return RazonLargo(QStringLiteral("El texto"), texto);
}

bool ValidarComando(const QString& comando, const QString& parametro, QStringList& razones)
{
    // A command missing from the table has type Ninguno, so it passes here with an empty
    // parameter.
    if (comando.isEmpty() ||
        (ParametroDeComando(comando).Tipo != TTipoParametro::Ninguno && parametro.isEmpty())) {
        razones << QStringLiteral("No se ha seleccionado un comando o parámetro adecuado.");
        return false;
    }
    // The length is measured on "comando,parametro", so the comma and the parameter count toward
    // the limit.
    if (const QString r = RazonComandoLargo(ComandoConParametro(comando, parametro));
        !r.isEmpty()) {
        razones << r;
        return false;
    }
    return true;
}

TFlujoComando::TFlujoComando(TDialogos& dialogos)
    : TFlujoValor(dialogos)
{}

void TFlujoComando::AntesDeAceptar(bool& permitir)
{
    QStringList razones;
    if (!ValidarComando(valor.comando, valor.parametro, razones)) {
        // Each reason goes on its own line. When the command passes, permitir is left as the
        // caller set it.
        DialogosDados().Mensaje(razones.join(QStringLiteral("\r\n")), TTipoMensaje::Error, mbOK);
        permitir = false;
    }
}

QString ComandoConParametro(const QString& comando, const QString& parametro)
{
    // Example: "X" with "5" gives "X,5"; with an empty parameter only "X" is stored.
    return parametro.isEmpty() ? comando : comando + QLatin1Char(',') + parametro;
}

QString SQLTextosPersonalizados()
{
    return QStringLiteral("SELECT ID, texto, Duracion FROM textos ORDER BY texto");
}
