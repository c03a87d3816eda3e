#pragma once

#include "BtnPanelBaseFrm.h"
#include "CatalogoConsulta.h"

#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class TTSMZQuery;
struct TTipoItem;

// The list of the rows of one catalogue table, driven by an item type (its class and form): the
// list query is built from the item class (TConsultaCatalogo), the search box filters it, and the
// rows are created, edited, shown and deleted through the item form's class functions. Without
// item type the list says so for every command. TFrmCatalogGrid shows the rows.
class TFrmCatalog : public TFrmBtnPanelBase
{
    Q_OBJECT
public:
    // coneccion nullptr: ConeccionGlobal; filtroFijo: a condition always in the WHERE.
    TFrmCatalog(QWidget* owner, const TTipoItem* tipo, TZConnection* coneccion = nullptr,
                bool mostrarBusqueda = true, QString filtroFijo = {});
    ~TFrmCatalog() override;

    const TTipoItem* Tipo() const { return m_tipo; }
    const TClaseItem* ClaseItem() const;
    TConsultaCatalogo& Consulta() { return *m_consulta; }
    TTSMZQuery& qryCatalog() const { return *m_qryCatalog; }

    QAction* actCerrar() const { return m_actCerrar; }
    QAction* actNewItem() const { return m_actNewItem; }
    QAction* actEditItem() const { return m_actEditItem; }
    QAction* actDeleteItem() const { return m_actDeleteItem; }
    QAction* actShowItem() const { return m_actShowItem; }
    QAction* actBuscar() const { return m_actBuscar; }
    QWidget* pnlBuscar() const { return m_pnlBuscar; }
    QLineEdit* edBuscarCatalogo() const { return m_edBuscar; }
    QMenu* mnuCatalog() const { return m_mnuCatalog; }

    // The list query, rebuilt from the item class and the search text, is run again.
    virtual void Buscar();
    // The same statement read again.
    void Refrescar();
    // After each opening the list shows the row it showed before (by key) or, when that one is
    // no longer listed, its first row; the query's cursor, on which the commands act, stands on
    // the row shown.
    void SetBusquedaVisible(bool visible);
    // Moves the list to the row whose column holds the ID.
    virtual void LocalizarID(const QString& campo, int id);
    // Key of the focused row (-1 when none).
    int GetSelectedID() const;
    int IDSeleccionado() const { return m_idSeleccionado; }
    bool RefrescarAlMostrar() const { return m_refrescarAlMostrar; }
    void SetRefrescarAlMostrar(bool v) { m_refrescarAlMostrar = v; }
    virtual void SetDocked(bool docked) { m_docked = docked; }
    bool Docked() const { return m_docked; }

    // The commands (also the actions').
    virtual void NewItem();
    virtual void EditItem();
    virtual void ShowItem();
    // Deletes the focused row (with confirmation); reasons of a refusal go to the list.
    virtual bool DeleteItem(QStringList& razones);
    void BorrarSeleccionado();

protected:
    void PrepararConeccion() override;
    void FormCreate() override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Stored layouts: window name, "-", item name, "-", view.
    void ObtenerNombreDeVista(TVistaConLayout* vista, QWidget* control, QString& nombre) override;

    // Hooks of derived lists.
    virtual void InicializarCatalogo() {}
    virtual void ConfigurarVista();
    virtual void BeforeDelete() {}
    virtual void AfterDelete();
    // Whether the selected row may be edited; when not, the reasons go to razones.
    virtual bool CanEditSelected(QStringList& razones) { return true; }
    virtual QString GetExtraSearchCondition() const { return {}; }
    // The list shows the query's current row (the grid follows it).
    virtual void MostrarFilaActual() {}
    // The list's first row as shown becomes the current one (the query's cursor on it).
    virtual void MostrarPrimeraFila();
    void ActualizarAcciones();
    // The client area between the search panel and the button strip.
    QWidget* Cuerpo() const { return m_cuerpo; }

private:
    // The row of that key shown again, else the first row.
    void RecuperarFila(int id);

    const TTipoItem* m_tipo;
    TZConnection* m_coneccionDada;
    QString m_filtroFijo;
    std::unique_ptr<TConsultaCatalogo> m_consulta;
    TTSMZQuery* m_qryCatalog;
    QAction* m_actCerrar;
    QAction* m_actNewItem;
    QAction* m_actEditItem;
    QAction* m_actDeleteItem;
    QAction* m_actShowItem;
    QAction* m_actBuscar;
    QWidget* m_pnlBuscar;
    QLineEdit* m_edBuscar;
    QWidget* m_cuerpo;
    QMenu* m_mnuCatalog;
    int m_idSeleccionado = -1;
    bool m_docked = false;
    bool m_refrescarAlMostrar = true;
    bool m_sinBusqueda = false;
    bool m_mostrada = false;
};
