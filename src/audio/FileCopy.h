#pragma once

#include <QObject>
#include <QString>

// Copies one file in blocks of 16 KiB through the safe writer (tsmEscrituraSegura.h): every write
// checked, synced, its size verified. The copy is written under a temporary name in the target
// folder and renamed over the destination only once complete, so a failed or cancelled copy
// leaves the old destination as it was and no partial file behind.
class TContextoTrabajo;

class TtsmFileCopy : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString FileSource READ FileSource WRITE SetFileSource)
    Q_PROPERTY(QString FileDestination READ FileDestination WRITE SetFileDestination)
    Q_PROPERTY(bool ShowProgress READ ShowProgress WRITE SetShowProgress)

public:
    static constexpr qint64 TamanoBloque = 16384;

    explicit TtsmFileCopy(QObject* owner = nullptr);

    const QString& FileSource() const { return m_source; }
    void SetFileSource(const QString& v) { m_source = v; }
    const QString& FileDestination() const { return m_destination; }
    void SetFileDestination(const QString& v) { m_destination = v; }
    // Shows a progress level of the context with "Cancelar" during the copy (default true),
    // moved to the percentage copied after every block but the first.
    bool ShowProgress() const { return m_showProgress; }
    void SetShowProgress(bool v) { m_showProgress = v; }
    // The work the copy belongs to (not owned; nullptr: the program's context). Its stop request
    // (or its progress' "Cancelar") cancels the copy after the current block.
    void SetContexto(const TContextoTrabajo* contexto) { m_contexto = contexto; }

    // Copies the file. Raises EInOutError when it cannot (the source cannot be read, the
    // destination cannot be written whole) and EAbort ("Copia cancelada por el usuario.") when
    // it was cancelled.
    virtual void Execute();

private:
    QString m_source;
    QString m_destination;
    bool m_showProgress = true;
    const TContextoTrabajo* m_contexto = nullptr;
};
