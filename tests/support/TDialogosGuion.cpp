#include "TDialogosGuion.h"

#include <gtest/gtest.h>

TDialogosGuion::TDialogosGuion(TAlcance alcance)
    : m_alcance(alcance)
{
    // Only Programa scope installs this object through EstablecerDialogos; the destructor hands
    // back nullptr under the same condition, so a Propio object never touches the program-wide
    // dialogs.
    if (m_alcance == Programa)
        EstablecerDialogos(this);
}

TDialogosGuion::~TDialogosGuion()
{
    if (m_alcance == Programa)
        EstablecerDialogos(nullptr);
}

int TDialogosGuion::Mensaje(const QString& texto, TTipoMensaje tipo, TBotonesMensaje botones,
                            const QString&)
{
    mensajes.push_back({tipo, texto, botones});
    // Any button besides mbOK makes it a question. For example, mbOK alone gives false and returns
    // mrOk without consuming an answer, while mbOK|mbCancel gives true. The message is already
    // recorded either way.
    const bool esPregunta = (botones & ~mbOK) != 0;
    if (!esPregunta)
        return mrOk;
    if (respuestas.empty()) {
        // ADD_FAILURE is non-fatal, so the code under test keeps running with the default button.
        ADD_FAILURE() << "Pregunta sin respuesta preparada: " << texto.toStdString();
        return BotonPorOmision(botones);
    }
    const int r = respuestas.front();
    respuestas.pop_front();
    return r;
}

int TDialogosGuion::MostrarTexto(const QString& caption, const QString& prompt,
                                 const QString& texto, bool)
{
    textosMostrados << caption + QLatin1Char('|') + prompt + QLatin1Char('|') + texto;
    if (respuestasTexto.empty())
        return mrOk;
    const int r = respuestasTexto.front();
    respuestasTexto.pop_front();
    return r;
}

bool TDialogosGuion::PedirContrasena(const QString&, const QString&, QString& valor)
{
    // When the queue is empty the call reports cancel and leaves `valor` as it was.
    if (contrasenas.empty())
        return false;
    valor = contrasenas.front();
    contrasenas.pop_front();
    return true;
}

bool TDialogosGuion::PedirTexto(const QString&, const QString&, QString& valor)
{
    if (textos.empty())
        return false;
    valor = textos.front();
    textos.pop_front();
    return true;
}

QString TDialogosGuion::SiguienteArchivo()
{
    // An empty queue yields an empty QString, which callers see as no file chosen.
    if (archivos.empty())
        return {};
    QString r = archivos.front();
    archivos.pop_front();
    return r;
}

QString TDialogosGuion::ElegirArchivoAbrir(const QString&, const QString&, const QString&)
{
    return SiguienteArchivo();
}

QString TDialogosGuion::ElegirArchivoGuardar(const QString&, const QString&, const QString&)
{
    return SiguienteArchivo();
}

QString TDialogosGuion::ElegirCarpeta(const QString& caption, const QString& carpeta,
                                      const QString& etiqueta)
{
    // The request is logged before the shared `archivos` queue is consumed, so a test can check
    // what was asked even when nothing was queued.
    carpetasPedidas << caption + u'|' + carpeta + u'|' + etiqueta;
    return SiguienteArchivo();
}

QStringList TDialogosGuion::TextosDeMensajes() const
{
    QStringList r;
    for (const Mostrado& m : mensajes)
        r << m.texto;
    return r;
}
