#pragma once

#include "OkCancelFrm.h"
#include "TiemposAudio.h"

#include <memory>

class QCheckBox;
class TGrid;
class TListaDatos;
class TZConnection;

// "Encontrar tiempos": durations, cue points and waveforms of the listed files written back to
// their table, and the files normalised; errors gathered and shown at the end.
class TfrmTiempos : public TFrmOKCancel
{
    Q_OBJECT
public:
    // With `archivosDeCanciones` the window lists every song file of the broadcaster on that
    // connection once made (AsignarArchivosDeCanciones), as the main window opens it.
    explicit TfrmTiempos(QWidget* owner = nullptr, TZConnection* archivosDeCanciones = nullptr);
    ~TfrmTiempos() override;

    // The list opens once SQL, table and connection are all set.
    void AsignarConexion(TZConnection* conexion);
    void AsignarSQL(const QString& sql);
    void AsignarTabla(const QString& tabla);
    void AsignarSQLDuracion(const QString& sql);
    // Every song file of the broadcaster on `conexion`, each song's duration updated after its
    // files (SQLArchivosDeCanciones, table "audioarchivos", SQLDuracionDeCanciones).
    void AsignarArchivosDeCanciones(TZConnection* conexion);
    // The window over every song file, shown modally.
    static void EncontrarTiempos(QWidget* owner, TZConnection* conexion);

    // "Procesar" over the selected rows (none when none is selected).
    void Procesar();
    // The same with a context of the caller's (tests, benchmarks).
    void Procesar(const TContextoTrabajo& contexto);

    TGrid* Grid() const;
    TOpcionesTiempos Opciones() const;
    void AsignarOpciones(const TOpcionesTiempos& opciones);
    int NumeroDeFilas() const;

protected:
    void FormCreate() override;

private:
    void AbrirLista();
    void Refrescar();
    QList<TFilaTiempos> FilasSeleccionadas() const;

    std::unique_ptr<TFlujoTiempos> m_flujo;
    TZConnection* m_archivosDeCanciones;
    QString m_sql;
    TListaDatos* m_lista;
    QCheckBox* m_chkDuracion;
    QCheckBox* m_chkCue;
    QCheckBox* m_chkOnda;
    QCheckBox* m_chkNormalizar;
};
