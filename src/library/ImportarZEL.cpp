/*
 * Runs the import window's four sources on top of TImportacionKestro, TImportacionTz2, the
 * workbook reader and the by-name audio import, turning every failure into a dialog message
 * instead of letting it escape. The playout source keeps state between calls: ConectarKestro drops
 * the previous catalogue, remote catalogue and connection and builds new ones, and Cabina and
 * Importar depend on what it left. The workbook source keeps the sheets AbrirLibro read, and Hoja,
 * Confirmar and Importar for a workbook index into that list, so a workbook must be opened before
 * its request is confirmed or run.
 */
#include "ImportarZEL.h"

#include "CabinaKestro.h"
#include "CancionesZEL.h"
#include "ImportarCanciones.h"
#include "TsmDBUtils.h"
#include "ZELUtils.h"
#include "tsmContextoTrabajo.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"
#include "tsmUtils.h"

TFlujoImportar::TFlujoImportar(TDialogos& dialogos, TZConnection* coneccion)
    : m_dialogos(dialogos)
    , m_coneccion(coneccion)
{}

TFlujoImportar::~TFlujoImportar() = default;

// ---- The playout catalogue

QString TFlujoImportar::ComputadoraKestro()
{
    return ConfiguracionKestro().EnviarComputadora;
}

TTSMZQuery* TFlujoImportar::ConectarKestro(const QString& computadora)
{
    TGuardaCursorEspera cursor;
    // The catalogue query reads on the connection that m_kestro owns, so it is released first and
    // never outlives that connection; the remote catalogue goes next because it was built from
    // m_kestro's host and database.
    m_catalogo.reset();
    m_cabina.reset();
    m_kestro.reset();
    try {
        // The playout database's name is the one the playout settings send to.
        m_kestro = std::make_unique<TImportacionKestro>(m_coneccion, computadora,
                                                        ConfiguracionKestro().EnviarDB);
        m_catalogo = m_kestro->AbrirCatalogo(QStringLiteral("QryKestro12"));
    } catch (const std::exception& e) {
        // AbrirCatalogo can throw after m_kestro was built, so both are cleared. A non-null
        // m_kestro therefore always comes with an open catalogue, and Importar reports "not
        // connected" instead of running half connected.
        m_catalogo.reset();
        m_kestro.reset();
        m_dialogos.Mensaje(MensajeDeExcepcion(e), TTipoMensaje::Error, mbOK);
    }
    // nullptr after any failure, with the message already shown.
    return m_catalogo.get();
}

TCatalogoCabina* TFlujoImportar::Cabina()
{
    // No remote catalogue without a playout connection, because its host and database come from
    // m_kestro.
    if (!m_kestro || !m_catalogo)
        return nullptr;
    // Opened once and kept; when opening fails m_cabina stays empty, so the next call tries again
    // and shows the failure again.
    if (!m_cabina)
        try {
            m_cabina = std::make_unique<TCatalogoCabina>(m_kestro->Host(), m_kestro->BaseDatos());
        } catch (const std::exception& e) {
            m_dialogos.Mensaje(MensajeDeExcepcion(e), TTipoMensaje::Error, mbOK);
        }
    return m_cabina.get();
}

bool TFlujoImportar::Confirmar(const TPedidoKestro&)
{
    // The choice is checked by the run itself.
    return true;
}

TResultadoImportacion TFlujoImportar::Importar(const TPedidoKestro& pedido,
                                               const TContextoTrabajo& contexto)
{
    // Trimmed once, so the checks and the run see the same folder.
    const QString copiarA = pedido.copiarA.trimmed();
    if (!m_kestro) {
        QStringList razones;
        // Validar's result is not needed here: the no-connection line is always added, so the
        // message always shows, with the choice's own refusals listed first.
        TImportacionKestro::Validar(pedido.categoria, pedido.claves, copiarA, razones);
        razones << QStringLiteral("No se ha conectado a la computadora de Kestro.");
        m_dialogos.Mensaje(
            QStringLiteral("No se pudo realizar la importación por los siguientes motivos:\n") +
                razones.join(u'\n'),
            TTipoMensaje::Error, mbOK);
        // Empty result: no songs, not cancelled, no errors.
        return {};
    }
    // When connected, the choice is validated inside TImportacionKestro::Importar.
    return m_kestro->Importar(contexto, m_dialogos, pedido.claves, pedido.categoria, copiarA);
}

// ---- Tag files

bool TFlujoImportar::Confirmar(const TPedidoTz2&)
{
    // The folder is checked by the run itself.
    return true;
}

TResultadoImportacion TFlujoImportar::Importar(const TPedidoTz2& pedido,
                                               const TContextoTrabajo& contexto)
{
    // A new TImportacionTz2 on the flow's connection for each run; the folder is trimmed first.
    return TImportacionTz2(m_coneccion).Importar(contexto, m_dialogos, pedido.carpeta.trimmed());
}

// ---- Workbooks

QString TFlujoImportar::ElegirLibro(const QString& actual)
{
    return m_dialogos.ElegirArchivoAbrir(QStringLiteral("Seleccione el archivo que desea importar"),
                                         actual,
                                         QStringLiteral("Archivos de Excel (*.xls *.xlsx)"));
}

