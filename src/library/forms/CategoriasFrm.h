#pragma once

#include "BtnPanelFrm.h"
#include "CategoriasZEL.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class TGrid;
class TListaDatos;
class TTSMZQuery;

// The categories with the songs and packages of the selected one: songs are moved between
// categories by dragging them onto a category, and grouped into packages from the songs' menu.
// Hosted in the main window.
class TfrmCategorias : public TFrmBtnPanel
{
    Q_OBJECT
public:
    explicit TfrmCategorias(QWidget* owner = nullptr);
    ~TfrmCategorias() override;

    TGrid* tvCategorias() const;
    TGrid* tvCanciones() const;
    TGrid* dbtvCancionesPack() const;
    TTSMZQuery* qryCategorias() const;
    TTSMZQuery* qryCanciones() const;
    TTSMZQuery* qryCancionesPack() const;
    // The songs' menu (the package view shows the same commands).
    QMenu* mnuCanciones() const;
    QAction* Accion(const QString& nombre) const;

    int CategoriaActual() const;
    // The package of the song list's current row (-1 on a song row).
    int PaqueteActual() const;
    bool AgrupaInterpretes() const;

    // The songs of the selected category, from the first row (`enSuLugar`: keeping the row and
    // the scroll).
    void CargarCanciones(bool enSuLugar = false);
    // Re-reads the categories, back on the category (or the current one for -1).
    void RefrescarCategorias(int id);
    // The songs selected in the song list (package rows left out) or in the package view.
    QList<int> CancionesSeleccionadas(bool vistaDePaquete) const;
    // What a drop does: asks, then moves the songs to the category; the category list is read
    // again.
    void MoverCancionesA(int destino, const QList<int>& canciones);

    void actAgregarExecute();
    void actEditarExecute();
    void actBorrarExecute();
    void actBarajarExecute();
    void actNuevoPaqueteExecute();
    void ActAgregarAPaqueteExecute();
    void actPaqueteRenombrarExecute();
    void BorrarPaqueteExecute();
    void SacarDePaqueteExecute();
    // The menu's commands enabled as the menu opens for that view.
    void PrepararMenu(bool vistaDePaquete);

protected:
    void FormCreate() override;
    // Also closes the window, so that it opens with the designed layouts next time.
    void BorrarConfiguracionDeVistas(QWidget* componente) override;

private:
    // The command with its failure shown.
    std::function<void()> Protegido(void (TfrmCategorias::*metodo)());
    QAction* NuevaAccionDeMenu(const QString& nombre, const QString& caption,
                               void (TfrmCategorias::*metodo)());
    void MostrarPaquete();
    int CancionActual() const;
    QString DescripcionActual() const;

    std::unique_ptr<TFlujoCategorias> m_flujo;
    QList<int> m_arrastradas;
    bool m_arrastreDePaquete = false;
    bool m_menuDePaquete = false;
    int m_refrescando = 0;
    TListaDatos* m_categorias;
    TListaDatos* m_canciones;
    TListaDatos* m_paquete;
    QStringList m_columnasDeRoles; // field and caption of the role columns shown
    QMenu* m_mnuPaquetes;
};
