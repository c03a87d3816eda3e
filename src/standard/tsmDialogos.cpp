/*
 * Sends every user dialog through one process-wide TDialogos: the installed one if any, otherwise
 * a built-in headless instance. The file also supplies the short helpers and the rules for
 * choosing a button. The headless instance writes messages and texts to standard error and the day
 * log. It answers questions with BotonQueNoCambiaNada, and entry and file-choice prompts come back
 * as cancelled.
 */
#include "tsmDialogos.h"

#include "tsmDebugUtils.h"

#include <QTextStream>

#include <cstdio>

namespace {
// A static instance that lives for the whole process, so Dialogos can always return a reference.
TDialogosSinVentanas gSinVentanas;
// Not owned; the caller keeps it alive until it is replaced or reset with nullptr.
TDialogos* gDialogos = nullptr;

// What was shown without a window goes to the day log and to the error output.
void Anotar(const QString& texto)
{
    // Written to stderr first, so the text is seen even if logging fails.
    QTextStream(stderr) << texto << Qt::endl;
    try {
        // Level 0 and not limited to debug mode, so it is logged in every run.
        WriteLog(QStringLiteral("Sin ventanas: ") + texto, 0);
    } catch (const std::exception&) {
    }
}
} // namespace

TDialogos& Dialogos()
{
    return gDialogos ? *gDialogos : gSinVentanas;
}

void EstablecerDialogos(TDialogos* dialogos)
{
    gDialogos = dialogos;
}

int BotonPorOmision(TBotonesMensaje botones)
{
    // Checked in priority order. Example: mbYesNoCancel gives mrYes (6), mbOKCancel gives mrOk
    // (1), and no buttons at all gives mrOk.
    const std::pair<int, int> orden[] = {
        {mbYes, mrYes},         {mbYesToAll, mrYesToAll}, {mbOK, mrOk},
        {mbRetry, mrRetry},     {mbIgnore, mrIgnore},     {mbNo, mrNo},
        {mbNoToAll, mrNoToAll}, {mbAbort, mrAbort},       {mbCancel, mrCancel}};
    for (const auto& [boton, resultado] : orden)
        if (botones & boton)
            return resultado;
    return mrOk;
}

void MostrarError(const QString& texto)
{
    Dialogos().Mensaje(texto, TTipoMensaje::Error, mbOK);
}

void MostrarInformacion(const QString& texto)
{
    Dialogos().Mensaje(texto, TTipoMensaje::Informacion, mbOK);
}

void MostrarAdvertencia(const QString& texto)
{
    Dialogos().Mensaje(texto, TTipoMensaje::Advertencia, mbOK);
}

bool Confirmar(const QString& texto, TTipoMensaje tipo)
{
    return Dialogos().Mensaje(texto, tipo, mbYesNo) == mrYes;
}

int BotonQueNoCambiaNada(TBotonesMensaje botones)
{
    // Example: mbYesNoCancel gives mrCancel (2), mbYesNo gives mrNo (7) and mbOK gives mrOk.
    const std::pair<int, int> orden[] = {
        {mbCancel, mrCancel}, {mbNo, mrNo},   {mbNoToAll, mrNoToAll},
        {mbAbort, mrAbort},   {mbOK, mrOk},   {mbIgnore, mrIgnore},
        {mbRetry, mrRetry},   {mbYes, mrYes}, {mbYesToAll, mrYesToAll}};
    for (const auto& [boton, resultado] : orden)
        if (botones & boton)
            return resultado;
    return mrOk;
}

int TDialogosSinVentanas::Mensaje(const QString& texto, TTipoMensaje, TBotonesMensaje botones,
                                  const QString&)
{
    // Nobody can answer: a question gets the answer that changes nothing.
    const int respuesta = BotonQueNoCambiaNada(botones);
    // The answer is logged only when some button other than OK was offered; mbOK alone logs just
    // the text.
    Anotar(QStringLiteral("[mensaje] ") + texto +
           (botones & ~mbOK ? QStringLiteral(" -> respuesta sin ventanas: %1").arg(respuesta)
                            : QString()));
    return respuesta;
}

int TDialogosSinVentanas::MostrarTexto(const QString& caption, const QString&, const QString& texto,
                                       bool)
{
    Anotar(QStringLiteral("[") + caption + QStringLiteral("] ") + texto);
    // Reports OK even when mostrarCancelar offered Cancel.
    return mrOk;
}

bool TDialogosSinVentanas::PedirContrasena(const QString&, const QString&, QString&)
{
    // false means cancelled; valor is left as it came.
    return false;
}

bool TDialogosSinVentanas::PedirTexto(const QString&, const QString&, QString&)
{
    return false;
}

QString TDialogosSinVentanas::ElegirArchivoAbrir(const QString&, const QString&, const QString&)
{
    // An empty path means cancelled.
    return {};
}

QString TDialogosSinVentanas::ElegirArchivoGuardar(const QString&, const QString&, const QString&)
{
    return {};
}

QString TDialogosSinVentanas::ElegirCarpeta(const QString&, const QString&, const QString&)
{
    return {};
}
