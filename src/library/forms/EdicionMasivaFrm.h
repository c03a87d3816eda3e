#pragma once

#include "OkCancelFrm.h"

#include <QList>

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QListWidget;
class QSpinBox;
class QTreeWidget;
class TEdicionMasiva;
class TFlujoEdicionMasiva;
class TZConnection;

// Mass editing: one group per kind of data, each with a check box; it opens with what all the
// songs share and writes the ticked groups that changed to all of them (its flow,
// TFlujoEdicionMasiva, asks and writes).
class TFrmEdicionMasiva : public TFrmOKCancel
{
    Q_OBJECT
public:
    explicit TFrmEdicionMasiva(QWidget* owner = nullptr);
    ~TFrmEdicionMasiva() override;

    // Over `padre`; true when the user accepted and the changes were written.
    static bool EditarCanciones(QWidget* padre, const QList<int>& canciones,
                                TZConnection* coneccion = nullptr);

    void Cargar(const QList<int>& canciones);
    TEdicionMasiva* Edicion() const { return m_edicion; }
    // The check box of a group by its object name ("chkAlbum", ...).
    QCheckBox* Casilla(const QString& nombre) const;

protected:
    void LeerEditores() override;

private:
    QWidget* Grupo(QWidget* padre, const QString& casilla, const QString& caption,
                   QWidget* contenido);
    void Mostrar();
    void Leer();
    void MostrarArtistas();
    void MostrarCategorias();
    void MostrarCodigos();

    TEdicionMasiva* m_edicion = nullptr; // its flow's, once loaded
    QList<QCheckBox*> m_casillas;
    QTreeWidget* m_artistas;
    QLineEdit* m_edInterpreteAMostrar;
    QTreeWidget* m_categorias;
    QListWidget* m_codigos;
    QComboBox* m_cboTabKestro;
    QLineEdit* m_edAlbum;
    QComboBox* m_cboIdioma;
    QComboBox* m_cboDisquera;
    QLineEdit* m_edYear;
    QComboBox* m_cboAnimo;
    QLineEdit* m_edBPM;
    QComboBox* m_cboRitmo;
    QComboBox* m_cboRanking;
    std::array<std::array<QCheckBox*, 24>, 7> m_horas{};
    QCheckBox* m_chkVigenciaDel;
    QDateEdit* m_edVigenciaDel;
    QSpinBox* m_edHoraDel;
    QCheckBox* m_chkVigenciaAl;
    QDateEdit* m_edVigenciaAl;
    QSpinBox* m_edHoraAl;
};
