#pragma once

#include "OkCancelFrm.h"

#include <QDate>
#include <QList>

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class TFlujoElegirCategoria;
struct TCategoriaCancion;

// The category chooser of the song editor and mass editing: a category and, optionally, an
// automatic change to another category on a date. Its flow (TFlujoElegirCategoria) refuses an
// incomplete choice.
class TfrmCategoriaDeCancion : public TFrmOKCancel
{
    Q_OBJECT
public:
    explicit TfrmCategoriaDeCancion(QWidget* owner = nullptr);

    // Over `padre`: a category not among the excluded IDs (a comma list) and its change; true on
    // OK.
    static bool Elegir(QWidget* padre, int& categoria, bool& cambiar, QDate& fecha, int& destino,
                       const QString& excluidas);
    // Over `padre`: the change of the given category; true on OK (the category itself is not
    // returned).
    static bool Editar(QWidget* padre, int categoria, bool& cambiar, QDate& fecha, int& destino);

    // The "Agregar ..." and "Editar ..." of a song's category list (the song editor's and mass
    // editing's): a category the list lacks, or the change of the list's entry `c` (today when it
    // has no date); on OK `aceptar` gets the category and its change.
    using TAlAceptar =
        std::function<void(int categoria, bool cambiar, const QDate& fecha, int destino)>;
    static bool AgregarALista(QWidget* padre, const QList<TCategoriaCancion>& lista,
                              const TAlAceptar& aceptar);
    static bool EditarDeLista(QWidget* padre, const TCategoriaCancion& c,
                              const TAlAceptar& aceptar);

    // The lists: categories without the excluded ones, and every category as target.
    void Cargar(const QString& excluidas);
    void Mostrar(int categoria, bool cambiar, const QDate& fecha, int destino);
    void Leer(int& categoria, bool& cambiar, QDate& fecha, int& destino) const;

    QComboBox* cboCategoria() const { return m_cboCategoria; }
    QCheckBox* chkCambiarCategoria() const { return m_chkCambiar; }
    QDateEdit* edFecha() const { return m_edFecha; }
    QComboBox* cboCategoriaNueva() const { return m_cboDestino; }

protected:
    void LeerEditores() override;

private:
    void NuevaCategoria();

    TFlujoElegirCategoria* m_flujo;
    QString m_excluidas;
    QComboBox* m_cboCategoria;
    QCheckBox* m_chkCambiar;
    QGroupBox* m_grpCambio;
    QDateEdit* m_edFecha;
    QComboBox* m_cboDestino;
};
