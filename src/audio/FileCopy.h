#pragma once

#include <QObject>
#include <QString>

#include <functional>

// Copies one file in blocks of 16 KiB through the safe writer (tsmEscrituraSegura.h): every write
// checked, synced, its size verified. The copy is written under a temporary name in the target
// folder and renamed over the destination only once complete, so a failed or cancelled copy
// leaves the old destination as it was and no partial file behind.
class TtsmFileCopy : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString FileSource READ FileSource WRITE SetFileSource)
    Q_PROPERTY(QString FileDestination READ FileDestination WRITE SetFileDestination)
    Q_PROPERTY(bool ShowProgress READ ShowProgress WRITE SetShowProgress)
    Q_PROPERTY(QString Error READ Error)

public:
    static constexpr qint64 TamanoBloque = 16384;

    // Called after every block but the first with the percentage copied; returning false cancels.
    using TAvance = std::function<bool(int porcentaje)>;

    explicit TtsmFileCopy(QObject* owner = nullptr);

    const QString& FileSource() const { return m_source; }
    void SetFileSource(const QString& v) { m_source = v; }
    const QString& FileDestination() const { return m_destination; }
    void SetFileDestination(const QString& v) { m_destination = v; }
    // Shows a progress level with "Cancelar" during the copy (default true).
    bool ShowProgress() const { return m_showProgress; }
    void SetShowProgress(bool v) { m_showProgress = v; }
    // Text of the last failure ("Clase: mensaje"); empty after a success.
    const QString& Error() const { return m_error; }

    void SetAlAvanzar(TAvance avance) { m_avance = std::move(avance); }

    // True when the copy completed; false when it failed or was cancelled.
    virtual bool Execute();

private:
    QString m_source;
    QString m_destination;
    bool m_showProgress = true;
    QString m_error;
    TAvance m_avance;
};
