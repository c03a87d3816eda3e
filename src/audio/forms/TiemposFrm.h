#pragma once

#include "OkCancelFrm.h"
#include "TiemposAudio.h"

#include <memory>

class QCheckBox;
class TGrid;
class TTSMZQuery;
class TZConnection;

// "Encontrar tiempos": durations, cue points and waveforms of the listed files written back to
// their table, and the files normalised; errors gathered and shown at the end.
class TfrmTiempos : public TFrmOKCancel
{
    Q_OBJECT
public:
    explicit TfrmTiempos(QWidget* owner = nullptr);
    ~TfrmTiempos() override;

    // The list opens once SQL, table and connection are all set.
    void AsignarConexion(TZConnection* conexion);
    void AsignarSQL(const QString& sql);
    void AsignarTabla(const QString& tabla);
    void AsignarSQLDuracion(const QString& sql);
    // Every song file of the broadcaster on `conexion`, each song's duration updated after its
    // files (the list, table and update below).
    void AsignarArchivosDeCanciones(TZConnection* conexion);
    // The window over every song file, shown modally.
    static void EncontrarTiempos(QWidget* owner, TZConnection* conexion);

    // "Procesar" over the selected rows (every row when none is selected).
    void Procesar();
    // The same with a context of the caller's (tests, benchmarks).
    void Procesar(const TContextoTrabajo& contexto);

    TGrid* Grid() const { return m_grid; }
    TOpcionesTiempos Opciones() const;
    void AsignarOpciones(const TOpcionesTiempos& opciones);
    int NumeroDeFilas() const;

    // The program's list of song files with its table and duration update.
    static QString SQLArchivosDeCanciones();
    static QString SQLDuracionDeCanciones();

protected:
    void FormCreate() override;

private:
    void AbrirLista();
    QList<TFilaTiempos> FilasSeleccionadas() const;

    TProcesoTiempos m_proceso;
    QString m_sql;
    std::unique_ptr<TTSMZQuery> m_qry;
    TGrid* m_grid;
    QCheckBox* m_chkDuracion;
    QCheckBox* m_chkCue;
    QCheckBox* m_chkOnda;
    QCheckBox* m_chkNormalizar;
};
