#pragma once

#include "CancionZEL.h"
#include "OkCancelFrm.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class TFlujoElegirArtista;

// The artist chooser of the song editor and mass editing: an artist, its role and whether it
// counts for the artist separation (ticked exactly when the performer's role is chosen). A new
// artist can be created from it. The same artist in the same role twice is refused (its flow,
// TFlujoElegirArtista, decides).
class TFrmAgregarInterpreteACancion : public TFrmOKCancel
{
    Q_OBJECT
public:
    explicit TFrmAgregarInterpreteACancion(QWidget* owner = nullptr);

    // Over `padre`: `lista` is the song's artist list; `editado` the index of the row being
    // edited (-1: a new row), skipped in the repeated-artist test. True on OK with the choice.
    static bool Elegir(QWidget* padre, const QList<TArtistaCancion>& lista, int editado,
                       int& artista, int& rol, bool& separar);

    void Cargar(const QList<TArtistaCancion>& lista, int editado);
    // Presets the choice (the role does not change the given separation flag here).
    void Mostrar(int artista, int rol, bool separar);
    void Leer(int& artista, int& rol, bool& separar) const;
    // "Dar de alta un nuevo intérprete ...": the artist form; a new artist is listed and chosen.
    void NuevoInterprete();

    QComboBox* cboInterprete() const { return m_cboInterprete; }
    QComboBox* cboRolArtista() const { return m_cboRolArtista; }
    QCheckBox* chkSeparar() const { return m_chkSeparar; }
    QPushButton* btnInterpreteAgregar() const { return m_btnInterpreteAgregar; }

protected:
    void LeerEditores() override;

private:
    void LlenarArtistas();

    TFlujoElegirArtista* m_flujo;
    bool m_mostrando = false;
    QComboBox* m_cboInterprete;
    QComboBox* m_cboRolArtista;
    QCheckBox* m_chkSeparar;
    QPushButton* m_btnInterpreteAgregar;
};
