// The guide of the open broadcaster, through the data module.

#include "ZELGuia.h"

#include "BaseVariables.h"
#include "TsmDBUtils.h"
#include "ZELUtils.h"
#include "ZELdm.h"
#include "tsmDialogos.h"

namespace {

// Uses the data module's own connection when the module exists and has one, and otherwise falls
// back to the global connection.
TZConnection* ConexionEstacion()
{
    return dmZEL && dmZEL->dbZEL() ? dmZEL->dbZEL() : ConeccionGlobal;
}

TGuiaDiaria GuiaDeEstacion()
{
    TGuiaDiaria::TContexto c;
    c.Conexion = ConexionEstacion();
    c.Siglas = EstacionActual;
    c.ComputadoraKestro = ConfiguracionKestro().EnviarComputadora.trimmed();
    // The logger checks dmZEL on every call rather than when the guide is built. If the module is
    // gone by then, the activity is simply not logged.
    c.Trabajo.registrarActividad = [](const QString& accion, const QString& objeto, qint64 id) {
        if (dmZEL)
            dmZEL->RegistrarActividad(accion, objeto, id);
    };
    return TGuiaDiaria(c);
}

} // namespace

QString LeerConfiguracionTexto(const QString& campo, bool recortar)
{
    const QVariant v = ObtenerValorSQL(
        ConexionEstacion(), QStringLiteral("SELECT * FROM configuracion LIMIT 1"), campo);
    // A NULL field reads as an empty string, so callers cannot tell NULL apart from an empty
    // value.
    const QString t = v.isNull() ? QString() : v.toString();
    return recortar ? t.trimmed() : t;
}

bool LeerConfiguracionBooleana(const QString& campo)
{
    // Only the exact text "1", after trimming, counts as true; "true", "yes" or "2" all read as
    // false.
    return LeerConfiguracionTexto(campo, true) == QLatin1String("1");
}

QString NombreArchivoGuia(const QDate& fecha)
{
    TGuiaDiaria guia = GuiaDeEstacion();
    guia.CargarConfiguracion();
    return guia.NombreArchivo(fecha);
}

// Only the two guide exceptions are caught. A missing schedule is shown as information and a guide
// that was not generated as an error; both return false, and any other exception propagates.
bool GenerarGuia(TDialogos& dialogos, int opciones, const QDate& fecha)
{
    TGuiaDiaria guia = GuiaDeEstacion();
    try {
        guia.Generar(opciones, fecha);
        return true;
    } catch (const ESinProgramacion& e) {
        dialogos.Mensaje(e.Message(), TTipoMensaje::Informacion, mbOK);
    } catch (const EGuiaNoGenerada& e) {
        dialogos.Mensaje(e.Message(), TTipoMensaje::Error, mbOK);
    }
    return false;
}
