#pragma once

#include <QString>

#include <exception>

// The program's own errors. `Exception` is the general class: its message is the Spanish text the
// user sees; ClassName() is what logs and failure files record ("Exception: mensaje").
class Exception : public std::exception
{
public:
    explicit Exception(QString mensaje)
        : m_mensaje(std::move(mensaje))
        , m_utf8(m_mensaje.toUtf8())
    {}
    const QString& Message() const { return m_mensaje; }
    virtual QString ClassName() const { return QStringLiteral("Exception"); }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_mensaje;
    QByteArray m_utf8;
};

#define ZEL_EXCEPTION_CLASS(Nombre, Base)                                                          \
    class Nombre : public Base                                                                     \
    {                                                                                              \
    public:                                                                                        \
        using Base::Base;                                                                          \
        QString ClassName() const override { return QStringLiteral(#Nombre); }                     \
    };

// A statement the server refused or a connection that failed.
ZEL_EXCEPTION_CLASS(EDatabaseError, Exception)
// A text that does not convert to a number or a date.
ZEL_EXCEPTION_CLASS(EConvertError, Exception)
// A file or folder operation that failed.
ZEL_EXCEPTION_CLASS(EInOutError, Exception)
// A programming error (a broken precondition).
ZEL_EXCEPTION_CLASS(EAssertionFailed, Exception)
// The user cancelled a long operation.
ZEL_EXCEPTION_CLASS(EAbort, Exception)

// Class name and message of any exception, for logs ("Exception: mensaje").
inline QString ClaseDeExcepcion(const std::exception& e)
{
    if (auto z = dynamic_cast<const Exception*>(&e))
        return z->ClassName();
    return QStringLiteral("std::exception");
}
inline QString MensajeDeExcepcion(const std::exception& e)
{
    if (auto z = dynamic_cast<const Exception*>(&e))
        return z->Message();
    return QString::fromUtf8(e.what());
}
