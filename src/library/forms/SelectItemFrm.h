/*
 * Declares an OK/Cancel item picker whose choice state lives in a TSeleccionItems member. The
 * setters set the statement, its key and text columns, and single or multiple choice. The list
 * widget and three actions are exposed through accessors. The chosen items and their count are
 * read back from that member.
 */
#pragma once

#include "OkCancelFrm.h"
#include "SeleccionItems.h"

class QListWidget;
class QListWidgetItem;

// The item picker: a check list of the rows of a statement (key and text columns), single or
// multiple choice.
class TfrmSelectItem : public TFrmOKCancel
{
    Q_OBJECT
public:
    explicit TfrmSelectItem(QWidget* owner = nullptr, TZConnection* coneccion = nullptr);

    void AsignarSQL(const QString& sql);
    void AsignarCampoClave(const QString& campo);
    void AsignarCampoTexto(const QString& campo);
    void AsignarMultiple(bool multiple);
    // Both getters pass straight through to m_seleccion, so they report whatever that member
    // currently holds.
    TItemArray ObtenerSeleccionados() const { return m_seleccion.ObtenerSeleccionados(); }
    int CantidadSeleccionados() const { return m_seleccion.CantidadSeleccionados(); }

    QListWidget* lstItems() const { return m_lista; }
    QAction* actSeleccionaTodo() const { return m_actTodo; }
    QAction* actDesselecionaTodo() const { return m_actNada; }
    QAction* actNuevoItem() const { return m_actNuevo; }

    bool Validar(QStringList& errores) override;

protected:
    void FormCreate() override;

private:
    void Mostrar();
    void AlMarcar(QListWidgetItem* item);

    TSeleccionItems m_seleccion;
    QListWidget* m_lista;
    QAction* m_actTodo;
    QAction* m_actNada;
    QAction* m_actNuevo;
    bool m_mostrando = false;
};
