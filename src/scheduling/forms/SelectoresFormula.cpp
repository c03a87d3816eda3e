/*
 * Supplies the formula editor's two choosers as plain functions. One runs the song list modally
 * and returns the chosen song's ID, or -1 on cancel. The other runs the playout catalogue on the
 * asking window's connection and returns its choice, or nothing when cancelled.
 */
#include "SelectoresFormula.h"

#include "CatalogoKestroFrm.h"
#include "ListaCancionesFrm.h"
#include "tsmDialogos.h"

#include <QDate>

#include <memory>

namespace {

// The connection of the window that asks (the editor's), else the program's.
TZConnection* ConeccionDe(QWidget* padre)
{
    // Walks from padre up through its parents, and the first TFrmBase that has a connection wins.
    // With none found it uses dmZEL's connection, or null when dmZEL is not set.
    for (QWidget* w = padre; w; w = w->parentWidget())
        if (auto* f = qobject_cast<TFrmBase*>(w); f && f->ObtenerConeccion())
            return f->ObtenerConeccion();
    return dmZEL ? dmZEL->dbZEL() : nullptr;
}

int ElegirCancion(QWidget* padre, const QString& caption)
{
    std::unique_ptr<TfrmListaCanciones> w(TFrmBase::Crear<TfrmListaCanciones>(padre));
    w->setWindowTitle(caption);
    w->MostrarFiltro(false);
    w->AsignarFecha(QDate::currentDate());
    // -1 marks a cancelled choice.
    return w->exec() == mrOk ? w->Resultado().ID : -1;
}

std::optional<TItemKestroElegido> ElegirKestro(QWidget* padre, const QString& caption)
{
    std::unique_ptr<TfrmCatalogoKestro> w = TfrmCatalogoKestro::Crear(padre, ConeccionDe(padre));
    w->setWindowTitle(caption);
    if (w->exec() != mrOk)
        return std::nullopt;
    return w->Eleccion();
}

} // namespace

TSelectoresFormula SelectoresFormulaDeVentanas()
{
    return {ElegirCancion, ElegirKestro};
}
