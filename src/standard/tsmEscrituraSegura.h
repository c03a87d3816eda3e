#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Writes a file complete or not at all. The data goes to a new temporary file beside the target;
// every write, the flush and the close are checked, the size is verified and the file synced to
// disk before it is renamed over the target (and the folder synced). Any failure removes the
// temporary file, leaves the old target untouched and throws EInOutError with a Spanish message
// that names the target. An object destroyed without Confirmar() discards what it wrote.
class TEscrituraSegura
{
public:
    explicit TEscrituraSegura(QString destino);
    ~TEscrituraSegura();
    TEscrituraSegura(const TEscrituraSegura&) = delete;
    TEscrituraSegura& operator=(const TEscrituraSegura&) = delete;

    void Escribir(const char* datos, qint64 n);
    void Escribir(const QByteArray& datos) { Escribir(datos.constData(), datos.size()); }

    // The temporary file, for a tool that fills it itself (it must exist when Confirmar runs;
    // its size is then taken as it stands).
    const QString& RutaTemporal() const { return m_temporal; }
    const QString& Destino() const { return m_destino; }
    qint64 Escritos() const { return m_escritos; }

    // Finishes the temporary file (synced, size checked, closed) without touching the target, so
    // that several files can be made complete before any of them replaces its target. Throws
    // EInOutError on any failure (the temporary file is then gone).
    void Terminar();
    // Makes the file the target (finishing it first when needed). Throws EInOutError on any
    // failure (the target stays as it was).
    void Confirmar();
    // Drops what was written; the target stays as it was.
    void Descartar();

    // Test seam: called before each write with the bytes about to be written; returning a
    // non-zero errno makes that write fail as the system would (ENOSPC for a full disk).
    using TFallaSimulada = std::function<int(qint64 bytes)>;
    static void SimularFalla(TFallaSimulada falla);

private:
    [[noreturn]] void Fallar(const QString& paso, int error);
    QString m_destino;
    QString m_temporal;
    int m_fd = -1;
    qint64 m_escritos = 0;
    bool m_terminado = false;
    bool m_confirmado = false;
};

// The whole file at once.
void EscribirArchivoSeguro(const QString& destino, const QByteArray& datos);
