#include "tsmDialogos.h"

#include <QTextStream>

#include <cstdio>

namespace {
TDialogosSinVentanas gSinVentanas;
TDialogos* gDialogos = nullptr;

void Anotar(const QString& texto)
{
    QTextStream(stderr) << texto << Qt::endl;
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

int TDialogosSinVentanas::Mensaje(const QString& texto, TTipoMensaje, TBotonesMensaje botones,
                                  const QString&)
{
    Anotar(QStringLiteral("[mensaje] ") + texto);
    return BotonPorOmision(botones);
}

int TDialogosSinVentanas::MostrarTexto(const QString& caption, const QString&, const QString& texto,
                                       bool)
{
    Anotar(QStringLiteral("[") + caption + QStringLiteral("] ") + texto);
    return mrOk;
}

bool TDialogosSinVentanas::PedirContrasena(const QString&, const QString&, QString&)
{
    return false;
}

bool TDialogosSinVentanas::PedirTexto(const QString&, const QString&, QString&)
{
    return false;
}

QString TDialogosSinVentanas::ElegirArchivoAbrir(const QString&, const QString&, const QString&)
{
    return {};
}

QString TDialogosSinVentanas::ElegirArchivoGuardar(const QString&, const QString&, const QString&)
{
    return {};
}

QString TDialogosSinVentanas::ElegirCarpeta(const QString&, const QString&)
{
    return {};
}
