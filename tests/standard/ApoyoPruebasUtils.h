/*
 * Captures what the day log receives. Construction records the file's current size as a start
 * offset, and each call to Lineas or Contar rereads the file from that offset, so every call sees
 * all the lines appended since the capture began.
 */
#pragma once

#include "ZelTestImpresion.h"
#include "tsmDebugUtils.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// The lines the day log receives while it lives, without their time stamp and indentation.
class TCapturaBitacora
{
public:
    TCapturaBitacora()
        : m_ruta(RutaLogDelDia(QDateTime::currentDateTime()))
    {
        QFile f(m_ruta);
        m_inicio = f.exists() ? f.size() : 0;
    }
    QStringList Lineas() const
    {
        QFile f(m_ruta);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        f.seek(m_inicio);
        // Strips a leading yyyy/MM/dd - hh:mm:ss.zzz stamp and the spaces after it.
        static const QRegularExpression sello(
            QStringLiteral("^\\d{4}/\\d\\d/\\d\\d - \\d\\d:\\d\\d:\\d\\d\\.\\d{3}: *"));
        QStringList r;
        for (const QString& l : QString::fromUtf8(f.readAll()).split(QRegularExpression("\r?\n")))
            if (!l.isEmpty())
                r << QString(l).remove(sello);
        return r;
    }
    // Counts the lines that contain the text, case-sensitively.
    int Contar(const QString& parte) const { return int(Lineas().filter(parte).size()); }

private:
    QString m_ruta;
    qint64 m_inicio = 0;
};
