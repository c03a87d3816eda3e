#pragma once

#include "ItemFrm.h"
#include "ReglasProgramacion.h"

#include <functional>
#include <memory>

class QTreeWidget;

// The item form of a rule set: its description and its lines, grouped by whether they may be
// broken. Lines are edited in memory and written with the rule.
class TFrmRegla : public TFrmItem
{
    Q_OBJECT
public:
    explicit TFrmRegla(QWidget* owner = nullptr);
    ~TFrmRegla() override;
    static const TClaseItem& Clase();

    TEdicionRegla& Reglas() { return *m_reglas; }
    QTreeWidget* tvDefiniciones() const { return m_lista; }
    // The line of the tree's current item (-1 for none or a group).
    int LineaActual() const;
    void SeleccionarLinea(int i);

    void NuevaDefinicion();
    void EditarDefinicion();
    void BorrarDefinicion();

protected:
    void FormCreate() override;
    void InitNewRecord() override;
    void AfterLoad() override;
    void AfterSave() override;

private:
    void MostrarLineas();
    // Runs the line dialog; true on OK with `linea` filled.
    bool EditarEnDialogo(TLineaRegla& linea, const QList<int>& tipos, bool tipoFijo);

    std::unique_ptr<TEdicionRegla> m_reglas;
    QTreeWidget* m_lista;
};
