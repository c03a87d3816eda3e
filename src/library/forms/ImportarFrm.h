#pragma once

#include "BtnPanelFrm.h"
#include "LibroExcel.h"

#include <QList>

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QRadioButton;
class QStandardItemModel;
class QTabWidget;
class QWidget;
class TContextoTrabajo;
class TGrid;
class TTSMZQuery;
class TCatalogoCabina;
class TImportacionKestro;

// "Importar": songs brought in from the playout catalogue ("Kestro"), a folder of tag files
// ("TZ2"), a workbook ("Excel") and a folder of audio files by their names or embedded tags
// ("Por nombre de archivo"). Hosted in the main window; each run goes through a work context
// (progress with "Cancelar", errors shown together at the end).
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
    // Runs `trabajo` with the options disabled (TTrabajoVentana) on a context made by preparar,
    // then by `propio`; a failure is shown. True when it ended well.
    bool Ejecutar(const std::function<void(const TContextoTrabajo&)>& trabajo,
                  const std::function<void(TContextoTrabajo&)>& propio = {});

    QTabWidget* m_paginas = nullptr;
    int m_paginaAnterior = 0;

    // Kestro
    QLineEdit* m_edEstacion12 = nullptr;
    QComboBox* m_cmbCategoriasKestro12 = nullptr;
    QLineEdit* m_edFolder = nullptr;
    TGrid* m_tvKestro12 = nullptr;
    std::unique_ptr<TImportacionKestro> m_kestro;
    std::unique_ptr<TTSMZQuery> m_qryKestro12;
    QMenu* m_pmKestro12 = nullptr;
    // The catalogue as the remote player reads it, opened on the first audition.
    std::unique_ptr<TCatalogoCabina> m_cabina;

    // TZ2
    QLineEdit* m_edDirectorio = nullptr;
    QListWidget* m_lbTz2 = nullptr;

    // Excel
    QLineEdit* m_edArchivo = nullptr;
    QComboBox* m_cbHojas = nullptr;
    TGrid* m_dbtvExcel = nullptr;
    QStandardItemModel* m_modeloExcel = nullptr;
    QWidget* m_pnlColumnas = nullptr;
    QList<QComboBox*> m_columnas;
    QLineEdit* m_edTabKestro = nullptr;
    QComboBox* m_cmbTipo = nullptr;
    QLineEdit* m_edCopiarArchivosA = nullptr;
    QList<THojaExcel> m_hojas;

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
