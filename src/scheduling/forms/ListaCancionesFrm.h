#pragma once

#include "ListaCanciones.h"
#include "OkCancelFrm.h"
#include "ZELdm.h"

#include <memory>

class QComboBox;
class QLabel;
class QSplitter;
class QToolButton;
class TFraHistoria;
class TListaDatos;

// The song chooser: the library's songs, least recently used first, filtered by the slot's event,
// the current song's categories, a field value or the artists of a role; the focused song's play
// history below. Aceptar (or a double click) gives the chosen song's data.
class TfrmListaCanciones : public TFrmOKCancel
{
    Q_OBJECT
public:
    explicit TfrmListaCanciones(QWidget* owner = nullptr);
    ~TfrmListaCanciones() override;

    // Shows or hides the filter list ("Filtro:"); the category filter is always there.
    void MostrarFiltro(bool mostrado);
    void AsignarCondicionEvento(const QString& condicion);
    void AsignarTextoEvento(const QString& texto);
    void AsignarCategoria(int id);
    void AsignarCancionActual(int id);
    void AsignarFecha(const QDate& fecha);
    // The chosen song, after mrOk.
    const TDatosCancion& Resultado() const { return m_flujo->Resultado(); }

    // Runs the selected filter (on show and whenever the filter list closes).
    void CargarCanciones();

    QComboBox* cmbFiltro() const { return m_cmbFiltro; }
    QComboBox* cmbCategoria() const { return m_cmbCategoria; }
    TListaDatos* Lista() const { return m_lista; }
    TFraHistoria* Historia() const { return m_historia; }
    const TConsultaListaCanciones& Consulta() const { return *m_consulta; }

protected:
    void FormCreate() override;
    void LeerEditores() override;
    void showEvent(QShowEvent* evento) override;

private:
    void MostrarEntradas();
    void FiltrarCategoria();
    void MostrarHistoria();
    void Escuchar();
    void RestaurarColumnas();

    std::unique_ptr<TConsultaListaCanciones> m_consulta;
    TFlujoListaCanciones* m_flujo = nullptr;
    QDate m_fecha;
    QWidget* m_pnlFiltro;
    QLabel* m_lblFiltro;
    QComboBox* m_cmbFiltro;
    QComboBox* m_cmbCategoria;
    TListaDatos* m_lista;
    QSplitter* m_division;
    TFraHistoria* m_historia;
};
