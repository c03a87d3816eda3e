#pragma once

#include "FormulasZEL.h"

#include <QHash>
#include <QTabWidget>

#include <functional>

class QTableWidget;
class QTimer;
class QTableWidgetItem;

// A cell of the formula editor's lists: read-only unless `editable`.
QTableWidgetItem* CeldaDeFormula(const QString& texto, bool editable = false);

// The formula editor's selector tabs ("cxGrid"): categories, performers and the other artist
// roles in use, labels, genders, rhythms, moods, languages, ranking, others, commands, custom
// texts and sound codes. Each list's rows are dragged onto the editor's event list, or added with
// a double click or Return (AgregarPedido); a click on a command row, or F2, asks its parameter
// (ParametroPedido) once the time of a double click has passed without one, so that a double
// click adds the command instead. The lists are read through the editor's flow: the categories
// at once, the others when their tab is first shown or the list first asked for.
class TPanelSelectoresFormula : public QTabWidget
{
    Q_OBJECT
public:
    explicit TPanelSelectoresFormula(QWidget* padre);

    // Reads the lists through the flow (kept for the lists read later) and adds a tab per other
    // artist role in use.
    void Llenar(const TFlujoFormula& flujo);

    // The list of that kind (or name, for an artist role's list), its rows read.
    QTableWidget* Selector(const QString& tipo) const;
    bool EsSelector(const QObject* objeto) const;
    // The kind a list's row adds ("Otros" holds one per row).
    static QString TipoDeSelector(const QTableWidget* selector, int fila);
    // The focused row of the list that gives modifiers of that kind: an artist from the artist
    // list shown (the performers' when another tab is shown), "=..." kinds from "Otros".
    TRenglonSelectorFormula RenglonActual(const QString& tipo) const;
    // The focused command row's command, parameter kind and parameter as shown; false without
    // one. Its parameter, once asked, is put back with AsignarParametroDeComando.
    bool ComandoActual(QString& comando, QString& tipo, QString& parametro) const;
    void AsignarParametroDeComando(const QString& valor);

    // A click on a command row waits for its double click before asking the parameter.
    bool ParametroPendiente() const;

    // The kind of the row a press started a drag on (empty: none); forgotten after its drop.
    const QString& TipoArrastrado() const { return m_arrastre; }
    void OlvidarArrastre() { m_arrastre.clear(); }

signals:
    // A double click (out of an editable cell) or Return on a row: its event is added.
    void AgregarPedido(const QString& tipo);
    // A click on a command row (any of its cells): its parameter is asked.
    void ParametroPedido();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void CrearSelectores();
    QTableWidget* NuevoSelector(const QString& caption, const QString& nombre, const QString& tipo,
                                const QStringList& columnas);
    void LlenarSelector(QTableWidget* t, const TListaSelectorFormula& lista);
    void LlenarAlMostrar(const QString& selector, const TListaSelectorFormula& lista);
    void LlenarPendiente(QTableWidget* t) const;

    const TFlujoFormula* m_flujo = nullptr;
    QString m_arrastre;
    QTimer* m_tmrParametro = nullptr;
    QHash<QString, QTableWidget*> m_selectores;
    mutable QHash<QTableWidget*, std::function<void()>> m_porLlenar;
};
