#pragma once

#include "BtnPanelFrm.h"
#include "UsuariosZEL.h"

#include <QHash>

#include <memory>

class QCheckBox;
class QLineEdit;
class TZConnection;

// The dialog of one user: name, login, password twice and the permission flags.
class TFrmUsuario : public TFrmBtnPanel
{
    Q_OBJECT
public:
    explicit TFrmUsuario(QWidget* owner = nullptr, TZConnection* coneccion = nullptr);

    // A new user: its ID, or -1 when cancelled.
    static int Agregar(QWidget* owner, TZConnection* coneccion = nullptr);
    // Edits a user: true when saved.
    static bool Editar(QWidget* owner, int id, TZConnection* coneccion = nullptr);

    TModoUsuario Modo() const { return m_flujo->Modo(); }
    void PrepararNuevo();
    void Cargar(int id);
    int ID() const { return m_flujo->ID(); }

protected:
    bool CerrarConEscape() const override { return true; }

private:
    void actAceptarExecute();
    QStringList PermisosMarcados() const;

    // Checks and saves (TFlujoUsuario).
    std::unique_ptr<TFlujoUsuario> m_flujo;
    QLineEdit* m_dbeNombre;
    QLineEdit* m_dbeLogin;
    QLineEdit* m_edPass1;
    QLineEdit* m_edPass2;
    QHash<QString, QCheckBox*> m_permisos;
};
