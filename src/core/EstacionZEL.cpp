/*
 * Implements the broadcaster's catalogue descriptor and the flow of its edit form. The descriptor
 * shows two columns (Siglas and Nombre) and turns down every delete, both when asked whether one
 * may delete and when told to, with the same reason. The flow fills a new row's defaults and
 * remembers the computer and database as loaded, so that Validar can tell whether an existing
 * broadcaster's database moved. It reads the automatic backup settings after loading and writes
 * them after saving, keyed by the Siglas rather than kept in the row. Validar trims the fields,
 * may fill in the database name, checks the values, writes the trimmed values back and only then
 * runs the base checks and the edit password.
 */
#include "EstacionZEL.h"

#include "InicioZEL.h"
#include "TsmDBUtils.h"
#include "TsmNombres.h"
#include "tsmDialogos.h"

void TClaseEstacion::GetColumnDefinitions(TColumnDefinitionArray& columnas) const
{
    AddColumnDefinition(columnas, QStringLiteral("Siglas"), QStringLiteral("Siglas"),
                        TTipoColumna::Texto, 80, true);
    AddColumnDefinition(columnas, QStringLiteral("Nombre"), QStringLiteral("Nombre"),
                        TTipoColumna::Texto, 250, true);
}

QString TClaseEstacion::GetItemName() const
{
    return QStringLiteral("estación");
}

bool TClaseEstacion::CanDelete(int, QStringList& razones, TDialogos&) const
{
    // The same reason is given here and in DeleteRecord, so a delete is refused both when the form
    // asks first and when a caller goes straight to DeleteRecord.
    razones << MensajeNoSePuedeBorrarEstacion();
    return false;
}

bool TClaseEstacion::DeleteRecord(TZConnection*, int, QStringList& razones) const
{
    razones << MensajeNoSePuedeBorrarEstacion();
    return false;
}

const TClaseEstacion& ClaseEstacion()
{
    // A function-local static is built on the first call and returned on every later one, so all
    // callers share one descriptor.
    static const TClaseEstacion clase;
    return clase;
}

// ---- The broadcaster form's flow

TFlujoEstacion::TFlujoEstacion(TDialogos& dialogos, TEdicionItem& edicion)
    : TFlujoItem(dialogos, edicion)
    , m_edicion(edicion)
{}

void TFlujoEstacion::AlCrear()
{
    m_edicion.Registro()
        .FieldByName(QStringLiteral("Computadora"))
        .SetValue(QStringLiteral("localhost"));
    // Only the form's editors are set here; the backup settings reach the settings key through
    // AlGuardar after the row is saved.
    Editores.RespaldoAutomatico = true;
    Editores.RutaRespaldo = RutaRespaldoPorOmision(QString());
}

void TFlujoEstacion::AlCargar()
{
    TTSMZQuery& r = m_edicion.Registro();
    // These are the stored values, untrimmed; Validar later passes them to
    // RequiereContrasenaDeEdicion beside the trimmed new ones.
    m_computadoraCargada = r.FieldByName(QStringLiteral("Computadora")).AsString();
    m_bdCargada = r.FieldByName(QStringLiteral("BD")).AsString();
    const TRespaldoAutomatico a =
        LeerRespaldoAutomatico(r.FieldByName(QStringLiteral("Siglas")).AsString());
    Editores.RutaRespaldo = a.Ruta;
    Editores.RespaldoAutomatico = a.Activo;
}

void TFlujoEstacion::AlGuardar()
{
    // The key is the trimmed Siglas, the same form Validar writes back into the row, so the backup
    // settings can be read again under the saved Siglas.
    GuardarRespaldoAutomatico(
        RecortarNombre(m_edicion.Registro().FieldByName(QStringLiteral("Siglas")).AsString()),
        Editores.RutaRespaldo, Editores.RespaldoAutomatico);
}

bool TFlujoEstacion::SugerirBD(const QString& siglas, const QString& bd)
{
    // No suggestion while only showing, when the database name already has non-blank text, or when
    // the Siglas are blank. For example, Siglas " ABC " with an empty BD set BD to
    // BDPorOmision("ABC").
    if (m_edicion.Modo() == TModoItem::Mostrando || !RecortarNombre(bd).isEmpty() ||
        RecortarNombre(siglas).isEmpty())
        return false;
    m_edicion.Registro()
        .FieldByName(QStringLiteral("BD"))
        .SetValue(BDPorOmision(RecortarNombre(siglas)));
    // The callback is optional; when set, the window shows the row again with the suggested name.
    if (alCambiarRegistro)
        alCambiarRegistro();
    return true;
}

QString TFlujoEstacion::ElegirCarpetaDeRespaldos(const QString& actual)
{
    const QString c =
        DialogosDados().ElegirCarpeta(QStringLiteral("Ruta de los respaldos automáticos:"), actual);
    // An empty choice is taken as a cancel and the current folder is kept.
    return c.isEmpty() ? actual : c;
}

bool TFlujoEstacion::Validar(QStringList& errores)
{
    TTSMZQuery& r = m_edicion.Registro();
    const auto campo = [&r](const QString& nombre) {
        return RecortarNombre(r.FieldByName(nombre).AsString());
    };
    // The suggestion runs first so that an empty BD is filled from the Siglas before the checks;
    // the reads below go through campo again and see the updated row.
    SugerirBD(campo(QStringLiteral("Siglas")), campo(QStringLiteral("BD")));
    const QString siglas = campo(QStringLiteral("Siglas"));
    const QString nombre = campo(QStringLiteral("Nombre"));
    const QString computadora = campo(QStringLiteral("Computadora"));
    const QString bd = campo(QStringLiteral("BD"));
    errores << ValidarEstacion(siglas, nombre, computadora, bd);
    // Field errors stop here, so the identifier check only runs on values that passed
    // ValidarEstacion.
    if (!errores.isEmpty())
        return false;
    if (!EsIdentificadorSQLValido(bd)) {
        errores << QStringLiteral("El nombre de la base de datos sólo puede tener letras, números "
                                  "y \"_\"");
        return false;
    }
    // The trimmed values go back into the row before the base Validar, so its own checks and the
    // save both see what is stored.
    r.FieldByName(QStringLiteral("Siglas")).SetValue(siglas);
    r.FieldByName(QStringLiteral("Nombre")).SetValue(nombre);
    r.FieldByName(QStringLiteral("Computadora")).SetValue(computadora);
    r.FieldByName(QStringLiteral("BD")).SetValue(bd);
    if (!TFlujoItem::Validar(errores))
        return false;
    // The password is asked for only when RequiereContrasenaDeEdicion says so, given whether an
    // existing row is being edited and both the loaded and the new computer and database; a
    // cancelled dialog and a wrong password each fail with their own message.
    if (RequiereContrasenaDeEdicion(m_edicion.Modo() == TModoItem::Editando, m_computadoraCargada,
                                    m_bdCargada, computadora, bd)) {
        QString pass;
        if (!DialogosDados().PedirContrasena(
                QStringLiteral("Insertar contraseña de edición."),
                QStringLiteral("Es necesario proporcionar la contraseña de edición para modificar "
                               "los datos de la base de datos"),
                pass)) {
            errores << QStringLiteral("No se pueden modificar los datos de la base de datos");
            return false;
        }
        if (!ContrasenaDeEdicionValida(pass)) {
            errores << QStringLiteral("La contraseña de edición es incorrecta");
            return false;
        }
    }
    return true;
}
