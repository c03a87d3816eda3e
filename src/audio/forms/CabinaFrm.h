#pragma once

#include "BtnPanelFrm.h"
#include "OkCancelFrm.h"

#include <QStringList>

#include <memory>

class QComboBox;
class QListWidget;
class QPushButton;
class TBotonesReproductor;
class TCatalogoCabina;
class TFlujoClaveRemota;
class TGrid;
class TListaDatos;
class TTsmAudioProgress;
class TTsmDXPlayer;

// "Catálogo en cabina": the catalogue of the main playout computer, hosted in the main window.
class TfrmCabina : public TFrmBtnPanel
{
    Q_OBJECT
public:
    // `conectar`: connects once made (Conectar), as the main window opens it.
    explicit TfrmCabina(QWidget* owner = nullptr, bool conectar = false);
    ~TfrmCabina() override;

    // Connects to the configured main playout computer, fills the tabs and loads the list.
    void Conectar();
    void CargarCatalogo();
    TGrid* Grid() const;
    QComboBox* Tabs() const { return m_cboCategorias; }
    TCatalogoCabina* Catalogo() const { return m_catalogo.get(); }
    int NumeroDeFilas() const;
    // The keys of the selected rows (none when no row is selected, whichever has the focus).
    QStringList ClavesSeleccionadas() const;

    void actBorrarExecute();
    void actExportarExecute();
    void actReproducirExecute();
    void actMostrarTextoExecute();

protected:
    void FormCreate() override;
    // In debug mode a double click on the button panel (its corner keeps the developer menu)
    // shows the window's datasets.
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    // The current row is a text item.
    bool EsTexto() const;

    std::unique_ptr<TCatalogoCabina> m_catalogo;
    bool m_conectarAlCrear;
    QComboBox* m_cboCategorias;
    TListaDatos* m_lista;
    QAction* m_actReproducir;
    QAction* m_actMostrarTexto;
    QAction* m_actBorrar;
};

// "Reproducción de clave remota ...": plays the files of one key of the booth catalogue.
class TFrmReproducirClaveRemota : public TFrmOKCancel
{
    Q_OBJECT
public:
    explicit TFrmReproducirClaveRemota(QWidget* owner = nullptr);
    ~TFrmReproducirClaveRemota() override;

    void AsignarConexion(TCatalogoCabina* catalogo);
    void AsignarCarpeta(const QString& carpeta);
    void AsignarInterprete(const QString& interprete);
    void AsignarTitulo(const QString& titulo);
    void AsignarClave(const QString& clave);

    void CargarArchivos();
    void CargarArchivo();
    QListWidget* Archivos() const { return m_lbFiles; }
    TTsmDXPlayer* Player() const { return m_player; }
    TBotonesReproductor* Botones() const { return m_botones; }
    TTsmAudioProgress* Progreso() const { return m_progreso; }

protected:
    void FormCreate() override;
    void showEvent(QShowEvent* evento) override;

private:
    TFlujoClaveRemota* m_flujo;
    bool m_reproducirAlMostrar = false;
    class QLabel* m_lblClave;
    class QLabel* m_lblInterprete;
    class QLabel* m_lblTitulo;
    QListWidget* m_lbFiles;
    TTsmDXPlayer* m_player;
    TTsmAudioProgress* m_progreso;
    TBotonesReproductor* m_botones;
};
