/*
 * Backs the commercial log import dialog with no widgets of its own. The constructor loads the
 * last options and folder from the registry. Buscar or AsignarArchivo then set the file and
 * whether breaks get labels, and Validar turns the typed name into a local path. Accepting writes
 * the folder, the clock choice and the average spot length back to the registry.
 */
#include "ImportarGuiaComercial.h"

#include "TsmNetshare.h"
#include "ZELUtils.h"
#include "tsmDialogos.h"
#include "tsmRegistro.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

TRegistro RegistroGuiaComercial()
{
    return TRegistro(ClaveRegistroConfiguracion() + QStringLiteral("\\IMPORTARKS2"));
}

} // namespace

TFlujoImportarGuiaComercial::TFlujoImportarGuiaComercial(TDialogos& dialogos)
    : TFlujoOKCancel(dialogos)
{
    const TRegistro registro = RegistroGuiaComercial();
    m_opciones.DuracionPromedio = registro.LeerEntero(QStringLiteral("DURACIONPROMEDIOSPOTS"), 30);
    m_opciones.PorReloj = registro.LeerBooleano(QStringLiteral("PORRELOJ"), true);
    // BorrarCortes starts equal to PorReloj and is not itself stored in the registry.
    m_opciones.BorrarCortes = m_opciones.PorReloj;
    m_opciones.EtiquetaCorte = true;
    m_carpeta =
        registro.LeerTexto(QStringLiteral("ULTIMARUTAKS2"), QCoreApplication::applicationDirPath());
}

void TFlujoImportarGuiaComercial::AsignarArchivo(const QString& archivo)
{
    m_opciones.Archivo = archivo;
    // Only a ".ks2" file, in any case, gets break labels.
    m_opciones.EtiquetaCorte = QFileInfo(archivo).suffix().toUpper() == QLatin1String("KS2");
}

bool TFlujoImportarGuiaComercial::Buscar()
{
    const QString elegido = DialogosDados().ElegirArchivoAbrir(
        QStringLiteral("Seleccionar Archivo"), m_carpeta,
        QStringLiteral("Todas las guias (*.ks2 *.log);;Guias comerciales (*.ks2);;Guias "
                       "Cortaplan (*.log)"));
    if (elegido.isEmpty())
        return false;
    AsignarArchivo(elegido);
    return true;
}

bool TFlujoImportarGuiaComercial::Validar(QStringList& errores)
{
    // The name as typed, found as Windows finds it (through the share table, in any letter
    // case); the import reads the file found.
    const QString local = RutaLocalOVacia(m_opciones.Archivo);
    // On success the typed name is replaced by the local path, so the import reads the file that
    // was found.
    if (local.isEmpty() || !QFileInfo(local).isFile())
        errores << QStringLiteral("No existe el archvio de la guía.");
    else
        m_opciones.Archivo = local;
    return errores.isEmpty();
}

void TFlujoImportarGuiaComercial::AntesDeAceptar(bool& permitir)
{
    // Accepting is always allowed. The stored folder is the chosen file's own folder, so the next
    // Buscar opens there.
    permitir = true;
    TRegistro registro = RegistroGuiaComercial();
    registro.Escribir(QStringLiteral("ULTIMARUTAKS2"),
                      QFileInfo(m_opciones.Archivo).absolutePath());
    registro.Escribir(QStringLiteral("PORRELOJ"), m_opciones.PorReloj);
    registro.Escribir(QStringLiteral("DURACIONPROMEDIOSPOTS"), m_opciones.DuracionPromedio);
}
