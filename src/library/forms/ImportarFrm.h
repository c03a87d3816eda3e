#pragma once

#include "BtnPanelFrm.h"

#include <QList>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QRadioButton;
class QStandardItemModel;
class QTabWidget;
class QToolButton;
class QWidget;
class TContextoTrabajo;
class TFlujoImportar;
class TGrid;
struct TResultadoImportacion;

// "Importar": songs brought in from the playout catalogue ("Kestro"), a folder of tag files
// ("TZ2"), a workbook ("Excel") and a folder of audio files by their names or embedded tags
// ("Por nombre de archivo"). Hosted in the main window; its flow (TFlujoImportar) checks, asks and
// runs each source the one way, on a work context (progress with "Cancelar", errors shown
// together at the end); the workbook's fields come from ColumnasExcel.
class TfrmImportar : public TFrmBtnPanel
{
    Q_OBJECT
public:
    explicit TfrmImportar(QWidget* owner = nullptr);
    ~TfrmImportar() override;

    QTabWidget* Paginas() const { return m_paginas; }

    // Playout catalogue.
    void ConectarKestro();
    void ImportarKestro();
    // "Reproducir audio": the current catalogue row's files played from the computer's share.
    void ReproducirAudio();
    // The catalogue grid's context menu (shown over a catalogue that is not empty).
    QMenu* MenuKestro() const { return m_pmKestro12; }
    // Tag-file folder.
    void ImportarTz2();
    // Workbook: opens it (its sheets into cbHojas), shows a sheet, imports it.
    void AbrirLibro();
    void ElegirHoja();
    void ImportarExcel();
    // Audio files by name.
    void Procesar();

    // Each run's own part of its work context (ContextoDeVentana); tests give their own.
    std::function<void(TContextoTrabajo&)> preparar;

protected:
    void FormCreate() override;

private:
    QWidget* PaginaKestro();
    QWidget* PaginaTz2();
    QWidget* PaginaExcel();
    QWidget* PaginaPorNombre();
    void MostrarMenuKestro(const QPoint& punto);
    void CambiarPagina(int indice);
    void CambiarTipoExcel(int indice);
    void CambiarTipoArchivo(int indice);
    void ElegirFormato(QRadioButton* boton);
    void MostrarArchivosDeCarpeta();
    void ListarTz2();
    void CargarCategorias();
    // The keys of the catalogue rows selected, in selection order.
    QStringList ClavesSeleccionadas() const;
    // A "..." button that puts the folder the user chooses into the field, then runs `despues`.
    QToolButton* BotonCarpeta(const QString& nombre, QLineEdit* campo, QWidget* padre,
                              std::function<void()> despues = {});
    // One source's run: the flow's checks, then the run with the options disabled
    // (TTrabajoVentana) on a context made by preparar; a failure is shown. Its result when it
    // ran and ended well.
    template <class P> std::optional<TResultadoImportacion> Importar(const P& pedido);

    std::unique_ptr<TFlujoImportar> m_flujo;
    QTabWidget* m_paginas = nullptr;
    int m_paginaAnterior = 0;

    // Kestro
    QLineEdit* m_edEstacion12 = nullptr;
    QComboBox* m_cmbCategoriasKestro12 = nullptr;
    QLineEdit* m_edFolder = nullptr;
    TGrid* m_tvKestro12 = nullptr;
    QMenu* m_pmKestro12 = nullptr;

    // TZ2
    QLineEdit* m_edDirectorio = nullptr;
    QListWidget* m_lbTz2 = nullptr;

    // Excel
    QLineEdit* m_edArchivo = nullptr;
    QComboBox* m_cbHojas = nullptr;
    TGrid* m_dbtvExcel = nullptr;
    QStandardItemModel* m_modeloExcel = nullptr;
    QWidget* m_pnlColumnas = nullptr;
    // The field lists in the order of ColumnasExcel, and the "Sep" boxes.
    QList<QComboBox*> m_columnas;
    QList<QCheckBox*> m_separar;
    QLineEdit* m_edTabKestro = nullptr;
    QComboBox* m_cmbTipo = nullptr;
    QLineEdit* m_edCopiarArchivosA = nullptr;

    // Por nombre de archivo
    QComboBox* m_cboImportarArchivoTipo = nullptr;
    QLineEdit* m_edImportarArchivoCategoria = nullptr;
    QLineEdit* m_edSeparador = nullptr;
    QLineEdit* m_edPrefijo = nullptr;
    QLineEdit* m_edClaveInicial = nullptr;
    QLineEdit* m_edDigitos = nullptr;
    QLineEdit* m_edCategoria = nullptr;
    QCheckBox* m_chkCatergoriaSubCarpeta = nullptr;
    QLineEdit* m_edImportarArchivoInterprete = nullptr;
    QList<QRadioButton*> m_formatos;
    QCheckBox* m_chkEncontrarCue = nullptr;
    QCheckBox* m_chkEnviarAKestro = nullptr;
    QCheckBox* m_chkGenerarTz2deArchivo = nullptr;
    QCheckBox* m_chkObtenenerDatosDeTagSiVacios = nullptr;
    QLineEdit* m_edDirectory = nullptr;
    QCheckBox* m_chkRecursivo = nullptr;
    QListWidget* m_lbArchivos = nullptr;
    QWidget* m_pnlOpciones = nullptr;
};
