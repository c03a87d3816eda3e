#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

// Collects the lines the day log receives while it lives.
class TCapturaBitacora
{
public:
    TCapturaBitacora()
        : m_anterior(qInstallMessageHandler(&TCapturaBitacora::Recibir))
    {
        Actual() = this;
    }
    ~TCapturaBitacora()
    {
        qInstallMessageHandler(m_anterior);
        Actual() = nullptr;
    }
    QStringList Lineas() const
    {
        QMutexLocker l(&m_mutex);
        return m_lineas;
    }
    int Contar(const QString& parte) const { return int(Lineas().filter(parte).size()); }

private:
    static TCapturaBitacora*& Actual()
    {
        static TCapturaBitacora* a = nullptr;
        return a;
    }
    static void Recibir(QtMsgType, const QMessageLogContext&, const QString& texto)
    {
        if (TCapturaBitacora* c = Actual()) {
            QMutexLocker l(&c->m_mutex);
            c->m_lineas << texto;
        }
    }
    QtMessageHandler m_anterior;
    mutable QMutex m_mutex;
    QStringList m_lineas;
};
