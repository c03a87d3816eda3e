#pragma once

#include "CancionZEL.h"
#include "OkCancelFrm.h"

class QCheckBox;
class QComboBox;

// The artist chooser of the song editor and mass editing: an artist, its role and whether it
// counts for the artist separation. The same artist in the same role twice is refused.
class TFrmAgregarInterpreteACancion : public TFrmOKCancel
{
    Q_OBJECT
public:
    explicit TFrmAgregarInterpreteACancion(QWidget* owner = nullptr);

    // `lista` is the song's artist list; `editado` the index of the row being edited (-1: a new
    // row), skipped in the repeated-artist test. True on OK with the choice.
    static bool Elegir(const QList<TArtistaCancion>& lista, int editado, int& artista, int& rol,
                       bool& separar);

    void Cargar(const QList<TArtistaCancion>& lista, int editado);
    void Mostrar(int artista, int rol, bool separar);
    void Leer(int& artista, int& rol, bool& separar) const;
    QComboBox* cboArtista() const { return m_cboArtista; }
    QComboBox* cboRol() const { return m_cboRol; }
    QCheckBox* chkSeparar() const { return m_chkSeparar; }

    bool Validar(QStringList& errores) override;

private:
    QList<TArtistaCancion> m_lista;
    int m_editado = -1;
    QComboBox* m_cboArtista;
    QComboBox* m_cboRol;
    QCheckBox* m_chkSeparar;
};
