#pragma once

// The playout computer's own catalogue as the booth sees it: a connection only for reading, the
// tabs, the list of keys, the files of one key, and the deletion of keys (through a connection
// opened for writing once the user confirmed). Reading code of the playout catalogue lives here.

#include "FlujoReproduccion.h"
#include "tsmContextoTrabajo.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class TDialogos;
class TZConnection;

// The tab that lists every key.
inline const QString kTodasLasTabs = QStringLiteral("Todas");

// A name the playout database gives for a file of its share: a plain file name (no folder, not
// "." or "..", no drive).
bool EsNombreArchivoKestro(const QString& nombre);

// A connection to the playout database that refuses every write (the session is read only).
// Returns nullptr when it cannot connect (the failure's class and the driver's message left in
// `falla` when given).
std::unique_ptr<TZConnection> ConectarKestroLectura(const QString& host, const QString& baseDatos,
                                                    QString* falla = nullptr);

class TCatalogoCabina
{
public:
    // Connects for reading; raises EDatabaseError "No fue posible conectarse a: " + computer when
    // it cannot, then, on a line of its own, the failure's class and the driver's message when
    // there was one (an empty computer name has none).
    explicit TCatalogoCabina(const QString& computadora,
                             const QString& baseDatos = QStringLiteral("kestro"));
    ~TCatalogoCabina();
    // The booth window's catalogue: raises the constructor's failure.
    static std::unique_ptr<TCatalogoCabina> Abrir(const QString& computadora,
                                                  const QString& baseDatos);

    const QString& Computadora() const { return m_computadora; }
    const QString& BaseDatos() const { return m_baseDatos; }
    TZConnection* Conexion() const { return m_conexion.get(); }

    // The tabs ordered, then "Todas".
    QStringList Tabs() const;
    // "MUSICA" when present, else the first.
    static QString TabInicial(const QStringList& tabs);
    // Whether the playout audio table has the column "Texto".
    bool TieneTexto() const;
    // Every key once (Clave, Interprete, Titulo, Versiones, Duracion, Wave, Texto, Categoria,
    // EsTexto, DurString), of the tab unless it is "Todas", ordered by Clave.
    QString SQLCatalogo(const QString& tab, bool conTexto) const;
    // The plain file names of the key, ordered.
    QStringList ArchivosDeClave(const QString& clave) const;
    // The stored waveform of the file (empty when none).
    QString OndaDeArchivo(const QString& archivo) const;
    // The local folder of the computer's share "Audio" (ends with a separator).
    QString CarpetaAudio() const;

    // "&Borrar": asks first; on Yes deletes each key on the computer through a connection opened
    // for writing (activity, rows and files, pending deletions), then sends the refresh notice
    // to `puerto`. Failures reach the context's errors; one that ends the deletion too (then
    // false, as when the user said No).
    bool BorrarClaves(const QStringList& claves, TDialogos& dialogos,
                      const TContextoTrabajo& contexto, quint16 puerto) const;
    // What went wrong in a deletion, together in one error message (a line each); nothing when
    // all went well.
    static void MostrarErroresDeBorrado(TDialogos& dialogos, const TContextoTrabajo& contexto);

private:
    bool Borrar(const QStringList& claves, TDialogos& dialogos, const TContextoTrabajo& contexto,
                quint16 puerto) const;

    QString m_computadora;
    QString m_baseDatos;
    std::unique_ptr<TZConnection> m_conexion;
};

// "Reproducción de clave remota ...": the files of one key of the booth catalogue and the one to
// play. What plays stops when the dialog closes.
class TFlujoClaveRemota : public TFlujoReproduccion
{
public:
    TFlujoClaveRemota(TDialogos& dialogos, std::function<void()> detener);

    void AsignarCatalogo(const TCatalogoCabina* catalogo) { m_catalogo = catalogo; }
    bool TieneCatalogo() const { return m_catalogo != nullptr; }
    // The local folder of the share (a separator is added when it has none).
    void AsignarCarpeta(const QString& carpeta);
    void AsignarClave(const QString& clave) { m_clave = clave; }
    const QString& Clave() const { return m_clave; }

    // The key's files; nothing to list without a catalogue or a key.
    std::optional<QStringList> Archivos() const;
    // The path of a listed file in the share folder (never outside it).
    QString Ruta(const QString& archivo) const;
    // True when the file is there; otherwise the user is told "No se encuentra el archivo: ".
    bool Presente(const QString& ruta) const;
    // The stored waveform of a listed file (empty: none, the player reads it from the audio).
    QString Onda(const QString& archivo) const;

private:
    const TCatalogoCabina* m_catalogo = nullptr;
    QString m_carpeta;
    QString m_clave;
};
