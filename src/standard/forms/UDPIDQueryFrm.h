#pragma once

#include "OkCancelFrm.h"
#include "UDPIDQuery.h"

class QAction;
class QPushButton;
class QRadioButton;
class QTreeView;
class TGrid;

// Lists the computers that run the maker's programs (answers to the identification query) and
// returns the chosen one. Made with TFrmBase::Crear.
class TFrmUDPIDQuery : public TFrmOKCancel
{
    Q_OBJECT
public:
    explicit TFrmUDPIDQuery(QWidget* owner = nullptr);
    ~TFrmUDPIDQuery() override;

    // Asks the network and shows the answers modally over `padre` (the window that asks). With a
    // column name the choice returns that column of the chosen answer. False when nothing was
    // chosen.
    static bool Consultar(QWidget* padre, const QString& programas, bool excluirEstaPC,
                          TUDPQueryResponse& respuesta, const QString& columna = {});

    void AsignarProgramas(const QString& programas);
    void AsignarExcluirEstaPC(bool excluir);
    // Listens for answers on the first free reply port; false when none is free.
    bool AbrirPuerto();
    void ActualizarCaption();
    // Empties the list and queries again.
    void EnviarConsulta();
    // The choice "IP" relabelled with the column name and ticked, "Computadora" hidden, the
    // column shown.
    void UsarColumna(const QString& columna);
    // The focused answer as a response (Puerto -1 when the list is empty).
    TUDPQueryResponse Respuesta() const;

    TConsultaUDPID& Consulta() { return m_consulta; }
    TGrid* Grid() const { return m_grid; }
    QTreeView* Vista() const;

    // Grid layouts are not stored for this window.
    bool PermitirConfiguracionDeVistas() const override { return false; }

private:
    void AlAgregarRespuesta();
    void CopiarCelda();
    void EnviarBeep();
    void MostrarMenu(const QPoint& punto);

    TConsultaUDPID m_consulta;
    QString m_columna;
    TGrid* m_grid = nullptr;
    QRadioButton* m_rbIP = nullptr;
    QRadioButton* m_rbComputadora = nullptr;
    QAction* m_actRefrescar = nullptr;
    QAction* m_actCopiar = nullptr;
    QAction* m_actBEEP = nullptr;
    QPushButton* m_btnBEEP = nullptr;
};
