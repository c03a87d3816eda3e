#pragma once

// The printed schedule of one day, in two layouts: "Continuo" (the hours one after the other)
// and "Separado" (one hour per page). Drawn on any paged device: the printer, its preview, a PDF.

#include "AutoProgZEL.h"

#include <QDate>
#include <QList>
#include <QString>

class QPagedPaintDevice;
class QWidget;
class TZConnection;

class TReporteProgramacion
{
public:
    TReporteProgramacion(const QString& estacion, const QDate& fecha, bool separado);

    // The day's rows (TFlujoAutoProg::RenglonesDeImpresion).
    void Cargar(TZConnection* coneccion);
    void AsignarRenglones(QList<TRenglonImpreso> renglones) { m_renglones = std::move(renglones); }
    const QList<TRenglonImpreso>& Renglones() const { return m_renglones; }
    // "Separado" or "Continuo".
    QString Nombre() const;

    // Draws every page; returns the number of pages.
    int Imprimir(QPagedPaintDevice& dispositivo) const;
    // Writes a PDF through the safe writer; EInOutError on failure.
    void ImprimirPDF(const QString& archivo) const;
    // The print preview (modal), from which the user prints.
    void VistaPrevia(QWidget* padre) const;

private:
    QString m_estacion;
    QDate m_fecha;
    bool m_separado;
    QList<TRenglonImpreso> m_renglones;
};
