#pragma once

#include "OkCancelFrm.h"
#include "SeleccionItems.h"

class QListWidget;
class QListWidgetItem;

// The item picker: a check list of the rows of a statement (key and text columns), single or
// multiple choice. Windows open it through ElegirItems.
class TfrmSelectItem : public TFrmOKCancel
{
    Q_OBJECT
public:
    // `coneccion` (nullptr: the program's) is the one the statement runs on.
    explicit TfrmSelectItem(QWidget* owner = nullptr, TZConnection* coneccion = nullptr);

    void AsignarSQL(const QString& sql);
    void AsignarCampoClave(const QString& campo);
    void AsignarCampoTexto(const QString& campo);
    void AsignarMultiple(bool multiple);
    TItemArray ObtenerSeleccionados() const { return m_seleccion.ObtenerSeleccionados(); }
    int CantidadSeleccionados() const { return m_seleccion.CantidadSeleccionados(); }

    QListWidget* lstItems() const { return m_lista; }
    QAction* actSeleccionaTodo() const { return m_actTodo; }
    QAction* actDesselecionaTodo() const { return m_actNada; }
    QAction* actNuevoItem() const { return m_actNuevo; }

protected:
    void PrepararConeccion() override;
    void FormCreate() override;

private:
    void Mostrar();
    void AlMarcar(QListWidgetItem* item);

    TZConnection* m_coneccion;
    TSeleccionItems m_seleccion;
    QListWidget* m_lista;
    QAction* m_actTodo;
    QAction* m_actNada;
    QAction* m_actNuevo;
    bool m_mostrando = false;
};

// Shows the picker over `padre` as the request says, on the connection given (nullptr: the
// program's); the ticked entries, none when cancelled.
TItemArray ElegirItems(QWidget* padre, const TPeticionSeleccion& peticion,
                       TZConnection* coneccion = nullptr);