const QList<THojaExcel>& TFlujoImportar::AbrirLibro(const QString& archivo)
{
    // Cleared before reading, so a failed read leaves no sheets from the previous workbook and
    // Hoja returns nullptr for every index.
    m_hojas.clear();
    try {
        // The guard lives inside the try block, so it is destroyed while the exception unwinds,
        // before the catch shows its message.
        TGuardaCursorEspera cursor;
        m_hojas = LeerLibroExcel(archivo);
    } catch (const std::exception& e) {
        m_dialogos.Mensaje(QStringLiteral("No fué posible abrir el archivo de Excel:\n") + archivo +
                               u'\n' + MensajeDeExcepcion(e),
                           TTipoMensaje::Error, mbOK);
    }
    return m_hojas;
}

const THojaExcel* TFlujoImportar::Hoja(int indice) const
{
    // The request's default sheet index of -1 falls outside the range and gives nullptr.
    return indice >= 0 && indice < m_hojas.size() ? &m_hojas[indice] : nullptr;
}

bool TFlujoImportar::Confirmar(const TPedidoExcel& pedido)
{
    // The playout tab and the type text are required. So is every column that ColumnasExcel marks
    // as required: a field missing from the map gives an empty value and counts as not filled.
    bool completo = !pedido.tabKestro.trimmed().isEmpty() && !pedido.tipo.isEmpty();
    for (const TColumnaExcel& c : ColumnasExcel())
        if (c.requerida && pedido.columnas.value(c.lista).isEmpty())
            completo = false;
    if (!completo) {
        m_dialogos.Mensaje(QStringLiteral("No se han llenado todos los campos"),
                           TTipoMensaje::Error, mbOK);
        return false;
    }
    // A sheet index that is not among those read refuses the run without a message.
    return Hoja(pedido.hoja) != nullptr;
}

TResultadoImportacion TFlujoImportar::Importar(const TPedidoExcel& pedido,
                                               const TContextoTrabajo& contexto)
{
    TResultadoImportacion resultado;
    const THojaExcel* hoja = Hoja(pedido.hoja);
    // No sheet: an empty result with no messages.
    if (!hoja)
        return resultado;
    TOpcionesImportacionExcel o;
    AsignarColumnasExcel(o, *hoja, pedido.columnas, pedido.separar);
    o.tabKestro = pedido.tabKestro.trimmed();
    o.tipoAudio = pedido.tipoAudio;
    o.copiarA = pedido.copiarA.trimmed();
    TImportacionCanciones importacion(m_coneccion, contexto);
    resultado.canciones = ImportarHojaExcel(importacion, pedido.archivo.trimmed(), *hoja, o);
    // The errors are copied into the result before they are shown.
    resultado.errores = contexto.Errores();
    contexto.MostrarErrores(m_dialogos, kEncabezadoErroresImportacion);
    m_dialogos.Mensaje(QStringLiteral("Terminado."), TTipoMensaje::Informacion, mbOK);
    return resultado;
}

// ---- Audio files by name

QString TFlujoImportar::ElegirCarpeta(const QString& actual)
{
    return m_dialogos.ElegirCarpeta(
        QStringLiteral("Seleccione la carpeta donde se guardaron los archivos."), actual);
}

bool TFlujoImportar::Confirmar(const TOpcionesImportacionArchivos& o)
{
    // With no category and none taken from sub-folders, only a Yes to the question lets the run go
    // on.
    if (o.categoria.trimmed().isEmpty() && !o.categoriaDeSubcarpeta &&
        m_dialogos.Mensaje(QStringLiteral("No se ha seleccionado la categorìa. ¿Desea continuar?"),
                           TTipoMensaje::Advertencia, mbYesNo) != mrYes)
        return false;
    // A negative format means none was chosen.
    if (o.formato < 0) {
        m_dialogos.Mensaje(QStringLiteral("No se ha especificado el formato del archivo"),
                           TTipoMensaje::Error, mbOK);
        return false;
    }
    // Lists the folder's audio files (recursively when asked) just to know there is at least one;
    // the run lists them again.
    if (o.carpeta.isEmpty() || ArchivosDeAudio(o.carpeta, o.recursivo).isEmpty()) {
        m_dialogos.Mensaje(QStringLiteral("No se encontraron archivos para procesar."),
                           TTipoMensaje::Error, mbOK);
        return false;
    }
    return true;
}

TResultadoImportacion TFlujoImportar::Importar(const TOpcionesImportacionArchivos& pedido,
                                               const TContextoTrabajo& contexto)
{
    // A copy, so the sending options from the settings are added without touching the caller's
    // request.
    TOpcionesImportacionArchivos o = pedido;
    // What the import tools send goes under their own name.
    TContextoTrabajo propio = contexto;
    if (o.enviar) {
        o.envio = OpcionesEnvioConfiguradas();
        propio.identidad.nombreUsuario = QStringLiteral("Herramientas");
    }
    // The run works on `propio`, so its errors are read from and shown through `propio` as well.
    TImportacionCanciones importacion(m_coneccion, propio);
    const TResultadoImportacionArchivos r = ImportarArchivosPorNombre(m_dialogos, importacion, o);
    TResultadoImportacion resultado;
    // The count of songs the by-name import returns.
    resultado.canciones = int(r.canciones.size());
    resultado.errores = propio.Errores();
    resultado.claveInicial = r.claveInicial;
    propio.MostrarErrores(m_dialogos, kEncabezadoErroresImportacion);
    return resultado;
}
