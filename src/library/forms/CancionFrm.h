#pragma once

#include "ItemFrm.h"

#include <QVariant>

#include <array>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QTimer;
class QTreeWidget;
class TCancion;
class TFlujoCancion;
class TTsmAudioProgress;
class TFraHistoria;
class TTsmDXPlayer;

// The song editor: the item form of `audio` with the song's artists, categories, sound codes,
// attributes, files with their preview and points, allowed hours, validity, automation text and
// notes. The logic is TCancion's, OK and Cancel and what the editor asks are its flow's
// (TFlujoCancion); this class shows them and wires the controls.

class TFrmCancion : public TFrmItem
{
    Q_OBJECT
public:
    explicit TFrmCancion(QWidget* owner = nullptr);
    ~TFrmCancion() override;
    static const TClaseItem& Clase();

    TCancion& Cancion() { return *m_cancion; }
    TTsmDXPlayer* Player() const { return m_player; }
    TTsmAudioProgress* AudioProgress() const { return m_progreso; }
    // Whether the search of "Auto" holds the busy cursor.
    bool BuscandoCue() const { return m_buscandoCue; }
    // The "Historia" page, where the play history frame is placed.
    QWidget* PaginaHistoria() const { return m_tsHistoria; }
    TFraHistoria* FraHistoria() const { return m_fraHistoria; }

    // What the file buttons do.
    void AgregarArchivo(const QString& archivo);
    void SetIntro();
    void SetCue();
    void SetPisada();
    void AutoCue();
    void Play();
    void Pause();
    void Stop();

protected:
    void FormCreate() override;
    void InitNewRecord() override;
    void AfterLoad() override;
    void BeforeSave() override;
    void AfterSave() override;
    // The bound editors, then the rest of the song's controls.
    void LeerEditores() override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;

private:
    QWidget* CrearDatosGenerales();
    QWidget* CrearArtistas(QWidget* padre);
    QWidget* CrearCategorias(QWidget* padre);
    QWidget* CrearArchivos(QWidget* padre);
    QWidget* CrearAtributos(QWidget* padre);
    QWidget* CrearHorarios();
    QWidget* CrearAutomatizacion();

    void MostrarTodo();
    void MostrarArtistas();
    void MostrarCategorias();
    void MostrarCodigos();
    void MostrarArchivos();
    void MostrarHorarios();
    void LeerControles();
    void LlenarDisqueras();
    // The label the list shows chosen (NULL: none).
    QVariant DisqueraElegida() const;
    int ArchivoActual() const;
    void CargarArchivoEnReproductor();
    // The player lets its file go (closed, its cue search ended, the display's marker removed):
    // with no file open nothing plays and no point is measured.
    void SoltarArchivo();
    // Whether the current row's file is the one the player has open.
    bool ArchivoActualAbierto() const;
    // The current file's points. `alCargar`: the file was just loaded, and "Pisada:" follows its
    // talk-over point; after a point is set the box stays as the user left it.
    void MostrarPuntos(bool alCargar = false);
    // The fade drawn on the display and given to the player, or none.
    void MostrarFade(const std::optional<double>& fadeTimeMS);
    // The transport buttons as the player stands: playing, paused or stopped.
    enum class TEstadoTransporte { Detenido, Reproduciendo, Pausado };
    void MostrarTransporte(TEstadoTransporte estado);
    // The busy cursor of the cue search ends with it: found, started again, another file, the
    // file released or the window closed.
    void TerminarBusquedaDeCue();
    void AlCambiarFade();
    double Marcador(bool& hay);

    void AgregarArtista();
    void EditarArtista();
    void AgregarCategoria();
    void EditarCategoria();
    void AgregarCodigoSonoro();
    void ElegirArchivo();
    void NuevaDisquera();

    TFlujoCancion* m_flujo = nullptr;
    TCancion* m_cancion = nullptr; // the flow's
    TTsmDXPlayer* m_player;
    TTsmAudioProgress* m_progreso;
    QTimer* m_tmrPisadaSample;
    QString m_archivoAbierto;
    bool m_cargando = false;
    bool m_buscandoCue = false;
    bool m_sinReproductor = false; // no sound device: the files are read but not played

    QLineEdit* m_edClave;
    QComboBox* m_cboTabKestro;
    QWidget* m_lblTabKestro;
    QLineEdit* m_edTitulo;
    QLineEdit* m_edInterpreteAMostrar;
    QTreeWidget* m_dbtvArtistas;
    QTreeWidget* m_dbtvCategorias;
    QListWidget* m_lstCodigos;
    QListWidget* m_dbtvArchivos;
    QLineEdit* m_edDuracion;
    QDoubleSpinBox* m_seIntro;
    QDoubleSpinBox* m_seCue;
    QDoubleSpinBox* m_dbePisada;
    QSpinBox* m_seVolumenPisada;
    QCheckBox* m_chkPisada;
    QCheckBox* m_chkFade;
    QSlider* m_slFadeOut;
    QPushButton* m_btnPlay;
    QPushButton* m_btnPause;
    QComboBox* m_cboIdioma;
    QComboBox* m_cmbDisquera;
    QVariant m_disqueraMostrada; // the choice shown when the song was loaded
    QWidget* m_tsHistoria;
    TFraHistoria* m_fraHistoria;
    QPlainTextEdit* m_memAutomatizacion;
    std::array<std::array<QCheckBox*, 24>, 7> m_horas{};
    QCheckBox* m_chkVigenciaInicio;
    QDateEdit* m_edVigenciaInicioFecha;
    QSpinBox* m_edVigenciaInicioHora;
    QCheckBox* m_chkVigenciaFin;
    QDateEdit* m_edVigenciaFinFecha;
    QSpinBox* m_edVigenciaFinHora;
};
