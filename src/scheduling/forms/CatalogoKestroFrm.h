#pragma once

#include "CatalogoKestro.h"
#include "OkCancelFrm.h"

#include <memory>

class TGrid;
class TListaDatos;
class TTSMZQuery;

// The playout catalogue chooser: one row per key of the playout product's catalogue. After
// mrOk the current row (Clave, Interprete, Titulo, Duracion in seconds) is the choice.
class TfrmCatalogoKestro : public TFrmOKCancel
{
    Q_OBJECT
public:
    // Connects first: a failing connection raises and the caller gets no window.
    static std::unique_ptr<TfrmCatalogoKestro> Crear(QWidget* owner, TZConnection* coneccion);
    TfrmCatalogoKestro(QWidget* owner, std::unique_ptr<TCatalogoKestro> catalogo);
    ~TfrmCatalogoKestro() override;

    TGrid* Grid() const;
    TTSMZQuery* qryKestro() const;
    const TCatalogoKestro& Catalogo() const { return *m_catalogo; }
    QString Clave() const;
    QString Interprete() const;
    QString Titulo() const;
    double Duracion() const;
    // The item chosen, after mrOk: none when the row has no key.
    std::optional<TItemKestroElegido> Eleccion() const { return m_flujo->Eleccion(); }

protected:
    void FormCreate() override;
    void LeerEditores() override;

private:
    void Ordenar(int columna);
    bool FilaActual() const;

    std::unique_ptr<TCatalogoKestro> m_catalogo;
    TFlujoCatalogoKestro* m_flujo;
    TListaDatos* m_lista;
};
