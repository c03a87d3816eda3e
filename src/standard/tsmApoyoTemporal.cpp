#include "tsmApoyoTemporal.h"

#include <QDebug>

namespace zel::apoyo {

void EscribirBitacora(const QString& texto)
{
    qWarning().noquote() << texto;
}

bool ModoDebug()
{
    return false;
}

void AgregarMensaje(QString& mensajes, const QString& mensaje)
{
    if (!mensajes.isEmpty() && !mensajes.endsWith(QLatin1Char('\n')))
        mensajes += QLatin1Char('\n');
    mensajes += mensaje;
}

QStringList SepararTexto(const QString& texto, const QString& separador)
{
    QStringList r;
    if (texto.isEmpty())
        return r;
    for (const QString& p : texto.split(separador))
        r << p.trimmed();
    return r;
}

bool EstaEnLista(const QString& valor, const QString& lista, const QString& separador)
{
    for (const QString& p : lista.split(separador))
        if (p.trimmed().compare(valor, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString SubLlaveRegistro;

} // namespace zel::apoyo
