#pragma once

// The audio files of one song key, from this system's database or from the main playout
// computer's catalogue, as the audition window plays them.

#include <QList>
#include <QString>

class TZConnection;

struct TArchivoDeClave
{
    QString Artista;
    QString Titulo;
    QString Archivo; // as stored (the playout catalogue's: a name in its shared folder)
    QString Wave;
    bool ConOnda = false; // Wave is not NULL
};
using TArchivosDeClave = QList<TArchivoDeClave>;

// This system's files of the key.
TArchivosDeClave ArchivosDeClave(TZConnection* coneccion, const QString& clave);
// The playout computer's files of the key, read through a connection made for it to the
// computer's database (`baseDatos`) with the program's account. Raises the database error when
// the computer cannot be reached.
TArchivosDeClave ArchivosDeClaveKestro(const QString& host, const QString& clave,
                                       const QString& baseDatos);
// The local path of a file of the playout computer's shared folder "Audio"; empty when the name
// climbs out of it.
QString RutaArchivoKestro(const QString& host, const QString& archivo);

class TDialogos;

// The audition of one key: its files, where each one is, and whether its waveform is still
// being computed (the window cannot close until the computation reports its end).
class TAudicionClave
{
public:
    // From this system's database.
    void CargarClave(TZConnection* coneccion, const QString& clave);
    // From the playout computer (its database and shared folder).
    void CargarClaveKestro(const QString& host, const QString& clave, const QString& baseDatos);
    // Files given directly.
    void CargarArchivos(const TArchivosDeClave& archivos, const QString& hostKestro = {});

    const TArchivosDeClave& Archivos() const { return m_archivos; }
    bool DeKestro() const { return !m_host.isEmpty(); }
    // The local path of a file; empty when it may not be played.
    QString Ruta(int indice) const;

    // A waveform computation started, or it reported its end.
    void OndaPendiente(bool pendiente) { m_ondaPendiente = pendiente; }
    bool HayOndaPendiente() const { return m_ondaPendiente; }
    // False, after saying why, while the waveform is being computed.
    bool PuedeCerrar(TDialogos& dialogos) const;

private:
    TArchivosDeClave m_archivos;
    QString m_host;
    bool m_ondaPendiente = false;
};
