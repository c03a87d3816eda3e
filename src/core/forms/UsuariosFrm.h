#pragma once

#include "BtnPanelFrm.h"

#include <QVector>

class QAction;
class QTableWidget;

// The list of the broadcaster's users, hosted in the main window.
class TFrmUsuarios : public TFrmBtnPanel
{
    Q_OBJECT
public:
    explicit TFrmUsuarios(QWidget* owner = nullptr);

    void Refrescar();
    // Selects the user of that ID (false when it is not listed).
    bool Localizar(int id);
    int IDActual() const;
    int NumeroDeUsuarios() const { return int(m_ids.size()); }

    void actAgregarExecute();
    void actEditarExecute();
    void actBorrarExecute();

protected:
    void FormCreate() override;

private:
    QTableWidget* m_grid;
    QVector<int> m_ids;
    QStringList m_nombres;
};
