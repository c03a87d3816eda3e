/*
 * Copies FileSource to FileDestination in blocks of TamanoBloque bytes through TEscrituraSegura.
 * Between blocks it serves the work context, moves an optional percentage progress and checks for
 * a cancel. The properties and SetContexto must be set before Execute. The destination is
 * confirmed only when the bytes written equal the source's size; a cancel discards it first and
 * then throws.
 */
#include "FileCopy.h"

#include "tsmContextoTrabajo.h"
#include "tsmEscrituraSegura.h"
#include "tsmExcepciones.h"
#include "tsmUtils.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <memory>
#include <optional>

TtsmFileCopy::TtsmFileCopy(QObject* owner)
    : QObject(owner)
{}

void TtsmFileCopy::Execute()
{
    QFile origen(m_source);
    // An empty source name fails here as well, and the message carries the QFile error text of a
    // file that never opened.
    if (m_source.isEmpty() || !origen.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("No se puede abrir el archivo \"%1\": %2")
                              .arg(m_source, origen.errorString()));
    const qint64 tamano = origen.size();
    const TContextoTrabajo omision;
    // When no context was set, a local default context stands in, for the call only.
    const TContextoTrabajo& contexto = m_contexto ? *m_contexto : omision;
    std::optional<TNivelTrabajo> progreso;
    if (m_showProgress)
        progreso.emplace(contexto, 100, QFileInfo(m_source).fileName(),
                         QStringLiteral("Copiando archivo ..."), true);

    // The destination is touched only after the source opened. The copy goes through the
    // safe writer: every write checked, synced, its size verified, then renamed over the
    // destination.
    if (m_destination.isEmpty())
        throw EInOutError(QStringLiteral("No se puede crear el archivo \"%1\"").arg(m_destination));
    TEscrituraSegura destino(m_destination);

    std::unique_ptr<char[]> bufer(new char[TamanoBloque]);
    qint64 total = 0;
    auto copiarBloque = [&]() -> qint64 {
        const qint64 leidos = origen.read(bufer.get(), TamanoBloque);
        if (leidos < 0)
            throw EInOutError(QStringLiteral("Error al leer el archivo \"%1\": %2")
                                  .arg(m_source, origen.errorString()));
        if (leidos == 0)
            return 0;
        destino.Escribir(bufer.get(), leidos);
        return leidos;
    };

    // The first block is copied before the loop, so the progress never moves for it. An empty
    // source returns 0 here and never enters the loop.
    qint64 escritos = copiarBloque();
    total = escritos;
    while (escritos > 0) {
        contexto.Atender();
        escritos = copiarBloque();
        total += escritos;
        // The percentage is rounded. With a 40000-byte source, after two blocks total is 32768,
        // and 32768/40000*100 = 81.92 gives 82.
        const int porcentaje =
            tamano > 0 ? static_cast<int>(std::lround(double(total) / double(tamano) * 100.0))
                       : 100;
        if (progreso)
            progreso->Posicion(porcentaje);
        // A cancel is seen only after a block was written. The partial copy is discarded before
        // EAbort, so the destination is left as it was.
        if (contexto.Cancelado()) {
            destino.Descartar();
            throw EAbort(QStringLiteral("Copia cancelada por el usuario."));
        }
    }
    // The count written is compared with the size taken at open time. A source that grew or shrank
    // during the copy ends here with the two counts in the message.
    if (destino.Escritos() != tamano)
        throw EInOutError(
            QStringLiteral("No se pudo escribir completo el archivo \"%1\": se copiaron %2 "
                           "de %3 bytes")
                .arg(m_destination)
                .arg(destino.Escritos())
                .arg(tamano));
    // Confirmar runs only after every block and the size check, so any throw above leaves the
    // destination untouched.
    destino.Confirmar();
}
